#pragma once

// What the picture generators share: their output folder, a canvas to draw
// one picture on and write it as a PNG, and the few cairo steps their
// drawings have in common.
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>

namespace quillfen::generators {

struct Rgb {
    double r, g, b;
};

inline void Colour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

struct Point {
    double x, y;
};

// A closed path through the points, to be filled or outlined.
inline void Polygon(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point& p : points) {
        if (first) cairo_move_to(cr, p.x, p.y);
        else cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr);
}

// Fills the current path and outlines it.
inline void FillStroke(cairo_t* cr, const Rgb& fill, const Rgb& line, double width = 1.5) {
    Colour(cr, fill);
    cairo_fill_preserve(cr);
    Colour(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A diamond around (cx, cy), filled and outlined.
inline void Diamond(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& fill, const Rgb& line,
                    double width) {
    Polygon(cr, {{cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}});
    FillStroke(cr, fill, line, width);
}

// A circle, filled and outlined.
inline void Circle(cairo_t* cr, double cx, double cy, double r, const Rgb& fill, const Rgb& line, double width) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    FillStroke(cr, fill, line, width);
}

inline void Letter(cairo_t* cr, const char* text, double x, double y, double size, const Rgb& c) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    Colour(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

// The folder a generator called as `program OUTPUT_FOLDER` writes into,
// made when it is missing; none, with the usage on stderr, for other
// arguments.
inline std::optional<std::filesystem::path> OutputFolder(int argc, char** argv, const char* program) {
    if (argc != 2) {
        std::cerr << "usage: " << program << " OUTPUT_FOLDER\n";
        return std::nullopt;
    }
    const std::filesystem::path out(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    return out;
}

// False, with the reason on stderr, when the file cannot be written.
inline bool WritePng(cairo_surface_t* surface, const std::string& path) {
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) std::cerr << path << ": " << cairo_status_to_string(status) << "\n";
    return status == CAIRO_STATUS_SUCCESS;
}

// One picture being drawn: an image surface and its cairo context, painted
// in the background colour when there is one. Without anti-aliasing no edge
// pixel blends a colour with the background (which a transparent colour
// needs).
class Canvas {
public:
    struct Options {
        cairo_format_t format = CAIRO_FORMAT_RGB24;
        std::optional<Rgb> background;
        bool antialias = true;
    };

    Canvas(int width, int height, const Options& options)
        : surface_(cairo_image_surface_create(options.format, width, height)), cr_(cairo_create(surface_)) {
        if (!options.antialias) {
            cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
            cairo_font_options_t* font = cairo_font_options_create();
            cairo_font_options_set_antialias(font, CAIRO_ANTIALIAS_NONE);
            cairo_set_font_options(cr_, font);
            cairo_font_options_destroy(font);
        }
        if (options.background) {
            Colour(cr_, *options.background);
            cairo_paint(cr_);
        }
    }
    ~Canvas() {
        Finish();
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Context() const { return cr_; }
    // Ends the drawing; the surface's pixels are then complete.
    cairo_surface_t* Finish() {
        if (cr_ != nullptr) {
            cairo_destroy(cr_);
            cr_ = nullptr;
            cairo_surface_flush(surface_);
        }
        return surface_;
    }
    bool Write(const std::string& path) { return WritePng(Finish(), path); }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace quillfen::generators
