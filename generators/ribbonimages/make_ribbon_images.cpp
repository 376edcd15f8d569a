// Draws the ribbon's button pictures, one 32 x 32 PNG per command:
//   qf_make_ribbon_images OUTPUT_FOLDER
// The file names are the image names of the ribbon description.
#include <cairo.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <optional>

#include "common/CairoPainting.h"

namespace {

using quillfen::generators::Canvas;
using quillfen::generators::Colour;
using quillfen::generators::FillStroke;
using quillfen::generators::Letter;
using quillfen::generators::Polygon;
using quillfen::generators::Rgb;

// Every picture is a square canvas of this many pixels.
constexpr int kSize = 32;

// The outline colour used by Box, Diamond and Circle, and the default colour for Arrow.
const Rgb kInk{0.20, 0.24, 0.30};
const Rgb kBlue{0.18, 0.42, 0.75};
const Rgb kPaleBlue{0.80, 0.88, 0.97};
const Rgb kGreen{0.20, 0.62, 0.25};
const Rgb kRed{0.80, 0.18, 0.15};
const Rgb kAmber{0.95, 0.68, 0.15};
const Rgb kGrey{0.62, 0.64, 0.68};
const Rgb kWhite{1, 1, 1};

void Box(cairo_t* cr, double x, double y, double w, double h, const Rgb& fill) {
    cairo_rectangle(cr, x, y, w, h);
    FillStroke(cr, fill, kInk);
}

// Forwards to the shared Diamond with a kInk outline 1.5 wide.
void Diamond(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& fill) {
    quillfen::generators::Diamond(cr, cx, cy, rx, ry, fill, kInk, 1.5);
}

// Strokes the shaft, then fills a triangle whose tip is at (x2, y2) and whose back corners lie 5
// back along directions turned ±0.5 rad from the shaft. For a downward arrow (a = π/2) the corners
// fall at about (x2 ∓ 2.40, y2 − 4.39). The colour set by Colour serves both the stroke and the
// fill.
void Arrow(cairo_t* cr, double x1, double y1, double x2, double y2, const Rgb& c = kInk) {
    Colour(cr, c);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
    double a = std::atan2(y2 - y1, x2 - x1);
    Polygon(cr, {{x2, y2},
                 {x2 - 5 * std::cos(a - 0.5), y2 - 5 * std::sin(a - 0.5)},
                 {x2 - 5 * std::cos(a + 0.5), y2 - 5 * std::sin(a + 0.5)}});
    cairo_fill(cr);
}

// Draws cells + 1 lines each way. Line positions are offset by 0.5 so a 1-pixel line covers
// exactly one pixel column. For example, size 24 with 6 cells gives a step of 4 and vertical lines
// at x + 0.5, x + 4.5, up to x + 24.5.
void Grid(cairo_t* cr, double x, double y, double size, int cells, const Rgb& c, bool dashed) {
    Colour(cr, c);
    cairo_set_line_width(cr, 1);
    if (dashed) {
        const double dash[] = {2, 2};
        cairo_set_dash(cr, dash, 2, 0);
    }
    double step = size / cells;
    for (int i = 0; i <= cells; ++i) {
        cairo_move_to(cr, x + i * step + 0.5, y);
        cairo_line_to(cr, x + i * step + 0.5, y + size);
        cairo_move_to(cr, x, y + i * step + 0.5);
        cairo_line_to(cr, x + size, y + i * step + 0.5);
    }
    cairo_stroke(cr);
    // The dash is reset after the stroke, so later drawing on the same context is solid.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void Circle(cairo_t* cr, double cx, double cy, double r, const Rgb& fill) {
    quillfen::generators::Circle(cr, cx, cy, r, fill, kInk, 1.5);
}

// Grey bars 2 wide, 5 apart, standing for lines of text. Every odd bar is 5 shorter, so 2 lines of
// width 24 give bars 24 and 19 long.
void TextLines(cairo_t* cr, double x, double y, int lines, double width) {
    Colour(cr, kGrey);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < lines; ++i) {
        cairo_move_to(cr, x, y + i * 5);
        cairo_line_to(cr, x + width - (i % 2) * 5, y + i * 5);
    }
    cairo_stroke(cr);
}

// One output picture: its file name inside the output folder and the function that draws it on a
// fresh canvas.
struct Picture {
    const char* file;
    std::function<void(cairo_t*)> draw;
};

// main walks this list in order and writes one file per entry.
std::vector<Picture> Pictures() {
    return {
        {"StartFlowcharting.png",
         [](cairo_t* cr) {
             Polygon(cr, {{8, 5}, {27, 16}, {8, 27}});
             FillStroke(cr, kGreen, kInk);
         }},
        {"StopFlowcharting.png", [](cairo_t* cr) { Box(cr, 7, 7, 18, 18, kRed); }},
        {"FlowchartWizard.png",
         [](cairo_t* cr) {
             Box(cr, 9, 2, 14, 7, kPaleBlue);
             Arrow(cr, 16, 9, 16, 13);
             Diamond(cr, 16, 18, 8, 5, kAmber);
             Arrow(cr, 16, 23, 16, 26);
             Box(cr, 9, 26, 14, 5, kPaleBlue);
         }},
        {"CreateGrid.png", [](cairo_t* cr) { Grid(cr, 4, 4, 24, 6, kBlue, false); }},
        {"ToggleGridLines.png",
         [](cairo_t* cr) {
             Grid(cr, 4, 4, 24, 4, kGrey, true);
             Grid(cr, 4, 4, 12, 2, kBlue, false);
         }},
        {"ClearShading.png",
         [](cairo_t* cr) {
             Box(cr, 4, 4, 12, 12, kGrey);
             Box(cr, 16, 16, 12, 12, kGrey);
             // A red diagonal struck across the two grey squares.
             Colour(cr, kRed);
             cairo_set_line_width(cr, 3);
             cairo_move_to(cr, 6, 26);
             cairo_line_to(cr, 26, 6);
             cairo_stroke(cr);
         }},
        {"InsertFlowLine.png",
         [](cairo_t* cr) {
             Box(cr, 3, 4, 11, 8, kPaleBlue);
             Box(cr, 18, 20, 11, 8, kPaleBlue);
             Arrow(cr, 8, 12, 8, 24, kBlue);
             Arrow(cr, 8, 24, 18, 24, kBlue);
         }},
        {"InsertBranch.png",
         [](cairo_t* cr) {
             Diamond(cr, 12, 10, 8, 6, kAmber);
             Arrow(cr, 20, 10, 28, 10, kBlue);
             Arrow(cr, 12, 16, 12, 28, kBlue);
         }},
        {"ShapeSelectionTool.png",
         [](cairo_t* cr) {
             // The rectangle is placed at half-pixel coordinates so the 1-pixel dashed line is
             // crisp. The dash is cleared before the pointer shape, which must be solid.
             const double dash[] = {2, 2};
             cairo_set_dash(cr, dash, 2, 0);
             cairo_rectangle(cr, 3.5, 3.5, 20, 16);
             Colour(cr, kInk);
             cairo_set_line_width(cr, 1);
             cairo_stroke(cr);
             cairo_set_dash(cr, nullptr, 0, 0);
             // The arrow-pointer outline, filled white and edged with a 1-wide ink line.
             Polygon(cr, {{16, 14}, {16, 29}, {20, 25}, {24, 31}, {26, 30}, {22, 24}, {27, 24}});
             FillStroke(cr, kWhite, kInk, 1);
         }},
        {"CreateKey.png",
         [](cairo_t* cr) {
             Box(cr, 3, 3, 26, 26, kWhite);
             Box(cr, 6, 7, 6, 4, kPaleBlue);
             Diamond(cr, 9, 16, 3, 3, kAmber);
             Circle(cr, 9, 24, 2.5, kPaleBlue);
             TextLines(cr, 15, 9, 1, 11);
             TextLines(cr, 15, 16, 1, 11);
             TextLines(cr, 15, 24, 1, 11);
         }},
        {"ExtractText.png",
         [](cairo_t* cr) {
             Box(cr, 3, 3, 14, 10, kPaleBlue);
             Arrow(cr, 10, 14, 10, 19, kBlue);
             TextLines(cr, 4, 22, 2, 24);
         }},
        {"SavePicture.png",
         [](cairo_t* cr) {
             Box(cr, 3, 5, 26, 22, kWhite);
             Polygon(cr, {{5, 25}, {13, 14}, {19, 21}, {22, 17}, {27, 25}});
             // Fill and outline share the same green, so the hill has no visible edge.
             FillStroke(cr, kGreen, kGreen, 1);
             Circle(cr, 22, 10, 2.5, kAmber);
         }},
        {"ApplyStyles.png",
         [](cairo_t* cr) {
             Box(cr, 3, 3, 12, 12, kBlue);
             Box(cr, 17, 3, 12, 12, kAmber);
             Box(cr, 3, 17, 12, 12, kGreen);
             Box(cr, 17, 17, 12, 12, kRed);
         }},
        {"StyleWizard.png",
         [](cairo_t* cr) {
             // Starting a new sub-path keeps the full circle from being joined by a line to any
             // current point.
             cairo_new_sub_path(cr);
             cairo_arc(cr, 16, 16, 13, 0, 2 * M_PI);
             FillStroke(cr, {0.93, 0.86, 0.72}, kInk);
             Circle(cr, 10, 11, 3, kRed);
             Circle(cr, 17, 8, 3, kBlue);
             Circle(cr, 23, 13, 3, kGreen);
             Circle(cr, 20, 22, 3, kAmber);
         }},
        {"QuillfenSettings.png",
         [](cairo_t* cr) {
             Colour(cr, kInk);
             // Eight teeth, 45° apart. Each is a 5 × 6 rectangle reaching from 14 to 8 out from
             // the centre, drawn in a frame translated to the centre and rotated; save and restore
             // undo that frame for every tooth. The grey circle of radius 9 then covers the
             // teeth's inner ends.
             for (int i = 0; i < 8; ++i) {
                 double a = i * M_PI / 4;
                 cairo_save(cr);
                 cairo_translate(cr, 16, 16);
                 cairo_rotate(cr, a);
                 cairo_rectangle(cr, -2.5, -14, 5, 6);
                 cairo_fill(cr);
                 cairo_restore(cr);
             }
             Circle(cr, 16, 16, 9, kGrey);
             Circle(cr, 16, 16, 3.5, kWhite);
         }},
        {"HelpContents.png",
         [](cairo_t* cr) {
             Circle(cr, 16, 16, 13, kBlue);
             Letter(cr, "?", 10.5, 23, 19, kWhite);
         }},
        {"CheckForUpdates.png",
         [](cairo_t* cr) {
             Colour(cr, kGreen);
             cairo_set_line_width(cr, 3);
             // The arc runs from 0.3 to 5.5 rad, which leaves a gap of about 1.08 rad at the upper
             // right. The filled triangle there serves as the arrowhead.
             cairo_arc(cr, 16, 16, 10, 0.3, 5.5);
             cairo_stroke(cr);
             Polygon(cr, {{27, 3}, {28, 13}, {18, 11}});
             cairo_fill(cr);
         }},
        {"AboutQuillfen.png",
         [](cairo_t* cr) {
             Circle(cr, 16, 16, 13, kPaleBlue);
             Letter(cr, "i", 13, 24, 19, kBlue);
         }},
    };
}

}  // namespace

// Needs exactly one argument, the output folder. Each picture gets its own ARGB32 canvas with no
// background colour given, and round line joins are set before it is drawn. The first failed write
// stops the run with 1; files already written are left in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qf_make_ribbon_images OUTPUT_FOLDER\n";
        return 2;
    }
    std::string folder = argv[1];
    for (const auto& picture : Pictures()) {
        Canvas canvas(kSize, kSize, {CAIRO_FORMAT_ARGB32, std::nullopt, true});
        cairo_set_line_join(canvas.Context(), CAIRO_LINE_JOIN_ROUND);
        picture.draw(canvas.Context());
        if (!canvas.Write(folder + "/" + picture.file)) return 1;
    }
    return 0;
}
