#pragma once

#include <string>

namespace quillfen::os {

// A window handle; 0 is none.
using Hwnd = long;

// The system's window tree, as far as dialog ownership needs it.
class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual Hwnd DesktopWindow() = 0;
    // The next child of parent after `after` (0: from the first) whose class
    // and text match; an empty class or text matches any. 0 when none.
    virtual Hwnd FindWindowEx(Hwnd parent, Hwnd after, const std::string& className, const std::string& text,
                              bool matchAnyText) = 0;
    virtual long WindowProcessId(Hwnd window) = 0;  // 0 for an unknown window
    virtual std::string ClassName(Hwnd window) = 0;
    virtual std::string WindowText(Hwnd window) = 0;
    // The owner (GWL_HWNDPARENT) and the parent of a window; raise for an
    // unknown window.
    virtual void SetOwner(Hwnd window, Hwnd owner) = 0;
    virtual Hwnd Owner(Hwnd window) = 0;
    virtual void SetParent(Hwnd window, Hwnd parent) = 0;
    virtual Hwnd Parent(Hwnd window) = 0;
};

}  // namespace quillfen::os
