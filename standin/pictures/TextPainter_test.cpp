#include "standin/pictures/TextPainter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "standin/drawing/FixedTextMeasurer.h"
#include "standin/drawing/FontTextMeasurer.h"
#include "standin/drawing/ScopedTextMeasurer.h"

namespace quillfen::standin {
namespace {

constexpr double kScale = 8;  // pixels per point
constexpr double kScreen = 4.0 / 3.0;  // a picture at 100 %: 96 pixels an inch

// A white strip of sheet points with text drawn on it.
class Strip {
public:
    Strip(double width, double height, double scale = kScale) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width * scale), static_cast<int>(height * scale));
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_scale(cr_, scale, scale);
    }
    ~Strip() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Strip(const Strip&) = delete;
    Strip& operator=(const Strip&) = delete;

    void Draw(const std::string& text, const FontSpec& font, double x, double baseline, long rgb = 0) {
        TextPainter::DrawLine(cr_, text, font, rgb, x, baseline);
        cairo_surface_flush(surface_);
    }
    cairo_t* Context() { return cr_; }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    uint32_t Pixel(int px, int py) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        uint32_t v = 0;
        std::memcpy(&v, data + static_cast<size_t>(py) * static_cast<size_t>(cairo_image_surface_get_stride(surface_)) + static_cast<size_t>(px) * 4, 4);
        return v & 0xFFFFFF;
    }
    bool Inked(int px, int py) const { return Pixel(px, py) != 0xFFFFFF; }
    bool ColumnInked(int px) const {
        for (int py = 0; py < Height(); ++py)
            if (Inked(px, py)) return true;
        return false;
    }
    // The first inked column (from the left) where this strip has ink and
    // `without` has none.
    std::optional<int> FirstColumnInkedBeyond(const Strip& without) const {
        for (int px = 0; px < Width(); ++px)
            for (int py = 0; py < Height(); ++py)
                if (Inked(px, py) && !without.Inked(px, py)) return px;
        return std::nullopt;
    }
    std::optional<int> FirstColumn() const {
        for (int px = 0; px < Width(); ++px)
            for (int py = 0; py < Height(); ++py)
                if (Inked(px, py)) return px;
        return std::nullopt;
    }
    // The inked rows, first and last.
    std::optional<std::pair<int, int>> Rows() const {
        std::optional<std::pair<int, int>> rows;
        for (int py = 0; py < Height(); ++py)
            for (int px = 0; px < Width(); ++px)
                if (Inked(px, py)) {
                    if (!rows) rows = std::make_pair(py, py);
                    rows->second = py;
                    break;
                }
        return rows;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

TEST(TextPainterTest, DrawnAdvanceEqualsTheMeasuredWidth) {
    // A bar drawn after the text lands where the measurer says the text ends.
    // The text ends in a blank so no glyph of it reaches into the bar.
    const FontSpec fonts[] = {
        {"Calibri", 11, false, false}, {"Arial", 10, true, false}, {"Tahoma", 8, false, false},
        {"Times New Roman", 12, false, true}, {"No Such Font", 9, false, false}, {"Calibri", 20, true, true},
    };
    const std::string text = "Flowchart: Process 12, na\xC3\xAFve WAVY text ";
    const FontTextMeasurer& measurer = FontTextMeasurer::Instance();
    for (const FontSpec& font : fonts) {
        SCOPED_TRACE(font.name + " " + std::to_string(font.size));
        const double width = measurer.TextWidth(text, font);
        ASSERT_GT(width, font.size);
        const double strip = width + 20;
        Strip withBar(strip, 30), plain(strip, 30), barAlone(strip, 30);
        withBar.Draw(text + "|", font, 5, 20);
        plain.Draw(text, font, 5, 20);
        barAlone.Draw("|", font, 5 + width, 20);
        const auto drawn = withBar.FirstColumnInkedBeyond(plain);
        const auto expected = barAlone.FirstColumn();
        ASSERT_TRUE(drawn.has_value());
        ASSERT_TRUE(expected.has_value());
        EXPECT_NEAR(*drawn, *expected, 1);
    }
}

TEST(TextPainterTest, GlyphsSitOnTheBaselineWithinTheLine) {
    const FontSpec font{"Calibri", 20};
    const double lineHeight = FontTextMeasurer::Instance().LineHeight(font);
    const double ascent = TextPainter::Ascent(font);
    EXPECT_GT(ascent, font.size * 0.5);
    EXPECT_LT(ascent, lineHeight);
    Strip flat(100, 40);
    flat.Draw("HEX", font, 5, 25);
    const auto rows = flat.Rows();
    ASSERT_TRUE(rows.has_value());
    EXPECT_NEAR(rows->second, 25 * kScale, 1.5);  // capitals end on the baseline
    // A line's ink, descenders and accents included, stays inside the line.
    Strip tall(100, 40);
    const double top = 5;
    tall.Draw("\xC3\x89gypt Hj", font, 5, top + ascent);
    const auto inLine = tall.Rows();
    ASSERT_TRUE(inLine.has_value());
    EXPECT_GE(inLine->first, top * kScale - 1);
    EXPECT_LE(inLine->second, (top + lineHeight) * kScale + 1);
}

TEST(TextPainterTest, TheBaselineLiesTheWindowsAscentBelowTheLineTop) {
    // Tahoma: win ascent 2049 of 2048 units per em, a line 2472 units high,
    // so that rows of text in a picture are as far apart as on the host.
    const FontSpec font{"Tahoma", 8};
    EXPECT_NEAR(TextPainter::Ascent(font), 8.0 * 2049 / 2048, 1e-9);
    EXPECT_NEAR(FontTextMeasurer::Instance().LineHeight(font), 8.0 * 2472 / 2048, 1e-9);
}

TEST(TextPainterTest, AscentFollowsTheCurrentMeasurersLineHeight) {
    const FontSpec font{"Arial", 10};
    const double real = TextPainter::Ascent(font);
    ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>(0.5, 3.0));
    // Ten points more line height put five more points above the ink.
    EXPECT_NEAR(TextPainter::Ascent(font) - real, (30 - FontTextMeasurer::Instance().LineHeight(font)) / 2, 1e-9);
}

TEST(TextPainterTest, DrawsInTheTextColour) {
    Strip strip(60, 30);
    strip.Draw("Red", FontSpec{"Calibri", 18, true}, 5, 20, 0x0000FF);
    int red = 0, other = 0;
    for (int py = 0; py < strip.Height(); ++py)
        for (int px = 0; px < strip.Width(); ++px) {
            const uint32_t p = strip.Pixel(px, py);
            if (p == 0xFFFFFF) continue;
            const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
            (r == 255 && g == b ? red : other)++;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
}

// A step typed in Japanese is drawn in the face the measurer measured it
// with, one that has the characters, not as the default font's boxes: the
// same pixels as the text drawn in that face by name, after the Latin part
// in the font's own face.
TEST(TextPainterTest, CharactersTheFontLacksAreDrawnInTheFaceThatHasThem) {
    const FontTextMeasurer& measurer = FontTextMeasurer::Instance();
    const std::string latin = "Step ", japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
    for (const FontSpec& font : {FontSpec{"Calibri", 11}, FontSpec{"Tahoma", 8, true}}) {
        SCOPED_TRACE(font.name);
        const auto layout = measurer.Layout(japanese, font);
        ASSERT_EQ(layout.size(), 3u);
        const FontSpec face{layout[0].face->family, font.size, font.bold};
        ASSERT_NE(face.name, measurer.Resolve(font).family);
        const double latinWidth = measurer.TextWidth(latin, font);
        Strip mixed(80, 30), apart(80, 30);
        mixed.Draw(latin + japanese, font, 5, 20);
        apart.Draw(latin, font, 5, 20);
        apart.Draw(japanese, face, 5 + latinWidth, 20);
        bool same = true;
        for (int py = 0; py < mixed.Height() && same; ++py)
            for (int px = 0; px < mixed.Width() && same; ++px) same = mixed.Pixel(px, py) == apart.Pixel(px, py);
        EXPECT_TRUE(same);
        // Ink ends where the measured width does.
        Strip bar(80, 30);
        bar.Draw("|", font, 5 + measurer.TextWidth(latin + japanese, font), 20);
        ASSERT_TRUE(bar.FirstColumn().has_value());
        int last = -1;
        for (int px = 0; px < mixed.Width(); ++px)
            for (int py = 0; py < mixed.Height(); ++py)
                if (mixed.Inked(px, py)) last = px;
        EXPECT_LE(last, *bar.FirstColumn() + 1);
        EXPECT_GT(last, static_cast<int>((5 + latinWidth) * kScale));
    }
}

// At 100 % small text is drawn on the pixel grid, as the host draws it:
// letters the design holds apart keep a column of background between them,
// so that the "cl" of "Receive claim" in Tahoma 8 does not read as a "d",
// wherever within a pixel the line begins; and the line keeps the place
// measured for it, give or take a pixel or two.
TEST(TextPainterTest, SmallLettersKeepAGapBetweenThemAtOneHundredPercent) {
    const FontTextMeasurer& measurer = FontTextMeasurer::Instance();
    for (const FontSpec& font : {FontSpec{"Tahoma", 8}, FontSpec{"Tahoma", 8, true}}) {
        for (const std::string before : {"", "Receive "}) {
            const double c = measurer.TextWidth(before, font);
            for (int eighth = 0; eighth < 8; ++eighth) {
                const double x = 3 + eighth / 8.0 / kScreen;
                SCOPED_TRACE(std::string(font.bold ? "bold " : "") + "\"" + before + "cl\" from " + std::to_string(x));
                Strip strip(80, 20, kScreen);
                strip.Draw(before + "cl", font, x, 14);
                // From the blank before the c to the end: the c's ink, a
                // column of background, the l's.
                std::string columns;
                for (int px = static_cast<int>((x + c) * kScreen) - 1; px < strip.Width(); ++px)
                    columns += strip.ColumnInked(px) ? '#' : '.';
                const size_t cInk = columns.find('#'), gap = columns.find('.', cInk);
                EXPECT_NE(cInk, std::string::npos) << columns;
                EXPECT_NE(columns.find('#', gap), std::string::npos) << columns;
            }
        }
        const std::string line = "Receive claim";
        Strip strip(80, 20, kScreen);
        strip.Draw(line, font, 3, 14);
        int first = -1, last = -1;
        for (int px = 0; px < strip.Width(); ++px) {
            if (!strip.ColumnInked(px)) continue;
            if (first < 0) first = px;
            last = px;
        }
        EXPECT_GE(first, 3 * kScreen - 2);
        EXPECT_LE(last + 1, (3 + measurer.TextWidth(line, font)) * kScreen + 2);
    }
}

// Setting letters apart may widen a line by a pixel or two; the end the
// text is aligned by stays where it was measured: the first letter of a
// line aligned left, the last of one aligned right, inked as each alone.
TEST(TextPainterTest, TheAlignedEndOfASmallLineKeepsItsMeasuredPlace) {
    const FontTextMeasurer& measurer = FontTextMeasurer::Instance();
    const FontSpec tahoma{"Tahoma", 8};
    const std::string line = "Receive claim";
    const double x = 3.2;
    auto inked = [](const Strip& strip) {
        std::pair<int, int> ends{-1, -1};
        for (int px = 0; px < strip.Width(); ++px) {
            if (!strip.ColumnInked(px)) continue;
            if (ends.first < 0) ends.first = px;
            ends.second = px;
        }
        return ends;
    };
    Strip start(80, 20, kScreen), end(80, 20, kScreen), first(80, 20, kScreen), last(80, 20, kScreen);
    start.Draw(line, tahoma, x, 14);
    first.Draw("R", tahoma, x, 14);
    EXPECT_EQ(inked(start).first, inked(first).first);
    TextPainter::DrawLine(end.Context(), line, tahoma, 0, x, 14, TextPainter::Anchor::kEnd);
    TextPainter::DrawLine(last.Context(), "m", tahoma, 0, x + measurer.TextWidth("Receive clai", tahoma), 14);
    EXPECT_EQ(inked(end).second, inked(last).second);
}

// How far a letter's ink leans: the darkness-weighted middle of its top
// quarter less that of its bottom quarter, over the ink's height (0 for an
// upright stem, the slant for a sheared one).
double Lean(const Strip& strip) {
    const auto rows = strip.Rows();
    if (!rows) return 0;
    const int height = rows->second - rows->first + 1;
    auto middle = [&](int from, int to) {
        double sum = 0, weight = 0;
        for (int py = from; py < to; ++py)
            for (int px = 0; px < strip.Width(); ++px) {
                const double dark = 1 - (strip.Pixel(px, py) & 0xFF) / 255.0;
                sum += dark * px;
                weight += dark;
            }
        return weight > 0 ? sum / weight : 0;
    };
    const int quarter = std::max(1, height / 4);
    return (middle(rows->first, rows->first + quarter) - middle(rows->second + 1 - quarter, rows->second + 1)) /
           (height - quarter);
}

// Italic in a face that has no italic design (Tahoma: regular and bold
// only) is drawn slanted, bold italic too, large and at 100 % (where
// Tahoma's own upright bitmaps would otherwise be drawn); an italic face
// leans by its design. A slant keeps each advance: italic measures as wide
// as upright.
TEST(TextPainterTest, ItalicInAFaceWithNoItalicDesignIsDrawnSlanted) {
    const FontTextMeasurer& measurer = FontTextMeasurer::Instance();
    struct Case {
        FontSpec font;
        double scale;
        double least, most;  // the lean drawn
    } cases[] = {
        {{"Tahoma", 20, false, false}, kScale, -0.02, 0.02},
        {{"Tahoma", 20, false, true}, kScale, 0.17, 0.23},
        {{"Tahoma", 20, true, false}, kScale, -0.02, 0.02},
        {{"Tahoma", 20, true, true}, kScale, 0.17, 0.23},
        {{"Tahoma", 8, false, false}, kScreen, -0.05, 0.05},
        {{"Tahoma", 8, false, true}, kScreen, 0.1, 0.35},
        {{"Tahoma", 8, true, true}, kScreen, 0.1, 0.35},
        {{"Tahoma", 9, false, false}, kScreen, -0.05, 0.05},
        {{"Tahoma", 9, false, true}, kScreen, 0.1, 0.35},
        {{"Arial", 20, false, true}, kScale, 0.1, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.name + " " + std::to_string(c.font.size) + (c.font.bold ? " bold" : "") +
                     (c.font.italic ? " italic" : "") + " at " + std::to_string(c.scale));
        Strip strip(40, 40, c.scale);
        strip.Draw("l", c.font, 10, 30);
        const double lean = Lean(strip);
        EXPECT_GE(lean, c.least);
        EXPECT_LE(lean, c.most);
        FontSpec upright = c.font;
        upright.italic = false;
        if (c.font.name == "Tahoma") {
            EXPECT_DOUBLE_EQ(measurer.TextWidth("Receive order", c.font), measurer.TextWidth("Receive order", upright));
        }
    }
}

TEST(TextPainterTest, AnEmptyLineDrawsNothing) {
    Strip strip(40, 20);
    strip.Draw("", FontSpec{}, 5, 15);
    strip.Draw("   ", FontSpec{}, 5, 15);
    strip.Draw("\t\x01", FontSpec{}, 5, 15);  // control characters draw no missing-glyph boxes
    EXPECT_FALSE(strip.FirstColumn().has_value());
}

}  // namespace
}  // namespace quillfen::standin
