#pragma once

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// PNG pictures, read with libpng, a row at a time, giving the pixels the
// add-in has always given (those of FreeImage's reader, which it used
// before): 16-bit samples by their high byte; a tRNS key or table as alpha
// (a grey key only where it is below 256, which of 1, 2 and 4 bits is met
// only by black, as the samples are widened to 8 bits first); palette
// indices past the palette black; the file's gAMA corrected for a screen
// of 2.2 where libpng finds it matters. Interlaced rows are placed as each
// pass gives them, without a copy of the picture.
//
// Only the chunks that make the pixels are read (the image header, palette,
// tRNS, gAMA, and the image data); text, Exif, times, sizes, suggested
// palettes and unknown chunks are skipped unread, never inflated. The
// colour-space chunks (sRGB, cHRM, iCCP) change the pixels only by
// cancelling or replacing a gAMA that would change them, so they are read
// only in a file that has one.
//
// Damage is what libpng refuses: an error in a critical chunk (its CRC, the
// image data's stream, a chunk out of its place), data that ends before the
// pixels or the end chunk do. What it only warns of (an ancillary chunk's
// CRC, image data that goes on after the pixels, palette indices past the
// palette) is read through.
class PngReader : public PictureReader {
public:
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas) const override;
};

}  // namespace quillfen::standin
