#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts the game on the sample data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD"
if [ ! -x "$BUILD/velmora" ]; then
  echo "The game is not built yet: only the framework libraries and their tests exist so far." >&2
  exit 1
fi
exec "$BUILD/velmora" "$@"
