#pragma once

#include <string>

#include "platform/os/WindowManager.h"

namespace quillfen::os {

constexpr long kHelpContext = 15;  // HH_HELP_CONTEXT

// The help viewer. The help is a folder of HTML pages; the help file named
// to the viewer is that folder's map, which names the page of each help
// context id.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the help file at a topic; returns the help window, 0 when none
    // opened (help file missing, no page for the topic, page missing).
    virtual Hwnd HtmlHelp(Hwnd owner, const std::string& helpFile, long command, long data) = 0;
};

}  // namespace quillfen::os
