// Draws the symbol pictures of the connection dialogs' image lists:
//   qf_make_symbol_pictures OUTPUT_FOLDER
// One picture per AutoShape type 1 to 124, 16 x 16 and 32 x 32 pixels, each
// the type's outline as the host draws it (white fill, black line) on the
// grids' background, kept in the type's proportions.
#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "common/CairoPainting.h"
#include "shapes/SymbolPictures.h"
#include "standin/drawing/AutoShapeGeometry.h"

namespace {

using quillfen::standin::AutoShapeGeometry;
using quillfen::standin::OutlinePath;
using quillfen::standin::PathCommand;

// The grids' background, RGB(250, 250, 250).
constexpr quillfen::generators::Rgb kBackground{250.0 / 255.0, 250.0 / 255.0, 250.0 / 255.0};

// Flowchart symbols are wider than high; the rest are drawn square.
void ShapeSize(int type, double& w, double& h) {
    // Every symbol is 100 wide. Types 61 to 88 are 60 high except 73, 74, 86 and 87, so type 61
    // gives 100 × 60 and type 73 gives 100 × 100.
    w = 100;
    h = (type >= 61 && type <= 88) ? 60 : 100;
    if (type == 73 || type == 74 || type == 86 || type == 87) h = 100;
}

// Each command's points are scaled and then shifted by dx, dy. The command's kind picks the cairo
// call and decides how many of pts it reads: one for a move or line, three for a cubic curve, none
// for a close.
void TracePath(cairo_t* cr, const OutlinePath& path, double scale, double dx, double dy) {
    for (const PathCommand& c : path.commands) {
        auto x = [&](int i) { return dx + c.pts[i].x * scale; };
        auto y = [&](int i) { return dy + c.pts[i].y * scale; };
        switch (c.kind) {
            case PathCommand::Kind::MoveTo: cairo_move_to(cr, x(0), y(0)); break;
            case PathCommand::Kind::LineTo: cairo_line_to(cr, x(0), y(0)); break;
            case PathCommand::Kind::CubicTo: cairo_curve_to(cr, x(0), y(0), x(1), y(1), x(2), y(2)); break;
            case PathCommand::Kind::Close: cairo_close_path(cr); break;
        }
    }
}

// The longer side is fitted between the margins, and the shape is centred both ways. For size 32
// and a 100 × 60 symbol: margin 2.5, scale 27 / 100 = 0.27, drawn size 27 × 16.2, dx 2.5, dy 7.9.
// At size 16 the margin is 1.5, the scale 0.13 and dy 4.1.
bool DrawSymbol(const AutoShapeGeometry& geometry, int type, int size, const std::filesystem::path& path) {
    double w = 0, h = 0;
    ShapeSize(type, w, h);
    const auto shape = geometry.Evaluate(type, w, h);
    const double margin = size <= 16 ? 1.5 : 2.5;
    const double scale = (size - 2 * margin) / std::max(w, h);
    const double dx = (size - w * scale) / 2, dy = (size - h * scale) / 2;

    quillfen::generators::Canvas canvas(size, size, {CAIRO_FORMAT_RGB24, kBackground, true});
    cairo_t* cr = canvas.Context();
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // All filled paths are painted before any outline is stroked, so no fill can cover a line
    // drawn earlier.
    for (const OutlinePath& p : shape.paths) {
        if (!p.filled) continue;
        cairo_new_path(cr);
        TracePath(cr, p, scale, dx, dy);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    for (const OutlinePath& p : shape.paths) {
        if (!p.stroked) continue;
        cairo_new_path(cr);
        TracePath(cr, p, scale, dx, dy);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    }
    return canvas.Write(path.string());
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::filesystem::path> folder = quillfen::generators::OutputFolder(argc, argv, "qf_make_symbol_pictures");
    if (!folder) return 2;
    const std::filesystem::path& out = *folder;
    const AutoShapeGeometry& geometry = AutoShapeGeometry::Instance();
    bool ok = true;
    // Both sizes are written for every type. A failed file only clears ok, and the rest are still
    // drawn.
    for (int size : {16, 32})
        for (int type = 1; type <= quillfen::SymbolPictures::kCount; ++type)
            ok &= DrawSymbol(geometry, type, size, out / quillfen::SymbolPictures::FileName(type, size));
    return ok ? 0 : 1;
}
