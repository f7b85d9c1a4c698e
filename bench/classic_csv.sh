#!/usr/bin/env bash
# Classic dump to CSV: throughput of the converter as a ratio to `cat dump > /dev/null`
# (same file, same run; warm cache, and cold too where the page cache can be dropped),
# and the converter's peak resident memory.
# Usage: bench/classic_csv.sh [SIZE_MB] [WE8MSWIN1252]
#   SIZE_MB: the dump is about that size (default 1100). WE8MSWIN1252: a dump in that set,
#   with accented words, instead of AL32UTF8 (the single-byte conversion path).
# Targets: ratio >= 0.4, peak RSS <= 64 MB whatever the size.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
size_mb=${1:-1100}
charset=${2:-AL32UTF8}
bench_scratch
bench_build qlfixture quilcli

words=plain
[ "$charset" = AL32UTF8 ] || words=accented
bench_rows "$work/bench.txt" "$charset" "$words"
"$build/tools/fixture/qlfixture" "$work/bench.txt" "$work/small.dmp"
python3 "$top/bench/classic/grow_dump.py" "$work/small.dmp" ROWS "$work/bench.dmp" $((size_mb << 20))
. "$top/bench/measure.sh"
report "$work/bench.dmp" "$work" "$build/apps/quilcli" "FILE=$work/bench.dmp"
