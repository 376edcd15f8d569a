// The shipped help answers every help topic the add-in can open: help is
// opened only by topic (MUtilities::HelpContext), and every topic is listed
// in kHelpTopics, so a new topic fails here until its page is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flowcharting/frmFlowLineInsert.h"
#include "flowcharting/frmFlowLinePrompt.h"
#include "flowcharting/frmInsertTree.h"
#include "flowcharting/frmStart.h"
#include "foundation/MUtilities.h"
#include "host/frmHelp.h"
#include "platform/ui/Form.h"
#include "settings/frmAdvancedSettings.h"
#include "settings/frmStyleWizard.h"
#include "standin/HelpViewer.h"
#include "support/StandinTest.h"
#include "tools/frmSelectShapes.h"
#include "wizard/frmFlowchartWizard.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

// QF_SOURCE_DIR, when it is set, wins over the compiled-in QF_RESOURCES_DIR. Both give a root that
// holds resources/.
std::string HelpSourceDir() {
    if (const char* src = std::getenv("QF_SOURCE_DIR")) return src;
    return QF_RESOURCES_DIR "/..";
}

// Reads the whole file in binary, so its bytes come back unchanged. A file that cannot be opened
// yields an empty string, not an error, which is why callers test that the path exists first.
std::string HelpRead(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Built afresh on each call, so the environment variable is read again every time.
std::string HelpMapFile() { return HelpSourceDir() + "/resources/" + MUtilities::kHelpFileName; }

// The words of a page a reader sees: its body without tags.
size_t HelpPageWords(const std::string& html) {
    // When the page has no "<body", find gives npos and std::min clamps it to the page's length,
    // so the body is empty and the count is 0. Otherwise everything before "<body" (the title
    // included) is left out. For example, "<title>T</title><body><p>Hi there</p>" keeps only
    // "<body><p>Hi there</p>", which counts as 2 words.
    std::string body = html.substr(std::min(html.find("<body"), html.size()));
    // Each tag becomes a space rather than nothing, so "a<br>b" counts as two words, not one.
    body = std::regex_replace(body, std::regex("<[^>]*>"), " ");
    std::istringstream words(body);
    size_t count = 0;
    for (std::string w; words >> w;) ++count;
    return count;
}

// Problems the map reader reports are only EXPECTed, so each topic is still checked after them.
TEST(HelpTopicsTest, EveryHelpTopicHasAPageThatSaysEnough) {
    const standin::HelpMap map = standin::HelpMap::Read(HelpMapFile());
    EXPECT_TRUE(map.problems.empty()) << ::testing::PrintToString(map.problems);
    for (MUtilities::HelpContext topic : MUtilities::kHelpTopics) {
        const long id = MUtilities::ContextId(topic);
        SCOPED_TRACE("context id " + std::to_string(id));
        const std::string page = map.PathOf(HelpMapFile(), id);
        // An ASSERT inside the loop ends the whole test at the first topic that fails, and the
        // scoped trace names that topic's id.
        ASSERT_FALSE(page.empty()) << "no page in the help map";
        ASSERT_TRUE(fs::is_regular_file(page)) << page;
        const std::string html = HelpRead(page);
        std::smatch title;
        // The title needs at least one character, so an empty title fails here.
        ASSERT_TRUE(std::regex_search(html, title, std::regex(R"(<title>([^<]+)</title>)"))) << page;
        EXPECT_NE(html.find("<h1>"), std::string::npos) << page;
        EXPECT_GE(HelpPageWords(html), 80u) << page << " says too little to help";
    }
}

// A dialog's page is found by the name the user sees on the dialog.
using HelpPagesTest = testing::StandinTest;

template <class Dialog>
std::function<std::pair<MUtilities::HelpContext, std::string>()> TopicAndCaption() {
    return [] {
        Dialog dialog;
        return std::make_pair(dialog.HelpTopic(), dialog.Form().Caption());
    };
}

TEST_F(HelpPagesTest, EachDialogsPageIsHeadedWithItsCaption) {
    const std::vector<std::function<std::pair<MUtilities::HelpContext, std::string>()>> dialogs = {
        TopicAndCaption<frmFlowLineInsert>(),  TopicAndCaption<frmFlowLinePrompt>(),
        TopicAndCaption<frmInsertTree>(),      TopicAndCaption<frmStart>(),
        TopicAndCaption<frmFlowchartWizard>(), TopicAndCaption<frmSelectShapes>(),
        TopicAndCaption<frmStyleWizard>(),     TopicAndCaption<frmAdvancedSettings>(),
    };
    const standin::HelpMap map = standin::HelpMap::Read(HelpMapFile());
    for (const auto& make : dialogs) {
        const auto [topic, caption] = make();
        SCOPED_TRACE(caption);
        // HelpContext::None means the dialog opens no help at all, so its page cannot be looked
        // up.
        ASSERT_NE(topic, MUtilities::HelpContext::None);
        const std::string page = map.PathOf(HelpMapFile(), MUtilities::ContextId(topic));
        ASSERT_FALSE(page.empty());
        // Captions can begin with spaces (" Insert Flow Line Connector"), and those are dropped
        // before the heading is matched.
        const std::string heading = caption.substr(caption.find_first_not_of(' '));
        // The heading must follow "<h1>" directly: an h1 that carries attributes does not match.
        EXPECT_NE(HelpRead(page).find("<h1>" + heading), std::string::npos);
    }
}

// Every page can be reached from the contents, and every link of the help
// leads to a page that is there.
TEST(HelpTopicsTest, EveryPageIsReachedFromTheContentsAndNoLinkIsBroken) {
    const fs::path folder = fs::path(HelpMapFile()).parent_path();
    const standin::HelpMap map = standin::HelpMap::Read(HelpMapFile());
    // The frmHelp topic's page is the contents, and the walk starts from it.
    ASSERT_EQ(map.pages.count(MUtilities::ContextId(MUtilities::HelpContext::frmHelp)), 1u);
    std::set<std::string> pages;
    // Only .html files directly in the folder are counted; subfolders are not walked.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".html") pages.insert(entry.path().filename().string());
    std::set<std::string> reached;
    std::vector<std::string> todo = {map.pages.at(MUtilities::ContextId(MUtilities::HelpContext::frmHelp))};
    // The capture stops at '#' or at the closing quote, so href="how-do-i.html#steps" yields
    // "how-do-i.html". An href holding only a fragment, such as "#top", does not match at all.
    static const std::regex link(R"re(href="([^"#]+)(#[^"]*)?")re");
    while (!todo.empty()) {
        const std::string page = todo.back();
        todo.pop_back();
        // A page already reached is skipped, so links that loop back end the walk instead of
        // repeating it.
        if (!reached.insert(page).second) continue;
        const std::string html = HelpRead(folder / page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            // Every target is checked, images included, but only .html targets are followed
            // further.
            EXPECT_TRUE(fs::is_regular_file(folder / target)) << page << " links to " << target;
            if (target.ends_with(".html")) todo.push_back(target);
        }
    }
    // An orphan page in the folder, or a reached page that is not in it, makes the two sets
    // differ.
    EXPECT_EQ(reached, pages);
    EXPECT_EQ(reached.count("how-do-i.html"), 1u);
}

}  // namespace
}  // namespace quillfen
