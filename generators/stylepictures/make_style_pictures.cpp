// Draws the pictures of the two style pickers from the style tables:
//   qf_make_style_pictures OUTPUT_FOLDER
// The symbol style picker gets its two palettes (7 x 6 samples of 48 x 48
// pixels, 8 pixels apart) and one 48 x 48 preview per style; the flow-line
// style picker its palette (7 x 3 samples) and one 48 x 24 preview per line
// style. Samples use the looks the add-in draws itself where the host has no
// presets, so the pictures match what a shape gets on every version. The
// settings dialog gets one small picture per flow-line type.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "common/CairoPainting.h"
#include "shapes/CFlowLineFormatter.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StylePictures.h"

namespace {

using quillfen::CFlowLineFormatter;
using quillfen::CShapeFormatter;
namespace pictures = quillfen::StylePictures;

constexpr int kSample = 48;
constexpr int kPitch = 56;
constexpr int kMargin = 6;
constexpr double kPointsToPixels = 96.0 / 72.0;
constexpr unsigned kPaletteBack = 0xFAFAFA;
constexpr unsigned kSettingsPanel = 0xF6F5F2;  // the dialogs' panel colour, red first

using quillfen::generators::Rgb;

// Office colours keep red in the low byte.
Rgb FromOffice(long colour) {
    return {(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0};
}

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void ShapePath(cairo_t* cr, double x, double y, double w, double h, bool rounded) {
    if (!rounded) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    const double r = w / 6;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// One symbol sample: a white ground of the given size with a square of the
// style's look and the word "Text" in it.
void DrawSymbolSample(cairo_t* cr, double x, double y, int style, bool rounded, const CShapeFormatter& f) {
    const CShapeFormatter::StyleLook look = f.LookOf(style);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, kSample, kSample);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);

    const double inset = 7;
    const double sx = x + inset, sy = y + inset, side = kSample - 2 * inset;
    if (look.shadow) {
        ShapePath(cr, sx, sy + look.shadowOffsetY * kPointsToPixels, side, side, rounded);
        SetColour(cr, {0, 0, 0}, 1.0 - look.shadowTransparency);
        cairo_fill(cr);
    }
    ShapePath(cr, sx, sy, side, side, rounded);
    if (look.gradient) {
        // A horizontal two-colour gradient: the back colour at the top, the
        // fore colour at the bottom.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, sy, 0, sy + side);
        const Rgb back = FromOffice(look.back), fore = FromOffice(look.fill);
        cairo_pattern_add_color_stop_rgb(p, 0, back.r, back.g, back.b);
        cairo_pattern_add_color_stop_rgb(p, 1, fore.r, fore.g, fore.b);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
    } else {
        SetColour(cr, FromOffice(look.fill));
        cairo_fill_preserve(cr);
    }
    SetColour(cr, FromOffice(look.line));
    cairo_set_line_width(cr, std::max(1.0, std::round(look.lineWeight * kPointsToPixels)));
    cairo_stroke(cr);

    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "Text", &ext);
    SetColour(cr, FromOffice(look.text));
    cairo_move_to(cr, sx + side / 2 - (ext.width / 2 + ext.x_bearing), sy + side / 2 - (ext.height / 2 + ext.y_bearing));
    cairo_show_text(cr, "Text");
    cairo_restore(cr);
}

// One line sample: a white ground with a right-pointing arrow across its
// middle in the line style's weight, colour and shadow. Thin lines get an
// open head, heavier ones a solid head.
void DrawLineSample(cairo_t* cr, double x, double y, double w, double h, int style) {
    const auto look = CFlowLineFormatter::LookOf(style);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);

    const double weight = std::max(1.0, look.weight * kPointsToPixels);
    const double x1 = x + 6, x2 = x + w - 6, my = y + h / 2;
    const bool open = (style - 1) / 7 == 0;
    const double head = 4 + 2 * weight;

    auto arrow = [&](double dx, double dy) {
        cairo_set_line_width(cr, weight);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr, x1 + dx, my + dy);
        cairo_line_to(cr, x2 + dx - (open ? 1 : head * 0.8), my + dy);
        cairo_stroke(cr);
        if (open) {
            cairo_move_to(cr, x2 + dx - head, my + dy - head * 0.6);
            cairo_line_to(cr, x2 + dx, my + dy);
            cairo_line_to(cr, x2 + dx - head, my + dy + head * 0.6);
            cairo_stroke(cr);
        } else {
            cairo_move_to(cr, x2 + dx - head, my + dy - head * 0.55);
            cairo_line_to(cr, x2 + dx, my + dy);
            cairo_line_to(cr, x2 + dx - head, my + dy + head * 0.55);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    };
    if (look.shadowVisible) {
        SetColour(cr, FromOffice(look.shadowColor), 1.0 - look.shadowTransparency);
        arrow(look.shadowOffsetX * kPointsToPixels, look.shadowOffsetY * kPointsToPixels);
    }
    SetColour(cr, FromOffice(look.lineColor));
    arrow(0, 0);
    cairo_restore(cr);
}

// A flow line of a type (1 straight, 2 elbow, 3 curved) rising from the
// bottom left to an arrowhead at the top right, on the settings panel's colour.
void DrawFlowLineType(cairo_t* cr, int type) {
    const double n = pictures::kFlowLineTypeSize;
    const double x1 = 2.5, y1 = n - 3.5, x2 = n - 2.5, y2 = 4.5;
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x1, y1);
    double ux = 1, uy = 0;  // the direction the line arrives in
    switch (type) {
        case 1: {
            cairo_line_to(cr, x2, y2);
            const double len = std::hypot(x2 - x1, y2 - y1);
            ux = (x2 - x1) / len;
            uy = (y2 - y1) / len;
            break;
        }
        case 2:
            cairo_line_to(cr, n / 2, y1);
            cairo_line_to(cr, n / 2, y2);
            cairo_line_to(cr, x2, y2);
            break;
        default:
            cairo_curve_to(cr, n / 2 + 2, y1, n / 2 - 2, y2, x2, y2);
            break;
    }
    cairo_stroke(cr);
    const double head = 4, half = 2.5;
    cairo_move_to(cr, x2 + ux, y2 + uy);
    cairo_line_to(cr, x2 - head * ux - half * uy, y2 - head * uy + half * ux);
    cairo_line_to(cr, x2 - head * ux + half * uy, y2 - head * uy - half * ux);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// One picture on a background given as 0xRRGGBB; its path is listed once written.
template <class Draw>
bool Picture(const std::filesystem::path& path, int width, int height, unsigned background, Draw draw) {
    const Rgb ground{((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                     (background & 0xFF) / 255.0};
    quillfen::generators::Canvas canvas(width, height, {CAIRO_FORMAT_RGB24, ground, true});
    draw(canvas.Context());
    if (!canvas.Write(path.string())) return false;
    std::cout << path.string() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::filesystem::path> folder = quillfen::generators::OutputFolder(argc, argv, "qf_make_style_pictures");
    if (!folder) return 2;
    const std::filesystem::path& out = *folder;
    const CShapeFormatter formatter;
    bool ok = true;

    for (int tab = 0; tab < 2; ++tab) {
        ok &= Picture(out / pictures::SymbolPaletteFile(tab), pictures::kSymbolPaletteWidth,
                      pictures::kSymbolPaletteHeight, kPaletteBack, [&](cairo_t* cr) {
                          for (int r = 0; r < 6; ++r)
                              for (int c = 0; c < 7; ++c)
                                  DrawSymbolSample(cr, kMargin + kPitch * c, kMargin + kPitch * r,
                                                   tab * 42 + r * 7 + c + 1, tab == 0, formatter);
                      });
    }
    for (int s = 1; s <= 84; ++s) {
        ok &= Picture(out / pictures::SymbolPreviewFile(s), kSample, kSample, 0xFFFFFF,
                      [&](cairo_t* cr) { DrawSymbolSample(cr, 0, 0, s, s <= 42, formatter); });
    }
    ok &= Picture(out / pictures::LinePaletteFile(), pictures::kLinePaletteWidth, pictures::kLinePaletteHeight,
                  kPaletteBack, [&](cairo_t* cr) {
                      for (int r = 0; r < 3; ++r)
                          for (int c = 0; c < 7; ++c)
                              DrawLineSample(cr, kMargin + kPitch * c, kMargin + kPitch * r, kSample, kSample,
                                             r * 7 + c + 1);
                  });
    for (int s = 1; s <= 21; ++s) {
        ok &= Picture(out / pictures::LinePreviewFile(s), kSample, kSample / 2, 0xFFFFFF,
                      [&](cairo_t* cr) { DrawLineSample(cr, 0, 0, kSample, kSample / 2.0, s); });
    }
    for (int type = 1; type <= 3; ++type) {
        ok &= Picture(out / pictures::FlowLineTypeFile(type), pictures::kFlowLineTypeSize,
                      pictures::kFlowLineTypeSize, kSettingsPanel, [&](cairo_t* cr) { DrawFlowLineType(cr, type); });
    }
    return ok ? 0 : 1;
}
