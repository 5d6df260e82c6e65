#!/usr/bin/env bash
# Builds the Debian package of the built program into OUT (default: the build folder) and prints
# the package's path. Install it with: $(command -v sudo) apt install ./t4rx_<version>_amd64.deb
# The package's staging install writes the build's install_manifest.txt: the manifest of the last
# `cmake --install` (which the uninstall target reads) is put back as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD_DIR:-build}")
out=$(realpath "${1:-$build}")
mkdir -p "$out"
manifest=$build/install_manifest.txt
kept=$(mktemp "$out/manifest-XXXXXX")
trap 'rm -f "$kept"' EXIT
had_manifest=0
[ -e "$manifest" ] && cp -p "$manifest" "$kept" && had_manifest=1
restore() { if [ "$had_manifest" = 1 ]; then cp -p "$kept" "$manifest"; else rm -f "$manifest"; fi; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { restore; cat "$out/cpack.log" >&2; exit 1; }
restore
ls "$out"/t4rx_*.deb
