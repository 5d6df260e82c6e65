#!/usr/bin/env bash
# package_test.sh SOURCE: builds the Debian package into a folder of its own and checks from
# dpkg-deb what it holds and what it depends on, that lintian (pedantic) finds no error and no
# warning in it, that its programs are built hardened, and that apt would install it with one
# command. Unpacked into a root of its own, its manual page of t4rx-makedb
# names every option the tool takes, and its t4rx-demo makes the demo the packaged program then
# signs on to and exports (the keyboard test, on an X server).
set -euo pipefail
src=$1
command -v lintian >/dev/null || { echo "FAIL: lintian is missing (scripts/deps.sh installs it)"; exit 1; }
out=$(mktemp -d /tmp/t4rx-deb-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
deb=$("$src/scripts/package.sh" "$out") || fail "the package was not built"
listing=$(dpkg-deb -c "$deb")
echo "$listing"
libs=./usr/lib/x86_64-linux-gnu/t4rx
for f in ./usr/bin/t4rx ./usr/bin/t4rx-makedb ./usr/bin/t4rx-demo $libs/librt_data.so $libs/librt.so \
         $libs/libt4rxprtm.so $libs/libt4rxpp2k.so $libs/libt4rximport.so \
         ./usr/share/applications/t4rx.desktop ./usr/share/icons/hicolor/scalable/apps/t4rx.svg \
         ./usr/share/man/man1/t4rx.1.gz ./usr/share/man/man1/t4rx-makedb.1.gz ./usr/share/man/man1/t4rx-demo.1.gz \
         ./usr/share/doc/t4rx/copyright ./usr/share/doc/t4rx/changelog.gz ./usr/share/doc/t4rx/carried-columns.md \
         ./usr/share/t4rx/state_postgres.sql ./usr/share/t4rx/state_oracle.sql ./usr/share/t4rx/state_sqlite.sql \
         ./usr/share/t4rx/state_extra.sql; do
  grep -qE "[[:space:]]$f\$" <<<"$listing" || fail "the package does not hold $f"
done
# Nothing of the program's own in the system's library folder (its runtime library is librt.so).
if grep -qE "[[:space:]]\./usr/lib/[^/]+\.so" <<<"$listing"; then fail "a library in /usr/lib itself"; fi

# The desktop entry starts the packaged program and shows the packaged icon, and is valid.
dpkg-deb -x "$deb" "$out/root"
entry=$out/root/usr/share/applications/t4rx.desktop
grep -qx "Exec=/usr/bin/t4rx" "$entry" || fail "the desktop entry does not start /usr/bin/t4rx: $(grep ^Exec= "$entry")"
grep -qx "Icon=/usr/share/icons/hicolor/scalable/apps/t4rx.svg" "$entry" || fail "the desktop entry's icon: $(grep ^Icon= "$entry")"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the packaged desktop entry"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in unixodbc libsqliteodbc qt6-qpa-plugins fonts-lohit-deva libqt6widgets6 libsqlite3-0 libodbc2 libsodium23; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "the package does not depend on $p"
done
grep -qx "odbc-postgresql" <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "odbc-postgresql is not recommended"

# Lintian, pedantic: an error or a warning is a fault of the package (its notes, I: and P:, are
# listed). It exits non-zero on an error and when it could not check the package.
rc=0
lintian --pedantic --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || rc=$?
cat "$out/lintian.log"
if [ "$rc" -ne 0 ] || grep -qE '^(E|W): ' "$out/lintian.log"; then fail "lintian found errors or warnings in $deb (exit $rc)"; fi
# The package's own libraries need no ldconfig, and it has no scripts of its own.
dpkg-deb -e "$deb" "$out/control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$out/control/$script" ] || fail "the package has a $script: $(cat "$out/control/$script")"
done
# Built hardened: every program and library bound at start with read-only relocations, and with the
# fortified functions of the C library (lintian says when they are missing).
lintian --pedantic -I --tags hardening-no-relro,hardening-no-bindnow,hardening-no-fortify-functions "$deb" \
  >"$out/hardening.log" 2>&1 || true
if grep -q 'hardening-' "$out/hardening.log"; then cat "$out/hardening.log"; fail "not built hardened"; fi
for f in ./usr/bin/t4rx ./usr/bin/t4rx-makedb $libs/librt_data.so $libs/librt.so $libs/libt4rxprtm.so; do
  flags=$(readelf -d "$out/root/$f")
  grep -q "BIND_NOW" <<<"$flags" || fail "$f is not bound at start: $flags"
  readelf -lW "$out/root/$f" | grep -q GNU_RELRO || fail "$f has no read-only relocations"
done

# The manual page of t4rx-makedb names each option the tool's usage gives.
page=$(man -l "$out/root/usr/share/man/man1/t4rx-makedb.1.gz" 2>&1 | col -b)
options=$(env -u LD_LIBRARY_PATH "$out/root/usr/bin/t4rx-makedb" 2>&1 | grep -oE -- '--[a-z]+' | sort -u || true)
[ -n "$options" ] || fail "t4rx-makedb without arguments printed no usage"
for o in $options; do
  grep -qF -- "$o" <<<"$page" || fail "the manual page of t4rx-makedb does not name $o"
done

# One command installs it: apt finds every dependency (simulated, nothing is changed).
apt-get install -s -qq "$deb" >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; fail "apt-get install $deb would fail"; }
grep -q "^Inst t4rx " "$out/apt.log" || { cat "$out/apt.log"; fail "apt-get would not install t4rx"; }
echo "package: $deb"

# The packaged demo command, with the packaged tool beside it, makes the demo the packaged program
# signs on to, in a home of the test's own.
env -u LD_LIBRARY_PATH "$src/tests/support/with_xvfb.sh" bash "$src/tests/shell/keyboard_export_test.sh" \
  "$out/root/usr/bin/t4rx" "$out/root/usr/bin/t4rx-makedb" "$out/root/usr/bin/t4rx-demo"
