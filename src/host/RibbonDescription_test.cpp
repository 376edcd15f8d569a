// The shipped ribbon description against the add-in: every callback it
// names is one the add-in carries, every button's id gives a ribbon command
// word, the states are asked of exactly the controls the add-in answers for,
// and every image is a file of the ribbon folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "host/CommandWords.h"
#include "host/dsrConnect.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/session/Ribbon.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

// The fixture's ResourcesDir, InstallFolder, UserFolder, host, WriteFile and ReadFile come from
// StandinTest.
class RibbonDescriptionTest : public testing::StandinTest {
protected:
    static std::string Description() {
        // The file is read in binary so its bytes reach the loader unchanged.
        std::ifstream in(ResourcesDir() + "/ribbon/quillfen_ribbon.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(RibbonDescriptionTest, EveryCallbackResolvesAndEveryButtonIsACommand) {
    dsrConnect addIn;
    std::vector<std::string> errors;
    auto ribbon = standin::Ribbon::Load(Description(), 12, addIn, errors);
    ASSERT_NE(ribbon, nullptr) << (errors.empty() ? "" : errors.front());
    // gtest only evaluates the streamed message on failure, so front() is called only when errors
    // is non-empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(ribbon->OnLoadCallback(), "rxQuillfen_OnLoad");
    EXPECT_EQ(ribbon->LoadImageCallback(), "rxQuillfen_LoadImage");

    // These are the ids the add-in invalidates on a start or stop, so they must be the only ones
    // asking for their enabled state.
    const std::set<std::string> named = {"rxQuillfenCreateKey",      "rxQuillfenExtractText",
                                         "rxQuillfenQuillfenSettings", "rxQuillfenStartFlowcharting",
                                         "rxQuillfenStopFlowcharting", "rxQuillfenApplyStyles",
                                         "rxQuillfenStyleWizard",     "rxQuillfenSavePicture",
                                         "rxQuillfenFlowchartWizard"};
    // These are the four ids the add-in gives a label and visibility for.
    const std::set<std::string> labelled = {"rxQuillfenApplyStyles", "rxQuillfenStyleWizard", "rxQuillfenSavePicture",
                                            "rxQuillfenFlowchartWizard"};
    std::map<std::string, int> words;
    std::set<std::string> enabledAsked, labelAsked, visibleAsked;
    for (const auto& c : ribbon->Controls()) {
        // Only buttons are checked; groups, tabs and other elements are skipped.
        if (c.element != "button") continue;
        EXPECT_EQ(c.onAction, "rxQuillfen_OnAction") << c.id;
        // rfind from position 0 is a prefix test. It is needed because FromRibbonId only counts
        // the prefix and would accept any other ten characters.
        EXPECT_EQ(c.id.rfind("rxQuillfen", 0), 0u) << c.id;
        std::string word = CommandWords::FromRibbonId(c.id);
        EXPECT_NE(CommandWords::FindRibbon(word), nullptr) << c.id;
        // Every button's word is counted so the loop below can require exactly one button per
        // ribbon command. Indexing a missing word there inserts 0, so a command with no button
        // fails with that word.
        ++words[word];
        if (!c.getEnabled.empty()) enabledAsked.insert(c.id);
        if (!c.getLabel.empty()) labelAsked.insert(c.id);
        if (!c.getVisible.empty()) visibleAsked.insert(c.id);
        EXPECT_FALSE(c.image.empty()) << c.id;
        // The image name is resolved against the ribbon folder, the same place the add-in's image
        // loader reads from.
        EXPECT_TRUE(std::filesystem::is_regular_file(ResourcesDir() + "/ribbon/" + c.image)) << c.image;
    }
    // One button per ribbon command.
    for (const auto& row : CommandWords::Table())
        if (row.onRibbon) { EXPECT_EQ(words[row.word], 1) << row.word; }
    // The sets are compared whole, so an extra control asking for its state fails as surely as a
    // missing one.
    EXPECT_EQ(enabledAsked, named);
    EXPECT_EQ(labelAsked, labelled);
    EXPECT_EQ(visibleAsked, labelled);
}

// The add-in reads its description as the host's loader does: what the
// loader refuses whole (and with it every command), the add-in names as
// damaged, with the file and the remedy, in a box and in the log; what the
// loader takes, the add-in hands over as it is.
TEST_F(RibbonDescriptionTest, TheAddInRefusesWhatTheHostsLoaderRefuses) {
    const std::string whole = Description();
    const std::string path = InstallFolder() + "/ribbon/quillfen_ribbon.xml";
    // Only the first occurrence is replaced. A text that is not found fails the test and leaves
    // the description unchanged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string xml = whole;
        const size_t at = xml.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? xml : xml.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string xml;
        std::string why;  // empty: the host takes it
    } cases[] = {
        {"as shipped", whole, ""},
        {"an empty group id", replaced("<group id=\"grpTools\"", "<group id=\"\""),
         "one of its controls has an empty id"},
        {"a second tab repeating a button",
         replaced("</tabs>",
                  "<tab id=\"tabMore\" label=\"More\"><group id=\"grpMore\" label=\"More\">"
                  "<button id=\"rxQuillfenStartFlowcharting\" label=\"Start\" onAction=\"rxQuillfen_OnAction\"/>"
                  "</group></tab></tabs>"),
         "the control id \"rxQuillfenStartFlowcharting\" is given more than once"},
        {"a group id repeated", replaced("<group id=\"grpStyles\"", "<group id=\"grpTools\""),
         "the control id \"grpTools\" is given more than once"},
        {"a button without its onAction", replaced(" onAction=\"rxQuillfen_OnAction\"", ""), ""},
        {"cut short", whole.substr(0, whole.size() / 2), "it is not well-formed XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dsrConnect addIn;
        std::vector<std::string> errors;
        const bool hostTakes = standin::Ribbon::Load(c.xml, 16, addIn, errors) != nullptr;
        EXPECT_EQ(hostTakes, c.why.empty()) << (errors.empty() ? "" : errors.front());

        // The add-in reads from the install folder, so this case's text is written there. The old
        // log and the journal are cleared so that only this call's box and log entry are checked.
        WriteFile(path, c.xml);
        std::filesystem::remove(UserFolder() + "/error.log");
        host().Journal().Clear();
        // The expected damage box is queued an OK answer before the add-in shows it.
        if (!c.why.empty()) host().QueueMsgBox(ui::vbOK, "is damaged");
        const std::string handed = addIn.IRibbonExtensibility_GetCustomUI("Microsoft.Excel.Workbook");
        const auto boxes = host().Journal().OfKind("msgbox");
        if (c.why.empty()) {
            EXPECT_EQ(handed, c.xml);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        // A refused description gives "" and shows one box.
        EXPECT_EQ(handed, "");
        ASSERT_EQ(boxes.size(), 1u);
        const std::string named = "The Quillfen ribbon description " + path + " is damaged: " + c.why;
        // A substring is searched rather than the whole text, because the not-well-formed reason
        // goes on with the parser's own description and byte offset.
        EXPECT_NE(boxes[0].text.find(named), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(".\r\nPlease re-install the software."), std::string::npos) << boxes[0].text;
        // The same naming text must also be in the user's error log.
        EXPECT_NE(ReadFile(UserFolder() + "/error.log").find(named), std::string::npos);
    }
}

}  // namespace
}  // namespace quillfen
