#pragma once

#include <cstdint>

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// A bitmap's pixels as a BMP file or an icon keeps them: rows of `bits` a
// pixel, each padded to four bytes, from the bottom unless `topDown`; or
// run-length data of 8 or 4 bits.
struct BitmapLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    unsigned bits = 0;        // 1, 4, 8, 16, 24 or 32
    unsigned runLength = 0;   // 8 or 4: run-length data of that depth; 0: rows
    uint64_t dataAt = 0;      // where the pixels start in the file
    // Rows the file ends before are read as zero bytes rather than being
    // damage, as files of OS/2's core header have always been read.
    bool zeroPastEnd = false;
    // Of 16 and 32 bits: red, green, blue and alpha (0: none, opaque), each
    // scaled to 8 bits (v * 255 / its largest).
    uint32_t masks[4] = {};
    // Of 32 bits with an alpha mask: a picture whose alpha is 0 throughout
    // is opaque, as GDI and the writers that follow it leave the fourth
    // byte of colour that has no alpha.
    bool noAlphaOpaque = false;
    // Of 8 bits or fewer: the colours, ARGB.
    uint32_t palette[256] = {};
};

// The masks of 16 bits of 5-5-5, and of 32 bits of blue, green, red and
// alpha a byte each.
inline constexpr uint32_t kBitmap555[3] = {0x7C00, 0x03E0, 0x001F};
inline constexpr uint32_t kBitmapBgra[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// Reads the bitmap's pixels from `file` into the canvas, which is its size.
// Uncompressed rows must all be in the file (but see zeroPastEnd); run-length
// data is read as far as it reaches pixels: runs are cut at the end of their
// row, pixels a run, a delta or an early end-of-bitmap leaves out are index
// 0, and data the file ends before every pixel is reached, with no
// end-of-bitmap, is damaged, and so is data that goes on past the most a
// picture of its size can use (codes that move the cursor nowhere).
ReadOutcome ReadBitmap(const PictureFile& file, const BitmapLayout& layout, const PixelCanvas& canvas);

// A bitmap's row of `width` pixels of `bits` (1, 4, 8, 16, 24 or 32),
// padded to four bytes; 0 for another depth.
uint64_t BitmapRowBytes(long long width, unsigned bits);

// What a BMP file's measure found of its pixels, for its decode.
struct BmpLayout : PictureLayout {
    BitmapLayout bitmap;
};

// A BMP file of any information header: Windows' of 40 bytes and its later
// versions (V2 of 52 bytes, V3 of 56, V4 of 108, V5 of 124), OS/2's core
// header of 12 bytes and its 64-byte one; palettes of 1, 4 and 8 bits,
// 16 and 32 bits by bitfields, 24 bits, run-length data of 8 and 4 bits.
// Palette indices past the colours the file gives are greys of 8 bits
// (index i grey i), black of fewer. 32 bits are read by their bitfields,
// opaque without an alpha mask or without bitfields; but under the 40-byte
// header (without bitfields, or of colour in the low three bytes) and the
// 12-byte one, as these were long read, the fourth byte is alpha, unless
// under the 40-byte header it is 0 throughout.
class BmpReader : public PictureReader {
public:
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
};

}  // namespace quillfen::standin
