#include "shapes/CShapeDimensions.h"

#include <gtest/gtest.h>

#include "shapes/TextPieces.h"

namespace quillfen {
namespace {

constexpr double kTolerance = 0.03 * 72;  // 0.03 inch in points

TEST(CShapeDimensionsRules, RowsForMeasuredHeight) {
    struct Case {
        float unit;
        float height;
        long rows;
    };
    const Case cases[] = {
        {15.0f, 45.0f, 3},
        {15.0f, 45.0f + 2.16f, 3},  // exactly the tolerance over: no row
        {15.0f, 45.0f + 2.17f, 4},
        {15.0f, 44.9f, 3},
        {15.0f, 30.5f, 2},
        {12.75f, 38.25f, 3},
        {12.75f, 38.25f + 2.16f, 3},
        {12.75f, 38.25f + 2.2f, 4},
        {12.75f, 12.0f, 1},
        {15.0f, 2.0f, 0},
        {15.0f, 2.5f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CShapeDimensions::RowsForHeight(c.height, c.unit, kTolerance), c.rows)
            << c.height << " / " << c.unit;
    }
}

TEST(CShapeDimensionsRules, MeasuringText) {
    const std::pair<std::string, std::string> cases[] = {
        {"  Check stock  ", "Check stock"},
        {"Re-order", "Re order"},
        {"a   b", "a b"},
        {"a - b", "a b"},
        {"a\n\nb", "a\n\nb"},
        {"---", " "},  // not trimmed again after the dashes go
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CShapeDimensions::MeasuringText(in), out) << in;
}

TEST(CShapeDimensionsRules, XLinesOnePerLine) {
    EXPECT_EQ(CShapeDimensions::XLineText("one line"), "X");
    EXPECT_EQ(CShapeDimensions::XLineText("a\nb\n\nc"), "X\nX\nX\nX");
    EXPECT_EQ(CShapeDimensions::XLineText(""), "X");
}

// A line fits when it has at most `limit` characters.
CShapeDimensions::FitTest FitsUpTo(std::size_t limit, std::vector<std::string>* tried = nullptr) {
    return [limit, tried](const std::string& t) {
        if (tried) tried->push_back(t);
        return CharCount(t) <= limit;
    };
}

TEST(CShapeDimensionsRules, GreedyWrap) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string wrapped;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaa bbb ccc", 11, "aaa bbb ccc"},
        {"aaa bbb ccc", 3, "aaa\nbbb\nccc"},
        {"a\n\nb", 10, "a\n\nb"},
        {"\nb", 10, "\nb"},
        {"abcdefghijklmnop", 5, "abcde\nfghij\nklmno\np"},
        {"abc", 0, "a\nb\nc"},
        {"hi abcdefghijkl yo", 5, "hi\nabcde\nfghij\nkl\nyo"},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CShapeDimensions::WrapText(c.text, FitsUpTo(c.limit)), c.wrapped) << c.text;
    }
}

TEST(CShapeDimensionsRules, CandidateLinesAreTriedWithoutLeadingBlank) {
    std::vector<std::string> tried;
    EXPECT_EQ(CShapeDimensions::WrapText("ab cd ef", FitsUpTo(5, &tried)), "ab cd\nef");
    const std::vector<std::string> expected = {"ab", "ab cd", "ab cd ef", "ef"};
    EXPECT_EQ(tried, expected);
}

TEST(CShapeDimensionsRules, ConditionalAppend) {
    EXPECT_EQ(CShapeDimensions::ConditionalAppend("", "b", "\n"), "b");
    EXPECT_EQ(CShapeDimensions::ConditionalAppend("a", "b", "\n"), "a\nb");
    EXPECT_EQ(CShapeDimensions::ConditionalAppend("a", "", "\n"), "a\n");
}

}  // namespace
}  // namespace quillfen
