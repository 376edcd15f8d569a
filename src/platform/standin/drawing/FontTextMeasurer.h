#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// Measures text with the fonts installed on the machine, through fontconfig
// and FreeType. The host's fonts resolve to Debian's metric-compatible faces
// (Arial, Times New Roman, Courier New to Liberation; Calibri to Carlito;
// Tahoma to the face fonts-wine installs outside fontconfig's folders); any
// name with no face of its own falls back to DejaVu Sans.
class FontTextMeasurer : public TextMeasurer {
public:
    // The face a font resolves to: a file and its face index, and the family
    // name the file declares.
    struct ResolvedFont {
        std::string file;
        int index = 0;
        std::string family;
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

private:
    struct Face;
    Face& FaceFor(const FontSpec& font) const;

    mutable std::mutex mutex_;
    void* config_ = nullptr;   // FcConfig*
    void* library_ = nullptr;  // FT_Library
    mutable std::map<std::tuple<std::string, bool, bool>, ResolvedFont> resolved_;
    mutable std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

}  // namespace quillfen::standin
