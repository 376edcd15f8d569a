#pragma once

#include <cstdint>

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// What a PNG's header walk found that its decode goes by: where its image
// data begins (the first IDAT chunk), all before it having been walked.
struct PngLayout : PictureLayout {
    uint64_t imageData = 0;
};

// PNG pictures, read with libpng a row at a time, with the pixels the
// add-in has always inserted: 16-bit samples by their high byte; a tRNS
// table or key as alpha (a grey key only below 256, and compared with grey
// widened to 8 bits, so that of 1, 2 or 4 bits only black meets it);
// palette indices past the palette grey of their value where they are read
// a byte each, black where read in 1 or 4 bits; the file's gAMA corrected
// for a screen of 2.2 where libpng finds it matters, a palette's as every
// other colour type's. Interlaced rows are placed as each pass gives them,
// without a copy of the picture.
//
// libpng is handed only the chunks that make the pixels or that it would
// refuse: the header, palette, tRNS, gAMA, the image data, the end, and
// any critical chunk. Text, Exif, times, sizes, suggested palettes and
// unknown chunks are jumped over by their lengths, never read, so a file's
// length costs nothing beyond its picture's chunks. The colour-space chunks
// (sRGB, cHRM, iCCP) change the pixels only by replacing or cancelling a
// gAMA that would change them, so they are handed only in a file that has
// one.
//
// Damage is what libpng refuses: an error in a critical chunk (its CRC, the
// image data's stream, a chunk out of its place), data that ends before the
// pixels or the end chunk do. What it only warns of (an ancillary chunk's
// CRC, image data that goes on a little past the pixels, palette indices
// past the palette) is read through. A file whose image data or chunks go
// on far beyond what its rows take is damaged too: the decode's work is
// bounded by the picture, not by the file's length.
class PngReader : public PictureReader {
public:
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};  // a PNG's first bytes
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
};

}  // namespace quillfen::standin
