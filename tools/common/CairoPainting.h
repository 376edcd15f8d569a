#pragma once

// The few cairo steps the picture tools share.
#include <cairo.h>

#include <iostream>
#include <string>

namespace quillfen::tools {

struct Rgb {
    double r, g, b;
};

inline void Colour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Fills the current path and outlines it.
inline void FillStroke(cairo_t* cr, const Rgb& fill, const Rgb& line, double width = 1.5) {
    Colour(cr, fill);
    cairo_fill_preserve(cr);
    Colour(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

inline void Letter(cairo_t* cr, const char* text, double x, double y, double size, const Rgb& c) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    Colour(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

// False, with the reason on stderr, when the file cannot be written.
inline bool WritePng(cairo_surface_t* surface, const std::string& path) {
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) std::cerr << path << ": " << cairo_status_to_string(status) << "\n";
    return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace quillfen::tools
