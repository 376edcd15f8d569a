/*
 * Exercises BranchLayout on a test sheet set to the drawing grid: each test draws a from-symbol
 * with From, builds a branch below it and reads back what the sheet then holds. The fixture's
 * helpers sort the sheet's shapes, in the order the sheet lists them, into new symbols, text-box
 * labels and connectors, and the tests compare their cells, sizes, texts and connection sites with
 * the layout rules. Refused builds are judged by what they leave: From alone, the passed name and
 * the selection as before, and an empty log. Some tests restart the host as version 11 or 16 and
 * must call Prepare again before drawing.
 */
#include "flowcharting/BranchLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/ShapeRange.h"
#include "shapes/BranchLabelPlacement.h"
#include "shapes/CFlowLineAdder.h"
#include "shapes/ShapesTest.h"

namespace quillfen {
namespace {

using excel::Shape;

// Fixture over ShapesTest; every test starts from Prepare's grid and a config whose branch font
// has distinct values, so label formatting can be told apart from defaults.
class BranchLayoutTest : public testing::ShapesTest {
protected:
    void SetUp() override {
        ShapesTest::SetUp();
        Prepare();
    }

    // Sets the grid's row height and column width and the branch label font; kept apart from SetUp
    // because tests that restart the host call it again for the new sheet.
    void Prepare() {
        MGlobalVariables::SetGlobalRowHeight();
        UseRowUnit();
        Sheet()->Cells().SetColumnWidth(MGlobalVariables::GlobalColumnWidth);
        config = Config();
        config.BranchFontName = "Arial";
        config.BranchFontSize = 7;
        config.BranchFontItalic = true;
        config.BranchFontColor = 0x123456;
    }

    // A symbol over columns first..last and rows row..row+1.
    std::shared_ptr<Shape> From(long first, long last, long row = 5) {
        auto cell = Sheet()->Cells(row, first);
        auto end = Sheet()->Cells(row, last);
        // One point short of the covered span, so the bottom-right cell is column `last` and not
        // the next one; the height is cut the same way so the symbol ends in row+1.
        const float width = static_cast<float>(end.Left() + end.Width() - cell.Left()) - 1;
        // Drawn as symbol id 61, the id Item gives its items by default.
        auto shape = AddSymbol(61, static_cast<float>(cell.Left()), static_cast<float>(cell.Top()), width, 2 * U() - 1,
                               "From");
        // Named "From" because the Build helper's default name and the Items filter both go by
        // that name.
        shape->SetName("From");
        return shape;
    }

    // `name` is taken by value and handed to Build, so the string returned is the name the build
    // leaves: the continuing item's, or the passed one unchanged.
    std::string Build(BranchType type, const std::vector<BranchItem>& items, std::int16_t spacing = 4,
                      std::string name = "From") {
        BranchLayout layout(Sheet(), symbols, config);
        layout.Build(type, items, spacing, name);
        return name;
    }
    // The room the build answers; `name` as the build leaves it.
    BranchRoom Room(BranchType type, const std::vector<BranchItem>& items, std::string& name,
                    std::int16_t spacing = 4) {
        // A fresh layout per call, so nothing an earlier build recorded carries over into this
        // one.
        BranchLayout layout(Sheet(), symbols, config);
        return layout.Build(type, items, spacing, name);
    }
    // Always deletes the first shape, since the indices of the rest move down after each delete;
    // leaves an empty sheet.
    void Clear() {
        while (SheetShapes().Count() > 0) SheetShapes().Item(1)->Delete();
    }

    // The new symbols: AutoShapes other than the from-symbol, connectors and text boxes.
    std::vector<std::shared_ptr<Shape>> Items() {
        // Keeps the sheet's own order; tests index the result as the branch's items from first to
        // last.
        std::vector<std::shared_ptr<Shape>> out;
        for (long i = 1; i <= SheetShapes().Count(); ++i) {
            auto s = SheetShapes().Item(i);
            // Labels are text boxes and flow lines are connectors, so both drop out here; a
            // from-symbol under any name other than "From" would be counted as an item.
            if (s->Name() == "From" || s->Connector() || s->Type() != excel::msoAutoShape) continue;
            out.push_back(s);
        }
        return out;
    }
    std::vector<std::shared_ptr<Shape>> Of(long type) {
        std::vector<std::shared_ptr<Shape>> out;
        for (long i = 1; i <= SheetShapes().Count(); ++i) {
            auto s = SheetShapes().Item(i);
            // Connectors are left out so that a list of, say, text boxes holds only the labels.
            if (s->Type() == type && !s->Connector()) out.push_back(s);
        }
        return out;
    }
    std::vector<std::shared_ptr<Shape>> Connectors() {
        std::vector<std::shared_ptr<Shape>> out;
        for (long i = 1; i <= SheetShapes().Count(); ++i)
            if (SheetShapes().Item(i)->Connector()) out.push_back(SheetShapes().Item(i));
        return out;
    }
    excel::Range Selected() { return app().Selection(); }
    // 1 on hosts of version 12 or later: the extra row those hosts put between the from-symbol and
    // the first item, which OlderHostsStartOneRowHigher shows is missing on version 11.
    long V12() const { return MGlobalVariables::ExcelVersion >= 12 ? 1 : 0; }

    static BranchItem Item(const std::string& text, const std::string& label = "", std::int16_t id = 61,
                           bool dashed = false) {
        // Aggregate order follows BranchItem's fields: id, dashed, text, label.
        return BranchItem{id, dashed, text, label};
    }

    // Copied from Config() in Prepare and passed by reference to every layout, so a change a test
    // makes to it applies to the next build.
    CConfig config;
    CSymbolData symbols = Symbols();
};

// Pure column arithmetic, no sheet: the standard start is the centre less (total - spacing) / 2,
// so 33 - (36 - 4) / 2 = 17.
TEST_F(BranchLayoutTest, ColumnRulesOfTheWorkedExamples) {
    // Centre 33; three items of width 8 with spacing 4 make a total of 36.
    EXPECT_EQ(BranchLayout::StandardFirstColumn(33, 36, 4), 17);
    EXPECT_EQ(BranchLayout::StandardFirstColumn(33, 37, 4), 17);  // (37 - 4) \ 2 = 16
    // Centre 10 would give 10 - 16 = -6, so the floor of column 2 applies.
    EXPECT_EQ(BranchLayout::StandardFirstColumn(10, 36, 4), 2);
    // A width-8 stack starts ten columns left of centre 33.
    EXPECT_EQ(BranchLayout::LeftHangingFirstColumn(33, 8), 23);
    // Centre 9 would put the stack left of column 2, so it is lifted to 2.
    EXPECT_EQ(BranchLayout::LeftHangingFirstColumn(9, 8), 2);
}

// One expected layout per branch type for the parameterised geometry test.
struct LayoutCase {
    BranchType type;
    // Column of the first item's top-left cell.
    long firstColumn;
    // True when the items stand side by side in one row, false for a stack in one column.
    bool inOneRow;
    int continuing;  // index of the item the flowchart continues from
    // The connection side of each item where its flow line ends.
    long entrySide;
};

class BranchLayoutGeometry : public BranchLayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

// From over columns 30..37 has the worked examples' centre 33, giving first column 17 for a
// standard row and 23 for a left stack; a right stack starts at 35.
TEST_P(BranchLayoutGeometry, ThreeItemsBelowASymbolOverColumns30To37) {
    const LayoutCase c = GetParam();
    auto from = From(30, 37);
    ASSERT_EQ(from->BottomRightCell().Column(), 37);
    const long startRow = from->BottomRightCell().Row();
    const std::string name = Build(c.type, {Item("One"), Item("Two"), Item("Three")});

    auto items = Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->TopLeftCell().Column(), c.firstColumn);
    // The first item starts four rows, the spacing, below From's bottom row, plus the version 12
    // row.
    EXPECT_EQ(items[0]->TopLeftCell().Row(), startRow + 4 + V12());
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (c.inOneRow) {
            EXPECT_EQ(items[i]->TopLeftCell().Row(), items[0]->TopLeftCell().Row());
            // Side by side, each item starts four columns after the last column of the one before
            // it.
            EXPECT_EQ(items[i]->TopLeftCell().Column(), items[i - 1]->BottomRightCell().Column() + 4);
        } else {
            EXPECT_EQ(items[i]->TopLeftCell().Column(), c.firstColumn);
            // Stacked, each item starts four rows below the bottom row of the one before it.
            EXPECT_EQ(items[i]->TopLeftCell().Row(), items[i - 1]->BottomRightCell().Row() + 4);
        }
    }
    // The middle item carries the middle text, so items come out in list order.
    EXPECT_EQ(TextOf(*items[1]), "Two");
    auto& cont = *items[c.continuing];
    // Build hands back the continuing item's name: the first of a standard row, the last of a
    // stack.
    EXPECT_EQ(name, cont.Name());
    // The selection lands two rows below a standard row's continuing item and four below a
    // stack's, in that item's first column.
    const long selectRow = c.inOneRow ? cont.BottomRightCell().Row() + 2 : cont.BottomRightCell().Row() + 4;
    EXPECT_EQ(Selected().Row(), selectRow);
    EXPECT_EQ(Selected().Column(), cont.TopLeftCell().Column());

    auto lines = Connectors();
    ASSERT_EQ(lines.size(), 3u);
    std::set<std::string> joined;
    for (auto& line : lines) {
        auto& f = line->ConnectorFormat();
        EXPECT_EQ(f.BeginConnectedShape()->Name(), "From");
        // Every line starts at From's bottom connection site and ends at the side the case's type
        // enters its items from.
        EXPECT_EQ(f.BeginConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, kSideBottom));
        joined.insert(f.EndConnectedShape()->Name());
        EXPECT_EQ(f.EndConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, c.entrySide));
    }
    // Each of the three items gets exactly one of the three lines.
    EXPECT_EQ(joined, (std::set<std::string>{items[0]->Name(), items[1]->Name(), items[2]->Name()}));
    // An empty log: no step of the build failed.
    EXPECT_EQ(Log(), "");
}

// Standard items are entered from the top; a left stack, lying left of From, from the right; a
// right stack from the left.
INSTANTIATE_TEST_SUITE_P(Types, BranchLayoutGeometry,
                         ::testing::Values(LayoutCase{BranchType::Standard, 17, true, 0, kSideTop},
                                           LayoutCase{BranchType::LeftHanging, 23, false, 2, kSideRight},
                                           LayoutCase{BranchType::RightHanging, 35, false, 2, kSideLeft}));

// With a single item every type puts it in From's first column, 30, rather than at the first
// columns 17, 23 or 35 that three items get.
TEST_F(BranchLayoutTest, OneItemSitsStraightBelowTheFromSymbolInEveryLayout) {
    for (BranchType type : {BranchType::Standard, BranchType::LeftHanging, BranchType::RightHanging}) {
        auto from = From(30, 37);
        const long startRow = from->BottomRightCell().Row();
        Build(type, {Item("Only")});
        auto items = Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->TopLeftCell().Column(), 30);
        EXPECT_EQ(items[0]->TopLeftCell().Row(), startRow + 4 + V12());
        while (SheetShapes().Count() > 0) SheetShapes().Item(1)->Delete();
    }
}

// A label of only spaces draws no text box and leaves the row where it was.
TEST_F(BranchLayoutTest, ALabelLowersAStandardRowByOneButABlankLabelDoesNot) {
    auto from = From(30, 37);
    const long startRow = from->BottomRightCell().Row();
    Build(BranchType::Standard, {Item("A", "   ")});
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0]->TopLeftCell().Row(), startRow + 4 + V12());
    EXPECT_TRUE(Of(excel::msoTextBox).empty());
    Items()[0]->Delete();

    Build(BranchType::Standard, {Item("A"), Item("B", " Yes ")}, 3);
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    // With spacing 3 and one labelled item, the whole row drops one, startRow + 3 + 1 + V12,
    // measured here on the unlabelled first item.
    EXPECT_EQ(items[0]->TopLeftCell().Row(), startRow + 3 + 1 + V12());
    auto boxes = Of(excel::msoTextBox);
    ASSERT_EQ(boxes.size(), 1u);
    // The label's text is stored without its surrounding spaces.
    EXPECT_EQ(TextOf(*boxes[0]), "Yes");
}

TEST_F(BranchLayoutTest, LabelsSitBesideTheirItemInTheBranchFont) {
    From(30, 37);
    Build(BranchType::Standard, {Item("A", "top")});
    auto item = Items()[0];
    auto box = Of(excel::msoTextBox).at(0);
    // A standard label is centred over its item and sits above it.
    EXPECT_NEAR(box->Left() + box->Width() / 2, item->Left() + item->Width() / 2, 0.01);
    EXPECT_LT(box->Top(), item->Top());
    EXPECT_EQ(box->TextFrame().HorizontalAlignment(), excel::xlHAlignCenter);
    auto& font = box->TextFrame().Characters()->Font();
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_FLOAT_EQ(font.Size(), 7);
    EXPECT_TRUE(font.Italic());
    EXPECT_EQ(font.Color(), 0x123456);
    // xlMove: the box moves with its cells but is not resized by them; it has no outline.
    EXPECT_EQ(box->Placement(), excel::xlMove);
    EXPECT_FALSE(box->Line().Visible());

    while (SheetShapes().Count() > 0) SheetShapes().Item(1)->Delete();
    From(30, 37);
    Build(BranchType::LeftHanging, {Item("A", "right")});
    item = Items()[0];
    box = Of(excel::msoTextBox).at(0);
    // A left-hanging item's label stands right of it, centred on its height, left aligned.
    EXPECT_GT(box->Left(), item->Left() + item->Width() - 1);
    EXPECT_NEAR(box->Top() + box->Height() / 2, item->Top() + item->Height() / 2, 0.01);
    EXPECT_EQ(box->TextFrame().HorizontalAlignment(), excel::xlHAlignLeft);

    while (SheetShapes().Count() > 0) SheetShapes().Item(1)->Delete();
    From(30, 37);
    Build(BranchType::RightHanging, {Item("A", "left")});
    item = Items()[0];
    box = Of(excel::msoTextBox).at(0);
    // A right-hanging item's label stands left of it, right aligned.
    EXPECT_LT(box->Left(), item->Left());
    EXPECT_EQ(box->TextFrame().HorizontalAlignment(), excel::xlHAlignRight);
}

// A label that would lie off the sheet refuses its branch whole, as an item
// does: one past the last column, and one that, kept at column A, would
// cover its item (a right-hanging item in column 2, or a label wider than
// the room left of its item). Nothing stays drawn, the selection and the
// name are unchanged, and nothing is logged; a shorter label fits.
TEST_F(BranchLayoutTest, ALabelPastTheSheetsEdgeRefusesItsBranchWhole) {
    // The host sheet's column count, so the edge cases sit against whatever width the sheet has.
    const long cols = Sheet()->MaxColumns();
    // Wider than an eight-column item, so it overruns where a short "Yes" fits.
    const std::string wide = "A rather long label for this item, longer than it";
    struct Case {
        const char* what;
        BranchType type;
        long first;  // the from-symbol's first column (8 columns wide)
        std::string label;
        BranchRoom room;
    } cases[] = {
        {"right hanging below B10:I11", BranchType::RightHanging, 2, "Yes", BranchRoom::PastFirstColumn},
        {"right hanging, a wide label from column 8", BranchType::RightHanging, 8, wide,
         BranchRoom::PastFirstColumn},
        {"right hanging, a short label from column 8", BranchType::RightHanging, 8, "Yes", BranchRoom::Fits},
        {"standard below XEW10:XFD11", BranchType::Standard, cols - 7, wide, BranchRoom::PastLastColumn},
        {"standard below XEW10:XFD11, short label", BranchType::Standard, cols - 7, "Yes", BranchRoom::Fits},
        {"left hanging, a wide label near the last column", BranchType::LeftHanging, cols - 14, wide,
         BranchRoom::PastLastColumn},
        {"left hanging, a short label near the last column", BranchType::LeftHanging, cols - 14, "Yes",
         BranchRoom::Fits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From over eight columns in rows 10 and 11; B2 is selected first to see whether a refused
        // build moves the selection.
        From(c.first, c.first + 7, 10);
        Sheet()->Range("B2").Select();
        std::string name = "From";
        EXPECT_EQ(Room(c.type, {Item("A", c.label)}, name), c.room);
        if (c.room == BranchRoom::Fits) {
            auto boxes = Of(excel::msoTextBox);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(TextOf(*boxes[0]), c.label);
            // A fitting label lies between the sheet's left edge at 0 and the right edge of its
            // last column, with 0.01 points of slack.
            EXPECT_GE(boxes[0]->Left(), 0);
            EXPECT_LE(static_cast<double>(boxes[0]->Left() + boxes[0]->Width()),
                      Sheet()->Cells(1, cols).Left() + Sheet()->Cells(1, cols).Width() + 0.01);
            // Clear of its item.
            auto item = Items().at(0);
            // Any one of three ways suffices: wholly left of the item, wholly above it, or wholly
            // right of it.
            EXPECT_TRUE(boxes[0]->Left() + boxes[0]->Width() <= item->Left() ||
                        boxes[0]->Top() + boxes[0]->Height() <= item->Top() ||
                        boxes[0]->Left() >= item->Left() + item->Width());
        } else {
            // Refused: the one shape left is From, so the item and label drawn for the check were
            // taken away again.
            EXPECT_EQ(SheetShapes().Count(), 1);
            EXPECT_EQ(name, "From");
            EXPECT_EQ(Selected().Address(), "$B$2");
        }
        EXPECT_EQ(Log(), "");
        Clear();
    }
}

// A label whose place starts left of the sheet is kept at column A, as the
// host keeps it, and judged there: clear of every symbol it is drawn, its
// branch whole; over one the branch is refused. An item in columns A to D
// has no cell four columns left of it: its label ends as far from it as any
// other item's, and is then kept at column A the same way.
TEST_F(BranchLayoutTest, ALabelKeptAtColumnAIsDrawnWhereItClearsTheSymbols) {
    const std::string wide = "A rather long label for this item, longer than it";
    struct Case {
        const char* what;
        BranchType type;
        long first;  // the from-symbol's first column (8 columns wide)
        std::vector<BranchItem> items;
        BranchRoom room;
    } cases[] = {
        {"right hanging in column 5, just left of the sheet", BranchType::RightHanging, 5, {Item("One", "Yes")},
         BranchRoom::Fits},
        {"right hanging in column 4", BranchType::RightHanging, 4, {Item("One", "Yes")}, BranchRoom::Fits},
        {"right hanging in column 3", BranchType::RightHanging, 3, {Item("One", "No")}, BranchRoom::Fits},
        {"right hanging in column 1", BranchType::RightHanging, 1, {Item("One", "No")}, BranchRoom::PastFirstColumn},
        {"a stack from a run's usual columns, the second label wide", BranchType::RightHanging, 3,
         {Item("Ship order", "Paid"), Item("Send reminder", "Customer pays later")}, BranchRoom::Fits},
        {"the same stack, a label wider than the room left of it", BranchType::RightHanging, 3,
         {Item("Ship order", "Paid"), Item("Send reminder", wide)}, BranchRoom::PastFirstColumn},
        {"standard below A10:H11", BranchType::Standard, 1, {Item("One", wide)}, BranchRoom::Fits},
        {"standard from column 2, the first label wide", BranchType::Standard, 2,
         {Item("One", wide), Item("Two", "Yes")}, BranchRoom::Fits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept so each label can also be checked against the from-symbol.
        auto from = From(c.first, c.first + 7, 10);
        Sheet()->Range("B2").Select();
        std::string name = "From";
        // Every case, refused or built, logs nothing.
        EXPECT_EQ(Room(c.type, c.items, name), c.room);
        EXPECT_EQ(Log(), "");
        if (c.room != BranchRoom::Fits) {
            EXPECT_EQ(SheetShapes().Count(), 1);
            EXPECT_EQ(name, "From");
            EXPECT_EQ(Selected().Address(), "$B$2");
            Clear();
            continue;
        }
        auto items = Items();
        ASSERT_EQ(items.size(), c.items.size());
        auto boxes = Of(excel::msoTextBox);
        ASSERT_EQ(boxes.size(), c.items.size());
        // Each fitting case must have at least one label at left 0, so every one of them exercises
        // the keeping at column A.
        bool atColumnA = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            auto& box = *boxes[i];
            auto& item = *items[i];
            EXPECT_EQ(TextOf(box), c.items[i].label);
            EXPECT_GE(box.Left(), 0);
            atColumnA = atColumnA || box.Left() == 0;
            if (c.type == BranchType::Standard) {
                // Above its item, centred over it where the sheet allows.
                EXPECT_LE(box.Top() + box.Height(), item.Top());
                // A standard label pushed to column A cannot be centred, so centring is checked
                // only for one that stays off it.
                if (box.Left() > 0) {
                    EXPECT_NEAR(box.Left() + box.Width() / 2, item.Left() + item.Width() / 2, 0.01);
                }
            } else {
                // Left of its item, on its middle.
                EXPECT_LE(box.Left() + box.Width(), item.Left());
                EXPECT_NEAR(box.Top() + box.Height() / 2, item.Top() + item.Height() / 2, 0.01);
            }
            // Every label is checked against every new symbol, and then From, not just against its
            // own item.
            for (const auto& symbol : Items()) {
                EXPECT_FALSE(LiesOver(BoxOf(box), BoxOf(*symbol))) << TextOf(box) << " over " << TextOf(*symbol);
            }
            EXPECT_FALSE(LiesOver(BoxOf(box), BoxOf(*from))) << TextOf(box);
        }
        EXPECT_TRUE(atColumnA);
        // A built branch always moves the name off From.
        EXPECT_NE(name, "From");
        Clear();
    }
}

// Refused for a label kept at column A over a symbol, a branch tells
// whether a shorter label would do: the narrowest, one character in the label
// font, clear of the symbols there. Beside an item in column A none is; nor
// in column B of the drawing grid, whose 15 points the label's margins
// nearly fill; with wider columns, or further right, a short one is.
TEST_F(BranchLayoutTest, ShorterLabelsFitOnlyWhereOneCharacterWouldClearTheSymbols) {
    const std::string wide = "When the customer pays later";
    struct Case {
        const char* what;
        float columnWidth;  // 0: the drawing grid's
        long first;         // the from-symbol's first column (8 columns wide)
        std::vector<BranchItem> items;
        BranchRoom room;
        bool shorter;
    } cases[] = {
        {"item in column A", 0, 1, {Item("One", "Y")}, BranchRoom::PastFirstColumn, false},
        {"item in column B", 0, 2, {Item("One", wide)}, BranchRoom::PastFirstColumn, false},
        {"item in column B, one character", 0, 2, {Item("One", "i")}, BranchRoom::PastFirstColumn, false},
        {"item in column B of 48-point columns", 8.43f, 2, {Item("One", wide)}, BranchRoom::PastFirstColumn, true},
        {"item in column B of 48-point columns, a short label", 8.43f, 2, {Item("One", "Yes")}, BranchRoom::Fits,
         false},
        {"item in column E", 0, 5, {Item("One", wide)}, BranchRoom::PastFirstColumn, true},
        {"a stack from column 3, the second label wide", 0, 3,
         {Item("Ship order", "Paid"), Item("Send reminder", wide + " or never")}, BranchRoom::PastFirstColumn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0 keeps the grid's width; 8.43 makes each column 48 points, which the assert checks by
        // column B's left edge.
        Sheet()->Cells().SetColumnWidth(c.columnWidth > 0 ? c.columnWidth : MGlobalVariables::GlobalColumnWidth);
        if (c.columnWidth > 0) {
            ASSERT_NEAR(Sheet()->Cells(1, 2).Left(), 48, 0.01);
        }
        From(c.first, c.first + 7, 10);
        std::string name = "From";
        BranchLayout layout(Sheet(), symbols, config);
        // Always right hanging, so the labels go left of their items toward column A.
        EXPECT_EQ(layout.Build(BranchType::RightHanging, c.items, 4, name), c.room);
        // Set only after a refusal at the first column: the fitting short-label case expects
        // false.
        EXPECT_EQ(layout.ShorterLabelsFit(), c.shorter);
        EXPECT_EQ(Log(), "");
        Clear();
    }
    // Puts the grid's column width back after the widened cases.
    Sheet()->Cells().SetColumnWidth(MGlobalVariables::GlobalColumnWidth);
}

// From over 3..10 has centre 6 by the rule that gives 33 for 30..37, so a three-item row or stack
// would start left of column 2 and is lifted to it.
TEST_F(BranchLayoutTest, NeverStartsLeftOfColumnTwo) {
    for (BranchType type : {BranchType::Standard, BranchType::LeftHanging}) {
        From(3, 10);
        Build(type, {Item("A"), Item("B"), Item("C")});
        EXPECT_EQ(Items().at(0)->TopLeftCell().Column(), 2);
        while (SheetShapes().Count() > 0) SheetShapes().Item(1)->Delete();
    }
}

TEST_F(BranchLayoutTest, ALeftStackIsSetOffByItsWidestItem) {
    From(30, 37);
    // A Connector (width 2) last and a Process (width 8) first: the stack
    // keeps clear of the centre column.
    Build(BranchType::LeftHanging, {Item("Wide"), Item("C", "", 73)});
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    // Column 23 is the width-8 start: the Process sets the offset, not the narrower Connector (73)
    // that follows it.
    EXPECT_EQ(items[0]->TopLeftCell().Column(), 23);
    // The widest item still ends left of the centre column 33.
    EXPECT_LT(items[0]->BottomRightCell().Column(), 33);
}

TEST_F(BranchLayoutTest, StandardItemsTakeTheTallestHeightHangingOnesKeepTheirs) {
    From(30, 37);
    // The Decision (63) is four units tall; the standard row stretches the Process to the same
    // height.
    Build(BranchType::Standard, {Item("P"), Item("D", "", 63)});
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0]->Height(), items[1]->Height());
    EXPECT_FLOAT_EQ(items[0]->Height(), 4 * U());

    while (SheetShapes().Count() > 0) SheetShapes().Item(1)->Delete();
    From(30, 37);
    Build(BranchType::RightHanging, {Item("P"), Item("D", "", 63)});
    items = Items();
    ASSERT_EQ(items.size(), 2u);
    // Hanging, the Process keeps its own, smaller height.
    EXPECT_LT(items[0]->Height(), items[1]->Height());
}

TEST_F(BranchLayoutTest, AStandardBranchGoesOnBelowTheFirstItemAsMadeTall) {
    // The first item is two rows high until the Decision makes it four.
    From(30, 37);
    const std::string name = Build(BranchType::Standard, {Item("P"), Item("D", "", 63)});
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    auto& first = *items[0];
    EXPECT_EQ(name, first.Name());
    ASSERT_FLOAT_EQ(first.Height(), 4 * U());
    // The selection goes two rows below the first item's final bottom row, so it is taken after
    // the Decision stretched that item.
    EXPECT_EQ(Selected().Row(), first.BottomRightCell().Row() + 2);
    EXPECT_EQ(Selected().Column(), first.TopLeftCell().Column());
    // Checked in points too: the selected cell starts below the stretched item.
    EXPECT_GT(static_cast<float>(Selected().Top()), first.Top() + first.Height());
}

TEST_F(BranchLayoutTest, PipesBecomeLineBreaksAndDashedItemsGetDashedLines) {
    From(30, 37);
    // The first item is dashed and holds a pipe; the second is plain.
    Build(BranchType::Standard, {Item("Yes|No", "", 61, true), Item("Plain")});
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    // The pipe becomes a line feed in the symbol's text.
    EXPECT_EQ(TextOf(*items[0]), "Yes\nNo");
    auto lines = Connectors();
    ASSERT_EQ(lines.size(), 2u);
    // The connector whose end is attached to the named shape, or a null pointer when none is.
    auto lineTo = [&](const std::string& name) {
        for (auto& l : lines)
            if (l->ConnectorFormat().EndConnectedShape()->Name() == name) return l;
        return std::shared_ptr<Shape>();
    };
    auto dashed = lineTo(items[0]->Name());
    auto solid = lineTo(items[1]->Name());
    ASSERT_TRUE(dashed && solid);
    // The dashed item's flow line differs from the plain one's and is not solid.
    EXPECT_NE(dashed->Line().DashStyle(), solid->Line().DashStyle());
    EXPECT_NE(dashed->Line().DashStyle(), excel::msoLineSolid);
}

TEST_F(BranchLayoutTest, OlderHostsStartOneRowHigher) {
    // A version 11 host; Prepare runs again for its sheet.
    RestartHost("11.0");
    Prepare();
    auto from = From(30, 37);
    Build(BranchType::LeftHanging, {Item("A"), Item("B")});
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    // No version 12 row: four rows below From, and four between stacked items as well.
    EXPECT_EQ(items[0]->TopLeftCell().Row(), from->BottomRightCell().Row() + 4);
    EXPECT_EQ(items[1]->TopLeftCell().Row(), items[0]->BottomRightCell().Row() + 4);
}

TEST_F(BranchLayoutTest, AMissingFromSymbolAddsNothingAndIsLogged) {
    // The sheet is empty, so no shape named "Gone" exists.
    const std::string name = Build(BranchType::Standard, {Item("A")}, 4, "Gone");
    EXPECT_EQ(name, "Gone");
    EXPECT_EQ(SheetShapes().Count(), 0);
    // Logged under the dialog's module and the standard-branch routine.
    EXPECT_TRUE(Logged("frmInsertTree", "AddStandardBranch"));
    // Screen updating is on again after the failure.
    EXPECT_TRUE(app().ScreenUpdating());
}

TEST_F(BranchLayoutTest, AFromSymbolInsideAGroupIsFound) {
    auto from = From(30, 37);
    // A second symbol, so that From can be put into a group.
    auto other = AddSymbol(61, 10, 10, 20, 20, "x");
    other->SetName("Other");
    // From now lies inside a group, so only a search into groups can find it.
    SheetShapes().Range({"From", "Other"})->Group();
    const std::string name = Build(BranchType::RightHanging, {Item("A"), Item("B")});
    auto lines = Connectors();
    ASSERT_EQ(lines.size(), 2u);
    // The lines still start at the grouped From.
    EXPECT_EQ(lines[0]->ConnectorFormat().BeginConnectedShape()->Name(), "From");
    EXPECT_NE(name, "From");
    EXPECT_EQ(Log(), "");
}

// A branch that would run past the sheet's last column or row is refused
// before anything is drawn, whatever its type, on the sheet of either side
// of version 12; one that just fits is built.
TEST_F(BranchLayoutTest, ABranchPastTheSheetsLastColumnOrRowIsRefusedBeforeAnythingIsDrawn) {
    // Both sides of version 12, since the extra row there shifts where the items land.
    for (const char* version : {"11.0", "16.0"}) {
        RestartHost(version);
        Prepare();
        // The host sheet's limits, so the cases sit the same distance from the edges on each
        // version.
        const long rows = Sheet()->MaxRows();
        const long cols = Sheet()->MaxColumns();
        // For the stack that ends in the last row: From's bottom row is rows - 15 - v12, so the
        // items start at rows - 11, rows - 6 and rows - 1, each two rows high, and the third ends
        // in row rows; one row lower it would end past it.
        const long v12 = V12();
        struct Case {
            const char* what;
            BranchType type;
            long first, last, row;  // the from-symbol: columns first..last, rows row..row+1
            std::vector<BranchItem> items;
            BranchRoom room;
        } cases[] = {
            {"standard, third item past the edge", BranchType::Standard, cols - 13, cols - 6, 5,
             {Item("A"), Item("B"), Item("C")}, BranchRoom::PastLastColumn},
            {"standard, two items fit", BranchType::Standard, cols - 13, cols - 6, 5, {Item("A"), Item("B")},
             BranchRoom::Fits},
            {"right hanging beside the edge", BranchType::RightHanging, cols - 9, cols - 2, 5,
             {Item("A"), Item("B")}, BranchRoom::PastLastColumn},
            {"one item under a symbol at the edge", BranchType::LeftHanging, cols - 5, cols - 1, 5, {Item("A")},
             BranchRoom::PastLastColumn},
            {"a left-hanging label past the edge", BranchType::LeftHanging, cols - 9, cols - 2, 5,
             {Item("A", "label")}, BranchRoom::PastLastColumn},
            {"the same item without its label", BranchType::LeftHanging, cols - 9, cols - 2, 5, {Item("A")},
             BranchRoom::Fits},
            {"standard below the last row", BranchType::Standard, 30, 37, rows - 5, {Item("A"), Item("B")},
             BranchRoom::PastLastRow},
            {"a stack ending in the last row", BranchType::RightHanging, 30, 37, rows - 16 - v12,
             {Item("A"), Item("B"), Item("C")}, BranchRoom::Fits},
            {"the same stack a row lower", BranchType::RightHanging, 30, 37, rows - 15 - v12,
             {Item("A"), Item("B"), Item("C")}, BranchRoom::PastLastRow},
        };
        for (const Case& c : cases) {
            // From over the case's columns in rows row..row+1, with B2 selected to see whether a
            // refusal moves it.
            From(c.first, c.last, c.row);
            Sheet()->Range("B2").Select();
            std::string name = "From";
            EXPECT_EQ(Room(c.type, c.items, name), c.room) << version << ": " << c.what;
            if (c.room == BranchRoom::Fits) {
                EXPECT_EQ(Items().size(), c.items.size()) << version << ": " << c.what;
                EXPECT_NE(name, "From") << version << ": " << c.what;
            } else {
                // Refused: From alone stays on the sheet.
                EXPECT_EQ(SheetShapes().Count(), 1) << version << ": " << c.what;
                EXPECT_EQ(name, "From") << version << ": " << c.what;
                EXPECT_EQ(Selected().Address(), "$B$2") << version << ": " << c.what;
            }
            // Whatever the case, no new symbol may end past the last row or the right edge of the
            // last column.
            for (const auto& item : Items()) {
                EXPECT_LE(item->BottomRightCell().Row(), rows) << c.what;
                EXPECT_LE(static_cast<double>(item->Left() + item->Width()),
                          Sheet()->Cells(1, cols).Left() + Sheet()->Cells(1, cols).Width() + 0.01)
                    << c.what;
            }
            // Empties the sheet so each case starts with From alone.
            Clear();
        }
        // No cell below the last item of a stack ending in the last row: the
        // selection stays, and nothing goes wrong.
        EXPECT_EQ(Log(), "") << version;
    }
}

// Texts that wrap make items taller than the symbol list says: the stack
// that fitted at listed heights runs past the last row while it is drawn,
// and everything drawn for it, items, flow lines and labels, goes again.
TEST_F(BranchLayoutTest, ItemsThatGrowPastTheLastRowWhileDrawnAreTakenAwayAgain) {
    const long rows = Sheet()->MaxRows();
    const std::string wordy = "A step with a text long enough to wrap over several lines of its symbol";
    for (BranchType type : {BranchType::LeftHanging, BranchType::RightHanging, BranchType::Standard}) {
        // At listed heights the last item ends in the last row.
        const long row = type == BranchType::Standard ? rows - 7 - V12() : rows - 16 - V12();
        From(30, 37, row);
        const long before = SheetShapes().Count();
        std::string name = "From";
        // Three texts that wrap taller than their listed height, each with a label.
        EXPECT_EQ(Room(type, {Item(wordy, "one"), Item(wordy, "two"), Item(wordy, "three")}, name),
                  BranchRoom::PastLastRow);
        // Refused while drawing: the shape count is back to what it was before the build.
        EXPECT_EQ(SheetShapes().Count(), before);
        EXPECT_TRUE(Connectors().empty());
        EXPECT_TRUE(Of(excel::msoTextBox).empty());
        EXPECT_EQ(name, "From");
        EXPECT_EQ(Log(), "");
        // Short texts keep their listed height and fit.
        EXPECT_EQ(Room(type, {Item("A", "one"), Item("B", "two"), Item("C", "three")}, name), BranchRoom::Fits);
        EXPECT_EQ(Items().size(), 3u);
        Clear();
    }
}

// An empty list draws nothing and leaves the name as it was.
TEST_F(BranchLayoutTest, NoItemsAddNothing) {
    From(30, 37);
    EXPECT_EQ(Build(BranchType::Standard, {}), "From");
    EXPECT_EQ(SheetShapes().Count(), 1);
}

}  // namespace
}  // namespace quillfen
