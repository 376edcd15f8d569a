#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "flowcharting/ConnectionShapeList.h"
#include "flowcharting/ConnectionSidePicker.h"
#include "foundation/CDialogFrame.h"

namespace quillfen {
// Shape and Worksheet are declared by the two headers above.
namespace ui {
class Grid;
class ImageList;
}  // namespace ui
class CConfig;

// What the two flow-line dialogs share: a panel of symbol lists above the
// two side pickers, the lists' look and filling, the side proposal whenever
// a list's selection changes, and an OK that finds the chosen symbols again
// by name and draws the flow line itself before the dialog closes.
class CConnectionDialog : public CDialogFrame {
public:
    ~CConnectionDialog() override;

    std::int32_t FromSide() const { return m_Sides->FromSide(); }
    std::int32_t ToSide() const { return m_Sides->ToSide(); }

protected:
    // symbolColumn: the key of the lists' picture column.
    CConnectionDialog(const std::string& name, const std::string& caption, MUtilities::HelpContext helpContext, double width,
                      double height, double panelWidth, double panelHeight, const std::string& symbolColumn);

    // One list on the panel (twips): a block at (left, 90) with its heading,
    // the rule to the heading's right, and the grid below.
    struct ListBlock {
        const char* name;
        const char* headingName;
        const char* heading;
        const char* gridName;
        double left;
        double width;
        double headingWidth;
        double gridHeight;
    };
    ui::Grid& AddListBlock(const ListBlock& block);
    // The two side pickers under the lists.
    struct SidePanels {
        const char* fromCaption;
        const char* toCaption;
        double fromLeft;
        double top;
        double fromWidth;
        double toLeft;
        double toWidth;
        double height;
    };
    // The symbol pictures, the side pickers and the three buttons below the
    // panel ("&Add flow line" at okLeft, "&Don't add flow line" after it).
    void AddSidesAndButtons(const SidePanels& sides, double buttonTop, double okLeft);

    // The lists' look and their four columns (picture, cell, text, hidden name).
    void InitializeListGrid(ui::Grid& g);
    // A listed symbol in a new last row; returns the row.
    long AddListedRow(ui::Grid& g, const ConnectionShapeList::Item& item);
    void FitListColumns(ui::Grid& g);
    // While the dialog is ready, the grid's selection sets `chosenRow` and
    // proposes the sides again (failures logged under `afterChangeName`).
    void ListenToSelection(ui::Grid& g, long& chosenRow, const std::string& afterChangeName);
    // Proposes the sides for the list's chosen symbol(s); raises on a failure.
    virtual void SetArrowPositions() = 0;
    // The arrows the pickers start with, then ready for the grids' events.
    void ShowStartArrows();
    void ProposeSides();

    // The symbol named in the hidden name column of a list row, found again
    // on the sheet; null when it has gone.
    std::shared_ptr<excel::Shape> FindListed(ui::Grid& g, long row);
    static void ShapeNotFound(const std::string& text);
    // Draws the flow line from `from` to `to` with the chosen sides, then
    // hides the dialog and lets go of what it holds. A failure before the
    // line is drawn leaves the dialog open for another try.
    void AddFlowLine(const std::shared_ptr<excel::Shape>& from, const std::shared_ptr<excel::Shape>& to,
                     const CConfig* config);

    void cmdCancel_Click() override;
    virtual void FreeObjects() = 0;

    std::string m_ModuleName;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    bool m_Ready = false;
    ui::ImageList* m_imlShapes = nullptr;
    std::unique_ptr<ConnectionSidePicker> m_Sides;

private:
    std::string m_SymbolColumn;
};

}  // namespace quillfen
