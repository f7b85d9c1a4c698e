#!/usr/bin/env bash
# Rewrites tests/golden/checksums.txt from what the current build writes, for when
# converted outputs are meant to change (review the diff before committing it).
# Usage: scripts/golden-update.sh [BUILD_DIR]   (default: build, configured as build.sh does)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
corpus="$top/../shared/corpus"
if [ ! -f "$corpus/MANIFEST.tsv" ]; then
    echo "golden-update: $corpus is missing: the corpus dumps' checksums cannot be made here" >&2
    exit 1
fi
cmake --build "$build" --target test_golden quilcli -j 4 >/dev/null
collected=$(mktemp)
trap 'rm -f "$collected"' EXIT
if ! QL_GOLDEN_UPDATE="$collected" "$build/tests/golden/test_golden" --gtest_brief=1 >"$collected.log" 2>&1; then
    cat "$collected.log" >&2
    rm -f "$collected.log"
    echo "golden-update: a dump could not be converted; checksums.txt is unchanged" >&2
    exit 1
fi
rm -f "$collected.log"
{
    echo "# Checksums (SHA-256) of converted outputs and the exit status of each conversion;"
    echo "# rewritten by scripts/golden-update.sh. Name<TAB>value."
    LC_ALL=C sort "$collected"
} >"$top/tests/golden/checksums.txt"
echo "golden-update: $(grep -vc '^#' "$top/tests/golden/checksums.txt") entries written to tests/golden/checksums.txt"
