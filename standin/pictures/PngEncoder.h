#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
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

    // Takes the encoded bytes as they come, in order; false stops the
    // encode (the sink keeps its own reason).
    using Sink = std::function<bool(std::span<const uint8_t> bytes)>;
    // The same, the file handed to the sink piece by piece rather than held
    // whole; false when the picture cannot be encoded (a reason in `error`)
    // or the sink refused a piece.
    static bool Encode(int width, int height, unsigned dotsPerMeter, const RowSource& row, const Sink& sink, std::string& error);
};

}  // namespace quillfen::standin
