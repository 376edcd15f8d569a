// Work on a sheet that holds a chain of N entries: the style wizard
// restyling every symbol and flow line, and Export as Picture to PNG.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

long MinorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Timed in processor time: the sheet's picture, one block of a few
// megabytes a save, costs a page fault every 4 KB unless it is in huge
// pages, and those faults are system time. `faults`: minor page faults a
// save.
void ExportPng(benchmark::State& state) {
    long faults = 0;
    OnChain(state, [&state, &faults](BenchHost& host, int) {
        const long before = MinorFaults();
        const auto bytes = host.ExportPng();
        faults += MinorFaults() - before;
        if (bytes == 0) throw std::runtime_error("nothing written: " + host.Trouble());
        state.counters["bytes"] = static_cast<double>(bytes);
    });
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ExportPng)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Arg(2000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The first save of a process, as `quillfen run` saves: each iteration
// types the chain in a child process and times its one save there, in
// processor time, the sheet's picture touched for the first time. The
// allocator's threshold for mappings of their own is put back to its
// start, which the saves of other benchmarks in this process moved.
struct SaveCost {
    double seconds = -1;
    long faults = 0;
};

SaveCost FirstSaveInAChild(int n) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        SaveCost cost;
        try {
            ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            BenchHost host;
            host.Chain(n);
            rusage before{}, after{};
            ::getrusage(RUSAGE_SELF, &before);
            const bool written = host.ExportPng() > 0;
            ::getrusage(RUSAGE_SELF, &after);
            const auto seconds = [](const rusage& u) {
                return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                       static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
            };
            if (written) cost = {seconds(after) - seconds(before), after.ru_minflt - before.ru_minflt};
        } catch (...) {
        }
        const bool sent = ::write(fds[1], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    SaveCost cost;
    if (pid < 0 || ::read(fds[0], &cost, sizeof cost) != static_cast<ssize_t>(sizeof cost)) cost = {};
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return cost;
}

void FirstExportPng(benchmark::State& state) {
    double faults = 0;
    for (auto _ : state) {
        const SaveCost cost = FirstSaveInAChild(static_cast<int>(state.range(0)));
        if (cost.seconds < 0) {
            state.SkipWithError("the child's save failed");
            return;
        }
        state.SetIterationTime(cost.seconds);
        faults += static_cast<double>(cost.faults);
    }
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FirstExportPng)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
