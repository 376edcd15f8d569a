#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/drawing/PresetGeometry.h"
#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

struct TextFrameMetrics {
    FontSpec font;
    double marginLeft = 7.2;
    double marginRight = 7.2;
    double marginTop = 3.6;
    double marginBottom = 3.6;
};

// How the host fits a shape to its text. The text and its margins must fill
// the shape type's text rectangle exactly: for a rectangle that is the whole
// shape, for a diamond the middle half of each direction (so it comes out
// about twice the size of its text). Lines break at line feeds (and carriage
// returns); with word wrap on they also break at blanks where the next word
// would pass the available width, and a word wider than that is cut between
// characters.
class AutoSizeModel {
public:
    struct Size {
        double width = 0;
        double height = 0;
    };

    // The lines the text is laid out in; wrapWidth absent means no wrapping.
    static std::vector<std::string> Lines(const std::string& text, const FontSpec& font, const TextMeasurer& measurer,
                                          std::optional<double> wrapWidth);

    // Word wrap off: the size whose text rectangle holds the unwrapped text
    // plus margins exactly.
    static Size FitUnwrapped(const PresetGeometry& geometry, const std::string& text, const TextFrameMetrics& frame,
                             const TextMeasurer& measurer);

    // Word wrap on: the width stays; the height whose text rectangle holds the
    // text wrapped at that rectangle's width less the margins.
    static double FitHeight(const PresetGeometry& geometry, double width, double height, const std::string& text,
                            const TextFrameMetrics& frame, const TextMeasurer& measurer);
};

}  // namespace quillfen::standin
