// Draws the command bar's button faces, 16 x 16 pixels at 24 bits on the
// transparent colour magenta, and for each face its mask under the face id
// + 100 (black where the face shows, magenta where the button shows
// through):
//   qf_make_button_faces OUTPUT_FOLDER
// Files are FaceNNN.png by id. Edges are drawn without anti-aliasing, so no
// pixel is a blend of a colour and the transparent magenta.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "common/CairoPainting.h"

namespace {

using quillfen::generators::Canvas;
using quillfen::generators::Colour;
using quillfen::generators::Letter;
using quillfen::generators::Polygon;
using quillfen::generators::Rgb;

constexpr int kSize = 16;
constexpr long kMaskOffset = 100;

const Rgb kMagenta{1, 0, 1};
const Rgb kInk{0.15, 0.15, 0.2};
const Rgb kBlue{0.1, 0.3, 0.8};
const Rgb kLightBlue{0.6, 0.8, 1.0};
const Rgb kGreen{0.1, 0.6, 0.15};
const Rgb kRed{0.85, 0.1, 0.1};
const Rgb kGold{0.9, 0.7, 0.1};
const Rgb kOrange{0.9, 0.55, 0.15};
const Rgb kGrey{0.55, 0.55, 0.55};
const Rgb kWhite{1, 1, 1};
const Rgb kBrown{0.55, 0.35, 0.15};

void Fill(cairo_t* cr, const Rgb& fill, const Rgb& line) { quillfen::generators::FillStroke(cr, fill, line, 1); }

void Box(cairo_t* cr, double x, double y, double w, double h, const Rgb& fill, const Rgb& line = kInk) {
    cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
    Fill(cr, fill, line);
}

void Diamond(cairo_t* cr, double cx, double cy, double r, const Rgb& fill) {
    quillfen::generators::Diamond(cr, cx, cy, r, r, fill, kInk, 1);
}

void Circle(cairo_t* cr, double cx, double cy, double r, const Rgb& fill, const Rgb& line = kInk) {
    quillfen::generators::Circle(cr, cx, cy, r, fill, line, 1);
}

void Line(cairo_t* cr, double x1, double y1, double x2, double y2, const Rgb& c, double width = 1) {
    Colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void Grid(cairo_t* cr, double x, double y, double size, int cells, const Rgb& c) {
    for (int i = 0; i <= cells; ++i) {
        double at = x + i * size / cells + 0.5;
        Line(cr, at, y, at, y + size, c);
        at = y + i * size / cells + 0.5;
        Line(cr, x, at, x + size, at, c);
    }
}

void Star(cairo_t* cr, double cx, double cy, double r, const Rgb& c) {
    Colour(cr, c);
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5;
        double rr = i % 2 ? r / 2.5 : r;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

struct Face {
    long id;
    std::function<void(cairo_t*)> draw;
};

std::vector<Face> Faces() {
    return {
        {101,  // a hammer crossed with a wrench
         [](cairo_t* cr) {
             Line(cr, 3, 13, 12, 4, kGrey, 2);
             Circle(cr, 12.5, 3.5, 2.5, kGrey, kGrey);
             Line(cr, 3, 3, 12, 12, kBrown, 2);
             Box(cr, 1, 1, 6, 3, kInk);
         }},
        {102,  // a red diamond joined by blue lines to two green squares
         [](cairo_t* cr) {
             Line(cr, 8, 5, 3, 11, kBlue);
             Line(cr, 8, 5, 13, 11, kBlue);
             Diamond(cr, 8, 4.5, 3.5, kRed);
             Box(cr, 0, 10, 5, 5, kGreen);
             Box(cr, 10, 10, 5, 5, kGreen);
         }},
        {103,  // a large red ball in front of a small white diamond and square
         [](cairo_t* cr) {
             Box(cr, 9, 1, 5, 5, kWhite);
             Diamond(cr, 4, 4, 3, kWhite);
             Circle(cr, 9, 10, 5.5, kRed);
         }},
        {105,  // a gold key
         [](cairo_t* cr) {
             Circle(cr, 4.5, 8, 3.5, kGold);
             Line(cr, 8, 8, 15, 8, kGold, 2);
             Line(cr, 13, 8, 13, 12, kGold, 2);
             Line(cr, 10.5, 8, 10.5, 11, kGold, 2);
         }},
        {106,  // a blue rectangle, a green circle and a red diamond
         [](cairo_t* cr) {
             Box(cr, 0, 1, 7, 5, kBlue);
             Circle(cr, 12, 4, 3, kGreen);
             Diamond(cr, 7, 11.5, 4, kRed);
         }},
        {107,  // a blue card with a white question mark
         [](cairo_t* cr) {
             Box(cr, 1, 0, 13, 15, kBlue);
             Letter(cr, "?", 4, 13, 13, kWhite);
         }},
        {109,  // a magic wand with stars
         [](cairo_t* cr) {
             Line(cr, 2, 14, 10, 6, kInk, 2);
             Star(cr, 11.5, 4.5, 3.5, kGold);
             Star(cr, 4, 4, 2, kGold);
             Star(cr, 13, 12, 2, kGold);
         }},
        {110,  // an orange cardboard box
         [](cairo_t* cr) {
             Box(cr, 1, 5, 13, 9, kOrange, kBrown);
             Box(cr, 1, 3, 13, 3, kOrange, kBrown);
             Line(cr, 7.5, 3, 7.5, 14, kBrown);
         }},
        {112,  // a light-blue speech bubble with a dark-blue letter i
         [](cairo_t* cr) {
             Polygon(cr, {{3, 15}, {5, 11}, {8, 11}});
             Fill(cr, kLightBlue, kBlue);
             Circle(cr, 8, 6.5, 6, kLightBlue, kBlue);
             Letter(cr, "i", 6, 11, 10, kBlue);
         }},
        {113,  // a blue grid crossed by a yellow lightning bolt
         [](cairo_t* cr) {
             Grid(cr, 0, 0, 15, 3, kBlue);
             Polygon(cr, {{10, 0}, {4, 8}, {8, 8}, {5, 15}, {12, 6}, {8, 6}});
             Colour(cr, kGold);
             cairo_fill(cr);
         }},
        {114,  // a grid drawn half in light blue, half in grey
         [](cairo_t* cr) {
             Grid(cr, 0, 0, 15, 3, kGrey);
             Grid(cr, 0, 0, 10, 2, kLightBlue);
         }},
        {115,  // a page with a red diamond and a green arrow to a text box with a T
         [](cairo_t* cr) {
             Box(cr, 0, 0, 8, 11, kWhite);
             Diamond(cr, 4.5, 5.5, 2.5, kRed);
             Line(cr, 7, 11, 10, 11, kGreen, 2);
             Box(cr, 9, 7, 6, 8, kWhite);
             Letter(cr, "T", 10, 14, 7, kInk);
         }},
        {116,  // a dashed frame around three boxes, a red cross-hair at its corner
         [](cairo_t* cr) {
             const double dash[] = {1, 1};
             cairo_set_dash(cr, dash, 2, 0);
             cairo_rectangle(cr, 0.5, 0.5, 12, 12);
             Colour(cr, kInk);
             cairo_set_line_width(cr, 1);
             cairo_stroke(cr);
             cairo_set_dash(cr, nullptr, 0, 0);
             Box(cr, 5, 2, 3, 2, kBlue);
             Box(cr, 2, 8, 3, 2, kBlue);
             Box(cr, 8, 8, 3, 2, kBlue);
             Line(cr, 13, 10, 13, 16, kRed);
             Line(cr, 10, 13.5, 16, 13.5, kRed);
         }},
        {117,  // three overlapping squares, blue, green and red
         [](cairo_t* cr) {
             Box(cr, 0, 0, 8, 8, kBlue);
             Box(cr, 4, 4, 8, 8, kGreen);
             Box(cr, 7, 7, 8, 8, kRed);
         }},
        {118,  // a landscape picture, blue sky over a green field
         [](cairo_t* cr) {
             Box(cr, 0, 2, 15, 7, kLightBlue);
             Box(cr, 0, 9, 15, 5, kGreen);
         }},
        {119,  // two boxes joined by an elbow line
         [](cairo_t* cr) {
             Box(cr, 0, 0, 6, 4, kLightBlue);
             Box(cr, 9, 11, 6, 4, kLightBlue);
             Line(cr, 3.5, 5, 3.5, 13.5, kInk);
             Line(cr, 3, 13.5, 9, 13.5, kInk);
         }},
        {120,  // a box branching to two boxes, with a green plus sign
         [](cairo_t* cr) {
             Box(cr, 4, 0, 6, 4, kLightBlue);
             Line(cr, 7.5, 5, 7.5, 8, kInk);
             Line(cr, 2.5, 8.5, 12.5, 8.5, kInk);
             Box(cr, 0, 10, 5, 4, kLightBlue);
             Box(cr, 9, 10, 5, 4, kLightBlue);
             Line(cr, 13, 0, 13, 6, kGreen, 2);
             Line(cr, 10, 3, 16, 3, kGreen, 2);
         }},
        {121,  // an eraser
         [](cairo_t* cr) {
             Polygon(cr, {{1, 11}, {8, 4}, {14, 8}, {7, 15}});
             Fill(cr, kRed, kInk);
             Line(cr, 4, 8, 10, 12, kWhite);
         }},
        {122,  // a paintbrush
         [](cairo_t* cr) {
             Line(cr, 14, 1, 7, 8, kBrown, 2);
             Line(cr, 7, 8, 5, 10, kGrey, 3);
             Polygon(cr, {{5, 9}, {1, 15}, {6, 11}});
             Colour(cr, kBlue);
             cairo_fill(cr);
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qf_make_button_faces OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    for (const Face& face : Faces()) {
        Canvas picture(kSize, kSize, {CAIRO_FORMAT_RGB24, kMagenta, false});
        face.draw(picture.Context());
        cairo_surface_t* surface = picture.Finish();

        // The mask: black where the face shows, magenta elsewhere.
        Canvas maskCanvas(kSize, kSize, {});
        cairo_surface_t* mask = maskCanvas.Finish();
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* from = cairo_image_surface_get_data(surface);
        unsigned char* to = cairo_image_surface_get_data(mask);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint32_t pixel = *reinterpret_cast<const uint32_t*>(from + y * stride + x * 4) & 0xFFFFFF;
                *reinterpret_cast<uint32_t*>(to + y * stride + x * 4) = pixel == 0xFF00FF ? 0xFF00FF : 0;
            }
        cairo_surface_mark_dirty(mask);

        if (!picture.Write(folder + "/Face" + std::to_string(face.id) + ".png") ||
            !maskCanvas.Write(folder + "/Face" + std::to_string(face.id + kMaskOffset) + ".png"))
            return 1;
    }
    return 0;
}
