// Work on a sheet that holds a chain of N entries: the style wizard
// restyling every symbol and flow line, and Export as Picture to PNG.
#include <benchmark/benchmark.h>

#include <exception>
#include <functional>
#include <stdexcept>

#include "BenchHost.h"

namespace quillfen::bench {
namespace {

// Types the chain, then times `action` on it; a failure ends the benchmark
// with its reason.
void OnChain(benchmark::State& state, const std::function<void(BenchHost&, int iteration)>& action) {
    const int n = static_cast<int>(state.range(0));
    BenchHost host;
    int iteration = 0;
    try {
        host.Chain(n);
        for (auto _ : state) action(host, iteration++);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["shapes"] = static_cast<double>(host.ShapeCount());
}

void Restyle(benchmark::State& state) {
    OnChain(state, [](BenchHost& host, int iteration) { host.Restyle(iteration % 2 == 1); });
}
BENCHMARK(Restyle)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void ExportPng(benchmark::State& state) {
    OnChain(state, [&state](BenchHost& host, int) {
        const auto bytes = host.ExportPng();
        if (bytes == 0) throw std::runtime_error("nothing written: " + host.Trouble());
        state.counters["bytes"] = static_cast<double>(bytes);
    });
}
BENCHMARK(ExportPng)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
