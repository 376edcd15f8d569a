#pragma once

#include <cstdint>

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// WebP pictures, read with libwebp: lossy, lossless, with alpha, extended,
// and an animation's first frame. The header's walk goes over the file's
// chunks once, by their headers alone, taking the file as the multiplexer
// has always taken it (the same files refused, the same first image), and
// that image's chunks alone (WebpLayout) are handed to the decoder, which
// writes straight into the canvas where the header places the image. No
// metadata chunk (ICCP, EXIF, XMP) is read beyond its header.
class WebpReader : public PictureReader {
public:
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
    bool Prepare() const override;
};

// The file's first image as the header's walk found it: its bitstream's
// chunk (VP8 or VP8L), the alpha chunk just before a lossy one, and the
// size the bitstream declares. None where the walk refuses the file though
// its header declares a size: the file is damaged.
struct WebpLayout : PictureLayout {
    bool alpha = false;  // an ALPH chunk at alphaAt, of alphaSize bytes of payload
    uint64_t alphaAt = 0;
    uint64_t alphaSize = 0;
    uint64_t at = 0;  // the bitstream's chunk, of `size` bytes of payload
    uint64_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

}  // namespace quillfen::standin
