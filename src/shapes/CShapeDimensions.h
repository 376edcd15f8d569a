#pragma once

#include <cstdint>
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

    static std::string ConditionalAppend(const std::string& base, const std::string& addition,
                                         const std::string& separator);

private:
    std::string m_ModuleName;
};

}  // namespace quillfen
