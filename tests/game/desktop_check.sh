#!/bin/sh
# The game on a real X server (run under xvfb-run with the screen size to check): the system
# pointer never shows over the game, which draws its own ("Game cursor", on by default), at the
# first start, after Alt+Enter to a window and back, and after a restart in a window; the window
# lies wholly on the screen. What the X server itself shows is read, not a flag of the game.
#   desktop_check.sh <velmora> <desktop_pointer.py>
set -u
game="$1"
pointer="$2"
home="$(mktemp -d)"
log="$home/log"
trap 'kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
pid=""
name=desktop_check
. "$(dirname "$0")/desktop_probe.sh"

start() {
  "$game" >"$log" 2>&1 &
  pid=$!
  wait_for_window
}

# Settles, then reads the pointer over the window's middle a few times.
check() {
  sleep 3
  check_window "$1" 3 0.5
}

# Pushes the pointer from the screen's middle past each edge (relative moves, as a mouse makes;
# a warp would pass any limit) and prints where each push left it: x y, a line each.
pushed() {
  xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
  sleep 0.3
  for push in "0 3000" "0 -3000" "3000 0" "-3000 0"; do
    xdotool mousemove_relative -- $push
    sleep 0.3
    xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'
  done
}

# A display mode is the whole screen: the pointer stops at the edges of the mode's picture (the
# 1366x768 wide mode of the first start, fitted to this screen), never over the bars beside it.
confined() {
  if [ $((screen_w * 768)) -le $((screen_h * 1366)) ]; then
    pw=$screen_w ph=$(((768 * screen_w * 2 + 1366) / (1366 * 2)))
  else
    ph=$screen_h pw=$(((1366 * screen_h * 2 + 768) / (768 * 2)))
  fi
  px=$(((screen_w - pw) / 2)) py=$(((screen_h - ph) / 2))
  pushed | while read -r x y; do
    [ "$x" -ge "$px" ] && [ "$x" -lt $((px + pw)) ] && [ "$y" -ge "$py" ] && [ "$y" -lt $((py + ph)) ] ||
      fail "$1: the pointer left the picture (${pw}x$ph at $px,$py) for $x,$y"
  done || exit 1
}

# A window keeps no hold on the pointer: pushed past the screen's edges, it gets there.
free() {
  pushed | tr '\n' ' ' | {
    read -r edges
    [ "$edges" = "$((screen_w / 2)) $((screen_h - 1)) $((screen_w / 2)) 0 $((screen_w - 1)) 0 0 0" ] ||
      fail "$1: the pointer was held ($edges)"
  } || exit 1
}

start
check "first start, full screen"
confined "first start, full screen"
xdotool key alt+Return
check "switched to a window"
free "switched to a window"
xdotool key alt+Return
check "switched back to full screen"
confined "switched back to full screen"
xdotool key alt+Return
check "switched to a window again"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
start
check "started again in a window"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
echo "desktop_check: ok"
