#pragma once

#include <cstdint>
#include <string>

namespace quillfen {

// One symbol of the symbol list as the drawing code needs it. Nothing checks
// the values: a width of 0 or a style of 99 is kept like any other.
class CSymbol {
public:
    int16_t Symbol_Id = 0;  // the AutoShape type
    int16_t Style_Id = 0;   // default style, 1 to 84
    std::string Display_Name;
    int16_t Width = 0;   // row units
    int16_t Height = 0;  // minimum height, row units
};

}  // namespace quillfen
