#!/usr/bin/env bash
# keyboard_export_test.sh PROGRAM MAKEDB [DEMO]: the real program on an X server without a window manager
# (run through with_xvfb.sh), driven by the keyboard alone, twice.
#  1. A state of one year and a file of release 2010: a refused sign-on, the sign-on, Ctrl+S; the
#     console opens with no year chosen and the keyboard on the year list; the two option boxes
#     without a letter reached by Shift+Tab and ticked, the year and all districts chosen with the
#     lists' own Down, Alt+A, Proceed and Yes. The console is as wide after the run as before.
#  2. A state of two years whose district names are padded with blanks to their width, as a state's
#     CHAR columns hold them, and a file of release 1.2: the remembered sign-on, Ctrl+S, the older
#     year and the first district (its name with its blanks), Proceed and Yes; then Ctrl+M, the
#     file's year, all districts, Proceed and both questions: the fixed-stage export and import.
# The end of each run is read from the window (the texts of its boxes, which the program traces on
# request) and from the log files the runs wrote. Data sources, settings and remembered values are
# the test's own, in a folder of its own. Given DEMO (an installed t4rx-demo), the first run's data
# sources and databases are the ones it makes there.
set -euo pipefail
program=$1
makedb=$2
demo=${3:-}
. "$(dirname "$0")/../support/keyboard.sh" # needs xdotool and xwininfo
command -v sqlite3 >/dev/null || { echo "FAIL: sqlite3 is missing (scripts/deps.sh installs it)"; exit 1; }

work=$(mktemp -d /tmp/t4rx-keys-XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/C" "$work/home/.config"
printf '[paths]\ndrive_c=%s/C\n[programs]\nShutDown.Exe=/bin/false\n' "$work" > "$work/t4rx.ini"
export ODBCINI=$work/odbc.ini T4RX_CONFIG=$work/t4rx.ini HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export T4RX_BOX_TRACE=$work/boxes.txt

# sources STATE-FILE INTERMEDIATE-FILE: the test's own data sources KORELDEMO and T4RXport.
sources() {
  cat > "$ODBCINI" <<INI
[T4RXport]
Driver=SQLite3
Database=$2
Timeout=5000

[KORELDEMO]
Driver=SQLite3
Database=$1
Timeout=5000
INI
}

fail() {
  echo "FAIL: $*"
  echo "focused window: '$(focused_name)'"
  echo "the program wrote:"; cat "$work/program.log" 2>/dev/null || true
  echo "the boxes:"; cat "$T4RX_BOX_TRACE" 2>/dev/null || true
  exit 1
}
width() { xwininfo -id "$1" | awk '/^  Width:/ {print $2}'; }
# boxes N: waits until N boxes have been traced (within 5 s); they are then in $boxes.
boxes() {
  local i
  for i in $(seq 50); do
    [ "$(wc -l <"$T4RX_BOX_TRACE")" -ge "$1" ] && break
    sleep 0.1
  done
  mapfile -t boxes <"$T4RX_BOX_TRACE"
  [ "${#boxes[@]}" -eq "$1" ] || fail "boxes shown: $(cat "$T4RX_BOX_TRACE")"
}
# box N TITLE TEXT: the Nth box traced (from 0) said TEXT under TITLE.
box() { [ "${boxes[$1]}" = "$2"$'\t'"$3" ] || fail "box $1 says: ${boxes[$1]}"; }
# start: the program, its splash continued; the sign-on has the keyboard.
start() {
  : >"$T4RX_BOX_TRACE"
  timeout 120 "$program" >"$work/program.log" 2>&1 &
  pid=$!
  wait_focus true || fail "the splash did not take the keyboard"
  local splash=$id
  keys Return # Continue
  wait_focus '[ "$id" != "$splash" ]' || fail "the sign-on did not take the keyboard"
  signon=$id
}
# stop: the program ended (what it remembered of the sign-on stays).
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
# console KEYS TITLE: opens a console from the frame by its shortcut; its window is $console.
console() {
  local want=$2
  keys "$1"
  wait_focus '[ "$name" = "$want" ]' || fail "$1 did not open the console $2"
  console=$id
}
# proceed TITLE: Proceed, Yes to its question; $question is the question's window.
proceed() {
  local want=$1
  keys alt+p
  wait_focus '[ "$name" = "$want" ] && [ "$id" != "$console" ]' || fail "Proceed asked nothing"
  question=$id
  keys Return # Yes, the question's default
}
# ended TITLE: the box at the end of a run is up (a window of the title, neither the console nor the
# question).
ended() {
  local want=$1
  wait_focus '[ "$name" = "$want" ] && [ "$id" != "$console" ] && [ "$id" != "$question" ]' ||
    fail "no box at the end of the run"
}
frame="V A N U @ S   -   E x p o r t / I m p o r t"

# ---- 1. One year, release 2010, all districts -------------------------------------------------------

if [ -n "$demo" ]; then
  "$demo" >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; echo "FAIL: $demo"; exit 1; }
  grep -qxF "Database=$work/C/Korel/T4RXport/T4RXport.Db" "$ODBCINI" ||
    { cat "$ODBCINI"; echo "FAIL: $demo did not put T4RXport at <drive_c>/Korel/T4RXport/T4RXport.Db"; exit 1; }
else
  sources "$work/KORELDEMO.db" "$work/T4RXport.db"
  "$makedb" --intermediate T4RXport >/dev/null
  "$makedb" --state KORELDEMO --schools 200 --years 2010-11 >/dev/null
fi

start
# A refused sign-on first: its box, then the keyboard is back in the sign-on. The connect string
# has the keyboard at the opening (its letter C is Cancel's too).
typed NO_SUCH_SOURCE
keys Return
wait_focus '[[ "$name" == "Oracle Connection Error... ("* ]]' || fail "no refusal box"
keys Return
wait_focus '[ "$id" = "$signon" ]' || fail "the sign-on did not get the keyboard back after the refusal"

# The connect string is selected again: typing replaces it. The letters move to the other edits.
typed KORELDEMO
keys alt+u
typed clerk
keys alt+p
typed secret
keys Return
wait_focus '[ "$name" = "$frame" ]' || fail "the frame did not take the keyboard after the sign-on"

title="Export School and Village data"
console ctrl+s "$title"
opened=$(width "$console")
# The keyboard is on the year list, no year chosen. Before the tab order's first control come the
# two option boxes without a letter: Shift+Tab reaches them, Space ticks them.
keys shift+Tab space shift+Tab space
keys alt+y Down  # the one year; the district list takes the keyboard
keys Down        # "0000 - All Districts", the first item
keys alt+a       # Append stays selected: the run below takes place
proceed "$title"
ended "$title"

# What the boxes said, in order: the refusal, the question, and the end of the run.
boxes 3
[[ "${boxes[0]}" == "Oracle Connection Error... ("*")"$'\t'* ]] || fail "first box: ${boxes[0]}"
box 1 "$title" "Are You sure to export data to intermediate database ?\\nFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0"
box 2 "$title" "$title over."
echo "the run ended with: $title over."

log=$(ls "$work"/C/Xport_All\ Districts_*.Txt 2>/dev/null | head -n1)
[ -n "$log" ] || fail "no log file in $work/C"
tr -d '\r' <"$log" >"$work/log.txt"
grep -q "^Data Exported on .* by clerkKORELDEMO$" "$work/log.txt" || fail "log header: $(head -n1 "$work/log.txt")"
grep -qxF "$(printf 'School Codes\tRead : 200\tWritten : 200')" "$work/log.txt" || fail "no school codes line in the log"
grep -qxF "$(printf 'KeyVar Data\tRead : 200\tWritten : 200')" "$work/log.txt" || fail "no key variables line in the log"
# The two option boxes were ticked: the enrolment by age by caste went by caste, and the state's
# own variables were exported.
grep -q "^Enr. by Age(G,C,T,O,M Caste) : "$'\t'"Read : [1-9]" "$work/log.txt" || fail "no enrolment by caste in the log"
grep -q "^Enr. by Age(All Caste)" "$work/log.txt" && fail "the enrolment of all castes ran, by caste unticked"
grep -q "^Supp Var Data : "$'\t'"Read : " "$work/log.txt" || fail "no supplementary variables in the log"
if grep -q '^Error in ' "$work/log.txt"; then fail "failed tables: $(grep '^Error in ' "$work/log.txt")"; fi
echo "the log holds $(grep -c 'Read : ' "$work/log.txt") table lines, none failed"

keys Return # OK
wait_focus '[ "$id" = "$console" ]' || fail "the console did not get the keyboard back after the box"
[ "$(width "$console")" = "$opened" ] || fail "the console was $opened pixels wide, after the run $(width "$console")"
# On request, a picture of the console after the run (T4RX_SHOT="GRAB-TOOL FILE", scripts/screenshot.sh).
if [ -n "${T4RX_SHOT:-}" ]; then
  read -r grab shot <<<"$T4RX_SHOT"
  sleep 0.5 # the box's place repainted
  "$grab" "$console" "$shot" || fail "no picture of the console"
fi
keys alt+x # Exit
wait_focus '[ "$name" = "$frame" ]' || fail "the frame did not get the keyboard back after the console"
echo "keyboard export on X, one year: passed"
stop

# ---- 2. Two years, padded names, release 1.2, export and import ------------------------------------

sources "$work/two.db" "$work/release12.db"
"$makedb" --intermediate-1.2 T4RXport >/dev/null
"$makedb" --state KORELDEMO --schools 200 --years 2009-10,2010-11 >/dev/null
# As a state's CHAR(35) columns give them back: blanks to the width.
sqlite3 "$work/two.db" "UPDATE KOREL_DISTRICT SET DISTNAME = DISTNAME || substr('$(printf '%35s' '')', 1, 35 - length(DISTNAME)), STATNAME = STATNAME || substr('$(printf '%35s' '')', 1, 35 - length(STATNAME));"
district=$(sqlite3 "$work/two.db" "SELECT DISTCD || ' - ' || DISTNAME FROM KOREL_DISTRICT ORDER BY DISTCD LIMIT 1")
dname=${district:7}
[ "${#dname}" -eq 35 ] && [ "$dname" != "${dname% }" ] || fail "the district's name is not padded: '$dname'"

start
keys Return # the values remembered at the last sign-on
wait_focus '[ "$name" = "$frame" ]' || fail "the remembered sign-on did not open the frame"

console ctrl+s "$title"
keys Down        # the newer year; the district list takes the keyboard
keys alt+y Down  # the older year
keys Down Down   # the first district, after all districts
proceed "$title"
ended "$title"
boxes 2
box 0 "$title" "Are You sure to export data to intermediate database ?\\nFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 1.2"
box 1 "$title" "uploading of school data for year '2009-10' completed."
# The log is named by the district as the list shows it, its blanks included.
ls "$work/C/Xport_${dname}_"*.Txt >/dev/null 2>&1 || fail "no log named after '$dname': $(ls "$work/C")"
[ "$(sqlite3 "$work/release12.db" "SELECT COUNT(*) FROM korel_keyvar WHERE ac_year = '2009-10'")" = 200 ] ||
  fail "the older year's schools are not in the file"
[ "$(sqlite3 "$work/release12.db" "SELECT DISTNAME FROM korel_district WHERE DISTCD = '${district:0:4}'")" = "$dname" ] ||
  fail "the district's padded name did not reach the file whole"
keys Return # OK
wait_focus '[ "$id" = "$console" ]' || fail "the console did not get the keyboard back after the box"
keys alt+x
wait_focus '[ "$name" = "$frame" ]' || fail "the frame did not get the keyboard back after the export"

import="Import School and Village data"
console ctrl+m "$import"
keys Down        # the file's one year
keys Down        # all districts
proceed "$import"
wait_focus '[ "$name" = "V A N U @ S - $import" ]' || fail "the import did not ask for the year"
keys alt+y       # Yes (No is this question's default)
ended "$import"
boxes 5
box 2 "$import" "Are You sure to import data from intermediate database ?\\nFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 1.2"
box 3 "V A N U @ S - $import" "Are you sure to import school data for year \"2009-10\"?"
box 4 "$import" "Importing of school data for year '2009-10' completed."
keys Return
wait_focus '[ "$id" = "$console" ]' || fail "the console did not get the keyboard back after the import"
keys alt+x
wait_focus '[ "$name" = "$frame" ]' || fail "the frame did not get the keyboard back after the import"
echo "keyboard export and import of release 1.2 on X, two years, padded names: passed"
stop
echo "keyboard export on X: passed"
