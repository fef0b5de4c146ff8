#!/usr/bin/env bash
# Installs the prebuilt DuckDB engine for node (@duckdb/node-api) into DIR/node_modules, once.
# Without node or npm it installs nothing and succeeds: the DuckDB test then skips, or fails
# under CI.
set -euo pipefail
dir=$1
if [ -d "$dir/node_modules/@duckdb/node-api" ]; then
    exit 0
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "install_duckdb: node or npm not found" >&2
    [ -n "${CI:-}${VORLAN_DB_STRICT:-}" ] && exit 1
    exit 0
fi
mkdir -p "$dir"
cd "$dir"
[ -f package.json ] || echo '{"private": true}' >package.json
npm install --no-audit --no-fund --loglevel=error @duckdb/node-api@2.0.0-r.1 >/dev/null
