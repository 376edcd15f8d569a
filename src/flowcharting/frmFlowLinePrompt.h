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

// " Add Flow Line Connector": asks during a flowcharting run which symbol a
// new symbol is joined from, and on which sides. Its OK draws the flow line
// itself; the opener reads nothing back.
class frmFlowLinePrompt : public CDialogFrame {
public:
    frmFlowLinePrompt();
    ~frmFlowLinePrompt() override;

    // Fills the list (nearest symbol first) and proposes the sides; does not
    // show the dialog.
    void InitializeSettings(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet,
                            const std::shared_ptr<excel::Shape>& CurrentShape, const CConfig& ConfigSettings);

    std::int32_t FromSide() const { return m_Sides->FromSide(); }
    std::int32_t ToSide() const { return m_Sides->ToSide(); }
    long ChosenRow() const { return m_ChosenRow; }
    ui::Grid& iGridLastShape() const { return *m_Grid; }

private:
    void InitializeGrids();
    void PopulateLastGrid();
    void SortLastGrid();
    void SetArrowPositions();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;
    void FreeObjects();

    std::string m_ModuleName;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    std::shared_ptr<excel::Shape> m_CurrentShape;
    const CConfig* m_Config = nullptr;
    long m_ChosenRow = 0;
    bool m_Ready = false;
    ui::Grid* m_Grid = nullptr;
    ui::ImageList* m_imlShapes = nullptr;
    std::unique_ptr<ConnectionSidePicker> m_Sides;
};

}  // namespace quillfen
