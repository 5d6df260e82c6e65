#!/usr/bin/env bash
# demo_data.sh [BUILD]: makes the demo's data sources and databases with the built t4rx-demo (the
# command a package installs; see tools/t4rx-demo.sh), which uses the built t4rx-makedb beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD_DIR:-build}}
demo="$build/tools/t4rx-demo"
if [ ! -x "$demo" ]; then
  echo "demo_data.sh: $demo is missing (scripts/build.sh makes it), so the demo databases cannot be made" >&2
  exit 1
fi
exec "$demo"
