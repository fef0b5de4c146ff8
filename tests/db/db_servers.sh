#!/usr/bin/env bash
# Starts and stops private PostgreSQL and MariaDB servers for the database tests.
#
#   db_servers.sh start ENV_FILE   start both, write their addresses to ENV_FILE
#   db_servers.sh stop ENV_FILE    stop what ENV_FILE names and remove its folder
#
# Each server lives in a fresh temporary folder, listens only on a Unix socket there (no TCP)
# and runs as an unprivileged user: the caller itself, or "nobody" when the caller is root
# (both servers refuse root). Logins are checked by the socket's peer credentials, so there
# is no password anywhere: the account is the name of the user running the tests.
#
# ENV_FILE is shell syntax, to be sourced:
#   VORLAN_DB_DIR            the temporary folder
#   VORLAN_PG_HOST, VORLAN_PG_PORT, VORLAN_PG_USER          (socket folder, port, role)
#   VORLAN_MARIADB_SOCKET, VORLAN_MARIADB_USER
#   VORLAN_PG_BIN            the PostgreSQL programs' folder
# A server that cannot be found or started is left out (its variables are not written); the
# tests then skip. Exit status: 0, or 1 when a server is missing or failed under CI (CI or
# VORLAN_DB_STRICT set).
set -uo pipefail

action=${1:-}
env_file=${2:-}
if [ -z "$action" ] || [ -z "$env_file" ]; then
    echo "usage: $0 start|stop ENV_FILE" >&2
    exit 2
fi

me=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    server_user=nobody
    as_server() { runuser -u "$server_user" -- "$@"; }
else
    server_user=$me
    as_server() { "$@"; }
fi

pg_bin() {
    local d
    for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
        if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then
            echo "$d"
            return 0
        fi
    done
    return 1
}

stop_servers() {
    [ -f "$env_file" ] || return 0
    # shellcheck disable=SC1090
    . "$env_file"
    if [ -n "${VORLAN_PG_BIN:-}" ] && [ -d "${VORLAN_DB_DIR:-}/pg/data" ]; then
        as_server "$VORLAN_PG_BIN/pg_ctl" -D "$VORLAN_DB_DIR/pg/data" -m immediate -w stop \
            >/dev/null 2>&1
    fi
    if [ -f "${VORLAN_DB_DIR:-}/maria/mariadbd.pid" ]; then
        local pid
        pid=$(cat "$VORLAN_DB_DIR/maria/mariadbd.pid")
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
    fi
    # Only a folder this script made: it always has this name pattern.
    case "${VORLAN_DB_DIR:-}" in
        */vorlan-db.*) rm -rf "$VORLAN_DB_DIR" ;;
    esac
    rm -f "$env_file"
}

start_pg() {
    local bin dir
    bin=$(pg_bin) || { echo "db_servers: PostgreSQL not found" >&2; return 1; }
    dir=$VORLAN_DB_DIR/pg
    mkdir -p "$dir/run"
    chown -R "$server_user" "$dir" 2>/dev/null
    if ! as_server "$bin/initdb" -D "$dir/data" -U "$me" --auth=peer -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1; then
        echo "db_servers: initdb failed:" >&2
        tail -5 "$dir/initdb.log" >&2
        return 1
    fi
    if ! as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 120 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir/run' -c port=5432 -c fsync=off" \
        start >/dev/null 2>&1; then
        echo "db_servers: PostgreSQL did not start:" >&2
        tail -5 "$dir/server.log" >&2
        return 1
    fi
    {
        echo "VORLAN_PG_BIN='$bin'"
        echo "VORLAN_PG_HOST='$dir/run'"
        echo "VORLAN_PG_PORT=5432"
        echo "VORLAN_PG_USER='$me'"
    } >>"$env_file"
}

start_mariadb() {
    local dir
    if ! command -v mariadbd >/dev/null && [ ! -x /usr/sbin/mariadbd ]; then
        echo "db_servers: MariaDB not found" >&2
        return 1
    fi
    local server=/usr/sbin/mariadbd
    command -v mariadbd >/dev/null && server=$(command -v mariadbd)
    dir=$VORLAN_DB_DIR/maria
    mkdir -p "$dir/data" "$dir/tmp"
    chown -R "$server_user" "$dir" 2>/dev/null
    # Root and the --user account get socket (peer) authentication: the caller is one of them.
    # Its own folder for temporary tables, as the server below: a server starting elsewhere
    # clears stale ones from a shared /tmp, an installer's among them.
    if ! as_server mariadb-install-db --no-defaults --datadir="$dir/data" --user="$server_user" \
        --skip-test-db --skip-name-resolve --tmpdir="$dir/tmp" >"$dir/install.log" 2>&1; then
        echo "db_servers: mariadb-install-db failed:" >&2
        tail -5 "$dir/install.log" >&2
        return 1
    fi
    as_server "$server" --no-defaults --datadir="$dir/data" --socket="$dir/mysqld.sock" \
        --pid-file="$dir/mariadbd.pid" --tmpdir="$dir/tmp" --skip-networking \
        --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=0 --skip-log-bin \
        --log-error="$dir/server.log" >/dev/null 2>&1 &
    # Up to two minutes: a machine busy with builds takes a while to bring up a fresh server.
    for _ in $(seq 1 1200); do
        if [ -S "$dir/mysqld.sock" ] && mariadb --no-defaults --socket="$dir/mysqld.sock" \
            -u "$me" -e "SELECT 1" >/dev/null 2>&1; then
            echo "VORLAN_MARIADB_SOCKET='$dir/mysqld.sock'" >>"$env_file"
            echo "VORLAN_MARIADB_USER='$me'" >>"$env_file"
            return 0
        fi
        sleep 0.1
    done
    echo "db_servers: MariaDB did not start:" >&2
    tail -5 "$dir/server.log" >&2
    return 1
}

case "$action" in
    start)
        stop_servers  # what an interrupted run left
        VORLAN_DB_DIR=$(mktemp -d /tmp/vorlan-db.XXXXXX)
        # The server user only passes through; nobody else even does.
        [ "$server_user" = "$me" ] || chmod 711 "$VORLAN_DB_DIR"
        mkdir -p "$(dirname "$env_file")"
        echo "VORLAN_DB_DIR='$VORLAN_DB_DIR'" >"$env_file"
        status=0
        start_pg || status=1
        start_mariadb || status=1
        # Outside CI a missing server only makes its tests skip; under CI it fails the run.
        if [ -z "${CI:-}${VORLAN_DB_STRICT:-}" ]; then
            status=0
        fi
        exit $status
        ;;
    stop)
        stop_servers
        ;;
    *)
        echo "usage: $0 start|stop ENV_FILE" >&2
        exit 2
        ;;
esac
