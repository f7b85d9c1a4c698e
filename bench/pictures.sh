#!/usr/bin/env bash
# Puts the same 20,000 different JPEG thumbnails into a book, one a row, with the workbook
# library and with libxlsxwriter in one run; reports pictures per second of each, the speed
# ratio and the peak RSS of each; then how many thumbnails of 640 x 480 JPEGs are made a second.
# Targets: speed ratio (library / libxlsxwriter) at least 1.0, RSS at most twice.
# ROUNDS sets how many runs of each writer are made (3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench-pictures}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target pictures_bench >/dev/null
bin="$build/bench/pictures/pictures_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # writer -> "pictures_per_second rss_kb"
  /usr/bin/time -v "$bin" "$1" "$work/$1.xlsx" >"$work/$1.out" 2>"$work/$1.time"
  local pps rss
  pps=$(sed -n 's/.*pictures_per_second=\([0-9]*\).*/\1/p' "$work/$1.out")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\).*/\1/p' "$work/$1.time")
  echo "$pps $rss"
}

# Runs alternate and the best speed of each counts, so that a burst of load on the machine
# does not decide the ratio.
rounds=${ROUNDS:-3}
boks_pps=0; boks_rss=0; lxw_pps=0; lxw_rss=0
for _ in $(seq "$rounds"); do
  read -r pps rss < <(run boks)
  (( pps > boks_pps )) && boks_pps=$pps
  (( rss > boks_rss )) && boks_rss=$rss
  read -r pps rss < <(run xlsxwriter)
  (( pps > lxw_pps )) && lxw_pps=$pps
  (( rss > lxw_rss )) && lxw_rss=$rss
done
awk -v bp="$boks_pps" -v br="$boks_rss" -v lp="$lxw_pps" -v lr="$lxw_rss" 'BEGIN {
  printf "boks        %10d pictures/s  peak RSS %8d kB\n", bp, br
  printf "xlsxwriter  %10d pictures/s  peak RSS %8d kB\n", lp, lr
  printf "speed ratio (boks / xlsxwriter): %.2f  (target >= 1.0)\n", bp / lp
  printf "RSS ratio   (boks / xlsxwriter): %.2f  (target <= 2.0)\n", br / lr
}'
"$bin" thumbnails | sed -n 's/.*thumbnails_per_second=\([0-9]*\).*/thumbnails of 640 x 480 JPEGs: \1 a second/p'
