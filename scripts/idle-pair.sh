#!/usr/bin/env bash
# Compares what two builds of the game cost while idling in the main menu, run side by side: each
# on its own Xvfb, from a copy of the same user folder, measured over the same window. A single
# run of idle-cpu.sh can move by half its value from one minute to the next on a shared machine;
# two builds measured at the same moment see the same machine.
# Usage: scripts/idle-pair.sh GAME_A GAME_B [seconds, default 30] [rounds, default 3]
#   GAME_A, GAME_B: game programs (copy each build's velmora aside first). Both run in
#   build/release (IDLE_BUILD sets another), which must hold main.pak.
#   IDLE_DATA_FROM=<user folder> starts both from a copy of it (a returning player's menu).
# Each round swaps the sides, so the first one started is not always the same build.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/idle-common.sh
if [ $# -lt 2 ]; then
    echo "usage: $0 GAME_A GAME_B [seconds] [rounds]" >&2
    exit 2
fi
A=$(realpath "$1")
B=$(realpath "$2")
SECONDS_MEASURED=${3:-30}
ROUNDS=${4:-3}
WAIT=${IDLE_WAIT:-35}
BUILD=${IDLE_BUILD:-build/release}
for game in "$A" "$B"; do
    [ -x "$game" ] || { echo "not a program: $game" >&2; exit 1; }
done
[ -f "$BUILD/main.pak" ] || { echo "no main.pak in $BUILD (run scripts/idle-cpu.sh once)" >&2; exit 1; }

# start runs in a command substitution's subshell: what it starts is written into its folder.
WORKS=()
cleanup() {
    for w in "${WORKS[@]}"; do
        for f in pid xvfb; do
            [ -f "$w/$f" ] && kill "$(cat "$w/$f")" 2>/dev/null || true
        done
    done
    sleep 1
    for w in "${WORKS[@]}"; do rm -rf "$w"; done
    WORKS=()
}
trap cleanup EXIT

# Starts a game from the given folder, on a server of its own.
start() {
    local game=$1 work=$2
    make_user_folders "$work"
    start_xvfb "$work" 1280x1024x24 || exit 1
    echo "$XVFB_PID" >"$work/xvfb"
    (
        cd "$BUILD"
        DISPLAY=":$DISPLAY_NUMBER" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
            exec "$game" >"$work/game.log" 2>&1
    ) &
    echo $! >"$work/pid"
}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
HZ=$(getconf CLK_TCK)
for round in $(seq "$ROUNDS"); do
    if [ $((round % 2)) -eq 1 ]; then first=$A second=$B; else first=$B second=$A; fi
    w1=$(mktemp -d)
    w2=$(mktemp -d)
    WORKS+=("$w1" "$w2")
    start "$first" "$w1"
    start "$second" "$w2"
    sleep "$WAIT"
    p1=$(cat "$w1/pid")
    p2=$(cat "$w2/pid")
    if ! kill -0 "$p1" 2>/dev/null || ! kill -0 "$p2" 2>/dev/null; then
        echo "a game stopped before the measurement" >&2
        exit 1
    fi
    a0=$(ticks "$p1"); b0=$(ticks "$p2")
    sleep "$SECONDS_MEASURED"
    a1=$(ticks "$p1"); b1=$(ticks "$p2")
    pa=$((100 * (a1 - a0) / HZ / SECONDS_MEASURED))
    pb=$((100 * (b1 - b0) / HZ / SECONDS_MEASURED))
    if [ "$first" = "$A" ]; then
        echo "round $round: A $pa%  B $pb% of one core"
    else
        echo "round $round: A $pb%  B $pa% of one core"
    fi
    cleanup
done
