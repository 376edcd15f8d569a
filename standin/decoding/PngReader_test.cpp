#include "standin/decoding/PngReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/VbError.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureDecoder.h"
#include "support/AllocationCounter.h"
#include "support/PictureFiles.h"

namespace quillfen::standin {
// Named, not anonymous: the tests are compiled together.
namespace png_reader {

using testing::ExpectPixels;
using testing::InsertedPixels;

constexpr int kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return Be32(static_cast<uint32_t>(data.size())) + body + Be32(crc);
}

std::string Deflated(const std::string& raw) {
    uLongf size = ::compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    EXPECT_EQ(::compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                          static_cast<uLong>(raw.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

unsigned Channels(int type) { return type == kRgb ? 3 : type == kGreyAlpha ? 2 : type == kRgba ? 4 : 1; }

// A sample of each pixel and channel, below 2^depth; of 16 bits, high and
// low bytes unlike.
uint32_t Sample(int x, int y, unsigned c, int depth) {
    const auto v = static_cast<uint32_t>(x * 37 + y * 71 + static_cast<int>(c) * 113 + 11);
    return depth == 16 ? (v * 2654435761u >> 8) & 0xFFFF : v % (1u << depth);
}

// A picture's samples, as a PNG's image data carries them.
struct Picture {
    int type = kRgb;
    int depth = 8;
    int width = 13;
    int height = 7;
    bool interlaced = false;
    std::function<uint32_t(int x, int y, unsigned c)> sample = nullptr;  // null: Sample()

    uint32_t At(int x, int y, unsigned c) const { return sample ? sample(x, y, c) : Sample(x, y, c, depth); }
};

// The rows of the picture, or of each of its seven passes, each after its
// filter byte (none), samples packed from the high bits.
std::string Scanlines(const Picture& p) {
    std::string out;
    auto row = [&](int y, int x0, int dx, int count) {
        out += '\0';
        uint32_t bits = 0, held = 0;
        for (int i = 0; i < count; ++i)
            for (unsigned c = 0; c < Channels(p.type); ++c) {
                const uint32_t v = p.At(x0 + i * dx, y, c);
                if (p.depth == 16) {
                    out += Be16(v);
                } else {
                    held = held << p.depth | v;
                    bits += static_cast<uint32_t>(p.depth);
                    if (bits == 8) out += static_cast<char>(held), held = bits = 0;
                }
            }
        if (bits > 0) out += static_cast<char>(held << (8 - bits));
    };
    if (!p.interlaced) {
        for (int y = 0; y < p.height; ++y) row(y, 0, 1, p.width);
        return out;
    }
    for (int pass = 0; pass < 7; ++pass) {
        const int columns = static_cast<int>(PNG_PASS_COLS(p.width, pass));
        const int rows = static_cast<int>(PNG_PASS_ROWS(p.height, pass));
        if (columns == 0 || rows == 0) continue;
        for (int i = 0; i < rows; ++i)
            row(static_cast<int>(PNG_ROW_FROM_PASS_ROW(i, pass)), static_cast<int>(PNG_PASS_START_COL(pass)),
                1 << PNG_PASS_COL_SHIFT(pass), columns);
    }
    return out;
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

std::string Header(const Picture& p) {
    return Chunk("IHDR", Be32(static_cast<uint32_t>(p.width)) + Be32(static_cast<uint32_t>(p.height)) +
                             static_cast<char>(p.depth) + static_cast<char>(p.type) + std::string(2, '\0') +
                             static_cast<char>(p.interlaced ? 1 : 0));
}

// The PNG file: the header, `before` (palette, transparency, gamma ...),
// the image data, `after`, the end.
std::string Png(const Picture& p, const std::string& before = "", const std::string& after = "") {
    return kSignature + Header(p) + before + Chunk("IDAT", Deflated(Scanlines(p))) + after + Chunk("IEND", "");
}

// A pixel as inserted: ARGB, the colour laid over black.
uint32_t Argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}
uint32_t Grey(uint32_t g, uint32_t a = 255) { return Argb(g, g, g, a); }

// Palette entry i, and a tRNS table's alpha of it.
uint32_t EntryRed(uint32_t i) { return (i * 53 + 7) % 256; }
uint32_t EntryGreen(uint32_t i) { return (255 - i * 29) % 256; }
uint32_t EntryBlue(uint32_t i) { return (i * i + 90) % 256; }
uint32_t EntryAlpha(uint32_t i) { return (i * 97 + 3) % 256; }
std::string Plte(uint32_t entries) {
    std::string out;
    for (uint32_t i = 0; i < entries; ++i)
        out += {static_cast<char>(EntryRed(i)), static_cast<char>(EntryGreen(i)), static_cast<char>(EntryBlue(i))};
    return Chunk("PLTE", out);
}
std::string Trns(uint32_t entries) {
    std::string out;
    for (uint32_t i = 0; i < entries; ++i) out += static_cast<char>(EntryAlpha(i));
    return Chunk("tRNS", out);
}
std::string Gama(uint32_t gamma) { return Chunk("gAMA", Be32(gamma)); }

class PngReaderTest : public testing::PictureFileTest {
protected:
    // The file read by the reader alone, at `offset` in a stretch of
    // `size` bytes (0: to the file's end); `outcome` what it answered.
    std::vector<uint32_t> Read(const std::string& path, ReadOutcome& outcome, uint64_t offset = 0, uint64_t size = 0) {
        const OpenPicture open(path);
        PictureFile file = open.File();
        if (offset > 0 || size > 0) file = file.Part(offset, size > 0 ? size : file.Size() - offset);
        const PictureHeader header = ImageHeader::Read(file);
        EXPECT_TRUE(header.Sized()) << path;
        std::vector<uint32_t> pixels(static_cast<size_t>(header.width * header.height));
        const PixelCanvas canvas{pixels.data(), static_cast<uint32_t>(header.width),
                                 static_cast<uint32_t>(header.height)};
        outcome = PngReader().Read(file, header, canvas, Limits{});
        return pixels;
    }
    std::vector<uint32_t> Read(const std::string& path) {
        ReadOutcome outcome = ReadOutcome::kDamaged;
        auto pixels = Read(path, outcome);
        EXPECT_EQ(outcome, ReadOutcome::kRead) << path;
        return outcome == ReadOutcome::kRead ? pixels : std::vector<uint32_t>{};
    }
};

// --- Kinds of samples ---

struct Kind {
    const char* name;
    int type;
    int depth;
    std::string chunks;  // before the image data
    std::function<uint32_t(const Picture& p, int x, int y)> want;
};

std::vector<Kind> Kinds() {
    // A key that some pixels have: the samples of pixel 3, 2.
    const uint32_t grey8 = Sample(3, 2, 0, 8), grey16 = Sample(3, 2, 0, 16);
    auto rgbKey = [](int depth) {
        std::string key;
        for (unsigned c = 0; c < 3; ++c) key += Be16(Sample(3, 2, c, depth));
        return Chunk("tRNS", key);
    };
    auto keyed = [](const Picture& p, int x, int y) {
        return p.At(x, y, 0) == p.At(3, 2, 0) && p.At(x, y, 1) == p.At(3, 2, 1) && p.At(x, y, 2) == p.At(3, 2, 2);
    };
    auto entry = [](uint32_t i, uint32_t a = 255) { return Argb(EntryRed(i), EntryGreen(i), EntryBlue(i), a); };
    return {
        // Grey of fewer than 8 bits spread over 0 to 255; of 16, its high byte.
        {"grey 1", kGrey, 1, "", [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0) * 255); }},
        {"grey 2", kGrey, 2, "", [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0) * 85); }},
        {"grey 4", kGrey, 4, "", [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0) * 17); }},
        {"grey 8", kGrey, 8, "", [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0)); }},
        {"grey 16", kGrey, 16, "", [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0) >> 8); }},
        // A grey key is transparent black; of fewer than 8 bits it is met
        // by the grey widened to 8 bits, which only black equals.
        {"grey 8 keyed", kGrey, 8, Chunk("tRNS", Be16(grey8)),
         [=](const Picture& p, int x, int y) { return p.At(x, y, 0) == grey8 ? 0u : Grey(p.At(x, y, 0)); }},
        {"grey 2 keyed black", kGrey, 2, Chunk("tRNS", Be16(0)),
         [](const Picture& p, int x, int y) { return p.At(x, y, 0) == 0 ? 0u : Grey(p.At(x, y, 0) * 85); }},
        {"grey 2 keyed white", kGrey, 2, Chunk("tRNS", Be16(3)),
         [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0) * 85); }},
        {"grey 8 keyed past 255", kGrey, 8, Chunk("tRNS", Be16(256 + grey8)),
         [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0)); }},
        {"grey 16 keyed", kGrey, 16, Chunk("tRNS", Be16(grey16)),
         [=](const Picture& p, int x, int y) { return p.At(x, y, 0) == grey16 ? 0u : Grey(p.At(x, y, 0) >> 8); }},
        {"rgb 8", kRgb, 8, "",
         [](const Picture& p, int x, int y) { return Argb(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2)); }},
        {"rgb 16", kRgb, 16, "",
         [](const Picture& p, int x, int y) {
             return Argb(p.At(x, y, 0) >> 8, p.At(x, y, 1) >> 8, p.At(x, y, 2) >> 8);
         }},
        {"rgb 8 keyed", kRgb, 8, rgbKey(8),
         [=](const Picture& p, int x, int y) {
             return keyed(p, x, y) ? 0u : Argb(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2));
         }},
        {"rgb 16 keyed", kRgb, 16, rgbKey(16),
         [=](const Picture& p, int x, int y) {
             return keyed(p, x, y) ? 0u : Argb(p.At(x, y, 0) >> 8, p.At(x, y, 1) >> 8, p.At(x, y, 2) >> 8);
         }},
        {"palette 1", kPalette, 1, Plte(2), [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0)); }},
        {"palette 2", kPalette, 2, Plte(4), [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0)); }},
        {"palette 4", kPalette, 4, Plte(16), [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0)); }},
        {"palette 8", kPalette, 8, Plte(256), [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0)); }},
        // A tRNS table gives alpha to the entries it reaches. Indices past
        // the palette: grey of their value where read a byte each (8 bits,
        // and fewer with a tRNS table), black where read in 1 or 4 bits.
        {"palette 8 short, table shorter", kPalette, 8, Plte(200) + Trns(100),
         [=](const Picture& p, int x, int y) {
             const uint32_t i = p.At(x, y, 0), a = i < 100 ? EntryAlpha(i) : 255;
             return i < 200 ? entry(i, a) : Grey(i, a);
         }},
        {"palette 4 short", kPalette, 4, Plte(10),
         [=](const Picture& p, int x, int y) { return p.At(x, y, 0) < 10 ? entry(p.At(x, y, 0)) : Grey(0); }},
        {"palette 4 short, table", kPalette, 4, Plte(10) + Trns(3),
         [=](const Picture& p, int x, int y) {
             const uint32_t i = p.At(x, y, 0), a = i < 3 ? EntryAlpha(i) : 255;
             return i < 10 ? entry(i, a) : Grey(i, a);
         }},
        {"palette 1 short", kPalette, 1, Plte(1),
         [=](const Picture& p, int x, int y) { return p.At(x, y, 0) == 0 ? entry(0) : Grey(0); }},
        // A table longer than the palette is none.
        {"palette 2, table too long", kPalette, 2, Plte(3) + Trns(4),
         [=](const Picture& p, int x, int y) {
             return p.At(x, y, 0) < 3 ? entry(p.At(x, y, 0)) : Grey(p.At(x, y, 0));
         }},
        {"grey alpha 8", kGreyAlpha, 8, "",
         [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0), p.At(x, y, 1)); }},
        {"grey alpha 16", kGreyAlpha, 16, "",
         [](const Picture& p, int x, int y) { return Grey(p.At(x, y, 0) >> 8, p.At(x, y, 1) >> 8); }},
        {"rgba 8", kRgba, 8, "",
         [](const Picture& p, int x, int y) {
             return Argb(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2), p.At(x, y, 3));
         }},
        {"rgba 16", kRgba, 16, "",
         [](const Picture& p, int x, int y) {
             return Argb(p.At(x, y, 0) >> 8, p.At(x, y, 1) >> 8, p.At(x, y, 2) >> 8, p.At(x, y, 3) >> 8);
         }},
    };
}

// Every colour type and depth is inserted with the samples written into it,
// plain and interlaced, at sizes whose rows end inside a byte and whose
// passes are partly empty (the first inserted, in a decoding child and in
// the process; the others read by the reader alone).
TEST_F(PngReaderTest, EveryKindOfPngIsInsertedWithTheSamplesWrittenIntoIt) {
    const std::pair<int, int> sizes[] = {{13, 7}, {1, 1}, {3, 10}, {9, 2}};
    for (const Kind& kind : Kinds())
        for (const auto& [width, height] : sizes)
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(width) + " x " + std::to_string(height) +
                             (interlaced ? " interlaced" : ""));
                Picture p{kind.type, kind.depth, width, height, interlaced};
                const std::string path = Written("kind.png", Png(p, kind.chunks));
                const auto pixels = width == 13 && !interlaced ? InsertedPixels(path) : Read(path);
                ExpectPixels(pixels, width, height, [&](int x, int y) { return kind.want(p, x, y); });
            }
}

// An interlaced picture's passes are placed where they belong: the same
// picture plain and interlaced gives the same pixels, at every size up to a
// few of the interlace's 8 x 8 blocks.
TEST_F(PngReaderTest, AnInterlacedPngGivesThePixelsOfThePlainOne) {
    for (const auto& [type, depth] : {std::pair{kRgba, 8}, std::pair{kPalette, 4}, std::pair{kGrey, 16}})
        for (int width = 1; width <= 17; width += 4)
            for (int height = 1; height <= 17; height += 3) {
                Picture p{type, depth, width, height};
                const std::string palette = type == kPalette ? Plte(16) : "";
                const auto plain = Read(Written("plain.png", Png(p, palette)));
                p.interlaced = true;
                const auto interlaced = Read(Written("interlaced.png", Png(p, palette)));
                ASSERT_FALSE(plain.empty());
                EXPECT_EQ(plain, interlaced) << type << " " << depth << ": " << width << " x " << height;
            }
}

// --- Gamma ---

// libpng's correction of an 8-bit sample for a file gamma of 1.0 on the
// screen's 2.2.
uint32_t Corrected(uint32_t v) {
    if (v == 0 || v == 255) return v;
    return static_cast<uint32_t>(std::floor(255 * std::pow(v / 255.0, 0.45455) + 0.5));
}

// A file's gAMA is corrected for a screen of 2.2, as the add-in always
// has: colour, not alpha, and a value within 5% of the screen's (0.45455,
// the sRGB one) not at all. A palette's entries are corrected as every
// other colour type's samples are, at every depth, indices past the
// palette (grey of their value) not; grey of 4 bits is corrected in 4 bits.
TEST_F(PngReaderTest, AGammaIsCorrectedForTheScreen) {
    auto entry = [](uint32_t i, bool corrected, uint32_t a = 255) {
        return corrected ? Argb(Corrected(EntryRed(i)), Corrected(EntryGreen(i)), Corrected(EntryBlue(i)), a)
                         : Argb(EntryRed(i), EntryGreen(i), EntryBlue(i), a);
    };
    const Kind kinds[] = {
        {"rgb 8", kRgb, 8, Gama(100000),
         [](const Picture& p, int x, int y) {
             return Argb(Corrected(p.At(x, y, 0)), Corrected(p.At(x, y, 1)), Corrected(p.At(x, y, 2)));
         }},
        {"rgba 8", kRgba, 8, Gama(100000),
         [](const Picture& p, int x, int y) {
             return Argb(Corrected(p.At(x, y, 0)), Corrected(p.At(x, y, 1)), Corrected(p.At(x, y, 2)), p.At(x, y, 3));
         }},
        {"rgb 8 at the screen's", kRgb, 8, Gama(45455),
         [](const Picture& p, int x, int y) { return Argb(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2)); }},
        {"grey 8 keyed", kGrey, 8, Gama(100000) + Chunk("tRNS", Be16(0)),
         [](const Picture& p, int x, int y) {
             const uint32_t g = Corrected(p.At(x, y, 0));
             return g == 0 ? 0u : Grey(g);
         }},
        {"grey 4", kGrey, 4, Gama(100000),
         [](const Picture& p, int x, int y) { return Grey((Corrected(p.At(x, y, 0) * 17) >> 4) * 17); }},
        {"palette 8", kPalette, 8, Gama(100000) + Plte(256),
         [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0), true); }},
        {"palette 4", kPalette, 4, Gama(100000) + Plte(16),
         [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0), true); }},
        {"palette 2", kPalette, 2, Gama(100000) + Plte(4),
         [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0), true); }},
        {"palette 1", kPalette, 1, Gama(100000) + Plte(2),
         [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0), true); }},
        {"palette 8 at the screen's", kPalette, 8, Gama(45455) + Plte(256),
         [=](const Picture& p, int x, int y) { return entry(p.At(x, y, 0), false); }},
        {"palette 4 short, table", kPalette, 4, Gama(100000) + Plte(10) + Trns(3),
         [=](const Picture& p, int x, int y) {
             const uint32_t i = p.At(x, y, 0), a = i < 3 ? EntryAlpha(i) : 255;
             return i < 10 ? entry(i, true, a) : Grey(i, a);
         }},
    };
    for (const Kind& kind : kinds)
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (interlaced ? " interlaced" : ""));
            Picture p{kind.type, kind.depth, 13, 7, interlaced};
            ExpectPixels(Read(Written("gamma.png", Png(p, kind.chunks))), 13, 7,
                         [&](int x, int y) { return kind.want(p, x, y); });
        }
}

// The `rows` rows of `rowBytes` libpng itself reads of the file, with the
// transformations `setUp` asks of it once its header is read; none where
// the file cannot be opened or libpng fails on it.
std::vector<png_byte> LibpngRows(const std::string& path, size_t rowBytes, int rows,
                                 const std::function<void(png_structp, png_infop)>& setUp) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> out, read(rowBytes * static_cast<size_t>(rows));
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        setUp(png, info);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) == rowBytes) {
            for (int y = 0; y < rows; ++y) png_read_row(png, read.data() + rowBytes * static_cast<size_t>(y), nullptr);
            out = std::move(read);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

// A palette's entries are corrected exactly as libpng corrects the same
// colours where it gives them itself (a palette expanded to RGB), for gAMA
// values across libpng's range and either side of the ones it leaves
// uncorrected, whatever libpng's own palette comes back as.
TEST_F(PngReaderTest, APaletteIsCorrectedAsLibpngCorrectsItsColours) {
    // Every value of each channel, each entry once.
    std::string entries;
    for (uint32_t i = 0; i < 256; ++i)
        entries += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7 % 256)};
    const Picture p{kPalette, 8, 16, 16, false, [](int x, int y, unsigned) { return static_cast<uint32_t>(y * 16 + x); }};
    const uint32_t gammas[] = {16,    1000,  30000, 43181, 43182,  43199,  43200,    45455,    47700,
                               47701, 47727, 47728, 70000, 100000, 250000, 12799999, 12800000, 625000000};
    for (const uint32_t gamma : gammas) {
        SCOPED_TRACE(gamma);
        const std::string path = Written("palette.png", Png(p, Gama(gamma) + Chunk("PLTE", entries)));
        const std::vector<png_byte> rgb = LibpngRows(path, 16 * 3, 16, [](png_structp png, png_infop info) {
            double fileGamma = 0;
            EXPECT_NE(png_get_gAMA(png, info, &fileGamma), 0u);
            png_set_expand(png);
            png_set_gamma(png, 2.2, fileGamma);
        });
        ASSERT_EQ(rgb.size(), 16u * 16 * 3);
        ExpectPixels(Read(path), 16, 16, [&](int x, int y) {
            const png_byte* s = rgb.data() + (y * 16 + x) * 3;
            return Argb(s[0], s[1], s[2]);
        });
    }
}

// 16-bit samples are corrected in 16 bits, then read by their high byte:
// as libpng's own decode corrects them.
TEST_F(PngReaderTest, A16BitGammaIsCorrectedAsLibpngCorrectsIt) {
    const Picture p{kRgba, 16, 13, 7};
    const std::string path = Written("gamma16.png", Png(p, Gama(70000)));
    const std::vector<png_byte> rows = LibpngRows(path, 13 * 4 * 2, 7, [](png_structp png, png_infop) {
        png_set_gamma(png, 2.2, 0.7);
        png_set_swap(png);
    });
    ASSERT_EQ(rows.size(), 13u * 7 * 4 * 2);
    std::vector<uint16_t> samples(13 * 7 * 4);
    std::memcpy(samples.data(), rows.data(), rows.size());
    ExpectPixels(Read(path), 13, 7, [&](int x, int y) {
        const uint16_t* s = samples.data() + (y * 13 + x) * 4;
        return Argb(s[0] >> 8, s[1] >> 8, s[2] >> 8, s[3] >> 8);
    });
}

// An ICC profile of a colour space and no tags, its header and 1000 bytes
// that do not compress: libpng takes a chunk of fewer than 92 bytes for no
// profile at all.
std::string Profile(const std::string& space) {
    std::string icc(1132, '\0');
    icc.replace(0, 4, Be32(1132));
    icc[8] = 2;
    icc.replace(12, 4, "mntr");
    icc.replace(16, 4, space);
    icc.replace(20, 4, "XYZ ");
    icc.replace(36, 4, "acsp");
    icc.replace(68, 12, Be32(0xF6D6) + Be32(0x10000) + Be32(0xD32D));  // D50
    uint32_t seed = 7;
    for (size_t i = 132; i < icc.size(); ++i) icc[i] = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return Chunk("iCCP", std::string("icc") + '\0' + '\0' + Deflated(icc));
}

// The colour-space chunks change the pixels as they always have, only
// where the file has a gAMA that matters: an sRGB chunk replaces it, and an
// invalid chromaticity or profile (one of grey on colour) cancels it; a
// valid profile leaves it. Without one they change nothing. A palette's
// correction goes by them as every other colour type's does.
TEST_F(PngReaderTest, TheColourSpaceChunksReplaceOrCancelAGammaAsBefore) {
    const std::string srgb = Chunk("sRGB", std::string(1, '\0'));
    const std::string chromaticity = Chunk("cHRM", std::string(32, '\0'));
    const struct {
        const char* name;
        std::string chunks;
        bool corrected;
    } cases[] = {
        {"gamma", Gama(100000), true},
        {"gamma then sRGB", Gama(100000) + srgb, false},
        {"sRGB then gamma", srgb + Gama(100000), false},
        {"gamma, invalid chromaticity", Gama(100000) + chromaticity, false},
        {"grey profile, gamma", Profile("GRAY") + Gama(100000), false},
        {"gamma, grey profile", Gama(100000) + Profile("GRAY"), false},
        {"colour profile, gamma", Profile("RGB ") + Gama(100000), true},
        {"sRGB, grey profile, chromaticity", srgb + Profile("GRAY") + chromaticity, false},
    };
    for (const auto& c : cases)
        for (const bool indexed : {false, true})
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (indexed ? " palette" : " rgb") + (interlaced ? " interlaced" : ""));
                const Picture p{indexed ? kPalette : kRgb, 8, 13, 7, interlaced};
                auto v = [&](uint32_t sample) { return c.corrected ? Corrected(sample) : sample; };
                ExpectPixels(Read(Written("space.png", Png(p, c.chunks + (indexed ? Plte(256) : "")))), 13, 7,
                             [&](int x, int y) {
                                 if (indexed) {
                                     const uint32_t i = p.At(x, y, 0);
                                     return Argb(v(EntryRed(i)), v(EntryGreen(i)), v(EntryBlue(i)));
                                 }
                                 return Argb(v(p.At(x, y, 0)), v(p.At(x, y, 1)), v(p.At(x, y, 2)));
                             });
            }
}

// --- What is not read ---

std::string Text(const std::string& type, const std::string& key, const std::string& body) {
    return Chunk(type, key + '\0' + body);
}

// Chunks of metadata, hostile ones too, before and after the image data,
// with every pixel's alpha written: the same pixels as without them.
TEST_F(PngReaderTest, MetadataChunksLeaveThePixelsOfTheFileWithoutThem) {
    const std::string bomb = Deflated(std::string(4 << 20, '\0'));
    const std::string exif = "MM" + std::string("\0*\0\0\0\x08", 6) + std::string(64, '\x01');
    const std::string metadata[] = {
        Text("tEXt", "Comment", std::string(1 << 20, 'x')),
        Text("tEXt", "", "no keyword"),
        Text("zTXt", "Comment", std::string(1, '\0') + bomb),
        Text("zTXt", "Comment", std::string(1, '\0') + "not zlib at all"),
        Text("iTXt", "XML:com.adobe.xmp", std::string("\x01\0", 2) + "en" + '\0' + '\0' + bomb),
        Chunk("eXIf", exif),
        Chunk("eXIf", "??"),
        Chunk("iCCP", std::string("icc") + '\0' + '\0' + bomb),
        Profile("GRAY"),
        Chunk("tIME", Be16(2024) + std::string("\x06\x0b\x0c\x00\x00", 5)),
        Chunk("pHYs", Be32(2835) + Be32(2835) + '\x01'),
        Chunk("sPLT", std::string("p") + '\0' + '\x08' + std::string(6 * 40, '\x05')),
        Chunk("sBIT", std::string(4, '\x03')),
        Chunk("bKGD", Be16(1) + Be16(2) + Be16(3)),
        Chunk("oFFs", Be32(5) + Be32(6) + '\0'),
        Chunk("quIl", std::string(100000, 'q')),  // an unknown ancillary chunk
        Chunk("prVt", "private"),
    };
    const Picture p{kRgba, 8, 21, 11};
    const auto plain = Read(Written("plain.png", Png(p)));
    ASSERT_FALSE(plain.empty());
    for (const std::string& chunk : metadata) {
        SCOPED_TRACE(chunk.substr(4, 4));
        EXPECT_EQ(Read(Written("before.png", Png(p, chunk))), plain);
        EXPECT_EQ(Read(Written("after.png", Png(p, "", chunk))), plain);
    }
}

// Compressed metadata is never inflated: a file of hundreds of text and
// profile chunks that would each inflate to libpng's most (8 MB) is read
// well inside a second of processor time.
TEST_F(PngReaderTest, CompressedMetadataIsNotInflated) {
    const std::string bomb = Deflated(std::string(16 << 20, '\0'));
    std::string before = Chunk("iCCP", std::string("icc") + '\0' + '\0' + bomb), after;
    for (int i = 0; i < 150; ++i) {
        before += Text("zTXt", "Comment" + std::to_string(i), std::string(1, '\0') + bomb);
        after += Text("iTXt", "Comment" + std::to_string(i), std::string("\x01\0", 2) + '\0' + '\0' + bomb);
    }
    const Picture p{kRgb, 8, 13, 7};
    const std::string path = Written("bombs.png", Png(p, before, after));
    Limits::SetDecodeTimes(1, 30);
    std::vector<uint32_t> pixels;
    try {
        const auto image = PictureDecoder::ReadPixels(path);
        if (image) pixels.assign(image->argb.begin(), image->argb.end());
    } catch (const VbError& e) {
        ADD_FAILURE() << e.Description();
    }
    Limits::SetDecodeTimes(30, 60);
    EXPECT_EQ(pixels, Read(Written("plain.png", Png(p))));
}

// --- Damage ---

// Bytes that do not compress.
std::string Noise(size_t n) {
    std::string out(n, '\0');
    uint32_t seed = 11;
    for (char& c : out) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return out;
}

// What libpng refuses is damage; what it only warns of is read through, as
// the add-in always has: a CRC error in an ancillary chunk, image data that
// goes on a little past the pixels, bytes after the end. Chunks jumped over
// unread keep their place: image data broken by one is refused, and one
// the file cuts short is damage as the file's end cut short is. A file
// whose image data or chunks go on far beyond what its rows take, which
// libpng would inflate or walk only to drop them, is refused.
TEST_F(PngReaderTest, DamagedFilesAreRefusedAndHarmlessFlawsReadThrough) {
    const Picture p{kRgba, 8, 21, 11};
    const std::string scanlines = Scanlines(p), data = Deflated(scanlines);
    const std::string text = Text("tEXt", "Comment", "a picture");
    const std::string head = kSignature + Header(p), end = Chunk("IEND", "");
    auto withCrc = [](std::string chunk, uint32_t crc) { return chunk.replace(chunk.size() - 4, 4, Be32(crc)); };
    std::string corrupt = data;
    for (size_t i = corrupt.size() / 3; i < corrupt.size() / 3 + 6; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    std::string badFilter = scanlines;
    badFilter[0] = '\x07';
    const struct {
        const char* name;
        std::string bytes;
        ReadOutcome outcome;
    } cases[] = {
        {"whole", head + Chunk("IDAT", data) + end, ReadOutcome::kRead},
        {"image data's CRC", head + withCrc(Chunk("IDAT", data), 1) + end, ReadOutcome::kDamaged},
        {"end's CRC", head + Chunk("IDAT", data) + withCrc(end, 1), ReadOutcome::kDamaged},
        {"no end", head + Chunk("IDAT", data), ReadOutcome::kDamaged},
        {"end cut", head + Chunk("IDAT", data) + end.substr(0, 10), ReadOutcome::kDamaged},
        {"image data cut", head + Chunk("IDAT", data).substr(0, data.size() / 2), ReadOutcome::kDamaged},
        {"stream of fewer rows", head + Chunk("IDAT", Deflated(scanlines.substr(0, scanlines.size() / 2))) + end,
         ReadOutcome::kDamaged},
        {"stream cut", head + Chunk("IDAT", data.substr(0, data.size() * 3 / 4)) + end, ReadOutcome::kDamaged},
        {"stream corrupt", head + Chunk("IDAT", corrupt) + end, ReadOutcome::kDamaged},
        {"filter of no kind", head + Chunk("IDAT", Deflated(badFilter)) + end, ReadOutcome::kDamaged},
        {"unknown critical chunk", head + Chunk("QUIL", "x") + Chunk("IDAT", data) + end, ReadOutcome::kDamaged},
        {"chunk of no name", head + Chunk("a\x01" "cd", "x") + Chunk("IDAT", data) + end, ReadOutcome::kDamaged},
        {"image data split in bytes",
         [&] {
             std::string out = head;
             for (char c : data) out += Chunk("IDAT", std::string(1, c));
             return out + end;
         }(),
         ReadOutcome::kRead},
        {"text's CRC", head + withCrc(Text("tEXt", "a", "b"), 1) + Chunk("IDAT", data) + end, ReadOutcome::kRead},
        {"gamma's CRC", head + withCrc(Gama(100000), 1) + Chunk("IDAT", data) + end, ReadOutcome::kRead},
        {"stream goes on", head + Chunk("IDAT", Deflated(scanlines + scanlines.substr(0, 50))) + end,
         ReadOutcome::kRead},
        {"more image data after", head + Chunk("IDAT", data) + Chunk("IDAT", Deflated("more")) + end,
         ReadOutcome::kRead},
        {"bytes after the end", head + Chunk("IDAT", data) + end + "trailing bytes", ReadOutcome::kRead},
        {"text between image data", head + Chunk("IDAT", data.substr(0, 40)) + text + Chunk("IDAT", data.substr(40)) + end,
         ReadOutcome::kDamaged},
        {"text between image data and more", head + Chunk("IDAT", data) + text + Chunk("IDAT", Deflated("more")) + end,
         ReadOutcome::kRead},
        {"text cut", head + Chunk("IDAT", data) + text.substr(0, 20), ReadOutcome::kDamaged},
        {"stream goes on far", head + Chunk("IDAT", Deflated(scanlines + Noise(100 << 10))) + end,
         ReadOutcome::kDamaged},
        {"far more image data after", head + Chunk("IDAT", data) + Chunk("IDAT", Noise(100 << 10)) + end,
         ReadOutcome::kDamaged},
        {"text after by the thousand",
         [&] {
             std::string out = head + Chunk("IDAT", data);
             for (int i = 0; i < 10000; ++i) out += Chunk("tEXt", "");
             return out + end;
         }(),
         ReadOutcome::kDamaged},
        {"image data in empty chunks by the hundred thousand",
         [&] {
             std::string out = head;
             for (int i = 0; i < 100000; ++i) out += Chunk("IDAT", "");
             return out + Chunk("IDAT", data) + end;
         }(),
         ReadOutcome::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadOutcome outcome = ReadOutcome::kDamaged;
        const auto pixels = Read(Written("damage.png", c.bytes), outcome);
        EXPECT_EQ(outcome, c.outcome);
        if (c.outcome == ReadOutcome::kRead)
            ExpectPixels(pixels, 21, 11, [&](int x, int y) {
                return Argb(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2), p.At(x, y, 3));
            });
    }
    // A palette picture without its palette.
    const Picture indexed{kPalette, 8, 21, 11};
    EXPECT_TRUE(InsertedPixels(Written("no palette.png", Png(indexed))).empty());
}

// --- Files far longer than their pictures ---

// Chunks of nearly 2 GB each (holes: the file costs no disk), before the
// image data, after it or after the end, are jumped over by their lengths,
// never read: the picture is read taking a few windows of the file however
// long it is. One that libpng would refuse (image data broken by a chunk,
// image data going on past the pixels, a critical chunk it does not know,
// a chunk the file cuts short) is refused as before, reading as little.
TEST_F(PngReaderTest, ChunksOfGigabytesAreNotRead) {
    constexpr uint32_t kHuge = 0x7FFFFFF0;
    const Picture p{kRgb, 8, 21, 11};
    const std::string data = Deflated(Scanlines(p)), end = Chunk("IEND", "");
    // A chunk's head, then a hole to its end (its data and CRC).
    struct Huge {
        const char* type;
    };
    using Part = std::variant<std::string, Huge>;
    const std::string head = kSignature + Header(p), idat = Chunk("IDAT", data);
    const struct {
        const char* name;
        std::vector<Part> parts;
        ReadOutcome outcome;
        bool corrected = false;  // the file's gAMA of 1.0 corrected
    } cases[] = {
        {"text before", {head, Huge{"tEXt"}, Huge{"zTXt"}, Huge{"quIt"}, idat, end}, ReadOutcome::kRead},
        {"text after", {head, idat, Huge{"tEXt"}, Huge{"eXIf"}, Huge{"quIt"}, end}, ReadOutcome::kRead},
        {"text after the end", {head, idat, end, Huge{"tEXt"}, Huge{"tEXt"}}, ReadOutcome::kRead},
        {"transparency too long", {head, Huge{"tRNS"}, idat, end}, ReadOutcome::kRead},
        {"profile too long", {head, Gama(100000), Huge{"iCCP"}, idat, end}, ReadOutcome::kRead, true},
        {"text between image data",
         {head, Chunk("IDAT", data.substr(0, 40)), Huge{"tEXt"}, Chunk("IDAT", data.substr(40)), end},
         ReadOutcome::kDamaged},
        {"image data after the stream", {head, idat, Huge{"IDAT"}, end}, ReadOutcome::kDamaged},
        {"text, image data after the stream", {head, idat, Huge{"tEXt"}, Huge{"IDAT"}, end}, ReadOutcome::kDamaged},
        {"unknown critical chunk", {head, Huge{"QUIL"}, idat, end}, ReadOutcome::kDamaged},
        {"text the file cuts", {head, idat, Huge{"tEXt"}}, ReadOutcome::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("huge.png");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        uint64_t at = 0;
        for (const Part& part : c.parts) {
            const std::string bytes =
                std::holds_alternative<std::string>(part) ? std::get<std::string>(part) : Be32(kHuge) + std::get<Huge>(part).type;
            ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
            at += bytes.size() + (std::holds_alternative<Huge>(part) ? uint64_t{kHuge} + 4 : 0);
        }
        // The last chunk cut short by a megabyte where it is a hole.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(std::holds_alternative<Huge>(c.parts.back()) ? at - (1 << 20) : at)), 0);
        ::close(fd);
        const OpenPicture open(path);
        const PictureHeader header = ImageHeader::Read(open.File());
        ASSERT_TRUE(header.Sized() && !header.cut);
        std::vector<uint32_t> pixels(21 * 11);
        const unsigned long long before = testing::BytesRead();
        const ReadOutcome outcome = PngReader().Read(open.File(), header, PixelCanvas{pixels.data(), 21, 11}, Limits{});
        EXPECT_LT(testing::BytesRead() - before, 1u << 20);
        EXPECT_EQ(outcome, c.outcome);
        if (c.outcome == ReadOutcome::kRead)
            ExpectPixels(pixels, 21, 11, [&](int x, int y) {
                auto v = [&](unsigned ch) { return c.corrected ? Corrected(p.At(x, y, ch)) : p.At(x, y, ch); };
                return Argb(v(0), v(1), v(2));
            });
    }
}

// The decode goes by its header's measure: a header made by hand, or
// measured of another file whose image data starts elsewhere, is no
// header of the file, and nothing is read.
TEST_F(PngReaderTest, AReadGoesByItsFilesMeasure) {
    const Picture p{kRgb, 8, 13, 7};
    const OpenPicture plain(Written("plain.png", Png(p))), text(Written("text.png", Png(p, Text("tEXt", "a", "b"))));
    std::vector<uint32_t> pixels(13 * 7);
    const PixelCanvas canvas{pixels.data(), 13, 7};
    PictureHeader byHand;
    byHand.type = PictureType::kPng;
    ASSERT_TRUE(byHand.Declare(13, 7));
    EXPECT_EQ(PngReader().Read(plain.File(), byHand, canvas, Limits{}), ReadOutcome::kDamaged);
    EXPECT_EQ(PngReader().Read(plain.File(), ImageHeader::Read(text.File()), canvas, Limits{}), ReadOutcome::kDamaged);
    EXPECT_EQ(PngReader().Read(text.File(), ImageHeader::Read(plain.File()), canvas, Limits{}), ReadOutcome::kDamaged);
    EXPECT_EQ(PngReader().Read(plain.File(), ImageHeader::Read(plain.File()), canvas, Limits{}), ReadOutcome::kRead);
}

// --- The reader's own file and memory ---

// A PNG inside another file (an icon's image) is read from its stretch of
// the file: its offsets from the stretch's start, and its end the
// stretch's, though the file goes on.
TEST_F(PngReaderTest, APngIsReadFromAStretchOfAFile) {
    const Picture p{kRgb, 8, 300, 200};  // image data of more than the reader reads ahead
    const std::string png = Png(p);
    const std::string path = Written("inside.bin", std::string(1234, 'j') + png + std::string(5000, 'j'));
    ReadOutcome outcome = ReadOutcome::kDamaged;
    const auto pixels = Read(path, outcome, 1234, png.size());
    EXPECT_EQ(outcome, ReadOutcome::kRead);
    ExpectPixels(pixels, 300, 200, [&](int x, int y) { return Argb(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2)); });
    Read(path, outcome, 1234, png.size() - 12);  // the end chunk past the stretch
    EXPECT_EQ(outcome, ReadOutcome::kDamaged);
}

// Where the reader's own memory cannot be had, the picture is out of
// memory, not damaged.
TEST_F(PngReaderTest, AReadWithoutMemoryIsOutOfMemory) {
    const OpenPicture open(Written("small.png", Png(Picture{})));
    const PictureHeader header = ImageHeader::Read(open.File());
    std::vector<uint32_t> pixels(13 * 7);
    const PixelCanvas canvas{pixels.data(), 13, 7};
    ReadOutcome outcome = ReadOutcome::kRead;
    {
        const testing::AllocationLimit limit(1024);
        outcome = PngReader().Read(open.File(), header, canvas, Limits{});
    }
    EXPECT_EQ(outcome, ReadOutcome::kNoMemory);
    EXPECT_EQ(PngReader().Read(open.File(), header, canvas, Limits{}), ReadOutcome::kRead);
}

}  // namespace png_reader
}  // namespace quillfen::standin
