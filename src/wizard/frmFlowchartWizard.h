#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CDialogFrame.h"
#include "foundation/RuleTable.h"
#include "wizard/WizardLayout.h"

namespace quillfen {

class CConfig;
class CFlowLineAdder;
class CSymbolData;

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
namespace ui {
class Grid;
class ImageList;
class Label;
class PictureBox;
class PushButton;
class TextBox;
struct GridCommitEdit;
}  // namespace ui

// " Text to Flowchart Wizard": every non-blank cell of the active worksheet
// becomes one row of the entry grid with the symbol its text calls for, the
// symbol's style and its outgoing flow lines; the user edits the rows, and
// OK draws the whole flowchart at once. The grid is the only store of the
// entries. Loading (the sheet is read) happens on construction; the caller
// gives it an owner, shows it modally and unloads it. Nothing on the sheet
// changes before OK.
class frmFlowchartWizard : public CDialogFrame {
public:
    frmFlowchartWizard();
    ~frmFlowchartWizard() override;

private:
    friend class frmFlowchartWizardAccess;

    // A non-blank source cell, in reading order.
    struct SourceCell {
        std::int32_t row = 0;
        std::int32_t column = 0;
        std::string address;
        std::string text;  // trimmed
    };

    void Form_Load();
    void InitializeGrid();
    std::int32_t GetEntryCount(std::string& address);
    void PopulateGridRows(const std::string& address);
    // The non-blank cells of the block, column by column and each column top
    // to bottom, found by searching rather than by visiting every cell.
    std::vector<SourceCell> NonBlankCells(const std::string& address);
    void UpdateGridColumns();

    void iGridShapes_BeforeCommitEdit(ui::GridCommitEdit& edit);
    void iGridShapes_CellSelectionChange(long row, long col, bool selected);
    void cmdChangeStyle_Click();
    void cmdChangeFlowlineStyle_Click();
    void SaveBranchLabels(std::int32_t row);
    // Enables and fills the branch boxes from a Decision row, or empties and
    // disables them.
    void ShowBranchLabels(std::int32_t row, bool isDecision);

    void RunFlowchartWizard();
    // False (after telling the user) when some symbol would land beyond the
    // sheet's last row or column.
    bool LayoutFitsSheet();
    void CreateGrid();
    void CreateFlowchart();
    void ReSpaceColumns();
    std::int32_t GetNextRow(excel::Shape& previous, std::int32_t row);
    // Puts the text into the new symbol; true when it reads back whole.
    bool PutText(excel::Shape& shape, const std::string& text);
    void CreateFlowlines();
    void ConnectEntries(const std::shared_ptr<excel::Shape>& source, std::int32_t target);
    std::int32_t GetAngleBetweenShapes(excel::Shape& first, excel::Shape& second);

    void FreeObjects();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    // The record's fields as the grid holds them.
    std::int16_t SymbolOf(long row) const;
    std::int16_t StyleOf(long row) const;
    bool IsDecision(long row) const;
    std::int32_t WholeNumber(long row, const char* key) const;
    void ShowStylePreview(long styleId);
    void ShowFlowLineStylePreview();

    ui::Label* Label2 = nullptr;
    ui::Grid* iGridShapes = nullptr;
    ui::Label* lblBranchMessage = nullptr;
    ui::Label* lblStyle = nullptr;
    ui::PictureBox* picCurrentStyle = nullptr;
    ui::PictureBox* picFlowLineStyle = nullptr;
    ui::PushButton* cmdChangeStyle = nullptr;
    ui::PushButton* cmdChangeFlowlineStyle = nullptr;
    ui::Label* Label1 = nullptr;
    ui::TextBox* txtTopBranchLabel = nullptr;
    ui::TextBox* txtRightBranchLabel = nullptr;
    ui::TextBox* txtBottomBranchLabel = nullptr;
    ui::TextBox* txtLeftBranchLabel = nullptr;
    ui::ImageList* imlGrid = nullptr;
    ui::ImageList* imlStyles = nullptr;
    ui::ImageList* imlFLStyles = nullptr;

    std::string m_ModuleName;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    std::unique_ptr<CConfig> m_Config;
    std::unique_ptr<CSymbolData> m_SymbolData;
    RuleTable m_Prefixes;
    RuleTable m_Keywords;
    std::unique_ptr<CFlowLineAdder> m_FlowLineAdder;
    std::int32_t m_CurrentRow = 0;
    std::int32_t m_PreviousCurrentRow = 0;
    WizardLayout::ColumnTable m_Columns;
    // The cells the count found, read into rows right after it.
    std::string m_CountedAddress;
    std::vector<SourceCell> m_CountedCells;
};

}  // namespace quillfen
