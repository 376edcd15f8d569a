/*
 * Table-driven checks of the wizard layout functions; each case is compared whole and named in the
 * failure message. Spreading, the column table, re-spacing, row stacking, angles and side choice
 * are tested apart, with no sheet involved.
 */
#include "wizard/WizardLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace quillfen {
namespace {

using WizardLayout::Target;

// Copies the input so the const case data stays as given, then spreads the copy and returns it for
// a single EXPECT_EQ.
std::vector<Target> Spread(std::vector<Target> targets, std::int32_t maxWidth) {
    WizardLayout::SpreadTargets(targets, maxWidth);
    return targets;
}

TEST(WizardLayoutTest, ColumnsSpreadByTheWidestSymbolAndTheChartStartsAtRowAndColumnThree) {
    struct Case {
        const char* what;
        std::vector<Target> in;
        std::int32_t maxWidth;
        std::vector<Target> out;
    };
    // maxWidth 10 makes the gap 14: columns 1 and 2 spread to 1 and 15, then shift right by 2 to 3
    // and 17. In the last case gap 12 gives columns 2 and 14, shifted by 1, and the minimum row 1
    // moves every row down by 2.
    const Case cases[] = {
        {"neighbouring columns", {{1, 3}, {2, 3}}, 10, {{3, 3}, {17, 3}}},
        {"later columns pushed along", {{5, 3}, {8, 3}, {30, 3}}, 10, {{5, 3}, {19, 3}, {41, 3}}},
        {"far enough apart", {{5, 3}, {30, 4}}, 10, {{5, 3}, {30, 4}}},
        {"one column goes to column 3", {{5, 2}, {5, 3}, {5, 6}}, 10, {{3, 3}, {3, 4}, {3, 7}}},
        {"one column typed from row 1", {{2, 1}, {2, 2}}, 10, {{3, 3}, {3, 4}}},
        {"a single entry stays, even in A1", {{1, 1}}, 10, {{1, 1}}},
        {"no active symbols: 4 apart", {{3, 3}, {4, 3}}, 0, {{3, 3}, {7, 3}}},
        {"exactly the gap stays", {{3, 5}, {17, 5}, {20, 9}}, 10, {{3, 5}, {17, 5}, {31, 9}}},
        {"columns read left to right, entries down each", {{2, 2}, {2, 9}, {4, 1}}, 8, {{3, 4}, {3, 11}, {15, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Spread(c.in, c.maxWidth), c.out) << c.what;
}

TEST(WizardLayoutTest, ColumnTableAnswersUnknownColumnsUnchanged) {
    WizardLayout::ColumnTable table;
    table.AddColumnToArray(4);
    // The repeated 4 is dropped, so the table holds 4, then 6.
    table.AddColumnToArray(4);
    table.AddColumnToArray(6);
    EXPECT_EQ(table.GetNewTargetColumn(4), 0);  // not yet spread
    table.SpreadColumnArray(5);
    EXPECT_EQ(table.GetNewTargetColumn(4), 4);
    // With gap 5, column 6 is only 2 past 4 and so 3 short; it moves to 9.
    EXPECT_EQ(table.GetNewTargetColumn(6), 9);
    EXPECT_EQ(table.GetNewTargetColumn(7), 7);
}

TEST(WizardLayoutTest, ReSpacingCentresTheFirstSymbolOfEveryLaterColumn) {
    // map::at throws for an id not listed, so the cases use only these five ids.
    const std::map<std::int16_t, std::int32_t> widths = {{61, 10}, {63, 8}, {69, 6}, {70, 7}, {71, 5}};
    auto widthOf = [&](std::int16_t id) { return widths.at(id); };
    struct Case {
        const char* what;
        std::vector<WizardLayout::ReSpaceEntry> in;
        std::vector<std::int32_t> columns;
        bool moved;
    };
    // Three columns: 17 follows 3 with width 8, so the shift is Round(1) = 1 and entries 3 to 6
    // move to 18 and 32. Then 32 follows 18 with width 6, a shift of 2, giving 34. The first
    // column never shifts, which is why the narrow-first-column case stays.
    const Case cases[] = {
        {"three columns",
         {{61, 3}, {61, 3}, {63, 17}, {63, 17}, {61, 17}, {69, 31}},
         {3, 3, 18, 18, 18, 34},
         true},
        {"width 7 shifts by 2", {{61, 3}, {70, 17}}, {3, 19}, true},
        {"width 5 shifts by 2, halves to even", {{61, 3}, {71, 17}}, {3, 19}, true},
        {"a narrow first column stays", {{69, 3}, {69, 3}, {61, 17}}, {3, 3, 17}, false},
        {"widest symbols stay", {{61, 3}, {61, 17}}, {3, 17}, false},
    };
    for (const Case& c : cases) {
        auto entries = c.in;
        EXPECT_EQ(WizardLayout::ReSpaceColumns(entries, 10, widthOf), c.moved) << c.what;
        std::vector<std::int32_t> columns;
        for (const auto& e : entries) columns.push_back(e.column);
        EXPECT_EQ(columns, c.columns) << c.what;
    }
}

TEST(WizardLayoutTest, StackedSymbolsLeaveTwoOrThreeRowsAndNeverMoveUp) {
    struct Case {
        const char* what;
        double heightInUnits;
        bool decision;
        std::int32_t version;
        std::int32_t row;
        std::int32_t next;
    };
    // Each expected value is 3 + Round(height in rows) + 2, plus one for a Decision or version 12,
    // and at least the given row. Example: 3.5 rows rounds to 4 and gives 9.
    const Case cases[] = {
        {"two free rows before 12", 2, false, 11, 3, 7},
        {"three from 12 on", 2, false, 12, 3, 8},
        {"three below a Decision", 2, true, 11, 3, 8},
        {"only one extra row", 2, true, 16, 3, 8},
        {"own row further down", 2, false, 16, 20, 20},
        {"equal rows", 2, false, 11, 7, 7},
        {"height 2.5 rows rounds to 2", 2.5, false, 11, 3, 7},
        {"height 3.5 rows rounds to 4", 3.5, false, 11, 3, 9},
    };
    const double unit = 15;
    for (const Case& c : cases)
        EXPECT_EQ(WizardLayout::NextRow(3, c.heightInUnits * unit, unit, c.decision, c.version, c.row), c.next)
            << c.what;
}

TEST(WizardLayoutTest, AngleIsCountedFromTheRightWithUpPositive) {
    struct Case {
        double dx, dy;
        std::int32_t angle;
    };
    // Equal centres take the vertical branch and give 90; dx 30, dy 10 gives atan(1/3), about
    // 18.43, rounded to 18.
    const Case cases[] = {{10, 0, 0},     {10, 10, 45},   {0, 10, 90},    {-10, 10, 135}, {-10, 0, 180},
                          {-10, -10, 225}, {0, -10, 270}, {10, -10, 315}, {0, 0, 90},     {30, 10, 18}};
    const WizardLayout::Box first{100, 100, 40, 20};
    for (const Case& c : cases) {
        // The second box is larger, so only the centres decide.
        const WizardLayout::Box second{first.left + c.dx - 10, first.top - c.dy - 5, 60, 30};
        EXPECT_EQ(WizardLayout::AngleBetween(first, second), c.angle) << c.dx << "," << c.dy;
    }
}

TEST(WizardLayoutTest, SidesFollowAlignmentTheFreeWayAndTheAngle) {
    using WizardLayout::LineSides;
    struct Case {
        bool aligned, adjacent;
        std::int32_t direction, angle;
        LineSides sides;
    };
    // Aligned cases depend only on direction: 0 or 2 give sides 1 and 1, other directions give 0
    // and 0. Unaligned cases depend only on angle: 91 and 269 fall in the left range but 90 and
    // 270 do not, and adjacent is then ignored.
    const Case cases[] = {
        {true, true, 2, 270, {true, 0, 0}},     {true, false, 2, 270, {false, 1, 1}},
        {true, false, 0, 90, {false, 1, 1}},    {true, false, 1, 0, {false, 0, 0}},
        {true, false, 3, 180, {false, 0, 0}},   {false, false, 2, 91, {false, 3, 1}},
        {false, true, 0, 269, {false, 3, 1}},   {false, false, 1, 90, {false, 1, 3}},
        {false, false, 1, 270, {false, 1, 3}},  {false, false, 1, 0, {false, 1, 3}},
        {false, false, 2, 315, {false, 1, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WizardLayout::ChooseSides(c.aligned, c.adjacent, c.direction, c.angle), c.sides)
            << c.aligned << c.adjacent << " " << c.direction << " " << c.angle;
}

}  // namespace
}  // namespace quillfen
