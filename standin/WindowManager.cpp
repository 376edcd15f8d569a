/*
 * Keeps a simulated window tree as a map from handle to window record. Handles grow with each
 * creation, so map order is creation order and reverse order is top-down z-order. Create and the
 * setters check any non-desktop parent or owner with Get, which raises an invalid-procedure-call
 * error for an unknown handle. A parent of 0 is stored as the desktop.
 */
#include "standin/WindowManager.h"

#include "runtime/VbError.h"

namespace quillfen::standin {

WindowManager::WindowManager(long processId) : processId_(processId) {}

WindowManager::Win& WindowManager::Get(os::Hwnd window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) throw VbError(vberr::kInvalidProcedureCall, "Invalid window handle");
    return it->second;
}

os::Hwnd WindowManager::Create(const std::string& className, const std::string& text, os::Hwnd parent,
                               long processId) {
    // The parent is looked up only so that an unknown handle raises; 0 and the desktop are always
    // accepted.
    if (parent != kDesktop && parent != 0) Get(parent);
    // Handles step by 0x10 from 0x20000, so the first window gets 0x20010.
    os::Hwnd h = (next_ += 0x10);
    windows_[h] = Win{className, text, parent == 0 ? kDesktop : parent, 0, processId == 0 ? processId_ : processId};
    return h;
}

void WindowManager::Destroy(os::Hwnd window) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second.parent == window) {
            os::Hwnd child = it->first;
            Destroy(child);
            // The recursive call erased the child and its descendants, so the iterator is found
            // again just past the child's handle; earlier entries were already checked.
            it = windows_.upper_bound(child);
        } else {
            ++it;
        }
    }
    windows_.erase(window);
}

void WindowManager::SetText(os::Hwnd window, const std::string& text) { Get(window).text = text; }

os::Hwnd WindowManager::FindWindowEx(os::Hwnd parent, os::Hwnd after, const std::string& className,
                                     const std::string& text, bool matchAnyText) {
    if (parent == 0) parent = kDesktop;
    // Z-order: the window made last is on top and found first.
    auto it = after == 0 ? windows_.rbegin() : std::make_reverse_iterator(windows_.lower_bound(after));
    for (; it != windows_.rend(); ++it) {
        const Win& w = it->second;
        if (w.parent != parent) continue;
        if (!className.empty() && w.className != className) continue;
        if (!matchAnyText && w.text != text) continue;
        return it->first;
    }
    return 0;
}

long WindowManager::WindowProcessId(os::Hwnd window) {
    auto it = windows_.find(window);
    // An unknown handle gives process id 0 instead of raising.
    return it == windows_.end() ? 0 : it->second.processId;
}

std::string WindowManager::ClassName(os::Hwnd window) { return Get(window).className; }
std::string WindowManager::WindowText(os::Hwnd window) { return Get(window).text; }

void WindowManager::SetOwner(os::Hwnd window, os::Hwnd owner) {
    if (owner != 0) Get(owner);
    Get(window).owner = owner;
}

os::Hwnd WindowManager::Owner(os::Hwnd window) { return Get(window).owner; }

void WindowManager::SetParent(os::Hwnd window, os::Hwnd parent) {
    if (parent != 0) Get(parent);
    Get(window).parent = parent == 0 ? kDesktop : parent;
}

os::Hwnd WindowManager::Parent(os::Hwnd window) { return Get(window).parent; }

}  // namespace quillfen::standin
