#include "platform/standin/pictures/TextPainter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/standin/drawing/FontTextMeasurer.h"
#include "platform/standin/drawing/Utf8.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

struct Glyph {
    unsigned long index = 0;
    double advance = 0;  // font units, unscaled as the measurer reads them
};

struct PaintFace {
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
    double unitsPerEm = 2048;
    std::unordered_map<char32_t, Glyph> glyphs;
};

// The faces drawn with, one per font file and face index. They live as long
// as the process: cairo keeps its font faces (and so their FreeType faces) in
// caches that outlast any one drawing.
class FaceCache {
public:
    static FaceCache& Instance() {
        static FaceCache* cache = new FaceCache;
        return *cache;
    }

    PaintFace& Face(const FontSpec& font) {
        const FontTextMeasurer::ResolvedFont r = FontTextMeasurer::Instance().Resolve(font);
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = faces_[{r.file, r.index}];
        if (!slot) {
            auto f = std::make_unique<PaintFace>();
            if (FT_New_Face(library_, r.file.c_str(), r.index, &f->ft) != 0) {
                throw VbError(vberr::kApplicationDefined, "Font file could not be read: " + r.file);
            }
            f->unitsPerEm = f->ft->units_per_EM > 0 ? f->ft->units_per_EM : 2048;
            f->cairo = cairo_ft_font_face_create_for_ft_face(f->ft, 0);
            slot = std::move(f);
        }
        return *slot;
    }

    // Glyph indices and advances of a line, under the cache's lock (FreeType
    // faces are not safe to share between threads).
    std::vector<Glyph> Glyphs(PaintFace& face, std::string_view line) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Glyph> out;
        for (char32_t cp : DecodeUtf8(line)) {
            auto it = face.glyphs.find(cp);
            if (it == face.glyphs.end()) {
                Glyph g;
                g.index = FT_Get_Char_Index(face.ft, cp);
                FT_Fixed adv = 0;
                FT_Get_Advance(face.ft, static_cast<FT_UInt>(g.index), FT_LOAD_NO_SCALE, &adv);
                g.advance = static_cast<double>(adv);
                it = face.glyphs.emplace(cp, g).first;
            }
            out.push_back(it->second);
        }
        return out;
    }

private:
    FaceCache() {
        if (FT_Init_FreeType(&library_) != 0) throw VbError(vberr::kApplicationDefined, "FreeType could not be initialised");
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<PaintFace>> faces_;
};

}  // namespace

namespace {

// Sets the context's font to the face drawn with and returns the line's
// glyphs at the measurer's advances. Control characters take their advance
// but draw nothing (their missing-glyph box would show).
std::vector<cairo_glyph_t> PlaceGlyphs(cairo_t* cr, std::string_view line, const FontSpec& font, double x, double baseline) {
    FaceCache& cache = FaceCache::Instance();
    PaintFace& face = cache.Face(font);
    const std::u32string chars = DecodeUtf8(line);
    const std::vector<Glyph> glyphs = cache.Glyphs(face, line);
    const double scale = font.size / face.unitsPerEm;
    std::vector<cairo_glyph_t> placed;
    placed.reserve(glyphs.size());
    double pen = x;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const bool control = i < chars.size() && (chars[i] < 0x20 || chars[i] == 0x7F);
        if (!control) placed.push_back(cairo_glyph_t{glyphs[i].index, pen, baseline});
        pen += glyphs[i].advance * scale;
    }
    cairo_set_font_face(cr, face.cairo);
    cairo_set_font_size(cr, font.size);
    // The glyphs are placed by hand; hinting would only bend their shapes
    // towards a pixel grid that differs with the picture's scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return placed;
}

}  // namespace

void TextPainter::DrawLine(cairo_t* cr, std::string_view line, const FontSpec& font, long rgb, double x,
                           double baseline) {
    if (line.empty() || font.size <= 0) return;
    cairo_save(cr);
    const std::vector<cairo_glyph_t> glyphs = PlaceGlyphs(cr, line, font, x, baseline);
    cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_restore(cr);
}

void TextPainter::AddLinePath(cairo_t* cr, std::string_view line, const FontSpec& font, double x, double baseline) {
    if (line.empty() || font.size <= 0) return;
    cairo_save(cr);
    const std::vector<cairo_glyph_t> glyphs = PlaceGlyphs(cr, line, font, x, baseline);
    cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_restore(cr);  // the path is not part of the saved state: it stays
}

double TextPainter::Ascent(const FontSpec& font) {
    const FontTextMeasurer::VerticalMetrics m = FontTextMeasurer::Instance().Vertical(font);
    return (TextMeasurer::Current().LineHeight(font) - (m.ascent + m.descent)) / 2 + m.ascent;
}

}  // namespace quillfen::standin
