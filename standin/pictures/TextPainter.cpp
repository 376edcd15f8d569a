#include "standin/pictures/TextPainter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/VbError.h"
#include "standin/drawing/FontTextMeasurer.h"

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

    // `slanted`: for drawing the face sheared. Its outlines only then: a
    // face's own bitmaps are drawn as they are, upright, whatever the
    // font's matrix says.
    cairo_font_face_t* Face(const FontTextMeasurer::ResolvedFont& r, bool slanted) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = faces_[{r.file, r.index, slanted}];
        if (slot == nullptr) {
            FT_Face ft = nullptr;
            if (FT_New_Face(library_, r.file.c_str(), r.index, &ft) != 0) {
                throw VbError(vberr::kApplicationDefined, "Font file could not be read: " + r.file);
            }
            slot = cairo_ft_font_face_create_for_ft_face(ft, slanted ? FT_LOAD_NO_BITMAP : 0);
        }
        return slot;
    }

private:
    FaceCache() {
        if (FT_Init_FreeType(&library_) != 0) throw VbError(vberr::kApplicationDefined, "FreeType could not be initialised");
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<std::tuple<std::string, int, bool>, cairo_font_face_t*> faces_;
};

// The font matrix of a face drawn at `size` points, its outlines sheared
// by `slant` of their height above the baseline (user space runs down, so
// the top goes right).
cairo_matrix_t FontMatrix(double size, double slant) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, size, 0, -slant * size, size, 0, 0);
    return m;
}

// The glyphs are placed by hand at the measurer's advances; hinting would
// only bend their outlines towards a grid that differs with the picture's
// scale. A face's own bitmaps for a small size (Tahoma has them from 8 to
// 16 pixels) are drawn where they exist, as the host shows them.
cairo_font_options_t* GlyphOptions() {
    static cairo_font_options_t* const options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    return options;
}

// A glyph's ink as drawn with its origin on a whole device pixel: the
// columns [first, last) from the origin that are more than half inked (a
// lighter column of an antialiased edge reads as background). Each glyph
// is drawn once per face, size and scale into a scratch mask.
class InkCache {
public:
    static InkCache& Instance() {
        static InkCache* cache = new InkCache;
        return *cache;
    }

    struct Ink {
        bool any = false;  // some column is more than half inked
        int first = 0;
        int last = 0;
        double designLeft = 0;   // the outline's ends, in device pixels
        double designRight = 0;  // from the origin, unhinted
    };

    Ink Of(cairo_scaled_font_t* font, cairo_font_face_t* face, double size, double slant, unsigned glyph, double xScale,
           double yScale) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto [it, added] = inks_.try_emplace(Key{face, glyph, size, slant, xScale, yScale});
        if (added) it->second = Draw(font, glyph, xScale, yScale);
        return it->second;
    }

private:
    static Ink Draw(cairo_scaled_font_t* font, unsigned glyph, double xScale, double yScale) {
        cairo_glyph_t g{glyph, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(font, &g, 1, &e);
        Ink ink;
        if (e.width <= 0 || e.height <= 0) return ink;
        ink.designLeft = e.x_bearing * xScale;
        ink.designRight = (e.x_bearing + e.width) * xScale;
        // A face's bitmap may reach a pixel or two past its outline.
        constexpr int kPad = 4;
        const int x0 = static_cast<int>(std::floor(ink.designLeft)) - kPad;
        const int y0 = static_cast<int>(std::floor(e.y_bearing * yScale)) - kPad;
        const int w = static_cast<int>(std::ceil(e.width * xScale)) + 2 * kPad + 1;
        const int h = static_cast<int>(std::ceil(e.height * yScale)) + 2 * kPad + 1;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* cr = cairo_create(mask);
        cairo_translate(cr, -x0, -y0);
        cairo_scale(cr, xScale, yScale);
        cairo_set_scaled_font(cr, font);
        cairo_show_glyphs(cr, &g, 1);
        cairo_destroy(cr);
        cairo_surface_flush(mask);
        const unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        if (data != nullptr) {
            for (int px = 0; px < w; ++px) {
                bool inked = false;
                for (int py = 0; py < h && !inked; ++py) inked = data[static_cast<size_t>(py) * static_cast<size_t>(stride) + static_cast<size_t>(px)] > 127;
                if (!inked) continue;
                if (!ink.any) ink.first = px + x0;
                ink.any = true;
                ink.last = px + x0 + 1;
            }
        }
        cairo_surface_destroy(mask);
        return ink;
    }

    using Key = std::tuple<cairo_font_face_t*, unsigned, double, double, double, double>;
    std::mutex mutex_;
    std::map<Key, Ink> inks_;
};

// Whole pixels as near the exact places as keeps the bounds: the least
// squares under at[i] - at[i-1] >= apart[i] (apart[0] is not used), with
// the place `pinned` (if any) kept as it is, found by pooling adjacent
// violators of order on exact[i] less the bounds summed; whole bounds and
// rounding keep that order, and so the bounds.
std::vector<double> OnWholePixels(const std::vector<double>& exact, const std::vector<double>& apart,
                                  std::optional<size_t> pinned) {
    struct Block {
        double sum;
        double count;
        size_t first;
        std::optional<double> pin;  // the pinned place's value, which the block takes
        double Mean() const { return pin ? *pin : sum / count; }
    };
    std::vector<double> shift(exact.size(), 0);
    std::vector<Block> blocks;
    for (size_t i = 0; i < exact.size(); ++i) {
        if (i > 0) shift[i] = shift[i - 1] + apart[i];
        const double value = exact[i] - shift[i];
        blocks.push_back({value, 1, i, pinned == i ? std::optional<double>(value) : std::nullopt});
        while (blocks.size() > 1 && blocks[blocks.size() - 2].Mean() > blocks.back().Mean()) {
            Block& into = blocks[blocks.size() - 2];
            into.sum += blocks.back().sum;
            into.count += blocks.back().count;
            if (blocks.back().pin) into.pin = blocks.back().pin;
            blocks.pop_back();
        }
    }
    std::vector<double> out(exact.size());
    for (size_t b = 0; b < blocks.size(); ++b) {
        const size_t end = b + 1 < blocks.size() ? blocks[b + 1].first : exact.size();
        const double at = std::floor(blocks[b].Mean() + 0.5);
        for (size_t i = blocks[b].first; i < end; ++i) out[i] = at + shift[i];
    }
    return out;
}

// Glyphs drawn in one face at one slant, placed.
struct Run {
    cairo_font_face_t* face = nullptr;
    double slant = 0;
    std::vector<cairo_glyph_t> glyphs;
};

struct Glyph {
    cairo_font_face_t* face;
    double slant;
    unsigned index;
    double x;  // the origin, in user space
};

// Text whose em is larger than this many device pixels (36 points at 100 %)
// is drawn where it was measured: its letters are pixels apart already.
constexpr double kLargestSnappedEm = 48;

// Where the context only scales and moves (as a picture's does), small text
// goes on the pixel grid as the host draws it: the baseline and each
// glyph's origin on whole device pixels, and two letters the design holds
// apart keep a column of background between them (at 8 points a "c" close
// to an "l" reads as a "d"). No two glyphs come closer than their places
// rounded. The glyphs stay as near their measured places as that allows,
// the anchored one at its own, so the line keeps its measured width give
// or take a pixel or two.
void SnapToPixels(cairo_t* cr, std::vector<Glyph>& glyphs, double& baseline, double size, TextPainter::Anchor anchor) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return;
    if (size * std::max(m.xx, m.yy) > kLargestSnappedEm) return;
    const auto toDevice = [&m](double x) { return m.xx * x + m.x0; };
    const auto toUser = [&m](double x) { return (x - m.x0) / m.xx; };
    baseline = (std::floor(m.yy * baseline + m.y0 + 0.5) - m.y0) / m.yy;
    cairo_matrix_t scale = m;
    scale.x0 = scale.y0 = 0;
    std::map<std::pair<cairo_font_face_t*, double>, cairo_scaled_font_t*> fonts;
    // The glyphs with ink, in order; a glyph with none (a blank, or one too
    // faint to fill half a pixel) goes to its nearest pixel alone.
    std::vector<size_t> inked;
    std::vector<double> exact, apart;
    double lastInk = 0, lastDesign = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        cairo_scaled_font_t*& font = fonts[{glyphs[i].face, glyphs[i].slant}];
        if (font == nullptr) {
            const cairo_matrix_t em = FontMatrix(size, glyphs[i].slant);
            font = cairo_scaled_font_create(glyphs[i].face, &em, &scale, GlyphOptions());
        }
        const InkCache::Ink ink =
            InkCache::Instance().Of(font, glyphs[i].face, size, glyphs[i].slant, glyphs[i].index, m.xx, m.yy);
        const double at = toDevice(glyphs[i].x);
        if (!ink.any) {
            glyphs[i].x = toUser(std::floor(at + 0.5));
            continue;
        }
        if (exact.empty()) {
            apart.push_back(0);
        } else {
            const double closest = std::floor(at - exact.back() + 0.5);
            const bool heldApart = at + ink.designLeft > lastDesign;
            apart.push_back(heldApart ? std::max(closest, lastInk - ink.first + 1) : closest);
        }
        exact.push_back(at);
        inked.push_back(i);
        lastInk = ink.last;
        lastDesign = at + ink.designRight;
    }
    for (auto& [face, font] : fonts) cairo_scaled_font_destroy(font);
    std::optional<size_t> pinned;
    if (!exact.empty() && anchor != TextPainter::Anchor::kMiddle)
        pinned = anchor == TextPainter::Anchor::kStart ? 0 : exact.size() - 1;
    const std::vector<double> placed = OnWholePixels(exact, apart, pinned);
    for (size_t k = 0; k < inked.size(); ++k) glyphs[inked[k]].x = toUser(placed[k]);
}

// The line's glyphs, in runs of one face and slant each, as the font
// measurer lays the line out: each character in the face it is measured
// with (the font's, or a face that has the character where the font lacks
// it), slanted where an italic font is drawn in an upright face, at that
// face's unhinted advance, then on the pixel grid where there is one.
// Control characters take their advance but draw nothing (their
// missing-glyph box would show).
std::vector<Run> PlaceGlyphs(cairo_t* cr, std::string_view line, const FontSpec& font, double x, double baseline,
                             TextPainter::Anchor anchor) {
    FaceCache& cache = FaceCache::Instance();
    std::vector<Glyph> glyphs;
    double pen = x;
    for (const FontTextMeasurer::PlacedChar& c : FontTextMeasurer::Instance().Layout(line, font)) {
        if (!c.control) glyphs.push_back({cache.Face(*c.face, c.slant != 0), c.slant, c.glyph, pen});
        pen += c.advance;
    }
    SnapToPixels(cr, glyphs, baseline, font.size, anchor);
    std::vector<Run> runs;
    for (const Glyph& g : glyphs) {
        if (runs.empty() || runs.back().face != g.face || runs.back().slant != g.slant) runs.push_back(Run{g.face, g.slant, {}});
        runs.back().glyphs.push_back(cairo_glyph_t{g.index, g.x, baseline});
    }
    return runs;
}

// Sets the context's font to a run's face and slant.
void UseFace(cairo_t* cr, const Run& run, double size) {
    cairo_set_font_face(cr, run.face);
    const cairo_matrix_t m = FontMatrix(size, run.slant);
    cairo_set_font_matrix(cr, &m);
    cairo_set_font_options(cr, GlyphOptions());
}

}  // namespace

void TextPainter::DrawLine(cairo_t* cr, std::string_view line, const FontSpec& font, long rgb, double x,
                           double baseline, Anchor anchor) {
    if (line.empty() || font.size <= 0) return;
    cairo_save(cr);
    cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
    for (const Run& run : PlaceGlyphs(cr, line, font, x, baseline, anchor)) {
        UseFace(cr, run, font.size);
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_restore(cr);
}

void TextPainter::AddLinePath(cairo_t* cr, std::string_view line, const FontSpec& font, double x, double baseline,
                              Anchor anchor) {
    if (line.empty() || font.size <= 0) return;
    cairo_save(cr);
    for (const Run& run : PlaceGlyphs(cr, line, font, x, baseline, anchor)) {
        UseFace(cr, run, font.size);
        cairo_glyph_path(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_restore(cr);  // the path is not part of the saved state: it stays
}

double TextPainter::Ascent(const FontSpec& font) {
    const FontTextMeasurer::VerticalMetrics m = FontTextMeasurer::Instance().Vertical(font);
    return (TextMeasurer::Current().LineHeight(font) - (m.ascent + m.descent)) / 2 + m.ascent;
}

}  // namespace quillfen::standin
