#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo's data sources and databases (scripts/demo_data.sh)
# and starts the program.
# Without a display it runs under Xvfb. Sign on with the connect string KORELDEMO (any user and
# password: the demo state is a SQLite file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}

scripts/demo_data.sh "$build"
export ODBCINI="${ODBCINI:-$HOME/.odbc.ini}"

echo "Starting the program: sign on with the connect string KORELDEMO"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/host/t4rx"
fi
exec "$build/host/t4rx"
