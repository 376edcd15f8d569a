#include "runtime/VbRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quillfen {
namespace {

using namespace VbRules;

const VbLocale kUs{};
const VbLocale kGerman{',', '.', '.', ':'};

// A conversion either gives a value or raises a given error number.
template <class T>
struct Case {
    const char* text;
    T expected;
    long error;  // 0: no error
};

template <class T, class F>
void Check(const std::vector<Case<T>>& cases, F convert, const VbLocale& locale = kUs) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text: [") + c.text + "]");
        if (c.error == 0) {
            EXPECT_EQ(convert(c.text, locale), c.expected);
        } else {
            try {
                convert(c.text, locale);
                ADD_FAILURE() << "no error raised";
            } catch (const VbError& e) {
                EXPECT_EQ(e.Number(), c.error);
            }
        }
    }
}

TEST(VbRules, TextToBoolean) {
    Check<bool>({{"True", true, 0},
                 {"false", false, 0},
                 {"TRUE", true, 0},
                 {" False ", false, 0},
                 {"0", false, 0},
                 {"1", true, 0},
                 {"-1", true, 0},
                 {"0.0", false, 0},
                 {"2.5", true, 0},
                 {"yes", false, 13},
                 {"", false, 13},
                 {"Tru", false, 13}},
                [](const char* t, const VbLocale& l) { return CBool(t, l); });
}

TEST(VbRules, TextToInteger) {
    Check<std::int16_t>({{"8", 8, 0},
                         {" 12 ", 12, 0},
                         {"8.5", 8, 0},
                         {"9.5", 10, 0},
                         {"-2.5", -2, 0},
                         {"32767", 32767, 0},
                         {"32767.5", 0, 6},
                         {"-32768", -32768, 0},
                         {"40000", 0, 6},
                         {"1,000", 1000, 0},
                         {"1e3", 1000, 0},
                         {"&H10", 16, 0},
                         {"&HFFFF", -1, 0},
                         {"", 0, 13},
                         {"abc", 0, 13},
                         {"12abc", 0, 13},
                         {"1.2.3", 0, 13},
                         {"-", 0, 13},
                         {"1e", 0, 13}},
                        [](const char* t, const VbLocale& l) { return CInt(t, l); });
}

TEST(VbRules, TextToLong) {
    Check<std::int32_t>({{"70000", 70000, 0},
                         {"2147483647", 2147483647, 0},
                         {"2147483648", 0, 6},
                         {"-2147483648", -2147483647 - 1, 0},
                         {"0.5", 0, 0},
                         {"1.5", 2, 0},
                         {"&H10000", 65536, 0},
                         {"1e400", 0, 6},
                         {"x1", 0, 13}},
                        [](const char* t, const VbLocale& l) { return CLng(t, l); });
}

TEST(VbRules, TextToSingleFollowsTheLocale) {
    auto conv = [](const char* t, const VbLocale& l) { return CSng(t, l); };
    Check<float>({{"10.5", 10.5f, 0}, {"-0.25", -0.25f, 0}, {"1e39", 0, 6}, {"ten", 0, 13}, {"1,5", 15.0f, 0}}, conv);
    Check<float>({{"10,5", 10.5f, 0}, {"1.000,5", 1000.5f, 0}, {"1.5", 15.0f, 0}}, conv, kGerman);
}

TEST(VbRules, NumbersToText) {
    struct {
        double value;
        bool single;
        const char* us;
        const char* german;
    } cases[] = {
        {8, true, "8", "8"},
        {10.5, true, "10.5", "10,5"},
        {0.1, true, "0.1", "0,1"},  // no 0.100000001 from the float
        {12.75, true, "12.75", "12,75"},
        {-3, false, "-3", "-3"},
        {1e20, false, "1E+20", "1E+20"},
        {1.0 / 3, false, "0.333333333333333", "0,333333333333333"},
        {0, false, "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.us);
        if (c.single) {
            EXPECT_EQ(CStr(static_cast<float>(c.value), kUs), c.us);
            EXPECT_EQ(CStr(static_cast<float>(c.value), kGerman), c.german);
        } else {
            EXPECT_EQ(CStr(c.value, kUs), c.us);
            EXPECT_EQ(CStr(c.value, kGerman), c.german);
        }
    }
    EXPECT_EQ(CStr(true), "True");
    EXPECT_EQ(CStr(false), "False");
    EXPECT_EQ(CStr(-42L), "-42");
}

TEST(VbRules, TextRoundTripsThroughSingle) {
    for (const char* t : {"1.71", "2.14", "12.75", "0.5", "123456.7"}) {
        EXPECT_EQ(CStr(CSng(t)), t);
        EXPECT_EQ(CStr(CSng(CStr(CSng(t), kGerman), kGerman), kGerman), CStr(CSng(t), kGerman));
    }
}

TEST(VbRules, BankersRounding) {
    struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {{0.5, 0, 0}, {1.5, 0, 2}, {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {2.4, 0, 2},
                 {2.6, 0, 3}, {1.25, 1, 1.2}, {0.125, 2, 0.12}, {0.375, 2, 0.38}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Round(c.value, c.decimals), c.expected) << c.value;
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CLng(-0.5), 0);
    EXPECT_EQ(Int(-1.5), -2);
    EXPECT_EQ(Fix(-1.5), -1);
}

TEST(VbRules, IntegerDivisionAndRemainder) {
    struct {
        double a, b;
        std::int32_t quotient, remainder;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7.5, 2, 4, 0}, {6.5, 2.5, 3, 0}, {20, 6, 3, 2}, {1, 3, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(IntDiv(c.a, c.b), c.quotient) << c.a << " \\ " << c.b;
        EXPECT_EQ(Mod(c.a, c.b), c.remainder) << c.a << " mod " << c.b;
    }
    for (auto f : {IntDiv, Mod}) {
        try {
            f(5, 0.4);  // 0.4 rounds to 0
            ADD_FAILURE();
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kDivisionByZero);
        }
    }
}

TEST(VbRules, TrimRemovesSpacesOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\tab\t"), "\tab\t");
    EXPECT_EQ(Trim(" \r\n"), "\r\n");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
}

TEST(VbRules, UCaseUpperCasesWholeCharacters) {
    struct Case {
        const char* text;
        const char* upper;
    } cases[] = {
        {"Stop-1 \xC3\xA9", "STOP-1 \xC3\x89"},                          // é
        {"\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\x90"},                        // да
        {"D: \xC3\xA4ndern", "D: \xC3\x84NDERN"},                          // ändern
        {"\xC3\xBC" "ber pr\xC3\xBC" "fen", "\xC3\x9C" "BER PR\xC3\x9C" "FEN"},  // über prüfen
        {"\xCE\xB1\xCF\x89", "\xCE\x91\xCE\xA9"},                        // αω
        {"\xC3\xBF", "\xC5\xB8"},                                          // ÿ
        {"\xC4\xB1", "I"},                                                  // dotless i
        {"\xC3\x9F \xC3\xB7 \xE6\x97\xA5", "\xC3\x9F \xC3\xB7 \xE6\x97\xA5"},   // ß ÷ 日 have none
        {"a\xC3", "A\xC3"},                                                 // a cut character stays
        {"\xC3(b", "\xC3(B"},
        {"\xBF\xE4x", "\xBF\xE4X"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UCase(c.text), c.upper) << c.text;
}

// Every character that has a simple (one-to-one) upper-case form takes it,
// in every script; one with none, or only a longer one (ß, the ligature ﬁ),
// stays, and so does every byte that starts no well-formed character.
TEST(VbRules, UCaseMapsEveryCharacterThatHasASimpleUpperCase) {
    struct Case {
        const char* text;
        const char* upper;
    } cases[] = {
        {"\xC8\x99", "\xC8\x98"},                                          // ș -> Ș
        {"\xCE\xAC", "\xCE\x86"},                                          // ά -> Ά
        {"\xE1\xBD\x85\xCF\x84\xCE\xB9 \xCF\x82", "\xE1\xBD\x8D\xCE\xA4\xCE\x99 \xCE\xA3"},  // ὅτι ς -> ὍΤΙ Σ
        {"\xC7\x86", "\xC7\x84"},                                          // dž -> DŽ
        {"\xD5\xA1", "\xD4\xB1"},                                          // Armenian ա -> Ա
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},                          // Deseret, four bytes
        {"\xC5\xBF", "S"},                                                  // long s
        {"\xEF\xAC\x81 \xC5\x89 \xCE\x90", "\xEF\xAC\x81 \xC5\x89 \xCE\x90"},  // ﬁ ŉ ΐ: only longer forms
        {"\xC1\xA1", "\xC1\xA1"},                                          // an overlong a is no a
        {"\xED\xA0\x80z", "\xED\xA0\x80Z"},                               // nor a lone surrogate a character
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},                          // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(UCase(c.text), c.upper) << c.text;
}

// Two texts are equal without regard to case when their characters are, in
// every script; letters that differ in more than case (é and e, ß and SS)
// differ. Order: by the characters so compared, as for ASCII before.
TEST(VbRules, TextEqualsIgnoresCaseInEveryScript) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"\xC3\x84", "\xC3\xA4", 0},                                  // Ä ä
        {"\xC3\xA4: pr\xC3\xBC" "fen", "\xC3\x84: PR\xC3\x9C" "FEN", 0},
        {"\xCE\x86\xCE\xBB\xCF\x86\xCE\xB1", "\xCE\xAC\xCE\x9B\xCE\xA6\xCE\x91", 0},  // Άλφα άΛΦΑ
        {"\xC8\x98", "\xC8\x99", 0},                                  // Ș ș
        {"\xCF\x82", "\xCE\xA3", 0},                                  // final sigma and its capital
        {"\xC4\xB1", "I", 0},                                          // dotless i and the I it upper-cases to
        {"\xD0\x94\xD0\x90", "\xD0\xB4\xD0\xB0", 0},                  // ДА да
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", 0},                  // Deseret
        {"\xC3\xA9", "e", 1},
        {"Stra\xC3\x9F" "e", "STRASSE", 1},
        {"\xC3", "\xC3", 0},                                           // a cut character equals itself only
        {"\xC3", "\xC3\x83", 1},
        {"a_b", "AB", -1},                                              // ASCII as before: _ before letters
        {"apple", "Banana", -1},
        {"\xC3\xA9", "F", 1},
        {"", "", 0},
        {"\xC3\xA4", "\xC3\x84x", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextCompare(c.a, c.b), c.order) << c.a << " | " << c.b;
        EXPECT_EQ(TextCompare(c.b, c.a), -c.order) << c.a << " | " << c.b;
        EXPECT_EQ(TextEquals(c.a, c.b), c.order == 0) << c.a << " | " << c.b;
    }
}

TEST(VbRules, OtherCaseRulesAreAscii) {
    EXPECT_EQ(LCase("ABC"), "abc");
    EXPECT_EQ(LCase("\xC3\x89"), "\xC3\x89");
    EXPECT_TRUE(TextEquals("Settings", "SETTINGS"));
    EXPECT_FALSE(TextEquals("Setting", "Settings"));
    EXPECT_LT(TextCompare("apple", "Banana"), 0);
    EXPECT_GT(TextCompare("b", "A"), 0);
    EXPECT_EQ(TextCompare("", ""), 0);
}

TEST(VbRules, IsNumericUsesTheLocaleSeparators) {
    struct {
        const char* text;
        bool us, german;
    } cases[] = {{"12", true, true},      {"1.5", true, true},     {"1,5", true, true},
                 {"1.000,5", false, true}, {"1,000.5", true, false}, {"", false, false},
                 {"12a", false, false},   {" 3 ", true, true},     {"-4e2", true, true},
                 {".5", true, false},     {",5", false, true},     {"&H1F", true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(c.text, kUs), c.us) << c.text;
        EXPECT_EQ(IsNumeric(c.text, kGerman), c.german) << c.text;
    }
}

TEST(VbRules, OverflowAndTypeMismatchDiffer) {
    auto number = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const VbError& e) {
            return e.Number();
        }
        return 0L;
    };
    EXPECT_EQ(number([] { CInt(32768.0); }), vberr::kOverflow);
    EXPECT_EQ(number([] { CLng(3e9); }), vberr::kOverflow);
    EXPECT_EQ(number([] { CSng(1e300); }), vberr::kOverflow);
    EXPECT_EQ(number([] { CDbl("1e400"); }), vberr::kOverflow);
    EXPECT_EQ(number([] { CDbl("1e-400"); }), 0);
    EXPECT_EQ(number([] { CInt("x"); }), vberr::kTypeMismatch);
    EXPECT_EQ(number([] { CSng(""); }), vberr::kTypeMismatch);
}

TEST(VbRules, ObjRaisesForNothing) {
    std::shared_ptr<int> none;
    try {
        Obj(none);
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), vberr::kObjectNotSet);
    }
    auto some = std::make_shared<int>(3);
    EXPECT_EQ(Obj(some), 3);
}

}  // namespace
}  // namespace quillfen
