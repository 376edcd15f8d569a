// Typing a chain into the sheet, entry by entry, with a decision every
// fifth entry: the whole run, and the time of the N-th entry alone with the
// number of host calls it makes (CPU time). And the same chain written on
// the sheet beforehand, read and drawn at once by the Flowchart Wizard.
#include <benchmark/benchmark.h>

#include <time.h>

#include <exception>
#include <map>
#include <string>

#include "BenchHost.h"
#include "TimedOnHost.h"
#include "standin/Host.h"

namespace quillfen::bench {
namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void TypeChain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BenchHost host;
        state.ResumeTiming();
        try {
            host.Chain(n);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        state.counters["shapes"] = static_cast<double>(host.ShapeCount());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TypeChain)->Arg(10)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void NthEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BenchHost host;
        try {
            host.Start();
            for (int k = 1; k < n; ++k) host.Enter(k);
            host.Host().Faults().ResetCalls();
            // CPU time of this thread: the machine may be busy with others.
            const double begin = ThreadSeconds();
            host.Enter(n);
            state.SetIterationTime(ThreadSeconds() - begin);
            // The host calls the entry made, as a real host would see them,
            // in all and by the object they were made on ("Shape", "Range").
            state.counters["calls"] = static_cast<double>(host.Host().Faults().TotalCalls());
            std::map<std::string, double> byObject;
            for (const auto& [member, n] : host.Host().Faults().Calls())
                byObject["calls." + member.substr(0, member.find('.'))] += static_cast<double>(n);
            for (const auto& [object, n] : byObject) state.counters[object] = n;
            state.counters["shapes"] = static_cast<double>(host.ShapeCount());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}
BENCHMARK(NthEntry)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The wizard's whole OK from the sheet's text: reading the entries into its
// grid, then the symbols, labels and flow lines.
void WizardChart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimedOnHost(state, "16.0", [n](BenchHost& host) { host.WriteEntries(n); }, [](BenchHost& host) { host.RunWizard(); });
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(WizardChart)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
