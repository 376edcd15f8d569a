#!/usr/bin/env bash
# Runs fuzz harnesses from a QF_FUZZ build on their seed corpora.
#   fuzz/run.sh BUILD_DIR [-max_total_time=20|-runs=N ...] [-- HARNESS...]
# New inputs go to a scratch corpus, never into the seeds; a finding is
# written to ./fuzz-findings/ and fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"; shift
opts=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do opts+=("$1"); shift; done
[ $# -gt 0 ] && shift
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(ini config symbols entry property_set template_sheet scenario ribbon picture
                                          decode_jpeg decode_png decode_tiff decode_webp decode_gif decode_bmp decode_ico)

# Input bounds: a cell holds 32767 characters; the INI readers get files of
# up to 4 KB (larger ones are slow under the sanitizers and are covered by
# the readers' own tests); pictures up to 64 KB, more than the seeds.
declare -A max_len=([entry]=32768 [ini]=4096 [config]=4096 [symbols]=4096 [picture]=65536)
for format in jpeg png tiff webp gif bmp ico; do max_len[decode_$format]=65536; done

export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p fuzz-findings
status=0
for h in "${harnesses[@]}"; do
  scratch="$(mktemp -d)"
  len=()
  [ -n "${max_len[$h]:-}" ] && len=("-max_len=${max_len[$h]}")
  start=$(date +%s)
  if ! "$build/fuzz/fuzz_$h" "${opts[@]}" "${len[@]}" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
         -artifact_prefix="fuzz-findings/$h-" "$scratch" "$here/corpus/$h" > "fuzz-findings/$h.log" 2>&1; then
    status=1
    echo "fuzz_$h: FINDING (fuzz-findings/$h.log)"
    grep -E "ERROR|SUMMARY|Test unit written" "fuzz-findings/$h.log" | head -5
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "fuzz-findings/$h.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz_$h: $execs executions in $(( $(date +%s) - start )) s"
  rm -rf "$scratch"
done
exit $status
