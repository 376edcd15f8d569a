#pragma once

#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// Every character advances the same fraction of the font size and lines are
// a fixed multiple of it; bold widens by a factor. Font names are ignored.
// For tests that need exact boundaries: with the defaults a 10-point line of
// n characters is 5 n points wide and 12 points high.
class FixedTextMeasurer : public TextMeasurer {
public:
    explicit FixedTextMeasurer(double advancePerEm = 0.5, double lineHeightPerEm = 1.2, double boldFactor = 1.0)
        : advance_(advancePerEm), lineHeight_(lineHeightPerEm), bold_(boldFactor) {}

    double TextWidth(std::string_view line, const FontSpec& font) const override;
    double LineHeight(const FontSpec& font) const override;

private:
    double advance_;
    double lineHeight_;
    double bold_;
};

}  // namespace quillfen::standin
