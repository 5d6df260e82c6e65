#!/bin/bash
# t4rx-demo: makes a demo state database and an intermediate database with their ODBC data sources
# (KORELDEMO and T4RXport, added to the user's own odbc.ini, $ODBCINI or ~/.odbc.ini, only where not
# defined yet), and sets a demo state name for the splash when none is set. The databases are made
# by the t4rx-makedb that stands beside this command (installed: both in bin; built: both in tools/).
# The files stand where the program's own paths say they are: the console shows the intermediate
# database as "C:\Korel\T4RXport\T4RXport.Db", and C:\ is the folder drive_c of the program's
# settings ([paths] drive_c= in $T4RX_CONFIG or ~/.config/Korel/t4rx.ini; default
# ~/.local/share/Korel/C), so the file is <drive_c>/Korel/T4RXport/T4RXport.Db.
set -euo pipefail
if [ $# -gt 0 ]; then
  echo "usage: t4rx-demo (no arguments): makes the demo's data sources KORELDEMO and T4RXport and their databases"
  [ "$1" = --help ] && exit 0
  exit 2
fi

makedb="$(dirname "$(readlink -f "$0")")/t4rx-makedb"
if [ ! -x "$makedb" ]; then
  echo "t4rx-demo: the database tool $makedb is missing, so the demo databases cannot be made" >&2
  exit 1
fi

ini="${ODBCINI:-$HOME/.odbc.ini}"
export ODBCINI="$ini" # the tool and the program read the same file that is written here
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Korel/Licence2002.conf"
program_settings="${T4RX_CONFIG:-$HOME/.config/Korel/t4rx.ini}"
touch "$ini"

# has_dsn NAME: the ini defines [NAME] (data source names compare without regard to case).
has_dsn() { grep -qiE "^[[:space:]]*\[$1\][[:space:]]*$" "$ini"; }

# dsn_value NAME KEY: the value of KEY in section [NAME] of the ini, empty when it has none.
dsn_value() {
  awk -v s="$1" -v k="$2" '
    /^[[:space:]]*\[/ { cur = tolower($0); gsub(/[][[:space:]]/, "", cur); next }
    cur == tolower(s) {
      i = index($0, "="); if (!i) next
      key = substr($0, 1, i - 1); gsub(/[[:space:]]/, "", key)
      if (tolower(key) == tolower(k)) { v = substr($0, i + 1); sub(/^[[:space:]]+/, "", v); sub(/[[:space:]]+$/, "", v); print v; exit }
    }' "$ini"
}

# The folder that stands for C:\ (the program's rule: the setting's value, else the default).
drive_c=""
[ -f "$program_settings" ] && drive_c=$(ini="$program_settings" dsn_value paths drive_c)
drive_c=${drive_c:-$HOME/.local/share/Korel/C}

add_dsn() {
  if has_dsn "$1"; then
    echo "Data source $1 is already defined in $ini: left as it is"
    local file
    file=$(dsn_value "$1" Database)
    if [ "$file" != "$2" ]; then echo "  note: its file is $file; the program's path for it stands for $2"; fi
  else
    mkdir -p "$(dirname "$2")"
    printf '\n[%s]\nDriver=SQLite3\nDatabase=%s\nTimeout=5000\nStepAPI=1\n' "$1" "$2" >> "$ini"
    echo "Data source $1 added to $ini ($2)"
  fi
}

add_dsn T4RXport "$drive_c/Korel/T4RXport/T4RXport.Db"
add_dsn KORELDEMO "$drive_c/Korel/Demo/KORELDEMO.Db"

# make_db NAME ARGS...: makes the database of a SQLite data source whose file is not there yet.
make_db() {
  local name=$1; shift
  local driver file
  driver=$(dsn_value "$name" Driver)
  file=$(dsn_value "$name" Database)
  if [ "${driver,,}" != "sqlite3" ] || [ -z "$file" ]; then
    echo "Data source $name is not a SQLite file: its database is not made here"
  elif [ -e "$file" ]; then
    echo "Database of $name exists: $file"
  else
    echo "Making the database of $name: $file"
    "$makedb" "$@"
  fi
}

make_db T4RXport --intermediate T4RXport
make_db KORELDEMO --state KORELDEMO --schools 200

# The state name the splash shows, when none is set yet.
mkdir -p "$(dirname "$settings")"
touch "$settings"
if ! grep -qiE '^[[:space:]]*StateName[[:space:]]*=' "$settings"; then
  if grep -qE '^\[General\]' "$settings"; then
    sed -i 's/^\[General\]$/[General]\nStateName=Demo State/' "$settings"
  else
    printf '[General]\nStateName=Demo State\n\n%s' "$(cat "$settings")" > "$settings.new"
    mv "$settings.new" "$settings"
  fi
fi
echo "The demo is ready: start t4rx and sign on with the connect string KORELDEMO (any user name and password)"
