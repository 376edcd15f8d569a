/*
 * A picture keeps its pixels in one of two forms: a vector of 00BBGGRR values checked against
 * width times height, or a view over a shared packed DIB block that is read in place. OfDib
 * validates the block's header and records where the top row starts and a signed step between
 * rows, so Pixel reads bottom-up and top-down blocks alike. Pixels builds the vector from such a
 * block on first call and caches it in the mutable pixels_. ToDib writes either kind back as a
 * bottom-up DIB with a 40-byte header. Handles come from one process-wide atomic counter, so two
 * pictures never draw the same value from it.
 */
#include "platform/os/Picture.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "runtime/VbError.h"

namespace quillfen::os {

namespace {

// Shared by every picture; fetch_add hands out 0x2000, 0x2001 and so on, each value once, even
// across threads.
std::atomic<long> g_nextHandle{0x2000};

// Little-endian field access for the DIB header; callers keep at+1 or at+3 inside the vector, as
// ToDib's presized block and OfDib's 40-byte check do.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more never
    // goes through a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

}  // namespace

Picture::Picture(PictureType type, int width, int height, std::vector<uint32_t> pixels, std::string source,
                 bool withHandle, int bitCount)
    : type_(type),
      width_(width),
      height_(height),
      bitCount_(bitCount),
      handle_(withHandle ? g_nextHandle.fetch_add(1) : 0),
      pixels_(std::move(pixels)),
      source_(std::move(source)) {
    // The vector must hold exactly width times height values: 3 by 2 needs 6. An empty picture of
    // 0 by 0 with an empty vector passes.
    if (width < 0 || height < 0 || pixels_.size() != static_cast<size_t>(width) * height)
        throw VbError(vberr::kInvalidPicture, "Invalid picture");
    // Any other bit count becomes 32; for a pixel picture it only decides the row layout ToDib
    // writes.
    if (bitCount_ != 24 && bitCount_ != 32) bitCount_ = 32;
}

std::shared_ptr<Picture> Picture::Bitmap(int width, int height, std::vector<uint32_t> pixels, std::string source,
                                         int bitCount) {
    return std::make_shared<Picture>(PictureType::kBitmap, width, height, std::move(pixels), std::move(source),
                                     true, bitCount);
}

// No checks here: OfDib, the only caller, has already validated the block, and the picture always
// takes a fresh handle.
Picture::Picture(PictureType type, int width, int height, int bitCount, std::string source, DibBlock dib,
                 size_t firstRow, std::ptrdiff_t rowStep)
    : type_(type),
      width_(width),
      height_(height),
      bitCount_(bitCount),
      handle_(g_nextHandle.fetch_add(1)),
      source_(std::move(source)),
      dib_(std::move(dib)),
      firstRow_(firstRow),
      rowStep_(rowStep) {}

uint32_t Picture::Pixel(int x, int y) const {
    if (!dib_) return pixels_.at(static_cast<size_t>(y) * width_ + x);
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("Picture::Pixel");
    // Example: a bottom-up 2 by 2 block at 24 bits has stride 8 and offset 40, so firstRow_ is 48
    // and rowStep_ is -8; pixel (1,0) starts at byte 51 and pixel (0,1) at byte 40.
    const uint8_t* p = dib_->data() + firstRow_ + rowStep_ * y + static_cast<size_t>(x) * (bitCount_ / 8);
    // The block stores blue, green, red; blue goes to bits 16 to 23 to rebuild 00BBGGRR. The
    // fourth byte of a 32-bit pixel is not read.
    return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16);
}

const std::vector<uint32_t>& Picture::Pixels() const {
    // For a DIB picture the vector is empty until the first call. OfDib rejects zero sizes, so
    // after the first fill the size matches and later calls return the cached vector.
    if (dib_ && pixels_.size() != static_cast<size_t>(width_) * height_) {
        pixels_.resize(static_cast<size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = Pixel(x, y);
    }
    return pixels_;
}

std::vector<uint8_t> Picture::ToDib() const {
    const size_t bytesPerPixel = bitCount_ / 8;
    // Each row is padded to a multiple of 4 bytes: width 3 at 24 bits is 9 bytes, padded to 12.
    const size_t stride = (width_ * bytesPerPixel + 3) & ~size_t{3};
    const size_t imageSize = stride * height_;
    std::vector<uint8_t> dib(40 + imageSize, 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, static_cast<uint32_t>(width_));
    Put32(dib, 8, static_cast<uint32_t>(height_));
    Put16(dib, 12, 1);
    Put16(dib, 14, static_cast<uint16_t>(bitCount_));
    Put32(dib, 16, 0);  // uncompressed
    Put32(dib, 20, static_cast<uint32_t>(imageSize));
    for (int y = 0; y < height_; ++y) {
        // Row y = 0 goes last in the block, as bottom-up order requires.
        uint8_t* row = dib.data() + 40 + stride * (height_ - 1 - y);
        for (int x = 0; x < width_; ++x) {
            const uint32_t c = Pixel(x, y);  // 00BBGGRR; the DIB stores blue, green, red
            uint8_t* p = row + x * bytesPerPixel;
            p[0] = (c >> 16) & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = c & 0xFF;
        }
    }
    return dib;
}

std::shared_ptr<Picture> Picture::OfDib(PictureType type, DibBlock block, std::string source) {
    if (!block) return nullptr;
    const std::vector<uint8_t>& dib = *block;
    // The header size at offset 0 is also taken as where the pixels start, since no colour table
    // is expected.
    if (dib.size() < 40 || Get32(dib, 0) < 40) return nullptr;
    const int32_t width = static_cast<int32_t>(Get32(dib, 4));
    const int32_t rawHeight = static_cast<int32_t>(Get32(dib, 8));
    const int bitCount = Get16(dib, 14);
    // Only uncompressed 24- or 32-bit blocks with a positive width pass. A negative height marks
    // top-down rows. INT32_MIN is refused because it cannot be negated.
    if (Get32(dib, 16) != 0 || (bitCount != 24 && bitCount != 32) || width <= 0 || rawHeight == 0 ||
        rawHeight == INT32_MIN)
        return nullptr;
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    const size_t bytesPerPixel = bitCount / 8;
    const size_t stride = (width * bytesPerPixel + 3) & ~size_t{3};
    const size_t offset = Get32(dib, 0);
    // Division rather than stride times height avoids overflow: offset 40, stride 12 and height 2
    // need at least 24 bytes after the header.
    if (dib.size() < offset || (dib.size() - offset) / stride < static_cast<size_t>(height)) return nullptr;
    // Bottom-up blocks hold the top row last, so reading starts there and steps backwards.
    const size_t first = offset + (bottomUp ? stride * (height - 1) : 0);
    const auto step = bottomUp ? -static_cast<std::ptrdiff_t>(stride) : static_cast<std::ptrdiff_t>(stride);
    // The constructor is private, so make_shared cannot reach it and plain new is used.
    return std::shared_ptr<Picture>(new Picture(type, width, height, bitCount, std::move(source), std::move(block), first, step));
}

std::shared_ptr<Picture> Picture::FromDib(const std::vector<uint8_t>& dib) {
    // The bytes are copied into a new shared block, so the picture does not depend on the caller's
    // vector.
    return OfDib(PictureType::kBitmap, std::make_shared<const std::vector<uint8_t>>(dib), "clipboard");
}

uint32_t Picture::TranslateColor(long oleColour) {
    const uint32_t c = static_cast<uint32_t>(oleColour);
    // A top byte of 0 means a plain colour, which is returned unchanged.
    if ((c & 0xFF000000u) == 0) return c;
    if ((c & 0xFF000000u) != 0x80000000u) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    // The classic system colours, by index.
    static const uint32_t kSystem[] = {
        0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
        0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080,
        0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF};
    // Only the low 16 bits index the table; bits 16 to 23 are not looked at. For example,
    // &H80000005& gives the table's sixth entry, and an index past the table's end raises.
    const uint32_t index = c & 0xFFFF;
    if (index >= sizeof kSystem / sizeof kSystem[0])
        throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    return kSystem[index];
}

}  // namespace quillfen::os
