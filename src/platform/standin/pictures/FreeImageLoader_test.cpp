/*
 * Tests FreeImageLoader on a PNG it writes itself, on missing, non-image and folder paths, and
 * with the loader made unavailable. Each test gets a fresh folder named after the process id,
 * removed again afterwards.
 */
#include "platform/standin/pictures/FreeImageLoader.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"

namespace quillfen::standin {
namespace {

class FreeImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qf_fil_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A 5 x 3 PNG: red everywhere, a half transparent white top-left pixel.
    std::string WritePng() {
        FIBITMAP* bmp = FreeImage_Allocate(5, 3, 32);
        for (unsigned y = 0; y < 3; ++y) {
            BYTE* row = FreeImage_GetScanLine(bmp, y);
            for (unsigned x = 0; x < 5; ++x) {
                BYTE* p = row + 4 * x;
                p[FI_RGBA_RED] = 255;
                p[FI_RGBA_GREEN] = 0;
                p[FI_RGBA_BLUE] = 0;
                p[FI_RGBA_ALPHA] = 255;
            }
        }
        BYTE* top = FreeImage_GetScanLine(bmp, 2);  // the top row is stored last
        // Only the first pixel of that row changes, and the loader returns it as Pixel(0, 0).
        top[FI_RGBA_RED] = top[FI_RGBA_GREEN] = top[FI_RGBA_BLUE] = 255;
        top[FI_RGBA_ALPHA] = 128;
        const std::string path = (dir_ / "rxStart.png").string();
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, bmp, path.c_str(), 0));
        FreeImage_Unload(bmp);
        return path;
    }

    std::filesystem::path dir_;
    FreeImageLoader loader_;
};

TEST_F(FreeImageLoaderTest, APngBecomesABitmapOfItsSizeWithAlphaOverBlack) {
    const auto picture = loader_.Load(WritePng());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Type(), os::PictureType::kBitmap);
    EXPECT_NE(picture->Handle(), 0);
    EXPECT_EQ(picture->Width(), 5);
    EXPECT_EQ(picture->Height(), 3);
    // Pixel(4, 2) is the bottom-right pixel, still opaque red.
    EXPECT_EQ(picture->Pixel(4, 2), 0x0000FFu);  // red as &H00BBGGRR&
    // Half-transparent white over black: 255 * 128 / 255 = 128 per channel.
    EXPECT_EQ(picture->Pixel(0, 0), 0x808080u);
}

TEST_F(FreeImageLoaderTest, MissingOrUnreadableFilesGiveNoPicture) {
    EXPECT_EQ(loader_.Load((dir_ / "missing.png").string()), nullptr);
    const auto text = dir_ / "notes.png";
    // The content names no format, so the .png name is tried next, and FreeImage then fails to
    // load the file.
    std::ofstream(text) << "not an image";
    EXPECT_EQ(loader_.Load(text.string()), nullptr);
    // A folder is not a regular file and is turned away before FreeImage sees it.
    EXPECT_EQ(loader_.Load(dir_.string()), nullptr);
}

TEST_F(FreeImageLoaderTest, AnUnavailableLoaderRaises) {
    loader_.SetUnavailable(true);
    // The check comes before the file is looked at, so even a readable PNG raises.
    EXPECT_THROW(loader_.Load(WritePng()), VbError);
}

}  // namespace
}  // namespace quillfen::standin
