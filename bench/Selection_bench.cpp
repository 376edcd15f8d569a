// The shape selection tool's Select All Shapes and OK on a sheet of N
// shapes, flat or nested N levels deep: listing, ticking every row and
// selecting every shape. Each should grow with N, not N squared.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchHost.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"

namespace quillfen::bench {
namespace {

// N rectangles side by side, wrapping every 100.
void Flat(BenchHost& host, int n) {
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    for (int k = 0; k < n; ++k)
        shapes.AddShape(1, static_cast<float>(k % 100) * 50, static_cast<float>(k / 100) * 30, 40, 20);
}

// Each group holds the group before it and one more rectangle.
void Nested(BenchHost& host, int levels) {
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    auto inner = shapes.AddShape(1, 10, 10, 40, 20);
    for (int k = 1; k <= levels; ++k) {
        auto more = shapes.AddShape(1, 10 + static_cast<float>(k % 50) * 5, 40, 40, 20);
        inner = shapes.Range({inner->Name(), more->Name()})->Group();
    }
}

void SelectAllAndOk(benchmark::State& state, BenchHost& host, long expected) {
    for (auto _ : state) {
        // Each OK starts from a cell selected, not from the shapes the last
        // one selected.
        state.PauseTiming();
        host.Host().ActiveWorksheet()->Range("A1").Select();
        state.ResumeTiming();
        standin::DialogsOf(host.Host()).QueueSteps("frmSelectShapes", {"click cmdSelectAllShapes", "click cmdOK"});
        host.Click("ShapeSelectionTool");
        std::shared_ptr<excel::ShapeRange> selected = host.Host().App().SelectionShapeRange();
        if (!selected || selected->Count() != expected) state.SkipWithError("not every shape was selected");
    }
    if (!host.Trouble().empty()) state.SkipWithError(host.Trouble().c_str());
}

void SelectAllShapes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchHost host;
    Flat(host, n);
    SelectAllAndOk(state, host, n);
}
BENCHMARK(SelectAllShapes)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The tool lists the rectangles inside the groups; all of them are selected.
void SelectAllNested(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchHost host;
    Nested(host, n);
    SelectAllAndOk(state, host, n + 1);
}
BENCHMARK(SelectAllNested)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
