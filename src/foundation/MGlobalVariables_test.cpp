/*
 * Tests how SetGlobalRowHeight measures the drawing grid's row unit on a temporary sheet and
 * derives the column width of a square cell. The tests check the stored values, whether
 * IsGlobalRowHeightSet reports success, and that the sheet count, the active sheet and the alert
 * and screen-updating switches are left as they were. Faults injected through the host fixture
 * drive the recovery path, where a fallback unit is kept and the saved alert setting is restored.
 */
#include "foundation/MGlobalVariables.h"

#include <gmock/gmock.h>

#include "foundation/MErrorHandler.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "standin/Application.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using namespace MGlobalVariables;

class MGlobalVariablesTest : public testing::StandinTest {
protected:
    long SheetCount() { return app().ActiveWorkbook()->Sheets().Count(); }
};

TEST_F(MGlobalVariablesTest, RowUnitByStandardHeight) {
    struct {
        double standard;
        float rowHeight;
        float columnWidth;
        bool setsAColumn;
    } cases[] = {{12.75, 12.75f, 1.71f, false}, {15, 15.0f, 2.14f, false}, {13.5, 13.5f, 1.71f, true},
                 {0, 12.75f, 1.71f, false},     {24, 24.0f, 1.71f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standard);
        InitGlobalVariables();
        app().SetStandardRowHeight(c.standard);
        // A width set on the temporary sheet would be refused here.
        host().Fail("Range.ColumnWidth", 1004, "no widths");
        SetGlobalRowHeight();
        // The flag is set only for heights that never touch a column; the others fail on the
        // refused width.
        EXPECT_EQ(IsGlobalRowHeightSet(), !c.setsAColumn);
        host().Faults().ClearAll();
        if (c.setsAColumn) {
            // Clears the message kept by the failed call before measuring again, this time with
            // widths allowed.
            MErrorHandler::Reset();
            SetGlobalRowHeight();
            EXPECT_TRUE(IsGlobalRowHeightSet());
        }
        EXPECT_EQ(GlobalRowHeight, c.rowHeight);
        EXPECT_EQ(GlobalColumnWidth, c.columnWidth);
    }
}

TEST_F(MGlobalVariablesTest, LeavesTheWorkbookAndSwitchesAsTheyWere) {
    auto before = app().ActiveSheet();
    long sheets = SheetCount();
    app().SetScreenUpdating(false);
    app().SetDisplayAlerts(true);
    // The default host's standard height is 15, which gives a width of 2.14.
    SetGlobalRowHeight();
    EXPECT_TRUE(IsGlobalRowHeightSet());
    EXPECT_EQ(GlobalRowHeight, 15.0f);
    EXPECT_EQ(SheetCount(), sheets);
    // The scratch sheet is gone and the user's sheet is active again. Screen updating stays off,
    // as it was saved.
    EXPECT_EQ(app().ActiveSheet(), before);
    EXPECT_FALSE(app().ScreenUpdating());
    EXPECT_TRUE(app().DisplayAlerts());
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());  // the deletion asked nothing
    app().SetScreenUpdating(true);
}

TEST_F(MGlobalVariablesTest, OlderVersionsMeasureTwelvePointSevenFive) {
    // A version 11.0 host measures 12.75, so the fixed width 1.71 is used.
    RestartHost("11.0");
    SetGlobalRowHeight();
    EXPECT_EQ(GlobalRowHeight, 12.75f);
    EXPECT_EQ(GlobalColumnWidth, 1.71f);
}

TEST_F(MGlobalVariablesTest, NoWorkbookOpen) {
    // Without a workbook the Worksheets call fails with 1004. Recovery keeps the 12.75 fallback
    // and restores only the alerts switch.
    RestartHost("16.0", false);
    app().SetScreenUpdating(false);
    app().SetDisplayAlerts(true);
    SetGlobalRowHeight();
    EXPECT_FALSE(IsGlobalRowHeightSet());
    EXPECT_EQ(GlobalRowHeight, 12.75f);  // nothing measured: never a unit of 0
    EXPECT_EQ(GlobalColumnWidth, 1.71f);
    EXPECT_TRUE(app().DisplayAlerts());
    EXPECT_TRUE(app().ScreenUpdating());  // the error handler switched it on
    // The kept message ends with the trap's label in parentheses.
    EXPECT_EQ(MErrorHandler::LastErrorMessage(),
              "Method 'Worksheets' of object '_Application' failed (SetGlobalRowHeight, 100)");
    EXPECT_THAT(ReadFile(UserFolder() + "/error.log"),
                ::testing::HasSubstr(" [Error]; MGlobalVariables.SetGlobalRowHeight, 100; Error 1004: "));
}

TEST_F(MGlobalVariablesTest, FailureAfterTheSheetWasAddedCleansUp) {
    long sheets = SheetCount();
    // 13.5 is read before the width step fails, so the height keeps that value and recovery
    // deletes the scratch sheet.
    app().SetStandardRowHeight(13.5);
    host().Fail("Range.ColumnWidth", 1004, "Unable to set the ColumnWidth property of the Range class");
    SetGlobalRowHeight();
    EXPECT_FALSE(IsGlobalRowHeightSet());
    EXPECT_EQ(GlobalRowHeight, 13.5f);  // what was read before the failure
    EXPECT_EQ(SheetCount(), sheets);
    EXPECT_TRUE(app().DisplayAlerts());
}

TEST_F(MGlobalVariablesTest, AScratchSheetTheHostWillNotDeleteLeavesTheUsersSheetActive) {
    auto before = app().ActiveSheet();
    // With Delete refused, recovery activates the sheet that was active before.
    host().Fail("Worksheet.Delete", 1004, "Delete method of Worksheet class failed");
    SetGlobalRowHeight();
    host().Faults().ClearAll();
    EXPECT_EQ(app().ActiveSheet(), before);
    EXPECT_TRUE(app().DisplayAlerts());
}

TEST_F(MGlobalVariablesTest, MeasuresAgainAfterANewConnection) {
    SetGlobalRowHeight();
    EXPECT_EQ(GlobalRowHeight, 15.0f);
    app().SetStandardRowHeight(12.75);
    EXPECT_TRUE(IsGlobalRowHeightSet());
    // InitGlobalVariables clears the flag, so the next call measures the changed standard height
    // instead of keeping 15.
    InitGlobalVariables();
    EXPECT_FALSE(IsGlobalRowHeightSet());
    EXPECT_FALSE(ShutdownDone);
    SetGlobalRowHeight();
    EXPECT_EQ(GlobalRowHeight, 12.75f);
}

TEST_F(MGlobalVariablesTest, NothingHappensWithoutTheApplication) {
    // A null application makes the call return at once: no sheet is added and the flag stays
    // false.
    ExcelApp = nullptr;
    long sheets = SheetCount();
    SetGlobalRowHeight();
    EXPECT_FALSE(IsGlobalRowHeightSet());
    EXPECT_EQ(SheetCount(), sheets);
}

}  // namespace
}  // namespace quillfen
