#pragma once

#include <string>

#include "platform/os/WindowManager.h"

namespace quillfen::os {

constexpr long kHelpContext = 15;  // HH_HELP_CONTEXT

// The compiled help viewer.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the help file at a topic; returns the help window, 0 when none
    // opened (file missing, no such topic).
    virtual Hwnd HtmlHelp(Hwnd owner, const std::string& helpFile, long command, long data) = 0;
};

}  // namespace quillfen::os
