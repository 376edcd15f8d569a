/*
 * Applies fonts, text alignment, text margins and numbered styles (ids 1 to 84) to spreadsheet
 * shapes, and reads a shape's style back. The constructor copies the constant tables into member
 * arrays: line, fill and back colours by style id, and margins by AutoShape type. LookOf turns a
 * style id into a StyleLook (fill, gradient back, outline, shadow, text colour). ApplyStyle draws
 * that look with per-row appliers before version 12; from version 12 it uses the host's presets
 * for ids 1 to 42. GetShapeStyle works the other way: it matches a shape's drawn weight, shadow
 * and colours against the same tables to recover an id. The public setters return at once on a
 * null shape, and every host property is set inside its own IgnoreErrors call.
 */
#include "shapes/CShapeFormatter.h"

#include <cmath>

#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/excel/Characters.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/TextFrame.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/StyleColors.h"

namespace quillfen {

namespace {

struct Triple {
    int r, g, b;
};

// Themed styles 1 to 35: fill (gradient fore), gradient back, outline;
// row 6 (36 to 42) takes row 5's colours. Row 1's white fill and row 3's
// white outline are part of their rows' looks; the fill column of row 1 and
// the back column of rows 1 to 3 are not stored.
struct ThemedRow {
    // Colour the style's fill (or gradient fore) colour comes from.
    Triple fill;
    // Gradient back colour; only read for styles 22 to 42.
    Triple back;
    Triple line;
};

// Placeholder back colour for rows 1 to 21. InitializeStyleTables never stores it, because back
// colours are kept only from style 22.
constexpr Triple kNone{0, 0, 0};

// Indexed by style id minus 1. Styles 36 to 42 have no rows here and reuse rows 29 to 35.
constexpr ThemedRow kThemed[35] = {
    {{255, 255, 255}, kNone, {0, 0, 0}},
    {{255, 255, 255}, kNone, {79, 129, 189}},
    {{255, 255, 255}, kNone, {192, 80, 77}},
    {{255, 255, 255}, kNone, {155, 187, 89}},
    {{255, 255, 255}, kNone, {128, 100, 162}},
    {{255, 255, 255}, kNone, {75, 172, 198}},
    {{255, 255, 255}, kNone, {247, 150, 70}},
    {{0, 0, 0}, kNone, {0, 0, 0}},
    {{79, 129, 189}, kNone, {56, 93, 138}},
    {{192, 80, 77}, kNone, {140, 56, 54}},
    {{155, 187, 89}, kNone, {113, 137, 63}},
    {{128, 100, 162}, kNone, {92, 71, 118}},
    {{75, 172, 198}, kNone, {53, 125, 145}},
    {{247, 150, 70}, kNone, {182, 109, 49}},
    {{0, 0, 0}, kNone, {255, 255, 255}},
    {{79, 129, 189}, kNone, {255, 255, 255}},
    {{192, 80, 77}, kNone, {255, 255, 255}},
    {{155, 187, 89}, kNone, {255, 255, 255}},
    {{128, 100, 162}, kNone, {255, 255, 255}},
    {{75, 172, 198}, kNone, {255, 255, 255}},
    {{247, 150, 70}, kNone, {255, 255, 255}},
    {{188, 188, 188}, {237, 237, 237}, {0, 0, 0}},
    {{163, 196, 255}, {229, 238, 255}, {74, 126, 187}},
    {{255, 162, 161}, {255, 229, 229}, {190, 75, 72}},
    {{218, 253, 167}, {245, 255, 230}, {152, 185, 84}},
    {{201, 181, 232}, {240, 234, 249}, {125, 96, 160}},
    {{158, 234, 255}, {228, 249, 255}, {70, 170, 197}},
    {{255, 190, 134}, {255, 235, 219}, {246, 146, 64}},
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{44, 93, 152}, {58, 124, 203}, {74, 126, 187}},
    {{155, 45, 42}, {206, 59, 55}, {190, 75, 72}},
    {{118, 149, 53}, {156, 199, 70}, {152, 185, 84}},
    {{93, 65, 126}, {123, 87, 168}, {125, 96, 160}},
    {{39, 135, 160}, {52, 179, 214}, {70, 170, 197}},
    {{203, 108, 29}, {255, 143, 38}, {246, 146, 64}},
};

// Solid fill styles 43 to 84.
constexpr Triple kSolid[42] = {
    {255, 255, 255}, {220, 230, 242}, {242, 220, 219}, {235, 241, 222}, {230, 224, 236},
    {219, 238, 244}, {253, 234, 218}, {242, 242, 242}, {185, 205, 229}, {230, 185, 184},
    {215, 228, 189}, {204, 193, 218}, {183, 222, 232}, {252, 213, 181}, {217, 217, 217},
    {149, 179, 215}, {217, 150, 148}, {195, 214, 155}, {179, 162, 199}, {147, 205, 221},
    {250, 192, 144}, {191, 191, 191}, {79, 129, 189},  {192, 80, 77},   {155, 187, 89},
    {128, 100, 162}, {75, 172, 198},  {247, 150, 70},  {166, 166, 166}, {55, 96, 146},
    {149, 55, 53},   {119, 147, 60},  {96, 74, 123},   {49, 133, 156},  {228, 108, 10},
    {127, 127, 127}, {37, 64, 97},    {99, 37, 35},    {79, 98, 40},    {64, 49, 82},
    {33, 89, 104},   {152, 72, 7},
};

// Text margins by AutoShape type 62 to 88: top, bottom, left, right. Types
// 65 and 66 have no row of their own and keep the zeros the tables start with.
struct MarginRow {
    int type;
    float top, bottom, left, right;
};

// Rows listed by type. Any type inside the range without a row keeps the zero margins set before
// these rows are copied.
constexpr MarginRow kMargins[] = {
    {62, 0, 0, 0, 0}, {63, 0, 0, 0, 0}, {64, 1, 1, 0, 0}, {67, 1, 0, 1, 1}, {68, 1, 0, 1, 1},
    {69, 0, 0, 0, 0}, {70, 1, 1, 0, 0}, {71, 0, 1, 1, 1}, {72, 1, 1, 0, 0}, {73, 0, 0, 0, 0},
    {74, 1, 0, 1, 1}, {75, 0, 1, 1, 1}, {76, 0, 0, 1, 1}, {77, 0, 0, 0, 0}, {78, 0, 0, 0, 0},
    {79, 0, 0, 0, 0}, {80, 0, 0, 0, 0}, {81, 0, 1, 0, 0}, {82, 1, 0, 0, 0}, {83, 1, 1, 0, 0},
    {84, 0, 0, 1, 1}, {85, 0, 0, 0, 0}, {86, 0, 0, 1, 1}, {87, 1, 1, 0, 0}, {88, 1, 1, 0, 0},
};

// Packs a table entry into the single colour value the host and the colour accessors compare.
constexpr std::int32_t ToRgb(const Triple& t) { return Rgb(t.r, t.g, t.b); }

// Thrown by the table accessors for ids outside their stored range. FirstColourMatch catches it to
// end a search.
[[noreturn]] void SubscriptOutOfRange() {
    throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
}

// The first solid fill style. It is used for ids of zero or less and as GetShapeStyle's fallback.
constexpr long kDefaultStyle = 43;

// The look of each row of themed styles (before version 12), besides the
// colours the style tables give.
enum class RowFill { kWhite, kSolid, kGradient };
enum class RowShadow { kNone, kNear, kFar };
// Per-row drawing choices. `text` is the text colour; `weight` is the outline weight in points.
struct RowLook {
    RowFill fill;
    bool whiteOutline;
    float weight;
    RowShadow shadow;
    std::int32_t text;
};
// Indexed by (styleId - 1) / 7; for example, ids 22 to 28 use index 3. The last two entries are
// identical, which is why rows 5 and 6 draw alike.
constexpr RowLook kRowLooks[6] = {
    {RowFill::kWhite, false, 2.0f, RowShadow::kNone, kBlack},
    {RowFill::kSolid, false, 2.0f, RowShadow::kNone, kWhite},
    {RowFill::kSolid, true, 3.0f, RowShadow::kNear, kWhite},
    {RowFill::kGradient, false, 0.75f, RowShadow::kNear, kBlack},
    {RowFill::kGradient, false, 0.75f, RowShadow::kFar, kWhite},
    {RowFill::kGradient, false, 0.75f, RowShadow::kFar, kWhite},
};
// Offset down and transparency of the near and far shadows.
constexpr float kShadowOffset[] = {0.0f, 1.575f, 1.811f};
// Indexed by the RowShadow value. kNone is index 0, so a look without a shadow keeps a zero offset
// and zero transparency.
constexpr float kShadowTransparency[] = {0.0f, 0.62f, 0.65f};
// The solid fill styles' outline.
constexpr float kSolidOutlineWeight = 0.75f;

// Only ids of zero or less are replaced. Ids above 84 pass through unchanged and end up with the
// solid-style defaults in LookOf.
long EffectiveStyle(std::int16_t styleId) { return styleId <= 0 ? kDefaultStyle : styleId; }

// Fetches the font through the text frame's Characters on every call, so each setter reaches the
// live font.
excel::Font& TextFont(excel::Shape& shp) { return shp.TextFrame().Characters()->Font(); }

void SetTextColour(excel::Shape& shp, std::int32_t colour) {
    IgnoreErrors([&] { TextFont(shp).SetColor(colour); });
}

// A visible single outline.
void SetOutline(excel::Shape& shp, std::int32_t colour, float weight) {
    // Each property has its own IgnoreErrors call, so an ignored error in one cannot skip the
    // later ones.
    IgnoreErrors([&] { shp.Line().SetVisible(excel::msoTrue); });
    IgnoreErrors([&] { shp.Line().SetStyle(excel::msoLineSingle); });
    IgnoreErrors([&] { shp.Line().ForeColor().SetRGB(colour); });
    IgnoreErrors([&] { shp.Line().SetWeight(weight); });
}

// The fore and back colours are set before the gradient is made, so it runs between them.
void SetGradientFill(excel::Shape& shp, std::int32_t fore, std::int32_t back) {
    IgnoreErrors([&] { shp.Fill().ForeColor().SetRGB(fore); });
    IgnoreErrors([&] { shp.Fill().BackColor().SetRGB(back); });
    // The gradient is made last, after the fore and back colours it runs between.
    IgnoreErrors([&] { shp.Fill().TwoColorGradient(excel::msoGradientHorizontal, 2); });
}

void SetSolidFill(excel::Shape& shp, std::int32_t colour) {
    // Switches the fill to solid before setting its colour.
    IgnoreErrors([&] { shp.Fill().Solid(); });
    IgnoreErrors([&] { shp.Fill().ForeColor().SetRGB(colour); });
}

void HideShadow(excel::Shape& shp) {
    IgnoreErrors([&] { shp.Shadow().SetVisible(excel::msoFalse); });
}

// The shadow is always black with no sideways offset. Only the vertical offset and the
// transparency vary by row.
void ShowShadow(excel::Shape& shp, float offsetY, float transparency) {
    IgnoreErrors([&] { shp.Shadow().SetVisible(excel::msoTrue); });
    IgnoreErrors([&] { shp.Shadow().ForeColor().SetRGB(kBlack); });
    IgnoreErrors([&] { shp.Shadow().SetOffsetX(0.0f); });
    IgnoreErrors([&] { shp.Shadow().SetOffsetY(offsetY); });
    IgnoreErrors([&] { shp.Shadow().SetTransparency(transparency); });
}

void ShowShadow(excel::Shape& shp, const CShapeFormatter::StyleLook& look) {
    ShowShadow(shp, look.shadowOffsetY, look.shadowTransparency);
}

// Row r holds ids 7r-6 to 7r; for example, row 3 is 15 to 21.
bool InRow(long s, int row) { return s >= 7 * row - 6 && s <= 7 * row; }

}  // namespace

// The tables are filled at construction, so the colour accessors and MarginsOf work from the first
// call.
CShapeFormatter::CShapeFormatter() : m_ModuleName("ShapeFormatter") { InitializeStyleTables(); }

CShapeFormatter::~CShapeFormatter() = default;

void CShapeFormatter::InitializeStyleTables() {
    // Zero first, because kMargins has no rows for some types in the range.
    TextMarginTop.fill(0.0f);
    TextMarginBottom.fill(0.0f);
    TextMarginLeft.fill(0.0f);
    TextMarginRight.fill(0.0f);
    for (const MarginRow& m : kMargins) {
        // Types are stored relative to kFirstMarginType.
        const auto i = static_cast<std::size_t>(m.type - kFirstMarginType);
        TextMarginTop[i] = m.top;
        TextMarginBottom[i] = m.bottom;
        TextMarginLeft[i] = m.left;
        TextMarginRight[i] = m.right;
    }
    for (int s = 1; s <= 42; ++s) {
        // Ids 36 to 42 read kThemed[28] to [34], the rows of 29 to 35. For example, 40 reads
        // kThemed[32], the same row as 33.
        const ThemedRow& row = kThemed[s <= 35 ? s - 1 : s - 8];
        // The line colour is stored for all 42 themed ids, at index id - 1.
        StyleLineColor[static_cast<std::size_t>(s - 1)] = ToRgb(row.line);
        // The fill is stored only from id 8, at index id - 8. Row 1's fill is never looked up,
        // because LookOf keeps it white.
        if (s >= 8) StyleFillColor[static_cast<std::size_t>(s - 8)] = ToRgb(row.fill);
        // The back colour is stored only from id 22, at index id - 22, which covers the gradient
        // rows 4 to 6.
        if (s >= 22) StyleBackColor[static_cast<std::size_t>(s - 22)] = ToRgb(row.back);
    }
    for (int s = 43; s <= 84; ++s) {
        // Solid styles continue the same array at id - 8 (43 → 35, 84 → 76), so one index rule
        // covers every fill id from 8 to 84.
        StyleFillColor[static_cast<std::size_t>(s - 8)] = ToRgb(kSolid[s - 43]);
    }
}

std::int32_t CShapeFormatter::LineColorOf(long styleId) const {
    // Each accessor accepts exactly the ids its array was filled for. Any other id throws instead
    // of reading outside the array.
    if (styleId < 1 || styleId > 42) SubscriptOutOfRange();
    return StyleLineColor[static_cast<std::size_t>(styleId - 1)];
}

std::int32_t CShapeFormatter::BackColorOf(long styleId) const {
    if (styleId < 22 || styleId > 42) SubscriptOutOfRange();
    return StyleBackColor[static_cast<std::size_t>(styleId - 22)];
}

std::int32_t CShapeFormatter::FillColorOf(long styleId) const {
    if (styleId < 8 || styleId > 84) SubscriptOutOfRange();
    return StyleFillColor[static_cast<std::size_t>(styleId - 8)];
}

CShapeFormatter::Margins CShapeFormatter::MarginsOf(long autoShapeType) const {
    // MarginsOf indexes relative to kFirstMarginType. A type below it, or past the array's end,
    // throws.
    const long i = autoShapeType - kFirstMarginType;
    if (i < 0 || i >= static_cast<long>(TextMarginTop.size())) SubscriptOutOfRange();
    const auto k = static_cast<std::size_t>(i);
    return {TextMarginTop[k], TextMarginBottom[k], TextMarginLeft[k], TextMarginRight[k]};
}

void CShapeFormatter::SetTextBoxFormat(const std::shared_ptr<excel::Shape>& tb, const CConfig& oConfig) {
    if (!tb) return;
    excel::Shape& shp = *tb;
    // The flag picks the main font settings or the branch font settings. The colour below is the
    // branch colour either way.
    if (oConfig.BranchesUseDefaultFont) {
        IgnoreErrors([&] { TextFont(shp).SetName(oConfig.FontName); });
        IgnoreErrors([&] { TextFont(shp).SetBold(oConfig.FontBold); });
        IgnoreErrors([&] { TextFont(shp).SetItalic(oConfig.FontItalic); });
        IgnoreErrors([&] { TextFont(shp).SetSize(oConfig.FontSize); });
    } else {
        IgnoreErrors([&] { TextFont(shp).SetName(oConfig.BranchFontName); });
        IgnoreErrors([&] { TextFont(shp).SetBold(oConfig.BranchFontBold); });
        IgnoreErrors([&] { TextFont(shp).SetItalic(oConfig.BranchFontItalic); });
        IgnoreErrors([&] { TextFont(shp).SetSize(oConfig.BranchFontSize); });
    }
    IgnoreErrors([&] { TextFont(shp).SetColor(oConfig.BranchFontColor); });
    IgnoreErrors([&] { shp.TextFrame().SetOrientation(excel::msoTextOrientationHorizontal); });
    IgnoreErrors([&] { shp.TextFrame().SetReadingOrder(excel::xlLTR); });
    // The text box gets no visible outline; it is set to move with cells and is brought in front
    // of other shapes.
    IgnoreErrors([&] { shp.Line().SetVisible(excel::msoFalse); });
    IgnoreErrors([&] { shp.SetPlacement(excel::xlMove); });
    IgnoreErrors([&] { shp.ZOrder(excel::msoBringToFront); });
}

// Applies only the placement and the style. Fonts and margins are left alone, and the text colour
// is not set because ApplyStyle receives false.
void CShapeFormatter::SetProcessMapFormatSettings(const std::shared_ptr<excel::Shape>& shp, std::int16_t StyleId) {
    if (!shp) return;
    const long s = EffectiveStyle(StyleId);
    IgnoreErrors([&] { shp->SetPlacement(excel::xlMove); });
    ApplyStyle(*shp, s, false);
}

void CShapeFormatter::SetAllFormatSettings(const std::shared_ptr<excel::Shape>& shp, const CConfig& oConfig,
                                           std::int16_t StyleId) {
    // The configured size is floored, so 10.5 becomes 10. SetStyleWizardFormatSettings passes it
    // unfloored.
    FormatSymbol(shp,
                 {oConfig.FontName, static_cast<float>(std::floor(oConfig.FontSize)), oConfig.FontBold,
                  oConfig.FontItalic, oConfig.HorizontalAlignment, oConfig.VerticalAlignment},
                 StyleId);
}

void CShapeFormatter::SetWizardFormatSettings(const std::shared_ptr<excel::Shape>& shp, const std::string& sFontName,
                                              std::int16_t iFontSize, bool bBold, bool bItalic, long lHAlign,
                                              long lVAlign, std::int16_t StyleId) {
    // Sizes here arrive as whole numbers.
    FormatSymbol(shp, {sFontName, static_cast<float>(iFontSize), bBold, bItalic, lHAlign, lVAlign}, StyleId);
}

void CShapeFormatter::SetStyleWizardFormatSettings(const std::shared_ptr<excel::Shape>& shp, const CConfig& oConfig,
                                                   std::int16_t StyleId) {
    FormatSymbol(shp,
                 {oConfig.FontName, oConfig.FontSize, oConfig.FontBold, oConfig.FontItalic,
                  oConfig.HorizontalAlignment, oConfig.VerticalAlignment},
                 StyleId);
}

void CShapeFormatter::FormatSymbol(const std::shared_ptr<excel::Shape>& shp, const SymbolFont& font,
                                   std::int16_t StyleId) {
    if (!shp) return;
    const long s = EffectiveStyle(StyleId);
    long count = 0;
    // If the count cannot be read and the error is ignored, count stays 0 and the text settings
    // are skipped.
    IgnoreErrors([&] { count = shp->TextFrame().Characters()->Count(); });
    if (count > 0) {
        IgnoreErrors([&] { TextFont(*shp).SetName(font.name); });
        IgnoreErrors([&] { TextFont(*shp).SetSize(font.size); });
        IgnoreErrors([&] { TextFont(*shp).SetBold(font.bold); });
        IgnoreErrors([&] { TextFont(*shp).SetItalic(font.italic); });
        IgnoreErrors([&] { shp->TextFrame().SetReadingOrder(excel::xlLTR); });
        IgnoreErrors([&] { shp->TextFrame().SetOrientation(excel::msoTextOrientationHorizontal); });
        IgnoreErrors([&] { shp->TextFrame().SetHorizontalAlignment(font.hAlign); });
        IgnoreErrors([&] { shp->TextFrame().SetVerticalAlignment(font.vAlign); });
    }
    // Placement and margins are handled even without text; SetShapeMargins does its own empty-text
    // check.
    IgnoreErrors([&] { shp->SetPlacement(excel::xlMove); });
    SetShapeMargins(shp);
    // The style comes last, so its text colour is the one the symbol keeps.
    ApplyStyle(*shp, s, true);
}

void CShapeFormatter::SetFontProperties(const std::shared_ptr<excel::Shape>& shp, const CConfig& ConfigSettings) {
    if (!shp) return;
    IgnoreErrors([&] { TextFont(*shp).SetName(ConfigSettings.FontName); });
    IgnoreErrors([&] { TextFont(*shp).SetSize(static_cast<float>(std::floor(ConfigSettings.FontSize))); });
    IgnoreErrors([&] { TextFont(*shp).SetBold(ConfigSettings.FontBold); });
    IgnoreErrors([&] { TextFont(*shp).SetItalic(ConfigSettings.FontItalic); });
}

void CShapeFormatter::SetTextAlignment(const std::shared_ptr<excel::Shape>& shp, const CConfig& ConfigSettings) {
    if (!shp) return;
    IgnoreErrors([&] { shp->TextFrame().SetReadingOrder(excel::xlLTR); });
    IgnoreErrors([&] { shp->TextFrame().SetOrientation(excel::msoTextOrientationHorizontal); });
    IgnoreErrors([&] { shp->TextFrame().SetHorizontalAlignment(ConfigSettings.HorizontalAlignment); });
    IgnoreErrors([&] { shp->TextFrame().SetVerticalAlignment(ConfigSettings.VerticalAlignment); });
    IgnoreErrors([&] { shp->SetPlacement(excel::xlMove); });
}

void CShapeFormatter::SetShapeMargins(const std::shared_ptr<excel::Shape>& shp) {
    if (!shp) return;
    long type = 0, count = 0;
    try {
        type = shp->AutoShapeType();
        // Types outside kFirstMarginType to kFirstMarginType + 26 leave the margins as they are.
        if (type < kFirstMarginType || type > kFirstMarginType + 26) return;
        count = shp->TextFrame().Characters()->Count();
    } catch (const VbError&) {
        return;
    }
    // A shape without text keeps its margins.
    if (count == 0) return;
    const Margins m = MarginsOf(type);
    excel::Shape& s = *shp;
    // Automatic margins are turned off first, so the explicit values below are the ones used.
    IgnoreErrors([&] { s.TextFrame().SetAutoMargins(false); });
    IgnoreErrors([&] { s.TextFrame().SetMarginBottom(m.bottom); });
    IgnoreErrors([&] { s.TextFrame().SetMarginLeft(m.left); });
    IgnoreErrors([&] { s.TextFrame().SetMarginRight(m.right); });
    IgnoreErrors([&] { s.TextFrame().SetMarginTop(m.top); });
}

void CShapeFormatter::ApplyStyle(excel::Shape& shp, long s, bool SetTextColor) {
    // Ids above 42 get the solid style on every version. Ids 1 to 42 use presets from version 12
    // and the row appliers before it. An id below 1 reaches ApplyThemedStyleRow1, whose InRow
    // check drops it and leaves the shape as it was.
    if (s > 42) {
        ApplySolidFillStyle(shp, s, SetTextColor);
    } else if (MGlobalVariables::ExcelVersion >= 12) {
        ApplyShapeStylePreset(shp, s);
    } else if (s <= 7) {
        ApplyThemedStyleRow1(shp, s, SetTextColor);
    } else if (s <= 14) {
        ApplyThemedStyleRow2(shp, s, SetTextColor);
    } else if (s <= 21) {
        ApplyThemedStyleRow3(shp, s, SetTextColor);
    } else if (s <= 28) {
        ApplyThemedStyleRow4(shp, s, SetTextColor);
    } else if (s <= 35) {
        ApplyThemedStyleRow5(shp, s, SetTextColor);
    } else {
        ApplyThemedStyleRow6(shp, s, SetTextColor);
    }
}

void CShapeFormatter::ApplyShapeStylePreset(excel::Shape& shp, long s) {
    IgnoreErrors([&] { shp.SetShapeStyle(s); });
}

void CShapeFormatter::ApplyThemedStyleRow1(excel::Shape& shp, long s, bool SetTextColor) {
    // Each row applier does nothing for an id from another row.
    if (!InRow(s, 1)) return;
    ApplyFlatRow(shp, s, SetTextColor);
}

void CShapeFormatter::ApplyThemedStyleRow2(excel::Shape& shp, long s, bool SetTextColor) {
    if (!InRow(s, 2)) return;
    ApplyFlatRow(shp, s, SetTextColor);
}

// Rows 1 and 2 take the same steps.
void CShapeFormatter::ApplyFlatRow(excel::Shape& shp, long s, bool SetTextColor) {
    // Row 1 keeps LookOf's white fill; row 2 takes its table fill. Both rows hide the shadow and
    // draw a 2-point outline.
    const StyleLook look = LookOf(s);
    SetSolidFill(shp, look.fill);
    HideShadow(shp);
    if (SetTextColor) SetTextColour(shp, look.text);
    SetOutline(shp, look.line, look.lineWeight);
}

void CShapeFormatter::ApplyThemedStyleRow3(excel::Shape& shp, long s, bool SetTextColor) {
    if (!InRow(s, 3)) return;
    // Row 3 draws a 3-point white outline, a near shadow and white text. Its fill is set last.
    const StyleLook look = LookOf(s);
    SetOutline(shp, look.line, look.lineWeight);
    ShowShadow(shp, look);
    if (SetTextColor) SetTextColour(shp, look.text);
    SetSolidFill(shp, look.fill);
}

void CShapeFormatter::ApplyThemedStyleRow4(excel::Shape& shp, long s, bool SetTextColor) {
    if (!InRow(s, 4)) return;
    // Row 4 draws a gradient between the table fill and back colours, a 0.75-point outline and a
    // near shadow.
    const StyleLook look = LookOf(s);
    SetGradientFill(shp, look.fill, look.back);
    SetOutline(shp, look.line, look.lineWeight);
    ShowShadow(shp, look);
    if (SetTextColor) SetTextColour(shp, look.text);
}

void CShapeFormatter::ApplyThemedStyleRow5(excel::Shape& shp, long s, bool SetTextColor) {
    if (!InRow(s, 5)) return;
    ApplyGradientRow(shp, s, SetTextColor);
}

void CShapeFormatter::ApplyThemedStyleRow6(excel::Shape& shp, long s, bool SetTextColor) {
    if (!InRow(s, 6)) return;
    ApplyGradientRow(shp, s, SetTextColor);
}

// Rows 5 and 6 take the same steps.
void CShapeFormatter::ApplyGradientRow(excel::Shape& shp, long s, bool SetTextColor) {
    // Rows 5 and 6 draw like row 4 but with the far shadow, and set the outline last.
    const StyleLook look = LookOf(s);
    SetGradientFill(shp, look.fill, look.back);
    ShowShadow(shp, look);
    if (SetTextColor) SetTextColour(shp, look.text);
    SetOutline(shp, look.line, look.lineWeight);
}

void CShapeFormatter::ApplySolidFillStyle(excel::Shape& shp, long s, bool SetTextColor) {
    const StyleLook look = LookOf(s);
    // The fill is made visible before it is filled. The outline is LookOf's default: black,
    // kSolidOutlineWeight.
    IgnoreErrors([&] { shp.Fill().SetVisible(excel::msoTrue); });
    SetSolidFill(shp, look.fill);
    SetOutline(shp, look.line, look.lineWeight);
    HideShadow(shp);
    if (SetTextColor) SetTextColour(shp, look.text);
}

std::int32_t CShapeFormatter::SolidFillTextColor(long styleId) {
    // Ids past the table get the white fill; white text there would vanish.
    if (styleId > 84) return kBlack;
    // Ids 72 to 84 get white text, except 78. For example, 71 gives black, 75 white and 78 black.
    // Ids below 43, which LookOf sends here when they are below 1, also give black.
    return (styleId < 72 || styleId == 78) ? kBlack : kWhite;
}

CShapeFormatter::StyleLook CShapeFormatter::LookOf(long styleId) const {
    // The defaults are the solid-style look. Only the fill and the text colour change for ids
    // outside 1 to 42.
    StyleLook look{false, kWhite, kWhite, kBlack, kSolidOutlineWeight, false, 0.0f, 0.0f, kBlack};
    if (styleId < 1 || styleId > 42) {
        // Ids of zero or less, and ids above 84, keep the white fill.
        if (styleId >= 43 && styleId <= 84) look.fill = FillColorOf(styleId);
        look.text = SolidFillTextColor(styleId);
        return look;
    }
    // For example, id 17 uses index 2 (row 3): solid fill, white 3-point outline, near shadow at
    // 1.575 with 0.62 transparency, white text.
    const RowLook& row = kRowLooks[(styleId - 1) / 7];
    look.gradient = row.fill == RowFill::kGradient;
    // Row 1 keeps white; FillColorOf would throw for ids 1 to 7.
    if (row.fill != RowFill::kWhite) look.fill = FillColorOf(styleId);
    // Only gradient rows, ids 22 to 42, read a back colour, which matches BackColorOf's range.
    if (look.gradient) look.back = BackColorOf(styleId);
    look.line = row.whiteOutline ? kWhite : LineColorOf(styleId);
    look.lineWeight = row.weight;
    look.shadow = row.shadow != RowShadow::kNone;
    look.shadowOffsetY = kShadowOffset[static_cast<int>(row.shadow)];
    look.shadowTransparency = kShadowTransparency[static_cast<int>(row.shadow)];
    look.text = row.text;
    return look;
}

std::int16_t CShapeFormatter::GetShapeStyle(const std::shared_ptr<excel::Shape>& shp) {
    std::int16_t r = 0;
    // With kLogOnly, a failure inside is logged, Trap returns false, and the method falls back to
    // 43.
    const bool read = Trap({m_ModuleName, "GetShapeStyle", kLogOnly}, [&] {
        excel::Shape& shape = VbRules::Obj(shp);
        if (MGlobalVariables::ExcelVersion >= 12) {
            // A preset from 1 to 42 is taken as is. Any other value falls through to reading the
            // drawn look.
            const std::int16_t preset = VbRules::CInt(static_cast<double>(shape.ShapeStyle()));
            if (preset >= 1 && preset <= 42) {
                r = preset;
                return;
            }
        }
        // Without a preset, the looks the style appliers draw tell the style;
        // lengths compare as the host's single-precision values.
        r = 0;
        // A weight between 1.5 and 2.5 catches the 2-point outline of rows 1 and 2. A white fill
        // means row 1, whose fills are all white, so that row is identified by its line colour.
        const float weight = shape.Line().Weight();
        if (weight > 1.5f && weight < 2.5f) {
            if (shape.Fill().ForeColor().RGB() == kWhite)
                r = GetLineForeColorMatch(1, 7, shape.Line().ForeColor().RGB());
            else
                r = GetFillForeColorMatch(8, 14, shape.Fill().ForeColor().RGB());
        }
        if (r == 0 && shape.Shadow().Visible() == excel::msoTrue) {
            // Row 3's outline is 3 points. Rows 4 to 6 use 0.75.
            if (shape.Line().Weight() > 2.0f) {
                r = GetFillForeColorMatch(15, 21, shape.Fill().ForeColor().RGB());
            } else {
                // The near shadow (1.575) falls below 1.7 and means row 4. The far shadow (1.811)
                // means row 5.
                const float offset = shape.Shadow().OffsetY();
                // Rows 5 and 6 look alike; a row 6 style reads back as row 5.
                if (offset > 0.0f && offset < 1.7f)
                    r = GetFillForeColorMatch(22, 28, shape.Fill().ForeColor().RGB());
                else
                    r = GetFillForeColorMatch(29, 35, shape.Fill().ForeColor().RGB());
            }
        }
        // Any look not recognised so far is matched by fill against the solid styles, falling back
        // to 43.
        if (r == 0) r = GetFillForeColorMatch(43, 84, shape.Fill().ForeColor().RGB());
        if (r == 0) r = 43;
    });
    return read ? r : static_cast<std::int16_t>(43);
}

namespace {

// The first style from start to end whose colour (as colourOf gives it)
// matches; 0 when none does or the range runs past the table's end.
template <typename ColourOf>
std::int16_t FirstColourMatch(long start, long end, long matchColor, ColourOf colourOf) {
    // A match found before the search runs past the table's end is still returned. Only a search
    // that reaches the end without a match gives 0.
    try {
        for (long i = start; i <= end; ++i) {
            if (colourOf(i) == matchColor) return static_cast<std::int16_t>(i);
        }
    } catch (const VbError&) {
        // Past the end of the table: no match.
    }
    return 0;
}

}  // namespace

std::int16_t CShapeFormatter::GetLineForeColorMatch(std::int16_t StartIndex, std::int16_t EndIndex,
                                                    long matchColor) const {
    // A start outside row 1 gives 0 without searching. The end is not checked; a search past 42
    // throws and yields 0 unless a match came earlier.
    if (StartIndex < 1 || StartIndex > 7) return 0;
    return FirstColourMatch(StartIndex, EndIndex, matchColor, [this](long i) { return LineColorOf(i); });
}

std::int16_t CShapeFormatter::GetFillForeColorMatch(std::int16_t StartIndex, std::int16_t EndIndex,
                                                    long matchColor) const {
    // The start must be a stored fill id (8 to 84). An end past 84 is handled by
    // FirstColourMatch's catch.
    if (StartIndex < 8 || StartIndex > 84) return 0;
    return FirstColourMatch(StartIndex, EndIndex, matchColor, [this](long i) { return FillColorOf(i); });
}

}  // namespace quillfen
