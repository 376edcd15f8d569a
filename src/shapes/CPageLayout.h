#pragma once

#include <string>

namespace quillfen {

namespace excel {
class Worksheet;
}
class CConfig;

// Prepares a sheet for flowcharting: square cells of one row unit, white
// cells in place of gridlines, the chosen paper, orientation and margins;
// and switches the host's Snap to Grid and Snap to Shape options.
class CPageLayout {
public:
    CPageLayout();

    void SetPageLayout(excel::Worksheet& ws, const CConfig& oConfig);
    // The square-cell grid alone, on the active sheet.
    void CreateGrid();
    void SnapToGrid(bool SnapOn);
    void SnapToShape(bool SnapOn);

private:
    void SetPaperAndMargins(excel::Worksheet& ws, const CConfig& oConfig);
    // Toggles a button of the Drawing bar only when its state differs.
    void SetDrawingToggle(long controlId, bool on);

    std::string m_ModuleName;
};

}  // namespace quillfen
