// The symbol grid of the settings dialog and the in-memory symbols.ini it is
// filled from and written back to.
#include "foundation/CIniFileHandler.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MSpecialFolders.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "settings/frmSettings.h"
#include "shapes/SymbolGridLists.h"

namespace quillfen {

namespace {

using SymbolGridLists::kStylePictureBase;
// Symbol ids run from 1 to kSymbolCount. Sections and rows exist only for ids in that range.
constexpr int kSymbolCount = SymbolIds::kLastSymbol;
// Used both as the default row height and for each filled row in FinishFill.
constexpr long kRowHeight = 32;
using SymbolIds::kCommonSymbols;

// For example, id 61 gives the section "Shape 61".
std::string Section(long symbolId) { return "Shape " + VbRules::CStr(symbolId); }

// Throws when there is no handler, before InitializeGrid creates one or after ReleaseIniData drops
// it.
CIniFileHandler& Handler(const std::unique_ptr<CIniFileHandler>& handler) {
    if (!handler) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *handler;
}

}  // namespace

void frmSettings::LoadPictureLists() {
    SymbolGridLists::LoadPictureLists(*imlGrid, *imlStyles, *imlFLStyles);
}

void frmSettings::InitializeGrid() {
    Trap({m_ModuleName, "InitializeGrid"}, [&] {
        ui::Grid& grid = *iGridShapes;
        // Redraw stays off until FinishFill switches it back on.
        grid.SetRedraw(false);
        grid.SetOption("Appearance", 0L);
        grid.SetOption("BorderStyle", 1L);
        grid.SetOption("ScrollBarStyle", 2L);
        grid.SetOption("HighlightSelIcons", true);
        grid.SetOption("HighlightBackColorNoFocus", static_cast<long>(0x8000000D));
        grid.SetOption("HighlightForeColorNoFocus", static_cast<long>(0x8000000E));
        grid.SetOption("GridLineColor", 0xFAFAFAL);
        grid.SetRowMode(true);
        grid.SetEditable(true);
        grid.SetDefaultRowHeight(kRowHeight);
        grid.SetImageList(imlGrid);
        grid.SetCellFont(kGridFont);
        grid.SetHeaderFont(kGridHeaderFont);

        grid.AddComboList("AllSizes");
        // Sizes 2 to 20 carry their number as the value. The text is padded so one- and two-digit
        // sizes line up, for example "  5  " and " 12  ".
        for (long size = 2; size <= 20; ++size)
            grid.AddComboItem("AllSizes", (size < 10 ? "  " : " ") + VbRules::CStr(size) + "  ", size);
        grid.SetComboListFont("AllSizes", kGridFont);
        SymbolGridLists::AddStyleList(grid, MGlobalVariables::ExcelVersion);

        // The column order fixes the positions that the kCol constants of the edit rules rely on.
        grid.AddCol("order", "", false);
        grid.AddCol("symbol_id", "Symbol", true, 32);
        grid.AddCol("style_id", "Style");
        grid.AddCol("display_name", "Name");
        grid.AddCol("prefix", "Prefix");
        grid.AddCol("keywords", "Keywords (comma separated)");
        grid.AddCol("width", "Width");
        grid.AddCol("height", "Height");
        grid.SetColCellType("style_id", ui::GridCellType::kCombo, "ShapeStyles");
        grid.SetColCellType("width", ui::GridCellType::kCombo, "AllSizes");
        grid.SetColCellType("height", ui::GridCellType::kCombo, "AllSizes");

        m_IniHandler = std::make_unique<CIniFileHandler>();
        // The whole file goes into m_IniData. Rows are read from it and written back to it, and
        // only SaveGrid writes the file.
        m_IniHandler->LoadUserFile(m_IniData, MSpecialFolders::GetIniFilePath(), "symbols.ini");
    });
}

// Every number is read before the row is added, so a section that does not
// read leaves no half-filled row behind.
void frmSettings::FillRow(int symbolId, const std::string& order, bool readSymbolId) {
    CIniFileHandler& handler = Handler(m_IniHandler);
    const std::string section = Section(symbolId);
    auto read = [&](const char* key) { return handler.ReadFrom(m_IniData, section, key, ""); };
    // The icon index is the id minus one. WriteRow and FindRowBySymbolId add one back.
    long symbolIcon = symbolId - 1;
    if (readSymbolId) {
        const int16_t stored = VbRules::CInt(read("symbol_id"));
        // An id off the symbol list has no picture and no section to go back to.
        if (stored < 1 || stored > kSymbolCount) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
        symbolIcon = stored - 1;
    }
    // Stored in the grid shifted by kStylePictureBase, as both value and icon.
    const long style = VbRules::CInt(read("style_id")) + kStylePictureBase;
    const long width = VbRules::CInt(read("width"));
    const long height = VbRules::CInt(read("height"));
    const std::string name = read("display_name");
    const std::string prefix = read("prefix");
    const std::string keywords = read("keywords");

    ui::Grid& grid = *iGridShapes;
    const long row = grid.AddRow();
    // Orders read from the file stay text until PopulateGridRows renumbers them. The basic list
    // stores numbers.
    if (readSymbolId)
        grid.SetCellValue(row, "order", order);
    else
        grid.SetCellValue(row, "order", VbRules::CLng(order));
    grid.SetCellIcon(row, "symbol_id", symbolIcon);
    grid.SetCellValue(row, "style_id", style);
    grid.SetCellIcon(row, "style_id", style);
    grid.SetCellValue(row, "display_name", name);
    // The file holds the prefix without the delimiter, so "P" shows as "P:" and an empty prefix
    // shows the delimiter alone. WriteRow strips it again.
    grid.SetCellValue(row, "prefix", prefix + m_Config.PrefixDelimiter);
    grid.SetCellValue(row, "keywords", keywords);
    grid.SetCellValue(row, "width", width);
    grid.SetCellValue(row, "height", height);
}

void frmSettings::PopulateGridRows() {
    // Cleared before the fill so that ids that failed in an earlier fill do not keep SaveGrid from
    // writing them.
    m_UnreadSymbols.clear();
    Trap({m_ModuleName, "PopulateGridRows"}, [&] {
        ui::Grid& grid = *iGridShapes;
        grid.SetRedraw(false);
        CIniFileHandler& handler = Handler(m_IniHandler);
        for (int id = 1; id <= kSymbolCount; ++id) {
            // A section that does not read is logged and left out; the
            // symbols after it still get their rows.
            Trap({m_ModuleName, "PopulateGridRows"}, [&] {
                try {
                    // A missing is_active key reads as "True", so such a section gets a row.
                    if (!VbRules::CBool(handler.ReadFrom(m_IniData, Section(id), "is_active", "True"))) return;
                    FillRow(id, handler.ReadFrom(m_IniData, Section(id), "order", ""), true);
                } catch (VbError& e) {
                    m_UnreadSymbols.insert(id);
                    e.SetDescription(e.Description() + " in [" + Section(id) + "]");
                    throw;
                }
            });
        }
        // Sorting by the stored orders and then renumbering makes them consecutive. For example,
        // stored orders 3, 7 and 9 become 1, 2 and 3 in the same sequence.
        SortGridByOrder();
        for (long r = 1; r <= grid.RowCount(); ++r) grid.SetCellValue(r, "order", r);
        FinishFill();
    });
    IgnoreErrors([&] { iGridShapes->SetRedraw(true); });
}

void frmSettings::PopulateGridRowsWithBasicSymbols() {
    m_UnreadSymbols.clear();
    Trap({m_ModuleName, "PopulateGridRowsWithBasicSymbols"}, [&] {
        iGridShapes->SetRedraw(false);
        long order = 0;
        // Orders follow the sequence of kCommonSymbols, 1, 2, 3 and on, so no sort is needed.
        for (int id : kCommonSymbols) {
            ++order;
            Trap({m_ModuleName, "PopulateGridRowsWithBasicSymbols"}, [&] {
                try {
                    FillRow(id, VbRules::CStr(order), false);
                } catch (VbError& e) {
                    m_UnreadSymbols.insert(id);
                    e.SetDescription(e.Description() + " in [" + Section(id) + "]");
                    throw;
                }
            });
        }
        FinishFill();
    });
    IgnoreErrors([&] { iGridShapes->SetRedraw(true); });
}

void frmSettings::FinishFill() {
    ui::Grid& grid = *iGridShapes;
    for (long r = 1; r <= grid.RowCount(); ++r) grid.SetRowHeight(r, kRowHeight);
    for (long c = 1; c <= grid.ColCount(); ++c) grid.AutoWidthCol(c);
    grid.StretchCol("keywords");
    grid.SetRedraw(true);
    // The buttons follow the first row even when the grid's selection stays
    // where it was.
    SetMoveButtons(grid.RowCount() > 0 ? 1 : 0);
    // The first row becomes current and its style is previewed.
    grid.SetCurCell(1, 1);
    m_CurrentRow = 1;
    ShowStylePreview(grid.CellIcon(1, "style_id") - kStylePictureBase);
}

void frmSettings::SortGridByOrder() {
    IgnoreErrors([&] { iGridShapes->Sort("order", true); });
}

void frmSettings::iGridShapes_CompareRows(ui::GridCompare& compare) {
    IgnoreErrors([&] {
        // Compares the whole numbers of the texts, so "10" sorts after "9". This holds whether the
        // order was stored as text or as a number.
        compare.result = VbRules::CInt(compare.value1.ToText()) - VbRules::CInt(compare.value2.ToText());
    });
}

void frmSettings::iGridShapes_CurrentRowChanged(long row, long, bool selected) {
    // Deselection and a repeat of the current row change nothing.
    if (!selected || row == m_CurrentRow) return;
    IgnoreErrors([&] { m_CurrentRow = row; });
    SetMoveButtons(row);
    IgnoreErrors([&] { ShowStylePreview(iGridShapes->CellIcon(row, "style_id") - kStylePictureBase); });
}

void frmSettings::SetMoveButtons(long row) {
    long count = 0;
    IgnoreErrors([&] { count = iGridShapes->RowCount(); });
    // Up needs a row above; down needs a row below. A row of 0 disables both. With four rows, row
    // 4 enables up only.
    IgnoreErrors([&] { cmdMove[0]->SetEnabled(row > 1); });
    IgnoreErrors([&] { cmdMove[1]->SetEnabled(row >= 1 && row < count); });
}

void frmSettings::ShowStylePreview(long styleId) {
    picCurrentStyle->SetPicture(imlStyles->ItemPicture(styleId));
}

void frmSettings::WriteRow(long row, const std::string& delimiter) {
    ui::Grid& grid = *iGridShapes;
    CIniFileHandler& handler = Handler(m_IniHandler);
    // The grid shows the prefix with the delimiter, and the file stores it without. For example,
    // "sh:" with ":" is written as SH.
    std::string prefix = VbRules::UCase(VbRules::Trim(grid.CellText(row, "prefix")));
    if (!delimiter.empty() && prefix.size() >= delimiter.size() &&
        prefix.compare(prefix.size() - delimiter.size(), delimiter.size(), delimiter) == 0)
        prefix.erase(prefix.size() - delimiter.size());
    // The section comes from the row's icon, not from its position, so reordered rows still write
    // to their own sections.
    const long symbolId = grid.CellIcon(row, "symbol_id") + 1;
    const std::string section = Section(symbolId);
    // The order is written as the row's current number, so moves and renumbering reach the file.
    handler.WriteTo(m_IniData, section, "order", grid.CellValue(row, "order").ToText());
    handler.WriteTo(m_IniData, section, "symbol_id", VbRules::CStr(symbolId));
    handler.WriteTo(m_IniData, section, "style_id",
                    VbRules::CStr(grid.CellIcon(row, "style_id") - kStylePictureBase));
    handler.WriteTo(m_IniData, section, "display_name", grid.CellText(row, "display_name"));
    handler.WriteTo(m_IniData, section, "prefix", prefix);
    handler.WriteTo(m_IniData, section, "keywords", grid.CellText(row, "keywords"));
    // The stored number, also when the size list has no item for it.
    handler.WriteTo(m_IniData, section, "width", grid.CellValue(row, "width").ToText());
    handler.WriteTo(m_IniData, section, "height", grid.CellValue(row, "height").ToText());
}

void frmSettings::UpdateLocalIniFileType(const std::string& delimiter) {
    Trap({m_ModuleName, "UpdateLocalIniFileType"}, [&] {
        // An empty delimiter means the configured one.
        const std::string d = delimiter.empty() ? m_Config.PrefixDelimiter : delimiter;
        // Writes into m_IniData only. The file itself is written by SaveGrid.
        for (long r = 1; r <= iGridShapes->RowCount(); ++r) WriteRow(r, d);
    });
}

void frmSettings::SaveGrid() {
    Trap({m_ModuleName, "SaveGrid"}, [&] {
        CIniFileHandler& handler = Handler(m_IniHandler);
        // A record that holds only part of the file would lose the rest.
        if (m_IniData.LoadFailed || m_IniData.LineCount < 0)
            throw VbError(vberr::kPathFileAccess, "symbols.ini was not read completely and is left as it is");
        // Full-list mode visits every id and common-list mode only the common symbols.
        const std::string d = m_Config.PrefixDelimiter;
        auto save = [&](int id, bool unlisted) {
            // A section the grid could not show stays exactly as it is.
            if (m_UnreadSymbols.count(id) != 0) return;
            const long row = FindRowBySymbolId(static_cast<int16_t>(id));
            // A symbol with a row is marked active and rewritten.
            if (row > 0) {
                handler.WriteTo(m_IniData, Section(id), "is_active", "True");
                WriteRow(row, d);
            } else if (unlisted) {
                handler.WriteTo(m_IniData, Section(id), "is_active", "False");
                handler.WriteTo(m_IniData, Section(id), "order", "");
            } else {
                handler.WriteTo(m_IniData, Section(id), "is_active", "True");
            }
        };
        if (m_Config.SymbolList != 0) {
            for (int id = 1; id <= kSymbolCount; ++id) save(id, true);
        } else {
            for (int id : kCommonSymbols) save(id, false);
        }
        // Only now does the file change. Every earlier step works on m_IniData.
        handler.WriteIniFile(m_IniData);
    });
}

long frmSettings::FindRowBySymbolId(int16_t symbolId) {
    long found = 0;
    IgnoreErrors([&] {
        // Returns the first matching row, or 0 when no row shows that symbol.
        for (long r = 1; r <= iGridShapes->RowCount() && found == 0; ++r)
            if (iGridShapes->CellIcon(r, "symbol_id") + 1 == symbolId) found = r;
    });
    return found;
}

void frmSettings::ReleaseIniData() {
    // The flag makes repeat calls return at once. After the first call, Handler throws for the
    // grid methods that need it.
    if (m_IniDataReleased) return;
    IgnoreErrors([&] {
        if (m_IniHandler) m_IniHandler->ClearIniData(m_IniData);
    });
    m_IniHandler.reset();
    m_IniDataReleased = true;
}

}  // namespace quillfen
