#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo state database and an intermediate database with
# their ODBC data sources (KORELDEMO and T4RXport, in the user's own odbc.ini, only where not
# defined yet), sets a demo state name for the splash when none is set, and starts the program.
# Without a display it runs under Xvfb. Sign on with the connect string KORELDEMO (any user and
# password: the demo state is a SQLite file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}

makedb="$build/schema/t4rx-makedb"
if [ ! -x "$makedb" ]; then
  echo "demo.sh: the database tool $makedb is missing, so the demo databases cannot be made" >&2
  exit 1
fi

data="$HOME/.local/share/Korel"
ini="${ODBCINI:-$HOME/.odbc.ini}"
export ODBCINI="$ini" # the tool and the program read the same file that is written here
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Korel/Licence2002.conf"
mkdir -p "$data"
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
      if (tolower(key) == tolower(k)) { v = substr($0, i + 1); sub(/^[[:space:]]+/, "", v); print v; exit }
    }' "$ini"
}

add_dsn() {
  if has_dsn "$1"; then
    echo "Data source $1 is already defined in $ini: left as it is"
  else
    printf '\n[%s]\nDriver=SQLite3\nDatabase=%s\nTimeout=5000\nStepAPI=1\n' "$1" "$2" >> "$ini"
    echo "Data source $1 added to $ini ($2)"
  fi
}

add_dsn T4RXport "$data/T4RXport.db"
add_dsn KORELDEMO "$data/KORELDEMO.db"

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

echo "Starting the program: sign on with the connect string KORELDEMO"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/host/t4rx"
fi
exec "$build/host/t4rx"
