#!/bin/sh
# The game in a window on a real X server without a window manager (run under xvfb-run on a
# screen larger than the window): the player drags the window partly off the screen and back.
# The window keeps its size, the part of it on the screen still shows the game, and once back
# the whole picture shows again. What the X server itself shows is read.
#   drag_window.sh <velmora>
set -u
game="$1"
home="$(mktemp -d)"
log="$home/log"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
folder="$home/data/Quorvane/Velmora - Stillreach 1.0"
mkdir -p "$folder" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
name=drag_window
pointer=""
. "$(dirname "$0")/desktop_probe.sh"

# The settings: in a window, quiet.
write_settings "$folder/settings.dat" Sound=0 Environment=0 Music=0 ScreenMode=0

# The spread of grey levels in a part of the screen: 0 for a plain (or black) area, more where a
# picture shows.
#   spread <width>x<height>+<x>+<y>
spread() {
  import -window root -crop "$1" +repage "$home/part.png" 2>/dev/null || fail "cannot read the screen"
  convert "$home/part.png" -colorspace gray -format '%[fx:int(standard_deviation * 1000)]' info:
}

"$game" >"$log" 2>&1 &
pid=$!
wait_for_window
id="$(xdotool search --name '^Velmora - Stillreach$' | head -n 1)"
set -- $(geometry)
[ $# -eq 4 ] || fail "no window"
x0="$1" y0="$2" w="$3" h="$4"
[ "$w" -lt "$screen_w" ] && [ "$h" -lt "$screen_h" ] ||
  fail "the game did not start in a window (${w}x${h}+${x0}+${y0})"
# Until the title's first picture shows.
i=0
until [ "$(spread "$((w / 2))x$((h / 2))+$x0+$y0")" -ge 20 ]; do
  i=$((i + 1))
  [ "$i" -le 60 ] || fail "the window shows no picture after 60 s"
  kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
  sleep 1
done

# Two thirds of the way to the screen's far corner: most of the window lies off the screen.
x=$((screen_w * 2 / 3)) y=$((screen_h * 2 / 3))
shown_w=$((screen_w - x)) shown_h=$((screen_h - y))
xdotool windowmove "$id" "$x" "$y"
sleep 3
set -- $(geometry)
[ $# -eq 4 ] || fail "the window went away"
[ "$1" -eq "$x" ] && [ "$2" -eq "$y" ] || fail "the window stands at $1,$2, not where it was moved ($x,$y)"
[ "$3" -eq "$w" ] && [ "$4" -eq "$h" ] || fail "the ${w}x${h} window became ${3}x${4} once moved partly off the screen"
seen="$(spread "${shown_w}x${shown_h}+$x+$y")"
[ "$seen" -ge 20 ] || fail "the window's part on the screen shows no picture (spread $seen)"
echo "$name: moved to $x,$y, the ${w}x${h} window keeps its size; its ${shown_w}x${shown_h} on the screen show the game"

# Back where it was: the whole picture, its far corner too, which lay off the screen.
xdotool windowmove "$id" "$x0" "$y0"
sleep 3
set -- $(geometry)
[ $# -eq 4 ] || fail "the window went away"
[ "$3" -eq "$w" ] && [ "$4" -eq "$h" ] || fail "the ${w}x${h} window became ${3}x${4} once moved back"
seen="$(spread "$((w / 2))x$((h / 2))+$((x0 + w / 2))+$((y0 + h / 2))")"
[ "$seen" -ge 20 ] || fail "moved back, the window's lower right quarter shows no picture (spread $seen)"
kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
pid=""
echo "$name: moved back, the whole picture shows"
