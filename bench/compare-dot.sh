#!/usr/bin/env bash
# Whole-process time and peak memory of typing a chain of N steps (every
# fifth a decision) and exporting it to PNG through `quillfen run`, side by
# side with `dot -Tpng` drawing the same chain (N + 2 nodes, N + 1 edges, a
# "Yes" label on the edge after each decision), and the floor of our run:
# the same typing without the export (which includes starting the program)
# plus one PNG encode of the picture. Medians of RUNS runs (default 5); both
# pictures' sizes.
#   bench/compare-dot.sh [QUILLFEN] [N ...]     (QUILLFEN: a quillfen binary,
#   default build-release/app/quillfen; N: default 20 100 300 1000 2000)
# Needs graphviz (apt-get install graphviz) and the helpers quillfen_measure
# and quillfen_encode_png of the bench folder (BENCH_TOOLS, default the
# binary's build: bench/run.sh builds them).
set -euo pipefail
quillfen="${1:-build-release/app/quillfen}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20 100 300 1000 2000)
runs="${RUNS:-5}"
tools="${BENCH_TOOLS:-$(dirname "$quillfen")/../bench}"
command -v dot >/dev/null || { echo "dot not found: apt-get install graphviz" >&2; exit 2; }
[ -x "$quillfen" ] || { echo "$quillfen not built" >&2; exit 2; }
for t in quillfen_measure quillfen_encode_png; do
    [ -x "$tools/$t" ] || { echo "$tools/$t not built (bench/run.sh builds it)" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

step() { if [ $(($1 % 5)) -eq 0 ]; then echo "Is step $1 done?"; else echo "Step $1"; fi; }

scenario() {  # N FILE PNG|"" (no export)
    {
        echo "version 16.0"
        echo "connect"
        echo "answer frmStart click cmdOK"
        echo "click startflowcharting"
        for ((k = 1; k <= $1; k++)); do echo "enter $(step $k)"; done
        echo "answer frmTerminator click cmdOK"
        echo "click stopflowcharting"
        if [ -n "$3" ]; then
            echo "answer frmExport click cmdSave"
            echo "savefile $3 png"
            echo "click savepicture"
        fi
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

# Prints "wall-seconds cpu-seconds kib" of one run of the command.
measure() {
    local status=0
    "$tools/quillfen_measure" "$@" > /dev/null 2> "$work/err" || status=1
    tail -1 "$work/err"
    [ $status -eq 0 ] || { tail -4 "$work/err" | head -3 >&2; return 1; }
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A PNG's width x height, from its header.
pngsize() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }

# Wall time counts waiting for a busy machine's cores too; CPU time (user +
# system) does not, so both are given. The floor: typing alone (with the
# program's start) plus one PNG encode of our picture.
printf "%6s  %8s %8s %6s  %8s %8s %6s  %8s %8s %6s  %8s %6s  %13s %13s\n" N "wall s" "dot" ratio "cpu s" "dot" ratio \
    "MiB" "dot" ratio "floor s" "/floor" "picture" "dot picture"
for n in "${sizes[@]}"; do
    scenario "$n" "$work/chain.qfs" "$work/chain.png"
    scenario "$n" "$work/typing.qfs" ""
    dotfile "$n" "$work/chain.dot"
    : > "$work/q"; : > "$work/d"; : > "$work/t"; : > "$work/e"
    for ((r = 0; r < runs; r++)); do
        rm -rf "$work/home" "$work/chain.png"
        measure "$quillfen" run "$work/chain.qfs" --home "$work/home" >> "$work/q" || echo "N=$n: the scenario failed" >&2
        [ -s "$work/chain.png" ] || echo "N=$n: quillfen wrote no picture" >&2
        measure dot -Tpng "$work/chain.dot" -o "$work/dot.png" >> "$work/d"
        rm -rf "$work/home"
        measure "$quillfen" run "$work/typing.qfs" --home "$work/home" >> "$work/t" || echo "N=$n: the typing failed" >&2
        [ -s "$work/chain.png" ] && "$tools/quillfen_encode_png" "$work/chain.png" >> "$work/e"
    done
    col() { cut -d' ' -f"$1" "$2" | median; }
    floor=$(awk -v t="$(col 2 "$work/t")" -v e="$(col 1 "$work/e")" 'BEGIN { print t + e }')
    awk -v n="$n" -v qw="$(col 1 "$work/q")" -v dw="$(col 1 "$work/d")" -v qc="$(col 2 "$work/q")" -v dc="$(col 2 "$work/d")" \
        -v qm="$(col 3 "$work/q")" -v dm="$(col 3 "$work/d")" -v fl="$floor" \
        -v qp="$(pngsize "$work/chain.png")" -v dp="$(pngsize "$work/dot.png")" 'BEGIN {
        printf "%6d  %8.3f %8.3f %6.2f  %8.3f %8.3f %6.2f  %8.1f %8.1f %6.2f  %8.3f %6.2f  %13s %13s\n", n, qw, dw, qw / dw,
               qc, dc, (dc > 0 ? qc / dc : 0), qm / 1024, dm / 1024, qm / dm, fl, (fl > 0 ? qc / fl : 0), qp, dp }'
done
