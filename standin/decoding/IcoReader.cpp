/*
 * Decodes the first image an icon's directory lists. Measure finds that image's bytes, then either
 * measures them with the PNG reader or checks a bitmap information header and builds its palette
 * and row layout. It attaches the result to the header as an IcoLayout only when nothing is cut
 * short. Read decodes from that layout alone, so Measure must run first.
 */
#include "standin/decoding/IcoReader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "standin/decoding/PngReader.h"
#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

// An injected reader wins, else the reader registered for the PNG type.
const PictureReader& IcoReader::Png() const { return png_ != nullptr ? *png_ : *ReaderFor(PictureType::kPng); }

bool IcoReader::Prepare() const { return Png().Prepare(); }

// The directory's first image, which is what is read: a PNG, or a bitmap
// information header of 40 bytes, uncompressed, with twice the height (the
// colours, then the transparency mask), both whole inside the image's bytes.
// The decode goes by what is found here: where the image lies, the PNG's
// own header, or the bitmap's colours and rows.
void IcoReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    uint8_t h[22];
    // The 6-byte directory header plus the first 16-byte entry; a count of zero images leaves the
    // header unsized.
    if (!f.Read(0, h, sizeof h) || Le16(h + 4) == 0) return;
    auto layout = std::make_shared<IcoLayout>();
    layout->at = Le32(h + 18);
    // The length is clamped to what lies past the offset, so an offset past the file's end gives 0
    // bytes and fails the 40-byte check.
    layout->bytes = std::min<uint64_t>(Le32(h + 14), f.Size() - std::min(layout->at, f.Size()));
    uint8_t b[40];
    if (layout->bytes < 40 || !f.Read(layout->at, b, sizeof b)) return;
    if (std::memcmp(b, PngReader::kSignature, sizeof PngReader::kSignature) == 0) {
        PictureHeader& png = layout->pngHeader;
        png.type = PictureType::kPng;
        // The PNG sees only its own bytes, from the image's offset.
        Png().Measure(file.Part(layout->at, layout->bytes), limits, png);
        if (!png.Sized()) return;
        header.Declare(png.width, png.height);
        header.cut = png.cut;
        layout->png = true;
    } else {
        const long long width = static_cast<int32_t>(Le32(b + 4)), height = static_cast<int32_t>(Le32(b + 8));
        const unsigned bits = Le16(b + 14);
        const uint64_t row = BitmapRowBytes(width, bits), maskRow = BitmapRowBytes(width, 1);
        // Only uncompressed 40-byte headers qualify; the halved height drops the transparency mask
        // from the picture.
        if (Le32(b) != 40 || Le32(b + 16) != 0 || row == 0 || height % 2 != 0 || !header.Declare(width, height / 2)) return;
        // Only depths of 8 bits or fewer have a palette: 4 bits gives 16 entries, 64 bytes.
        const uint64_t colours = bits <= 8 ? 1u << bits : 0;
        // Mask rows are counted too, so a truncated mask marks the image cut; the saturating
        // multiply keeps a huge height from wrapping.
        header.cut = 40 + 4 * colours + SaturatingMul(row + maskRow, static_cast<uint64_t>(header.height)) > layout->bytes;
        BitmapLayout& l = layout->bitmap;
        l.width = static_cast<uint32_t>(header.width);
        l.height = static_cast<uint32_t>(header.height);
        l.bits = bits;
        l.dataAt = 40 + 4 * colours;
        if (bits == 16) std::copy(std::begin(kBitmap555), std::end(kBitmap555), l.masks);
        if (bits == 32) std::copy(std::begin(kBitmapBgra), std::end(kBitmapBgra), l.masks);
        uint8_t table[4 * 256];
        if (header.cut || (colours != 0 && !f.Read(layout->at + 40, table, 4 * colours))) return;
        // The entry's fourth byte is ignored and alpha forced opaque.
        for (unsigned i = 0; i < colours; ++i) l.palette[i] = 0xFF000000u | Le24(table + 4 * i);
    }
    // A cut image gets no layout, so Read reports it damaged.
    if (!header.cut) header.layout = std::move(layout);
}

ReadOutcome IcoReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                            const Limits& limits) const {
    const IcoLayout* layout = header.LayoutAs<IcoLayout>();
    if (layout == nullptr) return ReadOutcome::kDamaged;
    const PictureFile image = file.Part(layout->at, layout->bytes);
    // The directory is not read again here.
    return layout->png ? Png().Read(image, layout->pngHeader, canvas, limits) : ReadBitmap(image, layout->bitmap, canvas);
}

}  // namespace quillfen::standin
