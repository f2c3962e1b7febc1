# What the X server shows of the game, for the desktop checks (sourced, POSIX sh). The caller sets
# name (the prefix of its messages), log (the game's output, shown on failure), pointer (the
# pointer probe, desktop_pointer.py) and pid (the running game) before using these.

screen="$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')"
screen_w="${screen%x*}"
screen_h="${screen#*x}"

fail() {
  echo "$name: $*"
  cat "$log"
  exit 1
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

# Geometry of the game's window: x y width height. The tree is read again when a window went
# away while it was read (the game makes its window anew on a change of mode).
geometry() {
  for try in 1 2 3 4 5 6 7 8 9 10; do
    found="$(xwininfo -root -tree 2>/dev/null | sed -n 's/.*"Velmora - Stillreach".* \([0-9]*\)x\([0-9]*\)+\(-*[0-9]*\)+\(-*[0-9]*\) .*/\3 \4 \1 \2/p' | head -n 1)"
    if [ -n "$found" ]; then
      echo "$found"
      return
    fi
    sleep 0.2
  done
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
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screen_w" ] || [ $((y + h)) -gt "$screen_h" ]; then
    fail "$what: window ${w}x${h}+${x}+${y} does not lie on the ${screen} screen"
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
  echo "$name: $what: window ${w}x${h}+${x}+${y}, one pointer"
}
