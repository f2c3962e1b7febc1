#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts the game on the sample data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
# Only the game and the archive tool: the tests and benchmarks are built by ./test.sh.
cmake --build "$BUILD" --target velmora pak
# The game reads "main.pak" from its own folder and is started from there, so the sample data
# is packed beside the program.
"$BUILD/tools/pak" pack data "$BUILD/main.pak"
# The desktop wallpapers of the extras and the cutscene videos lie beside the program as plain
# files.
for loose in Wallpapers Video; do
  rm -rf "$BUILD/$loose"
  cp -r "data/$loose" "$BUILD/$loose"
done
cd "$BUILD"
exec ./velmora "$@"
