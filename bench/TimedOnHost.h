#pragma once

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <string>

#include "BenchHost.h"

namespace quillfen::bench {

// Each iteration times `action` alone on a fresh host of the version that
// `prepare` has set up; making and letting go of the host are not timed. An
// exception, or anything that went wrong (Trouble), ends the benchmark with
// its reason. The shapes on the sheet afterwards are a counter.
template <class Prepare, class Action>
void TimedOnHost(benchmark::State& state, const std::string& version, Prepare prepare, Action action) {
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<BenchHost>(version);
        prepare(*host);
        state.ResumeTiming();
        try {
            action(*host);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        const std::string trouble = host->Trouble();
        if (!trouble.empty()) {
            state.SkipWithError(trouble.c_str());
            break;
        }
        state.counters["shapes"] = static_cast<double>(host->ShapeCount());
        host.reset();
        state.ResumeTiming();
    }
}

}  // namespace quillfen::bench
