// Reading a picture's header, on files made to cost time: long runs of
// JPEG fill bytes, a PNG whose chunks run into zeros (sparse files, so the
// length costs no disk), a GIF whose image comes after millions of one-byte
// comment blocks, a PNG of many small image data chunks, and a WebP whose
// chunks run on into gigabytes of zeros. Each is answered by the header
// alone; the insert runs the whole intake as `shape picture` does, and
// refuses each before any decode (the WebP's decoding child refuses it
// reading nothing, as its header kept no image of it). Then GIFs whose
// whole first image is followed by millions of comment blocks, which are
// decoded: the insert's time, and the peak memory of the decode's child;
// and a small JPEG without its end marker followed by gigabytes of zeros,
// whose decode gives up the search for its end after a bounded read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "BenchHost.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "runtime/VbError.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/decoding/ImageHeader.h"
#include "tests/support/StandardJpeg.h"

namespace quillfen::bench {
namespace {

std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

const std::string kPngHead = std::string("\x89PNG\r\n\x1A\n", 8) + Be32(13) + "IHDR" + Be32(1) + Be32(1) +
                             std::string("\x08\x02\x00\x00\x00", 5) + Be32(0);

// A file made once per benchmark, removed after it.
class Sample {
public:
    explicit Sample(const std::string& name)
        : path_((std::filesystem::temp_directory_path() / ("qf_bench_header_" + std::to_string(::getpid()) + "_" + name))
                    .string()) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    ~Sample() {
        if (fd_ >= 0) ::close(fd_);
        std::filesystem::remove(path_);
    }
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    Sample& Write(const std::string& bytes) {
        ok_ = ok_ && fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        return *this;
    }
    // Zeros up to `length`, as a hole.
    Sample& Extend(uint64_t length) {
        ok_ = ok_ && ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
        return *this;
    }
    const std::string* Path() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return ok_ ? &path_ : nullptr;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool ok_ = true;
};

void ReadTheHeader(benchmark::State& state, const std::string* path) {
    if (path == nullptr) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(standin::ImageHeader::Read(*path));
}

void InsertThePicture(benchmark::State& state, const std::string* path) {
    if (path == nullptr) {
        state.SkipWithError("the file could not be written");
        return;
    }
    BenchHost host;
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    for (auto _ : state) {
        try {
            shapes.AddPicture(*path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Delete();
        } catch (const VbError&) {
        }
    }
}

// The insert in a process of its own, forked for each, so that the largest
// child it waited for is the decode's own: its peak resident memory
// (counting what it shares of the process it was forked from, given as
// the insert's own), and whether the picture was inserted.
void InsertThePictureApart(benchmark::State& state, const std::string* path) {
    if (path == nullptr) {
        state.SkipWithError("the file could not be written");
        return;
    }
    BenchHost host;
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    struct Report {
        long inserted = 0, insertKb = 0, decodeKb = 0;
    } report;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            Report apart;
            try {
                shapes.AddPicture(*path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Delete();
                apart.inserted = 1;
            } catch (const VbError&) {
            }
            rusage self{}, children{};
            ::getrusage(RUSAGE_SELF, &self);
            ::getrusage(RUSAGE_CHILDREN, &children);
            apart.insertKb = self.ru_maxrss;
            apart.decodeKb = children.ru_maxrss;
            const bool sent = ::write(fds[1], &apart, sizeof apart) == static_cast<ssize_t>(sizeof apart);
            ::_exit(sent ? 0 : 1);
        }
        ::close(fds[1]);
        const bool read = pid > 0 && ::read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        ::close(fds[0]);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        if (!read) {
            state.SkipWithError("the insert's process gave no report");
            return;
        }
    }
    state.counters["inserted"] = static_cast<double>(report.inserted);
    state.counters["insert_MB"] = static_cast<double>(report.insertKb) / 1024;
    state.counters["decode_peak_MB"] = static_cast<double>(report.decodeKb) / 1024;
}

// FF D8, then 64 MB of fill bytes.
void JpegFill(benchmark::State& state, void (*run)(benchmark::State&, const std::string*)) {
    Sample file("fill.jpg");
    file.Write("\xFF\xD8");
    const std::string fill(1 << 20, '\xFF');
    for (int i = 0; i < 64; ++i) file.Write(fill);
    run(state, file.Path());
}

// The signature and the image header, then zeros to the length.
void PngZeros(benchmark::State& state, void (*run)(benchmark::State&, const std::string*)) {
    Sample file("zeros.png");
    run(state, file.Write(kPngHead).Extend(static_cast<uint64_t>(state.range(0)) << 20).Path());
}

// A 1 x 1 GIF whose image comes after a comment of 16 MB of one-byte blocks
// (its decoder would read them one by one for seconds).
void GifSubBlocks(benchmark::State& state, void (*run)(benchmark::State&, const std::string*)) {
    Sample file("blocks.gif");
    file.Write(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(6, '\0') + "\x21\xFE");
    std::string blocks;
    for (int i = 0; i < (1 << 19); ++i) blocks += std::string("\x01\x20", 2);
    for (int i = 0; i < 16; ++i) file.Write(blocks);
    file.Write(std::string("\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 17));
    run(state, file.Path());
}

// A whole 1 x 1 GIF image, then 16 M one-byte comment blocks in one comment
// extension, or 4 M empty comment extensions, and the trailer.
void GifCommentsAfter(benchmark::State& state, void (*run)(benchmark::State&, const std::string*)) {
    Sample file("comments-after.gif");
    file.Write(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(6, '\0'));
    file.Write(std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15));
    std::string blocks;
    if (state.range(0) == 1) {
        file.Write("\x21\xFE");
        for (int i = 0; i < (1 << 20); ++i) blocks += std::string("\x01\x20", 2);
        for (int i = 0; i < 16; ++i) file.Write(blocks);
        file.Write(std::string(1, '\0'));
    } else {
        for (int i = 0; i < (1 << 20); ++i) blocks += std::string("\x21\xFE\x00", 3);
        for (int i = 0; i < 4; ++i) file.Write(blocks);
    }
    run(state, file.Write("\x3B").Path());
}

// A picture larger than its data could ever fill, 64 MB of image data in
// 256-byte chunks: every chunk is counted.
void PngSmallChunks(benchmark::State& state, void (*run)(benchmark::State&, const std::string*)) {
    Sample file("chunks.png");
    std::string head = kPngHead;
    head.replace(16, 8, Be32(0x7FFFFFFF) + Be32(0x7FFFFFFF));
    file.Write(head);
    std::string chunks;
    for (int i = 0; i < 4096; ++i) chunks += Be32(256) + "IDAT" + std::string(256, '\x55') + Be32(0);
    for (int i = 0; i < 64 * 1024 * 1024 / (268 * 4096) + 1; ++i) file.Write(chunks);
    run(state, file.Write(Be32(0) + "IEND" + Be32(0xAE426082)).Path());
}

// A whole 64 x 48 JPEG but for its end marker, then zeros to the length:
// the decode gives up the search for the end after 64 MB, however long.
void JpegUnended(benchmark::State& state, void (*run)(benchmark::State&, const std::string*)) {
    Sample file("unended.jpg");
    const std::string jpeg = testing::EncodedJpeg(
        64, 48, 1, JCS_GRAYSCALE, [](jpeg_compress_struct&) {},
        [](int x, int y, int) { return static_cast<uint8_t>(x * 3 + y * 5); });
    file.Write(jpeg.substr(0, jpeg.size() - 2));
    run(state, file.Extend(static_cast<uint64_t>(state.range(0)) << 20).Path());
}

// A 1 x 1 lossless WebP whose RIFF goes on for 4 GB of zeros (a hole), each
// 8 of them an empty chunk of no known kind: the walk over its chunks stops
// at what a header may read.
void WebpZeros(benchmark::State& state, void (*run)(benchmark::State&, const std::string*)) {
    Sample file("zeros.webp");
    const auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    const std::string lossless("\x2F\x00\x00\x00\x00\x07\x50\xB2\x22\x57\xA6\xFF\x81\x88\xE8\x7F\x00\x00", 18);
    constexpr uint64_t kLength = 0xFFFFFFFEull;  // the most a RIFF holds, 8 bytes a chunk after the image's
    file.Write("RIFF" + le32(static_cast<uint32_t>(kLength - 8)) + "WEBP" + "VP8L" + le32(17) + lossless);
    run(state, file.Extend(kLength).Path());
}

void HeaderOfJpegFill(benchmark::State& state) { JpegFill(state, ReadTheHeader); }
void HeaderOfPngZeros(benchmark::State& state) { PngZeros(state, ReadTheHeader); }
void HeaderOfGifSubBlocks(benchmark::State& state) { GifSubBlocks(state, ReadTheHeader); }
void HeaderOfPngSmallChunks(benchmark::State& state) { PngSmallChunks(state, ReadTheHeader); }
void HeaderOfWebpZeros(benchmark::State& state) { WebpZeros(state, ReadTheHeader); }
void InsertJpegFill(benchmark::State& state) { JpegFill(state, InsertThePicture); }
void InsertPngZeros(benchmark::State& state) { PngZeros(state, InsertThePicture); }
void InsertGifSubBlocks(benchmark::State& state) { GifSubBlocks(state, InsertThePicture); }
void InsertJpegUnended(benchmark::State& state) { JpegUnended(state, InsertThePicture); }
void InsertWebpZeros(benchmark::State& state) { WebpZeros(state, InsertThePicture); }
void InsertGifCommentsAfterImage(benchmark::State& state) { GifCommentsAfter(state, InsertThePictureApart); }

// Lengths in MB: 64 MB, 1 GB and 1 TB.
BENCHMARK(HeaderOfJpegFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(HeaderOfPngZeros)->Arg(64)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(HeaderOfGifSubBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(HeaderOfPngSmallChunks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(HeaderOfWebpZeros)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InsertJpegFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InsertPngZeros)->Arg(64)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InsertGifSubBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InsertJpegUnended)->Arg(64)->Arg(32 << 10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InsertWebpZeros)->Unit(benchmark::kMillisecond)->Iterations(1);
// Argument 1: 16 M one-byte blocks of one comment; 0: 4 M empty comments.
BENCHMARK(InsertGifCommentsAfterImage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quillfen::bench
