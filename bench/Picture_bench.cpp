// Inserting pictures from PNG files as `shape picture` inserts them
// (header, decode and the shape): one of 64 megapixels (8192 x 8192, the
// most the host takes), thousands of small ones on one sheet, whose cost a
// picture must not grow with the pictures already inserted, and what one
// small picture costs in processor time and page faults, its decoding
// child's included. (A picture of each format: PictureFormats_bench.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "ProcessUsage.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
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

}  // namespace
}  // namespace quillfen::bench
