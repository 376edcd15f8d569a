#include "foundation/MWindows.h"

#include <gmock/gmock.h>

#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "standin/Application.h"
#include "standin/WindowManager.h"
#include "standin/Workbook.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class MWindowsTest : public testing::StandinTest {
protected:
    // A dialog-class top-level window with no owner, made fresh so each assignment can be checked
    // from zero.
    os::Hwnd Form() { return host().Windows().Create("ThunderDFrame", "frmStart", 0); }
    os::Hwnd BookWindow(long index) {
        return std::dynamic_pointer_cast<standin::Workbook>(app().Workbooks().Item(index))->WindowHandle();
    }
};

TEST_F(MWindowsTest, FromVersionTenTheHandleComesFromTheHost) {
    for (const char* v : {"10.0", "12.0", "16.0"}) {
        RestartHost(v);
        // A same-caption main window of another process made later lies on top.
        host().Windows().Create("XLMAIN", "Microsoft Excel", 0, 777);
        EXPECT_EQ(MWindows::GetExcelWindowHandle(), app().MainWindow()) << v;
    }
}

TEST_F(MWindowsTest, VersionNineSearchesThisProcessOnly) {
    RestartHost("9.0");
    os::Hwnd foreign = host().Windows().Create("XLMAIN", "Microsoft Excel", 0, 777);
    // An unfiltered search returns the foreign window, which shows that the version 9 path filters
    // by process.
    EXPECT_EQ(host().Windows().FindWindowEx(0, 0, "XLMAIN", "Microsoft Excel", false), foreign);
    EXPECT_EQ(MWindows::GetExcelWindowHandle(), app().MainWindow());
    EXPECT_EQ(MWindows::FindExcelHwnd("XLMAIN", "Other caption"), 0);
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(MWindowsTest, OwnerIsTheActiveWorkbooksWindow) {
    app().Workbooks().Add();  // Book2, now active
    os::Hwnd form = Form();
    MWindows::SetExcelAsFormParent(form, 1, 2);
    EXPECT_EQ(host().Windows().Owner(form), BookWindow(2));
    EXPECT_EQ(host().Windows().WindowText(BookWindow(2)), "Book2");

    app().Workbooks().Item(1)->Activate();
    MWindows::SetExcelAsFormParent(form, 1, 2);
    EXPECT_EQ(host().Windows().Owner(form), BookWindow(1));
    EXPECT_EQ(MWindows::GetWorkbookHwnd(app().MainWindow(), "Book9"), 0);
}

TEST_F(MWindowsTest, ModesAndWindowKinds) {
    os::Hwnd form = Form();
    MWindows::SetExcelAsFormParent(form, 1, 1);
    EXPECT_EQ(host().Windows().Owner(form), app().MainWindow());
    MWindows::SetExcelAsFormParent(form, 2, 2);
    EXPECT_EQ(host().Windows().Parent(form), BookWindow(1));
    os::Hwnd other = Form();
    // Mode 3 is neither owner nor parent, so the dialog keeps no owner and the desktop as its
    // parent.
    MWindows::SetExcelAsFormParent(other, 3, 2);
    EXPECT_EQ(host().Windows().Owner(other), 0);
    EXPECT_EQ(host().Windows().Parent(other), standin::WindowManager::kDesktop);
}

TEST_F(MWindowsTest, NoActiveWindowIsLoggedAndLeavesTheDialog) {
    app().Workbooks().Item(1)->Close(false);
    os::Hwnd form = Form();
    MWindows::SetExcelAsFormParent(form, 1, 2);
    EXPECT_EQ(host().Windows().Owner(form), 0);
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "Object variable or With block variable not set (SetExcelAsFormParent)");
}

TEST_F(MWindowsTest, NothingHappensWithoutTheApplication) {
    MGlobalVariables::ExcelApp = nullptr;
    os::Hwnd form = Form();
    MWindows::SetExcelAsFormParent(form, 1, 2);
    EXPECT_EQ(MWindows::GetExcelWindowHandle(), 0);
    EXPECT_EQ(host().Windows().Owner(form), 0);
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

}  // namespace
}  // namespace quillfen
