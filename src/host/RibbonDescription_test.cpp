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
#include "standin/session/Ribbon.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class RibbonDescriptionTest : public testing::StandinTest {
protected:
    static std::string Description() {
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
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(ribbon->OnLoadCallback(), "rxQuillfen_OnLoad");
    EXPECT_EQ(ribbon->LoadImageCallback(), "rxQuillfen_LoadImage");

    const std::set<std::string> named = {"rxQuillfenCreateKey",      "rxQuillfenExtractText",
                                         "rxQuillfenQuillfenSettings", "rxQuillfenStartFlowcharting",
                                         "rxQuillfenStopFlowcharting", "rxQuillfenApplyStyles",
                                         "rxQuillfenStyleWizard",     "rxQuillfenSavePicture",
                                         "rxQuillfenFlowchartWizard"};
    const std::set<std::string> labelled = {"rxQuillfenApplyStyles", "rxQuillfenStyleWizard", "rxQuillfenSavePicture",
                                            "rxQuillfenFlowchartWizard"};
    std::map<std::string, int> words;
    std::set<std::string> enabledAsked, labelAsked, visibleAsked;
    for (const auto& c : ribbon->Controls()) {
        if (c.element != "button") continue;
        EXPECT_EQ(c.onAction, "rxQuillfen_OnAction") << c.id;
        EXPECT_EQ(c.id.rfind("rxQuillfen", 0), 0u) << c.id;
        std::string word = CommandWords::FromRibbonId(c.id);
        EXPECT_NE(CommandWords::FindRibbon(word), nullptr) << c.id;
        ++words[word];
        if (!c.getEnabled.empty()) enabledAsked.insert(c.id);
        if (!c.getLabel.empty()) labelAsked.insert(c.id);
        if (!c.getVisible.empty()) visibleAsked.insert(c.id);
        EXPECT_FALSE(c.image.empty()) << c.id;
        EXPECT_TRUE(std::filesystem::is_regular_file(ResourcesDir() + "/ribbon/" + c.image)) << c.image;
    }
    // One button per ribbon command.
    for (const auto& row : CommandWords::Table())
        if (row.onRibbon) { EXPECT_EQ(words[row.word], 1) << row.word; }
    EXPECT_EQ(enabledAsked, named);
    EXPECT_EQ(labelAsked, labelled);
    EXPECT_EQ(visibleAsked, labelled);
}

}  // namespace
}  // namespace quillfen
