#!/bin/sh
# A player's profiles damaged between starts of the real game (played by the walk driver,
# tests/game/damaged-profiles.txt): another profile's file, then the file of the profile used
# last. Each start says so in the main menu; every damaged file stays beside the profiles, as it
# was, and the good ones stay as they were.
#   damaged_profiles.sh <playdriver> <walk file> <work folder>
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
  echo "damaged_profiles: $1"
  exit 1
}
start() {
  "$driver" "$walk" "$work/out" --run "$1" >"$work/run$1.log" 2>&1 || {
    cat "$work/run$1.log"
    fail "start $1 of the walk failed"
  }
}
start 1
[ -f "$folder/0.profile" ] || fail "no profile 0.profile after the first start"
cp "$folder/0.profile" "$work/tester.profile"
printf 'not a profile at all' >"$folder/1.profile"
cp "$folder/1.profile" "$work/damaged1"
start 2
cmp -s "$folder/1.profile.damaged" "$work/damaged1" || fail "1.profile was not kept aside as it was"
[ ! -e "$folder/1.profile" ] || fail "the damaged 1.profile is still listed"
cmp -s "$folder/0.profile" "$work/tester.profile" || fail "Tester's good profile changed"
# Tester's own file cut short.
head -c 20 "$work/tester.profile" >"$folder/0.profile"
cp "$folder/0.profile" "$work/damaged0"
start 3
cmp -s "$folder/0.profile.damaged" "$work/damaged0" || fail "Tester's damaged profile was not kept aside as it was"
cmp -s "$folder/1.profile.damaged" "$work/damaged1" || fail "the first damaged file changed"
grep -l "Second" "$folder"/*.profile >/dev/null 2>&1 || fail "no profile for Second"
grep -aq "Second" "$folder/LastProfile" || fail "LastProfile does not name Second"
echo "damaged_profiles: ok"
