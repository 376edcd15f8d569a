// Deeply nested groups: each group holds the group before it and one more
// rectangle, N levels deep, as a user who groups again and again makes them.
// Timed: a walk of the outer group's members by index (GroupItems.Item(i)),
// the dump of the sheet, Apply Styles (every group taken apart, every shape
// restyled, every group rebuilt), the shape selection tool's listing, and
// letting go of the sheet. Each should grow with N, not N squared.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "BenchHost.h"
#include "SheetDump.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"

namespace quillfen::bench {
namespace {

// The nesting on the active sheet; answers the outermost group.
std::shared_ptr<excel::Shape> Nest(BenchHost& host, int levels) {
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    auto inner = shapes.AddShape(1, 10, 10, 40, 20);
    for (int k = 1; k <= levels; ++k) {
        auto more = shapes.AddShape(1, 10 + static_cast<float>(k % 50) * 5, 40, 40, 20);
        inner = shapes.Range({inner->Name(), more->Name()})->Group();
    }
    return inner;
}

void NestedItems(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchHost host;
    auto outer = Nest(host, n);
    for (auto _ : state) {
        excel::GroupShapes& items = outer->GroupItems();
        const long count = items.Count();
        size_t bytes = 0;
        for (long i = 1; i <= count; ++i) bytes += items.Item(i)->Name().size();
        benchmark::DoNotOptimize(bytes);
        if (count != n + 1) state.SkipWithError("wrong member count");
    }
}
BENCHMARK(NestedItems)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

void NestedDump(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchHost host;
    Nest(host, n);
    for (auto _ : state) {
        const auto dump = app::SheetDump::Make(host.Host());
        benchmark::DoNotOptimize(dump.size());
    }
}
BENCHMARK(NestedDump)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

void NestedApplyStyles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchHost host;
    Nest(host, n);
    for (auto _ : state) {
        host.Click("ApplyStyles");
        if (host.ShapeCount() != 1) state.SkipWithError("the groups were not rebuilt");
    }
    if (!host.Trouble().empty()) state.SkipWithError(host.Trouble().c_str());
}
BENCHMARK(NestedApplyStyles)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

void NestedSelectionTool(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchHost host;
    Nest(host, n);
    for (auto _ : state) {
        host.SelectShapesAndCancel();
        if (host.ShapeCount() != 1) state.SkipWithError("the groups were not rebuilt");
    }
    if (!host.Trouble().empty()) state.SkipWithError(host.Trouble().c_str());
}
BENCHMARK(NestedSelectionTool)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Making the nesting is not timed; letting go of the host (and with it the
// sheet and every group) is.
void NestedTearDown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<BenchHost>();
        Nest(*host, n);
        state.ResumeTiming();
        host.reset();
    }
}
BENCHMARK(NestedTearDown)->Arg(1000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
