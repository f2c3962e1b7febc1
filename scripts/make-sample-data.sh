#!/usr/bin/env bash
# Rebuilds the sample game's data from the project's data tools.
#
#   scripts/make-sample-data.sh <tools folder> <data folder>
#
# <tools folder> holds the built tools (build/<type>/tools). Each data tool that is built writes
# its files into <data folder>; a tool that ends with a line "<tool>: scenes to pack: A B ..."
# gets those scenes packed by qelpack from the descriptions it wrote. Run it on data/ after a
# change to a tool and commit the result: the tests compare data/ with a fresh run byte for byte.
set -euo pipefail
tools="$1"
out="$2"
mkdir -p "$out"
ran=0
# makesample first: the room tools add their texts and scripts to the files it writes.
for tool in makesample makeextras makeaudio makevideo makeworkshop makestudy makegarden makecave makebeacon makefonts; do
  [ -x "$tools/$tool" ] || continue
  log="$("$tools/$tool" "$out")"
  ran=1
  scenes="$(printf '%s\n' "$log" | sed -n "s/^$tool: scenes to pack://p")"
  for scene in $scenes; do
    "$tools/qelpack" "$out/Data/$scene/$scene.txt" "$out" "$scene" > /dev/null
  done
done
if [ "$ran" -eq 0 ]; then
  echo "make-sample-data: no data tool in $tools" >&2
  exit 1
fi
