#!/usr/bin/env bash
# The pipeline through a network's delay: a throw-away PostgreSQL server reached through the
# benchmark's own delay proxy (bench/delay_proxy.h), each direction held 0, 1 and 5 ms, the
# intermediate database a SQLite file. Prints rows/s and round trips per 100 rows of each path.
#   bench/latency.sh [rows] [delays] [paths]   default 5000 rows, "0,1,5" ms, every path
#                                              (export,block,generic,least). BUILD names the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
rows=${1:-5000}
delays=${2:-0,1,5}
paths=${3:-export,block,generic,least}
cmake --build "$build" --target bench_pipeline >/dev/null
bin=$build/bench/bench_pipeline

tmp=$(mktemp -d /tmp/t4rx-latency-XXXXXX)
chmod 755 "$tmp"
cleanup() { "$root/scripts/pg.sh" stop "$tmp/pg"; rm -rf "$tmp"; }
trap cleanup EXIT
eval "$("$root/scripts/pg.sh" start "$tmp/pg")"
export T4RX_PROXY_PORT=$(( T4RX_PG_PORT + 1 ))

cat > "$tmp/odbc.ini" <<INI
[T4RXport]
Driver=SQLite3
Database=$tmp/T4RXport.db
Timeout=5000
StepAPI=1

[STATE_PG]
Driver=PostgreSQL ANSI
Servername=127.0.0.1
Port=$T4RX_PROXY_PORT
Database=postgres
UseDeclareFetch=1
Fetch=1000
Protocol=7.4-2
UseServerSidePrepare=1
INI
export ODBCINI=$tmp/odbc.ini
"$bin" latency "$rows" "$delays" "$paths"
