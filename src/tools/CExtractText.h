#pragma once

#include <string>

namespace quillfen {

namespace excel {
class Range;
class Worksheet;
}  // namespace excel

// Extract Text: writes the bold heading "Process Steps" at a cell the user
// picks and, below it, one row per symbol of the active sheet that holds
// text. Nothing is kept between runs.
class CExtractText {
public:
    void ExtractTextFromFlowchartSymbols();

private:
    // A symbol's text as it stands, never read as a number, date, Boolean or
    // formula the way typed input would be.
    static void WriteLiteralText(const excel::Range& cell, const std::string& text);
    static void AddHeading(const excel::Range& cell);
    static void WriteSymbolTexts(excel::Worksheet& sheet, const excel::Range& outputCell);
};

}  // namespace quillfen
