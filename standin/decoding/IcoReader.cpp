#include "standin/decoding/IcoReader.h"

#include <algorithm>
#include <cstring>

#include "standin/decoding/BmpReader.h"
#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A bitmap image: its information header `b`, then its colours, then its
// rows from the bottom.
ReadOutcome ReadBitmapImage(const PictureFile& image, const uint8_t* b, const PixelCanvas& canvas) {
    const auto width = static_cast<int32_t>(Le32(b + 4)), height = static_cast<int32_t>(Le32(b + 8));
    BitmapLayout l;
    l.bits = Le16(b + 14);
    if (Le32(b) != 40 || Le32(b + 16) != 0 || width <= 0 || height <= 0 || height % 2 != 0) return ReadOutcome::kDamaged;
    l.width = static_cast<uint32_t>(width);
    l.height = static_cast<uint32_t>(height / 2);
    l.dataAt = 40;
    if (l.bits <= 8) {
        const unsigned colours = 1u << l.bits;
        uint8_t table[4 * 256];
        if (l.bits == 0 || image.Read(40, table, 4 * colours) != 4 * colours) return ReadOutcome::kDamaged;
        for (unsigned i = 0; i < colours; ++i)
            l.palette[i] = 0xFF000000u | uint32_t{table[4 * i + 2]} << 16 | uint32_t{table[4 * i + 1]} << 8 | table[4 * i];
        l.dataAt += 4 * colours;
    } else if (l.bits == 16) {
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    } else if (l.bits == 32) {
        l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF, l.masks[3] = 0xFF000000;
    }
    return ReadBitmap(image, l, canvas);
}

}  // namespace

const PictureReader& IcoReader::Png() const { return png_ != nullptr ? *png_ : *ReaderFor(PictureType::kPng); }

bool IcoReader::Prepare() const { return Png().Prepare(); }

// The directory's first image, which is what the reader loads: a PNG, or a
// bitmap information header with twice the height (the colours, then the
// transparency mask), both whole inside the image's bytes.
void IcoReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    uint8_t h[22];
    if (!f.Read(0, h, sizeof h) || Le16(h + 4) == 0) return;
    const uint64_t at = Le32(h + 18), bytes = std::min<uint64_t>(Le32(h + 14), f.Size() - std::min(at, f.Size()));
    uint8_t b[40];
    if (bytes < 40 || !f.Read(at, b, sizeof b)) return;
    if (std::memcmp(b, kPngSignature, sizeof kPngSignature) == 0) {
        PictureHeader png;
        png.type = PictureType::kPng;
        Png().Measure(file.Part(at, bytes), limits, png);
        if (!png.Sized()) return;
        header.Declare(png.width, png.height);
        header.cut = png.cut;
        return;
    }
    const long long width = static_cast<int32_t>(Le32(b + 4)), height = static_cast<int32_t>(Le32(b + 8));
    const unsigned bits = Le16(b + 14);
    const uint64_t row = BitmapRowBytes(width, bits), maskRow = BitmapRowBytes(width, 1);
    if (Le32(b) != 40 || Le32(b + 16) != 0 || row == 0 || height % 2 != 0 || !header.Declare(width, height / 2)) return;
    const uint64_t colours = bits <= 8 ? 4ull << bits : 0;
    header.cut = 40 + colours + (row + maskRow) * static_cast<uint64_t>(header.height) > bytes;
}

ReadOutcome IcoReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                            const Limits& limits) const {
    // The icon's header, then the directory's first entry.
    uint8_t d[6 + 16];
    if (file.Read(0, d, sizeof d) != sizeof d || Le16(d + 4) == 0) return ReadOutcome::kDamaged;
    const uint64_t at = Le32(d + 18), size = file.Size();
    const PictureFile image = file.Part(at, std::min<uint64_t>(Le32(d + 14), size - std::min(at, size)));
    uint8_t b[40];
    if (image.Read(0, b, sizeof b) != sizeof b) return ReadOutcome::kDamaged;
    if (std::memcmp(b, kPngSignature, sizeof kPngSignature) != 0) return ReadBitmapImage(image, b, canvas);
    PictureHeader png;
    png.type = PictureType::kPng;
    Png().Measure(image, limits, png);
    if (!png.Sized() || png.cut || png.width != header.width || png.height != header.height) return ReadOutcome::kDamaged;
    return Png().Read(image, png, canvas, limits);
}

}  // namespace quillfen::standin
