#pragma once

#include <optional>
#include <string>

#include "platform/os/WindowManager.h"

namespace quillfen::os {

// The desktop shell: opening documents and web pages, browsing for a folder.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a document, folder or web address with its default program;
    // returns a value above 32 on success, as the system does.
    virtual long ShellExecute(Hwnd owner, const std::string& operation, const std::string& file) = 0;
    // The folder the user picked, or nothing when the user cancelled.
    virtual std::optional<std::string> BrowseForFolder(Hwnd owner, const std::string& title, long flags) = 0;
};

}  // namespace quillfen::os
