#pragma once

#include <cairo.h>

#include <string_view>

#include "platform/standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// Draws text as the host shows it, in the very font files the font measurer
// measures with (cairo on the FreeType faces fontconfig resolves), with every
// glyph placed at the measurer's unhinted advance: a drawn line is exactly as
// wide as its measured width, so text fits the boxes sized for it. Units are
// the context's user space in points.
class TextPainter {
public:
    // One line of UTF-8 text, its left end at x and its baseline at baseline.
    static void DrawLine(cairo_t* cr, std::string_view line, const FontSpec& font, long rgb, double x,
                         double baseline);
    // Adds the outlines of a line's glyphs, placed as DrawLine draws them, to
    // the context's current path (to find where the ink goes).
    static void AddLinePath(cairo_t* cr, std::string_view line, const FontSpec& font, double x, double baseline);
    // From the top of a line to its baseline, in points: the face's line box
    // (the font measurer's ascent and descent) sits in the middle of the
    // current measurer's line height, so with the font measurer the baseline
    // lies one ascent down, as the host draws it.
    static double Ascent(const FontSpec& font);
};

}  // namespace quillfen::standin
