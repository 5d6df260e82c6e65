#!/usr/bin/env bash
# site_test.sh BUILD SOURCE (run through with_xvfb.sh): a site set up from the package alone. The
# package is built from BUILD, and installed with apt from a folder that holds nothing but it; then, with the installed
# tools and program only (no checkout on the path, none of its files read), the test makes an empty
# PostgreSQL state (t4rx-makedb --tables) and the intermediate file (t4rx-makedb --intermediate),
# fills the file by an export of a generated state, and imports one district into the empty state
# by the keyboard: no table fails, and the state holds the district's schools. The package is
# removed afterwards, its record with it, so that the machine is as it was.
# Skipped (77) without root, with t4rx installed already, when apt would bring other packages
# with it, or without the test's PostgreSQL server (T4RX_PG_*).
set -euo pipefail
build=$1
src=$2
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
[ -n "${T4RX_PG_PORT:-}" ] || skip "no PostgreSQL server in this run (T4RX_PG_PORT)"
if dpkg-query -W -f='${Status}' t4rx 2>/dev/null | grep -q "installed"; then
  skip "t4rx is installed on this machine already: it is left as it is"
fi
. "$src/tests/support/keyboard.sh"

work=$(mktemp -d /tmp/t4rx-site-XXXXXX)
chmod 755 "$work"
site=$work/site
mkdir -p "$site/C" "$site/home/.config" "$site/system" "$work/deb" "$work/built"
db=t4rx_site_$$
export PGPASSWORD=${T4RX_PG_PASSWORD:-}
psql_() { psql -X -q -h "${T4RX_PG_HOST:-127.0.0.1}" -p "$T4RX_PG_PORT" -U "${T4RX_PG_USER:-t4rx}" "$@"; }
installed=0
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ "$installed" = 1 ]; then apt-get remove -y -qq t4rx >"$work/remove.log" 2>&1 || cat "$work/remove.log"; fi
  psql_ -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "focused window: '$(focused_name)'"
  for f in "$work"/*.log; do [ -e "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

deb=$(BUILD_DIR=$build "$src/scripts/package.sh" "$work/built") || fail "the package was not built"
cp "$deb" "$work/deb/" # the one file of the checkout's that the site gets
package=$work/deb/$(basename "$deb")
rm -rf "$work/built"

# apt installs the package alone: every package it depends on is there already.
apt-get install -s -qq "$package" >"$work/simulate.log" 2>&1 || { cat "$work/simulate.log"; fail "apt-get would not install it"; }
others=$(grep '^Inst ' "$work/simulate.log" | grep -v '^Inst t4rx ' || true)
[ -z "$others" ] || skip "apt would install other packages with it, which the removal would leave: $others"
(cd "$work/deb" && apt-get install -y -qq "./$(basename "$deb")") >"$work/install.log" 2>&1 || fail "apt-get install"
installed=1
[ -x /usr/bin/t4rx ] && [ -x /usr/bin/t4rx-makedb ] || fail "the package did not install its programs"

# The site's own files: the data sources, the program's settings, the drivers registered with their
# logs off (Debian's registration has the PostgreSQL driver log each connection in /tmp).
export HOME=$site/home XDG_CONFIG_HOME=$site/home/.config ODBCINI=$site/odbc.ini ODBCSYSINI=$site/system
export T4RX_CONFIG=$site/t4rx.ini T4RX_BOX_TRACE=$site/boxes.txt
export PATH=/usr/bin:/bin
unset LD_LIBRARY_PATH
cd "$site"
: >"$site/system/odbc.ini"
awk '/^\[/ { keep = ($0 == "[PostgreSQL ANSI]" || $0 == "[SQLite3]"); if (keep) print; next }
     keep && /^(Driver|Setup)/ { print } keep && /^$/ { print "CommLog=0\nDebug=0\n" }
     END { if (keep) print "CommLog=0\nDebug=0" }' /etc/odbcinst.ini >"$site/system/odbcinst.ini"
printf '[paths]\ndrive_c=%s/C\n[programs]\nShutDown.Exe=/bin/false\n' "$site" >"$T4RX_CONFIG"
mkdir -p "$site/C/Korel/T4RXport"
cat >"$ODBCINI" <<INI
[T4RXport]
Driver=SQLite3
Database=$site/C/Korel/T4RXport/T4RXport.Db
Timeout=5000

[GENERATED]
Driver=SQLite3
Database=$site/generated.Db

[STATEPG]
Driver=PostgreSQL ANSI
Servername=${T4RX_PG_HOST:-127.0.0.1}
Port=$T4RX_PG_PORT
Database=$db
UseDeclareFetch=1
Fetch=1000
Protocol=7.4-2
UseServerSidePrepare=1
CommLog=0
Debug=0
INI

# The installed tools make the empty state, the intermediate file and a generated state to export.
psql_ -d postgres -c "CREATE DATABASE $db" >"$work/createdb.log" 2>&1 || fail "CREATE DATABASE $db"
T4RX_PASSWORD=$PGPASSWORD t4rx-makedb --tables STATEPG --user "${T4RX_PG_USER:-t4rx}" >"$work/tables.log" 2>&1 ||
  fail "t4rx-makedb --tables"
grep -qx "t4rx-makedb: 92 tables" "$work/tables.log" || fail "t4rx-makedb --tables said: $(cat "$work/tables.log")"
t4rx-makedb --intermediate T4RXport >"$work/intermediate.log" 2>&1 || fail "t4rx-makedb --intermediate"
t4rx-makedb --state GENERATED --schools 30 --years 2010-11 >"$work/generated.log" 2>&1 || fail "t4rx-makedb --state"
[ "$(psql_ -d "$db" -Atc "SELECT COUNT(*) FROM korel_keyvar")" = 0 ] || fail "the state made by --tables is not empty"

# run USER PASSWORD DSN MENUKEY TITLE QUESTION: the installed program, signed on to DSN, the console
# of MENUKEY, its one year chosen, the second district of the list (the first after "0000 - All
# Districts"), Proceed and Yes; the boxes it showed, the question and the end, are checked.
run() {
  local user=$1 password=$2 dsn=$3 menu=$4 title=$5 question=$6
  : >"$T4RX_BOX_TRACE"
  timeout 180 t4rx >"$work/program.log" 2>&1 &
  pid=$!
  wait_focus true || fail "the splash did not take the keyboard"
  local splash=$id
  keys Return
  wait_focus '[ "$id" != "$splash" ]' || fail "the sign-on did not take the keyboard"
  typed "$dsn" # the connect string has the keyboard at the opening
  keys alt+u
  typed "$user"
  keys alt+p
  typed "$password"
  keys Return
  local frame="V A N U @ S   -   E x p o r t / I m p o r t"
  wait_focus '[ "$name" = "$frame" ]' || fail "no frame after the sign-on to $dsn: $(cat "$T4RX_BOX_TRACE")"
  keys "$menu"
  wait_focus '[ "$name" = "$title" ]' || fail "$menu did not open the console"
  local console=$id
  keys alt+y Down # the one year, no year being chosen at the opening: the district list takes the keyboard
  keys Down Down   # "0000 - All Districts", then the first district after it
  keys alt+p
  wait_focus '[ "$name" = "$title" ] && [ "$id" != "$console" ]' || fail "Proceed asked nothing"
  local asked=$id
  keys Return
  wait_focus '[ "$name" = "$title" ] && [ "$id" != "$console" ] && [ "$id" != "$asked" ]' ||
    fail "no box at the end of the run"
  local i
  for i in $(seq 50); do
    [ "$(wc -l <"$T4RX_BOX_TRACE")" -ge 2 ] && break
    sleep 0.1
  done
  mapfile -t boxes <"$T4RX_BOX_TRACE"
  [ "${boxes[0]:-}" = "$title"$'\t'"$question\\nFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0" ] ||
    fail "the question: ${boxes[0]:-}"
  [ "${boxes[1]:-}" = "$title"$'\t'"$title over." ] || fail "the box at the end says: ${boxes[1]:-}"
  keys Return
  wait_focus '[ "$id" = "$console" ]' || fail "the console did not get the keyboard back"
  keys alt+x
  wait_focus '[ "$name" = "$frame" ]' || fail "the frame did not get the keyboard back"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# no_failed_table PREFIX: the log of the run names no failed table and has a line per table.
no_failed_table() {
  local log
  log=$(ls "$site"/C/"$1"_*.Txt 2>/dev/null | head -n1)
  [ -n "$log" ] || fail "no log file $1_... in $site/C"
  tr -d '\r' <"$log" >"$work/run.txt"
  if grep -q '^Error in ' "$work/run.txt"; then fail "failed tables: $(grep '^Error in ' "$work/run.txt")"; fi
  echo "$(basename "$log"): $(grep -c 'Read : ' "$work/run.txt") table lines, none failed"
  rm -f "$log"
}

run clerk secret GENERATED ctrl+s "Export School and Village data" \
  "Are You sure to export data to intermediate database ?"
no_failed_table Xport
run "${T4RX_PG_USER:-t4rx}" "$PGPASSWORD" STATEPG ctrl+m "Import School and Village data" \
  "Are You sure to import data from intermediate database ?"
no_failed_table Mport

# The state holds one district's schools, all that the generated state has of it.
districts=$(psql_ -d "$db" -Atc "SELECT DISTINCT SUBSTR(schcd, 1, 4) FROM korel_keyvar")
[ "$(wc -w <<<"$districts")" = 1 ] || fail "the state holds the schools of the districts: $districts"
imported=$(psql_ -d "$db" -Atc "SELECT COUNT(*) FROM korel_keyvar")
schools=$(sqlite3 "$site/generated.Db" "SELECT COUNT(*) FROM KOREL_KEYVAR WHERE SUBSTR(SCHCD, 1, 4) = '$districts'")
[ "$schools" -gt 0 ] && [ "$imported" = "$schools" ] ||
  fail "district $districts: $schools schools in the generated state, $imported imported"
echo "district $districts imported into the empty state: $imported schools"

# Removed, the package leaves no file of its own and no record.
apt-get remove -y -qq t4rx >"$work/remove.log" 2>&1 || fail "apt-get remove"
installed=0
for f in /usr/bin/t4rx /usr/bin/t4rx-makedb /usr/share/t4rx /usr/lib/x86_64-linux-gnu/t4rx /usr/share/doc/t4rx; do
  [ ! -e "$f" ] || fail "apt remove left $f"
done
if dpkg-query -W t4rx >/dev/null 2>&1; then fail "dpkg still knows t4rx: $(dpkg -l t4rx | tail -n1)"; fi
echo "site from the package alone: passed; removed, the package left nothing of its own"
