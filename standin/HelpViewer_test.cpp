/*
 * Drives HelpViewer and HelpMap against real files in a fresh temporary folder for each test.
 * SetUp makes a unique root with mkdtemp, the help folder and map path sit under it, and TearDown
 * removes the whole tree. Open clears the journal, calls HtmlHelp with a fixed owner, and checks
 * that exactly one "help" entry came out; each test then inspects that entry and the returned
 * window. The tests cover pages that open, each way a request yields no window, pages written or
 * linked out of the help folder, per-line map problems, and an oversized map.
 */
#include "standin/HelpViewer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "standin/Journal.h"
#include "standin/WindowManager.h"

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

// A help folder of its own per test: a map and the pages it names.
class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the path of the folder
        // it created.
        std::string pattern = (fs::temp_directory_path() / "quillfen-help-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Only paths are set here; Write creates the help folder the first time something is
        // written into it.
        folder_ = (root_ / "help").string();
        map_ = folder_ + "/quillfen-help.map";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // Creates missing parent folders so a test can write pages in subfolders such as wizard/.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The viewer's answer for one topic: its window and what it recorded.
    struct Opened {
        os::Hwnd window;
        JournalEntry entry;
    };
    Opened Open(const std::string& helpFile, long topic, long command = os::kHelpContext) {
        // Clearing first lets the count check see only this call's entries.
        journal_.Clear();
        const os::Hwnd window = viewer_.HtmlHelp(0x4711, helpFile, command, topic);
        EXPECT_EQ(journal_.OfKind("help").size(), 1u);
        // If no entry came out, at(0) throws instead of reading past the end, after EXPECT_EQ has
        // already reported the count.
        return {window, journal_.OfKind("help").at(0)};
    }

    fs::path root_;
    std::string folder_;
    std::string map_;
    Journal journal_;
    WindowManager windows_{4242};
    HelpViewer viewer_{journal_, windows_};
};

TEST_F(HelpViewerTest, AKnownTopicOpensThePageTheMapNames) {
    // CRLF endings, a comment, a blank line and padding on both sides of '=' must all be
    // tolerated; line four trims to id 2100 and page wizard/flowchart-wizard.html.
    Write(map_, "# topics\r\n100=contents.html\r\n\r\n  2100 = wizard/flowchart-wizard.html  \r\n");
    Write(folder_ + "/contents.html", "<h1>Contents</h1>");
    Write(folder_ + "/wizard/flowchart-wizard.html", "<h1>Wizard</h1>");
    const struct {
        long topic;
        std::string page;
    } cases[] = {{100, folder_ + "/contents.html"}, {2100, folder_ + "/wizard/flowchart-wizard.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        const Opened opened = Open(map_, c.topic);
        EXPECT_NE(opened.window, 0);
        EXPECT_TRUE(windows_.Exists(opened.window));
        EXPECT_EQ(opened.entry.Detail("opened"), "true");
        // The recorded page is the map's folder joined with the page as the map wrote it.
        EXPECT_EQ(opened.entry.Detail("page"), c.page);
        EXPECT_EQ(opened.entry.text, c.page);
        EXPECT_EQ(opened.entry.Detail("topic"), std::to_string(c.topic));
        EXPECT_EQ(opened.entry.Detail("owner"), std::to_string(0x4711));
        EXPECT_EQ(opened.entry.Detail("file"), map_);
    }
}

// No window (so the add-in reports the help file missing) whenever the page
// cannot be found, and the journal says why.
TEST_F(HelpViewerTest, NoWindowOpensWithoutAPageForTheTopic) {
    Write(map_, "100=contents.html\n200=missing.html\n");
    Write(folder_ + "/contents.html", "<h1>Contents</h1>");
    // A file that exists but is not a map: its one line has no '=', so the map keeps no pages and
    // the reason gets that problem appended.
    Write(root_.string() + "/old.chm", "help");
    // Each case gives text that must appear in the entry: a topic the map lacks, a mapped page not
    // on disk, a missing or unnamed map file, a file with no valid lines, a folder given as the
    // map (not a regular file), and a command other than kHelpContext.
    const struct {
        const char* what;
        std::string helpFile;
        long topic;
        long command;
        const char* says;
    } cases[] = {
        {"unknown topic", map_, 999, os::kHelpContext, "no page for topic 999"},
        {"page missing", map_, 200, os::kHelpContext, "missing.html not found"},
        {"map missing", folder_ + "/absent.map", 100, os::kHelpContext, "absent.map not found"},
        {"no help file named", "", 100, os::kHelpContext, "not named"},
        {"a file that is no map", root_.string() + "/old.chm", 100, os::kHelpContext, "no page for topic 100"},
        {"the help folder itself", folder_, 100, os::kHelpContext, "not found"},
        {"another help command", map_, 100, 0, "help command 0 is not offered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Opened opened = Open(c.helpFile, c.topic, c.command);
        EXPECT_EQ(opened.window, 0);
        EXPECT_EQ(opened.entry.Detail("opened"), "false");
        EXPECT_EQ(opened.entry.Detail("page"), "");
        EXPECT_NE(opened.entry.text.find(c.says), std::string::npos) << opened.entry.text;
    }
}

// The map is outside input: a page it names must lie inside the help folder,
// however the path is written, even when the file it points to exists.
TEST_F(HelpViewerTest, APageOutsideTheHelpFolderIsNeverOpened) {
    Write(root_.string() + "/secret.html", "not help");
    // InsideHelpFolder turns away each form: ".." parts in the first two, a leading '/' in the
    // absolute path, a backslash in the fourth, and a colon in the last two.
    const std::vector<std::string> pages = {"../secret.html", "sub/../../secret.html", root_.string() + "/secret.html",
                                            "..\\secret.html", "C:secret.html", "file:secret.html"};
    std::string text;
    // Topics run from 100 to 105, one per page.
    for (size_t i = 0; i < pages.size(); ++i) text += std::to_string(100 + i) + "=" + pages[i] + "\n";
    Write(map_, text);
    const HelpMap map = HelpMap::Read(map_);
    // Every line fails the checks, so no page is kept and each line gives one problem.
    EXPECT_TRUE(map.pages.empty());
    EXPECT_EQ(map.problems.size(), pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        EXPECT_EQ(Open(map_, static_cast<long>(100 + i)).window, 0);
    }
}

// A page of the help folder that is a link out of it (to /etc/passwd, or
// a folder of pages linked elsewhere) is not opened; a link to another page
// of the help is.
TEST_F(HelpViewerTest, APageLinkedOutOfTheHelpFolderIsNeverOpened) {
    Write(root_.string() + "/elsewhere/secret.html", "not help");
    Write(folder_ + "/contents.html", "<h1>Contents</h1>");
    // Links inside the help folder point to a system file, a folder outside, a page outside, and,
    // through a relative target, to contents.html, which canonical resolves within help.
    fs::create_symlink("/etc/passwd", folder_ + "/passwd.html");
    fs::create_symlink(root_ / "elsewhere", folder_ + "/linked");
    fs::create_symlink(root_ / "elsewhere/secret.html", folder_ + "/secret.html");
    fs::create_symlink("contents.html", folder_ + "/start.html");
    Write(map_, "1=passwd.html\n2=linked/secret.html\n3=secret.html\n4=start.html\n");
    // The pages for topics 1 to 3 all exist through their links, so only ResolvesInside stops
    // them.
    for (long topic : {1, 2, 3}) {
        SCOPED_TRACE(topic);
        const Opened opened = Open(map_, topic);
        EXPECT_EQ(opened.window, 0);
        EXPECT_EQ(opened.entry.Detail("opened"), "false");
        EXPECT_NE(opened.entry.text.find("leads out of the help folder"), std::string::npos) << opened.entry.text;
    }
    const Opened start = Open(map_, 4);
    EXPECT_NE(start.window, 0);
    // The recorded page is the link's own path, not the file it resolves to.
    EXPECT_EQ(start.entry.Detail("page"), folder_ + "/start.html");
}

TEST_F(HelpViewerTest, TheMapSaysWhichLinesItCouldNotTake) {
    Write(map_,
          "# comment\n"
          "10000=contents.html\n"
          "no equals sign\n"
          "abc=page.html\n"
          "=page.html\n"
          "-5=page.html\n"
          "99999999999=page.html\n"
          "10000=other.html\n"
          "1400=\n"
          "1700=start.html\n");
    const HelpMap map = HelpMap::Read(map_);
    EXPECT_EQ(map.pages, (std::map<long, std::string>{{1700, "start.html"}, {10000, "contents.html"}}));
    const std::vector<std::string> expected = {
        "line 3: no '=' between context id and page",
        "line 4: context id \"abc\" is not a whole number",
        "line 5: context id \"\" is not a whole number",
        "line 6: context id \"-5\" is not a whole number",
        "line 7: context id \"99999999999\" is not a whole number",
        "line 8: context id 10000 already has a page",
        "line 9: page \"\" is not a path inside the help folder",
    };
    EXPECT_EQ(map.problems, expected);
}

TEST_F(HelpViewerTest, AFileFarTooLargeForAMapIsNotRead) {
    // 18 bytes of entry plus 1048577 filler bytes exceed 1 << 20, so the whole map is refused even
    // though its first line is valid.
    Write(map_, "100=contents.html\n" + std::string((1 << 20) + 1, '#'));
    Write(folder_ + "/contents.html", "<h1>Contents</h1>");
    const HelpMap map = HelpMap::Read(map_);
    EXPECT_TRUE(map.pages.empty());
    ASSERT_EQ(map.problems.size(), 1u);
    EXPECT_NE(map.problems[0].find("too large"), std::string::npos);
    const Opened opened = Open(map_, 100);
    EXPECT_EQ(opened.window, 0);
    // With no pages left, HtmlHelp appends the map's first problem to its reason.
    EXPECT_NE(opened.entry.text.find("too large"), std::string::npos) << opened.entry.text;
}

}  // namespace
}  // namespace quillfen::standin
