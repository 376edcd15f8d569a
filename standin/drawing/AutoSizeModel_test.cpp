#include "standin/drawing/AutoSizeModel.h"

#include <gtest/gtest.h>

#include "standin/drawing/AutoShapeGeometry.h"
#include "standin/drawing/FixedTextMeasurer.h"

namespace quillfen::standin {
namespace {

// 10-point text: 5 points a character, 12 points a line; margins 7.2 and 3.6.
const FixedTextMeasurer kFixed;
TextFrameMetrics Frame() {
    TextFrameMetrics f;
    f.font = FontSpec{"Tahoma", 10};
    return f;
}
const PresetGeometry& Type(int t) { return AutoShapeGeometry::Instance().Preset(AutoShapeGeometry::Instance().PresetName(t)); }

struct UnwrappedCase {
    int type;
    const char* text;
    double width;
    double height;
};

TEST(AutoSizeModelTest, UnwrappedTextPlusMarginsFillsTheTextRectangle) {
    const UnwrappedCase cases[] = {
        {61, "abcd", 20 + 14.4, 12 + 7.2},           // Process: the whole box
        {61, "ab\ncdef", 20 + 14.4, 24 + 7.2},       // the widest line, two lines
        {61, "", 14.4, 12 + 7.2},                    // an empty text is one empty line
        {61, "ab\r\n\ncd", 10 + 14.4, 36 + 7.2},     // CR LF is one break; the empty line counts
        {63, "abcd", 2 * 34.4, 2 * 19.2},            // Decision: twice the size
        {74, "abcd", 34.4, 19.2 / 0.8},              // Off-page connector: text above the point
    };
    for (const UnwrappedCase& c : cases) {
        const auto size = AutoSizeModel::FitUnwrapped(Type(c.type), c.text, Frame(), kFixed);
        EXPECT_NEAR(size.width, c.width, 1e-6) << c.type << " " << c.text;
        EXPECT_NEAR(size.height, c.height, 1e-6) << c.type << " " << c.text;
    }
}

TEST(AutoSizeModelTest, FittingConvergesWhereTheTextRectangleDependsOnBothSides) {
    // Rounded rectangle: the inset follows the shorter side.
    const auto size = AutoSizeModel::FitUnwrapped(Type(5), "a long line of text", Frame(), kFixed);
    const GeomRect r = Type(5).TextRect(size.width, size.height);
    EXPECT_NEAR(r.Width(), 19 * 5 + 14.4, 1e-5);
    EXPECT_NEAR(r.Height(), 12 + 7.2, 1e-5);
    EXPECT_GT(size.width, r.Width());
}

TEST(AutoSizeModelTest, WrapKeepsTheWidthAndFitsTheHeight) {
    // 50 points wide leaves 35.6 for text: "aaa bbb" (35) fits, "ccc" wraps.
    EXPECT_NEAR(AutoSizeModel::FitHeight(Type(61), 50, 10, "aaa bbb ccc", Frame(), kFixed), 24 + 7.2, 1e-6);
    // A Decision gives its text half its width and needs twice the height.
    EXPECT_NEAR(AutoSizeModel::FitHeight(Type(63), 100, 10, "aaa bbb ccc", Frame(), kFixed), 2 * (24 + 7.2), 1e-6);
    EXPECT_NEAR(AutoSizeModel::FitHeight(Type(61), 500, 10, "aaa bbb ccc", Frame(), kFixed), 12 + 7.2, 1e-6);
}

TEST(AutoSizeModelTest, WrappingBreaksAtBlanksAndCutsWordsTooWideForALine) {
    const FontSpec f{"Tahoma", 10};
    using V = std::vector<std::string>;
    EXPECT_EQ(AutoSizeModel::Lines("aaa bbb ccc", f, kFixed, 35.6), (V{"aaa bbb ", "ccc"}));
    EXPECT_EQ(AutoSizeModel::Lines("abcdefghij", f, kFixed, 35.6), (V{"abcdefg", "hij"}));
    EXPECT_EQ(AutoSizeModel::Lines("ab abcdefghij c", f, kFixed, 35.6), (V{"ab ", "abcdefg", "hij c"}));
    // Even with no room, every line holds at least one character.
    EXPECT_EQ(AutoSizeModel::Lines("abc", f, kFixed, 0), (V{"a", "b", "c"}));
    EXPECT_EQ(AutoSizeModel::Lines("aaa bbb ccc", f, kFixed, std::nullopt), (V{"aaa bbb ccc"}));
    EXPECT_EQ(AutoSizeModel::Lines("x\n\ny", f, kFixed, 35.6), (V{"x", "", "y"}));
}

TEST(AutoSizeModelTest, AWordOfAMillionCharactersIsCutIntoFullLines) {
    const FontSpec f{"Tahoma", 10};
    // 35.6 points hold seven characters; blanks after the word take no width.
    const std::string word(1000003, 'w');
    const auto lines = AutoSizeModel::Lines(word + "  z", f, kFixed, 35.6);
    ASSERT_EQ(lines.size(), 1000003u / 7 + 1);
    for (size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i], std::string(7, 'w')) << i;
    EXPECT_EQ(lines.back(), "wwww  z");
    // Characters of several bytes are cut whole.
    EXPECT_EQ(AutoSizeModel::Lines("\u00e9\u00e9\u00e9\u00e9\u00e9", f, kFixed, 10),
              (std::vector<std::string>{"\u00e9\u00e9", "\u00e9\u00e9", "\u00e9"}));
}

}  // namespace
}  // namespace quillfen::standin
