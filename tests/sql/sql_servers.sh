#!/usr/bin/env bash
# Starts or stops the PostgreSQL and MariaDB servers that the SQL load tests write into.
# Each server lives in its own folder under BASE, listens on a Unix socket only and runs
# as the unprivileged user it needs. Starting again while they run changes nothing.
# Usage: sql_servers.sh start|stop BASE
# The servers must not inherit the lock's descriptor (9), or they would hold the lock.
set -euo pipefail
action=$1
base=$2
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
is_root() { [ "$(id -u)" -eq 0 ]; }

# initdb and postgres refuse to run as root.
as_postgres()
{
  if is_root; then runuser -u postgres -- "$@"; else "$@"; fi
}

show_log()
{
  echo "--- $1" >&2
  tail -n 40 "$1" >&2 || true
}

start_postgresql()
{
  local dir=$base/pg
  if as_postgres "$pg_bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    return 0
  fi
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    if is_root; then chown postgres "$dir"; fi
    if ! as_postgres "$pg_bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C \
        >"$dir/initdb.log" 2>&1; then
      show_log "$dir/initdb.log"
      return 1
    fi
  fi
  if ! as_postgres "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses=''" start >/dev/null 9>&-; then
    show_log "$dir/server.log"
    return 1
  fi
}

mariadb_ping()
{
  mariadb-admin --no-defaults --socket="$base/my/sock" -uroot --connect-timeout=2 ping >/dev/null 2>&1
}

start_mariadb()
{
  local dir=$base/my
  if mariadb_ping; then
    return 0
  fi
  local user_option=()
  if is_root; then user_option=(--user=root); fi
  if [ ! -d "$dir/data/mysql" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    if ! mariadb-install-db --no-defaults --datadir="$dir/data" "${user_option[@]}" \
        --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1; then
      show_log "$dir/install.log"
      return 1
    fi
  fi
  nohup mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/sock" --pid-file="$dir/pid" \
    --skip-networking --log-error="$dir/server.log" --innodb-buffer-pool-size=32M \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_bin "${user_option[@]}" \
    </dev/null >/dev/null 2>&1 9>&- &
  for _ in $(seq 1 120); do
    if mariadb_ping; then
      return 0
    fi
    sleep 0.5
  done
  show_log "$dir/server.log"
  return 1
}

stop_postgresql()
{
  local dir=$base/pg
  if [ -f "$dir/data/postmaster.pid" ]; then
    local pid
    pid=$(head -n 1 "$dir/data/postmaster.pid")
    as_postgres "$pg_bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
    # On a loaded machine pg_ctl can give up while the server still writes its WAL;
    # removing the folder under it then fails, so wait for it and stop it hard at last.
    wait_for_exit "$pid"
  fi
}

wait_for_exit()
{
  local pid=$1
  for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.5
  done
  kill -9 "$pid" 2>/dev/null || true
  sleep 1
}

stop_mariadb()
{
  local dir=$base/my
  if [ -f "$dir/pid" ]; then
    local pid
    pid=$(cat "$dir/pid")
    mariadb-admin --no-defaults --socket="$dir/sock" -uroot shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    wait_for_exit "$pid"
  fi
}

mkdir -p "$base"
chmod 755 "$base"
exec 9>"$base.lock"
flock -w 300 9
case $action in
  start)
    start_postgresql
    start_mariadb
    ;;
  stop)
    stop_postgresql
    stop_mariadb
    rm -rf "$base" "$base.lock"
    ;;
  *)
    echo "usage: $0 start|stop BASE" >&2
    exit 2
    ;;
esac
