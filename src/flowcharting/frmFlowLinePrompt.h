#pragma once

#include <memory>

#include "flowcharting/CConnectionDialog.h"

namespace quillfen {

// " Add Flow Line Connector": asks during a flowcharting run which symbol a
// new symbol is joined from, and on which sides. Its OK draws the flow line
// itself; the opener reads nothing back.
class frmFlowLinePrompt : public CConnectionDialog {
public:
    frmFlowLinePrompt();
    ~frmFlowLinePrompt() override;

    // Fills the list (nearest symbol first) and proposes the sides; does not
    // show the dialog.
    void InitializeSettings(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet,
                            const std::shared_ptr<excel::Shape>& CurrentShape, const CConfig& ConfigSettings);

    long ChosenRow() const { return m_ChosenRow; }
    ui::Grid& iGridLastShape() const { return *m_Grid; }

private:
    void InitializeGrids();
    void PopulateLastGrid();
    void SortLastGrid();
    void SetArrowPositions() override;
    void cmdOK_Click() override;
    void FreeObjects() override;

    std::shared_ptr<excel::Shape> m_CurrentShape;
    const CConfig* m_Config = nullptr;
    long m_ChosenRow = 0;
    ui::Grid* m_Grid = nullptr;
};

}  // namespace quillfen
