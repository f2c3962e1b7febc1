#!/bin/sh
# The game on a real X server (run under xvfb-run with the screen size to check): the system
# pointer never shows over the game, which draws its own ("Game cursor", on by default), at the
# first start, after Alt+Enter to a window and back, and after a restart in a window; the window
# lies wholly on the screen and, once moved into its place, stays there; a display mode's
# picture reaches the screen's edges where it fills the screen. Then from the main menu the
# options switch the wide full screen to the 4:3 one and back, and the pointer stays where it is
# on the screen. What the X server itself shows is read, not a flag of the game.
#   desktop_check.sh <velmora> <desktop_pointer.py> <options scene text> <main menu scene text>
set -u
game="$1"
pointer="$2"
options_scene="$3"
menu_scene="$4"
home="$(mktemp -d)"
log="$home/log"
watcher=""
trap 'kill "$pid" "$watcher" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
folder="$XDG_DATA_HOME/Quorvane/Velmora - Stillreach 1.0"
pid=""
name=desktop_check
. "$(dirname "$0")/desktop_probe.sh"

# Every move and resize of a window on the screen, from the game's start on (the server's own
# notes, so that no place a window passed through goes unseen).
start() {
  [ -z "$watcher" ] || kill "$watcher" 2>/dev/null
  xev -root -event substructure >"$home/moves" 2>&1 &
  watcher=$!
  sleep 0.5
  "$game" >"$log" 2>&1 &
  pid=$!
  wait_for_window
}

# Each window the game made stood, from its first move or resize on, at one place: a window
# moved into its place once and then moved again showed first where it does not belong.
stood() {
  awk '/^ConfigureNotify/ { getline; if (match($0, /window 0x[0-9a-f]+, \(-?[0-9]+,-?[0-9]+\)/)) {
         split(substr($0, RSTART + 7, RLENGTH - 7), f, /[, ()]+/); id = f[1]; at = f[2] "," f[3]
         if (id in first && first[id] != at) { print id, first[id], at; exit }
         if (!(id in first)) first[id] = at } }' "$home/moves" | {
    read -r id was now && fail "$1: window $id moved from $was to $now after it was placed"
    :
  } || exit 1
}

# The picture fills the screen up to its edges: no edge row or column of the screen is black
# where the one beside it shows the picture (a bar of a fraction of a pixel left one black).
edges() {
  import -window root -depth 8 ppm:"$home/screen.ppm" || fail "$1: cannot read the screen"
  python3 - "$home/screen.ppm" <<'PY' || fail "$1: the picture leaves an edge of the screen black"
import sys
data = open(sys.argv[1], "rb").read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
w, h = int(fields[1]), int(fields[2])
pixels = data[pos + 1:]
def level(x, y):
    i = (y * w + x) * 3
    return pixels[i] + pixels[i + 1] + pixels[i + 2]
bad = False
for what, line in (("top row", [((x, 0), (x, 1)) for x in range(w)]),
                   ("bottom row", [((x, h - 1), (x, h - 2)) for x in range(w)]),
                   ("left column", [((0, y), (1, y)) for y in range(h)]),
                   ("right column", [((w - 1, y), (w - 2, y)) for y in range(h)])):
    shown = [(edge, inner) for edge, inner in line if level(*inner) > 30]
    black = [edge for edge, inner in shown if level(*edge) == 0]
    if shown and len(black) * 2 > len(shown):
        print("the screen's %s is black at %d of the %d pixels where the picture shows beside it"
              % (what, len(black), len(shown)))
        bad = True
sys.exit(1 if bad else 0)
PY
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
  fitted 1366 768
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
stood "first start, full screen"
confined "first start, full screen"
xdotool key alt+Return
check "switched to a window"
stood "switched to a window"
free "switched to a window"
xdotool key alt+Return
check "switched back to full screen"
confined "switched back to full screen"
xdotool key alt+Return
check "switched to a window again"
stood "switched to a window again"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
start
check "started again in a window"
stood "started again in a window"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"

# From the wide full screen to the 4:3 one and back by the options' wide-screen box: the screen
# shows another picture, but the pointer stays where it is (on the new picture, which holds the
# box's place in both).
place() {
  awk -v n="$2" '$1 == "object" && $2 == n {print $3, $4; exit}' "$1"
}
set -- $(place "$options_scene" BOX_2) $(place "$menu_scene" OPTIONS)
[ $# -eq 4 ] || fail "the scenes do not place BOX_2 and OPTIONS"
wide_x="$1" wide_y="$2" menu_x="$3" menu_y="$4"
write_settings "$folder/settings.dat" Sound=0 Music=0 Environment=0 WideScreen=1 ScreenMode=1
start
# The opening's Skip button (at the bottom, in the middle) and the name typed until the dialog
# takes it.
name_the_profile $(mode_point 1366 768 683 746)
sleep 2
edges "main menu, wide full screen"

# A click as a player makes it: the pointer goes there, rests a moment, and the button goes down
# and up.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool mousemove "$(($1 + 1))" "$2"
  sleep 0.3
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
}

# Clicks the wide-screen box at a point of the screen until the game makes a new display (a box
# clicked while the reopened options still fade in does nothing), which must show the given
# board size (the game's log tells each display it makes).
#   switch_wide <x> <y> <board size as the log writes it>
switch_wide() {
  shown=$(grep -c "Draw buffer is" "$log")
  for attempt in 1 2 3 4 5 6; do
    click "$1" "$2"
    i=0
    while [ "$(grep -c "Draw buffer is" "$log")" -le "$shown" ] && [ "$i" -lt 40 ]; do
      i=$((i + 1))
      sleep 0.25
    done
    [ "$(grep -c "Draw buffer is" "$log")" -le "$shown" ] || break
  done
  [ "$(grep -c "Draw buffer is" "$log")" -gt "$shown" ] || fail "no new display after the wide-screen box was clicked"
  grep "Draw buffer is" "$log" | tail -n 1 | grep -q "$3" || fail "the new display is not $3: $(tail -n 3 "$log")"
  sleep 2
}

# The pointer after a switch: where it was clicked.
#   kept <what> <x> <y>
kept() {
  set -- "$1" "$2" "$3" $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  [ "$4" -eq "$2" ] && [ "$5" -eq "$3" ] || fail "$1: the pointer went from $2,$3 to $4,$5"
  echo "$name: $1: the pointer stays at $2,$3"
}

# Wide: the board 1280x800 shows from row 32 at the 1366x768 mode's column 43; the options' art
# is 1024 wide, centred on the board.
set -- $(mode_point 1366 768 $((menu_x + 43)) $((menu_y - 32)))
click "$1" "$2"
sleep 3
set -- $(mode_point 1366 768 $((wide_x + 128 + 43)) $((wide_y - 32)))
switch_wide "$1" "$2" "1024 x  768"
kept "the wide full screen switched to the 4:3 one" "$1" "$2"
edges "options, 4:3 full screen"
set -- $(mode_point 1024 768 "$wide_x" "$wide_y")
switch_wide "$1" "$2" "1280 x  800"
kept "the 4:3 full screen switched back to the wide one" "$1" "$2"
edges "options, wide full screen again"
check "options, wide full screen again"
stood "options, wide full screen again"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
echo "desktop_check: ok"
