#!/usr/bin/env bash
# Installs what is needed, builds quilcli and runs it on the bundled sample dumps.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh build
# Show the console text in UTF-8 (it is Shift-JIS under a non-UTF-8 locale).
export LC_ALL=C.UTF-8
./build/apps/quilcli FILE=samples/sample_classic.dmp LIST=Y
./build/apps/quilcli FILE=samples/sample_classic.dmp OUT_CHARSET=UTF8
./build/apps/quilcli FILE=samples/sample_datapump.dmp LIST=Y
./build/apps/quilcli FILE=samples/sample_datapump.dmp OUT_CHARSET=UTF8
# The desktop viewer, where there is a desktop to show it on.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the viewer, ./build/apps/Quillon: drop a dump file (samples/*.dmp) on its window."
  ./build/apps/Quillon &
else
  echo "The desktop viewer is ./build/apps/Quillon (drop a dump file on its window)."
fi
