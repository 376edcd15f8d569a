// A picture of each format inserted as `shape picture` inserts it, against
// its format's own decode of the same file into a buffer: a 4000 x 3000
// photograph's JPEG (quality 90, 4:2:0), and 2000 x 1500 pictures as PNG
// (RGB and RGBA), LZW TIFF, GIF, lossy WebP and 24-bit BMP. Each insert's
// processor time (its decoding child's counted) against the decode's, and
// the insert's peak memory: what the process grew by, and what its decoding
// child took beyond what it was forked with, against the picture's own 32
// bits a pixel. GIF and BMP have no library of their own here: their
// decode is the program's reader, in the process, into a buffer as the
// libraries' are.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchHost.h"
#include "ProcessUsage.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/decoding/PictureDecoder.h"
#include "tests/support/StandardJpeg.h"

namespace quillfen::bench {
namespace {

// A photograph's worth of detail: gradients with a fine texture.
uint8_t Sample(int x, int y, int channel, int width, int height) {
    // The high bits of two unsigned products, which wrap without fault, shifted right by 27 leave
    // five bits, so the noise is 0 to 31 and changes from pixel to pixel to give the encoders
    // texture to code.
    const unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 27;
    switch (channel) {
        // Red ramps with x: at width 2000, x = 0 gives 0 and x = 1999 gives 1999 * 255 / 2000 =
        // 253.
        case 0: return static_cast<uint8_t>(x * 255 / width);
        // Green is a ramp in y plus noise; the cast keeps only the low eight bits of a sum past
        // 255.
        case 1: return static_cast<uint8_t>(y * 255 / height + noise);
        case 2: return static_cast<uint8_t>((x + y) / 64 + noise);
        // (x + y) % 200 is 0 to 199, so alpha runs from 56 to 255.
        default: return static_cast<uint8_t>(255 - (x + y) % 200);  // alpha: no pixel clear
    }
}

// The process id in the name keeps fixtures of runs going at once apart; the same name in one
// process is overwritten.
std::string FixturePath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("qf_bench_format_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Truncates any earlier file; true only when the stream is still good after writing every byte.
bool WriteBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)));
}

std::string WriteJpeg(int width, int height) {
    // libjpeg's defaults: 4:2:0.
    const std::string bytes = testing::EncodedJpeg(
        width, height, 3, JCS_RGB, [](jpeg_compress_struct& info) { jpeg_set_quality(&info, 90, TRUE); },
        [width, height](int x, int y, int c) { return Sample(x, y, c, width, height); });
    const std::string path = FixturePath("photograph.jpg");
    // An empty path is the failure signal that InsertAPictureOfAFormat checks before timing
    // anything.
    return WriteBytes(path, bytes.data(), bytes.size()) ? path : std::string();
}

// An 8-bit, non-interlaced PNG built one row at a time, so only a single row of samples is held in
// memory.
std::string WritePng(int width, int height, bool alpha) {
    const std::string path = FixturePath(alpha ? "rgba.png" : "rgb.png");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = alpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(width) * static_cast<size_t>(channels));
    // libpng reports errors by jumping back here, so this must be set after the structs exist and
    // before any call that can fail; the handler frees both structs and closes the file.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return {};
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                row[static_cast<size_t>(x * channels + c)] = Sample(x, y, c, width, height);
        // The same row buffer is refilled for every y.
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A failed close can lose buffered bytes, so it decides the result.
    return std::fclose(file) == 0 ? path : std::string();
}

std::string WriteTiff(int width, int height) {
    const std::string path = FixturePath("lzw.tif");
    // Returns nullptr when the file cannot be created; nothing needs freeing then.
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // A requested size of 0 lets libtiff choose how many rows go in each strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    bool written = true;
    // Stops at the first scanline that fails; the file is still closed below, but the path is not
    // returned.
    for (int y = 0; y < height && written; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = Sample(x, y, c, width, height);
        written = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // Closing writes out the last strip and the directory.
    TIFFClose(tiff);
    return written ? path : std::string();
}

std::string WriteWebp(int width, int height) {
    // The encoder takes the whole image at once, so every sample is held: 2000 * 1500 * 3 =
    // 9,000,000 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 + c] =
                    Sample(x, y, c, width, height);
    uint8_t* out = nullptr;
    // Row stride width * 3, quality 75; a size of 0 means the encode failed and nothing is
    // written.
    const size_t size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 75, &out);
    const std::string path = FixturePath("lossy.webp");
    const bool written = size > 0 && WriteBytes(path, out, size);
    WebPFree(out);
    return written ? path : std::string();
}

std::string WriteBmp(int width, int height) {
    // Each BMP row is padded to a multiple of four bytes: width 5 gives 15 bytes, (15 + 3) & ~3 =
    // 16; width 2000 gives 6000, already aligned.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // 54 bytes of headers (the 14-byte file header and the 40-byte info header) come before the
    // pixels; zero-filling leaves the compression and the remaining header fields at 0.
    std::vector<uint8_t> file(54 + stride * static_cast<size_t>(height));
    // Writes v little-endian, lowest byte first, as BMP fields are stored.
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // Total file size at offset 2, then the pixel data's offset (54) at offset 10.
    put(2, static_cast<uint32_t>(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    // A positive height means rows are stored bottom-up.
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    // One plane, 24 bits a pixel.
    put(28, 24, 2);
    for (int y = 0; y < height; ++y) {
        // Bottom-up: the image's top row y = 0 goes in the file's last row.
        uint8_t* row = &file[54 + stride * static_cast<size_t>(height - 1 - y)];
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + static_cast<size_t>(2 - c)] = Sample(x, y, c, width, height);
    }
    const std::string path = FixturePath("rgb24.bmp");
    return WriteBytes(path, file.data(), file.size()) ? path : std::string();
}

// A GIF of 256 colours (3-3-2 bits of the photograph's colour), LZW-coded as
// an encoder codes it: the longest string in the table, a clear when the
// table is full.
std::string WriteGif(int width, int height) {
    // GIF89a header, then the logical screen's width and height.
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    // Packed field declaring a global colour table of 256 entries, then background colour index 0
    // and no aspect ratio.
    out.insert(out.end(), {0xF7, 0, 0});
    // Palette entry i: bits 7 to 5 are red, 4 to 2 green and 1 to 0 blue, each scaled to 0 to 255;
    // i = 255 gives white.
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<uint8_t>((i >> 5) * 255 / 7), static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                               static_cast<uint8_t>((i & 3) * 255 / 3)});
    // Image descriptor: at 0, 0, the full size, no local colour table, not interlaced.
    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    out.push_back(0);
    out.push_back(8);  // the code size
    std::vector<uint8_t> data;
    // Codes are packed least significant bit first, as GIF requires; at most 7 left-over bits plus
    // a 12-bit code fit the 32-bit buffer.
    uint32_t bits = 0;
    // Code width starts at code size 8 plus one bit, room for 256 colours and the clear (256) and
    // end (257) codes.
    int held = 0, size = 9;
    auto emit = [&](int code) {
        bits |= static_cast<uint32_t>(code) << held;
        held += size;
        while (held >= 8) {
            data.push_back(static_cast<uint8_t>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    // A string is keyed by its prefix's code (below 4096) shifted over the appended colour index,
    // so every key fits in 20 bits.
    std::map<uint32_t, int> table;
    // New codes start after the clear and end codes; prefix -1 means no string has begun.
    int next = 258, prefix = -1;
    // A leading clear code tells the decoder to start from an empty table.
    emit(256);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The pixel's palette index from the top three bits of red, the top three of green
            // moved to bits 4 to 2, and the top two of blue.
            const int index = (Sample(x, y, 0, width, height) & 0xE0) | ((Sample(x, y, 1, width, height) >> 3) & 0x1C) |
                              (Sample(x, y, 2, width, height) >> 6);
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            const uint32_t key = static_cast<uint32_t>(prefix) << 8 | static_cast<uint32_t>(index);
            // The current string plus this pixel is already in the table: keep extending it.
            if (const auto it = table.find(key); it != table.end()) {
                prefix = it->second;
                continue;
            }
            // The longest match is written; the new string is added unless the table is full.
            emit(prefix);
            // With all 4096 codes used, a clear code resets the table and the width back to 9
            // bits; the string that did not fit is dropped.
            if (next == 4096) {
                emit(256);
                table.clear();
                next = 258;
                size = 9;
            } else {
                table[key] = next++;
                // The width grows once the next code no longer fits: adding code 512 makes next
                // 513 > 512, so codes are written with 10 bits from then on.
                if (next > (1 << size) && size < 12) ++size;
            }
            prefix = index;
        }
    // The last string still pending, then the end code.
    emit(prefix);
    emit(257);
    // The last partial byte, padded with zero bits.
    if (held > 0) data.push_back(static_cast<uint8_t>(bits & 0xFF));
    // Data goes out in sub-blocks of at most 255 bytes, each led by its length: 600 bytes become
    // 255, 255 and 90.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    // A zero-length block ends the image data; 0x3B is the GIF trailer.
    out.push_back(0);
    out.push_back(0x3B);
    const std::string path = FixturePath("gif256.gif");
    return WriteBytes(path, out.data(), out.size()) ? path : std::string();
}

// --- The formats' own decodes, into a buffer made for each ---

bool DecodeJpeg(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // Bytes per output row: output width times the number of colour components.
    const size_t stride = static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components);
    std::unique_ptr<JSAMPLE[]> pixels(new JSAMPLE[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
        // Sixteen row pointers per call; rows past the last are pointed at the last row so no
        // pointer leaves the buffer, and the library returns as many rows as it decoded and
        // advances output_scanline.
        JSAMPROW rows[16];
        for (JDIMENSION i = 0; i < 16; ++i)
            rows[i] = pixels.get() + stride * std::min(info.output_scanline + i, info.output_height - 1);
        jpeg_read_scanlines(&info, rows, 16);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.get());
    return true;
}

bool DecodePng(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<png_byte[]> pixels;
    // libpng jumps back here on a decode error; the struct and file are released and the decode
    // reports failure.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // The buffer is sized from the header's row bytes and height, one contiguous block for the
    // whole image.
    const size_t stride = png_get_rowbytes(png, info), height = png_get_image_height(png, info);
    pixels.reset(new png_byte[stride * height]);
    for (size_t y = 0; y < height; ++y) png_read_row(png, pixels.get() + y * stride, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.get());
    return true;
}

bool DecodeTiff(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return false;
    // The buffer holds every strip at full strip size, so it can be larger than the image when the
    // last strip is short.
    const tmsize_t strip = TIFFStripSize(tiff);
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(strip) * strips]);
    bool read = true;
    for (uint32_t s = 0; s < strips && read; ++s)
        read = TIFFReadEncodedStrip(tiff, s, pixels.get() + static_cast<size_t>(strip) * s, strip) >= 0;
    TIFFClose(tiff);
    benchmark::DoNotOptimize(pixels.get());
    return read;
}

bool DecodeWebp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory first, as the one-call decode needs it.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    int width = 0, height = 0;
    // Decodes to four bytes a pixel even though the fixture has no alpha; nullptr means the decode
    // failed.
    uint8_t* pixels = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
    benchmark::DoNotOptimize(pixels);
    WebPFree(pixels);
    return pixels != nullptr;
}

// The program's own reader, in the process, into a buffer made for it as
// the libraries' are (the system's zeroed pages, four kilobytes at a time).
bool DecodeHere(const std::string& path) {
    const standin::OpenPicture open(path);
    const standin::PictureFile file = open.File();
    const standin::PictureHeader header = standin::ImageHeader::Read(file);
    const standin::PictureReader* reader = standin::ReaderFor(header.type);
    // Fails without reading pixels when the header carries no size, no reader handles the type, or
    // the reader cannot be prepared.
    if (!header.Sized() || reader == nullptr || !reader->Prepare()) return false;
    const auto width = static_cast<uint32_t>(header.width), height = static_cast<uint32_t>(header.height);
    // calloc gives a zeroed buffer of width * height 32-bit pixels, freed with std::free when this
    // returns.
    const std::unique_ptr<uint32_t, decltype(&std::free)> pixels(
        static_cast<uint32_t*>(std::calloc(size_t{width} * height, sizeof(uint32_t))), &std::free);
    if (!pixels) return false;
    // Only a kRead outcome counts as a successful decode.
    const bool read = reader->Read(file, header, standin::PixelCanvas{pixels.get(), width, height}, standin::Limits::Process()) ==
                      standin::ReadOutcome::kRead;
    benchmark::DoNotOptimize(pixels.get());
    return read;
}

// How to make one fixture (the path, or empty on failure), its own decode, and the pixel size used
// for the picture's MiB.
struct Format {
    std::function<std::string()> write;
    bool (*decode)(const std::string& path);
    int width, height;
};

const std::map<std::string, Format>& Formats() {
    // Built once on first use; the write lambdas run only when a benchmark asks for its fixture.
    static const std::map<std::string, Format> formats = {
        {"Jpeg", {[] { return WriteJpeg(4000, 3000); }, &DecodeJpeg, 4000, 3000}},
        {"PngRgb", {[] { return WritePng(2000, 1500, false); }, &DecodePng, 2000, 1500}},
        {"PngRgba", {[] { return WritePng(2000, 1500, true); }, &DecodePng, 2000, 1500}},
        {"TiffLzw", {[] { return WriteTiff(2000, 1500); }, &DecodeTiff, 2000, 1500}},
        {"Gif", {[] { return WriteGif(2000, 1500); }, &DecodeHere, 2000, 1500}},
        {"WebpLossy", {[] { return WriteWebp(2000, 1500); }, &DecodeWebp, 2000, 1500}},
        {"Bmp24", {[] { return WriteBmp(2000, 1500); }, &DecodeHere, 2000, 1500}},
    };
    return formats;
}

// A process's proportional set size in KiB: its private pages, and its
// share of the pages it shares (with its parent after a fork, say); -1 when
// it has ended.
long long PssKib(pid_t pid) {
    // The rollup file sums the process's mappings; when the process has ended it cannot be opened
    // and the loop finds no line.
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Pss:", 0) == 0) return std::atoll(line.c_str() + 4);
    return -1;
}

// The insert's peak memory in MiB, in a process of its own: the memory the
// process and its decoding child hold together (each page once, however
// many of them map it) beyond what the process held before, watched every
// fraction of a millisecond while the insert runs.
double InsertPeakMib(const std::string& path) {
    int fds[2];
    // The pipe carries the child's result back, since the measurement runs in a forked process.
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        double mib = -1;
        {
            BenchHost host;
            excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
            // A first insert, deleted at once, loads the reader so the baseline already includes
            // it.
            shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Delete();  // loads the reader
            const pid_t self = ::getpid();
            // The baseline taken after that warm-up; growth is measured from here.
            const long long before = PssKib(self);
            std::atomic<bool> done{false};
            long long most = 0;
            // The watcher polls every 100 microseconds, adding each decoding child's PSS to this
            // process's growth; the peak is only as fine as this polling.
            std::thread watcher([&] {
                const std::string children = "/proc/" + std::to_string(self) + "/task/" + std::to_string(self) + "/children";
                while (!done) {
                    long long held = PssKib(self) - before;
                    std::ifstream list(children);
                    // Children that have ended return -1, counted as 0.
                    for (pid_t child; list >> child;) held += std::max(0LL, PssKib(child));
                    most = std::max(most, held);
                    ::usleep(100);
                }
            });
            auto picture = shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
            // The insert has returned; the watcher stops and is joined before most is read.
            done = true;
            watcher.join();
            mib = static_cast<double>(most) / 1024.0;
            benchmark::DoNotOptimize(picture);
        }
        const bool sent = ::write(fds[1], &mib, sizeof mib) == static_cast<ssize_t>(sizeof mib);
        // _Exit skips atexit handlers and stream flushes, so the forked copy of the parent's state
        // is not torn down twice; the exit code says whether the result was sent.
        std::_Exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    double mib = -1;
    // -1 when the fork failed or the child sent nothing whole.
    if (pid < 0 || ::read(fds[0], &mib, sizeof mib) != static_cast<ssize_t>(sizeof mib)) mib = -1;
    ::close(fds[0]);
    // Reaps the child so none is left behind.
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return mib;
}

// The format's picture inserted: processor time per insert, with the format
// decode's (measured alike) and their ratio, and the insert's peak memory
// against the picture's own bytes.
void InsertAPictureOfAFormat(benchmark::State& state, const std::string& name) {
    // at throws for a name not in the table.
    const Format& format = Formats().at(name);
    const std::string path = format.write();
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    BenchHost host;
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    // One untimed insert first, so the reader's loading is not in the first timed iteration.
    shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Delete();
    double inserting = 0, decoding = 0;
    for (auto _ : state) {
        double before = Usage::Now().seconds;
        auto picture = shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
        benchmark::DoNotOptimize(picture);
        inserting += Usage::Now().seconds - before;
        // Deleting the picture and the reference decode are kept out of the library's own timing.
        state.PauseTiming();
        picture->Delete();
        picture.reset();
        before = Usage::Now().seconds;
        if (!format.decode(path)) {
            state.SkipWithError("the format's decoder refused the picture");
            break;
        }
        decoding += Usage::Now().seconds - before;
        state.ResumeTiming();
    }
    // Both times are averaged per iteration and shown in milliseconds.
    const auto n = static_cast<double>(state.iterations());
    state.counters["insert cpu ms"] = inserting * 1e3 / n;
    state.counters["decode cpu ms"] = decoding * 1e3 / n;
    // The ratio is 0 when no decode time was recorded, so nothing is divided by zero.
    state.counters["insert/decode"] = decoding > 0 ? inserting / decoding : 0;
    // Four bytes a pixel: 2000 * 1500 * 4 = 12,000,000 bytes, about 11.44 MiB; the JPEG's 4000 *
    // 3000 is about 45.78 MiB.
    const double picture = static_cast<double>(format.width) * format.height * 4 / (1 << 20);
    // The peak is measured once per run, after the timed loop, in a forked child.
    state.counters["peak MiB"] = InsertPeakMib(path);
    state.counters["picture MiB"] = picture;
    std::filesystem::remove(path);
}

void Apply(benchmark::internal::Benchmark* b) {
    // Ten inserts per repetition, three repetitions, only their mean, median and spread reported.
    b->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly();
}

// Each format is one benchmark, its name passed as the captured argument.
BENCHMARK_CAPTURE(InsertAPictureOfAFormat, Jpeg, std::string("Jpeg"))->Apply(Apply);
BENCHMARK_CAPTURE(InsertAPictureOfAFormat, PngRgb, std::string("PngRgb"))->Apply(Apply);
BENCHMARK_CAPTURE(InsertAPictureOfAFormat, PngRgba, std::string("PngRgba"))->Apply(Apply);
BENCHMARK_CAPTURE(InsertAPictureOfAFormat, TiffLzw, std::string("TiffLzw"))->Apply(Apply);
BENCHMARK_CAPTURE(InsertAPictureOfAFormat, Gif, std::string("Gif"))->Apply(Apply);
BENCHMARK_CAPTURE(InsertAPictureOfAFormat, WebpLossy, std::string("WebpLossy"))->Apply(Apply);
BENCHMARK_CAPTURE(InsertAPictureOfAFormat, Bmp24, std::string("Bmp24"))->Apply(Apply);

}  // namespace
}  // namespace quillfen::bench
