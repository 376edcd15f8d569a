/*
 * Builds a one-bit transparency mask from a bitmap and places the bitmap and the mask on the
 * clipboard. CopyTransparentButtonFace first checks the picture, then translates the colour,
 * builds the mask and puts the picture on the clipboard. Only after that does it copy the
 * clipboard's bitmap into the face format and the packed mask into the mask format, because the
 * face is read back from what the picture step placed. Every step after the check runs under
 * IgnoreErrors, so a failing step just leaves its output out.
 */
#include "foundation/MCopyTransparent.h"

#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/Clipboard.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"

namespace quillfen::MCopyTransparent {

namespace {

constexpr int kMaxSide = 30000;
constexpr size_t kHeaderSize = 40;
constexpr size_t kColourTableSize = 8;
constexpr size_t kSpare = 2;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Bytes per row at one bit per pixel, rounded up to whole 4-byte words: width 16 gives 4, and
// width 33 gives 8.
size_t Stride(int width) { return ((static_cast<size_t>(width) + 31) / 32) * 4; }

os::Clipboard* Board() {
    os::Clipboard* board = platform::Current().clipboard;
    if (board == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return board;
}

}  // namespace

bool MaskBitmap::Bit(int x, int y) const {
    // Rows are stored bottom-up, so row y sits at height - 1 - y; an index past the stored rows
    // makes at() throw.
    const uint8_t byte = rows.at(Stride(width) * (height - 1 - y) + x / 8);
    return (byte >> (7 - x % 8)) & 1;
}

std::optional<MaskBitmap> CreateMaskBitmap(const os::Picture& bitmap, uint32_t colour) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) return std::nullopt;
    MaskBitmap mask{w, h, std::vector<uint8_t>(Stride(w) * h, 0)};
    // As a copy into a monochrome bitmap with the transparent colour as the
    // background: that colour becomes 1 (white), every other colour 0.
    for (int y = 0; y < h; ++y) {
        uint8_t* row = mask.rows.data() + Stride(w) * (h - 1 - y);
        for (int x = 0; x < w; ++x)
            if ((bitmap.Pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) row[x / 8] |= 0x80 >> (x % 8);
    }
    return mask;
}

std::vector<uint8_t> PackMask(const MaskBitmap& mask) {
    const size_t sizeImage = mask.rows.size();
    std::vector<uint8_t> block(kHeaderSize + kColourTableSize + sizeImage + kSpare, 0);
    Put32(block, 0, kHeaderSize);
    Put32(block, 4, static_cast<uint32_t>(mask.width));
    Put32(block, 8, static_cast<uint32_t>(mask.height));
    // Offsets 12 and 14 are the plane count and the bits per pixel of the standard bitmap info
    // header; the compression field at 16 stays 0.
    Put16(block, 12, 1);
    Put16(block, 14, 1);
    Put32(block, 20, static_cast<uint32_t>(sizeImage));
    // Colour table of a monochrome bitmap: black, then white.
    Put32(block, 40, 0x00000000);
    Put32(block, 44, 0x00FFFFFF);
    std::copy(mask.rows.begin(), mask.rows.end(), block.begin() + kHeaderSize + kColourTableSize);
    return block;
}

void CopyMaskToClipboard(const MaskBitmap& mask) {
    if (mask.rows.empty()) return;
    os::Clipboard* board = Board();
    if (!board->Open()) return;
    const unsigned faceFormat = board->RegisterFormat("Toolbar Button Face");
    const unsigned maskFormat = board->RegisterFormat("Toolbar Button Mask");
    IgnoreErrors([&] {
        // The face format gets a copy only when the picture step left a bitmap on the clipboard.
        if (!board->HasFormat(os::kClipDib)) return;
        if (auto dib = board->GetData(os::kClipDib)) board->SetData(faceFormat, std::move(*dib));
    });
    IgnoreErrors([&] { board->SetData(maskFormat, PackMask(mask)); });
    board->Close();
}

void CopyTransparentButtonFace(const std::shared_ptr<const os::Picture>& picture, long transparentColour) {
    if (!picture || picture->Type() != os::PictureType::kBitmap || picture->Handle() == 0)
        throw VbError(vberr::kInvalidPicture, "Invalid picture");
    // A true-colour picture has no palette; the halftone palette the system
    // would make for it leaves plain colours as they are.
    uint32_t colour = 0;
    IgnoreErrors([&] { colour = os::Picture::TranslateColor(transparentColour); });
    std::optional<MaskBitmap> mask;
    IgnoreErrors([&] { mask = CreateMaskBitmap(*picture, colour); });
    IgnoreErrors([&] { Board()->SetPicture(*picture); });
    IgnoreErrors([&] {
        if (mask) CopyMaskToClipboard(*mask);
    });
}

}  // namespace quillfen::MCopyTransparent
