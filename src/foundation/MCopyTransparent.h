#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillfen::os {
class Picture;
}

// Command-bar button faces with one transparent colour: the bitmap and its
// one-bit mask go on the clipboard in the two private formats that the host's
// paste-face command reads.
namespace quillfen::MCopyTransparent {

// A one-bit mask: 1 where the bitmap has the transparent colour.
struct MaskBitmap {
    int width = 0;
    int height = 0;
    // Rows from the bottom, each padded to 4 bytes, most significant bit first.
    std::vector<uint8_t> rows;
    bool Bit(int x, int y) const;
};

// Puts the picture on the clipboard as a device-independent bitmap, then
// "Toolbar Button Face" (the same bytes) and "Toolbar Button Mask". Raises
// 481 for a missing picture, one that is not a bitmap, or one without a
// handle; the clipboard is then untouched. Every later step ignores its own
// failure.
void CopyTransparentButtonFace(const std::shared_ptr<const os::Picture>& picture, long transparentColour);

// The mask of a bitmap for a colour; none when a side is outside 1 to 30000.
std::optional<MaskBitmap> CreateMaskBitmap(const os::Picture& bitmap, uint32_t colour);

// Places the two private formats (internal); nothing when the mask is empty
// or the clipboard cannot be opened.
void CopyMaskToClipboard(const MaskBitmap& mask);

// The packed mask block: header, black and white colour table, rows, and
// two spare bytes.
std::vector<uint8_t> PackMask(const MaskBitmap& mask);

}  // namespace quillfen::MCopyTransparent
