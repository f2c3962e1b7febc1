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

start
check "first start, full screen"
xdotool key alt+Return
check "switched to a window"
xdotool key alt+Return
check "switched back to full screen"
xdotool key alt+Return
check "switched to a window again"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
start
check "started again in a window"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
echo "desktop_check: ok"
