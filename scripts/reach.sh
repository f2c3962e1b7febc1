#!/usr/bin/env bash
# How much of the code the runs of the real game that CI runs execute: builds the game with gcov
# counters in a build folder of its own, replays the recorded walkthrough
# (tests/playthrough/recorded/demo<n>.dmo) with the game program as the playthrough test does,
# plays the configuration walk (tests/playthrough/walk-configs.txt) in each configuration with
# the walk driver as the configuration walk test does, with its desktop starts of the real program
# under Xvfb (the configurations are the walk check's own list, so the 2D display on a 16-bit
# desktop counts too, its desktop start on a 16-bit X screen the check starts for it), and runs
# the other tests that start the game program and end it as a player does (the headless and
# desktop starts, the damaged archive and changed data files, no display, a second start, the web
# links, the developer walk) or by its fault (the crash switch, the crash windows and their report
# upload); it prints for each source folder the share of its functions that ran. Only the game
# program, its FMOD build and the walk driver count: the tests' own programs and tools leave their
# counters elsewhere. gcov writes counters as a program ends normally; in the crash runs a
# preloaded shim (scripts/reach-dump.c) writes them first.
# The functions of src/ that never ran are listed, by folder and file, in
# <build>/reach-unreached.txt.
#   scripts/reach.sh [build folder]        (default build/reach; REACH_JOBS sets the build's jobs)
# A figure, not a test: it fails only when the build or a replay fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${1:-build/reach}"
build="${build%/}"
jobs="${REACH_JOBS:-$(nproc)}"
demos="$root/tests/playthrough/recorded"

# -O1 keeps the replay within minutes (at -O0 the software renderer crawls). Without inlining and
# without the interprocedural passes that drop calls to functions found empty or without effect,
# every function of the source keeps its own counter and its calls, as at -O0. Without inlining,
# the compiler's own AVX-512 headers warn of their deliberately undefined registers.
flags="-O1 -fno-inline -fno-ipa-pure-const -fno-ipa-modref -Wno-uninitialized --coverage"
# The programs export gcov's dump and reset, for the crash runs' preloaded shim.
links="--coverage"
for call in __gcov_dump __gcov_reset; do
  links="$links -Wl,-u,$call -Wl,--export-dynamic-symbol=$call"
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DORVO_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$links" >/dev/null
cmake --build "$build" -j "$jobs" --target velmora velmora_fmod pak playdriver config_walk_check \
  crash_windows_run crash_child
# A game that ends by its fault writes its counters first, through this shim (the reach build's
# alone: the game's own sources hold no such code).
cc -shared -fPIC -O1 -Wall -o "$build/reach-dump.so" scripts/reach-dump.c -ldl

# Laid out as play.sh lays out the game: the packed data, the videos and wallpapers beside it;
# the walk driver reads the data and videos beside itself, as the configuration walk test lays
# them out.
"$build/tools/pak" pack data "$build/main.pak"
for loose in Video Wallpapers; do
  rm -rf "${build:?}/$loose"
  cp -r "data/$loose" "$build/$loose"
done
cp "$build/main.pak" "$build/tools/main.pak"
rm -rf "${build:?}/tools/Video"
cp -r data/Video "$build/tools/Video"

buildpath="$(cd "$build" && pwd)"

# Only the walks count: the counters the build's own runs and the packing left go.
find "$build" -name '*.gcda' -delete

work="$(mktemp -d)"
# The configuration walk, when a replay fails, ends before its folder goes.
trap 'wait; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/run" "$work/frames" "$work/test-output" "$work/bin" "$work/test-home/data" \
  "$work/test-home/run"
chmod 700 "$work/run" "$work/test-home/run"
# The tests' own programs (the walk check, the packer) run with their counters sent elsewhere;
# the programs counted, started by them, by wrappers that send theirs home again. A wrapper
# execs the program, which keeps its process and finds its data beside itself as before.
export GCOV_PREFIX="$work/uncounted"
for program in velmora velmora_fmod tools/playdriver; do
  printf '#!/bin/sh\nunset GCOV_PREFIX\nexec "%s" "$@"\n' "$buildpath/$program" >"$work/bin/${program##*/}"
done
printf '#!/bin/sh\nGCOV_PREFIX="%s" exec "%s" "$@"\n' "$GCOV_PREFIX" "$buildpath/tools/pak" >"$work/bin/pak"
# The game for the crash runs: with the shim, which writes the counters before the fault ends it.
mkdir -p "$work/crash-bin"
printf '#!/bin/sh\nunset GCOV_PREFIX\nLD_PRELOAD="%s" exec "%s" "$@"\n' "$buildpath/reach-dump.so" \
  "$buildpath/velmora" >"$work/crash-bin/velmora"
chmod +x "$work/crash-bin/velmora"
chmod +x "$work/bin/"*
counted() { env -u GCOV_PREFIX "$@"; }
count=0
while [ -f "$demos/demo$((count + 1)).dmo" ]; do
  count=$((count + 1))
done
if [ "$count" -eq 0 ]; then
  echo "reach: no recorded walk (demo1.dmo) in $demos" >&2
  exit 1
fi
# The tests of tests/game that start the game program come after it, one after another (one game
# at a time on their per-user folder), as CI runs them: their X servers never start beside the
# walk's. A check that fails at this build's speed is reported.
run_game_test() {
  local name="$1"
  shift
  if ! "$@" >"$work/game-$name.log" 2>&1; then
    echo "reach: the test $name failed at this build:"
    tail -n 5 "$work/game-$name.log"
  fi
}
game_tests() {
  cd "$build"
  export XDG_DATA_HOME="$work/test-home/data" XDG_RUNTIME_DIR="$work/test-home/run" SDL_AUDIODRIVER=dummy
  local games="$root/tests/game"
  run_game_test headless env ORVO_HEADLESS=1 sh "$games/run_velmora.sh" "$work/bin/velmora" 4
  run_game_test elsewhere sh -c 'cd tests && ORVO_HEADLESS=1 exec sh "$0/run_velmora.sh" "$1" 4' \
    "$games" "$work/bin/velmora"
  # The game is copied beside a damaged archive: the copy itself, whose counters go home.
  run_game_test damaged_archive counted env ORVO_HEADLESS=1 sh "$games/damaged_archive.sh" \
    "$buildpath/velmora" "$work/bin/pak" "$root/data" 4
  # Pictures of the packed data damaged or saved otherwise, the resource list in UTF-16: the
  # copies of the game beside each archive, whose counters go home.
  run_game_test changed_data counted env ORVO_HEADLESS=1 sh "$games/changed_data.sh" \
    "$buildpath/velmora" "$work/bin/pak" "$root/data" 4
  run_game_test second_instance env ORVO_HEADLESS=1 sh "$games/second_instance.sh" "$work/bin/velmora" 4
  run_game_test no_display sh "$games/no_display.sh" "$work/bin/velmora"
  # Profiles damaged between starts, played by the walk driver: the main menu's reports.
  run_game_test damaged_profiles sh "$games/damaged_profiles.sh" "$work/bin/playdriver" \
    "$games/damaged-profiles.txt" "$work/damaged-profiles"
  # The web shortcuts beside a copy of the walk driver (the copy's counters go home): the link
  # and the survey given to a stand-in browser, then to none.
  run_game_test web_links counted sh "$games/web_links.sh" "$buildpath/tools/playdriver" \
    "$games/web-links.txt" "$work/web-links"
  run_game_test xvfb env SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" sh "$games/run_velmora.sh" "$work/bin/velmora" 6
  local screen
  for screen in 1280x800 1366x768; do
    run_game_test "desktop_$screen" env SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" \
      sh "$games/desktop_check.sh" "$work/bin/velmora" "$games/desktop_pointer.py"
  done
  # The crash tests of tests/diag with the real game: its crash switch headless, checked as the
  # crash child test checks it (ended by the fault after the report), and its crash windows
  # under Xvfb worked with xdotool, the report sent to a server of the test's own on 127.0.0.1.
  mkdir -p "$work/test-home/crash"
  run_game_test crash_switch sh -c 'cd "$1" && out=$(ORVO_HEADLESS=1 ORVO_CRASH_HANDLER=1 XDG_DATA_HOME="$1" \
      XDG_RUNTIME_DIR="$1" "$0" -crash 2>&1); status=$?; printf "%s\n" "$out"
    [ "$status" -eq 139 ] && printf "%s" "$out" | grep -q "Fatal Error!: An unexpected error"' \
    "$work/crash-bin/velmora" "$work/test-home/crash"
  run_game_test crash_windows env SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    ./tests/crash_windows_run "$work/crash-bin/velmora" ./tests/crash_child
  # The desktop check on a 16-bit screen: its window draws in 16-bit pixels.
  run_game_test desktop_16bit env SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x800x16 -noreset" \
    sh "$games/desktop_check.sh" "$work/bin/velmora" "$games/desktop_pointer.py"
  # The developer walk: the switches, a numbered recording, a recorded demo with its controls and
  # the debug keys, the screen saver.
  run_game_test developer_walk env SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    env DEVELOPER_WALK_PROGRAM_FOLDER="$buildpath" sh "$games/developer_walk.sh" "$work/bin/velmora" "$demos"
}
# The configuration walk, beside the replays (it has per-user folders of its own): the test's
# program and command, its frames compared with the goldens and its mix measured as in CI. Only a
# walk that does not play to its end fails the figure; a check that fails at this build's
# optimisation is reported and the walk still counts.
echo "reach: playing tests/playthrough/walk-configs.txt in each configuration, with its desktop starts"
(
  status=0
  (cd "$build" && env ORVO_TEST_OUTPUT="$work/test-output" ASAN_OPTIONS=detect_leaks=0 \
      xvfb-run -a -s "-screen 0 1280x800x24 -noreset" ./tests/config_walk_check "$work/bin/playdriver" \
      "$root/tests/playthrough/walk-configs.txt" "$work/config-walk" --story-music \
      --desktop "$work/bin/velmora" "$work/bin/velmora_fmod" "$root/tests/game/config_desktop.sh" \
      >"$work/config.log" 2>&1) || status=$?
  game_tests
  exit "$status"
) &
config=$!

# One start of the game after another, on one per-user folder, from the build folder: the
# playthrough test's replay.
for n in $(seq 1 "$count"); do
  demo="$demos/demo$n.dmo"
  echo "reach: replaying $demo"
  if ! (cd "$build" && counted env XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" ORVO_HEADLESS=1 \
      SDL_AUDIODRIVER=dummy ORVO_DEMO_FRAMES="$work/frames" ./velmora -play -demofile="$demo" \
      >"$work/run$n.log" 2>&1); then
    echo "reach: the replay of $demo failed:" >&2
    tail -n 40 "$work/run$n.log" >&2
    exit 1
  fi
done

if ! wait "$config"; then
  if grep -q "did not play to its end\|reported no checkpoints" "$work/config.log"; then
    echo "reach: the configuration walk did not play to its end:" >&2
    tail -n 60 "$work/config.log" >&2
    exit 1
  fi
  echo "reach: the configuration walk played to its end; its checks at this build found:"
  grep "FAIL" "$work/config.log" || true
fi

python3 - "$root" "$build" "$jobs" <<'PYTHON'
import concurrent.futures, json, os, subprocess, sys

root, build, jobs = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
src = os.path.join(root, "src")

# Every object of the game's own code that the build compiled: the libraries of src/ and the
# program's own sources. An object the game does not link has notes and no counters: gcov
# reads it as never run.
notes = []
for dirpath, _, files in os.walk(os.path.join(build, "CMakeFiles")):
    if not (dirpath.split(os.sep + "CMakeFiles" + os.sep, 1)[-1].startswith(("orvo_", "velmora.dir"))):
        continue
    notes += [os.path.join(dirpath, f) for f in files if f.endswith(".gcno")]
if not notes:
    sys.exit("reach: no coverage notes under " + build)

def gcov(note):
    out = subprocess.run(["gcov", "--json-format", "--stdout", note], cwd=os.path.dirname(note),
                         capture_output=True, text=True)
    if out.returncode != 0 or not out.stdout.strip():
        sys.exit("reach: gcov failed on %s: %s" % (note, out.stderr.strip()))
    return [json.loads(line) for line in out.stdout.splitlines() if line.strip()]

# One function is one entry of the source: an inline function counted in many objects, and a
# constructor's or destructor's variants, are merged; it ran if any copy ran.
functions = {}
with concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as pool:
    for reports in pool.map(gcov, sorted(notes)):
        for report in reports:
            for entry in report["files"]:
                path = os.path.realpath(os.path.join(report["current_working_directory"], entry["file"]))
                if not path.startswith(src + os.sep):
                    continue
                rel = os.path.relpath(path, root)
                for fn in entry["functions"]:
                    if fn["name"].startswith("_GLOBAL__"):
                        continue  # the compiler's static initialisers
                    key = (rel, fn["start_line"], fn["demangled_name"])
                    functions[key] = functions.get(key, False) or fn["execution_count"] > 0

folders = {}
for (rel, _, _), ran in functions.items():
    tally = folders.setdefault(os.path.dirname(rel), [0, 0])
    tally[0] += ran
    tally[1] += 1

def row(name, ran, total):
    print("%-22s %6d %6d %6.1f%%" % (name, ran, total, 100.0 * ran / total if total else 0.0))

def total(prefix):
    picked = [t for f, t in folders.items() if f == prefix or f.startswith(prefix + "/")]
    return sum(t[0] for t in picked), sum(t[1] for t in picked)

print("Functions the walks executed, by source folder:")
print("%-22s %6s %6s %7s" % ("folder", "run", "all", "share"))
for folder in sorted(folders):
    row(folder, *folders[folder])
row("src/game (all)", *total("src/game"))
row("src (all)", *total("src"))

def readable(name):
    # The standard library's spelled-out string type hides the signature.
    return (name.replace("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
                         "std::string").replace("[abi:cxx11]", ""))

per_file = {}
for (rel, _, _) in functions:
    per_file[rel] = per_file.get(rel, 0) + 1
unreached = {}
for (rel, line, name), ran in functions.items():
    if not ran:
        unreached.setdefault(rel, []).append((line, name))
listing = os.path.join(build, "reach-unreached.txt")
with open(listing, "w") as out:
    out.write("Functions of src/ the runs never ran (%d): first the folders and files by how many,\n"
              "then each file's with their line.\n"
              % sum(len(v) for v in unreached.values()))
    by_folder = {}
    for rel in unreached:
        by_folder.setdefault(os.path.dirname(rel), []).append(rel)
    for folder in sorted(by_folder, key=lambda f: (-sum(len(unreached[r]) for r in by_folder[f]), f)):
        out.write("\n%4d of %4d  %s/\n" % (sum(len(unreached[r]) for r in by_folder[folder]),
                                           folders[folder][1], folder))
        for rel in sorted(by_folder[folder], key=lambda r: (-len(unreached[r]), r)):
            out.write("  %4d of %4d  %s\n" % (len(unreached[rel]), per_file[rel], rel))
    for rel in sorted(unreached):
        out.write("\n%s (%d)\n" % (rel, len(unreached[rel])))
        for line, name in sorted(unreached[rel]):
            out.write("  %5d  %s\n" % (line, readable(name)))
print("The functions of src/ never run, by folder and file: " + os.path.relpath(listing, root))
PYTHON
