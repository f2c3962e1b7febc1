// The whole sample game in one test: the real game program replays the recorded walkthrough
// (tests/playthrough/demo<n>.dmo, one file per start of the game) from a fresh per-user folder,
// twice. Each replay must end by itself, keep the progress from one start to the next, end
// with the saved profile holding what expected.txt lists, and show at every checkpoint of the
// recording the frame of tests/golden/playthrough_<name>.png; both replays must show the same
// frames. The second replay plays only the first two demo files (a start, a quit and a start
// again): the rest of the walk, the long puzzle wings, is played once to keep the test's time
// down; the second replay shows that a replay repeats its frames.
//
//   playthrough_check <velmora> <folder of the demo files> <work folder>
//
// With ORVO_REGENERATE_GOLDEN=1 the first replay's checkpoint frames become the golden files.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "game/shell/KeyValueStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

int gFailures = 0;
std::mutex gOutput;

void Fail(const std::string& what)
{
    std::lock_guard<std::mutex> lock(gOutput);
    std::fprintf(stderr, "playthrough: FAIL: %s\n", what.c_str());
    ++gFailures;
}

std::string Quoted(const std::string& text) { return OrvoTest::ShellQuoted(text); }

std::string ReadFile(const fs::path& path) { return OrvoTest::ReadFile(path.string()); }

// A binary PPM as the game writes its checkpoint frames; false when it is not one.
bool ReadPpm(const fs::path& path, int& width, int& height, std::vector<uint32_t>& argb)
{
    const std::string bytes = ReadFile(path);
    std::istringstream header(bytes);
    std::string magic;
    int max = 0;
    if (!(header >> magic >> width >> height >> max) || magic != "P6" || max != 255 || width <= 0 || height <= 0)
        return false;
    const size_t start = size_t(header.tellg()) + 1;
    if (bytes.size() != start + size_t(width) * size_t(height) * 3)
        return false;
    argb.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < argb.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + i * 3);
        argb[i] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

// Every entry of a profile file, after the store itself has accepted the file.
bool ReadProfile(const fs::path& path, std::map<std::string, std::string>& entries)
{
    KeyValueStore store;
    if (!store.Load(path.string().c_str())) {
        Fail("the profile " + path.string() + " does not load: " + store.LoadError());
        return false;
    }
    const std::string bytes = ReadFile(path);
    size_t at = 8; // checksum and count
    while (at + 2 <= bytes.size()) {
        const size_t keyLength = uint8_t(bytes[at]), valueLength = uint8_t(bytes[at + 1]);
        at += 2;
        if (at + keyLength + valueLength > bytes.size())
            break;
        entries[bytes.substr(at, keyLength)] = bytes.substr(at + keyLength, valueLength);
        at += keyLength + valueLength;
    }
    return true;
}

// The checkpoints of the recording, in order: "<run> <name> <update>" lines.
std::vector<std::pair<int, std::string>> ReadCheckpoints(const fs::path& path)
{
    std::vector<std::pair<int, std::string>> list;
    std::ifstream in(path);
    int run = 0, update = 0;
    std::string name;
    while (in >> run >> name >> update)
        list.emplace_back(run, name);
    return list;
}

// Resident memory of a start: at its last look before the demo ended, and its peak (kB).
struct StartMemory {
    long resident = 0;
    long peak = 0;
};

// Runs a shell command and waits for it; the command execs the game in place of the shell, so
// the child's /proc figures are the game's. The memory is looked at every 0.2 s: the peak only
// grows, and the demo's end is a moment of play. Returns the exit status as std::system does.
int RunMeasured(const std::string& command, StartMemory& memory)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string statusFile = "/proc/" + std::to_string(child) + "/status";
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        std::ifstream in(statusFile);
        std::string line;
        long resident = 0, peak = 0;
        while (std::getline(in, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                resident = std::atol(line.c_str() + 6);
            else if (line.rfind("VmHWM:", 0) == 0)
                peak = std::atol(line.c_str() + 6);
        }
        if (resident > 0)
            memory = {resident, peak};
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return status;
}

// Plays every demo file in order from the per-user folder `home`; the checkpoint frames go to
// `frames`. With `memory`, each start's resident memory is measured into it.
bool Replay(const std::string& game, const fs::path& demos, int demoCount, const fs::path& home,
            const fs::path& frames, std::vector<StartMemory>* memory = nullptr)
{
    // A runtime folder of its own too, so the two replays running side by side are not one
    // instance to the game.
    const fs::path runtime = home.string() + "-run";
    for (const fs::path& folder : {home, frames, runtime}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    for (int n = 1; n <= demoCount; ++n) {
        const fs::path demo = demos / ("demo" + std::to_string(n) + ".dmo");
        const fs::path log = frames / ("run" + std::to_string(n) + ".log");
        const std::string command = "env XDG_DATA_HOME=" + Quoted(home.string()) +
                                    " XDG_RUNTIME_DIR=" + Quoted(runtime.string()) +
                                    " ORVO_HEADLESS=1 ORVO_DEMO_FRAMES=" + Quoted(frames.string()) + " " +
                                    Quoted(game) + " -play -demofile=" + Quoted(demo.string()) + " >" +
                                    Quoted(log.string()) + " 2>&1";
        {
            std::lock_guard<std::mutex> lock(gOutput);
            std::printf("playthrough: %s\n", command.c_str());
            std::fflush(stdout);
        }
        int status = 0;
        if (memory) {
            memory->emplace_back();
            status = RunMeasured(command, memory->back());
        } else {
            status = std::system(command.c_str());
        }
        const std::string output = ReadFile(log);
        if (status != 0) {
            Fail("replaying " + demo.string() + " ended with status " + std::to_string(status) + ":\n" + output);
            return false;
        }
        if (output.find("message box") != std::string::npos || output.find("rror") != std::string::npos) {
            std::lock_guard<std::mutex> lock(gOutput);
            std::printf("playthrough: the replay of %s said:\n%s\n", demo.string().c_str(), output.c_str());
        }
    }
    return true;
}

void CheckEndState(const fs::path& home, const fs::path& expectedFile)
{
    const fs::path folder = home / "Quorvane" / "Velmora - Stillreach 1.0";
    std::vector<fs::path> profiles;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".profile")
            profiles.push_back(it->path());
    if (profiles.size() != 1) {
        Fail("expected one profile in " + folder.string() + ", found " + std::to_string(profiles.size()));
        return;
    }
    std::map<std::string, std::string> entries;
    if (!ReadProfile(profiles[0], entries))
        return;
    std::vector<std::string> flags, items;
    for (const auto& [key, value] : entries) {
        if (key.rfind("SF_", 0) == 0)
            flags.push_back(value);
        if (key.rfind("I.N_", 0) == 0) {
            const std::string index = key.substr(4);
            const int used = entries.count("I.U_" + index) ? std::atoi(entries["I.U_" + index].c_str()) : 0;
            const int most = entries.count("I.M_" + index) ? std::atoi(entries["I.M_" + index].c_str()) : 0;
            if (used >= 0 && used < most)
                items.push_back(value);
        }
    }
    auto has = [](const std::vector<std::string>& list, const std::string& name) {
        for (const std::string& entry : list)
            if (entry == name)
                return true;
        return false;
    };

    std::ifstream in(expectedFile);
    if (!in) {
        Fail("cannot read " + expectedFile.string());
        return;
    }
    std::string line;
    bool failed = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string what, name;
        if (!(words >> what))
            continue;
        words >> name;
        const std::string where = expectedFile.filename().string() + ":" + std::to_string(number) + ": ";
        bool ok = true;
        if (what == "flag")
            ok = has(flags, name);
        else if (what == "no-flag")
            ok = !has(flags, name);
        else if (what == "item")
            ok = has(items, name);
        else if (what == "no-item")
            ok = !has(items, name);
        else if (what == "key")
            ok = entries.count(name) && [&] {
                std::string value;
                std::getline(words >> std::ws, value);
                return entries[name] == value;
            }();
        else
            ok = false, Fail(where + "unknown line '" + line + "'");
        if (!ok) {
            Fail(where + "'" + line + "' does not hold in " + profiles[0].string());
            failed = true;
        }
    }
    if (failed) {
        std::string all;
        for (const auto& [key, value] : entries)
            all += "  " + key + " = " + value + "\n";
        std::fprintf(stderr, "playthrough: the profile holds:\n%s", all.c_str());
    }
}

// The figures over the whole walk, printed and written to the test output folder, where ./test.sh
// reads them: a long session should not grow.
void ReportMemory(const std::vector<StartMemory>& memory)
{
    std::string text;
    char line[160];
    for (size_t n = 0; n < memory.size(); ++n) {
        std::snprintf(line, sizeof line, "walk start %zu: resident at its end %.0f MB, peak %.0f MB\n", n + 1,
                      memory[n].resident / 1024.0, memory[n].peak / 1024.0);
        text += line;
    }
    if (!memory.empty() && memory.front().resident > 0) {
        std::snprintf(line, sizeof line, "walk: resident at the end of the walk %.0f%% of the first start's\n",
                      100.0 * memory.back().resident / memory.front().resident);
        text += line;
    }
    std::printf("%s", text.c_str());
    if (const char* output = std::getenv("ORVO_TEST_OUTPUT")) {
        fs::create_directories(output);
        std::ofstream(fs::path(output) / "playthrough-memory.txt") << text;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: playthrough_check <velmora> <demo folder> <work folder>\n");
        return 2;
    }
    const std::string game = fs::absolute(argv[1]).string();
    const fs::path demos = fs::absolute(argv[2]);
    const fs::path work = fs::absolute(argv[3]);
    int demoCount = 0;
    while (fs::exists(demos / ("demo" + std::to_string(demoCount + 1) + ".dmo")))
        ++demoCount;
    if (demoCount < 2) {
        Fail("the walk needs at least two demo files (a quit and a restart) in " + demos.string());
        return 1;
    }
    const auto checkpoints = ReadCheckpoints(demos / "checkpoints.txt");
    if (checkpoints.empty())
        Fail("no checkpoints listed in " + (demos / "checkpoints.txt").string());

    // Both replays at once: they share nothing but the program and the demo files.
    const fs::path frames[2] = {work / "frames1", work / "frames2"};
    const int secondCount = 2;
    bool replayed[2] = {false, false};
    std::thread second([&] { replayed[1] = Replay(game, demos, secondCount, work / "home2", frames[1]); });
    std::vector<StartMemory> memory;
    replayed[0] = Replay(game, demos, demoCount, work / "home1", frames[0], &memory);
    second.join();
    if (!replayed[0] || !replayed[1])
        return 1;
    ReportMemory(memory);

    CheckEndState(work / "home1", demos / "expected.txt");

    for (const auto& [run, name] : checkpoints) {
        int width = 0, height = 0, width2 = 0, height2 = 0;
        std::vector<uint32_t> first, second;
        if (!ReadPpm(frames[0] / (name + ".ppm"), width, height, first)) {
            Fail("the replay showed no frame for the checkpoint '" + name + "' (run " + std::to_string(run) + ")");
            continue;
        }
        if (run <= secondCount &&
            (!ReadPpm(frames[1] / (name + ".ppm"), width2, height2, second) || width2 != width ||
             height2 != height || second != first))
            Fail("the second replay showed another frame at the checkpoint '" + name + "'");
        const std::string failure = OrvoTest::CompareWithGolden("playthrough_" + name, width, height, first.data());
        if (!failure.empty())
            Fail("checkpoint '" + name + "': " + failure);
    }
    if (gFailures == 0)
        std::printf("playthrough: ok (%d demo files, the first %d replayed twice, %zu checkpoints)\n", demoCount,
                    secondCount, checkpoints.size());
    return gFailures == 0 ? 0 : 1;
}
