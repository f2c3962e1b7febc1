#!/usr/bin/env bash
# Measures what the game costs while it idles in the main menu: starts the release build under
# Xvfb with a fresh user folder, waits for the menu, then reads the process's CPU time from
# /proc over a window and counts presents (small preloaded counters: the frames the game presents
# and the frames that reach the window). Also prints the start's resource loading time from the
# game's log and the resident memory after each window.
# Usage: scripts/idle-cpu.sh [build dir, default build/release] [seconds, default 10]
#                            [wait, default 35: the title splashes take about 30 s]
#   IDLE_PLAYER=name on a fresh user folder: measures the first start's name dialog, types the
#   name in (xdotool), and measures the menu again with that player's profile (IDLE_SHOT_AFTER=png
#   takes a screenshot of that menu).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/idle-common.sh
BUILD=${1:-build/release}
SECONDS_MEASURED=${2:-10}
WAIT=${3:-35}
SIZE=${IDLE_SCREEN:-1280x1024x24}

if [ -n "${IDLE_PLAYER:-}" ] && [ -n "${IDLE_DATA_FROM:-}" ]; then
    # A returning player's menu has no name dialog: the keys would go to the menu itself.
    echo "IDLE_PLAYER needs a fresh user folder: leave IDLE_DATA_FROM unset" >&2
    exit 2
fi
if [ ! -x "$BUILD/velmora" ]; then
    echo "no game in $BUILD (build it: cmake --build $BUILD --target velmora pak)" >&2
    exit 1
fi
"$BUILD/tools/pak" pack data "$BUILD/main.pak" >/dev/null

WORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${IDLE_KEEPLOG:-}" ] && cp "$WORK/game.log" "$IDLE_KEEPLOG"
    rm -rf "$WORK"
}
trap cleanup EXIT

# The counters keep the number of frames in a file the script reads at both ends of the window:
# the frames the game presented (each asks for the window's present state once) and the frames
# that reached the window (SDL_RenderPresent; an unchanged frame is not sent again).
cat > "$WORK/count.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static long counts[2];
static int fd = -1;
static void Count(int which)
{
    ++counts[which];
    if (fd < 0) {
        const char* path = getenv("IDLE_PRESENT_COUNT");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -2;
    }
    if (fd >= 0) {
        char text[64];
        int n = snprintf(text, sizeof text, "%020ld %020ld\n", counts[0], counts[1]);
        pwrite(fd, text, (size_t)n, 0);
    }
}
void SDL_RenderPresent(void* renderer)
{
    static void (*real)(void*);
    if (!real)
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    Count(1);
}
void* SDL_GetWindowData(void* window, const char* name)
{
    static void* (*real)(void*, const char*);
    if (!real)
        real = (void* (*)(void*, const char*))dlsym(RTLD_NEXT, "SDL_GetWindowData");
    if (name && strcmp(name, "orvo.ddraw.present") == 0)
        Count(0);
    return real(window, name);
}
C
cc -O2 -shared -fPIC -o "$WORK/count.so" "$WORK/count.c" -ldl

start_xvfb "$WORK" "$SIZE" || exit 1
make_user_folders "$WORK"
(
    cd "$BUILD"
    DISPLAY=":$DISPLAY_NUMBER" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" IDLE_PRESENT_COUNT="$WORK/presents" \
        LD_PRELOAD="$WORK/count.so" exec ./velmora >"$WORK/game.log" 2>&1
) &
GAME_PID=$!
sleep "$WAIT"
if ! kill -0 "$GAME_PID" 2>/dev/null; then
    echo "the game stopped before the measurement:" >&2
    cat "$WORK/game.log" >&2; echo "exit: $(wait $GAME_PID; echo $?)" >&2
    exit 1
fi
# The start's loading figure, as the game logs it (milliseconds).
loading=$(grep -m1 -o 'Resource Loading Time: [0-9]*' "$WORK/game.log" | grep -o '[0-9]*$' || true)
[ -n "$loading" ] && awk -v l="$loading" 'BEGIN { printf "resource loading time: %.2f s\n", l / 1000 }'
if [ -n "${IDLE_SHOT:-}" ]; then
    DISPLAY=":$DISPLAY_NUMBER" import -window root "$IDLE_SHOT"
fi

ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
# counter 1: frames the game presented, 2: frames sent to the window
presents() { [ -f "$WORK/presents" ] && awk -v f="$1" '{ print $f + 0 }' "$WORK/presents" || echo 0; }
HZ=$(getconf CLK_TCK)
# Prints the figures of one window of SECONDS_MEASURED seconds, each line after the prefix given.
measure() {
    local prefix=$1 T0 P0 W0 S0 T1 P1 W1 S1
    T0=$(ticks); P0=$(presents 1); W0=$(presents 2); S0=$(date +%s.%N)
    if [ -n "${IDLE_PERF:-}" ]; then
        perf record ${IDLE_PERF_OPTS:--g} -o "$IDLE_PERF" -p "$GAME_PID" -- sleep "$SECONDS_MEASURED" >/dev/null 2>&1
    else
        sleep "$SECONDS_MEASURED"
    fi
    T1=$(ticks); P1=$(presents 1); W1=$(presents 2); S1=$(date +%s.%N)
    awk -v t="$((T1 - T0))" -v hz="$HZ" -v p="$((P1 - P0))" -v w="$((W1 - W0))" -v s0="$S0" -v s1="$S1" \
        -v pre="$prefix" 'BEGIN {
        wall = s1 - s0
        printf "%sidle cpu: %.0f%% of one core\n", pre, 100 * t / hz / wall
        printf "%spresents per second: %.1f\n", pre, p / wall
        printf "%sframes sent to the window per second: %.1f\n", pre, w / wall
        if (p > 0)
            printf "%scpu per present: %.1f ms\n", pre, 1000 * t / hz / p
    }'
    awk -v pre="$prefix" '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 }
        END { printf "%sresident memory: %.0f MB (peak so far %.0f MB)\n", pre, r / 1024, h / 1024 }' \
        "/proc/$GAME_PID/status"
}

if [ -z "${IDLE_PLAYER:-}" ]; then
    measure ""
    exit 0
fi
# A first start shows the name dialog over the menu; the name typed in makes the player's profile,
# and the menu behind it is then the one a returning player meets.
measure "first start, name dialog: "
DISPLAY=":$DISPLAY_NUMBER" xdotool type --delay 50 "$IDLE_PLAYER"
DISPLAY=":$DISPLAY_NUMBER" xdotool key Return
sleep 3
if [ -n "${IDLE_SHOT_AFTER:-}" ]; then
    DISPLAY=":$DISPLAY_NUMBER" import -window root "$IDLE_SHOT_AFTER"
fi
measure "menu with a profile: "
