// Inserting a picture of 64 megapixels (8192 x 8192, the most the host
// takes) from a PNG file: header, decode and the shape, as `shape picture`
// inserts it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/pictures/PngEncoder.h"

namespace quillfen::bench {
namespace {

// Gradients with a fine texture: a photograph's worth of compression.
std::string WriteLargePng(int side) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qf_bench_picture_" + std::to_string(::getpid()) + ".png")).string();
    std::vector<uint8_t> row(static_cast<size_t>(side) * 3);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::string error;
    const bool written = out != nullptr && standin::PngEncoder::Encode(
        side, side, 0,
        [&](int y) {
            for (int x = 0; x < side; ++x) {
                const unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
                row[3 * x] = static_cast<uint8_t>(x * 255 / side);
                row[3 * x + 1] = static_cast<uint8_t>(y * 255 / side + noise);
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
    const std::string path = WriteLargePng(8192);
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

}  // namespace
}  // namespace quillfen::bench
