#include "SheetDump.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>

#include "foundation/Trap.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/FileSystem.h"
#include "standin/Host.h"
#include "standin/PageSetup.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShapes.h"

namespace quillfen::app {

namespace {

using Json = nlohmann::ordered_json;

// A member the host refuses for this kind of shape shows as null.
template <class F>
Json Read(F&& f) {
    // out is assigned only after f returns, so when f fails and IgnoreErrors discards the failure,
    // the result stays null.
    Json out = nullptr;
    IgnoreErrors([&] { out = f(); });
    return out;
}

// Doubles, strings and bools keep their JSON kinds; any other alternative of the variant becomes
// null.
Json CellValueJson(const excel::CellValue& v) {
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto b = std::get_if<bool>(&v)) return *b;
    return nullptr;
}

// A cell without a fill of its own gives null; otherwise the colour is written as #RRGGBB.
Json FillJson(const std::optional<long>& rgb) { return rgb ? Json(SheetDump::Colour(*rgb)) : Json(nullptr); }

Json ShapeJson(const std::shared_ptr<excel::Shape>& shape) {
    Json j;
    j["name"] = Read([&] { return shape->Name(); });
    // The type is read outside Read because the group check below needs it as a number. A refused
    // Type leaves 0 in the dump.
    long type = 0;
    IgnoreErrors([&] { type = shape->Type(); });
    j["type"] = type;
    j["autoshape"] = Read([&] { return shape->AutoShapeType(); });
    j["left"] = Read([&] { return static_cast<double>(shape->Left()); });
    j["top"] = Read([&] { return static_cast<double>(shape->Top()); });
    j["width"] = Read([&] { return static_cast<double>(shape->Width()); });
    j["height"] = Read([&] { return static_cast<double>(shape->Height()); });
    j["topleft"] = Read([&] { return shape->TopLeftCell().Address(false, false); });
    j["bottomright"] = Read([&] { return shape->BottomRightCell().Address(false, false); });
    j["text"] = Read([&] { return shape->TextFrame().Characters()->Text(); });
    j["font"] = Read([&] {
        const auto characters = shape->TextFrame().Characters();
        excel::Font& font = characters->Font();
        return Json{{"name", font.Name()},
                    {"size", static_cast<double>(font.Size())},
                    {"bold", font.Bold()},
                    {"italic", font.Italic()},
                    {"colour", SheetDump::Colour(font.Color())}};
    });
    // A fill or line that is not visible gives null, so a colour appears only where it is drawn.
    j["fill"] = Read([&]() -> Json {
        auto& fill = shape->Fill();
        return fill.Visible() ? Json(SheetDump::Colour(fill.ForeColor().RGB())) : Json(nullptr);
    });
    j["line"] = Read([&]() -> Json {
        auto& line = shape->Line();
        return line.Visible() ? Json(SheetDump::Colour(line.ForeColor().RGB())) : Json(nullptr);
    });
    j["dash"] = Read([&] { return shape->Line().DashStyle(); });
    j["connector"] = nullptr;
    // Connector ends are read only for connectors, and every other shape keeps connector as null.
    // Each end gives the connected shape's name and site, or null when that end is free.
    bool isConnector = false;
    IgnoreErrors([&] { isConnector = shape->Connector(); });
    if (isConnector) {
        Json c;
        auto& f = shape->ConnectorFormat();
        c["begin"] = Read([&]() -> Json { return f.BeginConnected() ? Json(f.BeginConnectedShape()->Name()) : Json(nullptr); });
        c["begin_site"] = Read([&]() -> Json { return f.BeginConnected() ? Json(f.BeginConnectionSite()) : Json(nullptr); });
        c["end"] = Read([&]() -> Json { return f.EndConnected() ? Json(f.EndConnectedShape()->Name()) : Json(nullptr); });
        c["end_site"] = Read([&]() -> Json { return f.EndConnected() ? Json(f.EndConnectionSite()) : Json(nullptr); });
        j["connector"] = c;
    }
    Json items = Json::array();
    // Group members are dumped recursively in the same layout. The collection is 1-based, so i
    // runs from 1 to Count.
    if (type == excel::msoGroup) {
        IgnoreErrors([&] {
            auto& members = shape->GroupItems();
            for (long i = 1, n = members.Count(); i <= n; ++i) items.push_back(ShapeJson(members.Item(i)));
        });
    }
    j["items"] = std::move(items);
    return j;
}

// The whole sheet is written 1:maxRows, full-width rows as top:bottom, and full-height columns as
// letters:letters. Any other area is named by its top-left cell. For example, rows 2 to 4 across
// every column give 2:4.
std::string RangeName(const excel::CellArea& a, long maxRows, long maxColumns) {
    if (a.top == 1 && a.bottom == maxRows && a.left == 1 && a.right == maxColumns)
        return "1:" + std::to_string(maxRows);
    if (a.left == 1 && a.right == maxColumns) return std::to_string(a.top) + ":" + std::to_string(a.bottom);
    if (a.top == 1 && a.bottom == maxRows)
        return excel::Range::ColumnLetters(a.left) + ":" + excel::Range::ColumnLetters(a.right);
    return excel::Range::ColumnLetters(a.left) + std::to_string(a.top);
}

// The selected cells, or the names of the selected shapes.
Json SelectionJson(standin::Worksheet& ws) {
    // Shape selection is read only when the sheet's Shapes is a StandinShapes. If any shape is
    // selected, the shape names are returned instead of the cell selection.
    Json names = Json::array();
    IgnoreErrors([&] {
        if (auto* shapes = dynamic_cast<standin::StandinShapes*>(&ws.Shapes()))
            for (const auto& shape : shapes->Selection()) names.push_back(Read([&] { return shape->Name(); }));
    });
    if (!names.empty()) return names;
    return Read([&] { return ws.SelectionRange().Address(false, false); });
}

// Sizes that differ from a new sheet's: the whole sheet's once, then each
// row or column of its own size, runs of one size together.
template <class Name>
Json SizesJson(double base, double standard, const std::map<long, double>& own, const char* what,
               const std::string& all, Name name) {
    // own is ordered by index, so equal neighbours can be joined into runs. With base 15 and own
    // {2:20, 3:20, 4:30}, rows give 2:3 at 20 and 4:4 at 30.
    Json list = Json::array();
    if (base != standard) list.push_back(Json{{"range", all}, {what, base}});
    for (auto it = own.begin(); it != own.end();) {
        auto end = it;
        // end moves on while the next index is one more and its size equals the run's first size,
        // so a gap or a change of size starts a new run.
        while (std::next(end) != own.end() && std::next(end)->first == end->first + 1 &&
               std::next(end)->second == it->second)
            ++end;
        // A run at the base size adds nothing, because the whole-sheet entry or the new-sheet
        // default already covers it.
        if (it->second != base) list.push_back(Json{{"range", name(it->first, end->first)}, {what, it->second}});
        it = std::next(end);
    }
    return list;
}

Json PageJson(standin::Worksheet& ws) {
    Json j;
    auto& page = ws.PageSetup();
    j["paper_size"] = Read([&] { return page.PaperSize(); });
    j["orientation"] = Read([&] { return page.Orientation(); });
    j["margins"] = Json{{"top", Read([&] { return page.TopMargin(); })},
                        {"bottom", Read([&] { return page.BottomMargin(); })},
                        {"left", Read([&] { return page.LeftMargin(); })},
                        {"right", Read([&] { return page.RightMargin(); })}};
    // Zoom is read through standin::PageSetup, the type the worksheet's page setup is cast to
    // here.
    j["zoom"] = Read([&] { return static_cast<standin::PageSetup&>(page).Zoom(); });
    return j;
}

Json SheetJson(const std::shared_ptr<excel::Sheet>& sheet) {
    Json j;
    j["name"] = Read([&] { return sheet->Name(); });
    auto ws = std::dynamic_pointer_cast<standin::Worksheet>(sheet);
    if (!ws) {
        j["kind"] = "chart";
        return j;
    }
    j["gridlines"] = ws->DisplayGridlines();
    const long maxRows = ws->MaxRows(), maxColumns = ws->MaxColumns();
    // Cells with a value or a fill of their own, row by row; wider fills once each.
    std::map<std::pair<long, long>, Json> cells;
    Json ranges = Json::array();
    for (const auto& [area, value] : ws->ValueCells()) {
        Json& c = cells[{area.top, area.left}];
        c["address"] = RangeName(area, maxRows, maxColumns);
        c["value"] = CellValueJson(value);
        if (!c.contains("fill")) c["fill"] = nullptr;
    }
    for (const auto& [area, rgb] : ws->FillLayers()) {
        // A fill counts as one cell only if it covers one cell that is not also a whole row or
        // column; those extra checks matter only on a sheet one row or one column wide.
        bool single = area.top == area.bottom && area.left == area.right && !(area.left == 1 && area.right == maxColumns) &&
                      !(area.top == 1 && area.bottom == maxRows);
        if (single) {
            Json& c = cells[{area.top, area.left}];
            c["address"] = RangeName(area, maxRows, maxColumns);
            if (!c.contains("value")) c["value"] = nullptr;
            c["fill"] = FillJson(rgb);
        } else {
            // Wider fills stay separate entries in FillLayers order and are listed after all
            // single cells.
            ranges.push_back(Json{{"range", RangeName(area, maxRows, maxColumns)}, {"fill", FillJson(rgb)}});
        }
    }
    Json list = Json::array();
    for (auto& [key, c] : cells) {
        Json cell{{"address", c["address"]}, {"value", c["value"]}, {"fill", c["fill"]}};
        const excel::CellArea at{key.first, key.second, key.first, key.second};
        // Bold and italic are read per cell through a one-cell Range, and an unset value reads as
        // false.
        cell["bold"] = Read([&] { return excel::Range(ws, at).Font().Bold().value_or(false); });
        cell["italic"] = Read([&] { return excel::Range(ws, at).Font().Italic().value_or(false); });
        list.push_back(std::move(cell));
    }
    for (auto& r : ranges) list.push_back(r);
    j["cells"] = std::move(list);
    Json shapes = Json::array();
    IgnoreErrors([&] {
        auto& all = ws->Shapes();
        for (long i = 1, n = all.Count(); i <= n; ++i) shapes.push_back(ShapeJson(all.Item(i)));
    });
    j["shapes"] = std::move(shapes);
    j["selection"] = SelectionJson(*ws);
    // Rows compare the base height with StandardHeight and name their runs as full-width row
    // ranges. Columns do the same with widths in points and full-height column ranges.
    j["rows"] = SizesJson(ws->BaseRowHeight(), ws->StandardHeight(), ws->OwnRowHeights(), "height",
                          "1:" + std::to_string(maxRows),
                          [&](long from, long to) { return RangeName({from, 1, to, maxColumns}, maxRows, maxColumns); });
    j["columns"] = SizesJson(ws->BaseColumnWidth(), ws->StandardColumnPoints(), ws->OwnColumnWidths(), "width",
                             "A:" + excel::Range::ColumnLetters(maxColumns),
                             [&](long from, long to) { return RangeName({1, from, maxRows, to}, maxRows, maxColumns); });
    j["page"] = PageJson(*ws);
    return j;
}

}  // namespace

std::string SheetDump::Colour(long rgb) {
    char buf[8];
    // The host keeps red in the low byte, so bytes are printed low first: 0x0000C0 gives #C00000.
    // buf holds the #, six digits and the terminator.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<unsigned>(rgb & 0xFF),
                  static_cast<unsigned>((rgb >> 8) & 0xFF), static_cast<unsigned>((rgb >> 16) & 0xFF));
    return buf;
}

nlohmann::ordered_json SheetDump::Make(standin::Host& host) {
    standin::Application& app = host.App();
    Json j;
    j["version"] = Read([&] { return app.Version(); });
    Json active;
    auto book = app.ActiveBook();
    // The active workbook, sheet and cell are each null when there is none. The cell comes from
    // ActiveWorksheet, which is read separately from the book's active sheet.
    active["workbook"] = book ? Read([&] { return book->Name(); }) : Json(nullptr);
    auto sheet = book ? book->ActiveSheet() : nullptr;
    active["sheet"] = sheet ? Read([&] { return sheet->Name(); }) : Json(nullptr);
    auto ws = app.ActiveWorksheet();
    active["cell"] = ws ? Read([&] { return ws->ActiveCellRange().Address(false, false); }) : Json(nullptr);
    j["active"] = active;
    Json books = Json::array();
    for (const auto& b : app.Books()) {
        Json bj;
        bj["name"] = Read([&] { return b->Name(); });
        Json sheets = Json::array();
        for (const auto& s : b->SheetList()) sheets.push_back(SheetJson(s));
        bj["sheets"] = std::move(sheets);
        books.push_back(std::move(bj));
    }
    j["workbooks"] = std::move(books);
    Json journal = Json::array();
    // Each entry keeps its kind and only the fields that kind uses. Message boxes keep title and
    // text, and dialogs keep their name plus frame flags when a border was recorded. Files keep
    // their path, or the entry's text if no path was recorded. Other kinds keep their text, and a
    // title only when it is set.
    for (const auto& e : host.Journal().Entries()) {
        Json ej;
        ej["kind"] = e.kind;
        if (e.kind == "msgbox") {
            ej["title"] = e.title;
            ej["text"] = e.text;
        } else if (e.kind == "dialog") {
            ej["name"] = e.Detail("name");
            // The window's frame as it was shown.
            if (!e.Detail("border").empty()) {
                ej["border"] = e.Detail("border");
                // Each flag is true only for the exact text True; anything else, an empty value
                // included, gives false.
                ej["control_box"] = e.Detail("controlBox") == "True";
                ej["min_button"] = e.Detail("minButton") == "True";
                ej["max_button"] = e.Detail("maxButton") == "True";
                ej["taskbar"] = e.Detail("taskbar") == "True";
                ej["position"] = e.Detail("position");
            }
        } else if (e.kind == "file") {
            ej["path"] = e.Detail("path").empty() ? e.text : e.Detail("path");
        } else {
            if (!e.title.empty()) ej["title"] = e.title;
            ej["text"] = e.text;
        }
        journal.push_back(std::move(ej));
    }
    j["journal"] = std::move(journal);
    return j;
}

// Gives the same top-level keys as Make, with nulls and empty arrays, carrying only the version
// passed in.
nlohmann::ordered_json SheetDump::Unstarted(const std::string& version) {
    Json j;
    j["version"] = version;
    j["active"] = {{"workbook", nullptr}, {"sheet", nullptr}, {"cell", nullptr}};
    j["workbooks"] = Json::array();
    j["journal"] = Json::array();
    return j;
}

void SheetDump::Write(standin::Host& host, const std::string& path) { Write(Make(host), path); }

void SheetDump::Write(const nlohmann::ordered_json& dump, const std::string& path) {
    // Text that is not UTF-8 (typed or read from a file) is written with
    // U+FFFD in place of the bytes that cannot be read, so the dump is
    // still written and still valid JSON.
    std::string text = dump.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // With an error_code, a failed check returns false instead of throwing, so an unreadable path
    // goes on to the write, which reports its own error.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw std::runtime_error(path + " is a folder; a dump is written to a file, such as state.json");
    // Whole or not at all, as every file the user keeps: a full disk leaves
    // an earlier dump as it was.
    try {
        standin::ReplaceFile(path, text);
    } catch (const VbError& e) {
        // The host's VbError becomes a runtime_error that names the path and carries the host's
        // description.
        throw std::runtime_error("cannot write " + path + ": " + e.Description());
    }
}

}  // namespace quillfen::app
