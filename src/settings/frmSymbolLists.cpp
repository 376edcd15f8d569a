/*
 * Edits which symbols are active and in what order, using two grids: unused symbols in iGrid1 and
 * active ones in iGrid2. InitializeSettings must be called with an INI handler and a record before
 * the dialog is shown. It reads one section per symbol id into the grid that the section's
 * is_active key picks, sorts both grids and enables the arrow buttons. The arrows move selected
 * rows between the grids, and the filter combo hides unused rows outside a range of ids. OK writes
 * is_active and order back into the record, which GetIniData returns. Cancel and unloading drop
 * the handler pointer, so any later write fails and is ignored.
 */
#include "settings/frmSymbolLists.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/CIniFileHandler.h"
#include "foundation/MErrorHandler.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/os/Picture.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/SymbolPictures.h"

namespace quillfen {

namespace {

// Sections "Shape 1" to "Shape kSymbolCount" are read, and a listed symbol id must lie in that
// range.
constexpr long kSymbolCount = SymbolIds::kLastSymbol;
constexpr long kRowHeight = 32;
// Text flags of the grid columns: the names and the hidden sort keys.
constexpr long kNameTextFlags = 14;
constexpr long kKeyTextFlags = 11;

// Unused grid columns, by number.
constexpr long kColGroup = 3;
// Active grid columns, by number.
constexpr long kColOrder = 1;

// 0xFF00FF is magenta whichever of red or blue is the low byte. The arrow bitmaps are filled with
// it, and the buttons treat it as transparent.
constexpr uint32_t kMagenta = 0xFF00FF;

// The filter items and the symbol ids each keeps in view (0, 0: all).
struct FilterItem {
    const char* text;
    long first;
    long last;
};
// Each index here equals the combo's ListIndex, because InitializeControls adds the texts in this
// order. ApplyFilter uses entries 1 to 5 and treats 0 as showing every row.
const FilterItem kFilters[] = {
    {"All", 0, 0},
    {"Flowchart Symbols", 61, 88},
    {"Basic Shapes", 1, 32},
    {"Block Arrows", 33, 60},
    {"Stars and Banners", 89, 104},
    {"Callouts", 105, 124},
};

// Sorted by this key the unused symbols show the flowchart symbols first,
// then block arrows, stars and banners with the callouts, basic shapes last.
long GroupSortKey(long symbolId) {
    // For example, flowchart symbol 61 gives 1061, block arrow 33 gives 2033, callout 110 gives
    // 3110 and basic shape 1 gives 4001. Sorting on these keys groups the symbols and keeps id
    // order within each group.
    if (symbolId >= 61 && symbolId <= 88) return symbolId + 1000;
    if (symbolId >= 33 && symbolId <= 60) return symbolId + 2000;
    if (symbolId >= 89 && symbolId <= 124) return symbolId + 3000;
    if (symbolId < 33) return symbolId + 4000;
    return symbolId + 5000;
}

// Symbol 7 maps to "Shape 7". Loading and saving both go through this, so they address the same
// section.
std::string SectionName(long symbolId) { return "Shape " + std::to_string(symbolId); }

// A 16 x 16 arrow on magenta, the colour the button leaves out.
std::shared_ptr<const os::Picture> ArrowPicture(bool right) {
    // The shaft fills rows 7 and 8 from x 2 to 7. The head starts 12 pixels tall at x 8 and
    // narrows by one pixel each side per column to rows 7 and 8 at x 13. The left arrow mirrors
    // the right one by writing at kSize - 1 - x.
    constexpr int kSize = 16;
    std::vector<uint32_t> pixels(kSize * kSize, kMagenta);
    auto set = [&](int x, int y) { pixels[static_cast<std::size_t>(y * kSize + (right ? x : kSize - 1 - x))] = 0; };
    for (int x = 2; x < 8; ++x)
        for (int y = 7; y <= 8; ++y) set(x, y);
    for (int x = 8; x <= 13; ++x)
        for (int y = 7 - (13 - x); y <= 8 + (13 - x); ++y) set(x, y);
    return os::Picture::Bitmap(kSize, kSize, std::move(pixels), right ? "arrow-right" : "arrow-left");
}

// Order texts compare as numbers; a text that is no number sorts after
// every number, so one bad value cannot stop the listing.
std::optional<double> OrderNumber(const ui::Value& value) {
    // A number-valued cell is used as it is, and text is parsed. An empty result marks text that
    // is not a number.
    if (value.IsNumber()) return value.ToDouble();
    return VbRules::ParseNumber(value.ToText());
}

// Turns a difference into -1, 0 or 1, the form of the grid's compare result.
long Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

// Lays out every control in twips on the panel and wires the events. The grids stay empty until
// InitializeSettings fills them.
frmSymbolLists::frmSymbolLists() : CDialogFrame("frmSymbolLists", "  Edit Symbol List") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    SetWindowSize(8025, 5310);

    AddPanel(7755, 4695);
    picPanel->SetScaleMode(ui::kScaleTwips);
    // Returns the new line so that the Line fields can keep a pointer to it.
    auto line = [&](const char* name, double x1, double y1, double x2, double y2, long colour) {
        ui::Line& l = f.NewLine(form, name, picPanel);
        l.SetX1(x1);
        l.SetY1(y1);
        l.SetX2(x2);
        l.SetY2(y2);
        l.SetBorderColor(colour);
        return &l;
    };

    lblInactiveSymbols = &AddHeading("lblInactiveSymbols", "Unused Symbols", picPanel);
    lblInactiveSymbols->Move(180, 270, 1410, 240);
    Line5 = line("Line5", 1710, 405, 3510, 405, kRuleColour);
    lblActiveSymbols = &AddHeading("lblActiveSymbols", "Active Symbols", picPanel);
    lblActiveSymbols->Move(4230, 270, 1290, 240);
    Line6 = line("Line6", 5670, 405, 7560, 405, kRuleColour);

    lblFilter = &f.NewLabel(form, "lblFilter", picPanel);
    lblFilter->SetFont(kControlFont);
    lblFilter->SetBackStyle(0);
    lblFilter->SetCaption("Filter:");
    lblFilter->Move(270, 690, 420, 195);
    cboFilter = &f.NewComboBox(form, "cboFilter", picPanel);
    cboFilter->SetFont(kControlFont);
    cboFilter->Move(810, 630, 2715, 315);

    iGrid1 = &f.NewGrid(form, "iGrid1", picPanel);
    iGrid1->Move(180, 990, 3345, 3525);
    cmdAdd = &AddButton("cmdAdd", "", picPanel);
    cmdAdd->Move(3645, 2160, 465, 405);
    cmdRemove = &AddButton("cmdRemove", "", picPanel);
    cmdRemove->Move(3645, 2700, 465, 405);
    for (auto [button, right] : {std::pair{cmdAdd, true}, std::pair{cmdRemove, false}}) {
        button->SetPicture(ArrowPicture(right));
        button->SetTransparentColor(static_cast<long>(kMagenta));
    }
    iGrid2 = &f.NewGrid(form, "iGrid2", picPanel);
    iGrid2->Move(4230, 990, 3345, 3525);

    Line1 = line("Line1", 0, 0, 0, 4320, kOutlineColour);
    Line2 = line("Line2", 0, 4680, 7830, 4680, kOutlineColour);
    Line3 = line("Line3", 0, 0, 7830, 0, kOutlineColour);
    Line4 = line("Line4", 7740, 0, 7740, 4335, kOutlineColour);

    AddStandardButtons(false);
    cmdOK->Move(5490, 4920, 1110, 315);
    cmdCancel->Move(6750, 4920, 1110, 315);

    imlGrid = &f.NewImageList(form, "imlGrid");
    // A picture that cannot be loaded leaves its rows without one.
    IgnoreErrors([&] { SymbolPictures::LoadInto(*imlGrid, 32); });

    cboFilter->Click.Connect([this] { ApplyFilter(); });
    cmdAdd->Click.Connect([this] { cmdAdd_Click(); });
    cmdRemove->Click.Connect([this] { cmdRemove_Click(); });
    iGrid1->CompareRows.Connect([this](ui::GridCompare& c) { iGrid1_CompareRows(c); });
    iGrid2->CompareRows.Connect([this](ui::GridCompare& c) { iGrid2_CompareRows(c); });
    form.Paint.Connect([this] { Form_Paint(); });
    // After the form unloads the handler pointer is null, so SaveLists can no longer write through
    // it.
    form.Unloading.Connect([this] { ReleaseIniHandler(); });
}

frmSymbolLists::~frmSymbolLists() = default;

// Only a pointer to the handler is kept, so the handler must stay alive while the dialog can still
// save. The record is copied, and SaveLists edits that copy. Layout is in twips; the form and
// panel switch to pixels only before the shadow is drawn.
void frmSymbolLists::InitializeSettings(CIniFileHandler& handler, const IniData& record) {
    m_ModuleName = "frmSymbolLists";
    Trap({m_ModuleName, "InitializeSettings"}, [&] {
        m_IniHandler = &handler;
        m_IniData = record;
        m_OK = false;
        InitializeControls();
        InitializeGrids();
        m_Form->SetScaleMode(ui::kScalePixels);
        picPanel->SetScaleMode(ui::kScalePixels);
        DrawPanelShadow();
    });
}

// Returns a copy of the record as SaveLists last left it; callers read it after OK.
IniData frmSymbolLists::GetIniData() const { return m_IniData; }

void frmSymbolLists::InitializeControls() {
    Trap({m_ModuleName, "InitializeControls"}, [&] {
        for (const FilterItem& item : kFilters) cboFilter->AddItem(item.text);
        cboFilter->SetListIndex(0);
    });
}

// The active grid gets a hidden order column for sorting, and the unused grid a hidden group
// column holding GroupSortKey. Column numbers follow the order in which columns are added, which
// kColOrder 1 and kColGroup 3 rely on.
void frmSymbolLists::SetUpGrid(ui::Grid& grid, bool activeList) {
    grid.SetRedraw(false);
    ApplyGridLook(grid, false);
    grid.SetCellFont(kGridFont);
    grid.SetHeaderFont(kGridHeaderFont);
    grid.SetOption("GridColor", 0xFAFAFAL);
    grid.SetImageList(imlGrid);
    grid.SetMultiSelect(true);
    // The two settings only this dialog makes.
    grid.SetOption("ShowCurCell", activeList);
    grid.SetOption("HeaderFlatButtons", true);
    auto col = [&](const char* key, const char* header, bool visible, long width, std::optional<long> flags,
                   bool iconColumn) {
        const long c = grid.AddCol(key, header, visible, width);
        if (flags) grid.SetColOption(c, "CellTextFlags", *flags);
        // Icon columns cannot be resized by the user.
        if (iconColumn) grid.SetColOption(c, "AllowSizing", false);
    };
    if (activeList) {
        col("order", "Order", false, -1, std::nullopt, false);
        col("symbol_id", "Symbol", true, 54, kKeyTextFlags, true);
        col("display_name", "Name", true, 144, kNameTextFlags, false);
    } else {
        col("symbol_id", "Symbol", true, 54, std::nullopt, true);
        col("display_name", "Name", true, 144, kNameTextFlags, false);
        col("shape_group", "Group", false, -1, kKeyTextFlags, false);
    }
}

// Returns false, logging the section name under InitializeGrids and adding no row, when any
// VbError is raised. That covers a missing handler, a missing section, or an id outside 1 to
// kSymbolCount. A missing is_active key counts as active.
bool frmSymbolLists::ListSection(long sectionNumber) {
    const std::string section = SectionName(sectionNumber);
    try {
        if (m_IniHandler == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        CIniFileHandler& ini = *m_IniHandler;
        if (CIniFileHandler::FindSection(m_IniData, "[" + section + "]") < 0)
            throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
        const bool active = VbRules::CBool(ini.ReadFrom(m_IniData, section, "is_active", "True"));
        const long symbolId = VbRules::CInt(ini.ReadFrom(m_IniData, section, "symbol_id", ""));
        // An id outside the list would be saved into a section of its own.
        if (symbolId < 1 || symbolId > kSymbolCount) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
        const std::string name = ini.ReadFrom(m_IniData, section, "display_name", "");
        ui::Grid& grid = active ? *iGrid2 : *iGrid1;
        const long row = grid.AddRow();
        // Active rows keep the stored order text as it is, and unused rows get their group key for
        // sorting.
        if (active) grid.SetCellValue(row, "order", ini.ReadFrom(m_IniData, section, "order", ""));
        else grid.SetCellValue(row, "shape_group", GroupSortKey(symbolId));
        // Icons are zero-based: symbol 61 shows icon 60, and readers add the 1 back.
        grid.SetCellIcon(row, "symbol_id", symbolId - 1);
        grid.SetCellValue(row, "display_name", name);
        return true;
    } catch (const VbError& e) {
        MErrorHandler::LogEvent(m_ModuleName, "InitializeGrids",
                                "[" + section + "] is not listed: Error " + std::to_string(e.Number()) + ": " +
                                    e.Description());
        return false;
    }
}

// Each grid that ends up with rows gets a current cell on row 1; an empty grid disables its
// button, so Add is off when no symbol is unused. Redraw is switched on again after the Trap
// because an error inside it could leave redraw off from SetUpGrid.
void frmSymbolLists::InitializeGrids() {
    Trap({m_ModuleName, "InitializeGrids"}, [&] {
        SetUpGrid(*iGrid1, false);
        SetUpGrid(*iGrid2, true);
        // A section that cannot be listed is logged and left out; the others
        // are listed all the same, and OK leaves that section as it was.
        for (long n = 1; n <= kSymbolCount; ++n) ListSection(n);
        for (ui::Grid* grid : {iGrid1, iGrid2})
            for (long r = 1; r <= grid->RowCount(); ++r) grid->SetRowHeight(r, kRowHeight);
        // Stable: rows with equal keys keep the order of their sections.
        iGrid1->Sort(kColGroup, true);
        iGrid2->Sort(kColOrder, true);
        iGrid1->StretchCol("display_name");
        iGrid2->StretchCol("display_name");
        iGrid1->SetRedraw(true);
        iGrid2->SetRedraw(true);
        for (auto [grid, button] : {std::pair{iGrid1, cmdAdd}, std::pair{iGrid2, cmdRemove}}) {
            const bool rows = grid->RowCount() > 0;
            if (rows) grid->SetCurCell(1, "display_name");
            button->SetEnabled(rows);
        }
    });
    IgnoreErrors([&] { iGrid1->SetRedraw(true); });
    IgnoreErrors([&] { iGrid2->SetRedraw(true); });
}

// Compares the group keys as numbers, from the values GroupSortKey stored.
void frmSymbolLists::iGrid1_CompareRows(ui::GridCompare& compare) {
    compare.result = Sign(compare.value1.ToDouble() - compare.value2.ToDouble());
}

void frmSymbolLists::iGrid2_CompareRows(ui::GridCompare& compare) {
    const std::optional<double> a = OrderNumber(compare.value1);
    const std::optional<double> b = OrderNumber(compare.value2);
    // Numbers compare by value. Text that is not a number sorts after every number, and two such
    // texts are equal, so "2" comes before "10", which comes before "x".
    if (a && b) compare.result = Sign(*a - *b);
    else compare.result = a ? -1 : b ? 1 : 0;
}

long frmSymbolLists::CountVisibleRows(const ui::Grid& grid) {
    long count = 0;
    for (long r = 1; r <= grid.RowCount(); ++r)
        if (grid.RowVisible(r)) ++count;
    return count;
}

// ListIndex 0, or anything outside 1 to 5, shows every row. Otherwise a row shows when its id,
// icon + 1, lies in the filter's range; Block Arrows keeps ids 33 to 60. This method only enables
// Add, when at least one row shows, and never disables it.
void frmSymbolLists::ApplyFilter() {
    ui::Grid& grid = *iGrid1;
    const long index = cboFilter->ListIndex();
    if (index < 1 || index > 5) {
        for (long r = 1; r <= grid.RowCount(); ++r) grid.SetRowVisible(r, true);
        if (grid.RowCount() > 0) cmdAdd->SetEnabled(true);
        return;
    }
    const FilterItem& filter = kFilters[index];
    grid.SetRedraw(false);
    for (long r = 1; r <= grid.RowCount(); ++r) {
        const long symbolId = grid.CellIcon(r, "symbol_id") + 1;
        grid.SetRowVisible(r, symbolId >= filter.first && symbolId <= filter.last);
    }
    if (CountVisibleRows(grid) > 0) cmdAdd->SetEnabled(true);
    grid.SetRedraw(true);
}

// Each selected row's name and icon go to a new row at the end of the target. The sources are then
// removed from the highest index down, so the indices still to remove stay valid. A row moved into
// the active grid gets its new row number as its order, so the fourth row gets 4. Redraw is left
// off for the callers to restore.
void frmSymbolLists::MoveRows(ui::Grid& from, ui::Grid& to, bool toActive) {
    from.SetRedraw(false);
    to.SetRedraw(false);
    // Every selected row moves, also one the group filter hides now.
    const std::vector<long> rows = from.SelectedRows();
    for (long r : rows) {
        const std::string name = from.CellText(r, "display_name");
        const long icon = from.CellIcon(r, "symbol_id");
        const long row = to.AddRow();
        if (toActive) to.SetCellValue(row, "order", row);
        to.SetCellIcon(row, "symbol_id", icon);
        to.SetCellValue(row, "display_name", name);
        to.SetRowHeight(row, kRowHeight);
        // Each moved row becomes current in turn, so the last one moved ends up current.
        to.SetCurCell(row, "display_name");
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) from.RemoveRow(*it);
}

// Does nothing when the filter hides every unused row. Each follow-up step has its own
// IgnoreErrors, so one failing step does not skip the rest: redraw comes back on both grids, and
// Remove is enabled because the active grid now has rows.
void frmSymbolLists::cmdAdd_Click() {
    if (CountVisibleRows(*iGrid1) == 0) return;
    Trap({m_ModuleName, "cmdAdd_Click"}, [&] { MoveRows(*iGrid1, *iGrid2, true); });
    IgnoreErrors([&] { iGrid1->SetRedraw(true); });
    IgnoreErrors([&] { iGrid2->SetRedraw(true); });
    IgnoreErrors([&] {
        // Row 1 may be hidden by the filter: the first row shown takes its place.
        long first = 0;
        for (long r = 1; r <= iGrid1->RowCount() && first == 0; ++r)
            if (iGrid1->RowVisible(r)) first = r;
        if (first > 0) {
            iGrid1->SetCurCell(first, "display_name");
            iGrid1->SetFocus();
        } else {
            cmdAdd->SetEnabled(false);
        }
    });
    IgnoreErrors([&] {
        if (!cmdRemove->Enabled()) cmdRemove->SetEnabled(true);
    });
}

// Does nothing when no row is active. The filter combo is set back to All before the rows come
// back to the unused grid.
void frmSymbolLists::cmdRemove_Click() {
    if (iGrid2->RowCount() == 0) return;
    Trap({m_ModuleName, "cmdRemove_Click"}, [&] {
        if (cboFilter->ListIndex() != 0) cboFilter->SetListIndex(0);
        MoveRows(*iGrid2, *iGrid1, false);
    });
    IgnoreErrors([&] { iGrid1->SetRedraw(true); });
    IgnoreErrors([&] { iGrid2->SetRedraw(true); });
    IgnoreErrors([&] {
        if (iGrid2->RowCount() > 0) {
            iGrid2->SetCurCell(1, "display_name");
            iGrid2->SetFocus();
        } else {
            cmdRemove->SetEnabled(false);
        }
    });
    IgnoreErrors([&] {
        if (!cmdAdd->Enabled()) cmdAdd->SetEnabled(true);
    });
}

// Writes is_active False for each unused row, and True with the order text for each active row,
// into m_IniData through the handler. Each cell read and each write has its own IgnoreErrors, so a
// bad row or a missing handler skips only that step. Sections in neither grid keep their keys.
void frmSymbolLists::SaveLists() {
    auto write = [&](long symbolId, const char* key, const std::string& value) {
        IgnoreErrors([&] {
            if (m_IniHandler == nullptr)
                throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
            m_IniHandler->WriteTo(m_IniData, SectionName(symbolId), key, value);
        });
    };
    for (long r = 1; r <= iGrid1->RowCount(); ++r) {
        long id = 0;
        // The write happens only when IgnoreErrors reports that the icon read went through.
        if (IgnoreErrors([&] { id = iGrid1->CellIcon(r, "symbol_id") + 1; })) write(id, "is_active", "False");
    }
    for (long r = 1; r <= iGrid2->RowCount(); ++r) {
        long id = 0;
        std::string order;
        if (!IgnoreErrors([&] {
                id = iGrid2->CellIcon(r, "symbol_id") + 1;
                order = iGrid2->CellText(r, "order");
            }))
            continue;
        write(id, "is_active", "True");
        // The order text is written as it was read, so an order that is not a number survives a
        // save.
        write(id, "order", order);
    }
}

void frmSymbolLists::ReleaseIniHandler() { m_IniHandler = nullptr; }

// For each grid, the first call frames it one pixel outside its edges. The next pairs draw an
// inner and an outer shadow line along the bottom and right edges. A grid that fails is skipped,
// and the other is still painted.
void frmSymbolLists::Form_Paint() {
    for (ui::Grid* grid : {iGrid1, iGrid2}) {
        IgnoreErrors([&] {
            const double l = grid->Left(), t = grid->Top(), w = grid->Width(), h = grid->Height();
            ui::PictureBox& panel = *picPanel;
            panel.DrawLine(l - 1, t - 1, l + w, t + h, kOutlineColour, true);
            panel.DrawLine(l, t + h + 1, l + w + 1, t + h + 1, kShadowInnerColour);
            panel.DrawLine(l + w + 1, t + 2, l + w + 1, t + h + 2, kShadowInnerColour);
            panel.DrawLine(l + 1, t + h + 2, l + w + 1, t + h + 2, kShadowOuterColour);
            panel.DrawLine(l + w + 2, t + 3, l + w + 2, t + h + 3, kShadowOuterColour);
        });
    }
}

// m_OK is set before saving, so the caller sees OK together with the saved record. The handler
// pointer is kept here.
void frmSymbolLists::cmdOK_Click() {
    m_OK = true;
    SaveLists();
    IgnoreErrors([&] { m_Form->Hide(); });
}

// Dropping the handler means that no later SaveLists can write, and the record keeps what was
// read.
void frmSymbolLists::cmdCancel_Click() {
    m_OK = false;
    ReleaseIniHandler();
    IgnoreErrors([&] { m_Form->Hide(); });
}

}  // namespace quillfen
