#!/usr/bin/env bash
# Classic dump to one Excel workbook (quilcli ALL=Y OUT_FORMAT=XLSX): time as a ratio to the
# CSV conversion of the same dump and to libxlsxwriter putting the same rows (read from those
# CSV files, typed alike, constant-memory mode) into a book, all in the same run, and the
# workbook run's peak resident memory at each dump size (rows spill and keep their text, so
# memory should not follow the size). The dump holds a table per 40 MB, so that no sheet
# reaches Excel's row limit and every row is written.
# Usage: bench/xlsx_output.sh [SIZE_MB...]   (default: 63 220)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(63 220)
bench_scratch
bench_build qlfixture quilcli csv_to_xlsxwriter
. "$top/bench/measure.sh"

# TABLES tables BENCH.ROWS1.. of about 60-byte rows of NUMBER, VARCHAR2 and DATE columns,
# 20,000 rows each.
fixture() {
  python3 - "$work/bench.txt" "$1" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("charset AL32UTF8\nuser BENCH\n")
    for t in range(1, int(sys.argv[2]) + 1):
        f.write("table BENCH.ROWS%d\n" % t)
        f.write("column ID NUMBER(10, 0)\ncolumn AMOUNT NUMBER(12, 2)\ncolumn NAME VARCHAR2(40)\n")
        f.write("column CITY VARCHAR2(30)\ncolumn BORN DATE\ncolumn NOTE VARCHAR2(40)\n")
        for i in range(20000):
            name = " ".join(random.choice(words) for _ in range(3))
            f.write("row %d | %d.%02d | %s | %s | 19%02d-%02d-%02d 10:20:30 | note %d\n" % (
                i + 1, random.randint(0, 99999), random.randint(0, 99), name, random.choice(words).upper(),
                random.randint(10, 99), random.randint(1, 12), random.randint(1, 28), i))
PY
  "$build/tools/fixture/qlfixture" "$work/bench.txt" "$work/small.dmp" >/dev/null
}

# grow SMALL BIG TABLES MB: each table's rows repeated until the dump holds about MB.
grow() {
  python3 - "$top/bench/classic" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from grow_dump import rows_region
small, big, tables, mb = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
data = open(small, "rb").read()
each = (mb << 20) // tables
with open(big, "wb") as out:
    at = 0
    for t in range(1, tables + 1):
        start, end = rows_region(data, "ROWS%d" % t)
        out.write(data[at:start])
        out.write(data[start:end] * max(1, each // (end - start)))
        at = end
    out.write(data[at:])
PY
}

run_size() {
  local mb=$1 tables=$(( ($1 + 39) / 40 )) dump="$work/bench_$1.dmp"
  fixture "$tables"
  grow "$work/small.dmp" "$dump" "$tables" "$mb"
  local bytes csv_s csv_rss
  bytes=$(stat -c %s "$dump")
  cat "$dump" >/dev/null
  mkdir -p "$work/csv"
  timed_convert "$work/csv.txt" "$build/apps/quilcli" "FILE=$dump" ALL=Y "OUT_CHARSET=UTF8" "OUT_FILE=$work/csv"
  csv_s=$conv_s csv_rss=$rss_kb
  timed_convert "$work/lxw.txt" "$build/bench/xlsx_baseline/csv_to_xlsxwriter" "$work/lxw.xlsx" "$work"/csv/*.csv
  local lxw_s=$conv_s lxw_rss=$rss_kb
  rm -rf "$work/csv" "$work/lxw.xlsx"
  timed_convert "$work/xlsx.txt" "$build/apps/quilcli" "FILE=$dump" ALL=Y "OUT_FORMAT=XLSX" "OUT_FILE=$work/out.xlsx"
  printf 'dump %4d MB, %d tables: CSV %.2f s (%d MB RSS), XLSX %.2f s (%d MB RSS, book %d MB), ratio CSV/XLSX %.3f\n' \
    $((bytes >> 20)) "$tables" "$csv_s" $((csv_rss >> 10)) "$conv_s" $((rss_kb >> 10)) \
    $(($(stat -c %s "$work/out.xlsx") >> 20)) "$(calc "$csv_s / $conv_s")"
  printf '    libxlsxwriter from the CSV %.2f s (%d MB RSS), ratio libxlsxwriter/XLSX %.3f (target >= 1.0)\n' \
    "$lxw_s" $((lxw_rss >> 10)) "$(calc "$lxw_s / $conv_s")"
  rm -f "$work/out.xlsx" "$dump"
}

for mb in "${sizes[@]}"; do run_size "$mb"; done
