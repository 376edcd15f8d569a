/*
 * Drives the shape selection dialog against a scripted spreadsheet host and checks its layout, the
 * grid and filter list it builds from the active worksheet, how it takes groups apart and rebuilds
 * them, what its buttons tick, and what OK selects. Each test builds shapes through the fixture's
 * Add and Group helpers, queues a script with Show, and lets Display run the dialog; the script
 * reads the grid and list while the dialog is open and must end by clicking OK or Cancel. Results
 * are compared as snapshots: Row values, list items, nesting strings from Structure, and the
 * host's journal, selection and error log.
 */
#include "tools/frmSelectShapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MUtilities.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/TextFrame.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PushButton.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShape.h"
#include "standin/shapes/StandinShapes.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;
using standin::UserDriver;

// One grid row as the user sees it, plus the hidden name.
struct Row {
    // Fields follow the grid's column order; selected holds the tick cell's value as text, which
    // reads "" before any tick is set and "0" or "1" once one has been, as the expectations below
    // show.
    std::string selected, shapetype, leftcolumn, toprow, shapetext, shapename;
    // The defaulted equality compares all six fields, the hidden name included, so a row with the
    // right visible cells but belonging to another shape still fails.
    bool operator==(const Row&) const = default;
};

// Lets gtest print a mismatching Row as its six fields between bars instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.selected << "|" << r.shapetype << "|" << r.leftcolumn << "|" << r.toprow << "|"
               << r.shapetext << "|" << r.shapename << "}";
}

// Grid rows are 1-based, so r runs from 1 to RowCount and an empty grid yields an empty vector.
std::vector<Row> Rows(const ui::Grid& grid) {
    std::vector<Row> rows;
    for (long r = 1; r <= grid.RowCount(); ++r) {
        // The tick is read through CellValue and turned into text; the other five cells, the
        // hidden shapename column among them, through CellText.
        rows.push_back({grid.CellValue(r, "selected").ToText(), grid.CellText(r, "shapetype"),
                        grid.CellText(r, "leftcolumn"), grid.CellText(r, "toprow"), grid.CellText(r, "shapetext"),
                        grid.CellText(r, "shapename")});
    }
    return rows;
}

// Unlike the grid, list indexes start at 0; items come out in the list's own order, which is
// sorted.
std::vector<std::string> Items(const ui::ListBox& list) {
    std::vector<std::string> items;
    for (long i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
    return items;
}

// The sheet's drawing as a text: each top-level shape in z-order with its
// name and, for a group, its direct members, nested.
std::string Structure(excel::Shape& shape) {
    std::string out = shape.Name();
    // A shape whose Type is not 6 is printed as its bare name and ends the recursion; only type 6
    // is walked through GroupItems.
    if (shape.Type() != 6) return out;
    out += "[";
    bool first = true;
    // The direct members: each leaf's ancestor just below this group.
    std::vector<ShapePtr> direct;
    // GroupItems yields leaves at any depth, so each is climbed up its ParentGroup chain until its
    // parent is this group: for Outer the leaves Pick, Ready and Ship climb to Inner, Inner and
    // Ship.
    for (long i = 1; i <= shape.GroupItems().Count(); ++i) {
        ShapePtr m = shape.GroupItems().Item(i);
        while (m->ParentGroup() && m->ParentGroup().get() != &shape) m = m->ParentGroup();
        // Leaves of one nested group arrive side by side, so comparing with the last entry alone
        // drops the repeats: Inner is kept once.
        if (direct.empty() || direct.back() != m) direct.push_back(m);
    }
    for (const auto& m : direct) {
        // Each direct member is printed by the same function, so Outer gives
        // "Outer[Inner[Pick,Ready],Ship]".
        out += (first ? "" : ",") + Structure(*m);
        first = false;
    }
    return out + "]";
}

class frmSelectShapesTest : public testing::StandinTest {
protected:
    // Every helper acts on whatever sheet is active when called, so after RestartHost they see the
    // fresh host's sheet.
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet().Shapes(); }
    // Layer and Standin cast down to the host's own shape classes to reach Selection and the fault
    // switches SetUngroupIgnored and SetReportedType; a reference dynamic_cast throws
    // std::bad_cast if the object is of another class.
    standin::StandinShapes& Layer() { return dynamic_cast<standin::StandinShapes&>(Shapes()); }
    standin::StandinShape& Standin(const std::string& name) {
        return dynamic_cast<standin::StandinShape&>(*Shapes().Item(name));
    }

    // A shape whose top-left corner lies just inside the cell.
    ShapePtr Add(long type, const std::string& cell, const std::string& name, const std::string& text = "") {
        // The cell's Left and Top plus one point place the corner inside the cell, so the dialog's
        // column and row read back as that cell: "AB12" gives AB and 12.
        excel::Range r = Sheet().Range(cell);
        const float l = static_cast<float>(r.Left() + 1), t = static_cast<float>(r.Top() + 1);
        // Type 17 goes through AddTextbox with orientation 1, any other type through AddShape with
        // the type as its kind; each shape is 60 by 30.
        ShapePtr s = type == 17 ? Shapes().AddTextbox(1, l, t, 60, 30) : Shapes().AddShape(type, l, t, 60, 30);
        s->SetName(name);
        // With empty text the frame is left untouched, which is how "Anchor" and "Blank" end up
        // without text.
        if (!text.empty()) s->TextFrame().Characters()->SetText(text);
        return s;
    }
    ShapePtr Group(const std::vector<std::string>& names, const std::string& name) {
        // The named shapes are gathered into one range and grouped; the new group is then renamed
        // so later calls can find it.
        ShapePtr g = Shapes().Range(names)->Group();
        g->SetName(name);
        return g;
    }

    // The fixture sheet: a group nested in a group, a template shape, a text
    // box, a line, a connector and an AutoShape the symbol list lacks.
    void Fixture() {
        // Creation order fixes the z-order and so the grid's order in kFixtureRows: Receive,
        // Outer's leaves Pick, Ready and Ship, then Note, Rule, Flow and Odd.
        Add(61, "B2", "Receive", "Receive order");
        Add(61, "D4", "Pick", "Pick items");
        Add(63, "AB12", "Ready", "Ready?");
        // Inner is grouped before Outer takes it in, so Outer holds a nested group and not three
        // loose shapes.
        Group({"Pick", "Ready"}, "Inner");
        Add(69, "C20", "Ship", "Ship");
        Group({"Inner", "Ship"}, "Outer");
        // The TEMPLATE prefix keeps this shape out of the grid while it still counts as a
        // top-level shape.
        Add(61, "A1", "TEMPLATE Title", "Title");
        // The line break stays in the text; kFixtureRows expects it unchanged in the text cell.
        Add(17, "F3", "Note", "Call back\r\nlater");
        // The line and the connector get no text, so their rows show an empty text cell.
        ShapePtr line = Shapes().AddLine(10, 300, 80, 300);
        line->SetName("Rule");
        ShapePtr flow = Shapes().AddConnector(2, 100, 100, 100, 160);
        flow->SetName("Flow");
        Add(130, "H8", "Odd", "Odd one");
    }

    // One Structure string per top-level shape in Shapes order, so comparing two snapshots catches
    // a group lost, reordered or nested differently.
    std::vector<std::string> TopLevel() {
        std::vector<std::string> out;
        for (long i = 1; i <= Shapes().Count(); ++i) out.push_back(Structure(*Shapes().Item(i)));
        return out;
    }
    // Names of the currently selected shapes, in the order the host keeps its selection.
    std::vector<std::string> Selected() {
        std::vector<std::string> names;
        for (const auto& s : Layer().Selection()) names.push_back(s->NameValue());
        return names;
    }
    // Only message box entries count here; a test that expects none shows the dialog reported
    // failures by log alone.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
    // Tests search this log for the dialog's procedure name to prove a failure was caught and
    // logged.
    std::string ErrorLog() { return ReadFile(UserFolder() + "/error.log"); }

    // Shows the dialog with a script acting in it.
    void Show(frmSelectShapes& dlg, std::function<void(UserDriver&)> script) {
        // The script is queued under the dialog's name before Display, so the host runs it once
        // the form is shown; tests where no form should open call Display directly instead.
        standin::DialogsOf(host()).Queue("frmSelectShapes", std::move(script));
        dlg.Display();
    }
};

// The grid expected for Fixture: one row per leaf in z-order, group members one by one, the
// template shape left out, and Odd with an empty kind.
const std::vector<Row> kFixtureRows = {
    {"", "Process", "B", "2", "Receive order", "Receive"},
    {"", "Process", "D", "4", "Pick items", "Pick"},
    {"", "Decision", "AB", "12", "Ready?", "Ready"},
    {"", "Terminator", "C", "20", "Ship", "Ship"},
    {"", "TextBox", "F", "3", "Call back\r\nlater", "Note"},
    {"", "Line", "A", "21", "", "Rule"},
    {"", "Flow Line", "C", "7", "", "Flow"},
    {"", "", "H", "8", "Odd one", "Odd"},
};

// --- the dialog's look --------------------------------------------------------

TEST_F(frmSelectShapesTest, ControlsCarryTheirCaptionsAndPlaces) {
    frmSelectShapes dlg;
    // The caption keeps its leading space.
    EXPECT_EQ(dlg.Form().Caption(), " Shape Selection Tool");
    EXPECT_EQ(dlg.Form().Width(), 6180);
    EXPECT_EQ(dlg.Form().Height(), 7200);
    EXPECT_EQ(dlg.lblStep[0]->Caption(), "Step 1 - Select shape-type filters (optional):");
    EXPECT_EQ(dlg.lblStep[1]->Caption(), "Step 2 - Apply filters (if applicable):");
    EXPECT_EQ(dlg.lblStep[2]->Caption(), "Step 3 - Select or deselect individual shapes, then click OK:");
    EXPECT_EQ(dlg.cmdSelectFilters->Caption(), "Select All &Filters");
    EXPECT_EQ(dlg.cmdClearFilters->Caption(), "C&lear Filters");
    EXPECT_EQ(dlg.cmdApplyFilter->Caption(), "&Apply Filters");
    EXPECT_EQ(dlg.cmdSelectAllShapes->Caption(), "Select &All Shapes");
    EXPECT_EQ(dlg.cmdClearShapeSelection->Caption(), "Clear Shape Selection");
    // Sorted plus check boxes is why the filter items come out alphabetically and can be ticked.
    EXPECT_TRUE(dlg.lstFilter->Sorted());
    EXPECT_TRUE(dlg.lstFilter->CheckBoxes());
    EXPECT_EQ(dlg.iGridShapes->Left(), 180);
    EXPECT_EQ(dlg.iGridShapes->Top(), 2880);
    EXPECT_EQ(dlg.iGridShapes->Width(), 5595);
    EXPECT_TRUE(dlg.iGridShapes->RowMode());
    EXPECT_EQ(dlg.cmdSelectAllShapes->Top(), 6030);
}

TEST_F(frmSelectShapesTest, TheGridIsSetUpWithItsSixColumnsAndRedrawsAfterTheFill) {
    Fixture();
    frmSelectShapes dlg;
    Show(dlg, [&](UserDriver& user) {
        const ui::Grid& grid = *dlg.iGridShapes;
        ASSERT_EQ(grid.ColCount(), 6);
        const char* keys[] = {"selected", "shapetype", "leftcolumn", "toprow", "shapetext", "shapename"};
        const char* headers[] = {"Select", "Symbol", "Column", "Row", "Text", "ShapeName"};
        for (long c = 1; c <= 6; ++c) {
            EXPECT_EQ(grid.ColKey(c), keys[c - 1]);
            EXPECT_EQ(grid.ColHeader(c), headers[c - 1]);
            // Only the sixth column, the shape's name, is hidden; it is still read back by Rows.
            EXPECT_EQ(grid.ColVisible(c), c != 6);
        }
        EXPECT_EQ(grid.ColCellType(1), ui::GridCellType::kCheck);
        EXPECT_EQ(grid.ColCellType(2), ui::GridCellType::kText);
        EXPECT_EQ(grid.ColOption("shapetext", "CellTextFlags").ToDouble(), 0x8010);
        EXPECT_EQ(grid.DefaultRowHeight(), 17);
        EXPECT_EQ(grid.CellFont(), (ui::Font{"Tahoma", 8, false}));
        EXPECT_EQ(grid.HeaderFont(), (ui::Font{"Tahoma", 8, true}));
        // Drawing is switched back on by the time the script runs, so the fill must not leave the
        // grid frozen.
        EXPECT_TRUE(grid.Redraw());
        EXPECT_TRUE(grid.Editable());
        EXPECT_EQ(grid.CurRow(), 1);
        user.Click("cmdCancel");
    });
    // Cancel leaves OK() false.
    EXPECT_FALSE(dlg.OK());
}

// --- the listing --------------------------------------------------------------

TEST_F(frmSelectShapesTest, GroupMembersAreListedOneByOneWithoutTemplateShapes) {
    Fixture();
    frmSelectShapes dlg;
    std::vector<Row> rows;
    std::vector<std::string> items;
    Show(dlg, [&](UserDriver& user) {
        rows = Rows(*dlg.iGridShapes);
        items = Items(*dlg.lstFilter);
        user.Click("cmdCancel");
    });
    // The grid matches the fixture exactly: group members one per row, no template shape.
    EXPECT_EQ(rows, kFixtureRows);
    // Distinct kinds in the list's own order; the unknown AutoShape's empty kind too.
    EXPECT_EQ(items, (std::vector<std::string>{"", "Decision", "Flow Line", "Line", "Process", "Terminator",
                                               "TextBox"}));
    // No filter item starts out ticked.
    for (long i = 0; i < static_cast<long>(items.size()); ++i) EXPECT_FALSE(dlg.lstFilter->Selected(i));
}

TEST_F(frmSelectShapesTest, GroupsAreWholeAgainWhileTheDialogShowsAndAfterwards) {
    Fixture();
    // A group of template shapes is taken apart and rebuilt like any other.
    Add(1, "J1", "TEMPLATE a");
    Add(1, "J3", "template b");
    Group({"TEMPLATE a", "template b"}, "TEMPLATE Frame");
    const std::vector<std::string> before = TopLevel();
    ASSERT_EQ(before.front(), "Receive");
    ASSERT_EQ(before[1], "Outer[Inner[Pick,Ready],Ship]");
    frmSelectShapes dlg;
    std::vector<std::string> during;
    std::vector<Row> rows;
    Show(dlg, [&](UserDriver& user) {
        during = TopLevel();
        rows = Rows(*dlg.iGridShapes);
        user.Click("cmdCancel");
    });
    // The nesting is the same while the script runs, so the groups are rebuilt before the dialog
    // shows, not only after it closes.
    EXPECT_EQ(during, before);
    EXPECT_EQ(TopLevel(), before);
    EXPECT_EQ(rows, kFixtureRows);  // no template member is listed
    EXPECT_TRUE(Selected().empty());
}

// Each group holds the group before it and one more shape, twenty thousand
// levels deep: every leaf is listed in order, and the nesting is whole
// again while the dialog shows and afterwards.
TEST_F(frmSelectShapesTest, GroupsNestedTwentyThousandDeepAreListedLeafByLeafAndRebuilt) {
    constexpr size_t kLevels = 20000;
    std::vector<std::string> leaves{Add(61, "B2", "Leaf 0", "Start")->Name()};
    // groups[0] is an empty slot so that groups[k] is "Level k".
    std::vector<ShapePtr> groups{nullptr};
    for (size_t k = 1; k <= kLevels; ++k) {
        // The row cycles through k % 500 + 1, keeping cells within C1 to C500: k = 1 gives C2, k =
        // 500 gives C1.
        leaves.push_back(Add(61, "C" + std::to_string(k % 500 + 1), "Leaf " + std::to_string(k))->Name());
        // Level 1 groups Leaf 0 and Leaf 1; each later level groups the previous level with the
        // newest leaf.
        groups.push_back(Group({k == 1 ? leaves.front() : groups.back()->Name(), leaves.back()}, "Level " + std::to_string(k)));
    }
    frmSelectShapes dlg;
    long rows = 0;
    std::vector<std::string> names;
    long topDuring = 0;
    Show(dlg, [&](UserDriver& user) {
        const ui::Grid& grid = *dlg.iGridShapes;
        rows = grid.RowCount();
        for (long r = 1; r <= rows; ++r) names.push_back(grid.CellText(r, "shapename"));
        topDuring = Shapes().Count();
        user.Click("cmdCancel");
    });
    // One row per leaf: kLevels new leaves plus Leaf 0.
    EXPECT_EQ(rows, static_cast<long>(kLevels + 1));
    EXPECT_EQ(names, leaves);
    // Only Level 20000 is top-level while the dialog shows.
    EXPECT_EQ(topDuring, 1);
    ASSERT_EQ(Shapes().Count(), 1);
    EXPECT_EQ(Shapes().Item(1), groups.back());
    // Each level's parent is the next one, checked from Level 1 up to Level 19999.
    for (size_t k = 1; k < kLevels; ++k) ASSERT_EQ(groups[k]->ParentGroup(), groups[k + 1]) << k;
    EXPECT_EQ(Shapes().Item("Leaf 0")->ParentGroup(), groups[1]);
}

TEST_F(frmSelectShapesTest, AFailureWhileGroupsAreApartStillRebuildsThem) {
    Fixture();
    const std::vector<std::string> before = TopLevel();
    // "Ship" is met only once its groups have been taken apart.
    host().Fail("Shape.Type@Ship", 1004, "Application-defined or object-defined error");
    frmSelectShapes dlg;
    long rows = -1;
    Show(dlg, [&](UserDriver& user) {
        rows = dlg.iGridShapes->RowCount();
        user.Click("cmdCancel");
    });
    host().Faults().ClearAll();
    EXPECT_EQ(TopLevel(), before);
    // The failure abandons the fill, so the grid is empty, yet the groups are back, the error is
    // logged under PopulateGrid and no message box is shown.
    EXPECT_EQ(rows, 0);
    EXPECT_NE(ErrorLog().find("frmSelectShapes.PopulateGrid"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmSelectShapesTest, AnUngroupThatTakesNothingApartEndsTheListingInsteadOfLooping) {
    Fixture();
    const std::vector<std::string> before = TopLevel();
    // Ungroup on Inner now leaves it whole; the test passes only if Display returns, logs under
    // PopulateGrid and leaves the nesting as before.
    Standin("Inner").SetUngroupIgnored(true);
    frmSelectShapes dlg;
    bool shown = false;
    Show(dlg, [&](UserDriver& user) {
        shown = true;
        user.Click("cmdCancel");
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(TopLevel(), before);
    EXPECT_NE(ErrorLog().find("frmSelectShapes.PopulateGrid"), std::string::npos);
}

// A group left with one member (the other deleted) is taken apart, which
// leaves as many shapes as before: its member is listed and the group rebuilt.
TEST_F(frmSelectShapesTest, AGroupOfOneMemberIsListedAndRebuilt) {
    Add(61, "B2", "Receive", "Receive order");
    Add(61, "D4", "Pick", "Pick items");
    ShapePtr group = Group({"Receive", "Pick"}, "Pair");
    // Deleting Pick leaves Pair as a group with Receive as its one member.
    Shapes().Item("Pick")->Delete();
    frmSelectShapes dlg;
    std::vector<Row> rows;
    Show(dlg, [&](UserDriver& user) {
        rows = Rows(*dlg.iGridShapes);
        user.Click("cmdCancel");
    });
    EXPECT_EQ(rows, (std::vector<Row>{{"", "Process", "B", "2", "Receive order", "Receive"}}));
    // The rebuilt Pair still holds Receive and nothing was logged.
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"Pair[Receive]"}));
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(frmSelectShapesTest, AFailedSetUpOrFitStillShowsTheDialogWithWhatItHas) {
    Fixture();
    const std::vector<std::string> before = TopLevel();
    struct Case {
        const char* member;
        const char* procedure;
        long rows;
        long items;
    };
    // Each case fails one grid call and names the procedure expected in the log and the row and
    // item counts still seen.
    const Case cases[] = {
        {"iGridShapes.AddCol", "frmSelectShapes.InitializeGrid", 0, 0},
        // The rows are listed and the groups rebuilt; the filter list is not filled.
        {"iGridShapes.AutoWidthCol", "frmSelectShapes.PopulateGrid", 8, 0},
    };
    for (const auto& c : cases) {
        // Error 380 is raised only for the member named by the case and cleared after it.
        host().Fail(c.member, 380, "Invalid property value");
        frmSelectShapes dlg;
        long rows = -1, items = -1;
        bool redraw = false;
        Show(dlg, [&](UserDriver& user) {
            rows = dlg.iGridShapes->RowCount();
            items = dlg.lstFilter->ListCount();
            redraw = dlg.iGridShapes->Redraw();
            user.Click("cmdCancel");
        });
        host().Faults().ClearAll();
        EXPECT_EQ(rows, c.rows) << c.member;
        EXPECT_EQ(items, c.items) << c.member;
        // Drawing is back on in both cases although the failure struck mid-setup.
        EXPECT_TRUE(redraw) << c.member;
        EXPECT_EQ(TopLevel(), before) << c.member;
        EXPECT_NE(ErrorLog().find(c.procedure), std::string::npos) << c.member;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmSelectShapesTest, EachKindOfShapeIsListedByTheFirstTestItMeets) {
    struct Case {
        long reportedType;  // 0: the shape's own
        long autoShapeType;
        const char* kind;   // nullptr: not listed
        bool showsText;
    };
    const Case cases[] = {
        {0, 61, "Process", true},    {0, 1, "Rectangle", true},   {0, 130, "", true},
        {13, 61, "Picture", false},  {11, 61, "Picture", false},  {5, 61, "FreeForm", false},
        {9, 61, "Line", false},      {17, 61, "TextBox", true},   {2, 61, nullptr, false},
        {3, 61, nullptr, false},     {7, 61, nullptr, false},     {12, 61, nullptr, false},
    };
    for (const auto& c : cases) {
        // A fresh host per case, so the names "Shape" and "Anchor" are free again.
        RestartHost("16.0");
        Add(c.autoShapeType, "C3", "Shape", "Words");
        // Anchor is always listed, so rows.size() is 2 when Shape is listed and 1 when it is left
        // out.
        Add(61, "E5", "Anchor");
        // The reported type replaces the Type the dialog reads while the shape stays an AutoShape
        // of autoShapeType: 13/61 lists as Picture with no text though drawn from kind 61.
        if (c.reportedType != 0) Standin("Shape").SetReportedType(c.reportedType);
        frmSelectShapes dlg;
        std::vector<Row> rows;
        Show(dlg, [&](UserDriver& user) {
            rows = Rows(*dlg.iGridShapes);
            user.Click("cmdCancel");
        });
        const std::string label = std::to_string(c.reportedType) + "/" + std::to_string(c.autoShapeType);
        ASSERT_EQ(rows.size(), c.kind ? 2u : 1u) << label;
        if (!c.kind) continue;
        // Shape sits at C3, so its row reads column C, row 3.
        EXPECT_EQ(rows[0], (Row{"", c.kind, "C", "3", c.showsText ? "Words" : "", "Shape"})) << label;
    }
}

TEST_F(frmSelectShapesTest, UnreadableTextShowsAsNoTextAndEmptyTextAsAnEmptyCell) {
    Add(61, "B2", "Blank");
    Add(17, "B4", "Locked", "secret");
    // Reading the text of "Locked" fails with error 1004.
    host().Fail("Characters.Text@Locked", 1004, "Unable to get the Text property");
    frmSelectShapes dlg;
    std::vector<Row> rows;
    Show(dlg, [&](UserDriver& user) {
        rows = Rows(*dlg.iGridShapes);
        user.Click("cmdCancel");
    });
    ASSERT_EQ(rows.size(), 2u);
    // Blank never had text set and shows an empty cell; the failed read shows "<no text>" and, as
    // checked below, nothing is logged.
    EXPECT_EQ(rows[0].shapetext, "");
    EXPECT_EQ(rows[1].shapetext, "<no text>");
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(frmSelectShapesTest, TemplateNamesAreTestedUntrimmedAndWithoutRegardToCase) {
    Add(61, "B2", "TEMPLATE");
    Add(61, "B3", "templateHeader");
    Add(61, "B4", " TEMPLATE x");
    Add(61, "B5", "TEMPLAT");
    frmSelectShapes dlg;
    std::vector<Row> rows;
    Show(dlg, [&](UserDriver& user) {
        rows = Rows(*dlg.iGridShapes);
        user.Click("cmdCancel");
    });
    // "TEMPLATE" and "templateHeader" are left out by a case-blind prefix test; a leading space or
    // one letter short keeps a shape in.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].shapename, " TEMPLATE x");
    EXPECT_EQ(rows[1].shapename, "TEMPLAT");
}

TEST_F(frmSelectShapesTest, ASheetOfTemplateShapesOnlyOpensWithAnEmptyGridAndList) {
    Add(61, "B2", "TEMPLATE 1");
    Add(61, "B4", "TEMPLATE 2");
    frmSelectShapes dlg;
    long rows = -1, items = -1;
    Show(dlg, [&](UserDriver& user) {
        rows = dlg.iGridShapes->RowCount();
        items = dlg.lstFilter->ListCount();
        user.Click("cmdOK");
    });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(items, 0);
    // OK still closes with OK() true although nothing was listed or ticked, and nothing is logged.
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(ErrorLog(), "");
}

// --- ticks and filters --------------------------------------------------------

TEST_F(frmSelectShapesTest, FilterButtonsTickItemsOnlyAndApplyTicksRowsByKindUntickedFirst) {
    Fixture();
    frmSelectShapes dlg;
    Show(dlg, [&](UserDriver& user) {
        ui::Grid& grid = *dlg.iGridShapes;
        // Row 1, Receive, is ticked by hand before any filter is touched.
        user.Run("cell iGridShapes 1 selected 1");  // ticked by hand
        user.Click("cmdSelectFilters");
        for (long i = 0; i < dlg.lstFilter->ListCount(); ++i) EXPECT_TRUE(dlg.lstFilter->Selected(i));
        user.Click("cmdClearFilters");
        for (long i = 0; i < dlg.lstFilter->ListCount(); ++i) EXPECT_FALSE(dlg.lstFilter->Selected(i));
        // The filter buttons alone leave the grid's ticks alone.
        EXPECT_EQ(Rows(grid)[0].selected, "1");
        EXPECT_EQ(Rows(grid)[1].selected, "");

        // Ticking Process and Line by item text, not by index.
        user.Run("check lstFilter Process");
        user.Run("check lstFilter Line");
        user.Click("cmdApplyFilter");
        std::vector<std::string> order, ticks;
        for (const Row& r : Rows(grid)) {
            order.push_back(r.shapename);
            ticks.push_back(r.selected);
        }
        // Unticked rows above ticked ones, each group in its former order.
        EXPECT_EQ(order, (std::vector<std::string>{"Ready", "Ship", "Note", "Flow", "Odd", "Receive", "Pick",
                                                   "Rule"}));
        // Apply rewrote every tick: rows of a ticked kind get "1", all others "0", and the grid is
        // sorted with the "0" rows first.
        EXPECT_EQ(ticks, (std::vector<std::string>{"0", "0", "0", "0", "0", "1", "1", "1"}));

        // Nothing ticked: every row unticked, also the ones ticked by hand.
        user.Run("cell iGridShapes 1 selected 1");
        user.Click("cmdClearFilters");
        user.Click("cmdApplyFilter");
        for (const Row& r : Rows(grid)) EXPECT_EQ(r.selected, "0") << r.shapename;
        // Everything ticked: every row, the empty kind included.
        user.Click("cmdSelectFilters");
        user.Click("cmdApplyFilter");
        for (const Row& r : Rows(grid)) EXPECT_EQ(r.selected, "1") << r.shapename;
        user.Click("cmdCancel");
    });
    EXPECT_TRUE(Selected().empty());
}

TEST_F(frmSelectShapesTest, OnlyTheTickColumnTakesTheUsersEdits) {
    Fixture();
    frmSelectShapes dlg;
    Show(dlg, [&](UserDriver& user) {
        ui::Grid& grid = *dlg.iGridShapes;
        // Edits to the tick column are accepted and stored.
        EXPECT_EQ(user.Cell("iGridShapes", 2, "selected", "1"), ui::kCommitAccept);
        EXPECT_EQ(grid.CellValue(2, "selected").ToText(), "1");
        EXPECT_EQ(user.Cell("iGridShapes", 2, "selected", "0"), ui::kCommitAccept);
        EXPECT_EQ(grid.CellValue(2, "selected").ToText(), "0");
        const char* columns[][2] = {{"shapetype", "Decision"}, {"leftcolumn", "Z"}, {"toprow", "99"},
                                    {"shapetext", "changed"}};
        for (const auto& c : columns) {
            // Every other visible column refuses the edit.
            EXPECT_EQ(user.Cell("iGridShapes", 2, c[0], c[1]), ui::kCommitRefuse) << c[0];
        }
        // Row 2 keeps its cells; only its tick changed, back to "0".
        EXPECT_EQ(Rows(grid)[1], (Row{"0", "Process", "D", "4", "Pick items", "Pick"}));
        user.Click("cmdSelectAllShapes");
        for (const Row& r : Rows(grid)) EXPECT_EQ(r.selected, "1");
        user.Click("cmdClearShapeSelection");
        for (const Row& r : Rows(grid)) EXPECT_EQ(r.selected, "0");
        user.Click("cmdCancel");
    });
}

// --- OK, Cancel, Help ---------------------------------------------------------

TEST_F(frmSelectShapesTest, OkSelectsTheTickedShapesGroupMembersIncluded) {
    Fixture();
    // Receive is selected beforehand; OK replaces that selection with the ticked shapes.
    Shapes().Item("Receive")->Select(true);
    frmSelectShapes dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Run("cell iGridShapes 7 selected 1");  // Flow
        user.Run("cell iGridShapes 3 selected 1");  // Ready, inside two groups
        user.Run("cell iGridShapes 5 selected 1");  // Note
        user.Click("cmdOK");
    });
    EXPECT_TRUE(dlg.OK());
    // Selection follows grid order, not the order ticked (rows 7, 3, 5); Ready is selected while
    // its two groups remain whole.
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Ready", "Note", "Flow"}));
    EXPECT_EQ(Structure(*Shapes().Item("Outer")), "Outer[Inner[Pick,Ready],Ship]");
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(frmSelectShapesTest, OkWithNothingTickedAndCancelLeaveTheSelectionAlone) {
    Fixture();
    Shapes().Item("Receive")->Select(true);
    // The same run once with OK and once with Cancel.
    for (const char* button : {"cmdOK", "cmdCancel"}) {
        frmSelectShapes dlg;
        Show(dlg, [&](UserDriver& user) {
            // Cancel after ticking every row must still select nothing.
            if (std::string(button) == "cmdCancel") user.Click("cmdSelectAllShapes");
            user.Click(button);
        });
        // Only the OK run reports OK(); in both the selection stays Receive.
        EXPECT_EQ(dlg.OK(), std::string(button) == "cmdOK");
        EXPECT_EQ(Selected(), (std::vector<std::string>{"Receive"})) << button;
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(frmSelectShapesTest, NamesAreTrimmedBeforeTheyAreLookedUp) {
    // The trailing spaces make this name differ from the next shape's only until trimmed.
    Add(61, "B2", "Start  ");
    Add(61, "B4", "Start");
    Add(61, "B6", " Lonely ");
    frmSelectShapes dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Run("cell iGridShapes 1 selected 1");
        user.Click("cmdOK");
    });
    // "Start  " is looked up as "Start", the name of the other shape.
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Start"}));

    // A trimmed name nobody has: the host refuses the range, nothing is
    // selected, and the dialog still closes with OK.
    frmSelectShapes again;
    Show(again, [&](UserDriver& user) {
        // Row 3 is " Lonely ", whose trimmed name "Lonely" no shape has.
        user.Run("cell iGridShapes 3 selected 1");
        user.Click("cmdOK");
    });
    EXPECT_TRUE(again.OK());
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Start"}));
    EXPECT_NE(ErrorLog().find("frmSelectShapes.SelectShapes"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmSelectShapesTest, HelpAndF1OpenTheToolsTopic) {
    // A help file must be set for the help requests to reach the journal.
    MUtilities::SetHelpFile(InstallFolder() + "/" + MUtilities::kHelpFileName);
    Fixture();
    frmSelectShapes dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Click("cmdHelp");
        user.Key("F1");
        user.Click("cmdCancel");
    });
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    // The Help button and F1 both ask for the same topic.
    for (const auto& h : help) EXPECT_EQ(h.Detail("topic"), "2600");
}

// --- the opening messages -----------------------------------------------------

TEST_F(frmSelectShapesTest, AChartSheetOrAnEmptySheetIsToldAndNoDialogOpens) {
    struct Case {
        bool chart;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {true, "No Active Worksheet Found",
         "There is no sheet actively selected. Make sure\r\nyou have a worksheet open and a cell selected."},
        {false, "No Shapes Found",
         "There are no shapes on the active sheet. Make sure\r\nyou have the correct worksheet open selected."},
    };
    for (const auto& c : cases) {
        RestartHost("16.0");
        // The chart case adds a chart sheet before Display; the other case keeps the fresh host's
        // sheet, which has no shapes.
        if (c.chart) host().App().ActiveBook()->Sheets().Add(excel::SheetKind::Chart);
        // One OK answer is queued for the single message box each case expects.
        host().QueueMsgBox(ui::vbOK);
        frmSelectShapes dlg;
        dlg.Display();
        ASSERT_EQ(Boxes().size(), 1u) << c.title;
        EXPECT_EQ(Boxes()[0].title, c.title);
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].Detail("icon"), "exclamation");
        // No dialog entry: Display stops after the message without showing the form, and OK()
        // stays false.
        EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
        EXPECT_FALSE(dlg.OK());
    }
}

}  // namespace
}  // namespace quillfen
