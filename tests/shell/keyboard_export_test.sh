#!/usr/bin/env bash
# keyboard_export_test.sh PROGRAM MAKEDB [DEMO]: the real program on an X server without a window manager
# (run through with_xvfb.sh), driven by the keyboard alone: a refused sign-on, the sign-on, Ctrl+S,
# all districts of the state's one year (the year the console shows counts as chosen), Proceed and
# Yes. The end of the run is read from the window (the texts of its boxes, which the program traces
# on request) and from the log file the run wrote; the console is as wide after the run as before.
# Data sources, settings and remembered values are the test's own, in a folder of its own. Given
# DEMO (an installed t4rx-demo), the data sources and databases are the ones it makes there.
set -euo pipefail
program=$1
makedb=$2
demo=${3:-}
. "$(dirname "$0")/../support/keyboard.sh" # needs xdotool and xwininfo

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
if [ -n "$demo" ]; then
  "$demo" >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; echo "FAIL: $demo"; exit 1; }
  grep -qxF "Database=$work/C/Korel/T4RXport/T4RXport.Db" "$ODBCINI" ||
    { cat "$ODBCINI"; echo "FAIL: $demo did not put T4RXport at <drive_c>/Korel/T4RXport/T4RXport.Db"; exit 1; }
else
  cat > "$ODBCINI" <<INI
[T4RXport]
Driver=SQLite3
Database=$work/T4RXport.db
Timeout=5000

[KORELDEMO]
Driver=SQLite3
Database=$work/KORELDEMO.db
Timeout=5000
INI
  "$makedb" --intermediate T4RXport >/dev/null
  "$makedb" --state KORELDEMO --schools 200 --years 2010-11 >/dev/null
fi

fail() {
  echo "FAIL: $*"
  echo "focused window: '$(focused_name)'"
  echo "the program wrote:"; cat "$work/program.log" 2>/dev/null || true
  exit 1
}
timeout 120 "$program" >"$work/program.log" 2>&1 &
pid=$!

wait_focus true || fail "the splash did not take the keyboard"
splash=$id
keys Return # Continue
wait_focus '[ "$id" != "$splash" ]' || fail "the sign-on did not take the keyboard"
signon=$id

# A refused sign-on first: its box, then the keyboard is back in the sign-on.
keys alt+c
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
frame="V A N U @ S   -   E x p o r t / I m p o r t"
wait_focus '[ "$name" = "$frame" ]' || fail "the frame did not take the keyboard after the sign-on"

keys ctrl+s
title="Export School and Village data"
wait_focus '[ "$name" = "$title" ]' || fail "Ctrl+S did not open the console"
console=$id
# The one year is shown and counts as chosen: its districts are listed once the console is up.
choose alt+d alt+Down || fail "the district list did not open and close" # "0000 - All Districts", the first item
width() { xwininfo -id "$1" | awk '/^  Width:/ {print $2}'; }
opened=$(width "$console")
keys alt+p # Proceed
wait_focus '[ "$name" = "$title" ] && [ "$id" != "$console" ]' || fail "Proceed asked nothing"
question=$id
keys Return # Yes
wait_focus '[ "$name" = "$title" ] && [ "$id" != "$console" ] && [ "$id" != "$question" ]' ||
  fail "no box at the end of the run"

# What the boxes said, in order (the program traces them on request): the refusal, the question,
# and the end of the run.
for _ in $(seq 50); do
  [ "$(wc -l <"$T4RX_BOX_TRACE")" -ge 3 ] && break
  sleep 0.1
done
mapfile -t boxes <"$T4RX_BOX_TRACE"
[ "${#boxes[@]}" -eq 3 ] || fail "boxes shown: $(cat "$T4RX_BOX_TRACE")"
[[ "${boxes[0]}" == "Oracle Connection Error... ("*")"$'\t'* ]] || fail "first box: ${boxes[0]}"
question="Are You sure to export data to intermediate database ?\\nFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0"
[ "${boxes[1]}" = "$title"$'\t'"$question" ] || fail "the question: ${boxes[1]}"
[ "${boxes[2]}" = "$title"$'\t'"$title over." ] || fail "the box at the end says: ${boxes[2]}"
echo "the run ended with: $title over."

log=$(ls "$work"/C/Xport_All\ Districts_*.Txt 2>/dev/null | head -n1)
[ -n "$log" ] || fail "no log file in $work/C"
tr -d '\r' <"$log" >"$work/log.txt"
grep -q "^Data Exported on .* by clerkKORELDEMO$" "$work/log.txt" || fail "log header: $(head -n1 "$work/log.txt")"
grep -qxF "$(printf 'School Codes\tRead : 200\tWritten : 200')" "$work/log.txt" || fail "no school codes line in the log"
grep -qxF "$(printf 'KeyVar Data\tRead : 200\tWritten : 200')" "$work/log.txt" || fail "no key variables line in the log"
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
echo "keyboard export on X: passed"
