#!/bin/sh
# The game started full screen on an X server without a window manager, beside an archive whose
# title picture or title font is damaged: its fatal message box must be seen (the game's window
# gives way to it), and the end of the session (SIGTERM, SIGINT), a kill or the box's own button
# must end the game with nothing of it left on the screen or among the processes.
#   fatal_box.sh <velmora> <pak tool> <sample data folder>
set -u
game="$1"
pak="$2"
data="$3"
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/home" "$work/run" || exit 1
# A runtime folder of its own: a game the user has open elsewhere must not answer for this one.
chmod 700 "$work/run"
cp "$game" "$work/game/velmora" || exit 1
export XDG_DATA_HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
failures=0

# state <window name>: the map state of the top-level window of that name, "none" without one.
state() {
  id=$(xwininfo -root -children | grep -F "\"$1\"" | awk '{print $1}' | head -n 1)
  if [ -z "$id" ]; then
    echo none
  else
    xwininfo -id "$id" | sed -n 's/ *Map State: //p'
  fi
}

# check <case> <damage> <how the box is ended>
check() {
  rm -rf "$work/data"
  cp -r "$data" "$work/data" || exit 1
  case "$2" in
  picture) head -c 3000 "$data/Data/images/splash1280.jp2" >"$work/data/Data/images/splash1280.jp2" ;;
  font) echo "Define ( unterminated" >"$work/data/fonts/title.txt" ;;
  esac
  "$pak" pack "$work/data" "$work/game/main.pak" >/dev/null || exit 1
  (cd "$work/game" && exec ./velmora) >"$work/log" 2>&1 &
  pid=$!
  problem=""
  i=0
  while ! grep -q "message box" "$work/log" && kill -0 "$pid" 2>/dev/null && [ "$i" -lt 200 ]; do
    i=$((i + 1))
    sleep 0.1
  done
  # The log names the box before its window is up.
  i=0
  while [ "$(state "FATAL ERROR")" = none ] && kill -0 "$pid" 2>/dev/null && [ "$i" -lt 100 ]; do
    i=$((i + 1))
    sleep 0.1
  done
  sleep 0.5
  children=$(pgrep -P "$pid")
  box=$(state "FATAL ERROR")
  window=$(state "Velmora - Stillreach")
  [ "$box" = IsViewable ] || problem="the box is $box"
  [ "$window" = IsViewable ] && problem="${problem:+$problem; }the game's full-screen window stays up with the box"
  case "$3" in
  OK)
    # The box's one button sits at the middle of its foot.
    geometry=$(xwininfo -root -children | grep -F '"FATAL ERROR"' | grep -o '[0-9]*x[0-9]*+[0-9]*+[0-9]*' | head -n 1)
    w=${geometry%%x*}; rest=${geometry#*x}; h=${rest%%+*}; rest=${rest#*+}; x=${rest%%+*}; y=${rest#*+}
    xdotool mousemove $((x + w / 2)) $((y + h - 40)) click 1
    ;;
  *) kill -"$3" "$pid" ;;
  esac
  i=0
  while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 50 ]; do
    i=$((i + 1))
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    problem="${problem:+$problem; }it did not end after $3"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  pid=""
  case "$3" in
  KILL) ;;
  *) [ "$status" -eq 1 ] || problem="${problem:+$problem; }it ended with status $status" ;;
  esac
  # A child left to a parent that does not reap it stays a zombie: gone all the same.
  alive() { [ -n "$(ps -o stat= -p "$1" | grep -v '^Z')" ]; }
  for child in $children; do
    i=0
    while alive "$child" && [ "$i" -lt 20 ]; do
      i=$((i + 1))
      sleep 0.1
    done
    if alive "$child"; then
      problem="${problem:+$problem; }its child $child outlived it"
      kill -KILL "$child"
    fi
  done
  left=$(xwininfo -root -children | grep -c '^ *0x')
  [ "$left" -eq 0 ] || problem="${problem:+$problem; }$left windows stayed on the screen"
  if [ -n "$problem" ]; then
    echo "fatal_box: $1: $problem"
    cat "$work/log"
    failures=$((failures + 1))
  fi
}

check "damaged title picture, session ended" picture TERM
check "damaged title font, interrupted" font INT
check "damaged title picture, killed" picture KILL
check "damaged title font, killed" font KILL
check "damaged title picture, answered" picture OK
[ "$failures" -eq 0 ] || exit 1
echo "fatal_box: ok"
