#!/usr/bin/env bash
# Records the walkthrough again into the demo files the playthrough test replays, and renews
# the test's golden checkpoint frames. A deliberate step, run after the sample game's art or
# story changed (the old demos then click beside the new objects):
#   scripts/record-walkthrough.sh [build folder] [walk file]
# Defaults: build/opt (the build ./test.sh plays it on) and tests/playthrough/walkthrough.txt (smoke.txt while that is missing).
# Look at every tests/golden/playthrough_*.png it writes before committing them with the demos.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/opt}"
build="${build%/}"
walk="${2:-tests/playthrough/walkthrough.txt}"
if [ ! -f "$walk" ] && [ $# -lt 2 ]; then
  walk=tests/playthrough/smoke.txt
fi
out=tests/playthrough/recorded
name="$(basename "$walk")"
case "$walk" in /*) ;; *) walk="$PWD/$walk" ;; esac

cmake --build "$build" --target playdriver velmora pak playthrough_check
# The recorder reads the game's data from its own folder, as the game does.
"$build/tools/pak" pack data "$build/tools/main.pak"
"$build/tools/pak" pack data "$build/main.pak"
# The cutscene videos and wallpapers lie beside the program as plain files (as play.sh and the
# tests put them), beside the recorder too, or the recording would skip the cutscenes.
for loose in Video Wallpapers; do
  for dir in "$build" "$build/tools"; do
    rm -rf "${dir:?}/$loose"
    cp -r "data/$loose" "$dir/$loose"
  done
done

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
rm -rf "$out.new"
# Started from the build folder, as the playthrough test starts the game: the data is the
# packed "main.pak" there. In a window, as the replay shows a demo.
root="$PWD"
(cd "$build" && ORVO_HEADLESS=1 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
  ASAN_OPTIONS=detect_leaks=0 tools/playdriver "$walk" "$root/$out.new" --windowed)
# The expected end state is the story's to keep; it survives a new recording.
if [ -f "$out/expected.txt" ]; then
  cp "$out/expected.txt" "$out.new/expected.txt"
fi
echo "Recorded from tests/playthrough/$name by scripts/record-walkthrough.sh." >"$out.new/README"
# The recorder's own view of the checkpoints, to compare with the replay's, stays out of the tree.
rm -rf "$build/recorder-checkpoints"
# So does its log of the pointers at the checkpoints, which only the configuration walk reads.
rm -f "$out.new/pointers.txt"
mv "$out.new/checkpoints" "$build/recorder-checkpoints"
rm -rf "$out"
mv "$out.new" "$out"
# The test is there only once demo files are.
cmake -S . -B "$build" >/dev/null
# The old goldens of this walk go; the replay writes the new ones.
rm -f tests/golden/playthrough_*.png
ORVO_REGENERATE_GOLDEN=1 ctest --test-dir "$build" -R '^velmora_playthrough$' --output-on-failure
echo "Now look at tests/golden/playthrough_*.png, then commit them with $out."
