#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR SOURCE_DIR SANITIZED(0|1)
# Installs BUILD_DIR with cmake --install and as the .deb that cpack makes of it (unpacked
# with dpkg -x), each into a temporary root, without building anything, and checks that
# the installed programs, library, header, pkg-config file and man pages work from there.
set -euo pipefail
build=$1
src=$2
sanitized=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sample=$src/samples/sample_classic.dmp
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the programs installed under PREFIX (library in LIBDIR).
check_root() {
  local prefix=$1 libdir=$2 what=$3
  local out
  out=$("$prefix/bin/quilcli" FILE="$sample" LIST=Y) || fail "$what: quilcli LIST=Y"
  grep -q 'ユーザ=SCOTT テーブル=EMP 件数=5' <<<"$out" || fail "$what: listing: $out"
  out=$("$prefix/bin/quilcli" FILE="$sample" TABLE=DEPT OUT_CHARSET=UTF8) || fail "$what: quilcli TABLE=DEPT"
  [ "$(head -1 <<<"$out")" = "DEPTNO,DNAME,LOC" ] || fail "$what: CSV: $out"
  "$prefix/bin/quilcli" --version | grep -q '^quilcli (Quillon Studio) ' || fail "$what: --version"
  "$prefix/bin/quilmask" HELP=Y | grep -q 'Quillon Mask' || fail "$what: quilmask"
  printf 'A1="one" B1=2\n' >"$tmp/items.txt"
  LD_LIBRARY_PATH="$prefix/$libdir" "$prefix/bin/boks" BOOK="$tmp/$what.xlsx" FILE="$tmp/items.txt" ||
    fail "$what: boks"
  [ -s "$tmp/$what.xlsx" ] || fail "$what: no book"
  for page in quilcli quilmask boks; do
    [ -f "$prefix/share/man/man1/$page.1" ] || fail "$what: man page $page"
  done
  [ -f "$prefix/include/boks.h" ] || fail "$what: boks.h"
  # A program of the library's users, built with what pkg-config says.
  local flags cflags=""
  flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs boks) || fail "$what: pkg-config"
  [ "$sanitized" = 1 ] && cflags="-fsanitize=address,undefined"
  cat >"$tmp/user.c" <<'C'
#include <stdlib.h>
#include <boks.h>
int main(int argc, char** argv)
{
    (void)argc;
    XLS_BOOK* book = calloc(1, sizeof *book);
    char option[600];
    snprintf(option, sizeof option, "BOOK=\"%s\"", argv[1]);
    if (BOKS_open_book(book, option) != 0 || BOKS_open_sheet(book, NULL) != 0) return 1;
    if (BOKS_put_cell(book, "A1", "42", NULL) != 0) return 2;
    int rc = BOKS_close_book(book, "SAVE");
    free(book);
    return rc == 0 ? 0 : 3;
}
C
  # shellcheck disable=SC2086
  cc $cflags -include stdio.h "$tmp/user.c" $flags -o "$tmp/user_$what" || fail "$what: build against boks"
  LD_LIBRARY_PATH="$prefix/$libdir" "$tmp/user_$what" "$tmp/user_$what.xlsx" || fail "$what: run against boks"
  [ -s "$tmp/user_$what.xlsx" ] || fail "$what: the library wrote no book"
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
libdir=$(cd "$tmp/prefix" && dirname "$(find . -name 'libboks.so' | head -1)" | sed 's|^\./||')
check_root "$tmp/prefix" "$libdir" install

# The package is made from what the build already built, installed as cpack would install
# it: cpack's own install step first builds the tree again, which, while the other tests
# run, mixes objects of two states of sources changed meanwhile.
DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr >/dev/null
cpack --config "$build/CPackConfig.cmake" -B "$tmp/package" -D CPACK_INSTALL_CMAKE_PROJECTS= \
  -D "CPACK_INSTALLED_DIRECTORIES=$tmp/stage;." >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
deb=$(ls "$tmp"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for p in libminizip1 libpng16-16 libjpeg62-turbo libstdc++6 libc6; do
  grep -q "$p" <<<"$depends" || fail "package: Depends lacks $p: $depends"
done
dpkg -x "$deb" "$tmp/root"
check_root "$tmp/root/usr" "$libdir" package

[ "$failures" -eq 0 ] || exit 1
echo "installed and packaged programs work"
