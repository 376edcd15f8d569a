#pragma once

#include <cairo.h>

#include <memory>

#include "standin/drawing/ShapeGeometry.h"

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
    // The text of each shape painted, laid out (wrapped into lines and
    // placed) once for one picture: a picture drawn in tiles paints a shape
    // in every tile it reaches, and wrapping a long text again in each one
    // made the picture's cost grow with the square of the text's length.
    // The shapes must not change while it is in use.
    class TextLayouts {
    public:
        TextLayouts();
        ~TextLayouts();
        TextLayouts(const TextLayouts&) = delete;
        TextLayouts& operator=(const TextLayouts&) = delete;

        struct Store;  // the painter's own
        Store& Get() { return *store_; }

    private:
        std::unique_ptr<Store> store_;
    };

    // The shape, or a group's members back to front. Of its text only the
    // lines within the context's clip are drawn.
    static void Paint(cairo_t* cr, StandinShape& shape, TextLayouts* layouts = nullptr);
    // What painting the shape may touch, in sheet points: its box grown by
    // its line, arrowheads, shadow and any text that runs out of it, as a
    // picture at 100 % draws it.
    static GeomRect Extent(StandinShape& shape, TextLayouts* layouts = nullptr);
};

}  // namespace quillfen::standin
