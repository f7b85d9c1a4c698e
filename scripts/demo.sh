#!/usr/bin/env bash
# Installs what the demo needs, builds quilcli (and the desktop viewer where there is a
# desktop to show it on), runs it on the bundled sample dumps, and says where the programs
# are. The build is quiet unless it fails. QL_BUILD names the build folder (default: build),
# QL_JOBS the number of build jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${QL_BUILD:-build}
lists=(scripts/packages.d/build.txt scripts/packages.d/pictures.txt scripts/packages.d/viewer.txt)
bash scripts/install-deps.sh "${lists[@]}"

targets=(quilcli)
desktop=""
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  desktop=1
  targets+=(Quillon)
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "Building ${targets[*]} in $build/ ..."
if ! { cmake -S . -B "$build" -DQL_WERROR=ON &&
       cmake --build "$build" -j "${QL_JOBS:-$(nproc)}" --target "${targets[@]}"; } >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; its output is above." >&2
  exit 1
fi

bin=$(cd "$build/apps" && pwd)
run() {
  echo
  echo "\$ quilcli ${*:2}"
  "$@"
}
run "$bin/quilcli" FILE=samples/sample_classic.dmp LIST=Y
run "$bin/quilcli" FILE=samples/sample_classic.dmp OUT_CHARSET=UTF8
run "$bin/quilcli" FILE=samples/sample_datapump.dmp LIST=Y
run "$bin/quilcli" FILE=samples/sample_datapump.dmp OUT_CHARSET=UTF8

if [ -n "$desktop" ]; then
  echo
  echo "Starting the viewer, $bin/Quillon: drop a dump file (samples/*.dmp) on its window."
  "$bin/Quillon" &
fi
echo
echo "The programs are in $bin. Two commands to try:"
echo "  $bin/quilcli FILE=$top/samples/sample_datapump.dmp TABLE=SCOTT.EMP OUT_CHARSET=UTF8 OUT_FILE=emp.csv"
echo "  $bin/quilcli FILE=$top/samples/sample_classic.dmp ALL=Y OUT_FORMAT=POSTGRESQL OUT_CHARSET=UTF8 > load.sql"
