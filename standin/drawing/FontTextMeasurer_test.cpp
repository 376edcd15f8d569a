#include "standin/drawing/FontTextMeasurer.h"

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

// A font the machine lacks is measured (and so drawn) in the face
// fontconfig matches for its name, as the host substitutes one: Georgia in
// a serif, Consolas in a monospaced face, not all in one sans-serif face.
// The tests see only the fonts scripts/install-deps.sh installs
// (tests/support/TestMain.cpp), so on any machine those faces are DejaVu's.
TEST(FontTextMeasurerTest, AFontTheMachineLacksIsMeasuredInTheFaceFontconfigMatchesForIt) {
    const ResolveCase cases[] = {
        {"Georgia", false, "DejaVu Serif", "DejaVuSerif.ttf"},
        {"Georgia", true, "DejaVu Serif", "DejaVuSerif-Bold.ttf"},
        {"Consolas", false, "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
    };
    for (const ResolveCase& c : cases) {
        const FontSpec font{c.name, 10, c.bold, false};
        const auto r = M().Resolve(font);
        EXPECT_EQ(r.family, c.family) << c.name;
        const std::string end = c.fileEnd;
        ASSERT_GE(r.file.size(), end.size()) << c.name;
        EXPECT_EQ(r.file.substr(r.file.size() - end.size()), end) << c.name;
        EXPECT_DOUBLE_EQ(M().TextWidth("Receive claim", font), M().TextWidth("Receive claim", FontSpec{c.family, 10, c.bold, false}))
            << c.name;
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
        EXPECT_NEAR(M().LineHeight(font), c.size * (c.ascent + c.descent) / 2048, 1e-9) << c.font;
        EXPECT_NEAR(M().Vertical(font).ascent, c.size * c.ascent / 2048, 1e-9) << c.font;
        EXPECT_NEAR(M().Vertical(font).descent, c.size * c.descent / 2048, 1e-9) << c.font;
    }
    EXPECT_NEAR(M().LineHeight(FontSpec{"Tahoma", 8}), 9.66, 0.005);
    EXPECT_NEAR(M().LineHeight(FontSpec{"Calibri", 22}), 2 * M().LineHeight(FontSpec{"Calibri", 11}), 1e-9);
}

// A step typed in Japanese: the default fonts have no such characters; each
// is measured in an installed face that has it (an ideograph is one em
// wide there), not as the font's missing-glyph box, and the Latin letters
// around them stay in the font's own face.
TEST(FontTextMeasurerTest, CharactersTheFontLacksAreMeasuredInAFaceThatHasThem) {
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
    for (const char* name : {"Calibri", "Arial", "Tahoma"}) {
        SCOPED_TRACE(name);
        const FontSpec font{name, 10};
        EXPECT_DOUBLE_EQ(M().TextWidth(japanese, font), 30);
        const auto layout = M().Layout("A" + japanese, font);
        ASSERT_EQ(layout.size(), 4u);
        EXPECT_EQ(layout[0].face->file, M().Resolve(font).file);
        EXPECT_DOUBLE_EQ(layout[0].advance, M().TextWidth("A", font));
        for (size_t i = 1; i < layout.size(); ++i) {
            EXPECT_NE(layout[i].face->file, M().Resolve(font).file);
            EXPECT_NE(layout[i].glyph, 0u);
            EXPECT_DOUBLE_EQ(layout[i].advance, 10);
        }
        // The line is as wide as its characters' advances.
        EXPECT_DOUBLE_EQ(M().TextWidth("A" + japanese, font), layout[0].advance + 30);
    }
    // A character no installed face has keeps the font's own box.
    const auto none = M().Layout("\xF3\xB0\x80\x80", FontSpec{"Arial", 10});  // private use, plane 15
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].face->file, M().Resolve(FontSpec{"Arial", 10}).file);
    EXPECT_EQ(none[0].glyph, 0u);
}

// The host selects a face by a name of at most 31 characters: a longer one
// (here up to 100,000 characters, as a user may type) names none and
// measures as an unknown name does, however much of a real name it begins
// with; bench MeasureInALongFontName times it.
TEST(FontTextMeasurerTest, ANameLongerThanAFaceNameMeasuresAsAnUnknownName) {
    const FontSpec unknown{"No Such Font Anywhere", 10};
    for (size_t length : {32u, 1000u, 100000u}) {
        std::string name = "Arial";
        name.resize(length, ' ');
        const FontSpec font{name, 10};
        EXPECT_EQ(M().Resolve(font).file, M().Resolve(unknown).file) << length;
        EXPECT_DOUBLE_EQ(M().TextWidth("Process", font), M().TextWidth("Process", unknown)) << length;
    }
    EXPECT_EQ(M().Resolve(FontSpec{"Arial", 10}).family, "Liberation Sans");
}

}  // namespace
}  // namespace quillfen::standin
