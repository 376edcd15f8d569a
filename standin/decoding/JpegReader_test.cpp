#include "standin/decoding/JpegReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "runtime/VbError.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/Limits.h"
#include "standin/decoding/PictureDecoder.h"
#include "support/DataLimit.h"
#include "support/PictureFiles.h"
#include "support/StandardJpeg.h"

namespace quillfen::standin::jpeg_reader_test {

// Samples with detail in every row and column, so that a row made up
// differs from the file's.
uint8_t JpegSample(int x, int y, int channel) {
    return static_cast<uint8_t>(x * 3 + y * 5 + channel * 70 + (x * y) % 37);
}

// Scripts of scans that code the components apart: sequential, a scan
// each; progressive, the luma's DC and AC before the chroma's DC.
const jpeg_scan_info kScansApart[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
const jpeg_scan_info kScansLumaFirst[] = {
    {1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}, {2, {1, 2}, 0, 0, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
// Sequential: the luma, then both chroma components in one scan.
const jpeg_scan_info kScansLumaThenChroma[] = {{1, {0}, 0, 63, 0, 0}, {2, {1, 2}, 0, 63, 0, 0}};
// Five components, a scan each.
const jpeg_scan_info kScansOfFive[] = {
    {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}, {1, {3}, 0, 63, 0, 0}, {1, {4}, 0, 63, 0, 0}};

// The colour space a fixture is coded in: YCbCr (JFIF), RGB and CMYK
// (Adobe, transform 0), YCCK (Adobe, transform 2), or one libjpeg knows no
// colours of.
enum class Coded { kYCbCr, kRgb, kGrey, kCmyk, kYcck, kTwoComponents, kFiveComponents };

struct JpegFixture {
    int width = 256, height = 256;
    Coded coded = Coded::kYCbCr;
    bool progressive = false;
    int restartRows = 0;  // a restart marker every this many MCU rows
    bool arithmetic = false;
    int lumaAcross = 2, lumaDown = 2;       // the luma's sampling against the chroma's
    int flatFrom = INT_MAX;                 // rows from here on all white
    const jpeg_scan_info* scans = nullptr;  // a script of its own, of `scanCount` scans
    int scanCount = 0;
    const int* ids = nullptr;  // the components' identifiers, when not libjpeg's
};

// A JPEG as libjpeg writes it, quality 90.
std::string FixtureJpeg(const JpegFixture& kind) {
    int components = 3;
    J_COLOR_SPACE given = JCS_RGB, coded = JCS_YCbCr;
    switch (kind.coded) {
        case Coded::kYCbCr: break;
        case Coded::kRgb: coded = JCS_RGB; break;
        case Coded::kGrey: components = 1, given = coded = JCS_GRAYSCALE; break;
        case Coded::kCmyk: components = 4, given = coded = JCS_CMYK; break;
        case Coded::kYcck: components = 4, given = JCS_CMYK, coded = JCS_YCCK; break;
        case Coded::kTwoComponents: components = 2, given = coded = JCS_UNKNOWN; break;
        case Coded::kFiveComponents: components = 5, given = coded = JCS_UNKNOWN; break;
    }
    const auto set = [&](jpeg_compress_struct& info) {
        jpeg_set_colorspace(&info, coded);
        if (coded == JCS_YCbCr) {
            info.comp_info[0].h_samp_factor = kind.lumaAcross;
            info.comp_info[0].v_samp_factor = kind.lumaDown;
        }
        jpeg_set_quality(&info, 90, TRUE);
        if (kind.progressive) jpeg_simple_progression(&info);
        if (kind.scans != nullptr) {
            info.scan_info = kind.scans;
            info.num_scans = kind.scanCount;
        }
        if (kind.ids != nullptr)
            for (int c = 0; c < info.num_components; ++c) info.comp_info[c].component_id = kind.ids[c];
        info.restart_in_rows = kind.restartRows;
        info.arith_code = kind.arithmetic ? TRUE : FALSE;
    };
    return testing::EncodedJpeg(kind.width, kind.height, components, given, set, [&](int x, int y, int c) {
        return y >= kind.flatFrom ? uint8_t{255} : JpegSample(x, y, c);
    });
}

uint8_t ByteAt(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

// A marker segment of `payload`.
std::string Segment(uint8_t marker, const std::string& payload) {
    const size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           payload;
}

// The file with `bytes` put in before its first `marker` (FF xx).
std::string PutBefore(const std::string& jpeg, const char* marker, const std::string& bytes) {
    const size_t at = jpeg.find(marker);
    EXPECT_NE(at, std::string::npos);
    return jpeg.substr(0, at) + bytes + jpeg.substr(at);
}

// Where the first scan's entropy-coded data starts: past the segments
// before it (and stray bytes between them) and its own header.
size_t FirstScanDataAt(const std::string& jpeg) {
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (ByteAt(jpeg, at) != 0xFF || ByteAt(jpeg, at + 1) == 0xFF) {
            ++at;
            continue;
        }
        const size_t length = ByteAt(jpeg, at + 2) << 8 | ByteAt(jpeg, at + 3);
        if (ByteAt(jpeg, at + 1) == 0xDA) return at + 2 + length;
        at += 2 + length;
    }
    ADD_FAILURE() << "no scan";
    return jpeg.size();
}

// The first marker at or after `from` in entropy-coded data: not a stuffed
// zero, and a restart marker only when asked for.
size_t MarkerFrom(const std::string& jpeg, size_t from, bool restarts) {
    for (size_t at = from; at + 1 < jpeg.size(); ++at) {
        if (ByteAt(jpeg, at) != 0xFF) continue;
        const uint8_t code = ByteAt(jpeg, at + 1);
        if (code == 0x00 || code == 0xFF) continue;
        if (code >= 0xD0 && code <= 0xD7 && !restarts) continue;
        return at;
    }
    return jpeg.size();
}

const std::string kEoi = "\xFF\xD9";

// Where each scan's entropy-coded data ends: at the marker after it.
std::vector<size_t> ScanDataEnds(const std::string& jpeg) {
    std::vector<size_t> ends;
    for (size_t end = MarkerFrom(jpeg, FirstScanDataAt(jpeg), false); end + 2 <= jpeg.size();) {
        ends.push_back(end);
        // Tables, then the next scan's header.
        size_t at = end;
        while (at + 4 <= jpeg.size() && ByteAt(jpeg, at + 1) != 0xDA && ByteAt(jpeg, at + 1) != 0xD9)
            at += 2 + (ByteAt(jpeg, at + 2) << 8 | ByteAt(jpeg, at + 3));
        if (at + 4 > jpeg.size() || ByteAt(jpeg, at + 1) == 0xD9) break;
        end = MarkerFrom(jpeg, at + 2 + (ByteAt(jpeg, at + 2) << 8 | ByteAt(jpeg, at + 3)), false);
    }
    return ends;
}

// The file up to `percent` of what follows the start of its first scan's
// data (the scans and what lies between them, less the end marker).
std::string CutInTheScans(const std::string& jpeg, size_t percent) {
    const size_t data = FirstScanDataAt(jpeg);
    return jpeg.substr(0, data + (jpeg.size() - 2 - data) * percent / 100);
}

class JpegReaderTest : public testing::PictureFileTest {
protected:
    // The pieces at their offsets in a file of `length` bytes, holes of
    // zeros between them, which cost no disk.
    std::string Sparse(const std::string& name, const std::vector<std::pair<uint64_t, std::string>>& pieces,
                       uint64_t length) {
        const std::string path = Written(name, "");
        const int fd = ::open(path.c_str(), O_WRONLY);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
        for (const auto& [at, bytes] : pieces)
            EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        return path;
    }
    // What the reader makes of the file with these limits, in the process.
    static ReadOutcome ReadWith(const std::string& path, const Limits& limits) {
        const OpenPicture open(path);
        const PictureHeader header = ImageHeader::Read(open.File());
        EXPECT_TRUE(header.Sized() && !header.cut);
        std::vector<uint32_t> pixels(static_cast<size_t>(header.width * header.height));
        const PixelCanvas canvas{pixels.data(), static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height)};
        return ReaderFor(PictureType::kJpeg)->Read(open.File(), header, canvas, limits);
    }
    // The insert's refusal of a file, in the child and in the process alike,
    // and what the one in the process read of it.
    static std::string Refusal(const std::string& path, unsigned long long* read = nullptr) {
        std::string said[2];
        for (const auto decoding : {PictureDecoder::Decoding::kInProcess, PictureDecoder::Decoding::kApart}) {
            const unsigned long long before = testing::BytesRead();
            std::string& message = said[decoding == PictureDecoder::Decoding::kApart];
            try {
                message = PictureDecoder::ReadPixels(path, decoding) ? "read" : "no picture";
            } catch (const VbError& e) {
                EXPECT_EQ(e.Number(), vberr::kApplicationDefined);
                message = e.Description();
            }
            if (read != nullptr && decoding == PictureDecoder::Decoding::kInProcess) *read = testing::BytesRead() - before;
        }
        EXPECT_EQ(said[0], said[1]);
        return said[0];
    }

    // Inserted, in the decoding child and in the process, with libjpeg's
    // standard decode of its pixels, what djpeg shows.
    static void ExpectStandardPixels(const std::string& path) {
        const std::vector<uint32_t> want = testing::StandardJpegPixels(path);
        ASSERT_FALSE(want.empty()) << "libjpeg fails on it";
        EXPECT_TRUE(testing::InsertedPixels(path) == want);
    }
    // Damage the header cannot tell, for which libjpeg alone would make up
    // pixels and go on, is refused in the child and in the process.
    static void ExpectDamaged(const std::string& path) {
        EXPECT_TRUE(PictureDecoder::IsPicture(path));
        EXPECT_FALSE(testing::StandardJpegPixels(path).empty());
        EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr);
        EXPECT_EQ(PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess), nullptr);
    }
};

// JPEGs of every kind are taken with libjpeg's standard decode of their
// pixels (the accurate DCT, smooth chroma), what djpeg shows, CMYK and YCCK
// in colour as djpeg shows them; those libjpeg warns of harmlessly too
// (stray bytes between segments). An arithmetic-coded picture whose last
// rows are all white legitimately ends its data long before its last row,
// the decoder filling in zeros as its coding means. A progressive picture
// whose file ends after a whole scan, with its end marker, is one of fewer
// scans, coarser but whole, as is one whose every component's DC had its
// scan.
TEST_F(JpegReaderTest, JpegsOfEveryKindAreTakenWithLibjpegsStandardPixels) {
    const std::string progressive = FixtureJpeg({.progressive = true});
    const std::string lumaFirst = FixtureJpeg({.scans = kScansLumaFirst, .scanCount = 5});
    const std::string baseline = FixtureJpeg({});
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"baseline.jpg", baseline},
        {"444.jpg", FixtureJpeg({.lumaAcross = 1, .lumaDown = 1})},
        {"422.jpg", FixtureJpeg({.lumaAcross = 2, .lumaDown = 1})},
        {"411.jpg", FixtureJpeg({.lumaAcross = 4, .lumaDown = 1})},
        {"440.jpg", FixtureJpeg({.lumaAcross = 1, .lumaDown = 2})},
        {"progressive.jpg", progressive},
        {"422-progressive.jpg", FixtureJpeg({.progressive = true, .lumaAcross = 2, .lumaDown = 1})},
        {"restarts.jpg", FixtureJpeg({.restartRows = 1})},
        {"arithmetic.jpg", FixtureJpeg({.arithmetic = true})},
        {"arithmetic-progressive.jpg", FixtureJpeg({.progressive = true, .arithmetic = true})},
        {"arithmetic-white-below.jpg", FixtureJpeg({.arithmetic = true, .flatFrom = 64})},
        {"grey.jpg", FixtureJpeg({.coded = Coded::kGrey})},
        {"grey-progressive.jpg", FixtureJpeg({.coded = Coded::kGrey, .progressive = true})},
        {"rgb.jpg", FixtureJpeg({.coded = Coded::kRgb})},
        {"cmyk.jpg", FixtureJpeg({.coded = Coded::kCmyk})},
        {"cmyk-progressive.jpg", FixtureJpeg({.coded = Coded::kCmyk, .progressive = true})},
        {"ycck.jpg", FixtureJpeg({.coded = Coded::kYcck})},
        {"1x1.jpg", FixtureJpeg({.width = 1, .height = 1})},
        {"17x9.jpg", FixtureJpeg({.width = 17, .height = 9})},
        {"3x61-progressive.jpg", FixtureJpeg({.width = 3, .height = 61, .progressive = true})},
        {"5x3-cmyk.jpg", FixtureJpeg({.width = 5, .height = 3, .coded = Coded::kCmyk})},
        {"apart.jpg", FixtureJpeg({.scans = kScansApart, .scanCount = 3})},
        {"luma-first.jpg", lumaFirst},
        {"luma-first-3.jpg", lumaFirst.substr(0, ScanDataEnds(lumaFirst).at(2)) + kEoi},
        {"first-scan.jpg", progressive.substr(0, MarkerFrom(progressive, FirstScanDataAt(progressive), false)) + kEoi},
        {"stray-before-scan.jpg", PutBefore(baseline, "\xFF\xDA", "\x12\x34")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectStandardPixels(Written(c.file, c.bytes));
    }
    // Three stray bytes before the tables, which libjpeg skips with a
    // warning, in a JPEG of every kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("stray before the tables: ") + c.file);
        ExpectStandardPixels(Written(std::string("stray-") + c.file, PutBefore(c.bytes, "\xFF\xDB", "\x01\x02\x03")));
    }
    // A marker of no known kind, with or without a segment, is read past as
    // stray bytes (libjpeg's error, which djpeg stops at, is let pass): the
    // pixels of the file without it.
    const std::vector<uint32_t> want = testing::StandardJpegPixels(Written("plain.jpg", baseline));
    for (const std::string& marker : {std::string("\xFF\xF0"), std::string("\xFF\x02"), Segment(0xDE, "\x01\x02")}) {
        SCOPED_TRACE(::testing::PrintToString(marker));
        EXPECT_TRUE(testing::InsertedPixels(Written("unknown-marker.jpg", PutBefore(baseline, "\xFF\xDA", marker))) ==
                    want);
    }
}

// A JPEG whose data ends early is refused whether or not an end marker
// follows: libjpeg warns of the scan's data ending at a marker, or of the
// file's end, fills the rest in grey and goes on. Stray bytes before the
// scan are warned of first.
TEST_F(JpegReaderTest, AJpegWhoseDataEndsEarlyIsRefusedWhateverItEndsWith) {
    const std::string baseline = FixtureJpeg({});
    const std::string progressive = FixtureJpeg({.progressive = true});
    const std::string restarts = FixtureJpeg({.restartRows = 1});
    const std::string cmyk = FixtureJpeg({.coded = Coded::kCmyk});
    const size_t rst5 = MarkerFrom(restarts, restarts.find("\xFF\xD5", FirstScanDataAt(restarts)), true);
    ASSERT_LT(rst5, restarts.size());
    // The first scan of a progressive picture whole, the file ending there.
    const std::string firstScan = progressive.substr(0, MarkerFrom(progressive, FirstScanDataAt(progressive), false));
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"baseline-40.jpg", CutInTheScans(baseline, 40) + kEoi},
        {"baseline-90.jpg", CutInTheScans(baseline, 90) + kEoi},
        {"progressive-60.jpg", CutInTheScans(progressive, 60) + kEoi},
        {"restarts-rst5.jpg", restarts.substr(0, rst5 + 2) + kEoi},
        {"cmyk-40.jpg", CutInTheScans(cmyk, 40) + kEoi},
        {"stray-40.jpg", PutBefore(CutInTheScans(baseline, 40) + kEoi, "\xFF\xDA", "\x12\x34")},
        {"baseline-40-unended.jpg", CutInTheScans(baseline, 40)},
        {"restarts-rst5-unended.jpg", restarts.substr(0, rst5 + 2)},
        {"first-scan-unended.jpg", firstScan},
        // Whole but for its end marker: libjpeg reads on to it.
        {"baseline-unended.jpg", baseline.substr(0, baseline.size() - 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectDamaged(Written(c.file, c.bytes));
    }
}

// A JPEG whose data ends, with its end marker, before every component has
// had a scan is refused: libjpeg warns of nothing and leaves the rest of
// the coefficients zero, grey. Sequential components coded apart, cut
// after the first or the second scan; a progressive script that codes the
// luma whole before the chroma's DC, cut before the chroma's, Huffman- or
// arithmetic-coded.
TEST_F(JpegReaderTest, AJpegWhoseDataEndsBeforeEveryComponentHadAScanIsRefused) {
    const std::string apart = FixtureJpeg({.scans = kScansApart, .scanCount = 3});
    const std::string lumaFirst = FixtureJpeg({.scans = kScansLumaFirst, .scanCount = 5});
    const std::string lumaFirstArithmetic = FixtureJpeg({.arithmetic = true, .scans = kScansLumaFirst, .scanCount = 5});
    const std::vector<size_t> apartEnds = ScanDataEnds(apart), lumaEnds = ScanDataEnds(lumaFirst),
                              arithmeticEnds = ScanDataEnds(lumaFirstArithmetic);
    ASSERT_EQ(apartEnds.size(), 3u);
    ASSERT_EQ(lumaEnds.size(), 5u);
    ASSERT_EQ(arithmeticEnds.size(), 5u);
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"apart-1.jpg", apart.substr(0, apartEnds[0]) + kEoi},
        {"apart-2.jpg", apart.substr(0, apartEnds[1]) + kEoi},
        {"luma-first-2.jpg", lumaFirst.substr(0, lumaEnds[1]) + kEoi},
        {"luma-first-arithmetic-2.jpg", lumaFirstArithmetic.substr(0, arithmeticEnds[1]) + kEoi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectDamaged(Written(c.file, c.bytes));
    }
}

// A frame may give two components one identifier, as files in the wild
// do. libjpeg finds a scan's i-th component by its identifier among the
// frame's components, so it reads a scan of them all, or of the luma and
// then of both chroma components, as it reads the same file with
// identifiers apart: such a file is taken with those pixels. Where its
// finding leaves a component without a scan (a scan of one component finds
// the first with the identifier), the file is refused as one cut before
// that component's scan.
TEST_F(JpegReaderTest, AJpegWhoseComponentsShareAnIdentifierIsReadAsItsDecoderReadsIt) {
    static constexpr int kOnes[] = {1, 1, 1, 1}, kOneTwoOne[] = {1, 2, 1}, kTwoOneOne[] = {2, 1, 1};
    const struct {
        const char* file;
        JpegFixture kind;
    } taken[] = {
        {"ones.jpg", {.ids = kOnes}},
        {"ones-cmyk.jpg", {.coded = Coded::kCmyk, .ids = kOnes}},
        {"ones-restarts.jpg", {.restartRows = 1, .ids = kOnes}},
        {"one-two-one.jpg", {.scans = kScansLumaThenChroma, .scanCount = 2, .ids = kOneTwoOne}},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.file);
        const std::string path = Written(c.file, FixtureJpeg(c.kind));
        ExpectStandardPixels(path);
        JpegFixture apart = c.kind;
        apart.ids = nullptr;
        const std::vector<uint32_t> own =
            testing::InsertedPixels(Written(std::string("apart-") + c.file, FixtureJpeg(apart)));
        ASSERT_FALSE(own.empty());
        EXPECT_TRUE(testing::InsertedPixels(path) == own);
    }
    // The second scan of one component finds the frame's second, the third
    // finds it again: the third component is never scanned.
    ExpectDamaged(
        Written("two-one-one-apart.jpg", FixtureJpeg({.scans = kScansApart, .scanCount = 3, .ids = kTwoOneOne})));
}

// Every warning of libjpeg is heard, not only its first: one that loses
// nothing (stray bytes between segments, a JFIF version it does not know)
// taken alone, and refused when damage follows it: the data ending at a
// marker, a restart marker out of turn, the file ending.
TEST_F(JpegReaderTest, DamageAfterAHarmlessWarningIsRefused) {
    const std::string whole = FixtureJpeg({.restartRows = 1});
    const size_t jfif = whole.find("JFIF");
    ASSERT_NE(jfif, std::string::npos);
    std::string jfif2 = whole;
    jfif2[jfif + 5] = 2;  // major version 2
    const struct {
        const char* name;
        std::string bytes;
    } harmless[] = {
        {"stray", PutBefore(whole, "\xFF\xDB", "\x01\x02\x03")},
        {"jfif2", jfif2},
    };
    for (const auto& h : harmless) {
        SCOPED_TRACE(h.name);
        ExpectStandardPixels(Written(std::string(h.name) + ".jpg", h.bytes));
        const size_t rst3 = MarkerFrom(h.bytes, h.bytes.find("\xFF\xD3", FirstScanDataAt(h.bytes)), true);
        ASSERT_LT(rst3, h.bytes.size());
        std::string outOfTurn = h.bytes;
        outOfTurn[rst3 + 1] = '\xD6';
        const struct {
            const char* name;
            std::string bytes;
        } damaged[] = {
            {"ends-at-a-marker", CutInTheScans(h.bytes, 50) + kEoi},
            {"restart-out-of-turn", outOfTurn},
            {"file-ends", CutInTheScans(h.bytes, 50)},
        };
        for (const auto& d : damaged) {
            SCOPED_TRACE(d.name);
            ExpectDamaged(Written(std::string(h.name) + "-" + d.name + ".jpg", d.bytes));
        }
    }
}

// What a JPEG carries besides its pixels is skipped unread: Exif with a
// thumbnail and offsets that point nowhere, Photoshop's IPTC with lengths
// past its segment, an ICC profile's chunks out of sequence, XMP, comments,
// and more segments of the largest size than fit in the reader's buffer.
// The pixels are those of the same file without them; a file that ends
// inside one is refused.
TEST_F(JpegReaderTest, MetadataSegmentsChangeNoPixelAndAreNotRead) {
    // Exif whose first directory lies past its segment, with a thumbnail
    // (a JPEG of its own) after it; Photoshop's IPTC resource and record
    // longer than their segment; an ICC profile's chunks numbered 5 of 2.
    const std::string exif =
        Segment(0xE1, std::string("Exif\0\0II*\0\xF0\xFF\xFF\x7F", 14) + FixtureJpeg({.width = 16, .height = 16}));
    static constexpr char kIptc[] =
        "Photoshop 3.0\0"
        "8BIM\x04\x04\0\0\xFF\xFF\xFF\xF0\x1C\x02\x78\x80\x04";
    const std::string iptc = Segment(0xED, std::string(kIptc, sizeof kIptc - 1));
    const std::string icc = Segment(0xE2, std::string("ICC_PROFILE\0\x05\x02", 14) + std::string(2000, '\x7F')) +
                            Segment(0xE2, std::string("ICC_PROFILE\0\x05\x02", 14) + std::string(100, '\x01'));
    const std::string xmp = Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta", 39));
    const std::string comment = Segment(0xFE, std::string(65533, 'c'));
    std::string largest;
    for (int i = 0; i < 40; ++i)
        largest += Segment(static_cast<uint8_t>(0xE1 + i % 13), std::string(65533, static_cast<char>(i)));
    const std::string all = exif + iptc + icc + xmp + comment + largest;
    for (const JpegFixture& kind :
         {JpegFixture{}, JpegFixture{.progressive = true}, JpegFixture{.coded = Coded::kCmyk}}) {
        const std::string plain = FixtureJpeg(kind);
        const std::vector<uint32_t> want = testing::InsertedPixels(Written("plain.jpg", plain));
        ASSERT_FALSE(want.empty());
        const struct {
            const char* file;
            std::string bytes;
        } cases[] = {
            {"exif.jpg", plain.substr(0, 2) + exif + plain.substr(2)},
            {"iptc.jpg", plain.substr(0, 2) + iptc + plain.substr(2)},
            {"icc.jpg", plain.substr(0, 2) + icc + plain.substr(2)},
            {"xmp-and-comment.jpg", plain.substr(0, 2) + xmp + comment + plain.substr(2)},
            {"largest.jpg", plain.substr(0, 2) + largest + plain.substr(2)},
            {"all-before-the-scan.jpg", PutBefore(plain, "\xFF\xDA", all)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            EXPECT_TRUE(testing::InsertedPixels(Written(c.file, c.bytes)) == want);
        }
        // Cut inside the largest segments, after the frame.
        const std::string cut = PutBefore(plain, "\xFF\xDA", largest).substr(0, plain.size() + largest.size() / 2);
        EXPECT_EQ(PictureDecoder::ReadPixels(Written("cut-in-a-segment.jpg", cut)), nullptr);
    }
}

// A frame of two components is of no colour space libjpeg knows: a picture
// of a kind not read, told so. libjpeg itself refuses 12-bit samples, and
// finds a scan's components among the frame's first four alone, so a frame
// of five is never read whole: both are damaged files.
TEST_F(JpegReaderTest, FramesOfNoColourSpaceReadAreNotInserted) {
    for (const JpegFixture& kind : {JpegFixture{.coded = Coded::kTwoComponents},
                                    JpegFixture{.coded = Coded::kTwoComponents, .progressive = true}}) {
        const std::string path = Written("two.jpg", FixtureJpeg(kind));
        for (const auto decoding : {PictureDecoder::Decoding::kApart, PictureDecoder::Decoding::kInProcess}) {
            try {
                PictureDecoder::ReadPixels(path, decoding);
                ADD_FAILURE() << "inserted";
            } catch (const VbError& e) {
                EXPECT_EQ(e.Number(), vberr::kApplicationDefined);
                EXPECT_EQ(e.Description(), "The picture is a JPEG of 2 colour components, a kind that cannot be inserted.");
            }
        }
    }
    std::string twelve = FixtureJpeg({});
    const size_t frame = twelve.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    twelve[frame + 4] = 12;
    const std::string five = FixtureJpeg(
        {.width = 40, .height = 24, .coded = Coded::kFiveComponents, .scans = kScansOfFive, .scanCount = 5});
    for (const auto& [file, bytes] : {std::pair{"twelve.jpg", twelve}, std::pair{"five.jpg", five}}) {
        SCOPED_TRACE(file);
        const std::string path = Written(file, bytes);
        EXPECT_TRUE(PictureDecoder::IsPicture(path));
        EXPECT_EQ(PictureDecoder::ReadPixels(path), nullptr);
        EXPECT_EQ(PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess), nullptr);
    }
}

// A JPEG is decoded a few rows at a time straight into the picture: a
// 4096 x 4096 photograph is read with 16 MB of memory beyond what the
// decode has at its start, where its decoded pixels alone take 48 MB. A
// progressive one needs its coefficients whole, 48 MB of them: libjpeg runs
// out of memory, and the insert is told so.
TEST_F(JpegReaderTest, ABaselineJpegIsReadInLittleMemoryAndAProgressiveOneThatCannotBeHeldIsOutOfMemory) {
    if (quillfen::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's own mappings count against the limit";
    const JpegFixture large{.width = 4096, .height = 4096, .flatFrom = 0};
    const std::string baseline = Written("baseline.jpg", FixtureJpeg(large));
    JpegFixture progressive = large;
    progressive.progressive = true;
    const std::string coefficients = Written("progressive.jpg", FixtureJpeg(progressive));
    ASSERT_TRUE(PictureDecoder::IsPicture(baseline));
    ASSERT_TRUE(ReaderFor(PictureType::kJpeg)->Prepare());  // the library is loaded before the limit
    const int status = quillfen::testing::WithDataHeadroom(16 << 20, [&] {
        try {
            const auto image = PictureDecoder::ReadPixels(baseline);
            if (!image || image->argb.size() != 4096u * 4096u || image->argb[0] != 0xFFFFFFFFu) return 3;
        } catch (...) {
            return 4;
        }
        try {
            PictureDecoder::ReadPixels(coefficients);
            return 5;
        } catch (const VbError& e) {
            return e.Number() == 7 && e.Description() == "Out of memory" ? 0 : 6;
        } catch (...) {
            return 7;
        }
    });
    // 3, 4: the baseline one refused or out of memory; 5: the progressive
    // one read or refused.
    EXPECT_EQ(status, 0);
    // Unlimited, the progressive one is read whole.
    const auto image = PictureDecoder::ReadPixels(coefficients);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->argb[4096u * 4096u - 1], 0xFFFFFFFFu);
}

}  // namespace quillfen::standin::jpeg_reader_test

namespace quillfen::standin::jpeg_reader_test {

const std::string kRunsOn = "The picture's file holds more than 64 MB of data that is not its picture.";
constexpr uint64_t kMB = 1 << 20;

// libjpeg reads what lies between a JPEG's segments, and between its scans,
// a byte at a time, however far it goes: a picture followed by 32 GB of
// zeros (a sparse file of a few KB) without its end marker, or with it at
// the very end, or zeros between its frame and its tables, between two
// scans, or before a restart marker, was read to the end for minutes. The
// search is given up after 64 MB read, and the file refused, telling why.
TEST_F(JpegReaderTest, AJpegThatGoesOnWithoutItsNextMarkerIsRefusedAfterABoundedRead) {
    constexpr uint64_t kLength = 32ull << 30;
    const std::string baseline = FixtureJpeg({.width = 64, .height = 48});
    const std::string progressive = FixtureJpeg({.width = 64, .height = 48, .progressive = true});
    const std::string restarts = FixtureJpeg({.width = 64, .height = 48, .restartRows = 1});
    const size_t tables = baseline.find("\xFF\xC4");  // the Huffman tables, after the frame
    const size_t firstScanEnd = ScanDataEnds(progressive).at(0);
    const size_t rst0 = MarkerFrom(restarts, FirstScanDataAt(restarts), true);
    ASSERT_TRUE(tables > baseline.find("\xFF\xC0") && rst0 < restarts.size() && ByteAt(restarts, rst0 + 1) == 0xD0);
    const auto split = [&](const std::string& jpeg, size_t at) {
        return std::vector<std::pair<uint64_t, std::string>>{{0, jpeg.substr(0, at)}, {kLength - (jpeg.size() - at), jpeg.substr(at)}};
    };
    const struct {
        const char* file;
        std::vector<std::pair<uint64_t, std::string>> pieces;
    } cases[] = {
        {"unended.jpg", {{0, baseline.substr(0, baseline.size() - 2)}}},
        {"ended-far.jpg", split(baseline, baseline.size() - 2)},
        {"before-the-tables.jpg", split(baseline, tables)},
        {"between-scans.jpg", split(progressive, firstScanEnd)},
        {"before-a-restart.jpg", split(restarts, rst0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        unsigned long long read = 0;
        EXPECT_EQ(Refusal(Sparse(c.file, c.pieces, kLength), &read), kRunsOn);
        EXPECT_LE(read, 64 * kMB + 128 * 1024);
    }
    // The same pictures whole are read.
    for (const std::string& whole : {baseline, progressive, restarts})
        EXPECT_EQ(Refusal(Written("whole.jpg", whole)), "read");
}

// Segments libjpeg skips (an application's, comments) are passed over
// without reading them: only the window each one ends in is read. 2000
// segments of 64 KB after the frame, holes but for their markers, are 128
// MB of which 8 MB is read; the picture is the one without them.
TEST_F(JpegReaderTest, SegmentsTheDecoderSkipsAreNotRead) {
    constexpr int kSegments = 2000;
    const std::string plain = FixtureJpeg({.width = 64, .height = 48});
    const size_t tables = plain.find("\xFF\xC4");
    std::vector<std::pair<uint64_t, std::string>> pieces{{0, plain.substr(0, tables)}};
    uint64_t at = tables;
    for (int i = 0; i < kSegments; ++i, at += 2 + 65535)
        pieces.emplace_back(at, std::string(i % 2 == 0 ? "\xFF\xE1\xFF\xFF" : "\xFF\xFE\xFF\xFF", 4));
    pieces.emplace_back(at, plain.substr(tables));
    const std::string path = Sparse("skipped.jpg", pieces, at + plain.size() - tables);
    const std::vector<uint32_t> want = testing::InsertedPixels(Written("plain.jpg", plain));
    ASSERT_FALSE(want.empty());
    const unsigned long long before = testing::BytesRead();
    const auto image = PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess);
    const unsigned long long read = testing::BytesRead() - before;
    ASSERT_TRUE(image);
    EXPECT_TRUE(std::vector<uint32_t>(image->argb.begin(), image->argb.end()) == want);
    // The header's window; a window for each segment and for the tables
    // and the scan.
    EXPECT_LE(read, (64 << 10) + (kSegments + 2) * 4096ull);
}

// A run of fill bytes (FF) inside a scan's data is read a byte at a time
// too. What a decode is handed in all is bounded by what the frame's coded
// data can take beyond what lies outside it: a megabyte of them before a
// stuffed FF of a 64 x 48 picture's data are read as libjpeg reads them,
// and refused where the bound is below them.
TEST_F(JpegReaderTest, FillBytesInsideAScanAreBoundedByThePictureSize) {
    const std::string plain = FixtureJpeg({.width = 64, .height = 48, .coded = Coded::kGrey});
    const size_t stuffed = plain.find(std::string("\xFF\0", 2), FirstScanDataAt(plain));
    ASSERT_LT(stuffed, plain.size() - 2);
    const std::string path = Written("filled.jpg", plain.substr(0, stuffed) + std::string(kMB, '\xFF') + plain.substr(stuffed));
    ExpectStandardPixels(path);
    Limits limits;
    EXPECT_EQ(ReadWith(path, limits), ReadOutcome::kRead);
    limits.jpegOutsideData = kMB - limits.JpegMostData(64, 48, 1) - 4096;
    EXPECT_EQ(ReadWith(path, limits), ReadOutcome::kRunsOn);
}

// libjpeg decodes each scan over all its blocks however little data it
// holds (an arithmetic-coded scan of none is a pass of zeros), so a few
// hundred bytes of empty scans of a large picture held the decode for
// minutes. Scans covering the frame's blocks more than 32 times are
// refused, before they are decoded; libjpeg's own progressions (6 passes
// for grey) and a few scans more are read. The scans repeated refine the
// DC, which no data leaves undamaged.
TEST_F(JpegReaderTest, AJpegOfMoreScansThanAPictureNeedsIsRefused) {
    const std::string progressive =
        FixtureJpeg({.width = 64, .height = 48, .coded = Coded::kGrey, .progressive = true, .arithmetic = true});
    std::string refinement;
    for (size_t at = progressive.find("\xFF\xDA"); at != std::string::npos && refinement.empty();
         at = progressive.find("\xFF\xDA", at + 2)) {
        const size_t length = ByteAt(progressive, at + 2) << 8 | ByteAt(progressive, at + 3);
        // Ss 0, Ah 1.
        if (ByteAt(progressive, at + length - 1) == 0 && ByteAt(progressive, at + length + 1) >> 4 == 1)
            refinement = progressive.substr(at, 2 + length);
    }
    ASSERT_FALSE(refinement.empty());
    const auto repeated = [&](const char* file, int times) {
        std::string scans;
        for (int i = 0; i < times; ++i) scans += refinement;
        return Written(file, progressive.substr(0, progressive.size() - 2) + scans + kEoi);
    };
    EXPECT_EQ(Refusal(repeated("more-scans.jpg", 6)), "read");
    EXPECT_EQ(Refusal(repeated("many-scans.jpg", 60)), "The picture is coded in more scans than a picture needs.");
    Limits limits;
    limits.jpegPasses = 8;
    EXPECT_EQ(ReadWith(repeated("more-scans.jpg", 2), limits), ReadOutcome::kRead);
    EXPECT_EQ(ReadWith(repeated("more-scans.jpg", 3), limits), ReadOutcome::kTooManyScans);
}

// The header's walk skips a segment of a kind libjpeg does not know by its
// length, where libjpeg reads it as stray bytes: a segment inside one can
// hide a frame from either. A file whose frame libjpeg finds is not the one
// the header measured (the same size, of another number of components) is
// refused as damaged, not read as the other or refused as a kind the
// header named wrongly. A header without the walk's layout is none the
// reader decodes.
TEST_F(JpegReaderTest, AJpegWhoseDecoderFindsAnotherFrameThanItsHeaderIsRefused) {
    const std::string colour = FixtureJpeg({.width = 64, .height = 48});
    const std::string two = FixtureJpeg({.width = 64, .height = 48, .coded = Coded::kTwoComponents});
    // The start marker; a JPG0 segment the walk skips, and inside it the
    // start of an application segment that libjpeg skips over the walk's
    // frame (the first file's segments, whole); then the second file's.
    const auto hiding = [](const std::string& walked, const std::string& decoded) {
        const std::string hidden = walked.substr(2);
        const size_t length = hidden.size() + 2;
        return "\xFF\xD8" + std::string("\xFF\xF0\x00\x06\xFF\xE1", 6) + static_cast<char>(length >> 8) +
               static_cast<char>(length & 0xFF) + hidden + decoded.substr(2);
    };
    for (const auto& [file, bytes] : {std::pair{"two-decoded.jpg", hiding(colour, two)}, std::pair{"colour-decoded.jpg", hiding(two, colour)}}) {
        SCOPED_TRACE(file);
        const std::string path = Written(file, bytes);
        EXPECT_TRUE(PictureDecoder::IsPicture(path));
        EXPECT_EQ(Refusal(path), "no picture");
    }
    const std::string path = Written("colour.jpg", colour);
    const OpenPicture open(path);
    PictureHeader header = ImageHeader::Read(open.File());
    std::vector<uint32_t> pixels(64 * 48);
    const PixelCanvas canvas{pixels.data(), 64, 48};
    EXPECT_EQ(ReaderFor(PictureType::kJpeg)->Read(open.File(), header, canvas, Limits{}), ReadOutcome::kRead);
    header.layout = nullptr;
    EXPECT_EQ(ReaderFor(PictureType::kJpeg)->Read(open.File(), header, canvas, Limits{}), ReadOutcome::kDamaged);
}

}  // namespace quillfen::standin::jpeg_reader_test
