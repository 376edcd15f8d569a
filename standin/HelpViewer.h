#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/os/HelpViewer.h"

namespace quillfen::standin {

class Journal;
class WindowManager;

// The help map: one line per topic, "context id=page", the page a path
// relative to the map's folder; blank lines and lines starting with '#' are
// skipped.
struct HelpMap {
    std::map<long, std::string> pages;  // context id -> page, as written
    std::vector<std::string> problems;  // "line N: why" for lines not taken, or why the map is unreadable

    // Reads a map file; an unreadable or oversized file gives no pages and
    // says why.
    static HelpMap Read(const std::string& mapFile);
    // The path of the page the map names for a topic; "" when it names none.
    std::string PathOf(const std::string& mapFile, long contextId) const;
};

// Opens the page the help map names for a topic and records every call; no
// window when the map, its entry for the topic or the page is missing, or
// when the page, its links followed, lies outside the map's folder.
class HelpViewer : public os::HelpViewer {
public:
    HelpViewer(Journal& journal, WindowManager& windows) : journal_(journal), windows_(windows) {}
    os::Hwnd HtmlHelp(os::Hwnd owner, const std::string& helpFile, long command, long data) override;

private:
    Journal& journal_;
    WindowManager& windows_;
};

}  // namespace quillfen::standin
