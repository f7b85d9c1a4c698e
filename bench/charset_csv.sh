#!/usr/bin/env bash
# Single-byte character sets against UTF-8: the same rows (accented Western words) in a
# classic dump of WE8MSWIN1252 and in one of AL32UTF8, both converted to UTF-8 CSV. Prints
# each run's throughput as a ratio to `cat dump > /dev/null` (bench/measure.sh) and the CPU
# time a row of the WE8MSWIN1252 run over the AL32UTF8 run's.
# Usage: bench/charset_csv.sh [SIZE_MB]
#   SIZE_MB: each dump is about that size (default 400).
# Targets: CPU of WE8MSWIN1252 <= 1.1 x AL32UTF8; ratios as bench/classic_csv.sh.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
size_mb=${1:-400}
bench_scratch
bench_build qlfixture quilcli

# Every text holds characters beyond ASCII, so each value takes the conversion path.
for charset in AL32UTF8 WE8MSWIN1252; do
  bench_rows "$work/$charset.txt" "$charset" accented
  "$build/tools/fixture/qlfixture" "$work/$charset.txt" "$work/$charset-small.dmp"
  python3 "$top/bench/classic/grow_dump.py" "$work/$charset-small.dmp" ROWS "$work/$charset.dmp" $((size_mb << 20))
  rm -f "$work/$charset-small.dmp" "$work/$charset.txt"
done

. "$top/bench/measure.sh"

# CPU seconds (user + system) of one conversion, the best of three.
cpu_seconds() {
  local best="" t
  for _ in 1 2 3; do
    /usr/bin/time -f '%U %S' -o "$work/cpu.txt" "$@" >/dev/null
    t=$(awk '{ print $1 + $2 }' "$work/cpu.txt")
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}

# The two dumps reach the size with different row counts (UTF-8 stores the accents in
# two bytes): CPU is compared per row.
declare -A per_row
for charset in AL32UTF8 WE8MSWIN1252; do
  dump="$work/$charset.dmp"
  printf '== %s\n' "$charset"
  report "$dump" "$work" "$build/apps/quilcli" "FILE=$dump" OUT_CHARSET=UTF8
  cpu=$(cpu_seconds "$build/apps/quilcli" "FILE=$dump" OUT_CHARSET=UTF8)
  rows=$("$build/apps/quilcli" "FILE=$dump" LIST=Y | sed -n 's/.*Rows=\([0-9]*\).*/\1/p' | head -1)
  per_row[$charset]=$(calc "$cpu * 1000000000 / $rows")
  printf 'cpu              %.2f s for %d rows, %.0f ns a row\n' "$cpu" "$rows" "${per_row[$charset]}"
done
printf 'WE8MSWIN1252 / AL32UTF8 cpu a row  %.2f  (target <= 1.1)\n' \
  "$(calc "${per_row[WE8MSWIN1252]} / ${per_row[AL32UTF8]}")"
