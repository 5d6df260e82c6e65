#!/usr/bin/env bash
# uninstall_test.sh BUILD SOURCE: a per-user install into a prefix of its own lists every file it
# put there (the desktop entry included) in install_manifest.txt, and the uninstall target removes
# them all, leaving no file in the prefix. A manifest that lists a file a Debian package owns is
# refused whole: nothing of it is removed. An install by a user who may not write the build folder
# fails before it copies anything, and the uninstall then says nothing was installed.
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

# Another user's install from this build: refused before any file is copied (the install could not
# list them for the uninstall), and that user's uninstall then finds nothing installed.
if [ "$(id -u)" = 0 ]; then
  rm -f "$manifest"
  other=$work/other
  mkdir -p "$other" && chmod 777 "$other"
  as_other() { runuser -u nobody -- env HOME="$other" "$@"; }
  if as_other cmake --install "$build" --prefix "$other/prefix" >"$work/other.log" 2>&1; then
    cat "$work/other.log"; fail "an install by a user who may not write $build went through"
  fi
  # cmake wraps its messages: read them as one line.
  said() { tr -s '\n ' '  ' <"$2" | grep -qF "$1"; }
  said "Cannot install from $build: this user may not write" "$work/other.log" ||
    { cat "$work/other.log"; fail "the refused install does not say why"; }
  [ -z "$(find "$other" -type f -o -type l)" ] || fail "the refused install copied: $(find "$other" -type f)"
  [ ! -e "$manifest" ] || fail "the refused install wrote $manifest"
  if as_other cmake --build "$build" --target uninstall >"$work/other-uninstall.log" 2>&1; then
    cat "$work/other-uninstall.log"; fail "the uninstall after a refused install removed something"
  fi
  said "$manifest is not there: nothing was installed from this build" "$work/other-uninstall.log" ||
    { cat "$work/other-uninstall.log"; fail "the uninstall after a refused install says otherwise"; }
  echo "an install by a user who may not write the build is refused before any file, the uninstall finds none"
else
  echo "not root: no other user to install as, the refused install is not checked"
fi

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
