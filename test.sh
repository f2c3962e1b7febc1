#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then runs the benchmarks once on a release build (scripts/run-benchmarks.sh) and measures the
# release game's CPU share idling in its menu (scripts/idle-cpu.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=ON
cmake --build "$BUILD"
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# The benchmarks once, on a release build of their own, each printing its ratios against its peer.
scripts/run-benchmarks.sh build/release
# What the release game costs idling in its main menu under Xvfb: on a first start (the name
# dialog), then with the profile of the name typed in.
cmake --build build/release --target velmora pak
IDLE_PLAYER=Ann scripts/idle-cpu.sh build/release 20 45
