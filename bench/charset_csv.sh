#!/usr/bin/env bash
# Single-byte character sets against UTF-8: the same rows (accented Western words) in a
# classic dump of WE8MSWIN1252 and in one of AL32UTF8, both converted to UTF-8 CSV. Prints
# each run's throughput as a ratio to `cat dump > /dev/null` (bench/measure.sh) and the CPU
# time a row of the WE8MSWIN1252 run over the AL32UTF8 run's.
# Usage: bench/charset_csv.sh [SIZE_MB]
#   SIZE_MB: each dump is about that size (default 400).
# Targets: CPU of WE8MSWIN1252 <= 1.1 x AL32UTF8; ratios as bench/classic_csv.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-400}
build=${QL_BENCH_BUILD:-$top/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target qlfixture quilcli >/dev/null

# About 100-byte rows of NUMBER, VARCHAR2 and DATE columns; every text holds characters
# beyond ASCII, so each value takes the conversion path.
for charset in AL32UTF8 WE8MSWIN1252; do
  python3 - "$work/$charset.txt" "$charset" <<'PY'
import random, sys
random.seed(7)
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
