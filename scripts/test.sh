#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL server and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh
scripts/build.sh
pgdir=$(mktemp -d /tmp/t4rx-pg-XXXXXX)
rmdir "$pgdir"
trap '"$root/scripts/pg.sh" stop "$pgdir"' EXIT
eval "$(scripts/pg.sh start "$pgdir")"
cd "${BUILD_DIR:-build}"
ctest -j"$(nproc)" --output-on-failure --timeout 600 "$@"
