#!/usr/bin/env bash
# Classic dump to one Excel workbook (quilcli OUT_FORMAT=XLSX): time as a ratio to the CSV
# conversion of the same dump and to libxlsxwriter putting the same rows (read from that
# CSV, typed alike, constant-memory mode) into a book, all in the same run, and the
# workbook run's peak resident memory at two dump sizes (rows of a sheet spill to a work
# file, so memory should not follow the size; shared strings stay in memory).
# Usage: bench/xlsx_output.sh [SIZE_MB]   (default 220; the second size is half of it)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-220}
build=${QL_BENCH_BUILD:-$top/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${QL_BENCH_JOBS:-$(nproc)}" --target qlfixture quilcli csv_to_xlsxwriter >/dev/null

# About 100-byte rows of NUMBER, VARCHAR2 and DATE columns, one table.
python3 - "$work/bench.txt" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("charset AL32UTF8\nuser BENCH\ntable BENCH.ROWS\n")
    f.write("column ID NUMBER(10, 0)\ncolumn AMOUNT NUMBER(12, 2)\ncolumn NAME VARCHAR2(40)\n")
    f.write("column CITY VARCHAR2(30)\ncolumn BORN DATE\ncolumn NOTE VARCHAR2(40)\n")
    for i in range(20000):
        name = " ".join(random.choice(words) for _ in range(3))
        f.write("row %d | %d.%02d | %s | %s | 19%02d-%02d-%02d 10:20:30 | note %d\n" % (
            i + 1, random.randint(0, 99999), random.randint(0, 99), name, random.choice(words).upper(),
            random.randint(10, 99), random.randint(1, 12), random.randint(1, 28), i))
PY
"$build/tools/fixture/qlfixture" "$work/bench.txt" "$work/small.dmp"
. "$top/bench/measure.sh"

run_size() {
  local mb=$1 dump="$work/bench_$1.dmp"
  python3 "$top/bench/classic/grow_dump.py" "$work/small.dmp" ROWS "$dump" $((mb << 20))
  local bytes csv_s csv_rss
  bytes=$(stat -c %s "$dump")
  cat "$dump" >/dev/null
  timed_convert "$work/csv.txt" "$build/apps/quilcli" "FILE=$dump" "OUT_CHARSET=UTF8" "OUT_FILE=$work/out.csv"
  csv_s=$conv_s csv_rss=$rss_kb
  timed_convert "$work/lxw.txt" "$build/bench/xlsx_baseline/csv_to_xlsxwriter" "$work/out.csv" "$work/lxw.xlsx"
  local lxw_s=$conv_s lxw_rss=$rss_kb
  rm -f "$work/out.csv" "$work/lxw.xlsx"
  timed_convert "$work/xlsx.txt" "$build/apps/quilcli" "FILE=$dump" "OUT_FORMAT=XLSX" "OUT_FILE=$work/out.xlsx"
  printf 'dump %4d MB: CSV %.2f s (%d MB RSS), XLSX %.2f s (%d MB RSS, book %d MB), ratio CSV/XLSX %.3f\n' \
    $((bytes >> 20)) "$csv_s" $((csv_rss >> 10)) "$conv_s" $((rss_kb >> 10)) \
    $(($(stat -c %s "$work/out.xlsx") >> 20)) "$(calc "$csv_s / $conv_s")"
  printf '              libxlsxwriter from the CSV %.2f s (%d MB RSS), ratio libxlsxwriter/XLSX %.3f (target >= 1.0)\n' \
    "$lxw_s" $((lxw_rss >> 10)) "$(calc "$lxw_s / $conv_s")"
  rm -f "$work/out.xlsx" "$dump"
}

run_size $((size_mb / 2))
run_size "$size_mb"
