/*
 * Tests the command-word table: how ribbon ids become words, which words each surface finds, and
 * the table's counts and uniqueness.
 */
#include "host/CommandWords.h"

#include <gtest/gtest.h>

#include <set>

namespace quillfen {
namespace {

using CommandWords::Command;

TEST(CommandWordsTest, RibbonIdsLoseThePrefixWhateverItsLettersAndAreLowerCased) {
    struct Case {
        const char* id;
        const char* word;
    };
    // The ten x's match the prefix's length, so they are dropped just as "rxQuillfen" would be.
    const Case cases[] = {
        {"rxQuillfenStartFlowcharting", "startflowcharting"},
        {"rxQuillfenCREATEGRID", "creategrid"},
        {"xxxxxxxxxxApplyStyles", "applystyles"},  // the prefix is counted, not compared
        {"rxQuillfen", ""},
        {"rx", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandWords::FromRibbonId(c.id), c.word) << c.id;
}

TEST(CommandWordsTest, EachSurfaceHasItsOwnWords) {
    ASSERT_NE(CommandWords::FindRibbon("helpcontents"), nullptr);
    EXPECT_EQ(CommandWords::FindRibbon("helpcontents")->command, Command::HelpContents);
    // quillfenhelp is a bar-only spelling of help, so the ribbon must not find it.
    EXPECT_EQ(CommandWords::FindRibbon("quillfenhelp"), nullptr);
    EXPECT_EQ(CommandWords::FindRibbon("symboltoolbars"), nullptr);
    EXPECT_EQ(CommandWords::FindCommandBar("helpcontents"), nullptr);
    ASSERT_NE(CommandWords::FindCommandBar("quillfenhelp"), nullptr);
    EXPECT_EQ(CommandWords::FindCommandBar("quillfenhelp")->command, Command::HelpContents);
    ASSERT_NE(CommandWords::FindCommandBar("symboltoolbars"), nullptr);
    // Words are compared exactly.
    EXPECT_EQ(CommandWords::FindRibbon("StartFlowcharting"), nullptr);
    EXPECT_EQ(CommandWords::FindCommandBar("StartFlowcharting"), nullptr);
}

// The table has 20 rows. quillfenhelp and symboltoolbars are off the ribbon, giving 18;
// helpcontents is off the bar, giving 19.
TEST(CommandWordsTest, EighteenRibbonCommandsNineteenOnTheBarNoWordTwice) {
    std::set<std::string> words;
    int ribbon = 0, bar = 0;
    for (const auto& row : CommandWords::Table()) {
        // insert returns false in second for a word already seen, so a repeated word fails here
        // with that word.
        EXPECT_TRUE(words.insert(row.word).second) << row.word;
        // Each bool adds 1 when true and 0 when false.
        ribbon += row.onRibbon;
        bar += row.onCommandBar;
    }
    EXPECT_EQ(ribbon, 18);
    EXPECT_EQ(bar, 19);
}

}  // namespace
}  // namespace quillfen
