// A small running game for the command and frame tests: two locations with a few objects, a
// shop location, an "Items" scene and the scripts, loaded by a Player over its real in-game
// screen. The host records sounds and answers texts.
#pragma once

#include "game/scene/SceneFixture.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ScriptGameTest {

class RecordingGameHost : public ScreenSelectHost {
public:
    using ScreenSelectHost::ScreenSelectHost;

    // "NAME" played, "!NAME" looped, "-NAME" released, "~NAME" at the music volume.
    void PlaySound(const std::string& name, bool release, bool loop, bool musicVolume) override
    {
        sounds.push_back((release ? "-" : loop ? "!" : musicVolume ? "~" : "") + name);
    }
    // Every id reads "<id>" except those listed as having no text.
    std::string GetString(const std::string& id) const override
    {
        return untranslated.count(id) ? std::string() : "<" + id + ">";
    }
    int Count(const std::string& sound) const
    {
        int n = 0;
        for (const std::string& s : sounds)
            n += s == sound;
        return n;
    }

    std::vector<std::string> sounds;
    std::set<std::string> untranslated;
};

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// HALL (0): DOOR, LAMP with its shadow, two CANDLEs, CHEST (a track in the file, looping),
// VASE, target_KEY with PART_KEY and KEY. CELLAR (1): BOX and BARREL, both with tracks, and
// twelve JUNK objects.
// PENGUIN_IGLOO (2): the shop. Tip: the tutorial help's objects. Items: the inventory pictures of KEY and ROPE, and their hint
// pictures "_KEY" and "_ROPE".
inline void WriteScenes(const SceneTest::SceneDir& dir)
{
    using SceneTest::SceneSpec;
    SceneSpec hall;
    auto add = [&](SceneSpec& s, const char* name, int16_t x, int16_t y, uint8_t flags = 0) -> SceneTest::ObjectSpec& {
        return s.Add(s.AddName(name, {{0, 0, 20, 20}}), x, y, flags);
    };
    add(hall, "DOOR", 100, 100);
    add(hall, "LAMP", 200, 200);
    add(hall, "LAMP_Shadow", 205, 205);
    const uint16_t candle = hall.AddName("CANDLE", {{0, 0, 20, 20}});
    hall.Add(candle, 300, 100);
    hall.Add(candle, 320, 100);
    add(hall, "CHEST", 300, 300, 0x04).track.end = 1000;
    add(hall, "VASE", 400, 400);
    add(hall, "PART_KEY", 500, 100);
    add(hall, "target_KEY", 500, 300);
    add(hall, "KEY", 500, 300);
    dir.Write("HALL", hall);

    SceneSpec cellar;
    add(cellar, "BOX", 50, 50, 0x04).track.end = 1000;
    add(cellar, "BARREL", 80, 80, 0x04).track.end = 1000;
    for (int i = 0; i < 12; ++i)
        add(cellar, ("JUNK" + std::to_string(i)).c_str(), int16_t(100 + 10 * i), 200);
    dir.Write("CELLAR", cellar);

    SceneSpec shop;
    add(shop, "COUNTER", 10, 10);
    dir.Write("PENGUIN_IGLOO", shop);

    SceneSpec tip;
    for (const char* name : {"TIP", "ARROW", "BOX_1", "CHECK_1"})
        add(tip, name, 0, 0);
    dir.Write("Tip", tip);

    SceneSpec items;
    add(items, "KEY", 10, 10);
    add(items, "_KEY", 30, 10);
    add(items, "ROPE", 50, 10);
    add(items, "_ROPE", 70, 10);
    dir.Write("Items", items);
}

inline void WriteScripts(const SceneTest::SceneDir& dir)
{
    const std::string scripts = dir.Path() + "/Data/Scripts/";
    WriteFile(scripts + "all.xml",
              "<scripts><script name=\"HALL\"/><script name=\"CELLAR\"/><script name=\"PENGUIN_IGLOO\"/>"
              "<script name=\"main\"/></scripts>");
    WriteFile(scripts + "HALL.xml",
              "<items>"
              "<item name=\"INIT\"><action name=\"ENTER\" script=\"SET=HALL_ENTERED NAV=CELLAR\"/></item>"
              "<item name=\"DOOR\"><action name=\"CLICK\" script=\"NAV=CELLAR\"/>"
              "<action name=\"OPEN\" script=\"SET=DOOR_OPENED\"/></item>"
              "<item name=\"LAMP\"/><item name=\"CANDLE\"/><item name=\"CHEST\"/><item name=\"VASE\"/>"
              "<item name=\"NOTE\"><action name=\"CLICK\" script=\"TIP=NOTE_TEXT\"/></item>"
              "</items>");
    WriteFile(scripts + "CELLAR.xml",
              "<items><item name=\"BOX\"><action name=\"OPEN\" script=\"SET=BOX_OPENED\"/></item>"
              "<item name=\"BARREL\"><action name=\"OPEN\" script=\"SET=BARREL_OPENED\"/></item></items>");
    WriteFile(scripts + "PENGUIN_IGLOO.xml",
              "<items><item name=\"INIT\"><action name=\"COLLECTION_SHELL\" script=\"SET=SHELL_SHOWN\"/>"
              "</item></items>");
    WriteFile(scripts + "main.xml",
              "<items><item name=\"INIT\"><action name=\"SPAWN\" script=\"SET=SPAWNED\"/></item>"
              "<item name=\"KEY\"/><item name=\"ROPE\"/><item name=\"GEM\" script=\"GROUP=4\"/>"
              "<item name=\"PEARL\" script=\"GROUP=4\"/><item name=\"COIN_BAG\"/></items>");
}

// The game, loaded in a temporary folder. Members are made in order: the folder, the host (it
// keeps the player's address only), then the player.
struct Game {
    SceneTest::SceneDir dir;
    RecordingGameHost host{&player};
    Player player{nullptr, nullptr, &host};

    Game()
    {
        WriteScenes(dir);
        WriteScripts(dir);
        player.LoadAll();
    }

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    Orvo::QelFile* Scene(int screen) { return Screen().Screens.at(size_t(screen)).Scene; }
    Orvo::SceneObject* Object(int screen, const char* name) { return Scene(screen)->FindObject(name); }
    ScriptItem* Item(int screen, const char* name) { return player.FindItem(name, player.ItemsOf(screen)); }
    ScriptItem* Global(const char* name) { return player.FindItem(name, nullptr); }

    // Runs a command text as the named item of a location (or of the global list with -1),
    // bound against that location's scene; returns the runner's result.
    bool Run(int screen, const char* itemName, const char* text, bool instant = false)
    {
        std::vector<ScriptCommand> commands;
        Player::ParseCommands(text, commands);
        player.BindCommands(commands, screen);
        ScriptItem* item = itemName ? player.FindItem(itemName, player.ItemsOf(screen)) : nullptr;
        EXPECT_TRUE(!itemName || item) << itemName;
        return player.RunCommands(commands, item, instant);
    }
    // One command as the in-game screen and the puzzles call it: no objects and no item.
    bool Execute(int code, const std::string& argument, bool instant = false)
    {
        return player.ExecuteCommand(code, argument, nullptr, nullptr, nullptr, instant);
    }
    // Picks a global item up as the found-items message would hand it out.
    void Hold(const char* name) { ASSERT_TRUE(player.AddToInventory(name, 100.0f)) << name; }
};

} // namespace ScriptGameTest
