#include "standin/decoding/IcoReader.h"

#include <algorithm>
#include <cstring>

#include "standin/decoding/BmpReader.h"

namespace quillfen::standin {

namespace {

uint32_t Le16(const uint8_t* b) { return b[0] | (b[1] << 8); }
uint32_t Le32(const uint8_t* b) { return Le16(b) | (Le16(b + 2) << 16); }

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

ReadOutcome IcoReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas) const {
    // The icon's header, then the directory's first entry.
    uint8_t d[6 + 16];
    if (file.Read(0, d, sizeof d) != sizeof d || Le16(d + 4) == 0) return ReadOutcome::kDamaged;
    const uint64_t at = Le32(d + 18), size = file.Size();
    const PictureFile image = file.Part(at, std::min<uint64_t>(Le32(d + 14), size - std::min(at, size)));
    uint8_t b[40];
    if (image.Read(0, b, sizeof b) != sizeof b) return ReadOutcome::kDamaged;
    if (std::memcmp(b, kPngSignature, sizeof kPngSignature) != 0) return ReadBitmapImage(image, b, canvas);
    const PictureHeader png = ImageHeader::Read(image);
    if (png.type != PictureType::kPng || png.cut || png.width != header.width || png.height != header.height)
        return ReadOutcome::kDamaged;
    return Png().Read(image, png, canvas);
}

}  // namespace quillfen::standin
