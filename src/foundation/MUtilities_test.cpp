#include "foundation/MUtilities.h"

#include <gmock/gmock.h>

#include <optional>

#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/CommandBars.h"
#include "standin/SettingsStore.h"
#include "standin/Worksheet.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class MUtilitiesTest : public testing::StandinTest {};

TEST_F(MUtilitiesTest, EditModeFollowsTheUser) {
    EXPECT_FALSE(MUtilities::ExcelInEditMode());
    host().UserEditMode(true);
    EXPECT_TRUE(MUtilities::ExcelInEditMode());
    host().UserEditMode(false);
    EXPECT_FALSE(MUtilities::ExcelInEditMode());
    host().UserEditMode(true);
    // Entering a value ends editing, and the control is enabled again.
    host().UserEnterActive("typed");  // Enter ends the edit
    EXPECT_FALSE(MUtilities::ExcelInEditMode());
}

TEST_F(MUtilitiesTest, EditModeTestWithoutTheControlLogsAndAnswersFalse) {
    auto& bars = dynamic_cast<standin::CommandBars&>(app().CommandBars());
    // Emptying the bar's controls removes the one that is checked, so the lookup finds nothing.
    bars.BarNamed("Worksheet Menu Bar")->List().items.clear();
    host().UserEditMode(true);
    EXPECT_FALSE(MUtilities::ExcelInEditMode());
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "Object variable or With block variable not set (ExcelInEditMode)");
    host().UserEditMode(false);
    // With no host at all, the early return answers false before Trap is reached.
    MGlobalVariables::ExcelApp = nullptr;
    EXPECT_FALSE(MUtilities::ExcelInEditMode());
}

// The Undo list's latest step tells typing from a paste or a fill; an
// empty list, a change the add-in made since, or a host without the Undo
// control tells nothing, and nothing is logged.
TEST_F(MUtilitiesTest, TheLatestChangeIsToldByTheUndoList) {
    EXPECT_EQ(MUtilities::LatestChangeNotTyped(), std::nullopt);
    // Typed entry names its Undo step "Typing ...", so the answer is false.
    host().UserEnter("C3", "Paste this");
    EXPECT_EQ(MUtilities::LatestChangeNotTyped(), std::optional<bool>(false));
    // Pasted text that reads "Typing" is still a paste; only the step's name counts.
    host().UserPaste("C4", {{"Typing"}});
    EXPECT_EQ(MUtilities::LatestChangeNotTyped(), std::optional<bool>(true));
    // A change made by the add-in empties the Undo list, so there is no answer.
    host().ActiveWorksheet()->Range("C4").ClearContents();
    EXPECT_EQ(MUtilities::LatestChangeNotTyped(), std::nullopt);
    host().UserPaste("C4", {{"again"}});
    auto& bars = dynamic_cast<standin::CommandBars&>(app().CommandBars());
    bars.BarNamed("Worksheet Menu Bar")->List().items.clear();
    EXPECT_EQ(MUtilities::LatestChangeNotTyped(), std::nullopt);
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(MUtilitiesTest, BoolSettings) {
    struct {
        const char* stored;  // nullptr: absent
        const char* defaultValue;
        bool expected;
        bool logged;
    } cases[] = {{nullptr, "False", false, false}, {nullptr, "True", true, false}, {"1", "False", true, false},
                 {"0", "True", false, false},      {"TRUE", "False", true, false}, {"false", "True", false, false},
                 {"-1", "False", true, false},     {"yes", "True", false, true},   {"", "True", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        MErrorHandler::Reset();
        // The delete fails when the key is absent, which is expected here.
        IgnoreErrors([&] { host().Settings().Delete("Quillfen", "Settings", "TextOnlyToolbars"); });
        if (c.stored) host().Settings().Save("Quillfen", "Settings", "TextOnlyToolbars", c.stored);
        EXPECT_EQ(MUtilities::GetBoolSetting("TextOnlyToolbars", c.defaultValue), c.expected);
        EXPECT_EQ(MErrorHandler::LastErrorMessage(), c.logged ? "Type mismatch (GetBoolSetting)" : "");
    }
}

// No help window: a help file that is not there, or one without a page for
// the topic.
TEST_F(MUtilitiesTest, HelpTopicWithoutItsPageShowsTheMissingHelpFileBox) {
    const struct {
        std::string helpFile;
        MUtilities::HelpContext topic;
    } cases[] = {
        {InstallFolder() + "/quillfen.chm", MUtilities::HelpContext::frmStart},
        // A help file whose map lacks the topic (as an older help would).
        {InstallFolder() + "/" + MUtilities::kHelpFileName, static_cast<MUtilities::HelpContext>(4242)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helpFile + " " + std::to_string(MUtilities::ContextId(c.topic)));
        host().Journal().Clear();
        MUtilities::SetHelpFile(c.helpFile);
        host().QueueMsgBox(ui::vbOK);
        // The handle is passed through as the help window's owner, as the journal check below
        // shows.
        MUtilities::ShowHelpTopic(c.topic, 0x4711);
        auto help = host().Journal().OfKind("help");
        ASSERT_EQ(help.size(), 1u);
        EXPECT_EQ(help[0].Detail("topic"), std::to_string(MUtilities::ContextId(c.topic)));
        EXPECT_EQ(help[0].Detail("command"), "15");
        EXPECT_EQ(help[0].Detail("owner"), std::to_string(0x4711));
        EXPECT_EQ(help[0].Detail("opened"), "false");
        auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Missing Help File");
        EXPECT_EQ(boxes[0].text, "Could not find Quillfen help file");
        // The box's style is vbOKOnly alone, so it has no icon.
        EXPECT_EQ(boxes[0].Detail("icon"), "none");
        EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
    }
}

TEST_F(MUtilitiesTest, HelpTopicOpensItsPageOfTheInstalledHelp) {
    MUtilities::SetHelpFile(InstallFolder() + "/" + MUtilities::kHelpFileName);
    // 33000 is frmSettingsSecondTab; the map sends it to the settings page below.
    MUtilities::ShowHelpTopic(MUtilities::HelpContext::frmSettingsSecondTab, 0);
    auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].Detail("opened"), "true");
    EXPECT_EQ(help[0].Detail("topic"), "33000");
    EXPECT_EQ(help[0].Detail("page"), InstallFolder() + "/help/settings-special-symbols.html");
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

}  // namespace
}  // namespace quillfen
