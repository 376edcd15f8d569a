#!/usr/bin/env bash
# The files whose line differs between two sweeps of quillfen_picture_sweep
# (picture_sweep.cpp), matched by path: each as "path" then its line in A and
# in B after "- " and "+ " (what follows the path), or one of them missing.
# Exits 1 when any differs, 0 when none does.
#   bench/tools/picture-sweep-compare.sh A.tsv B.tsv
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 A.tsv B.tsv" >&2
    exit 2
fi
awk -F'\t' '
    function rest(line) { return substr(line, index(line, "\t") + 1) }
    FNR == NR { a[$1] = rest($0); order[++n] = $1; next }
    {
        b[$1] = rest($0)
        if (!($1 in a)) { print $1; print "  - (not in A)"; print "  + " b[$1]; d++; u++ }
        else if (a[$1] != b[$1]) { print $1; print "  - " a[$1]; print "  + " b[$1]; d++ }
    }
    END {
        for (i = 1; i <= n; i++)
            if (!(order[i] in b)) { print order[i]; print "  - " a[order[i]]; print "  + (not in B)"; d++ }
        printf "%d of %d files differ\n", d, n + u > "/dev/stderr"
        exit d > 0
    }
' "$1" "$2"
