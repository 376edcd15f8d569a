// Pictures carrying metadata made to break the readers of metadata: Exif
// (in a JPEG's APP1 segment, a WebP's EXIF chunk, a TIFF's Exif directory)
// with thumbnails whose offsets wrap or whose frames ask for gigabytes,
// directories that run past their block, maker notes, segments too short
// for their own signature; IPTC records longer than their segment; a TIFF's
// IPTC tag and Exif tags of fixed length given shorter. A picture's readers
// read only its pixels: each file is inserted with the pixels of its image
// data, those of the same file without the metadata, in the decoding child
// and in the process alike.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/VbError.h"
#include "standin/decoding/PictureDecoder.h"
#include "support/PictureFiles.h"
#include "support/StandardJpeg.h"

namespace quillfen::standin {
namespace picture_metadata {

constexpr int kW = 16, kH = 12;

uint8_t Sample(int x, int y, int c) { return static_cast<uint8_t>(x * 13 + y * 29 + c * 80 + (x * y) % 7); }

// Bytes written field by field.
class Bytes {
public:
    Bytes& Raw(const std::string& s) {
        b_ += s;
        return *this;
    }
    Bytes& U8(unsigned v) {
        b_ += static_cast<char>(v & 0xFF);
        return *this;
    }
    Bytes& Le16(unsigned v) { return U8(v).U8(v >> 8); }
    Bytes& Le32(uint32_t v) { return Le16(v & 0xFFFF).Le16(v >> 16); }
    Bytes& Be16(unsigned v) { return U8(v >> 8).U8(v); }
    Bytes& Be32(uint32_t v) { return Be16(v >> 16).Be16(v & 0xFFFF); }
    Bytes& Zeros(size_t n) {
        b_.append(n, '\0');
        return *this;
    }
    size_t Size() const { return b_.size(); }
    const std::string& Get() const { return b_; }

private:
    std::string b_;
};

// An IFD entry, little-endian: the value or the offset of the values.
void Entry(Bytes& b, unsigned tag, unsigned type, uint32_t count, uint32_t value) {
    b.Le16(tag).Le16(type).Le32(count).Le32(value);
}

// A little-endian TIFF block as Exif keeps one, its offsets from its
// start: IFD0 at 8 with the entries given, each written as is.
struct Ifd {
    struct E {
        unsigned tag, type;
        uint32_t count, value;
    };
    std::vector<E> entries;
    uint32_t next = 0;
};
std::string ExifTiff(const std::vector<Ifd>& ifds, const std::string& tail = "") {
    Bytes b;
    b.Raw("II").Le16(42).Le32(8);
    for (const Ifd& ifd : ifds) {
        b.Le16(static_cast<unsigned>(ifd.entries.size()));
        for (const auto& e : ifd.entries) Entry(b, e.tag, e.type, e.count, e.value);
        b.Le32(ifd.next);
    }
    return b.Get() + tail;
}
// Where the IFDs after the first lie when each has `n` entries before it.
constexpr uint32_t IfdAt(uint32_t entriesBefore, uint32_t ifdsBefore) { return 8 + ifdsBefore * 6 + entriesBefore * 12; }

// A JPEG frame header alone, as a thumbnail's: SOI, then a baseline frame
// of that size and three components.
std::string JpegFrameOnly(unsigned width, unsigned height) {
    Bytes b;
    b.Be16(0xFFD8).Be16(0xFFC0).Be16(17).U8(8).Be16(height).Be16(width).U8(3);
    for (unsigned c = 1; c <= 3; ++c) b.U8(c).U8(0x11).U8(0);
    return b.Get();
}

std::string Segment(unsigned marker, const std::string& body) {
    Bytes b;
    b.U8(0xFF).U8(marker).Be16(static_cast<unsigned>(body.size() + 2));
    return b.Get() + body;
}
std::string App1Exif(const std::string& tiff) { return Segment(0xE1, std::string("Exif\0\0", 6) + tiff); }

// The Exif blocks made to break its readers.
std::string ThumbnailOffsetWraps() {
    // IFD0 (one entry) then IFD1: the thumbnail at 2^32 - 8, 16 bytes long.
    return ExifTiff({{{{0x0112, 3, 1, 1}}, IfdAt(1, 1)}, {{{0x0103, 3, 1, 6}, {0x0201, 4, 1, 0xFFFFFFF8u}, {0x0202, 4, 1, 16}}}});
}
std::string DirectoryPastTheBlock() {
    // IFD0 says 4000 entries; its Exif pointer points past the block.
    Bytes b;
    b.Raw("II").Le16(42).Le32(8).Le16(4000);
    Entry(b, 0x8769, 4, 1, 0x7FFFFFF0u);
    Entry(b, 0x010F, 2, 0x10000, 0x100);
    return b.Get();
}
std::string ThumbnailOfThirteenGigabytes() {
    // IFD1's thumbnail: a JPEG frame of 65535 x 65535 x 3.
    const std::string thumbnail = JpegFrameOnly(65535, 65535);
    const uint32_t at = IfdAt(4, 2);
    return ExifTiff({{{{0x0112, 3, 1, 1}}, IfdAt(1, 1)},
                     {{{0x0103, 3, 1, 6}, {0x0201, 4, 1, at}, {0x0202, 4, 1, static_cast<uint32_t>(thumbnail.size())}}}},
                    thumbnail);
}
std::string MakerNote(const std::string& note, const std::string& make, const std::string& model) {
    // IFD0: Make, Model and the Exif pointer; the Exif IFD: the maker note.
    const uint32_t exifAt = IfdAt(3, 1);
    const uint32_t dataAt = IfdAt(4, 2);
    const uint32_t makeAt = dataAt, modelAt = makeAt + static_cast<uint32_t>(make.size()),
                   noteAt = modelAt + static_cast<uint32_t>(model.size());
    return ExifTiff({{{{0x010F, 2, static_cast<uint32_t>(make.size()), makeAt},
                       {0x0110, 2, static_cast<uint32_t>(model.size()), modelAt},
                       {0x8769, 4, 1, exifAt}}},
                     {{{0x927C, 7, static_cast<uint32_t>(note.size()), noteAt}}}},
                    make + model + note);
}
std::string NikonMakerNote() {
    // A maker note's own TIFF block whose IFD claims 65535 entries and whose
    // entries' offsets point nowhere.
    Bytes inner;
    inner.Raw(std::string("Nikon\0\2\x10\0\0", 10)).Raw("II").Le16(42).Le32(8).Le16(0xFFFF);
    for (unsigned i = 0; i < 4; ++i) Entry(inner, 0x0011 + i, 13, 0x40000000u, 0xFFFFFF00u);
    return MakerNote(inner.Get(), std::string("NIKON CORPORATION\0", 18), std::string("D1\0", 3));
}
std::string CanonMakerNote() {
    Bytes inner;
    inner.Le16(3);
    Entry(inner, 0x0001, 3, 0x7FFFFFFF, 0x10);
    Entry(inner, 0x0004, 3, 0xFFFF, 0xFFFFFFF0u);
    Entry(inner, 0x0006, 2, 0x20000000, 0x8);
    inner.Le32(0xFFFFFFFFu);
    return MakerNote(inner.Get(), std::string("Canon\0", 6), std::string("Canon EOS\0", 10));
}
std::string SigmaMakerNote() {
    // A Model of one byte, which a reader comparing it to a longer name
    // reads past.
    return MakerNote(std::string("SIGMA\0\0\0\1\0", 10) + std::string(4, '\xFF'), std::string("SIGMA\0", 6), std::string(1, 'S'));
}
std::string IptcPastTheSegment() {
    Bytes b;
    b.Raw(std::string("Photoshop 3.0\0", 14)).Raw("8BIM").Be16(0x0404).Be16(0).Be32(24);
    b.U8(0x1C).U8(2).U8(120).Be16(0x7FFF).Raw("short");  // a dataset far longer than the resource
    b.U8(0x1C).U8(2).U8(5).Be16(0x8004).Be32(0xFFFFFFF0u);  // an extended length past everything
    return Segment(0xED, b.Get());
}

// The image data: a JPEG as libjpeg writes it.
std::string PlainJpeg() {
    return testing::EncodedJpeg(kW, kH, 3, JCS_RGB, [](jpeg_compress_struct& info) { jpeg_set_quality(&info, 95, TRUE); },
                                &Sample);
}
// The JPEG with segments put after its SOI.
std::string JpegWith(const std::string& segments) {
    const std::string plain = PlainJpeg();
    return plain.substr(0, 2) + segments + plain.substr(2);
}

// A lossless WebP of the samples, in the extended format with the chunks
// given after its bitstream.
std::string WebpWith(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::vector<uint8_t> rgb(kW * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) rgb[static_cast<size_t>((y * kW + x) * 3 + c)] = Sample(x, y, c);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGB(rgb.data(), kW, kH, kW * 3, &out);
    const std::string simple(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    if (chunks.empty()) return simple;
    auto chunk = [](const std::string& kind, const std::string& body) {
        Bytes b;
        b.Raw(kind).Le32(static_cast<uint32_t>(body.size())).Raw(body);
        if (body.size() % 2 != 0) b.U8(0);
        return b.Get();
    };
    bool exif = false, xmp = false;
    for (const auto& [kind, body] : chunks) {
        exif = exif || kind == "EXIF";
        xmp = xmp || kind == "XMP ";
    }
    Bytes vp8x;
    vp8x.U8((exif ? 0x08 : 0) | (xmp ? 0x04 : 0)).Zeros(3).Le16(kW - 1).U8(0).Le16(kH - 1).U8(0);
    std::string body = "WEBP" + chunk("VP8X", vp8x.Get()) + simple.substr(12);
    for (const auto& [kind, payload] : chunks) body += chunk(kind, payload);
    Bytes riff;
    riff.Raw("RIFF").Le32(static_cast<uint32_t>(body.size())).Raw(body);
    return riff.Get();
}

// An uncompressed RGB TIFF of the samples, one strip, with extra entries
// (tag, type, count, value) and bytes after the pixels that they may point
// at ("END" in a value: the offset of those bytes).
constexpr uint32_t kEnd = 0xE0E0E0E0u;
std::string TiffWith(std::vector<Ifd::E> extra, const std::string& tail = "") {
    std::vector<Ifd::E> entries = {{256, 3, 1, kW}, {257, 3, 1, kH}, {258, 3, 3, 0}, {259, 3, 1, 1}, {262, 3, 1, 2},
                                   {273, 4, 1, 0}, {277, 3, 1, 3},  {278, 3, 1, kH}, {279, 4, 1, kW * kH * 3}};
    for (const auto& e : extra) entries.push_back(e);
    std::sort(entries.begin(), entries.end(), [](const Ifd::E& a, const Ifd::E& b) { return a.tag < b.tag; });
    const uint32_t bitsAt = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    const uint32_t pixelsAt = bitsAt + 6;
    const uint32_t endAt = pixelsAt + kW * kH * 3;
    Bytes b;
    b.Raw("II").Le16(42).Le32(8).Le16(static_cast<unsigned>(entries.size()));
    for (auto e : entries) {
        if (e.tag == 258) e.value = bitsAt;
        if (e.tag == 273) e.value = pixelsAt;
        if (e.value == kEnd) e.value = endAt;
        Entry(b, e.tag, e.type, e.count, e.value);
    }
    b.Le32(0).Le16(8).Le16(8).Le16(8);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) b.U8(Sample(x, y, c));
    return b.Get() + tail;
}

class PictureMetadataTest : public testing::PictureFileTest {};

// Each carrier is inserted with the pixels of the same picture without its
// metadata.
TEST_F(PictureMetadataTest, MetadataMadeToBreakItsReadersLeavesThePicturesPixelsAsTheyAre) {
    const std::string exifTooShortForItsSignature = Segment(0xE1, "Exif");
    const std::string exifTooShortForItsHeader = Segment(0xE1, std::string("Exif\0\0II*", 9));
    const std::string fixedAsciiShort = ExifTiff({{{{0x9003, 2, 4, 0x33333931}}}});
    struct Carrier {
        const char* name;
        std::string file;
        std::string plain;  // the same picture without the metadata
    };
    const std::string jpeg = PlainJpeg(), webp = WebpWith({}), tiff = TiffWith({});
    const Carrier carriers[] = {
        // Exif in a JPEG's APP1 segment.
        {"thumbnail offset and length wrap.jpg", JpegWith(App1Exif(ThumbnailOffsetWraps())), jpeg},
        {"directory past its block.jpg", JpegWith(App1Exif(DirectoryPastTheBlock())), jpeg},
        {"thumbnail of 12.9 GB.jpg", JpegWith(App1Exif(ThumbnailOfThirteenGigabytes())), jpeg},
        {"Nikon maker note.jpg", JpegWith(App1Exif(NikonMakerNote())), jpeg},
        {"Canon maker note.jpg", JpegWith(App1Exif(CanonMakerNote())), jpeg},
        {"Sigma maker note, one-byte model.jpg", JpegWith(App1Exif(SigmaMakerNote())), jpeg},
        {"Exif too short for its signature.jpg", JpegWith(exifTooShortForItsSignature), jpeg},
        {"Exif too short for its header.jpg", JpegWith(exifTooShortForItsHeader), jpeg},
        {"fixed-length Exif text given shorter.jpg", JpegWith(App1Exif(fixedAsciiShort)), jpeg},
        // IPTC in a JPEG's APP13 segment.
        {"IPTC past its segment.jpg", JpegWith(IptcPastTheSegment()), jpeg},
        {"every segment.jpg",
         JpegWith(App1Exif(NikonMakerNote()) + IptcPastTheSegment() + Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x", 31)) +
                  Segment(0xE2, std::string("ICC_PROFILE\0\1\1", 14) + std::string(64, '\xFF')) + Segment(0xFE, "comment")),
         jpeg},
        // Exif and XMP in a WebP's chunks.
        {"thumbnail offset and length wrap.webp", WebpWith({{"EXIF", ThumbnailOffsetWraps()}}), webp},
        {"thumbnail of 12.9 GB.webp", WebpWith({{"EXIF", ThumbnailOfThirteenGigabytes()}}), webp},
        {"Canon maker note.webp", WebpWith({{"EXIF", CanonMakerNote()}}), webp},
        {"Exif too short.webp", WebpWith({{"EXIF", "II"}, {"XMP ", "<x:xmpmeta"}}), webp},
        // A TIFF's IPTC tag, as LONGs that run past the file, and its Exif
        // directory: past the file, or with a fixed-length text given
        // shorter, or holding a maker note.
        {"IPTC tag past the file.tif", TiffWith({{33723, 4, 0x100, kEnd}}, std::string("\x1C\x02\x78\x7F\xFF", 5)), tiff},
        {"Exif directory past the file.tif", TiffWith({{34665, 4, 1, 0x7FFFFFF0u}}), tiff},
        {"Exif text given shorter.tif",
         TiffWith({{34665, 13, 1, kEnd}}, Bytes().Le16(1).Raw(std::string("\x03\x90\x02\x00\x04\x00\x00\x00" "1999", 12)).Le32(0).Get()),
         tiff},
        {"GPS directory of hostile counts.tif",
         TiffWith({{34853, 13, 1, kEnd}}, Bytes().Le16(1).Raw(std::string("\x02\x00\x05\x00\xFF\xFF\xFF\x3F\xF0\xFF\xFF\xFF", 12)).Le32(0).Get()),
         tiff},
        {"XMP and ICC tags past the file.tif", TiffWith({{700, 1, 0x7FFFFFF0u, kEnd}, {34675, 7, 0x10000000u, kEnd}}), tiff},
    };
    for (const Carrier& c : carriers) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> want = testing::InsertedPixels(Written(std::string("plain-") + c.name, c.plain));
        ASSERT_EQ(want.size(), static_cast<size_t>(kW * kH));
        EXPECT_EQ(testing::InsertedPixels(Written(c.name, c.file)), want);
    }
}

// The strips and planes the old TIFF reader copied past its bitmap or
// asserted on: a strip of more rows than the picture, whole, is read with
// its pixels; a strip shorter than its rows is damaged; samples of under 8
// bits each in a plane of its own are of a kind not read, and told so.
TEST_F(PictureMetadataTest, StripsAndPlanesTheOldReaderOverranAreReadOrRefused) {
    const std::string tiff = TiffWith({});
    const std::vector<uint32_t> want = testing::InsertedPixels(Written("plain.tif", tiff));
    ASSERT_EQ(want.size(), static_cast<size_t>(kW * kH));

    std::string taller = tiff;  // RowsPerStrip (278) of twice the rows
    for (size_t at = 10; at + 12 <= taller.size() && at < 10 + 12 * 9; at += 12)
        if (taller[at] == '\x16' && taller[at + 1] == '\x01') taller[at + 8] = static_cast<char>(2 * kH);
    EXPECT_EQ(testing::InsertedPixels(Written("taller strip.tif", taller)), want);

    const std::string shorter = tiff.substr(0, tiff.size() - kW * 3);
    for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess})
        EXPECT_EQ(PictureDecoder::ReadPixels(Written("shorter strip.tif", shorter), decoding), nullptr);

    // Grey and alpha of 4 bits each, in two planes of a strip each.
    const uint32_t planeBytes = (kW * 4 + 7) / 8 * kH;
    Bytes b;
    b.Raw("II").Le16(42).Le32(8).Le16(10);
    const uint32_t after = 8 + 2 + 12 * 10 + 4;
    Entry(b, 256, 3, 1, kW);
    Entry(b, 257, 3, 1, kH);
    Entry(b, 258, 3, 2, 4 | 4 << 16);
    Entry(b, 259, 3, 1, 1);
    Entry(b, 262, 3, 1, 1);
    Entry(b, 273, 4, 2, after);
    Entry(b, 277, 3, 1, 2);
    Entry(b, 278, 3, 1, kH);
    Entry(b, 279, 4, 2, after + 8);
    Entry(b, 284, 3, 1, 2);
    b.Le32(0).Le32(after + 16).Le32(after + 16 + planeBytes).Le32(planeBytes).Le32(planeBytes);
    b.Raw(std::string(2 * planeBytes, '\x5A'));
    const std::string planes = Written("4-bit planes.tif", b.Get());
    for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess}) {
        try {
            PictureDecoder::ReadPixels(planes, decoding);
            ADD_FAILURE() << "read";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), 1004);
            EXPECT_EQ(e.Description(), "The picture is a TIFF of 2 samples of 4-bit unsigned integers (grey), each sample "
                                       "in a plane of its own, a kind that cannot be inserted.");
        }
    }
}

}  // namespace picture_metadata
}  // namespace quillfen::standin
