#!/usr/bin/env bash
# Installs what is missing and runs every test, in two builds:
# - build/test, with AddressSanitizer and UndefinedBehaviorSanitizer: every test but the long ones;
# - build/opt, optimised, with line tables and the standard library's assertions: the long tests
#   (label "long": the playthrough, the sample data's regeneration, the wing walks, the game under
#   Xvfb), then the benchmarks once (scripts/run-benchmarks.sh), the whole game's frames per second
#   of CPU replaying two recorded starts (scripts/game-throughput.sh), the game's CPU share, loading time
#   and memory idling in its menu (scripts/idle-cpu.sh), and its memory over the recorded
#   walkthrough (measured by the playthrough test's own replay).
# Prints how long each phase took at the end, also when one fails.
set -euo pipefail
cd "$(dirname "$0")"

JOBS=$(nproc)
PHASES=()
START=$SECONDS
report() {
    local status=$?
    echo
    echo "phase times (${JOBS} cores):"
    local line
    for line in "${PHASES[@]}"; do
        echo "  $line"
    done
    printf '  %-24s %3d:%02d%s\n' "total" $(((SECONDS - START) / 60)) $(((SECONDS - START) % 60)) \
        "$([ "$status" -eq 0 ] || echo "  (failed)")"
}
trap report EXIT
phase() {
    local name=$1 began=$SECONDS
    shift
    "$@"
    PHASES+=("$(printf '%-24s %3d:%02d' "$name" $(((SECONDS - began) / 60)) $(((SECONDS - began) % 60)))")
}

sanitizer_build() {
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=ON -DORVO_BENCH=OFF -DORVO_TEST_BATCH=0
    cmake --build build/test
}
optimised_build() {
    cmake -S . -B build/opt -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_ASSERTIONS=ON -DORVO_TEST_BATCH=0
    cmake --build build/opt --target orvo_long_tests benchmarks
}
# Twice as many tests as cores: many of them wait on a child process, a display or a clock.
run_tests() {
    (cd "$1" && ctest --output-on-failure -j "$((JOBS * 2))" --timeout 900 "${@:2}")
}

phase "install" scripts/install-deps.sh
phase "sanitizer build" sanitizer_build
phase "unit tests" run_tests build/test -LE long
phase "optimised build" optimised_build
rm -f build/opt/test-output/playthrough-memory.txt
phase "long tests" run_tests build/opt -L long
phase "benchmarks" scripts/run-benchmarks.sh build/opt
# Frames the whole release game draws per second of CPU, replaying the walkthrough's first two
# starts headless as fast as it can, and their peak memory.
phase "game throughput" scripts/game-throughput.sh build/opt 2
# What the release game costs idling in its main menu under Xvfb: on a first start (the name
# dialog), then with the profile of the name typed in.
phase "idle figure" env IDLE_PLAYER=Ann scripts/idle-cpu.sh build/opt 20 45
# Resident memory over the recorded walkthrough on the release game, as the playthrough's replay
# measured it (scripts/walk-memory.sh measures it alone).
echo "walk memory (the playthrough's replay):"
cat build/opt/test-output/playthrough-memory.txt
