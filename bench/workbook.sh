#!/usr/bin/env bash
# Writes the same 1,000,000 cells with the workbook library and with libxlsxwriter in
# one run; reports cells per second of each, the speed ratio and the peak RSS of each.
# Targets: speed ratio (library / libxlsxwriter) at least 1.0, RSS at most twice.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench-workbook}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target workbook_bench >/dev/null
bin="$build/bench/workbook/workbook_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # writer -> "cells_per_second rss_kb"
  /usr/bin/time -v "$bin" "$1" "$work/$1.xlsx" >"$work/$1.out" 2>"$work/$1.time"
  local cps rss
  cps=$(sed -n 's/.*cells_per_second=\([0-9]*\).*/\1/p' "$work/$1.out")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\).*/\1/p' "$work/$1.time")
  echo "$cps $rss"
}

read -r boks_cps boks_rss < <(run boks)
read -r lxw_cps lxw_rss < <(run xlsxwriter)
awk -v bc="$boks_cps" -v br="$boks_rss" -v lc="$lxw_cps" -v lr="$lxw_rss" 'BEGIN {
  printf "boks        %12d cells/s  peak RSS %8d kB\n", bc, br
  printf "xlsxwriter  %12d cells/s  peak RSS %8d kB\n", lc, lr
  printf "speed ratio (boks / xlsxwriter): %.2f  (target >= 1.0)\n", bc / lc
  printf "RSS ratio   (boks / xlsxwriter): %.2f  (target <= 2.0)\n", br / lr
}'
