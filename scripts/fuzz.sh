#!/usr/bin/env bash
# Fuzzes every harness of tests/fuzz with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on), each for MINUTES minutes, seeded from the real dumps
# (QL_CORPUS_DIR, else ../shared/corpus), slices of them and the regress inputs.
#
#   scripts/fuzz.sh [MINUTES] [HARNESS...]      default: 10 minutes, every harness
#
# The harness name "damage" (and the default run) also runs the long damage test: every
# corpus dump cut and with bytes flipped at QL_DAMAGE_POINTS points each (default 40)
# and converted by quilcli of the sanitizer tree build-asan/; a crash, a hang or a status
# 0 with a table short is a finding there too (CTest tries only a few points).
#
# FUZZ_JOBS harnesses run at once (default: half the cores); QL_JOBS builds (default: all).
# Inputs that reach new code are kept in build-fuzz/fuzz/corpus/<harness>/ for the next
# run. A finding (crash-, leak-, timeout- or oom- file) is saved in
# build-fuzz/fuzz/findings/<harness>/ and makes the script end with status 1; replay it
# with build-fuzz/tests/fuzz/fuzz_<harness> FILE, mend the fault, and keep the input in
# tests/fuzz/regress/<harness>/ so that every test run replays it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
minutes=${1:-10}
[ $# -gt 0 ] && shift
harnesses=()
damage=0
for h in "$@"; do
  if [ "$h" = damage ]; then damage=1; else harnesses+=("$h"); fi
done
if [ $# -eq 0 ]; then
  damage=1
  for f in tests/fuzz/*_fuzz.cpp; do
    f=${f##*/}
    harnesses+=("${f%_fuzz.cpp}")
  done
fi
cores=$(nproc)
jobs=${FUZZ_JOBS:-$(( cores > 1 ? cores / 2 : 1 ))}

bash scripts/install-deps.sh scripts/packages.d/build.txt scripts/fuzz-packages.txt
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQL_FUZZ=ON -DQL_SANITIZE=ON >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
[ ${#targets[@]} -eq 0 ] || cmake --build build-fuzz -j "${QL_JOBS:-$cores}" --target "${targets[@]}"

work=$top/build-fuzz/fuzz
rm -rf "$work/seeds" "$work/tmp"
/usr/bin/python3 scripts/fuzz_seeds.py "${QL_CORPUS_DIR:-$top/../shared/corpus}" samples "$work/seeds"

# Longest input per harness: dumps need room for a table's rows, the texts do not.
max_len() {
  case $1 in
    dump_walk|xml_scan) echo 131072 ;;
    properties) echo 32768 ;;
    *) echo 8192 ;;
  esac
}

run_harness() {
  local h=$1
  mkdir -p "$work/corpus/$h" "$work/findings/$h" "$work/tmp/$h"
  local dirs=("$work/corpus/$h")
  [ -d "$work/seeds/$h" ] && dirs+=("$work/seeds/$h")
  [ -d "tests/fuzz/regress/$h" ] && dirs+=("tests/fuzz/regress/$h")
  local dict=()
  [ -f "tests/fuzz/$h.dict" ] && dict=(-dict="tests/fuzz/$h.dict")
  # Each harness writes its files under a TMPDIR of its own.
  TMPDIR="$work/tmp/$h" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/tests/fuzz/fuzz_$h" -max_total_time=$((minutes * 60)) -timeout=30 -rss_limit_mb=4096 \
    -max_len="$(max_len "$h")" -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$h/" "${dict[@]}" "${dirs[@]}" >"$work/$h.log" 2>&1 || true
}

stamp=$work/.started
touch "$stamp"
[ ${#harnesses[@]} -eq 0 ] || echo "fuzzing ${harnesses[*]} for $minutes minutes each, $jobs at a time; logs in $work/"
running=0
for h in "${harnesses[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_harness "$h" &
  running=$((running + 1))
done
wait

status=0
for h in "${harnesses[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$h.log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$h.log" | tail -1)
  found=$(find "$work/findings/$h" -type f -newer "$stamp" | wc -l)
  printf '%-12s %10s runs %8s runs/s  %s findings\n' "$h" "${runs:-?}" "${speed:-?}" "$found"
  if [ "$found" -gt 0 ]; then
    status=1
    find "$work/findings/$h" -type f -newer "$stamp" -printf '    %p\n'
  elif [ -z "$runs" ]; then
    status=1
    echo "    the harness did not run to its end: see $work/$h.log"
  fi
done

if [ $damage -eq 1 ]; then
  cmake -S . -B build-asan -DQL_WERROR=ON -DQL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-asan -j "${QL_JOBS:-$cores}" --target test_damage quilcli >/dev/null
  mkdir -p "$work"
  if (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
      QL_DAMAGE_POINTS=${QL_DAMAGE_POINTS:-40} ctest -R '^Dumps/Damage\.' -j "$jobs" --timeout 14400 \
      --output-on-failure >"$work/damage.log" 2>&1); then
    echo "damage       no findings"
  else
    status=1
    echo "damage       findings: see $work/damage.log"
    grep -E "status [0-9]+|yet short" "$work/damage.log" | sed 's/^/    /' | head -40
  fi
fi
exit $status
