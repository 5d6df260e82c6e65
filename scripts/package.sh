#!/usr/bin/env bash
# Builds the Debian package of the built program into OUT (default: the build folder) and prints
# the package's path. Install it with: sudo apt install ./t4rx_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD_DIR:-build}")
out=$(realpath "${1:-$build}")
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
ls "$out"/t4rx_*.deb
