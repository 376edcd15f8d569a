#include "standin/decoding/IcoReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/PngReader.h"
#include "standin/pictures/PngEncoder.h"
#include "support/PictureFiles.h"

namespace quillfen::standin {
// Named, not anonymous: the tests are compiled together.
namespace ico_reader {

constexpr int kW = 7, kH = 5;

std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// Each pixel's colour, alpha (0 at the top left only) and palette index.
unsigned RedOf(int x, int y) { return static_cast<unsigned>(x * 31 + y * 7) % 256; }
unsigned GreenOf(int x, int y) { return static_cast<unsigned>(255 - x * 13 - y * 11) % 256; }
unsigned BlueOf(int x, int y) { return static_cast<unsigned>(x * y * 9 + 3) % 256; }
unsigned AlphaOf(int x, int y) { return static_cast<unsigned>(x * 37 + y * 51 + (x == 0 && y == 0 ? 0 : 1)) % 256; }
unsigned IndexOf(int x, int y, unsigned bits) { return static_cast<unsigned>(x * 3 + y * 5) % (1u << bits); }
// Palette entry i, 0xRRGGBB.
uint32_t EntryOf(unsigned i) { return (i * 16 % 256) << 16 | (255 - i * 9 % 256) << 8 | (i * 5 + 40) % 256; }

uint32_t Argb(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

std::string Rows(unsigned bits, const std::function<uint32_t(int x, int y)>& sample, int width = kW, int height = kH) {
    return testing::BitmapRows(bits, false, sample, width, height);
}

// A bitmap image: its information header (twice the height), a colour for
// every index of its depth, its rows, then its mask (every other pixel
// set, which would make it transparent).
std::string Bitmap(unsigned bits, const std::function<uint32_t(int x, int y)>& sample, int width = kW, int height = kH) {
    std::string out = Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(2 * height)) + Le16(1) +
                      Le16(bits) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(bits <= 8 ? 3 : 0) + Le32(0);
    for (unsigned i = 0; bits <= 8 && i < (1u << bits); ++i) {
        const uint32_t c = EntryOf(i);
        out += {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16), '\x7F'};
    }
    return out + Rows(bits, sample, width, height) + Rows(1, [](int x, int y) { return static_cast<uint32_t>(x + y) % 2; }, width, height);
}

// A PNG of width x height, its pixels `colour`.
std::string PngOf(int width, int height, uint32_t colour) {
    std::vector<uint8_t> bgr;
    for (int x = 0; x < width; ++x) bgr.insert(bgr.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16)});
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(PngEncoder::Encode(width, height, 0, [&](int) { return bgr.data(); }, out, error)) << error;
    return {out.begin(), out.end()};
}

// An icon of these images; an entry's bytes and offset as written unless
// given.
struct Entry {
    std::string image;
    int64_t bytes = -1;
    int64_t offset = -1;
};
std::string Icon(const std::vector<Entry>& entries) {
    std::string directory = Le16(0) + Le16(1) + Le16(static_cast<uint32_t>(entries.size())), images;
    auto at = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        const auto bytes = e.bytes < 0 ? static_cast<uint32_t>(e.image.size()) : static_cast<uint32_t>(e.bytes);
        const auto offset = e.offset < 0 ? at + static_cast<uint32_t>(images.size()) : static_cast<uint32_t>(e.offset);
        directory += std::string{static_cast<char>(kW), static_cast<char>(kH), 0, 0} + Le16(1) + Le16(32) + Le32(bytes) + Le32(offset);
        images += e.image;
    }
    return directory + images;
}

using Want = std::function<uint32_t(int x, int y)>;

class IcoReaderTest : public testing::PictureFileTest {
protected:
    static std::vector<uint32_t> Inserted(const std::string& path) { return testing::InsertedPixels(path); }
};

// A bitmap image of every depth is inserted with its colours, as its
// reader long read it: every index's colour opaque, 16 bits of 5-5-5, 24
// bits opaque, 32 bits with the fourth byte as alpha, 0 throughout too;
// the mask is left unread. Of several images the first is inserted.
TEST_F(IcoReaderTest, ABitmapImageOfEveryDepthIsInsertedWithItsColoursItsMaskUnread) {
    auto index = [](unsigned bits) { return [bits](int x, int y) { return IndexOf(x, y, bits); }; };
    auto indexed = [](unsigned bits) -> Want { return [bits](int x, int y) { return 0xFF000000u | EntryOf(IndexOf(x, y, bits)); }; };
    auto scaled = [](unsigned v) { return (v >> 3) * 255 / 31; };
    const Want colours = [](int x, int y) { return Argb(RedOf(x, y), GreenOf(x, y), BlueOf(x, y)); };
    const struct {
        const char* name;
        unsigned bits;
        std::function<uint32_t(int, int)> sample;
        Want want;
    } cases[] = {
        {"palette1", 1, index(1), indexed(1)},
        {"palette4", 4, index(4), indexed(4)},
        {"palette8", 8, index(8), indexed(8)},
        {"rgb555", 16, [](int x, int y) { return (RedOf(x, y) >> 3) << 10 | (GreenOf(x, y) >> 3) << 5 | BlueOf(x, y) >> 3 | 0x8000u; },
         [&](int x, int y) { return Argb(scaled(RedOf(x, y)), scaled(GreenOf(x, y)), scaled(BlueOf(x, y))); }},
        {"rgb24", 24, [](int x, int y) { return BlueOf(x, y) | GreenOf(x, y) << 8 | RedOf(x, y) << 16; }, colours},
        {"rgba32", 32, [](int x, int y) { return BlueOf(x, y) | GreenOf(x, y) << 8 | RedOf(x, y) << 16 | AlphaOf(x, y) << 24; },
         [](int x, int y) { return Argb(RedOf(x, y), GreenOf(x, y), BlueOf(x, y), AlphaOf(x, y)); }},
        {"rgb32-no-alpha", 32, [](int x, int y) { return BlueOf(x, y) | GreenOf(x, y) << 8 | RedOf(x, y) << 16; },
         [](int, int) { return 0u; }},
    };
    const std::string other = Bitmap(24, [](int, int) { return 0x123456u; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = Bitmap(c.bits, c.sample);
        testing::ExpectPixels(Inserted(Written(std::string(c.name) + ".ico", Icon({{image}}))), kW, kH, c.want);
        testing::ExpectPixels(Inserted(Written(std::string(c.name) + "-first.ico", Icon({{image}, {other}}))), kW, kH, c.want);
    }
}

// An image's bytes are as many as the directory gives it, within the file:
// an image longer than that is refused, one the directory gives more than
// the file holds is read to the file's end; an image placed past the end
// of the file, or of a kind the header does not hold, is refused.
TEST_F(IcoReaderTest, AnImagesBytesAreAsManyAsTheDirectoryGivesIt) {
    const std::string image = Bitmap(24, [](int x, int y) { return static_cast<uint32_t>(x * 0x20 + y * 0x2000); });
    const Want want = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 0x20 + y * 0x2000); };
    auto header = [&](size_t at, const std::string& bytes) { return image.substr(0, at) + bytes + image.substr(at + bytes.size()); };
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"exact", Icon({{image}}), true},
        {"more-than-the-file", Icon({{image, 100000}}), true},
        {"with-bytes-after", Icon({{image + std::string(50, '\x33'), static_cast<int64_t>(image.size() + 50)}}), true},
        {"one-short", Icon({{image, static_cast<int64_t>(image.size()) - 1}}), false},
        {"mask-cut", Icon({{image.substr(0, image.size() - 4)}}), false},
        {"past-the-file", Icon({{image, -1, 1 << 20}}), false},
        {"header-of-108", Icon({{header(0, Le32(108))}}), false},
        {"run-length", Icon({{header(16, Le32(1))}}), false},
        {"odd-height", Icon({{header(8, Le32(2 * kH + 1))}}), false},
        {"no-images", Le16(0) + Le16(1) + Le16(0) + Icon({{image}}).substr(6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Written(std::string(c.name) + ".ico", c.bytes);
        if (c.read) {
            testing::ExpectPixels(Inserted(path), kW, kH, want);
        } else {
            EXPECT_FALSE(PictureDecoder::IsPicture(path));
            EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr);
        }
    }
}

// A PNG image goes to the PNG reader with its own bytes alone, from the
// image's offset for as many bytes as the directory gives it (to the
// file's end at most), and its own header; a bitmap image before it is
// read without it. A PNG whose data the directory cuts short is damaged
// before any of it is decoded.
TEST_F(IcoReaderTest, APngImageIsReadByThePngReaderFromItsOwnBytes) {
    // Takes the part of the file it is given, which must start with the
    // PNG's signature, and fills the canvas.
    struct FakePng : PictureReader {
        mutable int reads = 0;
        mutable uint64_t offset = 0, size = 0;
        mutable PictureHeader header;
        void Measure(const PictureFile& file, const Limits& limits, PictureHeader& h) const override {
            PngReader().Measure(file, limits, h);
        }
        ReadOutcome Read(const PictureFile& file, const PictureHeader& h, const PixelCanvas& canvas, const Limits&) const override {
            ++reads;
            offset = file.Offset();
            size = file.Size();
            header = h;
            char signature[8] = {};
            if (file.Read(0, signature, sizeof signature) != sizeof signature || std::memcmp(signature, "\x89PNG\r\n\x1A\n", 8) != 0)
                return ReadOutcome::kDamaged;
            std::fill(canvas.pixels, canvas.pixels + size_t{canvas.width} * canvas.height, 0xFF336699u);
            return ReadOutcome::kRead;
        }
    };
    const std::string png = PngOf(kW, kH, 0x336699), bitmap = Bitmap(24, [](int, int) { return 0x0000FFu; });
    const uint64_t first = 6 + 16, second = 6 + 2 * 16;
    const struct {
        const char* name;
        std::string bytes;
        ReadOutcome outcome;
        int reads;
        uint64_t offset, size;
    } cases[] = {
        {"alone", Icon({{png}}), ReadOutcome::kRead, 1, first, png.size()},
        {"before-a-bitmap", Icon({{png}, {bitmap}}), ReadOutcome::kRead, 1, second, png.size()},
        {"after-a-bitmap", Icon({{bitmap}, {png}}), ReadOutcome::kRead, 0, 0, 0},
        {"given-more-than-the-file", Icon({{png, 100000}}), ReadOutcome::kRead, 1, first, png.size()},
        {"with-bytes-after", Icon({{png + std::string(9, '\0'), static_cast<int64_t>(png.size() + 9)}}), ReadOutcome::kRead, 1,
         first, png.size() + 9},
        {"data-cut", Icon({{png, static_cast<int64_t>(png.find("IDAT") + 4)}}), ReadOutcome::kDamaged, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Written(std::string(c.name) + ".ico", c.bytes);
        const OpenPicture open(path);
        const PictureHeader header = ImageHeader::Read(open.File());
        ASSERT_EQ(header.type, PictureType::kIco);
        ASSERT_EQ(header.width, kW);
        ASSERT_EQ(header.height, kH);
        std::vector<uint32_t> pixels(size_t{kW} * kH);
        const FakePng reader;
        EXPECT_EQ(IcoReader(reader).Read(open.File(), header, {pixels.data(), kW, kH}, Limits{}), c.outcome);
        EXPECT_EQ(reader.reads, c.reads);
        if (c.reads == 0) {
            if (c.outcome == ReadOutcome::kRead) {
                EXPECT_EQ(pixels[0], 0xFF0000FFu);
            }
            continue;
        }
        EXPECT_EQ(reader.offset, c.offset);
        EXPECT_EQ(reader.size, c.size);
        EXPECT_EQ(reader.header.type, PictureType::kPng);
        EXPECT_EQ(reader.header.width, kW);
        EXPECT_EQ(reader.header.height, kH);
        EXPECT_EQ(pixels[0], 0xFF336699u);
    }
}

// The decode goes by what the header's walk found, and walks nothing again:
// a header made without that walk is damage, and an icon whose directory is
// changed after its header was read to list another image first is decoded
// from the image the header found, a bitmap or a PNG.
TEST_F(IcoReaderTest, TheDecodeGoesByWhatTheHeadersWalkFound) {
    const std::string red = Bitmap(24, [](int, int) { return 0xFF0000u; }), blue = Bitmap(24, [](int, int) { return 0x0000FFu; });
    const std::string png = PngOf(kW, kH, 0x00FF00);
    for (const auto& [name, first, want] : {std::tuple{"bitmap", red, 0xFFFF0000u}, std::tuple{"png", png, 0xFF00FF00u}}) {
        SCOPED_TRACE(name);
        const std::string bytes = Icon({{first}, {blue}});
        const std::string path = Written("walked.ico", bytes);
        const OpenPicture open(path);
        const PictureHeader header = ImageHeader::Read(open.File());
        ASSERT_TRUE(header.Sized() && !header.cut);
        std::vector<uint32_t> pixels(size_t{kW} * kH);
        const PixelCanvas canvas{pixels.data(), kW, kH};
        EXPECT_EQ(testing::ReadWithoutItsWalk(IcoReader(), PictureType::kIco, open.File(), kW, kH), ReadOutcome::kDamaged);

        // The first entry made the second's.
        Written("walked.ico", bytes.substr(0, 6) + bytes.substr(6 + 16, 16) + bytes.substr(6 + 16));
        ASSERT_EQ(IcoReader().Read(open.File(), header, canvas, Limits{}), ReadOutcome::kRead);
        testing::ExpectPixels(pixels, kW, kH, [colour = want](int, int) { return colour; });
    }
}

}  // namespace ico_reader
}  // namespace quillfen::standin
