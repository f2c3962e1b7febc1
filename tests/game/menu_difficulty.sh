#!/bin/sh
# The difficulty chosen from the main menu's options, with no game running, holds: the profile
# says so once the player left the menu, and again after the saved game was played on (walked
# by the walk driver, tests/game/menu-difficulty.txt). The saved game stays in the profile.
#   menu_difficulty.sh <playdriver> <walk file> <work folder>
set -u
driver="$1"
walk="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work/home" "$work/run" || exit 1
chmod 700 "$work/run"
export XDG_DATA_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" ORVO_HEADLESS=1
folder="$work/home/Quorvane/Velmora - Stillreach 1.0"
fail() {
  echo "menu_difficulty: $1"
  exit 1
}
start() {
  "$driver" "$walk" "$work/out" --run "$1" >"$work/run$1.log" 2>&1 || {
    cat "$work/run$1.log"
    fail "start $1 of the walk failed"
  }
}
# A key's value in a profile file (checksum, count, then per entry a key length byte, a value
# length byte, the key and the value); empty when the key is not there.
value() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<I", data, 4)[0]
at = 8
for _ in range(count):
    klen, vlen = data[at], data[at + 1]
    key = data[at + 2:at + 2 + klen].decode("latin-1")
    val = data[at + 2 + klen:at + 2 + klen + vlen].decode("latin-1")
    at += 2 + klen + vlen
    if key == sys.argv[2]:
        print(val)
PY
}
start 1
profile="$(grep -l Tester "$folder"/*.profile 2>/dev/null | head -n 1)"
[ -n "$profile" ] || fail "no profile for Tester after the first start"
d="$(value "$profile" mDifficulty)"
[ "$d" = 2 ] || fail "Expert was chosen in the main menu, but the profile left holds difficulty '${d:-0}'"
# The location the saved game stands in.
[ -n "$(value "$profile" "mScreenSelect->mID")" ] || fail "the saved game is gone from the profile"
start 2
d="$(value "$profile" mDifficulty)"
[ "$d" = 2 ] || fail "Expert was chosen in the main menu, but after playing on the profile holds difficulty '${d:-0}'"
echo "menu_difficulty: ok"
