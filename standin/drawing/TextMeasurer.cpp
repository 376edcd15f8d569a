/*
 * Keeps the process-wide measurer and falls back to the font-based one whenever none is installed.
 */
#include "standin/drawing/TextMeasurer.h"

#include "standin/drawing/FontTextMeasurer.h"

namespace quillfen::standin {

namespace {
// The function-local static avoids ordering problems between static initializers.
std::shared_ptr<const TextMeasurer>& Installed() {
    static std::shared_ptr<const TextMeasurer> installed;
    return installed;
}
}  // namespace

const TextMeasurer& TextMeasurer::Current() {
    if (const auto& m = Installed()) return *m;
    return FontTextMeasurer::Instance();
}

std::shared_ptr<const TextMeasurer> TextMeasurer::SetCurrent(std::shared_ptr<const TextMeasurer> measurer) {
    // Moving out empties the slot before the new measurer is stored, so the caller owns the old
    // one.
    auto previous = std::move(Installed());
    Installed() = std::move(measurer);
    return previous;
}

}  // namespace quillfen::standin
