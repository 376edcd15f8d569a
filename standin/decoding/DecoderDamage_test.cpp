#include "standin/decoding/DecoderDamage.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on
#include <tiffio.h>

#include "standin/decoding/PictureDecoder.h"
#include "support/PictureFiles.h"
#include "support/StandardJpeg.h"

namespace quillfen::standin {
namespace {

// Samples with detail in every row and column, so that a row made up
// differs from the file's.
uint8_t DamageSample(int x, int y, int channel) {
    return static_cast<uint8_t>(x * 3 + y * 5 + channel * 70 + (x * y) % 37);
}

uint8_t DamageByte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

// Where the first scan's entropy-coded data starts: past the segments
// before it and its own header.
size_t FirstScanData(const std::string& jpeg) {
    size_t at = 2;
    while (at + 4 <= jpeg.size() && DamageByte(jpeg, at) == 0xFF) {
        const size_t length = DamageByte(jpeg, at + 2) << 8 | DamageByte(jpeg, at + 3);
        if (DamageByte(jpeg, at + 1) == 0xDA) return at + 2 + length;
        at += 2 + length;
    }
    ADD_FAILURE() << "no scan";
    return jpeg.size();
}

// The first marker at or after `from` in entropy-coded data: not a stuffed
// zero, and a restart marker only when asked for.
size_t NextMarker(const std::string& jpeg, size_t from, bool restarts) {
    for (size_t at = from; at + 1 < jpeg.size(); ++at) {
        if (DamageByte(jpeg, at) != 0xFF) continue;
        const uint8_t code = DamageByte(jpeg, at + 1);
        if (code == 0x00 || code == 0xFF) continue;
        if (code >= 0xD0 && code <= 0xD7 && !restarts) continue;
        return at;
    }
    return jpeg.size();
}

const std::string kEndMarker = "\xFF\xD9";

// Where each scan's entropy-coded data ends: at the marker after it.
std::vector<size_t> ScanEnds(const std::string& jpeg) {
    std::vector<size_t> ends;
    for (size_t end = NextMarker(jpeg, FirstScanData(jpeg), false); end + 2 <= jpeg.size();) {
        ends.push_back(end);
        // Tables, then the next scan's header.
        size_t at = end;
        while (at + 4 <= jpeg.size() && DamageByte(jpeg, at + 1) != 0xDA && DamageByte(jpeg, at + 1) != 0xD9)
            at += 2 + (DamageByte(jpeg, at + 2) << 8 | DamageByte(jpeg, at + 3));
        if (at + 4 > jpeg.size() || DamageByte(jpeg, at + 1) == 0xD9) break;
        end = NextMarker(jpeg, at + 2 + (DamageByte(jpeg, at + 2) << 8 | DamageByte(jpeg, at + 3)), false);
    }
    return ends;
}

class DecoderDamageTest : public testing::PictureFileTest {
protected:
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // FreeImage's own pixels of the file, as ReadPixels hands them back
    // (opaque pictures: premultiplying changes nothing); none when it
    // cannot load it.
    static std::vector<uint32_t> FreeImagePixels(const std::string& path, FREE_IMAGE_FORMAT format) {
        FIBITMAP* loaded = FreeImage_Load(format, path.c_str(), 0);
        if (loaded == nullptr) return {};
        FIBITMAP* bits = FreeImage_ConvertTo32Bits(loaded);
        FreeImage_Unload(loaded);
        const unsigned width = FreeImage_GetWidth(bits), height = FreeImage_GetHeight(bits);
        std::vector<uint32_t> pixels;
        for (unsigned y = 0; y < height; ++y) {
            const BYTE* row = FreeImage_GetScanLine(bits, static_cast<int>(height - 1 - y));
            for (unsigned x = 0; x < width; ++x) {
                const BYTE* p = row + 4 * x;
                pixels.push_back(static_cast<uint32_t>(p[FI_RGBA_ALPHA]) << 24 | p[FI_RGBA_RED] << 16 |
                                 p[FI_RGBA_GREEN] << 8 | p[FI_RGBA_BLUE]);
            }
        }
        FreeImage_Unload(bits);
        return pixels;
    }
    // Read as an insert reads it, in the decoding child and in the process:
    // taken with its decoder's own pixels (of a JPEG, libjpeg's standard
    // decode), or refused.
    static void ExpectTaken(const std::string& path, FREE_IMAGE_FORMAT format) {
        const std::vector<uint32_t> want = format == FIF_JPEG ? testing::StandardJpegPixels(path) : FreeImagePixels(path, format);
        ASSERT_FALSE(want.empty());
        for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess}) {
            const auto image = PictureDecoder::ReadPixels(path, decoding);
            ASSERT_TRUE(image) << (decoding == PictureDecoder::Decoding::kApart ? "apart" : "in process");
            EXPECT_TRUE(std::equal(want.begin(), want.end(), image->argb.begin(), image->argb.end()));
        }
    }
    // Damage the header cannot tell, that FreeImage's reader alone would
    // take with rows made up, is refused.
    static void ExpectRefused(const std::string& path, FREE_IMAGE_FORMAT format) {
        EXPECT_TRUE(PictureDecoder::IsPicture(path));
        EXPECT_FALSE(FreeImagePixels(path, format).empty());
        EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr);
        EXPECT_EQ(PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess), nullptr);
    }

};

// --- TIFF ---

// libtiff's own standard decode of a TIFF, its RGBA interface's (from the
// top), as ARGB; it ends at the first strip or tile it cannot read, or,
// not `stopping`, goes on past it with its rows made up. None when it fails.
std::vector<uint32_t> LibtiffPixels(const std::string& path, bool stopping = true) {
    // Not mapped: read into its own buffers, which its decoders may load
    // from at any alignment.
    TIFF* tiff = TIFFOpen(path.c_str(), "rm");
    if (tiff == nullptr) return {};
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint32_t> raster(size_t{width} * height);
    const bool read = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, stopping ? 1 : 0) != 0;
    TIFFClose(tiff);
    if (!read) return {};
    for (uint32_t& p : raster) p = TIFFGetA(p) << 24 | TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p);
    return raster;
}

// Read as an insert reads it, in the decoding child and in the process:
// taken with libtiff's own pixels of it.
void ExpectTiffTaken(const std::string& path) {
    const std::vector<uint32_t> want = LibtiffPixels(path);
    ASSERT_FALSE(want.empty());
    for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess}) {
        const auto image = PictureDecoder::ReadPixels(path, decoding);
        ASSERT_TRUE(image) << (decoding == PictureDecoder::Decoding::kApart ? "apart" : "in process");
        EXPECT_TRUE(std::equal(want.begin(), want.end(), image->argb.begin(), image->argb.end()));
    }
}

// Damage the header cannot tell, that libtiff going on past it would take
// with rows made up, is refused.
void ExpectTiffRefused(const std::string& path) {
    EXPECT_TRUE(PictureDecoder::IsPicture(path));
    EXPECT_FALSE(LibtiffPixels(path, false).empty());
    EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr);
    EXPECT_EQ(PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess), nullptr);
}

struct TiffKind {
    uint16_t compression = COMPRESSION_LZW;
    uint32_t rowsPerStrip = 10;
    uint32_t tileSide = 0;  // tiled when set
    uint32_t rows = 100;
    bool unknownTag = false;
};

// A 100-pixel-wide RGB TIFF as libtiff writes it, little-endian.
std::string DamageTiff(const std::string& path, const TiffKind& kind) {
    constexpr uint32_t kWidth = 100;
    TIFF* tiff = TIFFOpen(path.c_str(), "wl");
    EXPECT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kind.rows);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.compression);
    const bool jpeg = kind.compression == COMPRESSION_JPEG;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    if (jpeg) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (kind.unknownTag) {
        static const TIFFFieldInfo unknown[] = {{40000, 1, 1, TIFF_LONG, FIELD_CUSTOM, 1, 0, const_cast<char*>("Unknown")}};
        TIFFMergeFieldInfo(tiff, unknown, 1);
        TIFFSetField(tiff, 40000, 7u);
    }
    auto sample = [](uint32_t x, uint32_t y, int c) { return DamageSample(static_cast<int>(x), static_cast<int>(y), c); };
    if (kind.tileSide != 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kind.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kind.tileSide);
        std::vector<uint8_t> tile(static_cast<size_t>(kind.tileSide) * kind.tileSide * 3);
        for (uint32_t ty = 0; ty < kind.rows; ty += kind.tileSide)
            for (uint32_t tx = 0; tx < kWidth; tx += kind.tileSide) {
                for (uint32_t y = 0; y < kind.tileSide; ++y)
                    for (uint32_t x = 0; x < kind.tileSide; ++x)
                        for (int c = 0; c < 3; ++c) tile[(y * kind.tileSide + x) * 3 + static_cast<uint32_t>(c)] = sample(tx + x, ty + y, c);
                TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kind.rowsPerStrip);
        std::vector<uint8_t> row(kWidth * 3);
        for (uint32_t y = 0; y < kind.rows; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) row[x * 3 + static_cast<uint32_t>(c)] = sample(x, y, c);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t DamageLe(const std::string& bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;) value = value << 8 | DamageByte(bytes, at + i);
    return value;
}
void SetDamageLe(std::string& bytes, size_t at, size_t size, uint32_t value) {
    for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A field of the first directory: where its values lie and their size.
struct DamageField {
    size_t at = 0, size = 0;
};
DamageField FindField(const std::string& tiff, uint16_t tag) {
    const size_t directory = DamageLe(tiff, 4, 4);
    const uint32_t entries = DamageLe(tiff, directory, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (DamageLe(tiff, entry, 2) != tag) continue;
        const size_t size = DamageLe(tiff, entry + 2, 2) == 3 ? 2 : 4;
        const uint32_t count = DamageLe(tiff, entry + 4, 4);
        return {count * size <= 4 ? entry + 8 : DamageLe(tiff, entry + 8, 4), size};
    }
    ADD_FAILURE() << "no tag " << tag;
    return {};
}

// The offset and byte count of strip or tile `unit`.
struct DamageUnit {
    uint32_t offset, count;
};
DamageUnit UnitOf(const std::string& tiff, size_t unit, bool tiled) {
    const DamageField offsets = FindField(tiff, tiled ? 324 : 273), counts = FindField(tiff, tiled ? 325 : 279);
    return {DamageLe(tiff, offsets.at + unit * offsets.size, offsets.size), DamageLe(tiff, counts.at + unit * counts.size, counts.size)};
}

// A TIFF strip or tile its decoder cannot read whole, its rows made up
// (copied from before, or grey) by a reader that goes on, is refused: its
// byte count cut to a tenth with its data still in the file, or 64 of its
// bytes zeroed where the decoder reports them (LZW, deflate, PackBits,
// JPEG).
TEST_F(DecoderDamageTest, ATiffStripOrTileItsDecoderCannotReadWholeIsRefused) {
    struct Case {
        const char* file;
        TiffKind kind;
        bool zero;  // zeroed, or cut
        uint32_t zeroAt = 0;  // where in the unit, in quarters of it
    };
    const Case cases[] = {
        {"lzw-cut.tif", {.compression = COMPRESSION_LZW}, false},
        {"deflate-cut.tif", {.compression = COMPRESSION_ADOBE_DEFLATE}, false},
        {"packbits-cut.tif", {.compression = COMPRESSION_PACKBITS}, false},
        {"jpeg-cut.tif", {.compression = COMPRESSION_JPEG, .rowsPerStrip = 16}, false},
        {"packbits-tile-zeroed.tif", {.compression = COMPRESSION_PACKBITS, .tileSide = 32}, true, 0},
        {"lzw-zeroed.tif", {.compression = COMPRESSION_LZW}, true, 1},
        {"deflate-zeroed.tif", {.compression = COMPRESSION_ADOBE_DEFLATE}, true, 0},
        {"packbits-zeroed.tif", {.compression = COMPRESSION_PACKBITS}, true, 0},
    };
    constexpr size_t kUnit = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string wholePath = (dir_ / (std::string("whole-") + c.file)).string();
        std::string bytes = DamageTiff(wholePath, c.kind);
        ExpectTiffTaken(wholePath);
        const bool tiled = c.kind.tileSide != 0;
        const DamageUnit unit = UnitOf(bytes, kUnit, tiled);
        ASSERT_GT(unit.count, 100u);
        if (c.zero) {
            const size_t at = unit.offset + unit.count * c.zeroAt / 4;
            bytes.replace(at, 64, std::string(64, '\0'));
        } else {
            const DamageField counts = FindField(bytes, tiled ? 325 : 279);
            SetDamageLe(bytes, counts.at + kUnit * counts.size, counts.size, unit.count / 10);
        }
        ExpectTiffRefused(Written(c.file, bytes));
    }
}

// libjpeg warns of a strip's or tile's first trouble only, and libtiff's
// JPEG codec passes on nothing more: a harmless warning first (two stray
// bytes before the unit's scan) hides its data ending early, its rows made
// up grey. Such a unit is refused; with its data whole it is taken. Every
// warning is heard as the unit is decoded, once.
TEST_F(DecoderDamageTest, AJpegTiffStripCutAfterAHarmlessWarningIsRefused) {
    constexpr size_t kUnit = 3;
    for (const uint32_t tileSide : {0u, 32u}) {
        const bool tiled = tileSide != 0;
        SCOPED_TRACE(tiled ? "tiles" : "strips");
        const std::string whole = DamageTiff((dir_ / "jpeg.tif").string(),
                                             {.compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .tileSide = tileSide});
        // The unit again at the file's end, the stray bytes before its
        // scan, whole or cut to a third.
        const auto strayed = [&](bool cut) {
            std::string bytes = whole;
            const DamageUnit unit = UnitOf(bytes, kUnit, tiled);
            std::string data = bytes.substr(unit.offset, unit.count);
            const size_t sos = data.find("\xFF\xDA");
            EXPECT_NE(sos, std::string::npos);
            data.insert(sos, "\x12\x34");
            if (cut) data.resize(data.size() / 3);
            const DamageField offsets = FindField(bytes, tiled ? 324 : 273), counts = FindField(bytes, tiled ? 325 : 279);
            SetDamageLe(bytes, offsets.at + kUnit * offsets.size, offsets.size, static_cast<uint32_t>(bytes.size()));
            SetDamageLe(bytes, counts.at + kUnit * counts.size, counts.size, static_cast<uint32_t>(data.size()));
            return bytes + data;
        };
        ExpectTiffTaken(Written("stray.tif", strayed(false)));
        ExpectTiffRefused(Written("stray-then-cut.tif", strayed(true)));
    }
}

// A JPEG-compressed TIFF of 96 x 64 pixels whose strips (16 rows) or tiles
// (32 x 32) libjpeg writes with a script of scans of their own, each a
// datastream, their tables kept apart in JPEGTables or in each: colour of
// luma and chroma sampled 2 x 2 (YCbCr), or 8-bit grey and alpha. Unit
// `cut` ends, with its end marker, after its first `scans` scans.
enum class JpegTables {
    kApart,           // in JPEGTables, left out of each unit
    kInside,          // in each unit, no JPEGTables
    kApartUnended,    // in JPEGTables, without its end marker
    kInsideStartOnly  // in each unit, JPEGTables holding a start marker alone
};
struct JpegUnitsTiff {
    bool greyAlpha = false;
    bool tiled = false;
    JpegTables tables = JpegTables::kApart;
    size_t cut = SIZE_MAX;
    size_t scans = 0;
};

std::string JpegUnitsTiffBytes(const std::string& path, const JpegUnitsTiff& kind) {
    constexpr uint32_t kWidth = 96, kHeight = 64, kStripRows = 16, kTile = 32;
    const uint32_t unitWidth = kind.tiled ? kTile : kWidth, unitRows = kind.tiled ? kTile : kStripRows;
    const int components = kind.greyAlpha ? 2 : 3;
    static const jpeg_scan_info kApart[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    info.image_width = unitWidth;
    info.image_height = unitRows;
    info.input_components = components;
    info.in_color_space = kind.greyAlpha ? JCS_UNKNOWN : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.write_JFIF_header = FALSE;
    info.scan_info = kApart;
    info.num_scans = components;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::string tables;
    const bool apart = kind.tables == JpegTables::kApart || kind.tables == JpegTables::kApartUnended;
    if (apart) {
        jpeg_mem_dest(&info, &out, &size);
        jpeg_write_tables(&info);  // and then leaves them out of each unit
        tables.assign(reinterpret_cast<const char*>(out), size);
        std::free(out);
        out = nullptr;
        if (kind.tables == JpegTables::kApartUnended) tables.resize(tables.size() - kEndMarker.size());
    } else if (kind.tables == JpegTables::kInsideStartOnly) {
        tables = "\xFF\xD8";
    }
    TIFF* tiff = TIFFOpen(path.c_str(), "wl");
    EXPECT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, components);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.greyAlpha ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_YCBCR);
    if (kind.greyAlpha) {
        const uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, alpha);
    } else {
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    }
    if (kind.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kStripRows);
    }
    if (!tables.empty()) TIFFSetField(tiff, TIFFTAG_JPEGTABLES, static_cast<uint32_t>(tables.size()), tables.data());
    std::vector<JSAMPLE> row(static_cast<size_t>(unitWidth) * static_cast<size_t>(components));
    size_t unit = 0;
    for (uint32_t y0 = 0; y0 < kHeight; y0 += unitRows)
        for (uint32_t x0 = 0; x0 < kWidth; x0 += unitWidth, ++unit) {
            jpeg_mem_dest(&info, &out, &size);
            jpeg_start_compress(&info, apart ? FALSE : TRUE);
            while (info.next_scanline < info.image_height) {
                const uint32_t y = y0 + info.next_scanline;
                for (uint32_t x = 0; x < unitWidth; ++x)
                    for (int c = 0; c < components; ++c)
                        row[x * static_cast<size_t>(components) + static_cast<size_t>(c)] =
                            DamageSample(static_cast<int>(x0 + x), static_cast<int>(y), c);
                JSAMPROW rows[] = {row.data()};
                jpeg_write_scanlines(&info, rows, 1);
            }
            jpeg_finish_compress(&info);
            std::string data(reinterpret_cast<const char*>(out), size);
            std::free(out);
            out = nullptr;
            if (unit == kind.cut) data = data.substr(0, ScanEnds(data).at(kind.scans - 1)) + kEndMarker;
            if (kind.tiled) TIFFWriteRawTile(tiff, static_cast<uint32_t>(unit), data.data(), static_cast<tmsize_t>(data.size()));
            else TIFFWriteRawStrip(tiff, static_cast<uint32_t>(unit), data.data(), static_cast<tmsize_t>(data.size()));
        }
    jpeg_destroy_compress(&info);
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A JPEG strip or tile whose components libjpeg codes in scans of their
// own, cut after one of them and closed with its end marker, is refused as
// such a JPEG file is: neither libjpeg nor libtiff reports anything, and
// the components left without a scan come out grey (of grey and alpha,
// the alpha half). Whole, such files are taken.
TEST_F(DecoderDamageTest, AJpegTiffStripOrTileEndingBeforeEveryComponentHadAScanIsRefused) {
    const struct {
        const char* file;
        JpegUnitsTiff kind;
    } kinds[] = {
        {"colour.tif", {}},
        {"colour-tables-inside.tif", {.tables = JpegTables::kInside}},
        {"colour-tiled.tif", {.tiled = true}},
        {"grey-alpha.tif", {.greyAlpha = true}},
        {"grey-alpha-tiled.tif", {.greyAlpha = true, .tiled = true}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.file);
        const std::string whole = (dir_ / k.file).string();
        JpegUnitsTiffBytes(whole, k.kind);
        if (k.kind.greyAlpha) {
            // Taken, each grey and alpha within the coding's loss.
            const auto image = PictureDecoder::ReadPixels(whole);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->argb.size(), 96u * 64u);
            for (int i = 0; i < 96 * 64; i += 97) {
                const int alpha = static_cast<int>(image->argb[static_cast<size_t>(i)] >> 24);
                EXPECT_LE(std::abs(alpha - DamageSample(i % 96, i / 96, 1)), 24) << i;
            }
        } else {
            ExpectTiffTaken(whole);
        }
        for (const size_t scans : {size_t{1}, size_t{2}}) {
            if (k.kind.greyAlpha && scans == 2) continue;  // two components: whole
            JpegUnitsTiff cut = k.kind;
            cut.cut = 3;
            cut.scans = scans;
            const std::string path = (dir_ / (std::to_string(scans) + "-scan-" + k.file)).string();
            JpegUnitsTiffBytes(path, cut);
            SCOPED_TRACE(std::to_string(scans) + " scan(s)");
            ExpectTiffRefused(path);
        }
    }
}

// What libtiff or libjpeg warns of without losing a pixel is no damage: a
// tag it does not know; a JPEG last strip coded at the full strip's height,
// of which the picture's rows left are read; JPEGTables whose datastream
// ends without its end marker, or holds only its start marker, the units
// holding their own tables (libjpeg warns of their end, which libtiff's
// codec takes for one of its data): such files are taken with the pixels
// of the same one with its tables whole.
TEST_F(DecoderDamageTest, TiffWarningsThatLoseNoPixelsAreNoDamage) {
    const std::string unknown = (dir_ / "unknown-tag.tif").string();
    DamageTiff(unknown, {.unknownTag = true});
    ExpectTiffTaken(unknown);

    std::string tall = DamageTiff((dir_ / "tall.tif").string(), {.compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .rows = 112});
    const DamageField length = FindField(tall, 257);
    SetDamageLe(tall, length.at, length.size, 100);
    ExpectTiffTaken(Written("tall-last-strip.tif", tall));

    for (const bool greyAlpha : {false, true})
        for (const bool tiled : {false, true}) {
            const std::string name = std::string(greyAlpha ? "grey-alpha" : "colour") + (tiled ? "-tiles" : "");
            SCOPED_TRACE(name);
            const std::string whole = Path(name + ".tif");
            JpegUnitsTiffBytes(whole, {.greyAlpha = greyAlpha, .tiled = tiled});
            const auto want = PictureDecoder::ReadPixels(whole);
            ASSERT_TRUE(want);
            if (!greyAlpha) ExpectTiffTaken(whole);
            for (const JpegTables tables : {JpegTables::kApartUnended, JpegTables::kInsideStartOnly}) {
                const std::string path = Path(name + (tables == JpegTables::kApartUnended ? "-unended.tif" : "-start-only.tif"));
                JpegUnitsTiffBytes(path, {.greyAlpha = greyAlpha, .tiled = tiled, .tables = tables});
                SCOPED_TRACE(path);
                for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess}) {
                    const auto image = PictureDecoder::ReadPixels(path, decoding);
                    ASSERT_TRUE(image);
                    EXPECT_EQ(image->argb, want->argb);
                }
            }
        }
}

}  // namespace
}  // namespace quillfen::standin
