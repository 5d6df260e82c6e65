# Sourced by the tests that drive the real program on an X server by the keyboard (run through
# with_xvfb.sh, no window manager): which window has the keyboard, waiting for one, pressing keys and
# typing. The test defines fail.
for tool in xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

focused_id() { xdotool getwindowfocus 2>/dev/null || true; }
focused_name() { xdotool getwindowfocus getwindowname 2>/dev/null || true; }
# viewable ID: the window is on the screen (not the root, not unmapped).
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# wait_focus TEST...: waits up to 15 s until the focused window passes the test (a shell command
# run with $id and $name set).
wait_focus() {
  local i
  for i in $(seq 150); do
    id=$(focused_id)
    name=$(xdotool getwindowname "$id" 2>/dev/null || true)
    if [ -n "$id" ] && viewable "$id" && eval "$*"; then return 0; fi
    sleep 0.1
  done
  return 1
}
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 40 "$1"; }

