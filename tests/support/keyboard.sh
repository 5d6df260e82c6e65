# Sourced by the tests that drive the real program on an X server by the keyboard (run through
# with_xvfb.sh, no window manager): which window has the keyboard, waiting for one, opening a list and
# taking an entry, pressing keys and typing. The test defines fail.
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
# The viewable windows on the screen: top-level windows and popups alike (no window manager).
shown_windows() {
  local w
  for w in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
    if viewable "$w"; then echo "$w"; fi
  done
}
# choose KEYS...: opens a list with KEYS and takes its first entry or the one it shows. A list with
# no entries opens no popup, so the keys are pressed again until the popup shows (within 15 s);
# Return then takes the entry, and the popup is gone before the next keys. With $moves set (keys),
# those are pressed in the open list first ("Down" takes the entry after the one it shows).
choose() {
  local before popup= i j
  before=$(shown_windows)
  for i in $(seq 15); do
    keys "$@"
    for j in $(seq 10); do
      popup=$(comm -13 <(echo "$before" | sort) <(shown_windows | sort) | head -n1)
      [ -n "$popup" ] && break 2
      sleep 0.1
    done
  done
  [ -n "$popup" ] || return 1
  if [ -n "${moves:-}" ]; then keys $moves; fi
  keys Return
  for i in $(seq 150); do
    viewable "$popup" || return 0
    sleep 0.1
  done
  return 1
}
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 40 "$1"; }

