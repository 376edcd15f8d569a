// The shipped help answers every help topic the add-in can open. The context
// ids are read from the sources themselves, so a dialog that gains a Help
// button or a new id fails here until its page is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/MUtilities.h"
#include "platform/standin/HelpViewer.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

std::string HelpScanSourceDir() {
    if (const char* src = std::getenv("QF_SOURCE_DIR")) return src;
    return QF_RESOURCES_DIR "/..";
}

std::string HelpScanRead(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool HelpScanIsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The end of the string or character literal that starts at `i`.
size_t HelpScanLiteralEnd(const std::string& code, size_t i) {
    if (code[i] == 'R' && code[i + 1] == '"') {  // raw string: R"delim( ... )delim"
        const size_t open = code.find('(', i);
        if (open == std::string::npos) return code.size();
        const std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
        const size_t end = code.find(close, open);
        return end == std::string::npos ? code.size() : end + close.size();
    }
    const char quote = code[i];
    for (size_t j = i + 1; j < code.size(); ++j) {
        if (code[j] == '\\') ++j;
        else if (code[j] == quote) return j + 1;
    }
    return code.size();
}

bool HelpScanLiteralStarts(const std::string& code, size_t i) {
    if (code[i] == '"') return true;
    if (code[i] == '\'') return i == 0 || !std::isxdigit(static_cast<unsigned char>(code[i - 1]));  // not 1'000
    return code[i] == 'R' && i + 1 < code.size() && code[i + 1] == '"' && (i == 0 || !HelpScanIsNamePart(code[i - 1]));
}

// The code without its comments, so that a commented-out call counts for
// nothing; literals are kept as they are.
std::string HelpScanWithoutComments(const std::string& code) {
    std::string out;
    for (size_t i = 0; i < code.size();) {
        if (HelpScanLiteralStarts(code, i)) {
            const size_t end = HelpScanLiteralEnd(code, i);
            out.append(code, i, end - i);
            i = end;
        } else if (code.compare(i, 2, "//") == 0) {
            i = std::min(code.find('\n', i), code.size());
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = code.find("*/", i + 2);
            i = end == std::string::npos ? code.size() : end + 2;
            out += ' ';
        } else {
            out += code[i++];
        }
    }
    return out;
}

std::string HelpScanTrim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Where `name` stands as a whole word, from `from` on; npos when nowhere.
size_t HelpScanFindWord(const std::string& code, const std::string& name, size_t from) {
    for (size_t at = code.find(name, from); at != std::string::npos; at = code.find(name, at + 1))
        if ((at == 0 || !HelpScanIsNamePart(code[at - 1])) &&
            (at + name.size() >= code.size() || !HelpScanIsNamePart(code[at + name.size()])))
            return at;
    return std::string::npos;
}

// The arguments of each call of `name` in the code, split at the commas
// outside nested brackets and literals.
std::vector<std::vector<std::string>> HelpScanCallArguments(const std::string& code, const std::string& name) {
    std::vector<std::vector<std::string>> calls;
    for (size_t at = HelpScanFindWord(code, name, 0); at != std::string::npos; at = HelpScanFindWord(code, name, at + 1)) {
        size_t i = code.find_first_not_of(" \t\r\n", at + name.size());
        if (i == std::string::npos || code[i] != '(') continue;
        std::vector<std::string> args(1);
        int depth = 0;
        for (++i; i < code.size(); ++i) {
            const char c = code[i];
            if (HelpScanLiteralStarts(code, i)) {
                const size_t end = HelpScanLiteralEnd(code, i);
                args.back().append(code, i, end - i);
                i = end - 1;
                continue;
            }
            if (c == ')' && depth == 0) break;
            if (c == '(' || c == '{' || c == '[') ++depth;
            if (c == ')' || c == '}' || c == ']') --depth;
            if (c == ',' && depth == 0) args.emplace_back();
            else args.back() += c;
        }
        for (auto& a : args) a = HelpScanTrim(a);
        calls.push_back(args);
    }
    return calls;
}

// The expression a name is given in the file ("name = expression;"), or "".
std::string HelpScanDefinitionOf(const std::string& code, const std::string& name) {
    for (size_t at = HelpScanFindWord(code, name, 0); at != std::string::npos; at = HelpScanFindWord(code, name, at + 1)) {
        const size_t eq = code.find_first_not_of(" \t\r\n", at + name.size());
        if (eq == std::string::npos || code[eq] != '=' || code.compare(eq, 2, "==") == 0) continue;
        const size_t end = code.find(';', eq);
        if (end != std::string::npos) return HelpScanTrim(code.substr(eq + 1, end - eq - 1));
    }
    return "";
}

// The help context ids the code names, with where each was found, and what
// could not be told.
struct HelpIdsInCode {
    std::map<std::string, long> constants;  // the HelpContext table of the help module
    std::map<long, std::string> ids;        // id -> first place the code passes it
    std::map<long, std::string> captions;   // id -> caption of the dialog made with it
    std::vector<std::string> unresolved;
};

// An argument that names a help id: HelpContext constants, whole numbers, or
// a name defined in the same file as one of those.
void ResolveHelpArgument(const std::string& arg, const std::string& code, const std::string& where, int depth,
                         HelpIdsInCode& found) {
    static const std::regex contextRef(R"(HelpContext::(\w+))");
    static const std::regex number(R"(\b\d+\b)");
    static const std::regex identifier(R"(^[A-Za-z_]\w*$)");
    auto add = [&](long id) { found.ids.emplace(id, where); };
    bool named = false;
    for (auto it = std::sregex_iterator(arg.begin(), arg.end(), contextRef); it != std::sregex_iterator(); ++it) {
        named = true;
        auto c = found.constants.find((*it)[1]);
        if (c == found.constants.end()) found.unresolved.push_back(where + ": no HelpContext::" + (*it)[1].str());
        else add(c->second);
    }
    if (named) return;
    static const std::regex wholeNumber(R"(\d+)");
    if (std::regex_match(arg, wholeNumber)) return add(std::stol(arg));
    if (depth < 4 && std::regex_match(arg, identifier)) {
        const std::string expr = HelpScanDefinitionOf(code, arg);
        if (std::regex_search(expr, contextRef) || std::regex_match(expr, identifier))
            return ResolveHelpArgument(expr, code, where, depth + 1, found);
        bool any = false;
        for (auto it = std::sregex_iterator(expr.begin(), expr.end(), number); it != std::sregex_iterator(); ++it) {
            add(std::stol(it->str()));
            any = true;
        }
        if (any) return;
    }
    found.unresolved.push_back(where + ": cannot tell which help id \"" + arg + "\" is");
}

HelpIdsInCode ScanHelpIds(const fs::path& src) {
    HelpIdsInCode found;
    const std::string header = HelpScanRead(src / "foundation" / "MUtilities.h");
    const size_t open = header.find("namespace HelpContext {");
    if (open != std::string::npos) {
        const std::string body = header.substr(open, header.find('}', open) - open);
        static const std::regex constant(R"(constexpr\s+long\s+(\w+)\s*=\s*(\d+)\s*;)");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), constant); it != std::sregex_iterator(); ++it)
            found.constants[(*it)[1]] = std::stol((*it)[2]);
    }
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& path = entry.path();
        const std::string file = path.filename().string();
        if (!entry.is_regular_file() || file.ends_with("_test.cpp") ||
            (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        const std::string code = HelpScanWithoutComments(HelpScanRead(path));
        const std::string where = fs::relative(path, src).string();
        // Each dialog frame made with a help id passes it to the help.
        for (const auto& args : HelpScanCallArguments(code, "CDialogFrame")) {
            if (args.size() != 3 || args[0].starts_with("const ")) continue;
            ResolveHelpArgument(args[2], code, where, 0, found);
            static const std::regex constant(R"(HelpContext::(\w+))");
            std::smatch m;
            const std::string& caption = args[1];
            if (caption.size() >= 2 && caption.front() == '"' && std::regex_search(args[2], m, constant) &&
                found.constants.count(m[1]))
                found.captions[found.constants[m[1]]] = HelpScanTrim(caption.substr(1, caption.size() - 2));
        }
        for (const auto& args : HelpScanCallArguments(code, "ShowHelpTopic")) {
            const std::string& id = args[0];
            if (id.starts_with("long ")) continue;  // its own declaration
            // The dialog frame hands on the id its dialog was made with (above).
            if (file.starts_with("CDialogFrame.") && id == "m_HelpContextId") continue;
            ResolveHelpArgument(id, code, where, 0, found);
        }
    }
    return found;
}

std::string HelpMapFile() { return HelpScanSourceDir() + "/resources/" + MUtilities::kHelpFileName; }

// The words of a page a reader sees: its body without tags.
size_t HelpPageWords(const std::string& html) {
    std::string body = html.substr(std::min(html.find("<body"), html.size()));
    body = std::regex_replace(body, std::regex("<[^>]*>"), " ");
    std::istringstream words(body);
    size_t count = 0;
    for (std::string w; words >> w;) ++count;
    return count;
}

TEST(HelpTopicsTest, TheScanReadsTheHelpIdsTheCodePasses) {
    const HelpIdsInCode found = ScanHelpIds(HelpScanSourceDir() + "/src");
    EXPECT_TRUE(found.unresolved.empty()) << ::testing::PrintToString(found.unresolved);
    // The scan reads the code's own constants, as the compiler does.
    EXPECT_EQ(found.constants.at("frmFlowchartWizard"), MUtilities::HelpContext::frmFlowchartWizard);
    EXPECT_EQ(found.constants.at("frmSettingsSecondTab"), MUtilities::HelpContext::frmSettingsSecondTab);
    // It finds ids passed through the frame, through ShowHelpTopic with a
    // constant of the dialog's own and with a choice between two tabs.
    for (long id : {MUtilities::HelpContext::frmFlowchartWizard, MUtilities::HelpContext::frmHelp,
                    MUtilities::HelpContext::frmSettings, MUtilities::HelpContext::frmSettingsSecondTab})
        EXPECT_EQ(found.ids.count(id), 1u) << id;
    EXPECT_EQ(found.captions.at(MUtilities::HelpContext::frmFlowchartWizard), "Text to Flowchart Wizard");
}

TEST(HelpTopicsTest, EveryHelpIdTheCodePassesHasItsPage) {
    const HelpIdsInCode found = ScanHelpIds(HelpScanSourceDir() + "/src");
    ASSERT_FALSE(found.ids.empty());
    EXPECT_TRUE(found.unresolved.empty()) << ::testing::PrintToString(found.unresolved);
    // The ids of the help module's table too, passed or not yet.
    std::map<long, std::string> ids = found.ids;
    for (const auto& [name, id] : found.constants) ids.emplace(id, "HelpContext::" + name);
    const standin::HelpMap map = standin::HelpMap::Read(HelpMapFile());
    EXPECT_TRUE(map.problems.empty()) << ::testing::PrintToString(map.problems);
    for (const auto& [id, where] : ids) {
        SCOPED_TRACE("context id " + std::to_string(id) + " (" + where + ")");
        const std::string page = map.PathOf(HelpMapFile(), id);
        ASSERT_FALSE(page.empty()) << "no page in the help map";
        ASSERT_TRUE(fs::is_regular_file(page)) << page;
        const std::string html = HelpScanRead(page);
        std::smatch title;
        ASSERT_TRUE(std::regex_search(html, title, std::regex(R"(<title>([^<]+)</title>)"))) << page;
        EXPECT_NE(html.find("<h1>"), std::string::npos) << page;
        EXPECT_GE(HelpPageWords(html), 80u) << page << " says too little to help";
    }
}

// A dialog's page is found by the name the user sees on the dialog.
TEST(HelpTopicsTest, EachDialogsPageIsHeadedWithItsCaption) {
    const HelpIdsInCode found = ScanHelpIds(HelpScanSourceDir() + "/src");
    ASSERT_FALSE(found.captions.empty());
    const standin::HelpMap map = standin::HelpMap::Read(HelpMapFile());
    for (const auto& [id, caption] : found.captions) {
        SCOPED_TRACE(caption);
        const std::string page = map.PathOf(HelpMapFile(), id);
        if (page.empty()) continue;  // reported by the test above
        const std::string html = HelpScanRead(page);
        EXPECT_NE(html.find("<h1>" + caption), std::string::npos);
    }
}

// Every page can be reached from the contents, and every link of the help
// leads to a page that is there.
TEST(HelpTopicsTest, EveryPageIsReachedFromTheContentsAndNoLinkIsBroken) {
    const fs::path folder = fs::path(HelpMapFile()).parent_path();
    const standin::HelpMap map = standin::HelpMap::Read(HelpMapFile());
    ASSERT_EQ(map.pages.count(MUtilities::HelpContext::frmHelp), 1u);
    std::set<std::string> pages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".html") pages.insert(entry.path().filename().string());
    std::set<std::string> reached;
    std::vector<std::string> todo = {map.pages.at(MUtilities::HelpContext::frmHelp)};
    static const std::regex link(R"re(href="([^"#]+)(#[^"]*)?")re");
    while (!todo.empty()) {
        const std::string page = todo.back();
        todo.pop_back();
        if (!reached.insert(page).second) continue;
        const std::string html = HelpScanRead(folder / page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            EXPECT_TRUE(fs::is_regular_file(folder / target)) << page << " links to " << target;
            if (target.ends_with(".html")) todo.push_back(target);
        }
    }
    EXPECT_EQ(reached, pages);
    EXPECT_EQ(reached.count("how-do-i.html"), 1u);
}

}  // namespace
}  // namespace quillfen
