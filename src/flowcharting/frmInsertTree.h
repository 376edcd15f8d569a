#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CDialogFrame.h"
#include "foundation/RuleTable.h"

namespace quillfen {
namespace excel {
class Worksheet;
}  // namespace excel
namespace ui {
class CheckBox;
class Grid;
class ImageList;
class Label;
class OptionButton;
class PushButton;
class TextBox;
class VScrollBar;
}  // namespace ui
class CSymbolData;

// " Insert Branch": the user picks the symbol to branch from, the branch
// type and spacing, and lists the new items; OK builds the branch.
class frmInsertTree : public CDialogFrame {
public:
    frmInsertTree();
    ~frmInsertTree() override;

    // Sets the dialog up and shows it modally; returns once it is hidden.
    void Display(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet, const std::string& LastShapeName);

    // After OK: the item the flowchart continues from. After Cancel: the
    // name given to Display when a top-level shape has it, else "".
    const std::string& LastShapeName() const { return m_LastShapeName; }
    std::int16_t BranchSpacing() const { return m_BranchSpacing; }

private:
    void InitializeGrids();
    void PopulateLastGrid();
    bool GetReferencePoint();
    void SortLastGrid();
    void DrawPanelBorder();
    void AddBranches(bool& stayOpen);
    void FreeObjects();

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdMove_Click(int index);
    void ItemSelected(long row, bool selected);
    void SetMoveButtons(long row);
    void scrSpacing_Change();
    void txtSpacing_LostFocus();
    void ChooseBranchType(int index);
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    std::string m_ModuleName;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    std::string m_LastShapeName;
    std::unique_ptr<CSymbolData> m_Symbols;
    RuleTable m_Prefixes;
    RuleTable m_Keywords;
    long m_RefX = 0;
    long m_RefY = 0;
    std::int16_t m_BranchSpacing = 4;
    bool m_SkipScroll = false;
    bool m_SkipCheck = false;
    long m_LastRow = 0;

    ui::Grid* iGridLastShape = nullptr;
    ui::Grid* iGridNewShapes = nullptr;
    ui::ImageList* imlShapes = nullptr;
    ui::ImageList* imlGrid = nullptr;
    ui::OptionButton* optBranchType[3] = {};
    ui::TextBox* txtSpacing = nullptr;
    ui::VScrollBar* scrSpacing = nullptr;
    ui::TextBox* txtShapeText = nullptr;
    ui::TextBox* txtBranchLabel = nullptr;
    ui::PushButton* cmdAdd = nullptr;
    ui::PushButton* cmdMove[2] = {};
    ui::PushButton* cmdEdit = nullptr;
    ui::PushButton* cmdDelete = nullptr;
    ui::Label* lblSortMessage = nullptr;
    ui::TextBox* txtSymbolId = nullptr;
    ui::CheckBox* chkDashed = nullptr;
};

}  // namespace quillfen
