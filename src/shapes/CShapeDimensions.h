#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillfen {

// Sizes a new symbol in row units, measuring its wrapped text with the shape.
class CShapeDimensions {
public:
    CShapeDimensions();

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

    static std::string ConditionalAppend(const std::string& base, const std::string& addition,
                                         const std::string& separator);

private:
    static std::string ProcessParagraph(const std::string& paragraph, const FitTest& fits);
    static std::string WrapSingleWord(const std::string& word, const FitTest& fits);
    static bool LineFitsWidth(const std::string& line, const std::string& word, const FitTest& fits);
    static bool WordFitsWidth(const std::string& piece, const FitTest& fits);

    std::string m_ModuleName;
};

}  // namespace quillfen
