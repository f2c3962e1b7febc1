#!/bin/sh
# A new player's first start on a real X server (run under xvfb-run), the pointer left where the
# server put it: once the name dialog is up, the game's own pointer is drawn beside the real
# one before the pointer ever moves, not left in a corner. Only keys are sent, so nothing but the
# game tells it where the pointer is. What the screen shows is read.
#   first_pointer.sh <velmora>
set -u
game="$1"
home="$(mktemp -d)"
log="$home/log"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
name=first_pointer
pointer=""
. "$(dirname "$0")/desktop_probe.sh"

"$game" >"$log" 2>&1 &
pid=$!
wait_for_window
# The title pictures and the opening film (about 22 s; keys do not skip either) run their
# course; keys typed meanwhile go into the name dialog once it is up.
for i in $(seq 80); do
  xdotool key x
  sleep 0.5
done
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
[ $# -eq 2 ] || fail "cannot read where the pointer is"
px="$1" py="$2"
# The box round the pointer lies on the name dialog's plain panel; the game's pointer, drawn by
# the game's own mapping of the mode's pixels, lies within 30 pixels of the real one.
box="64x64+$((px - 32))+$((py - 32))"
import -window root -crop "$box" "$home/unmoved.png"
# Away onto the bars beside the picture, where the pointer draws nothing over the dialog.
xdotool mousemove 4 $((screen_h - 4))
sleep 1.5
import -window root -crop "$box" "$home/away.png"
differ=$(compare -metric AE -fuzz 8% "$home/unmoved.png" "$home/away.png" null: 2>&1)
case "$differ" in *[!0-9]*|"") fail "could not compare the pictures: $differ" ;; esac
[ "$differ" -ge 40 ] ||
  fail "no pointer drawn near the unmoved pointer at $px,$py ($differ pixels change when it leaves)"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
pid=""
echo "$name: the game's pointer drawn at the unmoved pointer ($px,$py; $differ pixels)"
