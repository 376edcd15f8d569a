#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillfen::standin {

// Encodes 24-bit pictures as PNG in one pass over their rows. Flowchart
// pictures are mostly flat colour: unfiltered rows at deflate's fastest
// level compress them about as well as an adaptive search of every row
// filter at a fraction of its cost.
class PngEncoder {
public:
    // Row y (0 = top) as blue, green, red bytes, width * 3 of them.
    using RowSource = std::function<const uint8_t*(int y)>;

    // The encoded file, with the resolution when it is given (0: none);
    // false with a reason when the picture cannot be encoded.
    static bool Encode(int width, int height, unsigned dotsPerMeter, const RowSource& row, std::vector<uint8_t>& out,
                       std::string& error);
};

}  // namespace quillfen::standin
