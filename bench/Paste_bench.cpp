// Entries that reach a run in one change: a block pasted at the entry cell
// (a column of N rows, and N ragged rows of 0 to 49 cells each), and one
// very long entry typed at the entry cell. Each is timed from the paste or
// the Enter to the symbols being on the sheet, the run already started.
// Then the host's side of each new symbol on a sheet of a run's shapes: the
// adjacency walk over the sheet, a flow line sent to the back, the flow
// lines' order.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "TimedOnHost.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "shapes/CFlowLineFormatter.h"
#include "shapes/CShapeAlignment.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"

namespace quillfen::bench {
namespace {

// Row k (from 0) holds (k * 37) % 50 cells: every length from 0 to 49, in
// an order that mixes short and long rows. Cell j of a row is the chain's
// entry of its own number, so a decision every fifth.
std::vector<std::vector<std::string>> RaggedRows(int n) {
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(n));
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const int cells = (i * 37) % 50;
        for (int j = 0; j < cells; ++j) rows[static_cast<size_t>(i)].push_back(BenchHost::EntryText(++k));
    }
    return rows;
}

std::vector<std::vector<std::string>> ColumnRows(int n) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) rows.push_back({BenchHost::EntryText(k)});
    return rows;
}

void PasteDuringRun(benchmark::State& state, const std::vector<std::vector<std::string>>& rows) {
    TimedOnHost(state, "16.0", [](BenchHost& host) { host.Start(); }, [&rows](BenchHost& host) { host.Paste(rows); });
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rows.size()));
}

void PasteColumn(benchmark::State& state) { PasteDuringRun(state, ColumnRows(static_cast<int>(state.range(0)))); }
BENCHMARK(PasteColumn)->Arg(2000)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void PasteRagged(benchmark::State& state) { PasteDuringRun(state, RaggedRows(static_cast<int>(state.range(0)))); }
BENCHMARK(PasteRagged)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One entry of the given size in bytes, words of five to nine letters, on a
// host of the given major version (before 12 a long text goes into a shape
// in pieces).
void LongEntry(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    const std::string version = std::to_string(state.range(1)) + ".0";
    std::string text;
    text.reserve(bytes + 16);
    for (int w = 0; text.size() < bytes; ++w) {
        if (!text.empty()) text += ' ';
        text.append(static_cast<size_t>(5 + w % 5), static_cast<char>('a' + w % 26));
    }
    text.resize(bytes);
    TimedOnHost(state, version, [](BenchHost& host) { host.Start(); }, [&text](BenchHost& host) { host.Host().UserEnterActive(text); });
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes));
}
BENCHMARK(LongEntry)
    ->ArgsProduct({{10000, 100000, 1 << 20}, {11, 16}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What a run of n entries leaves on its sheet, drawn directly: a column of
// symbols, every fifth a decision grouped with its two labels, each joined
// to the one before by a connector sent to the back.
struct DrawnChain {
    std::shared_ptr<excel::Shape> last, next;
    long shapes = 0;
};

DrawnChain DrawChain(BenchHost& host, int n) {
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    DrawnChain chain;
    for (int k = 1; k <= n; ++k) {
        const float top = 60.0f * static_cast<float>(k);
        std::shared_ptr<excel::Shape> symbol = shapes.AddShape(k % 5 == 0 ? 63 : 61, 100, top, 90, 30);
        if (k % 5 == 0) {
            const auto yes = shapes.AddTextbox(1, 150, top + 30, 20, 12);
            const auto no = shapes.AddTextbox(1, 190, top + 5, 20, 12);
            shapes.Range({symbol->Name(), yes->Name(), no->Name()})->Group();
        }
        if (chain.next) {
            shapes.AddConnector(1, 145, top - 30, 145, top)->ZOrder(excel::msoSendToBack);
        }
        chain.last = chain.next;
        chain.next = symbol;
    }
    chain.shapes = shapes.Count();
    return chain;
}

// Times `action` again and again on one sheet holding the shapes of a run
// of state.range(0) entries.
template <class Action>
void OnDrawnChain(benchmark::State& state, Action action) {
    BenchHost host;
    const DrawnChain chain = DrawChain(host, static_cast<int>(state.range(0)));
    excel::Worksheet& sheet = *host.Host().ActiveWorksheet();
    for (auto _ : state) action(sheet, chain);
    state.counters["shapes"] = static_cast<double>(chain.shapes);
}

// One walk of the adjacency test over the sheet, nothing in the way: the
// cost of visiting a shape.
void AdjacencyWalk(benchmark::State& state) {
    long visited = 0;
    OnDrawnChain(state, [&visited](excel::Worksheet& sheet, const DrawnChain& chain) {
        CShapeAlignment alignment;
        benchmark::DoNotOptimize(alignment.IsAdjacent(sheet, chain.last, chain.next, kDirDown));
        visited += chain.shapes;
    });
    state.SetItemsProcessed(visited);
}
BENCHMARK(AdjacencyWalk)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A new flow line sent to the back of the sheet.
void SendToBack(benchmark::State& state) {
    OnDrawnChain(state, [](excel::Worksheet& sheet, const DrawnChain&) {
        sheet.Shapes().AddConnector(1, 10, 10, 10, 50)->ZOrder(excel::msoSendToBack);
    });
}
BENCHMARK(SendToBack)->Arg(2000)->Arg(20000)->Arg(100000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Every flow line of the sheet sent one step backward, as after each change
// during a run.
void FlowLineOrder(benchmark::State& state) {
    long visited = 0;
    OnDrawnChain(state, [&visited](excel::Worksheet& sheet, const DrawnChain& chain) {
        CFlowLineFormatter formatter;
        formatter.SetFlowLineOrder(sheet);
        visited += chain.shapes;
    });
    state.SetItemsProcessed(visited);
}
BENCHMARK(FlowLineOrder)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
