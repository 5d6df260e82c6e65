#!/usr/bin/env bash
# The pipeline benchmark on data sources of its own (the engine, and the least copy the machine
# allows, both directions): a temporary folder with an odbc.ini, SQLite files
# for the state (STATE_LITE) and the intermediate database (T4RXport), and a throw-away PostgreSQL
# server (STATE_PG), reached both ways the program reaches it: through libpq ("pg", its default) and
# through its ODBC driver ("pgodbc"). The drivers stream a result only with StepAPI=1 (SQLite) and
# UseDeclareFetch=1 (PostgreSQL); otherwise they hold it whole in memory.
#   bench/run.sh [rows]        rows of the speed run (default 100000); memory is measured at 100000
#                              and 1000000 rows; then the latency run below. BUILD names the build
#                              folder (default build).
#   bench/run.sh latency [rows] [delays] [paths]
#                              the pipeline through a network's delay: STATE_PG reached through the
#                              benchmark's own delay proxy (bench/delay_proxy.h), each direction held
#                              each of the delays in turn (default 5000 rows, "0,1,5" ms, every path:
#                              export,export_odbc,copyto,block,block_odbc,generic,generic_odbc,least:
#                              the engine's through libpq and through the driver, libpq's COPY TO
#                              into the file, the least ODBC copy); rows/s and round trips per 100 rows.
#   bench/run.sh upsert [rows] [delays]
#                              the engine's copy from the file into PostgreSQL (on both reaches)
#                              against libpq's prepared 100-row upsert of the same rows
#                              (bench/libpq_upsert.h), through the
#                              delay proxy at each of the delays (default 100000 rows, "0,5" ms): rows/s,
#                              the server's CPU seconds and round trips per 100 rows of each, their ratio.
#   bench/run.sh tabled [schools] [delays]
#                              the console's table-driven export and import of a generated state of
#                              that many schools (default 150, a district) on PostgreSQL through the
#                              delay proxy, each of the delays in turn (default "0,1,5" ms): seconds
#                              and round trips of each direction (bench/tabled_export.cpp).
# T4RX_PROXY_TRACE=1 makes the proxy print the start of every request to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
mode=speed
case "${1:-}" in latency|tabled|upsert) mode=$1; shift ;; esac
rows=${1:-100000}
cmake --build "$build" --target bench_pipeline tabled_export >/dev/null
bin=$build/bench/bench_pipeline

tmp=$(mktemp -d /tmp/t4rx-bench-XXXXXX)
chmod 755 "$tmp"
cleanup() { "$root/scripts/pg.sh" stop "$tmp/pg"; rm -rf "$tmp"; }
trap cleanup EXIT
eval "$("$root/scripts/pg.sh" start "$tmp/pg")"
if [ $mode = tabled ]; then
  "$build/bench/tabled_export" latency "${1:-150}" "${2:-0,1,5}"
  exit 0
fi

cat > "$tmp/odbc.ini" <<INI
[T4RXport]
Driver=SQLite3
Database=$tmp/T4RXport.db
Timeout=5000
StepAPI=1

[STATE_LITE]
Driver=SQLite3
Database=$tmp/STATE_LITE.db
Timeout=5000
StepAPI=1

[STATE_PG]
Driver=PostgreSQL ANSI
Servername=$T4RX_PG_HOST
Port=$T4RX_PG_PORT
Database=postgres
UseDeclareFetch=1
Fetch=1000
Protocol=7.4-2
UseServerSidePrepare=1
INI
export ODBCINI=$tmp/odbc.ini

# STATE_PG through the proxy, which listens on the port beside the server's: bench_pipeline with these arguments.
through_proxy() {
  export T4RX_PROXY_PORT=$(( T4RX_PG_PORT + 1 ))
  sed -i "s/^Port=$T4RX_PG_PORT\$/Port=$T4RX_PROXY_PORT/" "$tmp/odbc.ini"
  "$bin" "$@"
}
if [ $mode = latency ]; then
  through_proxy latency "${1:-5000}" "${2:-0,1,5}" "${3:-export,export_odbc,copyto,block,block_odbc,generic,generic_odbc,least}"
  exit 0
fi
if [ $mode = upsert ]; then
  through_proxy upsert "${1:-100000}" "${2:-0,5}"
  exit 0
fi

peak() { sed -n 's/.*VmHWM) \([0-9]*\) kB.*/\1/p'; }

echo "== speed: $rows rows of korel_enrolment (123 columns), a commit every 100 rows, rows/s"
for s in lite pg; do "$bin" fill $s "$rows"; done
"$bin" speed lite pg pgodbc

echo "== peak memory of the engine (each import writes what the export before it wrote)"
declare -A small
for size in 100000 1000000; do
  for s in lite pg; do "$bin" fill $s $size; done
  for run in "lite" "pg" "pgodbc" "pg import" "pgodbc import"; do
    line=$("$bin" memory $run); echo "$line"
    if [ $size = 100000 ]; then small[$run]=$(peak <<<"$line"); continue; fi
    big=$(peak <<<"$line")
    awk -v s="$run" -v a="${small[$run]}" -v b="$big" 'BEGIN { printf "%-13s peak at 1000000 / peak at 100000 = %.2f\n", s, b / a }'
  done
done

echo "== through a network's delay: rows/s (round trips per 100 rows)"
through_proxy latency 5000 0,1,5 export,export_odbc,copyto,block,block_odbc,generic,generic_odbc,least

echo "== from the file into PostgreSQL: the engine against libpq's prepared upsert"
through_proxy upsert "$rows" 0,5
