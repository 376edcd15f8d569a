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
        {0.0f, 30.0f, 0},  // no row unit known: no rows, rather than a count out of range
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

TEST(CShapeDimensionsRules, AWordOfAMillionCharactersIsCutIntoFullLines) {
    const std::string word(1000003, 'w');
    std::size_t tries = 0;
    const CShapeDimensions::FitTest fits = [&](const std::string& t) {
        ++tries;
        return t.size() <= 20;
    };
    const std::string wrapped = CShapeDimensions::WrapText("go " + word + " on", fits);
    ASSERT_EQ(wrapped.size(), 3 + 1000003 + 1000003 / 20 + 3);
    EXPECT_EQ(wrapped.substr(0, 24), "go\n" + std::string(20, 'w') + "\n");
    // The word ends its line; the next word starts a new one.
    EXPECT_EQ(wrapped.substr(wrapped.size() - 7), "\nwww\non");
    // A few measurements per line, not one per character.
    EXPECT_LT(tries, 1000003u / 20 * 12);
    // Characters of several bytes are cut whole.
    EXPECT_EQ(CShapeDimensions::WrapText("\u00e9\u00e9\u00e9\u00e9\u00e9", FitsUpTo(2)),
              "\u00e9\u00e9\n\u00e9\u00e9\n\u00e9");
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

#include "platform/excel/TextFrame2.h"
#include "shapes/ShapesTest.h"
#include "standin/drawing/FixedTextMeasurer.h"
#include "standin/drawing/ScopedTextMeasurer.h"

namespace quillfen::testing {
namespace {

// Text measured with a fixed metric: at 10 points a character is 5 points
// wide and a line 15 points high (one row unit), so a Process with the
// automatic margins (7.2 across, 3.6 above and below) needs one row more than
// it has lines, and a line of n characters fits a width of w row units when
// 5 n + 14.4 <= 15 w + 2.16.
class CShapeDimensionsTest : public ShapesTest {
protected:
    void SetUp() override {
        ShapesTest::SetUp();
        MGlobalVariables::GlobalRowHeight = 15.0f;
    }

    std::shared_ptr<excel::Shape> Symbol(long type, const std::string& text, float left = 60, float top = 45) {
        auto shape = SheetShapes().AddShape(type, left, top, 8 * U(), 2 * U());
        shape->TextFrame().Characters()->SetText(text.empty() ? " " : text);
        shape->TextFrame().Characters()->Font().SetSize(10);
        // Measuring needs unwrapped lines; the sizing does this itself.
        if (MGlobalVariables::ExcelVersion >= 12) shape->TextFrame2().SetWordWrap(excel::msoFalse);
        return shape;
    }

    std::int32_t Rows(const std::string& text, std::int32_t cols, long type = 61) {
        auto scratch = Symbol(type, text);
        return dims.GetWrappedTextRowCount(text, scratch, cols);
    }

    static std::string Words(int n, std::size_t length = 10) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += std::string(length, static_cast<char>('a' + i % 26));
        }
        return s;
    }

    standin::ScopedTextMeasurer measurer{std::make_shared<standin::FixedTextMeasurer>(0.5, 1.5)};
    CShapeDimensions dims;
    CConfig config = Config();
    CSymbolData symbols = Symbols();
};

TEST_F(CShapeDimensionsTest, RowCountFollowsTheWrappedLines) {
    struct Case {
        std::string text;
        std::int32_t cols;
        std::int32_t rows;
    };
    const Case cases[] = {
        {Words(1), 8, 2},
        {Words(2), 8, 2},                       // 21 characters: one line
        {Words(3), 8, 3},
        {Words(6), 8, 4},
        {"aaaaaaaaaa-bbbbbbbbbb-cccccccccc", 8, 3},  // dashes read as blanks
        {"aaaaaaaaaa   bbbbbbbbbb", 8, 2},         // blank runs read as one
        {"aaa\n\nbbb", 8, 4},                    // the empty line stays
        {std::string(50, 'x'), 8, 4},           // 21 + 21 + 8 characters
        {"abc", 1, 4},                          // not even one character fits
    };
    for (const Case& c : cases) EXPECT_EQ(Rows(c.text, c.cols), c.rows) << c.text;
    EXPECT_EQ(Log(), "");
}

// With the fonts themselves: a Tahoma 8 line is 9.66 points high (the
// font's Windows ascent plus descent), so n lines and the 7.2 points of
// margins need n x 9.66 + 7.2 points, counted in 15-point rows with 2.16
// points of tolerance.
class CShapeDimensionsFontTest : public ShapesTest {};

TEST_F(CShapeDimensionsFontTest, RowCountsFollowTheDefaultFontsLineSpacing) {
    MGlobalVariables::GlobalRowHeight = 15.0f;
    CShapeDimensions dims;
    const std::int32_t expected[] = {
        1,  // 16.86: one row and 1.86 over
        2,  // 26.51
        3,  // 36.17: two rows and 6.17 over (lines of 8 points would fit two)
        3,  // 45.83: three rows and 0.83 over
        4,  // 55.48
        5,  // 65.14: four rows and 5.14 over
    };
    std::string text = "Step";
    for (std::size_t n = 1; n <= std::size(expected); ++n) {
        auto shape = SheetShapes().AddShape(61, 60, 45, 8 * U(), 2 * U());
        shape->TextFrame().Characters()->SetText(text);
        shape->TextFrame().Characters()->Font().SetName("Tahoma");
        shape->TextFrame().Characters()->Font().SetSize(8);
        if (MGlobalVariables::ExcelVersion >= 12) shape->TextFrame2().SetWordWrap(excel::msoFalse);
        EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 8), expected[n - 1]) << n << " lines";
        text += "\nStep";
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeDimensionsTest, MeasuringLeavesTheTextTheWidthAndAutoSizeOff) {
    const std::string text = "Re-order  stock - now";
    auto shape = Symbol(61, text);
    EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 4), 3);
    EXPECT_EQ(TextOf(*shape), text);
    EXPECT_FALSE(shape->TextFrame().AutoSize());
    EXPECT_FLOAT_EQ(shape->Width(), 4 * U());
}

TEST_F(CShapeDimensionsTest, BlankTextCountsTwoRowsWithoutTouchingTheShape) {
    for (const char* text : {"", "   "}) {
        auto shape = Symbol(61, "Keep me");
        const float width = shape->Width(), height = shape->Height();
        EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 4), 2);
        EXPECT_EQ(TextOf(*shape), "Keep me");
        EXPECT_EQ(shape->Width(), width);
        EXPECT_EQ(shape->Height(), height);
    }
}

TEST_F(CShapeDimensionsTest, FitAndHeightToleranceBoundaries) {
    // Margins that make a 20-character line just within or just beyond
    // 2.16 points wider than 8 row units, and its lines just within or
    // beyond 2.16 points taller than whole rows.
    struct Case {
        float side, vertical;
        std::int32_t rows;
    };
    const Case cases[] = {
        {11.075f, 1.075f, 1},  // one line, 15 + 2.15 high
        {11.085f, 1.075f, 2},  // two lines, 30 + 2.15 high
        {11.085f, 1.085f, 3},  // two lines, 30 + 2.17 high
        {11.075f, 1.085f, 2},  // one line, 15 + 2.17 high
    };
    for (const Case& c : cases) {
        const std::string text = "aaaaaaaaa bbbbbbbbbb";
        auto shape = Symbol(61, text);
        excel::TextFrame& frame = shape->TextFrame();
        frame.SetAutoMargins(false);
        frame.SetMarginLeft(c.side);
        frame.SetMarginRight(c.side);
        frame.SetMarginTop(c.vertical);
        frame.SetMarginBottom(c.vertical);
        EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 8), c.rows) << c.side << " " << c.vertical;
    }
}

TEST_F(CShapeDimensionsTest, BeforeVersion12LongTextsAreMeasuredWithXLines) {
    UseVersion("11.0");
    MGlobalVariables::GlobalRowHeight = 15.0f;
    std::string text;
    for (int i = 0; i < 10; ++i) text += (i ? "\n" : "") + std::string(30, static_cast<char>('a' + i));
    auto shape = Symbol(61, "x");
    // 309 characters in 10 lines: measured as 10 "X" lines.
    EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 20), 11);
    EXPECT_EQ(TextOf(*shape), text);
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeDimensionsTest, BeforeVersion12ALongTextGoesBackInPiecesEvenWhenItWrapsShort) {
    UseVersion("11.0");
    MGlobalVariables::GlobalRowHeight = 15.0f;
    const std::string text = "aaaa" + std::string(290, ' ') + "bbbb";  // measured as "aaaa bbbb"
    auto shape = Symbol(61, "x");
    EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 8), 2);
    EXPECT_EQ(TextOf(*shape), text);
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeDimensionsTest, BeforeVersion12XLinesTooLongForOneAssignmentGoInPieces) {
    UseVersion("11.0");
    MGlobalVariables::GlobalRowHeight = 15.0f;
    // 200 lines: even their "X" lines are 399 characters, more than the
    // host takes at once. Measured all the same, one row a line.
    std::string text;
    for (int i = 0; i < 200; ++i) text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    auto shape = Symbol(61, "x");
    EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 20), 201);
    EXPECT_EQ(TextOf(*shape), text);
    EXPECT_FALSE(shape->TextFrame().AutoSize());
    EXPECT_EQ(Log(), "");
}

// Counts the characters measured, in the fixed metric.
class CountingMeasurer : public standin::TextMeasurer {
public:
    double TextWidth(std::string_view line, const standin::FontSpec& font) const override {
        measured += line.size();
        return fixed.TextWidth(line, font);
    }
    double LineHeight(const standin::FontSpec& font) const override { return fixed.LineHeight(font); }

    standin::FixedTextMeasurer fixed{0.5, 1.5};
    mutable std::size_t measured = 0;
};

TEST_F(CShapeDimensionsTest, FailedMeasuringPutsTheSymbolsTextBackWithAutoSizeOff) {
    // Short, and before version 12 long enough to go back in 96 pieces: the
    // shape does not fit itself to the text after each one (which measured
    // the text so far 96 times over), nor later to any text it is given.
    for (const auto& [version, text] : {std::pair<std::string, std::string>{"16.0", "Re-order stock"}, {"11.0", Words(4000, 5)}}) {
        UseVersion(version);
        MGlobalVariables::GlobalRowHeight = 15.0f;
        auto shape = Symbol(61, "x");
        const auto counting = std::make_shared<CountingMeasurer>();
        standin::ScopedTextMeasurer scoped{counting};
        host().Fail("Shape.Width@" + shape->Name(), 1004, "Unable to set the Width property");
        EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 8), 0) << version;
        host().Faults().ClearAll();
        EXPECT_EQ(TextOf(*shape), text) << version;
        EXPECT_FALSE(shape->TextFrame().AutoSize()) << version;
        EXPECT_LT(counting->measured, 10 * text.size()) << version;
    }
}

TEST_F(CShapeDimensionsTest, FailedMeasuringPutsTheSymbolsTextBack) {
    const std::string text = "Re-order stock";
    auto shape = Symbol(61, text);
    host().Fail("Shape.Width@" + shape->Name(), 1004, "Unable to set the Width property");
    EXPECT_EQ(dims.GetWrappedTextRowCount(text, shape, 8), 0);
    host().Faults().ClearAll();
    EXPECT_EQ(TextOf(*shape), text);
    EXPECT_TRUE(Logged("CShapeDimensions", "GetWrappedTextRowCount")) << Log();
    EXPECT_NE(Log().find(" (GetWrappedTextRowCount)"), std::string::npos) << Log();
}

TEST_F(CShapeDimensionsTest, FixedSizeWhenHeightsAreNotAutomatic) {
    config.AutoSizeHeight = false;
    auto shape = Symbol(63, Words(12));
    shape->TextFrame2().SetWordWrap(excel::msoTrue);
    dims.SetShapeDimensions(shape, config, symbols, 8, false, Words(12));
    EXPECT_FLOAT_EQ(shape->Left(), 60);
    EXPECT_FLOAT_EQ(shape->Top(), 45);
    EXPECT_FLOAT_EQ(shape->Width(), 8 * U());
    EXPECT_FLOAT_EQ(shape->Height(), 4 * U());
    EXPECT_EQ(TextOf(*shape), Words(12));
}

TEST_F(CShapeDimensionsTest, NormalSymbolsAndTerminatorsTakeTheirTextRowsOrTheirMinimum) {
    struct Case {
        long type;
        std::string text;
        float width, height;  // row units
    };
    const Case cases[] = {
        {61, Words(1), 8, 2},
        {61, Words(6), 8, 4},
        {61, "", 8, 2},
        {61, "   ", 8, 2},
        {63, "Ok", 8, 4},  // the Decision's minimum
        {69, "", 6, 2},
        {80, "", 8, 2},  // not in the list: 8 by 2
    };
    for (const Case& c : cases) {
        auto shape = Symbol(c.type, c.text);
        dims.SetShapeDimensions(shape, config, symbols, 8, false, c.text);
        EXPECT_FLOAT_EQ(shape->Left(), 60) << c.type << " " << c.text;
        EXPECT_FLOAT_EQ(shape->Top(), 45) << c.type << " " << c.text;
        EXPECT_FLOAT_EQ(shape->Width(), c.width * U()) << c.type << " " << c.text;
        EXPECT_FLOAT_EQ(shape->Height(), c.height * U()) << c.type << " " << c.text;
    }
}

TEST_F(CShapeDimensionsTest, TerminatorIsSizedLikeAnyOtherSymbol) {
    const std::string text = Words(4, 6);
    auto terminator = Symbol(69, text);
    dims.SetShapeDimensions(terminator, config, symbols, 8, false, text);
    const std::int32_t rows = std::max(2, Rows(text, 6, 69));
    EXPECT_FLOAT_EQ(terminator->Width(), 6 * U());
    EXPECT_FLOAT_EQ(terminator->Height(), static_cast<float>(rows) * U());
}

TEST_F(CShapeDimensionsTest, TextFrame2IsLeftWrappingWithoutAutoSize) {
    for (const char* text : {"", "Check the order"}) {
        auto shape = Symbol(61, text);
        dims.SetShapeDimensions(shape, config, symbols, 8, false, text);
        EXPECT_EQ(shape->TextFrame2().WordWrap(), excel::msoTrue) << '"' << text << '"';
        EXPECT_EQ(shape->TextFrame2().AutoSize(), excel::msoAutoSizeNone) << '"' << text << '"';
        // The size just set holds when the text changes later.
        const float height = shape->Height();
        shape->TextFrame().Characters()->SetText(Words(20));
        EXPECT_EQ(shape->Height(), height) << '"' << text << '"';
    }
}

// A text of short words needing more rows than a square of side n holds,
// for n = 2, 4, ... below `fitsAt` and not more at `fitsAt`.
std::string FindConnectorText(const std::function<std::int32_t(const std::string&, std::int32_t)>& rows,
                              std::int32_t fitsAt) {
    for (int words = 1; words < 200; ++words) {
        std::string text;
        for (int i = 0; i < words; ++i) text += (i ? " " : "") + std::string("ab");
        bool grows = true;
        for (std::int32_t n = 2; n < fitsAt && grows; n += 2) grows = rows(text, n) > n;
        if (grows && rows(text, fitsAt) <= fitsAt) return text;
    }
    return "";
}

TEST_F(CShapeDimensionsTest, SmartSizedConnectorGrowsAsACentredSquare) {
    const auto rows = [&](const std::string& t, std::int32_t n) { return Rows(t, n, 73); };
    const std::string text = FindConnectorText(rows, 6);
    ASSERT_FALSE(text.empty());
    struct Case {
        bool newColumn;
        float shift;  // row units right of the cell
    };
    // A new column centres on the widest symbol (8), otherwise on the
    // connector's own width (2).
    for (const Case& c : {Case{true, 1.0f}, Case{false, -2.0f}}) {
        auto connector = Symbol(73, text);
        dims.SetShapeDimensions(connector, config, symbols, 8, c.newColumn, text);
        EXPECT_FLOAT_EQ(connector->Width(), 6 * U()) << c.newColumn;
        EXPECT_FLOAT_EQ(connector->Height(), 6 * U()) << c.newColumn;
        EXPECT_FLOAT_EQ(connector->Left(), 60 + c.shift * U()) << c.newColumn;
        EXPECT_FLOAT_EQ(connector->Top(), 45) << c.newColumn;
        EXPECT_EQ(TextOf(*connector), text);
    }
    auto blank = Symbol(74, "");
    dims.SetShapeDimensions(blank, config, symbols, 8, true, "");
    EXPECT_FLOAT_EQ(blank->Width(), 2 * U());
    EXPECT_FLOAT_EQ(blank->Height(), 2 * U());
    EXPECT_FLOAT_EQ(blank->Left(), 60 + 3 * U());
}

TEST_F(CShapeDimensionsTest, ConnectorWithoutSmartSizingTakesEvenRowsOrItsMinimum) {
    config.SmartSizing = false;
    // Lines of 10 points, so that two lines in a connector take 3 rows.
    standin::ScopedTextMeasurer shortLines{std::make_shared<standin::FixedTextMeasurer>(0.5, 1.0)};
    // Rows a connector 2 units wide needs for growing texts: find one of 3.
    std::string threeRows;
    for (int words = 1; words < 60 && threeRows.empty(); ++words) {
        std::string t;
        for (int i = 0; i < words; ++i) t += (i ? " " : "") + std::string("ab");
        if (Rows(t, 2, 73) == 3) threeRows = t;
    }
    ASSERT_FALSE(threeRows.empty());
    auto connector = Symbol(73, threeRows);
    dims.SetShapeDimensions(connector, config, symbols, 8, true, threeRows);
    EXPECT_FLOAT_EQ(connector->Width(), 2 * U());
    EXPECT_FLOAT_EQ(connector->Height(), 4 * U());
    EXPECT_FLOAT_EQ(connector->Left(), 60);

    // The off-page connector's minimum of 3 stays odd.
    auto offPage = Symbol(74, "A");
    dims.SetShapeDimensions(offPage, config, symbols, 8, true, "A");
    EXPECT_FLOAT_EQ(offPage->Height(), 3 * U());
}

TEST_F(CShapeDimensionsTest, FailureWhileSizingIsLoggedAndWrapIsStillRestored) {
    auto shape = Symbol(61, "Check");
    host().Fail("Shape.Height@" + shape->Name(), 1004, "Unable to set the Height property");
    dims.SetShapeDimensions(shape, config, symbols, 8, false, "Check");
    host().Faults().ClearAll();
    EXPECT_TRUE(Logged("CShapeDimensions", "GetWrappedTextRowCount")) << Log();
    EXPECT_TRUE(Logged("CShapeDimensions", "SetNormalShapeDimensions")) << Log();
    EXPECT_EQ(shape->TextFrame2().WordWrap(), excel::msoTrue);
    EXPECT_EQ(TextOf(*shape), "Check");
}

TEST_F(CShapeDimensionsTest, FailureInItsOwnStepsEndsTheCall) {
    auto shape = Symbol(61, "Check");
    shape->TextFrame2().SetWordWrap(excel::msoTrue);
    host().Fail("Shape.AutoShapeType", 1004, "Unable to get the AutoShapeType property");
    dims.SetShapeDimensions(shape, config, symbols, 8, false, "Check");
    host().Faults().ClearAll();
    EXPECT_TRUE(Logged("CShapeDimensions", "SetShapeDimensions")) << Log();
    EXPECT_NE(Log().find(" (SetShapeDimensions)"), std::string::npos) << Log();
    EXPECT_FLOAT_EQ(shape->Height(), 2 * U());
}

TEST_F(CShapeDimensionsTest, AbsentShapeIsIgnored) {
    dims.SetShapeDimensions(nullptr, config, symbols, 8, false, "Check");
    EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace quillfen::testing
