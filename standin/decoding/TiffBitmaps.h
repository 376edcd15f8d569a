#pragma once

#include "standin/decoding/PictureReader.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffReader.h"
#include "standin/decoding/TiffUnits.h"

namespace quillfen::standin {

// The kinds of samples FreeImage's reader read right, as it read them:
// into a bitmap of its own types (a palette of 1, 4 or 8 bits, 16 bits of
// 5-6-5 colour, 24 or 32 bits of colour, 16-bit colour, grey of 16, 32 or
// 64 bits, complex numbers), then turned into 32 bits, then corrected as
// the header tells (`header`: a picture without an alpha sample opaque,
// premultiplied colour not multiplied again, grey from white turned). Each
// band's rows are made as its bitmap's would be, then written into the
// canvas: the pixels are the same, and none of its bitmaps is held. A kind
// it made no bitmap of, or did not turn into 32 bits, is not read.
ReadOutcome ReadTiffBitmaps(const TiffFile& file, const TiffDirectory& d, const TiffSamples& header,
                            const PixelCanvas& canvas, const Limits& limits);

}  // namespace quillfen::standin
