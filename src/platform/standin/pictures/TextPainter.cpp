#include "platform/standin/pictures/TextPainter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/standin/drawing/FontTextMeasurer.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

// The cairo faces drawn with, one per font file and face index. They live
// as long as the process: cairo keeps its font faces (and so their FreeType
// faces) in caches that outlast any one drawing.
class FaceCache {
public:
    static FaceCache& Instance() {
        static FaceCache* cache = new FaceCache;
        return *cache;
    }

    cairo_font_face_t* Face(const FontTextMeasurer::ResolvedFont& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = faces_[{r.file, r.index}];
        if (slot == nullptr) {
            FT_Face ft = nullptr;
            if (FT_New_Face(library_, r.file.c_str(), r.index, &ft) != 0) {
                throw VbError(vberr::kApplicationDefined, "Font file could not be read: " + r.file);
            }
            slot = cairo_ft_font_face_create_for_ft_face(ft, 0);
        }
        return slot;
    }

private:
    FaceCache() {
        if (FT_Init_FreeType(&library_) != 0) throw VbError(vberr::kApplicationDefined, "FreeType could not be initialised");
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int>, cairo_font_face_t*> faces_;
};

// Glyphs drawn in one face, placed.
struct Run {
    cairo_font_face_t* face = nullptr;
    std::vector<cairo_glyph_t> glyphs;
};

// The line's glyphs, in runs of one face each, as the font measurer lays
// the line out: each character in the face it is measured with (the font's,
// or a face that has the character where the font lacks it), at that
// face's unhinted advance. Control characters take their advance but draw
// nothing (their missing-glyph box would show).
std::vector<Run> PlaceGlyphs(std::string_view line, const FontSpec& font, double x, double baseline) {
    FaceCache& cache = FaceCache::Instance();
    std::vector<Run> runs;
    const FontTextMeasurer::ResolvedFont* last = nullptr;
    double pen = x;
    for (const FontTextMeasurer::PlacedChar& c : FontTextMeasurer::Instance().Layout(line, font)) {
        if (!c.control) {
            if (runs.empty() || c.face != last) {
                runs.push_back(Run{cache.Face(*c.face), {}});
                last = c.face;
            }
            runs.back().glyphs.push_back(cairo_glyph_t{c.glyph, pen, baseline});
        }
        pen += c.advance;
    }
    return runs;
}

// Sets the context's font to a run's face.
void UseFace(cairo_t* cr, cairo_font_face_t* face, double size) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    // The glyphs are placed by hand; hinting would only bend their shapes
    // towards a pixel grid that differs with the picture's scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

void TextPainter::DrawLine(cairo_t* cr, std::string_view line, const FontSpec& font, long rgb, double x,
                           double baseline) {
    if (line.empty() || font.size <= 0) return;
    cairo_save(cr);
    cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
    for (const Run& run : PlaceGlyphs(line, font, x, baseline)) {
        UseFace(cr, run.face, font.size);
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_restore(cr);
}

void TextPainter::AddLinePath(cairo_t* cr, std::string_view line, const FontSpec& font, double x, double baseline) {
    if (line.empty() || font.size <= 0) return;
    cairo_save(cr);
    for (const Run& run : PlaceGlyphs(line, font, x, baseline)) {
        UseFace(cr, run.face, font.size);
        cairo_glyph_path(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_restore(cr);  // the path is not part of the saved state: it stays
}

double TextPainter::Ascent(const FontSpec& font) {
    const FontTextMeasurer::VerticalMetrics m = FontTextMeasurer::Instance().Vertical(font);
    return (TextMeasurer::Current().LineHeight(font) - (m.ascent + m.descent)) / 2 + m.ascent;
}

}  // namespace quillfen::standin
