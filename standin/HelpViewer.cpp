/*
 * Turns a topic number into a help page through a plain-text map file, and opens a window only
 * when the page passes every check. HtmlHelp checks the command and the map file, has
 * HelpMap::Read parse the map afresh on each call, and asks PathOf for the page beside the map. It
 * then checks that the page exists and that, with links followed, it stays under the map's folder.
 * Every call, opened or not, leaves exactly one "help" journal entry whose text is either the page
 * or the reason nothing opened.
 */
#include "standin/HelpViewer.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "standin/Journal.h"
#include "standin/WindowManager.h"

namespace quillfen::standin {

namespace fs = std::filesystem;

namespace {

// A help map is a few dozen lines; anything far larger is not one.
constexpr std::uintmax_t kMaxMapBytes = 1 << 20;

// Strips spaces and tabs from both ends, and a line of only blanks gives "": for example, "  2100
// = a.html  " becomes "2100 = a.html".
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A page stays inside the help folder: a relative path of plain names.
bool InsideHelpFolder(const std::string& page) {
    // A purely lexical check on the text as written: it rejects empty and absolute paths,
    // backslashes, colons, control characters and any ".." part, so "sub/../../x.html" fails while
    // "sub/x.html" passes. Links are left to ResolvesInside.
    if (page.empty() || page.front() == '/') return false;
    for (char c : page)
        if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    for (const auto& part : fs::path(page))
        if (part == "..") return false;
    return true;
}

// Whether the page, with every link on its way followed, lies inside the
// folder: a page (or a folder of pages) may be a link, but only to help.
bool ResolvesInside(const std::string& page, const std::string& folder) {
    std::error_code ec;
    // canonical fails on a missing path, so both the page and the folder must exist; HtmlHelp runs
    // this only after its existence test.
    const fs::path real = fs::canonical(page, ec);
    if (ec) return false;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return false;
    // The folder's parts must be a prefix of the page's parts with at least one part left over, so
    // the folder itself does not count. For example, root /t/help passes /t/help/a.html but fails
    // /t/helpx/a.html at its last part.
    auto r = root.begin();
    auto p = real.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == real.end() || *p != *r) return false;
    return p != real.end();
}

}  // namespace

HelpMap HelpMap::Read(const std::string& mapFile) {
    HelpMap map;
    std::error_code ec;
    // file_size fails on a missing path, and is_regular_file then turns away folders and other
    // non-files; both cases are reported as unreadable.
    const auto size = fs::file_size(mapFile, ec);
    if (ec || !fs::is_regular_file(mapFile, ec)) {
        map.problems.push_back(mapFile + " cannot be read");
        return map;
    }
    // Any size over 1 << 20, that is 1048576 bytes, is refused before a single line is read.
    if (size > kMaxMapBytes) {
        map.problems.push_back(mapFile + " is too large for a help map");
        return map;
    }
    std::ifstream in(mapFile, std::ios::binary);
    if (!in) {
        map.problems.push_back(mapFile + " cannot be read");
        return map;
    }
    std::string line;
    // number counts every line of the file, blank and '#' lines too, so each problem points at the
    // line as it appears in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Drops the carriage return of a CRLF ending before trimming.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = Trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        auto problem = [&](const std::string& why) {
            map.problems.push_back("line " + std::to_string(number) + ": " + why);
        };
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            problem("no '=' between context id and page");
            continue;
        }
        const std::string id = Trimmed(line.substr(0, equals));
        const std::string page = Trimmed(line.substr(equals + 1));
        std::int32_t contextId = 0;
        // Parsing into a 32-bit int rejects text that overflows it, and trailing junk leaves end
        // short of the text. Negatives parse but are refused, so "-5", "12a" and "99999999999" all
        // fail here.
        const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), contextId);
        if (id.empty() || error != std::errc() || end != id.data() + id.size() || contextId < 0) {
            problem("context id \"" + id + "\" is not a whole number");
            continue;
        }
        if (!InsideHelpFolder(page)) {
            problem("page \"" + page + "\" is not a path inside the help folder");
            continue;
        }
        // emplace keeps the first page for an id; a later line with the same id is reported and
        // its page ignored.
        if (!map.pages.emplace(contextId, page).second)
            problem("context id " + id + " already has a page");
    }
    return map;
}

std::string HelpMap::PathOf(const std::string& mapFile, long contextId) const {
    auto it = pages.find(contextId);
    if (it == pages.end()) return "";
    // Joins the page to the map's own folder and normalises the result lexically, so map "h/map"
    // with page "w/./a.html" gives "h/w/a.html"; no file is touched.
    return (fs::path(mapFile).parent_path() / it->second).lexically_normal().string();
}

os::Hwnd HelpViewer::HtmlHelp(os::Hwnd owner, const std::string& helpFile, long command, long data) {
    std::error_code ec;
    std::string page;
    std::string why;  // why nothing opened
    // Each later branch runs only if every earlier check passed, so the first failing check
    // supplies the reason.
    if (command != os::kHelpContext) {
        why = "help command " + std::to_string(command) + " is not offered";
    } else if (helpFile.empty() || !fs::is_regular_file(helpFile, ec)) {
        why = "help file " + (helpFile.empty() ? std::string("not named") : helpFile + " not found");
    } else {
        // The map is read again on every call, so edits to it apply from the next request.
        const HelpMap map = HelpMap::Read(helpFile);
        page = map.PathOf(helpFile, data);
        if (page.empty()) {
            why = "no page for topic " + std::to_string(data) + " in " + helpFile;
            // An empty map that has problems means the map itself was unusable (too large, for
            // example), so its first problem is added to the reason.
            if (map.pages.empty() && !map.problems.empty()) why += " (" + map.problems.front() + ")";
        } else if (!fs::is_regular_file(page, ec)) {
            why = "help page " + page + " not found";
        } else if (!ResolvesInside(page, fs::path(helpFile).parent_path().string())) {
            why = "help page " + page + " leads out of the help folder";
        }
    }
    const bool opened = why.empty();
    // A window is created only when a page opened; otherwise 0 is returned.
    os::Hwnd window = opened ? windows_.Create("HH Parent", "Quillfen Help", 0) : 0;
    // The entry records the map, page, command, topic and owner whether or not anything opened.
    journal_.Add({"help",
                  "",
                  opened ? page : why,
                  {{"file", helpFile},
                   {"page", opened ? page : ""},
                   {"command", std::to_string(command)},
                   {"topic", std::to_string(data)},
                   {"owner", std::to_string(owner)},
                   {"opened", opened ? "true" : "false"}}});
    return window;
}

}  // namespace quillfen::standin
