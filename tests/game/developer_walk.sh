#!/bin/sh
# The game as its developer drives it, on a real X server (run under xvfb-run on a 1280x800
# screen): the command line's switches, recording a numbered demo and playing it back, a recorded
# demo played with its controls (pause, step, jump to a time, the marker list) and the debug keys
# (overlays, screenshot, image dump, video statistics, profiler, live constants, slow motion,
# single step), and the screen-saver mode ended by the user. What the program writes, says and
# shows is checked; the message boxes it opens are answered as a developer would.
#   developer_walk.sh <velmora> <folder of recorded demos>      (KEEP=1 keeps its folder)
set -u
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
demos="$(cd "$2" && pwd)"
home="$(mktemp -d)"
log="$home/log"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run" "$home/frames"
[ -n "${KEEP:-}" ] && echo "developer_walk: kept in $home"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
# The framework's data folder (demos, the image dump): the common data folder, here the same as
# the user's, and the product's name.
datadir="$home/data/Velmora - Stillreach"
name=developer_walk
pointer=""
. "$(dirname "$0")/desktop_probe.sh"

# Waits up to <seconds> for the game to end by itself; its exit status, or fails.
wait_end() {
  i=0
  while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le $(($1 * 10)) ] || fail "$2: still running after $1 s"
    sleep 0.1
  done
  wait "$pid"
  status=$?
  pid=""
  return "$status"
}

# A message box the game opened is answered with its default button, as a developer would press
# Return on it.
box_window() {
  xwininfo -root -tree 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) \"$1\":.*/\1/p" | head -n 1
}
answer_box() {
  i=0
  until box="$(box_window "$1")" && [ -n "$box" ]; do
    i=$((i + 1))
    [ "$i" -le 200 ] || fail "$2: no box \"$1\" on the screen"
    kill -0 "$pid" 2>/dev/null || fail "$2: the game ended"
    sleep 0.1
  done
  xdotool windowfocus "$box" key Return
  i=0
  while [ -n "$(box_window "$1")" ]; do
    i=$((i + 1))
    [ "$i" -le 100 ] || fail "$2: the box \"$1\" stays open after Return"
    sleep 0.1
  done
}

start() {
  : >"$log"
  "$game" "$@" >"$log" 2>&1 &
  pid=$!
  wait_for_window
  game_window="$(xdotool search --name '^Velmora - Stillreach$' | head -n 1)"
  xdotool windowfocus --sync "$game_window" 2>/dev/null || true
}

keys() {
  xdotool windowfocus --sync "$game_window" 2>/dev/null || true
  xdotool key --delay 150 "$@"
  sleep 0.5
}

# The share (0 to 1) of bright pixels, as white text, in the lower right corner of the screen
# where the statistics overlay and the demo clock above it are drawn.
overlay_text() {
  import -window root "$home/shot.png" || fail "cannot read the screen"
  convert "$home/shot.png" -crop 60x40+1215+752 +repage -colorspace gray -threshold 60% -format '%[fx:mean]' info:
}

# ---- The command line ------------------------------------------------------------------------
# An unknown switch (names are case-sensitive) ends the program with its name.
ORVO_HEADLESS=1 "$game" -PLAY >"$log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "-PLAY: exit status $status"
grep -qF "Invalid command line parameter: -PLAY" "$log" || fail "-PLAY: no message naming it"
# In screen-saver mode the same message goes to ScrError.txt in the working folder, the program's
# folder at that point of the start, instead of a box.
# A wrapper started in the program's place (the reach build's) names the real folder itself.
program_folder="${DEVELOPER_WALK_PROGRAM_FOLDER:-$(dirname "$game")}"
scr_log="$program_folder/ScrError.txt"
rm -f "$scr_log"
ORVO_HEADLESS=1 "$game" -screensaver -bogus >"$log" 2>&1
grep -q "message box" "$log" && fail "-screensaver -bogus: a message box was shown"
grep -qF "Invalid command line parameter: -bogus" "$scr_log" 2>/dev/null ||
  fail "-screensaver -bogus: $scr_log does not hold the message"
rm -f "$scr_log"
# A demo file that is not there.
ORVO_HEADLESS=1 "$game" -play -demofile=missing.dmo >"$log" 2>&1
grep -q "Demo file not found: $home/data/*/Velmora - Stillreach/missing.dmo" "$log" || fail "-play of a missing demo: no message naming it"
echo "$name: the command line: unknown switches and a missing demo reported"

# Two numbered recordings, keeping one: the second replaces the first. Each is a short session
# on the title and the menu, closed with Alt+F4.
for n in 1 2; do
  start -recnum=1
  sleep 3
  keys space
  xdotool mousemove 500 300 sleep 0.3 mousemove 700 500 sleep 0.3 click 1
  sleep 1
  keys alt+F4
  wait_end 30 "recording $n" || fail "recording $n: exit status $status"
  recorded="$(sed -n 's/^Update Count *= *//p' "$log")"
done
[ -f "$datadir/orvoapp2.dmo" ] || fail "-recnum: no orvoapp2.dmo in the data folder"
[ -f "$datadir/orvoapp1.dmo" ] && fail "-recnum=1: the older recording orvoapp1.dmo was kept"
# The newest recording, played back, repeats its updates and closes where it was closed.
start -playnum=1
wait_end 60 "playing orvoapp2.dmo" || fail "playing orvoapp2.dmo: exit status $status"
played="$(sed -n 's/^Update Count *= *//p' "$log")"
[ -n "$recorded" ] && [ "$played" = "$recorded" ] ||
  fail "playing orvoapp2.dmo: $played updates played of the $recorded recorded"
grep -q "message box" "$log" && fail "playing orvoapp2.dmo: a message box was shown"
echo "$name: a numbered demo recorded, the older one pruned, the newest played to its close ($played updates)"
# A recording whose session is ended (SIGTERM) plays to where the session ended, though nothing
# was typed after the title's first screens.
start -recnum=1
sleep 4
kill -TERM "$pid"
wait_end 30 "recording ended by SIGTERM" || fail "recording ended by SIGTERM: exit status $status"
recorded="$(sed -n 's/^Update Count *= *//p' "$log")"
start -playnum=1
wait_end 60 "playing the recording ended by SIGTERM" || fail "playing orvoapp3.dmo: exit status $status"
played="$(sed -n 's/^Update Count *= *//p' "$log")"
[ -n "$recorded" ] && [ "$played" = "$recorded" ] ||
  fail "playing orvoapp3.dmo: $played updates played of the $recorded recorded"
echo "$name: a recording ended by SIGTERM played to its end ($played updates)"

# ---- A recorded demo with its controls and the debug keys --------------------------------------
# The walkthrough's first start, from a fresh data folder as it was recorded; the frames of its
# markers go to the frames folder as their update is drawn. Paused at once: the debug keys and the
# playback dialogs are worked on a held game, which still draws.
demo="$demos/demo1.dmo"
export XDG_DATA_HOME="$home/replay"
datadir="$home/replay/Velmora - Stillreach"
export ORVO_DEMO_FRAMES="$home/frames"
# Its working folder the program's own, given as -changedir: the cutscenes are read from there.
shots="$program_folder/_screenshots"
last_shot="$(ls "$shots" 2>/dev/null | sed -n 's/^image\([0-9]*\)\.tga$/\1/p' | sort -n | tail -n 1)"
shot="$shots/image$((${last_shot:-0} + 1)).tga"
start -play "-demofile=$demo" -changedir="$program_folder"
unset ORVO_DEMO_FRAMES
# P holds the replay: the screen stands still. A key sent before the window takes input is lost,
# so P is pressed again until the screen stands still.
tries=0
until
  keys p
  sleep 1
  import -window root "$home/held1.png"
  sleep 1
  import -window root "$home/held2.png"
  [ "$(compare -metric AE "$home/held1.png" "$home/held2.png" null: 2>&1)" = "0" ]
do
  tries=$((tries + 1))
  [ "$tries" -lt 5 ] || fail "P: the replay goes on"
done
for marker in shore journal; do
  [ -f "$home/frames/$marker.ppm" ] && fail "the demo was not held before its $marker marker"
done

# F3: the frames-per-second overlay and the demo clock, white text in black boxes at the lower
# right corner; F3 again takes them away; Shift+F3 shows the mouse position, and again the frames.
overlay_shown() {
  awk -v b="$before" -v s="$1" 'BEGIN { exit !(s - b > 0.02) }' ||
    fail "$2: no overlay at the lower right (bright share $1 there, $before without)"
}
before="$(overlay_text)"
keys F3
sleep 1.5
overlay_shown "$(overlay_text)" "F3"
keys F3
sleep 1.5
gone="$(overlay_text)"
awk -v b="$before" -v g="$gone" 'BEGIN { d = b - g; exit !(d < 0.005 && d > -0.005) }' ||
  fail "F3 again: the overlay stays (bright share $gone, $before without)"
keys shift+F3
sleep 1.5
overlay_shown "$(overlay_text)" "Shift+F3"
import -window root "$home/coords.png"
keys shift+F3
sleep 1.5
overlay_shown "$(overlay_text)" "Shift+F3 again"
keys F3
echo "$name: F3, Shift+F3: the overlays drawn and taken away"

# "Marker List" lists the markers ahead with their time before the end; a double click on the
# first, the shore, jumps there, and no further.
keys l
sleep 1
xdotool mousemove 410 238 sleep 0.2 click --repeat 2 --delay 60 1
sleep 3
[ -f "$home/frames/shore.ppm" ] || fail "Marker List: the jump to the shore did not land"
[ -f "$home/frames/journal.ppm" ] && fail "Marker List: the jump to the shore ran on to the journal"
# Escape closes either dialog as its Cancel does: the held screen is as it was before it opened.
# The held screen once it has settled: a slow build may still be drawing the landing.
import -window root "$home/unopened.png"
for _ in $(seq 20); do
  sleep 1
  import -window root "$home/settled.png"
  [ "$(compare -metric AE "$home/unopened.png" "$home/settled.png" null: 2>&1)" = "0" ] && break
  mv "$home/settled.png" "$home/unopened.png"
done
# A slow build may take a few frames to show the change: the screen is looked at for ten seconds.
# The pointer may be drawn where the demo left it or where the real pointer is (a slow build
# can show either when the screen is taken), so up to 2000 pixels may differ (two pointers); a
# dialog changes far more.
screen_becomes() { # same|other, picture
  for _ in $(seq 10); do
    sleep 1
    import -window root "$2"
    differ=$(compare -metric AE "$home/unopened.png" "$2" null: 2>&1)
    case "$differ" in *[!0-9]*|"") fail "could not compare $2: $differ" ;; esac
    if [ "$1" = same ]; then [ "$differ" -le 2000 ] && return 0; else [ "$differ" -gt 20000 ] && return 0; fi
  done
  return 1
}
for opener in l j; do
  keys "$opener"
  screen_becomes other "$home/dialog-$opener.png" || fail "$opener: no dialog shown"
  keys Escape
  screen_becomes same "$home/escaped-$opener.png" || fail "$opener then Escape: the dialog stays"
done
# "Jump To Time" with 0:3 before the end of the demo: past the journal, 5 s before the end. The
# key that opened the dialog is not typed into it: the time kept for the next time is 0:3.
keys j
xdotool type --delay 100 "0:3"
keys Return
sleep 3
[ -f "$home/frames/journal.ppm" ] || fail "Jump To Time 0:3: did not pass the journal"
kill -0 "$pid" 2>/dev/null || fail "Jump To Time 0:3: the game ended before the end of the demo"
echo "$name: Marker List and Jump To Time landed where asked"

# F11: a screenshot of the screen, numbered after those in the working folder.
keys F11
sleep 1
[ -f "$shot" ] || fail "F11: no $shot"
size="$(od -An -tu2 -j12 -N4 "$shot" | tr -s ' ')"
rm -f "$shot"
rmdir "$shots" 2>/dev/null
[ "$size" = " 1280 800" ] || fail "F11: the screenshot is$size pixels, not 1280 800"
# Shift+F11: the images dumped with their list, in the data folder.
keys shift+F11
# The list is written after the images.
i=0
until grep -q "Total Image Allocation" "$datadir/_dump/imagelist.html" 2>/dev/null; do
  i=$((i + 1))
  [ "$i" -le 300 ] || fail "Shift+F11: no image list in $datadir/_dump"
  sleep 0.1
done
# Each image listed, in full and as a thumbnail, the screen's too, which lives only in the display.
pictures="$(ls "$datadir/_dump" | grep -c '^img[0-9]*\.png$')"
thumbs="$(ls "$datadir/_dump" | grep -c '^thumb[0-9]*\.jpg$')"
rows="$(grep -o '<IMG SRC=thumb' "$datadir/_dump/imagelist.html" | wc -l)"
[ "$rows" -gt 10 ] && [ "$pictures" -eq "$rows" ] && [ "$thumbs" -eq "$rows" ] ||
  fail "Shift+F11: $rows images listed, $pictures pictures and $thumbs thumbnails beside the list"
# The largest, the screen's, at its listed size.
listed="$(sed -n 's/.*HREF=img0000\.png>.*<TD ALIGN=RIGHT>\([0-9]*\) x \([0-9]*\)<BR>.*/\1 \2/p' "$datadir/_dump/imagelist.html")"
written="$(identify -format '%w %h' "$datadir/_dump/img0000.png" 2>/dev/null)"
[ -n "$listed" ] && [ "$written" = "$listed" ] || fail "Shift+F11: img0000.png is '$written', listed as '$listed'"
echo "$name: F11 wrote a screenshot, Shift+F11 the image dump"

# F8: the video statistics; F2 twice: a profiling run and its report; Alt+R: the live constants
# re-read, none being compiled in.
keys F8
answer_box "Video Stats" "F8"
grep -q "Num Images: [1-9]" "$log" || fail "F8: the statistics count no images"
keys F2
sleep 1
keys F2
answer_box "Perf Results" "F2"
grep -q "Perf Results: Total Time: [1-9]" "$log" || fail "F2: the report holds no total time"
keys alt+r
answer_box "MODVAL WARNING!" "Alt+R"
grep -qF "No file changes detected.  Files parsed:" "$log" || fail "Alt+R: no warning of unchanged files"
echo "$name: F8, F2 and Alt+R reported"

# Shift+F8 twice: the display switched from 3D to 2D or the other way, and back.
keys shift+F8
answer_box "Mode Switch" "Shift+F8"
keys shift+F8
answer_box "Mode Switch" "Shift+F8 again"
grep -q "Mode Switch: 3D-Mode: ON" "$log" && grep -q "Mode Switch: 3D-Mode: OFF" "$log" ||
  fail "Shift+F8 twice: not switched both ways"

# F10 holds the game after one step, Shift+F10 lets it run; Ctrl+F10 slow motion on and off; the
# playback speed up, down and back; the sound off and on.
keys F10 shift+F10 ctrl+F10 ctrl+F10 plus minus equal s s
echo "$name: Shift+F8 switched to 3D and back; F10, Ctrl+F10 and the playback keys taken"

# 0 runs to the end of the demo, where the player quit the game.
keys 0
wait_end 60 "0 (to the end of the demo)" || fail "the demo played to its end: exit status $status"
strings "$home/replay/Quorvane/Velmora - Stillreach 1.0/settings.dat" | grep -qx "DemoJumpTime0:3" ||
  fail "Jump To Time: the time kept is not the 0:3 typed ($(strings "$home/replay/Quorvane/Velmora - Stillreach 1.0/settings.dat" | grep DemoJumpTime))"
echo "$name: the demo played to its end and quit"

# ---- Screen-saver mode -----------------------------------------------------------------------
# Three small moves of the mouse keep it; the fourth ends it. A key ends it at once.
xdotool mousemove 600 400
start -screensaver
sleep 2
for move in 1 2 3; do
  xdotool mousemove $((600 + move * 3)) 400
  sleep 0.3
done
sleep 1
kill -0 "$pid" 2>/dev/null || fail "-screensaver: ended by three small moves of the mouse"
xdotool mousemove 640 420
wait_end 20 "-screensaver after the fourth move" || fail "-screensaver: exit status $status"
start -screensaver
sleep 2
xdotool key a
wait_end 20 "-screensaver after a key" || fail "-screensaver: exit status $status"
grep -q "message box" "$log" && fail "-screensaver: a message box was shown"
echo "$name: the screen saver ended by the fourth move of the mouse and by a key"
echo "$name: ok"
