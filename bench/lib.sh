# Shared by the bench scripts: the Release build tree, a scratch folder, the build of the
# targets a script needs, and the rows the conversion benchmarks convert. Sourced after
# `set -euo pipefail`; sets top (the project) and build (QL_BENCH_BUILD, else build-bench).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QL_BENCH_BUILD:-$top/build-bench}

# bench_scratch [mktemp options]: a scratch folder in $work, removed when the script ends.
bench_scratch() {
  work=$(mktemp -d "$@")
  trap 'rm -rf "$work"' EXIT
}

# bench_build TARGET...: configures the Release tree and builds the targets with
# QL_BENCH_JOBS jobs (default: every core).
bench_build() {
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "${QL_BENCH_JOBS:-$(nproc)}" --target "$@" >/dev/null
}

# bench_rows FILE CHARSET plain|accented: the fixture description of a dump in CHARSET whose
# table BENCH.ROWS holds 20,000 rows of about 100 bytes (NUMBER, VARCHAR2 and DATE
# columns), the same rows every run; "accented" words hold characters beyond ASCII, so
# that each text takes the conversion path.
bench_rows() {
  python3 - "$1" "$2" "$3" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
if sys.argv[3] == "accented":
    words = ["café", "müller", "señor", "€uro", "façade", "naïve", "crème", "öl"]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("charset %s\nuser BENCH\ntable BENCH.ROWS\n" % sys.argv[2])
    f.write("column ID NUMBER(10, 0)\ncolumn AMOUNT NUMBER(12, 2)\ncolumn NAME VARCHAR2(40)\n")
    f.write("column CITY VARCHAR2(30)\ncolumn BORN DATE\ncolumn NOTE VARCHAR2(40)\n")
    for i in range(20000):
        name = " ".join(random.choice(words) for _ in range(3))
        note = "note %d %s" % (i, random.choice(words) * 2)
        f.write("row %d | %d.%02d | %s | %s | 19%02d-%02d-%02d 10:20:30 | %s\n" % (
            i + 1, random.randint(0, 99999), random.randint(0, 99), name,
            random.choice(words).upper(), random.randint(10, 99), random.randint(1, 12),
            random.randint(1, 28), note))
PY
}
