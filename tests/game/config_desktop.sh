#!/bin/sh
# The game's first start on a real X server (run under xvfb-run), in whatever configuration the
# settings in XDG_DATA_HOME hold: its window (with a window manager's frame) lies wholly on the
# screen, a window is the picture scaled to fit it, and the server shows no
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
wm=""
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; fi; rm -f "$log"' EXIT
name=config_desktop
. "$(dirname "$0")/desktop_probe.sh"
# DESKTOP_WM=1: the game under a real window manager, started here (its frame and title bar must
# fit the screen with the window). DESKTOP_PICTURE=<w>x<h>: a window is that picture scaled to fit.
if [ -n "${DESKTOP_PICTURE:-}" ]; then
  picture_w="${DESKTOP_PICTURE%x*}" picture_h="${DESKTOP_PICTURE#*x}"
fi
start_window_manager

"$game" >"$log" 2>&1 &
pid=$!
wait_for_window
# Clicks at the top hurry the title pictures along; the name dialog leaves them alone. In the
# middle, as the wide full-screen mode's side columns show no picture to click.
set -- $(geometry)
[ $# -eq 4 ] || fail "the window went away"
corner_x=$(($1 + $3 / 2)) corner_y=$(($2 + 4))
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
  xdotool mousemove "$corner_x" "$corner_y" click 1
  sleep 0.5
done
check_window "first start" 2 0.3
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
check_window "main menu" 2 0.3
kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
pid=""
echo "config_desktop: ok"
