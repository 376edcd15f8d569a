/*
 * Paints shapes onto a cairo context. A shape with members is painted by painting each member in
 * turn, while a leaf fills the paths of its outline and then strokes them. Colours are longs in
 * the 0xBBGGRR order and are split into cairo's 0 to 1 channels. Extent gives the shape's box
 * grown on every side by its line weight.
 */
#include "platform/standin/pictures/ShapePainter.h"

#include <algorithm>

#include "platform/standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {

// The low byte is red and the high byte is blue: 0x0000FF gives red 1, green 0, blue 0.
void SetColour(cairo_t* cr, long rgb) {
    cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
}

// Starts a new path so nothing from earlier drawing joins it. In a cubic, pts[0] and pts[1] are
// the control points and pts[2] is the end point.
void Trace(cairo_t* cr, const OutlinePath& path) {
    cairo_new_path(cr);
    for (const PathCommand& c : path.commands) {
        switch (c.kind) {
            case PathCommand::Kind::MoveTo: cairo_move_to(cr, c.pts[0].x, c.pts[0].y); break;
            case PathCommand::Kind::LineTo: cairo_line_to(cr, c.pts[0].x, c.pts[0].y); break;
            case PathCommand::Kind::CubicTo:
                cairo_curve_to(cr, c.pts[0].x, c.pts[0].y, c.pts[1].x, c.pts[1].y, c.pts[2].x, c.pts[2].y);
                break;
            case PathCommand::Kind::Close: cairo_close_path(cr); break;
        }
    }
}

}  // namespace

// A group draws nothing of its own; later members are painted over earlier ones.
void ShapePainter::Paint(cairo_t* cr, StandinShape& shape) {
    if (!shape.Members().empty()) {
        for (const auto& member : shape.Members()) Paint(cr, *member);
        return;
    }
    const auto outline = shape.Outline();
    const FillState& fill = shape.FillData();
    const LineState& line = shape.LineData();
    // The save and restore keep this shape's line width and colour from reaching the caller's
    // later drawing.
    cairo_save(cr);
    if (fill.visible != 0) {
        for (const OutlinePath& p : outline) {
            if (!p.filled) continue;
            // cairo_fill consumes the path, so each path is traced again for the stroke pass.
            Trace(cr, p);
            SetColour(cr, fill.foreColor);
            cairo_fill(cr);
        }
    }
    if (line.visible != 0) {
        cairo_set_line_width(cr, line.weight);
        for (const OutlinePath& p : outline) {
            if (!p.stroked) continue;
            Trace(cr, p);
            SetColour(cr, line.foreColor);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// The box grows by the whole weight on every side: Left 10, Top 20, Width 100, Height 50 and
// weight 2 give (8, 18, 112, 72).
GeomRect ShapePainter::Extent(StandinShape& shape) {
    const double grow = shape.LineData().weight;
    const double left = shape.Left(), top = shape.Top();
    return {left - grow, top - grow, left + shape.Width() + grow, top + shape.Height() + grow};
}

}  // namespace quillfen::standin
