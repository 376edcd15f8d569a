#pragma once

#include <array>
#include <cstdint>

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// A GIF's first image, at its own size (the header declares it, not the
// screen's), decoded by our own LZW decoder straight into the canvas.
//
// Its colours are its local table's, or else the global one's, or else a
// ramp of greys; the table is held in 1, 4 or 8 bits by its size, each
// index cut to those bits, and an index past the table's entries is black
// (1 and 4 bits) or the grey of its number (8 bits). The graphic control
// extension last before the image makes its transparent index, when below
// 2 to those bits, transparent black. An interlaced image's rows are laid
// where they belong.
//
// The header's walk goes over the blocks before the image once and keeps
// what the decode needs (GifLayout); what follows the image's data (more
// frames, comments, stray bytes, the end of the file) is never read. The
// image is refused when its LZW data, up to its end code, the end of its
// sub-blocks or of the file, or a code no encoder writes, gives fewer
// pixels than it declares, and when it clears its table more often than an
// encoder would for its pixels; a read that comes back short is the end of
// the file, so a file cut shorter while it is read is refused at once
// unless every pixel was already had.
class GifReader : public PictureReader {
public:
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
};

// What the header's walk found of the first image that its decode goes by;
// none where the image cannot be decoded though its size is declared (its
// colour table, code size or graphic control cut off, a code size no
// encoder writes).
struct GifLayout : PictureLayout {
    uint64_t data = 0;  // the first of its LZW data's sub-blocks, after its least code size
    unsigned leastCodeSize = 0;
    bool interlaced = false;
    // The pixel of each index as the data's literal codes give it: cut to
    // the table's bits, its colour or black or grey, or transparent black.
    std::array<uint32_t, 256> colours{};
};

}  // namespace quillfen::standin
