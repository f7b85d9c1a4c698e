#!/usr/bin/env bash
# Data Pump dump to CSV: throughput of the converter as a ratio to `cat dump > /dev/null`
# (same file, same run; warm cache, and cold too where the page cache can be dropped),
# and the converter's peak resident memory.
# Usage: bench/datapump_csv.sh [SIZE_MB] [WE8MSWIN1252]
#   SIZE_MB: the dump is about that size (default 1100). WE8MSWIN1252: text columns in
#   that set, with accented words, instead of AL32UTF8 (the single-byte conversion path).
# Targets: ratio >= 0.4, peak RSS <= 64 MB whatever the size.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
size_mb=${1:-1100}
charset=${2:-AL32UTF8}
bench_scratch
bench_build datapump_csv quilcli
"$build/bench/datapump/datapump_csv" make "$work/bench.dmp" "$size_mb" "$charset"
. "$top/bench/measure.sh"
report "$work/bench.dmp" "$work" "$build/apps/quilcli" "FILE=$work/bench.dmp"
