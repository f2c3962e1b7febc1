#!/usr/bin/env bash
# Builds the benchmark programs in a release build and runs each once, printing its
# "ratio <name>: <ours/peer>" lines (our time against the peer's on the same input; below 1 is
# faster). The figures are printed, not judged: a program that fails fails the run.
# Usage: scripts/run-benchmarks.sh [build dir, default build/release]
#   ORVO_BENCH_ROUNDS sets the rounds each side's median is taken from (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target benchmarks
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
echo "benchmarks on $(nproc) cores of $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for program in "$BUILD"/bench/bench_*; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    # The 3D device and DirectDraw run without a display here.
    if ! ORVO_HEADLESS=1 "$program" >"$OUT" 2>&1; then
        echo "$name failed:" >&2
        tail -n 30 "$OUT" >&2
        exit 1
    fi
    # The programs' tables are coloured; the ratio lines follow a colour code.
    sed 's/\x1b\[[0-9;]*m//g' "$OUT" | grep '^ratio ' | sed "s/^/$name: /" || true
done
