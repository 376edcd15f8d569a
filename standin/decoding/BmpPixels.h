#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "standin/decoding/ImageHeader.h"

namespace quillfen::standin {

// Whether a BMP of this layout is read here rather than by FreeImage's
// reader, which refuses or misreads these kinds:
// - an information header other than the 40-byte one and OS/2's 12-byte
//   core header (V2 of 52 bytes, V3 of 56, OS/2's 64, V4 of 108, V5 of
//   124): FreeImage refuses them all;
// - run-length data, 8 or 4 bits: FreeImage refuses 8-bit data that ends
//   its last row with an end-of-line code before the end-of-bitmap, or
//   that ends after every pixel with neither, and any of it with rows from
//   the top;
// - bitfields it refuses (with an alpha mask) or reads without their
//   masks: 16 bits other than 5-6-5 and 5-5-5, 32 bits other than red,
//   green and blue in the high, middle and low bytes.
bool ReadsBmp(const PictureHeader::BmpLayout& layout);

enum class BmpRead {
    kDecoded,    // every row was handed over
    kUndecoded,  // damaged (its data shorter than its pixels), of a kind
                 // not read, or the rows not taken
    kNoMemory,   // the picture's run-length data cannot be held
};

// Decodes the BMP file at `path`, declared width by height, with a Windows
// information header (40 bytes or more), each row as premultiplied ARGB
// (0xAARRGGBB) from the top to `row` (false: no more are taken). Palette
// indices past the colours the file gives are read as FreeImage reads
// them: of 8 bits index i as grey i, of 1 or 4 bits black. Bitfields are read by their masks, each scaled
// to 8 bits (v * 255 / its largest), alpha, straight, only where a mask
// gives it: a 32-bit picture without bitfields is opaque. Uncompressed
// rows are read one at a time and must all be in the file. Run-length data
// is decoded into one byte a pixel: runs are cut at the end of their row,
// pixels a run, a delta or an early end-of-bitmap leaves out are index 0,
// and what lies past the last row is never read; data that the file ends
// before every pixel is reached, with no end-of-bitmap, is damaged.
BmpRead ReadBmpPixels(const std::string& path, long long width, long long height,
                      const std::function<bool(const uint32_t* row)>& row);

}  // namespace quillfen::standin
