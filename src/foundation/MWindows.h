#pragma once

#include <string>

#include "platform/os/WindowManager.h"

// The host's main and workbook windows, and the owner of the add-in's
// dialogs.
namespace quillfen::MWindows {

// Makes the host's window the owner (mode 1) or parent (mode 2) of a dialog
// window: the active workbook's window for window kind 2, else the main
// window. A window that cannot be found leaves the dialog as it is.
void SetExcelAsFormParent(os::Hwnd form, long mode, long windowKind);
// The host's main window; 0 when it cannot be found.
os::Hwnd GetExcelWindowHandle();
// The first top-level window of the class and text that belongs to this
// process; 0 when none.
os::Hwnd FindExcelHwnd(const std::string& className, const std::string& windowText);
// The workbook window with the caption inside the main window; 0 when none.
os::Hwnd GetWorkbookHwnd(os::Hwnd mainWindow, const std::string& caption);

}  // namespace quillfen::MWindows
