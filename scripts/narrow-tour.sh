#!/usr/bin/env bash
# A tour of the sample game in the narrow (4:3) view: the walk driver plays the walkthrough live
# with the view set to 4:3 and keeps the first frame at rest of every location and close-up it
# comes to, as <output folder>/tour/<location>.png, to be looked at.
#
#   scripts/narrow-tour.sh <build folder> <output folder> [walk file] [--wide]
#
# The build folder holds tools/playdriver and tools/pak (the optimised build); data/ is packed
# beside the driver first. --wide takes the same tour in the wide view, for comparison.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
out="$(mkdir -p "$2" && cd "$2" && pwd)"
walk="${3:-$here/tests/playthrough/walkthrough.txt}"
wide=0
[ "${4:-}" = "--wide" ] && wide=1
"$build/tools/pak" pack "$here/data" "$build/tools/main.pak" > /dev/null
rm -rf "$build/tools/Video" && cp -r "$here/data/Video" "$build/tools/Video"
home="$out/home"
rm -rf "$home" "$out/tour"
mkdir -p "$home/data/Quorvane/Velmora - Stillreach 1.0" "$home/run"
chmod 700 "$home/run"
# settings.dat as the game writes it: a checksum, the count, then length-prefixed keys and values.
python3 - "$home/data/Quorvane/Velmora - Stillreach 1.0/settings.dat" "$wide" <<'PY'
import struct, sys
values = {"Sound": "0", "Environment": "0", "WideScreen": sys.argv[2]}
body = struct.pack("<I", len(values))
for k, v in sorted(values.items()):
    body += bytes([len(k), len(v)]) + k.encode() + v.encode()
padded = body + b"\0" * (-len(body) % 4)
total = 0
for (word,) in struct.iter_unpack("<I", padded):
    total ^= word
open(sys.argv[1], "wb").write(struct.pack("<I", total) + body)
PY
XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" ORVO_HEADLESS=1 SDL_AUDIODRIVER=dummy \
  "$build/tools/playdriver" "$walk" "$out" --tour > "$out/walk.log" 2>&1 || {
  tail -20 "$out/walk.log" >&2
  exit 1
}
ls "$out/tour"
