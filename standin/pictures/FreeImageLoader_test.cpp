#include "standin/pictures/FreeImageLoader.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/pictures/PngEncoder.h"
#include "support/DataLimit.h"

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
    EXPECT_EQ(picture->Pixel(4, 2), 0x0000FFu);  // red as &H00BBGGRR&
    EXPECT_EQ(picture->Pixel(0, 0), 0x808080u);
}

TEST_F(FreeImageLoaderTest, MissingOrUnreadableFilesGiveNoPicture) {
    EXPECT_EQ(loader_.Load((dir_ / "missing.png").string()), nullptr);
    const auto text = dir_ / "notes.png";
    std::ofstream(text) << "not an image";
    EXPECT_EQ(loader_.Load(text.string()), nullptr);
    EXPECT_EQ(loader_.Load(dir_.string()), nullptr);
}

// HeaderBytes of a file, written out by field.
class HeaderBytes {
public:
    HeaderBytes& Text(const std::string& t) {
        b_.insert(b_.end(), t.begin(), t.end());
        return *this;
    }
    HeaderBytes& U8(unsigned v) {
        b_.push_back(static_cast<char>(v));
        return *this;
    }
    HeaderBytes& Le16(unsigned v) { return U8(v & 0xFF).U8(v >> 8); }
    HeaderBytes& Le32(uint32_t v) { return Le16(v & 0xFFFF).Le16(v >> 16); }
    HeaderBytes& Be16(unsigned v) { return U8(v >> 8).U8(v & 0xFF); }
    HeaderBytes& Be32(uint32_t v) { return Be16(v >> 16).Be16(v & 0xFFFF); }
    HeaderBytes& Zeros(size_t n) {
        b_.append(n, '\0');
        return *this;
    }
    // A number in 7-bit groups, the high bit saying more follow.
    HeaderBytes& MultiByte(uint32_t v) {
        std::string groups;
        do {
            groups.insert(groups.begin(), static_cast<char>((v & 0x7F) | (groups.empty() ? 0 : 0x80)));
            v >>= 7;
        } while (v != 0);
        return Text(groups);
    }
    const std::string& Get() const { return b_; }

private:
    std::string b_;
};

// Headers that declare a size and hold almost no pixels: the size is read
// from the header, for every format whose reader would decode the pixels
// to tell it (a GIF saying 65535 x 65535 decodes into 19.5 GB).
TEST_F(FreeImageLoaderTest, TheSizeIsReadFromTheHeaderOfEveryFormatWithoutDecoding) {
    struct Case {
        const char* file;
        std::string bytes;
        long long width, height;
    };
    const std::string jp2Signature = HeaderBytes().Be32(12).Text("jP  ").Be32(0x0D0A870A).Get();
    const Case cases[] = {
        // Screen and first image 40000 x 2: 35 bytes in all.
        {"wide.gif",
         HeaderBytes().Text("GIF89a").Le16(40000).Le16(2).Zeros(3).U8(0x2C).Le16(0).Le16(0).Le16(40000).Le16(2).U8(0).U8(2)
             .U8(2).Le16(0x4C).U8(0).U8(0x3B).Zeros(6).Get(),
         40000, 2},
        // A small screen, the image after an extension block is the large one.
        {"later.gif",
         HeaderBytes().Text("GIF89a").Le16(10).Le16(10).U8(0x80).Zeros(2).Zeros(6).U8(0x21).U8(0xF9).U8(4).Zeros(4).U8(0)
             .U8(0x2C).Le16(0).Le16(0).Le16(65535).Le16(65535).U8(0).U8(2).U8(0).U8(0x3B).Get(),
         65535, 65535},
        {"wide.wbmp", HeaderBytes().U8(0).U8(0).MultiByte(40000).MultiByte(2).Zeros(8).Get(), 40000, 2},
        {"wide.xbm", "#define wide_width 40000\n#define wide_height 2\nstatic char wide_bits[] = {\n0x00 };\n", 40000, 2},
        {"wide.dds", HeaderBytes().Text("DDS ").Le32(124).Le32(0x1007).Le32(2).Le32(40000).Zeros(108).Get(), 40000, 2},
        {"wide.sgi", HeaderBytes().Be16(474).U8(0).U8(1).Be16(2).Be16(40000).Be16(2).Be16(1).Zeros(500).Get(), 40000, 2},
        {"wide.iff", HeaderBytes().Text("FORM").Be32(40).Text("ILBM").Text("BMHD").Be32(20).Be16(40000).Be16(2).Zeros(16).Get(), 40000, 2},
        {"wide.mng",
         HeaderBytes().U8(0x8A).Text("MNG\r\n").U8(0x1A).U8(0x0A).Be32(28).Text("MHDR").Be32(40000).Be32(2).Zeros(20).Zeros(4)
             .Be32(0).Text("MEND").Zeros(4).Get(),
         40000, 2},
        {"wide.j2k", HeaderBytes().Be16(0xFF4F).Be16(0xFF51).Be16(41).Be16(0).Be32(40010).Be32(12).Be32(10).Be32(10).Zeros(24).Get(), 40000, 2},
        {"wide.jp2",
         jp2Signature + HeaderBytes().Be32(20).Text("ftypjp2 ").Be32(0).Text("jp2 ").Be32(30).Text("jp2h").Be32(22).Text("ihdr")
                            .Be32(2).Be32(40000).Be16(3).U8(7).U8(7).U8(0).U8(0).Get(),
         40000, 2},
        {"wide.pct", HeaderBytes().Zeros(512).Be16(0).Be16(0).Be16(0).Be16(3000).Be16(30000).Be16(0x0011).Be16(0x02FF).Get(), 30000, 3000},
        {"c64.koa", HeaderBytes().U8(0x00).U8(0x60).Zeros(10001).Get(), 320, 200},
        // Rows over the million pixels its reader stops at: a range as wide
        // as the sheet.
        {"wide.png",
         HeaderBytes().U8(0x89).Text("PNG\r\n").U8(0x1A).U8(0x0A).Be32(13).Text("IHDR").Be32(1048576).Be32(20).U8(8).U8(2)
             .Zeros(3).Zeros(4).Get(),
         1048576, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir_ / c.file).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        long long w = 0, h = 0;
        ASSERT_TRUE(FreeImageLoader::ReadSize(path, w, h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // Formats whose reader tells the size itself still do.
    long long w = 0, h = 0;
    ASSERT_TRUE(FreeImageLoader::ReadSize(WritePng(), w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    // A header cut short tells nothing.
    std::ofstream((dir_ / "short.gif").string(), std::ios::binary) << "GIF89a\x40";
    EXPECT_FALSE(FreeImageLoader::ReadSize((dir_ / "short.gif").string(), w, h));
}

// Whether a file is a picture is read from its type and header: a header
// declaring more pixels than memory holds (a PGM of 100,000 x 100,000 is
// 10 GB decoded) is a picture, and nothing of it is decoded.
TEST_F(FreeImageLoaderTest, APictureIsToldByItsTypeAndHeaderWithoutDecoding) {
    struct Case {
        const char* file;
        std::string bytes;
        bool picture;
    };
    const Case cases[] = {
        {"huge.pgm", "P5\n100000 100000\n255\n" + std::string(80, '\0'), true},
        {"huge.tga", HeaderBytes().U8(0).U8(0).U8(2).Zeros(5).Le16(0).Le16(0).Le16(65535).Le16(65535).U8(24).U8(0x20)
                         .Zeros(82).Get(), true},
        {"huge.psd", HeaderBytes().Text("8BPS").Be16(1).Zeros(6).Be16(3).Be32(30000).Be32(30000).Be16(8).Be16(3)
                         .Zeros(14).Get(), true},
        {"notes.png", "not a picture at all", false},
        {"cut.png", "\x89PNG\r\n\x1a\n", false},
    };
    const unsigned long decodes = FreeImageLoader::Decodes();
    for (const Case& c : cases) {
        const std::string path = (dir_ / c.file).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(FreeImageLoader::IsPicture(path), c.picture) << c.file;
    }
    EXPECT_FALSE(FreeImageLoader::IsPicture((dir_ / "missing.png").string()));
    EXPECT_FALSE(FreeImageLoader::IsPicture(dir_.string()));
    EXPECT_EQ(FreeImageLoader::Decodes(), decodes);
    EXPECT_TRUE(FreeImageLoader::IsPicture(WritePng()));
}

// A picture whose pixels cannot be held is out of memory, not "no image":
// decoding it under a limit on the process's data raises 7.
TEST_F(FreeImageLoaderTest, APictureTooLargeForTheMemoryLeftIsOutOfMemory) {
    if (quillfen::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's own mappings count against the limit";
    // 4096 x 4096 white: 48 MB decoded, a few dozen kilobytes as a file.
    constexpr int kSide = 4096;
    const std::vector<uint8_t> white(kSide * 3, 0xFF);
    const std::string path = (dir_ / "large.png").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string error;
    const bool encoded = PngEncoder::Encode(
        kSide, kSide, 0, [&](int) { return white.data(); },
        [&](std::span<const uint8_t> bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); },
        error);
    std::fclose(out);
    ASSERT_TRUE(encoded) << error;
    long long w = 0, h = 0;
    ASSERT_TRUE(FreeImageLoader::ReadSize(path, w, h));  // the library is loaded before the limit
    // 16 MB more data than the process has now.
    const int status = quillfen::testing::WithDataHeadroom(16 << 20, [&] {
        try {
            return FreeImageLoader::ReadPixels(path) ? 3 : 4;
        } catch (const VbError& e) {
            return e.Number() == 7 && e.Description() == "Out of memory" ? 0 : 5;
        } catch (...) {
            return 6;
        }
    });
    EXPECT_EQ(status, 0);  // 3: decoded all the same; 4: taken for no image
    // Unlimited, the same file is read whole.
    const auto image = FreeImageLoader::ReadPixels(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, kSide);
}

TEST_F(FreeImageLoaderTest, AnUnavailableLoaderRaises) {
    loader_.SetUnavailable(true);
    EXPECT_THROW(loader_.Load(WritePng()), VbError);
}

}  // namespace
}  // namespace quillfen::standin
