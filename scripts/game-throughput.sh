#!/usr/bin/env bash
# What the whole game costs per frame: replays the first recorded starts of the walkthrough
# (tests/playthrough/recorded/demo<n>.dmo) on the release game, headless, one after the other from
# one fresh user folder. Headless, the game runs on its virtual clock and never waits, so each
# start runs as fast as the CPU allows; prints the frames it drew (the game's own "Draw Count")
# per second of CPU time (user and system) and the start's peak resident memory, then the total.
# The figures are printed, not judged: only a start that fails fails the run.
# Usage: scripts/game-throughput.sh [build dir, default build/release] [starts, default 2]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/replay-common.sh
BUILD=${1:-build/release}
COUNT=${2:-2}
DEMOS=$PWD/tests/playthrough/recorded
prepare_replay_build "$BUILD"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/data" "$WORK/run"
chmod 700 "$WORK/run"

total_frames=0
total_cpu=0
peak=0
for n in $(seq "$COUNT"); do
    # The CPU time and peak of the finished child, from the kernel's own accounting.
    if ! usage=$(cd "$BUILD" && XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" ORVO_HEADLESS=1 \
        SDL_AUDIODRIVER=dummy python3 -c '
import resource, subprocess, sys
with open(sys.argv[1], "wb") as log:
    status = subprocess.call(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(r.ru_utime + r.ru_stime, r.ru_maxrss)
sys.exit(status)' "$WORK/run$n.log" ./velmora -play -demofile="$DEMOS/demo$n.dmo"); then
        echo "start $n of the walk failed:" >&2
        tail -n 30 "$WORK/run$n.log" >&2
        exit 1
    fi
    read -r cpu kb <<<"$usage"
    frames=$(awk -F= '/^Draw Count/ { gsub(/[ \r]/, "", $2); print $2 }' "$WORK/run$n.log" | tail -n 1)
    if [ -z "$frames" ]; then
        echo "start $n of the walk printed no frame count (see its log):" >&2
        tail -n 30 "$WORK/run$n.log" >&2
        exit 1
    fi
    awk -v n="$n" -v f="$frames" -v c="$cpu" -v k="$kb" 'BEGIN {
        printf "game throughput, start %d: %d frames in %.1f s of CPU: %.0f frames per CPU-second, peak %.0f MB\n",
            n, f, c, (c > 0 ? f / c : 0), k / 1024 }'
    total_frames=$((total_frames + frames))
    total_cpu=$(awk -v a="$total_cpu" -v b="$cpu" 'BEGIN { print a + b }')
    [ "$kb" -gt "$peak" ] && peak=$kb
done
awk -v f="$total_frames" -v c="$total_cpu" -v k="$peak" 'BEGIN {
    printf "game throughput: %.0f frames per CPU-second over %d frames, peak %.0f MB\n", (c > 0 ? f / c : 0), f, k / 1024 }'
