// A small game with a hidden-object location for the search and jigsaw tests. VAULT (0) starts
// its search at load (HOSCENE=KEY) and so gets the jigsaw scene VAULT_puzzle: the empty picture
// and 48 pieces on an 8 x 6 grid. HALL (1) is a plain location. The frame scene "PuzzleFrame"
// and the frost frames are written too. Scenes hit-test by rectangles, so no pictures are
// needed. The host records the screen's sounds and the CMD words the scripts run.
#pragma once

#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace HiddenTest {

enum Screen { kVault, kHall };

class RecordingHost : public ScreenSelectHost {
public:
    using ScreenSelectHost::ScreenSelectHost;
    void RunCommand(int code, const std::string& argument, Orvo::SceneObject*, Orvo::SceneObject*, ScriptItem*,
                    bool) override
    {
        if (code == SC_CMD)
            log.push_back(argument);
    }
    void PlaySound(const std::string& name, bool, bool, bool) override { sounds.push_back(name); }
    float GlobalTime() const override { return 1.0f; }

    int Logged(const std::string& word) const { return int(std::count(log.begin(), log.end(), word)); }
    int Played(const std::string& sound) const { return int(std::count(sounds.begin(), sounds.end(), sound)); }
    void Clear()
    {
        log.clear();
        sounds.clear();
    }

    std::vector<std::string> log;
    std::vector<std::string> sounds;
};

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The fifteen plain objects of the vault, in scene order from index 0.
inline const std::vector<std::string>& VaultItems()
{
    static const std::vector<std::string> names = {"CUP",  "BELL", "COIN",   "KEY",  "FAN",  "GLOVE", "HAT", "JAR",
                                                   "LAMP", "MASK", "NEEDLE", "ORB",  "PIPE", "QUILL", "RING"};
    return names;
}

// Plain objects at x = 50, 100, ... on y = 100, each a 20 x 20 frame around its centre. Then the
// composites: PART_WHEEL (x 100, y 300) for target_WHEEL (x 300, y 300) assembling WHEEL, with
// the two animation objects anim_PART_WHEEL_1 (a track of 0.5 s) and anim_PART_WHEEL_2 (0.3 s);
// PART_GEAR (x 100, y 400) for target_GEAR (x 300, y 400) assembling GEAR, without animation;
// and EFFECT_MORPH_FOX at (600, 400).
inline void WriteVault(const SceneTest::SceneDir& dir)
{
    SceneTest::SceneSpec s;
    auto add = [&](const char* name, int16_t x, int16_t y, uint8_t flags = 0) -> SceneTest::ObjectSpec& {
        return s.Add(s.AddName(name, {{0, 0, 20, 20}}), x, y, flags);
    };
    int16_t x = 50;
    for (const std::string& name : VaultItems()) {
        add(name.c_str(), x, 100);
        x = int16_t(x + 50);
    }
    add("PART_WHEEL", 100, 300);
    add("target_WHEEL", 300, 300);
    add("WHEEL", 300, 300);
    add("anim_PART_WHEEL_1", 200, 300, 0x04).track.end = 500;
    add("anim_PART_WHEEL_2", 200, 300, 0x04).track.end = 300;
    add("PART_GEAR", 100, 400);
    add("target_GEAR", 300, 400);
    add("GEAR", 300, 400);
    add("EFFECT_MORPH_FOX", 600, 400);
    dir.Write("VAULT", s);
}

// Object 0 is the empty picture; pieces 1 to 48 sit at home on an 8 x 6 grid 40 px apart.
inline void WriteJigsaw(const SceneTest::SceneDir& dir)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("EMPTY", {{0, 0, 320, 240}}), 160, 120);
    const uint16_t piece = s.AddName("PIECE", {{0, 0, 40, 40}});
    for (int i = 0; i < 48; ++i)
        s.Add(piece, int16_t(20 + 40 * (i % 8)), int16_t(20 + 40 * (i / 8)));
    dir.Write("VAULT_puzzle", s);
}

inline void WriteFrame(const SceneTest::SceneDir& dir)
{
    SceneTest::SceneSpec s;
    auto add = [&](const char* name, int16_t x, int16_t y) { s.Add(s.AddName(name, {{0, 0, 40, 40}}), x, y); };
    add("PUZZLE_MODE", 1100, 60);
    add("PUZZLE_MODE_PRESSED", 1100, 60);
    add("HO_MODE", 1100, 60);
    add("HO_MODE_PRESSED", 1100, 60);
    add("HELP", 120, 60);
    add("HELP_PRESSED", 120, 60);
    add("HOT", 40, 300);
    for (const char* extra : {"FRAME_EXTRA_1", "FRAME_EXTRA_2", "FRAME_EXTRA_3", "FRAME_EXTRA_4"})
        add(extra, 640, 400);
    dir.Write("PuzzleFrame", s);

    SceneTest::SceneSpec frost;
    for (const char* name : {"FROST_1", "FROST_2", "FROST_3"})
        frost.Add(frost.AddName(name, {{0, 0, 20, 20}}), 10, 10);
    dir.Write("AnimFrost", frost);
}

inline void WriteGame(const SceneTest::SceneDir& dir)
{
    WriteVault(dir);
    WriteJigsaw(dir);
    WriteFrame(dir);
    SceneTest::SceneSpec hall;
    hall.Add(hall.AddName("DOOR", {{0, 0, 20, 20}}), 100, 100);
    dir.Write("HALL", hall);
    SceneTest::SceneSpec items;
    items.Add(items.AddName("KEY", {{0, 0, 20, 20}}), 10, 10);
    dir.Write("Items", items);

    const std::string scripts = dir.Path() + "/Data/Scripts/";
    WriteText(scripts + "all.xml",
              "<scripts><script name=\"VAULT\"/><script name=\"HALL\"/><script name=\"main\"/></scripts>");
    std::string vault = "<items><item name=\"INIT\" script=\"HOSCENE=KEY\">"
                        "<action name=\"APPLY_PART\" script=\"CMD=APPLY_PART\"/>"
                        "<action name=\"ALLFOUND\" script=\"CMD=ALLFOUND\"/>";
    for (const std::string& name : VaultItems())
        vault += "<action name=\"FOUND_" + name + "\" script=\"CMD=FOUND_" + name + "\"/>";
    vault += "</item></items>";
    WriteText(scripts + "VAULT.xml", vault);
    WriteText(scripts + "HALL.xml", "<items><item name=\"DOOR\"/></items>");
    WriteText(scripts + "main.xml", "<items><item name=\"KEY\"/></items>");
}

// The game in a temporary folder, started in the vault with its search under way.
struct Game {
    SceneTest::SceneDir dir;
    RecordingHost host;
    Player player;

    Game() : player(nullptr, nullptr, &host)
    {
        host.SetPlayer(&player);
        WriteGame(dir);
        player.LoadAll();
        for (ScreenRecord& record : Screen().Screens)
            if (record.Scene)
                record.Scene->rectangleHitTest = true;
        Screen().PuzzleFrame->rectangleHitTest = true;
        host.Clear();
    }

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    ScreenRecord& Vault() { return Screen().Screens.at(kVault); }
    Orvo::QelFile* Scene() { return Vault().Scene; }
    Orvo::QelFile* Jigsaw() { return Vault().JigsawScene; }
    Orvo::SceneObject* Object(const char* name) { return Scene()->FindObject(name); }
    int Index(const char* name) { return Scene()->FindObjectIndex(name); }
    Orvo::SceneObject* Piece(int i) { return Jigsaw()->objects.at(size_t(i)); }
    Orvo::SceneObject* FrameObject(const char* name) { return Screen().PuzzleFrame->FindObject(name); }

    // The list to find, by object names.
    void List(const std::vector<std::string>& names)
    {
        Vault().HOSceneItems.clear();
        for (const std::string& name : names)
            Vault().HOSceneItems.push_back(Index(name.c_str()));
    }
    // A click on the object's centre, in screen coordinates.
    void Click(Orvo::SceneObject* o)
    {
        const int x = int(o->x) + o->scene->offsetX, y = int(o->y) + o->scene->offsetY;
        Screen().MouseMove(x, y);
        Screen().MouseDown(x, y, 1);
    }
    void Click(const char* name) { Click(Object(name)); }
    // Frames until every fade in the location has run out.
    void Settle(int frames = 100)
    {
        for (int i = 0; i < frames; ++i)
            Screen().Update(1);
    }
};

} // namespace HiddenTest
