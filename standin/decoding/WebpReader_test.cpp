#include "standin/decoding/WebpReader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "standin/decoding/ImageHeader.h"
#include "support/DataLimit.h"
#include "support/PictureFiles.h"

// The helpers' names are the file's own: the tests are compiled in units of
// several files.
namespace quillfen::standin::webp_reader_test {
namespace {

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
}
std::string Chunk(const std::string& tag, const std::string& payload) {
    return tag + Le(static_cast<uint32_t>(payload.size()), 4) + payload + std::string(payload.size() % 2, '\0');
}
std::string Riff(const std::string& chunks) { return "RIFF" + Le(static_cast<uint32_t>(4 + chunks.size()), 4) + "WEBP" + chunks; }
// The extended header: flags (0x02 animation, 0x04 XMP, 0x08 EXIF, 0x10
// alpha, 0x20 profile) and the canvas.
std::string Vp8x(uint32_t flags, int width, int height) {
    return Chunk("VP8X", Le(flags, 4) + Le(width - 1, 3) + Le(height - 1, 3));
}
const std::string kAnim = Chunk("ANIM", Le(0xFF000000u, 4) + Le(0, 2));
// An animation's frame at x, y (even), of its chunks; blending and disposal
// in `bits`.
std::string Anmf(int x, int y, int width, int height, const std::string& chunks, int bits = 0) {
    return Chunk("ANMF", Le(x / 2, 3) + Le(y / 2, 3) + Le(width - 1, 3) + Le(height - 1, 3) + Le(100, 3) +
                             static_cast<char>(bits) + chunks);
}
// The chunks of a still file's image: its alpha chunk and its bitstream's.
std::string ImageChunks(const std::string& file) {
    std::string chunks;
    for (size_t at = 12; at + 8 <= file.size();) {
        const auto size = static_cast<uint32_t>(static_cast<uint8_t>(file[at + 4]) | static_cast<uint8_t>(file[at + 5]) << 8 |
                                                static_cast<uint8_t>(file[at + 6]) << 16 |
                                                static_cast<uint32_t>(static_cast<uint8_t>(file[at + 7])) << 24);
        const size_t disk = 8 + size + size % 2;
        const std::string tag = file.substr(at, 4);
        if (tag == "ALPH" || tag == "VP8 " || tag == "VP8L") chunks += file.substr(at, disk);
        at += disk;
    }
    return chunks;
}

// A picture's straight (not premultiplied) pixels, 0xAARRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// Gradients, and with alpha every level across it, the first pixels ones
// whose premultiplied values truncate where rounding would not: 1 at 128
// gives 0, 200 at 128 gives 100, 100 at 128 gives 50.
Picture Pattern(int width, int height, bool alpha) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t a = alpha ? static_cast<uint32_t>((x * 37 + y * 91) % 256) : 255;
            const auto r = static_cast<uint32_t>(x * 255 / std::max(width - 1, 1));
            const auto g = static_cast<uint32_t>(y * 255 / std::max(height - 1, 1));
            const auto b = static_cast<uint32_t>((x * 13 + y * 7) % 256);
            p.argb.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    if (alpha && p.argb.size() >= 2) {
        p.argb[0] = 0x80010101u;
        p.argb[1] = 0x80C8C864u;
    }
    return p;
}

uint32_t Premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    auto by = [a](uint32_t c) { return (c & 0xFF) * a / 255; };
    return a << 24 | by(p >> 16) << 16 | by(p >> 8) << 8 | by(p);
}
std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p = Premultiplied(p);
    return pixels;
}

struct Encoding {
    bool lossless = false;
    int alphaCompression = 1;  // 0: raw, 1: lossless
    int alphaFiltering = 1;    // none, fast, best
    int alphaQuality = 100;
};

// The picture as libwebp's encoder writes it (BGRA in memory is 0xAARRGGBB).
std::string Encoded(const Picture& picture, const Encoding& encoding) {
    WebPConfig config;
    EXPECT_TRUE(WebPConfigInit(&config));
    config.lossless = encoding.lossless;
    config.exact = encoding.lossless;  // the colour of clear pixels kept
    config.alpha_compression = encoding.alphaCompression;
    config.alpha_filtering = encoding.alphaFiltering;
    config.alpha_quality = encoding.alphaQuality;
    WebPPicture pic;
    EXPECT_TRUE(WebPPictureInit(&pic));
    pic.use_argb = encoding.lossless;
    pic.width = picture.width;
    pic.height = picture.height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    EXPECT_TRUE(WebPPictureImportBGRA(&pic, reinterpret_cast<const uint8_t*>(picture.argb.data()), 4 * picture.width));
    EXPECT_TRUE(WebPEncode(&config, &pic));
    std::string file(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPPictureFree(&pic);
    WebPMemoryWriterClear(&writer);
    return file;
}

// libwebp's own decode of a file, premultiplied as pictures are read.
std::vector<uint32_t> LibwebpPixels(const std::string& file) {
    int width = 0, height = 0;
    uint8_t* bgra = WebPDecodeBGRA(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &width, &height);
    EXPECT_NE(bgra, nullptr);
    if (bgra == nullptr) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::memcpy(pixels.data(), bgra, 4 * pixels.size());
    WebPFree(bgra);
    return Premultiplied(pixels);
}

class WebpReaderTest : public testing::PictureFileTest {
protected:
    // The reader's outcome for a file, in the process, and its canvas.
    ReadOutcome Read(const std::string& name, const std::string& bytes, std::vector<uint32_t>* pixels = nullptr) {
        const OpenPicture file(Written(name, bytes));
        const PictureHeader header = ImageHeader::Read(file.File());
        EXPECT_TRUE(header.Sized() && header.type == PictureType::kWebp) << name << ": no WebP header";
        if (!header.Sized()) return ReadOutcome::kDamaged;
        std::vector<uint32_t> canvas(static_cast<size_t>(header.width * header.height), 0);
        const WebpReader reader;
        EXPECT_TRUE(reader.Prepare());
        const ReadOutcome outcome = reader.Read(
            file.File(), header,
            PixelCanvas{canvas.data(), static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height)}, Limits{});
        if (pixels != nullptr) *pixels = std::move(canvas);
        return outcome;
    }
};

// Each kind a WebP holds is inserted as libwebp decodes it (a lossless one
// as the pixels encoded), premultiplied with truncation, in the decoding
// child and in the process alike.
TEST_F(WebpReaderTest, EachKindIsInsertedAsLibwebpDecodesItPremultiplied) {
    struct Row {
        const char* name;
        Picture picture;
        Encoding encoding;
    };
    const Row rows[] = {
        {"lossless.webp", Pattern(7, 5, false), {.lossless = true}},
        {"lossless-alpha.webp", Pattern(7, 5, true), {.lossless = true}},
        {"lossless-1x1.webp", Pattern(1, 1, true), {.lossless = true}},
        {"lossy.webp", Pattern(17, 13, false), {}},
        {"lossy-3x7.webp", Pattern(3, 7, false), {}},
        {"lossy-alpha.webp", Pattern(17, 13, true), {}},
        {"lossy-alpha-raw.webp", Pattern(17, 13, true), {.alphaCompression = 0, .alphaFiltering = 0}},
        {"lossy-alpha-best-filter.webp", Pattern(33, 9, true), {.alphaFiltering = 2}},
        {"lossy-alpha-quality-30.webp", Pattern(33, 9, true), {.alphaFiltering = 2, .alphaQuality = 30}},
        {"lossy-alpha-1x1.webp", Pattern(1, 1, true), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = Encoded(row.picture, row.encoding);
        const bool extended = file.substr(12, 4) == "VP8X";
        EXPECT_EQ(extended, !row.encoding.lossless && row.picture.argb[0] >> 24 != 255) << "the kind meant";
        const std::vector<uint32_t> want =
            row.encoding.lossless ? Premultiplied(row.picture.argb) : LibwebpPixels(file);
        const std::vector<uint32_t> got = testing::InsertedPixels(Written(row.name, file));
        EXPECT_EQ(got, want);
    }
}

// A lossless image's header tells whether it has alpha: one that says none
// is opaque, whatever alpha its pixels are coded with.
TEST_F(WebpReaderTest, ALosslessImageWhoseHeaderTellsNoAlphaIsOpaque) {
    const Picture picture = Pattern(9, 4, true);
    std::string file = Encoded(picture, {.lossless = true});
    ASSERT_EQ(file.substr(12, 4), "VP8L");
    ASSERT_TRUE(file[24] & 0x10);
    file[24] = static_cast<char>(file[24] & ~0x10);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(Read("no-alpha.webp", file, &pixels), ReadOutcome::kRead);
    std::vector<uint32_t> opaque = picture.argb;
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    EXPECT_EQ(pixels, opaque);
}

// An animation's first frame, lossless or lossy with an alpha chunk, is laid
// on its canvas where its header places it, the rest transparent; the frames
// after it are not read.
TEST_F(WebpReaderTest, AnAnimationsFirstFrameIsLaidOnItsCanvas) {
    const Picture picture = Pattern(20, 10, true), other = Pattern(40, 30, false);
    const std::string lossless = Encoded(picture, {.lossless = true}), lossy = Encoded(picture, {});
    const std::string second = Anmf(0, 0, 40, 30, ImageChunks(Encoded(other, {.lossless = true})));
    struct Row {
        const char* name;
        std::string file;
        int left, top;
        std::vector<uint32_t> frame;
    };
    const Row rows[] = {
        {"lossless-at-offset.webp", Riff(Vp8x(0x12, 40, 30) + kAnim + Anmf(10, 20, 20, 10, ImageChunks(lossless)) + second),
         10, 20, Premultiplied(picture.argb)},
        {"lossy-alpha-at-offset.webp", Riff(Vp8x(0x12, 40, 30) + kAnim + Anmf(4, 6, 20, 10, ImageChunks(lossy), 3) + second),
         4, 6, LibwebpPixels(lossy)},
        {"whole-canvas.webp", Riff(Vp8x(0x12, 20, 10) + kAnim + Anmf(0, 0, 20, 10, ImageChunks(lossy)) +
                                   Anmf(0, 0, 20, 10, ImageChunks(lossless))),
         0, 0, LibwebpPixels(lossy)},
        {"unknown-chunk-in-frame.webp",
         Riff(Vp8x(0x12, 40, 30) + kAnim + Anmf(2, 2, 20, 10, ImageChunks(lossless) + Chunk("UNKN", "odd")) + second), 2, 2,
         Premultiplied(picture.argb)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = Written(row.name, row.file);
        const PictureHeader header = ImageHeader::Read(path);
        const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
        testing::ExpectPixels(testing::InsertedPixels(path), width, height, [&](int x, int y) {
            const int fx = x - row.left, fy = y - row.top;
            if (fx < 0 || fy < 0 || fx >= picture.width || fy >= picture.height) return 0u;
            return row.frame[static_cast<size_t>(fy * picture.width + fx)];
        });
    }
}

// Profile, metadata and unknown chunks change no pixel, whatever they hold:
// their payloads are never read (an Exif reader has been crashed by such).
TEST_F(WebpReaderTest, ProfileMetadataAndUnknownChunksLeaveThePixelsAsTheyAre) {
    const Picture picture = Pattern(24, 16, true);
    const std::string image = ImageChunks(Encoded(picture, {}));
    const std::vector<uint32_t> plain = testing::InsertedPixels(Written("plain.webp", Riff(Vp8x(0x10, 24, 16) + image)));
    ASSERT_EQ(plain.size(), picture.argb.size());
    std::string random;
    for (int i = 0; i < 300; ++i) random += static_cast<char>(i * 131 % 251);
    const std::string hugeCount = "Exif" + std::string(2, '\0') + "II*" + std::string(1, '\0') + Le(8, 4) + Le(0xFFFF, 2) +
                                  Le(0x010F, 2) + Le(2, 2) + Le(0x7FFFFFFF, 4) + Le(0xFFFFFFF0, 4);
    const std::string endless = "Exif" + std::string(2, '\0') + "II*" + std::string(1, '\0') + Le(8, 4) + Le(1, 2) +
                                Le(0x8769, 2) + Le(4, 2) + Le(1, 4) + Le(8, 4) + Le(0, 4);
    const std::string profile = Le(0xFFFFFFF0, 4) + "lcms" + random;
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF";
    const struct {
        const char* name;
        std::string file;
    } rows[] = {
        {"exif-empty.webp", Riff(Vp8x(0x18, 24, 16) + image + Chunk("EXIF", ""))},
        {"exif-huge-count.webp", Riff(Vp8x(0x18, 24, 16) + image + Chunk("EXIF", hugeCount))},
        {"exif-endless.webp", Riff(Vp8x(0x18, 24, 16) + image + Chunk("EXIF", endless))},
        {"exif-random.webp", Riff(Vp8x(0x18, 24, 16) + image + Chunk("EXIF", random))},
        {"profile.webp", Riff(Vp8x(0x30, 24, 16) + Chunk("ICCP", profile) + image)},
        {"xmp.webp", Riff(Vp8x(0x14, 24, 16) + image + Chunk("XMP ", xmp + random))},
        {"unknown.webp", Riff(Vp8x(0x10, 24, 16) + Chunk("ABCD", random) + image + Chunk("UNKN", "x"))},
        {"all.webp", Riff(Vp8x(0x3C, 24, 16) + Chunk("ICCP", profile) + Chunk("UNKN", "") + image + Chunk("EXIF", hugeCount) +
                          Chunk("XMP ", random))},
        {"animation.webp", Riff(Vp8x(0x3E, 24, 16) + Chunk("ICCP", profile) + kAnim + Anmf(0, 0, 24, 16, image) +
                                Chunk("EXIF", endless) + Chunk("XMP ", xmp))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(testing::InsertedPixels(Written(row.name, row.file)), plain);
    }
}

// A file whose data ends early or is corrupt is damaged, not a picture with
// pixels made up: its bitstream cut (with the RIFF's size kept or told
// truly), a lossless bitstream that does not decode, an alpha chunk of a
// compression that does not exist.
TEST_F(WebpReaderTest, CutAndCorruptFilesAreDamaged) {
    const Picture picture = Pattern(64, 48, true);
    const std::string lossy = Encoded(picture, {}), lossless = Encoded(picture, {.lossless = true});
    auto cut = [](const std::string& file, size_t at, bool told) {
        std::string part = file.substr(0, at);
        if (told) part.replace(4, 4, Le(static_cast<uint32_t>(at - 8), 4));
        return part;
    };
    std::string scrambled = lossless;
    for (size_t i = 40; i < 60; ++i) scrambled[i] = static_cast<char>(0xFF);
    std::string alphaMethod = lossy;
    ASSERT_EQ(alphaMethod.substr(30, 4), "ALPH");
    alphaMethod[38] = 3;
    const struct {
        const char* name;
        std::string file;
    } rows[] = {
        {"lossy-cut.webp", cut(lossy, lossy.size() * 3 / 4, false)},
        {"lossy-cut-told.webp", cut(lossy, lossy.size() * 3 / 4, true)},
        {"lossy-cut-in-alpha-told.webp", cut(lossy, 60, true)},
        {"lossless-cut-told.webp", cut(lossless, lossless.size() / 2, true)},
        {"lossless-last-byte-cut.webp", cut(lossless, lossless.size() - 1, false)},
        {"lossless-scrambled.webp", scrambled},
        {"alpha-method-3.webp", alphaMethod},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.name, row.file), ReadOutcome::kDamaged);
    }
}

// Files are taken or refused by their chunks as they always have been: a
// chunk out of its place, features the extended header does not declare,
// images the canvas does not hold, or bytes after the RIFF that make no
// chunk, are damage, even where the first image alone would decode.
TEST_F(WebpReaderTest, FilesAreTakenOrRefusedByTheirChunksAsAlways) {
    const Picture picture = Pattern(16, 8, true);
    const std::string file = Encoded(picture, {});
    const std::string image = ImageChunks(file), alpha = image.substr(0, image.find("VP8 ")), bitstream = image.substr(alpha.size());
    ASSERT_EQ(alpha.substr(0, 4), "ALPH");
    std::string badHeader = ImageChunks(Encoded(Pattern(16, 8, false), {}));
    badHeader[8 + 3] = 0;  // the key frame's start code
    const struct {
        const char* name;
        std::string file;
        bool taken;
    } rows[] = {
        {"unknown-after.webp", Riff(Vp8x(0x10, 16, 8) + image + Chunk("UNKN", "abc")), true},
        {"eight-zeros-after.webp", file + std::string(8, '\0'), true},
        {"long-extended-header.webp", Riff(Chunk("VP8X", Vp8x(0x10, 16, 8).substr(8) + "ab") + image), true},
        {"bytes-after.webp", file + "abc", false},
        {"exif-undeclared.webp", Riff(Vp8x(0x10, 16, 8) + image + Chunk("EXIF", "Exif")), false},
        {"profile-declared-missing.webp", Riff(Vp8x(0x30, 16, 8) + image), false},
        {"two-profiles.webp", Riff(Vp8x(0x30, 16, 8) + Chunk("ICCP", "a") + Chunk("ICCP", "b") + image), false},
        {"alpha-undeclared.webp", Riff(Vp8x(0, 16, 8) + image), false},
        {"alpha-after-its-image.webp", Riff(bitstream + alpha), false},
        {"chunk-between-alpha-and-image.webp", Riff(Vp8x(0x10, 16, 8) + alpha + Chunk("UNKN", "") + bitstream), false},
        {"canvas-not-the-image.webp", Riff(Vp8x(0x10, 16, 9) + image), false},
        {"two-images.webp", Riff(Vp8x(0x10, 16, 8) + image + image), false},
        {"frame-without-animation.webp", Riff(Vp8x(0x10, 16, 8) + Anmf(0, 0, 16, 8, image)), false},
        {"two-bitstreams-in-a-frame.webp", Riff(Vp8x(0x12, 16, 8) + kAnim + Anmf(0, 0, 16, 8, image + bitstream)), false},
        {"second-frame-unreadable.webp",
         Riff(Vp8x(0x12, 16, 8) + kAnim + Anmf(0, 0, 16, 8, image) + Anmf(0, 0, 16, 8, badHeader)), false},
        // A chunk past the RIFF's end before the first frame, which the
        // header finds after it all the same.
        {"chunk-past-the-riff.webp",
         Riff(Vp8x(0x12, 16, 8) + kAnim).substr(0, 4) + Le(4 + 18 + 14, 4) + "WEBP" + Vp8x(0x12, 16, 8) + kAnim +
             Chunk("UNKN", "abcd") + Anmf(0, 0, 16, 8, image),
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint32_t> pixels;
        const ReadOutcome outcome = Read(row.name, row.file, &pixels);
        EXPECT_EQ(outcome, row.taken ? ReadOutcome::kRead : ReadOutcome::kDamaged);
        if (row.taken) {
            EXPECT_EQ(pixels, LibwebpPixels(file));
        }
    }
}

// The walk over the chunks is the header's, and reads no more of the file
// than a header may (Limits::headerBytes): a file whose chunks go on past
// that is refused, though its header declares its size and places its
// first frame. Megabytes of zeros after an image (a hole: 8 of them to
// each empty chunk) are walked within the bound, more are not (4 GB of
// them held the decode for the 30 s it may take); an animation's frames
// cost the walk little more than their headers, so thousands of them, as a
// long animation has, are walked well within it.
TEST_F(WebpReaderTest, TheChunksAreWalkedWithinWhatAHeaderMayRead) {
    const Picture picture = Pattern(16, 8, false), placed = Pattern(16, 8, true);
    const std::string still = Encoded(picture, {.lossless = true});
    const std::string first = ImageChunks(Encoded(placed, {.lossless = true})), padding = Chunk("UNKN", std::string(1500, 'p'));
    std::string frames = Vp8x(0x12, 40, 30) + kAnim + Anmf(2, 4, 16, 8, first + padding);
    for (int i = 0; i < 3000; ++i) frames += Anmf(0, 0, 16, 8, ImageChunks(still) + padding);
    const std::string animation = Riff(frames);
    ASSERT_GT(animation.size(), 4u << 20);
    const auto length = static_cast<uint32_t>(still.size() + (4u << 20));
    const std::string zeros = Written("zeros.webp", "RIFF" + Le(length - 8, 4) + still.substr(8));
    ASSERT_EQ(::truncate(zeros.c_str(), length), 0);
    Limits small;
    small.headerBytes = 1 << 20;
    const WebpReader reader;
    ASSERT_TRUE(reader.Prepare());
    struct Row {
        const char* name;
        std::string path;
        long long frameLeft;
        std::vector<uint32_t> frame;
    };
    const Row rows[] = {
        {"zeros", zeros, 0, Premultiplied(picture.argb)},
        {"animation", Written("animation.webp", animation), 2, Premultiplied(placed.argb)},
    };
    for (const Row& row : rows) {
        for (const Limits& limits : {Limits{}, small}) {
            const bool within = limits.headerBytes > small.headerBytes;
            SCOPED_TRACE(std::string(row.name) + (within ? ", within the bound" : ", past it"));
            const OpenPicture file(row.path);
            const PictureHeader header = ImageHeader::Read(file.File(), limits);
            ASSERT_TRUE(header.Sized() && !header.cut);
            EXPECT_EQ(header.frameLeft, row.frameLeft);
            std::vector<uint32_t> canvas(static_cast<size_t>(header.width * header.height));
            const PixelCanvas into{canvas.data(), static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height)};
            const ReadOutcome outcome = reader.Read(file.File(), header, into, limits);
            EXPECT_EQ(outcome, within ? ReadOutcome::kRead : ReadOutcome::kDamaged);
            if (outcome != ReadOutcome::kRead) continue;
            testing::ExpectPixels(canvas, static_cast<int>(header.width), static_cast<int>(header.height), [&](int x, int y) {
                const int fx = x - static_cast<int>(row.frameLeft), fy = y - (row.frameLeft != 0 ? 4 : 0);
                if (fx < 0 || fy < 0 || fx >= 16 || fy >= 8) return 0u;
                return row.frame[static_cast<size_t>(fy * 16 + fx)];
            });
        }
    }
}

// The decoder's own memory running out is told apart from damage.
TEST_F(WebpReaderTest, ADecodeThatRunsOutOfMemoryIsToldSo) {
    if (testing::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's mappings count against the limit";
    const std::string path = Written("large.webp", Encoded(Pattern(1200, 1000, true), {.lossless = true}));
    const OpenPicture file(path);
    const PictureHeader header = ImageHeader::Read(file.File());
    ASSERT_TRUE(header.Sized());
    const WebpReader reader;
    ASSERT_TRUE(reader.Prepare());
    std::vector<uint32_t> canvas(static_cast<size_t>(header.width * header.height));
    const PixelCanvas into{canvas.data(), static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height)};
    // libwebp holds a lossless image's pixels whole: 4.8 MB here.
    const int status = testing::WithDataHeadroom(1 << 20, [&] { return static_cast<int>(reader.Read(file.File(), header, into, Limits{})); });
    EXPECT_EQ(status, static_cast<int>(ReadOutcome::kNoMemory));
    EXPECT_EQ(reader.Read(file.File(), header, into, Limits{}), ReadOutcome::kRead);
}

}  // namespace
}  // namespace quillfen::standin::webp_reader_test
