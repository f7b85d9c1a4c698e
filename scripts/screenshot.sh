#!/usr/bin/env bash
# Takes the README's screenshots of the desktop viewer under a virtual X server: the main
# window, and the table selection dialog with a corpus dump dropped on it.
# Usage: scripts/screenshot.sh [DUMP]   (PNG files go to docs/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dump=$(realpath "${1:-../shared/corpus/OracleDataMana-ConvergedDatabase__HR.DMP}")
[ -x build/apps/Quillon ] || { cmake -S . -B build -DQL_WERROR=ON >/dev/null && cmake --build build -j4 --target Quillon >/dev/null; }

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A settings folder of its own: the window starts on the defaults (choose a table).
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Waits for a top-level window of the exact title and prints its id.
window_id() {
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (\"" | awk '{print $1}' | head -n 1)
    [ -n "$id" ] && { sleep 0.5; echo "$id"; return; }
    sleep 0.1
  done
  echo "no window \"$1\"" >&2
  return 1
}

mkdir -p docs
build/apps/Quillon 2>/dev/null &
pids+=($!)
import -window "$(window_id Quillon)" docs/viewer-main.png
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true

# The dump is linked into the work folder, so nothing is ever written beside the corpus.
ln -s "$dump" "$work/$(basename "$dump")"
build/apps/Quillon "$work/$(basename "$dump")" 2>/dev/null &
pids+=($!)
import -window "$(window_id "Quillon Studio テーブル選択")" docs/viewer-tables.png
echo "docs/viewer-main.png docs/viewer-tables.png"
