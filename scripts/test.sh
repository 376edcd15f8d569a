#!/usr/bin/env bash
# Builds what is left to build and runs every test. It shares build/ with
# the README's first command: the same folder and the same build type, so
# what that command built is not compiled again. BUILD_DIR, BUILD_TYPE and
# CMAKE_ARGS may be set; BUILD_TYPE unset keeps the folder's build type (a
# new folder gets the default: unoptimised, the quickest to compile).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${BUILD_DIR:-$here/build}"
args=()
if [ -n "${BUILD_TYPE+set}" ]; then args+=("-DCMAKE_BUILD_TYPE=$BUILD_TYPE"); fi
# shellcheck disable=SC2086
cmake -S "$here" -B "$build" ${args[@]+"${args[@]}"} ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
