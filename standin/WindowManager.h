#pragma once

#include <map>
#include <string>

#include "platform/os/WindowManager.h"

namespace quillfen::standin {

// The system's window tree: every window has a class, a text, a parent, an
// owner and the process that made it. The desktop is the root.
class WindowManager : public os::WindowManager {
public:
    explicit WindowManager(long processId);

    os::Hwnd DesktopWindow() override { return kDesktop; }
    os::Hwnd FindWindowEx(os::Hwnd parent, os::Hwnd after, const std::string& className, const std::string& text,
                          bool matchAnyText) override;
    long WindowProcessId(os::Hwnd window) override;
    std::string ClassName(os::Hwnd window) override;
    std::string WindowText(os::Hwnd window) override;
    void SetOwner(os::Hwnd window, os::Hwnd owner) override;
    os::Hwnd Owner(os::Hwnd window) override;
    void SetParent(os::Hwnd window, os::Hwnd parent) override;
    os::Hwnd Parent(os::Hwnd window) override;

    // Made by the host's own windows and dialogs; processId 0 is this process.
    os::Hwnd Create(const std::string& className, const std::string& text, os::Hwnd parent, long processId = 0);
    void Destroy(os::Hwnd window);
    void SetText(os::Hwnd window, const std::string& text);
    bool Exists(os::Hwnd window) const { return windows_.count(window) != 0; }

    static constexpr os::Hwnd kDesktop = 0x10010;

private:
    struct Win {
        std::string className;
        std::string text;
        os::Hwnd parent;
        os::Hwnd owner;
        long processId;
    };
    Win& Get(os::Hwnd window);
    long processId_;
    os::Hwnd next_ = 0x20000;
    std::map<os::Hwnd, Win> windows_;  // creation order, bottom to top
};

}  // namespace quillfen::standin
