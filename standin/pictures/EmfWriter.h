#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillfen::standin {

// Wraps a 24-bit bitmap in an enhanced metafile: a header, one stretched DIB
// record drawing the bitmap 1:1 and the end record. The metafile is laid out
// for a 96 DPI screen, as the captures come from one.
class EmfWriter {
public:
    // Record types and values the file uses.
    static constexpr uint32_t kEmrHeader = 1;
    static constexpr uint32_t kEmrEof = 14;
    static constexpr uint32_t kEmrStretchDiBits = 81;
    static constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
    static constexpr uint32_t kVersion = 0x10000;
    static constexpr uint32_t kSrcCopy = 0x00CC0020;
    static constexpr uint32_t kHeaderSize = 108;
    static constexpr uint32_t kStretchDiBitsFixedSize = 80;
    static constexpr uint32_t kBitmapInfoHeaderSize = 40;
    static constexpr uint32_t kEofSize = 20;
    // The reference device of the header: 1920 x 1440 pixels at 96 DPI.
    static constexpr int32_t kDeviceWidth = 1920;
    static constexpr int32_t kDeviceHeight = 1440;

    // Bytes of one pixel row of a 24-bit DIB: three per pixel, padded to 4.
    static size_t RowBytes(int width);

    // The metafile for the bitmap. bits are the bitmap's pixel rows as a 24-bit
    // DIB holds them: bottom row first, blue, green, red, each row padded to 4
    // bytes. Empty when the sizes do not fit the bits or the file would pass 4 GB.
    static std::vector<uint8_t> Encode(int width, int height, std::span<const uint8_t> bits);

    // Writes the metafile whole, or leaves no file; false with a text naming
    // the path when it cannot. The bits are written from where they lie,
    // never copied.
    static bool Write(const std::string& path, int width, int height, std::span<const uint8_t> bits,
                      std::string& error);
};

}  // namespace quillfen::standin
