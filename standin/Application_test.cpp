#include "standin/Application.h"

#include <gmock/gmock.h>

#include "platform/excel/ChartSheet.h"
#include "platform/excel/PageSetup.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Window.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheets.h"
#include "platform/office/CommandBar.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBars.h"
#include "runtime/VbError.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using testing::ErrorOf;

class ApplicationTest : public testing::StandinTest {};

// Only the listed whole versions start a host; "13.0", a bare "12", a minor part other than zero
// and non-numbers are all refused with std::invalid_argument when the Host is built.
TEST_F(ApplicationTest, KnownVersionsOnly) {
    for (const char* v : {"9.0", "10.0", "11.0", "12.0", "14.0", "15.0", "16.0"}) EXPECT_NO_THROW(RestartHost(v)) << v;
    for (const char* v : {"8.0", "13.0", "17.0", "12", "12.5", "abc"}) {
        standin::HostOptions o;
        o.version = v;
        EXPECT_THROW(standin::Host{o}, std::invalid_argument) << v;
    }
    RestartHost("9.0");
    EXPECT_EQ(app().Version(), "9.0");
    // A version 9.0 host has no Hwnd member, so the call fails as unsupported rather than
    // returning a handle.
    EXPECT_EQ(ErrorOf([&] { app().Hwnd(); }), vberr::kNotSupported);
}

// The default host opens with Book1 holding one sheet; Worksheets.Add inserts before the active
// sheet, so the new Sheet2 takes index 1 and Sheet1 moves to index 2.
TEST_F(ApplicationTest, NewSheetsGoBeforeTheActiveOneAndBecomeActive) {
    auto book = app().ActiveWorkbook();
    EXPECT_EQ(book->Name(), "Book1");
    EXPECT_EQ(book->Sheets().Count(), 1);
    auto added = app().Worksheets().Add();
    EXPECT_EQ(added->Name(), "Sheet2");
    EXPECT_EQ(added->Index(), 1);
    EXPECT_EQ(app().ActiveSheet(), added);
    EXPECT_EQ(book->Worksheets().Item(2)->Name(), "Sheet1");
    added->Delete();
    // Deleting the active sheet hands activation back to the remaining one.
    EXPECT_EQ(app().ActiveSheet()->Name(), "Sheet1");
    RestartHost("11.0");
    // A version 11.0 host's starting book has three sheets where the default host's has one.
    EXPECT_EQ(app().ActiveWorkbook()->Sheets().Count(), 3);
}

TEST_F(ApplicationTest, NoWorkbookMeansNoWorksheets) {
    // The false argument starts the host with no workbook open, so the application-level
    // Worksheets fails with 1004 and the active workbook and sheet are null.
    RestartHost("16.0", false);
    EXPECT_EQ(app().ActiveWorkbook(), nullptr);
    EXPECT_EQ(app().ActiveSheet(), nullptr);
    EXPECT_EQ(ErrorOf([&] { app().Worksheets(); }), 1004);
    auto book = app().Workbooks().Add();
    EXPECT_EQ(book->Name(), "Book1");
    EXPECT_EQ(app().Workbooks().Add()->Name(), "Book2");
    EXPECT_EQ(app().ActiveWindow()->Caption(), "Book2");
    // Only two books exist, so index 3 is out of range.
    EXPECT_EQ(ErrorOf([&] { app().Workbooks().Item(3); }), vberr::kSubscriptOutOfRange);
}

TEST_F(ApplicationTest, ChartSheetsAreTheOtherKind) {
    auto chart = app().ActiveWorkbook()->Sheets().Add(excel::SheetKind::Chart);
    EXPECT_EQ(chart->TypeName(), "Chart");
    EXPECT_EQ(chart->Name(), "Chart1");
    EXPECT_EQ(app().ActiveSheet(), chart);
    // With a chart sheet active there is no active cell or selection, and the window's gridline
    // setting fails with 1004.
    EXPECT_FALSE(app().ActiveCell());
    EXPECT_FALSE(app().Selection());
    EXPECT_EQ(ErrorOf([&] { app().ActiveWindow()->DisplayGridlines(); }), 1004);
    EXPECT_EQ(app().ActiveWorkbook()->Worksheets().Count(), 1);
    app().ActiveWorkbook()->Sheets().Item("Sheet1")->Activate();
    EXPECT_EQ(app().ActiveSheet()->TypeName(), "Worksheet");
    EXPECT_TRUE(app().ActiveWindow()->DisplayGridlines());
    app().ActiveWindow()->SetDisplayGridlines(false);
    // The window's gridline switch writes through to the active worksheet's own setting.
    EXPECT_FALSE(host().ActiveWorksheet()->DisplayGridlines());
}

TEST_F(ApplicationTest, EditModeDisablesOpen) {
    auto bar = app().CommandBars().Item(1);
    // Bar 1 is the Worksheet Menu Bar; Open sits inside its File pop-up, so only a recursive
    // search finds it.
    EXPECT_EQ(bar->FindControl(23, false), nullptr);  // inside the File menu
    auto open = bar->FindControl(23, true);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->Enabled());
    host().UserEditMode(true);
    EXPECT_FALSE(open->Enabled());
    // The application-wide FindControl returns a control reporting the same disabled state.
    EXPECT_FALSE(app().CommandBars().FindControl(23)->Enabled());
    EXPECT_NE(ErrorOf([&] { open->Execute(); }), 0);
    host().UserEditMode(false);
    EXPECT_TRUE(open->Enabled());
}

TEST_F(ApplicationTest, DrawingBarSnapButtonsToggle) {
    // Bar names match regardless of case, so "drawing" finds the Drawing bar.
    auto drawing = app().CommandBars().Item("drawing");
    auto grid = drawing->FindControl(549, true);
    auto shape = drawing->FindControl(1402, true);
    ASSERT_TRUE(grid && shape);
    EXPECT_EQ(drawing->FindControl(549, false), nullptr);
    EXPECT_EQ(grid->State(), 0);
    grid->Execute();
    // A pressed Snap button reports State -1 and an unpressed one 0, mirroring the application's
    // snap options.
    EXPECT_EQ(grid->State(), -1);
    EXPECT_TRUE(app().SnapToGrid());
    EXPECT_FALSE(app().SnapToShape());
    grid->Execute();
    EXPECT_EQ(grid->State(), 0);
    shape->Execute();
    EXPECT_TRUE(app().SnapToShape());
    EXPECT_EQ(ErrorOf([&] { app().CommandBars().Item("No Such Bar"); }), vberr::kInvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { app().CommandBars().Item(99); }), vberr::kSubscriptOutOfRange);
}

TEST_F(ApplicationTest, PageSetupRefusesPaperTheprinterLacks) {
    auto& page = host().ActiveWorksheet()->PageSetup();
    // A new sheet starts on paper size 1, orientation 1 and left margins of 0.7 inch.
    EXPECT_EQ(page.PaperSize(), 1);
    EXPECT_EQ(page.Orientation(), 1);
    EXPECT_DOUBLE_EQ(page.LeftMargin(), app().InchesToPoints(0.7));
    page.SetPaperSize(9);
    EXPECT_EQ(page.PaperSize(), 9);
    app().SetSupportedPaperSizes({1, 9, 17});
    // Once the printer offers only sizes 1, 9 and 17, asking for 3 fails with 1004 and the paper
    // size stays at 9.
    EXPECT_EQ(ErrorOf([&] { page.SetPaperSize(3); }), 1004);
    EXPECT_EQ(page.PaperSize(), 9);
    page.SetPaperSize(17);
    EXPECT_EQ(ErrorOf([&] { page.SetOrientation(3); }), 1004);
    page.SetOrientation(2);
    page.SetTopMargin(app().InchesToPoints(1.25));
    // 1.25 inches at 72 points per inch is 90 points.
    EXPECT_DOUBLE_EQ(page.TopMargin(), 90);
    EXPECT_EQ(ErrorOf([&] { page.SetLeftMargin(-1); }), 1004);
    RestartHost("11.0");
    // Under version 11.0 a new sheet's top margin is 72 points, one inch.
    EXPECT_DOUBLE_EQ(host().ActiveWorksheet()->PageSetup().TopMargin(), 72);
}

}  // namespace
}  // namespace quillfen
