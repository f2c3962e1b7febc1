#!/usr/bin/env bash
# Builds every fuzz/<reader>.cpp as a libFuzzer program (clang, -DFUZZ=ON, with AddressSanitizer
# and UndefinedBehaviorSanitizer, in its own build folder) and runs each for the given number of
# seconds on its corpus; of the new inputs it finds, those that add coverage join the corpus.
# Prints one line per target as it ends (executions, executions per second, findings) and all
# of them again at the end. Findings (crashes, leaks, timeouts, out-of-memory) are kept under the build folder;
# once mended, copy each into fuzz/corpus/<reader>/ so CI replays it for good.
#
#   fuzz/run.sh SECONDS [reader...]
#   FUZZ_JOBS=2 (targets run side by side)  FUZZ_BUILD=build/fuzz  FUZZ_BUILD_ONLY=1
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ || $1 -lt 1 ]]; then
    echo "usage: $0 SECONDS [reader...]" >&2
    exit 2
fi
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}
jobs=${FUZZ_JOBS:-2}

if [[ $# -gt 0 ]]; then
    readers=("$@")
else
    readers=()
    for src in "$root"/fuzz/*.cpp; do
        readers+=("$(basename "$src" .cpp)")
    done
fi

# The logs lie beside the build folder, whose parent a fresh clone does not have yet.
mkdir -p "$build"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DORVO_SANITIZE=ON -DORVO_BENCH=OFF \
    "${launcher[@]}" >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }
targets=()
for r in "${readers[@]}"; do
    targets+=("fuzz_$r")
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$build.build.log" 2>&1 ||
    { tail -50 "$build.build.log" >&2; exit 1; }
[[ -n ${FUZZ_BUILD_ONLY:-} ]] && exit 0

# Readers whose faults depend on the size of what they read get larger inputs.
max_len_of() {
    case $1 in
        tga | gif | jpeg | png | j2k | wav | au | ogg | mp3 | music | theora | pak_directory | buffer) echo 262144 ;;
        *) echo 16384 ;;
    esac
}

run_one() {
    local reader=$1
    local corpus=$root/fuzz/corpus/$reader
    local work=$build/run/$reader
    local findings=$build/findings/$reader
    rm -rf "$work"
    mkdir -p "$corpus" "$work/new" "$work/tmp" "$work/home" "$findings"
    local before
    before=$(find "$findings" -type f | wc -l)
    # Scratch files go to memory where it can: the readers take files, and saves sync to disk.
    local tmp=$work/tmp
    if [[ -d /dev/shm && -w /dev/shm ]]; then
        tmp=$(mktemp -d /dev/shm/orvo-fuzz-XXXXXX)
    fi
    (
        cd "$work"
        env TMPDIR="$tmp" XDG_DATA_HOME="$work/home" XDG_RUNTIME_DIR="$work/home" ORVO_HEADLESS=1 \
            SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 \
            "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -max_len="$(max_len_of "$reader")" \
            -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$findings/" \
            "$work/new" "$corpus" >"$work/log" 2>&1 || true
        # Of what it found, the inputs that add coverage beyond the corpus join it; nothing
        # already in the corpus is dropped (inputs that once crashed stay for good).
        env TMPDIR="$tmp" XDG_DATA_HOME="$work/home" ORVO_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            "$build/fuzz/fuzz_$reader" -merge=1 -timeout=10 -rss_limit_mb=3072 -max_len="$(max_len_of "$reader")" \
            "$corpus" "$work/new" >"$work/merge.log" 2>&1
    ) || true
    [[ $tmp == /dev/shm/* ]] && rm -rf "$tmp"
    local runs rate after
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
    after=$(find "$findings" -type f | wc -l)
    printf '%-16s executions %10s  exec/s %7s  findings %d  corpus %d\n' "$reader" "${runs:-?}" "${rate:-?}" \
        $((after - before)) "$(find "$corpus" -type f | wc -l)" | tee "$build/summary/$reader"
}
export -f run_one max_len_of
export root build seconds

rm -rf "$build/summary"
mkdir -p "$build/summary"
printf '%s\n' "${readers[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

# Every target's line again, in order, with those that ran below 1,000 executions a second
# marked: the targets run side by side, so their lines above come as each ends.
echo
echo "All targets ($seconds s each):"
slow=0
findings=0
for r in "${readers[@]}"; do
    line=$(cat "$build/summary/$r" 2>/dev/null || echo "$r (no result)")
    rate=$(sed -n 's/.*exec\/s *\([0-9]*\).*/\1/p' <<<"$line")
    found=$(sed -n 's/.*findings \([0-9]*\).*/\1/p' <<<"$line")
    findings=$((findings + ${found:-0}))
    if [[ -z $rate || $rate -lt 1000 ]]; then
        slow=$((slow + 1))
        line="$line  (below 1000 exec/s)"
    fi
    echo "$line"
done
echo "findings $findings, targets below 1000 exec/s $slow"
