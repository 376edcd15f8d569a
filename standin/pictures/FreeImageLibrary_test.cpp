/*
 * Checks the FreeImage-backed image library by capturing pictures into handles, saving them in
 * each export format and reading the files back with FreeImage itself, so every expectation is
 * measured independently of the code under test. Each test gets a fresh temporary folder from
 * SetUp, removed whole by TearDown, so the lists of files in it show that no temporary file is
 * left behind. The fixture's library is built over a Faults object, so an error armed under
 * "ImageLibrary.<operation>" is raised by that call. Other checks cover error texts, handles that
 * name no image, Rescale's block averaging and how pixel memory is shared.
 */
#include "standin/pictures/FreeImageLibrary.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Faults.h"
#include "standin/pictures/EmfWriter.h"
#include "support/AllocationCounter.h"
#include "support/FullDisk.h"

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

// Colours as pictures hold them, &H00BBGGRR&.
constexpr uint32_t kRedPixel = 0x0000FF;
// In the &H00BBGGRR& layout red is the low byte, so these read as pure red, green and blue.
constexpr uint32_t kGreenPixel = 0x00FF00;
constexpr uint32_t kBluePixel = 0xFF0000;
// Red FF, green 80 and blue 00: the one colour of the four that mixes two channels at different
// levels.
constexpr uint32_t kOrange = 0x0080FF;

// Halves of 16 and 12 give the area borders, and 32 pixels of 3 bytes make 96-byte rows, a
// multiple of 4, so a 24-bit copy of the picture has no row padding.
constexpr int kW = 32;
constexpr int kH = 24;

// Four areas of one colour each: red top left, green top right, blue bottom
// left, orange bottom right.
std::shared_ptr<os::Picture> Quadrants(os::PictureType type = os::PictureType::kBitmap) {
    // Row-major with the top row first, index y * kW + x, as os::Picture takes its pixels.
    std::vector<uint32_t> pixels(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels[y * kW + x] = y < kH / 2 ? (x < kW / 2 ? kRedPixel : kGreenPixel) : (x < kW / 2 ? kBluePixel : kOrange);
    // The same pixels under any picture type, so tests can compare results of different types with
    // one Quadrants() call.
    return std::make_shared<os::Picture>(type, kW, kH, std::move(pixels));
}

// A busy picture, where the JPEG quality shows in the file size.
std::shared_ptr<os::Picture> Noise(int w, int h) {
    // The cast makes the product a size_t, not an int, before the vector is sized.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // A fixed seed makes the sequence repeat on every call, so a second Noise(w, h) gives the very
    // pixels of the first and can serve as the expected result.
    uint32_t state = 12345;
    for (auto& p : pixels) {
        state = state * 1103515245u + 12345u;
        // Bits 8 to 31 of the state, cut to three colour bytes; the low byte of the state is not
        // used.
        p = (state >> 8) & 0xFFFFFF;
    }
    return os::Picture::Bitmap(w, h, std::move(pixels));
}

// Centres of the four areas, with their colours.
struct Probe {
    // Each probe lies at a quarter point, e.g. (8, 6) for red: 8 pixels from the vertical border
    // at x = 16 and 6 from the horizontal one at y = 12, so lossy formats' blurring along the
    // borders does not reach it.
    int x, y;
    uint32_t colour;
};
constexpr Probe kProbes[] = {{kW / 4, kH / 4, kRedPixel},
                             {3 * kW / 4, kH / 4, kGreenPixel},
                             {kW / 4, 3 * kH / 4, kBluePixel},
                             {3 * kW / 4, 3 * kH / 4, kOrange}};

// The largest difference of any one channel, e.g. 0x0080FF against 0x0078FA: red 5, green 8, blue
// 0, so 8.
int Distance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

// A file read back with FreeImage itself.
struct ReadBack {
    FREE_IMAGE_FORMAT type = FIF_UNKNOWN;
    int width = 0, height = 0;
    unsigned bpp = 0;
    bool palette = false;
    std::vector<uint32_t> pixels;  // top row first, &H00BBGGRR&
    // at() throws on a position outside the pixels read, so a file of the wrong size fails the
    // test instead of reading past the vector.
    uint32_t At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

// Type, size, depth and palette are taken from the bitmap as loaded, before it is converted to 24
// bits for the pixels.
ReadBack Read(const std::string& path) {
    ReadBack r;
    r.type = FreeImage_GetFileType(path.c_str(), 0);
    FIBITMAP* bitmap = FreeImage_Load(r.type, path.c_str(), 0);
    // An unreadable file leaves width and height 0 and no pixels; the BMP test asserts on that
    // before it relies on the read.
    if (bitmap == nullptr) return r;
    r.width = static_cast<int>(FreeImage_GetWidth(bitmap));
    r.height = static_cast<int>(FreeImage_GetHeight(bitmap));
    r.bpp = FreeImage_GetBPP(bitmap);
    r.palette = FreeImage_GetColorType(bitmap) == FIC_PALETTE;
    // Converting first lets every depth, palette and 32-bit included, unpack through the one
    // 3-byte layout below.
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
    FreeImage_Unload(bitmap);
    for (int y = 0; y < r.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(rgb, r.height - 1 - y);
        for (int x = 0; x < r.width; ++x)
            r.pixels.push_back(row[3 * x + FI_RGBA_RED] | (row[3 * x + FI_RGBA_GREEN] << 8) |
                               (static_cast<uint32_t>(row[3 * x + FI_RGBA_BLUE]) << 16));
    }
    FreeImage_Unload(rgb);
    return r;
}

// The compression tag (259) of the first directory of a little-endian TIFF.
int TiffCompression(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    auto u16 = [&](size_t at) { return b.at(at) | (b.at(at + 1) << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    // Only an "II" (little-endian) file is parsed; anything else, or fewer than 8 bytes, answers
    // -1.
    if (b.size() < 8 || b[0] != 'I' || b[1] != 'I') return -1;
    // Bytes 4 to 7 of the header hold the offset of the first directory, which starts with its
    // 2-byte entry count.
    const size_t ifd = u32(4);
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        // Entries are 12 bytes each after the count: the tag at 0 and, for a short value, the
        // value itself at 8.
        const size_t e = ifd + 2 + 12 * i;
        if (u16(e) == 259) return u16(e + 8);
    }
    // -1 when the directory has no compression entry; a file cut short inside the directory throws
    // from at() instead.
    return -1;
}

class FreeImageLibraryTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place and creates the folder, so each test has its own empty
    // folder; the ASSERT stops the test if none could be made.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qf_fil_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    // remove_all takes every file the test wrote along with the folder.
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
    // return void; a failed capture returns handle 0.
    long Capture(const os::Picture& picture) {
        long handle = 0;
        EXPECT_TRUE(lib_.CreateFromPicture(picture, handle, 0)) << lib_.LastErrorText();
        EXPECT_NE(handle, 0);
        return handle;
    }
    // Files in the test folder, to see that no temporary file is left behind.
    std::vector<std::string> Files() const {
        // directory_iterator gives no set order, so callers that expect more than one name sort
        // the list first.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }
    // A 32-bit image, as a PNG with alpha loads.
    long Load32BitImage() { return LoadThrough(FreeImage_Allocate(4, 4, 32), FIF_PNG, "alpha.png"); }
    // The bitmap written to a file and loaded by the library (the bitmap is released).
    long LoadThrough(FIBITMAP* bmp, FREE_IMAGE_FORMAT type, const std::string& name) {
        // The file is written by FreeImage, not by the library, so the handle holds an image the
        // library read and did not capture from a picture.
        const std::string path = Path(name);
        EXPECT_TRUE(FreeImage_Save(type, bmp, path.c_str(), 0));
        // LoadThrough owns the bitmap passed in and releases it once it is written.
        FreeImage_Unload(bmp);
        long handle = 0;
        EXPECT_TRUE(lib_.Load(path, handle, 0, 0)) << lib_.LastErrorText();
        return handle;
    }

    // Members are built in the order declared, so faults_ exists before lib_ is given its address,
    // and lib_ is destroyed first.
    fs::path dir_;
    Faults faults_;
    FreeImageLibrary lib_{&faults_};
};

struct SaveCase {
    const char* name;
    long format;
    long flags;
    FREE_IMAGE_FORMAT type;
    int tolerance;  // per channel, at the centres of the areas
    // A palette file is also expected to be 8 bits deep.
    bool palette;
};
// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class FreeImageLibrarySaveTest : public FreeImageLibraryTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FreeImageLibrarySaveTest, WritesTheFormatWithItsSizeAndColours) {
    const SaveCase& c = GetParam();
    long handle = Capture(*Quadrants());
    // The file name carries the case's extension, e.g. flowchart.gif.
    const std::string path = Path(std::string("flowchart.") + c.name);
    ASSERT_TRUE(lib_.Save(handle, path, c.format, c.flags, true)) << lib_.LastErrorText();
    // A successful Save leaves the error text empty.
    EXPECT_EQ(lib_.LastErrorText(), "");

    const ReadBack r = Read(path);
    EXPECT_EQ(r.type, c.type);
    // ASSERT, because At() below would throw on a read of the wrong size.
    ASSERT_EQ(r.width, kW);
    ASSERT_EQ(r.height, kH);
    EXPECT_EQ(r.palette, c.palette);
    if (c.palette) {
        EXPECT_EQ(r.bpp, 8u);
    }
    for (const Probe& p : kProbes)
        EXPECT_LE(Distance(r.At(p.x, p.y), p.colour), c.tolerance) << "at " << p.x << "," << p.y;
    // Tolerance 0 marks the lossless formats, which must match every pixel, edges included, not
    // just the four probes.
    if (c.tolerance == 0) {
        // Lossless: every pixel, edges included.
        const auto source = Quadrants();
        EXPECT_EQ(r.pixels, source->Pixels());
    }
    // The image itself is unchanged by the conversions the format needed.
    EXPECT_EQ(lib_.Width(handle), kW);
    std::shared_ptr<os::Picture> back;
    ASSERT_TRUE(lib_.ToPicture(handle, back));
    // Whatever conversion the format needed, the held image's pixels are exactly those captured.
    EXPECT_EQ(back->Pixels(), Quadrants()->Pixels());
    // The saved file is the folder's only one, so no temporary file stays behind.
    EXPECT_EQ(Files().size(), 1u);
    lib_.Free(handle);
}

// JPEG at quality 90 may drift up to 12 per channel at the probes and GIF, quantized to a palette,
// up to 2; the other three formats are lossless.
INSTANTIATE_TEST_SUITE_P(Formats, FreeImageLibrarySaveTest,
                         ::testing::Values(SaveCase{"bmp", os::kImageFormatBmp, 0, FIF_BMP, 0, false},
                                           SaveCase{"png", os::kImageFormatPng, 0, FIF_PNG, 0, false},
                                           SaveCase{"tif", os::kImageFormatTiff, os::kTiffLzw, FIF_TIFF, 0, false},
                                           SaveCase{"jpg", os::kImageFormatJpeg, 90, FIF_JPEG, 12, false},
                                           SaveCase{"gif", os::kImageFormatGif, 0, FIF_GIF, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreeImageLibraryTest, JpegQualityFlagDecidesTheFileSize) {
    // Noise barely compresses, so the JPEG quality decides how much of it is kept.
    long handle = Capture(*Noise(64, 64));
    ASSERT_TRUE(lib_.Save(handle, Path("q90.jpg"), os::kImageFormatJpeg, 90, true));
    ASSERT_TRUE(lib_.Save(handle, Path("q10.jpg"), os::kImageFormatJpeg, 10, true));
    // The quality-10 file must be under half the size of the quality-90 one.
    EXPECT_LT(fs::file_size(Path("q10.jpg")) * 2, fs::file_size(Path("q90.jpg")));
}

TEST_F(FreeImageLibraryTest, TiffFlagsChooseTheCompression) {
    long handle = Capture(*Quadrants());
    ASSERT_TRUE(lib_.Save(handle, Path("lzw.tif"), os::kImageFormatTiff, os::kTiffLzw, true));
    // TIFF_NONE is FreeImage's own flag, passed as Save's flags unchanged.
    ASSERT_TRUE(lib_.Save(handle, Path("none.tif"), os::kImageFormatTiff, TIFF_NONE, true));
    EXPECT_EQ(TiffCompression(Path("lzw.tif")), 5);  // LZW
    // 1 is the tag value for no compression.
    EXPECT_EQ(TiffCompression(Path("none.tif")), 1);
}

TEST_F(FreeImageLibraryTest, EmfFormatWrapsTheBitmapInAMetafile) {
    long handle = Capture(*Quadrants());
    const std::string path = Path("flowchart.emf");
    ASSERT_TRUE(lib_.Save(handle, path, os::kImageFormatEmf, 0, true)) << lib_.LastErrorText();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (b.at(at + 3) << 24));
    };
    ASSERT_GE(b.size(), 108u);
    // The header record's type at 0, its signature at 40 and the total size at 48, which must
    // equal the file's length.
    EXPECT_EQ(u32(0), EmfWriter::kEmrHeader);
    EXPECT_EQ(u32(40), EmfWriter::kSignature);
    EXPECT_EQ(u32(48), b.size());
    // The DIB of the stretch record: its rows bottom first, blue-green-red.
    const size_t record = u32(4);
    ASSERT_EQ(u32(record), EmfWriter::kEmrStretchDiBits);
    // Offset 40 of the stretch record holds the width, checked against kW.
    EXPECT_EQ(u32(record + 40), static_cast<uint32_t>(kW));
    // Offset 56 of the record holds where its bits start, counted from the record's start.
    const size_t bits = record + u32(record + 56);
    const size_t row = EmfWriter::RowBytes(kW);
    auto pixel = [&](int x, int y) {
        // Rows are stored bottom first, so y maps to row kH - 1 - y, and each pixel's bytes are
        // blue, green, red.
        const size_t at = bits + row * (kH - 1 - y) + 3 * x;
        return static_cast<uint32_t>(b.at(at + 2) | (b.at(at + 1) << 8) | (b.at(at) << 16));
    };
    for (const Probe& p : kProbes) EXPECT_EQ(pixel(p.x, p.y), p.colour);
    // The corner pixels fix the orientation: top-left red and bottom-right orange.
    EXPECT_EQ(pixel(0, 0), kRedPixel);
    EXPECT_EQ(pixel(kW - 1, kH - 1), kOrange);
}

// A long chart's picture is tens of megabytes, and memory may be short
// (a small address space): the metafile is written from the picture as it
// is held, never from a copy of it, so it needs no second picture's memory.
TEST_F(FreeImageLibraryTest, AMetafileNeedsNoSecondCopyOfThePicture) {
    // 1500 x 1000 pixels at 3 bytes is 4,500,000 bytes, and a 4500-byte row needs no padding.
    constexpr int kWide = 1500, kHigh = 1000;  // 4.5 MB of pixels
    const long handle = Capture(*Noise(kWide, kHigh));
    const std::string path = Path("long.emf");
    bool saved = false;
    {
        // The limit of 1 << 20 (1,048,576) bytes holds only inside this block and is far below the
        // picture's size, so any full copy of it would fail.
        testing::AllocationLimit limit(1 << 20);
        saved = lib_.Save(handle, path, os::kImageFormatEmf, 0, true);
    }
    ASSERT_TRUE(saved) << lib_.LastErrorText();
    // The BMP is written once the limit is gone and supplies the bottom-up 24-bit rows Encode
    // takes.
    ASSERT_TRUE(lib_.Save(handle, Path("long.bmp"), os::kImageFormatBmp, 0, true)) << lib_.LastErrorText();
    std::ifstream in(path, std::ios::binary), bmp(Path("long.bmp"), std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint8_t> bits((std::istreambuf_iterator<char>(bmp)), {});
    bits.erase(bits.begin(), bits.begin() + 54);  // a plain BMP's headers
    // The metafile must equal, byte for byte, the one Encode makes from the same rows.
    EXPECT_EQ(written, EmfWriter::Encode(kWide, kHigh, bits));
    std::vector<std::string> files = Files();
    std::sort(files.begin(), files.end());
    // Sorted, since directory order is not fixed; only the two files written are there.
    EXPECT_EQ(files, (std::vector<std::string>{"long.bmp", "long.emf"}));
}

TEST_F(FreeImageLibraryTest, ImagesOfOtherDepthsAreConvertedOnlyWhenAllowed) {
    long handle = Load32BitImage();
    ASSERT_NE(handle, 0);
    // Without leave to convert, a 32-bit image is refused for GIF, the text names GIF and no file
    // is created.
    EXPECT_FALSE(lib_.Save(handle, Path("a.gif"), os::kImageFormatGif, 0, false));
    EXPECT_NE(lib_.LastErrorText().find("GIF"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("a.gif")));
    // With leave to convert the same image is written, quantized to 8 bits.
    EXPECT_TRUE(lib_.Save(handle, Path("a.gif"), os::kImageFormatGif, 0, true)) << lib_.LastErrorText();
    EXPECT_EQ(Read(Path("a.gif")).bpp, 8u);
    EXPECT_TRUE(lib_.Save(handle, Path("a.jpg"), os::kImageFormatJpeg, 90, true)) << lib_.LastErrorText();
    EXPECT_EQ(Read(Path("a.jpg")).type, FIF_JPEG);
    // EMF takes the 32-bit image too once conversion is allowed.
    EXPECT_TRUE(lib_.Save(handle, Path("a.emf"), os::kImageFormatEmf, 0, true)) << lib_.LastErrorText();
}

TEST_F(FreeImageLibraryTest, SaveReplacesAnExistingFileWhole) {
    const std::string path = Path("flowchart.png");
    // An existing file longer than nothing, so a save that only overwrote its start would leave
    // its tail behind.
    std::ofstream(path) << "an older file that is much longer than nothing at all";
    long handle = Capture(*Quadrants());
    ASSERT_TRUE(lib_.Save(handle, path, os::kImageFormatPng, 0, true)) << lib_.LastErrorText();
    EXPECT_EQ(Read(path).type, FIF_PNG);
    // The old file is replaced in place and no temporary file is left beside it.
    EXPECT_EQ(Files(), std::vector<std::string>{"flowchart.png"});
}

// The PNG goes to its file as it is encoded: a disk that fills up on the
// way, before the first piece or after many, leaves the old file whole and
// no temporary file, with the disk's reason.
TEST_F(FreeImageLibraryTest, APngTheDiskCannotTakeLeavesTheOldFile) {
    const std::string path = Path("flowchart.png");
    std::ofstream(path) << "the picture saved before";
    const long handle = Capture(*Noise(600, 400));
    // Room for no bytes, for 100 and for 300,000: each runs out before the PNG is complete, the
    // last after many pieces.
    for (std::uintmax_t room : {std::uintmax_t{0}, std::uintmax_t{100}, std::uintmax_t{300000}}) {
        SCOPED_TRACE(room);
        bool saved = true;
        {
            // FullDisk limits the writing only inside this block.
            testing::FullDisk full(room);
            saved = lib_.Save(handle, path, os::kImageFormatPng, 0, true);
        }
        EXPECT_FALSE(saved);
        EXPECT_NE(lib_.LastErrorText().find("The image could not be written to " + path), std::string::npos) << lib_.LastErrorText();
        std::ifstream in(path);
        // The old content survives byte for byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the picture saved before");
        EXPECT_EQ(Files(), std::vector<std::string>{"flowchart.png"});
    }
    // With the limits gone the same save succeeds, with the exact pixels.
    ASSERT_TRUE(lib_.Save(handle, path, os::kImageFormatPng, 0, true)) << lib_.LastErrorText();
    EXPECT_EQ(Read(path).pixels, Noise(600, 400)->Pixels());
    EXPECT_EQ(Read(path).width, 600);
    // The complete file is larger than 300,000 bytes, which is why the largest room above still
    // fails partway.
    EXPECT_GT(fs::file_size(path), std::uintmax_t{300000});
}

TEST_F(FreeImageLibraryTest, SaveFailuresAnswerFalseWithAText) {
    long handle = Capture(*Quadrants());
    // A folder named like a picture, and a plain file that the next cases use as if it were a
    // folder.
    fs::create_directory(Path("folder.png"));
    std::ofstream(Path("file")) << "x";
    struct Case {
        std::string path;
        long format;
        std::string text;  // part of the error text
    } cases[] = {
        {Path("missing/flowchart.png"), os::kImageFormatPng, Path("missing/flowchart.png")},
        {Path("missing/flowchart.emf"), os::kImageFormatEmf, Path("missing/flowchart.emf")},
        {Path("file/flowchart.png"), os::kImageFormatPng, Path("file/flowchart.png")},
        {Path("folder.png"), os::kImageFormatPng, Path("folder.png")},
        {Path("flowchart.xyz"), 42, "Unknown image format"},
        {Path("flowchart.xyz"), -1, "Unknown image format"},
        {"", os::kImageFormatPng, "no file name"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(lib_.Save(handle, c.path, c.format, 0, true)) << c.path;
        EXPECT_NE(lib_.LastErrorText().find(c.text), std::string::npos) << lib_.LastErrorText();
    }
    // A refused format writes nothing.
    EXPECT_FALSE(fs::exists(Path("flowchart.xyz")));
    // Nothing half written, no temporary file left behind.
    std::vector<std::string> files = Files();
    std::sort(files.begin(), files.end());
    // Only the two entries made above remain: no failing case wrote or left a file.
    EXPECT_EQ(files, (std::vector<std::string>{"file", "folder.png"}));
    // The next success clears the text.
    EXPECT_TRUE(lib_.Save(handle, Path("ok.png"), os::kImageFormatPng, 0, true));
    EXPECT_EQ(lib_.LastErrorText(), "");
}

TEST_F(FreeImageLibraryTest, HandlesThatNameNoImageAreRefused) {
    long live = Capture(*Quadrants());
    long freed = Capture(*Quadrants());
    lib_.Free(freed);
    FreeImageLibrary other;
    long foreign = 0;
    ASSERT_TRUE(other.CreateFromPicture(*Quadrants(), foreign, 0));
    // 0, a number no capture gave, a handle of another library and -1; handles are unique in the
    // process, so the other library's handle is not one of lib_'s.
    for (long handle : {0L, live + 1000, foreign, -1L}) {
        SCOPED_TRACE(handle);
        // 7 shows that a refused Clone or CopyForSave leaves its out argument untouched.
        long out = 7;
        EXPECT_EQ(lib_.Width(handle), 0);
        EXPECT_NE(lib_.LastErrorText(), "");
        EXPECT_EQ(lib_.Height(handle), 0);
        EXPECT_FALSE(lib_.Clone(handle, out));
        EXPECT_FALSE(lib_.CopyForSave(handle, out));
        EXPECT_EQ(out, 7);
        // Rescale takes the handle by reference, so it gets a copy.
        long h = handle;
        EXPECT_FALSE(lib_.Rescale(h, 10, 10, os::kFilterBSpline));
        std::shared_ptr<os::Picture> picture;
        EXPECT_FALSE(lib_.ToPicture(handle, picture));
        EXPECT_EQ(picture, nullptr);
        EXPECT_FALSE(lib_.PrepareForSave(handle, 0));
        // The one exact text the tests fix for a missing image.
        EXPECT_EQ(lib_.LastErrorText(), "There is no image to save");
        EXPECT_FALSE(lib_.Save(handle, Path("x.png"), os::kImageFormatPng, 0, true));
        EXPECT_NE(lib_.LastErrorText(), "");
    }
    EXPECT_FALSE(fs::exists(Path("x.png")));
    // Only live is held: freed was released and foreign belongs to the other library.
    EXPECT_EQ(lib_.HeldImages(), 1u);
    // Answers for a good handle clear the text again.
    EXPECT_TRUE(lib_.PrepareForSave(live, 0));
    EXPECT_EQ(lib_.LastErrorText(), "");
}

TEST_F(FreeImageLibraryTest, CreateTakesBitmapsAndMetafilesButNotEmptyPictures) {
    for (auto type : {os::PictureType::kBitmap, os::PictureType::kMetafile, os::PictureType::kEnhancedMetafile}) {
        long handle = 0;
        // Bitmaps and both metafile types are accepted.
        ASSERT_TRUE(lib_.CreateFromPicture(*Quadrants(type), handle, 0));
        EXPECT_EQ(lib_.Width(handle), kW);
        EXPECT_EQ(lib_.Height(handle), kH);
        std::shared_ptr<os::Picture> back;
        ASSERT_TRUE(lib_.ToPicture(handle, back));
        // ToPicture gives a 32-bit bitmap with a handle whatever type was captured.
        EXPECT_EQ(back->Type(), os::PictureType::kBitmap);
        EXPECT_EQ(back->BitCount(), 32);
        EXPECT_NE(back->Handle(), 0);
        EXPECT_EQ(back->Pixels(), Quadrants()->Pixels());
    }
    const os::Picture none(os::PictureType::kNone, 0, 0, {});
    const os::Picture emptyBitmap(os::PictureType::kBitmap, 0, 0, {});
    for (const os::Picture* p : {&none, &emptyBitmap}) {
        long handle = 0;
        // A picture of no type and a bitmap of no size are refused, with handle staying 0 and an
        // error text.
        EXPECT_FALSE(lib_.CreateFromPicture(*p, handle, 0));
        EXPECT_EQ(handle, 0);
        EXPECT_NE(lib_.LastErrorText(), "");
    }
    // One image per accepted type; the refusals added none.
    EXPECT_EQ(lib_.HeldImages(), 3u);
}

TEST_F(FreeImageLibraryTest, RescaleReplacesTheImageOfTheHandle) {
    long handle = Capture(*Quadrants());
    const long before = handle;
    // A reference argument, but the handle keeps its number: only the image under it is replaced.
    ASSERT_TRUE(lib_.Rescale(handle, 16, 12, os::kFilterBSpline)) << lib_.LastErrorText();
    EXPECT_EQ(handle, before);
    EXPECT_EQ(lib_.Width(handle), 16);
    EXPECT_EQ(lib_.Height(handle), 12);
    std::shared_ptr<os::Picture> small;
    ASSERT_TRUE(lib_.ToPicture(handle, small));
    // (3, 3) lies in the red quarter of the 16 x 12 result and (12, 9) in the orange one.
    EXPECT_LE(Distance(small->Pixel(3, 3), kRedPixel), 8);
    EXPECT_LE(Distance(small->Pixel(12, 9), kOrange), 8);
    // The old full-size image was released, not kept beside the new one.
    EXPECT_EQ(lib_.HeldImages(), 1u);

    // Zero and negative sizes, and filter numbers 6 and -1, are refused.
    for (auto [w, h, filter] : {std::tuple{0L, 10L, os::kFilterBSpline}, {10L, 0L, os::kFilterBSpline},
                                {-5L, 10L, os::kFilterBSpline}, {10L, 10L, 6L}, {10L, 10L, -1L}}) {
        EXPECT_FALSE(lib_.Rescale(handle, w, h, filter)) << w << " x " << h << " filter " << filter;
        EXPECT_NE(lib_.LastErrorText(), "");
        // A refused rescale leaves the image as it was.
        EXPECT_EQ(lib_.Width(handle), 16);  // left as it was
    }
}

TEST_F(FreeImageLibraryTest, ACaptureIsHeldInTheClipboardsBlockAndSavedAsTheSamePicture) {
    // 33 pixels wide: rows padded to 4 bytes. Only a bottom-up 24-bit block
    // is laid out as the library keeps images; the others are copied.
    const auto noise = Noise(33, 7);
    struct Case {
        const char* name;
        int bitCount;
        bool topDown;
        bool shared;
    } cases[] = {{"bottom-up 24", 24, false, true}, {"top-down 24", 24, true, false}, {"bottom-up 32", 32, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = os::Picture::Bitmap(33, 7, noise->Pixels(), "", c.bitCount);
        // ToDib gives a 40-byte header followed by the rows.
        std::vector<uint8_t> bytes = source->ToDib();
        if (c.topDown) {
            // Rows top first, as a negative height says.
            const size_t stride = (bytes.size() - 40) / 7;
            std::vector<uint8_t> flipped(bytes.begin(), bytes.begin() + 40);
            // Copies the rows in reverse order after the header.
            for (int y = 6; y >= 0; --y)
                flipped.insert(flipped.end(), bytes.begin() + 40 + stride * y, bytes.begin() + 40 + stride * (y + 1));
            const uint32_t minus7 = static_cast<uint32_t>(-7);
            // Bytes 8 to 11 of the header are its height, here -7 little-endian, which says the
            // rows are top first.
            for (int i = 0; i < 4; ++i) flipped[8 + i] = static_cast<uint8_t>(minus7 >> (8 * i));
            bytes = std::move(flipped);
        }
        // Held by shared_ptr, so its use count shows whether the library kept a reference to the
        // block.
        auto block = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        auto picture = os::Picture::OfDib(os::PictureType::kBitmap, block);
        ASSERT_NE(picture, nullptr);
        long handle = Capture(*picture);
        // With the picture gone, only the library could still hold the block.
        picture.reset();
        // A count above 1 means the library shares the block instead of copying it.
        EXPECT_EQ(block.use_count() > 1, c.shared);
        long work = 0;
        ASSERT_TRUE(lib_.CopyForSave(handle, work));
        for (auto [format, extension] : {std::pair{os::kImageFormatPng, ".png"}, std::pair{os::kImageFormatBmp, ".bmp"}}) {
            const std::string path = Path(c.name + std::string(extension));
            ASSERT_TRUE(lib_.Save(work, path, format, 0, true)) << lib_.LastErrorText();
            const ReadBack r = Read(path);
            EXPECT_EQ(r.type, format == os::kImageFormatPng ? FIF_PNG : FIF_BMP) << extension;
            EXPECT_EQ(r.pixels, noise->Pixels()) << extension;
        }
        // Headers and rows of 100 bytes (99 and one of padding), nothing more.
        EXPECT_EQ(fs::file_size(Path(c.name + std::string(".bmp"))), 54u + 100 * 7);
        lib_.Free(work);
        lib_.Free(handle);
        // The work copy held the block too, and only with both freed is it given back.
        EXPECT_EQ(block.use_count(), 1);  // given back with the last image over it
    }
}

TEST_F(FreeImageLibraryTest, ALargeReductionKeepsEachAreasColour) {
    // 200 x 6000: red above, blue below, a green band down the right.
    std::vector<uint32_t> pixels(200 * 6000);
    for (int y = 0; y < 6000; ++y)
        for (int x = 0; x < 200; ++x) pixels[static_cast<size_t>(y) * 200 + x] = x >= 150 ? kGreenPixel : y < 3000 ? kRedPixel : kBluePixel;
    long handle = Capture(*os::Picture::Bitmap(200, 6000, std::move(pixels)));
    // Reductions of 20 by 20, 5 by 10 and about 28.6 by 13.3.
    for (auto [w, h] : {std::pair{10L, 300L}, std::pair{40L, 600L}, std::pair{7L, 450L}}) {
        long work = 0;
        ASSERT_TRUE(lib_.Clone(handle, work));
        ASSERT_TRUE(lib_.Rescale(work, w, h, os::kFilterBSpline)) << lib_.LastErrorText();
        std::shared_ptr<os::Picture> small;
        ASSERT_TRUE(lib_.ToPicture(work, small));
        ASSERT_EQ(small->Width(), w);
        ASSERT_EQ(small->Height(), h);
        // left is a quarter of the width, well inside red or blue; right is the last column,
        // inside the green band, e.g. 6 of 7 for the 7-wide result.
        const int left = static_cast<int>(w / 4), right = static_cast<int>(w - 1);
        EXPECT_LE(Distance(small->Pixel(left, static_cast<int>(h / 4)), kRedPixel), 8) << w << " x " << h;
        EXPECT_LE(Distance(small->Pixel(left, static_cast<int>(3 * h / 4)), kBluePixel), 8) << w << " x " << h;
        EXPECT_LE(Distance(small->Pixel(right, static_cast<int>(h / 2)), kGreenPixel), 8) << w << " x " << h;
        lib_.Free(work);
    }
}

// The filter runs on the exact averages of whole blocks, each rounded to the
// nearest level, the blocks counted from the top-left corner: a picture of
// every level gives the same preview as the filter over those averages.
TEST_F(FreeImageLibraryTest, ALargeReductionFiltersTheRoundedBlockAverages) {
    // Sizes that no block size divides, so the blocks leave a remainder at the right and bottom.
    const int width = 61, height = 4003;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    uint32_t seed = 12345;
    for (auto& p : pixels) {
        seed = seed * 1103515245 + 12345;
        p = (seed >> 8) & 0xFFFFFF;
    }
    const long handle = Capture(*os::Picture::Bitmap(width, height, pixels));
    struct Case {
        long w, h, filter;
    } cases[] = {{3, 200, os::kFilterBSpline}, {30, 1000, FILTER_BOX}, {61, 150, FILTER_BILINEAR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Blocks of width / (2 * w) by height / (2 * h), at least 1: for 3 x 200, 10 x 10 blocks,
        // 6 x 400 of them over 60 x 4000 pixels, the last column and 3 rows left out; for 30 x
        // 1000, 1 x 2 blocks, 61 x 2001 of them; for 61 x 150, 1 x 13 blocks, 61 x 307 of them.
        const int bx = std::max(1, static_cast<int>(width / (2 * c.w))), by = std::max(1, static_cast<int>(height / (2 * c.h)));
        const int rw = width / bx, rh = height / by;
        FIBITMAP* blocks = FreeImage_Allocate(rw, rh, 24);
        for (int ry = 0; ry < rh; ++ry)
            for (int rx = 0; rx < rw; ++rx)
                for (int k = 0; k < 3; ++k) {
                    uint64_t sum = 0;
                    for (int y = ry * by; y < (ry + 1) * by; ++y)
                        for (int x = rx * bx; x < (rx + 1) * bx; ++x) sum += (pixels[static_cast<size_t>(y) * width + x] >> (8 * k)) & 0xFF;
                    const uint64_t area = static_cast<uint64_t>(bx) * by;
                    // Red is the pixel's low byte and a bitmap's third.
                    FreeImage_GetScanLine(blocks, rh - 1 - ry)[3 * rx + 2 - k] = static_cast<BYTE>((sum + area / 2) / area);
                }
        // The expected preview is FreeImage's own rescale of the block averages, with the same
        // filter number.
        FIBITMAP* expected = FreeImage_Rescale(blocks, static_cast<int>(c.w), static_cast<int>(c.h), static_cast<FREE_IMAGE_FILTER>(c.filter));
        long work = 0;
        ASSERT_TRUE(lib_.Clone(handle, work));
        ASSERT_TRUE(lib_.Rescale(work, c.w, c.h, c.filter)) << lib_.LastErrorText();
        std::shared_ptr<os::Picture> small;
        ASSERT_TRUE(lib_.ToPicture(work, small));
        int differing = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const BYTE* p = FreeImage_GetScanLine(expected, static_cast<int>(c.h - 1 - y)) + 3 * x;
                // Counts the differing pixels, so a failure reports how many there are.
                differing += small->Pixel(x, y) != (p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16));
            }
        EXPECT_EQ(differing, 0);
        FreeImage_Unload(expected);
        FreeImage_Unload(blocks);
        lib_.Free(work);
    }
}

TEST_F(FreeImageLibraryTest, GifAndJpegRefuseSidesBeyondTheirLimitNamingIt) {
    // 70,000 pixels tall: more than a 16-bit side holds.
    const long handle = LoadThrough(FreeImage_Allocate(3, 70000, 24), FIF_BMP, "tall.bmp");
    ASSERT_NE(handle, 0);
    struct Case {
        long format;
        const char* file;
        const char* name;  // in the text; empty: written
    } cases[] = {
        {os::kImageFormatGif, "tall.gif", "GIF"},
        {os::kImageFormatJpeg, "tall.jpg", "JPEG"},
        {os::kImageFormatPng, "tall.png", ""},
        {os::kImageFormatTiff, "tall.tif", ""},
    };
    for (const Case& c : cases) {
        const bool saved = lib_.Save(handle, Path(c.file), c.format, 0, true);
        // An empty name means the format is expected to write the file.
        EXPECT_EQ(saved, std::string(c.name).empty()) << c.file;
        // A file exists exactly when the save succeeded.
        EXPECT_EQ(fs::exists(Path(c.file)), saved) << c.file;
        if (saved) continue;
        const std::string text = lib_.LastErrorText();
        // The text names the format and its limit, and below the image's size.
        EXPECT_NE(text.find(std::string("A ") + c.name + " picture can be at most 65,535 pixels"), std::string::npos) << text;
        EXPECT_NE(text.find("3 x 70000"), std::string::npos) << text;
    }
}

TEST_F(FreeImageLibraryTest, CloneAndCopyForSaveAreIndependent) {
    long original = Capture(*Quadrants());
    for (bool forSave : {false, true}) {
        long copy = 0;
        // Both ways of copying are checked the same way.
        ASSERT_TRUE(forSave ? lib_.CopyForSave(original, copy) : lib_.Clone(original, copy));
        EXPECT_NE(copy, 0);
        EXPECT_NE(copy, original);
        // Shrinking the copy must not touch the original.
        ASSERT_TRUE(lib_.Rescale(copy, 4, 3, os::kFilterBSpline));
        EXPECT_EQ(lib_.Width(original), kW);
        long other = 0;
        // Cloning and freeing the original meanwhile must not disturb the copy.
        ASSERT_TRUE(lib_.Clone(original, other));
        lib_.Free(other);
        EXPECT_EQ(lib_.Width(copy), 4);
        lib_.Free(copy);
        EXPECT_EQ(lib_.Height(original), kH);
    }
    // Each copy was freed, leaving only the original.
    EXPECT_EQ(lib_.HeldImages(), 1u);
}

TEST_F(FreeImageLibraryTest, LoadReplacesTheImageOfTheHandleOnlyOnSuccess) {
    long small = Capture(*Quadrants());
    ASSERT_TRUE(lib_.Rescale(small, 8, 6, os::kFilterBSpline));
    long big = Capture(*Quadrants());
    // Load is given format 0, and the name has no extension, so the format must come from the
    // file's content.
    const std::string bmp = Path("QZT1.tmp");  // no extension to go by
    ASSERT_TRUE(lib_.Save(big, bmp, os::kImageFormatBmp, 0, true));

    long work = small;
    // Loaded into an existing handle, the number stays and the image under it is replaced.
    ASSERT_TRUE(lib_.Load(bmp, work, 0, 0)) << lib_.LastErrorText();
    EXPECT_EQ(work, small);
    EXPECT_EQ(lib_.Width(work), kW);
    // The small image was released when the loaded one took its handle.
    EXPECT_EQ(lib_.HeldImages(), 2u);  // the small image was released

    std::ofstream(Path("garbage.bmp")) << "not a picture";
    // Back to 8 x 6, so a width of 8 shows the image stayed through the failures below.
    ASSERT_TRUE(lib_.Rescale(work, 8, 6, os::kFilterBSpline));
    // A missing file, a file that is no picture and a folder: each is refused with its path in the
    // text.
    for (const std::string& path : {Path("missing.bmp"), Path("garbage.bmp"), dir_.string()}) {
        EXPECT_FALSE(lib_.Load(path, work, 0, 0));
        EXPECT_NE(lib_.LastErrorText().find(path), std::string::npos) << lib_.LastErrorText();
        EXPECT_EQ(work, small);
        EXPECT_EQ(lib_.Width(work), 8);  // still the image it held
    }

    long fresh = 0;
    // Loading into handle 0 makes a new handle.
    ASSERT_TRUE(lib_.Load(bmp, fresh, 0, 0));
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(lib_.Height(fresh), kH);
    EXPECT_EQ(lib_.HeldImages(), 3u);
}

// The export writes its temporary bitmap from the work copy of the held
// picture and reads it back: the file is read whole, and where it holds the
// very pixels of an image held already, the image read shares its memory
// instead of being a second picture's worth of fresh memory.
TEST_F(FreeImageLibraryTest, ABitmapReadBackWithAHeldImagesPixelsSharesItsMemory) {
    const auto noise = Noise(33, 70);
    long held = Capture(*noise);
    const size_t picture = lib_.HeldPixelBytes();
    // Rows of 33 pixels at 3 bytes are 99 bytes padded to 100, for 70 rows 7000.
    ASSERT_EQ(picture, 100u * 70);  // rows of 99 bytes and one of padding
    long work = 0;
    ASSERT_TRUE(lib_.CopyForSave(held, work));
    const std::string bmp = Path("QZT1.tmp");
    ASSERT_TRUE(lib_.Save(work, bmp, os::kImageFormatBmp, 0, true)) << lib_.LastErrorText();
    // Replaces the work copy by the file read back, which holds the held image's very pixels.
    ASSERT_TRUE(lib_.Load(bmp, work, 0, 0)) << lib_.LastErrorText();
    // Still one picture's worth: the image read shares the held image's memory.
    EXPECT_EQ(lib_.HeldPixelBytes(), picture);
    std::shared_ptr<os::Picture> back;
    ASSERT_TRUE(lib_.ToPicture(work, back));
    EXPECT_EQ(back->Pixels(), noise->Pixels());

    // A file that differs in one byte of its last row is a picture of its own.
    std::fstream file(bmp, std::ios::in | std::ios::out | std::ios::binary);
    // The file stores rows bottom first, so the last row, at 54 + 100 * 69, is the top one; byte 5
    // of it is the red of pixel 1.
    file.seekp(54 + 100 * 69 + 5);
    file.put('\x11');
    file.close();
    ASSERT_TRUE(lib_.Load(bmp, work, 0, 0)) << lib_.LastErrorText();
    // A changed byte makes the read image a picture of its own.
    EXPECT_EQ(lib_.HeldPixelBytes(), 2 * picture);
    ASSERT_TRUE(lib_.ToPicture(work, back));
    EXPECT_NE(back->Pixels(), noise->Pixels());
    // Only the red byte of pixel (1, 0) changed.
    EXPECT_EQ(back->Pixel(1, 0), (noise->Pixel(1, 0) & 0xFFFF00) | 0x11);  // the top row is stored last
    std::shared_ptr<os::Picture> original;
    ASSERT_TRUE(lib_.ToPicture(held, original));
    // The held image keeps the original pixels.
    EXPECT_EQ(original->Pixels(), noise->Pixels());
    // Freed, the shared memory goes with the last image over it.
    lib_.Free(work);
    // Freeing the work image gives back its own memory only.
    EXPECT_EQ(lib_.HeldPixelBytes(), picture);
}

// Every BMP reads with its pixels, size and resolution, whichever way the
// library takes to read it: the export's own bitmaps as they stand, others
// by the program's reader, as an inserted picture is read. A file whose
// last row is cut short is refused, as its insert is.
TEST_F(FreeImageLibraryTest, ABmpLoadsWithItsPixelsSizeAndResolution) {
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
    };
    const auto write = [](const std::string& path, const std::vector<char>& b) {
        std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    };
    // Three little-endian bytes from the offset; the values checked below fit in them.
    const auto dpm = [](const std::vector<char>& b, size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(b.at(at)) | static_cast<uint8_t>(b.at(at + 1)) << 8 |
                                     static_cast<uint8_t>(b.at(at + 2)) << 16);
    };
    struct Case {
        const char* name;
        int width, height, bpp;
        std::function<void(std::vector<char>&)> edit;  // of the file FreeImage wrote
        bool refused = false;
    };
    const auto none = [](std::vector<char>&) {};
    const Case cases[] = {
        {"one pixel", 1, 1, 24, none},
        {"rows padded by 3", 5, 3, 24, none},
        {"rows padded by 2", 2, 4, 24, none},
        {"rows unpadded", 4, 2, 24, none},
        {"pixels after a gap", 3, 3, 24,
         [](std::vector<char>& b) {
             // Ten filler bytes after the headers, with the pixel offset at byte 10 set to 64,
             // that is 54 + 10, to skip them.
             b.insert(b.begin() + 54, 10, '\x7f');
             b[10] = 64;
         }},
        {"last row cut short", 3, 3, 24, [](std::vector<char>& b) { b.resize(b.size() - 2); }, true},
        {"rows top first", 3, 2, 24,
         [](std::vector<char>& b) {
             // Negative height, the rows swapped to match.
             for (int i = 22; i < 26; ++i) b[i] = static_cast<char>(~b[i] + (i == 22));
             // Swaps the two 12-byte rows so the pixels stay where they were.
             std::swap_ranges(b.begin() + 54, b.begin() + 66, b.begin() + 66);
         }},
        {"palette", 6, 3, 8, none},
        {"32 bits", 3, 3, 32, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FIBITMAP* noise = FreeImage_Allocate(c.width, c.height, 24);
        for (int y = 0; y < c.height; ++y) {
            BYTE* row = FreeImage_GetScanLine(noise, y);
            for (int x = 0; x < 3 * c.width; ++x) row[x] = static_cast<BYTE>(37 * x + 101 * y + 7);
        }
        // A different resolution per axis shows that each one is kept on its own axis.
        FreeImage_SetDotsPerMeterX(noise, 3780);
        FreeImage_SetDotsPerMeterY(noise, 2835);
        // Quantizing gives the palette case and a 32-bit conversion the deep one; the rest keep 24
        // bits.
        FIBITMAP* deep = c.bpp == 8 ? FreeImage_ColorQuantize(noise, FIQ_WUQUANT)
                         : c.bpp == 32 ? FreeImage_ConvertTo32Bits(noise)
                                       : FreeImage_Clone(noise);
        FreeImage_Unload(noise);
        const std::string file = Path("in.bmp");
        ASSERT_TRUE(FreeImage_Save(FIF_BMP, deep, file.c_str(), 0));
        FreeImage_Unload(deep);
        std::vector<char> bytes = bytesOf(file);
        c.edit(bytes);
        write(file, bytes);

        // The expected pixels are FreeImage's own reading of the edited file.
        const ReadBack expected = Read(file);
        ASSERT_FALSE(expected.pixels.empty());
        long handle = 0;
        const bool loaded = lib_.Load(file, handle, 0, 0);
        ASSERT_EQ(loaded, !c.refused) << lib_.LastErrorText();
        if (!loaded) {
            EXPECT_NE(lib_.LastErrorText().find(file), std::string::npos) << lib_.LastErrorText();
            continue;
        }
        const std::string out = Path("out.bmp");
        // The loaded image is judged through a BMP the library writes, read back with FreeImage.
        ASSERT_TRUE(lib_.Save(handle, out, os::kImageFormatBmp, 0, true)) << lib_.LastErrorText();
        const ReadBack got = Read(out);
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.height, expected.height);
        EXPECT_EQ(got.pixels, expected.pixels);
        const std::vector<char> saved = bytesOf(out);
        // Offsets 38 and 42 of a BMP hold its horizontal and vertical resolution.
        EXPECT_EQ(dpm(saved, 38), 3780u);
        EXPECT_EQ(dpm(saved, 42), 2835u);
        lib_.Free(handle);
    }
}

TEST_F(FreeImageLibraryTest, FreeReleasesAndZeroesTheHandle) {
    long handle = Capture(*Quadrants());
    lib_.Free(handle);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(lib_.HeldImages(), 0u);
    long unknown = 12345678;
    // An unknown handle is zeroed too.
    lib_.Free(unknown);
    EXPECT_EQ(unknown, 0);
    // Freeing 0 again does nothing.
    lib_.Free(unknown);
    EXPECT_EQ(lib_.HeldImages(), 0u);
}

TEST_F(FreeImageLibraryTest, ArmedFaultsRaiseBeforeTheOperationRuns) {
    long handle = Capture(*Quadrants());
    const auto picture = Quadrants();
    const std::string path = Path("f.png");
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"CreateFromPicture", [&] { long h = 0; lib_.CreateFromPicture(*picture, h, 0); }},
        {"Width", [&] { lib_.Width(handle); }},
        {"Height", [&] { lib_.Height(handle); }},
        {"Clone", [&] { long h = 0; lib_.Clone(handle, h); }},
        {"Rescale", [&] { lib_.Rescale(handle, 5, 5, os::kFilterBSpline); }},
        {"ToPicture", [&] { std::shared_ptr<os::Picture> p; lib_.ToPicture(handle, p); }},
        {"PrepareForSave", [&] { lib_.PrepareForSave(handle, 0); }},
        {"CopyForSave", [&] { long h = 0; lib_.CopyForSave(handle, h); }},
        {"Save", [&] { lib_.Save(handle, path, os::kImageFormatPng, 0, true); }},
        {"Load", [&] { lib_.Load(path, handle, 0, 0); }},
        {"Free", [&] { lib_.Free(handle); }},
        {"LastErrorText", [&] { lib_.LastErrorText(); }},
    };
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        // Arms the operation's fault, raising error number 5 with its text.
        faults_.Fail("ImageLibrary." + name, 5, "Invalid procedure call or argument", 1);
        try {
            call();
            // Reached only if the call did not raise.
            ADD_FAILURE() << "did not raise";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), 5);
        }
        // The fault is spent once raised.
        EXPECT_FALSE(faults_.Armed("ImageLibrary." + name));
    }
    // Nothing ran: the image is as it was and no file was written.
    EXPECT_EQ(lib_.HeldImages(), 1u);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(lib_.Width(handle), kW);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace quillfen::standin
