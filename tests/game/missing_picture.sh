#!/bin/sh
# The game started full screen beside an archive whose main-menu picture is cut short: instead
# of a menu with nothing on it, the player is told the file and the reason in a box, and its
# button ends the game.
#   missing_picture.sh <velmora> <pak tool> <sample data folder>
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
cp -r "$data" "$work/data" || exit 1
export XDG_DATA_HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
fail() {
  echo "missing_picture: $1"
  cat "$work/log"
  exit 1
}
atlas=Data/MainMenu/MainMenu.png
head -c 2000 "$data/$atlas" >"$work/data/$atlas"
"$pak" pack "$work/data" "$work/game/main.pak" >/dev/null || exit 1
(cd "$work/game" && exec ./velmora) >"$work/log" 2>&1 &
pid=$!
told="Picture needed for a screen not loaded: $atlas: the file is cut short"
i=0
while ! grep -qF "$told" "$work/log" && kill -0 "$pid" 2>/dev/null && [ "$i" -lt 600 ]; do
  i=$((i + 1))
  sleep 0.1
done
grep -qF "$told" "$work/log" || fail "the log lacks \"$told\""
# The box fades in; its one button lies at the middle of its foot, at 640,599 on the 1280x800
# board. Full screen shows the 1366x768 mode scaled to the 1280x800 screen (rows 40 to 759), and
# with the game's pointer the mode's points map to the board by scale: 640,599 is 640,579 here.
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the game ended before its box was answered"
xdotool mousemove 640 579
sleep 0.3
xdotool click 1
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 100 ]; do
  i=$((i + 1))
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end after the box's button"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "it ended with status $status"
echo "missing_picture: ok"
