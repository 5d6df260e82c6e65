#!/usr/bin/env bash
# uninstall_test.sh BUILD SOURCE: a per-user install into a prefix of its own lists every file it
# put there (the desktop entry included) in install_manifest.txt, and the uninstall target removes
# them all, leaving no file in the prefix. A manifest that lists a file a Debian package owns is
# refused whole: nothing of it is removed.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d /tmp/t4rx-uninstall-XXXXXX)
. "$src/tests/install/keep_manifest.sh"
keep_manifest "$build" "$work"
trap 'put_manifest_back; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
manifest=$build/install_manifest.txt
[ -e "$prefix/share/applications/t4rx.desktop" ] || fail "the install made no desktop entry"
diff <(sort "$manifest") <(find "$prefix" -type f -o -type l | sort) >"$work/diff" ||
  { cat "$work/diff"; fail "the manifest (<) and the files in the prefix (>) differ"; }
cp "$manifest" "$work/installed.txt"

cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "the uninstall failed"; }
cat "$work/uninstall.log"
while read -r f || [ -n "$f" ]; do
  [ ! -e "$f" ] || fail "the uninstall left $f"
done <"$work/installed.txt"
left=$(find "$prefix" -type f -o -type l)
[ -z "$left" ] || fail "the prefix still holds: $left"
for d in lib/x86_64-linux-gnu/t4rx share/t4rx share/doc/t4rx; do
  [ ! -e "$prefix/$d" ] || fail "the program's folder $d is left"
done
echo "uninstalled: $(grep -c "" "$work/installed.txt") files"

# A Debian package's file in the manifest (as the package's staging install writes it): refused.
owned=/bin/ls
dpkg-query -S "$owned" >/dev/null 2>&1 || { echo "no dpkg-owned $owned here: the refusal is not checked"; exit 0; }
touch "$work/own-file"
printf '%s\n%s\n' "$work/own-file" "$owned" >"$work/mixed.txt"
if cmake -DMANIFEST="$work/mixed.txt" -P "$src/packaging/uninstall.cmake" >"$work/refused.log" 2>&1; then
  cat "$work/refused.log"; fail "a manifest naming $owned was taken"
fi
grep -q "$owned belongs to a Debian package (coreutils: $owned)" "$work/refused.log" ||
  { cat "$work/refused.log"; fail "the refusal does not name $owned and its package"; }
[ -e "$work/own-file" ] && [ -e "$owned" ] || fail "a refused manifest's files were removed"
echo "a manifest naming $owned is refused, nothing removed"
