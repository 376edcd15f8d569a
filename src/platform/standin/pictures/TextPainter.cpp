#include "platform/standin/pictures/TextPainter.h"

#include <string>

namespace quillfen::standin {

namespace {

void SelectFont(cairo_t* cr, const FontSpec& font) {
    cairo_select_font_face(cr, font.name.c_str(), font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
}

}  // namespace

void TextPainter::DrawLine(cairo_t* cr, std::string_view line, const FontSpec& font, long rgb, double x,
                           double baseline) {
    cairo_save(cr);
    SelectFont(cr, font);
    cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
    cairo_move_to(cr, x, baseline);
    const std::string text(line);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

double TextPainter::Ascent(const FontSpec& font) { return font.size * 0.8; }

}  // namespace quillfen::standin
