// The text rules every entry goes through many times: upper-casing and the
// comparison without regard to case, on N bytes of plain ASCII and of
// accented Latin and Greek text (bytes per second; linear in N).
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/VbRules.h"

namespace quillfen::bench {
namespace {

std::string Sample(bool ascii, std::size_t n) {
    // "Prüfe άδεια, șir" and "Check stock, retry" as the typed entries have them.
    const std::string piece = ascii ? "Check stock, retry " : "Pr\xC3\xBC" "fe \xCE\xAC\xCE\xB4\xCE\xB5\xCE\xB9\xCE\xB1, \xC8\x99ir ";
    std::string text;
    while (text.size() < n) text += piece;
    return text;
}

void UCase(benchmark::State& state) {
    const std::string text = Sample(state.range(1) == 0, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(VbRules::UCase(text));
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(UCase)->ArgNames({"bytes", "accented"})->ArgsProduct({{16, 1024, 1 << 20}, {0, 1}});

void TextEquals(benchmark::State& state) {
    const std::string text = Sample(state.range(1) == 0, static_cast<std::size_t>(state.range(0)));
    const std::string upper = VbRules::UCase(text);
    for (auto _ : state) benchmark::DoNotOptimize(VbRules::TextEquals(text, upper));
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(TextEquals)->ArgNames({"bytes", "accented"})->ArgsProduct({{16, 1024, 1 << 20}, {0, 1}});

}  // namespace
}  // namespace quillfen::bench
