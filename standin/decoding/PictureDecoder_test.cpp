#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/PictureLoader.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/pictures/PngEncoder.h"
#include "support/ChildProcess.h"
#include "support/DataLimit.h"
#include "support/PictureFiles.h"

namespace quillfen::standin {
namespace {

class PictureDecoderTest : public testing::PictureFileTest {
protected:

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
    // A square of 24-bit noise, which compresses to about its own size.
    static FIBITMAP* Noise(int side) {
        FIBITMAP* noise = FreeImage_Allocate(side, side, 24);
        uint32_t seed = 1;
        for (int y = 0; y < side; ++y) {
            BYTE* row = FreeImage_GetScanLine(noise, y);
            for (int x = 0; x < 3 * side; ++x) row[x] = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 24);
        }
        return noise;
    }
    std::string Saved(const std::string& name, FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags = 0) const {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), flags)) << name;
        return path;
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    PictureLoader loader_;
};

TEST_F(PictureDecoderTest, APngBecomesABitmapOfItsSizeWithAlphaOverBlack) {
    const auto picture = loader_.Load(WritePng());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Type(), os::PictureType::kBitmap);
    EXPECT_NE(picture->Handle(), 0);
    EXPECT_EQ(picture->Width(), 5);
    EXPECT_EQ(picture->Height(), 3);
    EXPECT_EQ(picture->Pixel(4, 2), 0x0000FFu);  // red as &H00BBGGRR&
    EXPECT_EQ(picture->Pixel(0, 0), 0x808080u);
}

TEST_F(PictureDecoderTest, MissingOrUnreadableFilesGiveNoPicture) {
    EXPECT_EQ(loader_.Load((dir_ / "missing.png").string()), nullptr);
    const auto text = dir_ / "notes.png";
    std::ofstream(text) << "not an image";
    EXPECT_EQ(loader_.Load(text.string()), nullptr);
    EXPECT_EQ(loader_.Load(dir_.string()), nullptr);
}

// The decode reads the very file whose header was read, through the
// descriptor opened for it: a named pipe put in the picture's place after
// its header was read holds nothing up (no process opens the path again,
// which would wait for a writer) and the picture opened is read.
TEST_F(PictureDecoderTest, APictureReplacedByANamedPipeAfterItsHeaderIsReadFromTheFileOpened) {
    const std::string png = WritePng();
    const OpenPicture open(png);
    ASSERT_TRUE(open.Regular());
    const PictureHeader header = ImageHeader::Read(open.File());
    ASSERT_TRUE(header.Sized());
    ASSERT_EQ(::unlink(png.c_str()), 0);
    ASSERT_EQ(::mkfifo(png.c_str(), 0600), 0);
    for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess}) {
        const auto image = PictureDecoder::ReadPixels(open.File(), header, decoding);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->argb[4], 0xFFFF0000u);
        EXPECT_EQ(image->argb[0], 0x80808080u);
    }
    // Opened anew, the pipe is no file to read.
    EXPECT_FALSE(OpenPicture(png).Regular());
    EXPECT_EQ(PictureDecoder::ReadPixels(png), nullptr);
}

std::string HexBytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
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
    HeaderBytes& Le24(uint32_t v) { return Le16(v & 0xFFFF).U8(v >> 16); }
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

// The size is read from the header as each format defines it, without
// decoding: for a GIF from its first image (65535 x 65535 decodes into
// 19.5 GB), for a PNG up to 2^31 - 1 a side.
TEST_F(PictureDecoderTest, TheSizeIsReadFromTheHeaderOfEachTypeTakenWithoutDecoding) {
    struct Case {
        const char* file;
        std::string bytes;
        long long width, height;
    };
    const std::string png = HeaderBytes().U8(0x89).Text("PNG\r\n").U8(0x1A).U8(0x0A).Be32(13).Text("IHDR").Get();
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
        // The reader loads the image at its own size, not the screen's.
        {"screen.gif",
         HeaderBytes().Text("GIF89a").Le16(40000).Le16(40000).Zeros(3).U8(0x2C).Le16(0).Le16(0).Le16(6).Le16(4).U8(0)
             .U8(2).U8(2).Le16(0x4C).U8(0).U8(0x3B).Get(),
         6, 4},
        // Rows over the million pixels libpng stops at: a range as wide as
        // the sheet.
        {"wide.png", png + HeaderBytes().Be32(1048576).Be32(20).U8(8).U8(2).Zeros(3).Zeros(4).Get(), 1048576, 20},
        {"widest.png", png + HeaderBytes().Be32(0x7FFFFFFF).Be32(1).U8(1).U8(0).Zeros(3).Zeros(4).Get(), 0x7FFFFFFF, 1},
        // A frame after an application segment; a progressive one.
        {"wide.jpg", HeaderBytes().Be16(0xFFD8).Be16(0xFFE0).Be16(4).Zeros(2).Be16(0xFFC0).Be16(11).U8(8).Be16(2).Be16(40000)
                         .U8(1).U8(1).U8(0x11).U8(0).Zeros(5000).Get(), 40000, 2},
        {"tall.jpg", HeaderBytes().Be16(0xFFD8).Be16(0xFFC2).Be16(11).U8(8).Be16(65535).Be16(8).U8(1).U8(1).U8(0x11).U8(0)
                         .Zeros(5000).Get(), 8, 65535},
        // A height below zero: rows from the top.
        {"down.bmp", HeaderBytes().Text("BM").Le32(0).Zeros(4).Le32(54).Le32(40).Le32(3).Le32(static_cast<uint32_t>(-2))
                         .Le16(1).Le16(24).Zeros(24).Zeros(24).Get(), 3, 2},
        {"core.bmp", HeaderBytes().Text("BM").Le32(0).Zeros(4).Le32(26).Le32(12).Le16(40000).Le16(2).Le16(1).Le16(24).Get(),
         40000, 2},
        {"wide.tif", HeaderBytes().Text("II*").U8(0).Le32(8).Le16(2).Le16(256).Le16(4).Le32(1).Le32(40000).Le16(257).Le16(3)
                         .Le32(1).Le16(2).Le16(0).Le32(0).Get(), 40000, 2},
        {"tall.tif", HeaderBytes().Text("MM").U8(0).U8(42).Be32(8).Be16(2).Be16(256).Be16(3).Be32(1).Be16(2).Be16(0)
                         .Be16(257).Be16(4).Be32(1).Be32(40000).Be32(0).Get(), 2, 40000},
        // The first image of an icon: a bitmap of twice its height, or a PNG.
        {"big.ico", HeaderBytes().Zeros(2).Le16(1).Le16(1).Zeros(8).Le32(40 + 8 * 8 + 4 * 8).Le32(22).Le32(40).Le32(2)
                        .Le32(8).Le16(1).Le16(32).Zeros(24).Zeros(8 * 8 + 4 * 8).Get(), 2, 4},
        {"png.ico", HeaderBytes().Zeros(2).Le16(1).Le16(1).Zeros(8).Le32(45).Le32(22).Get() + png +
                        HeaderBytes().Be32(30000).Be32(2).U8(8).U8(0).Zeros(3).Zeros(4).Be32(4).Text("IDAT").Zeros(8).Get(),
         30000, 2},
        {"lossy.webp", HeaderBytes().Text("RIFF").Le32(30).Text("WEBPVP8 ").Le32(18).Zeros(3).U8(0x9D).U8(0x01).U8(0x2A)
                           .Le16(16383).Le16(2).Zeros(8).Get(), 16383, 2},
        {"lossless.webp", HeaderBytes().Text("RIFF").Le32(30).Text("WEBPVP8L").Le32(18).U8(0x2F).Le32(16382 | (1u << 14))
                              .Zeros(13).Get(), 16383, 2},
        {"canvas.webp", HeaderBytes().Text("RIFF").Le32(30).Text("WEBPVP8X").Le32(10).Zeros(4).Le16(39999).U8(0).Le16(1)
                            .U8(0).Zeros(10).Get(), 40000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir_ / c.file).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        long long w = 0, h = 0;
        ASSERT_TRUE(PictureDecoder::ReadSize(path, w, h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    long long w = 0, h = 0;
    ASSERT_TRUE(PictureDecoder::ReadSize(WritePng(), w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
}

// A size the format does not hold, or none, is damage: a width or height of
// zero, below zero where it is signed, past 2^31 - 1, or a header cut short.
TEST_F(PictureDecoderTest, AHeaderThatTellsNoSizeTheFormatHoldsTellsNone) {
    const std::string png = HeaderBytes().U8(0x89).Text("PNG\r\n").U8(0x1A).U8(0x0A).Be32(13).Text("IHDR").Get();
    auto bmp = [](uint32_t width, uint32_t height, unsigned bits) {
        return HeaderBytes().Text("BM").Le32(0).Zeros(4).Le32(54).Le32(40).Le32(width).Le32(height).Le16(1).Le16(bits)
            .Zeros(24).Zeros(64).Get();
    };
    const std::pair<const char*, std::string> cases[] = {
        {"narrow.bmp", bmp(static_cast<uint32_t>(-5), 5, 24)},
        {"flat.bmp", bmp(5, 0, 24)},
        {"lowest.bmp", bmp(5, 0x80000000u, 24)},
        {"deep.bmp", bmp(5, 5, 7)},
        {"wrapped.png", png + HeaderBytes().Be32(0x80000000u).Be32(1).U8(8).U8(2).Zeros(3).Zeros(4).Get()},
        {"empty.png", png + HeaderBytes().Be32(0).Be32(1).U8(8).U8(2).Zeros(3).Zeros(4).Get()},
        {"depth.png", png + HeaderBytes().Be32(1).Be32(1).U8(3).U8(2).Zeros(3).Zeros(4).Get()},
        {"later.jpg", HeaderBytes().Be16(0xFFD8).Be16(0xFFC0).Be16(11).U8(8).Be16(0).Be16(8).U8(1).U8(1).U8(0x11).U8(0).Get()},
        {"noframe.jpg", HeaderBytes().Be16(0xFFD8).Be16(0xFFDA).Be16(8).Zeros(6).Get()},
        {"flat.gif", HeaderBytes().Text("GIF89a").Le16(10).Le16(0).Zeros(3).U8(0x2C).Zeros(4).Le16(10).Le16(0).U8(0).Get()},
        {"short.gif", "GIF89a\x40"},
        {"zero.tif", HeaderBytes().Text("II*").U8(0).Le32(8).Le16(2).Le16(256).Le16(3).Le32(1).Le16(0).Le16(0).Le16(257)
                         .Le16(3).Le32(1).Le16(5).Le16(0).Get()},
        {"nowidth.tif", HeaderBytes().Text("II*").U8(0).Le32(8).Le16(1).Le16(257).Le16(3).Le32(1).Le16(5).Le16(0).Get()},
        {"odd.ico", HeaderBytes().Zeros(2).Le16(1).Le16(1).Zeros(8).Le32(200).Le32(22).Le32(40).Le32(2).Le32(3).Le16(1)
                        .Le16(32).Zeros(24).Zeros(160).Get()},
        {"none.webp", HeaderBytes().Text("RIFF").Le32(30).Text("WEBPVP8 ").Le32(18).Zeros(3).U8(0x9D).U8(0x01).U8(0x2A)
                          .Le16(0).Le16(2).Zeros(8).Get()},
    };
    for (const auto& [file, bytes] : cases) {
        const std::string path = (dir_ / file).string();
        std::ofstream(path, std::ios::binary) << bytes;
        long long w = 0, h = 0;
        EXPECT_FALSE(PictureDecoder::ReadSize(path, w, h)) << file << " " << w << " x " << h;
        EXPECT_FALSE(PictureDecoder::IsPicture(path)) << file;
    }
}

// Only the types the host inserts go to a decoder, told by the content: a
// PNG named .tga is a PNG; a TGA, a PSD, an OpenEXR, a WBMP, a PGM are no
// pictures whatever their names, and no decoder sees a byte of them.
TEST_F(PictureDecoderTest, OnlyTheHostsTypesAreTakenToldByTheirContent) {
    std::filesystem::copy_file(WritePng(), dir_ / "named.tga");
    EXPECT_TRUE(PictureDecoder::IsPicture((dir_ / "named.tga").string()));
    const std::pair<const char*, std::string> others[] = {
        {"crash32.tga", HexBytes("40000a0047000000000000000d00070020088c000000fe0c00070eff151c23ff")},
        {"hang68.exr", HexBytes("762f3101020000006368616e6e656c730063686c697374003700000042000100000000000000010000000100"
                                "000047000100000000000000010000000100da0052000100")},
        {"hang2.wbmp", std::string("\0\xFF", 2)},
        {"huge.pgm", "P5\n100000 100000\n255\n" + std::string(80, '\0')},
        {"small.tga", HeaderBytes().U8(0).U8(0).U8(2).Zeros(5).Le16(0).Le16(0).Le16(1).Le16(1).U8(24).U8(0x20).Zeros(3).Get()},
        {"small.psd", HeaderBytes().Text("8BPS").Be16(1).Zeros(6).Be16(3).Be32(3).Be32(3).Be16(8).Be16(3).Zeros(14).Get()},
        {"small.xbm", "#define wide_width 4\n#define wide_height 2\nstatic char wide_bits[] = {\n0x00, 0x00 };\n"},
        {"notes.png", "not a picture at all"},
        {"cut.png", "\x89PNG\r\n\x1a\n"},
        {"empty.png", ""},
    };
    const unsigned long decodes = PictureDecoder::Decodes();
    for (const auto& [file, bytes] : others) {
        const std::string path = (dir_ / file).string();
        std::ofstream(path, std::ios::binary) << bytes;
        long long w = 0, h = 0;
        EXPECT_FALSE(PictureDecoder::ReadSize(path, w, h)) << file;
        EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr) << file;
        EXPECT_EQ(loader_.Load(path), nullptr) << file;
    }
    EXPECT_FALSE(PictureDecoder::IsPicture((dir_ / "missing.png").string()));
    EXPECT_FALSE(PictureDecoder::IsPicture(dir_.string()));
    EXPECT_EQ(PictureDecoder::Decodes(), decodes);
    EXPECT_TRUE(loader_.Load((dir_ / "named.tga").string()));
}

// Data shorter than the declared pixels need is damage, told from the file
// without decoding: uncompressed bitmaps by their length, compressed data
// by the most its coding can hold (deflate 1032 bytes a byte, LZW 4096
// pixels in 12 bits, Huffman-coded JPEG a bit an 8 x 8 block). The size is
// still read, for a picture too large to insert is told so.
TEST_F(PictureDecoderTest, DataShorterThanTheDeclaredPixelsIsDamagedWithoutDecoding) {
    const std::string png = HeaderBytes().U8(0x89).Text("PNG\r\n").U8(0x1A).U8(0x0A).Be32(13).Text("IHDR").Get();
    const std::string iend = HeaderBytes().Be32(0).Text("IEND").Zeros(4).Get();
    auto bmp = [](uint32_t side, unsigned compression, size_t data) {
        return HeaderBytes().Text("BM").Le32(0).Zeros(4).Le32(compression == 1 ? 54 + 1024 : 54).Le32(40).Le32(side)
            .Le32(side).Le16(1).Le16(compression == 1 ? 8 : 24).Le32(compression).Zeros(20)
            .Zeros(compression == 1 ? 1024 : 0).Zeros(data).Get();
    };
    struct Case {
        const char* file;
        std::string bytes;
        bool cut;
    };
    const Case cases[] = {
        // 8192 x 8192 of 24 bits: 201,326,592 bytes of rows.
        {"headers.bmp", bmp(8192, 0, 0), true},
        {"rows.bmp", bmp(8192, 0, 8192 * 3 * 8), true},
        // Rows of 3 pixels padded to 12 bytes.
        {"whole.bmp", bmp(3, 0, 36), false},
        // Run-length data is read up to the end of the file.
        {"runs.bmp", bmp(8192, 1, 2), false},
        {"nodata.png", png + HeaderBytes().Be32(1).Be32(1).U8(8).U8(6).Zeros(3).Zeros(4).Get() + iend, true},
        // 8192 x 8192 of 32 bits: 268 MB from 64 bytes of data.
        {"little.png", png + HeaderBytes().Be32(8192).Be32(8192).U8(8).U8(6).Zeros(3).Zeros(4).Be32(64).Text("IDAT")
                                 .Zeros(68).Get() + iend, true},
        {"enough.png", png + HeaderBytes().Be32(8192).Be32(8192).U8(1).U8(0).Zeros(3).Zeros(4).Be32(8200).Text("IDAT")
                                 .Zeros(8204).Get() + iend, false},
        {"little.gif", HeaderBytes().Text("GIF89a").Le16(8000).Le16(8000).Zeros(3).U8(0x2C).Zeros(4).Le16(8000).Le16(8000)
                           .U8(0).U8(8).U8(255).Zeros(255).U8(0).U8(0x3B).Get(), true},
        {"little.jpg", HeaderBytes().Be16(0xFFD8).Be16(0xFFC0).Be16(11).U8(8).Be16(8192).Be16(8192).U8(1).U8(1).U8(0x11)
                           .U8(0).Zeros(4096).Get(), true},
        {"arithmetic.jpg", HeaderBytes().Be16(0xFFD8).Be16(0xFFC9).Be16(11).U8(8).Be16(8192).Be16(8192).U8(1).U8(1)
                               .U8(0x11).U8(0).Zeros(4096).Get(), false},
        {"cut.ico", HeaderBytes().Zeros(2).Le16(1).Le16(1).Zeros(8).Le32(40 + 8 * 8 + 4 * 8).Le32(22).Le32(40).Le32(8)
                        .Le32(16).Le16(1).Le16(32).Zeros(24).Zeros(100).Get(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir_ / c.file).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        long long w = 0, h = 0;
        EXPECT_TRUE(PictureDecoder::ReadSize(path, w, h));
        EXPECT_EQ(PictureDecoder::IsPicture(path), !c.cut);
        if (c.cut) {
            const unsigned long decodes = PictureDecoder::Decodes();
            EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr);
            EXPECT_EQ(PictureDecoder::Decodes(), decodes);
        }
    }
}

// A valid picture of each type taken, written by FreeImage, is read with
// its pixels: 6 x 4, red across, green down, blue throughout (an icon's
// bitmap written out by hand; JPEG within its loss; a GIF also on a screen
// larger than its image).
TEST_F(PictureDecoderTest, APictureOfEachTypeTakenIsReadWithItsPixels) {
    constexpr int kW = 6, kH = 4;
    auto colour = [](int x, int y) {
        return 0xFF0000C8u | (static_cast<uint32_t>(x * 40) << 16) | (static_cast<uint32_t>(y * 60) << 8);
    };
    FIBITMAP* rgb = FreeImage_Allocate(kW, kH, 24);
    FIBITMAP* indexed = FreeImage_Allocate(kW, kH, 8);
    RGBQUAD* palette = FreeImage_GetPalette(indexed);
    for (int y = 0; y < kH; ++y) {
        BYTE* row = FreeImage_GetScanLine(rgb, kH - 1 - y);
        BYTE* index = FreeImage_GetScanLine(indexed, kH - 1 - y);
        for (int x = 0; x < kW; ++x) {
            row[3 * x + FI_RGBA_RED] = palette[y * kW + x].rgbRed = static_cast<BYTE>(x * 40);
            row[3 * x + FI_RGBA_GREEN] = palette[y * kW + x].rgbGreen = static_cast<BYTE>(y * 60);
            row[3 * x + FI_RGBA_BLUE] = palette[y * kW + x].rgbBlue = 200;
            index[x] = static_cast<BYTE>(y * kW + x);
        }
    }
    struct Case {
        const char* file;
        FREE_IMAGE_FORMAT format;
        FIBITMAP* bitmap;
        int flags;
        int tolerance;
    };
    const Case cases[] = {
        {"p.png", FIF_PNG, rgb, 0, 0},
        {"p.jpg", FIF_JPEG, rgb, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444, 12},
        {"p.gif", FIF_GIF, indexed, 0, 0},
        {"p.bmp", FIF_BMP, rgb, 0, 0},
        {"p.tif", FIF_TIFF, rgb, TIFF_LZW, 0},
        {"p.webp", FIF_WEBP, rgb, WEBP_LOSSLESS, 0},
    };
    std::vector<std::string> paths;
    std::vector<int> tolerances;
    for (const Case& c : cases) {
        paths.push_back((dir_ / c.file).string());
        tolerances.push_back(c.tolerance);
        ASSERT_TRUE(FreeImage_Save(c.format, c.bitmap, paths.back().c_str(), c.flags)) << c.file;
    }
    FreeImage_Unload(rgb);
    FreeImage_Unload(indexed);
    // An icon: a 32-bit bitmap of twice the height, rows from the bottom as
    // blue, green, red, alpha, then the transparency mask.
    HeaderBytes icon;
    icon.Zeros(2).Le16(1).Le16(1).U8(kW).U8(kH).Zeros(2).Le16(1).Le16(32).Le32(40 + kW * kH * 4 + 4 * kH).Le32(22);
    icon.Le32(40).Le32(kW).Le32(2 * kH).Le16(1).Le16(32).Zeros(24);
    for (int y = kH - 1; y >= 0; --y)
        for (int x = 0; x < kW; ++x) icon.U8(200).U8(y * 60).U8(x * 40).U8(255);
    icon.Zeros(4 * kH);
    paths.push_back((dir_ / "p.ico").string());
    tolerances.push_back(0);
    std::ofstream(paths.back(), std::ios::binary) << icon.Get();
    // The GIF again on a larger screen: the image is read at its own size.
    std::ifstream gifFile((dir_ / "p.gif").string(), std::ios::binary);
    std::string gif((std::istreambuf_iterator<char>(gifFile)), std::istreambuf_iterator<char>());
    gif.replace(6, 4, HeaderBytes().Le16(300).Le16(200).Get());
    paths.push_back((dir_ / "p.screen.gif").string());
    tolerances.push_back(0);
    std::ofstream(paths.back(), std::ios::binary) << gif;

    const unsigned long decodes = PictureDecoder::Decodes();
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const auto image = PictureDecoder::ReadPixels(paths[i]);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, kW);
        ASSERT_EQ(image->height, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t got = image->argb[static_cast<size_t>(y) * kW + x], want = colour(x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
                    EXPECT_LE(std::abs(g - w), tolerances[i]) << x << "," << y << std::hex << ": " << got << " for " << want;
                }
            }
    }
    EXPECT_EQ(PictureDecoder::Decodes(), decodes + paths.size());
}

// Compressed data that ends before the picture is whole is damaged: the
// decoder stops at the end of the file and the picture is refused, where
// libjpeg would make up the rest in grey. A bitmap cut short is told from
// its length, without decoding.
TEST_F(PictureDecoderTest, APictureCutShortIsRefusedNotMadeUp) {
    FIBITMAP* noise = Noise(128);
    const std::pair<const char*, FREE_IMAGE_FORMAT> cases[] = {
        {"cut.jpg", FIF_JPEG}, {"cut.png", FIF_PNG}, {"cut.bmp", FIF_BMP}, {"cut.webp", FIF_WEBP}};
    for (const auto& [file, format] : cases) {
        SCOPED_TRACE(file);
        const std::string path = (dir_ / file).string();
        ASSERT_TRUE(FreeImage_Save(format, noise, path.c_str(), 0));
        ASSERT_TRUE(PictureDecoder::ReadPixels(path));
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr);
    }
    FreeImage_Unload(noise);
}

// libjpeg passes on only its first warning, and makes up in grey what a
// file cut short lacks: stray bytes before the scan, warned of first, must
// not hide the end of the data. The same bytes in a whole file are no
// damage.
TEST_F(PictureDecoderTest, AJpegCutShortIsRefusedWhateverWasWarnedOfFirst) {
    FIBITMAP* noise = Noise(128);
    const std::string jpeg = Bytes(Saved("noise.jpg", noise, FIF_JPEG));
    FreeImage_Unload(noise);
    const size_t marker = jpeg.find("\xFF\xDA");
    ASSERT_NE(marker, std::string::npos);
    const std::string stray = jpeg.substr(0, marker) + "\x12\x34" + jpeg.substr(marker);
    const auto whole = PictureDecoder::ReadPixels(Written("stray.jpg", stray));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 128);
    // Cut at 40 % of its scan data.
    const size_t scan = marker + 2 + 2 + (static_cast<uint8_t>(stray[marker + 4]) << 8 | static_cast<uint8_t>(stray[marker + 5]));
    const std::string cut = Written("stray-cut.jpg", stray.substr(0, scan + (stray.size() - scan) * 4 / 10));
    EXPECT_TRUE(PictureDecoder::IsPicture(cut));
    EXPECT_EQ(PictureDecoder::ReadPixels(cut), nullptr);
    EXPECT_EQ(loader_.Load(cut), nullptr);
}

// The GIF reader makes up the rows its data lacks: a 1000 x 1 GIF made to
// declare 1000 rows, padded after its end code so that its length passes
// for enough, is refused; the GIF as it was is read.
TEST_F(PictureDecoderTest, AGifWhoseDataEndsBeforeItsDeclaredRowsIsRefused) {
    FIBITMAP* line = FreeImage_Allocate(1000, 1, 8);
    BYTE* index = FreeImage_GetScanLine(line, 0);
    for (int x = 0; x < 1000; ++x) index[x] = static_cast<BYTE>(x * 7);
    const std::string path = Saved("line.gif", line, FIF_GIF);
    FreeImage_Unload(line);
    const auto read = PictureDecoder::ReadPixels(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->height, 1);
    // The image's descriptor after the screen's colour table and the
    // extensions, then its data's sub-blocks.
    std::string gif = Bytes(path);
    auto byte = [&](size_t at) { return static_cast<uint8_t>(gif.at(at)); };
    auto skipBlocks = [&](size_t at) {
        while (byte(at) != 0) at += 1u + byte(at);
        return at;
    };
    size_t at = 13 + ((byte(10) & 0x80) != 0 ? 3u << ((byte(10) & 7) + 1) : 0);
    while (byte(at) == 0x21) at = skipBlocks(at + 2) + 1;
    ASSERT_EQ(byte(at), 0x2C);
    const size_t descriptor = at;
    at += 10 + ((byte(descriptor + 9) & 0x80) != 0 ? 3u << ((byte(descriptor + 9) & 7) + 1) : 0);
    const size_t terminator = skipBlocks(at + 1);
    gif.replace(8, 2, "\xE8\x03");
    gif.replace(descriptor + 7, 2, "\xE8\x03");
    const std::string padding = "\xFF" + std::string(255, '\0');
    gif.insert(terminator, padding + padding);
    const std::string padded = Written("padded.gif", gif);
    long long w = 0, h = 0;
    ASSERT_TRUE(PictureDecoder::ReadSize(padded, w, h));
    EXPECT_EQ(h, 1000);
    EXPECT_TRUE(PictureDecoder::IsPicture(padded));
    EXPECT_EQ(PictureDecoder::ReadPixels(padded), nullptr);
}

// Greyscale of 16 bits a sample (PNG, plain and interlaced, and TIFF) and
// of 32-bit floating point (TIFF) is read by its type's range, as 16-bit
// colour is (the high byte), floating point from 0 to 1: a picture that
// spans only part of the range is not stretched over the whole.
TEST_F(PictureDecoderTest, DeepGreyscaleIsReadByItsTypesRange) {
    constexpr int kW = 6, kH = 4, kLast = kW * kH - 1;
    FIBITMAP* deep = FreeImage_AllocateT(FIT_UINT16, kW, kH, 16);
    FIBITMAP* real = FreeImage_AllocateT(FIT_FLOAT, kW, kH, 32);
    for (int y = 0; y < kH; ++y) {
        auto* d = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(deep, kH - 1 - y));
        auto* r = reinterpret_cast<float*>(FreeImage_GetScanLine(real, kH - 1 - y));
        for (int x = 0; x < kW; ++x) {
            d[x] = static_cast<uint16_t>(100 + 2000 * (y * kW + x));
            r[x] = 0.25f + 0.01f * static_cast<float>(y * kW + x);
        }
    }
    const std::string files[] = {
        Saved("grey16.png", deep, FIF_PNG), Saved("interlaced16.png", deep, FIF_PNG, PNG_INTERLACED),
        Saved("grey16.tif", deep, FIF_TIFF), Saved("float.tif", real, FIF_TIFF)};
    FreeImage_Unload(deep);
    FreeImage_Unload(real);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto image = PictureDecoder::ReadPixels(file);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, kW);
        ASSERT_EQ(image->height, kH);
        const bool real = file.ends_with("float.tif");
        for (int i = 0; i <= kLast; ++i) {
            const uint32_t want = real ? static_cast<uint32_t>((0.25 + 0.01 * i) * 255 + 0.5) : (100u + 2000u * i) >> 8;
            EXPECT_EQ(image->argb[static_cast<size_t>(i)], 0xFF000000u | want * 0x010101u) << i;
        }
    }
}

// An animated WebP of one frame, 50 x 50 at 10,10 on a canvas of 100 x 100:
// the frame's pixel x, y is red 200, green 5x, blue 5y.
std::string AnimatedWebp(const std::string& stillPath) {
    FIBITMAP* frame = FreeImage_Allocate(50, 50, 32);
    for (int y = 0; y < 50; ++y) {
        BYTE* row = FreeImage_GetScanLine(frame, 49 - y);
        for (int x = 0; x < 50; ++x) {
            row[4 * x + FI_RGBA_RED] = 200;
            row[4 * x + FI_RGBA_GREEN] = static_cast<BYTE>(5 * x);
            row[4 * x + FI_RGBA_BLUE] = static_cast<BYTE>(5 * y);
            row[4 * x + FI_RGBA_ALPHA] = 255;
        }
    }
    EXPECT_TRUE(FreeImage_Save(FIF_WEBP, frame, stillPath.c_str(), WEBP_LOSSLESS));
    FreeImage_Unload(frame);
    std::ifstream in(stillPath, std::ios::binary);
    const std::string still((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto chunk = [](const char* name, const std::string& data) {
        return HeaderBytes().Text(name).Le32(static_cast<uint32_t>(data.size())).Get() + data +
               std::string(data.size() % 2, '\0');
    };
    // The frame's chunks after the still file's RIFF header; offsets in
    // units of two pixels, sizes less one.
    const std::string frameData = HeaderBytes().Le24(5).Le24(5).Le24(49).Le24(49).Le24(100).U8(0).Get() + still.substr(12);
    const std::string body = "WEBP" + chunk("VP8X", HeaderBytes().U8(0x12).Zeros(3).Le24(99).Le24(99).Get()) +
                             chunk("ANIM", HeaderBytes().Zeros(6).Get()) + chunk("ANMF", frameData);
    return HeaderBytes().Text("RIFF").Le32(static_cast<uint32_t>(body.size())).Get() + body;
}

void ExpectFrameOnCanvas(const ImagePixels& image) {
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 100);
    auto at = [&](int x, int y) { return image.argb[static_cast<size_t>(y) * 100 + static_cast<size_t>(x)]; };
    for (const auto& [x, y] : {std::pair{0, 0}, {9, 10}, {10, 9}, {60, 59}, {59, 60}, {99, 99}})
        EXPECT_EQ(at(x, y), 0u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{10, 10}, {59, 10}, {10, 59}, {59, 59}, {33, 21}})
        EXPECT_EQ(at(x, y), 0xFFC80000u | static_cast<uint32_t>(5 * (x - 10)) << 8 | static_cast<uint32_t>(5 * (y - 10)))
            << x << "," << y;
}

// An animated picture's first frame smaller than its canvas is read at the
// canvas's size, laid where the header places it, the rest transparent; a
// frame the canvas cannot hold is damage, and so is a header that its
// reader did not measure (built by hand: no layout of the walk).
TEST_F(PictureDecoderTest, AnAnimatedPicturesFirstFrameIsLaidOnItsTransparentCanvas) {
    const std::string path = Written("animated.webp", AnimatedWebp((dir_ / "still.webp").string()));
    const OpenPicture file(path);
    const PictureHeader header = ImageHeader::Read(file.File());
    ASSERT_EQ(header.type, PictureType::kWebp);
    ASSERT_EQ(std::make_pair(header.width, header.height), std::make_pair(100LL, 100LL));
    ASSERT_EQ(std::make_pair(header.frameLeft, header.frameTop), std::make_pair(10LL, 10LL));
    ASSERT_EQ(std::make_pair(header.frameWidth, header.frameHeight), std::make_pair(50LL, 50LL));
    const auto image = PictureDecoder::ReadPixels(file.File(), header);
    ASSERT_TRUE(image);
    ExpectFrameOnCanvas(*image);
    // Decoded apart or in the process alike.
    const auto inProcess = PictureDecoder::ReadPixels(file.File(), header, PictureDecoder::Decoding::kInProcess);
    ASSERT_TRUE(inProcess);
    ExpectFrameOnCanvas(*inProcess);
    PictureHeader outside = header;
    outside.frameLeft = 60;
    EXPECT_EQ(PictureDecoder::ReadPixels(file.File(), outside), nullptr);
    PictureHeader other = header;
    other.frameWidth = 40;
    EXPECT_EQ(PictureDecoder::ReadPixels(file.File(), other), nullptr);
    PictureHeader unmeasured = header;
    unmeasured.layout = nullptr;
    EXPECT_EQ(PictureDecoder::ReadPixels(file.File(), unmeasured), nullptr);
    EXPECT_EQ(PictureDecoder::ReadPixels(file.File(), unmeasured, PictureDecoder::Decoding::kInProcess), nullptr);
}

// The same read from the file alone, once its header tells the frame.
TEST_F(PictureDecoderTest, AnAnimatedWebpIsReadAtItsCanvasSize) {
    const std::string path = Written("animated.webp", AnimatedWebp((dir_ / "still.webp").string()));
    const auto image = PictureDecoder::ReadPixels(path);
    ASSERT_TRUE(image);
    ExpectFrameOnCanvas(*image);
}

// Hundreds of small pictures add no mappings to the process (each of which
// every decode's fork copies): advice for huge pages given inside the heap
// would split its mapping at each, and pictures in mappings of their own
// lie side by side as one. Counted in a process started anew, whose heap no
// advice given before has split already.
TEST_F(PictureDecoderTest, SmallPicturesAddNoMappingsToTheProcess) {
    FIBITMAP* small = FreeImage_Allocate(64, 48, 24);
    const std::string path = Saved("small.png", small, FIF_PNG);
    FreeImage_Unload(small);
    auto mappings = [] {
        std::ifstream maps("/proc/self/maps");
        long long lines = 0;
        for (std::string line; std::getline(maps, line);) ++lines;
        return lines;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<std::shared_ptr<const ImagePixels>> held;
            held.reserve(220);
            auto read = [&](int pictures) {
                for (int i = 0; i < pictures; ++i)
                    held.push_back(PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess));
            };
            read(20);
            const long long before = mappings();
            read(200);
            const long long added = mappings() - before;
            std::fprintf(stderr, "%lld mappings added\n", added);
            // The child ran the test afresh in a folder of its own, which no
            // destructor removes after _Exit.
            std::filesystem::remove_all(dir_);
            std::_Exit(added < 20 && held.back() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A picture held is left out of the processes forked later: each decode's
// fork would otherwise copy the page tables of every picture inserted
// before.
TEST_F(PictureDecoderTest, APictureHeldIsNotCopiedIntoAForkedProcess) {
    FIBITMAP* small = FreeImage_Allocate(64, 48, 24);
    const std::string path = Saved("held.png", small, FIF_PNG);
    FreeImage_Unload(small);
    const auto image = PictureDecoder::ReadPixels(path);
    ASSERT_TRUE(image);
    auto* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(image->argb.data()) & ~uintptr_t{4095});
    const int status = quillfen::testing::InChildProcess(
        [&] { return ::msync(page, 4096, MS_ASYNC) != 0 && errno == ENOMEM ? 0 : 1; });
    EXPECT_EQ(status, 0);  // 1: the child has the picture's page
}

// Under an inherited hard limit on processor time below the decode's (a
// user's `ulimit -t 20`, or the least, `ulimit -t 1`), which no process may
// raise, pictures are read all the same, the decode held to the lower
// limit.
TEST_F(PictureDecoderTest, APictureIsReadUnderALowerInheritedLimitOnProcessorTime) {
    const std::string png = WritePng();
    for (const rlim_t hard : {20, 2, 1}) {
        const int status = quillfen::testing::InChildProcess([&] {
            rlimit cpu{hard, hard};
            if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || !quillfen::testing::DropCapabilities()) return 2;
            const auto image = PictureDecoder::ReadPixels(png);
            return image && image->width == 5 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << hard << " s (1: refused)";
    }
}

// A decode that uses up its processor time is told as such, with the
// seconds it had: its own limit, or the lower one the process inherited
// (where that is a second, the child is killed at it rather than
// signalled). The program goes on, and the next picture is read.
TEST_F(PictureDecoderTest, ADecodeThatUsesUpItsProcessorTimeIsToldSo) {
    const std::string png = WritePng();
    PictureDecoder::SetDecoder([](const PictureFile&, const PictureHeader&, const PixelCanvas&) -> ReadOutcome {
        volatile unsigned long n = 0;
        while (true) n = n + 1;
    });
    auto told = [&] {
        try {
            PictureDecoder::ReadPixels(png);
            return std::string("read");
        } catch (const VbError& e) {
            return std::to_string(e.Number()) + " " + e.Description();
        }
    };
    Limits::SetDecodeTimes(1, 10);
    EXPECT_EQ(told(), "1004 The picture took more than 1 s of processor time to decode.");
    Limits::SetDecodeTimes(30, 60);
    const int status = quillfen::testing::InChildProcess([&] {
        rlimit cpu{1, 1};
        if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || !quillfen::testing::DropCapabilities()) return 2;
        return told() == "1004 The picture took more than 1 s of processor time to decode." ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "under `ulimit -t 1`";
    PictureDecoder::SetDecoder(nullptr);
    const auto image = PictureDecoder::ReadPixels(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 5);
}

// A decoder that crashes, aborts, sleeps, throws or answers what no
// reader answers, on a file of a type taken, ends its child, not the
// process: the file is no picture, and the next is read.
TEST_F(PictureDecoderTest, ADecoderThatFailsOnAFileMakesItNoPicture) {
    const std::string png = WritePng();
    Limits::SetDecodeTimes(1, 2);
    using File = const PictureFile&;
    using Header = const PictureHeader&;
    using Canvas = const PixelCanvas&;
    const PictureDecoder::Decoder failing[] = {
        [](File, Header, Canvas) -> ReadOutcome { std::abort(); },
        [](File, Header, Canvas) -> ReadOutcome { return static_cast<ReadOutcome>(std::raise(SIGSEGV)); },
        [](File, Header, Canvas) -> ReadOutcome {
            while (true) ::pause();
        },
        [](File, Header, Canvas) -> ReadOutcome { throw std::runtime_error("no"); },
        [](File, Header, Canvas canvas) -> ReadOutcome {
            std::fill(canvas.pixels, canvas.pixels + canvas.width * canvas.height, 0xFF00FF00u);
            return static_cast<ReadOutcome>(77);
        },
    };
    for (const auto decoder : failing) {
        PictureDecoder::SetDecoder(decoder);
        EXPECT_EQ(PictureDecoder::ReadPixels(png), nullptr);
    }
    PictureDecoder::SetDecoder(nullptr);
    Limits::SetDecodeTimes(30, 60);
    const auto image = PictureDecoder::ReadPixels(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 5);
}

// A picture whose pixels cannot be held is out of memory, not "no image":
// read in the process under a limit on its data, which its pixels exceed,
// it raises 7. Read apart, its decoding child writes the pixels into
// memory shared with the process and holds a few rows of its own: under
// the same limit the picture is read whole.
TEST_F(PictureDecoderTest, APictureTooLargeForTheMemoryLeftIsOutOfMemory) {
    if (quillfen::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's own mappings count against the limit";
    // 4096 x 4096 white: 64 MB of pixels, a few dozen kilobytes as a file.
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
    ASSERT_TRUE(PictureDecoder::ReadSize(path, w, h));  // the library is loaded before the limit
    // 16 MB more data than the process has now.
    const int status = quillfen::testing::WithDataHeadroom(16 << 20, [&] {
        try {
            const auto apart = PictureDecoder::ReadPixels(path);
            if (!apart || apart->width != kSide || apart->argb[size_t{kSide} * kSide - 1] != 0xFFFFFFFFu) return 4;
        } catch (...) {
            return 4;
        }
        try {
            return PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess) ? 3 : 6;
        } catch (const VbError& e) {
            return e.Number() == 7 && e.Description() == "Out of memory" ? 0 : 5;
        } catch (...) {
            return 7;
        }
    });
    EXPECT_EQ(status, 0);  // 3: decoded in the process all the same; 4: not read apart
    // Unlimited, the same file is read whole in the process.
    const auto image = PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, kSide);
}

TEST_F(PictureDecoderTest, AnUnavailableLoaderRaises) {
    loader_.SetUnavailable(true);
    EXPECT_THROW(loader_.Load(WritePng()), VbError);
}

}  // namespace
}  // namespace quillfen::standin
