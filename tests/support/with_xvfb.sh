#!/usr/bin/env bash
# with_xvfb.sh COMMAND...: runs COMMAND on an X server of its own (Xvfb on a free display, no
# window manager), with Qt on that server, and stops the server afterwards. Exits 77 (a skipped
# test) only when Xvfb is not installed.
set -uo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "with_xvfb.sh: Xvfb is not installed (scripts/deps.sh installs it)" >&2
  exit 77
fi
dir=$(mktemp -d /tmp/t4rx-xvfb-XXXXXX)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "with_xvfb.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
export QT_QPA_PLATFORM=xcb
"$@"
