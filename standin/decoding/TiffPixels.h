#pragma once

#include "standin/decoding/PictureReader.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffReader.h"
#include "standin/decoding/TiffUnits.h"

namespace quillfen::standin {

// A TIFF's first image into the canvas, a band of strips or tiles at a
// time (EachBand), by the one reader its kind of samples takes:
// - every kind of grey, palette, colour and CMYK in whole numbers, by the
//   decoder of samples, each pixel from its own samples;
// - YCbCr and CIE L*a*b* through libtiff's RGBA interface;
// - odd kinds (a format, sample count or Photometric no colour rule reads)
//   laid in a row format, each pixel's first samples' bytes taken as the
//   format's, then made 32 bits and corrected as the header tells (`h`: a
//   picture without an alpha sample opaque, premultiplied colour not
//   multiplied again, grey from white turned): the pixels such files have
//   always given.
// A kind of no reader is not read (kKindNotRead).
ReadOutcome ReadTiffPixels(const TiffFile& file, const TiffDirectory& d, const TiffSamples& h, const PixelCanvas& target,
                           const Limits& limits);

}  // namespace quillfen::standin
