#!/usr/bin/env bash
# Data Pump dump to CSV: throughput of the converter as a ratio to `cat dump > /dev/null`
# (same file, same run, warm cache), and the converter's peak resident memory.
# Usage: bench/datapump_csv.sh [SIZE_MB]   (default 1100; the dump is about that size)
# Targets: ratio >= 0.4, peak RSS <= 64 MB whatever the size.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-1100}
build=${QL_BENCH_BUILD:-$top/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target datapump_csv >/dev/null
"$build/bench/datapump/datapump_csv" make "$work/bench.dmp" "$size_mb"
bytes=$(stat -c %s "$work/bench.dmp")

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { print e - s }'; }
calc() { awk "BEGIN { print $1 }"; }
cat "$work/bench.dmp" >/dev/null
cat_s=$(seconds cat "$work/bench.dmp")
/usr/bin/time -v -o "$work/time.txt" "$build/bench/datapump/datapump_csv" convert "$work/bench.dmp" >/dev/null
conv_s=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time.txt")
rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")

printf 'dump             %d MB\n' $((bytes >> 20))
printf 'cat              %.2f s  %.0f MB/s\n' "$cat_s" "$(calc "$bytes / 1048576 / $cat_s")"
printf 'convert to CSV   %.2f s  %.0f MB/s\n' "$conv_s" "$(calc "$bytes / 1048576 / $conv_s")"
printf 'ratio            %.3f  (target >= 0.4)\n' "$(calc "$cat_s / $conv_s")"
printf 'peak RSS         %d MB  (target <= 64)\n' $((rss_kb >> 10))
