#!/usr/bin/env bash
# Whole-process time and peak memory of typing a chain of N steps (every
# fifth a decision) and exporting it to PNG through `quillfen run`, side by
# side with `dot -Tpng` drawing the same chain (N + 2 nodes, N + 1 edges, a
# "Yes" label on the edge after each decision). Medians of RUNS runs.
#   bench/compare-dot.sh [QUILLFEN] [N ...]     (QUILLFEN: a quillfen binary,
#   default build-release/app/quillfen; N: default 20 100 300 1000)
# Needs graphviz (apt-get install graphviz) and GNU time (/usr/bin/time).
set -euo pipefail
quillfen="${1:-build-release/app/quillfen}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20 100 300 1000)
runs="${RUNS:-5}"
command -v dot >/dev/null || { echo "dot not found: apt-get install graphviz" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time not found: apt-get install time" >&2; exit 2; }
[ -x "$quillfen" ] || { echo "$quillfen not built" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

step() { if [ $(($1 % 5)) -eq 0 ]; then echo "Is step $1 done?"; else echo "Step $1"; fi; }

scenario() {  # N FILE PNG
    {
        echo "version 16.0"
        echo "connect"
        echo "answer frmStart click cmdOK"
        echo "click startflowcharting"
        for ((k = 1; k <= $1; k++)); do echo "enter $(step $k)"; done
        echo "answer frmTerminator click cmdOK"
        echo "click stopflowcharting"
        echo "answer frmExport click cmdSave"
        echo "savefile $3 png"
        echo "click savepicture"
        echo "disconnect"
    } > "$2"
}

dotfile() {  # N FILE
    {
        echo "digraph chain {"
        echo "  node [fontname=\"Tahoma\", fontsize=8, shape=box];"
        echo "  n0 [label=\"Start\", shape=box, style=rounded];"
        for ((k = 1; k <= $1; k++)); do
            if [ $((k % 5)) -eq 0 ]; then echo "  n$k [label=\"$(step $k)\", shape=diamond];"
            else echo "  n$k [label=\"$(step $k)\"];"; fi
        done
        echo "  n$(($1 + 1)) [label=\"End\", shape=box, style=rounded];"
        for ((k = 0; k <= $1; k++)); do
            if [ $k -gt 0 ] && [ $((k % 5)) -eq 0 ]; then echo "  n$k -> n$((k + 1)) [label=\"Yes\"];"
            else echo "  n$k -> n$((k + 1));"; fi
        done
        echo "}"
    } > "$2"
}

# Prints "seconds kib" of one run of the command.
measure() {
    local start end
    start=$(date +%s%N)
    local status=0
    /usr/bin/time -f "%M" -o "$work/rss" "$@" > /dev/null 2> "$work/err" || status=1
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(tail -1 "$work/rss")"
    [ $status -eq 0 ] || { tail -3 "$work/err" >&2; return 1; }
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%6s  %12s %12s %8s  %12s %12s %8s\n" N "quillfen s" "dot s" ratio "quillfen MiB" "dot MiB" ratio
for n in "${sizes[@]}"; do
    scenario "$n" "$work/chain.qfs" "$work/chain.png"
    dotfile "$n" "$work/chain.dot"
    : > "$work/q"; : > "$work/d"
    for ((r = 0; r < runs; r++)); do
        rm -rf "$work/home" "$work/chain.png"
        measure "$quillfen" run "$work/chain.qfs" --home "$work/home" >> "$work/q" || echo "N=$n: the scenario failed" >&2
        [ -s "$work/chain.png" ] || echo "N=$n: quillfen wrote no picture" >&2
        measure dot -Tpng "$work/chain.dot" -o "$work/dot.png" >> "$work/d"
    done
    qt=$(cut -d' ' -f1 "$work/q" | median); dt=$(cut -d' ' -f1 "$work/d" | median)
    qm=$(cut -d' ' -f2 "$work/q" | median); dm=$(cut -d' ' -f2 "$work/d" | median)
    awk -v n="$n" -v qt="$qt" -v dt="$dt" -v qm="$qm" -v dm="$dm" 'BEGIN {
        printf "%6d  %12.3f %12.3f %8.2f  %12.1f %12.1f %8.2f\n", n, qt / 1e6, dt / 1e6, qt / dt, qm / 1024, dm / 1024, qm / dm }'
done
