#!/usr/bin/env bash
# Remakes doc/console.png, the README's picture of the console after an export: builds, then runs
# the program on an X server of its own through the keyboard test (a generated state of 200 schools,
# all districts of its one year) and takes the console's picture once the run has ended.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
build=$(realpath "${BUILD_DIR:-build}")
mkdir -p doc
T4RX_SHOT="$build/tests/install/grab_window $(pwd)/doc/console.png" \
  tests/support/with_xvfb.sh bash tests/shell/keyboard_export_test.sh "$build/host/t4rx" "$build/tools/t4rx-makedb"
echo "doc/console.png remade"
