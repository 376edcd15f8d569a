#pragma once

#include <memory>

#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// Installs a measurer for the lifetime of a scope (tests).
class ScopedTextMeasurer {
public:
    explicit ScopedTextMeasurer(std::shared_ptr<const TextMeasurer> measurer)
        : previous_(TextMeasurer::SetCurrent(std::move(measurer))) {}
    ~ScopedTextMeasurer() { TextMeasurer::SetCurrent(previous_); }
    ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
    ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

private:
    std::shared_ptr<const TextMeasurer> previous_;
};

}  // namespace quillfen::standin
