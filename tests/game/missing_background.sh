#!/bin/sh
# The walk driver (tests/game/missing-background.txt) beside the sample data packed without the
# shore's background picture: the player is told, taken back to the menu, and the profile is
# saved on the way.
#   missing_background.sh <playdriver> <pak tool> <sample data folder> <walk file> <work folder>
set -u
driver="$1"
pak="$2"
data="$3"
walk="$4"
work="$5"
rm -rf "$work"
mkdir -p "$work/home" "$work/run" "$work/game" || exit 1
chmod 700 "$work/run"
export XDG_DATA_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" ORVO_HEADLESS=1
cp "$driver" "$work/game/playdriver" || exit 1
cp -r "$data" "$work/data" || exit 1
cp -r "$data/Video" "$work/game/Video" || exit 1
rm -f "$work/data/Data/Shore/Shore_bg".*
"$pak" pack "$work/data" "$work/game/main.pak" >/dev/null || exit 1
# Started in its own folder: an archive in the caller's folder would be read first.
(cd "$work/game" && exec ./playdriver "$walk" "$work/out" --run 1) >"$work/run.log" 2>&1 || {
  cat "$work/run.log"
  echo "missing_background: the walk failed"
  exit 1
}
grep -q "Picture needed for a screen not loaded: Data/Shore/Shore_bg" "$work/run.log" || {
  echo "missing_background: the log does not name the picture"
  exit 1
}
[ -f "$work/home/Quorvane/Velmora - Stillreach 1.0/0.profile" ] || {
  echo "missing_background: no profile saved"
  exit 1
}
echo "missing_background: ok"
