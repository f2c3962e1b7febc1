#!/bin/sh
# The options' check boxes on a real X server (run under xvfb-run), clicked where the screen shows
# them, as a player does: from the first start (full screen, wide screen, the game's own pointer)
# full screen off and on again, wide screen off, and full screen off once more, which leaves the
# game in a 4:3 window. Each click must change the display, and the ticks shown afterwards must
# say so; the last window shows the picture down to its bottom row, and so does the window a
# restart makes. What the X server itself shows is read.
# DESKTOP_WM=1: under a real window manager, started here, which places (and moves) the windows.
#   options_boxes.sh <velmora> <options scene text> <main menu scene text>
set -u
game="$1"
options_scene="$2"
menu_scene="$3"
pointer="$(dirname "$0")/desktop_pointer.py"
home="$(mktemp -d)"
log="$home/log"
pid=""
wm=""
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid"; fi; if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; fi; rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
folder="$XDG_DATA_HOME/Quorvane/Velmora - Stillreach 1.0"
name=options_boxes
. "$(dirname "$0")/desktop_probe.sh"
start_window_manager

# A scene object's place: "x y" from the scene's text.
place() {
  awk -v n="$2" '$1 == "object" && $2 == n {print $3, $4; exit}' "$1"
}
set -- $(place "$options_scene" BOX_3)
full_x="$1" full_y="$2"
set -- $(place "$options_scene" BOX_2)
wide_x="$1" wide_y="$2"
set -- $(place "$menu_scene" OPTIONS)
menu_x="$1" menu_y="$2"
[ -n "$full_y" ] && [ -n "$wide_y" ] && [ -n "$menu_y" ] || fail "the scenes do not place BOX_3, BOX_2 and OPTIONS"
# The options hide the first box pair and move the second half-way towards it; both lie at one
# place in the sample, so the wide-screen box stays where the scene puts it.

# Where a point of the game's board shows on the screen: the wide full-screen mode (1366x768)
# shows the 1280x800 board unscaled from row 32 down, centred (43 columns each side); the 4:3
# mode is 1024x768; each mode is fitted to the screen; a window shows the board scaled to its
# client area.
#   on_screen <view> <board x> <board y>   (view: wide, narrow, window)
on_screen() {
  case "$1" in
    wide) mode_point 1366 768 $(($2 + 43)) $(($3 - 32)) ;;
    narrow) mode_point 1024 768 "$2" "$3" ;;
    window)
      set -- "$2" "$3" $(geometry)
      echo $(($3 + $1 * $5 / board_w)) $(($4 + $2 * $6 / board_h))
      ;;
  esac
}

# The number of pixels of the tick's yellow in the 24x24 square around a point of the screen.
tick_pixels() {
  import -window root -crop "24x24+$(($1 - 12))+$(($2 - 12))" -depth 8 txt:- 2>/dev/null |
    awk -F'[(),]' '/srgb\(/ { n = split($0, v, /[(),]/); r = v[n - 3]; g = v[n - 2]; b = v[n - 1];
      if (r >= 235 && g >= 205 && b >= 80 && b <= 160) t++ } END { print t + 0 }'
}

# The options' box at a point of the screen is ticked (want 1) or not (want 0), waited for up
# to half a minute (a busy machine makes the display anew slowly).
#   expect_tick <what> <want> <screen x> <screen y>
expect_tick() {
  i=0
  while :; do
    seen="$(tick_pixels "$3" "$4")"
    if [ "$2" = 1 ] && [ "$seen" -ge 20 ]; then return; fi
    if [ "$2" = 0 ] && [ "$seen" -le 2 ]; then return; fi
    i=$((i + 1))
    [ "$i" -le 120 ] || fail "$1: the box at $3,$4 shows $seen tick pixels"
    sleep 0.25
  done
}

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

# The window's size, waited for until it is (or is not) the whole screen.
#   expect_screen <what> full|window
expect_screen() {
  i=0
  while :; do
    set -- "$1" "$2" $(geometry)
    if [ $# -eq 6 ]; then
      if [ "$2" = full ] && [ "$5" -eq "$screen_w" ] && [ "$6" -eq "$screen_h" ]; then return; fi
      if [ "$2" = window ] && [ "$5" -lt "$screen_w" ]; then return; fi
    fi
    i=$((i + 1))
    [ "$i" -le 120 ] || fail "$1: the game did not go to $2 (its window: ${3:-none} ${4:-} ${5:-} ${6:-})"
    sleep 0.25
  done
}

"$game" >"$log" 2>&1 &
pid=$!
wait_for_window
expect_screen "first start" full
# The opening's Skip button (at the bottom, in the middle) and the name typed until the dialog
# takes it.
name_the_profile $(mode_point 1366 768 683 746)
sleep 2

# The two boxes' places on the screen in a view, fx fy (full screen) and wx wy (wide screen); the
# options' art is 1024 wide, centred on the board.
#   boxes <view> <board width> <board height>
boxes() {
  board_w="$2" board_h="$3"
  ox=$(((board_w - 1024) / 2))
  set -- $(on_screen "$1" $((full_x + ox)) "$full_y") $(on_screen "$1" $((wide_x + ox)) "$wide_y")
  fx="$1" fy="$2" wx="$3" wy="$4"
}

# Full screen, wide: the options from the main menu's button.
board_w=1280 board_h=800
set -- $(on_screen wide "$menu_x" "$menu_y")
click "$1" "$2"
boxes wide 1280 800
expect_tick "the options in wide full screen: full screen" 1 "$fx" "$fy"
expect_tick "the options in wide full screen: wide screen" 1 "$wx" "$wy"
echo "$name: the options are up in wide full screen, both boxes ticked"

# The window's picture reaches each edge of its client area: no edge row or column of the client
# black all along (a window placed anew that the game still drew for its old place left its last
# rows black). Prints the first black edge.
reaches_edges() {
  set -- $(geometry)
  [ $# -eq 4 ] || { echo "no window"; return 1; }
  for edge in "$3x1+$1+$(($2 + $4 - 1)) bottom" "$3x1+$1+$2 top" "1x$4+$1+$2 left" "1x$4+$(($1 + $3 - 1))+$2 right"; do
    set -- $edge
    lit="$(import -window root -crop "$1" -depth 8 txt:- 2>/dev/null | grep -v '^#' | grep -vc '#000000')"
    [ "$lit" -gt 0 ] || { echo "the window's $2 edge ($1) is black"; return 1; }
  done
}

#   whole <what>
whole() {
  black="$(reaches_edges)" || fail "$1: $black"
  echo "$name: $1: the picture reaches every edge of the window"
}

# Each step: the box clicked, the display the game is in then (the whole screen or a window), the
# view the options show again in and its board's size, the ticks they show then (full screen,
# wide screen), and what the step is.
while read -r box display view bw bh tick_full tick_wide what; do
  if [ "$box" = full ]; then click "$fx" "$fy"; else click "$wx" "$wy"; fi
  expect_screen "$what" "$display"
  # The pointer stays where it clicked, which a new mode may show beside a box: it goes aside.
  xdotool mousemove 0 0
  sleep 1
  boxes "$view" "$bw" "$bh"
  expect_tick "$what: full screen" "$tick_full" "$fx" "$fy"
  expect_tick "$what: wide screen" "$tick_wide" "$wx" "$wy"
  echo "$name: $what"
done <<'STEPS'
full window window 1280 800 0 1 full screen ticked off in the wide view: a window
full full wide 1280 800 1 1 full screen ticked on again: the whole screen
wide full narrow 1024 768 1 0 wide screen ticked off in full screen: the 4:3 view
full window window 1024 768 0 0 full screen ticked off in the 4:3 view: a 4:3 window
STEPS
grep -q "Draw buffer is *1024 x  768" "$log" || fail "wide screen ticked off, but the game did not take the 4:3 size"
set -- $(geometry)
[ $(($3 * 3)) -eq $(($4 * 4)) ] || fail "the last window is $3x$4, not 4:3"
whole "the 4:3 window"

kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
pid=""
"$game" >"$log" 2>&1 &
pid=$!
wait_for_window
expect_screen "started again" window
sleep 2
check_window "started again in the 4:3 window" 1 0.3
# The title pictures fill the window (the opening after them has bars of its own).
for attempt in $(seq 1 30); do
  reaches_edges >/dev/null && break
  sleep 1
done
whole "started again in the 4:3 window"
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
pid=""
echo "$name: ok"
