#!/bin/sh
# The player's brightness on a real X server (run under xvfb-run on a 1366x768 screen): set low
# in the settings, it darkens the full-screen picture, and it still does after Alt+Enter to a
# window and back to full screen. What the X server itself shows is read.
#   brightness_kept.sh <velmora>
set -u
game="$1"
pointer=""
home="$(mktemp -d)"
log="$home/log"
pid=""
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid"; fi; rm -rf "$home"' EXIT
folder="$home/data/Quorvane/Velmora - Stillreach 1.0"
mkdir -p "$folder" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
name=brightness_kept
. "$(dirname "$0")/desktop_probe.sh"
[ "$screen" = 1366x768 ] || fail "wants a 1366x768 screen, not $screen"

# The settings: full screen, quiet, the brightness near its lowest (5 of 100).
write_settings "$folder/settings.dat" Sound=0 Environment=0 Music=0 ScreenMode=1 Gamma=5

# The mean grey (0..255) of the name dialog's panel between its field and its buttons, which
# nothing moves over (board x 490..790, y 406..442; the wide full-screen picture shows the board
# from row 32 down, 43 columns in).
#   panel [<window x> <window y> <window width> <window height>]   (a window shows the board scaled)
panel() {
  crop=300x36+533+374
  if [ $# -eq 4 ]; then
    crop="$((300 * $3 / 1280))x$((36 * $4 / 800))+$(($1 + 490 * $3 / 1280))+$(($2 + 406 * $4 / 800))"
  fi
  import -window root -crop "$crop" -depth 8 txt:- 2>/dev/null |
    awk '/srgb\(/ { n = split($0, v, /[(),]/); s += v[n - 3] + v[n - 2] + v[n - 1]; c += 3 }
      END { if (c) print int(s / c); else print -1 }'
}

"$game" >"$log" 2>&1 &
pid=$!
wait_for_window
# The opening's Skip button (at the bottom, in the middle), until the name dialog is up: its
# panel is the same grey twice in a row.
last=-1
for attempt in $(seq 1 60); do
  xdotool mousemove $((screen_w / 2)) $((screen_h - 22)) click 1
  sleep 1
  seen="$(panel)"
  [ "$seen" -gt 0 ] && [ "$seen" = "$last" ] && break
  last="$seen"
done
[ "$seen" -gt 0 ] && [ "$seen" = "$last" ] || fail "the name dialog did not settle (panel grey $last, then $seen)"
xdotool mousemove 20 20
sleep 1
dark="$(panel)"
echo "$name: the dialog's panel at the low brightness: grey $dark"

xdotool key alt+Return
sleep 3
set -- $(geometry)
[ $# -eq 4 ] && [ "$3" -lt "$screen_w" ] || fail "Alt+Enter did not make a window"
# A window has no brightness of its own: the panel shows its plain grey, lighter than the low
# brightness made it.
xdotool mousemove 20 20
sleep 1
plain="$(panel "$@")"
echo "$name: in a window: grey $plain"
[ "$plain" -ge $((dark + 8)) ] || fail "the low brightness did not darken the full-screen picture (grey $dark, $plain in a window)"
xdotool key alt+Return
sleep 3
set -- $(geometry)
[ $# -eq 4 ] && [ "$3" -eq "$screen_w" ] || fail "Alt+Enter again did not go back to full screen"
xdotool mousemove 20 20
sleep 1
again="$(panel)"
echo "$name: back in full screen: grey $again"
[ $((again - dark)) -le 2 ] && [ $((dark - again)) -le 2 ] ||
  fail "the brightness was lost on the way back to full screen: the panel's grey went from $dark to $again"

kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
pid=""
echo "$name: ok"
