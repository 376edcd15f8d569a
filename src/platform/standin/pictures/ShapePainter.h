#pragma once

#include <cairo.h>

#include "platform/standin/drawing/ShapeGeometry.h"

namespace quillfen::standin {

class StandinShape;

// Draws stand-in shapes as the host shows them on a sheet. The context's
// user space is sheet points (the caller sets the scale and origin).
class ShapePainter {
public:
    // The shape, or a group's members back to front.
    static void Paint(cairo_t* cr, StandinShape& shape);
    // What painting the shape may touch, in sheet points: its box grown by
    // its line, arrowheads and shadow.
    static GeomRect Extent(StandinShape& shape);
};

}  // namespace quillfen::standin
