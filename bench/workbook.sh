#!/usr/bin/env bash
# Writes the same 1,000,000 cells with the workbook library and with libxlsxwriter in
# one run; reports cells per second of each, the speed ratio and the peak RSS of each.
# Targets: speed ratio (library / libxlsxwriter) at least 1.0, RSS at most twice.
# ROUNDS sets how many runs of each writer are made (3).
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

# Runs alternate, three of each, and the best speed of each counts, so that a burst of
# load on the machine does not decide the ratio.
rounds=${ROUNDS:-3}
boks_cps=0; boks_rss=0; lxw_cps=0; lxw_rss=0
for _ in $(seq "$rounds"); do
  read -r cps rss < <(run boks)
  (( cps > boks_cps )) && boks_cps=$cps
  (( rss > boks_rss )) && boks_rss=$rss
  read -r cps rss < <(run xlsxwriter)
  (( cps > lxw_cps )) && lxw_cps=$cps
  (( rss > lxw_rss )) && lxw_rss=$rss
done
awk -v bc="$boks_cps" -v br="$boks_rss" -v lc="$lxw_cps" -v lr="$lxw_rss" 'BEGIN {
  printf "boks        %12d cells/s  peak RSS %8d kB\n", bc, br
  printf "xlsxwriter  %12d cells/s  peak RSS %8d kB\n", lc, lr
  printf "speed ratio (boks / xlsxwriter): %.2f  (target >= 1.0)\n", bc / lc
  printf "RSS ratio   (boks / xlsxwriter): %.2f  (target <= 2.0)\n", br / lr
}'
