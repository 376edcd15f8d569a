#pragma once

#include "standin/decoding/PictureReader.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffReader.h"
#include "standin/decoding/TiffUnits.h"

namespace quillfen::standin {

// The kinds of samples read a pixel at a time as a row format holds it (a
// palette of 1, 4 or 8 bits, 16 bits of 5-6-5 colour, 24 or 32 bits of
// colour, 16-bit colour, grey of 16, 32 or 64 bits, complex numbers): each
// pixel's first samples' bytes taken as the format's, then made 32 bits,
// then corrected as the header tells (`header`: a picture without an alpha
// sample opaque, premultiplied colour not multiplied again, grey from white
// turned). These are the pixels such files have always given, odd kinds
// too (a depth a format lacks read as one it has). Each band's rows are made
// in their format, then written into the canvas. A kind of no format, or
// of one not made 32 bits, is not read.
ReadOutcome ReadTiffBitmaps(const TiffFile& file, const TiffDirectory& d, const TiffSamples& header,
                            const PixelCanvas& canvas, const Limits& limits);

}  // namespace quillfen::standin
