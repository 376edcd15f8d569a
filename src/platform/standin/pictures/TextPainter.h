#pragma once

#include <cairo.h>

#include <string_view>

#include "platform/standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// Draws text as the host shows it, in the fonts the text measurer measures
// with, so drawn text fits the boxes sized for it. Units are the context's
// user space in points.
class TextPainter {
public:
    // One line of UTF-8 text, its left end at x and its baseline at baseline.
    static void DrawLine(cairo_t* cr, std::string_view line, const FontSpec& font, long rgb, double x,
                         double baseline);
    // From the top of a line to its baseline, in points.
    static double Ascent(const FontSpec& font);
};

}  // namespace quillfen::standin
