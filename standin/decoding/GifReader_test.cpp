#include "standin/decoding/GifReader.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/VbError.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureDecoder.h"
#include "support/ChildProcess.h"
#include "support/PictureFiles.h"

namespace quillfen::standin {
// Named, not anonymous: the tests are compiled together.
namespace gif_reader {

using quillfen::testing::ExpectPixels;
using quillfen::testing::InsertedPixels;

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// Codes as a GIF's data holds them, lowest bits first, each in the bits the
// table then needs: least + 1 after a clear, one more each time its next
// entry reaches 2 to them (an entry is made with each code after the first
// since a clear), at most 12.
std::string Pack(unsigned least, const std::vector<unsigned>& codes) {
    std::string bytes;
    uint32_t bits = 0;
    unsigned held = 0;
    const unsigned clear = 1u << least;
    unsigned size = least + 1, next = clear + 2;
    bool first = true;
    for (const unsigned code : codes) {
        bits |= code << held;
        for (held += size; held >= 8; held -= 8, bits >>= 8) bytes += static_cast<char>(bits & 0xFF);
        if (code == clear) {
            size = least + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (!first && next < 4096 && ++next == 1u << size && size < 12) ++size;
        first = false;
    }
    if (held > 0) bytes += static_cast<char>(bits & 0xFF);
    return bytes;
}

// How an encoder clears its table: when it is full, or never (its codes
// going on at 12 bits), and every so many codes besides; and whether it
// writes the end code.
struct Encoder {
    bool clearWhenFull = true;
    size_t clearEvery = 0;
    bool endCode = true;
};

// The codes of an LZW encoder for `indices`, a clear first.
std::vector<unsigned> Lzw(unsigned least, const std::vector<unsigned>& indices, const Encoder& encoder = {}) {
    const unsigned clear = 1u << least;
    std::vector<unsigned> codes = {clear};
    std::map<std::pair<unsigned, unsigned>, unsigned> table;
    unsigned next = clear + 2;
    size_t written = 0;
    bool started = false;
    unsigned prefix = 0;
    auto restart = [&] {
        codes.push_back(clear);
        table.clear();
        next = clear + 2;
    };
    for (const unsigned k : indices) {
        if (!started) {
            prefix = k;
            started = true;
            continue;
        }
        const auto found = table.find({prefix, k});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        codes.push_back(prefix);
        ++written;
        if (next < 4096)
            table[{prefix, k}] = next++;
        else if (encoder.clearWhenFull)
            restart();
        if (encoder.clearEvery != 0 && written % encoder.clearEvery == 0 && next != clear + 2) restart();
        prefix = k;
    }
    if (started) codes.push_back(prefix);
    if (encoder.endCode) codes.push_back(clear + 1);
    return codes;
}

// Bytes in sub-blocks of at most `most` bytes, then the empty block that
// closes them.
std::string SubBlocks(const std::string& bytes, size_t most = 255) {
    std::string blocks;
    for (size_t at = 0; at < bytes.size(); at += most) {
        const std::string piece = bytes.substr(at, most);
        blocks += static_cast<char>(piece.size()) + piece;
    }
    return blocks + '\0';
}

// A GIF file of one image (or more, in `after`), field by field.
struct Gif {
    std::string version = "GIF89a";
    unsigned screenWidth = 0, screenHeight = 0;  // 0: the image's
    std::vector<uint32_t> global = {};           // 0xRRGGBB; 2 to 256 entries, a power of two, or none
    std::string before = {};                     // extensions before the image
    unsigned left = 0, top = 0, width = 1, height = 1;
    bool interlaced = false;
    std::vector<uint32_t> local = {};
    unsigned least = 8;
    std::string data = {};  // its sub-blocks, the closing one included
    std::string after = ";";
};

std::string ColourTable(const std::vector<uint32_t>& colours) {
    std::string bytes;
    for (const uint32_t c : colours) bytes += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
    return bytes;
}

// A table's size in the flags: 2 << size entries.
unsigned TableSize(size_t entries) {
    unsigned size = 0;
    while ((2u << size) < entries) ++size;
    return size;
}

std::string Bytes(const Gif& g) {
    std::string gif = g.version + Le16(g.screenWidth != 0 ? g.screenWidth : g.width) +
                      Le16(g.screenHeight != 0 ? g.screenHeight : g.height);
    gif += static_cast<char>(g.global.empty() ? 0 : 0xF0 | TableSize(g.global.size()));
    gif += std::string(2, '\0') + ColourTable(g.global) + g.before;
    gif += '\x2C' + Le16(g.left) + Le16(g.top) + Le16(g.width) + Le16(g.height);
    gif += static_cast<char>((g.interlaced ? 0x40 : 0) | (g.local.empty() ? 0 : 0x80 | TableSize(g.local.size())));
    return gif + ColourTable(g.local) + static_cast<char>(g.least) + g.data + g.after;
}

// A graphic control extension: its flags (1: an index is transparent), a
// delay and the transparent index.
std::string Control(unsigned flags, unsigned index) {
    return std::string("\x21\xF9\x04", 3) + static_cast<char>(flags) + Le16(10) + static_cast<char>(index) + '\0';
}

// `n` colours, each its own.
std::vector<uint32_t> Colours(unsigned n, uint32_t seed) {
    std::vector<uint32_t> colours;
    for (unsigned i = 0; i < n; ++i) colours.push_back(((i * 0x3Bu + seed * 0x61u) % 256) << 16 | (255 - i) << 8 | ((i * 7 + seed) % 256));
    return colours;
}

uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Indices below `n`: runs of one index (which the encoder writes as ever
// longer strings, and as the code it is making) and noise.
std::vector<unsigned> Indices(size_t count, unsigned n, uint32_t seed) {
    std::vector<unsigned> indices;
    while (indices.size() < count) {
        seed = seed * 1103515245u + 12345u;
        const unsigned index = (seed >> 16) % n;
        const size_t run = (seed >> 8) % 4 == 0 ? (seed >> 4) % 300 + 1 : 1;
        indices.insert(indices.end(), std::min(run, count - indices.size()), index);
    }
    return indices;
}

class GifReaderTest : public quillfen::testing::PictureFileTest {
protected:
    std::vector<uint32_t> Inserted(const std::string& name, const std::string& bytes) const {
        return InsertedPixels(Written(name, bytes));
    }
    // The header of `bytes` as ImageHeader reads it, and the reader's
    // outcome for it.
    ReadOutcome ReadMeasured(const std::string& bytes, PictureHeader& header, std::vector<uint32_t>& pixels) const {
        const OpenPicture file(Written("measured.gif", bytes));
        header = ImageHeader::Read(file.File());
        const auto width = static_cast<uint32_t>(header.width), height = static_cast<uint32_t>(header.height);
        pixels.assign(size_t{width} * height, 0);
        return GifReader().Read(file.File(), header, PixelCanvas{pixels.data(), width, height}, Limits{});
    }
};

// Images of every code size, 2 to 11, as encoders write them: clearing the
// table when it is full, never (codes going on at 12 bits long after it
// is), or every few codes; without the end code; in sub-blocks of one
// byte. Each pixel is its index's colour; codes wider than the table's 8
// bits are cut to them.
TEST_F(GifReaderTest, ImagesOfEveryCodeSizeAreReadWithTheColoursOfTheirIndices) {
    constexpr unsigned kW = 120, kH = 80;
    const std::vector<uint32_t> colours = Colours(256, 3);
    const std::pair<const char*, Encoder> encoders[] = {
        {"clear when full", {}},
        {"never clear", {false, 0, true}},
        {"clear every 5 codes", {true, 5, true}},
        {"no end code", {true, 0, false}},
    };
    for (unsigned least = 2; least <= 11; ++least) {
        const std::vector<unsigned> indices = Indices(kW * kH, 1u << least, least);
        for (const auto& [name, encoder] : encoders) {
            SCOPED_TRACE("code size " + std::to_string(least) + ", " + name);
            const std::string codes = Pack(least, Lzw(least, indices, encoder));
            for (const size_t blocks : {size_t{255}, size_t{1}}) {
                Gif gif{.global = colours, .width = kW, .height = kH, .least = least, .data = SubBlocks(codes, blocks)};
                ExpectPixels(Inserted("sizes.gif", Bytes(gif)), kW, kH,
                             [&](int x, int y) { return Opaque(colours[indices[y * kW + x] & 0xFF]); });
            }
        }
    }
}

// GIFs as FreeImage writes them, of 1, 4 and 8 bits (its code sizes 2, 4
// and 8, string codes, tables cleared when full): noise over a table of
// colours, every pixel its index's.
TEST_F(GifReaderTest, ImagesAsFreeImageWritesThemAreReadWithTheirColours) {
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1}, {6, 4}, {1000, 1}, {300, 200}};
    for (const int bpp : {1, 4, 8}) {
        for (const auto& size : sizes) {
            const unsigned width = size.first, height = size.second;
            SCOPED_TRACE(std::to_string(bpp) + " bits, " + std::to_string(width) + " x " + std::to_string(height));
            FIBITMAP* bitmap = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), bpp);
            const std::vector<uint32_t> colours = Colours(1u << bpp, 5);
            RGBQUAD* palette = FreeImage_GetPalette(bitmap);
            for (unsigned i = 0; i < colours.size(); ++i) {
                palette[i].rgbRed = static_cast<BYTE>(colours[i] >> 16);
                palette[i].rgbGreen = static_cast<BYTE>(colours[i] >> 8);
                palette[i].rgbBlue = static_cast<BYTE>(colours[i]);
            }
            const std::vector<unsigned> indices = Indices(size_t{width} * height, 1u << bpp, width);
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x) {
                    BYTE index = static_cast<BYTE>(indices[y * width + x]);
                    FreeImage_SetPixelIndex(bitmap, x, height - 1 - y, &index);
                }
            const std::string path = Path("written.gif");
            ASSERT_TRUE(FreeImage_Save(FIF_GIF, bitmap, path.c_str(), 0));
            FreeImage_Unload(bitmap);
            ExpectPixels(InsertedPixels(path), static_cast<int>(width), static_cast<int>(height),
                         [&](int x, int y) { return Opaque(colours[indices[y * width + x]]); });
        }
    }
}

// A table full without a clear goes on at 12 bits: 6,000 literal codes, with
// or without the end code, read to the last.
TEST_F(GifReaderTest, ATableFilledWithoutAClearGoesOnAtTwelveBits) {
    std::vector<unsigned> codes = {256};
    for (unsigned i = 0; i < 6000; ++i) codes.push_back((i * 37) % 256);
    const std::vector<uint32_t> colours = Colours(256, 1);
    for (const bool endCode : {true, false}) {
        SCOPED_TRACE(endCode ? "end code" : "no end code");
        std::vector<unsigned> data = codes;
        if (endCode) data.push_back(257);
        Gif gif{.global = colours, .width = 80, .height = 75, .data = SubBlocks(Pack(8, data))};
        ExpectPixels(Inserted("full.gif", Bytes(gif)), 80, 75,
                     [&](int x, int y) { return Opaque(colours[codes[1 + static_cast<size_t>(y * 80 + x)]]); });
    }
}

// Data that gives fewer pixels than the image declares is refused: it ends
// at its end code, at a code no encoder writes (past the table's next
// entry; other than a literal first after a clear), at the end of its
// sub-blocks or of the file. Each is read as an image of as many pixels as
// it gives, or of fewer (the last code's pixels past its end left out),
// and refused as one of a pixel more.
TEST_F(GifReaderTest, AnImageWhoseDataGivesFewerPixelsThanItDeclaresIsRefused) {
    const std::vector<unsigned> ten = {256, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto with = [](std::vector<unsigned> codes, std::initializer_list<unsigned> more) {
        codes.insert(codes.end(), more);
        return codes;
    };
    const std::string tenEnded = Pack(8, with(ten, {257}));
    struct Case {
        const char* name;
        std::string data;  // its sub-blocks, and what follows them
        std::vector<unsigned> pixels;
        unsigned least = 8;
    };
    const Case cases[] = {
        {"end code, codes after it", SubBlocks(Pack(8, {256, 1, 2, 3, 257, 4, 5, 6})), {1, 2, 3}},
        {"end code, a sub-block of padding after it", SubBlocks(tenEnded + std::string(300, '\0')), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a code past the next entry", SubBlocks(Pack(8, {256, 1, 300, 2, 3, 257})), {1}},
        {"the next entry first after a clear", SubBlocks(Pack(8, {256, 1, 2, 256, 258, 3, 257})), {1, 2}},
        {"a string first after a clear", SubBlocks(Pack(8, {256, 1, 2, 3, 256, 259, 4, 257})), {1, 2, 3}},
        {"the end of the sub-blocks", SubBlocks(Pack(8, ten)), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // 12 codes of 9 bits in 14 bytes, of which the file holds 8: the
        // clear and 6 codes.
        {"the end of the file", '\x0E' + tenEnded.substr(0, 8), {1, 2, 3, 4, 5, 6}},
        {"the end of the file at a sub-block", SubBlocks(tenEnded.substr(0, 8)).substr(0, 9) + '\x06', {1, 2, 3, 4, 5, 6}},
        // Strings of the table, the one being made among them.
        {"strings", SubBlocks(Pack(8, {256, 1, 2, 258, 259, 260, 257})), {1, 2, 1, 2, 2, 1, 1, 2, 2}},
        {"the entry being made", SubBlocks(Pack(8, {256, 5, 258, 258, 259, 1, 257})), {5, 5, 5, 5, 5, 5, 5, 5, 1}},
        // Code size 1: its table's 4 codes fill the 2 bits it starts at,
        // which never grow; literal codes alone give pixels.
        {"code size 1", SubBlocks(Pack(1, {2, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 3})), {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0}, 1},
    };
    const std::vector<uint32_t> colours = Colours(256, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto given = static_cast<unsigned>(c.pixels.size());
        for (const unsigned width : {given - 1, given, given + 1}) {
            if (width == 0) continue;
            Gif gif{.global = colours, .width = width, .least = c.least, .data = c.data, .after = ""};
            const std::vector<uint32_t> read = Inserted("short.gif", Bytes(gif));
            if (width > given) {
                EXPECT_TRUE(read.empty()) << "read as " << width << " pixels";
                continue;
            }
            ExpectPixels(read, static_cast<int>(width), 1, [&](int x, int) { return Opaque(colours[c.pixels[x]]); });
        }
    }
    // An end code first gives none.
    Gif none{.global = colours, .width = 1, .data = SubBlocks(Pack(8, {257, 1, 2}))};
    EXPECT_TRUE(Inserted("none.gif", Bytes(none)).empty());
}

// An encoder clears its table at the start and then after codes of pixels,
// so an image's data clears it at most as often as the image has pixels:
// a clear before every code is read. Data that clears it more often, by
// more than a table's entries, is refused at the clear too many: a 1 x 1
// image whose one pixel comes after millions of clears held its decode for
// seconds (5 a gigabyte of two-bit clears) bounded only by the file's
// length.
TEST_F(GifReaderTest, DataThatClearsItsTableMoreOftenThanItHasPixelsIsRefused) {
    const std::vector<uint32_t> colours = Colours(4, 3);
    std::vector<unsigned> everyCode;
    for (unsigned i = 0; i < 100; ++i) everyCode.insert(everyCode.end(), {4, i % 4});
    everyCode.push_back(5);
    const Gif cleared{.global = colours, .width = 100, .least = 2, .data = SubBlocks(Pack(2, everyCode))};
    ExpectPixels(Inserted("cleared.gif", Bytes(cleared)), 100, 1, [&](int x, int) { return Opaque(colours[x % 4]); });
    for (const unsigned clears : {4097u, 4098u}) {
        SCOPED_TRACE(std::to_string(clears) + " clears");
        std::vector<unsigned> codes(clears, 4);
        codes.insert(codes.end(), {3, 5});
        const Gif gif{.global = colours, .width = 1, .least = 2, .data = SubBlocks(Pack(2, codes))};
        const std::vector<uint32_t> read = Inserted("clears.gif", Bytes(gif));
        if (clears > 1 + 4096) {
            EXPECT_TRUE(read.empty());
            continue;
        }
        ExpectPixels(read, 1, 1, [&](int, int) { return Opaque(colours[3]); });
    }
}

// A file without a whole image is refused: by its header, which declares
// no size, where the file ends before the image's descriptor or a block
// before it is none the format has; by the decode, where the image's size
// is declared but its colour table, code size or data are not there or its
// code size is one no encoder writes, of which its header's walk kept
// nothing to decode by. A header that the reader did not measure (built by
// hand) is refused too.
TEST_F(GifReaderTest, AFileWithoutAWholeImageIsRefused) {
    const Gif good{.global = Colours(4, 1), .width = 3, .height = 2, .least = 2,
                   .data = SubBlocks(Pack(2, {4, 0, 1, 2, 3, 2, 1, 5}))};
    auto changed = [&](auto change) {
        Gif gif = good;
        change(gif);
        return Bytes(gif);
    };
    const std::string whole = Bytes(good);
    const std::string local = changed([](Gif& g) { g.local = Colours(4, 2); });
    PictureHeader header;
    std::vector<uint32_t> pixels;
    ASSERT_EQ(ReadMeasured(whole, header, pixels), ReadOutcome::kRead);
    PictureHeader unmeasured;
    unmeasured.type = PictureType::kGif;
    unmeasured.width = 3;
    unmeasured.height = 2;
    EXPECT_EQ(GifReader().Read(OpenPicture(Written("unmeasured.gif", whole)).File(), unmeasured,
                               PixelCanvas{pixels.data(), 3, 2}, Limits{}),
              ReadOutcome::kDamaged);

    const std::pair<const char*, std::string> noSize[] = {
        {"empty", ""},
        {"the screen alone", whole.substr(0, 13)},
        {"cut in the colour table", whole.substr(0, 20)},
        {"the trailer before any image", changed([](Gif& g) { g.before = ";"; })},
        {"a block of no known kind", changed([](Gif& g) { g.before = "\x22"; })},
        {"cut in an extension", changed([](Gif& g) { g.before = "\x21\xFE\x05hel"; }).substr(0, 13 + 12 + 6)},
        {"cut in the descriptor", whole.substr(0, 13 + 12 + 5)},
    };
    for (const auto& [name, bytes] : noSize) {
        ReadMeasured(bytes, header, pixels);
        EXPECT_FALSE(header.Sized()) << name;
    }
    const std::pair<const char*, std::string> damaged[] = {
        {"cut in its own colour table", local.substr(0, 13 + 12 + 10 + 7)},
        {"no code size", whole.substr(0, 13 + 12 + 10)},
        {"no data", changed([](Gif& g) { g.data = std::string(1, '\0'); })},
        {"code size 0", changed([](Gif& g) { g.least = 0; })},
        {"code size 12", changed([](Gif& g) { g.least = 12; })},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const ReadOutcome outcome = ReadMeasured(bytes, header, pixels);
        ASSERT_TRUE(header.Sized() && !header.cut);
        EXPECT_EQ(outcome, ReadOutcome::kDamaged);
    }
}

// The decode goes by what the header's walk found: the image's colours,
// the transparent index of the graphic control before it among them, its
// code size, rows and where its data starts. Nothing before its data is
// read again: changed after the header was read, the image is read as it
// was measured.
TEST_F(GifReaderTest, TheDecodeGoesByWhatTheHeadersWalkFound) {
    constexpr unsigned kW = 20, kH = 10;
    const std::vector<uint32_t> colours = Colours(16, 5);
    const std::vector<unsigned> indices = Indices(kW * kH, 16, 3);
    std::vector<unsigned> stored;
    for (const auto& [first, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}})
        for (unsigned y = first; y < kH; y += step) stored.insert(stored.end(), &indices[y * kW], &indices[(y + 1) * kW]);
    const Gif gif{.global = colours, .before = Control(1, 6) + std::string("\x21\xFE\x03" "abc\0", 7), .width = kW,
                  .height = kH, .interlaced = true, .least = 4, .data = SubBlocks(Pack(4, Lzw(4, stored)))};
    const std::string bytes = Bytes(gif);
    const std::string path = Written("measured.gif", bytes);
    const OpenPicture file(path);
    const PictureHeader header = ImageHeader::Read(file.File());
    ASSERT_TRUE(header.Sized() && !header.cut);
    const size_t data = bytes.size() - gif.data.size() - gif.after.size();
    std::string changed = bytes;
    std::fill(changed.begin() + 6, changed.begin() + static_cast<std::ptrdiff_t>(data), '\xEE');
    Written("measured.gif", changed);
    std::vector<uint32_t> pixels(kW * kH);
    ASSERT_EQ(GifReader().Read(file.File(), header, PixelCanvas{pixels.data(), kW, kH}, Limits{}), ReadOutcome::kRead);
    ExpectPixels(pixels, kW, kH, [&](int x, int y) {
        const unsigned index = indices[static_cast<size_t>(y) * kW + static_cast<size_t>(x)];
        return index == 6 ? 0u : Opaque(colours[index]);
    });
}

// An image's colours are those of its own table, or else the screen's, or
// else greys; the table is held in 1, 4 or 8 bits by its size, each index
// cut to those bits, and an index past its entries is black in 1 or 4
// bits and the grey of its number in 8. A 16 x 16 image of the indices 0
// to 255 in order, probed at some of them.
TEST_F(GifReaderTest, ColoursComeFromTheImagesTableOrTheScreensOrAreGrey) {
    std::vector<unsigned> all;
    for (unsigned i = 0; i < 256; ++i) all.push_back(i);
    const std::string data = SubBlocks(Pack(8, Lzw(8, all)));
    enum From { kEntry, kBlack, kGrey };
    struct Probe {
        unsigned index;
        From from;
        unsigned entry;
    };
    struct Case {
        unsigned entries;  // 0: no table
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {2, {{0, kEntry, 0}, {1, kEntry, 1}, {2, kEntry, 0}, {255, kEntry, 1}}},
        {4, {{3, kEntry, 3}, {4, kBlack, 0}, {15, kBlack, 0}, {19, kEntry, 3}, {255, kBlack, 0}}},
        {8, {{7, kEntry, 7}, {8, kBlack, 0}, {16 + 5, kEntry, 5}}},
        {16, {{15, kEntry, 15}, {16, kEntry, 0}, {255, kEntry, 15}}},
        {32, {{31, kEntry, 31}, {32, kGrey, 32}, {255, kGrey, 255}}},
        {64, {{63, kEntry, 63}, {64, kGrey, 64}}},
        {128, {{127, kEntry, 127}, {128, kGrey, 128}}},
        {256, {{0, kEntry, 0}, {255, kEntry, 255}}},
        {0, {{0, kGrey, 0}, {7, kGrey, 7}, {200, kGrey, 200}}},
    };
    const std::vector<uint32_t> screen = Colours(256, 9);
    for (const Case& c : cases) {
        const std::vector<uint32_t> table = Colours(c.entries, 4);
        auto colour = [&](const Probe& p) {
            return p.from == kEntry ? Opaque(table[p.entry]) : p.from == kGrey ? Opaque(p.entry * 0x010101u) : Opaque(0);
        };
        // Its own table, whatever the screen's; the screen's.
        std::vector<std::pair<std::string, Gif>> gifs;
        gifs.push_back({"global", Gif{.global = table, .width = 16, .height = 16, .data = data}});
        if (c.entries != 0) {
            gifs.push_back({"local", Gif{.width = 16, .height = 16, .local = table, .data = data}});
            gifs.push_back({"local over global", Gif{.global = screen, .width = 16, .height = 16, .local = table, .data = data}});
        }
        for (const auto& [name, gif] : gifs) {
            SCOPED_TRACE(std::to_string(c.entries) + " colours, " + name);
            const std::vector<uint32_t> read = Inserted("colours.gif", Bytes(gif));
            ASSERT_EQ(read.size(), 256u);
            for (const Probe& p : c.probes) EXPECT_EQ(read[p.index], colour(p)) << "index " << p.index;
        }
    }
}

// The graphic control extension last before the image makes its
// transparent index transparent black, when it is below 2 to the table's
// bits (an index cut to them included), not when its flag is off, and not
// from after the image. Its fields are read at their places whatever the
// length of its sub-block says.
TEST_F(GifReaderTest, TheTransparentIndexOfTheLastControlBeforeTheImageIsTransparentBlack) {
    std::vector<unsigned> all;
    for (unsigned i = 0; i < 256; ++i) all.push_back(i);
    const std::string data = SubBlocks(Pack(8, Lzw(8, all)));
    const std::string second = '\x2C' + Le16(0) + Le16(0) + Le16(16) + Le16(16) + '\0' + '\x08' + data;
    struct Case {
        const char* name;
        unsigned entries;
        std::string before, after;
        std::vector<unsigned> transparent;
    };
    const Case cases[] = {
        {"256 colours", 256, Control(1, 7), ";", {7}},
        {"its flag off", 256, Control(0, 7), ";", {}},
        {"16 colours", 16, Control(1, 3), ";", {3, 19, 35, 51, 67, 83, 99, 115, 131, 147, 163, 179, 195, 211, 227, 243}},
        {"past 4 colours, below 16", 4, Control(1, 9), ";", {9, 25, 41, 57, 73, 89, 105, 121, 137, 153, 169, 185, 201, 217, 233, 249}},
        {"2 colours, index 2", 2, Control(1, 2), ";", {}},
        {"no table", 0, Control(1, 100), ";", {100}},
        {"the last of two", 256, Control(1, 7) + Control(1, 9), ";", {9}},
        {"the last without one", 256, Control(1, 7) + Control(0, 7), ";", {}},
        {"a comment after it", 256, Control(1, 7) + "\x21\xFE\x02hi" + '\0', ";", {7}},
        {"after the image", 256, "", Control(1, 7) + second + ";", {}},
        // 21 F9 02 01 00 00: the delay's second byte is the closing block and
        // the index the image's introducer, 2C.
        {"a short sub-block", 256, std::string("\x21\xF9\x02\x01\x00\x00", 6), ";", {0x2C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> table = Colours(c.entries, 6);
        Gif gif{.global = table, .before = c.before, .width = 16, .height = 16, .data = data, .after = c.after};
        const std::vector<uint32_t> read = Inserted("clear.gif", Bytes(gif));
        ASSERT_EQ(read.size(), 256u);
        const unsigned mask = c.entries == 2 ? 1 : c.entries == 4 || c.entries == 16 ? 15 : 255;
        for (unsigned i = 0; i < 256; ++i) {
            const unsigned index = i & mask;
            const uint32_t opaque = index < c.entries ? Opaque(table[index]) : c.entries == 0 ? Opaque(index * 0x010101u) : Opaque(0);
            const bool clear = std::find(c.transparent.begin(), c.transparent.end(), i) != c.transparent.end();
            EXPECT_EQ(read[i], clear ? 0u : opaque) << "index " << i;
        }
    }
}

// An interlaced image's data gives its rows in four passes: every eighth
// row from the first, every eighth from the fifth, every fourth from the
// third, then every second from the second. Of every height each row is
// read where it belongs, of 2 to 4 rows too, where the second pass has
// none; strings run on from one row of the data to the next, and past the
// last, where the data gives more pixels than the image has.
TEST_F(GifReaderTest, AnInterlacedImageOfEveryHeightIsReadWithEachRowInPlace) {
    std::vector<unsigned> heights = {57};
    for (unsigned height = 1; height <= 20; ++height) heights.push_back(height);
    const std::vector<uint32_t> colours = Colours(16, 8);
    for (const unsigned width : {1u, 3u, 13u}) {
        for (const unsigned height : heights) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            const std::vector<unsigned> indices = Indices(size_t{width} * height, 16, width * 100 + height);
            std::vector<unsigned> data;
            for (const auto& [first, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}})
                for (unsigned y = first; y < height; y += step)
                    data.insert(data.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
            data.insert(data.end(), width + 2, data.back());
            Gif gif{.global = colours, .width = width, .height = height, .interlaced = true, .least = 4,
                    .data = SubBlocks(Pack(4, Lzw(4, data)))};
            ExpectPixels(Inserted("interlaced.gif", Bytes(gif)), static_cast<int>(width), static_cast<int>(height),
                         [&](int x, int y) { return Opaque(colours[indices[y * width + x]]); });
        }
    }
}

// The blocks before the image are walked whatever they are (comments of
// many one-byte sub-blocks, applications, plain text, of no known label,
// empty), and the first image is read at its own size wherever the
// screen places it.
TEST_F(GifReaderTest, TheFirstImageIsReadWhateverComesBeforeIt) {
    constexpr unsigned kW = 20, kH = 10;
    const std::vector<unsigned> indices = Indices(kW * kH, 16, 77);
    const std::vector<uint32_t> colours = Colours(16, 10);
    std::string tinyBlocks = "\x21\xFE";
    for (int i = 0; i < 20000; ++i) tinyBlocks += "\x01*";
    tinyBlocks += '\0';
    const std::string data = SubBlocks(Pack(4, Lzw(4, indices)));
    struct Case {
        const char* name;
        Gif gif;
    };
    const Case cases[] = {
        {"comments", {.before = std::string("\x21\xFE\x05hello\x03" "abc\0", 13)}},
        {"one-byte sub-blocks", {.before = tinyBlocks}},
        {"an application", {.before = std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19)}},
        {"plain text", {.before = "\x21\x01\x0C" + std::string(12, '\0') + "\x04text" + '\0'}},
        {"no known label", {.before = std::string("\x21\x99\x02" "ab\0", 6)}},
        {"empty", {.before = std::string("\x21\xFE\0", 3)}},
        {"GIF87a", {.version = "GIF87a"}},
        {"a larger screen", {.screenWidth = 300, .screenHeight = 200, .left = 50, .top = 60}},
        {"a smaller screen", {.screenWidth = 5, .screenHeight = 5, .left = 50, .top = 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gif gif = c.gif;
        gif.global = colours;
        gif.width = kW;
        gif.height = kH;
        gif.least = 4;
        gif.data = data;
        ExpectPixels(Inserted("before.gif", Bytes(gif)), kW, kH,
                     [&](int x, int y) { return Opaque(colours[indices[y * kW + x]]); });
    }
}

// A 16 x 16 four-colour image: the screen with its table, the image's
// descriptor and code size, then its data of literal codes (200 bytes, then
// the rest in a second sub-block) and what follows it.
constexpr unsigned kFourSide = 16;
const uint32_t kFour[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu};
std::vector<unsigned> FourIndices() {
    std::vector<unsigned> indices;
    for (unsigned y = 0; y < kFourSide; ++y)
        for (unsigned x = 0; x < kFourSide; ++x) indices.push_back((x + 2 * y) % 4);
    return indices;
}
std::string FourHead() {
    Gif gif{.global = {kFour[0], kFour[1], kFour[2], kFour[3]}, .width = kFourSide, .height = kFourSide, .least = 2, .after = ""};
    return Bytes(gif);
}
// The image's data: its codes, with `padding` zeros after them in the last
// sub-block, without the closing empty block.
std::string FourData(bool endCode, size_t padding = 0) {
    std::vector<unsigned> codes = {4};
    for (const unsigned i : FourIndices()) codes.push_back(i);
    if (endCode) codes.push_back(5);
    const std::string bytes = Pack(2, codes) + std::string(padding, '\0');
    return '\xC8' + bytes.substr(0, 200) + static_cast<char>(bytes.size() - 200) + bytes.substr(200);
}
std::string FourImage() { return FourHead() + FourData(true); }

// A 16 x 16 four-colour image whose data is whole is read with its pixels
// whatever follows it; one whose own data is short is still refused.
TEST_F(GifReaderTest, AWholeFirstImageIsReadWhateverFollowsIt) {
    const std::string image = FourImage(), whole = image + std::string("\0;", 2);
    std::string oneByteComments = std::string("\0\x21\xFE", 3), emptyComments = std::string(1, '\0');
    for (int i = 0; i < 4000; ++i) oneByteComments += "\x01*", emptyComments += std::string("\x21\xFE\0", 3);
    // A second frame of the same image after a graphic control extension.
    const std::string second = Control(4, 0) + image.substr(FourHead().size() - 11);
    // The pixels whole in a last sub-block of 20 bytes of padding, which the
    // file cuts 10 bytes short.
    const std::string padded = FourData(false, 20);
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"no trailer", whole.substr(0, whole.size() - 1), true},
        {"no closing block", image, true},
        {"a second frame cut", image + std::string(1, '\0') + second.substr(0, second.size() / 2), true},
        {"stray bytes", image + std::string("\0\0\x17stray;", 9), true},
        {"blocks after its data", image + std::string("\x05\0\0\0\0\0\0;", 8), true},
        // Thousands of comment blocks after the image, then what a walk
        // would refuse: the end of the file, a block of no known kind.
        {"comments", image + oneByteComments, true},
        {"empty comments", image + emptyComments + std::string("\0stray;", 7), true},
        {"no end code, then more sub-blocks", FourHead() + FourData(false) + std::string("\x01\x01\0;", 4), true},
        {"cut after its pixels", FourHead() + padded.substr(0, padded.size() - 10), true},
        {"cut in its pixels", whole.substr(0, whole.size() - 20), false},
        {"cut in its pixels, then a trailer", whole.substr(0, whole.size() - 20) + std::string("\0;", 2), false},
        {"cut at a sub-block", FourHead() + FourData(true).substr(0, 201), false},
    };
    const std::vector<unsigned> indices = FourIndices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Written("four.gif", c.bytes);
        ASSERT_TRUE(PictureDecoder::IsPicture(path));
        const std::vector<uint32_t> read = InsertedPixels(path);
        if (!c.read) {
            EXPECT_TRUE(read.empty());
            continue;
        }
        ExpectPixels(read, kFourSide, kFourSide,
                     [&](int x, int y) { return Opaque(kFour[indices[static_cast<size_t>(y) * kFourSide + x]]); });
    }
}

// Of the file, only the bytes up to the one that holds the last pixel's
// code are read: the image is read from them alone, and refused without
// the last of them.
TEST_F(GifReaderTest, AnImageIsReadFromTheBytesUpToItsLastPixelsCodeAlone) {
    // A clear and 20 literal codes of 9 bits: 189 bits, in 24 bytes.
    std::vector<unsigned> codes = {256};
    for (unsigned i = 0; i < 20; ++i) codes.push_back(i * 11);
    codes.push_back(257);
    const std::vector<uint32_t> colours = Colours(256, 12);
    Gif gif{.global = colours, .width = 20, .data = SubBlocks(Pack(8, codes)),
            .after = Control(1, 0) + std::string(1000, '\x2C')};
    const std::string bytes = Bytes(gif);
    const size_t data = 13 + 3 * 256 + 10 + 1;  // its first sub-block's length
    const size_t last = data + 1 + 23;
    const std::string path = Written("prefix.gif", bytes);
    const OpenPicture file(path);
    PictureHeader header = ImageHeader::Read(file.File());
    ASSERT_TRUE(header.Sized());
    for (const size_t size : {bytes.size(), last + 1, last}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        std::vector<uint32_t> pixels(20, 0);
        const ReadOutcome outcome = GifReader().Read(file.File().Part(0, size), header, PixelCanvas{pixels.data(), 20, 1}, Limits{});
        if (size == last) {
            EXPECT_EQ(outcome, ReadOutcome::kDamaged);
            continue;
        }
        ASSERT_EQ(outcome, ReadOutcome::kRead);
        ExpectPixels(pixels, 20, 1, [&](int x, int) { return Opaque(colours[codes[1 + x]]); });
    }
}

// Another program cuts the file shorter after its header was read: the
// reads that come back short are the end of its data, and the file is
// refused, decoded apart or in the process, within a second of processor
// time; cut after the byte of its last pixel's code, it is read.
TEST_F(GifReaderTest, AFileCutShorterWhileItsImageIsReadIsRefusedAtOnce) {
    FIBITMAP* noise = FreeImage_Allocate(300, 300, 8);
    uint32_t seed = 7;
    for (int y = 0; y < 300; ++y) {
        BYTE* row = FreeImage_GetScanLine(noise, y);
        for (int x = 0; x < 300; ++x) row[x] = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 24);
    }
    const std::string path = Path("noise.gif");
    ASSERT_TRUE(FreeImage_Save(FIF_GIF, noise, path.c_str(), 0));
    FreeImage_Unload(noise);
    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100000u);  // more than a read's window
    ASSERT_EQ(InsertedPixels(path).size(), 300u * 300u);

    // Cut in the screen's colour table, in the first window read, in a later
    // one, in the last sub-block; and after the image's data.
    const std::pair<size_t, bool> cuts[] = {{100, false}, {20000, false}, {whole.size() / 2, false},
                                            {whole.size() - 30, false}, {whole.size() - 2, true}};
    for (const auto& c : cuts) {
        const size_t cut = c.first;
        const bool read = c.second;
        SCOPED_TRACE("cut to " + std::to_string(cut));
        Written("noise.gif", whole);
        const OpenPicture file(path);
        const PictureHeader header = ImageHeader::Read(file.File());
        ASSERT_TRUE(header.Sized());
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        ASSERT_EQ(file.File().Size(), whole.size());
        try {
            EXPECT_EQ(PictureDecoder::ReadPixels(file.File(), header) != nullptr, read);
        } catch (const VbError& e) {
            ADD_FAILURE() << e.Description();
        }
        const int status = quillfen::testing::InChildProcess([&] {
            rlimit cpu{1, 1};
            if (::setrlimit(RLIMIT_CPU, &cpu) != 0) return 2;
            return (PictureDecoder::ReadPixels(file.File(), header, PictureDecoder::Decoding::kInProcess) != nullptr) == read ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "in the process (1: not as it should, -1: its time ran out)";
    }
}

}  // namespace gif_reader
}  // namespace quillfen::standin
