#!/bin/sh
# Starts the game with no display to open and no request to run headless: it must end at once
# with a failing exit code, saying on stderr that there is no display and that it cannot start.
#   no_display.sh <velmora>
set -u
game="$1"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u ORVO_HEADLESS -u SDL_VIDEODRIVER timeout 30 "$game" >"$log" 2>&1
rc=$?
cat "$log"
if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ]; then
  echo "exit code $rc: the game did not fail at once"
  exit 1
fi
for text in "No display" "Failed to initialize DirectDraw"; do
  if ! grep -q "$text" "$log"; then
    echo "no \"$text\" on stderr"
    exit 1
  fi
done
echo "no_display: ok (exit $rc)"
