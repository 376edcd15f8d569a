#pragma once

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// WebP pictures, read with libwebp: lossy, lossless, with alpha, extended,
// and an animation's first frame. The file's chunks are walked by their
// headers alone, taking the file as the multiplexer has always taken it
// (the same files refused, the same first image), and that image's chunks
// alone are handed to the decoder, which writes straight into the canvas.
// No metadata chunk (ICCP, EXIF, XMP) is read beyond its header.
class WebpReader : public PictureReader {
public:
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
    bool Prepare() const override;
};

}  // namespace quillfen::standin
