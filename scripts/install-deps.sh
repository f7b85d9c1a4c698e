#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# The lists are in scripts/packages.d/, one package a line; '#' starts a comment.
# Usage: install-deps.sh [LIST...]   (default: every list in scripts/packages.d/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=("$here"/packages.d/*.txt)
pkgs=$(sed -e 's/#.*//' "${lists[@]}" | tr -s ' \t\n' '\n' | sort -u | grep -v '^$')
missing=()
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
