#include "standin/decoding/TiffReader.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/VbError.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/PictureFile.h"
#include "standin/decoding/TiffFile.h"
#include "support/AllocationCounter.h"
#include "support/PictureFiles.h"

namespace quillfen::standin {
// Named, not anonymous: the tests are compiled together.
namespace tiff_reader {

constexpr uint32_t kSide = 100;

// How a test TIFF is laid out.
struct Shape {
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t bits = 8;
    uint16_t perPixel = 2;  // 0: the tag left out (one sample)
    std::vector<uint16_t> extra = {EXTRASAMPLE_UNASSALPHA};
    bool separate = false;
    uint32_t tile = 0;  // the tiles' side; strips when 0
    uint32_t rowsPerStrip = 7;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t format = 0;  // SampleFormat, when written
};

// Sample s of the pixel at x, y.
using SampleOf = std::function<unsigned(uint32_t x, uint32_t y, unsigned s)>;
// The pixel inserted at x, y.
using PixelsOf = std::function<uint32_t(uint32_t x, uint32_t y)>;

// A file written of a shape and its samples, and the pixels it gives.
struct PixelCase {
    const char* file;
    Shape shape;
    SampleOf sample;
    PixelsOf want;
};

// Greys that each come at many alphas: a grey's alpha differs from row to
// row and from column to column.
unsigned GreyOf(uint32_t x, uint32_t y) { return (x + 3 * y) % 256; }
unsigned AlphaOf(uint32_t x, uint32_t y) { return (37 * x + 11 * y + x * y) % 256; }
// Samples that hardly compress, so that a strip or tile's data is long.
unsigned Noise(uint32_t x, uint32_t y, unsigned s) {
    uint32_t h = x * 73856093u ^ y * 19349663u ^ s * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return (h ^ h >> 15) & 0xFF;
}

// A kSide x kSide TIFF as libtiff writes it, little-endian.
std::string WriteTiff(const std::string& path, const Shape& shape, const SampleOf& sample) {
    TIFF* tiff = TIFFOpen(path.c_str(), "wl");
    EXPECT_NE(tiff, nullptr);
    const unsigned samples = shape.perPixel == 0 ? 1 : shape.perPixel;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, shape.bits);
    if (shape.perPixel != 0) TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, shape.perPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, shape.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, shape.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, shape.compression);
    if (shape.format != 0) TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, shape.format);
    if (!shape.extra.empty() && samples > 1)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(shape.extra.size()), shape.extra.data());
    // YCbCr samples interleaved one for one.
    if (shape.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    if (shape.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> r(256), g(256), b(256);
        for (unsigned i = 0; i < 256; ++i) r[i] = static_cast<uint16_t>(i * 257), g[i] = static_cast<uint16_t>((255 - i) * 257), b[i] = static_cast<uint16_t>((i * 7 % 256) * 257);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    // A unit (strip or tile) of `w` x `h` pixels from x0, y0, in one plane
    // or with every sample: samples of fewer than 8 bits packed from each
    // byte's high bits, rows of whole bytes; of more, little-endian.
    auto unit = [&](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, int plane) {
        std::vector<uint8_t> data;
        for (uint32_t y = y0; y < y0 + h; ++y) {
            unsigned held = 0, used = 0;
            for (uint32_t x = x0; x < x0 + w; ++x)
                for (unsigned s = 0; s < samples; ++s) {
                    if (plane >= 0 && s != static_cast<unsigned>(plane)) continue;
                    const unsigned v = x < kSide && y < kSide ? sample(x, y, s) : 0;
                    if (shape.bits < 8) {
                        held = held << shape.bits | (v & ((1u << shape.bits) - 1));
                        if ((used += shape.bits) == 8) data.push_back(static_cast<uint8_t>(held)), held = used = 0;
                        continue;
                    }
                    for (unsigned k = 0; k < shape.bits / 8u; ++k) data.push_back(k < 4 ? static_cast<uint8_t>(v >> (8 * k)) : 0);
                }
            if (used != 0) data.push_back(static_cast<uint8_t>(held << (8 - used)));
        }
        return data;
    };
    const unsigned planes = shape.separate ? samples : 1;
    if (shape.tile != 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, shape.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, shape.tile);
        for (unsigned p = 0; p < planes; ++p)
            for (uint32_t ty = 0; ty < kSide; ty += shape.tile)
                for (uint32_t tx = 0; tx < kSide; tx += shape.tile) {
                    std::vector<uint8_t> data = unit(tx, ty, shape.tile, shape.tile, shape.separate ? static_cast<int>(p) : -1);
                    TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, tx, ty, 0, static_cast<uint16_t>(p)), data.data(),
                                         static_cast<tmsize_t>(data.size()));
                }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, shape.rowsPerStrip);
        for (unsigned p = 0; p < planes; ++p)
            for (uint32_t y = 0; y < kSide; y += shape.rowsPerStrip) {
                std::vector<uint8_t> data = unit(0, y, kSide, std::min(shape.rowsPerStrip, kSide - y), shape.separate ? static_cast<int>(p) : -1);
                TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, y, static_cast<uint16_t>(p)), data.data(),
                                      static_cast<tmsize_t>(data.size()));
            }
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A pixel as inserted: premultiplied ARGB of straight colour, or of colour
// already premultiplied.
uint32_t Straight(unsigned r, unsigned g, unsigned b, unsigned a) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}
uint32_t Premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
    return a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
}

// Bytes written as hexadecimal digits.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Gives the first of the directories written an Exif directory, which a
// GPS tag may point at too (a second custom directory written with one
// handle leaks in libtiff).
bool AddExifDirectory(TIFF* tiff, bool gpsToo) {
    uint64_t exif = 0;
    if (TIFFCreateEXIFDirectory(tiff) != 0 || !TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2020:01:01 00:00:00") ||
        !TIFFWriteCustomDirectory(tiff, &exif) || !TIFFSetDirectory(tiff, 0))
        return false;
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, exif);
    if (gpsToo) TIFFSetField(tiff, TIFFTAG_GPSIFD, exif);
    return TIFFRewriteDirectory(tiff) != 0;
}

class TiffReaderTest : public testing::PictureFileTest {
protected:
    static std::vector<uint32_t> Read(const std::string& path) { return testing::InsertedPixels(path); }
    // What inserting the file raises, in the decoding child and in the
    // process alike; empty when it raises nothing (inserted, or no picture).
    static std::string Raised(const std::string& path) {
        std::string said[2];
        int i = 0;
        for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess}) {
            try {
                PictureDecoder::ReadPixels(path, decoding);
            } catch (const VbError& e) {
                said[i] = std::to_string(e.Number()) + " " + e.Description();
            }
            ++i;
        }
        EXPECT_EQ(said[0], said[1]);
        return said[0];
    }
    static void ExpectPixels(const std::vector<uint32_t>& got, const std::function<uint32_t(int x, int y)>& want) {
        testing::ExpectPixels(got, kSide, kSide, want);
    }
    void ExpectWritten(const PixelCase& c) const {
        SCOPED_TRACE(c.file);
        WriteTiff(Path(c.file), c.shape, c.sample);
        ExpectPixels(Read(Path(c.file)), c.want);
    }
};

// Eight-bit grey (from black or from white) or palette with an alpha
// sample, each grey at many alphas: each pixel is inserted with its own
// alpha, straight alpha multiplied in and premultiplied alpha not again,
// in strips or tiles, samples interleaved or in planes. An extra sample
// that is no alpha leaves the picture opaque, and so does a file without
// SamplesPerPixel, in tiles too.
TEST_F(TiffReaderTest, EightBitGreyOrPaletteWithAlphaIsInsertedWithEachPixelsOwnAlpha) {
    const SampleOf straight = [](uint32_t x, uint32_t y, unsigned s) { return s == 0 ? GreyOf(x, y) : AlphaOf(x, y); };
    const SampleOf premultiplied = [](uint32_t x, uint32_t y, unsigned s) {
        return s == 0 ? GreyOf(x, y) * AlphaOf(x, y) / 255 : AlphaOf(x, y);
    };
    const SampleOf fromWhite = [](uint32_t x, uint32_t y, unsigned s) { return s == 0 ? 255 - GreyOf(x, y) : AlphaOf(x, y); };
    const SampleOf fromWhitePremultiplied = [](uint32_t x, uint32_t y, unsigned s) {
        return s == 0 ? 255 - GreyOf(x, y) * AlphaOf(x, y) / 255 : AlphaOf(x, y);
    };
    const SampleOf greyOnly = [](uint32_t x, uint32_t y, unsigned s) { return s == 0 ? GreyOf(x, y) : 77u; };
    const auto clear = [](uint32_t x, uint32_t y) { return Straight(GreyOf(x, y), GreyOf(x, y), GreyOf(x, y), AlphaOf(x, y)); };
    const auto clearPremultiplied = [](uint32_t x, uint32_t y) {
        const unsigned g = GreyOf(x, y) * AlphaOf(x, y) / 255;
        return Premultiplied(g, g, g, AlphaOf(x, y));
    };
    const auto opaque = [](uint32_t x, uint32_t y) { return Straight(GreyOf(x, y), GreyOf(x, y), GreyOf(x, y), 255); };
    const auto clearPalette = [](uint32_t x, uint32_t y) {
        const unsigned i = GreyOf(x, y);
        return Straight(i, 255 - i, i * 7 % 256, AlphaOf(x, y));
    };
    const PixelCase cases[] = {
        {"straight.tif", {}, straight, clear},
        {"premultiplied.tif", {.extra = {EXTRASAMPLE_ASSOCALPHA}}, premultiplied, clearPremultiplied},
        {"straight-planes.tif", {.separate = true}, straight, clear},
        {"premultiplied-planes.tif", {.extra = {EXTRASAMPLE_ASSOCALPHA}, .separate = true}, premultiplied, clearPremultiplied},
        {"white.tif", {.photometric = PHOTOMETRIC_MINISWHITE}, fromWhite, clear},
        {"white-premultiplied.tif", {.photometric = PHOTOMETRIC_MINISWHITE, .extra = {EXTRASAMPLE_ASSOCALPHA}},
         fromWhitePremultiplied, clearPremultiplied},
        {"straight-tiles.tif", {.tile = 32}, straight, clear},
        {"premultiplied-tiles.tif", {.extra = {EXTRASAMPLE_ASSOCALPHA}, .tile = 16}, premultiplied, clearPremultiplied},
        {"straight-tiles-planes.tif", {.separate = true, .tile = 48}, straight, clear},
        {"straight-tiles-lzw.tif", {.tile = 32, .compression = COMPRESSION_LZW}, straight, clear},
        {"straight-deflate.tif", {.compression = COMPRESSION_ADOBE_DEFLATE}, straight, clear},
        {"alpha-and-more.tif", {.perPixel = 3, .extra = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}}, straight, clear},
        {"palette-alpha.tif", {.photometric = PHOTOMETRIC_PALETTE}, straight, clearPalette},
        {"palette-alpha-tiles.tif", {.photometric = PHOTOMETRIC_PALETTE, .tile = 16}, straight, clearPalette},
        {"extra-no-alpha.tif", {.extra = {EXTRASAMPLE_UNSPECIFIED}}, greyOnly, opaque},
        {"extra-no-alpha-tiles.tif", {.extra = {EXTRASAMPLE_UNSPECIFIED}, .tile = 16}, greyOnly, opaque},
        {"no-samples.tif", {.perPixel = 0}, greyOnly, opaque},
        {"no-samples-tiles.tif", {.perPixel = 0, .tile = 16}, greyOnly, opaque},
    };
    for (const auto& c : cases) ExpectWritten(c);
}

// Tiled CMYK of 8 and 16 bits is converted to colour as the same picture
// in strips is, pixel for pixel (not its inks taken for colours); with an
// alpha sample, that colour at each pixel's alpha, in strips and tiles
// alike. Tiles with their samples in planes, of colour, grey (deep,
// signed and floating point too) and palette, give the pixels of the same
// picture in strips; and so do CIE L*a*b* and YCbCr in tiles, whose
// uncompressed tiles libtiff's RGBA interface could not read.
TEST_F(TiffReaderTest, TiledPicturesGiveThePixelsOfTheSamePictureInStrips) {
    for (const uint16_t bits : {8, 16}) {
        const unsigned most = bits == 8 ? 255 : 65535;
        // Samples of every value in 8 bits, and low bytes that differ.
        const SampleOf sample = [most](uint32_t x, uint32_t y, unsigned s) {
            const unsigned v = (x * (s + 3) + y * (7 - s) + s * 60) % 256;
            return most == 255 ? v : v * 257 + (x + y) % 200;
        };
        // The same with AlphaOf as sample `alpha`.
        const auto alphaAt = [&sample, most](unsigned alpha) -> SampleOf {
            return [&sample, most, alpha](uint32_t x, uint32_t y, unsigned s) {
                return s == alpha ? AlphaOf(x, y) * (most / 255) : sample(x, y, s);
            };
        };
        const Shape cmyk{.photometric = PHOTOMETRIC_SEPARATED, .bits = bits, .perPixel = 4, .extra = {}};
        const std::string bitsName = std::to_string(bits);
        const std::string stripsPath = Path("cmyk-strips" + bitsName + ".tif");
        WriteTiff(stripsPath, cmyk, sample);
        const std::vector<uint32_t> colours = Read(stripsPath);
        ASSERT_EQ(colours.size(), size_t{kSide} * kSide);
        // The conversion is no copy of the inks.
        unsigned rgb = 0;
        for (unsigned s = 0; s < 3; ++s) {
            const unsigned c = (most - sample(0, 0, s)) * (most - sample(0, 0, 3)) / most;
            rgb = rgb << 8 | (bits == 8 ? c : c >> 8);
        }
        EXPECT_EQ(colours[0] & 0xFFFFFF, rgb);
        const auto clear = [&](uint32_t x, uint32_t y) {
            const uint32_t p = colours[y * kSide + x];
            return Straight(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, AlphaOf(x, y));
        };
        // Each tiled file against the same picture in strips, or against
        // pixels known.
        Shape rgba{.photometric = PHOTOMETRIC_RGB, .bits = bits, .perPixel = 4};
        Shape grey{.bits = bits, .perPixel = 1, .extra = {}};
        Shape greyAlpha{.bits = bits};
        Shape palette{.photometric = PHOTOMETRIC_PALETTE, .perPixel = 1, .extra = {}};
        Shape deep{.bits = 32, .perPixel = 1, .extra = {}}, deepSigned = deep, real = deep;
        deepSigned.format = SAMPLEFORMAT_INT, real.format = SAMPLEFORMAT_IEEEFP;
        // 32-bit samples of every high byte; reals from below 0 to past 1.
        const SampleOf deepSample = [&sample](uint32_t x, uint32_t y, unsigned) { return sample(x, y, 0) * 0x1010101u; };
        const SampleOf realSample = [](uint32_t x, uint32_t y, unsigned) {
            const float v = static_cast<float>(static_cast<int>(x + 2 * y) - 20) / 240.0f;
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            return bits;
        };
        auto tiled = [](Shape shape, uint32_t side, bool separate, uint16_t compression = COMPRESSION_NONE) {
            shape.tile = side, shape.separate = separate, shape.compression = compression;
            return shape;
        };
        Shape cmykAlpha = cmyk;
        cmykAlpha.perPixel = 5, cmykAlpha.extra = {EXTRASAMPLE_UNASSALPHA};
        const Shape lab{.photometric = PHOTOMETRIC_CIELAB, .bits = bits, .perPixel = 3, .extra = {}};
        const Shape ycbcr{.photometric = PHOTOMETRIC_YCBCR, .perPixel = 3, .extra = {}};
        const struct {
            std::string file;
            Shape shape;
            SampleOf sample;
            std::optional<Shape> strips;  // or the pixels:
            PixelsOf want;
        } cases[] = {
            {"cmyk-tiles", tiled(cmyk, 16, false), sample, cmyk, {}},
            {"cmyk-tiles-planes", tiled(cmyk, 32, true), sample, cmyk, {}},
            {"cmyk-tiles-lzw", tiled(cmyk, 48, false, COMPRESSION_LZW), sample, cmyk, {}},
            {"cmyk-alpha", cmykAlpha, alphaAt(4), std::nullopt, clear},
            {"cmyk-alpha-tiles-planes", tiled(cmykAlpha, 16, true), alphaAt(4), std::nullopt, clear},
            {"rgba-tiles-planes", tiled(rgba, 16, true), alphaAt(3), rgba, {}},
            {"grey-tiles-planes", tiled(grey, 32, true), sample, grey, {}},
            {"grey-alpha-tiles-planes", tiled(greyAlpha, 16, true), alphaAt(1), greyAlpha, {}},
            {"palette-tiles-planes", tiled(palette, 16, true), sample, palette, {}},
            {"deep-tiles-planes", tiled(deep, 16, true), deepSample, deep, {}},
            {"deep-signed-tiles-planes", tiled(deepSigned, 16, true), deepSample, deepSigned, {}},
            {"real-tiles-planes", tiled(real, 16, true), realSample, real, {}},
            {"lab-tiles", tiled(lab, 16, false), sample, lab, {}},
            {"lab-tiles-lzw", tiled(lab, 32, false, COMPRESSION_LZW), sample, lab, {}},
            {"ycbcr-tiles", tiled(ycbcr, 16, false), sample, ycbcr, {}},
        };
        for (const auto& c : cases) {
            // Of one depth only.
            if ((c.shape.photometric == PHOTOMETRIC_PALETTE || c.shape.photometric == PHOTOMETRIC_YCBCR || c.shape.bits == 32) &&
                bits == 16)
                continue;
            const std::string name = c.file + bitsName + ".tif";
            SCOPED_TRACE(name);
            WriteTiff(Path(name), c.shape, c.sample);
            if (c.strips) {
                WriteTiff(Path("strips-" + name), *c.strips, c.sample);
                const std::vector<uint32_t> want = Read(Path("strips-" + name));
                ASSERT_EQ(want.size(), size_t{kSide} * kSide);
                ExpectPixels(Read(Path(name)), [&](uint32_t x, uint32_t y) { return want[y * kSide + x]; });
            } else {
                ExpectPixels(Read(Path(name)), c.want);
            }
        }
    }
}

uint32_t Le(const std::string& bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}
void SetLe(std::string& bytes, size_t at, size_t size, uint32_t value) {
    for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where the values of a field of a directory (by default the first) lie,
// and their size.
struct Field {
    size_t at = 0, size = 0;
    size_t entry = 0;
};
Field FieldOf(const std::string& tiff, uint16_t tag, size_t directory = 0) {
    if (directory == 0) directory = Le(tiff, 4, 4);
    for (uint32_t i = 0, n = Le(tiff, directory, 2); i < n; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (Le(tiff, entry, 2) != tag) continue;
        const size_t size = Le(tiff, entry + 2, 2) == 3 ? 2 : 4;
        return {Le(tiff, entry + 4, 4) * size <= 4 ? entry + 8 : Le(tiff, entry + 8, 4), size, entry};
    }
    ADD_FAILURE() << "no tag " << tag;
    return {};
}

// A little-endian TIFF built byte by byte: the header, a directory of the
// entries in the order given (values too long for an entry after it), then
// the units' bytes. The values of an entry of StripOffsets or TileOffsets
// given as none are the units' offsets.
struct RawEntry {
    uint16_t tag, type;  // 3 SHORT, 4 LONG
    std::vector<uint32_t> values;
    uint32_t count = 0, at = 0;  // values elsewhere: how many, where (no values given)
};
std::string BuiltTiff(const std::vector<RawEntry>& entries, const std::vector<std::string>& units) {
    auto le = [](uint32_t v, size_t size) {
        std::string b;
        for (size_t i = 0; i < size; ++i) b += static_cast<char>(v >> (8 * i));
        return b;
    };
    auto bytesOf = [](const RawEntry& e) { return e.values.size() * (e.type == 3 ? 2 : 4); };
    const size_t directoryEnd = 8 + 2 + 12 * entries.size() + 4;
    size_t valuesSize = 0;
    for (const RawEntry& e : entries) {
        const size_t n = e.count != 0 ? 0 : e.values.empty() ? 4 * units.size() : bytesOf(e);
        if (n > 4) valuesSize += n;
    }
    std::vector<uint32_t> offsets;
    size_t at = directoryEnd + valuesSize;
    for (const std::string& u : units) offsets.push_back(static_cast<uint32_t>(at)), at += u.size();
    std::string directory = le(static_cast<uint32_t>(entries.size()), 2), values;
    for (RawEntry e : entries) {
        if (e.count != 0) {
            directory += le(e.tag, 2) + le(e.type, 2) + le(e.count, 4) + le(e.at, 4);
            continue;
        }
        if (e.values.empty()) e.values = offsets;
        std::string v;
        for (const uint32_t x : e.values) v += le(x, e.type == 3 ? 2 : 4);
        directory += le(e.tag, 2) + le(e.type, 2) + le(static_cast<uint32_t>(e.values.size()), 4);
        if (v.size() <= 4) {
            directory += v + std::string(4 - v.size(), '\0');
        } else {
            directory += le(static_cast<uint32_t>(directoryEnd + values.size()), 4);
            values += v;
        }
    }
    std::string out = std::string("II*\0", 4) + le(8, 4) + directory + le(0, 4) + values;
    for (const std::string& u : units) out += u;
    return out;
}

// CMYK of eight samples of 8 bits marked as floating point, each in a plane
// of its own, of an odd width: no reader of TIFF inks takes floating point,
// and it is told so, its planes read no further than they go (the reader
// once walked each plane two bytes a sample, past its last strip).
TEST_F(TiffReaderTest, CmykOfFloatingPointSamplesInPlanesIsToldAsNotRead) {
    std::vector<std::string> planes;
    for (int p = 0; p < 8; ++p) planes.push_back(std::string(6, static_cast<char>(0x10 * p + 1)));
    auto each = [](uint32_t v) { return std::vector<uint32_t>(8, v); };
    const std::string bytes = BuiltTiff({{256, 3, {3}}, {257, 3, {2}}, {258, 3, each(8)}, {259, 3, {1}}, {262, 3, {5}},
                                         {273, 4, {}}, {277, 3, {8}}, {278, 3, {2}}, {279, 4, each(6)}, {284, 3, {2}},
                                         {339, 3, each(3)}},
                                        planes);
    const std::string path = Written("cmyk-float-planes.tif", bytes);
    ASSERT_TRUE(PictureDecoder::IsPicture(path));
    EXPECT_EQ(Raised(path), "1004 The picture is a TIFF of 8 samples of 8-bit floating point numbers (CMYK), each sample in a "
                            "plane of its own, a kind that cannot be inserted.");
}

// A strip or tile of these kinds that libtiff cannot read whole is
// refused: its byte count cut to a tenth (its data still in the file), or
// 64 of its bytes zeroed where its decoder reports them; the same file
// whole is inserted.
TEST_F(TiffReaderTest, AStripOrTileItsDecoderCannotReadWholeIsRefused) {
    const SampleOf greyAlpha = Noise, inks = Noise;
    const struct {
        const char* file;
        Shape shape;
        SampleOf sample;
        bool zero;  // zeroed, or cut
    } cases[] = {
        {"grey-alpha-lzw-cut.tif", {.rowsPerStrip = 10, .compression = COMPRESSION_LZW}, greyAlpha, false},
        {"grey-alpha-deflate-zeroed.tif", {.rowsPerStrip = 10, .compression = COMPRESSION_ADOBE_DEFLATE}, greyAlpha, true},
        {"grey-alpha-tiles-packbits-zeroed.tif", {.tile = 32, .compression = COMPRESSION_PACKBITS}, greyAlpha, true},
        {"grey-alpha-tiles-lzw-cut.tif", {.tile = 32, .compression = COMPRESSION_LZW}, greyAlpha, false},
        {"grey-alpha-planes-deflate-cut.tif", {.separate = true, .rowsPerStrip = 20, .compression = COMPRESSION_ADOBE_DEFLATE},
         greyAlpha, false},
        {"cmyk-tiles-lzw-zeroed.tif",
         {.photometric = PHOTOMETRIC_SEPARATED, .perPixel = 4, .extra = {}, .tile = 32, .compression = COMPRESSION_LZW},
         inks, true},
        {"cmyk-tiles-deflate-cut.tif",
         {.photometric = PHOTOMETRIC_SEPARATED, .perPixel = 4, .extra = {}, .tile = 32, .compression = COMPRESSION_ADOBE_DEFLATE},
         inks, false},
    };
    constexpr size_t kUnit = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = WriteTiff(Path(std::string("whole-") + c.file), c.shape, c.sample);
        EXPECT_FALSE(Read(Path(std::string("whole-") + c.file)).empty());
        const bool tiled = c.shape.tile != 0;
        const Field offsets = FieldOf(bytes, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS);
        const Field counts = FieldOf(bytes, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS);
        const uint32_t offset = Le(bytes, offsets.at + kUnit * offsets.size, offsets.size);
        const uint32_t count = Le(bytes, counts.at + kUnit * counts.size, counts.size);
        ASSERT_GT(count, 100u);
        if (c.zero) bytes.replace(offset, 64, std::string(64, '\0'));
        else SetLe(bytes, counts.at + kUnit * counts.size, counts.size, count / 10);
        const std::string damaged = Written(c.file, bytes);
        EXPECT_TRUE(PictureDecoder::IsPicture(damaged));
        EXPECT_TRUE(Read(damaged).empty());
    }

    // A JPEG strip whose first warning is harmless (stray bytes before its
    // scan), after which libjpeg tells nothing more: cut, it is refused;
    // whole, taken.
    const std::string jpeg = WriteTiff(Path("grey-alpha-planes-jpeg.tif"),
                                       {.separate = true, .rowsPerStrip = 16, .compression = COMPRESSION_JPEG}, greyAlpha);
    const auto strayed = [&](bool cut) {
        std::string bytes = jpeg;
        const Field offsets = FieldOf(bytes, TIFFTAG_STRIPOFFSETS), counts = FieldOf(bytes, TIFFTAG_STRIPBYTECOUNTS);
        const uint32_t offset = Le(bytes, offsets.at + kUnit * offsets.size, offsets.size);
        std::string strip = bytes.substr(offset, Le(bytes, counts.at + kUnit * counts.size, counts.size));
        strip.insert(strip.find("\xFF\xDA"), "\x12\x34");
        if (cut) strip.resize(strip.size() / 3);
        SetLe(bytes, offsets.at + kUnit * offsets.size, offsets.size, static_cast<uint32_t>(bytes.size()));
        SetLe(bytes, counts.at + kUnit * counts.size, counts.size, static_cast<uint32_t>(strip.size()));
        return bytes + strip;
    };
    EXPECT_FALSE(Read(Written("grey-alpha-planes-jpeg-stray.tif", strayed(false))).empty());
    EXPECT_TRUE(Read(Written("grey-alpha-planes-jpeg-stray-cut.tif", strayed(true))).empty());
}

// PackBits tiles whose runs cross from row to row (as writers other than
// libtiff lay them): a band of fewer rows than a tile's cannot be decoded
// alone, so the tile is decoded whole and the band's rows taken of it. Each
// gives the pixels of the same tiles uncompressed: samples in planes,
// interleaved with an alpha, and one sample of grey.
TEST_F(TiffReaderTest, PackBitsTilesWhoseRunsCrossRowsGiveTheirPixels) {
    // Literal runs of 100 bytes over the whole tile: a run crosses the end
    // of each tile's last band of rows.
    auto packBits = [](const std::string& data) {
        std::string packed;
        for (size_t i = 0; i < data.size(); i += 100) {
            const size_t n = std::min<size_t>(100, data.size() - i);
            packed += static_cast<char>(n - 1);
            packed += data.substr(i, n);
        }
        return packed;
    };
    const Shape rgb{.photometric = PHOTOMETRIC_RGB, .perPixel = 3, .extra = {}, .separate = true, .tile = 64};
    const Shape greyAlpha{.tile = 64};
    const Shape grey{.perPixel = 1, .extra = {}, .tile = 48};
    for (const auto& [name, shape] : {std::pair{"rgb-planes", rgb}, std::pair{"grey-alpha", greyAlpha}, std::pair{"grey", grey}}) {
        SCOPED_TRACE(name);
        const std::string plain = WriteTiff(Path(std::string(name) + "-none.tif"), shape, Noise);
        const std::vector<uint32_t> want = Read(Path(std::string(name) + "-none.tif"));
        ASSERT_EQ(want.size(), size_t{kSide} * kSide);
        std::string packed = plain;
        const Field offsets = FieldOf(packed, TIFFTAG_TILEOFFSETS), counts = FieldOf(packed, TIFFTAG_TILEBYTECOUNTS);
        const Field compression = FieldOf(packed, TIFFTAG_COMPRESSION);
        SetLe(packed, compression.at, compression.size, COMPRESSION_PACKBITS);
        for (uint32_t i = 0, n = Le(packed, offsets.entry + 4, 4); i < n; ++i) {
            const std::string tile = plain.substr(Le(plain, offsets.at + i * offsets.size, offsets.size),
                                                  Le(plain, counts.at + i * counts.size, counts.size));
            SetLe(packed, offsets.at + i * offsets.size, offsets.size, static_cast<uint32_t>(packed.size()));
            const std::string runs = packBits(tile);
            SetLe(packed, counts.at + i * counts.size, counts.size, static_cast<uint32_t>(runs.size()));
            packed += runs;
        }
        ExpectPixels(Read(Written(std::string(name) + "-packbits.tif", packed)), [&](uint32_t x, uint32_t y) { return want[y * kSide + x]; });
    }
}

// Kinds whose tiles (samples interleaved) a row format narrower than their
// pixels would hold, once written past it, are read here
// with their own pixels, the same as in strips: grey and alpha of 8 bits
// without a Photometric (from black, as the header reads it), 16-bit grey
// and colour with more extra samples than an alpha, 8-bit colour too,
// and floating-point grey with alpha; in strips as well, 16-bit grey with
// extra samples, once taken for colour, and deep grey with
// alpha, which it refused. Those of no kind read here are refused: of a
// Photometric of no known value, or of no colour of the samples there
// are, as no picture; of one whose colour takes more samples than there
// are, or of one not read, as samples of a kind not read.
TEST_F(TiffReaderTest, TiledKindsOfRowsNarrowerThanTheirPixelsAreReadHereOrRefused) {
    const SampleOf straight = [](uint32_t x, uint32_t y, unsigned s) {
        return s == 0 ? GreyOf(x, y) : s == 1 ? AlphaOf(x, y) : Noise(x, y, s);
    };
    // 16 bits: each sample's high byte as in 8, low bytes that differ.
    const auto wide = [](const SampleOf& sample) -> SampleOf {
        return [sample](uint32_t x, uint32_t y, unsigned s) { return sample(x, y, s) * 256 + (x * 7 + y) % 256; };
    };
    const SampleOf colour = [](uint32_t x, uint32_t y, unsigned s) {
        return s < 3 ? (x * (s + 3) + y * (7 - s) + s * 60) % 256 : s == 3 ? AlphaOf(x, y) : Noise(x, y, s);
    };
    const SampleOf real = [](uint32_t x, uint32_t y, unsigned s) {
        const float v = (s == 0 ? static_cast<float>(GreyOf(x, y)) : static_cast<float>(AlphaOf(x, y))) / 255.0f;
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    };
    const SampleOf signedGrey = [](uint32_t x, uint32_t y, unsigned s) {
        return s == 0 ? (GreyOf(x, y) ^ 0x80) * 256 : AlphaOf(x, y) * 256;
    };
    const auto clear = [](uint32_t x, uint32_t y) { return Straight(GreyOf(x, y), GreyOf(x, y), GreyOf(x, y), AlphaOf(x, y)); };
    const auto clearColour = [&colour](uint32_t x, uint32_t y) {
        return Straight(colour(x, y, 0), colour(x, y, 1), colour(x, y, 2), AlphaOf(x, y));
    };
    const uint16_t unspecified = EXTRASAMPLE_UNSPECIFIED;
    const std::vector<uint16_t> alphaAndMore = {EXTRASAMPLE_UNASSALPHA, unspecified, unspecified, unspecified, unspecified};
    constexpr unsigned kLeftOut = 0x10000;  // Photometric: the tag left out
    const struct {
        const char* file;
        Shape shape;
        SampleOf sample;
        unsigned photometric;  // written over the shape's; 0: the shape's
        std::optional<Shape> strips;  // or the pixels (none: refused):
        PixelsOf want;
        bool notRead = false;  // refused as samples of a kind not read, or as no picture
    } cases[] = {
        {"grey-alpha-tiles-no-photometric.tif", {.tile = 16}, straight, kLeftOut, std::nullopt, clear},
        {"grey-alpha-tiles-no-photometric-lzw.tif", {.tile = 32, .compression = COMPRESSION_LZW}, straight, kLeftOut,
         std::nullopt, clear},
        {"grey16-extras-tiles.tif", {.bits = 16, .perPixel = 6, .extra = alphaAndMore, .tile = 16}, wide(straight), 0,
         std::nullopt, clear},
        {"grey16-extras.tif", {.bits = 16, .perPixel = 3, .extra = {EXTRASAMPLE_UNASSALPHA, unspecified}}, wide(straight), 0,
         std::nullopt, clear},
        {"grey16-extras-tiles-no-photometric.tif", {.bits = 16, .perPixel = 6, .extra = alphaAndMore, .tile = 16},
         wide(straight), kLeftOut, std::nullopt, clear},
        {"signed16-alpha.tif", {.bits = 16, .format = SAMPLEFORMAT_INT}, signedGrey, 0, std::nullopt, clear},
        {"rgb16-extras-tiles.tif",
         {.photometric = PHOTOMETRIC_RGB, .bits = 16, .perPixel = 6, .extra = {EXTRASAMPLE_UNASSALPHA, unspecified, unspecified},
          .tile = 16},
         wide(colour), 0,
         Shape{.photometric = PHOTOMETRIC_RGB, .bits = 16, .perPixel = 6, .extra = {EXTRASAMPLE_UNASSALPHA, unspecified, unspecified}},
         {}},
        {"rgb8-extras-tiles.tif",
         {.photometric = PHOTOMETRIC_RGB, .perPixel = 5, .extra = {EXTRASAMPLE_UNASSALPHA, unspecified}, .tile = 16}, colour, 0,
         std::nullopt, clearColour},
        {"real-alpha-tiles.tif", {.bits = 32, .tile = 16, .format = SAMPLEFORMAT_IEEEFP}, real, 0, std::nullopt, clear},
        {"real-alpha.tif", {.bits = 32, .format = SAMPLEFORMAT_IEEEFP}, real, 0, std::nullopt, clear},
        // Refused.
        {"grey-alpha-tiles-photometric-65535.tif", {.tile = 16}, straight, 65535, std::nullopt, {}},
        {"grey-alpha-tiles-photometric-7.tif", {.tile = 16}, straight, 7, std::nullopt, {}},
        {"grey-alpha-strips-photometric-65535.tif", {}, straight, 65535, std::nullopt, {}},
        {"two-samples-tiles-rgb.tif", {.tile = 16}, straight, PHOTOMETRIC_RGB, std::nullopt, {}, true},
        {"two-samples-tiles-cmyk.tif", {.tile = 16}, straight, PHOTOMETRIC_SEPARATED, std::nullopt, {}, true},
        {"two-samples-tiles-mask.tif", {.tile = 16}, straight, PHOTOMETRIC_MASK, std::nullopt, {}, true},
        {"two-samples-tiles-logl.tif", {.tile = 16}, straight, PHOTOMETRIC_LOGL, std::nullopt, {}, true},
        {"two-samples-tiles-linear-raw.tif", {.tile = 16}, straight, 34892, std::nullopt, {}, true},
        {"sixteen-bits-six-samples-tiles-linear-raw.tif", {.bits = 16, .perPixel = 6, .extra = alphaAndMore, .tile = 16},
         wide(straight), 34892, std::nullopt, {}, true},
        {"two-samples-tiles-no-photometric-no-extra.tif", {.extra = {}, .tile = 16}, straight, kLeftOut, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = WriteTiff(Path(c.file), c.shape, c.sample);
        const Field photometric = FieldOf(bytes, TIFFTAG_PHOTOMETRIC);
        // Left out: the entry becomes one of a tag of no bearing.
        if (c.photometric == kLeftOut) SetLe(bytes, photometric.entry, 2, TIFFTAG_THRESHHOLDING);
        else if (c.photometric != 0) SetLe(bytes, photometric.at, photometric.size, c.photometric);
        const std::string path = Written(c.file, bytes);
        if (c.strips) {
            WriteTiff(Path(std::string("strips-") + c.file), *c.strips, c.sample);
            const std::vector<uint32_t> want = Read(Path(std::string("strips-") + c.file));
            ASSERT_EQ(want.size(), size_t{kSide} * kSide);
            ExpectPixels(Read(path), [&](uint32_t x, uint32_t y) { return want[y * kSide + x]; });
        } else if (c.want) {
            ExpectPixels(Read(path), c.want);
        } else if (c.notRead) {
            EXPECT_TRUE(Raised(path).ends_with("a kind that cannot be inserted."));
        } else {
            EXPECT_EQ(Raised(path), "");
            EXPECT_TRUE(Read(path).empty());
        }
    }
}

// A TIFF without a Photometric is read as readers commonly read it, the
// header and the decoders alike: one colour sample grey from black (of 8
// bits, once read from white, and of 16), three RGB, counting
// the colour samples from the file's own ExtraSamples (libtiff takes all
// but one for extra samples): colour with an alpha sample, and one more,
// in strips and tiles, is colour at each pixel's alpha. One whose colour
// samples are neither, or with a Photometric of no known value, is no
// picture.
TEST_F(TiffReaderTest, ATiffWithoutAPhotometricIsReadAsGreyFromBlackOrAsColour) {
    const SampleOf grey = [](uint32_t x, uint32_t y, unsigned) { return GreyOf(x, y); };
    const SampleOf colour = [](uint32_t x, uint32_t y, unsigned s) { return (x * (s + 3) + y * (7 - s) + s * 60) % 256; };
    const auto greys = [](uint32_t x, uint32_t y) { return Straight(GreyOf(x, y), GreyOf(x, y), GreyOf(x, y), 255); };
    const auto colours = [&colour](uint32_t x, uint32_t y) {
        return Straight(colour(x, y, 0), colour(x, y, 1), colour(x, y, 2), 255);
    };
    const SampleOf colourAlpha = [&colour](uint32_t x, uint32_t y, unsigned s) {
        return s < 3 ? colour(x, y, s) : s == 3 ? AlphaOf(x, y) : Noise(x, y, s);
    };
    const auto clearColours = [&colour](uint32_t x, uint32_t y) {
        return Straight(colour(x, y, 0), colour(x, y, 1), colour(x, y, 2), AlphaOf(x, y));
    };
    const std::vector<uint16_t> alphaAndOne = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
    // A case without pixels: no picture.
    const PixelCase cases[] = {
        {"rgba8-tiles.tif", {.perPixel = 4, .tile = 16}, colourAlpha, clearColours},
        {"rgba8-tiles-planes.tif", {.perPixel = 4, .separate = true, .tile = 16}, colourAlpha, clearColours},
        {"rgba8-and-one.tif", {.perPixel = 5, .extra = alphaAndOne}, colourAlpha, clearColours},
        {"rgba8-and-one-tiles.tif", {.perPixel = 5, .extra = alphaAndOne, .tile = 32}, colourAlpha, clearColours},
        {"grey8.tif", {.perPixel = 1, .extra = {}}, grey, greys},
        {"grey8-tiles.tif", {.perPixel = 1, .extra = {}, .tile = 16}, grey, greys},
        {"grey8-no-samples.tif", {.perPixel = 0, .extra = {}}, grey, greys},
        {"grey16.tif", {.bits = 16, .perPixel = 1, .extra = {}}, [](uint32_t x, uint32_t y, unsigned) { return GreyOf(x, y) * 257; },
         greys},
        {"rgb8.tif", {.perPixel = 3, .extra = {}}, colour, colours},
        {"rgb8-tiles.tif", {.perPixel = 3, .extra = {}, .tile = 16}, colour, colours},
        {"two-samples.tif", {.extra = {}}, grey, {}},
        {"four-samples.tif", {.perPixel = 4, .extra = {}}, colour, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = WriteTiff(Path(c.file), c.shape, c.sample);
        SetLe(bytes, FieldOf(bytes, TIFFTAG_PHOTOMETRIC).entry, 2, TIFFTAG_THRESHHOLDING);
        const std::string path = Written(c.file, bytes);
        EXPECT_EQ(PictureDecoder::IsPicture(path), static_cast<bool>(c.want));
        if (c.want) ExpectPixels(Read(path), c.want);
        else EXPECT_TRUE(Read(path).empty());
    }
}

// Tiles far larger than the picture, which its header lets through (a
// coding that sets no floor on its data), are refused without being held:
// no "Out of memory" for a picture of 100 x 100.
TEST_F(TiffReaderTest, TilesFarLargerThanThePictureAreRefusedNotHeld) {
    std::string bytes = WriteTiff(Path("small-tiles.tif"), {.tile = 16, .compression = COMPRESSION_ADOBE_DEFLATE},
                                  [](uint32_t x, uint32_t y, unsigned s) { return s == 0 ? GreyOf(x, y) : AlphaOf(x, y); });
    ASSERT_FALSE(Read(Path("small-tiles.tif")).empty());
    const Field width = FieldOf(bytes, TIFFTAG_TILEWIDTH), compression = FieldOf(bytes, TIFFTAG_COMPRESSION);
    SetLe(bytes, width.entry + 2, 2, TIFF_LONG);
    SetLe(bytes, width.entry + 8, 4, 1u << 31);
    SetLe(bytes, compression.at, compression.size, COMPRESSION_JPEG);
    // And a picture of 16 x 17 in old-style JPEG, read through libtiff's
    // colour interface, whose one tile is 2^28 rows tall.
    const std::string tall = FromHex(
        "49492a00080000000b000001040001000000100000000101040001000000110000000292010000000000000000000301030001000000"
        "060000010000030101000000000000006001030001000000010000001c0103000100000001000000420104000100000010000000430104"
        "000100000000000010440104000100000092004000bb01040001003343505d6a7784919eabb8c5d2df236b78859facb9000000000000");
    for (const std::string& name : {Written("huge-tiles.tif", bytes), Written("tall-tile.tif", tall)}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(PictureDecoder::IsPicture(name));
        try {
            {
                // Held, a tile would take gigabytes: no allocation of more
                // than 64 MB is let through, where it would be "Out of memory".
                const testing::AllocationLimit limit(64 << 20);
                EXPECT_EQ(PictureDecoder::ReadPixels(name, PictureDecoder::Decoding::kInProcess), nullptr);
            }
            EXPECT_EQ(PictureDecoder::ReadPixels(name), nullptr);
        } catch (const VbError& e) {
            ADD_FAILURE() << e.Description();
        }
    }
}

// Tiles far taller than the picture, across a wide one, all sharing one
// stretch of deflated data (which the header lets through: the file is
// small, its data read no more than twice over): each is decoded no
// further than the picture's rows, not whole once for every tile across,
// so the work is that of the picture's pixels, not of 48 or 64 MB a tile.
// Of grey, laid in its rows, and of CIE L*a*b*, read through libtiff's
// colour interface.
TEST_F(TiffReaderTest, TilesFarTallerThanThePictureAreDecodedNoFurtherThanItsRows) {
    constexpr uint32_t kWidth = 4096, kRows = 16, kTile = 16;
    const struct {
        const char* name;
        uint16_t photometric, perPixel;
        uint32_t tileRows;
    } cases[] = {{"grey", PHOTOMETRIC_MINISBLACK, 1, 4u << 20}, {"lab", PHOTOMETRIC_CIELAB, 3, 1u << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One tile of zeros, deflated by libtiff.
        const std::string one = Path(std::string(c.name) + "-one-tile.tif");
        TIFF* tiff = TIFFOpen(one.c_str(), "wl");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, c.tileRows);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, c.perPixel);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, c.tileRows);
        std::vector<uint8_t> zeros(size_t{kTile} * c.tileRows * c.perPixel);
        ASSERT_GT(TIFFWriteEncodedTile(tiff, 0, zeros.data(), static_cast<tmsize_t>(zeros.size())), 0);
        TIFFClose(tiff);
        std::ifstream in(one, std::ios::binary);
        const std::string written(std::istreambuf_iterator<char>(in), {});
        const Field offset = FieldOf(written, TIFFTAG_TILEOFFSETS), count = FieldOf(written, TIFFTAG_TILEBYTECOUNTS);
        const std::string data = written.substr(Le(written, offset.at, offset.size), Le(written, count.at, count.size));
        auto built = [&](uint32_t at) {
            const std::vector<uint32_t> offsets(kWidth / kTile, at), counts(kWidth / kTile, static_cast<uint32_t>(data.size()));
            return BuiltTiff({{256, 4, {kWidth}}, {257, 4, {kRows}}, {258, 3, std::vector<uint32_t>(c.perPixel, 8)},
                              {259, 3, {COMPRESSION_ADOBE_DEFLATE}}, {262, 3, {c.photometric}}, {277, 3, {c.perPixel}},
                              {322, 4, {kTile}}, {323, 4, {c.tileRows}}, {324, 4, offsets}, {325, 4, counts}},
                             {data});
        };
        const std::string first = built(0);
        const std::string path = Written(std::string(c.name) + "-tall-tiles.tif", built(static_cast<uint32_t>(first.size() - data.size())));
        try {
            std::shared_ptr<const ImagePixels> image;
            {
                // Decoded whole, a tile would take 48 or 64 MB.
                const testing::AllocationLimit limit(8 << 20);
                image = PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess);
            }
            ASSERT_NE(image, nullptr);
            // All black, as its one tile of zeros.
            EXPECT_TRUE(std::all_of(image->argb.begin(), image->argb.end(), [](uint32_t p) { return p == 0xFF000000u; }));
            EXPECT_NE(PictureDecoder::ReadPixels(path), nullptr);
        } catch (const VbError& e) {
            ADD_FAILURE() << e.Description();
        }
    }
}

// Uncompressed tiles far taller than the picture, all at one stretch of
// the file: libtiff reads a tile whole for the rows a band wants of it, so
// the file's data is read no more than it may be in all (twice the file's
// twice and 64 MB): across a wide picture, refused as no picture, not read
// over and over; across a narrow one, inserted.
TEST_F(TiffReaderTest, UncompressedTilesReadOverAndOverAreRefused) {
    constexpr uint32_t kRows = 16, kTile = 16, kTileRows = 1u << 18;
    const std::string zeros(size_t{kTile} * kTileRows, '\0');
    for (const uint32_t width : {4096u, 64u}) {
        SCOPED_TRACE(width);
        const uint32_t across = width / kTile;
        auto built = [&](uint32_t at) {
            return BuiltTiff({{256, 4, {width}}, {257, 4, {kRows}}, {258, 3, {8}}, {259, 3, {COMPRESSION_NONE}},
                              {262, 3, {PHOTOMETRIC_MINISBLACK}}, {277, 3, {1}}, {322, 4, {kTile}}, {323, 4, {kTileRows}},
                              {324, 4, std::vector<uint32_t>(across, at)},
                              {325, 4, std::vector<uint32_t>(across, static_cast<uint32_t>(zeros.size()))}},
                             {zeros});
        };
        const std::string first = built(0);
        const std::string path = Written("shared-tall-tiles.tif", built(static_cast<uint32_t>(first.size() - zeros.size())));
        ASSERT_TRUE(PictureDecoder::IsPicture(path));
        EXPECT_TRUE(Raised(path).empty());
        const std::vector<uint32_t> pixels = Read(path);
        if (width > 64) {
            EXPECT_TRUE(pixels.empty());
        } else {
            ASSERT_EQ(pixels.size(), size_t{width} * kRows);
            EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0xFF000000u; }));
        }
    }
}

// Sample depths and counts far past any kind read, whose product does not
// fit an int, are told as samples of a kind not read, in the decoding child
// and in the process alike.
TEST_F(TiffReaderTest, DepthsAndSampleCountsFarPastAnyKindAreToldAsNotRead) {
    const std::string grey = WriteTiff(Path("grey.tif"), {.perPixel = 1, .extra = {}, .rowsPerStrip = 16, .compression = COMPRESSION_JPEG},
                                       [](uint32_t x, uint32_t y, unsigned) { return GreyOf(x, y); });
    ASSERT_FALSE(Read(Path("grey.tif")).empty());
    const struct {
        uint16_t bits, samples;
        const char* told;
    } cases[] = {
        {46341, 46341, "1004 The picture is a TIFF of 46341 samples of 46341-bit unsigned integers (grey), a kind that cannot be inserted."},
        {65535, 65535, "1004 The picture is a TIFF of 65535 samples of 65535-bit unsigned integers (grey), a kind that cannot be inserted."},
        {65535, 2, "1004 The picture is a TIFF of 2 samples of 65535-bit unsigned integers (grey), a kind that cannot be inserted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits x " << c.samples << " samples");
        std::string bytes = grey;
        const Field bits = FieldOf(bytes, TIFFTAG_BITSPERSAMPLE), samples = FieldOf(bytes, TIFFTAG_SAMPLESPERPIXEL);
        SetLe(bytes, bits.at, bits.size, c.bits);
        SetLe(bytes, samples.at, samples.size, c.samples);
        EXPECT_EQ(Raised(Written("deep.tif", bytes)), c.told);
    }
}

// A directory that gives its picture four billion samples a pixel, and as
// many extra samples, is measured without taking the extra samples' kinds
// into memory (32 GB of them once): the header is read in the memory a
// header takes, and the file refused as no picture of a kind read.
TEST_F(TiffReaderTest, ASampleCountPastAnyPicturesIsNotTakenIntoMemory) {
    const auto le = [](uint64_t v, int n) {
        std::string b;
        for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
        return b;
    };
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        return le(tag, 2) + le(type, 2) + le(count, 4) + le(value, 4);
    };
    constexpr uint32_t kHuge = 0xFFFF0001;
    const uint32_t pixel = 8 + 2 + 7 * 12 + 4;
    const std::string bytes = std::string("II*\0", 4) + le(8, 4) + le(7, 2) + entry(TIFFTAG_IMAGEWIDTH, 3, 1, 1) +
                              entry(TIFFTAG_IMAGELENGTH, 3, 1, 1) + entry(TIFFTAG_BITSPERSAMPLE, 3, 1, 8) +
                              entry(TIFFTAG_STRIPOFFSETS, 4, 1, pixel) + entry(TIFFTAG_SAMPLESPERPIXEL, 4, 1, kHuge) +
                              entry(TIFFTAG_STRIPBYTECOUNTS, 4, 1, 1) + entry(TIFFTAG_EXTRASAMPLES, 3, kHuge, 0) + le(0, 4) +
                              std::string(1, '\x80');
    const std::string path = Written("samples.tif", bytes);
    {
        const OpenPicture open(path);
        testing::AllocationLimit limit(64 << 20);
        EXPECT_NO_THROW(ImageHeader::Read(open.File()));
    }
    EXPECT_TRUE(Read(path).empty());
}

// Grey of fewer than 8 bits with extra samples, whose bytes were once taken
// for samples of 8 or 16 bits of grey or 5-6-5 colour, is read as its
// samples describe it: grey and alpha of 4 bits each, or of 1 bit and 4
// bits with three more samples, each by its range, in strips and tiles.
// Grey of 1 or 4 bits in one plane, once refused, is the same
// as interleaved.
TEST_F(TiffReaderTest, GreyOfFewerThanEightBitsIsReadByItsRange) {
    const SampleOf nibbles = [](uint32_t x, uint32_t y, unsigned s) {
        return s == 0 ? GreyOf(x, y) >> 4 : s == 1 ? AlphaOf(x, y) >> 4 : Noise(x, y, s) >> 4;
    };
    const SampleOf bits = [](uint32_t x, uint32_t y, unsigned s) { return s == 1 ? AlphaOf(x, y) >> 7 : (x + 2 * y + s) % 2; };
    const auto clearNibbles = [](uint32_t x, uint32_t y) {
        const unsigned g = (GreyOf(x, y) >> 4) * 17;
        return Straight(g, g, g, (AlphaOf(x, y) >> 4) * 17);
    };
    const auto clearFromWhite = [](uint32_t x, uint32_t y) {
        const unsigned g = 255 - (GreyOf(x, y) >> 4) * 17;
        return Straight(g, g, g, (AlphaOf(x, y) >> 4) * 17);
    };
    const auto clearBits = [](uint32_t x, uint32_t y) {
        const unsigned g = (x + 2 * y) % 2 * 255;
        return Straight(g, g, g, (AlphaOf(x, y) >> 7) * 255);
    };
    const auto greys = [](uint32_t x, uint32_t y) {
        const unsigned g = (GreyOf(x, y) >> 4) * 17;
        return Straight(g, g, g, 255);
    };
    const std::vector<uint16_t> alphaAndTwo = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED};
    const PixelCase cases[] = {
        {"grey-alpha4.tif", {.bits = 4}, nibbles, clearNibbles},
        {"grey-alpha4-tiles.tif", {.bits = 4, .tile = 16}, nibbles, clearNibbles},
        {"grey-alpha4-lzw.tif", {.bits = 4, .compression = COMPRESSION_LZW}, nibbles, clearNibbles},
        {"white-alpha4.tif", {.photometric = PHOTOMETRIC_MINISWHITE, .bits = 4}, nibbles, clearFromWhite},
        {"grey-alpha4-and-two.tif", {.bits = 4, .perPixel = 4, .extra = alphaAndTwo}, nibbles, clearNibbles},
        {"grey-alpha1-and-two.tif", {.bits = 1, .perPixel = 4, .extra = alphaAndTwo}, bits, clearBits},
        {"grey4-planes.tif", {.bits = 4, .perPixel = 1, .extra = {}, .separate = true}, nibbles, greys},
        {"grey1-planes.tif", {.bits = 1, .perPixel = 1, .extra = {}, .separate = true}, bits,
         [](uint32_t x, uint32_t y) { return Straight((x + 2 * y) % 2 * 255, (x + 2 * y) % 2 * 255, (x + 2 * y) % 2 * 255, 255); }},
    };
    for (const auto& c : cases) ExpectWritten(c);
}

// Colour and CMYK of signed 8-bit samples, once read as
// unsigned, are read from their least value (black, or no ink), as signed
// grey is; an alpha sample by its bits, as an alpha always is.
TEST_F(TiffReaderTest, SignedColourAndInksAreReadFromTheirLeastValue) {
    // Signed samples of every value, held in their bytes.
    const SampleOf colour = [](uint32_t x, uint32_t y, unsigned s) {
        return s < 3 ? (x * (s + 3) + y * (7 - s) + s * 60) % 256 : AlphaOf(x, y);
    };
    const auto up = [&colour](uint32_t x, uint32_t y, unsigned s) { return colour(x, y, s) ^ 0x80; };
    const auto colours = [&](uint32_t x, uint32_t y) { return Straight(up(x, y, 0), up(x, y, 1), up(x, y, 2), 255); };
    const auto clearColours = [&](uint32_t x, uint32_t y) { return Straight(up(x, y, 0), up(x, y, 1), up(x, y, 2), AlphaOf(x, y)); };
    const SampleOf inks = [](uint32_t x, uint32_t y, unsigned s) { return (x * (s + 2) + y * (5 + s) + s * 40) % 256; };
    const auto inked = [&inks](uint32_t x, uint32_t y) {
        const unsigned k = inks(x, y, 3) ^ 0x80;
        auto c = [&](unsigned s) { return (255 - (inks(x, y, s) ^ 0x80)) * (255 - k) / 255; };
        return Straight(c(0), c(1), c(2), 255);
    };
    const Shape rgb{.photometric = PHOTOMETRIC_RGB, .perPixel = 3, .extra = {}, .format = SAMPLEFORMAT_INT};
    Shape rgba = rgb, rgbTiles = rgb, rgbPlanes = rgb;
    rgba.perPixel = 4, rgba.extra = {EXTRASAMPLE_UNASSALPHA};
    rgbTiles.tile = 16, rgbPlanes.separate = true;
    const Shape cmyk{.photometric = PHOTOMETRIC_SEPARATED, .perPixel = 4, .extra = {}, .format = SAMPLEFORMAT_INT};
    const PixelCase cases[] = {
        {"rgb.tif", rgb, colour, colours},
        {"rgb-tiles.tif", rgbTiles, colour, colours},
        {"rgb-planes.tif", rgbPlanes, colour, colours},
        {"rgba.tif", rgba, colour, clearColours},
        {"cmyk.tif", cmyk, inks, inked},
    };
    for (const auto& c : cases) ExpectWritten(c);
}

// A TIFF of samples of a kind not read (no row format holds them, and the
// decode was once told "Out of memory") is told so, naming
// them: 32-bit unsigned colour, 64- and 128-bit grey, signed 16-bit colour
// and inks.
TEST_F(TiffReaderTest, SamplesOfAKindNotReadAreToldSoNotOutOfMemory) {
    const SampleOf zero = [](uint32_t, uint32_t, unsigned) { return 0u; };
    const struct {
        const char* file;
        Shape shape;
        const char* told;
    } cases[] = {
        {"rgb32.tif", {.photometric = PHOTOMETRIC_RGB, .bits = 32, .perPixel = 3, .extra = {}},
         "1004 The picture is a TIFF of 3 samples of 32-bit unsigned integers (RGB), a kind that cannot be inserted."},
        {"grey64.tif", {.bits = 64, .perPixel = 1, .extra = {}, .format = SAMPLEFORMAT_UINT},
         "1004 The picture is a TIFF of 1 sample of 64-bit unsigned integers (grey), a kind that cannot be inserted."},
        {"grey128.tif", {.bits = 128, .perPixel = 1, .extra = {}},
         "1004 The picture is a TIFF of 1 sample of 128-bit unsigned integers (grey), a kind that cannot be inserted."},
        {"rgb16-signed-tiles.tif", {.photometric = PHOTOMETRIC_RGB, .bits = 16, .perPixel = 3, .extra = {}, .tile = 16, .format = SAMPLEFORMAT_INT},
         "1004 The picture is a TIFF of 3 samples of 16-bit signed integers (RGB) in tiles, a kind that cannot be inserted."},
        {"cmyk16-signed.tif", {.photometric = PHOTOMETRIC_SEPARATED, .bits = 16, .perPixel = 4, .extra = {}, .format = SAMPLEFORMAT_INT},
         "1004 The picture is a TIFF of 4 samples of 16-bit signed integers (CMYK), a kind that cannot be inserted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteTiff(Path(c.file), c.shape, zero);
        ASSERT_TRUE(PictureDecoder::IsPicture(Path(c.file)));
        EXPECT_EQ(Raised(Path(c.file)), c.told);
    }
}

// libtiff is shown a file's first directory with none of its metadata:
// no Exif or GPS directory, IPTC, XMP, colour profile or Photoshop's
// resources, which it would otherwise read; and no directory after it.
// The picture's own tags it reads, and its pixels are read.
TEST_F(TiffReaderTest, LibtiffIsShownNoneOfAFilesMetadata) {
    const std::string path = Path("metadata.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    auto page = [&](uint32_t side) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side);
        std::vector<uint8_t> row(side);
        for (uint32_t y = 0; y < side; ++y) {
            for (uint32_t x = 0; x < side; ++x) row[x] = static_cast<uint8_t>(GreyOf(x, y));
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
    };
    page(kSide);
    const char xmp[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    const uint32_t iptc[] = {0x1C020000u, 0x1C025000u};
    const uint8_t profile[132] = {0, 0, 0, 132};
    const uint8_t resources[] = {'8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0, 0};
    TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(sizeof xmp), xmp);
    TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, 2u, iptc);
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(sizeof profile), profile);
    TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(sizeof resources), resources);
    ASSERT_TRUE(TIFFWriteDirectory(tiff));
    page(16);
    ASSERT_TRUE(TIFFWriteDirectory(tiff));
    ASSERT_TRUE(AddExifDirectory(tiff, true));
    TIFFClose(tiff);

    const OpenPicture open(path);
    const PictureHeader header = ImageHeader::Read(open.File());
    const TiffLayout* layout = header.LayoutAs<TiffLayout>();
    ASSERT_NE(layout, nullptr);
    const TiffFile file(open.File(), layout->directory, layout->little, uint64_t{1} << 30, UINT64_MAX);
    ASSERT_NE(file.Handle(), nullptr);
    const TiffFunctions& t = file.Functions();
    uint32_t width = 0, count = 0;
    void* data = nullptr;
    uint64_t offset = 0;
    EXPECT_TRUE(t.TIFFGetField(file.Handle(), TIFFTAG_IMAGEWIDTH, &width));
    EXPECT_EQ(width, kSide);
    for (const uint32_t tag : {TIFFTAG_XMLPACKET, TIFFTAG_RICHTIFFIPTC, TIFFTAG_ICCPROFILE, TIFFTAG_PHOTOSHOP}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(t.TIFFGetField(file.Handle(), tag, &count, &data));
    }
    EXPECT_FALSE(t.TIFFGetField(file.Handle(), TIFFTAG_EXIFIFD, &offset));
    EXPECT_FALSE(t.TIFFGetField(file.Handle(), TIFFTAG_GPSIFD, &offset));
    ExpectPixels(Read(path), [](uint32_t x, uint32_t y) { return Straight(GreyOf(x, y), GreyOf(x, y), GreyOf(x, y), 255); });
}

// Compressed strips that share their data are read as many times as they
// are: a picture whose strips each claim a megabyte of the same data, more
// in all than twice the file and 64 MB, is refused by its header, not read
// over and over; strips that share a kilobyte, as a writer's one copy of a
// blank strip, are read.
TEST_F(TiffReaderTest, StripsThatShareTheirDataAreReadNoMoreThanTheFileOver) {
    constexpr uint32_t kRows = 200;
    auto shared = [&](uint32_t bytes) {
        const std::string data(bytes, '\x33');
        std::string file = BuiltTiff({{256, 3, {64}}, {257, 3, {kRows}}, {258, 3, {8}}, {259, 3, {COMPRESSION_ADOBE_DEFLATE}},
                                      {262, 3, {1}}, {273, 4, std::vector<uint32_t>(kRows, 0)}, {277, 3, {1}}, {278, 3, {1}},
                                      {279, 4, std::vector<uint32_t>(kRows, bytes)}},
                                     {});
        // Every strip's offset the data's, after the tables.
        const Field offsets = FieldOf(file, TIFFTAG_STRIPOFFSETS);
        for (uint32_t i = 0; i < kRows; ++i) SetLe(file, offsets.at + 4 * i, 4, static_cast<uint32_t>(file.size()));
        return file + data;
    };
    const std::string path = Written("shared-megabyte.tif", shared(1 << 20));
    const OpenPicture open(path);
    EXPECT_TRUE(ImageHeader::Read(open.File()).cut);
    const OpenPicture blank(Written("shared-kilobyte.tif", shared(1 << 10)));
    const PictureHeader header = ImageHeader::Read(blank.File());
    EXPECT_TRUE(header.Sized());
    EXPECT_FALSE(header.cut);
}

// libtiff reads a TIFF's bytes as the file holds them, the first
// directory's own too, where the values of its entries may lie: strip
// offsets over the twelve bytes of an entry libtiff is not shown
// (Software, whose count and values are the offsets of the strips after
// the first), and the depths of three samples over an entry of a tag of
// no known kind.
TEST_F(TiffReaderTest, ValuesWithinTheFirstDirectoryReadAsTheFileHoldsThem) {
    // 4 x 3 grey, a strip a row: the strips' offsets are the Software
    // entry's bytes, the first at its tag and type (305, 2).
    constexpr uint32_t kFirst = 305 + (2u << 16);
    const std::string rows[] = {"\x10\x20\x30\x40", "\x50\x60\x70\x80", "\x90\xA0\xB0\xC0"};
    const uint32_t software = 8 + 2 + 12 * 9;  // the last of ten entries
    std::string bytes = BuiltTiff({{256, 3, {4}}, {257, 3, {3}}, {258, 3, {8}}, {259, 3, {1}}, {262, 3, {1}},
                                   {273, 4, {}, 3, software}, {277, 3, {1}}, {278, 3, {1}}, {279, 4, {4, 4, 4}},
                                   {305, 2, {}, kFirst + 4, kFirst + 8}},
                                  {});
    ASSERT_EQ(Le(bytes, software, 4), kFirst);
    ASSERT_LT(bytes.size(), kFirst);
    bytes.resize(kFirst, '\0');
    bytes += rows[0] + rows[1] + rows[2];
    const std::vector<uint32_t> got = Read(Written("offsets-over-software.tif", bytes));
    ASSERT_EQ(got.size(), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        const unsigned g = static_cast<uint8_t>(rows[i / 4][i % 4]);
        EXPECT_EQ(got[i], Straight(g, g, g, 255)) << i;
    }

    // 2 x 1 RGB, its three depths of 8 over an entry of tag 8, type 8,
    // count 8, the first: libtiff reads them as the header's walk does.
    const uint32_t unknown = 8 + 2;
    const std::string rgb = BuiltTiff({{8, 8, {}, 8, 0}, {256, 3, {2}}, {257, 3, {1}}, {258, 3, {}, 3, unknown}, {259, 3, {1}},
                                       {262, 3, {2}}, {273, 4, {}}, {277, 3, {3}}, {279, 4, {6}}},
                                      {std::string("\x11\x22\x33\xAA\xBB\xCC", 6)});
    EXPECT_EQ(Read(Written("depths-over-an-entry.tif", rgb)), (std::vector<uint32_t>{0xFF112233u, 0xFFAABBCCu}));

    // A 1-bit palette whose colour map points past the file's end, where
    // libtiff finds the directory it is shown: it reads no colour map
    // there, and the file is no picture (not one of a kind not read).
    std::string palette = BuiltTiff({{256, 3, {8}}, {257, 3, {1}}, {258, 3, {1}}, {259, 3, {1}}, {262, 3, {3}},
                                     {273, 4, {}}, {277, 3, {1}}, {279, 4, {1}}, {320, 3, {}, 6, 0}},
                                    {std::string(1, '\x5A')});
    if (palette.size() % 2 != 0) palette += '\0';
    const Field map = FieldOf(palette, 320);
    SetLe(palette, map.entry + 8, 4, static_cast<uint32_t>(palette.size()));
    const std::string past = Written("colour-map-past-the-end.tif", palette);
    EXPECT_TRUE(PictureDecoder::IsPicture(past));
    EXPECT_EQ(Raised(past), "");
    EXPECT_TRUE(Read(past).empty());
}

// Only the first image is read: a later one, a second page or a
// sub-directory's reduced image, as a thumbnail kept with its
// Exif, whose strips its decoder cannot read whole, is no damage.
TEST_F(TiffReaderTest, OnlyTheFirstImageIsReadDamageInALaterOneIsNone) {
    for (const bool sub : {false, true}) {
        SCOPED_TRACE(sub ? "sub-directory" : "second page");
        const std::string path = Path(sub ? "sub.tif" : "pages.tif");
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        auto page = [&](uint32_t side, bool reduced) {
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 10);
            if (reduced) TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
            std::vector<uint8_t> row(side);
            for (uint32_t y = 0; y < side; ++y) {
                for (uint32_t x = 0; x < side; ++x) row[x] = static_cast<uint8_t>(Noise(x, y, 0));
                TIFFWriteScanline(tiff, row.data(), y, 0);
            }
        };
        page(kSide, false);
        const uint64_t placeholder = 0;
        if (sub) TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, &placeholder);
        ASSERT_TRUE(TIFFWriteDirectory(tiff));
        page(40, true);
        ASSERT_TRUE(TIFFWriteDirectory(tiff));
        ASSERT_TRUE(AddExifDirectory(tiff, false));
        TIFFClose(tiff);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(Read(path).empty());
        // The later image's strips cut to a tenth of their bytes.
        const Field later = sub ? FieldOf(bytes, TIFFTAG_SUBIFD) : Field{};
        size_t directory = sub ? Le(bytes, later.at, later.size) : 0;
        if (!sub) {
            const size_t first = Le(bytes, 4, 4);
            directory = Le(bytes, first + 2 + 12 * Le(bytes, first, 2), 4);
        }
        ASSERT_NE(directory, 0u);
        const Field counts = FieldOf(bytes, TIFFTAG_STRIPBYTECOUNTS, directory);
        for (size_t i = 0; i < 4; ++i)
            SetLe(bytes, counts.at + i * counts.size, counts.size, Le(bytes, counts.at + i * counts.size, counts.size) / 10);
        const std::string cut = Written(sub ? "sub-cut.tif" : "pages-cut.tif", bytes);
        ExpectPixels(Read(cut), [](uint32_t x, uint32_t y) { return Straight(Noise(x, y, 0), Noise(x, y, 0), Noise(x, y, 0), 255); });
    }
}

}  // namespace tiff_reader
}  // namespace quillfen::standin
