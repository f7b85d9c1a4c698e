#!/usr/bin/env bash
# quilcli against its peers on the same rows, in one run: a classic dump written by the
# fixture builder is converted to CSV by quilcli (1 thread and all cores), and the same
# rows, loaded beforehand, are written as CSV by PostgreSQL's COPY ... TO and by DuckDB's
# COPY (1 thread and all cores). Every side writes to /dev/null with a warm cache.
# Prints rows/s, the ratios the targets name, and each side's peak resident memory.
# Usage: bench/peers.sh [ROWS]   (default 2,000,000 rows of about 70 bytes; the dump grows
#   by blocks of 64 MB of rows, so a run has at least ROWS rows and says how many)
# Needs PostgreSQL (started here, on a socket in a scratch folder, as the SQL tests start
# it) and Node.js with npm; DuckDB comes from the npm package @duckdb/node-api, installed
# into $QL_BENCH_BUILD/peers-node (default build-bench/peers-node), never into the tree.
# QL_PEERS_BASELINE=/path/to/quilcli also times that (older) build on the same rows, on
# its one path, for the ratio of this build's single thread to it. QL_BENCH_JOBS=n limits
# the build's parallel jobs on a shared machine (default: all cores).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
rows=${1:-2000000}
cores=$(nproc)
work=$(mktemp -d /tmp/qlpeers.XXXXXX)
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)

if [ -z "$pg_bin" ] || ! command -v npm >/dev/null || [ ! -x /usr/bin/time ]; then
  bash "$top/scripts/install-deps.sh" "$top/bench/peers/packages.txt"
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
fi

# initdb and postgres refuse to run as root.
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
stop_postgresql() {
  if [ -f "$work/pg/data/postmaster.pid" ]; then
    as_postgres "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
  fi
}
trap 'stop_postgresql; rm -rf "$work"' EXIT
chmod 755 "$work"

bench_build qlfixture quilcli
quilcli=$build/apps/quilcli

node_dir=$build/peers-node
mkdir -p "$node_dir"
cp "$top/bench/peers/package.json" "$top/bench/peers/duckdb_copy.mjs" "$node_dir/"
if [ ! -d "$node_dir/node_modules/@duckdb/node-api" ]; then
  (cd "$node_dir" && npm install --no-audit --no-fund --silent >/dev/null)
fi

# The rows: 20,000 rows of NUMBER, VARCHAR2 and DATE columns (bench_rows, as
# bench/classic_csv.sh converts them), repeated until the dump holds about ROWS rows.
bench_rows "$work/rows.txt" AL32UTF8 plain
"$build/tools/fixture/qlfixture" "$work/rows.txt" "$work/small.dmp"
small_bytes=$(stat -c %s "$work/small.dmp")
python3 "$top/bench/classic/grow_dump.py" "$work/small.dmp" ROWS "$work/rows.dmp" \
  $((small_bytes * rows / 20000))
# DATE_FORMAT=2 writes dates with their time, as the peers do.
convert=("FILE=$work/rows.dmp" TABLE=ROWS HEADER=N DATE_FORMAT=2)
"$quilcli" "${convert[@]}" OUT_FILE="$work/rows.csv" >/dev/null
rows=$(wc -l <"$work/rows.csv")
dump_mb=$(($(stat -c %s "$work/rows.dmp") >> 20))

# Loading the peers (not timed).
mkdir -p "$work/pg"
chown postgres "$work/pg" 2>/dev/null || true
as_postgres "$pg_bin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 --locale=C >"$work/initdb.log" 2>&1
as_postgres "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w -t 60 \
  -o "-k $work/pg -c listen_addresses=''" start >/dev/null
psql=(psql -X -q -h "$work/pg" -U postgres -d postgres -v ON_ERROR_STOP=1)
"${psql[@]}" -c "CREATE TABLE rows (id numeric(10,0), amount numeric(12,2), name varchar(40),
  city varchar(30), born timestamp(0), note varchar(40))" \
  -c "SET datestyle = 'ISO, YMD'" -c "\\copy rows FROM '$work/rows.csv' (FORMAT csv)" -c "VACUUM ANALYZE rows"
duck_rows=$(cd "$node_dir" && node duckdb_copy.mjs load "$work/rows.duckdb" "$work/rows.csv")
[ "$duck_rows" -eq "$rows" ] || { echo "peers: DuckDB loaded $duck_rows rows of $rows" >&2; exit 1; }

# A warm cache for every side; one untimed run each first.
cat "$work/rows.dmp" >/dev/null

# [QUILCLI=path] run_quilcli [KEYWORD=value...]: sets q_s and q_rss (kB).
run_quilcli() {
  /usr/bin/time -v -o "$work/time.txt" "${QUILCLI:-$quilcli}" "${convert[@]}" "$@" >/dev/null
  q_s=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time.txt")
  q_rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
}
# The thread keyword, where this quilcli's help lists one.
thread_kw=$("$quilcli" 2>&1 | grep -oE '^THREADS?\b' | head -n 1 || true)
run_quilcli >/dev/null
if [ -n "$thread_kw" ]; then
  run_quilcli "$thread_kw=1"; q1_s=$q_s; q1_rss=$q_rss
  run_quilcli "$thread_kw=$cores"; qn_s=$q_s; qn_rss=$q_rss
else
  run_quilcli; q1_s=$q_s; q1_rss=$q_rss; qn_s=$q_s; qn_rss=$q_rss
fi

baseline=${QL_PEERS_BASELINE:-}
if [ -n "$baseline" ]; then
  QUILCLI=$baseline run_quilcli >/dev/null
  QUILCLI=$baseline run_quilcli; b_s=$q_s; b_rss=$q_rss
fi

# PostgreSQL: the server writes the CSV itself; the backend's peak memory is read from
# /proc while the session still runs (it counts the shared buffers it touched).
pg_copy() {
  "${psql[@]}" -c "COPY rows TO '/dev/null' (FORMAT csv)" >/dev/null
  "${psql[@]}" -t -A <<SQL
SELECT pg_backend_pid() AS pid \\gset
\\setenv QL_PG_PID :pid
SELECT extract(epoch FROM clock_timestamp()) AS t0 \\gset
COPY rows TO '/dev/null' (FORMAT csv);
SELECT extract(epoch FROM clock_timestamp()) - :t0;
\\! awk '/VmHWM/ {print \$2}' /proc/\$QL_PG_PID/status
SQL
}
pg_out=$(pg_copy)
pg_s=$(echo "$pg_out" | sed -n 1p)
pg_rss=$(echo "$pg_out" | sed -n 2p)

duck() { (cd "$node_dir" && node duckdb_copy.mjs copy "$work/rows.duckdb" "$1"); }
duck 1 >/dev/null
read -r d1_s d1_rss < <(duck 1)
read -r dn_s dn_rss < <(duck "$cores")

calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
rate() { awk -v r="$rows" -v s="$1" 'BEGIN { printf "%12.0f", r / s }'; }
printf 'rows             %d (%d MB classic dump, %d cores)\n' "$rows" "$dump_mb" "$cores"
printf '%-28s %12s %10s\n' side rows/s "peak RSS"
line() { printf '%-28s %s %7d MB\n' "$1" "$(rate "$2")" $(($3 >> 10)); }
if [ -n "$thread_kw" ]; then
  line "quilcli $thread_kw=1" "$q1_s" "$q1_rss"
  line "quilcli $thread_kw=$cores" "$qn_s" "$qn_rss"
else
  line "quilcli (no thread keyword)" "$q1_s" "$q1_rss"
fi
[ -z "$baseline" ] || line "baseline quilcli" "$b_s" "$b_rss"
line "PostgreSQL COPY TO" "$pg_s" "$pg_rss"
line "DuckDB COPY, 1 thread" "$d1_s" "$d1_rss"
line "DuckDB COPY, $cores threads" "$dn_s" "$dn_rss"
echo "ratios (rows/s against rows/s)"
[ -z "$baseline" ] || printf '  quilcli 1 thread / baseline quilcli       %s  (target >= 3)\n' "$(calc "$b_s / $q1_s")"
printf '  quilcli 1 thread / DuckDB 1 thread        %s  (target >= 5)\n' "$(calc "$d1_s / $q1_s")"
printf '  quilcli all cores / PostgreSQL COPY       %s  (target >= 8)\n' "$(calc "$pg_s / $qn_s")"
printf '  quilcli all cores / DuckDB all cores      %s  (target >= 6)\n' "$(calc "$dn_s / $qn_s")"
printf '  quilcli peak RSS                          %d MB  (target <= 64)\n' $(((q1_rss > qn_rss ? q1_rss : qn_rss) >> 10))
