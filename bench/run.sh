#!/usr/bin/env bash
# Builds the Release configuration in build-release/ and runs the benchmarks:
# the Google Benchmark programs, then the side-by-side with dot (skipped when
# graphviz is not installed). Arguments go to the benchmark program
# (e.g. --benchmark_filter=NthEntry).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build-release}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillfen quillfen_bench quillfen_measure quillfen_encode_png
"$build/bench/quillfen_bench" "$@"
if command -v dot >/dev/null; then
    "$here/bench/compare-dot.sh" "$build/app/quillfen"
else
    echo "dot not found: apt-get install graphviz for the side-by-side with dot" >&2
fi
