#pragma once

#include <cairo.h>

#include <string_view>

#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// Draws text as the host shows it, in the very font files the font measurer
// measures with (cairo on the FreeType faces fontconfig resolves), with every
// glyph placed at the measurer's unhinted advance: a drawn line is as wide as
// its measured width, so text fits the boxes sized for it. Small text in a
// picture goes on its pixel grid, letters kept apart (see the painter), which
// may widen a line by a pixel or two. Units are the context's user space in
// points.
class TextPainter {
public:
    // Which part of a line keeps its measured place where letters are set
    // apart on the pixel grid: its start for text aligned left, its end for
    // text aligned right, its middle for centred text.
    enum class Anchor { kStart, kMiddle, kEnd };

    // One line of UTF-8 text, its left end at x and its baseline at baseline.
    static void DrawLine(cairo_t* cr, std::string_view line, const FontSpec& font, long rgb, double x,
                         double baseline, Anchor anchor = Anchor::kStart);
    // Adds the outlines of a line's glyphs, placed as DrawLine draws them, to
    // the context's current path (to find where the ink goes).
    static void AddLinePath(cairo_t* cr, std::string_view line, const FontSpec& font, double x, double baseline,
                            Anchor anchor = Anchor::kStart);
    // From the top of a line to its baseline, in points: the face's line box
    // (the font measurer's ascent and descent) sits in the middle of the
    // current measurer's line height, so with the font measurer the baseline
    // lies one ascent down, as the host draws it.
    static double Ascent(const FontSpec& font);
};

}  // namespace quillfen::standin
