#include "standin/decoding/ImageHeader.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "standin/decoding/TiffReader.h"
#include "support/PictureFiles.h"

namespace quillfen::standin::header_test {

std::string Le(uint64_t v, int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
    return b;
}
std::string Be(uint64_t v, int n) {
    std::string b;
    for (int i = n - 1; i >= 0; --i) b += static_cast<char>(v >> (8 * i));
    return b;
}

// --- files of each kind, written out by field ---

std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return Be(data.size(), 4) + body +
           Be(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())), 4);
}
const std::string kPngSignature("\x89PNG\r\n\x1A\n", 8);
std::string PngHead(uint32_t width, uint32_t height) {
    return kPngSignature + PngChunk("IHDR", Be(width, 4) + Be(height, 4) + std::string("\x08\x02\0\0\0", 5));
}
// Grey rows of RGB pixels, each after its filter byte, deflated.
std::string PngData(uint32_t width, uint32_t height) {
    std::string rows;
    for (uint32_t y = 0; y < height; ++y) rows += std::string(1, '\0') + std::string(3 * width, '\x40');
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf length = static_cast<uLongf>(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    packed.resize(length);
    return packed;
}
const std::string kPngEnd = PngChunk("IEND", "");
std::string Png(uint32_t width, uint32_t height, const std::string& between = "") {
    return PngHead(width, height) + between + PngChunk("IDAT", PngData(width, height)) + kPngEnd;
}

// A 1 x 1 GIF of two colours; the blocks go before its image.
std::string Gif(const std::string& blocks = "") {
    return std::string("GIF89a\x01\0\x01\0\x80\0\0", 13) + std::string(6, '\0') + blocks +
           std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B", 16);
}

std::string JpegFrame(uint32_t width, uint32_t height) {
    return Be(0xFFC0, 2) + Be(11, 2) + "\x08" + Be(height, 2) + Be(width, 2) + std::string("\x01\x01\x11\0", 4);
}

// A picture of `width` x `height` as FreeImage writes it.
std::string Encoded(const std::filesystem::path& dir, FREE_IMAGE_FORMAT format, int flags, int width, int height,
                    int bits = 24) {
    FIBITMAP* bmp = FreeImage_Allocate(width, height, bits);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bmp, y);
        for (unsigned x = 0; x < FreeImage_GetLine(bmp); ++x) row[x] = static_cast<BYTE>(x * 3 + y * 5);
    }
    const std::filesystem::path path = dir / "encoded";
    const bool saved = FreeImage_Save(format, bmp, path.c_str(), flags);
    FreeImage_Unload(bmp);
    EXPECT_TRUE(saved);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A little-endian TIFF: the header, the directory, the values too long for
// it, then the strips or tiles (or the data first, tables last).
struct TiffField {
    uint16_t tag, type;  // 3 SHORT, 4 LONG
    std::vector<uint32_t> values;
    uint32_t count = 0, at = 0;  // values elsewhere in the file: how many, where
};
struct TiffSpec {
    uint32_t width = 64, height = 48;
    uint16_t bits = 8, samples = 1, compression = 1, photometric = 1, planar = 1;
    bool photometricWritten = true;
    std::vector<uint32_t> extra;  // ExtraSamples, when written
    uint32_t rowsPerStrip = 0;  // 0: none written
    uint32_t tileWidth = 0, tileLength = 0;  // tiled when set
    std::vector<std::string> units;  // each strip's or tile's bytes
    std::vector<uint32_t> counts;  // the byte counts written; the units' lengths when empty
    std::vector<TiffField> first;  // fields written ahead of the others
    bool tablesLast = false;
};
std::string Tiff(const TiffSpec& t) {
    std::string data;
    std::vector<uint32_t> offsets, counts = t.counts;
    for (const std::string& u : t.units) {
        offsets.push_back(static_cast<uint32_t>(data.size()));
        data += u;
        if (t.counts.empty()) counts.push_back(static_cast<uint32_t>(u.size()));
    }
    std::vector<TiffField> fields = t.first;
    const bool tiled = t.tileWidth != 0;
    std::vector<TiffField> rest = {{256, 4, {t.width}}, {257, 4, {t.height}},
                                   {258, 3, std::vector<uint32_t>(t.samples, t.bits)}, {259, 3, {t.compression}},
                                   {277, 3, {t.samples}}, {284, 3, {t.planar}}};
    if (t.photometricWritten) rest.push_back({262, 3, {t.photometric}});
    if (!t.extra.empty()) rest.push_back({338, 3, t.extra});
    if (t.rowsPerStrip != 0) rest.push_back({278, 4, {t.rowsPerStrip}});
    if (tiled) rest.insert(rest.end(), {{322, 4, {t.tileWidth}}, {323, 4, {t.tileLength}}});
    rest.push_back({static_cast<uint16_t>(tiled ? 324 : 273), 4, offsets});
    rest.push_back({static_cast<uint16_t>(tiled ? 325 : 279), 4, counts});
    std::stable_sort(rest.begin(), rest.end(), [](const TiffField& a, const TiffField& b) { return a.tag < b.tag; });
    fields.insert(fields.end(), rest.begin(), rest.end());

    auto size = [](const TiffField& f) { return f.values.size() * (f.type == 3 ? 2 : 4); };
    const uint32_t directoryEnd = static_cast<uint32_t>(8 + 2 + 12 * fields.size() + 4);
    uint32_t tables = 0;
    for (const TiffField& f : fields)
        if (size(f) > 4) tables += static_cast<uint32_t>(size(f));
    const uint32_t dataAt = t.tablesLast ? directoryEnd : directoryEnd + tables;
    uint32_t tableAt = t.tablesLast ? directoryEnd + static_cast<uint32_t>(data.size()) : directoryEnd;
    std::string directory = Le(fields.size(), 2), out;
    for (TiffField f : fields) {
        if (f.tag == 273 || f.tag == 324)
            for (uint32_t& v : f.values) v += dataAt;
        std::string values;
        for (uint32_t v : f.values) values += Le(v, f.type == 3 ? 2 : 4);
        if (f.count != 0) {
            directory += Le(f.tag, 2) + Le(f.type, 2) + Le(f.count, 4) + Le(f.at, 4);
            continue;
        }
        directory += Le(f.tag, 2) + Le(f.type, 2) + Le(f.values.size(), 4);
        if (values.size() <= 4) {
            directory += values + std::string(4 - values.size(), '\0');
        } else {
            directory += Le(tableAt, 4);
            tableAt += static_cast<uint32_t>(values.size());
            out += values;
        }
    }
    const std::string head = std::string("II*\0", 4) + Le(8, 4) + directory + Le(0, 4);
    return t.tablesLast ? head + data + out : head + out + data;
}

// Strips of `rows` rows of `rowBytes` bytes each, the last one shorter.
std::vector<std::string> StripsOf(uint32_t height, uint32_t rows, size_t rowBytes, char fill = '\x5A') {
    std::vector<std::string> strips;
    for (uint32_t y = 0; y < height; y += rows) strips.emplace_back(std::min(rows, height - y) * rowBytes, fill);
    return strips;
}

// A WebP's chunk, padded to an even length.
std::string RiffChunk(const std::string& type, const std::string& data) {
    return type + Le(data.size(), 4) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WEBP" + chunks; }
// The extended format's header: its flags, then the canvas.
std::string Vp8x(uint8_t flags, uint32_t width, uint32_t height) {
    return RiffChunk("VP8X", std::string(1, static_cast<char>(flags)) + std::string(3, '\0') + Le(width - 1, 3) +
                                 Le(height - 1, 3));
}
std::string Anmf(uint32_t left, uint32_t top, uint32_t width, uint32_t height, const std::string& frame) {
    // The place, the size, then a duration and no flags.
    return RiffChunk("ANMF", Le(left / 2, 3) + Le(top / 2, 3) + Le(width - 1, 3) + Le(height - 1, 3) + Le(100, 3) +
                                 std::string(1, '\0') + frame);
}
// The chunks after the RIFF header of a still WebP.
std::string StillChunks(const std::string& webp) { return webp.substr(12); }

// A file, and what its header tells: its width (0: no size) and whether
// its data is cut short.
struct HeaderCase {
    const char* file;
    std::string bytes;
    long long width;
    bool cut;
};

class ImageHeaderTest : public testing::PictureFileTest {
protected:

    // The bytes, then zeros up to `length` as a hole, which costs no disk.
    std::string Write(const std::string& name, const std::string& bytes, uint64_t length = 0) {
        const std::string path = Written(name, bytes);
        if (length > bytes.size()) {
            EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
        }
        return path;
    }
    // The pieces at their offsets in a file of `length` bytes, holes between.
    std::string Scatter(const std::string& name, const std::vector<std::pair<uint64_t, std::string>>& pieces, uint64_t length) {
        const std::string path = Write(name, "", length);
        const int fd = ::open(path.c_str(), O_WRONLY);
        for (const auto& [at, bytes] : pieces)
            EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        return path;
    }
    // The header, and what reading it took from the file.
    PictureHeader Read(const std::string& path, unsigned long long* read = nullptr) {
        const unsigned long long before = testing::BytesRead();
        const PictureHeader header = ImageHeader::Read(path);
        if (read != nullptr) *read = testing::BytesRead() - before;
        return header;
    }
    // The decoder's own size for the file: 0 x 0 when it takes none.
    static std::pair<unsigned, unsigned> Decoded(const std::string& path, FREE_IMAGE_FORMAT format) {
        FIBITMAP* bmp = FreeImage_Load(format, path.c_str(), 0);
        if (bmp == nullptr) return {0, 0};
        const std::pair<unsigned, unsigned> size{FreeImage_GetWidth(bmp), FreeImage_GetHeight(bmp)};
        FreeImage_Unload(bmp);
        return size;
    }
};

// Runs of tiny steps (fill bytes, empty segments and chunks, one-byte
// blocks) are walked through a buffer: reading such a header takes about
// the file's length from it, where a read per step took thousands of times
// that. What each file is stays as before.
TEST_F(ImageHeaderTest, RunsOfTinyStepsAreReadOnce) {
    constexpr size_t kRun = 1 << 20;
    std::string fill = "\xFF\xD8" + std::string(kRun, '\xFF');
    std::string segments = "\xFF\xD8";
    for (size_t i = 0; i < kRun / 4; ++i) segments += std::string("\xFF\xFE\x00\x02", 4);
    std::string blocks = "\x21\xFE";
    for (size_t i = 0; i < 100000; ++i) blocks += std::string("\x01\x20", 2);
    std::string chunks;
    for (size_t i = 0; i < kRun / 12; ++i) chunks += PngChunk("quIt", "");
    std::string emptyData;
    for (size_t i = 0; i < kRun / 12; ++i) emptyData += PngChunk("IDAT", "");
    const HeaderCase cases[] = {
        {"fill.jpg", fill, 0, false},
        {"segments.jpg", segments + JpegFrame(40, 30) + std::string(100, '\0'), 40, false},
        {"blocks.gif", Gif(blocks + std::string(1, '\0')), 1, false},
        {"chunks.png", Png(3, 2, chunks), 3, false},
        {"nodata.png", PngHead(8192, 8192) + emptyData + PngChunk("IDAT", PngData(1, 1)) + kPngEnd, 8192, true},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.file);
        unsigned long long read = 0;
        const PictureHeader header = Read(Write(c.file, c.bytes), &read);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.cut, c.cut);
        EXPECT_LE(read, c.bytes.size() + (64 << 10));
    }
}

// The walk ends at the first thing the format forbids: no chunk of a PNG
// after it, and no image data of it, is counted.
TEST_F(ImageHeaderTest, TheWalkEndsWhereTheFormatForbidsWhatFollows) {
    const std::string data = PngChunk("IDAT", PngData(64, 64));
    // 1000 x 1000 of 24 bits need 2906 bytes of data at the least.
    const std::string half = PngChunk("IDAT", std::string(2000, '\x55'));
    const std::string frame = JpegFrame(8, 8) + std::string(64, '\0');
    const HeaderCase cases[] = {
        // A chunk of no letters (zeros where the file was cut and padded),
        // one of a digit, one longer than the format allows.
        {"zeros.png", PngHead(64, 64) + std::string(12, '\0') + data + kPngEnd, 64, true},
        {"digit.png", PngHead(64, 64) + PngChunk("te4t", "x") + data + kPngEnd, 64, true},
        {"long.png", PngHead(64, 64) + Be(0x80000000u, 4) + "teXt" + data + kPngEnd, 64, true},
        // The image data's chunks run together; a second run is not the
        // image's.
        {"apart.png", PngHead(1000, 1000) + half + PngChunk("teXt", "a") + half + kPngEnd, 1000, true},
        // What a chunk holds is what the file holds of it, not its length.
        {"short.png", PngHead(8192, 8192) + Be(0x7FFFFFFF, 4) + "IDAT" + std::string(100, '\x55'), 8192, true},
        {"whole.png", Png(64, 64), 64, false},
        // A reserved marker before the frame; fill, then a frame.
        {"reserved.jpg", "\xFF\xD8" + std::string("\xFF\x02\x00\x04\0\0", 6) + frame, 0, false},
        {"filled.jpg", "\xFF\xD8" + std::string(9, '\xFF') + std::string("\xE0\x00\x04\0\0", 5) + frame, 8, false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.file);
        const PictureHeader header = Read(Write(c.file, c.bytes));
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.cut, c.cut);
    }
}

// Bytes between a JPEG's segments that are no marker (stray bytes, a
// stuffed zero) are skipped as the decoder skips them, warning and losing
// nothing: the frame after them is read. The skipping reads no more than a
// header may.
TEST_F(ImageHeaderTest, StrayBytesBetweenAJpegsSegmentsAreSkippedAsTheDecoderSkipsThem) {
    const std::string jpeg = Encoded(dir_, FIF_JPEG, 0, 64, 48);
    const size_t tables = jpeg.find("\xFF\xDB");
    ASSERT_NE(tables, std::string::npos);
    const std::string frame = JpegFrame(8, 8) + std::string(64, '\0');
    const HeaderCase cases[] = {
        {"stray-tables.jpg", jpeg.substr(0, tables) + "\x01\x02\x03" + jpeg.substr(tables), 64, false},
        {"stray-frame.jpg", "\xFF\xD8" + std::string("\xFF\xFE\x00\x02", 4) + "\x12" + frame, 8, false},
        {"zero.jpg", "\xFF\xD8" + std::string("\xFF\x00\x00\x04\0\0", 6) + frame, 8, false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Write(c.file, c.bytes);
        const PictureHeader header = Read(path);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.cut, c.cut);
    }
    EXPECT_EQ(Decoded(Write("stray-tables.jpg", cases[0].bytes), FIF_JPEG), std::make_pair(64u, 48u));

    // 80 MB of stray bytes before the frame: more than a header may read.
    unsigned long long read = 0;
    const PictureHeader far = Read(Scatter("far.jpg", {{0, "\xFF\xD8\xFF\xFE\x00\x02\x01"}, {80ull << 20, JpegFrame(8, 8)}}, (80ull << 20) + 200), &read);
    EXPECT_FALSE(far.Sized());
    EXPECT_LE(read, 65u << 20);
}

// Zeros after a PNG's header (a file cut and padded, or made to cost time):
// answered from the first chunk, whatever the length. A terabyte took a day.
TEST_F(ImageHeaderTest, ATerabyteOfZerosAfterTheHeaderIsAnsweredAtOnce) {
    unsigned long long read = 0;
    const PictureHeader header = Read(Write("zeros.png", PngHead(1, 1), 1ull << 40), &read);
    EXPECT_EQ(header.width, 1);
    EXPECT_TRUE(header.cut);
    EXPECT_LE(read, 128u << 10);
}

// Metadata before the image as large as writers make it (ICC profiles,
// EXIF and XMP in many segments, text chunks, comments) is walked, and the
// picture read at its size; a header that would read more than 64 MB, or a
// GIF's more than 131,072 blocks before its image, is refused.
TEST_F(ImageHeaderTest, LargeMetadataBeforeTheImageIsWalkedUpToABound) {
    const std::string jpeg = Encoded(dir_, FIF_JPEG, 0, 64, 48);
    std::string segments;
    for (int i = 0; i < 160; ++i) segments += "\xFF\xE2" + Be(65535, 2) + std::string(65533, static_cast<char>(i));
    std::string texts;
    for (int i = 0; i < 500; ++i) texts += PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(20000, 'a' + i % 26));
    const std::string gif = Encoded(dir_, FIF_GIF, 0, 64, 48, 8);
    std::string comment = "\x21\xFE";
    for (int i = 0; i < 24000; ++i) comment += "\xFF" + std::string(255, 'c');
    comment += '\0';
    const uint8_t flags = static_cast<uint8_t>(gif[10]);
    const size_t table = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
    struct Case {
        const char* file;
        std::string bytes;
        FREE_IMAGE_FORMAT format;
        long long width, height;
    };
    const Case cases[] = {
        {"metadata.jpg", jpeg.substr(0, 2) + segments + jpeg.substr(2), FIF_JPEG, 64, 48},
        {"metadata.png", Png(300, 200, texts), FIF_PNG, 300, 200},
        {"metadata.gif", gif.substr(0, table) + comment + gif.substr(table), FIF_GIF, 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_GT(c.bytes.size(), 5u << 20);
        const std::string path = Write(c.file, c.bytes);
        const PictureHeader header = Read(path);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_FALSE(header.cut);
        EXPECT_EQ(Decoded(path, c.format), std::make_pair(unsigned(c.width), unsigned(c.height)));
    }

    // 80 MB of segments or small chunks before the frame or the data: more
    // than a header may read. Chunks of a MB are skipped whole, a read each.
    std::string blocks;
    for (int i = 0; i < 140000; ++i) blocks += std::string("\x01\x20", 2);
    constexpr uint64_t kPast = 80ull << 20;
    auto walk = [](std::vector<std::pair<uint64_t, std::string>> pieces, uint64_t from, uint64_t step,
                   const std::string& each, const std::string& last) {
        uint64_t at = from;
        for (; at < kPast; at += step) pieces.emplace_back(at, each);
        pieces.emplace_back(at, last);
        return pieces;
    };
    struct Far {
        const char* file;
        std::vector<std::pair<uint64_t, std::string>> pieces;
        bool read;  // read at its size
        unsigned long long most;  // bytes the header may take
    };
    const std::string data = PngChunk("IDAT", PngData(1, 1)) + kPngEnd;
    const Far far[] = {
        {"past.jpg", walk({{0, "\xFF\xD8"}}, 2, 2 + 65535, "\xFF\xE1" + Be(65535, 2), JpegFrame(8, 8)), false, 65u << 20},
        {"past.png", walk({{0, PngHead(1, 1)}}, 33, 12 + 4096, Be(4096, 4) + "quIt", data), false, 65u << 20},
        {"skipped.png", walk({{0, PngHead(1, 1)}}, 33, 12 + (1 << 20), Be(1 << 20, 4) + "quIt", data), true, 6u << 20},
        // Past 131,072 blocks of comments, which the decoder reads one by one.
        {"blocks.gif", {{0, Gif("\x21\xFE" + blocks + std::string(1, '\0'))}}, false, 1u << 20},
    };
    for (const Far& c : far) {
        SCOPED_TRACE(c.file);
        unsigned long long read = 0;
        const PictureHeader header = Read(Scatter(c.file, c.pieces, c.pieces.back().first + 200), &read);
        EXPECT_EQ(header.Sized() && !header.cut, c.read);
        EXPECT_LE(read, c.most);
    }
}

// A GIF's blocks before its image are counted as the reference counts
// them: data blocks, not the empty one that closes each extension's, with
// an extension of none counted as one (the decoder spends as long on it).
// 131,072 are read, one more is refused.
TEST_F(ImageHeaderTest, AGifsBlocksBeforeItsImageAreCountedUpToTheBound) {
    constexpr int kMost = 131072;
    const auto comment = [](int blocks) {
        std::string c = "\x21\xFE";
        for (int i = 0; i < blocks; ++i) c += std::string("\x01\x20", 2);
        return c + std::string(1, '\0');
    };
    const auto empty = [](int extensions) {
        std::string e;
        for (int i = 0; i < extensions; ++i) e += std::string("\x21\xFE\0", 3);
        return e;
    };
    const struct {
        const char* file;
        std::string blocks;
        bool read;
    } cases[] = {
        {"most.gif", comment(kMost), true},
        {"one-more.gif", comment(kMost + 1), false},
        {"two-halves.gif", comment(kMost / 2) + comment(kMost / 2), true},
        {"most-empty.gif", empty(kMost), true},
        {"one-more-empty.gif", empty(kMost + 1), false},
        {"most-then-empty.gif", comment(kMost) + empty(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const PictureHeader header = Read(Write(c.file, Gif(c.blocks)));
        EXPECT_EQ(header.Sized() && !header.cut, c.read);
        if (c.read) {
            EXPECT_EQ(header.width, 1);
        }
    }
}

// Strips and tiles are measured against the file: uncompressed ones by the
// rows the decoder reads at each offset, compressed ones by the most their
// coding gives (LZW 2731 bytes a byte, deflate 1032, PackBits 64, fax a row
// a bit), and each inside the file. Fewer offsets than strips, or their
// table outside the file, leave strips to be made up: damaged.
TEST_F(ImageHeaderTest, StripsAndTilesAreMeasuredAgainstTheFile) {
    TiffSpec strips;
    strips.rowsPerStrip = 8;
    strips.units = StripsOf(48, 8, 64);
    const std::string whole = Tiff(strips);
    TiffSpec wrongCounts = strips;
    wrongCounts.counts.assign(6, 1);
    TiffSpec fewer = strips;
    fewer.units.resize(3);
    TiffSpec tablesLast = strips;
    tablesLast.tablesLast = true;
    // 8192 x 8192 grey, one strip where the file ends: 122 bytes.
    TiffSpec end;
    end.width = end.height = end.rowsPerStrip = 8192;
    end.units = {""};
    end.counts = {8192 * 8192};
    auto coded = [](uint16_t compression, size_t bytes, uint16_t bits = 8) {
        TiffSpec t;
        t.width = 8192;
        t.height = 8192;
        t.rowsPerStrip = 8192;
        t.bits = bits;
        t.compression = compression;
        t.photometric = bits == 1 ? 0 : 1;
        t.units = {std::string(bytes, '\x33')};
        return t;
    };
    TiffSpec fax = coded(4, 900, 1);
    fax.width = 64;
    fax.height = fax.rowsPerStrip = 8000;
    TiffSpec lone = coded(5, 100);
    lone.width = lone.height = lone.rowsPerStrip = 64;
    lone.counts = {0};
    TiffSpec outside = coded(7, 100);
    outside.counts = {1000};
    TiffSpec tiles;
    tiles.tileWidth = tiles.tileLength = 16;
    tiles.units.assign(12, std::string(256, '\x77'));
    TiffSpec planes;
    planes.samples = 3;
    planes.photometric = 2;
    planes.planar = 2;
    planes.rowsPerStrip = 16;
    for (int plane = 0; plane < 3; ++plane)
        for (const std::string& s : StripsOf(48, 16, 64, static_cast<char>(0x30 + plane))) planes.units.push_back(s);
    // Luma in 2 x 2 blocks with one pair of chroma samples: 6 bytes for 4
    // pixels, rows of 192 bytes for two rows of the picture.
    TiffSpec ycbcr;
    ycbcr.samples = 3;
    ycbcr.photometric = 6;
    ycbcr.rowsPerStrip = 8;
    ycbcr.units = StripsOf(48 / 2, 8 / 2, 192);
    // Three million strips of a byte, their tables (zeros) in a hole: more
    // than are measured.
    TiffSpec many;
    many.width = 1;
    many.height = 3000000;
    many.rowsPerStrip = 1;
    many.units = {"\x01"};
    many.first = {{273, 4, {}, 3000000, 4096}, {279, 4, {}, 3000000, 4096}};
    TiffSpec rows1000;
    rows1000.height = 1000;
    rows1000.rowsPerStrip = 1;
    rows1000.units = StripsOf(1000, 1, 64);

    struct Case {
        const char* file;
        std::string bytes;
        bool cut;
        bool decodes;  // a valid picture: the decoder reads it whole
        uint64_t length = 0;  // zeros after the bytes up to it, as a hole
    };
    const Case cases[] = {
        {"whole.tif", whole, false, true},
        {"quarter.tif", whole.substr(0, whole.size() / 4), true, false},
        {"lastrow.tif", whole.substr(0, whole.size() - 1), true, false},
        // The decoder reads an uncompressed strip's rows whatever its count.
        {"counts.tif", Tiff(wrongCounts), false, true},
        {"fewer.tif", Tiff(fewer), true, false},
        {"tables.tif", Tiff(tablesLast), false, true},
        {"notables.tif", Tiff(tablesLast).substr(0, Tiff(tablesLast).size() - 10), true, false},
        {"end.tif", Tiff(end), true, false},
        {"lzw.tif", Tiff(coded(5, 20000)), true, false},
        {"lzw-enough.tif", Tiff(coded(5, 30000)), false, false},
        {"deflate.tif", Tiff(coded(8, 60000)), true, false},
        {"adobe.tif", Tiff(coded(32946, 60000)), true, false},
        {"deflate-enough.tif", Tiff(coded(32946, 70000)), false, false},
        {"packbits.tif", Tiff(coded(32773, 1000000)), true, false},
        {"fax.tif", Tiff(fax), true, false},
        // A lone strip's count of 0 reaches the end of the file.
        {"lone.tif", Tiff(lone), false, false},
        {"outside.tif", Tiff(outside), true, false},
        {"jpeg.tif", Tiff(coded(7, 100)), false, false},
        {"tiles.tif", Tiff(tiles), false, true},
        {"tiles-cut.tif", Tiff(tiles).substr(0, Tiff(tiles).size() - 100), true, false},
        {"planes.tif", Tiff(planes), false, true},
        {"planes-cut.tif", Tiff(planes).substr(0, Tiff(planes).size() - 64), true, false},
        {"ycbcr.tif", Tiff(ycbcr), false, true},
        {"ycbcr-cut.tif", Tiff(ycbcr).substr(0, Tiff(ycbcr).size() - 192), true, false},
        {"many.tif", Tiff(many), true, false, 4096 + 12000000},
        {"rows.tif", Tiff(rows1000), false, true},
        {"rows-cut.tif", Tiff(rows1000).substr(0, Tiff(rows1000).size() - 1), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Write(c.file, c.bytes, c.length);
        const PictureHeader header = Read(path);
        ASSERT_TRUE(header.Sized());
        EXPECT_EQ(header.cut, c.cut);
        if (c.decodes) {
            EXPECT_EQ(Decoded(path, FIF_TIFF), std::make_pair(unsigned(header.width), unsigned(header.height)));
        }
    }
}

// A TIFF's Photometric is the one its samples are read by: the one given,
// or, without one, grey from black for one colour sample and RGB for
// three, ExtraSamples counting the others (more of them than samples are
// none, as the decoder drops them). Without one that can be taken, or with
// a value no decoder knows, the file is no picture.
TEST_F(ImageHeaderTest, ATiffsPhotometricIsTheOneItsSamplesAreReadBy) {
    constexpr int kLeftOut = -1, kNone = -1;
    struct Case {
        const char* file;
        int photometric;
        uint16_t samples;
        std::vector<uint32_t> extra;
        int want;
    };
    const Case cases[] = {
        {"grey.tif", 1, 1, {}, 1},
        {"white-alpha.tif", 0, 2, {2}, 0},
        {"linear-raw.tif", 34892, 2, {}, 34892},
        {"none.tif", kLeftOut, 1, {}, 1},
        {"none-alpha.tif", kLeftOut, 2, {2}, 1},
        {"none-extras.tif", kLeftOut, 4, {2, 0, 0}, 1},
        {"none-rgb.tif", kLeftOut, 3, {}, 2},
        {"none-rgba.tif", kLeftOut, 4, {1}, 2},
        {"none-two.tif", kLeftOut, 2, {}, kNone},
        {"none-four.tif", kLeftOut, 4, {}, kNone},
        {"none-extras-beyond.tif", kLeftOut, 2, {2, 0, 0}, kNone},
        {"none-all-extra.tif", kLeftOut, 2, {2, 0}, kNone},
        {"unknown.tif", 65535, 2, {2}, kNone},
        {"seven.tif", 7, 1, {}, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TiffSpec t;
        t.width = 4;
        t.height = 2;
        t.samples = c.samples;
        t.photometricWritten = c.photometric != kLeftOut;
        t.photometric = static_cast<uint16_t>(c.photometric);
        t.extra = c.extra;
        t.units = {std::string(8u * c.samples, '\x40')};
        const PictureHeader header = Read(Write(c.file, Tiff(t)));
        EXPECT_EQ(header.Sized(), c.want != kNone);
        if (c.want == kNone) continue;
        const TiffLayout* layout = header.LayoutAs<TiffLayout>();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->samples.photometric, static_cast<unsigned>(c.want));
        EXPECT_EQ(layout->samples.photometricTold, c.photometric != kLeftOut);
    }
}

// A directory that repeats a tag is read as the decoder reads it: the first
// one counts. 30000 x 30000 then 1 x 1 is a picture too large to insert.
TEST_F(ImageHeaderTest, ARepeatedTiffTagCountsAsTheDecoderCountsIt) {
    TiffSpec huge;
    huge.width = huge.height = huge.rowsPerStrip = 1;
    huge.units = {"\x80"};
    huge.first = {{256, 4, {30000}}, {257, 4, {30000}}};
    const PictureHeader header = Read(Write("repeated.tif", Tiff(huge)));
    EXPECT_EQ(header.width, 30000);
    EXPECT_EQ(header.height, 30000);

    TiffSpec small;
    small.width = 7;
    small.height = small.rowsPerStrip = 4;
    small.units = {std::string(28, '\x40')};
    small.first = {{256, 3, {5}}, {257, 3, {3}}};
    const std::string path = Write("small.tif", Tiff(small));
    const PictureHeader read = Read(path);
    EXPECT_EQ(std::make_pair(read.width, read.height), std::make_pair(5LL, 3LL));
    EXPECT_EQ(Decoded(path, FIF_TIFF), std::make_pair(5u, 3u));
}

// An animation's canvas is the picture's size; its first frame, which the
// decoder gives, is placed on it: inside it, of the size its bitstream
// declares, or the file is damaged. A still picture, or a frame as large as
// the canvas, has no frame apart. The first frame is found by the chunks'
// sizes alone, past a chunk that runs beyond the RIFF's end too (which
// makes the file damaged, not its header).
TEST_F(ImageHeaderTest, AnAnimatedWebpsFirstFrameIsPlacedOnItsCanvas) {
    const std::string lossless = StillChunks(Encoded(dir_, FIF_WEBP, WEBP_LOSSLESS, 50, 50));
    const std::string lossy = StillChunks(Encoded(dir_, FIF_WEBP, 0, 50, 50));
    ASSERT_EQ(lossless.substr(0, 4), "VP8L");
    ASSERT_EQ(lossy.substr(0, 4), "VP8 ");
    const std::string anim = RiffChunk("ANIM", std::string(6, '\0'));
    const std::string iccp = RiffChunk("ICCP", std::string(3 << 20, '\x11'));
    const std::string head = Vp8x(0x02, 100, 100) + anim;
    const std::string pastRiff = "RIFF" + Le(4 + head.size(), 4) + "WEBP" + head + RiffChunk("UNKN", "abcd") +
                                 Anmf(10, 20, 50, 50, lossless);
    struct Case {
        const char* file;
        std::string bytes;
        long long width, left, top, frameWidth;  // width 0: no size
    };
    const Case cases[] = {
        {"frame.webp", Riff(Vp8x(0x02, 100, 100) + anim + Anmf(10, 10, 50, 50, lossless)), 100, 10, 10, 50},
        {"profile.webp", Riff(Vp8x(0x22, 100, 100) + iccp + anim + Anmf(50, 0, 50, 50, lossless)), 100, 50, 0, 50},
        {"alpha.webp", Riff(Vp8x(0x12, 100, 60) + anim + Anmf(0, 10, 50, 50, RiffChunk("ALPH", std::string("\x00\x01\x02", 3)) + lossy)), 100, 0, 10, 50},
        {"whole.webp", Riff(Vp8x(0x02, 50, 50) + anim + Anmf(0, 0, 50, 50, lossless)), 50, 0, 0, 0},
        {"still.webp", Riff(lossless), 50, 0, 0, 0},
        {"beyond.webp", Riff(Vp8x(0x02, 100, 100) + anim + Anmf(60, 10, 50, 50, lossless)), 0, 0, 0, 0},
        {"other.webp", Riff(Vp8x(0x02, 100, 100) + anim + Anmf(10, 10, 40, 50, lossless)), 0, 0, 0, 0},
        {"noframe.webp", Riff(Vp8x(0x02, 100, 100) + anim), 0, 0, 0, 0},
        {"past-riff.webp", pastRiff, 100, 10, 20, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PictureHeader header = Read(Write(c.file, c.bytes));
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.frameLeft, c.left);
        EXPECT_EQ(header.frameTop, c.top);
        EXPECT_EQ(header.frameWidth, c.frameWidth);
        EXPECT_EQ(header.frameHeight, c.frameWidth);
    }
}

}  // namespace quillfen::standin::header_test
