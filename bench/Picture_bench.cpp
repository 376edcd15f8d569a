// Inserting pictures from PNG files as `shape picture` inserts them
// (header, decode and the shape): one of 64 megapixels (8192 x 8192, the
// most the host takes), thousands of small ones on one sheet, whose cost a
// picture must not grow with the pictures already inserted, and what one
// small picture costs in processor time and page faults, its decoding
// child's included. And a photograph's JPEG, whose decode is most of what
// its insert costs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/pictures/FreeImageFunctions.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/pictures/PngEncoder.h"

namespace quillfen::bench {
namespace {

// Gradients with a fine texture: a photograph's worth of compression.
std::string WritePng(int width, int height) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qf_bench_picture_" + std::to_string(::getpid()) + "_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png")).string();
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::string error;
    const bool written = out != nullptr && standin::PngEncoder::Encode(
        width, height, 0,
        [&](int y) {
            for (int x = 0; x < width; ++x) {
                const unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
                row[3 * x] = static_cast<uint8_t>(x * 255 / width);
                row[3 * x + 1] = static_cast<uint8_t>(y * 255 / height + noise);
                row[3 * x + 2] = static_cast<uint8_t>((x + y) / 64 + noise);
            }
            return row.data();
        },
        [&](std::span<const uint8_t> bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); },
        error);
    if (out != nullptr) std::fclose(out);
    return written ? path : std::string();
}

void InsertA64MegapixelPicture(benchmark::State& state) {
    const std::string path = WritePng(8192, 8192);
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    BenchHost host;
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    for (auto _ : state) {
        auto picture = shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
        benchmark::DoNotOptimize(picture);
        state.PauseTiming();
        picture->Delete();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(InsertA64MegapixelPicture)->Unit(benchmark::kMillisecond)->Iterations(5);

// The process's mappings: each decode's child copies every one of them.
long long Mappings() {
    std::ifstream maps("/proc/self/maps");
    long long lines = 0;
    for (std::string line; std::getline(maps, line);) ++lines;
    return lines;
}

// Thousands of pictures of width x height on one sheet, the same file each
// time: 64 x 48 ones should cost about what 1 x 1 ones do, and neither
// should add mappings ("mappings added": after the last insert, against
// before the first).
void InsertManyPictures(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto count = state.range(2);
    const std::string path = WritePng(width, height);
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<BenchHost>();
        excel::Shapes& shapes = host->Host().ActiveWorksheet()->Shapes();
        const long long before = Mappings();
        state.ResumeTiming();
        for (long long i = 0; i < count; ++i)
            benchmark::DoNotOptimize(shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1));
        state.PauseTiming();
        const long long after = Mappings();
        state.counters["mappings"] = static_cast<double>(after);
        state.counters["mappings added"] = static_cast<double>(after - before);
        host.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(InsertManyPictures)
    ->ArgNames({"width", "height", "pictures"})
    ->Args({1, 1, 4000})
    ->Args({64, 48, 1000})
    ->Args({64, 48, 2000})
    ->Args({64, 48, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Processor time (user and system) and minor page faults of the process
// and of its children that have ended.
struct Usage {
    double seconds = 0;
    double faults = 0;
    double childFaults = 0;
    static Usage Now() {
        Usage u;
        for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage r{};
            ::getrusage(who, &r);
            u.seconds += static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
            u.faults += static_cast<double>(r.ru_minflt);
            if (who == RUSAGE_CHILDREN) u.childFaults = static_cast<double>(r.ru_minflt);
        }
        return u;
    }
};

// A 1 x 1 picture inserted again and again: what each insert costs beyond
// its pixels (the header, the fork and the decode in the child, the shape),
// in processor time and minor page faults per picture, the child's counted.
void InsertASmallPicture(benchmark::State& state) {
    const std::string path = WritePng(1, 1);
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    BenchHost host;
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    // The first insert loads the decoder: not counted.
    shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Delete();
    const Usage before = Usage::Now();
    for (auto _ : state) {
        auto picture = shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
        benchmark::DoNotOptimize(picture);
        picture->Delete();
    }
    const Usage after = Usage::Now();
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu ms/picture"] = (after.seconds - before.seconds) * 1e3 / n;
    state.counters["faults/picture"] = (after.faults - before.faults) / n;
    state.counters["of them the child's"] = (after.childFaults - before.childFaults) / n;
    std::filesystem::remove(path);
}
BENCHMARK(InsertASmallPicture)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(7)->ReportAggregatesOnly();

// A photograph's JPEG as a camera or a phone writes it: 4:2:0 chroma,
// quality 90, gradients with a fine texture.
std::string WriteJpeg(int width, int height) {
    using standin::Fi;
    if (standin::FreeImageFunctions::Get() == nullptr) return {};
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qf_bench_picture_" + std::to_string(::getpid()) + "_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".jpg")).string();
    FIBITMAP* bitmap = Fi().FreeImage_Allocate(width, height, 24, 0, 0, 0);
    if (bitmap == nullptr) return {};
    for (int y = 0; y < height; ++y) {
        BYTE* row = Fi().FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 27;
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>(x * 255 / width);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(y * 255 / height + noise);
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>((x + y) / 64 + noise);
        }
    }
    FIMEMORY* memory = Fi().FreeImage_OpenMemory(nullptr, 0);
    BYTE* bytes = nullptr;
    DWORD size = 0;
    const bool saved = Fi().FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, 90 | JPEG_SUBSAMPLING_420) &&
                       Fi().FreeImage_AcquireMemory(memory, &bytes, &size);
    Fi().FreeImage_Unload(bitmap);
    bool written = false;
    if (saved) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        written = static_cast<bool>(out.write(reinterpret_cast<const char*>(bytes), size));
    }
    Fi().FreeImage_CloseMemory(memory);
    return written ? path : std::string();
}

// A photograph's JPEG inserted: the time it takes, and the processor time,
// its decoding child's included.
void InsertAJpegPhotograph(benchmark::State& state) {
    const std::string path = WriteJpeg(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    BenchHost host;
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Delete();
    double seconds = 0;
    for (auto _ : state) {
        const Usage before = Usage::Now();
        auto picture = shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
        benchmark::DoNotOptimize(picture);
        seconds += Usage::Now().seconds - before.seconds;
        state.PauseTiming();
        picture->Delete();
        state.ResumeTiming();
    }
    state.counters["cpu ms/picture"] = seconds * 1e3 / static_cast<double>(state.iterations());
    std::filesystem::remove(path);
}
// The same photograph decoded as an insert decodes it, in its child, without
// the shape: the decoder's part of the cost.
void DecodeAJpegPhotograph(benchmark::State& state) {
    const std::string path = WriteJpeg(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const Usage before = Usage::Now();
        benchmark::DoNotOptimize(standin::PictureDecoder::ReadPixels(path));
        seconds += Usage::Now().seconds - before.seconds;
    }
    state.counters["cpu ms/picture"] = seconds * 1e3 / static_cast<double>(state.iterations());
    std::filesystem::remove(path);
}
// A photograph at full HD and at a 12-megapixel camera's size.
void PhotographSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height"})
        ->Args({1920, 1080})
        ->Args({4000, 3000})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10)
        ->Repetitions(5)
        ->ReportAggregatesOnly();
}
BENCHMARK(DecodeAJpegPhotograph)->Apply(PhotographSizes);
BENCHMARK(InsertAJpegPhotograph)->Apply(PhotographSizes);

}  // namespace
}  // namespace quillfen::bench
