// Pictures of every format and sample type the host takes, inserted as
// `shape picture` inserts them (the header read, then the decode apart),
// each compared pixel by pixel with the values written into its file.
#include <FreeImage.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/pictures/ShapePainter.h"
#include "standin/shapes/StandinShape.h"
#include "support/StandardJpeg.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
// Named, not anonymous: the tests are compiled together.
namespace inserted_pixels {

// A picture of 4 x 3 pixels, rows from the top. Its greys are all
// different: of a TIFF of grey and alpha, FreeImage keeps one alpha for
// each grey.
constexpr int kW = 4, kH = 3, kN = kW * kH;
constexpr uint8_t kGrey[kN] = {0, 1, 50, 100, 127, 128, 150, 200, 254, 255, 77, 33};
constexpr uint8_t kAlpha[kN] = {255, 0, 128, 255, 64, 255, 200, 1, 255, 30, 255, 254};
// Deep samples, none above 40000 of 65535: a dark picture, which a stretch
// to its lightest value would brighten; and the high bytes they are read as.
constexpr uint16_t kDeep[kN] = {0, 255, 256, 1000, 10000, 20200, 30000, 32767, 32768, 33000, 39999, 40000};
constexpr uint8_t kDeep8[kN] = {0, 0, 1, 3, 39, 78, 117, 127, 128, 128, 156, 156};
// Signed samples, read by the range of their type (its least black).
constexpr int16_t kSigned[kN] = {-32768, -32767, -1000, -1, 0, 1, 255, 256, 1000, 16384, 32767, -16384};
constexpr uint8_t kSigned8[kN] = {0, 0, 124, 127, 128, 128, 128, 129, 131, 192, 255, 64};
// Floating point, from 0 to 1, clamped, NaN black.
const float kReal[kN] = {-0.5f, 0, 0.25f, 0.5f, 1, 2, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         0.001f, 0.999f, 0.75f};
constexpr uint8_t kReal8[kN] = {0, 0, 64, 128, 255, 255, 0, 255, 0, 0, 255, 191};

// Pixel i's colour.
uint8_t Red(int i) { return kGrey[i]; }
uint8_t Green(int i) { return static_cast<uint8_t>(255 - kGrey[i]); }
uint8_t Blue(int i) { return kGrey[(i + 5) % kN]; }

// A pixel as inserted: ARGB, the colour laid over black (premultiplied).
uint32_t Argb(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}
std::vector<uint32_t> Pixels(uint32_t (*of)(int)) {
    std::vector<uint32_t> v;
    for (int i = 0; i < kN; ++i) v.push_back(of(i));
    return v;
}
std::vector<uint32_t> Greys(const uint8_t* grey, bool fromWhite = false) {
    std::vector<uint32_t> v;
    for (int i = 0; i < kN; ++i) {
        const unsigned g = fromWhite ? 255u - grey[i] : grey[i];
        v.push_back(Argb(g, g, g));
    }
    return v;
}

// Samples packed into rows as PNG and TIFF keep them: below 8 bits from the
// high bits of each byte, rows padded to a byte; 16 bits big-endian (PNG)
// or little-endian (TIFF).
std::string Rows(unsigned bits, unsigned perPixel, const std::vector<unsigned>& samples, bool bigEndian) {
    std::string out;
    const size_t perRow = static_cast<size_t>(kW) * perPixel;
    for (size_t row = 0; row < static_cast<size_t>(kH); ++row) {
        unsigned acc = 0, used = 0;
        for (size_t k = 0; k < perRow; ++k) {
            const unsigned v = samples[row * perRow + k];
            if (bits < 8) {
                acc = acc << bits | v;
                used += bits;
                if (used == 8) out += static_cast<char>(acc), acc = used = 0;
            } else if (bits == 8) {
                out += static_cast<char>(v);
            } else if (bigEndian) {
                out += static_cast<char>(v >> 8), out += static_cast<char>(v & 0xFF);
            } else {
                out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8);
            }
        }
        if (used > 0) out += static_cast<char>(acc << (8 - used));
    }
    return out;
}
template <typename T>
std::string Raw(const T (&values)[kN]) {
    std::string out(sizeof values, '\0');
    std::memcpy(out.data(), values, sizeof values);
    return out;
}

class InsertedPixelsTest : public testing::StandinTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + "/" + name; }

    // A PNG by libpng: samples of each pixel in order, a palette and a
    // transparency chunk's data where given.
    std::string Png(const std::string& name, int depth, int colourType, const std::vector<unsigned>& samples,
                    const std::vector<png_color>& palette = {}, const std::string& trns = "") const {
        const std::string path = File(name);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            ADD_FAILURE() << "libpng failed on " << name;
        } else {
            png_init_io(png, out);
            png_set_IHDR(png, info, kW, kH, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
            png_write_info(png, info);
            if (!trns.empty()) png_write_chunk(png, reinterpret_cast<png_const_bytep>("tRNS"),
                                               reinterpret_cast<png_const_bytep>(trns.data()), trns.size());
            const unsigned perPixel = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                      : colourType == PNG_COLOR_TYPE_RGB     ? 3
                                      : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
            const std::string rows = Rows(static_cast<unsigned>(depth), perPixel, samples, true);
            const size_t row = rows.size() / kH;
            for (int y = 0; y < kH; ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(rows.data() + y * row));
            png_write_end(png, nullptr);
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return path;
    }

    // An uncompressed little-endian TIFF of one strip, or of one tile of
    // `tile` x `tile` pixels (larger than the picture), its samples
    // interleaved or, of `planes`, each in a plane of its own (a strip or
    // tile each); `data` holds the rows with their samples interleaved
    // (tiles and planes of 8 or 16 bits). SamplesPerPixel is left out where
    // it is 1, its default, as some writers do.
    struct TiffTags {
        unsigned bits = 8, perPixel = 1, photometric = 1;
        std::vector<unsigned> extra = {};
        unsigned sampleFormat = 0;
        std::vector<unsigned> colormap = {};
        bool perPixelWritten = false;
        unsigned tile = 0;
        bool planes = false;
        bool photometricWritten = true;
    };
    std::string Tiff(const std::string& name, const TiffTags& t, const std::string& data) const {
        struct Entry {
            uint16_t tag, type;
            std::vector<uint32_t> values;
        };
        std::vector<std::string> units = {data};
        if (t.tile != 0 || t.planes) {
            units.clear();
            const size_t bytes = t.bits / 8, pixel = bytes * t.perPixel;
            const unsigned across = t.tile != 0 ? t.tile : kW, down = t.tile != 0 ? t.tile : kH;
            for (unsigned p = 0; p < (t.planes ? t.perPixel : 1); ++p) {
                std::string unit;
                for (unsigned y = 0; y < down; ++y)
                    for (unsigned x = 0; x < across; ++x) {
                        const size_t at = (y * kW + x) * pixel;
                        if (x >= static_cast<unsigned>(kW) || y >= static_cast<unsigned>(kH)) unit += std::string(t.planes ? bytes : pixel, '\0');
                        else unit += t.planes ? data.substr(at + p * bytes, bytes) : data.substr(at, pixel);
                    }
                units.push_back(unit);
            }
        }
        std::vector<uint32_t> offsets, counts;
        std::string pixels;
        for (const std::string& unit : units) {
            offsets.push_back(static_cast<uint32_t>(8 + pixels.size()));
            counts.push_back(static_cast<uint32_t>(unit.size()));
            pixels += unit + std::string(unit.size() % 2, '\0');
        }
        std::vector<Entry> entries = {
            {256, 4, {kW}}, {257, 4, {kH}}, {258, 3, std::vector<uint32_t>(t.perPixel, t.bits)}, {259, 3, {1}},
            {t.tile != 0 ? uint16_t{324} : uint16_t{273}, 4, offsets}, {t.tile != 0 ? uint16_t{325} : uint16_t{279}, 4, counts}};
        if (t.photometricWritten) entries.push_back({262, 3, {t.photometric}});
        if (t.perPixel != 1 || t.perPixelWritten) entries.push_back({277, 3, {t.perPixel}});
        if (t.tile == 0) entries.push_back({278, 4, {kH}});
        else entries.insert(entries.end(), {{322, 4, {t.tile}}, {323, 4, {t.tile}}});
        if (t.planes) entries.push_back({284, 3, {2}});
        if (!t.colormap.empty()) entries.push_back({320, 3, {t.colormap.begin(), t.colormap.end()}});
        if (!t.extra.empty()) entries.push_back({338, 3, {t.extra.begin(), t.extra.end()}});
        if (t.sampleFormat != 0) entries.push_back({339, 3, std::vector<uint32_t>(t.perPixel, t.sampleFormat)});
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        std::string out = std::string("II*\0", 4);
        auto le = [](uint32_t v, int n) {
            std::string b;
            for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
            return b;
        };
        const size_t ifd = 8 + pixels.size();
        out += le(static_cast<uint32_t>(ifd), 4) + pixels;
        std::string directory = le(static_cast<uint32_t>(entries.size()), 2), values;
        const size_t valuesAt = ifd + 2 + 12 * entries.size() + 4;
        for (const Entry& e : entries) {
            const int size = e.type == 3 ? 2 : 4;
            std::string v;
            for (uint32_t x : e.values) v += le(x, size);
            directory += le(e.tag, 2) + le(e.type, 2) + le(static_cast<uint32_t>(e.values.size()), 4);
            if (v.size() <= 4) {
                directory += v + std::string(4 - v.size(), '\0');
            } else {
                directory += le(static_cast<uint32_t>(valuesAt + values.size()), 4);
                values += v;
            }
        }
        out += directory + le(0, 4) + values;
        WriteFile(File(name), out);
        return File(name);
    }

    // A file FreeImage writes of a bitmap it is handed (and frees).
    std::string Saved(const std::string& name, FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags = 0) const {
        const std::string path = File(name);
        EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), flags)) << name;
        FreeImage_Unload(bitmap);
        return path;
    }
    // The picture as a bitmap of the bits given: palette (8: index i is
    // pixel i's colour), 24 or 32 (with its alpha).
    static FIBITMAP* Bitmap(int bpp) {
        FIBITMAP* bitmap = FreeImage_Allocate(kW, kH, bpp);
        RGBQUAD* palette = bpp == 8 ? FreeImage_GetPalette(bitmap) : nullptr;
        for (int i = 0; i < kN; ++i) {
            BYTE* p = FreeImage_GetScanLine(bitmap, kH - 1 - i / kW);  // the top row is stored last
            if (palette != nullptr) {
                p[i % kW] = static_cast<BYTE>(i);
                palette[i].rgbRed = Red(i), palette[i].rgbGreen = Green(i), palette[i].rgbBlue = Blue(i);
                continue;
            }
            p += (bpp / 8) * (i % kW);
            p[FI_RGBA_RED] = Red(i), p[FI_RGBA_GREEN] = Green(i), p[FI_RGBA_BLUE] = Blue(i);
            if (bpp == 32) p[FI_RGBA_ALPHA] = kAlpha[i];
        }
        return bitmap;
    }
    static FIBITMAP* GreyBitmap() {
        FIBITMAP* bitmap = FreeImage_Allocate(kW, kH, 8);
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (int v = 0; v < 256; ++v) palette[v].rgbRed = palette[v].rgbGreen = palette[v].rgbBlue = static_cast<BYTE>(v);
        for (int i = 0; i < kN; ++i) FreeImage_GetScanLine(bitmap, kH - 1 - i / kW)[i % kW] = kGrey[i];
        return bitmap;
    }

    // The inserted picture's pixels, as `shape picture` inserts the file.
    std::vector<uint32_t> Inserted(const std::string& path) {
        std::shared_ptr<excel::Shape> shape;
        try {
            shape = app().ActiveWorksheet()->Shapes().AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
        } catch (const VbError& e) {
            ADD_FAILURE() << e.Description();
            return {};
        }
        const ImagePixels* pixels = dynamic_cast<StandinShape&>(*shape).PictureData();
        if (pixels == nullptr || pixels->width != kW || pixels->height != kH) return {};
        return {pixels->argb.begin(), pixels->argb.end()};
    }
};

struct Row {
    std::string file;
    std::vector<uint32_t> want;
    int tolerance = 0;  // in each channel, for lossy JPEG
};

TEST_F(InsertedPixelsTest, EveryFormatAndSampleTypeIsInsertedWithItsOwnPixels) {
    std::vector<unsigned> grey, greyAlpha, deep, deepAlpha, rgb, rgba, rgb16, rgba16, index, bits1, bits2, bits4;
    std::vector<png_color> palette;
    std::vector<unsigned> colormap(3 * 256, 0);
    for (int i = 0; i < kN; ++i) {
        grey.push_back(kGrey[i]);
        greyAlpha.insert(greyAlpha.end(), {kGrey[i], kAlpha[i]});
        deep.push_back(kDeep[i]);
        deepAlpha.insert(deepAlpha.end(), {kDeep[i], kAlpha[i] * 257u});
        rgb.insert(rgb.end(), {Red(i), Green(i), Blue(i)});
        rgba.insert(rgba.end(), {Red(i), Green(i), Blue(i), kAlpha[i]});
        rgb16.insert(rgb16.end(), {kDeep[i], 65535u - kDeep[i], kDeep[(i + 5) % kN]});
        rgba16.insert(rgba16.end(), {kDeep[i], 65535u - kDeep[i], kDeep[(i + 5) % kN], kAlpha[i] * 257u});
        index.push_back(static_cast<unsigned>(i));
        bits1.push_back(kGrey[i] >> 7);
        bits2.push_back(kGrey[i] >> 6);
        bits4.push_back(kGrey[i] >> 4);
        palette.push_back({Red(i), Green(i), Blue(i)});
        colormap[i] = Red(i) * 257u, colormap[256 + i] = Green(i) * 257u, colormap[512 + i] = Blue(i) * 257u;
    }
    auto scaled = [](const std::vector<unsigned>& v, unsigned by) {
        std::vector<uint32_t> out;
        for (unsigned x : v) out.push_back(Argb(x * by, x * by, x * by));
        return out;
    };
    const auto greys = Greys(kGrey), deepGreys = Greys(kDeep8);
    const auto colours = Pixels([](int i) { return Argb(Red(i), Green(i), Blue(i)); });
    const auto clearColours = Pixels([](int i) { return Argb(Red(i), Green(i), Blue(i), kAlpha[i]); });
    const auto deepColours = Pixels([](int i) { return Argb(kDeep8[i], 255u - kDeep8[i], kDeep8[(i + 5) % kN]); });
    const auto clearDeepColours =
        Pixels([](int i) { return Argb(kDeep8[i], 255u - kDeep8[i], kDeep8[(i + 5) % kN], kAlpha[i]); });
    const auto clearDeepGreys = Pixels([](int i) { return Argb(kDeep8[i], kDeep8[i], kDeep8[i], kAlpha[i]); });
    auto clearAt = [](std::vector<uint32_t> v, int i) {
        v[i] = 0;
        return v;
    };
    std::string trnsGrey16 = {static_cast<char>(kDeep[3] >> 8), static_cast<char>(kDeep[3] & 0xFF)};
    std::string trnsRgb = {0, static_cast<char>(Red(4)), 0, static_cast<char>(Green(4)), 0, static_cast<char>(Blue(4))};
    std::string trnsPalette(kAlpha, kAlpha + kN);

    // TIFF samples of 16 and 32 bits, and premultiplied colour.
    uint32_t deep32[kN], premultiplied[4 * kN];
    int32_t signed32[kN];
    for (int i = 0; i < kN; ++i) {
        deep32[i] = uint32_t{kDeep[i]} << 16;
        signed32[i] = static_cast<int32_t>(static_cast<uint32_t>(kSigned[i]) << 16);
        const uint32_t p = Argb(Red(i), Green(i), Blue(i), kAlpha[i]);
        premultiplied[4 * i] = p >> 16 & 0xFF, premultiplied[4 * i + 1] = p >> 8 & 0xFF;
        premultiplied[4 * i + 2] = p & 0xFF, premultiplied[4 * i + 3] = kAlpha[i];
    }
    std::string premultipliedBytes;
    for (uint32_t v : premultiplied) premultipliedBytes += static_cast<char>(v);
    std::vector<unsigned> rgbx, cmyk, greyAlphaPremultiplied, whiteAlpha, indexAlpha, cmyk16, cmyka;
    for (int i = 0; i < kN; ++i) {
        rgbx.insert(rgbx.end(), {Red(i), Green(i), Blue(i), kAlpha[i]});
        cmyk.insert(cmyk.end(), {255u - Red(i), 255u - Green(i), 255u - Blue(i), 0u});
        greyAlphaPremultiplied.insert(greyAlphaPremultiplied.end(), {kGrey[i] * kAlpha[i] / 255u, kAlpha[i]});
        whiteAlpha.insert(whiteAlpha.end(), {255u - kGrey[i], kAlpha[i]});
        indexAlpha.insert(indexAlpha.end(), {static_cast<unsigned>(i), kAlpha[i]});
        cmyk16.insert(cmyk16.end(), {(255u - Red(i)) * 257u, (255u - Green(i)) * 257u, (255u - Blue(i)) * 257u, 0u});
        cmyka.insert(cmyka.end(), {255u - Red(i), 255u - Green(i), 255u - Blue(i), 0u, kAlpha[i]});
    }
    const auto clearGreys = Pixels([](int i) { return Argb(kGrey[i], kGrey[i], kGrey[i], kAlpha[i]); });
    auto le16 = [](const std::vector<unsigned>& v) { return Rows(16, 1, v, false); };
    // TIFF samples with more extra samples than an alpha, and alpha of 32 bits.
    std::vector<unsigned> deepAlphaMore, deepAlphaOne, rgba16More, rgbaMore, signedAlpha;
    std::vector<uint32_t> realAlpha, deepAlpha32;
    for (int i = 0; i < kN; ++i) {
        deepAlphaMore.insert(deepAlphaMore.end(), {kDeep[i], kAlpha[i] * 257u, 1000u, 2000u, 3000u, 65535u});
        deepAlphaOne.insert(deepAlphaOne.end(), {kDeep[i], kAlpha[i] * 257u, 40000u});
        rgba16More.insert(rgba16More.end(), {kDeep[i], 65535u - kDeep[i], kDeep[(i + 5) % kN], kAlpha[i] * 257u, 7u, 65535u});
        rgbaMore.insert(rgbaMore.end(), {Red(i), Green(i), Blue(i), kAlpha[i], 99u});
        signedAlpha.insert(signedAlpha.end(), {static_cast<uint16_t>(kSigned[i]), kAlpha[i] * 257u});
        float alpha = static_cast<float>(kAlpha[i]) / 255.0f;
        uint32_t real, alphaBits;
        std::memcpy(&real, &kReal[i], sizeof real);
        std::memcpy(&alphaBits, &alpha, sizeof alphaBits);
        realAlpha.insert(realAlpha.end(), {real, alphaBits});
        deepAlpha32.insert(deepAlpha32.end(), {deep32[i], uint32_t{kAlpha[i]} << 24 | 0xABCDEFu});
    }
    auto raw32 = [](const std::vector<uint32_t>& v) {
        std::string out(v.size() * sizeof(uint32_t), '\0');
        std::memcpy(out.data(), v.data(), out.size());
        return out;
    };
    const auto clearReals = Pixels([](int i) { return Argb(kReal8[i], kReal8[i], kReal8[i], kAlpha[i]); });
    const auto clearSigned = Pixels([](int i) { return Argb(kSigned8[i], kSigned8[i], kSigned8[i], kAlpha[i]); });

    // An icon with an alpha channel, its 32-bit bitmap written by hand
    // (rows from the bottom: blue, green, red, alpha), then the mask.
    std::string icon = std::string("\0\0\1\0\1\0", 6) + static_cast<char>(kW) + static_cast<char>(kH) +
                       std::string("\0\0\1\0\x20\0", 6);
    auto le32 = [](uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)}; };
    icon += le32(40 + kN * 4 + 4 * kH) + le32(22) + le32(40) + le32(kW) + le32(2 * kH) + std::string("\1\0\x20\0", 4) +
            std::string(24, '\0');
    for (int y = kH - 1; y >= 0; --y)
        for (int x = 0; x < kW; ++x) {
            const int i = y * kW + x;
            icon += std::string{static_cast<char>(Blue(i)), static_cast<char>(Green(i)), static_cast<char>(Red(i)),
                                static_cast<char>(kAlpha[i])};
        }
    icon += std::string(4 * kH, '\0');
    WriteFile(File("rgba.ico"), icon);

    FIBITMAP* gifClear = Bitmap(8);
    FreeImage_SetTransparentIndex(gifClear, 2);
    // A whole GIF image followed by what its reader refuses or takes long
    // over when it walks the file: no trailer, a second frame cut in its
    // data, stray bytes, thousands of one-byte comment blocks (the file
    // ending in them) or of empty comments (then a block of no known kind).
    const std::string gif = ReadFile(Saved("palette-whole.gif", Bitmap(8), FIF_GIF));
    EXPECT_EQ(gif.back(), ';');
    const std::string gifImage = gif.substr(0, gif.size() - 1);
    const std::string gifSecondCut = std::string("\x2C\0\0\0\0\x04\0\x03\0\0\x08\x0A\0\x01\x02", 15);
    std::string gifComments = "\x21\xFE", gifEmptyComments;
    for (int i = 0; i < 2000; ++i) gifComments += "\x01*", gifEmptyComments += std::string("\x21\xFE\0", 3);
    auto written = [this](const std::string& name, const std::string& bytes) {
        WriteFile(File(name), bytes);
        return File(name);
    };
    // Interlaced, which FreeImage does not write: its rows stored in the
    // order of the passes (for three rows, 0, 2, 1), then the flag set in
    // the image's descriptor.
    auto interlaced = [&](const std::string& name, FIBITMAP* bitmap) {
        BYTE* bottom = FreeImage_GetScanLine(bitmap, 0);
        std::swap_ranges(bottom, bottom + kW, FreeImage_GetScanLine(bitmap, 1));
        std::string bytes = ReadFile(Saved(name, bitmap, FIF_GIF));
        size_t at = 13 + ((bytes[10] & 0x80) != 0 ? 3u << ((bytes[10] & 7) + 1) : 0);
        while (bytes[at] == 0x21) {
            for (at += 2; bytes[at] != 0; at += 1u + static_cast<uint8_t>(bytes[at])) {
            }
            ++at;
        }
        bytes[at + 9] = static_cast<char>(bytes[at + 9] | 0x40);
        return written(name, bytes);
    };
    FIBITMAP* gifClearInterlaced = Bitmap(8);
    FreeImage_SetTransparentIndex(gifClearInterlaced, 2);

    // A JPEG with three stray bytes before its tables, which its decoder
    // skips with a warning.
    const std::string jpeg = ReadFile(Saved("stray.jpg", Bitmap(24), FIF_JPEG, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444));
    const size_t tables = jpeg.find("\xFF\xDB");
    WriteFile(File("stray.jpg"), jpeg.substr(0, tables) + "\x01\x02\x03" + jpeg.substr(tables));
    // JPEGs with libjpeg's standard decode of their pixels, what djpeg
    // shows: colour of 4:4:4, 4:2:0 and 4:2:2, grey; and a file whose frame
    // and scan give every component the identifier 1, read as the same file
    // with its own identifiers.
    const std::string jpeg444 = Saved("standard-444.jpg", Bitmap(24), FIF_JPEG, JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_444);
    const std::string jpeg420 = Saved("standard-420.jpg", Bitmap(24), FIF_JPEG, JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_420);
    const std::string jpeg422 = Saved("standard-422.jpg", Bitmap(24), FIF_JPEG, JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_422);
    const std::string jpegGrey = Saved("standard-grey.jpg", GreyBitmap(), FIF_JPEG, JPEG_QUALITYGOOD);
    std::string ones = ReadFile(jpeg420);
    const size_t sof = ones.find("\xFF\xC0"), sos = ones.find("\xFF\xDA");
    ASSERT_TRUE(sof != std::string::npos && sos != std::string::npos && ones[sof + 9] == 3 && ones[sos + 4] == 3);
    for (size_t c = 0; c < 3; ++c) ones[sof + 10 + 3 * c] = ones[sos + 5 + 2 * c] = 1;
    WriteFile(File("ids-all-one.jpg"), ones);

    // BMPs FreeImage refuses, written field by field: V4 and V5 headers,
    // rows from the top, bitfields with and without an alpha mask (V5, or
    // after a 40-byte header); run-length data with an end-of-line code
    // after every row, the last one too, and runs of odd length.
    auto bmp = [&](const std::string& name, uint32_t info, unsigned bits, uint32_t compression,
                   const std::vector<uint32_t>& masks, bool topDown, std::string (*row)(int y)) {
        std::string data, header = le32(info) + le32(kW) + le32(topDown ? static_cast<uint32_t>(-kH) : kH) +
                                   std::string("\1\0", 2) + static_cast<char>(bits) + '\0' + le32(compression);
        for (int r = 0; r < kH; ++r) data += row(topDown ? r : kH - 1 - r);
        header += le32(static_cast<uint32_t>(data.size())) + le32(0) + le32(0) + le32(bits <= 8 ? kN : 0) + le32(0);
        std::string after, palette;
        for (uint32_t m : masks) (info > 40 ? header : after) += le32(m);
        header.resize(info, '\0');
        for (int i = 0; bits <= 8 && i < kN; ++i)
            palette += std::string{static_cast<char>(Blue(i)), static_cast<char>(Green(i)), static_cast<char>(Red(i)), '\0'};
        const auto at = static_cast<uint32_t>(14 + header.size() + after.size() + palette.size());
        return written(name, "BM" + le32(at + static_cast<uint32_t>(data.size())) + le32(0) + le32(at) + header + after + palette + data);
    };
    auto bgr = [](int y) {
        std::string r;
        for (int i = y * kW; i < (y + 1) * kW; ++i) r += {static_cast<char>(Blue(i)), static_cast<char>(Green(i)), static_cast<char>(Red(i))};
        return r;
    };
    auto bgra = [](int y) {
        std::string r;
        for (int i = y * kW; i < (y + 1) * kW; ++i)
            r += {static_cast<char>(Blue(i)), static_cast<char>(Green(i)), static_cast<char>(Red(i)), static_cast<char>(kAlpha[i])};
        return r;
    };
    auto indices = [](int y) {
        std::string r;
        for (int i = y * kW; i < (y + 1) * kW; ++i) r += static_cast<char>(i);
        return r;
    };
    // A run of one, three pixels as they are, the end of the line.
    auto runs8 = [](int y) {
        const char i = static_cast<char>(y * kW);
        return std::string{1, i, 0, 3, static_cast<char>(i + 1), static_cast<char>(i + 2), static_cast<char>(i + 3), 0, 0, 0} +
               (y == 0 ? std::string("\0\1", 2) : "");
    };
    auto runs4 = [](int y) {
        const int i = y * kW;
        return std::string{1, static_cast<char>(i << 4), 0, 3, static_cast<char>((i + 1) << 4 | (i + 2)),
                           static_cast<char>((i + 3) << 4), 0, 0} +
               (y == 0 ? std::string("\0\1", 2) : "");
    };
    const std::vector<uint32_t> argbMasks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

    const Row rows[] = {
        // PNG: grey of 1, 2, 8 and 16 bits, with and without transparency;
        // palette; colour of 8 and 16 bits.
        {Png("grey1.png", 1, PNG_COLOR_TYPE_GRAY, bits1), scaled(bits1, 255)},
        {Png("grey2.png", 2, PNG_COLOR_TYPE_GRAY, bits2), scaled(bits2, 85)},
        {Png("grey8.png", 8, PNG_COLOR_TYPE_GRAY, grey), greys},
        {Png("grey8-trns.png", 8, PNG_COLOR_TYPE_GRAY, grey, {}, std::string{0, static_cast<char>(kGrey[2])}), clearAt(greys, 2)},
        {Png("grey-alpha8.png", 8, PNG_COLOR_TYPE_GRAY_ALPHA, greyAlpha),
         Pixels([](int i) { return Argb(kGrey[i], kGrey[i], kGrey[i], kAlpha[i]); })},
        {Png("grey16.png", 16, PNG_COLOR_TYPE_GRAY, deep), deepGreys},
        {Png("grey16-trns.png", 16, PNG_COLOR_TYPE_GRAY, deep, {}, trnsGrey16), clearAt(deepGreys, 3)},
        {Png("grey-alpha16.png", 16, PNG_COLOR_TYPE_GRAY_ALPHA, deepAlpha), clearDeepGreys},
        {Png("palette4.png", 4, PNG_COLOR_TYPE_PALETTE, index, palette), colours},
        {Png("palette8.png", 8, PNG_COLOR_TYPE_PALETTE, index, palette), colours},
        {Png("palette8-trns.png", 8, PNG_COLOR_TYPE_PALETTE, index, palette, trnsPalette), clearColours},
        {Png("rgb8.png", 8, PNG_COLOR_TYPE_RGB, rgb), colours},
        {Png("rgb8-trns.png", 8, PNG_COLOR_TYPE_RGB, rgb, {}, trnsRgb), clearAt(colours, 4)},
        {Png("rgba8.png", 8, PNG_COLOR_TYPE_RGB_ALPHA, rgba), clearColours},
        {Png("rgb16.png", 16, PNG_COLOR_TYPE_RGB, rgb16), deepColours},
        {Png("rgba16.png", 16, PNG_COLOR_TYPE_RGB_ALPHA, rgba16), clearDeepColours},
        // TIFF: grey of 1, 4, 8, 16 and 32 bits, from black and from white,
        // signed and floating point; palette; grey and colour with an
        // alpha sample (straight or premultiplied) or an extra sample that
        // is none; CMYK; colour of 16 bits.
        {Tiff("grey1.tif", {.bits = 1}, Rows(1, 1, bits1, false)), scaled(bits1, 255)},
        {Tiff("white1.tif", {.bits = 1, .photometric = 0}, Rows(1, 1, bits1, false)),
         Pixels([](int i) { return Argb(255u * (1 - (kGrey[i] >> 7)), 255u * (1 - (kGrey[i] >> 7)), 255u * (1 - (kGrey[i] >> 7))); })},
        {Tiff("grey4.tif", {.bits = 4}, Rows(4, 1, bits4, false)), scaled(bits4, 17)},
        {Tiff("grey8.tif", {}, Rows(8, 1, grey, false)), greys},
        {Tiff("grey8-samples.tif", {.perPixelWritten = true}, Rows(8, 1, grey, false)), greys},
        {Tiff("white8.tif", {.photometric = 0}, Rows(8, 1, grey, false)), Greys(kGrey, true)},
        {Tiff("palette8.tif", {.photometric = 3, .colormap = colormap}, Rows(8, 1, index, false)), colours},
        {Tiff("grey16.tif", {.bits = 16}, le16(deep)), deepGreys},
        {Tiff("white16.tif", {.bits = 16, .photometric = 0}, le16(deep)), Greys(kDeep8, true)},
        {Tiff("signed16.tif", {.bits = 16, .sampleFormat = 2}, Raw(kSigned)), Greys(kSigned8)},
        {Tiff("grey32.tif", {.bits = 32}, Raw(deep32)), deepGreys},
        {Tiff("signed32.tif", {.bits = 32, .sampleFormat = 2}, Raw(signed32)), Greys(kSigned8)},
        {Tiff("float.tif", {.bits = 32, .sampleFormat = 3}, Raw(kReal)), Greys(kReal8)},
        {Tiff("grey-alpha8.tif", {.perPixel = 2, .extra = {2}}, Rows(8, 2, greyAlpha, false)),
         Pixels([](int i) { return Argb(kGrey[i], kGrey[i], kGrey[i], kAlpha[i]); })},
        {Tiff("grey-alpha16.tif", {.bits = 16, .perPixel = 2, .extra = {2}}, Rows(16, 2, deepAlpha, false)), clearDeepGreys},
        {Tiff("rgb8.tif", {.perPixel = 3, .photometric = 2}, Rows(8, 3, rgb, false)), colours},
        {Tiff("rgba8.tif", {.perPixel = 4, .photometric = 2, .extra = {2}}, Rows(8, 4, rgba, false)), clearColours},
        {Tiff("rgba8-premultiplied.tif", {.perPixel = 4, .photometric = 2, .extra = {1}}, premultipliedBytes), clearColours},
        {Tiff("rgb8-extra.tif", {.perPixel = 4, .photometric = 2, .extra = {0}}, Rows(8, 4, rgbx, false)), colours},
        {Tiff("cmyk.tif", {.perPixel = 4, .photometric = 5}, Rows(8, 4, cmyk, false)), colours},
        {Tiff("rgb16.tif", {.bits = 16, .perPixel = 3, .photometric = 2}, Rows(16, 3, rgb16, false)), deepColours},
        {Tiff("rgba16.tif", {.bits = 16, .perPixel = 4, .photometric = 2, .extra = {2}}, Rows(16, 4, rgba16, false)),
         clearDeepColours},
        // TIFF of 8-bit grey or palette with alpha, premultiplied, from
        // white, in planes and in tiles; grey in tiles without
        // SamplesPerPixel; CMYK of 8 and 16 bits in tiles and in planes,
        // and with alpha; colour in tiles with its samples in planes.
        {Tiff("grey-alpha8-premultiplied.tif", {.perPixel = 2, .extra = {1}}, Rows(8, 2, greyAlphaPremultiplied, false)),
         clearGreys},
        {Tiff("white-alpha8.tif", {.perPixel = 2, .photometric = 0, .extra = {2}}, Rows(8, 2, whiteAlpha, false)), clearGreys},
        {Tiff("grey-alpha8-planes.tif", {.perPixel = 2, .extra = {2}, .planes = true}, Rows(8, 2, greyAlpha, false)), clearGreys},
        {Tiff("grey-alpha8-tiled.tif", {.perPixel = 2, .extra = {2}, .tile = 16}, Rows(8, 2, greyAlpha, false)), clearGreys},
        {Tiff("grey-alpha8-tiled-planes.tif", {.perPixel = 2, .extra = {2}, .tile = 16, .planes = true},
              Rows(8, 2, greyAlpha, false)),
         clearGreys},
        {Tiff("grey8-tiled.tif", {.tile = 16}, Rows(8, 1, grey, false)), greys},
        {Tiff("palette-alpha8.tif", {.perPixel = 2, .photometric = 3, .extra = {2}, .colormap = colormap},
              Rows(8, 2, indexAlpha, false)),
         clearColours},
        {Tiff("cmyk-tiled.tif", {.perPixel = 4, .photometric = 5, .tile = 16}, Rows(8, 4, cmyk, false)), colours},
        {Tiff("cmyk-tiled-planes.tif", {.perPixel = 4, .photometric = 5, .tile = 16, .planes = true}, Rows(8, 4, cmyk, false)),
         colours},
        {Tiff("cmyk16.tif", {.bits = 16, .perPixel = 4, .photometric = 5}, Rows(16, 4, cmyk16, false)), colours},
        {Tiff("cmyk16-tiled.tif", {.bits = 16, .perPixel = 4, .photometric = 5, .tile = 16}, Rows(16, 4, cmyk16, false)), colours},
        {Tiff("cmyk-alpha-tiled.tif", {.perPixel = 5, .photometric = 5, .extra = {2}, .tile = 16}, Rows(8, 5, cmyka, false)),
         clearColours},
        {Tiff("rgba8-tiled-planes.tif", {.perPixel = 4, .photometric = 2, .extra = {2}, .tile = 16, .planes = true},
              Rows(8, 4, rgba, false)),
         clearColours},
        {Tiff("rgba16-tiled-planes.tif", {.bits = 16, .perPixel = 4, .photometric = 2, .extra = {2}, .tile = 16, .planes = true},
              Rows(16, 4, rgba16, false)),
         clearDeepColours},
        // TIFF of the kinds FreeImage's reader of tiles writes past: 8-bit
        // grey and alpha without a Photometric, 16-bit grey and colour with
        // more extra samples than the alpha, 8-bit colour too, floating-point
        // grey with alpha; in strips 16-bit grey with extra samples, signed
        // with alpha, 32-bit grey with alpha; grey without a Photometric
        // from black, colour without one.
        {Tiff("grey-alpha8-tiled-no-photometric.tif", {.perPixel = 2, .extra = {2}, .tile = 16, .photometricWritten = false},
              Rows(8, 2, greyAlpha, false)),
         clearGreys},
        {Tiff("grey16-extras-tiled.tif", {.bits = 16, .perPixel = 6, .extra = {2, 0, 0, 0, 0}, .tile = 16},
              Rows(16, 6, deepAlphaMore, false)),
         clearDeepGreys},
        {Tiff("rgba16-extras-tiled.tif", {.bits = 16, .perPixel = 6, .photometric = 2, .extra = {2, 0, 0}, .tile = 16},
              Rows(16, 6, rgba16More, false)),
         clearDeepColours},
        {Tiff("rgba8-extras-tiled.tif", {.perPixel = 5, .photometric = 2, .extra = {2, 0}, .tile = 16}, Rows(8, 5, rgbaMore, false)),
         clearColours},
        {Tiff("float-alpha-tiled.tif", {.bits = 32, .perPixel = 2, .extra = {2}, .sampleFormat = 3, .tile = 16}, raw32(realAlpha)),
         clearReals},
        {Tiff("grey16-extras.tif", {.bits = 16, .perPixel = 3, .extra = {2, 0}}, Rows(16, 3, deepAlphaOne, false)), clearDeepGreys},
        {Tiff("signed16-alpha.tif", {.bits = 16, .perPixel = 2, .extra = {2}, .sampleFormat = 2}, Rows(16, 2, signedAlpha, false)),
         clearSigned},
        {Tiff("grey32-alpha.tif", {.bits = 32, .perPixel = 2, .extra = {2}}, raw32(deepAlpha32)), clearDeepGreys},
        {Tiff("grey8-no-photometric.tif", {.photometricWritten = false}, Rows(8, 1, grey, false)), greys},
        {Tiff("grey4-no-photometric.tif", {.bits = 4, .photometricWritten = false}, Rows(4, 1, bits4, false)), scaled(bits4, 17)},
        {Tiff("rgb8-no-photometric.tif", {.perPixel = 3, .photometricWritten = false}, Rows(8, 3, rgb, false)), colours},
        // BMP, GIF, icon and WebP as FreeImage writes them; JPEG lossy.
        {Saved("palette8.bmp", Bitmap(8), FIF_BMP), colours},
        {Saved("rgb.bmp", Bitmap(24), FIF_BMP), colours},
        {Saved("rgba.bmp", Bitmap(32), FIF_BMP), clearColours},
        {bmp("v5-rgb24.bmp", 124, 24, 0, {}, false, bgr), colours},
        {bmp("v5-rgba32.bmp", 124, 32, 3, argbMasks, false, bgra), clearColours},
        {bmp("v4-rgbx32.bmp", 108, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}, false, bgra), colours},
        {bmp("v5-rgba32-top-down.bmp", 124, 32, 3, argbMasks, true, bgra), clearColours},
        {bmp("v5-palette8.bmp", 124, 8, 0, {}, false, indices), colours},
        {bmp("alpha-bitfields.bmp", 40, 32, 6, argbMasks, false, bgra), clearColours},
        {bmp("rle8-end-of-line.bmp", 40, 8, 1, {}, false, runs8), colours},
        {bmp("rle4-end-of-line.bmp", 124, 4, 2, {}, false, runs4), colours},
        {Saved("palette.gif", Bitmap(8), FIF_GIF), colours},
        {Saved("palette-clear.gif", gifClear, FIF_GIF), clearAt(colours, 2)},
        {written("palette-no-trailer.gif", gifImage), colours},
        {written("palette-second-frame-cut.gif", gifImage + gifSecondCut), colours},
        {written("palette-stray-after.gif", gifImage + "stray;"), colours},
        {written("palette-comments-after.gif", gifImage + gifComments), colours},
        {written("palette-empty-comments-after.gif", gifImage + gifEmptyComments + std::string("\0;", 2)), colours},
        {interlaced("palette-interlaced.gif", Bitmap(8)), colours},
        {interlaced("palette-clear-interlaced.gif", gifClearInterlaced), clearAt(colours, 2)},
        {File("rgba.ico"), clearColours},
        {Saved("rgb.webp", Bitmap(24), FIF_WEBP, WEBP_LOSSLESS), colours},
        {Saved("rgba.webp", Bitmap(32), FIF_WEBP, WEBP_LOSSLESS), clearColours},
        {Saved("grey.jpg", GreyBitmap(), FIF_JPEG, JPEG_QUALITYSUPERB), greys, 24},
        {Saved("rgb.jpg", Bitmap(24), FIF_JPEG, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444), colours, 24},
        {File("stray.jpg"), colours, 24},
        {jpeg444, testing::StandardJpegPixels(jpeg444)},
        {jpeg420, testing::StandardJpegPixels(jpeg420)},
        {jpeg422, testing::StandardJpegPixels(jpeg422)},
        {jpegGrey, testing::StandardJpegPixels(jpegGrey)},
        {File("ids-all-one.jpg"), testing::StandardJpegPixels(jpeg420)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.substr(row.file.rfind('/') + 1));
        const std::vector<uint32_t> got = Inserted(row.file);
        ASSERT_EQ(got.size(), static_cast<size_t>(kN));
        ASSERT_EQ(row.want.size(), static_cast<size_t>(kN));
        for (int i = 0; i < kN; ++i)
            for (int shift = 0; shift < 32; shift += 8) {
                const int g = static_cast<int>(got[i] >> shift & 0xFF), w = static_cast<int>(row.want[i] >> shift & 0xFF);
                EXPECT_LE(std::abs(g - w), row.tolerance)
                    << "pixel " << i << std::hex << ": " << got[i] << " for " << row.want[i];
            }
    }
}

// A grey TIFF over another picture covers it: an all-black one over red
// shows black, not the red under it.
TEST_F(InsertedPixelsTest, AGreyTiffCoversWhatIsBehindIt) {
    const std::string black = Tiff("black.tif", {}, std::string(kN, '\0'));
    auto& shapes = app().ActiveWorksheet()->Shapes();
    auto red = shapes.AddShape(1, 0, 0, 30, 30);
    red->Fill().ForeColor().SetRGB(0x0000FF);
    auto picture = shapes.AddPicture(black, excel::msoFalse, excel::msoTrue, 0, 0, 30, 30);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 30, 30);
    cairo_t* cr = cairo_create(surface);
    ShapePainter::Paint(cr, dynamic_cast<StandinShape&>(*red));
    ShapePainter::Paint(cr, dynamic_cast<StandinShape&>(*picture));
    cairo_surface_flush(surface);
    uint32_t middle = 0;
    std::memcpy(&middle, cairo_image_surface_get_data(surface) + 15 * cairo_image_surface_get_stride(surface) + 15 * 4, 4);
    EXPECT_EQ(middle & 0xFFFFFF, 0u);  // red: the picture let it through
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace inserted_pixels
}  // namespace quillfen::standin
