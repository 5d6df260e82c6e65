#!/usr/bin/env bash
# install_test.sh BUILD SOURCE: installs the build into a prefix of its own, checks what the prefix
# holds and that the program takes its libraries from there, validates the desktop entry, then runs
# the installed program on an X server from its splash through the sign-on to an export (the
# keyboard test, given the installed program and tool).
set -euo pipefail
build=$1
src=$2
command -v desktop-file-validate >/dev/null || { echo "FAIL: desktop-file-validate is missing (scripts/deps.sh installs it)"; exit 1; }
prefix=$(mktemp -d /tmp/t4rx-prefix-XXXXXX)
kept=$(mktemp -d /tmp/t4rx-manifest-XXXXXX)
. "$src/tests/install/keep_manifest.sh"
keep_manifest "$build" "$kept"
trap 'put_manifest_back; rm -rf "$prefix" "$kept"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"
libs=lib/x86_64-linux-gnu/t4rx
for f in bin/t4rx bin/t4rx-makedb bin/t4rx-demo $libs/librt_data.so $libs/librt.so $libs/libt4rxprtm.so \
         $libs/libt4rxpp2k.so $libs/libt4rximport.so share/applications/t4rx.desktop \
         share/icons/hicolor/scalable/apps/t4rx.svg share/man/man1/t4rx.1.gz share/doc/t4rx/copyright \
         share/doc/t4rx/carried-columns.md share/t4rx/state_postgres.sql; do
  [ -e "$prefix/$f" ] || fail "the prefix holds no $f"
done

# Every library of the program's own comes from the prefix, none from the build folder.
for exe in bin/t4rx bin/t4rx-makedb; do
  deps=$(env -u LD_LIBRARY_PATH ldd "$prefix/$exe")
  if grep -q "not found" <<<"$deps"; then fail "$exe: $(grep 'not found' <<<"$deps")"; fi
  if grep -qF "$(realpath "$build")" <<<"$deps"; then fail "$exe takes libraries from the build: $deps"; fi
done
program_deps=$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/t4rx")
for lib in librt_data.so librt.so libt4rxprtm.so libt4rxpp2k.so libt4rximport.so; do
  grep -qE "^[[:space:]]*$lib => $prefix/bin/../$libs/$lib " <<<"$program_deps" ||
    fail "the program does not take $lib from $prefix/$libs: $program_deps"
done

desktop=$prefix/share/applications/t4rx.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
grep -qxF "Exec=$prefix/bin/t4rx" "$desktop" || fail "the desktop entry does not start $prefix/bin/t4rx: $(grep ^Exec= "$desktop")"
grep -qxF "Icon=$prefix/share/icons/hicolor/scalable/apps/t4rx.svg" "$desktop" ||
  fail "the desktop entry's icon is not the installed one: $(grep ^Icon= "$desktop")"
echo "installed into $prefix: program, libraries, tool, desktop entry and icon"

env -u LD_LIBRARY_PATH "$src/tests/support/with_xvfb.sh" bash "$src/tests/shell/keyboard_export_test.sh" \
  "$prefix/bin/t4rx" "$prefix/bin/t4rx-makedb"
