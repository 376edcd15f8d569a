#!/usr/bin/env bash
# Whole-process time and peak memory of typing a chain of N steps (every
# fifth a decision) and exporting it to PNG through `quillfen run`, side by
# side with `dot -Tpng` drawing the same chain (N + 2 nodes, N + 1 edges, a
# "Yes" label on the edge after each decision). Medians of RUNS runs
# (default 5).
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

# Prints "wall-microseconds cpu-seconds kib" of one run of the command.
measure() {
    local start end status=0
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S %M" -o "$work/rss" "$@" > /dev/null 2> "$work/err" || status=1
    end=$(date +%s%N)
    tail -1 "$work/rss" | awk -v wall=$(( (end - start) / 1000 )) '{ print wall, $1 + $2, $3 }'
    [ $status -eq 0 ] || { tail -3 "$work/err" >&2; return 1; }
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Wall time counts waiting for a busy machine's cores too; CPU time (user +
# system) does not, so both are given.
printf "%6s  %10s %10s %6s  %10s %10s %6s  %9s %9s %6s\n" N "wall s" "dot wall" ratio "cpu s" "dot cpu" ratio "MiB" "dot MiB" ratio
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
    col() { cut -d' ' -f"$1" "$2" | median; }
    awk -v n="$n" -v qw="$(col 1 "$work/q")" -v dw="$(col 1 "$work/d")" -v qc="$(col 2 "$work/q")" -v dc="$(col 2 "$work/d")" \
        -v qm="$(col 3 "$work/q")" -v dm="$(col 3 "$work/d")" 'BEGIN {
        printf "%6d  %10.3f %10.3f %6.2f  %10.3f %10.3f %6.2f  %9.1f %9.1f %6.2f\n", n, qw / 1e6, dw / 1e6, qw / dw,
               qc, dc, (dc > 0 ? qc / dc : 0), qm / 1024, dm / 1024, qm / dm }'
done
