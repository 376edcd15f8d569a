#pragma once

#include "platform/os/HelpViewer.h"

namespace quillfen::standin {

class Journal;
class WindowManager;

// Records every help call; opens a window only when the help file exists.
class HelpViewer : public os::HelpViewer {
public:
    HelpViewer(Journal& journal, WindowManager& windows) : journal_(journal), windows_(windows) {}
    os::Hwnd HtmlHelp(os::Hwnd owner, const std::string& helpFile, long command, long data) override;

private:
    Journal& journal_;
    WindowManager& windows_;
};

}  // namespace quillfen::standin
