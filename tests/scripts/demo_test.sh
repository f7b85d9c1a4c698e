#!/usr/bin/env bash
# Usage: demo_test.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QL_BUILD="$tmp/build" QL_JOBS=2 bash "$src/scripts/demo.sh" 2>&1)
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
grep -q '^Building quilcli in ' <<<"$out" || fail "no build line"
grep -q 'ユーザ=SCOTT テーブル=EMP 件数=5' <<<"$out" || fail "no listing"
grep -q '^"10","経理部","東京"$' <<<"$out" || fail "no CSV rows"
grep -q "^The programs are in $tmp/build/apps\. Two commands to try:$" <<<"$out" || fail "no closing lines"
[ "$(grep -c "^  $tmp/build/apps/quilcli FILE=" <<<"$out")" -eq 2 ] || fail "not two example commands"
# Quiet: no compiler or make lines.
if grep -qE '^\[ *[0-9]+%\]|Building CXX|^-- ' <<<"$out"; then fail "build output shown"; fi
# Only what the demo runs: no test programs, benchmarks or other tools.
[ -x "$tmp/build/apps/quilcli" ] || fail "no quilcli"
for other in tests/core/test_core apps/quilmask tools/boks/boks apps/Quillon; do
  [ ! -e "$tmp/build/$other" ] || fail "built $other"
done
[ "$status" -eq 0 ] || { echo "$out"; exit 1; }
echo "the demo builds quilcli alone and says where it is"
