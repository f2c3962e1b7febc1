#!/bin/sh
# The real game (played by the walk driver, tests/game/unwritable-saves.txt) where its settings
# file and a profile's file cannot be written, folders standing in their way: the player is told
# in the main menu, the log names each file and the reason, and once the way is clear again the
# next start saves both.
#   unwritable_saves.sh <playdriver> <walk file> <work folder>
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
  echo "unwritable_saves: $1"
  exit 1
}
start() {
  "$driver" "$walk" "$work/out" --run "$1" >"$work/run$1.log" 2>&1 || {
    cat "$work/run$1.log"
    fail "start $1 of the walk failed"
  }
}
mkdir -p "$folder/settings.dat" "$folder/0.profile.tmp" || exit 1
start 1
grep -q "Settings not saved: cannot replace .*settings.dat: Is a directory" "$work/run1.log" ||
  fail "the log does not say why the settings were not saved"
grep -q "Profile not saved: cannot create .*0.profile.tmp: Is a directory" "$work/run1.log" ||
  fail "the log does not say why the profile was not saved"
[ "$(grep -c "Settings not saved" "$work/run1.log")" -eq 1 ] || fail "the settings failure was logged more than once"
rmdir "$folder/settings.dat" "$folder/0.profile.tmp" || exit 1
start 2
grep -q "not saved" "$work/run2.log" && fail "the second start reported a failed save"
[ -f "$folder/settings.dat" ] || fail "no settings.dat after the second start"
grep -aq "WideScreen" "$folder/settings.dat" || fail "settings.dat lacks the game's settings"
[ -f "$folder/0.profile" ] || fail "no 0.profile after the second start"
echo "unwritable_saves: ok"
