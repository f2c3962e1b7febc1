// The sample data in data/: every scene, file, text and scene object the game's screens ask for
// by a fixed name is there, and the data is exactly what the data tools write today.
//
// The names come from the game's own sources (the screens' scene names, the files they load,
// the language-table ids they look up and the objects they find), so a name added to the code
// without its data fails here instead of opening a screen on nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
// GCC 12 warns inside its own <regex> at low optimisation (a false "maybe uninitialized").
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/FontData.h"
#include "graphics/FontFixtures.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "platform/AudioDecoder.h"
#include "resources/ImageLib.h"
#include "support/TestSupport.h"

namespace SampleDataTest {

namespace fs = std::filesystem;

namespace {


// Objects a screen finds only when the art offers them: the main menu's videos and its
// width-specific backdrops (the sample menu draws one backdrop picture for both widths).
bool OptionalObject(const std::string& scene, const std::string& object)
{
    return scene == "MainMenu" && (object == "1024" || object == "1280" || object.rfind("VIDEO_", 0) == 0);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        for (size_t group = 1; group < it->size(); ++group)
            if ((*it)[group].matched)
                out.push_back((*it)[group].str());
    return out;
}

struct Source {
    fs::path path;
    std::string text;
    bool shell;
};

// The game's screens and scripts; the puzzles are left out: each runs only where a location's
// script names it, and their pictures belong to the puzzle kinds a game uses.
std::vector<Source> GameSources()
{
    std::vector<Source> sources;
    const fs::path src = fs::path(ORVO_SOURCE_DIR) / "src";
    for (const char* folder : {"game/shell", "game/script", "game/scene"})
        for (const auto& entry : fs::recursive_directory_iterator(src / folder))
            if (entry.path().extension() == ".cpp")
                sources.push_back({entry.path(), ReadAll(entry.path()), std::string(folder) == "game/shell"});
    sources.push_back({src / "main.cpp", ReadAll(src / "main.cpp"), false});
    return sources;
}

// Every file under data/, relative and lower case (the file layer ignores case).
std::set<std::string> DataFiles(const fs::path& root)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(Lower(fs::relative(entry.path(), root).generic_string()));
    return files;
}

// The object names of a scene description that the data tools wrote beside the packed scene.
std::set<std::string> SceneObjects(const fs::path& root, const std::string& scene)
{
    std::set<std::string> names;
    std::ifstream in(root / "Data" / scene / (scene + ".txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("object ", 0) != 0)
            continue;
        std::string name = line.substr(7, line.find(' ', 7) - 7);
        std::replace(name.begin(), name.end(), '~', ' ');
        names.insert(Lower(name));
    }
    return names;
}

struct Missing {
    std::set<std::string> required;
    void Add(const std::string& kind, const std::string& name, const std::string& where)
    {
        required.insert(kind + " " + name + " (asked for in " + where + ")");
    }
};

} // namespace

TEST(SampleData, HasEveryNameTheScreensAskFor)
{
    const fs::path root = fs::path(ORVO_SOURCE_DIR) / "data";
    const std::set<std::string> files = DataFiles(root);
    std::set<std::string> texts;
    for (const std::string& id : Matches(ReadAll(root / "Data/Lang/Eng/lang.xml"), std::regex("name=\"([^\"]+)\"")))
        texts.insert(id);

    const std::regex scenePattern("(?:OpenScene|QelFile|MenuFrame)\\(\\s*\\w+\\s*,\\s*(?:kTypeId\\s*,\\s*)?\"([^\"]+)\"");
    const std::regex filePattern("\"(Data/[^\"%]*[^\"/%])\"");
    const std::regex textPattern("GetString\\(\"([A-Z][A-Z0-9_]*)\"|Ask\\(\"([A-Z][A-Z0-9_]*)\",\\s*\"([A-Z][A-Z0-9_]*)\"");
    // The screens' label tables: {object, [pressed object,] text id}, the text chosen by mode.
    const std::regex labelPattern("\\{\"([A-Za-z_0-9 ]+)\",\\s*(?:\"[A-Za-z_0-9 ]+\",\\s*)?(?:mInGame \\? \"([A-Z_]+)\" : "
                                  ")?\"([A-Z][A-Z0-9_]*)\"\\}");
    const std::regex objectPattern("(?:FindObject|SetObjectShown|IsObjectShown|FindObjectIndex)\\(\"([^\"]+)\"");
    const std::regex soundPattern("PlaySound\\(\"([^\"]+)\"");

    Missing missing;
    int scenesSeen = 0, filesSeen = 0, textsSeen = 0, objectsSeen = 0;
    for (const Source& source : GameSources()) {
        const std::string where = fs::relative(source.path, ORVO_SOURCE_DIR).generic_string();
        const std::vector<std::string> scenes = Matches(source.text, scenePattern);
        for (const std::string& scene : scenes) {
            ++scenesSeen;
            const std::string base = Lower("Data/" + scene + "/" + scene);
            if (!files.count(base + ".scr") || !files.count(base + ".dat"))
                missing.Add("scene", scene, where);
        }
        for (const std::string& file : Matches(source.text, filePattern)) {
            ++filesSeen;
            // A name ending in '_' is the stem of numbered pictures, counted from 1.
            const std::string name = file.back() == '_' ? file + "1" : file;
            bool found = false;
            for (const char* extension : {"", ".png", ".jpg", ".jpeg", ".j2k", ".jp2", ".xml", ".ogg", ".ogv"})
                found = found || files.count(Lower(name + extension));
            if (!found)
                missing.Add("file", file, where);
        }
        std::vector<std::string> ids = Matches(source.text, textPattern);
        std::vector<std::string> objects = Matches(source.text, objectPattern);
        // A shell screen is one scene; its objects are looked up in it.
        const bool oneScene = source.shell && scenes.size() == 1;
        const std::set<std::string> present = oneScene ? SceneObjects(root, scenes[0]) : std::set<std::string>();
        if (source.shell) {
            auto it = std::sregex_iterator(source.text.begin(), source.text.end(), labelPattern);
            for (; it != std::sregex_iterator(); ++it) {
                objects.push_back((*it)[1].str());
                // A pair of objects ({"CHECK_1", "CHECK_2"}) is no label.
                for (int group : {2, 3})
                    if ((*it)[group].matched && !present.count(Lower((*it)[group].str())))
                        ids.push_back((*it)[group].str());
            }
        }
        for (const std::string& id : ids) {
            ++textsSeen;
            if (!texts.count(id))
                missing.Add("text", id, where);
        }
        if (oneScene) {
            for (const std::string& object : objects) {
                ++objectsSeen;
                if (!present.count(Lower(object)) && !OptionalObject(scenes[0], object))
                    missing.Add("object", scenes[0] + ":" + object, where);
            }
        }
        // The sound player loads "Sounds/<name>" in any of its formats.
        for (const std::string& sound : Matches(source.text, soundPattern)) {
            bool found = false;
            for (const char* extension : {".ogg", ".wav", ".mp3", ".au"})
                found = found || files.count(Lower("Sounds/" + sound + extension));
            if (!found)
                missing.Add("sound", sound, where);
        }
    }
    // The scan found the screens at all (a changed call shape would otherwise pass silently).
    EXPECT_GT(scenesSeen, 10);
    EXPECT_GT(filesSeen, 10);
    EXPECT_GT(textsSeen, 20);
    EXPECT_GT(objectsSeen, 10);

    std::string report;
    for (const std::string& line : missing.required)
        report += "  " + line + "\n";
    EXPECT_TRUE(missing.required.empty()) << "missing from data/:\n" << report;
}

namespace {

// The string literals among the arguments of every PlaySound(...) call in a source text.
std::vector<std::string> SoundLiterals(const std::string& text)
{
    std::vector<std::string> names;
    const std::string call = "PlaySound(";
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        size_t end = at + call.size();
        for (int depth = 1; end < text.size() && depth > 0; ++end)
            depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
        const std::string arguments = text.substr(at + call.size(), end - at - call.size());
        for (const std::string& name : Matches(arguments, std::regex("\"([^\"]+)\"")))
            names.push_back(name);
    }
    return names;
}

// The puzzle sources a sample location can open: the files registering the names its scripts
// give to PUZZLE=, and the puzzle helpers those files include, as far as they reach.
std::map<fs::path, std::string> SamplePuzzleSources(const fs::path& root, std::set<std::string>& unknown)
{
    std::set<std::string> used;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Data/Scripts"))
        if (entry.path().extension() == ".xml")
            for (const std::string& name : Matches(ReadAll(entry.path()), std::regex("PUZZLE=([A-Za-z0-9_]+)")))
                used.insert(Lower(name));
    const fs::path folder = fs::path(ORVO_SOURCE_DIR) / "src/game/puzzles";
    const std::regex registration("ORVO_REGISTER_PUZZLE\\(\\s*\\w+\\s*,\\s*\"([^\"]+)\"");
    std::vector<fs::path> pending;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".cpp")
            for (const std::string& name : Matches(ReadAll(entry.path()), registration))
                if (used.erase(Lower(name)))
                    pending.push_back(entry.path());
    unknown = used;

    std::map<fs::path, std::string> sources;
    while (!pending.empty()) {
        const fs::path path = pending.back();
        pending.pop_back();
        if (sources.count(path))
            continue;
        sources[path] = ReadAll(path);
        fs::path header = path;
        header.replace_extension(".h");
        for (const std::string& include :
             Matches(sources[path] + ReadAll(header), std::regex("#include \"game/puzzles/(\\w+)\\.h\""))) {
            const fs::path helper = folder / (include + ".cpp");
            if (fs::exists(helper))
                pending.push_back(helper);
        }
    }
    return sources;
}

} // namespace

// Every sound a puzzle of the sample game plays has a file under Sounds/ that decodes: the names
// come from the puzzles' own calls and click-sound tables, so a sound added to a puzzle without
// its file fails here instead of playing nothing.
TEST(SampleData, HasAPlayableFileForEverySoundThePuzzlesPlay)
{
    const fs::path root = fs::path(ORVO_SOURCE_DIR) / "data";
    std::set<std::string> unknown;
    const std::map<fs::path, std::string> sources = SamplePuzzleSources(root, unknown);
    EXPECT_TRUE(unknown.empty()) << "scripts open puzzles no source registers: " << *unknown.begin();
    EXPECT_GT(sources.size(), 50u);

    // Names built with a number: the format and the numbers a puzzle plays.
    struct Numbered {
        const char* format;
        int first, last;
    } numbered[] = {
        {"piano_%d", 1, 8}, // one per key
    };
    // The shared click-and-glide and pair-matching plays take their click from a table.
    const std::regex tableSound("TokenSet \\w+ = \\{\\d+, '.', \"([^\"]+)\"\\}|"
                                "PairSet \\w+ = \\{\"[^\"]*\", \\d+, '.', \"([^\"]+)\"");
    std::map<std::string, std::string> sounds; // name -> where it is played
    for (const auto& [path, text] : sources) {
        const std::string where = fs::relative(path, ORVO_SOURCE_DIR).generic_string();
        std::vector<std::string> names = SoundLiterals(text);
        for (const std::string& name : Matches(text, tableSound))
            names.push_back(name);
        for (const std::string& name : names) {
            if (name.find('%') == std::string::npos) {
                sounds.emplace(name, where);
                continue;
            }
            const Numbered* range = nullptr;
            for (const Numbered& n : numbered)
                range = name == n.format ? &n : range;
            if (!range) {
                ADD_FAILURE() << where << " plays " << name << ": give its numbers in this test's table";
                continue;
            }
            for (int k = range->first; k <= range->last; ++k) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, range->format, k);
                sounds.emplace(buffer, where);
            }
        }
    }
    EXPECT_GT(sounds.size(), 40u);

    // The sound manager tries Sounds/<name> as WAV, then Ogg, then AU, the name in any case.
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::directory_iterator(root / "Sounds"))
        if (entry.is_regular_file())
            files.emplace(Lower(entry.path().filename().string()), entry.path());
    std::string missing;
    for (const auto& [name, where] : sounds) {
        SCOPED_TRACE(name + " (played in " + where + ")");
        const fs::path* file = nullptr;
        // Later extensions here win, as the loader would pick them.
        for (const char* extension : {".au", ".ogg", ".wav"}) {
            auto it = files.find(Lower(name + extension));
            file = it != files.end() ? &it->second : file;
        }
        if (!file) {
            missing += "  " + name + " (played in " + where + ")\n";
            continue;
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadAudioFile(file->string(), bytes));
        std::vector<int16_t> pcm;
        int channels = 0, rate = 0;
        std::string error;
        EXPECT_TRUE(DecodeAudioFile(AudioBytes::Own(std::move(bytes)), pcm, channels, rate, &error)) << error;
        int peak = 0;
        for (int16_t v : pcm)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 1000) << "silent";
    }
    EXPECT_TRUE(missing.empty()) << "no sound file in data/Sounds for:\n" << missing;
}

// data/ is what the regeneration step writes now: byte for byte, no file more or less.
TEST(SampleData, IsWhatTheDataToolsWrite)
{
    OrvoTest::TempDir out;
    const std::string tools = fs::path(OrvoTest::ToolPath("makesample")).parent_path().string();
    const std::string command = "bash \"" ORVO_SOURCE_DIR "/scripts/make-sample-data.sh\" \"" + tools + "\" \"" +
                                out.Path() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const fs::path data = fs::path(ORVO_SOURCE_DIR) / "data";
    std::map<std::string, fs::path> written, committed;
    for (const auto& entry : fs::recursive_directory_iterator(out.Path()))
        if (entry.is_regular_file())
            written[fs::relative(entry.path(), out.Path()).generic_string()] = entry.path();
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.is_regular_file())
            committed[fs::relative(entry.path(), data).generic_string()] = entry.path();

    for (const auto& [name, path] : written) {
        SCOPED_TRACE(name);
        auto it = committed.find(name);
        if (it == committed.end()) {
            ADD_FAILURE() << "written by the tools but not in data/";
            continue;
        }
        EXPECT_TRUE(ReadAll(path) == ReadAll(it->second)) << "differs from data/ (run scripts/make-sample-data.sh)";
    }
    for (const auto& [name, path] : committed)
        EXPECT_TRUE(written.count(name)) << name << " is in data/ but no tool writes it";
}


namespace {

// Reads pictures from their files, as the game does.
bool ReadPicture(const std::string& path, std::vector<uint32_t>& argb, int& w, int& h)
{
    std::unique_ptr<Orvo::ImageLib::Image> picture(Orvo::ImageLib::ReadPNGImage(path));
    if (!picture)
        return false;
    w = picture->mWidth;
    h = picture->mHeight;
    argb.assign(picture->mBits, picture->mBits + size_t(w) * size_t(h));
    return true;
}

} // namespace

// The sample game's title font as makefonts writes it into data/: its descriptor loads through
// the real font path, maps every printable character but the backslash, kerns its pairs, and
// draws light letters over a dark shadow.
TEST(SampleData, TitleFontLoadsAndDraws)
{
    OrvoTestFonts::FontTestApp app(ReadPicture);
    Orvo::ImageFont font(&app, ORVO_SOURCE_DIR "/data/fonts/title.txt");
    ASSERT_TRUE(font.IsLoaded()) << (app.mErrors.empty() ? "" : app.mErrors[0]);
    EXPECT_TRUE(app.mErrors.empty());
    ASSERT_NE(font.mFontData, nullptr);
    EXPECT_EQ(font.mFontData->mFontLayerList.size(), 2u);
    EXPECT_GT(font.GetAscent(), 20);
    EXPECT_GT(font.GetHeight(), font.GetAscent());
    for (int c = 33; c < 127; ++c) {
        if (c != '\\') {
            EXPECT_GT(font.CharWidth(char(c)), 0) << "character " << char(c);
        }
    }
    EXPECT_GT(font.CharWidth(' '), 0);
    EXPECT_LT(font.StringWidth("To"), font.CharWidth('T') + font.CharWidth('o'));
    EXPECT_EQ(font.StringWidth("oT"), font.CharWidth('T') + font.CharWidth('o'));

    // On mid grey: the letters lighten it, their shadow darkens it below and to the right.
    Orvo::MemoryImage canvas;
    canvas.Create(320, 60);
    std::fill(canvas.GetBits(), canvas.GetBits() + 320 * 60, 0xFF808080u);
    canvas.NotifyBitsChanged();
    Orvo::Graphics g(&canvas);
    g.SetFont(&font);
    g.SetColor(Orvo::Color::White);
    g.DrawString("Stillreach", 10, 40);
    int light = 0, dark = 0;
    for (int i = 0; i < 320 * 60; ++i) {
        const int green = int((canvas.GetBits()[i] >> 8) & 0xFF);
        light += green > 0xC0;
        dark += green < 0x50;
    }
    EXPECT_GT(light, 200);
    EXPECT_GT(dark, 50);
}

}  // namespace SampleDataTest
