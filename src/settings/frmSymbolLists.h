#pragma once

#include <string>

#include "foundation/CDialogFrame.h"
#include "foundation/IniData.h"

namespace quillfen {

class CIniFileHandler;

namespace ui {
class ComboBox;
class Grid;
class ImageList;
class Label;
class Line;
class PushButton;
struct GridCompare;
}  // namespace ui

// "  Edit Symbol List": which of the 124 symbols of symbols.ini belong to
// "My Symbols". The left grid lists the unused symbols by group, the right
// one the active symbols in their order; Add and Remove move the selected
// rows across, and a filter narrows the left grid to one group. It works on
// its own copy of the caller's record and changes only "is_active" and
// "order" in it, at OK; nothing is written to disk here.
//
// Use: construct, InitializeSettings(handler, record), ShowModal(owner);
// when OK(), take GetIniData() as the new record; Unload().
class frmSymbolLists : public CDialogFrame {
public:
    frmSymbolLists();
    ~frmSymbolLists() override;

    // The handler is the caller's and must outlive the dialog (it is used
    // until Cancel or the unload); the record is copied.
    void InitializeSettings(CIniFileHandler& handler, const IniData& record);
    // A copy of the dialog's record: after OK, with the lists saved into it.
    IniData GetIniData() const;

private:
    friend class frmSymbolListsAccess;

    void InitializeControls();
    void InitializeGrids();
    void SetUpGrid(ui::Grid& grid, bool activeList);
    // Adds the row of one section to its grid; false for a section that
    // cannot be listed (it is logged and left out, so OK leaves it as it is).
    bool ListSection(long sectionNumber);
    void ApplyFilter();
    static long CountVisibleRows(const ui::Grid& grid);
    void cmdAdd_Click();
    void cmdRemove_Click();
    // Moves the selected shown rows of one grid to the end of the other.
    void MoveRows(ui::Grid& from, ui::Grid& to, bool toActive);
    void SaveLists();
    void ReleaseIniHandler();
    void iGrid1_CompareRows(ui::GridCompare& compare);
    void iGrid2_CompareRows(ui::GridCompare& compare);
    void Form_Paint();

    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    ui::Label* lblInactiveSymbols = nullptr;
    ui::Line* Line5 = nullptr;
    ui::Label* lblActiveSymbols = nullptr;
    ui::Line* Line6 = nullptr;
    ui::Label* lblFilter = nullptr;
    ui::ComboBox* cboFilter = nullptr;
    ui::Grid* iGrid1 = nullptr;
    ui::PushButton* cmdAdd = nullptr;
    ui::PushButton* cmdRemove = nullptr;
    ui::Grid* iGrid2 = nullptr;
    ui::Line* Line1 = nullptr;
    ui::Line* Line2 = nullptr;
    ui::Line* Line3 = nullptr;
    ui::Line* Line4 = nullptr;
    ui::ImageList* imlGrid = nullptr;

    std::string m_ModuleName;
    CIniFileHandler* m_IniHandler = nullptr;
    IniData m_IniData;
};

}  // namespace quillfen
