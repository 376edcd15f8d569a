/*
 * Tests the formatter in two parts. The first part checks the tables built by the constructor, the
 * margins and the solid-fill text colours without a host. The second part uses the ShapesTest
 * fixture. There, UseVersion picks the host version and host().Fail injects errors into host
 * calls. Log and Logged read what the formatter logged. Most fixture tests apply a style through a
 * public entry point and then read the shape back through the host, either property by property or
 * through GetShapeStyle.
 */
#include "runtime/VbError.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/ShapesTest.h"
#include "shapes/StyleColors.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace quillfen {
namespace {

using testing::ErrorOf;

// Samples each table at or near its ends: line colours cover ids 1 to 42, back colours 22 to 42,
// and fill colours 8 to 84. Style 15 pairs a white outline with a black fill, which the emulated
// look of style 15 below also shows.
TEST(CShapeFormatterTables, ColoursOfSampleStyles) {
    const CShapeFormatter f;
    EXPECT_EQ(f.LineColorOf(1), kBlack);
    EXPECT_EQ(f.LineColorOf(7), Rgb(247, 150, 70));
    EXPECT_EQ(f.LineColorOf(9), Rgb(56, 93, 138));
    EXPECT_EQ(f.LineColorOf(15), kWhite);
    EXPECT_EQ(f.LineColorOf(42), Rgb(246, 146, 64));
    EXPECT_EQ(f.FillColorOf(8), kBlack);
    EXPECT_EQ(f.FillColorOf(15), kBlack);
    EXPECT_EQ(f.FillColorOf(23), Rgb(163, 196, 255));
    EXPECT_EQ(f.BackColorOf(22), Rgb(237, 237, 237));
    EXPECT_EQ(f.BackColorOf(29), kBlack);
    EXPECT_EQ(f.FillColorOf(43), kWhite);
    EXPECT_EQ(f.FillColorOf(65), Rgb(79, 129, 189));
    EXPECT_EQ(f.FillColorOf(78), Rgb(127, 127, 127));
    EXPECT_EQ(f.FillColorOf(84), Rgb(152, 72, 7));
}

// Row 5 (ids 29 to 35) and row 6 (ids 36 to 42) hold equal fill, back and line colours, so s and s
// + 7 compare equal. For example, 29 and 36 both have black everywhere. Reading back row 6 as row
// 5 without presets depends on this.
TEST(CShapeFormatterTables, RowsFiveAndSixHoldTheSameValues) {
    const CShapeFormatter f;
    for (long s = 29; s <= 35; ++s) {
        EXPECT_EQ(f.FillColorOf(s), f.FillColorOf(s + 7)) << s;
        EXPECT_EQ(f.BackColorOf(s), f.BackColorOf(s + 7)) << s;
        EXPECT_EQ(f.LineColorOf(s), f.LineColorOf(s + 7)) << s;
    }
}

TEST(CShapeFormatterTables, LookUpsOutsideTheirTablesRaise) {
    const CShapeFormatter f;
    EXPECT_EQ(ErrorOf([&] { f.LineColorOf(0); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.LineColorOf(43); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.BackColorOf(21); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.BackColorOf(43); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.FillColorOf(7); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.FillColorOf(85); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.MarginsOf(61); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.MarginsOf(89); }), vberr::kSubscriptOutOfRange);
}

// A sample of flowchart types from 62 to 88, each with margins of 0 or 1 point per side. For
// example, type 67 has top 1, bottom 0, left 1 and right 1.
TEST(CShapeFormatterTables, MarginsByType) {
    struct Case {
        long type;
        float top, bottom, left, right;
    };
    const Case cases[] = {
        {62, 0, 0, 0, 0}, {63, 0, 0, 0, 0}, {64, 1, 1, 0, 0}, {65, 0, 0, 0, 0},
        {66, 0, 0, 0, 0}, {67, 1, 0, 1, 1}, {71, 0, 1, 1, 1}, {74, 1, 0, 1, 1},
        {76, 0, 0, 1, 1}, {81, 0, 1, 0, 0}, {82, 1, 0, 0, 0}, {88, 1, 1, 0, 0},
    };
    const CShapeFormatter f;
    for (const Case& c : cases) {
        const auto m = f.MarginsOf(c.type);
        EXPECT_EQ(m.top, c.top) << c.type;
        EXPECT_EQ(m.bottom, c.bottom) << c.type;
        EXPECT_EQ(m.left, c.left) << c.type;
        EXPECT_EQ(m.right, c.right) << c.type;
    }
}

// In these cases, ids 43 to 71 and 78 give black text, while 72 to 77 and 79 to 84 give white. Ids
// past the fill table (85 and 200) give black, which matches their white fill.
TEST(CShapeFormatterTables, SolidFillTextColour) {
    const std::pair<long, std::int32_t> cases[] = {
        {43, kBlack}, {71, kBlack}, {72, kWhite}, {77, kWhite}, {78, kBlack},
        {79, kWhite}, {84, kWhite}, {85, kBlack}, {200, kBlack},
    };
    for (const auto& [id, colour] : cases) {
        EXPECT_EQ(CShapeFormatter::SolidFillTextColor(id), colour) << id;
    }
}

}  // namespace
}  // namespace quillfen


namespace quillfen::testing {
namespace {

// A snapshot of what a shape shows, read from host properties. It mirrors StyleLook but records
// the fill type as the host constant.
struct Look {
    long fillType;
    long fore, back;  // back only for gradients
    long line;
    float weight;
    bool shadow;
    float offsetY, transparency;
    long text;
};

constexpr long kSolidFill = excel::msoFillSolid;
constexpr long kGradient = excel::msoFillGradient;

// The back colour is read only for gradients, and the shadow offset and transparency only while
// the shadow is visible. Any other value reads as 0, so expected looks can leave those fields at
// zero.
Look LookOf(excel::Shape& s) {
    Look l{};
    l.fillType = s.Fill().Type();
    l.fore = s.Fill().ForeColor().RGB();
    l.back = l.fillType == kGradient ? s.Fill().BackColor().RGB() : 0;
    l.line = s.Line().ForeColor().RGB();
    l.weight = s.Line().Weight();
    l.shadow = s.Shadow().Visible() == excel::msoTrue;
    l.offsetY = l.shadow ? s.Shadow().OffsetY() : 0;
    l.transparency = l.shadow ? s.Shadow().Transparency() : 0;
    l.text = s.TextFrame().Characters()->Font().Color();
    return l;
}

// Besides the fields of Look, every checked style must have a visible outline. Each shadowed style
// must also have a black shadow with an X offset of 0, that is, straight down.
void ExpectLook(excel::Shape& s, const Look& e, const std::string& what) {
    const Look a = LookOf(s);
    EXPECT_EQ(a.fillType, e.fillType) << what;
    EXPECT_EQ(a.fore, e.fore) << what;
    EXPECT_EQ(a.back, e.back) << what;
    EXPECT_EQ(a.line, e.line) << what;
    EXPECT_EQ(a.weight, e.weight) << what;
    EXPECT_EQ(a.shadow, e.shadow) << what;
    EXPECT_EQ(a.offsetY, e.offsetY) << what;
    EXPECT_EQ(a.transparency, e.transparency) << what;
    EXPECT_EQ(a.text, e.text) << what;
    EXPECT_EQ(s.Line().Visible(), excel::msoTrue) << what;
    if (e.shadow) {
        EXPECT_EQ(s.Shadow().ForeColor().RGB(), kBlack) << what;
        EXPECT_EQ(s.Shadow().OffsetX(), 0.0f) << what;
    }
}

// The look of style 43. Ids outside 1 to 84, including 0 and negative ids, also come out this way.
const Look kWhiteSolid{kSolidFill, kWhite, 0, kBlack, 0.75f, false, 0, 0, kBlack};

struct StyleCase {
    int id;
    Look look;
};

// Styles drawn by the add-in itself: rows 1 to 6 before version 12, the
// solid fill styles always.
const StyleCase kEmulatedStyles[] = {
    {1, {kSolidFill, kWhite, 0, kBlack, 2, false, 0, 0, kBlack}},
    {7, {kSolidFill, kWhite, 0, Rgb(247, 150, 70), 2, false, 0, 0, kBlack}},
    {8, {kSolidFill, kBlack, 0, kBlack, 2, false, 0, 0, kWhite}},
    {9, {kSolidFill, Rgb(79, 129, 189), 0, Rgb(56, 93, 138), 2, false, 0, 0, kWhite}},
    {15, {kSolidFill, kBlack, 0, kWhite, 3, true, 1.575f, 0.62f, kWhite}},
    {21, {kSolidFill, Rgb(247, 150, 70), 0, kWhite, 3, true, 1.575f, 0.62f, kWhite}},
    {22, {kGradient, Rgb(188, 188, 188), Rgb(237, 237, 237), kBlack, 0.75f, true, 1.575f, 0.62f, kBlack}},
    {28, {kGradient, Rgb(255, 190, 134), Rgb(255, 235, 219), Rgb(246, 146, 64), 0.75f, true, 1.575f, 0.62f, kBlack}},
    {29, {kGradient, kBlack, kBlack, kBlack, 0.75f, true, 1.811f, 0.65f, kWhite}},
    {30, {kGradient, Rgb(44, 93, 152), Rgb(58, 124, 203), Rgb(74, 126, 187), 0.75f, true, 1.811f, 0.65f, kWhite}},
    {36, {kGradient, kBlack, kBlack, kBlack, 0.75f, true, 1.811f, 0.65f, kWhite}},
    {42, {kGradient, Rgb(203, 108, 29), Rgb(255, 143, 38), Rgb(246, 146, 64), 0.75f, true, 1.811f, 0.65f, kWhite}},
};

// Entries 0 and -3 check that ids of 0 or less are drawn as style 43. Rows of this table are also
// expected to hold from version 12 on.
const StyleCase kSolidStyles[] = {
    {43, kWhiteSolid},
    {0, kWhiteSolid},
    {-3, kWhiteSolid},
    {44, {kSolidFill, Rgb(220, 230, 242), 0, kBlack, 0.75f, false, 0, 0, kBlack}},
    {65, {kSolidFill, Rgb(79, 129, 189), 0, kBlack, 0.75f, false, 0, 0, kBlack}},
    {71, {kSolidFill, Rgb(166, 166, 166), 0, kBlack, 0.75f, false, 0, 0, kBlack}},
    {72, {kSolidFill, Rgb(55, 96, 146), 0, kBlack, 0.75f, false, 0, 0, kWhite}},
    {77, {kSolidFill, Rgb(228, 108, 10), 0, kBlack, 0.75f, false, 0, 0, kWhite}},
    {78, {kSolidFill, Rgb(127, 127, 127), 0, kBlack, 0.75f, false, 0, 0, kBlack}},
    {79, {kSolidFill, Rgb(37, 64, 97), 0, kBlack, 0.75f, false, 0, 0, kWhite}},
    {84, {kSolidFill, Rgb(152, 72, 7), 0, kBlack, 0.75f, false, 0, 0, kWhite}},
    // Past the tables: white fill with readable text.
    {85, kWhiteSolid},
    {1000, kWhiteSolid},
};

// NewSymbol defaults to AutoShape type 61 with text. Type 61 lies just below the margin range 62
// to 88, so SetShapeMargins leaves such symbols alone unless a test passes another type.
class CShapeFormatterTest : public ShapesTest {
protected:
    std::shared_ptr<excel::Shape> NewSymbol(long type = 61, const std::string& text = "Check order") {
        return AddSymbol(type, 30, 30, 120, 30, text);
    }
    CShapeFormatter formatter;
};

// Version 11.0 makes the add-in draw the themed rows too. Line weights here show the row pattern:
// 2 points for ids 1 to 14, 3 points plus a 1.575 shadow for 15 to 21, and 0.75 points for the
// gradients. An empty Log means no step recorded an error.
TEST_F(CShapeFormatterTest, StylesDrawnByTheAddInBeforeVersion12) {
    UseVersion("11.0");
    for (std::span<const StyleCase> table : {std::span<const StyleCase>(kEmulatedStyles), std::span<const StyleCase>(kSolidStyles)}) {
        for (const StyleCase& c : table) {
            auto shape = NewSymbol();
            formatter.SetAllFormatSettings(shape, Config(), static_cast<std::int16_t>(c.id));
            ExpectLook(*shape, c.look, "style " + std::to_string(c.id));
        }
    }
    EXPECT_EQ(Log(), "");
}

// Compares the whole drawn look, not only the table colours. Style s + 7 must match what style s
// produced on a fresh symbol.
TEST_F(CShapeFormatterTest, RowSixLooksLikeRowFiveBeforeVersion12) {
    UseVersion("11.0");
    for (std::int16_t s = 29; s <= 35; ++s) {
        auto five = NewSymbol();
        auto six = NewSymbol();
        formatter.SetAllFormatSettings(five, Config(), s);
        formatter.SetAllFormatSettings(six, Config(), static_cast<std::int16_t>(s + 7));
        ExpectLook(*six, LookOf(*five), "style " + std::to_string(s + 7));
    }
}

// The style pickers' pictures are drawn from LookOf: every style the add-in
// draws itself must come out as LookOf says.
TEST_F(CShapeFormatterTest, EveryStyleDrawnByTheAddInLooksAsItsLookSays) {
    // For each id, the expected Look is built from StyleLook. The back colour and the shadow
    // values are zeroed where the read-back LookOf would report 0.
    UseVersion("11.0");
    for (std::int16_t s = 1; s <= 84; ++s) {
        const CShapeFormatter::StyleLook look = formatter.LookOf(s);
        auto shape = NewSymbol();
        formatter.SetAllFormatSettings(shape, Config(), s);
        ExpectLook(*shape,
                   {look.gradient ? kGradient : kSolidFill, look.fill, look.gradient ? look.back : 0, look.line,
                    look.lineWeight, look.shadow, look.shadow ? look.shadowOffsetY : 0,
                    look.shadow ? look.shadowTransparency : 0, look.text},
                   "style " + std::to_string(s));
    }
    // Outside the tables: the white solid fill style.
    for (long s : {0L, -3L, 85L, 1000L}) {
        // Ids of 0 or less and ids past 84 fall back to the white solid look of style 43.
        const CShapeFormatter::StyleLook look = formatter.LookOf(s);
        EXPECT_FALSE(look.gradient || look.shadow) << s;
        EXPECT_EQ(look.fill, kWhite) << s;
        EXPECT_EQ(look.line, kBlack) << s;
        EXPECT_EQ(look.text, kBlack) << s;
        EXPECT_EQ(look.lineWeight, 0.75f) << s;
    }
}

// From version 12, themed ids set the host preset, so ShapeStyle reads back the id itself. Solid
// styles are still drawn by the add-in and leave the shape at msoShapeStyleNotAPreset.
TEST_F(CShapeFormatterTest, ThemedStylesArePresetsFromVersion12) {
    for (const char* version : {"12.0", "16.0"}) {
        UseVersion(version);
        for (std::int16_t s : {1, 9, 22, 36, 42}) {
            auto shape = NewSymbol();
            formatter.SetAllFormatSettings(shape, Config(), s);
            EXPECT_EQ(shape->ShapeStyle(), s) << version;
        }
        for (const StyleCase& c : kSolidStyles) {
            auto shape = NewSymbol();
            formatter.SetAllFormatSettings(shape, Config(), static_cast<std::int16_t>(c.id));
            ExpectLook(*shape, c.look, std::string(version) + " style " + std::to_string(c.id));
            EXPECT_EQ(shape->ShapeStyle(), excel::msoShapeStyleNotAPreset);
        }
    }
}

// The symbol's text is turned red before the call, and it must stay red for themed, solid and
// out-of-range ids. Placement is still set to xlMove, and the outline and fill of style 9 are
// still applied.
TEST_F(CShapeFormatterTest, ProcessMapFormatKeepsTheTextColour) {
    UseVersion("11.0");
    const long red = Rgb(200, 0, 0);
    for (std::int16_t s : {1, 9, 15, 29, 43, 79, 85}) {
        auto shape = NewSymbol();
        shape->TextFrame().Characters()->Font().SetColor(red);
        formatter.SetProcessMapFormatSettings(shape, s);
        EXPECT_EQ(shape->TextFrame().Characters()->Font().Color(), red) << s;
        EXPECT_EQ(shape->Placement(), excel::xlMove) << s;
    }
    auto shape = NewSymbol();
    formatter.SetProcessMapFormatSettings(shape, 9);
    EXPECT_EQ(shape->Fill().ForeColor().RGB(), Rgb(79, 129, 189));
    EXPECT_EQ(shape->Line().ForeColor().RGB(), Rgb(56, 93, 138));
    EXPECT_EQ(shape->Line().Weight(), 2.0f);
}

// With FontSize 8.5, SetAllFormatSettings and SetFontProperties cut the size to 8, while
// SetStyleWizardFormatSettings keeps 8.5. The wizard uses its own argument of 12. A text box uses
// BranchFontSize 9.5, unless BranchesUseDefaultFont is set, in which case it uses the uncut symbol
// size of 8.5.
TEST_F(CShapeFormatterTest, FontSizeByEntryPoint) {
    CConfig config = Config();
    config.FontSize = 8.5f;
    config.BranchFontSize = 9.5f;
    struct Case {
        const char* entry;
        std::function<void(const std::shared_ptr<excel::Shape>&)> apply;
        float size;
    };
    const Case cases[] = {
        {"SetAllFormatSettings", [&](auto& s) { formatter.SetAllFormatSettings(s, config, 43); }, 8.0f},
        {"SetStyleWizardFormatSettings", [&](auto& s) { formatter.SetStyleWizardFormatSettings(s, config, 43); }, 8.5f},
        {"SetFontProperties", [&](auto& s) { formatter.SetFontProperties(s, config); }, 8.0f},
        {"SetWizardFormatSettings",
         [&](auto& s) {
             formatter.SetWizardFormatSettings(s, "Arial", 12, true, false, excel::xlHAlignLeft, excel::xlVAlignTop, 43);
         },
         12.0f},
        {"SetTextBoxFormat (branch font)", [&](auto& s) { formatter.SetTextBoxFormat(s, config); }, 9.5f},
        {"SetTextBoxFormat (symbol font)",
         [&](auto& s) {
             CConfig symbolFont = config;
             symbolFont.BranchesUseDefaultFont = true;
             formatter.SetTextBoxFormat(s, symbolFont);
         },
         8.5f},
    };
    for (const Case& c : cases) {
        auto shape = NewSymbol();
        c.apply(shape);
        EXPECT_EQ(shape->TextFrame().Characters()->Font().Size(), c.size) << c.entry;
    }
}

// The configuration's font name, bold flag and both alignments reach the symbol. Reading order and
// horizontal orientation are set as well. The wizard entry point takes the same settings from its
// arguments instead.
TEST_F(CShapeFormatterTest, SymbolFontAndAlignmentFollowTheirSource) {
    CConfig config = Config();
    config.FontName = "Arial";
    config.FontBold = true;
    config.HorizontalAlignment = excel::xlHAlignLeft;
    config.VerticalAlignment = excel::xlVAlignTop;
    auto shape = NewSymbol();
    formatter.SetAllFormatSettings(shape, config, 43);
    excel::Font& font = shape->TextFrame().Characters()->Font();
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_TRUE(font.Bold());
    EXPECT_FALSE(font.Italic());
    EXPECT_EQ(shape->TextFrame().HorizontalAlignment(), excel::xlHAlignLeft);
    EXPECT_EQ(shape->TextFrame().VerticalAlignment(), excel::xlVAlignTop);
    EXPECT_EQ(shape->TextFrame().ReadingOrder(), excel::xlLTR);
    EXPECT_EQ(shape->TextFrame().Orientation(), excel::msoTextOrientationHorizontal);
    EXPECT_EQ(shape->Placement(), excel::xlMove);

    // Every wizard setting differs from the first symbol's (font, italic rather than bold, right
    // and bottom), so the assertions below can only pass if the arguments were applied.
    auto wizard = NewSymbol();
    formatter.SetWizardFormatSettings(wizard, "Times New Roman", 9, false, true, excel::xlHAlignRight,
                                      excel::xlVAlignBottom, 43);
    EXPECT_EQ(wizard->TextFrame().Characters()->Font().Name(), "Times New Roman");
    EXPECT_TRUE(wizard->TextFrame().Characters()->Font().Italic());
    EXPECT_EQ(wizard->TextFrame().HorizontalAlignment(), excel::xlHAlignRight);
    EXPECT_EQ(wizard->TextFrame().VerticalAlignment(), excel::xlVAlignBottom);
}

// Type 65 lies in the margin range, but the symbol holds no text. Its font, alignment and
// automatic margins therefore stay as they were, while placement and the fill of style 9 are still
// applied.
TEST_F(CShapeFormatterTest, ShapeWithoutTextKeepsFontAlignmentAndMargins) {
    UseVersion("11.0");
    auto shape = NewSymbol(65, "");
    const std::string fontBefore = shape->TextFrame().Characters()->Font().Name();
    const long alignBefore = shape->TextFrame().HorizontalAlignment();
    CConfig config = Config();
    config.FontName = "Arial";
    config.HorizontalAlignment = excel::xlHAlignRight;
    formatter.SetAllFormatSettings(shape, config, 9);
    EXPECT_EQ(shape->TextFrame().Characters()->Font().Name(), fontBefore);
    EXPECT_EQ(shape->TextFrame().HorizontalAlignment(), alignBefore);
    EXPECT_TRUE(shape->TextFrame().AutoMargins());
    EXPECT_EQ(shape->Placement(), excel::xlMove);
    EXPECT_EQ(shape->Fill().ForeColor().RGB(), Rgb(79, 129, 189));
}

// Types 62 to 88 switch AutoMargins off and take the table's margins. Types outside that range
// keep the host's automatic margins, which the test host reports as 3.6 points at the top and
// bottom and 7.2 points at the sides.
TEST_F(CShapeFormatterTest, MarginsOfFlowchartTypes) {
    struct Case {
        long type;
        bool autoMargins;
        float top, bottom, left, right;
    };
    const Case cases[] = {
        {65, false, 0, 0, 0, 0},
        {62, false, 0, 0, 0, 0},
        {64, false, 1, 1, 0, 0},
        {71, false, 0, 1, 1, 1},
        {74, false, 1, 0, 1, 1},
        {88, false, 1, 1, 0, 0},
        // Outside 62 to 88: untouched, the host's automatic margins.
        {61, true, 3.6f, 3.6f, 7.2f, 7.2f},
        {1, true, 3.6f, 3.6f, 7.2f, 7.2f},
    };
    for (const Case& c : cases) {
        auto shape = NewSymbol(c.type);
        formatter.SetShapeMargins(shape);
        excel::TextFrame& frame = shape->TextFrame();
        EXPECT_EQ(frame.AutoMargins(), c.autoMargins) << c.type;
        EXPECT_EQ(frame.MarginTop(), c.top) << c.type;
        EXPECT_EQ(frame.MarginBottom(), c.bottom) << c.type;
        EXPECT_EQ(frame.MarginLeft(), c.left) << c.type;
        EXPECT_EQ(frame.MarginRight(), c.right) << c.type;
    }
}

// The label is added first and the symbol second, so the symbol starts in front. After formatting,
// the label's ZOrderPosition equals the shape count, which means it was brought to the front.
TEST_F(CShapeFormatterTest, TextBoxFormatForBranchLabels) {
    auto label = SheetShapes().AddTextbox(excel::msoTextOrientationHorizontal, 0, 0, 45, 15);
    label->TextFrame().Characters()->SetText("Yes");
    NewSymbol();  // in front of the label
    CConfig config = Config();
    config.BranchFontName = "Arial";
    config.BranchFontBold = true;
    config.BranchFontItalic = true;
    config.BranchFontSize = 9;
    config.BranchFontColor = Rgb(0, 0, 255);
    formatter.SetTextBoxFormat(label, config);
    excel::Font& font = label->TextFrame().Characters()->Font();
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_TRUE(font.Bold());
    EXPECT_TRUE(font.Italic());
    EXPECT_EQ(font.Color(), Rgb(0, 0, 255));
    EXPECT_EQ(label->Line().Visible(), excel::msoFalse);
    EXPECT_EQ(label->Placement(), excel::xlMove);
    EXPECT_EQ(label->ZOrderPosition(), SheetShapes().Count());

    // With BranchesUseDefaultFont, the symbol font from Config() replaces the branch font (Tahoma,
    // not bold). The label colour remains the branch colour.
    config.BranchesUseDefaultFont = true;
    formatter.SetTextBoxFormat(label, config);
    EXPECT_EQ(font.Name(), "Tahoma");
    EXPECT_FALSE(font.Bold());
    EXPECT_EQ(font.Color(), Rgb(0, 0, 255));
}

// Injected failures on Shape.Line and Font.Name do not stop the remaining steps. Font size, fill
// and text colour are still set, the outline keeps the colour it already had, and nothing is
// logged.
TEST_F(CShapeFormatterTest, FailingStepsAreSkippedSilently) {
    UseVersion("11.0");
    auto shape = NewSymbol();
    host().Fail("Shape.Line", 438, "Object doesn't support this property or method");
    host().Fail("Font.Name", 1004, "Unable to set the Name property of the Font class");
    CConfig config = Config();
    config.FontSize = 14;
    formatter.SetAllFormatSettings(shape, config, 9);
    // The faults are cleared before reading back, so the assertions below do not hit the injected
    // failures.
    host().Faults().ClearAll();
    EXPECT_EQ(shape->TextFrame().Characters()->Font().Size(), 14.0f);
    EXPECT_EQ(shape->Fill().ForeColor().RGB(), Rgb(79, 129, 189));
    EXPECT_EQ(shape->TextFrame().Characters()->Font().Color(), kWhite);
    EXPECT_NE(shape->Line().ForeColor().RGB(), Rgb(56, 93, 138));
    EXPECT_EQ(Log(), "");
}

// Every id is applied and then recognised again. Under 11.0, row 6 reads as row 5 because the two
// rows are drawn alike; for example, id 40 reads back as 33. Under 16.0, every id reads back as
// set.
TEST_F(CShapeFormatterTest, ReadingBackEveryStyleByVersion) {
    struct Version {
        const char* version;
        bool presets;
    };
    for (const Version& v : {Version{"11.0", false}, Version{"16.0", true}}) {
        UseVersion(v.version);
        for (std::int16_t id = 1; id <= 84; ++id) {
            auto shape = NewSymbol();
            formatter.SetAllFormatSettings(shape, Config(), id);
            // Row 6 is drawn as row 5 without presets and reads back so.
            const std::int16_t expected = (!v.presets && id >= 36 && id <= 42) ? static_cast<std::int16_t>(id - 7) : id;
            EXPECT_EQ(formatter.GetShapeStyle(shape), expected) << v.version << " style " << id;
        }
    }
    EXPECT_EQ(Log(), "");
}

// Recognition from the look after user edits. When thinned to 0.75 points, style 9 reads as solid
// style 65, which has the same fill. A red outline on style 1 and an unknown fill both fall back
// to 43. With fill Rgb(44, 93, 152), style 23 reads as 30 at a shadow offset of 1.7 and also at 0.
TEST_F(CShapeFormatterTest, ReadingBackLooksChangedByTheUser) {
    UseVersion("11.0");
    struct Case {
        const char* name;
        std::int16_t style;
        std::function<void(excel::Shape&)> change;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"style 9 thinned to 0.75 points", 9, [](excel::Shape& s) { s.Line().SetWeight(0.75f); }, 65},
        {"style 1 with a red outline", 1, [](excel::Shape& s) { s.Line().ForeColor().SetRGB(255); }, 43},
        {"shadow offset exactly 1.7", 23,
         [](excel::Shape& s) {
             s.Shadow().SetOffsetY(1.7f);
             s.Fill().ForeColor().SetRGB(Rgb(44, 93, 152));
         },
         30},
        {"shadow offset 0", 23,
         [](excel::Shape& s) {
             s.Shadow().SetOffsetY(0);
             s.Fill().ForeColor().SetRGB(Rgb(44, 93, 152));
         },
         30},
        {"a fill of no style", 50, [](excel::Shape& s) { s.Fill().ForeColor().SetRGB(Rgb(1, 2, 3)); }, 43},
    };
    for (const Case& c : cases) {
        auto shape = NewSymbol();
        formatter.SetAllFormatSettings(shape, Config(), c.style);
        c.change(*shape);
        EXPECT_EQ(formatter.GetShapeStyle(shape), c.expected) << c.name;
    }
}

// No UseVersion call is made here, and the fixture's default version uses presets. Preset 40 is
// reported even after the fill is changed. Solid style 57 has ShapeStyle 0 and is recognised from
// its look.
TEST_F(CShapeFormatterTest, APresetWinsFromVersion12AndNoPresetIsReadFromTheLook) {
    auto preset = NewSymbol();
    formatter.SetAllFormatSettings(preset, Config(), 40);
    preset->Fill().ForeColor().SetRGB(255);
    EXPECT_EQ(formatter.GetShapeStyle(preset), 40);
    auto drawn = NewSymbol();
    formatter.SetAllFormatSettings(drawn, Config(), 57);
    EXPECT_EQ(drawn->ShapeStyle(), 0);
    EXPECT_EQ(formatter.GetShapeStyle(drawn), 57);
}

// A failing Shape.Line read makes GetShapeStyle give 43. It also logs an entry that names the
// ShapeFormatter module and the GetShapeStyle method.
TEST_F(CShapeFormatterTest, AShapeThatCannotBeReadIsLoggedAsStyle43) {
    auto shape = NewSymbol();
    formatter.SetAllFormatSettings(shape, Config(), 44);
    host().Fail("Shape.Line", 1004, "Application-defined or object-defined error");
    EXPECT_EQ(formatter.GetShapeStyle(shape), 43);
    EXPECT_TRUE(Logged("ShapeFormatter", "GetShapeStyle"));
    EXPECT_NE(Log().find("(GetShapeStyle)"), std::string::npos);
}

// A start of 0 finds nothing. Black (0) matches style 1 first. Starting from 2, the orange outline
// matches style 7. White has no match among ids 1 to 7.
TEST_F(CShapeFormatterTest, LineColourMatchesOnlyFromAThemedStart) {
    EXPECT_EQ(formatter.GetLineForeColorMatch(0, 7, 0), 0);
    EXPECT_EQ(formatter.GetLineForeColorMatch(1, 7, 0), 1);
    EXPECT_EQ(formatter.GetLineForeColorMatch(2, 7, Rgb(247, 150, 70)), 7);
    EXPECT_EQ(formatter.GetLineForeColorMatch(1, 7, Rgb(255, 255, 255)), 0);
    // Searching past the table finds what lies before its end, then nothing.
    EXPECT_EQ(formatter.GetLineForeColorMatch(7, 60, Rgb(255, 255, 255)), 15);
    EXPECT_EQ(formatter.GetLineForeColorMatch(7, 60, Rgb(1, 2, 3)), 0);
}

}  // namespace
}  // namespace quillfen::testing
