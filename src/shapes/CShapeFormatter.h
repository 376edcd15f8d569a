#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quillfen {

namespace excel {
class Shape;
}
class CConfig;

// Formats symbols and label text boxes: font, alignment, margins and the 84
// symbol styles. The style tables are built once, when the object is made.
class CShapeFormatter {
public:
    CShapeFormatter();
    ~CShapeFormatter();
    CShapeFormatter(const CShapeFormatter&) = delete;
    CShapeFormatter& operator=(const CShapeFormatter&) = delete;

    // Placement, the label font and colour, horizontal text, no outline, and
    // the label brought to the front.
    void SetTextBoxFormat(const std::shared_ptr<excel::Shape>& tb, const CConfig& oConfig);
    // Placement and style only; the text colour is left alone.
    void SetProcessMapFormatSettings(const std::shared_ptr<excel::Shape>& shp, std::int16_t StyleId);
    // Font and alignment from the configuration (font size cut to whole
    // points), placement, margins, then the style with its text colour.
    void SetAllFormatSettings(const std::shared_ptr<excel::Shape>& shp, const CConfig& oConfig,
                              std::int16_t StyleId);
    void SetWizardFormatSettings(const std::shared_ptr<excel::Shape>& shp, const std::string& sFontName,
                                 std::int16_t iFontSize, bool bBold, bool bItalic, long lHAlign, long lVAlign,
                                 std::int16_t StyleId);
    // As SetAllFormatSettings, with the font size as stored.
    void SetStyleWizardFormatSettings(const std::shared_ptr<excel::Shape>& shp, const CConfig& oConfig,
                                      std::int16_t StyleId);
    void SetFontProperties(const std::shared_ptr<excel::Shape>& shp, const CConfig& ConfigSettings);
    void SetTextAlignment(const std::shared_ptr<excel::Shape>& shp, const CConfig& ConfigSettings);
    // The fixed text margins of flowchart types 62 to 88, for a shape that
    // holds text.
    void SetShapeMargins(const std::shared_ptr<excel::Shape>& shp);

    struct Margins {
        float top, bottom, left, right;
    };

    // Table look-ups; an index outside a table raises "Subscript out of range"
    // as an array access would.
    std::int32_t LineColorOf(long styleId) const;
    std::int32_t BackColorOf(long styleId) const;
    std::int32_t FillColorOf(long styleId) const;
    Margins MarginsOf(long autoShapeType) const;

    // Text colour of a solid fill style.
    static std::int32_t SolidFillTextColor(long styleId);

    // How a style looks where the add-in draws it itself (the solid fill
    // styles always, the themed ones before version 12): what its applier
    // sets, and what the style pickers' pictures show. Colours are Office
    // colours, lengths points.
    struct StyleLook {
        bool gradient;  // fore colour `fill`, back colour `back`; else a solid `fill`
        std::int32_t fill;
        std::int32_t back;
        std::int32_t line;  // a visible single outline
        float lineWeight;
        bool shadow;  // black, straight down
        float shadowOffsetY;
        float shadowTransparency;
        std::int32_t text;
    };
    // An id outside 1 to 84 looks as the white solid fill style does.
    StyleLook LookOf(long styleId) const;

    // Which of the 84 styles a shape carries: a host preset 1 to 42, else
    // recognised from its outline, fill and shadow; 43 when nothing matches
    // or the shape cannot be read.
    std::int16_t GetShapeStyle(const std::shared_ptr<excel::Shape>& shp);
    // The first themed style from StartIndex to EndIndex whose outline has
    // the colour; 0 for none, and for a start outside 1 to 7.
    std::int16_t GetLineForeColorMatch(std::int16_t StartIndex, std::int16_t EndIndex, long matchColor) const;

private:
    static constexpr long kFirstMarginType = 62;

    // As GetLineForeColorMatch over the fill colours, for a start in 8 to 84.
    std::int16_t GetFillForeColorMatch(std::int16_t StartIndex, std::int16_t EndIndex, long matchColor) const;

    void InitializeStyleTables();

    struct SymbolFont {
        std::string name;
        float size;
        bool bold, italic;
        long hAlign, vAlign;
    };
    void FormatSymbol(const std::shared_ptr<excel::Shape>& shp, const SymbolFont& font, std::int16_t StyleId);
    // Applies style s (already 43 for ids of 0 or less) by the host version.
    void ApplyStyle(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyShapeStylePreset(excel::Shape& shp, long s);
    void ApplyThemedStyleRow1(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyThemedStyleRow2(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyFlatRow(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyThemedStyleRow3(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyThemedStyleRow4(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyThemedStyleRow5(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyThemedStyleRow6(excel::Shape& shp, long s, bool SetTextColor);
    void ApplyGradientRow(excel::Shape& shp, long s, bool SetTextColor);
    void ApplySolidFillStyle(excel::Shape& shp, long s, bool SetTextColor);

    std::string m_ModuleName;
    std::array<std::int32_t, 42> StyleLineColor{};  // ids 1 to 42
    std::array<std::int32_t, 21> StyleBackColor{};  // ids 22 to 42
    std::array<std::int32_t, 77> StyleFillColor{};  // ids 8 to 84
    std::array<float, 27> TextMarginTop{};          // AutoShape types 62 to 88
    std::array<float, 27> TextMarginBottom{};
    std::array<float, 27> TextMarginLeft{};
    std::array<float, 27> TextMarginRight{};
};

}  // namespace quillfen
