#pragma once

#include <string>
#include <vector>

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
    // The texts of the sheet's symbols, in the order of its shapes.
    static std::vector<std::string> SymbolTexts(excel::Worksheet& sheet);
    static void WriteSymbolTexts(const excel::Range& outputCell, const std::vector<std::string>& texts);
};

}  // namespace quillfen
