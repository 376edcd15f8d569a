// The add-in's own files at their largest: flushing the registry settings
// store of N sections (one value saved, then the whole file written),
// sorting the rule tables a symbol list of N sections gives, its sections in
// descending, ascending or shuffled evaluation order, and building them from
// such a list as every run's start does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchHost.h"
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "standin/Faults.h"
#include "standin/FileSystem.h"
#include "standin/Host.h"
#include "standin/SettingsStore.h"

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

// A registry.ini of `sections` sections of one value each, as many programs'
// settings (or a store grown over years) leave it.
void WriteStore(const std::string& path, long sections) {
    std::ofstream out(path, std::ios::binary);
    for (long s = 0; s < sections; ++s) out << "[Quillfen\\Section" << s << "]\r\nKey=Value " << s << "\r\n";
}

void SettingsStoreFlush(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("qf-bench-store-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "registry.ini").string();
    WriteStore(file, state.range(0));
    standin::Faults faults;
    standin::SettingsStore store(faults, file);
    long n = 0;
    for (auto _ : state) {
        store.Save("Quillfen", "Settings", "ShowRestart", std::to_string(++n));
        store.Flush();
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove_all(folder);
}
// 99,000 sections is a file just under the 4,096 KB the store reads.
BENCHMARK(SettingsStoreFlush)->ArgName("sections")->Arg(1000)->Arg(10000)->Arg(40000)->Arg(99000)
    ->Unit(benchmark::kMillisecond);

enum Arrangement { kDescending = 0, kAscending = 1, kShuffled = 2 };

// The keyword table of a symbol list of `sections` sections with `keywords`
// keywords each, in section order: one row per keyword, the rows of a
// section sharing its order.
RuleTable KeywordTable(long sections, long keywords, long arrangement) {
    std::vector<long> orders(static_cast<size_t>(sections));
    for (long s = 0; s < sections; ++s)
        orders[static_cast<size_t>(s)] = arrangement == kDescending ? sections - s : s + 1;
    if (arrangement == kShuffled) std::shuffle(orders.begin(), orders.end(), std::mt19937(7));
    RuleTable table;
    table.reserve(static_cast<size_t>(sections * keywords));
    for (long s = 0; s < sections; ++s)
        for (long k = 0; k < keywords; ++k)
            table.push_back(RuleRow{std::to_string(orders[static_cast<size_t>(s)]), "61",
                                    "KEYWORD" + std::to_string(s) + "_" + std::to_string(k)});
    return table;
}

void RuleTableSort(benchmark::State& state) {
    const RuleTable unsorted = KeywordTable(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) {
        state.PauseTiming();
        RuleTable table = unsorted;
        state.ResumeTiming();
        CIniSymbolDataAccess::QuickSort2D_3Col(table);
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["rows"] = static_cast<double>(unsorted.size());
}
// 4,000 sections of 64 keywords: a symbol list of about 3.4 MB. One keyword
// per section is the prefix table's shape; 30,000 sections are about as
// many as a list under the read limit holds.
BENCHMARK(RuleTableSort)
    ->ArgNames({"sections", "keywords", "arrangement"})
    ->ArgsProduct({{4000}, {1, 64}, {kDescending, kAscending, kShuffled}})
    ->ArgsProduct({{30000}, {1}, {kDescending, kAscending, kShuffled}})
    ->Unit(benchmark::kMillisecond);

// What every start of a run does with the symbol list: read it and build
// the rule tables, for a list of 4,000 active sections of 80 keywords each
// (3.4 MB, under the 4,096 KB read limit), written in descending or
// ascending evaluation order.
void RulesAtRunStart(benchmark::State& state) {
    BenchHost host;
    const std::string file = host.Host().Files().Folders().UserDataFolder() + "/symbols.ini";
    fs::create_directories(fs::path(file).parent_path());
    {
        const long sections = 4000;
        std::ofstream out(file, std::ios::binary);
        for (long s = 1; s <= sections; ++s) {
            out << "[Shape " << s << "]\r\nis_active=True\r\norder=" << (state.range(0) == kDescending ? sections + 1 - s : s)
                << "\r\nsymbol_id=61\r\nstyle_id=43\r\ndisplay_name=Process\r\nprefix=P" << s << "\r\nkeywords=";
            for (long k = 0; k < 80; ++k) out << (k ? "," : "") << "S" << s << "K" << k;
            out << "\r\nwidth=8\r\nheight=2\r\n\r\n";
        }
    }
    for (auto _ : state) {
        CSymbolData symbols;
        RuleTable prefixes, keywords;
        CIniSymbolDataAccess().InitializeRules(symbols, prefixes, keywords);
        auto ascending = [](const RuleTable& t) {
            return std::is_sorted(t.begin(), t.end(),
                                  [](const RuleRow& a, const RuleRow& b) { return std::stol(a[0]) < std::stol(b[0]); });
        };
        if (keywords.size() != 320000 || prefixes.size() != 4000 || !ascending(keywords) || !ascending(prefixes)) {
            state.SkipWithError(("the tables are not whole: " + std::to_string(keywords.size()) + " keywords, " +
                                 std::to_string(prefixes.size()) + " prefixes")
                                    .c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(RulesAtRunStart)->ArgName("arrangement")->Arg(kDescending)->Arg(kAscending)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
