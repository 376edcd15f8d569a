#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "flowcharting/ConnectionSidePicker.h"
#include "foundation/CDialogFrame.h"

namespace quillfen {
namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
namespace ui {
class Grid;
class ImageList;
}  // namespace ui
class CConfig;

// " Insert Flow Line Connector": joins two symbols already on the sheet with
// a flow line, from the symbol and side chosen in the From list to those of
// the To list. Its OK draws the line itself; the opener reads nothing back.
class frmFlowLineInsert : public CDialogFrame {
public:
    frmFlowLineInsert();
    ~frmFlowLineInsert() override;

    // Fills both lists, proposes the sides and shows the dialog modally;
    // returns once it is hidden.
    void Display(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet);

    std::int32_t FromSide() const { return m_Sides->FromSide(); }
    std::int32_t ToSide() const { return m_Sides->ToSide(); }
    long ChosenFromRow() const { return m_FromRow; }
    long ChosenToRow() const { return m_ToRow; }

private:
    void InitializeGrids();
    void InitializeGrid(ui::Grid& g);
    void PopulateGrids();
    void SetArrowPositions();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;
    void FreeObjects();

    std::string m_ModuleName;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    std::unique_ptr<CConfig> m_Config;
    long m_FromRow = 0;
    long m_ToRow = 0;
    bool m_Ready = false;
    ui::Grid* m_FromGrid = nullptr;
    ui::Grid* m_ToGrid = nullptr;
    ui::ImageList* m_imlShapes = nullptr;
    std::unique_ptr<ConnectionSidePicker> m_Sides;
};

}  // namespace quillfen
