#!/usr/bin/env bash
# Masking a Data Pump dump: throughput of quilmask with rules on half the columns (NAME
# and NOTE of ID, NAME, CITY, NOTE) as a ratio to `cp` of the same file (same run; warm
# cache), and quilmask's peak resident memory. The masked copy is checked to have the
# input's size.
# Usage: bench/mask.sh [SIZE_MB]   (default 1100)
# Targets: ratio >= 0.5, peak RSS <= 64 MB whatever the size. QL_BENCH_JOBS=n limits the
# build's parallel jobs (default: all cores).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
size_mb=${1:-1100}
bench_scratch
bench_build datapump_csv quilmask
"$build/bench/datapump/datapump_csv" make "$work/bench.dmp" "$size_mb"
. "$top/bench/measure.sh"

bytes=$(stat -c %s "$work/bench.dmp")
printf 'dump             %d MB\n' $((bytes >> 20))
cat "$work/bench.dmp" >/dev/null
cp_s=$(seconds cp "$work/bench.dmp" "$work/copy.dmp")
rm -f "$work/copy.dmp"
timed_convert "$work/time.txt" "$build/apps/quilmask" "FILE=$work/bench.dmp" "OUT_FILE=$work/masked.dmp" \
  OBJECT=NAME OBJECT=NOTE@RANDOM
out_bytes=$(stat -c %s "$work/masked.dmp")
[ "$out_bytes" -eq "$bytes" ] || { echo "masked dump has $out_bytes bytes, the input $bytes" >&2; exit 1; }
printf 'warm cache\n'
printf '  cp             %.2f s  %.0f MB/s\n' "$cp_s" "$(calc "$bytes / 1048576 / $cp_s")"
printf '  quilmask       %.2f s  %.0f MB/s\n' "$conv_s" "$(calc "$bytes / 1048576 / $conv_s")"
printf '  ratio          %.3f  (target >= 0.5)\n' "$(calc "$cp_s / $conv_s")"
printf 'peak RSS         %d MB  (target <= 64)\n' $((rss_kb >> 10))
