/*
 * Stands in for HTML help: each call goes into the journal with its file, command, topic, owner
 * and whether it opened, and a "HH Parent" window is created only when the help file is an
 * existing regular file. Otherwise the call returns 0.
 */
#include "platform/standin/HelpViewer.h"

#include <filesystem>

#include "platform/standin/Journal.h"
#include "platform/standin/WindowManager.h"

namespace quillfen::standin {

os::Hwnd HelpViewer::HtmlHelp(os::Hwnd owner, const std::string& helpFile, long command, long data) {
    // The error_code overload makes an unreadable or odd path count as missing instead of
    // throwing.
    std::error_code ec;
    bool exists = !helpFile.empty() && std::filesystem::is_regular_file(helpFile, ec);
    os::Hwnd window = exists ? windows_.Create("HH Parent", "Help", 0) : 0;
    journal_.Add({"help",
                  "",
                  helpFile,
                  {{"file", helpFile},
                   {"command", std::to_string(command)},
                   {"topic", std::to_string(data)},
                   {"owner", std::to_string(owner)},
                   {"opened", exists ? "true" : "false"}}});
    return window;
}

}  // namespace quillfen::standin
