# What the X server shows of the game, for the desktop checks (sourced, POSIX sh). The caller sets
# name (the prefix of its messages), log (the game's output, shown on failure), pointer (the
# pointer probe, desktop_pointer.py) and pid (the running game) before using these.

screen="$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')"
screen_w="${screen%x*}"
screen_h="${screen#*x}"

# Where a display mode's picture lies on this screen (the mode scaled to fit, its shape kept,
# two equal bars of whole pixels, none for shapes less than a pixel apart): pw ph px py.
#   fitted <mode width> <mode height>
fitted() {
  if [ $((screen_w * $2)) -le $((screen_h * $1)) ]; then
    pw=$screen_w bar=$(((screen_h * $1 - $2 * screen_w + $1) / ($1 * 2)))
    ph=$((screen_h - 2 * bar)) px=0 py=$bar
  else
    ph=$screen_h bar=$(((screen_w * $2 - $1 * screen_h + $2) / ($2 * 2)))
    pw=$((screen_w - 2 * bar)) px=$bar py=0
  fi
}

# A point of a mode's pixels on the screen: the middle of the screen pixels that show it.
#   mode_point <mode width> <mode height> <x> <y>
mode_point() {
  fitted "$1" "$2"
  echo $((px + (2 * $3 + 1) * pw / ($1 * 2))) $((py + (2 * $4 + 1) * ph / ($2 * 2)))
}

fail() {
  echo "$name: $*"
  cat "$log"
  exit 1
}

# Writes the game's settings file with the given entries: a checksum of the entries as 32-bit
# words, their count, then each key and value with their lengths.
#   write_settings <file> <key>=<value>...
write_settings() {
  python3 - "$@" <<'PY'
import struct, sys
values = dict(arg.split("=", 1) for arg in sys.argv[2:])
body = struct.pack("<I", len(values))
for k, v in sorted(values.items()):
    body += bytes([len(k), len(v)]) + k.encode() + v.encode()
padded = body + b"\0" * (-len(body) % 4)
total = 0
for i in range(0, len(padded), 4):
    total ^= struct.unpack_from("<I", padded, i)[0]
open(sys.argv[1], "wb").write(struct.pack("<I", total) + body)
PY
}

# Waits for the game's window to come up (60 s at most), as long as the game runs.
wait_for_window() {
  i=0
  until xwininfo -root -tree 2>/dev/null | grep -q '"Velmora - Stillreach"'; do
    i=$((i + 1))
    [ "$i" -le 600 ] || fail "no window after 60 s"
    kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
    sleep 0.1
  done
}

# Geometry of the game's window's client area on the screen: x y width height. Read again when a
# window went away while it was read (the game makes its window anew on a change of mode). Under a
# window manager the window sits in a frame of the manager's: its absolute place is asked for.
geometry() {
  for try in 1 2 3 4 5 6 7 8 9 10; do
    id="$(xdotool search --name '^Velmora - Stillreach$' 2>/dev/null | head -n 1)"
    if [ -n "$id" ]; then
      found="$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {if (w != "") print x, y, w, h}')"
      if [ -n "$found" ]; then
        echo "$found"
        return
      fi
    fi
    sleep 0.2
  done
}

# The window manager's frame around the game's window: left right top bottom (0 0 0 0 without one).
frame() {
  id="$(xdotool search --name '^Velmora - Stillreach$' 2>/dev/null | head -n 1)"
  extents="$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')"
  echo "${extents:-0 0 0 0}"
}

# The window wholly on the screen, and the pointer over its middle never an opaque pixel, read
# <probes> times with <pause> seconds for the server to settle after each move.
#   check_window <what> <probes> <pause>
check_window() {
  what="$1"
  probes="$2"
  pause="$3"
  set -- $(geometry)
  [ $# -eq 4 ] || fail "$what: no window"
  x="$1" y="$2" w="$3" h="$4"
  set -- $(frame)
  fl="$1" fr="$2" ft="$3" fb="$4"
  # The window with its frame (title bar and borders) wholly on the screen.
  if [ $((x - fl)) -lt 0 ] || [ $((y - ft)) -lt 0 ] || [ $((x + w + fr)) -gt "$screen_w" ] ||
    [ $((y + h + fb)) -gt "$screen_h" ]; then
    fail "$what: window ${w}x${h}+${x}+${y} with its frame ($fl $fr $ft $fb) does not lie on the ${screen} screen"
  fi
  # A window the game placed stands in the middle across, frame and all (a frame known only once
  # the window shows may leave its own width of difference).
  if [ "$w" -lt "$screen_w" ]; then
    gap_l=$((x - fl)) gap_r=$((screen_w - x - w - fr))
    off=$((gap_l - gap_r))
    if [ "${off#-}" -gt $((fl + fr + 2)) ]; then
      fail "$what: window ${w}x${h}+${x}+${y} with its frame ($fl $fr $ft $fb) is not centred on the ${screen} screen ($gap_l px free on the left, $gap_r on the right)"
    fi
  fi
  # Not smaller than the game's picture scaled to fit what the frame leaves of the screen, with
  # the picture's shape (a window; full screen covers the screen).
  if [ -n "${picture_w:-}" ] && [ "$w" -lt "$screen_w" ]; then
    room_w=$((screen_w - fl - fr)) room_h=$((screen_h - ft - fb))
    fit_w=$room_w fit_h=$((room_w * picture_h / picture_w))
    if [ "$fit_h" -gt "$room_h" ]; then fit_h=$room_h fit_w=$((room_h * picture_w / picture_h)); fi
    if [ "$fit_w" -gt "$picture_w" ]; then fit_w=$picture_w fit_h=$picture_h; fi
    if [ "$w" -lt $((fit_w - 2)) ] || [ "$h" -lt $((fit_h - 2)) ] ||
      [ $((w * picture_h - h * picture_w)) -gt $((picture_w * 2)) ] ||
      [ $((h * picture_w - w * picture_h)) -gt $((picture_h * 2)) ]; then
      fail "$what: window ${w}x${h} is not the ${picture_w}x${picture_h} picture scaled to fit ${room_w}x${room_h}"
    fi
  fi
  step=1
  while [ "$step" -le "$probes" ]; do
    xdotool mousemove $((x + w / 2 + step * 7)) $((y + h / 2 + step * 5))
    sleep "$pause"
    seen="$(python3 "$pointer")" || fail "$what: cannot read the pointer"
    case "$seen" in
      *" 0") ;;
      *) fail "$what: the system pointer shows over the game ($seen) beside the game's own" ;;
    esac
    step=$((step + 1))
  done
  echo "$name: $what: window ${w}x${h}+${x}+${y} (frame $fl $fr $ft $fb) on ${screen}, one pointer"
}

# Through the opening to a named profile: the opening's Skip button clicked at the given screen
# point and the name typed, until the profile's file is in the caller's folder ($folder).
#   name_the_profile <skip x> <skip y>
name_the_profile() {
  for attempt in $(seq 1 30); do
    xdotool mousemove "$1" "$2" click 1
    sleep 0.5
    xdotool type --delay 50 Tester
    xdotool key Return
    sleep 1
    if ls "$folder"/*.profile >/dev/null 2>&1; then
      return 0
    fi
  done
  fail "no name dialog took the name"
}

# With DESKTOP_WM set, starts openbox (its pid in $wm, for the caller's exit trap) and waits until
# it manages the screen.
start_window_manager() {
  [ -n "${DESKTOP_WM:-}" ] || return 0
  openbox >/dev/null 2>&1 &
  wm=$!
  wm_wait=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    wm_wait=$((wm_wait + 1))
    [ "$wm_wait" -le 100 ] || fail "the window manager did not come up"
    sleep 0.1
  done
}
