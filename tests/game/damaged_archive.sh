#!/bin/sh
# Starts the game in its own folder beside a damaged "main.pak" and checks that the damage is
# reported, and reported once as it is added: start-up adds the archive more than once, but the
# same file is opened and read once.
#   damaged_archive.sh <velmora> <pak tool> <sample data folder> <seconds>
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/velmora" || exit 1
"$2" pack "$3" "$work/main.pak" >/dev/null || exit 1
# Cut short: the last file runs past its end.
truncate -s -2 "$work/main.pak" || exit 1
cd "$work" || exit 1
./velmora >log 2>&1 &
pid=$!
sleep "$4"
kill -TERM "$pid" 2>/dev/null
wait "$pid"
# Counted up to the first message box: the error about the lost file repeats the damage.
count=$(awk '/^\[message box\]/ { exit } /^Archive main.pak is damaged/ { n++ } END { print n + 0 }' log)
if [ "$count" -ne 1 ]; then
  cat log
  echo "the damage was reported $count times, not once"
  exit 1
fi
echo "damaged_archive: ok"
