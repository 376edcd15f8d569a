#pragma once

#include <cairo.h>

#include "platform/standin/drawing/ShapeGeometry.h"

namespace quillfen::standin {

class StandinShape;

// Draws stand-in shapes as the host shows them on a sheet: the shadow first,
// then the fill (solid or two-colour gradient, shaded where the preset's
// paths ask for it), the outline or the line's route with its dashes and
// arrowheads, and the text laid out as the AutoSize model measures it. The
// context's user space is sheet points (the caller sets the scale and
// origin).
class ShapePainter {
public:
    // The shape, or a group's members back to front.
    static void Paint(cairo_t* cr, StandinShape& shape);
    // What painting the shape may touch, in sheet points: its box grown by
    // its line, arrowheads, shadow and any text that runs out of it, as a
    // picture at 100 % draws it.
    static GeomRect Extent(StandinShape& shape);
};

}  // namespace quillfen::standin
