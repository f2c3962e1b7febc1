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
screen="$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')"
screen_w="${screen%x*}"
screen_h="${screen#*x}"
pid=""

fail() {
  echo "desktop_check: $*"
  cat "$log"
  exit 1
}

start() {
  "$game" >"$log" 2>&1 &
  pid=$!
  i=0
  until xwininfo -root -tree | grep -q '"Velmora - Stillreach"'; do
    i=$((i + 1))
    [ "$i" -le 600 ] || fail "no window after 60 s"
    kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
    sleep 0.1
  done
}

# Geometry of the game's window: x y width height.
geometry() {
  xwininfo -root -tree | sed -n 's/.*"Velmora - Stillreach".* \([0-9]*\)x\([0-9]*\)+\(-*[0-9]*\)+\(-*[0-9]*\) .*/\3 \4 \1 \2/p' | head -n 1
}

# Settles, then reads the pointer over the window's middle a few times: never an opaque pixel.
check() {
  what="$1"
  sleep 3
  set -- $(geometry)
  [ $# -eq 4 ] || fail "$what: no window"
  x="$1" y="$2" w="$3" h="$4"
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screen_w" ] || [ $((y + h)) -gt "$screen_h" ]; then
    fail "$what: window ${w}x${h}+${x}+${y} does not lie on the ${screen} screen"
  fi
  for step in 1 2 3; do
    xdotool mousemove $((x + w / 2 + step * 7)) $((y + h / 2 + step * 5))
    sleep 0.5
    seen="$(python3 "$pointer")" || fail "$what: cannot read the pointer"
    case "$seen" in
      *" 0") ;;
      *) fail "$what: the system pointer shows over the game ($seen) beside the game's own" ;;
    esac
  done
  echo "desktop_check: $what: window ${w}x${h}+${x}+${y}, one pointer"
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
