#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// Measures text with the fonts installed on the machine, through fontconfig
// and FreeType. The host's fonts resolve to Debian's metric-compatible faces
// (Arial, Times New Roman, Courier New to Liberation; Calibri to Carlito;
// Tahoma to the face fonts-wine installs outside fontconfig's folders); a
// name with no face of its own is measured, and drawn, in the face
// fontconfig matches for it (Georgia in a serif, an unknown name in the
// default sans-serif face). A character the face lacks (Japanese in
// Tahoma) is measured, and drawn, in the first installed face fontconfig
// ranks for the font that has it, as the host falls back to a font that
// has the script.
class FontTextMeasurer : public TextMeasurer {
public:
    // The host selects a face by a name of at most 31 characters; a longer
    // name names no face and measures as an unknown one does.
    static constexpr size_t kMaxFaceNameLength = 31;

    // The face a font resolves to: a file and its face index, and the family
    // name the file declares.
    struct ResolvedFont {
        std::string file;
        int index = 0;
        std::string family;
    };

    // How far a face with no italic design is slanted where an italic font
    // is drawn in it (Tahoma has regular and bold only): the glyph's outline
    // sheared by this much of its height above the baseline, as fontconfig's
    // rule for an artificial oblique has it and as the host slants such a
    // face. A shear leaves the baseline, and so each advance, as it was: the
    // line measures as wide as upright.
    static constexpr double kObliqueSlant = 0.2;

    // One character of a line as it is measured and drawn: the face that has
    // it, its glyph there, its advance in points, and the slant it is drawn
    // with (kObliqueSlant for an italic font in a face with no italic
    // design, else 0).
    struct PlacedChar {
        const ResolvedFont* face = nullptr;
        unsigned glyph = 0;
        double advance = 0;
        bool control = false;  // takes its advance but shows nothing
        double slant = 0;
    };

    FontTextMeasurer();
    ~FontTextMeasurer() override;
    FontTextMeasurer(const FontTextMeasurer&) = delete;
    FontTextMeasurer& operator=(const FontTextMeasurer&) = delete;

    static const FontTextMeasurer& Instance();

    double TextWidth(std::string_view line, const FontSpec& font) const override;
    // A line is as high as the face's Windows ascent plus descent, as the
    // host lays it out (the typographic height where a face has no such
    // metrics).
    double LineHeight(const FontSpec& font) const override;

    // Where a line's baseline lies: the ascent above it and the descent
    // below it, in points, by the same metrics as LineHeight.
    struct VerticalMetrics {
        double ascent = 0;
        double descent = 0;
    };
    VerticalMetrics Vertical(const FontSpec& font) const;

    // Also for a renderer that draws with the same faces.
    ResolvedFont Resolve(const FontSpec& font) const;
    // The line's characters with the faces, glyphs and advances they are
    // measured with: a renderer that draws them so draws the measured width.
    // The faces live as long as the measurer.
    std::vector<PlacedChar> Layout(std::string_view line, const FontSpec& font) const;

private:
    struct Face;
    struct Font;
    struct CharInfo {
        Face* face = nullptr;
        unsigned glyph = 0;
        double advanceUnits = 0;  // the face's own, unscaled
    };
    // The font a spec names, resolved once per name and style.
    Font& FontFor(const FontSpec& font) const;
    Face& OpenFace(const ResolvedFont& r) const;
    ResolvedFont Match(const std::string& family, bool bold, bool italic) const;
    const CharInfo& Char(Font& font, char32_t cp) const;
    Face* Fallback(Font& font, char32_t cp) const;

    mutable std::mutex mutex_;
    void* config_ = nullptr;   // FcConfig*
    void* library_ = nullptr;  // FT_Library
    // By the name exactly as given (and the style); a name past the bound is
    // kept under one key of its own.
    mutable std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;
    mutable std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

}  // namespace quillfen::standin
