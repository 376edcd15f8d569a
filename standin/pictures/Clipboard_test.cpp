#include "standin/pictures/Clipboard.h"

#include <gtest/gtest.h>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"

namespace quillfen::standin {
namespace {

// Registered numbers start at 0xC000, and a name in another case maps to the first number, whose
// spelling FormatName keeps.
TEST(ClipboardTest, RegisteredFormatsKeepTheirNumberWhateverTheCase) {
    Clipboard clip;
    const unsigned face = clip.RegisterFormat("Toolbar Button Face");
    const unsigned mask = clip.RegisterFormat("Toolbar Button Mask");
    EXPECT_GE(face, 0xC000u);
    EXPECT_NE(face, mask);
    EXPECT_EQ(clip.RegisterFormat("toolbar button face"), face);
    EXPECT_EQ(clip.FormatName(mask), "Toolbar Button Mask");
}

TEST(ClipboardTest, BlocksNeedAnOpenClipboardAndABusyOneCannotBeOpened) {
    Clipboard clip;
    // Writing to a clipboard that was never opened is refused without an error.
    EXPECT_FALSE(clip.SetData(os::kClipText, {1}));
    clip.SetBusy(true);
    EXPECT_FALSE(clip.Open());
    // SetText opens for itself, so a busy clipboard surfaces as a VbError.
    EXPECT_THROW(clip.SetText("x"), VbError);
    clip.SetBusy(false);
    ASSERT_TRUE(clip.Open());
    EXPECT_FALSE(clip.Open());  // already open
    clip.SetRefuseData(true);
    EXPECT_FALSE(clip.SetData(os::kClipText, {1}));
    clip.SetRefuseData(false);
    // SetData accepts a number that was never registered.
    EXPECT_TRUE(clip.SetData(0xC001, {1, 2}));
    clip.Close();
    // GetData reads after Close.
    EXPECT_EQ(*clip.GetData(0xC001), (std::vector<uint8_t>{1, 2}));
}

// SetPicture stores a 24-bit DIB, and the bitmap format is answered from that same block.
TEST(ClipboardTest, APictureRoundTripsAsADeviceIndependentBitmap) {
    Clipboard clip;
    std::vector<uint32_t> pixels = {0xFF00FF, 0x000000, 0x123456, 0xFFFFFF, 0x0000FF, 0x00FF00};
    const auto picture = os::Picture::Bitmap(3, 2, pixels, "test", 24);
    clip.SetPicture(*picture);
    EXPECT_TRUE(clip.HasFormat(os::kClipDib));
    EXPECT_TRUE(clip.HasFormat(os::kClipBitmap));
    const auto back = clip.GetPicture();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 3);
    EXPECT_EQ(back->Height(), 2);
    EXPECT_EQ(back->Pixels(), pixels);
    // 24-bit rows of 3 pixels are padded from 9 to 12 bytes.
    EXPECT_EQ(clip.GetData(os::kClipDib)->size(), 40u + 2 * 12);
    // SetText empties the clipboard first, so the picture is gone.
    clip.SetText("log");
    EXPECT_FALSE(clip.HasFormat(os::kClipDib));
    EXPECT_EQ(clip.GetText(), "log");
}

// The renderer counter shows that HasFormat, even for the substituted bitmap, does not render. The
// second read reuses the stored block.
TEST(ClipboardTest, ADelayedBlockIsRenderedWhenFirstRead) {
    Clipboard clip;
    int rendered = 0;
    clip.SetDelayed(os::kClipDib, [&] {
        ++rendered;
        return os::Picture::Bitmap(1, 1, {0xABCDEF})->ToDib();
    });
    EXPECT_EQ(rendered, 0);
    EXPECT_TRUE(clip.HasFormat(os::kClipBitmap));
    EXPECT_EQ(clip.GetPicture()->Pixel(0, 0), 0xABCDEFu);
    clip.GetPicture();
    EXPECT_EQ(rendered, 1);
}

// Entries keep the order in which they were offered, and the metafile formats are never
// substituted for each other.
TEST(ClipboardTest, OfferedBlocksJoinTheContentsAndAFailedRenderingReadsAsAbsent) {
    Clipboard clip;
    auto renderer = [](int& count, bool succeed) -> Clipboard::Renderer {
        return [&count, succeed]() -> std::optional<std::vector<uint8_t>> {
            ++count;
            if (!succeed) return std::nullopt;
            return os::Picture::Bitmap(1, 1, {0x123456})->ToDib();
        };
    };
    int good = 0, bad = 0;
    EXPECT_FALSE(clip.Offer(os::kClipEnhancedMetafile, renderer(good, true)));  // not open
    ASSERT_TRUE(clip.Open());
    EXPECT_TRUE(clip.Offer(os::kClipEnhancedMetafile, renderer(good, true)));
    EXPECT_TRUE(clip.Offer(os::kClipBitmap, renderer(bad, false)));
    clip.Close();
    EXPECT_EQ(clip.Formats(), (std::vector<unsigned>{os::kClipEnhancedMetafile, os::kClipBitmap}));
    EXPECT_FALSE(clip.HasFormat(os::kClipMetafilePicture));
    EXPECT_TRUE(clip.HasFormat(os::kClipDib));  // offered for the bitmap
    // The owner could not render the bitmap: listed, but nothing to read.
    EXPECT_EQ(clip.GetPictureOf(os::kClipBitmap), nullptr);
    EXPECT_EQ(clip.GetPictureOf(os::kClipDib), nullptr);
    EXPECT_TRUE(clip.HasFormat(os::kClipBitmap));
    EXPECT_EQ(bad, 1);
    const auto emf = clip.GetPictureOf(os::kClipEnhancedMetafile);
    ASSERT_TRUE(emf);
    EXPECT_EQ(emf->Type(), os::PictureType::kEnhancedMetafile);
    EXPECT_EQ(emf->Pixel(0, 0), 0x123456u);
    clip.GetPictureOf(os::kClipEnhancedMetafile);
    EXPECT_EQ(good, 1);
    EXPECT_EQ(clip.GetPictureOf(os::kClipText), nullptr);  // not a picture format
}

// Reads through both the bitmap and the DIB number must return a picture holding the very block
// the renderer returned, compared by pointer.
TEST(ClipboardTest, ReadingAPictureSharesTheBlockInsteadOfCopyingIt) {
    Clipboard clip;
    const auto picture = os::Picture::Bitmap(3, 2, {0xFF00FF, 0x000000, 0x123456, 0xFFFFFF, 0x0000FF, 0x00FF00}, "", 24);
    auto block = std::make_shared<const std::vector<uint8_t>>(picture->ToDib());
    ASSERT_TRUE(clip.Open());
    ASSERT_TRUE(clip.OfferShared(os::kClipBitmap, [block] { return block; }));
    clip.Close();
    for (unsigned format : {os::kClipBitmap, os::kClipDib}) {
        const auto back = clip.GetPictureOf(format);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Dib(), block);
        EXPECT_EQ(back->Pixels(), picture->Pixels());
    }
}

// Offsets follow the 40-byte BITMAPINFOHEADER: width at 4, height at 8, bit count at 14,
// compression at 16. The good 2x2 block is 40 + 2 * 8 = 56 bytes (rows of 6 bytes padded to 8), so
// a cut at 50 loses pixel bytes.
TEST(ClipboardTest, BlocksThatAreNoBitmapGiveNoPicture) {
    const std::vector<uint8_t> good = os::Picture::Bitmap(2, 2, {1, 2, 3, 4}, "", 24)->ToDib();
    struct Case {
        const char* what;
        size_t at;  // byte changed; the block is cut there when value < 0
        int value;
    } cases[] = {{"cut short", 50, -1}, {"16 bits a pixel", 14, 16}, {"compressed", 16, 1}, {"no width", 4, 0},
                 {"no height", 8, 0}, {"short header", 0, 12}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.value < 0) bad.resize(c.at);
        else bad[c.at] = static_cast<uint8_t>(c.value);
        EXPECT_EQ(os::Picture::FromDib(bad), nullptr) << c.what;
    }
    EXPECT_NE(os::Picture::FromDib(good), nullptr);
    EXPECT_EQ(os::Picture::OfDib(os::PictureType::kBitmap, nullptr), nullptr);
}

// Any bitmap may be put under the metafile formats. It reads back with the metafile type and the
// same pixels, and no bitmap is synthesised from it.
TEST(ClipboardTest, AnyPictureGoesUnderAnyPictureFormats) {
    Clipboard clip;
    const auto picture = os::Picture::Bitmap(2, 1, {0x0000FF, 0x00FF00});
    clip.PutPicture(*picture, {os::kClipMetafilePicture, os::kClipEnhancedMetafile});
    EXPECT_EQ(clip.Formats(), (std::vector<unsigned>{os::kClipMetafilePicture, os::kClipEnhancedMetafile}));
    EXPECT_FALSE(clip.HasFormat(os::kClipBitmap));
    EXPECT_EQ(clip.GetPictureOf(os::kClipMetafilePicture)->Type(), os::PictureType::kMetafile);
    EXPECT_EQ(clip.GetPictureOf(os::kClipMetafilePicture)->Pixels(), picture->Pixels());
    EXPECT_THROW(clip.PutPicture(*picture, {os::kClipText}), VbError);
    EXPECT_TRUE(clip.HasFormat(os::kClipMetafilePicture));  // a refused put changes nothing
}

}  // namespace
}  // namespace quillfen::standin
