#!/usr/bin/env bash
# Classic dump to CSV: throughput of the converter as a ratio to `cat dump > /dev/null`
# (same file, same run; warm cache, and cold too where the page cache can be dropped),
# and the converter's peak resident memory.
# Usage: bench/classic_csv.sh [SIZE_MB] [WE8MSWIN1252]
#   SIZE_MB: the dump is about that size (default 1100). WE8MSWIN1252: a dump in that set,
#   with accented words, instead of AL32UTF8 (the single-byte conversion path).
# Targets: ratio >= 0.4, peak RSS <= 64 MB whatever the size.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-1100}
charset=${2:-AL32UTF8}
build=${QL_BENCH_BUILD:-$top/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target qlfixture quilcli >/dev/null

# About 100-byte rows of NUMBER, VARCHAR2 and DATE columns.
python3 - "$work/bench.txt" "$charset" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
if sys.argv[2] != "AL32UTF8":
    words = ["café", "müller", "señor", "€uro", "façade", "naïve", "crème", "öl"]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("charset %s\nuser BENCH\ntable BENCH.ROWS\n" % sys.argv[2])
    f.write("column ID NUMBER(10, 0)\ncolumn AMOUNT NUMBER(12, 2)\ncolumn NAME VARCHAR2(40)\n")
    f.write("column CITY VARCHAR2(30)\ncolumn BORN DATE\ncolumn NOTE VARCHAR2(40)\n")
    for i in range(20000):
        name = " ".join(random.choice(words) for _ in range(3))
        note = "note %d %s" % (i, random.choice(words) * 2)
        f.write("row %d | %d.%02d | %s | %s | 19%02d-%02d-%02d 10:20:30 | %s\n" % (
            i + 1, random.randint(0, 99999), random.randint(0, 99), name,
            random.choice(words).upper(), random.randint(10, 99), random.randint(1, 12),
            random.randint(1, 28), note))
PY
"$build/tools/fixture/qlfixture" "$work/bench.txt" "$work/small.dmp"
python3 "$top/bench/classic/grow_dump.py" "$work/small.dmp" ROWS "$work/bench.dmp" $((size_mb << 20))
. "$top/bench/measure.sh"
report "$work/bench.dmp" "$work" "$build/apps/quilcli" "FILE=$work/bench.dmp"
