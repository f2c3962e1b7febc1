#!/bin/sh
# The game's first start on a real X server (run under xvfb-run), in whatever configuration the
# settings in XDG_DATA_HOME hold: its window lies wholly on the screen, and the server shows no
# pointer of its own over the game, which draws its own, at the first start and at the main menu
# after a name was typed (the new profile shows the dialog took it). What the X server itself
# shows is read, not a flag of the game.
#   config_desktop.sh <velmora>
set -u
game="$1"
pointer="$(dirname "$0")/desktop_pointer.py"
folder="$XDG_DATA_HOME/Quorvane/Velmora - Stillreach 1.0"
log="$(mktemp)"
pid=""
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -f "$log"' EXIT
screen="$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')"
screen_w="${screen%x*}"
screen_h="${screen#*x}"

fail() {
  echo "config_desktop: $*"
  cat "$log"
  exit 1
}

# Geometry of the game's window: x y width height. The tree is read again when a window went
# away while it was read (the game makes its window anew on a change of mode).
geometry() {
  for try in 1 2 3 4 5 6 7 8 9 10; do
    found="$(xwininfo -root -tree 2>/dev/null | sed -n 's/.*"Velmora - Stillreach".* \([0-9]*\)x\([0-9]*\)+\(-*[0-9]*\)+\(-*[0-9]*\) .*/\3 \4 \1 \2/p' | head -n 1)"
    if [ -n "$found" ]; then
      echo "$found"
      return
    fi
    sleep 0.2
  done
}

# The window on the screen, and the pointer over its middle never an opaque pixel.
check() {
  what="$1"
  set -- $(geometry)
  [ $# -eq 4 ] || fail "$what: no window"
  x="$1" y="$2" w="$3" h="$4"
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screen_w" ] || [ $((y + h)) -gt "$screen_h" ]; then
    fail "$what: window ${w}x${h}+${x}+${y} does not lie on the ${screen} screen"
  fi
  for step in 1 2; do
    xdotool mousemove $((x + w / 2 + step * 7)) $((y + h / 2 + step * 5))
    sleep 0.3
    seen="$(python3 "$pointer")" || fail "$what: cannot read the pointer"
    case "$seen" in
      *" 0") ;;
      *) fail "$what: the system pointer shows over the game ($seen) beside the game's own" ;;
    esac
  done
  echo "config_desktop: $what: window ${w}x${h}+${x}+${y}, one pointer"
}

"$game" >"$log" 2>&1 &
pid=$!
i=0
until xwininfo -root -tree 2>/dev/null | grep -q '"Velmora - Stillreach"'; do
  i=$((i + 1))
  [ "$i" -le 600 ] || fail "no window after 60 s"
  kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
  sleep 0.1
done
# Clicks in the corner hurry the title pictures along; the name dialog leaves them alone.
set -- $(geometry)
[ $# -eq 4 ] || fail "the window went away"
corner_x=$(($1 + 4)) corner_y=$(($2 + 4))
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
  xdotool mousemove "$corner_x" "$corner_y" click 1
  sleep 0.5
done
check "first start"
# The name goes in once the dialog is up (it may come late on a busy machine): typed again
# until the new profile shows the dialog took it.
made=""
for attempt in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
  xdotool type --delay 50 Tester
  xdotool key Return
  sleep 1
  if ls "$folder"/*.profile >/dev/null 2>&1; then
    made=1
    break
  fi
  xdotool mousemove "$corner_x" "$corner_y" click 1
done
[ -n "$made" ] || fail "the name typed made no profile: no name dialog took it"
sleep 1
check "main menu"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
pid=""
echo "config_desktop: ok"
