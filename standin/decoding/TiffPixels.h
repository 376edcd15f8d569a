#pragma once

#include "standin/decoding/PictureReader.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffReader.h"
#include "standin/decoding/TiffUnits.h"

namespace quillfen::standin {

// A TIFF's first image into the canvas, a band of strips or tiles at a
// time, by the one reader its kind of samples takes:
// - by sample, each pixel from its own samples (deep and signed grey, grey
//   and palette of 8 bits with extra samples, colour and CMYK with more
//   than an alpha, tiles in planes, tiles whose rows a row format would
//   not hold);
// - the others laid in a row format (a palette of 1, 4 or 8 bits, 16 bits
//   of 5-6-5 colour, 24 or 32 bits of colour, 16-bit colour, grey of 16,
//   32 or 64 bits, complex numbers), each pixel's first samples' bytes
//   taken as the format's, then made 32 bits and corrected as the header
//   tells (`h`: a picture without an alpha sample opaque, premultiplied
//   colour not multiplied again, grey from white turned): from strips,
//   from tiles, CMYK in strips by its formula, 8-bit grey or palette of
//   more samples at the alpha each grey or index last had, and YCbCr and
//   CIE L*a*b* through libtiff's RGBA interface.
// These are the pixels such files have always given, odd kinds too (a
// depth a format lacks read as one it has). A kind of no reader is not
// read (kKindNotRead).
ReadOutcome ReadTiffPixels(const TiffFile& file, const TiffDirectory& d, const TiffSamples& h, const PixelCanvas& target,
                           const Limits& limits);

}  // namespace quillfen::standin
