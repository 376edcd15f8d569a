/*
 * Drives CPageLayout against a scripted host. Each test sets a config or injects failures with
 * host().Fail, then reads back cell sizes, page set-up, message boxes and the error log.
 * Messages() collects the text of every message box the host recorded, and Layout() builds a
 * config with only CustomLayout on, so the paper and margin path runs without the grid. Case
 * tables match paper sizes against what the printer offers, and margin presets against
 * orientation. Other tests check that failing steps are skipped, what CreateGrid does and leaves
 * alone, and that the snap toggles act only on a change.
 */
#include "shapes/CPageLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/PageSetup.h"
#include "platform/excel/Range.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/CommandBars.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using ::testing::HasSubstr;

class CPageLayoutTest : public testing::StandinTest {
protected:
    // The sheet each test works on; it is read again after RestartHost.
    std::shared_ptr<standin::Worksheet> Sheet() { return host().ActiveWorksheet(); }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& e : host().Journal().OfKind("msgbox")) texts.push_back(e.text);
        return texts;
    }
    // Grid and HideGridlines keep their CConfig defaults, so only SetPaperAndMargins adds to the
    // page-break step.
    static CConfig Layout(short paper, short orientation, short margins) {
        CConfig config;
        config.CustomLayout = true;
        config.PaperSize = paper;
        config.Orientation = orientation;
        config.Margins = margins;
        return config;
    }
};

// The refusal text exactly as SetPaperAndMargins joins it, with CR LF between the two lines.
constexpr const char* kPaperRefused =
    "The paper size you selected is not supported by your current printer.\r\n"
    "No page breaks, margins, or orientation can be preset.";

// A default CConfig is expected to change nothing but the page breaks: same width, no interior
// colour, no box.
TEST_F(CPageLayoutTest, WithoutGridGridlinesOrLayoutOnlyPageBreaksAreShown) {
    auto ws = Sheet();
    const double width = ws->Cells(1, 1).Width();
    CConfig config;
    CPageLayout().SetPageLayout(*ws, config);
    EXPECT_TRUE(ws->DisplayPageBreaks());
    EXPECT_DOUBLE_EQ(ws->Cells(1, 1).Width(), width);
    EXPECT_EQ(ws->Cells().Interior().ColorIndex(), excel::xlNone);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CPageLayoutTest, TheGridHasSquareCellsOfOneRowUnitAtBothRowHeights) {
    // The two versions measure different row units, 12.75 and 15 points, and both must give square
    // cells.
    for (const char* version : {"11.0", "16.0"}) {
        RestartHost(version);
        MGlobalVariables::SetGlobalRowHeight();
        const float unit = std::string(version) == "11.0" ? 12.75f : 15.0f;
        ASSERT_FLOAT_EQ(MGlobalVariables::GlobalRowHeight, unit);
        auto ws = Sheet();
        CConfig config;
        config.Grid = true;
        config.HideGridlines = true;
        CPageLayout().SetPageLayout(*ws, config);
        // The first cell, a middle one and the last cell show that the whole sheet was sized, not
        // just a range.
        for (const auto& cell : {ws->Cells(1, 1), ws->Cells(500, 90), ws->Cells(ws->MaxRows(), ws->MaxColumns())}) {
            EXPECT_DOUBLE_EQ(cell.Height(), unit) << version;
            EXPECT_DOUBLE_EQ(cell.Width(), unit) << version;
        }
        // The interior colour SetPageLayout writes to hide gridlines.
        EXPECT_EQ(ws->Cells().Interior().Color(), 16777215L) << version;
        EXPECT_TRUE(ws->DisplayPageBreaks());
    }
}

TEST_F(CPageLayoutTest, PaperSizesAcceptedAndRefused) {
    struct Case {
        const char* name;
        std::set<long> printer;
        short asked;
        long paper;  // what the sheet ends with
        bool refused;
    };
    // Each case gives the printer's sizes, the size asked for, the size the sheet ends with and
    // whether the box appears; on refusal the sheet keeps its earlier size.
    const Case cases[] = {
        {"A4 offered", {1, 9}, 9, 9, false},
        {"11x17 offered as 3", {1, 3, 17}, 3, 3, false},
        {"11x17 only as 17", {1, 17}, 3, 17, false},
        {"11x17 not offered", {1, 9}, 3, 1, true},
        {"A4 not offered", {1, 3}, 9, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartHost("16.0");
        // The printer's accepted sizes decide whether SetPaperSize throws.
        app().SetSupportedPaperSizes(c.printer);
        auto ws = Sheet();
        excel::PageSetup& page = ws->PageSetup();
        // Saved before the call, so a refusal can be shown to leave the margins untouched.
        const double top = page.TopMargin(), left = page.LeftMargin();
        // Queues the answer for the refusal box, so the box can be shown during the test.
        if (c.refused) host().QueueMsgBox(ui::vbOK);
        // Orientation 2 with preset 1 takes the non-portrait branch: top 1.25 in, 90 points, and
        // sides 1 in, 72 points.
        CPageLayout().SetPageLayout(*ws, Layout(c.asked, 2, 1));
        EXPECT_EQ(page.PaperSize(), c.paper);
        EXPECT_TRUE(ws->DisplayPageBreaks());
        if (c.refused) {
            EXPECT_EQ(Messages(), std::vector<std::string>{kPaperRefused});
            const auto box = host().Journal().OfKind("msgbox").front();
            EXPECT_EQ(box.title, "");
            EXPECT_EQ(box.Detail("buttons"), "OK");
            // On refusal the orientation step never runs, so the host's starting orientation
            // stays.
            EXPECT_EQ(page.Orientation(), 1);
            EXPECT_DOUBLE_EQ(page.TopMargin(), top);
            EXPECT_DOUBLE_EQ(page.LeftMargin(), left);
        } else {
            EXPECT_TRUE(Messages().empty());
            EXPECT_EQ(page.Orientation(), 2);
            EXPECT_DOUBLE_EQ(page.TopMargin(), 1.25 * 72);
            EXPECT_DOUBLE_EQ(page.LeftMargin(), 72);
        }
    }
}

TEST_F(CPageLayoutTest, MarginPresetsByOrientation) {
    struct Case {
        short margins, orientation;
        long endOrientation;
        double top, bottom, left, right;  // inches; negative: unchanged
    };
    // Preset 2 ends landscape from either orientation; preset 5 hits the default branch, so its
    // margins stay as they were while its orientation is still applied.
    const Case cases[] = {
        {0, 1, 1, 1, 1, 0.75, 0.75},      {0, 2, 2, 1, 1, 0.75, 0.75},  {1, 1, 1, 1, 1, 1.25, 1.25},
        {1, 2, 2, 1.25, 1.25, 1, 1},      {2, 1, 2, 1.8, 1.8, 1, 1},    {2, 2, 2, 1.8, 1.8, 1, 1},
        {5, 2, 2, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "margins " << c.margins << " orientation " << c.orientation);
        RestartHost("16.0");
        auto ws = Sheet();
        excel::PageSetup& page = ws->PageSetup();
        const double before[4] = {page.TopMargin(), page.BottomMargin(), page.LeftMargin(), page.RightMargin()};
        CPageLayout().SetPageLayout(*ws, Layout(9, c.orientation, c.margins));
        EXPECT_EQ(page.Orientation(), c.endOrientation);
        const double expected[4] = {c.top, c.bottom, c.left, c.right};
        const double actual[4] = {page.TopMargin(), page.BottomMargin(), page.LeftMargin(), page.RightMargin()};
        // A negative expectation means the margin before the call; the others convert at 72 points
        // per inch.
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(actual[i], expected[i] < 0 ? before[i] : expected[i] * 72);
        // The header margin is never written by SetPaperAndMargins, so it must keep its starting
        // value.
        EXPECT_DOUBLE_EQ(page.HeaderMargin(), 0.3 * 72);
    }
}

TEST_F(CPageLayoutTest, AFailingStepIsSkippedAndTheNextOnesRun) {
    auto ws = Sheet();
    // Orientation and column width both fail; the steps after each one must still run.
    host().Fail("PageSetup.Orientation", 1004, "Unable to set the Orientation property");
    host().Fail("Range.ColumnWidth", 1004, "Unable to set the ColumnWidth property");
    MGlobalVariables::SetGlobalRowHeight();
    CConfig config = Layout(9, 2, 0);
    config.Grid = true;
    CPageLayout().SetPageLayout(*ws, config);
    // Row height still lands, although column width, the step before it, failed.
    EXPECT_DOUBLE_EQ(ws->Cells(7, 7).Height(), 15);
    // Preset 0 still sets the top to 1 in, 72 points, after the orientation failure.
    EXPECT_DOUBLE_EQ(ws->PageSetup().TopMargin(), 72);
    EXPECT_TRUE(ws->DisplayPageBreaks());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CPageLayoutTest, CreateGridMeasuresTheRowUnitWhenNeededAndSquaresTheActiveSheet) {
    // CreateGrid is the one that must measure the unit here, so it starts unset.
    ASSERT_FALSE(MGlobalVariables::IsGlobalRowHeightSet());
    auto ws = Sheet();
    const long sheets = ws->Parent().Worksheets().Count();
    // A landscape set beforehand shows that CreateGrid does not touch the page set-up.
    ws->PageSetup().SetOrientation(2);
    CPageLayout().CreateGrid();
    EXPECT_TRUE(MGlobalVariables::IsGlobalRowHeightSet());
    EXPECT_EQ(ws->Parent().Worksheets().Count(), sheets);
    EXPECT_DOUBLE_EQ(ws->Cells(3, 4).Width(), 15);
    EXPECT_DOUBLE_EQ(ws->Cells(3, 4).Height(), 15);
    // Gridlines, page set-up and page breaks are left alone.
    EXPECT_EQ(ws->Cells().Interior().ColorIndex(), excel::xlNone);
    EXPECT_EQ(ws->PageSetup().Orientation(), 2);
    // CreateGrid never calls SetDisplayPageBreaks, unlike SetPageLayout.
    EXPECT_FALSE(ws->DisplayPageBreaks());
}

TEST_F(CPageLayoutTest, CreateGridOnAChartSheetOnlyExplainsAndWithoutAWorkbookDoesNothing) {
    auto book = app().ActiveBook();
    // A chart sheet fails the worksheet test in CreateGrid before the row unit is measured.
    auto chart = book->AddSheet(excel::SheetKind::Chart);
    chart->Activate();
    host().QueueMsgBox(ui::vbOK);
    CPageLayout().CreateGrid();
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "The current sheet is not a worksheet, so a grid cannot be created.\r\n"
                              "Please select a worksheet when using this function."});
    EXPECT_FALSE(MGlobalVariables::IsGlobalRowHeightSet());

    // Restarted with no workbook open: CreateGrid returns at the workbook count, with no box and
    // no measuring.
    RestartHost("16.0", false);
    CPageLayout().CreateGrid();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(MGlobalVariables::IsGlobalRowHeightSet());
}

TEST_F(CPageLayoutTest, CreateGridLogsAFailureAndKeepsWhatItSet) {
    MGlobalVariables::SetGlobalRowHeight();
    // The row height fails after the column width was set, inside one Trap.
    host().Fail("Range.RowHeight", 1004, "Unable to set the RowHeight property");
    auto ws = Sheet();
    CPageLayout().CreateGrid();
    // The width set before the failure stays, since Trap does not undo earlier steps.
    EXPECT_DOUBLE_EQ(ws->Cells(2, 2).Width(), 15);
    // kLogOnly logs the module, procedure, error number and text, and shows no box.
    EXPECT_THAT(ReadFile(UserFolder() + "/error.log"),
                HasSubstr("CPageLayout.CreateGrid; Error 1004: Unable to set the RowHeight property (CreateGrid)"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CPageLayoutTest, SnapSwitchesToggleOnlyWhenTheirStateDiffers) {
    CPageLayout layout;
    // The second call with the same state must leave it on, since a blind toggle would turn it
    // off.
    layout.SnapToGrid(true);
    EXPECT_TRUE(app().SnapToGrid());
    layout.SnapToGrid(true);
    EXPECT_TRUE(app().SnapToGrid());
    layout.SnapToShape(true);
    EXPECT_TRUE(app().SnapToShape());
    // Switching grid snap off leaves shape snap as it was; each has its own control.
    layout.SnapToGrid(false);
    EXPECT_FALSE(app().SnapToGrid());
    EXPECT_TRUE(app().SnapToShape());
    layout.SnapToGrid(false);
    EXPECT_FALSE(app().SnapToGrid());
}

}  // namespace
}  // namespace quillfen
