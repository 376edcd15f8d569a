#include "standin/decoding/BmpPixels.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/ImageHeader.h"
#include "support/AllocationCounter.h"
#include "support/PictureFiles.h"

namespace quillfen::standin {
// Named, not anonymous: the tests are compiled together.
namespace bmp_pixels {

// A picture of 8 x 5: its rows begin with a run of 2 to 4 equal pixels,
// then pixels that differ (4 to 6 of them, odd and even counts).
constexpr int kW = 8, kH = 5;

std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// Palette index of the pixel at x, y (rows from the top), below 16.
unsigned IndexOf(int x, int y) { return x < 2 + y % 3 ? static_cast<unsigned>(y + 1) : static_cast<unsigned>(x * 3 + y) % 16; }
// The colour of palette entry i, 0xRRGGBB.
uint32_t EntryOf(unsigned i) { return (i * 16) << 16 | (255 - i * 9) << 8 | (i * 5 + 40); }
// A colour and an alpha of each pixel.
unsigned RedOf(int x, int y) { return static_cast<unsigned>(x * 31 + y * 7) % 256; }
unsigned GreenOf(int x, int y) { return static_cast<unsigned>(255 - x * 13 - y * 11) % 256; }
unsigned BlueOf(int x, int y) { return static_cast<unsigned>(x * y * 9 + 3) % 256; }
unsigned AlphaOf(int x, int y) { return static_cast<unsigned>(x * 37 + y * 51 + (x == 0 ? 0 : 1)) % 256; }

// A pixel as inserted: ARGB, the colour laid over black.
uint32_t Argb(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// A BMP file, written field by field.
struct Bmp {
    unsigned info = 40;  // the information header's bytes
    int32_t width = kW;
    int32_t height = kH;  // below 0: rows from the top
    unsigned bits = 24;
    unsigned compression = 0;
    std::vector<uint32_t> masks = {};  // in a header of 52 bytes or more, else after it
    std::vector<uint32_t> palette = {};  // 0xRRGGBB
    uint32_t used = 0;                   // colours the header says the palette has
    std::string data = {};
};

std::string Bytes(const Bmp& b) {
    std::string info = Le32(b.info) + Le32(static_cast<uint32_t>(b.width)) + Le32(static_cast<uint32_t>(b.height)) +
                       Le16(1) + Le16(b.bits) + Le32(b.compression) + Le32(static_cast<uint32_t>(b.data.size())) +
                       Le32(2835) + Le32(2835) + Le32(b.used) + Le32(0);
    std::string masks;
    for (uint32_t m : b.masks) masks += Le32(m);
    if (b.info >= 52) {
        info += masks;
        masks.clear();
    }
    info.resize(b.info, '\0');
    std::string palette;
    for (uint32_t c : b.palette) palette += {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16), '\0'};
    const auto offset = static_cast<uint32_t>(14 + info.size() + masks.size() + palette.size());
    return "BM" + Le32(offset + static_cast<uint32_t>(b.data.size())) + Le32(0) + Le32(offset) + info + masks + palette + b.data;
}

// Rows of pixels as a BMP keeps them, from the bottom unless `topDown`,
// each padded to four bytes; `sample(x, y)` gives a pixel's bits.
std::string Rows(unsigned bits, bool topDown, const std::function<uint32_t(int x, int y)>& sample) {
    std::string out;
    for (int r = 0; r < kH; ++r) {
        const int y = topDown ? r : kH - 1 - r;
        std::string row;
        unsigned acc = 0, used = 0;
        for (int x = 0; x < kW; ++x) {
            const uint32_t v = sample(x, y);
            if (bits < 8) {
                acc = acc << bits | v;
                if ((used += bits) == 8) row += static_cast<char>(acc), acc = used = 0;
            } else {
                for (unsigned k = 0; k < bits / 8; ++k) row += static_cast<char>(v >> (8 * k));
            }
        }
        if (used > 0) row += static_cast<char>(acc << (8 - used));
        row.resize((row.size() + 3) / 4 * 4, '\0');
        out += row;
    }
    return out;
}

// Run-length data of the indices, rows in the file's order: each row a run
// of its first, equal pixels, then the rest as they are (or in runs of one
// where fewer than three); an end-of-line code after each row, the last
// one's only `eolLast`, then the end-of-bitmap where `eob`.
std::string Runs(unsigned bits, bool topDown, bool eolLast, bool eob) {
    std::string out;
    for (int r = 0; r < kH; ++r) {
        const int y = topDown ? r : kH - 1 - r;
        int x = 0;
        const int run = 2 + y % 3;
        const unsigned first = IndexOf(0, y);
        out += {static_cast<char>(run), static_cast<char>(bits == 4 ? first << 4 | first : first)};
        x = run;
        std::string literal;
        const int n = kW - x;
        for (int i = 0; i < n; ++i) {
            const unsigned v = IndexOf(x + i, y);
            if (bits == 8) literal += static_cast<char>(v);
            else if (i % 2 == 0) literal += static_cast<char>(v << 4);
            else literal.back() = static_cast<char>(literal.back() | v);
        }
        if (literal.size() % 2 != 0) literal += '\0';
        out += std::string{'\0', static_cast<char>(n)} + literal;
        if (r < kH - 1 || eolLast) out += std::string(2, '\0');
    }
    if (eob) out += std::string("\0\1", 2);
    return out;
}

std::vector<uint32_t> Palette(unsigned bits) {
    std::vector<uint32_t> p;
    for (unsigned i = 0; i < (1u << bits) && i < 16; ++i) p.push_back(EntryOf(i));
    return p;
}

using Want = std::function<uint32_t(int x, int y)>;

class BmpPixelsTest : public testing::PictureFileTest {
protected:
    // The file's pixels as an insert reads them; none when refused.
    static std::vector<uint32_t> Inserted(const std::string& path) { return testing::InsertedPixels(path); }
    // The reader's own pixels of the file, declared kW x kH; none unless
    // decoded.
    static std::vector<uint32_t> Read(const std::string& path, long long width = kW, long long height = kH) {
        std::vector<uint32_t> pixels;
        const BmpRead read = ReadBmpPixels(path, width, height, [&](const uint32_t* row) {
            pixels.insert(pixels.end(), row, row + width);
            return true;
        });
        return read == BmpRead::kDecoded ? pixels : std::vector<uint32_t>{};
    }
    static void ExpectPixels(const std::vector<uint32_t>& got, const Want& want) {
        testing::ExpectPixels(got, kW, kH, want);
    }
};

// Every information header (V2 to V5 and OS/2's 64-byte one besides the
// 40-byte one) and every depth, rows from the bottom (and of V5 from the
// top), is
// inserted with its own pixels: palettes of 1, 4 and 8 bits; 16 bits of
// 5-5-5 or by bitfields (5-6-5, 5-5-5, 4-4-4 with 4 bits of alpha); 24
// bits; 32 bits without bitfields (opaque: the fourth byte is none),
// with bitfields without an alpha mask (opaque) or with one (alpha), in
// any order; a 40-byte header with an alpha mask after it.
TEST_F(BmpPixelsTest, EveryHeaderAndDepthIsInsertedWithItsOwnPixels) {
    const Want indexed = [](int x, int y) { return Opaque(EntryOf(IndexOf(x, y))); };
    const Want twoColours = [](int x, int y) { return Opaque(EntryOf(IndexOf(x, y) % 2)); };
    const Want colours = [](int x, int y) { return Argb(RedOf(x, y), GreenOf(x, y), BlueOf(x, y)); };
    const Want clear = [](int x, int y) { return Argb(RedOf(x, y), GreenOf(x, y), BlueOf(x, y), AlphaOf(x, y)); };
    // Colour in fewer bits, scaled back as v * 255 / its largest.
    auto scaled = [](unsigned v, unsigned bits) { return (v >> (8 - bits)) * 255 / ((1u << bits) - 1); };
    const Want colours555 = [&](int x, int y) {
        return Argb(scaled(RedOf(x, y), 5), scaled(GreenOf(x, y), 5), scaled(BlueOf(x, y), 5));
    };
    const Want colours565 = [&](int x, int y) {
        return Argb(scaled(RedOf(x, y), 5), scaled(GreenOf(x, y), 6), scaled(BlueOf(x, y), 5));
    };
    const Want clear4444 = [&](int x, int y) {
        return Argb(scaled(RedOf(x, y), 4), scaled(GreenOf(x, y), 4), scaled(BlueOf(x, y), 4), scaled(AlphaOf(x, y), 4));
    };
    auto index = [](unsigned bits) {
        return [bits](int x, int y) { return bits == 1 ? IndexOf(x, y) % 2 : IndexOf(x, y); };
    };
    const auto bgr = [](int x, int y) { return BlueOf(x, y) | GreenOf(x, y) << 8 | RedOf(x, y) << 16; };
    const auto bgra = [&](int x, int y) { return bgr(x, y) | AlphaOf(x, y) << 24; };
    const auto rgba = [](int x, int y) { return RedOf(x, y) | GreenOf(x, y) << 8 | BlueOf(x, y) << 16 | AlphaOf(x, y) << 24; };
    const auto pack = [](unsigned rBits, unsigned gBits, unsigned bBits, unsigned aBits) {
        return [=](int x, int y) {
            const unsigned b = BlueOf(x, y) >> (8 - bBits), g = GreenOf(x, y) >> (8 - gBits), r = RedOf(x, y) >> (8 - rBits);
            const unsigned a = aBits == 0 ? 0 : AlphaOf(x, y) >> (8 - aBits);
            return b | g << bBits | r << (bBits + gBits) | a << (bBits + gBits + rBits);
        };
    };
    struct Kind {
        const char* name;
        unsigned bits, compression;
        std::vector<uint32_t> masks;
        std::function<uint32_t(int, int)> sample;
        Want want;
    };
    const Kind kinds[] = {
        {"palette1", 1, 0, {}, index(1), twoColours},
        {"palette4", 4, 0, {}, index(4), indexed},
        {"palette8", 8, 0, {}, index(8), indexed},
        {"rgb555", 16, 0, {}, pack(5, 5, 5, 0), colours555},
        {"bitfields565", 16, 3, {0xF800, 0x07E0, 0x001F, 0}, pack(5, 6, 5, 0), colours565},
        {"bitfields555", 16, 3, {0x7C00, 0x03E0, 0x001F, 0}, pack(5, 5, 5, 0), colours555},
        {"bitfields4444", 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, pack(4, 4, 4, 4), clear4444},
        {"rgb24", 24, 0, {}, bgr, colours},
        {"rgb32", 32, 0, {}, bgra, colours},
        {"bitfields32", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}, bgra, colours},
        {"bitfields32-alpha", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, bgra, clear},
        {"bitfields32-rgba", 32, 3, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, rgba, clear},
    };
    for (unsigned info : {52u, 56u, 64u, 108u, 124u})
        for (const Kind& k : kinds)
            for (bool topDown : {false, true}) {
                // V2 has no alpha mask, OS/2's header no bitfields.
                if ((info == 52 && k.masks.size() == 4 && k.masks[3] != 0) || (info == 64 && k.compression == 3) ||
                    (topDown && info != 124))
                    continue;
                const std::string name = "v" + std::to_string(info) + "-" + k.name + (topDown ? "-top-down" : "") + ".bmp";
                SCOPED_TRACE(name);
                const Bmp bmp{.info = info, .height = topDown ? -kH : kH, .bits = k.bits, .compression = k.compression,
                              .masks = k.masks, .palette = k.bits <= 8 ? Palette(k.bits) : std::vector<uint32_t>{},
                              .data = Rows(k.bits, topDown, k.sample)};
                ExpectPixels(Inserted(Written(name, Bytes(bmp))), k.want);
            }
    // Bitfields with an alpha mask after a 40-byte header.
    for (const Kind& k : kinds) {
        if (k.masks.size() != 4 || k.masks[3] == 0) continue;
        SCOPED_TRACE(k.name);
        const Bmp bmp{.bits = k.bits, .compression = 6, .masks = k.masks, .data = Rows(k.bits, false, k.sample)};
        ExpectPixels(Inserted(Written(std::string("alpha-") + k.name + ".bmp", Bytes(bmp))), k.want);
    }
}

// Run-length data of 8 and 4 bits is inserted with its own pixels: an
// end-of-line code after every row, the last one too, before the
// end-of-bitmap (as ImageMagick writes them); or none after the last row;
// or the file ending after every pixel without an end-of-bitmap; rows from
// the top; runs as they are of odd and even lengths.
TEST_F(BmpPixelsTest, RunLengthDataIsInsertedWithItsOwnPixels) {
    const Want indexed = [](int x, int y) { return Opaque(EntryOf(IndexOf(x, y))); };
    for (unsigned bits : {8u, 4u})
        for (unsigned info : {40u, 124u})
            for (bool topDown : {false, true})
                for (auto [eolLast, eob] : {std::pair{true, true}, std::pair{false, true}, std::pair{true, false},
                                            std::pair{false, false}}) {
                    const std::string name = "rle" + std::to_string(bits) + "-v" + std::to_string(info) +
                                             (topDown ? "-top-down" : "") + (eolLast ? "-eol" : "") + (eob ? "-eob" : "") + ".bmp";
                    SCOPED_TRACE(name);
                    const Bmp bmp{.info = info, .height = topDown ? -kH : kH, .bits = bits, .compression = bits == 8 ? 1u : 2u,
                                  .palette = Palette(bits), .data = Runs(bits, topDown, eolLast, eob)};
                    ExpectPixels(Inserted(Written(name, Bytes(bmp))), indexed);
                }
}

// Deltas move to a later pixel, leaving the ones between at index 0; an
// end-of-line code leaves the rest of its row so; an early end-of-bitmap
// the rest of the picture. A 4-bit run alternates its two indices.
TEST_F(BmpPixelsTest, PixelsRunLengthDataLeavesOutAreIndexZero) {
    const std::vector<uint32_t> palette = Palette(4);
    auto rows = [&](const std::vector<std::string>& top) {
        return [&, top](int x, int y) {
            const char c = top[static_cast<size_t>(y)][static_cast<size_t>(x)];
            return Opaque(EntryOf(static_cast<unsigned>(c >= 'a' ? c - 'a' + 10 : c - '0')));
        };
    };
    auto file = [&](unsigned bits, const std::string& data) {
        return Bytes({.bits = bits, .compression = bits == 8 ? 1u : 2u, .palette = palette, .data = data});
    };
    auto bytes = [](std::initializer_list<int> b) {
        std::string s;
        for (int v : b) s += static_cast<char>(v);
        return s;
    };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> top;
    } cases[] = {
        // Bottom row: 3 of 1, a delta of 2 right, 2 of 5; a row of 2; then
        // from the start of the third row a delta 6 right and 1 up.
        {"delta8.bmp", file(8, bytes({3, 1, 0, 2, 2, 0, 2, 5, 0, 0, 8, 2, 0, 0, 0, 2, 6, 1, 2, 7, 0, 1})),
         {"00000000", "00000077", "00000000", "22222222", "11100550"}},
        {"delta4.bmp", file(4, bytes({3, 0x11, 0, 2, 2, 0, 2, 0x55, 0, 0, 8, 0x22, 0, 0, 0, 2, 6, 1, 2, 0x77, 0, 1})),
         {"00000000", "00000077", "00000000", "22222222", "11100550"}},
        // A delta up from the middle of a row keeps the column.
        {"delta-up.bmp", file(8, bytes({4, 3, 0, 2, 0, 1, 4, 4, 0, 1})), {"00000000", "00000000", "00000000", "00004444", "33330000"}},
        {"short-rows.bmp", file(8, bytes({2, 9, 0, 0, 5, 7, 0, 0, 0, 0, 1, 1, 0, 1})),
         {"00000000", "10000000", "00000000", "77777000", "99000000"}},
        {"early-end.bmp", file(8, bytes({8, 3, 0, 0, 0, 1, 8, 4})), {"00000000", "00000000", "00000000", "00000000", "33333333"}},
        {"runs4.bmp", file(4, bytes({5, 0xab, 3, 0xc1, 0, 0, 0, 3, 0xde, 0xf0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1})),
         {"00000000", "00000000", "00000000", "def12345", "ababac1c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPixels(Inserted(Written(c.name, c.bytes)), rows(c.top));
    }
}

// The reader's pixels equal FreeImage's on every kind FreeImage reads
// right, which stays with FreeImage: a 40-byte header of every depth,
// rows either way, palettes shorter than their depth (indices past them
// are greys of 8 bits, black of fewer). Of run-length data, which is read here,
// FreeImage reads right what ends its last row with the end-of-bitmap, its
// deltas and early ends too. The 32-bit kinds whose fourth byte FreeImage
// takes for alpha stay with it.
TEST_F(BmpPixelsTest, TheReaderAgreesWithFreeImageOnEveryKindFreeImageReadsRight) {
    auto freeImage = [](const std::string& path) {
        std::vector<uint32_t> pixels;
        FIBITMAP* loaded = FreeImage_Load(FIF_BMP, path.c_str(), 0);
        if (loaded == nullptr) return pixels;
        FIBITMAP* bits = FreeImage_ConvertTo32Bits(loaded);
        for (int y = static_cast<int>(FreeImage_GetHeight(bits)) - 1; y >= 0; --y) {
            const BYTE* p = FreeImage_GetScanLine(bits, y);
            for (unsigned x = 0; x < FreeImage_GetWidth(bits); ++x, p += 4)
                pixels.push_back(Argb(p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], p[FI_RGBA_ALPHA]));
        }
        FreeImage_Unload(bits);
        FreeImage_Unload(loaded);
        return pixels;
    };
    auto packed = [](unsigned bits) {
        return [bits](int x, int y) {
            const uint32_t v = RedOf(x, y) * 0x10203u ^ GreenOf(x, y) * 0x3050000u ^ BlueOf(x, y) * 77u;
            return bits == 16 ? v & 0xFFFF : v & 0xFFFFFF;
        };
    };
    auto index = [](unsigned bits) { return [bits](int x, int y) { return (IndexOf(x, y) * 5 + 3) % (1u << bits); }; };
    auto shortPalette = [](unsigned n) {
        std::vector<uint32_t> p;
        for (unsigned i = 0; i < n; ++i) p.push_back(EntryOf(i));
        return p;
    };
    const std::string early = std::string("\x08\x03\0\0\x03\x04\0\x02\x02\x01\x02\x05\0\x01", 14);
    struct Case {
        std::string name;
        Bmp bmp;
        bool ours;  // read here, not by FreeImage
    };
    std::vector<Case> cases;
    for (bool topDown : {false, true}) {
        const int32_t height = topDown ? -kH : kH;
        const std::string way = topDown ? "-top-down" : "";
        for (unsigned bits : {1u, 4u, 8u})
            for (unsigned colours : {0u, 1u, 3u})
                cases.push_back({"palette" + std::to_string(bits) + "-" + std::to_string(colours) + way,
                                 {.height = height, .bits = bits, .palette = shortPalette(colours == 0 ? (1u << bits) : colours),
                                  .used = colours, .data = Rows(bits, topDown, index(bits))},
                                 false});
        cases.push_back({"rgb555" + way, {.height = height, .bits = 16, .data = Rows(16, topDown, packed(16))}, false});
        cases.push_back({"bitfields565" + way,
                         {.height = height, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                          .data = Rows(16, topDown, packed(16))},
                         false});
        cases.push_back({"bitfields555" + way,
                         {.height = height, .bits = 16, .compression = 3, .masks = {0x7C00, 0x03E0, 0x001F},
                          .data = Rows(16, topDown, packed(16))},
                         false});
        cases.push_back({"rgb24" + way, {.height = height, .bits = 24, .data = Rows(24, topDown, packed(24))}, false});
    }
    for (unsigned bits : {8u, 4u}) {
        const unsigned compression = bits == 8 ? 1 : 2;
        const std::string n = std::to_string(bits);
        cases.push_back({"rle" + n, {.bits = bits, .compression = compression, .palette = Palette(bits), .data = Runs(bits, false, false, true)}, true});
        cases.push_back({"rle" + n + "-short-palette",
                         {.bits = bits, .compression = compression, .palette = shortPalette(3), .used = 3,
                          .data = Runs(bits, false, false, true)},
                         true});
        cases.push_back({"rle" + n + "-early", {.bits = bits, .compression = compression, .palette = Palette(bits), .data = early}, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Written(c.name + ".bmp", Bytes(c.bmp));
        EXPECT_EQ(ReadsBmp(ImageHeader::Read(path).bmp), c.ours);
        const std::vector<uint32_t> theirs = freeImage(path);
        ASSERT_EQ(theirs.size(), size_t{kW} * kH) << "FreeImage refused it";
        EXPECT_EQ(Read(path), theirs);
        EXPECT_EQ(Inserted(path), theirs);
    }
    // What FreeImage reads of 32 bits in a 40-byte header, its fourth byte
    // as alpha, and of bitfields without masks, stays its own.
    for (const Bmp& bmp : {Bmp{.bits = 32, .data = Rows(32, false, packed(24))},
                           Bmp{.bits = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}, .data = Rows(32, false, packed(24))},
                           Bmp{.bits = 32, .compression = 3, .masks = {0, 0, 0}, .data = Rows(32, false, packed(24))},
                           Bmp{.bits = 16, .compression = 3, .masks = {0, 0, 0}, .data = Rows(16, false, packed(16))}}) {
        const std::string path = Written("fourth-byte.bmp", Bytes(bmp));
        EXPECT_FALSE(ReadsBmp(ImageHeader::Read(path).bmp)) << bmp.bits << " bits, compression " << bmp.compression;
    }
}

// Bitfields FreeImage reads without their masks are read by them: 32 bits
// with red in the low byte, 16 bits of 4-4-4.
TEST_F(BmpPixelsTest, BitfieldsFreeImageReadsWithoutTheirMasksAreReadByThem) {
    const Want colours = [](int x, int y) { return Argb(RedOf(x, y), GreenOf(x, y), BlueOf(x, y)); };
    const Want colours444 = [](int x, int y) {
        return Argb((RedOf(x, y) >> 4) * 17, (GreenOf(x, y) >> 4) * 17, (BlueOf(x, y) >> 4) * 17);
    };
    const Bmp rgb{.bits = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000},
                  .data = Rows(32, false, [](int x, int y) { return RedOf(x, y) | GreenOf(x, y) << 8 | BlueOf(x, y) << 16 | 0xEE000000u; })};
    ExpectPixels(Inserted(Written("rgb-low.bmp", Bytes(rgb))), colours);
    const Bmp four{.bits = 16, .compression = 3, .masks = {0x0F00, 0x00F0, 0x000F},
                   .data = Rows(16, false, [](int x, int y) { return (RedOf(x, y) >> 4) << 8 | (GreenOf(x, y) >> 4) << 4 | BlueOf(x, y) >> 4; })};
    ExpectPixels(Inserted(Written("rgb444.bmp", Bytes(four))), colours444);
}

// Hostile run-length data never reaches past the picture: runs past the
// end of a row are cut there, and the next row is whole; a delta past the
// right edge drops what follows in its row; one past the last row ends the
// picture; what lies after it is never read. Data the file ends before
// every pixel is reached is refused wherever it ends (in a run, a delta,
// a code, the padding of a run that is not the last), and so is a file
// whose data starts past its end.
TEST_F(BmpPixelsTest, HostileRunLengthDataStaysInsideThePicture) {
    const std::vector<uint32_t> palette = Palette(4);
    auto file = [&](unsigned bits, const std::string& data, int32_t height = kH) {
        return Bytes({.height = height, .bits = bits, .compression = bits == 8 ? 1u : 2u, .palette = palette, .data = data});
    };
    auto bytes = [](std::initializer_list<int> b) {
        std::string s;
        for (int v : b) s += static_cast<char>(v);
        return s;
    };
    auto rows = [](const std::vector<std::string>& top) {
        return [top](int x, int y) {
            const char c = top[static_cast<size_t>(y)][static_cast<size_t>(x)];
            return Opaque(EntryOf(static_cast<unsigned>(c - '0')));
        };
    };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> top;  // empty: refused
    } cases[] = {
        {"run-past-row.bmp", file(8, bytes({255, 3, 200, 4, 0, 0, 2, 5, 0, 1})),
         {"00000000", "00000000", "00000000", "55000000", "33333333"}},
        {"absolute-past-row.bmp", file(8, bytes({0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 0, 0, 0, 2, 6, 0, 1})),
         {"00000000", "00000000", "00000000", "66000000", "12345678"}},
        {"run4-past-row.bmp", file(4, bytes({255, 0x12, 0, 9, 0x34, 0x56, 0x78, 0x90, 0x12, 0, 0, 0, 0, 1})),
         {"00000000", "00000000", "00000000", "00000000", "12121212"}},
        {"delta-past-right.bmp", file(8, bytes({2, 1, 0, 2, 250, 0, 6, 7, 0, 3, 1, 2, 3, 0, 0, 0, 1, 4, 0, 1})),
         {"00000000", "00000000", "00000000", "40000000", "11000000"}},
        {"delta-past-top.bmp", file(8, bytes({3, 2, 0, 2, 1, 200}) + std::string(100000, '\x07')),
         {"00000000", "00000000", "00000000", "00000000", "22200000"}},
        {"rows-past-top.bmp", file(8, bytes({8, 1, 0, 0, 8, 2, 0, 0, 8, 3, 0, 0, 8, 4, 0, 0, 8, 5, 0, 0, 8, 6, 0, 0, 8, 7})),
         {"55555555", "44444444", "33333333", "22222222", "11111111"}},
        {"delta-past-top-down.bmp", file(8, bytes({0, 2, 3, 4, 2, 9, 0, 2, 0, 200, 5, 5}), -kH),
         {"00000000", "00000000", "00000000", "00000000", "00099000"}},
        {"cut-in-run.bmp", file(8, bytes({8, 1, 0, 0, 8})), {}},
        {"cut-in-absolute.bmp", file(8, bytes({0, 5, 1, 2, 3})), {}},
        {"cut-in-delta.bmp", file(8, bytes({8, 1, 0, 2, 1})), {}},
        {"cut-after-code.bmp", file(8, bytes({8, 1, 0})), {}},
        {"cut-in-padding.bmp", file(8, bytes({0, 3, 1, 2, 3})), {}},
        {"cut-before-last-row.bmp", file(8, bytes({8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 7, 1})), {}},
        {"cut4-in-absolute.bmp", file(4, bytes({0, 5, 0x12, 0x34})), {}},
        // A last absolute run that ends the picture needs no padding after it.
        {"last-without-padding.bmp",
         file(8, bytes({8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 5, 2, 0, 3, 3, 4, 5})),
         {"22222345", "11111111", "11111111", "11111111", "11111111"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Written(c.name, c.bytes);
        ASSERT_TRUE(PictureDecoder::IsPicture(path));
        if (c.top.empty()) {
            EXPECT_TRUE(Inserted(path).empty());
            EXPECT_TRUE(Read(path).empty());
        } else {
            ExpectPixels(Inserted(path), rows(c.top));
        }
    }
    // No data, or data that starts past the end of the file.
    std::string beyond = file(8, bytes({8, 1, 0, 1}));
    beyond.replace(10, 4, Le32(100000));
    for (const std::string& bytes : {file(8, ""), beyond}) {
        const std::string path = Written("beyond.bmp", bytes);
        EXPECT_FALSE(PictureDecoder::IsPicture(path));
        EXPECT_TRUE(Read(path).empty());
    }
}

// A declared size far beyond the data is refused before anything of that
// size is held: uncompressed rows are measured against the file first, and
// run-length data of more pixels than memory holds is refused as such.
// Run-length data declaring the most pixels an insert takes, 8192 x 8192,
// with a few bytes is refused when it ends before every pixel, taken when
// it ends with an end-of-bitmap. Uncompressed rows fewer than declared,
// bitfields that are no masks, and headers of no known size are refused.
TEST_F(BmpPixelsTest, DeclaredSizesTheDataDoesNotHoldAreRefused) {
    // 2^31 - 1 pixels square of 32 bits: a row alone would be 8 GB.
    const Bmp huge{.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bits = 32, .data = std::string(100, '\x11')};
    const std::string hugePath = Written("huge.bmp", Bytes(huge));
    {
        testing::AllocationLimit limit(1 << 20);
        EXPECT_EQ(ReadBmpPixels(hugePath, 0x7FFFFFFF, 0x7FFFFFFF, [](const uint32_t*) { return true; }), BmpRead::kUndecoded);
        const Bmp runs{.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bits = 8, .compression = 1, .data = "\x08\x01"};
        EXPECT_EQ(ReadBmpPixels(Written("huge-runs.bmp", Bytes(runs)), 0x7FFFFFFF, 0x7FFFFFFF, [](const uint32_t*) { return true; }),
                  BmpRead::kNoMemory);
    }
    const Bmp cut{.width = 8192, .height = 8192, .bits = 8, .compression = 1, .palette = Palette(4),
                  .data = std::string("\xFF\x02\0\0", 4)};
    auto rows = [](const std::string& path, std::vector<uint32_t>& bottom) {
        size_t y = 0;
        return ReadBmpPixels(path, 8192, 8192, [&](const uint32_t* row) {
            if (++y == 8192) bottom.assign(row, row + 8192);
            return true;
        });
    };
    std::vector<uint32_t> bottom;
    EXPECT_EQ(rows(Written("8192-cut.bmp", Bytes(cut)), bottom), BmpRead::kUndecoded);
    Bmp ended = cut;
    ended.data += std::string("\0\1", 2);
    ASSERT_EQ(rows(Written("8192-ended.bmp", Bytes(ended)), bottom), BmpRead::kDecoded);
    EXPECT_EQ(bottom[254], Opaque(EntryOf(2)));
    EXPECT_EQ(bottom[255], Opaque(EntryOf(0)));

    const std::string whole = Bytes({.info = 124, .bits = 24, .data = Rows(24, false, [](int, int) { return 0x123456u; })});
    ASSERT_EQ(Read(Written("whole.bmp", whole)).size(), size_t{kW} * kH);
    EXPECT_TRUE(Read(Written("row-short.bmp", whole.substr(0, whole.size() - 1))).empty());
    EXPECT_FALSE(PictureDecoder::IsPicture(Written("row-short.bmp", whole.substr(0, whole.size() - 1))));
    const std::pair<const char*, Bmp> refused[] = {
        {"bits apart", {.info = 124, .bits = 16, .compression = 3, .masks = {0xF0F0, 0x0F00, 0x000F, 0}}},
        {"past 16 bits", {.info = 124, .bits = 16, .compression = 3, .masks = {0x1F0000, 0x07E0, 0x001F, 0}}},
        {"no colour", {.info = 124, .bits = 32, .compression = 3, .masks = {0, 0, 0, 0xFF000000}}},
        {"OS/2's Huffman coding", {.info = 64, .bits = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}}},
        {"no such header", {.info = 100, .bits = 24}},
    };
    for (auto [name, bmp] : refused) {
        SCOPED_TRACE(name);
        bmp.data = std::string(size_t{kW} * kH * 4, '\x5A');
        const std::string path = Written("refused.bmp", Bytes(bmp));
        EXPECT_TRUE(Read(path).empty());
        EXPECT_TRUE(Inserted(path).empty());
    }
}

}  // namespace bmp_pixels
}  // namespace quillfen::standin
