/*
 * Runs a modal dialog that lists the shapes of the active worksheet in a grid, lets the user tick
 * them, and selects the ticked ones on the sheet. Display checks that there is a worksheet with
 * shapes. InitializeGrid then builds the columns, and PopulateGrid fills them: it takes every
 * group apart so members are listed one by one, then regroups them through RegroupScope.
 * PopulateList gathers the distinct kind texts from the grid into the filter list, and ApplyFilter
 * copies each filter's tick onto the grid rows of that kind. On OK, SelectShapes finds the ticked
 * rows by their hidden shape-name column; m_Worksheet is shared by these steps and released when
 * the dialog closes.
 */
#include "tools/frmSelectShapes.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MShapeRanges.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

constexpr const char* kCrLf = "\r\n";

// The grid's columns, by number in the order they are added.
constexpr long kColSelected = 1;
constexpr long kColShapeType = 2;
// The hidden shapename column is the sixth one added, and SelectShapes reads the shape names back
// from it.
constexpr long kColShapeName = 6;
// Word-wrapped text cut with an ellipsis (DT_WORDBREAK | DT_END_ELLIPSIS).
constexpr long kWrappedTextFlags = 0x8010;

using MGlobalVariables::App;

using MUtilities::MsgBox;

// Puts the groups the listing took apart back together when it ends, however
// it ends: the user's groups are never left dissolved. Each entry is the name
// of a member of one dissolved group, in the order of ungrouping; replaying
// them from the last rebuilds nested groups inside out.
class RegroupScope {
public:
    explicit RegroupScope(excel::Worksheet& sheet) : sheet_(sheet) {}
    RegroupScope(const RegroupScope&) = delete;
    RegroupScope& operator=(const RegroupScope&) = delete;
    // Regroups anything still recorded, so an exception out of PopulateGrid's loop still restores
    // the groups; the error Replay returns is dropped here.
    ~RegroupScope() { Replay(); }

    void Add(std::string memberName) { names_.push_back(std::move(memberName)); }
    bool Empty() const { return names_.empty(); }

    // Rebuilds every recorded group; one that cannot be rebuilt does not keep
    // the others apart. Answers the first refusal, if any.
    std::optional<VbError> Replay() {
        std::optional<VbError> first;
        while (!names_.empty()) {
            // Taking names from the back replays the latest ungrouping first, which rebuilds
            // nested groups inside out.
            const std::string name = std::move(names_.back());
            names_.pop_back();
            try {
                VbRules::Obj(sheet_.Shapes().Range({name})).Regroup();
            } catch (const VbError& e) {
                // Later refusals are dropped; only the first is kept for the caller.
                if (!first) first = e;
            }
        }
        return first;
    }

private:
    excel::Worksheet& sheet_;
    std::vector<std::string> names_;
};

// The kind text of a listed shape and whether its text is shown; nothing for
// a shape that is not listed.
struct Kind {
    std::string text;
    bool showsText = false;
};

// The checks run in order, so a connector is reported as Flow Line even when its type would also
// match a line. An auto shape with a type below 1, or any type not named here, gives nothing and
// is left off the grid.
std::optional<Kind> Classify(excel::Shape& shape, const CSymbolData& symbols) {
    if (shape.Connector()) return Kind{"Flow Line", false};
    const long type = shape.Type();
    if (type == excel::msoLine) return Kind{"Line", false};
    if (type == excel::msoTextBox) return Kind{"TextBox", true};
    if (type == excel::msoFreeform) return Kind{"FreeForm", false};
    if (type == excel::msoPicture || type == excel::msoLinkedPicture) return Kind{"Picture", false};
    if (type == excel::msoAutoShape) {
        const long autoShapeType = shape.AutoShapeType();
        if (autoShapeType >= 1) {
            // A type above 32767 does not fit the int16_t the symbol data takes, so it gets an
            // empty kind text; a type of 5 asks the symbol data for the display name stored under
            // 5.
            const std::string name =
                autoShapeType <= 32767 ? symbols.GetDisplayName(static_cast<int16_t>(autoShapeType)) : "";
            return Kind{name, true};
        }
    }
    return std::nullopt;
}

// The whole text of the shape's frame, as the host gives it.
std::string ShapeText(excel::Shape& shape) {
    std::string text;
    // A frame whose text cannot be read is shown as <no text> rather than stopping the listing.
    if (!IgnoreErrors([&] { text = VbRules::Obj(shape.TextFrame().Characters()).Text(); })) return "<no text>";
    return text;
}

// Only a numeric value of exactly 1 counts as ticked; empty, text and 0 values do not.
bool IsTicked(const ui::Value& value) { return value.ReadsAsNumber() && value.ToDouble() == 1.0; }

}  // namespace

frmSelectShapes::frmSelectShapes()
    : CDialogFrame("frmSelectShapes", " Shape Selection Tool", MUtilities::HelpContext::frmSelectShapes),
      m_ModuleName("frmSelectShapes") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    UseFixedSingleBorder();
    LayOutWindow(6180, 7200, 5985, 6585);

    const char* steps[] = {"Step 1 - Select shape-type filters (optional):", "Step 2 - Apply filters (if applicable):",
                           "Step 3 - Select or deselect individual shapes, then click OK:"};
    const double stepPlaces[][4] = {{180, 180, 3780, 240}, {180, 1980, 3060, 240}, {180, 2520, 5085, 240}};
    // Each step heading is stored in lblStep at its index, 0 to 2, and placed from the matching
    // row of stepPlaces.
    for (int i = 0; i < 3; ++i) {
        ui::Label* label = &AddHeading("lblStep", steps[i], picPanel, i);
        const auto& p = stepPlaces[i];
        label->Move(p[0], p[1], p[2], p[3]);
        lblStep[static_cast<std::size_t>(i)] = label;
    }

    lstFilter = &f.NewListBox(form, "lstFilter", picPanel);
    lstFilter->SetSorted(true);
    lstFilter->SetCheckBoxes(true);
    lstFilter->SetFont(kControlFont);
    lstFilter->Move(180, 540, 3435, 1185);
    cmdSelectFilters = &AddButton("cmdSelectFilters", "Select All &Filters", picPanel);
    cmdSelectFilters->Move(3870, 540, 1815, 345);
    cmdClearFilters = &AddButton("cmdClearFilters", "C&lear Filters", picPanel);
    cmdClearFilters->Move(3870, 1005, 1815, 345);
    cmdApplyFilter = &AddButton("cmdApplyFilter", "&Apply Filters", picPanel);
    cmdApplyFilter->Move(3870, 1905, 1815, 345);

    iGridShapes = &f.NewGrid(form, "iGridShapes", picPanel);
    iGridShapes->Move(180, 2880, 5595, 3075);
    ApplyListGridDesign(*iGridShapes);
    iGridShapes->SetOption("ScrollBarStyle", 2L);
    iGridShapes->SetOption("UseXPStyles", false);

    cmdSelectAllShapes = &AddButton("cmdSelectAllShapes", "Select &All Shapes", picPanel);
    cmdSelectAllShapes->Move(180, 6030, 1815, 345);
    cmdClearShapeSelection = &AddButton("cmdClearShapeSelection", "Clear Shape Selection", picPanel);
    cmdClearShapeSelection->Move(2160, 6030, 1815, 345);

    AddStandardButtons(true);
    cmdHelp->Move(90, 6780, 1110, 345);
    cmdOK->Move(3690, 6780, 1110, 345);
    cmdCancel->Move(4950, 6780, 1110, 345);

    // The filter buttons only change the list's ticks; nothing reaches the grid until Apply
    // Filters is clicked.
    cmdSelectFilters->Click.Connect([this] { SetFilterSelection(true); });
    cmdClearFilters->Click.Connect([this] { SetFilterSelection(false); });
    cmdApplyFilter->Click.Connect([this] { ApplyFilter(); });
    cmdSelectAllShapes->Click.Connect([this] { SetShapeSelection(true); });
    cmdClearShapeSelection->Click.Connect([this] { SetShapeSelection(false); });
    // Only the tick is the user's to change.
    iGridShapes->BeforeCommitEdit.Connect([](ui::GridCommitEdit& edit) {
        // Column 1 is the tick, so an edit in any later column is refused.
        if (edit.col > kColSelected) edit.result = ui::kCommitRefuse;
    });
}

frmSelectShapes::~frmSelectShapes() = default;

void frmSelectShapes::Display() {
    // Cleared first so that an early return or a caught error leaves the dialog reporting no OK.
    m_OK = false;
    Trap({m_ModuleName, "Display"}, [&] {
        std::shared_ptr<excel::Sheet> active;
        IgnoreErrors([&] { active = App().ActiveSheet(); });
        // The cast yields null both when no sheet could be read and when the active sheet is not a
        // worksheet, so both cases get the same message.
        m_Worksheet = std::dynamic_pointer_cast<excel::Worksheet>(active);
        if (!m_Worksheet) {
            MsgBox(std::string("There is no sheet actively selected. Make sure") + kCrLf +
                       "you have a worksheet open and a cell selected.",
                   ui::vbOKOnly | ui::vbExclamation, "No Active Worksheet Found");
            // The worksheet reference is dropped on each early return, just as the close handlers
            // drop it after the dialog.
            ReleaseWorksheet();
            return;
        }
        if (m_Worksheet->Shapes().Count() == 0) {
            MsgBox(std::string("There are no shapes on the active sheet. Make sure") + kCrLf +
                       "you have the correct worksheet open selected.",
                   ui::vbOKOnly | ui::vbExclamation, "No Shapes Found");
            ReleaseWorksheet();
            return;
        }
        // The grid is filled before ShowModal, so the dialog opens already listing the shapes.
        DrawPanelShadow();
        InitializeGrid();
        ShowModal();
    });
}

void frmSelectShapes::InitializeGrid() {
    ui::Grid& grid = *iGridShapes;
    Trap({m_ModuleName, "InitializeGrid"}, [&] {
        BeginGridSetUp(grid, true);
        struct Column {
            const char* key;
            const char* header;
            bool visible;
            bool fixedWidth;
        };
        const Column columns[] = {
            {"selected", "Select", true, true},     {"shapetype", "Symbol", true, true},
            {"leftcolumn", "Column", true, false},  {"toprow", "Row", true, false},
            {"shapetext", "Text", true, false},     {"shapename", "ShapeName", false, false},
        };
        // AddCol numbers the columns in this order, and the kCol constants rely on that.
        for (const Column& c : columns) {
            const long col = grid.AddCol(c.key, c.header, c.visible);
            // The tick and kind columns keep the width the fit gives them.
            grid.SetColOption(col, "AllowSizing", !c.fixedWidth);
        }
        grid.SetColCellType(kColSelected, ui::GridCellType::kCheck);
        grid.SetColOption("shapetext", "CellTextFlags", kWrappedTextFlags);
        grid.SetDefaultRowHeight(RowHeightPixels(240));
        PopulateGrid();
    });
    // A set-up that stopped part-way still shows what it has.
    IgnoreErrors([&] { grid.SetRedraw(true); });
}

void frmSelectShapes::PopulateGrid() {
    ui::Grid& grid = *iGridShapes;
    Trap({m_ModuleName, "PopulateGrid"}, [&] {
        // The access object is scoped so it is gone before the shapes are read; only symbols is
        // used afterwards.
        CSymbolData symbols;
        {
            CIniSymbolDataAccess access;
            access.SetSymbolData(symbols, true);
        }
        excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
        excel::Shapes& shapes = sheet.Shapes();
        // Declared before the ungrouping, so if anything below throws, its destructor puts the
        // groups back.
        RegroupScope groups(sheet);

        // Take every group apart; one the host leaves whole ends the listing.
        MShapeRanges::TakeGroupsApart(shapes, nullptr,
                                      [&](const MShapeRanges::GroupTakenApart& t) { groups.Add(t.firstMember); });

        // Counted after the ungrouping, so the members of former groups are each listed and the
        // groups themselves are not.
        const long count = shapes.Count();
        for (long i = 1; i <= count; ++i) {
            excel::Shape& shape = VbRules::Obj(shapes.Item(i));
            const std::string name = shape.Name();
            // Names starting with TEMPLATE in any letter case are skipped; a name shorter than
            // eight characters is compared whole.
            if (VbRules::UCase(name.substr(0, 8)) == "TEMPLATE") continue;
            excel::Range corner = shape.TopLeftCell();
            // The relative address of the top-left cell, such as AB12, is reduced to its column
            // letters, AB.
            const std::string letters = ColumnToAlpha(corner.AddressLocal(false, false));
            const std::optional<Kind> kind = Classify(shape, symbols);
            if (!kind) continue;
            const long row = grid.AddRow();
            grid.SetCellValue(row, "shapetype", kind->text);
            grid.SetCellValue(row, "leftcolumn", letters);
            grid.SetCellValue(row, "toprow", corner.Row());
            grid.SetCellValue(row, "shapetext", kind->showsText ? ShapeText(shape) : std::string());
            grid.SetCellValue(row, "shapename", name);
        }

        // Regrouping happens before the widths are fitted. A refusal is rethrown so Trap reports
        // it, while the rows already added stay in the grid.
        if (std::optional<VbError> refused = groups.Replay()) throw *refused;

        for (const char* key : {"selected", "shapetype", "leftcolumn", "toprow"}) grid.AutoWidthCol(key);
        grid.StretchCol("shapetext");
        if (grid.RowCount() > 0) grid.SetCurRow(1);
        // The filter list is built from the grid's kind column, so it must come after the fill.
        PopulateList();
    });
}

std::string frmSelectShapes::ColumnToAlpha(const std::string& address) {
    std::string letters;
    for (char c : address) {
        // Stops at the first digit: for AB12 the letters are AB, and an address with no digit
        // comes back whole.
        if (std::isdigit(static_cast<unsigned char>(c))) break;
        letters += c;
    }
    return letters;
}

void frmSelectShapes::PopulateList() {
    Trap({m_ModuleName, "PopulateList"}, [&] {
        ui::ListBox& list = *lstFilter;
        list.Clear();
        const long rows = iGridShapes->RowCount();
        for (long row = 1; row <= rows; ++row) {
            const std::string kind = iGridShapes->CellText(row, kColShapeType);
            bool known = false;
            const long items = list.ListCount();
            // A linear check against the items already in the list, so each kind appears once
            // however many rows share it.
            for (long i = 0; i < items && !known; ++i) known = list.List(i) == kind;
            if (!known) list.AddItem(kind);
        }
    });
}

void frmSelectShapes::SetShapeSelection(bool selected) {
    long rows = 0;
    // Errors are ignored row by row, so one row that fails does not stop the rest.
    IgnoreErrors([&] { rows = iGridShapes->RowCount(); });
    for (long row = 1; row <= rows; ++row)
        IgnoreErrors([&] { iGridShapes->SetCellValue(row, kColSelected, selected ? 1L : 0L); });
}

void frmSelectShapes::SetFilterSelection(bool selected) {
    long items = 0;
    IgnoreErrors([&] { items = lstFilter->ListCount(); });
    for (long i = 0; i < items; ++i) IgnoreErrors([&] { lstFilter->SetSelected(i, selected); });
}

void frmSelectShapes::ApplyFilter() {
    long items = 0;
    long rows = 0;
    IgnoreErrors([&] { items = lstFilter->ListCount(); });
    IgnoreErrors([&] { rows = iGridShapes->RowCount(); });
    for (long i = 0; i < items; ++i) {
        std::string kind;
        bool ticked = false;
        // An item that cannot be read is skipped, leaving the rows of its kind as they were.
        if (!IgnoreErrors([&] {
                kind = lstFilter->List(i);
                ticked = lstFilter->Selected(i);
            }))
            continue;
        // Every row of the item's kind takes the item's state, so an unticked filter clears ticks
        // the user set by hand on those rows.
        for (long row = 1; row <= rows; ++row) {
            IgnoreErrors([&] {
                if (iGridShapes->CellText(row, kColShapeType) == kind)
                    iGridShapes->SetCellValue(row, kColSelected, ticked ? 1L : 0L);
            });
        }
    }
    SortGrid();
}

// Unticked rows above ticked ones.
void frmSelectShapes::SortGrid() {
    // Errors from the sort are ignored, and the rows then keep their order.
    IgnoreErrors([&] { iGridShapes->Sort(kColSelected); });
}

void frmSelectShapes::SelectShapes() {
    Trap({m_ModuleName, "SelectShapes"}, [&] {
        ui::Grid& grid = *iGridShapes;
        const long rows = grid.RowCount();
        std::vector<std::string> names;
        for (long row = 1; row <= rows; ++row) {
            // Names are trimmed before the lookup; the hidden name column is the only link back to
            // the sheet's shapes.
            if (IsTicked(grid.CellValue(row, kColSelected)))
                names.push_back(VbRules::Trim(grid.CellText(row, kColShapeName)));
        }
        // With nothing ticked, no range is built and the sheet's selection is left as it was.
        if (names.empty()) return;
        VbRules::Obj(VbRules::Obj(m_Worksheet).Shapes().Range(names)).Select(true);
    });
}

void frmSelectShapes::ReleaseWorksheet() { m_Worksheet.reset(); }

void frmSelectShapes::cmdOK_Click() {
    // The worksheet is still held while SelectShapes runs; the second callable releases it.
    CloseAfterWork([&] { SelectShapes(); }, [&] { ReleaseWorksheet(); });
}

void frmSelectShapes::cmdCancel_Click() {
    CloseCancelled([&] { ReleaseWorksheet(); });
}

}  // namespace quillfen
