#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillfen {

namespace excel {
class Shape;
}
class CConfig;
class CSymbolData;

// Sizes a new symbol in row units, measuring its wrapped text with the shape.
class CShapeDimensions {
public:
    CShapeDimensions();

    // Gives a newly added symbol its final size: the symbol list's, or a
    // height that fits its wrapped text; connectors get even rows, or with
    // smart sizing grow as squares centred in their column.
    void SetShapeDimensions(const std::shared_ptr<excel::Shape>& oShape, const CConfig& oConfig,
                            const CSymbolData& oSymbols, std::int32_t lMaxWidth, bool IsNewColumn,
                            const std::string& sText);

    // Rows of height the symbol needs to show the text at a width of cols
    // row units, measured with the shape itself. Afterwards the shape holds
    // its text again, has auto-size off, the width cols row units and the
    // measured height; its position is for the caller to set.
    std::int32_t GetWrappedTextRowCount(const std::string& ShapeText, const std::shared_ptr<excel::Shape>& shp,
                                        std::int32_t cols);

    // Whole rows for a measured height: a rest above a whole number of rows
    // adds a row only when it is more than the tolerance (compared as the
    // host's single-precision values).
    static long RowsForHeight(float height, float rowUnit, double tolerance);

    // The text as it is measured: blanks trimmed, dashes read as blanks and
    // runs of blanks collapsed.
    static std::string MeasuringText(const std::string& text);

    // One "X" for every line of a wrapped text.
    static std::string XLineText(const std::string& wrapped);

    // Whether a candidate line, put into the shape on its own, fits the width.
    using FitTest = std::function<bool(const std::string&)>;

    // Breaks a measuring text into lines by greedy word wrap, paragraph by
    // paragraph; an empty paragraph stays an empty line and a word too wide
    // for a line is cut into the longest prefixes that fit.
    static std::string WrapText(const std::string& measuringText, const FitTest& fits);

    static std::string ConditionalAppend(std::string base, const std::string& addition,
                                         const std::string& separator);

private:
    void SetConnectorDimensions(excel::Shape& shape, const std::shared_ptr<excel::Shape>& handle,
                                const CConfig& oConfig, const CSymbolData& oSymbols, const std::string& text,
                                std::int32_t lMaxWidth, bool IsNewColumn, std::int32_t width, float left, float top);
    void SetTerminatorDimensions(excel::Shape& shape, const std::shared_ptr<excel::Shape>& handle,
                                 const CSymbolData& oSymbols, const std::string& text, std::int32_t width, float left,
                                 float top);
    void SetNormalShapeDimensions(excel::Shape& shape, const std::shared_ptr<excel::Shape>& handle,
                                  const CSymbolData& oSymbols, const std::string& text, std::int32_t width,
                                  float left, float top);
    void SizeToText(const char* procedure, excel::Shape& shape, const std::shared_ptr<excel::Shape>& handle,
                    const CSymbolData& oSymbols, const std::string& text, std::int32_t width, float left, float top);
    // Puts the symbol's own text back after measuring.
    static void RestoreText(excel::Shape& shape, const std::string& text, bool inPieces);
    static std::string ProcessParagraph(const std::string& paragraph, const FitTest& fits);
    static std::string WrapSingleWord(const std::string& word, const FitTest& fits);
    static bool LineFitsWidth(const std::string& line, const std::string& word, const FitTest& fits);
    static bool WordFitsWidth(const std::string& piece, const FitTest& fits);

    std::string m_ModuleName;
};

}  // namespace quillfen
