#!/usr/bin/env bash
# Replays the recorded walkthrough (tests/playthrough/recorded/demo<n>.dmo) on the release game,
# headless, one start after the other from one fresh user folder as the playthrough test does, and
# prints the resident memory each start held when its demo ended and its peak; then the end of the
# walk against the end of the first start (a long session should not grow). Headless replays run on
# the virtual clock, so their loading times say nothing: scripts/idle-cpu.sh prints the real one.
# The figures are printed, not judged: only a start that fails fails the run.
# Usage: scripts/walk-memory.sh [build dir, default build/release] [starts, default all]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/replay-common.sh
BUILD=${1:-build/release}
DEMOS=$PWD/tests/playthrough/recorded
COUNT=${2:-$(ls "$DEMOS"/demo*.dmo | wc -l)}
prepare_replay_build "$BUILD"

WORK=$(mktemp -d)
GAME_PID=""
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/data" "$WORK/run" "$WORK/frames"
chmod 700 "$WORK/run"

first=""
last=""
for n in $(seq "$COUNT"); do
    (
        cd "$BUILD"
        XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" ORVO_HEADLESS=1 SDL_AUDIODRIVER=dummy \
            ORVO_DEMO_FRAMES="$WORK/frames" exec ./velmora -play -demofile="$DEMOS/demo$n.dmo" >"$WORK/run$n.log" 2>&1
    ) &
    GAME_PID=$!
    rss=0 hwm=0
    # The figures of the last look before the game ends: the peak only grows, and the demo's end
    # is a moment of play.
    while kill -0 "$GAME_PID" 2>/dev/null; do
        if figures=$(awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 } END { if (r) print r, h }' \
                     "/proc/$GAME_PID/status" 2>/dev/null) && [ -n "$figures" ]; then
            read -r rss hwm <<<"$figures"
        fi
        sleep 0.2
    done
    if ! wait "$GAME_PID"; then
        echo "start $n of the walk failed:" >&2
        tail -n 30 "$WORK/run$n.log" >&2
        exit 1
    fi
    GAME_PID=""
    awk -v n="$n" -v r="$rss" -v h="$hwm" 'BEGIN {
        printf "walk start %d: resident at its end %.0f MB, peak %.0f MB\n", n, r / 1024, h / 1024 }'
    [ -n "$first" ] || first=$rss
    last=$rss
done
awk -v f="$first" -v l="$last" 'BEGIN {
    if (f > 0) printf "walk: resident at the end of the walk %.0f%% of the first start'"'"'s\n", 100 * l / f }'
