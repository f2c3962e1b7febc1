# Sourced by the scripts that replay the recorded walkthrough on a release build.

# Checks the build holds the game, packs the sample data beside it and puts the cutscene videos
# and wallpapers there as plain files: without them the demos would skip the cutscenes and play
# on beside the recording.
prepare_replay_build() {
    local build=$1 loose
    if [ ! -x "$build/velmora" ] || [ ! -x "$build/tools/pak" ]; then
        echo "no game in $build (build it: cmake --build $build --target velmora pak)" >&2
        exit 1
    fi
    "$build/tools/pak" pack data "$build/main.pak" >/dev/null
    for loose in Video Wallpapers; do
        [ -d "$build/$loose" ] || cp -r "data/$loose" "$build/$loose"
    done
}
