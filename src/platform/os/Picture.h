#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillfen::os {

enum class PictureType { kNone = 0, kBitmap = 1, kMetafile = 2, kIcon = 3, kEnhancedMetafile = 4 };

// A picture object: what the host hands around as a picture (a bitmap with
// its handle, an icon, a metafile). Pixels are colours as the system writes
// them, &H00BBGGRR&, row by row from the top.
class Picture {
public:
    // A picture with a fresh, non-zero handle (or handle 0 when withHandle is false).
    Picture(PictureType type, int width, int height, std::vector<uint32_t> pixels, std::string source = "",
            bool withHandle = true, int bitCount = 32);

    static std::shared_ptr<Picture> Bitmap(int width, int height, std::vector<uint32_t> pixels,
                                           std::string source = "", int bitCount = 32);

    // A packed device-independent bitmap (see ToDib), shared rather than copied.
    using DibBlock = std::shared_ptr<const std::vector<uint8_t>>;
    // A picture whose pixels are the block's; null when the block is not a
    // DIB of 24 or 32 bits per pixel, uncompressed.
    static std::shared_ptr<Picture> OfDib(PictureType type, DibBlock dib, std::string source = "");

    PictureType Type() const { return type_; }
    long Handle() const { return handle_; }
    // The picture's own palette; 0 when it has none (true-colour pictures).
    long Palette() const { return 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    // Where the picture came from (a file, an image list item); for tests and the journal.
    const std::string& Source() const { return source_; }
    uint32_t Pixel(int x, int y) const;
    // Every pixel, row by row from the top (made on first call for a picture over a DIB).
    const std::vector<uint32_t>& Pixels() const;
    // The DIB block the pixels are kept in; null for a picture of pixels.
    const DibBlock& Dib() const { return dib_; }

    // The packed device-independent bitmap the clipboard holds for the picture:
    // a 40-byte header, no colour table, rows bottom first, each padded to 4 bytes.
    std::vector<uint8_t> ToDib() const;
    // Reads such a block (24 or 32 bits per pixel, either row order); null when it is not one.
    static std::shared_ptr<Picture> FromDib(const std::vector<uint8_t>& dib);

    // An OLE colour as a plain colour: plain colours pass; system colours
    // (&H80000000& + index) become the system's colour for that index.
    static uint32_t TranslateColor(long oleColour);

private:
    Picture(PictureType type, int width, int height, int bitCount, std::string source, DibBlock dib, size_t firstRow,
            std::ptrdiff_t rowStep);

    PictureType type_;
    int width_;
    int height_;
    int bitCount_;
    long handle_;
    mutable std::vector<uint32_t> pixels_;
    std::string source_;
    // Set for a picture over a DIB: the block, where its rows start, the
    // bytes from one row to the next (negative when the top row comes last).
    DibBlock dib_;
    size_t firstRow_ = 0;
    std::ptrdiff_t rowStep_ = 0;
};

}  // namespace quillfen::os
