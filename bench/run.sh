#!/usr/bin/env bash
# The pipeline benchmark on data sources of its own (the engine with the SQLite library, the engine
# through the SQLite ODBC driver as before, and the least copy the machine allows, both directions): a temporary folder with an odbc.ini, SQLite files
# for the state (STATE_LITE) and the intermediate database (T4RXport), and a throw-away PostgreSQL
# server (STATE_PG). The drivers stream a result only with StepAPI=1 (SQLite) and UseDeclareFetch=1
# (PostgreSQL); otherwise they hold it whole in memory.
#   bench/run.sh [rows]        rows of the speed run (default 100000); memory is measured at 100000
#                              and 1000000 rows. BUILD names the build folder (default build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
rows=${1:-100000}
cmake --build "$build" --target bench_pipeline >/dev/null
bin=$build/bench/bench_pipeline

tmp=$(mktemp -d /tmp/t4rx-bench-XXXXXX)
chmod 755 "$tmp"
cleanup() { "$root/scripts/pg.sh" stop "$tmp/pg"; rm -rf "$tmp"; }
trap cleanup EXIT
eval "$("$root/scripts/pg.sh" start "$tmp/pg")"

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

peak() { sed -n 's/.*VmHWM) \([0-9]*\) kB.*/\1/p'; }

echo "== speed: $rows rows of korel_enrolment (123 columns), a commit every 100 rows, rows/s"
for s in lite pg; do "$bin" fill $s "$rows"; done
"$bin" speed lite pg

echo "== peak memory of the engine"
declare -A small
for s in lite pg; do
  "$bin" fill $s 100000
  line=$("$bin" memory $s); echo "$line"; small[$s]=$(peak <<<"$line")
done
for s in lite pg; do
  "$bin" fill $s 1000000
  line=$("$bin" memory $s); echo "$line"
  big=$(peak <<<"$line")
  awk -v s=$s -v a="${small[$s]}" -v b="$big" 'BEGIN { printf "%-4s peak at 1000000 / peak at 100000 = %.2f\n", s, b / a }'
done

echo "== through a network's delay (bench/latency.sh)"
"$root/bench/latency.sh"
