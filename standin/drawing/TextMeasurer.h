#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quillfen::standin {

struct FontSpec {
    std::string name = "Calibri";
    double size = 11;  // points
    bool bold = false;
    bool italic = false;
};

// Measures one line of text (no line breaks) in a font. The drawing layer
// sizes text frames through the current measurer: real fonts by default, a
// fixed metric where a test needs exact boundaries.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // Advance width of a UTF-8 line in points.
    virtual double TextWidth(std::string_view line, const FontSpec& font) const = 0;
    // Distance between consecutive baselines in points.
    virtual double LineHeight(const FontSpec& font) const = 0;

    static const TextMeasurer& Current();
    // Installs a measurer for the whole process (null restores the default)
    // and returns the one it replaces.
    static std::shared_ptr<const TextMeasurer> SetCurrent(std::shared_ptr<const TextMeasurer> measurer);
};

}  // namespace quillfen::standin
