#include "standin/Worksheet.h"

#include <gmock/gmock.h>

#include <map>
#include <string>

#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheets.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/SystemInfo.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using excel::Range;

using testing::ErrorOf;

class WorksheetTest : public testing::StandinTest {
protected:
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    excel::FindOptions Opts(excel::XlSearchOrder order = excel::xlByRows,
                            excel::XlSearchDirection dir = excel::xlNext, excel::XlLookAt at = excel::xlPart,
                            bool matchCase = false) {
        // The brace order is look-in, look-at, order, direction, match-case; the look-in is always
        // xlFormulas here.
        return {excel::xlFormulas, at, order, dir, matchCase};
    }
};

TEST_F(WorksheetTest, SheetSizeFollowsTheVersion) {
    // Each case pairs a cell on the sheet's last row or column with one a row or column past it,
    // so both edges of the limits are checked.
    struct {
        const char* version;
        long rows, columns;
        const char* lastCell;
        const char* offSheet;
    } cases[] = {{"16.0", 1048576, 16384, "XFD1048576", "XFE1"}, {"12.0", 1048576, 16384, "XFD1", "A1048577"},
                 {"11.0", 65536, 256, "IV65536", "IW1"},       {"9.0", 65536, 256, "A65536", "A65537"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Restarting under another version rebuilds the host, so the sheet read on the next line
        // is the new host's.
        RestartHost(c.version);
        EXPECT_EQ(Sheet().MaxRows(), c.rows);
        EXPECT_EQ(Sheet().MaxColumns(), c.columns);
        EXPECT_EQ(Sheet().Range(c.lastCell).Address(false, false), c.lastCell);
        EXPECT_EQ(ErrorOf([&] { Sheet().Range(c.offSheet); }), 1004);
        // One past MaxRows, and column zero, are refused through Cells as well as through an
        // address.
        EXPECT_EQ(ErrorOf([&] { Sheet().Cells(c.rows + 1, 1); }), 1004);
        EXPECT_EQ(ErrorOf([&] { Sheet().Cells(1, 0); }), 1004);
    }
}

TEST_F(WorksheetTest, Addresses) {
    struct {
        const char* in;
        const char* absolute;
        const char* relative;
    } cases[] = {{"C3", "$C$3", "C3"},         {"$C$12", "$C$12", "C12"},  {"b2:d4", "$B$2:$D$4", "B2:D4"},
                 {"D4:B2", "$B$2:$D$4", "B2:D4"}, {"3:3", "$3:$3", "3:3"},   {"A:C", "$A:$C", "A:C"},
                 {"AA10", "$AA$10", "AA10"}};
    for (const auto& c : cases) {
        Range r = Sheet().Range(c.in);
        EXPECT_EQ(r.Address(), c.absolute) << c.in;
        EXPECT_EQ(r.AddressLocal(false, false), c.relative) << c.in;
    }
    // Rejected: empty text, row zero, a word, a dangling colon, row before column, a lone column
    // or row, a lone dollar, a cell joined to a row number, and a four-letter column beyond the
    // last three-letter one.
    for (const char* bad : {"", "C0", "hello", "A1:", "1A", "A", "3", "$", "A1:3", "ABCD1"})
        EXPECT_EQ(ErrorOf([&] { Sheet().Range(bad); }), 1004) << bad;
    EXPECT_EQ(Sheet().Cells().Address(), "$1:$1048576");
    // 26 one-letter and 676 two-letter columns make 702, so column 703 is the first three-letter
    // one, AAA.
    EXPECT_EQ(Range::ColumnLetters(703), "AAA");
}

TEST_F(WorksheetTest, NothingRaises) {
    // A default Range refers to nothing; it tests false and reading it raises "object not set".
    Range none;
    EXPECT_FALSE(none);
    EXPECT_EQ(ErrorOf([&] { none.Value(); }), vberr::kObjectNotSet);
}

TEST_F(WorksheetTest, ColumnWidthsMapToPixelsAndSnap) {
    struct {
        double set;
        double points;
        double readBack;
    } cases[] = {{8.43, 48, 8.43}, {1.71, 12.75, 1.71}, {2.14, 15, 2.14}, {1.67, 12.75, 1.71},
                 {0.5, 4.5, 0.5},  {0, 0, 0},           {10, 56.25, 10},  {255, 1342.5, 255}};
    for (const auto& c : cases) {
        Range col = Sheet().Columns(2);
        col.SetColumnWidth(c.set);
        EXPECT_DOUBLE_EQ(col.Width(), c.points) << c.set;
        EXPECT_DOUBLE_EQ(col.ColumnWidth(), c.readBack) << c.set;
    }
    // 255 characters is the widest accepted; 256 and any negative width raise 1004.
    EXPECT_EQ(ErrorOf([&] { Sheet().Columns(1).SetColumnWidth(256); }), 1004);
    EXPECT_EQ(ErrorOf([&] { Sheet().Columns(1).SetColumnWidth(-1); }), 1004);
}

TEST_F(WorksheetTest, RowHeightsByVersionAndSnapping) {
    EXPECT_DOUBLE_EQ(Sheet().Rows(1).RowHeight(), 15);
    EXPECT_DOUBLE_EQ(Sheet().StandardHeight(), 15);
    Sheet().Rows(2).SetRowHeight(13.4);
    // 13.4 is snapped to 13.5, the nearest multiple of 0.75 points (18 pixels).
    EXPECT_DOUBLE_EQ(Sheet().Rows(2).RowHeight(), 13.5);
    // Rows 1 and 2 now differ, so their height is Null and reading it raises 94.
    EXPECT_EQ(ErrorOf([&] { Sheet().Range("1:2").RowHeight(); }), 94);  // mixed: Null
    EXPECT_EQ(ErrorOf([&] { Sheet().Rows(3).SetRowHeight(410); }), 1004);
    RestartHost("11.0");
    // The older host's default row is 12.75 points, going with its Arial 10 standard font.
    EXPECT_DOUBLE_EQ(Sheet().Rows(1).RowHeight(), 12.75);
    EXPECT_EQ(app().StandardFont(), "Arial");
    EXPECT_EQ(app().StandardFontSize(), 10);
}

TEST_F(WorksheetTest, GeometryIsSummedWithoutWalkingTheSheet) {
    // 2.14 characters is 15 points, so every column is 15 wide; every row is 15 high except row 3
    // at 30.
    Sheet().Cells().SetColumnWidth(2.14);
    Sheet().Cells().SetRowHeight(15);
    Sheet().Rows(3).SetRowHeight(30);
    Range c = Sheet().Cells(5, 5);
    EXPECT_DOUBLE_EQ(c.Left(), 60);
    // Column E's left is 4 x 15 = 60; row 5's top is 15 + 15 + 30 + 15 = 75, the one taller row
    // adding 15.
    EXPECT_DOUBLE_EQ(c.Top(), 75);
    EXPECT_DOUBLE_EQ(Sheet().Range("B2:D4").Width(), 45);
    EXPECT_DOUBLE_EQ(Sheet().Range("B2:D4").Height(), 60);
    // The last row's top is 1048575 x 15 plus the 15 extra from row 3, got from the running sums
    // rather than by walking a million rows.
    EXPECT_DOUBLE_EQ(Sheet().Cells(1048576, 16384).Top(), 1048575 * 15.0 + 15);
    // A point on a border belongs to the cell after it.
    EXPECT_EQ(Sheet().ColumnAt(60), 5);
    EXPECT_EQ(Sheet().ColumnAt(59.99), 4);
    // Rows 1 to 3 end at 60 points, so 60 itself belongs to row 4 and 59.99 to row 3; a point past
    // the sheet gives the last row.
    EXPECT_EQ(Sheet().RowAt(60), 4);
    EXPECT_EQ(Sheet().RowAt(59.99), 3);
    EXPECT_EQ(Sheet().RowAt(1e12), 1048576);
    EXPECT_DOUBLE_EQ(Sheet().Cells().ColumnWidth(), 2.14);
}

TEST_F(WorksheetTest, ValuesAreReadAsTheHostReadsTypedText) {
    struct {
        const char* typed;
        excel::CellValue value;
        const char* text;
    } cases[] = {{"12", 12.0, "12"},
                 {" 7 ", 7.0, "7"},
                 {"1.5", 1.5, "1.5"},
                 {"-2e3", -2000.0, "-2000"},
                 {"1,000", 1000.0, "1000"},
                 {"12%", 0.12, "0.12"},
                 {"'12", std::string("12"), "12"},
                 {"TRUE", true, "TRUE"},
                 {"false", false, "FALSE"},
                 {"12abc", std::string("12abc"), "12abc"},
                 {"&H10", std::string("&H10"), "&H10"},
                 {"3/4", std::string("3/4"), "3/4"},
                 {"", excel::CellValue(), ""}};
    for (const auto& c : cases) {
        Range a1 = Sheet().Range("A1");
        a1.SetValue(c.typed);
        EXPECT_EQ(a1.Value(), c.value) << c.typed;
        EXPECT_EQ(a1.Text(), c.text) << c.typed;
    }
    // Under this locale a comma is read as the decimal point, and the number is shown with it
    // again.
    host().System().SetLocale({',', '.', '.', ':'});
    Sheet().Range("A2").SetValue("1,5");
    EXPECT_EQ(Sheet().Range("A2").Value(), excel::CellValue(1.5));
    EXPECT_EQ(Sheet().Range("A2").Text(), "1,5");
    Sheet().Range("B1:C2").SetValue(excel::CellValue(4.0));
    // A1 was left empty by the last case, so the count is A2 plus the four cells of B1:C2.
    EXPECT_EQ(app().CountA(Sheet().Range("A1:C2")), 5);
}

TEST_F(WorksheetTest, FillsAreLayersWhereTheLaterWriteWins) {
    auto& s = Sheet();
    // The whole sheet starts with an explicit "no fill" layer, beneath the row and column written
    // next.
    s.Cells().Interior().SetColorIndex(excel::xlNone);
    s.Rows(3).Interior().SetColorIndex(15);
    s.Columns(2).Interior().SetColor(0x0000FF);
    EXPECT_EQ(s.Cells(3, 2).Interior().Color(), 0x0000FF);  // column written last
    // Colour index 15 reads back as the colour 0xC0C0C0, and a cell under "no fill" reads as index
    // xlNone and colour white.
    EXPECT_EQ(s.Cells(3, 5).Interior().Color(), 0xC0C0C0);
    EXPECT_EQ(s.Cells(3, 5).Interior().ColorIndex(), 15);
    EXPECT_EQ(s.Cells(4, 5).Interior().ColorIndex(), excel::xlNone);
    EXPECT_EQ(s.Cells(4, 5).Interior().Color(), 0xFFFFFF);
    s.Cells(3, 2).Interior().SetColor(0x00FF00);
    EXPECT_EQ(s.Cells(3, 2).Interior().Color(), 0x00FF00);
    s.Rows(3).Interior().SetColorIndex(6);
    // Writing row 3 after the cell puts the row layer on top, hiding the cell's own green.
    EXPECT_EQ(s.Cells(3, 2).Interior().ColorIndex(), 6);  // the row now covers the cell
    EXPECT_EQ(s.Range("A3:C3").Interior().ColorIndex(), 6);
    EXPECT_EQ(s.Range("A2:C3").Interior().ColorIndex(), std::nullopt);  // mixed
    // Column 2 is no longer one colour, since row 3 crosses it with index 6.
    EXPECT_EQ(s.Columns(2).Interior().Color(), std::nullopt);
    EXPECT_EQ(s.Range("D5:F9").Interior().ColorIndex(), excel::xlNone);
    EXPECT_GE(s.FillLayers().size(), 3u);
    s.Cells().Interior().SetColorIndex(excel::xlNone);  // a whole-sheet write collapses the layers
    EXPECT_EQ(s.FillLayers().size(), 1u);
    EXPECT_EQ(s.Cells().Interior().ColorIndex(), excel::xlNone);
    // Index 57 is refused with 1004.
    EXPECT_EQ(ErrorOf([&] { s.Cells(1, 1).Interior().SetColorIndex(57); }), 1004);
}

TEST_F(WorksheetTest, BoldIsKeptByBlocksAndMixedBlocksAnswerNull) {
    auto& s = Sheet();
    EXPECT_EQ(s.Range("A1").Font().Bold(), false);
    EXPECT_EQ(s.Cells().Font().Bold(), false);
    s.Range("B2:D4").Font().SetBold(true);
    EXPECT_EQ(s.Range("C3").Font().Bold(), true);
    EXPECT_EQ(s.Range("B2:D4").Font().Bold(), true);
    EXPECT_EQ(s.Range("E5").Font().Bold(), false);
    // Each of these areas covers bold and plain cells, so Bold answers Null.
    EXPECT_EQ(s.Range("A1:B2").Font().Bold(), std::nullopt);
    EXPECT_EQ(s.Range("D4:E5").Font().Bold(), std::nullopt);
    s.Range("C3").Font().SetBold(false);  // a hole in the block
    EXPECT_EQ(s.Range("B2:D4").Font().Bold(), std::nullopt);
    EXPECT_EQ(s.Range("B2:D2").Font().Bold(), true);
    // Whole columns are answered without walking their cells.
    s.Columns(3).Font().SetBold(true);
    EXPECT_EQ(s.Columns(3).Font().Bold(), true);
    // The column written after the C3 hole covers it, so the whole block reads as bold again.
    EXPECT_EQ(s.Range("B2:D4").Font().Bold(), true);
    // A whole-column write reaches the sheet's last row.
    EXPECT_EQ(s.Range("C1048576").Font().Bold(), true);
    EXPECT_EQ(s.Range("B1:C1").Font().Bold(), std::nullopt);
    // Bold is a format: Clear takes it, ClearContents does not.
    s.Range("F6").SetValue("x");
    s.Range("F6").Font().SetBold(true);
    s.Range("F6").ClearContents();
    EXPECT_EQ(s.Range("F6").Font().Bold(), true);
    s.Range("F6").Clear();
    EXPECT_EQ(s.Range("F6").Font().Bold(), false);
    // Sets up a failure with error 1004 for setting Range.Font.Bold; the refused write must leave
    // G7 plain.
    host().Fail("Range.Font.Bold", 1004, "Unable to set the Bold property of the Font class", 1);
    EXPECT_EQ(ErrorOf([&] { s.Range("G7").Font().SetBold(true); }), 1004);
    EXPECT_EQ(s.Range("G7").Font().Bold(), false);
}

// Italic is kept as bold is, and apart from it: setting one leaves the other.
TEST_F(WorksheetTest, ItalicIsKeptByBlocksApartFromBold) {
    auto& s = Sheet();
    EXPECT_EQ(s.Cells().Font().Italic(), false);
    s.Range("B2:D4").Font().SetItalic(true);
    s.Range("C3:E5").Font().SetBold(true);
    EXPECT_EQ(s.Range("B2:D4").Font().Italic(), true);
    // Bold on C3:E5 covers only part of B2:D4, so Bold there is Null while Italic is uniform.
    EXPECT_EQ(s.Range("B2:D4").Font().Bold(), std::nullopt);
    EXPECT_EQ(s.Range("E5").Font().Italic(), false);
    EXPECT_EQ(s.Range("E5").Font().Bold(), true);
    EXPECT_EQ(s.Range("C3:E5").Font().Italic(), std::nullopt);
    s.Range("C3").Font().SetItalic(false);
    EXPECT_EQ(s.Range("C3").Font().Italic(), false);
    EXPECT_EQ(s.Range("C3").Font().Bold(), true);
    EXPECT_EQ(s.Range("B2").Font().Italic(), true);
    // An italic empty cell is used, as a bold one is.
    s.Range("H9").Font().SetItalic(true);
    // The used range runs from B2, the first italic cell, to the empty italic cell H9.
    EXPECT_EQ(s.UsedRange().Address(), "$B$2:$H$9");
    // A format: Clear takes it, ClearContents does not.
    s.Range("B2").ClearContents();
    EXPECT_EQ(s.Range("B2").Font().Italic(), true);
    // Clear over B2:H9 takes bold as well as italic, since the bold block C3:E5 lies inside it.
    s.Range("B2:H9").Clear();
    EXPECT_EQ(s.Range("A1:H9").Font().Italic(), false);
    EXPECT_EQ(s.Range("A1:H9").Font().Bold(), false);
    host().Fail("Range.Font.Italic", 1004, "Unable to set the Italic property of the Font class", 1);
    EXPECT_EQ(ErrorOf([&] { s.Range("G7").Font().SetItalic(true); }), 1004);
    EXPECT_EQ(s.Range("G7").Font().Italic(), false);
}

TEST_F(WorksheetTest, UsedRangeCountsFormattedEmptyCells) {
    // An empty sheet's used range is A1 alone.
    EXPECT_EQ(Sheet().UsedRange().Address(), "$A$1");
    Sheet().Range("C3").SetValue("x");
    EXPECT_EQ(Sheet().UsedRange().Address(), "$C$3");
    Sheet().Range("E7").Interior().SetColorIndex(15);
    // A fill on an empty cell widens the used range to take it in.
    EXPECT_EQ(Sheet().UsedRange().Address(), "$C$3:$E$7");
    Sheet().Range("E7").ClearContents();
    EXPECT_EQ(Sheet().UsedRange().Address(), "$C$3:$E$7");
    Sheet().Range("C3:E7").Clear();
    EXPECT_EQ(Sheet().UsedRange().Address(), "$C$3:$E$7");  // still formatted (no fill is a format too)
    Sheet().Range("G9").Font().SetBold(true);
    EXPECT_EQ(Sheet().UsedRange().Address(), "$C$3:$G$9");
}

TEST_F(WorksheetTest, FindWrapsAroundWithItsOptions) {
    auto& s = Sheet();
    // By rows the values lie in the order A1, C5, B9; by columns A1, B9, C5.
    s.Range("A1").SetValue("Start here");
    s.Range("C5").SetValue("middle");
    s.Range("B9").SetValue("END");
    Range all = s.Cells();
    EXPECT_EQ(all.Find("*", s.Range("C5"), Opts()).Address(), "$B$9");
    EXPECT_EQ(all.Find("*", s.Range("B9"), Opts()).Address(), "$A$1");  // wraps
    EXPECT_EQ(all.Find("*", s.Range("A1"), Opts(excel::xlByRows, excel::xlPrevious)).Address(), "$B$9");
    // Going back from A1 wraps to the end of the search order: B9 by rows, C5 by columns.
    EXPECT_EQ(all.Find("*", s.Range("A1"), Opts(excel::xlByColumns, excel::xlPrevious)).Address(), "$C$5");
    // With no After cell the search starts after the area's first cell, so A1 itself comes last.
    EXPECT_EQ(all.Find("*", Range(), Opts()).Address(), "$C$5");  // after the first cell
    EXPECT_EQ(all.Find("end", Range(), Opts(excel::xlByRows, excel::xlNext, excel::xlWhole)).Address(), "$B$9");
    // The whole-cell match "end" finds END only while case is ignored.
    EXPECT_FALSE(all.Find("end", Range(), Opts(excel::xlByRows, excel::xlNext, excel::xlWhole, true)));
    EXPECT_EQ(all.Find("idd", Range(), Opts()).Address(), "$C$5");
    EXPECT_FALSE(all.Find("idd", Range(), Opts(excel::xlByRows, excel::xlNext, excel::xlWhole)));
    // ? stands for one character and * for any run, so s?art* matches the whole of "Start here".
    EXPECT_EQ(all.Find("s?art*", Range(), Opts(excel::xlByRows, excel::xlNext, excel::xlWhole)).Address(), "$A$1");
    EXPECT_FALSE(s.Range("A2:C4").Find("*", Range(), Opts()));
    // Default-constructed options are refused, as is an After cell outside the area searched.
    EXPECT_EQ(ErrorOf([&] { all.Find("*", Range(), excel::FindOptions{}); }), 1004);
    EXPECT_EQ(ErrorOf([&] { s.Range("A1:B2").Find("*", s.Range("C5"), Opts()); }), 1004);
}

TEST_F(WorksheetTest, FindWalksABlockInSearchOrderPastCellsOutsideIt) {
    auto& s = Sheet();
    // Inside B2:D5, and around it (left, right, above and below).
    for (const char* cell : {"C2", "B3", "D3", "C4", "B5", "A3", "E4", "C1", "C6"}) s.Range(cell).SetValue(cell);
    s.Range("D5").SetValue("gone");
    s.Range("D5").ClearContents();
    const Range block = s.Range("B2:D5");
    struct {
        excel::XlSearchOrder order;
        excel::XlSearchDirection direction;
        const char* walk;  // from the block's first cell, round to it again
    } cases[] = {
        {excel::xlByRows, excel::xlNext, "C2 B3 D3 C4 B5 C2"},
        {excel::xlByRows, excel::xlPrevious, "B5 C4 D3 B3 C2 B5"},
        {excel::xlByColumns, excel::xlNext, "B3 B5 C2 C4 D3 B3"},
        {excel::xlByColumns, excel::xlPrevious, "D3 C4 C2 B5 B3 D3"},
    };
    for (const auto& c : cases) {
        std::string walk;
        // Each walk starts at the block's first cell B2 and feeds every result back as the next
        // After, so the sixth step shows the wrap to the first match.
        Range at = block.Cells(1, 1);
        for (int i = 0; i < 6; ++i) {
            at = block.Find("*", at, Opts(c.order, c.direction));
            ASSERT_TRUE(at);
            walk += (walk.empty() ? "" : " ") + at.Address(false, false);
        }
        EXPECT_EQ(walk, c.walk) << c.order << " " << c.direction;
    }
    // A match only at the start itself is found by coming round to it.
    EXPECT_EQ(block.Find("C4", s.Range("C4"), Opts(excel::xlByColumns)).Address(false, false), "C4");
    EXPECT_EQ(block.Find("C4", s.Range("C4"), Opts(excel::xlByRows, excel::xlPrevious)).Address(false, false), "C4");
}

// Clearing and counting take the cells of their area and no others: inside,
// on its edges, and around it.
TEST_F(WorksheetTest, ClearingAndCountingTakeTheCellsOfTheirAreaOnly) {
    // The five-by-five block holds 25 values; the area's share is what CountValues must report,
    // and the left text only labels failures.
    struct {
        const char* area;
        long inside;  // of the 5 x 5 block B2:F6
        const char* left;  // the cells of the block still holding a value
    } cases[] = {
        {"D4", 1, "B2:F6 but D4"},
        {"C3:E5", 9, "the ring around C3:E5"},
        {"A1:B6", 5, "C2:F6"},
        {"F2:G9", 5, "B2:E6"},
        {"3:4", 10, "rows 2, 5, 6"},
        {"C:C", 5, "columns B, D to F"},
        {"H1:K20", 0, "all"},
    };
    for (const auto& c : cases) {
        auto& s = Sheet();
        // Each case starts from a cleared sheet, so earlier clears do not carry over.
        s.Cells().ClearContents();
        s.Range("B2:F6").SetValue("x");
        s.Range("A8").SetValue("outside");
        const excel::CellArea area = s.Range(c.area).Area();
        // Whole rows 3:4 take 2 x 5 = 10 cells of the block, column C takes 5, and H1:K20 misses
        // it.
        EXPECT_EQ(s.CountValues(area), c.inside) << c.area;
        s.Range(c.area).ClearContents();
        EXPECT_EQ(s.CountValues(area), 0) << c.area;
        // Every cell of A1:H9 is checked: a value stays only inside the block and outside the
        // cleared area, or at A8.
        for (long r = 1; r <= 9; ++r)
            for (long col = 1; col <= 8; ++col) {
                const bool inBlock = r >= 2 && r <= 6 && col >= 2 && col <= 6;
                const bool inArea = r >= area.top && r <= area.bottom && col >= area.left && col <= area.right;
                const bool kept = (inBlock && !inArea) || (r == 8 && col == 1);
                EXPECT_EQ(s.Cells(r, col).Text(), kept ? (r == 8 ? "outside" : "x") : "")
                    << c.area << " (" << c.left << "): " << s.Cells(r, col).Address(false, false);
            }
        // What Find looks at by columns agrees.
        EXPECT_EQ(static_cast<bool>(s.Range(c.area).Find("*", excel::Range(), Opts(excel::xlByColumns))), false) << c.area;
    }
}

// A run clears its entry cells one at a time on a sheet that may hold a
// whole pasted block: each clear looks at its own cells, not the block's.
TEST_F(WorksheetTest, ClearingACellOfALargeBlockLooksAtThatCellOnly) {
    auto& s = Sheet();
    // A to AX is 50 columns, so 200 rows make 10,000 cells.
    s.Range("A1:AX200").SetValue("entry");  // 10,000 cells
    const long before = s.CellsVisited();
    for (long r = 1; r <= 200; ++r) s.Cells(r, 2).ClearContents();
    // 200 single-cell clears may look at no more than 3 cells each, so a clear must go straight to
    // its own cells rather than scan the block.
    EXPECT_LE(s.CellsVisited() - before, 3 * 200);
    EXPECT_EQ(s.CountValues(s.Range("A1:AX200").Area()), 10000 - 200);
    // All 200 cells of column B were cleared, one per row.
    EXPECT_EQ(s.CountValues(s.Range("B:B").Area()), 0);
}

TEST_F(WorksheetTest, RangeAndSheetMembersAreCountedAndTheUsersTypingIsNot) {
    auto& s = Sheet();
    auto& faults = host().Faults();
    // Typing by the user goes through the host, not the object model, and is never counted.
    host().UserEnter("B2", "typed");
    s.Range("A1:C3").SetValue("x");
    // Calls made while filling the sheet are dropped, so only those below are counted.
    faults.ResetCalls();
    const Range block = s.Range("A1:C3");
    (void)block.Cells(2, 2).Value();
    (void)block.Cells(2, 2).Text();
    (void)block.Row();
    (void)block.Offset(1, 0).Address();
    (void)s.Cells(1, 1).Interior().Color();
    s.Cells(1, 1).Interior().SetColor(255);
    host().UserEnter("D4", "typed");
    // Both reads of the block's Cells count as Range.Cells and both Cells(1, 1) as
    // Worksheet.Cells; reading and setting Interior.Color count under one name; only the block's
    // own Worksheet.Range call comes after the reset.
    const std::map<std::string, long> expected = {
        {"Interior.Color", 2}, {"Range.Address", 1}, {"Range.Cells", 2}, {"Range.Offset", 1}, {"Range.Row", 1},
        {"Range.Text", 1},     {"Range.Value", 1},   {"Worksheet.Cells", 2}, {"Worksheet.Range", 1},
    };
    EXPECT_EQ(faults.Calls(), expected);
}

TEST_F(WorksheetTest, ChangeIsRaisedAfterContentChangesAndReentrantly) {
    auto& s = Sheet();
    std::vector<std::string> seen;
    int depth = 0, maxDepth = 0;
    auto connection = s.OnChange([&](const Range& target) {
        seen.push_back(target.Address(false, false) + "=" + target.Text());
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // A handler that edits with events on is called again.
        if (target.Address(false, false) == "A1") target.Offset(0, 1).SetValue("echo");
        --depth;
    });
    s.Range("A1").SetValue("x");
    EXPECT_EQ(seen, (std::vector<std::string>{"A1=x", "B1=echo"}));
    EXPECT_EQ(maxDepth, 2);
    seen.clear();
    s.Range("C1").Interior().SetColorIndex(3);
    s.Rows(1).SetRowHeight(20);
    EXPECT_TRUE(seen.empty());  // formats raise nothing
    s.Range("A1:B1").ClearContents();
    // Clearing two cells raises one Change for the whole area, showing its emptied text.
    EXPECT_EQ(seen, (std::vector<std::string>{"A1:B1="}));
    seen.clear();
    app().SetEnableEvents(false);
    s.Range("A1").SetValue("quiet");
    app().SetEnableEvents(true);
    EXPECT_TRUE(seen.empty());
    // After Reset the handler gets nothing.
    connection.Reset();
    s.Range("A1").SetValue("gone");
    EXPECT_TRUE(seen.empty());
}

TEST_F(WorksheetTest, SelectNeedsTheActiveSheet) {
    auto first = host().ActiveWorksheet();
    Range b2 = first->Range("B2:C3");
    b2.Select();
    EXPECT_EQ(app().Selection().Address(), "$B$2:$C$3");
    // Selecting makes the top-left cell active.
    EXPECT_EQ(app().ActiveCell().Address(), "$B$2");
    first->Range("C3").Activate();
    // Activating a cell inside the selection moves only the active cell.
    EXPECT_EQ(app().Selection().Address(), "$B$2:$C$3");
    EXPECT_EQ(app().ActiveCell().Address(), "$C$3");
    auto second = app().Worksheets().Add();
    // The added sheet is now active, so selecting on the first sheet raises 1004 until it is
    // activated again.
    EXPECT_EQ(ErrorOf([&] { b2.Select(); }), 1004);
    first->Activate();
    b2.Select();
}

TEST_F(WorksheetTest, DeletedSheetHandlesRaise) {
    auto added = app().Worksheets().Add();
    Range r = added->Range("A1");
    r.SetValue("data");
    // The queued reply answers the prompt containing that text with Cancel, so the first Delete
    // keeps the sheet.
    host().QueueMsgBox(ui::vbCancel, "permanently delete");
    added->Delete();  // the host asks; the user keeps it
    EXPECT_EQ(app().ActiveWorkbook()->Sheets().Count(), 2);
    app().SetDisplayAlerts(false);
    // With alerts off the host deletes without asking.
    added->Delete();
    app().SetDisplayAlerts(true);
    EXPECT_EQ(app().ActiveWorkbook()->Sheets().Count(), 1);
    // A Range taken from the sheet, and the sheet's handle itself, raise once it is gone.
    EXPECT_NE(ErrorOf([&] { r.Value(); }), 0);
    EXPECT_NE(ErrorOf([&] { added->Name(); }), 0);
    EXPECT_EQ(ErrorOf([&] { host().ActiveWorksheet()->Delete(); }), 1004);  // the last sheet stays
}

TEST_F(WorksheetTest, SheetNames) {
    auto& s = Sheet();
    EXPECT_EQ(s.Name(), "Sheet1");
    s.SetName("Flow");
    // Sheets are found by name without regard to case.
    EXPECT_EQ(app().ActiveWorkbook()->Sheets().Item("FLOW").get(), &s);
    auto other = app().Worksheets().Add();
    // A name differing only in case counts as taken; 34 characters is too long.
    for (const char* bad : {"flow", "", "a/b", "[x]", "0123456789012345678901234567890123"})
        EXPECT_EQ(ErrorOf([&] { other->SetName(bad); }), 1004) << bad;
}

// Each refusal says what the host says: only a name in use is "taken".
TEST_F(WorksheetTest, ARefusedSheetNameGetsTheHostsOwnReason) {
    // "Flow" is taken before the other sheet is renamed case by case.
    Sheet().SetName("Flow");
    auto other = app().Worksheets().Add();
    const std::string invalid = "You typed an invalid name for a sheet or chart.";
    const struct {
        std::string name;
        std::string message;  // empty: accepted
    } cases[] = {
        {"FLOW", "That name is already taken. Try a different one."},
        {"History", "'History' is a reserved name."},
        {"HISTORY", "'History' is a reserved name."},
        {"", invalid},
        {std::string(32, 'x'), invalid},
        {"'quoted", invalid},
        {"quoted'", invalid},
        {"a:b", invalid},
        {"a\\b", invalid},
        {"a?b", invalid},
        {"a*b", invalid},
        {"]", invalid},
        {std::string(31, 'x'), ""},
        // Characters, not bytes: 31 two-byte letters are a valid name.
        {[] { std::string s; for (int i = 0; i < 31; ++i) s += "\u00e9"; return s; }(), ""},
        {"it's", ""},
        {"History 2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted name must have had no expected message and must read back unchanged; a
        // refusal must be 1004 with a description starting with the expected text, and a refused
        // case that expected acceptance fails on the empty message.
        try {
            other->SetName(c.name);
            EXPECT_EQ(c.message, "");
            EXPECT_EQ(other->Name(), c.name);
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), 1004);
            EXPECT_EQ(e.Description().substr(0, c.message.size()), c.message);
            EXPECT_FALSE(c.message.empty()) << e.Description();
        }
    }
}

}  // namespace
}  // namespace quillfen
