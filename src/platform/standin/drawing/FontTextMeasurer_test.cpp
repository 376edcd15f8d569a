/*
 * Checks FontTextMeasurer against the fonts installed on the machine: the file and family each
 * host name resolves to, widths that follow unscaled advances in exact proportion to the point
 * size, and line heights and vertical metrics taken from the Windows ascent and descent. All tests
 * share the one process-wide instance, so its caches carry over from test to test.
 */
#include "platform/standin/drawing/FontTextMeasurer.h"

#include <gtest/gtest.h>

namespace quillfen::standin {
namespace {

const FontTextMeasurer& M() { return FontTextMeasurer::Instance(); }

struct ResolveCase {
    const char* name;
    bool bold;
    const char* family;
    // Only the end of the path is compared, as the folder depends on the system; the Tahoma cases
    // give the whole Wine path to show the added folder is used.
    const char* fileEnd;
};

TEST(FontTextMeasurerTest, HostFontsResolveToTheirMetricCompatibleFaces) {
    const ResolveCase cases[] = {
        {"Arial", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"arial", true, "Liberation Sans", "LiberationSans-Bold.ttf"},
        {"Times New Roman", false, "Liberation Serif", "LiberationSerif-Regular.ttf"},
        {"Calibri", false, "Carlito", "Carlito-Regular.ttf"},
        {"Calibri", true, "Carlito", "Carlito-Bold.ttf"},
        {"Tahoma", false, "Tahoma", "/usr/share/wine/fonts/tahoma.ttf"},
        {"Tahoma", true, "Tahoma", "/usr/share/wine/fonts/tahomabd.ttf"},
        {"No Such Font Anywhere", false, "DejaVu Sans", "DejaVuSans.ttf"},
    };
    for (const ResolveCase& c : cases) {
        const auto r = M().Resolve(FontSpec{c.name, 10, c.bold, false});
        EXPECT_EQ(r.family, c.family) << c.name;
        const std::string end = c.fileEnd;
        // Asserted first so the substr below never starts past the end of a shorter path.
        ASSERT_GE(r.file.size(), end.size()) << c.name;
        EXPECT_EQ(r.file.substr(r.file.size() - end.size()), end) << c.name;
    }
}

TEST(FontTextMeasurerTest, WidthsAreTheFontsUnscaledAdvancesAtThePointSize) {
    // Arial's (and Liberation Sans') capital A advances 1366 of 2048 units.
    EXPECT_DOUBLE_EQ(M().TextWidth("A", FontSpec{"Arial", 10}), 10.0 * 1366 / 2048);
    // Advances simply add, with no kerning, so two of a letter are exactly twice one.
    EXPECT_DOUBLE_EQ(M().TextWidth("AA", FontSpec{"Arial", 10}), 2 * M().TextWidth("A", FontSpec{"Arial", 10}));
    // Exact doubling holds because advances are taken unhinted in font units.
    EXPECT_DOUBLE_EQ(M().TextWidth("Flow", FontSpec{"Tahoma", 16}), 2 * M().TextWidth("Flow", FontSpec{"Tahoma", 8}));
    EXPECT_LT(M().TextWidth("iiii", FontSpec{"Calibri", 11}), M().TextWidth("WWWW", FontSpec{"Calibri", 11}));
    EXPECT_GT(M().TextWidth("Process", FontSpec{"Calibri", 11, true}), M().TextWidth("Process", FontSpec{"Calibri", 11}));
    EXPECT_EQ(M().TextWidth("", FontSpec{"Arial", 10}), 0.0);
}

TEST(FontTextMeasurerTest, LineHeightIsTheFontsWindowsAscentPlusDescent) {
    // The OS/2 table's win values, in units of 2048 per em; the line gap does
    // not count, and Tahoma's typographic metrics (which FreeType would
    // follow, 2048 units) do not either.
    struct Case {
        const char* font;
        float size;
        double ascent;
        double descent;
    };
    const Case cases[] = {
        {"Tahoma", 8, 2049, 423},    // 9.66 pt
        {"Arial", 10, 1854, 434},    // Liberation Sans
        {"Calibri", 11, 1950, 550},  // Carlito
    };
    for (const Case& c : cases) {
        const FontSpec font{c.font, c.size};
        // Example: Arial at 10 is 10 * (1854 + 434) / 2048 = 11.171875 points.
        EXPECT_NEAR(M().LineHeight(font), c.size * (c.ascent + c.descent) / 2048, 1e-9) << c.font;
        EXPECT_NEAR(M().Vertical(font).ascent, c.size * c.ascent / 2048, 1e-9) << c.font;
        EXPECT_NEAR(M().Vertical(font).descent, c.size * c.descent / 2048, 1e-9) << c.font;
    }
    EXPECT_NEAR(M().LineHeight(FontSpec{"Tahoma", 8}), 9.66, 0.005);
    // Heights scale linearly too: Calibri 22 is twice Calibri 11, that is 2 * 13.427734375.
    EXPECT_NEAR(M().LineHeight(FontSpec{"Calibri", 22}), 2 * M().LineHeight(FontSpec{"Calibri", 11}), 1e-9);
}

}  // namespace
}  // namespace quillfen::standin
