#pragma once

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
// The blocks before the image are walked; what follows the image's data
// (more frames, comments, stray bytes, the end of the file) is never read.
// The image is refused when its LZW data, up to its end code, the end of its
// sub-blocks or of the file, or a code no encoder writes, gives fewer
// pixels than it declares; a read that comes back short is the end of the
// file, so a file cut shorter while it is read is refused at once unless
// every pixel was already had.
class GifReader : public PictureReader {
public:
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
};

}  // namespace quillfen::standin
