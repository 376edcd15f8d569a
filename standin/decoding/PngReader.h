#pragma once

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// PNG pictures, read with libpng a row at a time, with the pixels the
// add-in has always inserted (those of the FreeImage reader it used
// before): 16-bit samples by their high byte; a tRNS table or key as alpha
// (a grey key only below 256, and compared with grey widened to 8 bits, so
// that of 1, 2 or 4 bits only black meets it); palette indices past the
// palette grey of their value where they are read a byte each, black where
// read in 1 or 4 bits; the file's gAMA corrected for a screen of 2.2 where
// libpng finds it matters. Interlaced rows are placed as each pass gives
// them, without a copy of the picture.
//
// Only the chunks that make the pixels are read: the header, palette, tRNS,
// gAMA and the image data. Text, Exif, times, sizes, suggested palettes and
// unknown chunks are skipped unread and never inflated. The colour-space
// chunks (sRGB, cHRM, iCCP) change the pixels only by replacing or
// cancelling a gAMA that would change them, so they are read only in a file
// that has one.
//
// Damage is what libpng refuses: an error in a critical chunk (its CRC, the
// image data's stream, a chunk out of its place), data that ends before the
// pixels or the end chunk do. What it only warns of (an ancillary chunk's
// CRC, image data that goes on past the pixels, palette indices past the
// palette) is read through.
class PngReader : public PictureReader {
public:
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};  // a PNG's first bytes
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
};

}  // namespace quillfen::standin
