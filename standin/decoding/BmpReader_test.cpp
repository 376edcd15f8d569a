#include "standin/decoding/BmpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureDecoder.h"
#include "support/AllocationCounter.h"
#include "support/PictureFiles.h"

namespace quillfen::standin {
// Named, not anonymous: the tests are compiled together.
namespace bmp_reader {

// A picture of 8 x 5: its rows begin with a run of 2 to 4 equal pixels,
// then pixels that differ (4 to 6 of them, odd and even counts).
constexpr int kW = 8, kH = 5;

std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// Palette index of the pixel at x, y (rows from the top), below 16.
unsigned IndexOf(int x, int y) { return x < 2 + y % 3 ? static_cast<unsigned>(y + 1) : static_cast<unsigned>(x * 3 + y) % 16; }
// The colour of palette entry i, 0xRRGGBB.
uint32_t EntryOf(unsigned i) { return (i * 16) << 16 | (255 - i * 9) << 8 | (i * 5 + 40); }
// A colour and an alpha of each pixel; alpha 0 at the top left only.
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
    unsigned info = 40;  // the information header's bytes; 12: OS/2's core header
    int32_t width = kW;
    int32_t height = kH;  // below 0: rows from the top
    unsigned bits = 24;
    unsigned compression = 0;
    std::vector<uint32_t> masks = {};    // in a header of 52 bytes or more, else after it
    std::vector<uint32_t> palette = {};  // 0xRRGGBB
    uint32_t used = 0;                   // colours the header says the palette has
    std::string data = {};
    int64_t offset = -1;                 // where the file header says the rows start; -1: where they do
    unsigned planes = 1;
};

std::string Bytes(const Bmp& b) {
    std::string info;
    if (b.info == 12) {
        info = Le32(12) + Le16(static_cast<uint32_t>(b.width)) + Le16(static_cast<uint32_t>(b.height)) + Le16(b.planes) + Le16(b.bits);
    } else {
        info = Le32(b.info) + Le32(static_cast<uint32_t>(b.width)) + Le32(static_cast<uint32_t>(b.height)) + Le16(b.planes) +
               Le16(b.bits) + Le32(b.compression) + Le32(static_cast<uint32_t>(b.data.size())) + Le32(2835) + Le32(2835) +
               Le32(b.used) + Le32(0);
    }
    std::string masks;
    for (uint32_t m : b.masks) masks += Le32(m);
    if (b.info >= 52) {
        info += masks;
        masks.clear();
    }
    info.resize(b.info, '\0');
    std::string palette;
    for (uint32_t c : b.palette) {
        palette += {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16)};
        if (b.info != 12) palette += '\0';
    }
    const auto start = static_cast<uint32_t>(14 + info.size() + masks.size() + palette.size());
    const auto offset = b.offset < 0 ? start : static_cast<uint32_t>(b.offset);
    return "BM" + Le32(start + static_cast<uint32_t>(b.data.size())) + Le32(0) + Le32(offset) + info + masks + palette + b.data;
}

std::string Rows(unsigned bits, bool topDown, const std::function<uint32_t(int x, int y)>& sample, int width = kW,
                 int height = kH) {
    return testing::BitmapRows(bits, topDown, sample, width, height);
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

std::vector<uint32_t> Palette(unsigned bits, unsigned most = 16) {
    std::vector<uint32_t> p;
    for (unsigned i = 0; i < (1u << bits) && i < most; ++i) p.push_back(EntryOf(i));
    return p;
}

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

using Want = std::function<uint32_t(int x, int y)>;

class BmpReaderTest : public testing::PictureFileTest {
protected:
    // The file's pixels as an insert reads them; none when refused.
    static std::vector<uint32_t> Inserted(const std::string& path) { return testing::InsertedPixels(path); }
    // The reader's own pixels of the file, into a canvas of the size its
    // header declares; none unless read.
    static std::vector<uint32_t> Read(const std::string& path) {
        const OpenPicture open(path);
        const PictureHeader header = ImageHeader::Read(open.File());
        if (header.type != PictureType::kBmp || !header.Sized()) return {};
        const auto width = static_cast<uint32_t>(header.width), height = static_cast<uint32_t>(header.height);
        std::vector<uint32_t> pixels(size_t{width} * height);
        const ReadOutcome read = BmpReader().Read(open.File(), header, {pixels.data(), width, height}, Limits{});
        return read == ReadOutcome::kRead ? pixels : std::vector<uint32_t>{};
    }
    static void ExpectPixels(const std::vector<uint32_t>& got, const Want& want) {
        testing::ExpectPixels(got, kW, kH, want);
    }
};

// Colours of each pixel, and how a reader gives them.
const Want kIndexed = [](int x, int y) { return Opaque(EntryOf(IndexOf(x, y))); };
const Want kTwoColours = [](int x, int y) { return Opaque(EntryOf(IndexOf(x, y) % 2)); };
const Want kColours = [](int x, int y) { return Argb(RedOf(x, y), GreenOf(x, y), BlueOf(x, y)); };
const Want kClear = [](int x, int y) { return Argb(RedOf(x, y), GreenOf(x, y), BlueOf(x, y), AlphaOf(x, y)); };
// Colour in fewer bits, scaled back as v * 255 / its largest.
unsigned Scaled(unsigned v, unsigned bits) { return (v >> (8 - bits)) * 255 / ((1u << bits) - 1); }
const Want kColours555 = [](int x, int y) {
    return Argb(Scaled(RedOf(x, y), 5), Scaled(GreenOf(x, y), 5), Scaled(BlueOf(x, y), 5));
};
const Want kColours565 = [](int x, int y) {
    return Argb(Scaled(RedOf(x, y), 5), Scaled(GreenOf(x, y), 6), Scaled(BlueOf(x, y), 5));
};
const Want kColours444 = [](int x, int y) {
    return Argb(Scaled(RedOf(x, y), 4), Scaled(GreenOf(x, y), 4), Scaled(BlueOf(x, y), 4));
};
const Want kClear4444 = [](int x, int y) {
    return Argb(Scaled(RedOf(x, y), 4), Scaled(GreenOf(x, y), 4), Scaled(BlueOf(x, y), 4), Scaled(AlphaOf(x, y), 4));
};
std::function<uint32_t(int, int)> Index(unsigned bits) {
    return [bits](int x, int y) { return bits == 1 ? IndexOf(x, y) % 2 : IndexOf(x, y); };
}
uint32_t Bgr(int x, int y) { return BlueOf(x, y) | GreenOf(x, y) << 8 | RedOf(x, y) << 16; }
uint32_t Bgra(int x, int y) { return Bgr(x, y) | AlphaOf(x, y) << 24; }
uint32_t Rgba(int x, int y) { return RedOf(x, y) | GreenOf(x, y) << 8 | BlueOf(x, y) << 16 | AlphaOf(x, y) << 24; }
// Colour (and alpha) in the bits given, blue lowest, then green, red, alpha.
std::function<uint32_t(int, int)> Pack(unsigned rBits, unsigned gBits, unsigned bBits, unsigned aBits) {
    return [=](int x, int y) {
        const unsigned b = BlueOf(x, y) >> (8 - bBits), g = GreenOf(x, y) >> (8 - gBits), r = RedOf(x, y) >> (8 - rBits);
        const unsigned a = aBits == 0 ? 0 : AlphaOf(x, y) >> (8 - aBits);
        return b | g << bBits | r << (bBits + gBits) | a << (bBits + gBits + rBits);
    };
}

// A kind of pixel data written, and the pixels it should be inserted with.
struct Kind {
    const char* name;
    unsigned bits, compression;
    std::vector<uint32_t> masks;
    std::function<uint32_t(int, int)> sample;
    Want want;
};

// Every information header (V2 to V5 and OS/2's 64-byte one besides the
// 40-byte one) and every depth, rows from the bottom (and of V5 from the
// top), is inserted with its own pixels: palettes of 1, 4 and 8 bits; 16
// bits of 5-5-5 or by bitfields (5-6-5, 5-5-5, 4-4-4 with 4 bits of alpha);
// 24 bits; 32 bits without bitfields (opaque: the fourth byte is none),
// with bitfields without an alpha mask (opaque) or with one (alpha), in
// any order; a 40-byte header with an alpha mask after it.
TEST_F(BmpReaderTest, EveryHeaderAndDepthIsInsertedWithItsOwnPixels) {
    const Kind kinds[] = {
        {"palette1", 1, 0, {}, Index(1), kTwoColours},
        {"palette4", 4, 0, {}, Index(4), kIndexed},
        {"palette8", 8, 0, {}, Index(8), kIndexed},
        {"rgb555", 16, 0, {}, Pack(5, 5, 5, 0), kColours555},
        {"bitfields565", 16, 3, {0xF800, 0x07E0, 0x001F, 0}, Pack(5, 6, 5, 0), kColours565},
        {"bitfields555", 16, 3, {0x7C00, 0x03E0, 0x001F, 0}, Pack(5, 5, 5, 0), kColours555},
        {"bitfields4444", 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, Pack(4, 4, 4, 4), kClear4444},
        {"rgb24", 24, 0, {}, Bgr, kColours},
        {"rgb32", 32, 0, {}, Bgra, kColours},
        {"bitfields32", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}, Bgra, kColours},
        {"bitfields32-alpha", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, Bgra, kClear},
        {"bitfields32-rgba", 32, 3, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, Rgba, kClear},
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

// The 40-byte header, the one most writers write, and OS/2's 12-byte core
// header (three-byte colours, sides of 16 bits, rows only from the bottom)
// are inserted with their own pixels, of every depth, rows either way.
// Their 32 bits keep the fourth byte as alpha, as they long were read,
// and so do bitfields of colour in the low three bytes after a 40-byte
// header; bitfields of other masks are read by them, opaque without an
// alpha mask, as under the later headers.
TEST_F(BmpReaderTest, TheFortyAndTwelveByteHeadersAreInsertedWithTheirOwnPixels) {
    const Kind kinds[] = {
        {"palette1", 1, 0, {}, Index(1), kTwoColours},
        {"palette4", 4, 0, {}, Index(4), kIndexed},
        {"palette8", 8, 0, {}, Index(8), kIndexed},
        // The top bit of 5-5-5 is none.
        {"rgb555", 16, 0, {}, [](int x, int y) { return Pack(5, 5, 5, 0)(x, y) | 0x8000u; }, kColours555},
        {"rgb24", 24, 0, {}, Bgr, kColours},
        {"rgb32", 32, 0, {}, Bgra, kClear},
        {"bitfields565", 16, 3, {0xF800, 0x07E0, 0x001F}, Pack(5, 6, 5, 0), kColours565},
        {"bitfields555", 16, 3, {0x7C00, 0x03E0, 0x001F}, Pack(5, 5, 5, 0), kColours555},
        {"bitfields444", 16, 3, {0x0F00, 0x00F0, 0x000F}, Pack(4, 4, 4, 0), kColours444},
        {"bitfields32", 32, 3, {0xFF0000, 0xFF00, 0xFF}, Bgra, kClear},
        {"bitfields32-rgb", 32, 3, {0xFF, 0xFF00, 0xFF0000}, Rgba, kColours},
    };
    for (unsigned info : {40u, 12u})
        for (const Kind& k : kinds)
            for (bool topDown : {false, true}) {
                if (info == 12 && (topDown || k.compression != 0)) continue;
                const std::string name = "h" + std::to_string(info) + "-" + k.name + (topDown ? "-top-down" : "") + ".bmp";
                SCOPED_TRACE(name);
                const Bmp bmp{.info = info, .height = topDown ? -kH : kH, .bits = k.bits, .compression = k.compression,
                              .masks = k.masks, .palette = k.bits <= 8 ? Palette(k.bits, 256) : std::vector<uint32_t>{},
                              .data = Rows(k.bits, topDown, k.sample)};
                ExpectPixels(Inserted(Written(name, Bytes(bmp))), k.want);
            }
}

// A 32-bit picture under a 40-byte header whose fourth byte is 0
// throughout, as GDI and the writers that follow it leave it, is opaque,
// as the same pixels are under a V5 header: rows from the bottom or the
// top, bitfields of colour in the low three bytes or of no masks, and a
// picture longer than the rows read at once. One byte of alpha anywhere
// makes the fourth byte alpha throughout, the rows read before it too;
// OS/2's core header keeps it alpha even when it is 0 throughout.
TEST_F(BmpReaderTest, AFortyByteHeadersFourthByteOfZeroThroughoutIsOpaque) {
    constexpr int kLongW = 300, kLongH = 400;  // more rows than are read at once
    auto colour = [](int x, int y) { return static_cast<uint32_t>(x * 0x010203 + y * 0x030507) & 0xFFFFFF; };
    // The fourth byte 0 but at `at` (none where it lies outside).
    auto with = [&](std::pair<int, int> at) {
        return [=](int x, int y) { return colour(x, y) | (std::pair{x, y} == at ? 0x40000000u : 0u); };
    };
    const Want opaque = [&](int x, int y) { return Opaque(colour(x, y)); };
    auto clearBut = [&](std::pair<int, int> at) -> Want {
        return [=](int x, int y) {
            const uint32_t c = colour(x, y);
            return std::pair{x, y} == at ? Argb(c >> 16, c >> 8 & 0xFF, c & 0xFF, 0x40) : 0u;
        };
    };
    const std::pair<int, int> none{-1, -1}, top{kLongW - 1, 0}, bottom{0, kLongH - 1};
    const struct {
        const char* name;
        unsigned info, compression;
        std::vector<uint32_t> masks;
        std::pair<int, int> alphaAt;
        Want want;
    } cases[] = {
        {"rgb", 40, 0, {}, none, opaque},
        {"bitfields", 40, 3, {0xFF0000, 0xFF00, 0xFF}, none, opaque},
        {"bitfields-of-no-masks", 40, 3, {0, 0, 0}, none, opaque},
        {"v5", 124, 0, {}, none, opaque},
        {"alpha-in-the-top-row", 40, 0, {}, top, clearBut(top)},
        {"alpha-in-the-bottom-row", 40, 0, {}, bottom, clearBut(bottom)},
        {"core", 12, 0, {}, none, [](int, int) { return 0u; }},
    };
    for (const auto& c : cases)
        for (bool topDown : {false, true}) {
            if (c.info == 12 && topDown) continue;
            const std::string name = std::string(c.name) + (topDown ? "-top-down" : "") + ".bmp";
            SCOPED_TRACE(name);
            const Bmp bmp{.info = c.info, .width = kLongW, .height = topDown ? -kLongH : kLongH, .bits = 32,
                          .compression = c.compression, .masks = c.masks,
                          .data = Rows(32, topDown, with(c.alphaAt), kLongW, kLongH)};
            testing::ExpectPixels(Inserted(Written(name, Bytes(bmp))), kLongW, kLongH, c.want);
        }
}

// Palettes shorter than their depth: the indices past the colours given are
// greys of 8 bits (index i grey i) and black of fewer, under the 40-byte
// header and the later ones, rows either way.
TEST_F(BmpReaderTest, IndicesPastAShortPaletteAreGreyOfEightBitsAndBlackOfFewer) {
    auto index = [](unsigned bits) { return [bits](int x, int y) { return (IndexOf(x, y) * 5 + 3) % (1u << bits); }; };
    for (unsigned info : {40u, 124u})
        for (unsigned bits : {1u, 4u, 8u})
            for (unsigned colours : {1u, 3u})
                for (bool topDown : {false, true}) {
                    const std::string name = "h" + std::to_string(info) + "-palette" + std::to_string(bits) + "-" +
                                             std::to_string(colours) + (topDown ? "-top-down" : "");
                    SCOPED_TRACE(name);
                    const Bmp bmp{.info = info, .height = topDown ? -kH : kH, .bits = bits, .palette = Palette(bits, colours),
                                  .used = colours, .data = Rows(bits, topDown, index(bits))};
                    ExpectPixels(Inserted(Written(name + ".bmp", Bytes(bmp))), [&](int x, int y) {
                        const unsigned i = index(bits)(x, y);
                        return Opaque(i < colours ? EntryOf(i) : bits == 8 ? i * 0x010101u : 0u);
                    });
                }
}

// Where each header's rows start: where the file header says, under the
// 40-byte header even at 0 (the file's first bytes read as pixels), under
// the later ones after the colours when it says 0; under OS/2's core
// header deeper than a palette straight after the header whatever it
// says, and the bytes of rows the file then lacks read as zero.
TEST_F(BmpReaderTest, TheRowsStartWhereEachHeaderPutsThem) {
    // 2 x 1 of 24 bits: the pixels' six bytes from `at` on.
    auto pixels = [](const std::string& file, size_t at) {
        const std::string p = file.substr(at, 6) + std::string(6, '\0');
        return std::vector<uint32_t>{Opaque(static_cast<uint8_t>(p[2]) << 16 | static_cast<uint8_t>(p[1]) << 8 | static_cast<uint8_t>(p[0])),
                                     Opaque(static_cast<uint8_t>(p[5]) << 16 | static_cast<uint8_t>(p[4]) << 8 | static_cast<uint8_t>(p[3]))};
    };
    const std::string rows = Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0});
    const struct {
        const char* name;
        Bmp bmp;
        size_t from;  // where the pixels are read; past the file's end: zero
    } cases[] = {
        {"after-a-gap", {.width = 2, .height = 1, .data = std::string(4, '\x7F') + rows, .offset = 58}, 58},
        {"forty-at-zero", {.width = 2, .height = 1, .data = rows, .offset = 0}, 0},
        {"v5-at-zero", {.info = 124, .width = 2, .height = 1, .data = rows, .offset = 0}, 14 + 124},
        {"core-at-zero", {.info = 12, .width = 2, .height = 1, .data = rows, .offset = 0}, 26},
        {"core-early", {.info = 12, .width = 2, .height = 1, .data = rows, .offset = 20}, 26},
        {"core-late", {.info = 12, .width = 2, .height = 1, .data = rows + std::string(8, '\x7F'), .offset = 30}, 26},
        {"core-short", {.info = 12, .width = 2, .height = 1, .data = rows.substr(0, 4), .offset = 22}, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Bytes(c.bmp);
        EXPECT_EQ(Inserted(Written(std::string(c.name) + ".bmp", bytes)), pixels(bytes, c.from));
    }
}

// Run-length data of 8 and 4 bits is inserted with its own pixels: an
// end-of-line code after every row, the last one too, before the
// end-of-bitmap (as ImageMagick writes them); or none after the last row;
// or the file ending after every pixel without an end-of-bitmap; rows from
// the top; runs as they are of odd and even lengths; under the 40-byte
// header, V5's and OS/2's 64-byte one.
TEST_F(BmpReaderTest, RunLengthDataIsInsertedWithItsOwnPixels) {
    for (unsigned bits : {8u, 4u})
        for (unsigned info : {40u, 64u, 124u})
            for (bool topDown : {false, true})
                for (auto [eolLast, eob] : {std::pair{true, true}, std::pair{false, true}, std::pair{true, false},
                                            std::pair{false, false}}) {
                    const std::string name = "rle" + std::to_string(bits) + "-v" + std::to_string(info) +
                                             (topDown ? "-top-down" : "") + (eolLast ? "-eol" : "") + (eob ? "-eob" : "") + ".bmp";
                    SCOPED_TRACE(name);
                    const Bmp bmp{.info = info, .height = topDown ? -kH : kH, .bits = bits, .compression = bits == 8 ? 1u : 2u,
                                  .palette = Palette(bits), .data = Runs(bits, topDown, eolLast, eob)};
                    ExpectPixels(Inserted(Written(name, Bytes(bmp))), kIndexed);
                }
}

// Deltas move to a later pixel, leaving the ones between at index 0; an
// end-of-line code leaves the rest of its row so; an early end-of-bitmap
// the rest of the picture, of a short palette too. A 4-bit run alternates
// its two indices.
TEST_F(BmpReaderTest, PixelsRunLengthDataLeavesOutAreIndexZero) {
    auto rows = [&](const std::vector<std::string>& top, unsigned colours) {
        return [&, top, colours](int x, int y) {
            const char c = top[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const auto i = static_cast<unsigned>(c >= 'a' ? c - 'a' + 10 : c - '0');
            return Opaque(i < colours ? EntryOf(i) : i * 0x010101u);
        };
    };
    auto file = [&](unsigned bits, const std::string& data, unsigned colours = 16) {
        return Bytes(Bmp{.bits = bits, .compression = bits == 8 ? 1u : 2u, .palette = Palette(4, colours),
                         .used = colours < 16 ? colours : 0, .data = data});
    };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> top;
        unsigned colours = 16;
    } cases[] = {
        // Bottom row: 3 of 1, a delta of 2 right, 2 of 5; a row of 2; then
        // from the start of the third row a delta 6 right and 1 up.
        {"delta8.bmp", file(8, Bytes({3, 1, 0, 2, 2, 0, 2, 5, 0, 0, 8, 2, 0, 0, 0, 2, 6, 1, 2, 7, 0, 1})),
         {"00000000", "00000077", "00000000", "22222222", "11100550"}},
        {"delta4.bmp", file(4, Bytes({3, 0x11, 0, 2, 2, 0, 2, 0x55, 0, 0, 8, 0x22, 0, 0, 0, 2, 6, 1, 2, 0x77, 0, 1})),
         {"00000000", "00000077", "00000000", "22222222", "11100550"}},
        // A delta up from the middle of a row keeps the column.
        {"delta-up.bmp", file(8, Bytes({4, 3, 0, 2, 0, 1, 4, 4, 0, 1})), {"00000000", "00000000", "00000000", "00004444", "33330000"}},
        {"short-rows.bmp", file(8, Bytes({2, 9, 0, 0, 5, 7, 0, 0, 0, 0, 1, 1, 0, 1})),
         {"00000000", "10000000", "00000000", "77777000", "99000000"}},
        {"early-end.bmp", file(8, Bytes({8, 3, 0, 0, 0, 1, 8, 4})), {"00000000", "00000000", "00000000", "00000000", "33333333"}},
        {"early-end-short-palette.bmp", file(8, Bytes({8, 3, 0, 0, 4, 5, 0, 1}), 3),
         {"00000000", "00000000", "00000000", "55550000", "33333333"}, 3},
        {"runs4.bmp", file(4, Bytes({5, 0xab, 3, 0xc1, 0, 0, 0, 3, 0xde, 0xf0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1})),
         {"00000000", "00000000", "00000000", "def12345", "ababac1c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPixels(Inserted(Written(c.name, c.bytes)), rows(c.top, c.colours));
    }
}

// Bitfields of masks other than the common ones are read by them: 32 bits
// with red in the low byte, 16 bits of 4-4-4, after a 40-byte header.
TEST_F(BmpReaderTest, BitfieldsAfterAFortyByteHeaderAreReadByTheirMasks) {
    const Bmp rgb{.bits = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000},
                  .data = Rows(32, false, [](int x, int y) { return RedOf(x, y) | GreenOf(x, y) << 8 | BlueOf(x, y) << 16 | 0xEE000000u; })};
    ExpectPixels(Inserted(Written("rgb-low.bmp", Bytes(rgb))), kColours);
    const Bmp four{.bits = 16, .compression = 3, .masks = {0x0F00, 0x00F0, 0x000F}, .data = Rows(16, false, Pack(4, 4, 4, 0))};
    ExpectPixels(Inserted(Written("rgb444.bmp", Bytes(four))), kColours444);
}

// Hostile run-length data never reaches past the picture: runs past the
// end of a row are cut there, and the next row is whole; a delta past the
// right edge drops what follows in its row; one past the last row ends the
// picture; what lies after it is never read. Data the file ends before
// every pixel is reached is refused wherever it ends (in a run, a delta,
// a code, the padding of a run that is not the last), and so is a file
// whose data starts past its end.
TEST_F(BmpReaderTest, HostileRunLengthDataStaysInsideThePicture) {
    const std::vector<uint32_t> palette = Palette(4);
    auto file = [&](unsigned bits, const std::string& data, int32_t height = kH) {
        return Bytes(Bmp{.height = height, .bits = bits, .compression = bits == 8 ? 1u : 2u, .palette = palette, .data = data});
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
        {"run-past-row.bmp", file(8, Bytes({255, 3, 200, 4, 0, 0, 2, 5, 0, 1})),
         {"00000000", "00000000", "00000000", "55000000", "33333333"}},
        {"absolute-past-row.bmp", file(8, Bytes({0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 0, 0, 0, 2, 6, 0, 1})),
         {"00000000", "00000000", "00000000", "66000000", "12345678"}},
        {"run4-past-row.bmp", file(4, Bytes({255, 0x12, 0, 9, 0x34, 0x56, 0x78, 0x90, 0x12, 0, 0, 0, 0, 1})),
         {"00000000", "00000000", "00000000", "00000000", "12121212"}},
        {"delta-past-right.bmp", file(8, Bytes({2, 1, 0, 2, 250, 0, 6, 7, 0, 3, 1, 2, 3, 0, 0, 0, 1, 4, 0, 1})),
         {"00000000", "00000000", "00000000", "40000000", "11000000"}},
        {"delta-past-top.bmp", file(8, Bytes({3, 2, 0, 2, 1, 200}) + std::string(100000, '\x07')),
         {"00000000", "00000000", "00000000", "00000000", "22200000"}},
        {"rows-past-top.bmp", file(8, Bytes({8, 1, 0, 0, 8, 2, 0, 0, 8, 3, 0, 0, 8, 4, 0, 0, 8, 5, 0, 0, 8, 6, 0, 0, 8, 7})),
         {"55555555", "44444444", "33333333", "22222222", "11111111"}},
        {"delta-past-top-down.bmp", file(8, Bytes({0, 2, 3, 4, 2, 9, 0, 2, 0, 200, 5, 5}), -kH),
         {"00000000", "00000000", "00000000", "00000000", "00099000"}},
        {"cut-in-run.bmp", file(8, Bytes({8, 1, 0, 0, 8})), {}},
        {"cut-in-absolute.bmp", file(8, Bytes({0, 5, 1, 2, 3})), {}},
        {"cut-in-delta.bmp", file(8, Bytes({8, 1, 0, 2, 1})), {}},
        {"cut-after-code.bmp", file(8, Bytes({8, 1, 0})), {}},
        {"cut-in-padding.bmp", file(8, Bytes({0, 3, 1, 2, 3})), {}},
        {"cut-before-last-row.bmp", file(8, Bytes({8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 7, 1})), {}},
        {"cut4-in-absolute.bmp", file(4, Bytes({0, 5, 0x12, 0x34})), {}},
        // A last absolute run that ends the picture needs no padding after it.
        {"last-without-padding.bmp",
         file(8, Bytes({8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 5, 2, 0, 3, 3, 4, 5})),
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
    std::string beyond = file(8, Bytes({8, 1, 0, 1}));
    beyond.replace(10, 4, Le32(100000));
    for (const std::string& bytes : {file(8, ""), beyond}) {
        const std::string path = Written("beyond.bmp", bytes);
        EXPECT_FALSE(PictureDecoder::IsPicture(path));
        EXPECT_TRUE(Read(path).empty());
    }
}

// Run-length data is read only as far as a picture of its size can use:
// codes that move the cursor nowhere (runs past a row's end, deltas of
// nothing), which a file can give for as long as it lasts, are damage once
// the data goes on past that. Data that uses all of it (a delta for every
// pixel, an absolute run past the end of every row) is read.
TEST_F(BmpReaderTest, RunLengthDataIsReadNoFurtherThanItsPictureCanUse) {
    constexpr int kWide = 4096, kRows = 8;
    // Each row: index 1, deltas of one to the last pixel, an absolute run
    // of 255 of index 2 there, an end of line; `idle` after the first row's
    // run, before its end of line.
    auto data = [&](const std::string& idle) {
        std::string out;
        for (int r = 0; r < kRows; ++r) {
            out += Bytes({1, 1});
            for (int x = 1; x < kWide - 1; ++x) out += Bytes({0, 2, 1, 0});
            out += Bytes({0, 255}) + std::string(255, '\x02') + std::string(1, '\0') + (r == 0 ? idle : "") + Bytes({0, 0});
        }
        return out;
    };
    auto bmp = [&](const std::string& idle) {
        return Bytes(Bmp{.width = kWide, .height = kRows, .bits = 8, .compression = 1, .palette = Palette(4), .data = data(idle)});
    };
    testing::ExpectPixels(Inserted(Written("most.bmp", bmp(""))), kWide, kRows, [&](int x, int) {
        return Opaque(EntryOf(x == 0 ? 1 : x == kWide - 1 ? 2 : 0));
    });
    std::string nowhere;
    for (int i = 0; i < 20000; ++i) nowhere += Bytes({0, 2, 0, 0, 7, 3});
    const std::string path = Written("nowhere.bmp", bmp(nowhere));
    EXPECT_TRUE(PictureDecoder::IsPicture(path));
    EXPECT_TRUE(Inserted(path).empty());
}

// A declared size far beyond the data is refused before anything of that
// size is held: uncompressed rows are measured against the file first, and
// run-length data of more pixels than an insert takes is too large. Run-
// length data declaring the most pixels an insert takes, 8192 x 8192, with
// a few bytes is refused when it ends before every pixel, taken when it
// ends with an end-of-bitmap. Uncompressed rows fewer than declared,
// bitfields that are no masks, and headers of no known size are refused.
TEST_F(BmpReaderTest, DeclaredSizesTheDataDoesNotHoldAreRefused) {
    // 2^31 - 1 pixels square of 32 bits: a row alone would be 8 GB.
    const unsigned long decodes = PictureDecoder::Decodes();
    const std::string huge = Written("huge.bmp", Bytes(Bmp{.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bits = 32,
                                                           .data = std::string(100, '\x11')}));
    EXPECT_FALSE(PictureDecoder::IsPicture(huge));
    const std::string hugeRuns = Written("huge-runs.bmp", Bytes(Bmp{.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bits = 8,
                                                                    .compression = 1, .data = "\x08\x01"}));
    EXPECT_TRUE(PictureDecoder::IsPicture(hugeRuns));
    EXPECT_EQ(PictureDecoder::ReadPixels(huge), nullptr);
    EXPECT_EQ(PictureDecoder::ReadPixels(hugeRuns), nullptr);
    EXPECT_EQ(PictureDecoder::Decodes(), decodes);

    constexpr uint32_t kSide = 8192;
    const Bmp cut{.width = kSide, .height = kSide, .bits = 8, .compression = 1, .palette = Palette(4),
                  .data = std::string("\xFF\x02\0\0", 4)};
    std::vector<uint32_t> pixels(size_t{kSide} * kSide);
    auto read = [&](const std::string& path) {
        const OpenPicture open(path);
        const PictureHeader header = ImageHeader::Read(open.File());
        EXPECT_TRUE(header.Sized() && !header.cut);
        return BmpReader().Read(open.File(), header, {pixels.data(), kSide, kSide}, Limits{});
    };
    EXPECT_EQ(read(Written("8192-cut.bmp", Bytes(cut))), ReadOutcome::kDamaged);
    Bmp ended = cut;
    ended.data += std::string("\0\1", 2);
    ASSERT_EQ(read(Written("8192-ended.bmp", Bytes(ended))), ReadOutcome::kRead);
    const uint32_t* bottom = pixels.data() + size_t{kSide} * (kSide - 1);
    EXPECT_EQ(bottom[254], Opaque(EntryOf(2)));
    EXPECT_EQ(bottom[255], Opaque(EntryOf(0)));
    EXPECT_EQ(pixels[0], Opaque(EntryOf(0)));

    const std::string whole = Bytes(Bmp{.info = 124, .bits = 24, .data = Rows(24, false, [](int, int) { return 0x123456u; })});
    ASSERT_EQ(Read(Written("whole.bmp", whole)).size(), size_t{kW} * kH);
    EXPECT_TRUE(Read(Written("row-short.bmp", whole.substr(0, whole.size() - 1))).empty());
    EXPECT_FALSE(PictureDecoder::IsPicture(Written("row-short.bmp", whole.substr(0, whole.size() - 1))));
    // These are told a size their data holds, as they always were, but
    // their pixels are not read: a plain 40-byte header's planes must be one.
    const std::pair<const char*, Bmp> refused[] = {
        {"bits apart", {.info = 124, .bits = 16, .compression = 3, .masks = {0xF0F0, 0x0F00, 0x000F, 0}}},
        {"past 16 bits", {.info = 124, .bits = 16, .compression = 3, .masks = {0x1F0000, 0x07E0, 0x001F, 0}}},
        {"no colour", {.info = 124, .bits = 32, .compression = 3, .masks = {0, 0, 0, 0xFF000000}}},
        {"OS/2's Huffman coding", {.info = 64, .bits = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}}},
        {"no such header", {.info = 100, .bits = 24}},
        {"no such header after 40", {.info = 41, .bits = 24}},
        {"two planes", {.bits = 24, .planes = 2}},
        {"no planes of bitfields", {.bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}, .planes = 0}},
    };
    for (auto [name, bmp] : refused) {
        SCOPED_TRACE(name);
        bmp.data = std::string(size_t{kW} * kH * 4, '\x5A');
        const std::string path = Written("refused.bmp", Bytes(bmp));
        EXPECT_TRUE(PictureDecoder::IsPicture(path));
        EXPECT_TRUE(Read(path).empty());
        EXPECT_TRUE(Inserted(path).empty());
    }
    // The other headers' planes are not looked at.
    const Bmp planes[] = {{.info = 124, .data = Rows(24, false, Bgr), .planes = 2},
                          {.bits = 32, .compression = 6, .masks = {0xFF0000, 0xFF00, 0xFF, 0}, .data = Rows(32, false, Bgra), .planes = 2},
                          {.info = 12, .data = Rows(24, false, Bgr), .planes = 0}};
    for (const Bmp& bmp : planes) {
        SCOPED_TRACE(bmp.info);
        ExpectPixels(Inserted(Written("planes.bmp", Bytes(bmp))), kColours);
    }
}

// The decode goes by what the header's walk found, and walks nothing again:
// a header made without that walk is damage, and a file whose palette and
// rows' offset are changed after its header was read is decoded with the
// palette and offset read with the header.
TEST_F(BmpReaderTest, TheDecodeGoesByWhatTheHeadersWalkFound) {
    const std::string bytes = Bytes(Bmp{.bits = 8, .palette = Palette(4), .data = Rows(8, false, Index(4))});
    const std::string path = Written("walked.bmp", bytes);
    const OpenPicture open(path);
    const PictureHeader header = ImageHeader::Read(open.File());
    ASSERT_TRUE(header.Sized() && !header.cut);
    std::vector<uint32_t> pixels(size_t{kW} * kH);
    const PixelCanvas canvas{pixels.data(), kW, kH};
    EXPECT_EQ(testing::ReadWithoutItsWalk(BmpReader(), PictureType::kBmp, open.File(), kW, kH), ReadOutcome::kDamaged);

    std::string changed = bytes;
    const uint32_t offset = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    changed.replace(10, 4, Le32(offset - 4));
    for (size_t i = 14 + 40; i < offset; ++i) changed[i] = static_cast<char>(~changed[i]);
    Written("walked.bmp", changed);
    ASSERT_EQ(BmpReader().Read(open.File(), header, canvas, Limits{}), ReadOutcome::kRead);
    ExpectPixels(pixels, kIndexed);
}

// The pixels go straight into the canvas: a picture of a megapixel, rows
// either way, run-length data or uncompressed, is read holding nothing of
// its size beyond the canvas.
TEST_F(BmpReaderTest, APictureIsReadHoldingNothingOfItsSize) {
    constexpr int kSide = 1024;
    auto colour = [](int x, int y) { return static_cast<uint32_t>(x * 7 + y * 13) & 0xFFFFFF; };
    const struct {
        const char* name;
        Bmp bmp;
        Want want;
    } cases[] = {
        {"rgb24", {.width = kSide, .height = kSide, .data = Rows(24, false, colour, kSide, kSide)},
         [&](int x, int y) { return Opaque(colour(x, y)); }},
        {"rgb32-top-down", {.width = kSide, .height = -kSide, .bits = 32, .data = Rows(32, true, colour, kSide, kSide)},
         [&](int x, int y) { return Opaque(colour(x, y)); }},
        {"rle8", {.width = kSide, .height = kSide, .bits = 8, .compression = 1, .palette = Palette(8), .data = Bytes({0, 1})},
         [](int, int) { return Opaque(EntryOf(0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Written(std::string(c.name) + ".bmp", Bytes(c.bmp));
        const OpenPicture open(path);
        const PictureHeader header = ImageHeader::Read(open.File());
        std::vector<uint32_t> pixels(size_t{kSide} * kSide);
        {
            testing::AllocationLimit limit(512 << 10);
            ASSERT_EQ(BmpReader().Read(open.File(), header, {pixels.data(), kSide, kSide}, Limits{}), ReadOutcome::kRead);
        }
        testing::ExpectPixels(pixels, kSide, kSide, c.want);
    }
}

}  // namespace bmp_reader
}  // namespace quillfen::standin
