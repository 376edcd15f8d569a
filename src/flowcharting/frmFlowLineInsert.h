#pragma once

#include <memory>

#include "flowcharting/CConnectionDialog.h"

namespace quillfen {

// " Insert Flow Line Connector": joins two symbols already on the sheet with
// a flow line, from the symbol and side chosen in the From list to those of
// the To list. Its OK draws the line itself; the opener reads nothing back.
class frmFlowLineInsert : public CConnectionDialog {
public:
    frmFlowLineInsert();
    ~frmFlowLineInsert() override;

    // Fills both lists, proposes the sides and shows the dialog modally;
    // returns once it is hidden.
    void Display(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet);

    long ChosenFromRow() const { return m_FromRow; }
    long ChosenToRow() const { return m_ToRow; }

private:
    void InitializeGrids();
    void PopulateGrids();
    void SetArrowPositions() override;
    void cmdOK_Click() override;
    void FreeObjects() override;

    std::unique_ptr<CConfig> m_Config;
    long m_FromRow = 0;
    long m_ToRow = 0;
    ui::Grid* m_FromGrid = nullptr;
    ui::Grid* m_ToGrid = nullptr;
};

}  // namespace quillfen
