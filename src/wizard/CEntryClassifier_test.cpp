#include "wizard/CEntryClassifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/CConfig.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

// One prefix row D for the Decision and two keyword rows, END (Terminator)
// before CHECK (Decision), with the settings' defaults.
class CEntryClassifierTest : public testing::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        Defaults();
    }
    void Defaults() {
        config = CConfig();
        config.PrefixDelimiter = ":";
        config.Capitalize = true;
        config.QuestionMarkIsDecision = true;
        config.OffPageReference = true;
        config.OnPageReference = true;
    }
    std::pair<std::int16_t, std::string> Classify(const std::string& text) {
        CEntryClassifier classifier(config, prefixes, keywords);
        std::string t = text;
        const std::int16_t id = classifier.SetShapeType(t);
        return {id, t};
    }

    CConfig config;
    RuleTable prefixes{{"1", "63", "D"}};
    RuleTable keywords{{"1", "69", "END"}, {"2", "63", "CHECK"}};
};

struct Case {
    const char* text;
    std::int16_t id;
    const char* result;
};

TEST_F(CEntryClassifierTest, PrefixSpecialAndKeywordRulesInThatOrder) {
    const Case cases[] = {
        {"D: is stock low", 63, "Is stock low"},
        {"d:is stock low", 63, "Is stock low"},
        {"d:   check stock", 63, "Check stock"},
        {"D : is stock low", 61, "D : is stock low"},  // the blank belongs to the candidate
        {"X: print report", 61, "X: print report"},    // an unknown prefix stays
        {"D:", 63, ""},
        {"D: a:b", 63, "A:b"},                          // later delimiters stay
        {":D send", 61, ":D send"},
        {"Is it late?", 63, "Is it late?"},
        {"12", 74, "12"},
        {"-3", 74, "-3"},
        {"2.5", 74, "2.5"},
        {"A1", 73, "A1"},
        {"B", 73, "B"},
        {"Q!", 73, "Q!"},
        {"FL", 73, "FL"},
        {"BR", 73, "BR"},
        {"Ab", 61, "Ab"},
        {"ABC", 61, "ABC"},
        {"LBL", 61, "LBL"},
        {"The end", 69, "The end"},
        {"Endless loop", 61, "Endless loop"},
        {"end-of-day check", 69, "end-of-day check"},
        {"Check", 63, "Check"},
        {"Double check it", 63, "Double check it"},
        {"\xC3\xBF" "end", 69, "\xC3\xBF" "end"},      // a non-ASCII letter ends a word
        {"Recheck the end2", 69, "Recheck the end2"},
        {"send mail", 61, "send mail"},
        {"ship order", 61, "ship order"},
    };
    for (const Case& c : cases) {
        const auto [id, text] = Classify(c.text);
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// Upper-casing takes whole characters, in every script the host's UCase
// knows: a short lower-case word is no on-page reference, and the prefix
// rule capitalises an accented first letter.
TEST_F(CEntryClassifierTest, LettersBeyondAsciiAreUpperCasedWhole) {
    const Case cases[] = {
        {"\xD0\xB4\xD0\xB0", 61, "\xD0\xB4\xD0\xB0"},          // да: lower case, a Process
        {"\xD0\x94\xD0\x90", 73, "\xD0\x94\xD0\x90"},          // ДА: a Connector
        {"\xC3\xA9", 61, "\xC3\xA9"},                            // é
        {"\xC3\x89", 73, "\xC3\x89"},                            // É
        {"D: \xC3\xA4ndern", 63, "\xC3\x84ndern"},                 // ändern becomes Ändern
        {"d:\xC3\xBC" "ber pr\xC3\xBC" "fen", 63, "\xC3\x9C" "ber pr\xC3\xBC" "fen"},
    };
    for (const Case& c : cases) {
        const auto [id, text] = Classify(c.text);
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// In every script: a short lower-case word has an upper case of its own and
// is a Process, its upper case a Connector; a prefix matches without regard
// to case, as the typed entry's does.
TEST_F(CEntryClassifierTest, CaseCountsTheSameInEveryScript) {
    prefixes = {{"1", "63", "\xC3\x84"}, {"2", "69", "\xCE\xA4\xCE\x95\xCE\x9B"}};  // Ä, ΤΕΛ
    const Case cases[] = {
        {"\xC8\x99", 61, "\xC8\x99"},                      // ș
        {"\xCE\xAC", 61, "\xCE\xAC"},                      // ά
        {"\xC8\x98", 73, "\xC8\x98"},                      // Ș
        {"\xCE\x86", 73, "\xCE\x86"},                      // Ά
        {"\xE1\xBD\x85\xCF\x84\xCE\xB9 \xCF\x82", 61, "\xE1\xBD\x85\xCF\x84\xCE\xB9 \xCF\x82"},  // ὅτι ς
        {"\xC3\xA4: pr\xC3\xBC" "fen", 63, "Pr\xC3\xBC" "fen"},
        {"\xC3\x84: pr\xC3\xBC" "fen", 63, "Pr\xC3\xBC" "fen"},
        {"\xCF\x84\xCE\xB5\xCE\xBB: \xCF\x84\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82", 69, "\xCE\xA4\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82"},  // τελ: τέλος
        {"\xCF\x84\xCE\xAD\xCE\xBB: \xCF\x84\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82", 61, "\xCF\x84\xCE\xAD\xCE\xBB: \xCF\x84\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82"},  // τέλ: the accent differs
    };
    for (const Case& c : cases) {
        const auto [id, text] = Classify(c.text);
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST_F(CEntryClassifierTest, SettingsSwitchTheirRulesOff) {
    struct SettingCase {
        const char* what;
        std::function<void(CConfig&)> set;
        Case c;
    };
    const SettingCase cases[] = {
        {"no capitals", [](CConfig& k) { k.Capitalize = false; }, {"d: is stock low", 63, "is stock low"}},
        {"no capitals without a prefix either", [](CConfig& k) { k.Capitalize = true; }, {"ship it", 61, "ship it"}},
        {"question mark off", [](CConfig& k) { k.QuestionMarkIsDecision = false; }, {"Is it late?", 61, "Is it late?"}},
        {"a lone question mark", [](CConfig& k) { k.QuestionMarkIsDecision = false; }, {"?", 73, "?"}},
        {"off-page off", [](CConfig& k) { k.OffPageReference = false; }, {"12", 73, "12"}},
        {"both references off",
         [](CConfig& k) {
             k.OffPageReference = false;
             k.OnPageReference = false;
         },
         {"12", 61, "12"}},
        {"empty delimiter", [](CConfig& k) { k.PrefixDelimiter.clear(); }, {"D:x", 61, "D:x"}},
        {"other delimiter", [](CConfig& k) { k.PrefixDelimiter = "-"; }, {"d- late?", 63, "Late?"}},
    };
    for (const SettingCase& s : cases) {
        Defaults();
        s.set(config);
        const auto [id, text] = Classify(s.c.text);
        EXPECT_EQ(id, s.c.id) << s.what;
        EXPECT_EQ(text, s.c.result) << s.what;
    }
}

TEST_F(CEntryClassifierTest, KeywordOrderDecidesAndOnlyTheFirstOccurrenceCounts) {
    keywords = {{"1", "63", "CHECK"}, {"2", "69", "END"}, {"3", "64", "PROCESS"}, {"4", "66", "SEND MAIL"}};
    const Case cases[] = {
        {"end-of-day check", 63, "end-of-day check"},
        {"PROCESSING THE PROCESS", 61, "PROCESSING THE PROCESS"},
        {"then send mail now", 66, "then send mail now"},
        {"Process", 64, "Process"},
    };
    for (const Case& c : cases) EXPECT_EQ(Classify(c.text).first, c.id) << c.text;
    prefixes.clear();
    keywords.clear();
    EXPECT_EQ(Classify("D: check").first, 61);
}

}  // namespace
}  // namespace quillfen
