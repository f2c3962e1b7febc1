#!/bin/sh
# Pictures of every puzzle of the sample game, to look at: plays the walkthrough live with the walk
# driver and keeps each puzzle's picture before and after it is solved (or, with "skip", skipped
# where the puzzle offers it), in the wide view or the narrow 4:3 view.
#
#   scripts/puzzle-shots.sh <build folder> <output folder> [wide|narrow] [solve|skip]
#
# The build folder needs the walk driver (tools/playdriver) with main.pak and Video/ beside it
# (ctest's velmora_driver_pak and velmora_driver_videos put them there).
set -eu
build=$(cd "$1" && pwd)
out=$2
view=${3:-wide}
mode=${4:-solve}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
home="$out/home"
rm -rf "$home" "$out/shots"
mkdir -p "$home/data/Quorvane/Velmora - Stillreach 1.0" "$home/run"
chmod 700 "$home/run"
# The game's settings file: quiet, and 4:3 when asked (a checksum of the entries as 32-bit words).
python3 - "$home/data/Quorvane/Velmora - Stillreach 1.0/settings.dat" "$view" <<'PY'
import struct, sys
# In a window, which shows the whole 1280 x 800 (or 1024 x 768) picture.
values = {"Sound": "0", "Environment": "0", "ScreenMode": "0"}
if sys.argv[2] == "narrow":
    values["WideScreen"] = "0"
body = struct.pack("<I", len(values))
for k, v in sorted(values.items()):
    body += bytes([len(k), len(v)]) + k.encode() + v.encode()
padded = body + b"\0" * (-len(body) % 4)
total = 0
for i in range(0, len(padded), 4):
    total ^= struct.unpack_from("<I", padded, i)[0]
open(sys.argv[1], "wb").write(struct.pack("<I", total) + body)
PY
skip=
[ "$mode" = skip ] && skip=1
cd "$build"
env XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" ORVO_HEADLESS=1 SDL_AUDIODRIVER=dummy PLAYDRIVER_SHOTS=1 \
    ${skip:+PLAYDRIVER_SKIP_ALL=1} "$build/tools/playdriver" "$here/tests/playthrough/walkthrough.txt" "$out"
echo "pictures in $out/shots"
