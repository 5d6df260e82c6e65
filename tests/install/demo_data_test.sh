#!/usr/bin/env bash
# demo_data_test.sh BUILD SOURCE: the demo's data sources, in a home of their own, put their files
# where the program's paths say they are: "C:\Korel\T4RXport\T4RXport.Db" is
# <drive_c>/Korel/T4RXport/T4RXport.Db, with the default drive_c and with one set in the settings.
# A second run leaves the entries and the files as they are.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d /tmp/t4rx-demo-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# run_case NAME DRIVE_C SETTING: SETTING is the drive_c line of t4rx.ini, empty for none.
run_case() {
  local name=$1 drive_c=$2 setting=$3
  local home=$work/$name
  mkdir -p "$home/.config/Korel"
  [ -n "$setting" ] && printf '[paths]\n%s\n' "$setting" >"$home/.config/Korel/t4rx.ini"
  (export HOME=$home XDG_CONFIG_HOME=$home/.config; unset ODBCINI T4RX_CONFIG
   "$src/scripts/demo_data.sh" "$build" >"$home/run1.log" 2>&1 &&
   "$src/scripts/demo_data.sh" "$build" >"$home/run2.log" 2>&1) ||
    { cat "$home"/run*.log; fail "$name: demo_data.sh failed"; }
  local ini=$home/.odbc.ini
  grep -qxF "Database=$drive_c/Korel/T4RXport/T4RXport.Db" "$ini" || { cat "$ini"; fail "$name: T4RXport is not at <drive_c>/Korel/T4RXport/T4RXport.Db"; }
  [ -s "$drive_c/Korel/T4RXport/T4RXport.Db" ] || fail "$name: no intermediate database at $drive_c/Korel/T4RXport/T4RXport.Db"
  [ "$(sqlite3 "$drive_c/Korel/T4RXport/T4RXport.Db" "SELECT count(*) FROM sqlite_master WHERE lower(name) = 'korel_keyvar'")" = 1 ] ||
    fail "$name: the intermediate database has no table Korel_KeyVar"
  local state
  state=$(sed -n '/^\[KORELDEMO\]/,/^\[/s/^Database=//p' "$ini")
  [ "$(sqlite3 "$state" "SELECT count(*) FROM KOREL_KEYVAR")" -gt 0 ] || fail "$name: the demo state $state has no schools"
  [ "$(grep -c '^\[T4RXport\]' "$ini")" = 1 ] && [ "$(grep -c '^\[KORELDEMO\]' "$ini")" = 1 ] ||
    { cat "$ini"; fail "$name: a second run added the data sources again"; }
  grep -q "Data source T4RXport is already defined in $ini: left as it is" "$home/run2.log" ||
    { cat "$home/run2.log"; fail "$name: the second run did not say it left T4RXport alone"; }
  grep -qx "StateName=Demo State" "$home/.config/Korel/Licence2002.conf" || fail "$name: no state name for the splash"
  echo "$name: T4RXport at $drive_c/Korel/T4RXport/T4RXport.Db"
}

run_case default "$work/default/.local/share/Korel/C" ""
run_case configured "$work/configured/drive-c" "drive_c=$work/configured/drive-c"
