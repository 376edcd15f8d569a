/*
 * Runs CopyTransparentButtonFace against a test clipboard and reads the placed blocks back. It
 * checks the face copy, the mask's header, colour table and bits, the error for unusable pictures,
 * system-colour translation, and the steps skipped when no mask can be made or the clipboard is
 * busy.
 */
#include "foundation/MCopyTransparent.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/os/Clipboard.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/pictures/Clipboard.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

constexpr uint32_t kMagenta = 0xFF00FF;

class MCopyTransparentTest : public testing::StandinTest {
protected:
    os::Clipboard& Board() { return *platform::Current().clipboard; }

    std::vector<uint8_t> Block(const std::string& format) {
        // A format that was never set reads as an empty block, so a missing format fails the size
        // checks instead of crashing.
        const auto data = Board().GetData(Board().RegisterFormat(format));
        return data ? *data : std::vector<uint8_t>{};
    }

    static uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
        // Reads a little-endian 32-bit value; the top byte is cast first so that its shift to bit
        // 24 stays unsigned.
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    }
};

// A 16 x 16 bitmap on magenta with a dark cross through it.
std::shared_ptr<os::Picture> ButtonBitmap(uint32_t background) {
    std::vector<uint32_t> pixels(16 * 16, background);
    for (int i = 0; i < 16; ++i) {
        // Row 5 and column 9 form the dark cross; every other pixel keeps the background colour.
        pixels[5 * 16 + i] = 0x202020;
        pixels[i * 16 + 9] = 0x202020;
    }
    return os::Picture::Bitmap(16, 16, pixels, "button", 24);
}

TEST_F(MCopyTransparentTest, FaceAndMaskGoOnTheClipboardWithOnesWhereTheColourIs) {
    const auto picture = ButtonBitmap(kMagenta);
    MCopyTransparent::CopyTransparentButtonFace(picture, static_cast<long>(kMagenta));

    ASSERT_TRUE(Board().HasFormat(os::kClipDib));
    const auto dib = *Board().GetData(os::kClipDib);
    EXPECT_EQ(Block("Toolbar Button Face"), dib);

    const auto mask = Block("Toolbar Button Mask");
    // 16 bits pad to 4 bytes per row, and 16 rows give 64; adding the 40-byte header, the 8-byte
    // colour table and 2 spare bytes makes 114.
    const size_t sizeImage = 4 * 16;  // 16 bits padded to 4 bytes, 16 rows
    ASSERT_EQ(mask.size(), 40 + 8 + sizeImage + 2);
    EXPECT_EQ(Get32(mask, 0), 40u);
    EXPECT_EQ(Get32(mask, 4), 16u);
    EXPECT_EQ(Get32(mask, 8), 16u);
    EXPECT_EQ(mask[14], 1);  // one bit per pixel
    EXPECT_EQ(Get32(mask, 20), sizeImage);
    EXPECT_EQ(Get32(mask, 40), 0x000000u);
    EXPECT_EQ(Get32(mask, 44), 0xFFFFFFu);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Byte 48 is the first after the header and colour table, and row y starts at 4 * (15
            // - y) because rows run from the bottom.
            const uint8_t byte = mask[48 + 4 * (15 - y) + x / 8];  // bottom row first
            const bool bit = (byte >> (7 - x % 8)) & 1;
            EXPECT_EQ(bit, picture->Pixel(x, y) == kMagenta) << x << "," << y;
        }
    }
}

TEST_F(MCopyTransparentTest, WithoutTheColourTheMaskIsAllZero) {
    MCopyTransparent::CopyTransparentButtonFace(ButtonBitmap(0xFFFFFF), static_cast<long>(kMagenta));
    const auto mask = Block("Toolbar Button Mask");
    ASSERT_EQ(mask.size(), 40u + 8 + 64 + 2);
    // A white bitmap with a magenta key matches no pixel, so every byte from offset 48 on, spare
    // bytes included, is 0.
    for (size_t i = 48; i < mask.size(); ++i) EXPECT_EQ(mask[i], 0) << i;
}

TEST_F(MCopyTransparentTest, APictureThatIsNoBitmapWithAHandleRaises481AndLeavesTheClipboard) {
    Board().SetText("kept");
    const std::vector<std::shared_ptr<const os::Picture>> bad = {
        nullptr,
        std::make_shared<os::Picture>(os::PictureType::kIcon, 16, 16, std::vector<uint32_t>(256, kMagenta)),
        std::make_shared<os::Picture>(os::PictureType::kMetafile, 1, 1, std::vector<uint32_t>(1, 0)),
        std::make_shared<os::Picture>(os::PictureType::kBitmap, 1, 1, std::vector<uint32_t>(1, 0), "", false),
    };
    // Each case must raise before the clipboard is touched, so the text placed first is still
    // there after every one.
    for (const auto& picture : bad) {
        try {
            MCopyTransparent::CopyTransparentButtonFace(picture, static_cast<long>(kMagenta));
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kInvalidPicture);
        }
        EXPECT_EQ(Board().GetText(), "kept");
    }
}

TEST_F(MCopyTransparentTest, ASystemColourIsTranslatedFirst) {
    // System colour 5, the window colour, is white.
    MCopyTransparent::CopyTransparentButtonFace(ButtonBitmap(0xFFFFFF), static_cast<long>(0x80000005));
    const auto mask = Block("Toolbar Button Mask");
    ASSERT_FALSE(mask.empty());
    // 0x80 is the top bit of the first mask byte, which is x = 0 of the bottom row.
    EXPECT_EQ(mask[48] & 0x80, 0x80);  // bottom-left pixel is white: transparent
}

TEST_F(MCopyTransparentTest, StepsThatCannotRunAreSkippedSilently) {
    // Too wide for a mask: the picture goes on the clipboard, the private formats do not.
    const auto wide = os::Picture::Bitmap(30001, 1, std::vector<uint32_t>(30001, kMagenta));
    MCopyTransparent::CopyTransparentButtonFace(wide, static_cast<long>(kMagenta));
    EXPECT_TRUE(Board().HasFormat(os::kClipDib));
    // A side of 30001 makes CreateMaskBitmap answer none, so neither private format appears even
    // though the picture itself was placed.
    EXPECT_FALSE(Board().HasFormat(Board().RegisterFormat("Toolbar Button Mask")));
    EXPECT_FALSE(Board().HasFormat(Board().RegisterFormat("Toolbar Button Face")));

    // Another program holds the clipboard: nothing is placed and nothing raised.
    standin::ClipboardOf(host()).SetBusy(true);
    MCopyTransparent::CopyTransparentButtonFace(ButtonBitmap(kMagenta), static_cast<long>(kMagenta));
    standin::ClipboardOf(host()).SetBusy(false);
    // The busy clipboard kept the 16 x 16 picture out, so the 30001-wide picture from the first
    // half is still there.
    EXPECT_EQ(Board().GetPicture()->Width(), 30001);
}

TEST_F(MCopyTransparentTest, MasksAreMadeOnlyForSidesFromOneTo30000) {
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {30000, 1}, {1, 30000}, {30001, 1}, {1, 30001}};
    for (const auto& [w, h] : sizes) {
        const os::Picture picture(os::PictureType::kBitmap, w, h,
                                  std::vector<uint32_t>(static_cast<size_t>(w) * h, 0));
        // Only the 30001 sizes fall outside 1 to 30000; the pixel and colour values do not affect
        // whether a mask is made.
        EXPECT_EQ(MCopyTransparent::CreateMaskBitmap(picture, 0).has_value(), w <= 30000 && h <= 30000) << w << "x" << h;
    }
}

}  // namespace
}  // namespace quillfen
