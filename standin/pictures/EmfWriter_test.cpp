/*
 * Checks EmfWriter by parsing its output byte by byte. Little-endian readers pull fields from
 * fixed offsets, and Records walks the record chain by each record's size field. A parametrised
 * test checks the header, the stretched-bitmap record and the end record for several sizes, using
 * a gradient bitmap whose pixels encode their own position. Further tests cover refused inputs and
 * Write's file handling in a fresh temporary folder, where the count of directory entries shows
 * that no temporary file is left behind.
 */
#include "standin/pictures/EmfWriter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

// Reads a little-endian field through at(), so a truncated encoding fails the test with an
// exception instead of reading past the end.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (b.at(at + 3) << 24));
}
int32_t I32(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(U32(b, at)); }
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }

// DIB rows of a w x h bitmap whose pixel (x, y from the top) has blue x,
// green y and red 200.
std::vector<uint8_t> Bits(int w, int h) {
    const size_t row = EmfWriter::RowBytes(w);
    std::vector<uint8_t> bits(row * h, 0xEE);  // padding shows if it is taken for pixels
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // DIB rows run bottom first, so pixel row y sits in buffer row h - 1 - y. For 3 x 2
            // the rows are 12 bytes, and the top-left pixel starts at byte 12, the second buffer
            // row.
            uint8_t* p = &bits[row * (h - 1 - y) + 3 * x];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
        }
    return bits;
}

struct Record {
    size_t offset;
    uint32_t type;
    uint32_t size;
};

std::vector<Record> Records(const std::vector<uint8_t>& b) {
    std::vector<Record> records;
    // Every record begins with its type and then its size; the walk stops once fewer than 8 bytes
    // remain for such a start.
    for (size_t at = 0; at + 8 <= b.size();) {
        Record r{at, U32(b, at), U32(b, at + 4)};
        records.push_back(r);
        // A size below 8 would either never advance (zero) or land inside the record just read, so
        // the walk ends here rather than loop or misparse.
        if (r.size < 8) break;
        at += r.size;
    }
    return records;
}

// Three bytes a pixel rounded up to a multiple of 4: 1 pixel is 3 bytes and becomes 4, 4 pixels
// are exactly 12, and 5 pixels are 15 and become 16.
TEST(EmfWriterTest, RowsArePaddedToFourBytes) {
    EXPECT_EQ(EmfWriter::RowBytes(1), 4u);
    EXPECT_EQ(EmfWriter::RowBytes(3), 12u);
    EXPECT_EQ(EmfWriter::RowBytes(4), 12u);
    EXPECT_EQ(EmfWriter::RowBytes(5), 16u);
}

class EmfWriterSizeTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EmfWriterSizeTest, HeaderStretchedBitmapAndEndRecord) {
    const int w = GetParam().first;
    const int h = GetParam().second;
    const std::vector<uint8_t> bits = Bits(w, h);
    const std::vector<uint8_t> f = EmfWriter::Encode(w, h, bits);
    ASSERT_FALSE(f.empty());

    const std::vector<Record> records = Records(f);
    // Exactly the header, the stretched DIB and the end record, in that order. The sizes are each
    // a multiple of 4 and add up to the file's length, so there is no gap and no trailing byte.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, 1u);
    EXPECT_EQ(records[1].type, 81u);
    EXPECT_EQ(records[2].type, 14u);
    size_t total = 0;
    for (const Record& r : records) {
        EXPECT_EQ(r.size % 4, 0u);
        total += r.size;
    }
    EXPECT_EQ(total, f.size());

    // Header.
    EXPECT_EQ(records[0].size, 108u);
    EXPECT_EQ(I32(f, 8), 0);  // bounds, inclusive pixels
    EXPECT_EQ(I32(f, 12), 0);
    // Bounds are inclusive, so a 1 x 1 bitmap has right and bottom 0.
    EXPECT_EQ(I32(f, 16), w - 1);
    EXPECT_EQ(I32(f, 20), h - 1);
    // Frame in 0.01 mm at 96 DPI: 96 pixels are 2540.
    EXPECT_EQ(I32(f, 24), 0);
    // The frame is inclusive too, hence the + 1. For width 97 the exact extent is 97 x 2540 / 96,
    // about 2566.5, so rounding either way stays within the tolerance of 1.
    EXPECT_NEAR(I32(f, 32) + 1, w * 2540.0 / 96, 1.0);
    EXPECT_NEAR(I32(f, 36) + 1, h * 2540.0 / 96, 1.0);
    EXPECT_EQ(U32(f, 40), 0x464D4520u);
    EXPECT_EQ(U32(f, 44), 0x10000u);
    // The header's own file-size field must equal the whole encoding, and its record count must
    // match the three records walked above.
    EXPECT_EQ(U32(f, 48), f.size());
    EXPECT_EQ(U32(f, 52), 3u);
    EXPECT_EQ(U16(f, 56), 1u);
    EXPECT_EQ(U32(f, 60), 0u);  // no description
    // Device pixels and millimetres agree with 96 DPI, the micrometres too.
    const int32_t devW = I32(f, 72), devH = I32(f, 76), mmW = I32(f, 80), mmH = I32(f, 84);
    ASSERT_GT(devW, 0);
    // Cross-multiplied so that no division rounds: pixels per millimetre must be 960 / 254, which
    // is 96 per 25.4 mm.
    EXPECT_EQ(static_cast<int64_t>(devW) * 254, static_cast<int64_t>(mmW) * 96 * 10);
    EXPECT_EQ(static_cast<int64_t>(devH) * 254, static_cast<int64_t>(mmH) * 96 * 10);
    EXPECT_EQ(I32(f, 100), mmW * 1000);
    EXPECT_EQ(I32(f, 104), mmH * 1000);

    // The stretched bitmap: source and destination the whole picture.
    const size_t s = records[1].offset;
    // The record's bounds, inclusive like the header's.
    EXPECT_EQ(I32(f, s + 16), w - 1);
    EXPECT_EQ(I32(f, s + 20), h - 1);
    EXPECT_EQ(I32(f, s + 24), 0);  // xDest, yDest, xSrc, ySrc
    EXPECT_EQ(I32(f, s + 28), 0);
    EXPECT_EQ(I32(f, s + 32), 0);
    EXPECT_EQ(I32(f, s + 36), 0);
    EXPECT_EQ(I32(f, s + 40), w);  // cxSrc, cySrc
    EXPECT_EQ(I32(f, s + 44), h);
    const uint32_t offBmi = U32(f, s + 48), cbBmi = U32(f, s + 52), offBits = U32(f, s + 56),
                   cbBits = U32(f, s + 60);
    EXPECT_EQ(cbBmi, 40u);
    EXPECT_EQ(cbBits, bits.size());
    // The pixels end the record: their offset plus their byte count is the record size, so nothing
    // follows them.
    EXPECT_EQ(offBits + cbBits, records[1].size);
    EXPECT_EQ(U32(f, s + 64), 0u);            // DIB_RGB_COLORS
    EXPECT_EQ(U32(f, s + 68), 0x00CC0020u);   // SRCCOPY
    EXPECT_EQ(I32(f, s + 72), w);             // cxDest, cyDest
    EXPECT_EQ(I32(f, s + 76), h);
    const size_t bmi = s + offBmi;
    EXPECT_EQ(U32(f, bmi), 40u);
    EXPECT_EQ(I32(f, bmi + 4), w);
    EXPECT_EQ(I32(f, bmi + 8), h);  // positive: bottom up
    EXPECT_EQ(U16(f, bmi + 12), 1u);
    EXPECT_EQ(U16(f, bmi + 14), 24u);
    EXPECT_EQ(U32(f, bmi + 16), 0u);  // BI_RGB
    EXPECT_EQ(U32(f, bmi + 20), cbBits);
    EXPECT_EQ(U32(f, bmi + 32), 0u);  // no colour table
    // Pixels: the top-left one sits in the last row; the bottom-right in the first.
    const size_t px = s + offBits;
    const size_t row = EmfWriter::RowBytes(w);
    // Same bottom-up addressing as Bits, so a wrong row order in the encoding reads the wrong
    // pixel here.
    auto pixel = [&](int x, int y) { return &f.at(px + row * (h - 1 - y) + 3 * x); };
    EXPECT_EQ(pixel(0, 0)[0], 0);
    EXPECT_EQ(pixel(0, 0)[1], 0);
    EXPECT_EQ(pixel(0, 0)[2], 200);
    // Bottom-right holds blue w - 1 and green h - 1, which is 96 and 12 for 97 x 13. A mirrored or
    // swapped row order would fail this check.
    EXPECT_EQ(pixel(w - 1, h - 1)[0], w - 1);
    EXPECT_EQ(pixel(w - 1, h - 1)[1], h - 1);

    // End of file.
    const size_t e = records[2].offset;
    EXPECT_EQ(records[2].size, 20u);
    // The end record lists no palette entries, and its last field repeats the record's own size.
    EXPECT_EQ(U32(f, e + 8), 0u);
    EXPECT_EQ(U32(f, e + 16), 20u);
}

// 1 x 1 and 3 x 2 need row padding (3 bytes to 4, 9 to 12). 4 x 5 needs none (12 bytes), and 97 x
// 13 pads 291 bytes to 292.
INSTANTIATE_TEST_SUITE_P(Sizes, EmfWriterSizeTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{4, 5}, std::pair{97, 13}));

TEST(EmfWriterTest, RefusesBitsThatDoNotMatchTheSize) {
    // Zero or negative sides are refused, whatever bits come with them.
    EXPECT_TRUE(EmfWriter::Encode(0, 5, {}).empty());
    EXPECT_TRUE(EmfWriter::Encode(5, 0, {}).empty());
    EXPECT_TRUE(EmfWriter::Encode(-1, 1, Bits(1, 1)).empty());
    // A 3 x 3 block (36 bytes) for a 3 x 2 size, which needs 24, is refused, as are 18 bytes of
    // unpadded rows.
    EXPECT_TRUE(EmfWriter::Encode(3, 2, Bits(3, 3)).empty());
    std::vector<uint8_t> unpadded(3 * 3 * 2);
    EXPECT_TRUE(EmfWriter::Encode(3, 2, unpadded).empty());
    // Over 4 GB the record sizes would wrap.
    EXPECT_TRUE(EmfWriter::Encode(40000, 40000, Bits(1, 1)).empty());
}

class EmfWriterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place with a unique name and creates the folder, so each
        // test gets a directory of its own.
        std::string tmpl = (fs::temp_directory_path() / "qf_emf_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Counts every entry, so a temporary left beside the target would raise the count.
    size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
    fs::path dir_;
};

TEST_F(EmfWriterFileTest, WritesTheEncodedFileAndReplacesAnOldOne) {
    const std::string path = (dir_ / "flowchart.emf").string();
    // A longer old file: matching bytes below prove it was replaced, not overwritten in place with
    // a 5000-byte tail left over.
    std::ofstream(path) << std::string(5000, 'x');
    // Preset, so the test shows that a successful Write clears the text.
    std::string error = "left over";
    ASSERT_TRUE(EmfWriter::Write(path, 3, 2, Bits(3, 2), error)) << error;
    EXPECT_EQ(error, "");
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, EmfWriter::Encode(3, 2, Bits(3, 2)));
    // Only the target remains; no temporary is left beside it.
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(EmfWriterFileTest, FailuresNameThePathAndLeaveNoFile) {
    const std::string missing = (dir_ / "no folder" / "flowchart.emf").string();
    std::string error;
    EXPECT_FALSE(EmfWriter::Write(missing, 3, 2, Bits(3, 2), error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    const std::string bad = (dir_ / "bad.emf").string();
    // Bits of a 2 x 2 bitmap with a 3 x 2 size: Encode refuses them, and Write must still name the
    // path.
    EXPECT_FALSE(EmfWriter::Write(bad, 3, 2, Bits(2, 2), error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    // Neither failure leaves a file behind, partial or temporary.
    EXPECT_EQ(FileCount(), 0u);
}

}  // namespace
}  // namespace quillfen::standin
