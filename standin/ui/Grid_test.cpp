/*
 * Tests the grid through a form and grid made by ControlFactory. Fixture handlers record every
 * CellSelectionChange twice: as a (row, column, selected) tuple, and, together with
 * AfterSelectionChange, as an ordered list of strings so that event order can be checked. Tests
 * that act as a user show the form first. They check selection reports, how rows keep their
 * identity through removal and sorting, commit results and the exact wording of script failures.
 */
#include "standin/ui/Grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/Picture.h"
#include "platform/ui/Form.h"
#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"
#include "standin/ui/ControlFactory.h"
#include "standin/ui/Form.h"
#include "standin/ui/ImageList.h"

namespace quillfen::standin {
namespace {

using Report = std::tuple<long, long, bool>;

// Each test gets a fresh form and a grid named "iGridShapes"; the failure messages begin with that
// name.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = factory_.NewForm("frmTest");
        grid_ = dynamic_cast<Grid*>(&factory_.NewGrid(*form_, "iGridShapes"));
        // reports_ keeps just the cell events, so tests can compare exact tuples.
        grid_->CellSelectionChange.Connect([this](long r, long c, bool s) {
            reports_.emplace_back(r, c, s);
            // A gain is recorded as "sel r,c+" and a loss with "-", interleaved with "after", so a
            // test can see the losing row come before the gaining one.
            seen_.push_back("sel " + std::to_string(r) + "," + std::to_string(c) + (s ? "+" : "-"));
        });
        grid_->AfterSelectionChange.Connect([this] { seen_.push_back("after"); });
    }

    // Adds one row per value. Each row is named "row<n>" after its index when added, so a name
    // column must exist; the value goes to an "order" column only when there is one.
    void AddRows(const std::vector<ui::Value>& orders) {
        for (const auto& v : orders) {
            const long r = grid_->AddRow();
            bool hasOrder = false;
            // The order column is looked for by key through the positions, because SetCellValue
            // raises for an unknown key.
            for (long c = 1; c <= grid_->ColCount(); ++c) hasOrder = hasOrder || grid_->ColKey(c) == "order";
            if (hasOrder) grid_->SetCellValue(r, "order", v);
            grid_->SetCellValue(r, "name", "row" + std::to_string(r));
        }
    }

    // Every test that calls a User method shows the form through this first.
    void ShowForm() { dynamic_cast<Form&>(*form_).ShowForUser(); }

    ControlFactory factory_;
    std::unique_ptr<ui::Form> form_;
    Grid* grid_ = nullptr;
    std::vector<Report> reports_;
    std::vector<std::string> seen_;
};

TEST_F(GridTest, NewRowIndexIsTheRowCountAndColumnsAnswerByKeyOrPosition) {
    // AddCol answers 1-based positions in the order columns are added; the hidden order column
    // still takes position 1.
    EXPECT_EQ(grid_->AddCol("order", "Order", false), 1);
    EXPECT_EQ(grid_->AddCol("name", "Name"), 2);
    EXPECT_EQ(grid_->AddRow(), 1);
    EXPECT_EQ(grid_->AddRow(), 2);
    EXPECT_EQ(grid_->RowCount(), 2);
    grid_->SetCellValue(2, "name", "Process");
    // The value set through key "name" reads back through position 2.
    EXPECT_EQ(grid_->CellValue(2, 2).ToText(), "Process");
    EXPECT_EQ(grid_->ColIndex("name"), 2);
    EXPECT_FALSE(grid_->ColVisible("order"));
}

TEST_F(GridTest, OutOfRangeRowsColumnsAndKeysRaise) {
    grid_->AddCol("name", "Name");
    grid_->AddRow();
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Each case reaches CheckRow or ColIndex and must raise Subscript out of range, not some other
    // error.
    const std::vector<Case> cases = {
        {"row 0", [&] { grid_->CellValue(0, 1); }},
        {"row past end", [&] { grid_->SetCellValue(2, 1, 5L); }},
        {"current row past end", [&] { grid_->SetCurRow(2); }},
        {"column past end", [&] { grid_->CellIcon(1, 2); }},
        {"unknown key", [&] { grid_->CellText(1, "nope"); }},
        {"remove missing row", [&] { grid_->RemoveRow(3); }},
        {"row tag", [&] { grid_->RowTag(-1); }},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kSubscriptOutOfRange) << c.what;
        }
    }
}

TEST_F(GridTest, SettingTheCurrentRowReportsTheLosingRowFirstThenAfterSelection) {
    grid_->AddCol("order", "Order");
    grid_->AddCol("name", "Name");
    AddRows({1L, 2L, 3L});
    // There is no current column yet, so SetCurRow picks column 1: there is only a gain, then
    // "after".
    grid_->SetCurRow(1);
    EXPECT_EQ(seen_, (std::vector<std::string>{"sel 1,1+", "after"}));
    seen_.clear();
    // Row 1 is lost at its old column 1 and row 3 is gained at column 2.
    grid_->SetCurCell(3, "name");
    EXPECT_EQ(seen_, (std::vector<std::string>{"sel 1,1-", "sel 3,2+", "after"}));
    EXPECT_EQ(grid_->CurRow(), 3);
    EXPECT_EQ(grid_->CurCol(), 2);
    seen_.clear();
    grid_->SetCurCell(3, "name");  // no move, no report
    EXPECT_TRUE(seen_.empty());
}

TEST_F(GridTest, RowModeReportsEveryShownCellAndTheLastReportNamesTheGainingRow) {
    // The order column is hidden, so row mode reports only columns 2 and 3.
    grid_->AddCol("order", "Order", false);
    grid_->AddCol("name", "Name");
    grid_->AddCol("cell", "Cell");
    grid_->SetRowMode(true);
    AddRows({1L, 2L});
    // SetCurRow picks column 1 here even though it is hidden; row-mode reports ignore the column
    // anyway.
    grid_->SetCurRow(1);
    reports_.clear();
    grid_->SetCurRow(2);
    // Both losses come before both gains, each pair in column order.
    EXPECT_EQ(reports_, (std::vector<Report>{{1, 2, false}, {1, 3, false}, {2, 2, true}, {2, 3, true}}));
    // Moving to another column of the same row changes no row selection.
    reports_.clear();
    grid_->SetCurCell(2, "cell");
    EXPECT_TRUE(reports_.empty());
}

TEST_F(GridTest, ClearingTheCurrentRowReportsTheLoss) {
    grid_->AddCol("name", "Name");
    AddRows({1L});
    grid_->SetCurRow(1);
    seen_.clear();
    // Row 0 clears the selection: one loss, no gain, then "after", and CurRow answers -1
    // afterwards.
    grid_->SetCurRow(0);
    EXPECT_EQ(seen_, (std::vector<std::string>{"sel 1,1-", "after"}));
    EXPECT_LE(grid_->CurRow(), 0);
}

TEST_F(GridTest, RemovingRowsKeepsTheCurrentRowWithItsRowAndDropsItWhenRemoved) {
    grid_->AddCol("order", "Order");
    grid_->AddCol("name", "Name");
    AddRows({1L, 2L, 3L});
    // The current row is held as a row object, not an index.
    grid_->SetCurRow(3);
    // Removing row 1 shifts the current row from 3 to 2, and it still holds "row3".
    grid_->RemoveRow(1);
    EXPECT_EQ(grid_->CurRow(), 2);
    EXPECT_EQ(grid_->CellText(2, "name"), "row3");
    seen_.clear();
    // Removing the current row drops it silently, with no events.
    grid_->RemoveRow(2);
    EXPECT_LE(grid_->CurRow(), 0);
    EXPECT_TRUE(seen_.empty());
    // Clear removes the rows but keeps the columns.
    grid_->Clear();
    EXPECT_EQ(grid_->RowCount(), 0);
    EXPECT_EQ(grid_->ColCount(), 2);
}

TEST_F(GridTest, HiddenRowsKeepTheirIndexAndCount) {
    grid_->AddCol("name", "Name");
    AddRows({1L, 2L, 3L});
    // Hiding a row leaves the indexes and the row count alone.
    grid_->SetRowVisible(2, false);
    EXPECT_EQ(grid_->RowCount(), 3);
    EXPECT_FALSE(grid_->RowVisible(2));
    EXPECT_EQ(grid_->CellText(3, 1), "row3");
}

TEST_F(GridTest, PlainSortIsStableComparesNumbersAsNumbersAndKeepsTheCurrentRow) {
    grid_->AddCol("order", "Order");
    grid_->AddCol("name", "Name");
    // The orders are 10, 9, 10, 2.5 and empty. The expected result puts the empty value first,
    // then 2.5, then 9, then the two 10s in their original order. Comparing as text would give
    // something else, because "10" sorts before "9".
    AddRows({10L, 9L, 10L, 2.5, ui::Value()});
    grid_->SetCurRow(1);  // the first 10
    grid_->Sort("order");
    std::vector<std::string> names;
    for (long r = 1; r <= grid_->RowCount(); ++r) names.push_back(grid_->CellText(r, "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"row5", "row4", "row2", "row1", "row3"}));
    // The current row, row1, moves with its object to position 4.
    EXPECT_EQ(grid_->CurRow(), 4);
    EXPECT_EQ(grid_->CellText(grid_->CurRow(), "name"), "row1");
}

TEST_F(GridTest, CustomSortAsksTheCompareEventAndKeepsTiesInOrder) {
    grid_->AddCol("order", "Order");
    grid_->AddCol("name", "Name");
    // The values are strings, so the handler decides numbers with ReadsAsNumber; for "x" it leaves
    // the result at its preset 0.
    AddRows({"3", "x", "1", "2"});
    int asked = 0;
    grid_->CompareRows.Connect([&](ui::GridCompare& c) {
        ++asked;
        // As the symbol list does: numbers compare, anything else keeps the preset answer.
        if (c.value1.ReadsAsNumber() && c.value2.ReadsAsNumber())
            c.result = static_cast<long>(c.value1.ToDouble() - c.value2.ToDouble());
    });
    // Row 4 holds "2"; after the sort CurRow must still point at that row.
    grid_->SetCurRow(4);
    grid_->Sort("order", true);
    EXPECT_GT(asked, 0);
    std::vector<std::string> orders;
    for (long r = 1; r <= grid_->RowCount(); ++r) orders.push_back(grid_->CellText(r, "order"));
    // "x" compares equal to everything, so the stable sort leaves it where the
    // numbers around it allow; the numbers come out ascending.
    std::vector<std::string> numbers;
    for (const auto& o : orders)
        if (o != "x") numbers.push_back(o);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(grid_->CellText(grid_->CurRow(), "order"), "2");
}

TEST_F(GridTest, ACompareHandlerThatRaisesLeavesTheRowsAsTheyWere) {
    grid_->AddCol("order", "Order");
    grid_->AddCol("name", "Name");
    AddRows({3L, 1L, 2L});
    // The handler raises on the first compare, and Sort lets the VbError through.
    grid_->CompareRows.Connect([](ui::GridCompare&) { throw VbError(vberr::kTypeMismatch, "Type mismatch"); });
    EXPECT_THROW(grid_->Sort("order", true), VbError);
    ASSERT_EQ(grid_->RowCount(), 3);
    // Every name is still at its old index, so no row moved.
    for (long r = 1; r <= 3; ++r) EXPECT_EQ(grid_->CellText(r, "name"), "row" + std::to_string(r));
}

TEST_F(GridTest, AnEditLandsOnItsRowWhenTheHandlerMovesRows) {
    grid_->AddCol("order", "Order");
    grid_->AddCol("name", "Name");
    AddRows({3L, 1L, 2L});
    ShowForm();
    // The handler sorts before the write, so row 1 (order 3) moves to row 3 and Commit has to find
    // it there.
    grid_->BeforeCommitEdit.Connect([&](ui::GridCommitEdit&) { grid_->Sort("order"); });
    grid_->UserEditCell(1, "name", "edited");
    EXPECT_EQ(grid_->CellText(3, "name"), "edited");  // order 3 sorts last
}

TEST_F(GridTest, ComboCellShowsItsItemTextAndAPickCommitsValueAndPicture) {
    grid_->AddComboList("Symbols");
    // The items Process and Decision hold values 60 and 61 and icons 60 and 61.
    grid_->AddComboItem("Symbols", "Process", 60L, 60);
    grid_->AddComboItem("Symbols", "Decision", 61L, 61);
    grid_->AddCol("text", "Text");
    grid_->AddCol("symbol", "Symbol");
    grid_->SetColCellType("symbol", ui::GridCellType::kCombo, "Symbols");
    const long r = grid_->AddRow();
    grid_->SetCellValue(r, "symbol", 60L);
    grid_->SetCellIcon(r, "symbol", 60);
    // The cell holding 60 shows its item's text.
    EXPECT_EQ(grid_->CellText(r, "symbol"), "Process");

    std::vector<ui::GridCommitEdit> seen;
    grid_->BeforeCommitEdit.Connect([&](ui::GridCommitEdit& e) {
        seen.push_back(e);
        // Before the commit the cell still holds its old picture.
        EXPECT_EQ(grid_->CellIcon(e.row, e.col), 60);
    });
    ShowForm();
    // No picture names are passed, so "Decision" is found by item text.
    EXPECT_EQ(grid_->UserEditCell(r, "symbol", "Decision"), ui::kCommitAccept);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].result, ui::kCommitAccept);
    // The event carries the item's text, the column's position and the item's value.
    EXPECT_EQ(seen[0].newText, "Decision");
    EXPECT_EQ(seen[0].col, 2);
    EXPECT_TRUE(seen[0].newValue.Matches(61L));
    EXPECT_TRUE(grid_->CellValue(r, "symbol").Matches(61L));
    // After the commit the icon follows the picked item.
    EXPECT_EQ(grid_->CellIcon(r, "symbol"), 61);
    // "Nothing" matches no item text and no value.
    EXPECT_THROW(grid_->UserEditCell(r, "symbol", "Nothing"), ScriptFailure);
}

TEST_F(GridTest, CommitResultsRefuseAcceptReplaceOrKeepEditing) {
    grid_->AddCol("text", "Text");
    const long r = grid_->AddRow();
    grid_->SetCellValue(r, "text", "old");
    ShowForm();
    struct Case {
        long result;
        bool replace;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {ui::kCommitRefuse, false, "old"},
        {ui::kCommitKeepEditing, false, "old"},
        {ui::kCommitAccept, false, "  typed "},
        {ui::kCommitAccept, true, "typed"},
    };
    for (const auto& c : cases) {
        // The cell is reset before each case through the ui::Grid interface.
        ui::Grid& g = *grid_;
        g.SetCellValue(r, "text", "old");
        ui::Event<ui::GridCommitEdit&> fresh;
        // A fresh event drops the previous case's handler, so only one handler runs per case.
        grid_->BeforeCommitEdit = fresh;
        grid_->BeforeCommitEdit.Connect([&](ui::GridCommitEdit& e) {
            if (c.replace) e.newValue = std::string("typed");
            if (c.result != ui::kCommitAccept) e.result = c.result;
        });
        // UserEditCell returns whatever result the handler left.
        EXPECT_EQ(grid_->UserEditCell(r, "text", "  typed "), c.result);
        EXPECT_EQ(grid_->CellText(r, "text"), c.expected);
    }
}

TEST_F(GridTest, CheckBoxCellsToggleThroughTheCommitEvent) {
    grid_->AddCol("tick", "");
    grid_->SetColCellType("tick", ui::GridCellType::kCheck);
    grid_->AddCol("name", "Name");
    const long r = grid_->AddRow();
    grid_->SetCellValue(r, "tick", 0L);
    bool refuse = false;
    grid_->BeforeCommitEdit.Connect([&](ui::GridCommitEdit& e) {
        if (refuse) e.result = ui::kCommitRefuse;
    });
    ShowForm();
    // 0 becomes 1 through an accepted commit.
    grid_->UserToggleCheck(r, "tick");
    EXPECT_EQ(grid_->CellValue(r, "tick").ToDouble(), 1);
    refuse = true;
    // A refused toggle leaves the value at 1.
    grid_->UserToggleCheck(r, "tick");
    EXPECT_EQ(grid_->CellValue(r, "tick").ToDouble(), 1);
    refuse = false;
    // A check cell also takes "0" through UserEditCell.
    grid_->UserEditCell(r, "tick", "0");
    EXPECT_EQ(grid_->CellValue(r, "tick").ToDouble(), 0);
}

TEST_F(GridTest, AUserCannotEditAReadOnlyGridOrSelectAHiddenRow) {
    grid_->AddCol("name", "Name");
    AddRows({1L, 2L});
    grid_->SetEditable(false);
    grid_->SetRowVisible(2, false);
    ShowForm();
    // The grid is read-only, so the edit fails after its click.
    EXPECT_THROW(grid_->UserEditCell(1, "name", "x"), ScriptFailure);
    // Hidden row 2 and missing row 3 both fail as script failures, not as VbError.
    EXPECT_THROW(grid_->UserSelectRow(2), ScriptFailure);
    EXPECT_THROW(grid_->UserSelectRow(3), ScriptFailure);
    grid_->SetEnabled(false);
    // A disabled grid fails even for a shown row.
    EXPECT_THROW(grid_->UserSelectRow(1), ScriptFailure);
}

TEST_F(GridTest, MultiSelectListsTheSelectedRowsAscending) {
    grid_->AddCol("name", "Name");
    AddRows({1L, 2L, 3L, 4L});
    grid_->SetMultiSelect(true);
    grid_->SetRowMode(true);
    ShowForm();
    // Row 4 gets a plain click and rows 2 and 3 are added, so CurRow ends on the last added row,
    // 3.
    grid_->UserSelectRows({4, 2, 3});
    // SelectedRows is in ascending order whatever the click order was.
    EXPECT_EQ(grid_->SelectedRows(), (std::vector<long>{2, 3, 4}));
    EXPECT_EQ(grid_->CurRow(), 3);
    // A plain click selects one row again and reports the others' loss.
    reports_.clear();
    // A plain click on row 1 loses rows 2, 3 and 4, one report each because there is a single
    // column, and the gain is reported last.
    grid_->UserSelectRow(1);
    EXPECT_EQ(grid_->SelectedRows(), (std::vector<long>{1}));
    EXPECT_EQ(reports_.back(), Report(1, 1, true));
    EXPECT_EQ(std::count_if(reports_.begin(), reports_.end(), [](const Report& r) { return !std::get<2>(r); }), 3);
}

TEST_F(GridTest, PickFindsTheFirstShownRowByCellText) {
    grid_->AddCol("order", "Order");
    grid_->AddCol("name", "Name");
    AddRows({1L, 2L, 3L});
    // Row 3 now shows "row2" and row 2 is hidden, so the pick has to skip row 2 and land on row 3.
    grid_->SetCellValue(3, "name", "row2");
    grid_->SetRowVisible(2, false);
    ShowForm();
    EXPECT_EQ(grid_->UserPickRow("name", "row2"), 3);
    EXPECT_EQ(grid_->CurRow(), 3);
    // No visible row shows "absent".
    EXPECT_THROW(grid_->UserPickRow("name", "absent"), ScriptFailure);
}

// A pick that finds nothing names what the column does show, each text
// once, a long list cut with a count; and says when the column shows nothing.
TEST_F(GridTest, APickThatFindsNoRowNamesWhatTheColumnShows) {
    grid_->AddCol("name", "Name");
    grid_->AddCol("note", "Note");
    ShowForm();
    // Answers the ScriptFailure's message, or "no failure" when the pick succeeds.
    auto failure = [&](const std::string& key, const std::string& text) {
        try {
            grid_->UserPickRow(key, text);
        } catch (const ScriptFailure& f) {
            return std::string(f.what());
        }
        return std::string("no failure");
    };
    // With no rows at all, the column shows nothing.
    EXPECT_EQ(failure("name", "A5.xlt"), "iGridShapes has no row showing \"A5.xlt\" in column name, which shows nothing "
                                         "in its shown rows");
    // "A4.xlt" appears twice and "Hidden.xlt" is on row 4, which is hidden, so the list is just
    // "A4.xlt and Letter.xlt".
    for (const char* name : {"A4.xlt", "Letter.xlt", "A4.xlt", "Hidden.xlt"}) grid_->SetCellValue(grid_->AddRow(), "name", name);
    grid_->SetRowVisible(4, false);
    EXPECT_EQ(failure("name", "A5.xlt"),
              "iGridShapes has no row showing \"A5.xlt\" in column name, which shows: A4.xlt and Letter.xlt");
    // Nine more names make eleven distinct texts: the first eight are listed and the other 3 are
    // counted.
    for (int i = 0; i < 9; ++i) grid_->SetCellValue(grid_->AddRow(), "name", "T" + std::to_string(i));
    EXPECT_EQ(failure("name", "A5.xlt"), "iGridShapes has no row showing \"A5.xlt\" in column name, which shows: "
                                         "A4.xlt, Letter.xlt, T0, T1, T2, T3, T4, T5 and 3 more");
    // The note column has only empty cells, and empty texts are never listed.
    EXPECT_EQ(failure("note", "x"), "iGridShapes has no row showing \"x\" in column note, which shows nothing in "
                                    "its shown rows");
}

// A text cell that shows only a picture is a picture column: nothing to
// type over and no list to pick from, so an edit is refused, naming the
// picture and the columns that do take a value.
TEST_F(GridTest, ACellThatShowsOnlyAPictureTakesNoValue) {
    ImageList pictures("imlGrid");
    // A single picture, whose source the names function maps to "Decision".
    pictures.AddPicture(os::Picture::Bitmap(1, 1, {0}, "pics/Symbol32_063.png"));
    grid_->SetImageList(&pictures);
    grid_->AddComboList("Sizes");
    grid_->AddComboItem("Sizes", "2", 2L);
    grid_->AddCol("order", "", false);
    grid_->AddCol("symbol_id", "Symbol");
    grid_->AddCol("display_name", "Name");
    grid_->AddCol("width", "Width");
    grid_->SetColCellType("width", ui::GridCellType::kCombo, "Sizes");
    const long r = grid_->AddRow();
    // symbol_id has a picture and no value, so that cell is picture-only.
    grid_->SetCellIcon(r, "symbol_id", 0);
    long commits = 0;
    grid_->BeforeCommitEdit.Connect([&](ui::GridCommitEdit&) { ++commits; });
    ShowForm();
    const auto names = [](const std::string& source) {
        return source == "pics/Symbol32_063.png" ? std::string("Decision") : std::string();
    };
    try {
        grid_->UserEditCell(r, "symbol_id", "Rhombus", names);
        ADD_FAILURE() << "no failure";
    } catch (const ScriptFailure& f) {
        // The list leaves out the hidden order column and symbol_id itself; width is listed even
        // though it is a combo column.
        EXPECT_EQ(std::string(f.what()), "iGridShapes row 1, column symbol_id shows only a picture (Decision) and takes "
                                         "no value; the columns that take one are display_name and width");
    }
    // The refusal comes before BeforeCommitEdit, so no commit was counted and the cell is still
    // empty.
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(grid_->CellValue(r, "symbol_id").IsEmpty());
    // A text beside the picture is typed over as any text.
    grid_->SetCellValue(r, "symbol_id", "Step");
    grid_->UserEditCell(r, "symbol_id", "Rhombus", names);
    EXPECT_EQ(grid_->CellText(r, "symbol_id"), "Rhombus");
    EXPECT_EQ(commits, 1);
}

TEST_F(GridTest, FittingAndStretchingWidths) {
    grid_->AddCol("short", "A");
    grid_->AddCol("long", "B");
    grid_->AddCol("rest", "C");
    const long r = grid_->AddRow();
    grid_->SetCellValue(r, "short", "ab");
    grid_->SetCellValue(r, "long", "a much longer text in here");
    grid_->AutoWidthCol("short");
    grid_->AutoWidthCol("long");
    // Both widths come from measured text plus padding, so only their order is checked.
    EXPECT_LT(grid_->ColWidth("short"), grid_->ColWidth("long"));
    // The grid is 400*15 twips wide, and the three columns end up filling 398 pixels.
    grid_->SetWidth(400 * 15);
    grid_->StretchCol("rest");
    EXPECT_EQ(grid_->ColWidth("short") + grid_->ColWidth("long") + grid_->ColWidth("rest"), 398);
}

// A list cell takes an item as a user sees it: by its text, by what its
// picture shows when it has no text, or by its value.
TEST_F(GridTest, AListCellTakesAnItemByItsTextItsPicturesNameOrItsValue) {
    ImageList pictures("imlGrid");
    for (const char* source : {"pics/Symbol32_061.png", "pics/Symbol32_062.png"})
        pictures.AddPicture(os::Picture::Bitmap(1, 1, {0}, source));
    grid_->SetImageList(&pictures);
    grid_->AddComboList("Symbols");
    // Items with empty text can be named only by their pictures, through the names function.
    grid_->AddComboItem("Symbols", "", 60L, 0);  // picture 0: a Process
    grid_->AddComboItem("Symbols", "", 61L, 1);  // picture 1: an Alternate Process
    grid_->AddComboList("Entries");
    // The Entries items have a blank text and a padded one.
    grid_->AddComboItem("Entries", " ", 0L);
    grid_->AddComboItem("Entries", "  3  ", 3L);
    grid_->AddCol("symbol", "Symbol");
    grid_->AddCol("arrow", "Arrow");
    grid_->SetColCellType("symbol", ui::GridCellType::kCombo, "Symbols");
    grid_->SetColCellType("arrow", ui::GridCellType::kCombo, "Entries");
    grid_->AddRow();
    ShowForm();
    const auto names = [](const std::string& source) -> std::string {
        if (source == "pics/Symbol32_061.png") return "Process";
        if (source == "pics/Symbol32_062.png") return "Alternate Process";
        return "";
    };
    // Lower-case "alternate process" still finds the second item, by its picture's name.
    grid_->UserEditCell(1, "symbol", "alternate process", names);
    EXPECT_EQ(grid_->CellValue(1, "symbol").ToText(), "61");
    grid_->UserEditCell(1, "symbol", "Process", names);
    EXPECT_EQ(grid_->CellValue(1, "symbol").ToText(), "60");
    // A number is the item's value: 61 is the second picture.
    grid_->UserEditCell(1, "symbol", "61", names);
    // The picked item's icon, 1, is written together with its value.
    EXPECT_EQ(grid_->CellIcon(1, "symbol"), 1);
    // "3" matches "  3  " on the trimmed pass, and the cell then shows the item's untrimmed text.
    grid_->UserEditCell(1, "arrow", "3", names);
    EXPECT_EQ(grid_->CellText(1, "arrow"), "  3  ");
    try {
        // "Proces" matches nothing, and the message lists the items' picture names separated by
        // commas.
        grid_->UserEditCell(1, "symbol", "Proces", names);
        ADD_FAILURE() << "no failure";
    } catch (const ScriptFailure& f) {
        EXPECT_NE(std::string(f.what()).find("has no item \"Proces\" (its items: Process, Alternate Process"),
                  std::string::npos)
            << f.what();
    }
    // Without names for the pictures only the values are left.
    EXPECT_THROW(grid_->UserEditCell(1, "symbol", "Process"), ScriptFailure);
}

}  // namespace
}  // namespace quillfen::standin
