/*
 * Drives the Insert Branch dialog end to end through a scripted host. Each test queues a script
 * that works the modal dialog's controls by name while Display is blocked, then checks what
 * Display leaves behind: OK, LastShapeName and the worksheet's shape count. The fixture fixes row
 * height and column width and places three named symbols, so every position is cell-based. Any
 * message box the dialog raises is queued with its answer before Display. The host journal keeps
 * every shown box in order, so a test that opens a second dialog counts the first dialog's boxes
 * too.
 */
#include "flowcharting/frmInsertTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/CIniDataAccess.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/VScrollBar.h"
#include "standin/Application.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using standin::UserDriver;

// Every test starts with three top-level symbols: "Top" at row 4, "Near" eight rows below it in
// the same column, and "Far" at row 40, column 30, well away from both.
class InsertTreeTest : public testing::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // Must run before Add reads GlobalRowHeight; otherwise shape sizes would not line up with
        // the cells.
        MGlobalVariables::SetGlobalRowHeight();
        wks = std::dynamic_pointer_cast<excel::Worksheet>(app().ActiveSheet());
        // Gives all columns one width, so cell Left/Top values and the column-based edge messages
        // below are predictable.
        wks->Cells().SetColumnWidth(MGlobalVariables::GlobalColumnWidth);
        top = Add("Top", 61, 4, 10);
        Add("Near", 63, 12, 10);
        Add("Far", 61, 40, 30);
    }
    // A symbol 8 columns wide and 2 rows high with its top-left corner at the cell.
    std::shared_ptr<excel::Shape> Add(const std::string& name, long type, long row, long column) {
        auto cell = wks->Cells(row, column);
        const float u = MGlobalVariables::GlobalRowHeight;
        // The size is one unit short of 8 and 2 units, so the shape ends inside its last cell
        // instead of touching the next one.
        auto s = wks->Shapes().AddShape(type, static_cast<float>(cell.Left()), static_cast<float>(cell.Top()),
                                        8 * u - 1, 2 * u - 1);
        s->SetName(name);
        s->TextFrame().Characters()->SetText(name);
        return s;
    }
    // The script runs when a dialog named "frmInsertTree" is shown. It must hide the dialog, by
    // Cancel or OK, or Display never returns.
    void Answer(standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue("frmInsertTree", std::move(script));
    }
    template <class T>
    static T& Get(UserDriver& user, const std::string& name) {
        // A dynamic_cast to a reference throws std::bad_cast if the named control is another kind,
        // so a wrong name or type fails loudly.
        return dynamic_cast<T&>(user.Find(name).AsControl());
    }
    static ui::Grid& Items(UserDriver& user) { return Get<ui::Grid>(user, "iGridNewShapes"); }
    static ui::Grid& Shapes(UserDriver& user) { return Get<ui::Grid>(user, "iGridLastShape"); }
    static bool On(UserDriver& user, const std::string& name) { return user.Find(name).AsControl().Enabled(); }
    static std::string Text(UserDriver& user, const std::string& name) { return Get<ui::TextBox>(user, name).Text(); }
    static std::vector<std::string> ItemTexts(UserDriver& user) {
        std::vector<std::string> out;
        // Grid rows are 1-based and RowCount is inclusive. An empty grid gives an empty vector.
        for (long r = 1; r <= Items(user).RowCount(); ++r) out.push_back(Items(user).CellValue(r, "symbol_text").ToText());
        return out;
    }
    // An empty label leaves the label box as it is rather than clearing it.
    static void AddItem(UserDriver& user, const std::string& text, const std::string& label = "") {
        user.Set("txtShapeText", text);
        if (!label.empty()) user.Set("txtBranchLabel", label);
        user.Click("cmdAdd");
    }
    long ShapeCount() { return wks->Shapes().Count(); }

    std::shared_ptr<excel::Worksheet> wks;
    std::shared_ptr<excel::Shape> top;
};

TEST_F(InsertTreeTest, OpensEmptyWithStandardSpacingFourAndOnlyTheActiveSymbolsOnOffer) {
    // Loads the current settings and saves them back with only the symbol list changed, before the
    // dialog is built, so the dialog reads that list.
    CConfig common;
    common.LoadConfigData();
    common.SymbolList = 0;  // "Common Symbols"
    CIniDataAccess().SaveConfigData(common);
    frmInsertTree dlg;
    Answer([&](UserDriver& user) {
        EXPECT_EQ(dlg.Form().Caption(), " Insert Branch");
        EXPECT_TRUE(Get<ui::OptionButton>(user, "optBranchType(0)").Value());
        EXPECT_EQ(Text(user, "txtSpacing"), "4");
        EXPECT_EQ(Get<ui::VScrollBar>(user, "scrSpacing").Value(), 7);
        EXPECT_EQ(Text(user, "txtShapeText"), "");
        EXPECT_EQ(Items(user).RowCount(), 0);
        // With no text typed and no item rows, every editing button starts disabled.
        for (const char* b : {"cmdAdd", "cmdEdit", "cmdDelete", "cmdMove(0)", "cmdMove(1)"}) EXPECT_FALSE(On(user, b)) << b;
        std::vector<long> offered;
        for (const auto& item : Items(user).ComboItems("Symbols")) {
            EXPECT_EQ(item.text, "");
            // Each symbol choice shows only an icon, and the icon index equals the stored value.
            // Adding 1 gives the shape type, so icon 60 means type 61.
            EXPECT_EQ(item.icon, static_cast<long>(item.value.ToDouble()));
            offered.push_back(item.icon + 1);
        }
        EXPECT_EQ(offered, (std::vector<long>{61, 63, 69, 73}));
        EXPECT_EQ(Items(user).DefaultRowHeight(), 33);
        EXPECT_EQ(Shapes(user).DefaultRowHeight(), 17);
        user.Click("cmdCancel");
    });
    dlg.Display(wks, "Top");
    // Cancel reports not OK and keeps the given name, because "Top" is a top-level shape. The
    // worksheet is unchanged.
    EXPECT_FALSE(dlg.OK());
    EXPECT_EQ(dlg.LastShapeName(), "Top");
    EXPECT_EQ(ShapeCount(), 3);
}

TEST_F(InsertTreeTest, TheShapeListIsSortedFromTheNamedSymbolWhichIsCurrent) {
    frmInsertTree dlg;
    Answer([&](UserDriver& user) {
        ui::Grid& g = Shapes(user);
        ASSERT_EQ(g.RowCount(), 3);
        // "Near", the named symbol, is listed first and is current. "Top", 8 rows away, comes next
        // and "Far" last, so rows are ordered by distance from the named symbol.
        EXPECT_EQ(g.CellValue(1, "shape_name").ToText(), "Near");
        EXPECT_EQ(g.CellValue(2, "shape_name").ToText(), "Top");
        EXPECT_EQ(g.CellValue(3, "shape_name").ToText(), "Far");
        EXPECT_EQ(g.CurRow(), 1);
        // Icon 62 is Near's type 63 minus 1, the same mapping as the symbol list.
        EXPECT_EQ(g.CellIcon(1, "symbol"), 62);
        user.Click("cmdCancel");
    });
    dlg.Display(wks, "Near");
}

TEST_F(InsertTreeTest, ANameInsideAGroupOrGoneIsClearedAndTheNearestToTheActiveCellIsCurrent) {
    // G1 and G2 exist only inside a group, so G1 is not a top-level shape; "Gone" does not exist
    // at all.
    Add("G1", 61, 60, 60);
    Add("G2", 61, 64, 60);
    wks->Shapes().Range({"G1", "G2"})->Group();
    // With no usable named symbol, the active cell decides which row is current.
    host().UserSelect("J40");  // column 10, row 40: nearest to Far
    for (const std::string name : {"G1", "Gone"}) {
        frmInsertTree dlg;
        Answer([&](UserDriver& user) {
            EXPECT_EQ(Shapes(user).CurRow(), 1);
            EXPECT_EQ(Shapes(user).CellValue(1, "shape_name").ToText(), "Far");
            user.Click("cmdCancel");
        });
        dlg.Display(wks, name);
        // In both cases Cancel returns "", not the name passed in.
        EXPECT_EQ(dlg.LastShapeName(), "");
    }
}

TEST_F(InsertTreeTest, AddEditDeleteAndMoveKeepTheButtonsInStep) {
    frmInsertTree dlg;
    // Answers the warning that OK raises when only a label has been entered.
    host().QueueMsgBox(ui::vbOK, "No Text Entered");
    Answer([&](UserDriver& user) {
        // A label alone cannot be added; it stays.
        user.Set("txtBranchLabel", "lonely");
        user.Click("cmdOK");
        EXPECT_EQ(Items(user).RowCount(), 0);
        EXPECT_EQ(Text(user, "txtBranchLabel"), "lonely");
        user.Set("txtBranchLabel", "");

        // Type, unlike Set, is what the enabling of cmdAdd is checked against here.
        user.Type("txtShapeText", "A");
        EXPECT_TRUE(On(user, "cmdAdd"));
        user.Click("cmdAdd");
        // A new item gets icon 60 (type 61) as its symbol when none is chosen.
        EXPECT_EQ(Items(user).CellIcon(1, "symbol"), 60);
        EXPECT_EQ(Text(user, "txtShapeText"), "");
        EXPECT_FALSE(On(user, "cmdAdd"));
        EXPECT_TRUE(On(user, "cmdDelete"));
        AddItem(user, "B", "yes");
        AddItem(user, "C");
        EXPECT_EQ(ItemTexts(user), (std::vector<std::string>{"A", "B", "C"}));

        // Edit of item 2 takes it back, with its symbol and dashed flag, and Add appends it.
        user.Cell("iGridNewShapes", 2, "symbol", "62");
        user.Cell("iGridNewShapes", 2, "dashed_line", "1");
        user.Row("iGridNewShapes", 2);
        EXPECT_TRUE(On(user, "cmdEdit"));
        user.Click("cmdEdit");
        EXPECT_EQ(Text(user, "txtShapeText"), "B");
        EXPECT_EQ(Text(user, "txtBranchLabel"), "yes");
        // Edit removes the row from the grid, leaving A and C, and the current row moves to 1.
        EXPECT_EQ(Items(user).CurRow(), 1);
        user.Click("cmdAdd");
        EXPECT_EQ(ItemTexts(user), (std::vector<std::string>{"A", "C", "B"}));
        EXPECT_EQ(Items(user).CellIcon(3, "symbol"), 62);
        EXPECT_EQ(Items(user).CellValue(3, "dashed_line").ToDouble(), 1);
        EXPECT_EQ(Items(user).CellValue(3, "branch_label").ToText(), "yes");

        // Delete of the last row: row 1 is current and Move up is off.
        user.Row("iGridNewShapes", 3);
        user.Click("cmdDelete");
        EXPECT_EQ(ItemTexts(user), (std::vector<std::string>{"A", "C"}));
        EXPECT_EQ(Items(user).CurRow(), 1);
        EXPECT_FALSE(On(user, "cmdMove(0)"));

        // Move up on row 1 does nothing; Move down swaps.
        user.Click("cmdMove(1)");
        EXPECT_EQ(ItemTexts(user), (std::vector<std::string>{"C", "A"}));
        EXPECT_EQ(Items(user).CurRow(), 2);
        EXPECT_TRUE(On(user, "cmdMove(0)"));
        EXPECT_FALSE(On(user, "cmdMove(1)"));

        // Edit of the rows down to none switches everything off.
        EXPECT_TRUE(On(user, "cmdEdit"));
        // Takes "A" back out of row 2. The text is then cleared, so the next Edit takes "C" from
        // row 1 and the grid ends empty.
        user.Click("cmdEdit");
        user.Set("txtShapeText", "");
        user.Row("iGridNewShapes", 1);
        EXPECT_TRUE(On(user, "cmdEdit"));
        user.Click("cmdEdit");
        EXPECT_EQ(Items(user).RowCount(), 0);
        for (const char* b : {"cmdEdit", "cmdDelete", "cmdMove(0)", "cmdMove(1)"}) EXPECT_FALSE(On(user, b)) << b;
        user.Click("cmdCancel");
    });
    dlg.Display(wks, "Top");
}

// typed is what goes into txtSpacing; spacing and scroll are the expected BranchSpacing and
// scroll-bar value; shown is the text the box holds afterwards.
struct SpacingCase {
    const char* typed;
    int spacing;
    int scroll;
    const char* shown;
};

// Combines the dialog fixture with one SpacingCase per run.
class InsertTreeSpacing : public InsertTreeTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(InsertTreeSpacing, TypedSpacingIsRoundedAndClampedOrRefused) {
    const SpacingCase c = GetParam();
    frmInsertTree dlg;
    Answer([&](UserDriver& user) {
        // In every case, scroll value = 11 - spacing, so spacing 4 pairs with scroll 7, and
        // spacing 10 with scroll 1.
        user.Set("txtSpacing", c.typed);
        EXPECT_EQ(dlg.BranchSpacing(), c.spacing);
        EXPECT_EQ(Get<ui::VScrollBar>(user, "scrSpacing").Value(), c.scroll);
        EXPECT_EQ(Text(user, "txtSpacing"), c.shown);
        // The next scroll is never swallowed.
        user.Scroll("scrSpacing", 2);
        EXPECT_EQ(dlg.BranchSpacing(), 9);
        EXPECT_EQ(Text(user, "txtSpacing"), "9");
        user.Scroll("scrSpacing", 1);
        EXPECT_EQ(dlg.BranchSpacing(), 10);
        EXPECT_EQ(Text(user, "txtSpacing"), "10");
        user.Click("cmdCancel");
    });
    dlg.Display(wks, "Top");
}

// Numbers are clamped to 1..10 but their text stays as typed: "0", "-5" and ".5" give 1, and "99"
// gives 10. Text that is not a number, or empty text, is refused: the spacing stays 4 and the box
// goes back to "4".
INSTANTIATE_TEST_SUITE_P(Typed, InsertTreeSpacing,
                         ::testing::Values(SpacingCase{"0", 1, 10, "0"}, SpacingCase{"-5", 1, 10, "-5"},
                                           SpacingCase{"99", 10, 1, "99"}, SpacingCase{".5", 1, 10, ".5"},
                                           SpacingCase{"6", 6, 5, "6"}, SpacingCase{"4", 4, 7, "4"},
                                           SpacingCase{"x", 4, 7, "4"}, SpacingCase{"", 4, 7, "4"}));

TEST_F(InsertTreeTest, AValueTypedAfterAScrollWins) {
    frmInsertTree dlg;
    Answer([&](UserDriver& user) {
        // Scroll value 1 sets spacing 10. Each later typed value replaces the last one, and its
        // text stays as typed even when it is out of range, as "12" is.
        user.Scroll("scrSpacing", 1);
        EXPECT_EQ(dlg.BranchSpacing(), 10);
        for (const char* typed : {"3", "12", "5"}) {
            user.Set("txtSpacing", typed);
            EXPECT_EQ(Text(user, "txtSpacing"), typed);
        }
        EXPECT_EQ(dlg.BranchSpacing(), 5);
        // The last typed value, 5, gives scroll 11 - 5 = 6. After scrolling to 8 (spacing 3),
        // typing "2" still wins, giving scroll 9.
        EXPECT_EQ(Get<ui::VScrollBar>(user, "scrSpacing").Value(), 6);
        user.Scroll("scrSpacing", 8);
        user.Set("txtSpacing", "2");
        EXPECT_EQ(dlg.BranchSpacing(), 2);
        EXPECT_EQ(Get<ui::VScrollBar>(user, "scrSpacing").Value(), 9);
        user.Click("cmdCancel");
    });
    dlg.Display(wks, "Top");
}

TEST_F(InsertTreeTest, EnterMovesToTheLabelThenAddsThenBuildsTheBranch) {
    frmInsertTree dlg;
    Answer([&](UserDriver& user) {
        // Choosing branch type 2 changes the sort message. Clicking the branch image for type 0
        // selects its option button and changes the message back.
        user.Click("optBranchType(2)");
        EXPECT_EQ(Get<ui::Label>(user, "lblSortMessage").Caption(), "(Shapes are sorted top to bottom)");
        user.Click("imgBranch(0)");
        EXPECT_TRUE(Get<ui::OptionButton>(user, "optBranchType(0)").Value());
        EXPECT_EQ(Get<ui::Label>(user, "lblSortMessage").Caption(), "(Shapes are sorted left to right)");
        user.Type("txtShapeText", "Yes|path");
        // Enter in the text box moves on to the label and adds nothing. Enter in the label box
        // then adds the item.
        user.Key("ENTER");
        EXPECT_EQ(Items(user).RowCount(), 0);
        user.Type("txtBranchLabel", "Y");
        user.Key("ENTER");
        EXPECT_EQ(Items(user).RowCount(), 1);
        // The "|" is kept as typed in the grid. On the drawn shape it becomes a line break.
        EXPECT_EQ(Items(user).CellValue(1, "symbol_text").ToText(), "Yes|path");
        AddItem(user, "No");
        // With both boxes empty, Enter acts as OK and builds the branch.
        user.Key("ENTER");
    });
    dlg.Display(wks, "Top");
    EXPECT_TRUE(dlg.OK());
    // Two items, two flow lines and one label.
    EXPECT_EQ(ShapeCount(), 3 + 5);
    auto first = wks->Shapes().Item(dlg.LastShapeName());
    EXPECT_EQ(first->TextFrame().Characters()->Text(), "Yes\npath");
    // After OK, LastShapeName names the "Yes" item, which is drawn wholly below Top for a standard
    // branch.
    EXPECT_GT(first->Top(), top->Top() + top->Height());
}

TEST_F(InsertTreeTest, ANamedShapeTheListLeavesOutGivesNoChoiceAndOkWarnsAndStaysOpen) {
    // This named symbol is left out of the shape list. The list still has three rows, led by
    // "Far", its nearest neighbour.
    Add("TEMPLATE box", 61, 40, 40);
    frmInsertTree dlg;
    host().QueueMsgBox(ui::vbOK, "No Shape selected");
    Answer([&](UserDriver& user) {
        ASSERT_EQ(Shapes(user).RowCount(), 3);
        EXPECT_EQ(Shapes(user).CellValue(1, "shape_name").ToText(), "Far");
        // No row is current, so OK has no symbol to branch from.
        EXPECT_LT(Shapes(user).CurRow(), 1);
        AddItem(user, "A");
        user.Click("cmdOK");
        // The warning leaves the dialog open and keeps the item list.
        EXPECT_TRUE(dlg.Form().Visible());
        EXPECT_EQ(Items(user).RowCount(), 1);
        user.Click("cmdCancel");
    });
    dlg.Display(wks, "TEMPLATE box");
    EXPECT_FALSE(dlg.OK());
    EXPECT_EQ(ShapeCount(), 4);
}

// A branch that would run past the sheet's edge is not drawn: the user is
// told which edge, and the dialog stays open with the items, to change the
// branch or cancel. Two thousand items side by side, 18 columns apiece,
// reach far past the last column.
TEST_F(InsertTreeTest, ABranchTooLargeForTheSheetWarnsAndStaysOpenWithNothingDrawn) {
    frmInsertTree dlg;
    host().QueueMsgBox(ui::vbOK, "Branch Too Large");
    Answer([&](UserDriver& user) {
        // Scroll value 1 is the largest spacing, 10.
        user.Scroll("scrSpacing", 1);
        for (int i = 1; i <= 2000; ++i) AddItem(user, "Item " + std::to_string(i));
        user.Click("cmdOK");
        EXPECT_TRUE(dlg.Form().Visible());
        EXPECT_EQ(Items(user).RowCount(), 2000);
        // The refusal happens before any shape is drawn, so the count is still the fixture's
        // three.
        EXPECT_EQ(ShapeCount(), 3);
        user.Click("cmdCancel");
    });
    dlg.Display(wks, "Top");
    EXPECT_FALSE(dlg.OK());
    EXPECT_EQ(ShapeCount(), 3);
    EXPECT_EQ(dlg.LastShapeName(), "Top");
    // Only one box is shown for the whole run, and its text names the last column.
    auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The branch does not fit on this worksheet: some items or labels would lie beyond its last column "
              "(XFD).\r\nNothing was added. Use fewer items, shorter labels or a smaller branch spacing, or branch "
              "from a symbol further left.");
    EXPECT_EQ(boxes[0].Detail("icon"), "exclamation");
    EXPECT_EQ(boxes[0].Detail("buttons"), "OK");

    // Below a symbol near the last row a right-hanging stack of three would
    // run past the last row; with one item fewer it fits.
    const long last = wks->MaxRows();
    // "Low" spans rows last-12 and last-11, leaving about eleven rows below it.
    Add("Low", 61, last - 12, 30);
    frmInsertTree again;
    host().QueueMsgBox(ui::vbOK, "Branch Too Large");
    Answer([&](UserDriver& user) {
        for (const char* t : {"One", "Two", "Three"}) AddItem(user, t);
        user.Click("optBranchType(2)");
        user.Click("cmdOK");
        EXPECT_TRUE(again.Form().Visible());
        // Deleting removes the current item, leaving two, which fit.
        user.Click("cmdDelete");
        user.Click("cmdOK");
    });
    again.Display(wks, "Low");
    // The second OK draws the branch and closes. LastShapeName then moves off "Low" to a new item.
    EXPECT_TRUE(again.OK());
    EXPECT_EQ(ShapeCount(), 4 + 2 * 2);  // two items with their flow lines
    boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The branch does not fit on this worksheet: some items would lie beyond its last row (" +
                                 std::to_string(last) +
                                 ").\r\nNothing was added. Use fewer items or a smaller branch spacing, or branch "
                                 "from a symbol higher up.");
    EXPECT_NE(again.LastShapeName(), "Low");
    // A too-large branch is reported only by the message box: nothing about this dialog is written
    // to the error log.
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("frmInsertTree"), std::string::npos);
}

// A label off the sheet counts as an item off it. Below a symbol at
// B10:I11 a right-hanging item's label, kept at column A, would cover the
// item whatever its text: the message names the first column, offers no
// shorter labels and nothing is drawn; as a standard branch, its label above
// it, the same item fits. Below one at XEW10:XFD11 a label wider than its
// item runs past XFD.
TEST_F(InsertTreeTest, ALabelOffTheSheetWarnsNamingTheEdgeAndStaysOpenWithNothingDrawn) {
    Add("Edge", 61, 10, 2);
    // Counts the fixture symbols plus "Edge", so each later check is relative.
    const long before = ShapeCount();
    frmInsertTree dlg;
    host().QueueMsgBox(ui::vbOK, "Branch Too Large");
    Answer([&](UserDriver& user) {
        AddItem(user, "Ship", "Yes");
        user.Click("optBranchType(2)");
        user.Click("cmdOK");
        EXPECT_TRUE(dlg.Form().Visible());
        EXPECT_EQ(ShapeCount(), before);
        // The same item, as a standard branch with its label above it, fits on the second OK.
        user.Click("optBranchType(0)");
        user.Click("cmdOK");
    });
    dlg.Display(wks, "Edge");
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(ShapeCount(), before + 3);  // the item, its flow line and its label
    auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The branch does not fit on this worksheet: some labels, kept at its first column (A), would cover "
              "their items.\r\nNothing was added. Use another branch type, or branch from a symbol further right.");

    // Placed so its 8 columns end exactly at the last column. Any label wider than the item then
    // runs past XFD.
    Add("Right", 61, 40, static_cast<long>(wks->MaxColumns()) - 7);
    frmInsertTree wide;
    host().QueueMsgBox(ui::vbOK, "Branch Too Large");
    Answer([&](UserDriver& user) {
        AddItem(user, "Ship", "A rather long label for this item, longer than it");
        user.Click("cmdOK");
        EXPECT_TRUE(wide.Form().Visible());
        user.Click("cmdCancel");
    });
    // Taken before Display, so the check shows the refused branch added nothing.
    const long drawn = ShapeCount();
    wide.Display(wks, "Right");
    EXPECT_EQ(ShapeCount(), drawn);
    // Cancel keeps "Right" because it is a top-level shape.
    EXPECT_EQ(wide.LastShapeName(), "Right");
    boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("some items or labels would lie beyond its last column (XFD)"), std::string::npos)
        << boxes[1].text;
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("frmInsertTree"), std::string::npos);
}

// Below a symbol at E10:L11 the room left of a right-hanging item holds a
// short label: a 28-character one, kept at column A, would cover the item,
// and the message offers shorter labels; "Yes" is then drawn, clear of it.
TEST_F(InsertTreeTest, ALabelOverItsItemAtColumnAOffersShorterLabelsWhereOneWouldFit) {
    Add("Edge", 61, 10, 5);
    const long before = ShapeCount();
    frmInsertTree dlg;
    host().QueueMsgBox(ui::vbOK, "Branch Too Large");
    Answer([&](UserDriver& user) {
        // This 28-character label is too wide for the room left of the item, so the message offers
        // shorter labels.
        AddItem(user, "Ship", "When the customer pays later");
        user.Click("optBranchType(2)");
        user.Click("cmdOK");
        EXPECT_TRUE(dlg.Form().Visible());
        EXPECT_EQ(ShapeCount(), before);
        // Branch type 2 stays chosen, so the re-added item with "Yes" is laid out the same way.
        user.Click("cmdDelete");
        AddItem(user, "Ship", "Yes");
        user.Click("cmdOK");
    });
    dlg.Display(wks, "Edge");
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(ShapeCount(), before + 3);  // the item, its flow line and its label
    auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The branch does not fit on this worksheet: some labels, kept at its first column (A), would cover "
              "their items.\r\nNothing was added. Use shorter labels or another branch type, or branch from a "
              "symbol further right.");
    auto item = wks->Shapes().Item(dlg.LastShapeName());
    // Shapes are indexed from 1 up to Count, and the label is the last shape added.
    auto label = wks->Shapes().Item(ShapeCount());
    EXPECT_EQ(label->TextFrame().Characters()->Text(), "Yes");
    // The label ends at or before the item's left edge, so it does not cover the item.
    EXPECT_LE(label->Left() + label->Width(), item->Left());
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("frmInsertTree"), std::string::npos);
}

TEST_F(InsertTreeTest, OkWithNoItemsClosesAndBuildsNothing) {
    frmInsertTree dlg;
    // OK with no items is allowed: it closes, reports OK and draws nothing.
    Answer([&](UserDriver& user) { user.Click("cmdOK"); });
    dlg.Display(wks, "Top");
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(ShapeCount(), 3);
    // No item was drawn, so LastShapeName stays the symbol given to Display.
    EXPECT_EQ(dlg.LastShapeName(), "Top");
}

}  // namespace
}  // namespace quillfen
