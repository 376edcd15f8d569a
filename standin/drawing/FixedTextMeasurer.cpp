/*
 * Measures text as if every character had the same advance: code points times advance, font size
 * and a bold factor; line height scales with size.
 */
#include "standin/drawing/FixedTextMeasurer.h"

#include "standin/drawing/Utf8.h"

namespace quillfen::standin {

double FixedTextMeasurer::TextWidth(std::string_view line, const FontSpec& font) const {
    const double n = static_cast<double>(DecodeUtf8(line).size());
    return n * advance_ * font.size * (font.bold ? bold_ : 1.0);
}

double FixedTextMeasurer::LineHeight(const FontSpec& font) const { return lineHeight_ * font.size; }

}  // namespace quillfen::standin
