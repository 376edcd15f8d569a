/*
 * Finds the host's window handles and attaches the add-in's forms to them. GetExcelWindowHandle
 * asks the host for its handle from version 10 on; on older versions FindExcelHwnd searches
 * top-level windows for one of this process. SetExcelAsFormParent can narrow that handle to the
 * active workbook's window through GetWorkbookHwnd, then makes it the form's owner or parent. Each
 * failure inside Trap is logged and answered with a 0 handle or no change.
 */
#include "foundation/MWindows.h"

#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Window.h"
#include "platform/os/SystemInfo.h"
#include "runtime/VbRules.h"

namespace quillfen::MWindows {

namespace {

constexpr const char* kModule = "MWindows";

// The same object-not-set error raised for each missing service or host.
VbError NotSet() { return VbError(vberr::kObjectNotSet, "Object variable or With block variable not set"); }

os::WindowManager& Windows() {
    auto* w = platform::Current().windows;
    if (!w) throw NotSet();
    return *w;
}

excel::Application& App() {
    auto* app = MGlobalVariables::ExcelApp;
    if (!app) throw NotSet();
    return *app;
}

}  // namespace

// Mode 1 sets the owner and mode 2 the parent; any other mode finds the window but changes
// nothing.
void SetExcelAsFormParent(os::Hwnd form, long mode, long windowKind) {
    if (!MGlobalVariables::ExcelApp) return;
    Trap({kModule, "SetExcelAsFormParent"}, [&] {
        os::Hwnd owner = GetExcelWindowHandle();
        // Kind 2 swaps to the active workbook's window, found by its caption; on failure that
        // gives 0.
        if (windowKind == 2) {
            std::string caption = VbRules::Obj(App().ActiveWindow()).Caption();
            owner = GetWorkbookHwnd(owner, caption);
        }
        if (mode == 1) Windows().SetOwner(form, owner);
        else if (mode == 2) Windows().SetParent(form, owner);
    });
}

os::Hwnd GetExcelWindowHandle() {
    if (!MGlobalVariables::ExcelApp) return 0;
    return Trap<os::Hwnd>({kModule, "GetExcelWindowHandle"}, 0, [&]() -> os::Hwnd {
        // The handle property exists from version 10 on.
        if (MGlobalVariables::ExcelVersion >= 10) return App().Hwnd();
        return FindExcelHwnd("XLMAIN", App().Caption());
    });
}

os::Hwnd FindExcelHwnd(const std::string& className, const std::string& windowText) {
    return Trap<os::Hwnd>({kModule, "FindExcelHwnd"}, 0, [&]() -> os::Hwnd {
        auto& windows = Windows();
        auto* system = platform::Current().system;
        if (!system) throw NotSet();
        os::Hwnd desktop = windows.DesktopWindow();
        long self = system->CurrentProcessId();
        // Other processes of the host may show a main window with the same
        // class and caption.
        os::Hwnd found = 0;
        do {
            // Each search continues after the last window found; the loop stops at 0 or at the
            // first match owned by this process.
            found = windows.FindWindowEx(desktop, found, className, windowText, false);
        } while (found != 0 && windows.WindowProcessId(found) != self);
        return found;
    });
}

os::Hwnd GetWorkbookHwnd(os::Hwnd mainWindow, const std::string& caption) {
    return Trap<os::Hwnd>({kModule, "GetWorkbookHwnd"}, 0, [&]() -> os::Hwnd {
        auto& windows = Windows();
        // The desk window is a direct child of the main window; without it no workbook window can
        // be found.
        os::Hwnd desk = windows.FindWindowEx(mainWindow, 0, "XLDESK", "", true);
        if (desk == 0) return 0;
        return windows.FindWindowEx(desk, 0, "EXCEL7", caption, false);
    });
}

}  // namespace quillfen::MWindows
