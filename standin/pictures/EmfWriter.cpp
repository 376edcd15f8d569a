#include "standin/pictures/EmfWriter.h"

#include <limits>

#include "standin/pictures/PictureFileWriter.h"

namespace quillfen::standin {

namespace {

constexpr int kDpi = 96;
// 96 pixels per inch as pixels per metre, for the bitmap header.
constexpr int32_t kPixelsPerMetre = 3780;

// Little-endian record builder.
class Bytes {
public:
    explicit Bytes(size_t reserve) { b_.reserve(reserve); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U16(uint16_t v) {
        b_.push_back(static_cast<uint8_t>(v));
        b_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        I32(left);
        I32(top);
        I32(right);
        I32(bottom);
    }
    std::vector<uint8_t> Take() { return std::move(b_); }

private:
    std::vector<uint8_t> b_;
};

// Pixels to 0.01 mm at 96 DPI, rounded.
int32_t HundredthsOfMm(int64_t pixels) { return static_cast<int32_t>((pixels * 2540 + kDpi / 2) / kDpi); }

}  // namespace

size_t EmfWriter::RowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }

namespace {

// The records before the bitmap's bits: the header, and the stretch record
// with its bitmap header. Empty when the sizes do not fit the bits or the
// file would pass 4 GB.
std::vector<uint8_t> Head(int width, int height, size_t bitsGiven) {
    if (width < 1 || height < 1) return {};
    const uint64_t bitsSize = static_cast<uint64_t>(EmfWriter::RowBytes(width)) * static_cast<uint64_t>(height);
    if (bitsGiven != bitsSize) return {};
    const uint64_t stretchSize = EmfWriter::kStretchDiBitsFixedSize + EmfWriter::kBitmapInfoHeaderSize + bitsSize;
    const uint64_t total = EmfWriter::kHeaderSize + stretchSize + EmfWriter::kEofSize;
    if (total > std::numeric_limits<uint32_t>::max()) return {};

    Bytes out(EmfWriter::kHeaderSize + EmfWriter::kStretchDiBitsFixedSize + EmfWriter::kBitmapInfoHeaderSize);
    // Bounds are inclusive, in device pixels; the frame likewise in 0.01 mm.
    const int32_t right = width - 1;
    const int32_t bottom = height - 1;

    // EMR_HEADER, with the pixel format and micrometre extensions.
    out.U32(EmfWriter::kEmrHeader);
    out.U32(EmfWriter::kHeaderSize);
    out.Rect(0, 0, right, bottom);
    out.Rect(0, 0, HundredthsOfMm(width) - 1, HundredthsOfMm(height) - 1);
    out.U32(EmfWriter::kSignature);
    out.U32(EmfWriter::kVersion);
    out.U32(static_cast<uint32_t>(total));
    out.U32(3);  // records
    out.U16(1);  // handles: the metafile's own
    out.U16(0);  // reserved
    out.U32(0);  // description length
    out.U32(0);  // description offset
    out.U32(0);  // palette entries
    out.I32(EmfWriter::kDeviceWidth);
    out.I32(EmfWriter::kDeviceHeight);
    out.I32(EmfWriter::kDeviceWidth * 254 / (kDpi * 10));  // millimetres
    out.I32(EmfWriter::kDeviceHeight * 254 / (kDpi * 10));
    out.U32(0);  // pixel format size
    out.U32(0);  // pixel format offset
    out.U32(0);  // no OpenGL records
    out.I32(EmfWriter::kDeviceWidth * 25400 / kDpi);  // micrometres
    out.I32(EmfWriter::kDeviceHeight * 25400 / kDpi);

    // EMR_STRETCHDIBITS: the whole bitmap, 1:1 at the origin.
    out.U32(EmfWriter::kEmrStretchDiBits);
    out.U32(static_cast<uint32_t>(stretchSize));
    out.Rect(0, 0, right, bottom);
    out.I32(0);  // destination x, y
    out.I32(0);
    out.I32(0);  // source x, y
    out.I32(0);
    out.I32(width);  // source size
    out.I32(height);
    out.U32(EmfWriter::kStretchDiBitsFixedSize);  // bitmap info offset and size
    out.U32(EmfWriter::kBitmapInfoHeaderSize);
    out.U32(EmfWriter::kStretchDiBitsFixedSize + EmfWriter::kBitmapInfoHeaderSize);  // bits offset and size
    out.U32(static_cast<uint32_t>(bitsSize));
    out.U32(0);  // DIB_RGB_COLORS
    out.U32(EmfWriter::kSrcCopy);
    out.I32(width);  // destination size
    out.I32(height);
    // BITMAPINFOHEADER: positive height, so the rows run bottom up.
    out.U32(EmfWriter::kBitmapInfoHeaderSize);
    out.I32(width);
    out.I32(height);
    out.U16(1);   // planes
    out.U16(24);  // bits per pixel
    out.U32(0);   // BI_RGB
    out.U32(static_cast<uint32_t>(bitsSize));
    out.I32(kPixelsPerMetre);
    out.I32(kPixelsPerMetre);
    out.U32(0);  // colours used
    out.U32(0);  // colours important
    return out.Take();
}

// EMR_EOF: no palette; the last field repeats the record's size.
std::vector<uint8_t> Tail() {
    Bytes out(EmfWriter::kEofSize);
    out.U32(EmfWriter::kEmrEof);
    out.U32(EmfWriter::kEofSize);
    out.U32(0);
    out.U32(16);
    out.U32(EmfWriter::kEofSize);
    return out.Take();
}

}  // namespace

std::vector<uint8_t> EmfWriter::Encode(int width, int height, std::span<const uint8_t> bits) {
    std::vector<uint8_t> out = Head(width, height, bits.size());
    if (out.empty()) return out;
    const std::vector<uint8_t> tail = Tail();
    out.reserve(out.size() + bits.size() + tail.size());
    out.insert(out.end(), bits.begin(), bits.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

bool EmfWriter::Write(const std::string& path, int width, int height, std::span<const uint8_t> bits,
                      std::string& error) {
    // The bits go to the file from where they lie: a copy of them beside
    // the picture (tens of megabytes) is what runs out of memory first.
    const std::vector<uint8_t> head = Head(width, height, bits.size());
    if (head.empty()) {
        error = "The image could not be written to " + path + ": it cannot be held in a metafile";
        return false;
    }
    const std::vector<uint8_t> tail = Tail();
    return PictureFileWriter::Write(path, {std::span<const uint8_t>(head), bits, std::span<const uint8_t>(tail)},
                                    error);
}

}  // namespace quillfen::standin
