// Every configuration a player can choose, walked: the real game plays tests/playthrough/
// walk-configs.txt (the name dialog, the main menu and its options, the arrival cutscene, a
// location, a close-up, a talk and the sea cave by flashlight) through the walk driver in each of the configurations below,
// from a fresh per-user folder holding the configuration's settings. Each walk must play to its
// end and show at its checkpoints the frames of tests/golden/configwalk_<pictures>_<name>.png,
// with the system pointer hidden and the game's own drawn at every checkpoint. The headless mix
// of each walk is measured: the menu theme is heard, both music back ends play it at one level,
// and (with --story-music) a talk line lowers the music and a cutscene fades it while its own
// sound track, played at the music level but apart from the music, is heard to its end.
// With a desktop (--desktop), the real program also starts in each configuration on the X server
// this runs under (the FMOD one as its build with that music back end; the 16- and 15-bit ones
// each on an X server of its own, started by xvfb-run): its window lies on the screen and the
// server shows no pointer of its own over the game, at the name dialog and at the main menu. Two
// starts are on the desktop alone: a window on a 1024x768 and on a 1280x800 X screen, each under
// a window manager (openbox) the start runs, with the window and its frame checked against the
// screen.
//
//   config_walk_check <playdriver> <walk file> <work folder> [--story-music]
//                     [--desktop <velmora> <velmora with FMOD music> <desktop_check script>]
//
// With ORVO_REGENERATE_GOLDEN=1 the checkpoint frames become the golden files.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SettingsStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Config {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings; // as the game stores them
    bool fmod;                                                  // the FMOD-shaped music back end
    const char* pictures; // the goldens it shows; null: its frames are not compared
    // A desktop of 16-bit (5-6-5) or 15-bit (5-5-5) pixels, 0 for the usual 32: the walk's
    // stand-in screen, and the X screen its desktop start runs on. A window draws in the
    // desktop's format.
    int desktopDepth = 0;
    // The desktop start on an X screen of its own of this size ("1024x768"), null for the shared
    // 1280x800 one; under a window manager the test starts (openbox).
    const char* desktopSize = nullptr;
    bool windowManager = false;
    // Only the desktop start: its walk would be another's.
    bool desktopOnly = false;
};

// The game's effect level at 0 leaves out the clicks and the talk's sound, the ambient level at 0
// the drones. A story cutscene's sound track plays at the music level all the same: the mix's
// music share leaves it out.
const std::vector<std::pair<std::string, std::string>> kQuiet = {{"Sound", "0"}, {"Environment", "0"}};

const Config kConfigs[] = {
    {"default", {}, false, "default"},
    {"2d", {{"Is3D", "0"}}, false, "2d"},
    {"4x3", {{"WideScreen", "0"}}, false, "4x3"},
    {"windowed", {{"ScreenMode", "0"}}, false, "windowed"},
    // Its frames are the default's but for the snow, whose random draws the music's timing moves.
    {"fmod", {}, true, nullptr},
    // The 2D display in a window on a 16-bit desktop: everything is drawn in 5-6-5 pixels.
    {"2d_16bit", {{"Is3D", "0"}, {"ScreenMode", "0"}}, false, "2d_16bit", 16},
    // And on a 15-bit desktop, in 5-5-5 pixels.
    {"2d_15bit", {{"Is3D", "0"}, {"ScreenMode", "0"}}, false, "2d_15bit", 15},
    // A window on a desktop narrower than the picture, from a stored place off that desktop: it
    // comes out whole on the screen, the picture scaled to fit, frame and title bar included.
    {"windowed_1024", {{"ScreenMode", "0"}, {"PreferredX", "-400"}, {"PreferredY", "2000"}}, false, nullptr, 0,
     "1024x768", true, true},
    // A window on a desktop of the picture's own size: with its title bar it must shrink to fit.
    {"windowed_1280", {{"ScreenMode", "0"}}, false, nullptr, 0, "1280x800", true, true},
};

int gFailures = 0;
std::mutex gOutput;

void Fail(const std::string& what)
{
    std::lock_guard<std::mutex> lock(gOutput);
    std::fprintf(stderr, "config_walk: FAIL: %s\n", what.c_str());
    ++gFailures;
}

void Say(const std::string& what)
{
    std::lock_guard<std::mutex> lock(gOutput);
    std::printf("config_walk: %s\n", what.c_str());
    std::fflush(stdout);
}

std::string Quoted(const std::string& text) { return OrvoTest::ShellQuoted(text); }

std::string ReadFile(const fs::path& path) { return OrvoTest::ReadFile(path.string()); }

// A fresh per-user folder holding the configuration's settings, written by the game's own store.
bool MakeHome(const Config& config, const fs::path& home)
{
    fs::remove_all(home);
    fs::create_directories(home / "data");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    Orvo::SettingsStore store;
    for (const auto& [key, value] : kQuiet)
        store.Set(key, value);
    for (const auto& [key, value] : config.settings)
        store.Set(key, value);
    const fs::path file = home / "data" / "Quorvane" / "Velmora - Stillreach 1.0" / "settings.dat";
    fs::create_directories(file.parent_path());
    if (!store.Save(file.string())) {
        Fail(std::string(config.name) + ": cannot write " + file.string());
        return false;
    }
    return true;
}

// The walk's stand-in screen in the configuration's desktop format.
std::string DesktopFormat(const Config& config)
{
    switch (config.desktopDepth) {
    case 16: return "ORVO_DESKTOP_FORMAT=565 ";
    case 15: return "ORVO_DESKTOP_FORMAT=555 ";
    default: return "";
    }
}

std::string HomeEnvironment(const fs::path& home)
{
    return "XDG_DATA_HOME=" + Quoted((home / "data").string()) + " XDG_RUNTIME_DIR=" + Quoted((home / "run").string());
}

// ---- The mix ----------------------------------------------------------------------------------

struct MixUpdate {
    int update;
    char state;
    double level; // the whole mix
    double music; // the music's share of it
};

std::vector<MixUpdate> ReadMix(const fs::path& path)
{
    std::vector<MixUpdate> list;
    std::ifstream in(path);
    MixUpdate entry{};
    while (in >> entry.update >> entry.state >> entry.level >> entry.music)
        list.push_back(entry);
    return list;
}

// The RMS of the updates [from, to) of the list, in dB below full scale; -200 for silence. The
// music's share unless `whole`.
double Decibels(const std::vector<MixUpdate>& mix, size_t from, size_t to, bool whole = false)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = from; i < to && i < mix.size(); ++i, ++count) {
        const double level = whole ? mix[i].level : mix[i].music;
        sum += level * level;
    }
    if (count == 0 || sum <= 0)
        return -200;
    return 20 * std::log10(std::sqrt(sum / double(count)) / 32768.0);
}

// The first update at or after `from` in the state, mix.size() when there is none.
size_t FindState(const std::vector<MixUpdate>& mix, size_t from, char state)
{
    while (from < mix.size() && mix[from].state != state)
        ++from;
    return from;
}

size_t EndOfState(const std::vector<MixUpdate>& mix, size_t from)
{
    const char state = from < mix.size() ? mix[from].state : 0;
    while (from < mix.size() && mix[from].state == state)
        ++from;
    return from;
}

// What a walk's mix shows, in dB: the music's share but for the cutscene's sound track.
struct Levels {
    double menu = -200;           // the menu theme, fully faded in (the second before the game starts)
    double beforeTalk = -200;     // the second before the talk line
    double talk = -200;           // the talk line's last second (the music has eased down by then)
    double cutsceneStart = -200;  // the cutscene's first tenth of a second
    double cutsceneEnd = -200;    // the cutscene's last second
    double soundTrack = -200;     // the whole mix over the cutscene's last second, music and all
};

constexpr size_t kSecond = 100; // updates

bool MeasureMix(const Config& config, const std::vector<MixUpdate>& mix, Levels& levels)
{
    const std::string name = config.name;
    const size_t game = FindState(mix, 0, 'V');
    const size_t menuEnd = FindState(mix, 0, 'G') < game ? FindState(mix, 0, 'G') : game;
    if (menuEnd >= mix.size() || menuEnd < kSecond || mix[menuEnd - kSecond].state != 'M') {
        Fail(name + ": the mix shows no second of the main menu before the game");
        return false;
    }
    levels.menu = Decibels(mix, menuEnd - kSecond, menuEnd);
    if (game >= mix.size()) {
        Fail(name + ": the mix shows no cutscene");
        return false;
    }
    const size_t cutsceneEnd = EndOfState(mix, game);
    levels.cutsceneStart = Decibels(mix, game, game + 10);
    levels.cutsceneEnd = Decibels(mix, cutsceneEnd - kSecond, cutsceneEnd);
    levels.soundTrack = Decibels(mix, cutsceneEnd - kSecond, cutsceneEnd, true);
    const size_t talk = FindState(mix, cutsceneEnd, 'T');
    if (talk >= mix.size() || talk < kSecond) {
        Fail(name + ": the mix shows no talk line");
        return false;
    }
    const size_t talkEnd = EndOfState(mix, talk);
    levels.beforeTalk = Decibels(mix, talk - kSecond, talk);
    levels.talk = Decibels(mix, talkEnd - kSecond, talkEnd);
    char text[300];
    std::snprintf(text, sizeof text,
                  "%s: music %.1f dB in the menu, %.1f -> %.1f dB over the cutscene (its sound track %.1f dB at "
                  "its end), %.1f dB before the talk, %.1f dB at its end",
                  config.name, levels.menu, levels.cutsceneStart, levels.cutsceneEnd, levels.soundTrack,
                  levels.beforeTalk, levels.talk);
    Say(text);
    return true;
}

void CheckMix(const Config& config, const Levels& levels, bool storyMusic)
{
    const std::string name = config.name;
    // The sample menu theme plays some 20 dB under full scale at the default music level.
    if (levels.menu < -45)
        Fail(name + ": no music in the main menu (" + std::to_string(levels.menu) + " dB)");
    if (!storyMusic)
        return;
    // All music fades out within the cutscene's first seconds, and nothing starts in it.
    if (levels.cutsceneEnd > -60)
        Fail(name + ": the music is not faded during the cutscene (" + std::to_string(levels.cutsceneStart) +
             " dB at its start, " + std::to_string(levels.cutsceneEnd) + " dB at its end)");
    // The story's cutscene plays its sound track at the music level; the effects at 0 leave it alone.
    if (levels.soundTrack < -45)
        Fail(name + ": the cutscene's sound track is not heard at its end (" + std::to_string(levels.soundTrack) +
             " dB)");
    if (levels.beforeTalk < -45)
        Fail(name + ": no music in the location before the talk (" + std::to_string(levels.beforeTalk) + " dB)");
    else if (levels.talk > levels.beforeTalk - 8)
        Fail(name + ": the music is not lowered during the talk line (" + std::to_string(levels.beforeTalk) +
             " dB before it, " + std::to_string(levels.talk) + " dB during it)");
}

// ---- One configuration ------------------------------------------------------------------------

struct Result {
    bool walked = false;
    Levels levels;
};

void Walk(const Config& config, const std::string& driver, const fs::path& walk, const fs::path& work,
          bool storyMusic, Result& result)
{
    const std::string name = config.name;
    const fs::path home = work / name / "home", out = work / name / "out", log = work / name / "walk.log";
    fs::remove_all(out);
    if (!MakeHome(config, home))
        return;
    const std::string command = std::string("env ORVO_HEADLESS=1 SDL_AUDIODRIVER=dummy ") +
                                DesktopFormat(config) + HomeEnvironment(home) + " " +
                                Quoted(driver) + " " + Quoted(walk.string()) + " " + Quoted(out.string()) + " --mix" +
                                (config.fmod ? " --fmod" : "") + " >" + Quoted(log.string()) + " 2>&1";
    Say(command);
    if (std::system(command.c_str()) != 0) {
        const std::string output = ReadFile(log);
        Fail(name + ": the walk did not play to its end:\n" + output.substr(output.size() > 4000 ? output.size() - 4000 : 0));
        return;
    }
    result.walked = true;

    // The brightness slider, dragged darker where it shows (full screen, where the display has a
    // gamma control; the walk driver says when it leaves the step out): the level kept is below
    // the default 60, and stays 60 where the slider is hidden, as it is in a window.
    {
        Orvo::SettingsStore store;
        const fs::path file = home / "data" / "Quorvane" / "Velmora - Stillreach 1.0" / "settings.dat";
        bool windowed = false;
        for (const auto& [key, value] : config.settings)
            windowed = windowed || (key == "ScreenMode" && value == "0");
        const bool hidden = ReadFile(log).find("'CHECKER_3' is not shown") != std::string::npos;
        if (windowed && !hidden)
            Fail(name + ": the brightness slider shows in a window");
        if (!store.Load(file.string())) {
            Fail(name + ": no settings kept after the walk (" + file.string() + ")");
        } else {
            const std::string gamma = store.Get("Gamma");
            if (hidden ? gamma != "60" : std::atoi(gamma.c_str()) >= 60)
                Fail(name + ": the brightness kept is '" + gamma + "', " +
                     (hidden ? "not the default 60 (no slider showed)" : "not below the default 60"));
            // The volume sliders, dragged by their knobs: the music lowered from its default 50,
            // the effects and the ambience raised from the 0 this walk starts them at.
            const struct {
                const char* key;
                const char* slider;
                bool raised;
                int from;
            } volumes[] = {{"Music", "music", false, 50}, {"Sound", "effects", true, 0}, {"Environment", "ambient", true, 0}};
            for (const auto& volume : volumes) {
                const std::string kept = store.Get(volume.key);
                const int level = std::atoi(kept.c_str());
                if (kept.empty() || (volume.raised ? level <= volume.from : level >= volume.from))
                    Fail(name + ": the " + volume.slider + " slider left the level '" + kept + "', not " +
                         (volume.raised ? "above " : "below ") + std::to_string(volume.from));
            }
        }
    }

    std::ifstream checkpoints(out / "checkpoints.txt");
    int run = 0, update = 0;
    std::string checkpoint;
    int frames = 0;
    while (checkpoints >> run >> checkpoint >> update) {
        ++frames;
        int width = 0, height = 0;
        std::vector<uint32_t> argb;
        const fs::path png = out / "checkpoints" / (checkpoint + ".png");
        if (!OrvoTest::ReadPngArgb(png.string(), width, height, argb)) {
            Fail(name + ": no frame at the checkpoint '" + checkpoint + "' (" + png.string() + ")");
            continue;
        }
        if (!config.pictures)
            continue;
        const std::string golden = std::string("configwalk_") + config.pictures + "_" + checkpoint;
        const std::string failure = OrvoTest::CompareWithGolden(golden, width, height, argb.data());
        if (!failure.empty())
            Fail(name + ": checkpoint '" + checkpoint + "': " + failure);
    }
    if (frames == 0)
        Fail(name + ": the walk reported no checkpoints");

    std::ifstream pointers(out / "pointers.txt");
    int system = 0, own = 0, seen = 0;
    while (pointers >> run >> checkpoint >> system >> own) {
        ++seen;
        if (system + own != 1)
            Fail(name + ": at the checkpoint '" + checkpoint + "' " + std::to_string(system + own) +
                 " pointers show (the system's " + (system ? "shown" : "hidden") + ", the game's own " +
                 (own ? "drawn" : "not drawn") + ")");
        else if (own != 1)
            Fail(name + ": at the checkpoint '" + checkpoint + "' the system pointer shows instead of the game's own");
    }
    if (seen != frames)
        Fail(name + ": the pointer was read at " + std::to_string(seen) + " of " + std::to_string(frames) + " checkpoints");

    const std::vector<MixUpdate> mix = ReadMix(out / "mix1.txt");
    if (MeasureMix(config, mix, result.levels))
        CheckMix(config, result.levels, storyMusic);
}

// The real program on the X server: its window on the screen, no system pointer over the game.
void Desktop(const Config& config, const std::string& game, const std::string& script, const fs::path& work)
{
    const std::string name = config.name;
    const fs::path home = work / name / "desktop-home", log = work / name / "desktop.log";
    if (!MakeHome(config, home))
        return;
    // A 16- or 15-bit desktop, or one of another size, is an X server of its own, started for
    // this start alone. It must not reset when its last client leaves: a start that connects
    // during the reset loses its connection.
    const bool own = config.desktopDepth != 0 || config.desktopSize;
    const std::string server =
        own ? "xvfb-run -a -s '-screen 0 " + std::string(config.desktopSize ? config.desktopSize : "1280x800") + "x" +
                  std::to_string(config.desktopDepth ? config.desktopDepth : 24) + " -noreset' "
            : "";
    const std::string manager = config.windowManager ? "DESKTOP_WM=1 DESKTOP_PICTURE=1280x800 " : "";
    const std::string command = server + "env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " + manager +
                                HomeEnvironment(home) + " sh " + Quoted(script) + " " + Quoted(game) + " >" +
                                Quoted(log.string()) + " 2>&1";
    Say(command);
    const int status = std::system(command.c_str());
    const std::string output = ReadFile(log);
    if (status != 0)
        Fail(name + ": on the desktop:\n" + output);
    else
        Say(name + ":\n" + output);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: config_walk_check <playdriver> <walk file> <work folder> [--story-music] "
                             "[--desktop <velmora> <velmora with FMOD music> <desktop script>]\n");
        return 2;
    }
    const std::string driver = fs::absolute(argv[1]).string();
    const fs::path walk = fs::absolute(argv[2]);
    const fs::path work = fs::absolute(argv[3]);
    bool storyMusic = false;
    std::string game, fmodGame, script;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--story-music") {
            storyMusic = true;
        } else if (option == "--desktop" && i + 3 < argc) {
            game = fs::absolute(argv[i + 1]).string();
            fmodGame = fs::absolute(argv[i + 2]).string();
            script = fs::absolute(argv[i + 3]).string();
            i += 3;
        } else {
            std::fprintf(stderr, "config_walk_check: unknown option '%s'\n", option.c_str());
            return 2;
        }
    }

    constexpr size_t kCount = sizeof kConfigs / sizeof kConfigs[0];
    Result results[kCount];
    // The walks run on the virtual clock; the desktop starts run in real time beside them, one
    // at a time (they share the X server's pointer and keyboard).
    std::thread desktop([&] {
        if (!game.empty())
            for (const Config& config : kConfigs)
                Desktop(config, config.fmod ? fmodGame : game, script, work);
    });
    // Two walks at a time: they share nothing but the programs.
    std::atomic<size_t> next{0};
    auto walker = [&] {
        for (size_t i = next++; i < kCount; i = next++)
            if (!kConfigs[i].desktopOnly)
                Walk(kConfigs[i], driver, walk, work, storyMusic, results[i]);
    };
    std::thread second(walker);
    walker();
    second.join();
    desktop.join();

    // Both music back ends play the same theme at the same level.
    const Result& bass = results[0];
    for (size_t i = 0; i < kCount; ++i)
        if (kConfigs[i].fmod && bass.walked && results[i].walked &&
            std::fabs(results[i].levels.menu - bass.levels.menu) > 3)
            Fail(std::string(kConfigs[i].name) + ": the FMOD-shaped back end plays the menu theme at " +
                 std::to_string(results[i].levels.menu) + " dB, the BASS-shaped one at " +
                 std::to_string(bass.levels.menu) + " dB");

    if (gFailures == 0)
        Say("ok (" + std::to_string(kCount) + " configurations)");
    return gFailures == 0 ? 0 : 1;
}
