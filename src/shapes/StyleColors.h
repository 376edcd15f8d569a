#pragma once

#include <cstdint>

namespace quillfen {

// Colours as the Office colour format takes them: red in the low byte.
constexpr std::int32_t Rgb(int red, int green, int blue) {
    return static_cast<std::int32_t>(red + 256 * green + 65536 * blue);
}

constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kWhite = Rgb(255, 255, 255);

}  // namespace quillfen
