#include "platform/standin/drawing/FontTextMeasurer.h"

#include <gtest/gtest.h>

namespace quillfen::standin {
namespace {

const FontTextMeasurer& M() { return FontTextMeasurer::Instance(); }

struct ResolveCase {
    const char* name;
    bool bold;
    const char* family;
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
        ASSERT_GE(r.file.size(), end.size()) << c.name;
        EXPECT_EQ(r.file.substr(r.file.size() - end.size()), end) << c.name;
    }
}

TEST(FontTextMeasurerTest, WidthsAreTheFontsUnscaledAdvancesAtThePointSize) {
    // Arial's (and Liberation Sans') capital A advances 1366 of 2048 units.
    EXPECT_DOUBLE_EQ(M().TextWidth("A", FontSpec{"Arial", 10}), 10.0 * 1366 / 2048);
    EXPECT_DOUBLE_EQ(M().TextWidth("AA", FontSpec{"Arial", 10}), 2 * M().TextWidth("A", FontSpec{"Arial", 10}));
    EXPECT_DOUBLE_EQ(M().TextWidth("Flow", FontSpec{"Tahoma", 16}), 2 * M().TextWidth("Flow", FontSpec{"Tahoma", 8}));
    EXPECT_LT(M().TextWidth("iiii", FontSpec{"Calibri", 11}), M().TextWidth("WWWW", FontSpec{"Calibri", 11}));
    EXPECT_GT(M().TextWidth("Process", FontSpec{"Calibri", 11, true}), M().TextWidth("Process", FontSpec{"Calibri", 11}));
    EXPECT_EQ(M().TextWidth("", FontSpec{"Arial", 10}), 0.0);
}

TEST(FontTextMeasurerTest, LineHeightFollowsTheFontsOwnLineSpacing) {
    // Liberation Sans: ascender 1854, descender 434, line gap 67 units.
    EXPECT_NEAR(M().LineHeight(FontSpec{"Arial", 10}), 10.0 * 2355 / 2048, 1e-9);
    EXPECT_NEAR(M().LineHeight(FontSpec{"Calibri", 22}), 2 * M().LineHeight(FontSpec{"Calibri", 11}), 1e-9);
}

}  // namespace
}  // namespace quillfen::standin
