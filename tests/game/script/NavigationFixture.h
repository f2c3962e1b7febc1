// A small game for the navigation and saved-game tests: a hall with two close-ups, a cellar
// with a puzzle, the shop, an "Items" scene and a journal, loaded by a Player over its real
// in-game screen. Every location's INIT item logs its ENTER and LEAVE through CMD, which the
// host records in order.
#pragma once

#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace NavTest {

// Indexes into Screens, following the order of the names in all.xml. kShop is the location called
// PENGUIN_IGLOO there.
enum Screen { kHall, kSafe, kDrawer, kCellar, kShop };

class LoggingHost : public ScreenSelectHost {
public:
    using ScreenSelectHost::ScreenSelectHost;
    // Only CMD is recorded, by its argument alone. Other commands that reach the host are dropped
    // without calling the base class.
    void RunCommand(int code, const std::string& argument, Orvo::SceneObject*, Orvo::SceneObject*, ScriptItem*,
                    bool) override
    {
        if (code == SC_CMD)
            log.push_back(argument);
    }
    std::vector<std::string> log;
};

// A puzzle that keeps one value under a key of its own and records what the screen tells it.
class KeyPuzzle : public CEventListener {
public:
    // Made without a second argument of its own; the scene handed to MakeKeyPuzzle is not used.
    KeyPuzzle() : CEventListener(3, nullptr) {}
    bool SaveState(KeyValueStore* store) override
    {
        // LoadState reads this same key, so a value set before saving must come back through the
        // store.
        store->SetInt("KEYPUZZLE_VALUE", value);
        return true;
    }
    bool LoadState(KeyValueStore* store) override
    {
        value = store->GetInt("KEYPUZZLE_VALUE");
        return true;
    }
    // Only the click count is kept, one entry for each release, so the size of the list is the
    // number of releases.
    void MouseUp(int, int, int clickCount) override { releases.push_back(clickCount); }
    void OnEnter() override { ++entered; }
    int value = 0;
    int entered = 0;
    std::vector<int> releases;
};

// A plain function, because SetScriptPuzzleMaker takes its address. CELLAR.xml asks for KEYPUZZLE
// by name; another name gets null, meaning no puzzle.
inline CEventListener* MakeKeyPuzzle(const std::string& name, Orvo::QelFile*)
{
    return name == "KEYPUZZLE" ? new KeyPuzzle() : nullptr;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // On failure this returns from WriteText only, and the writing of the other files continues.
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

inline void WriteScenes(const SceneTest::SceneDir& dir)
{
    using SceneTest::SceneSpec;
    // Objects stand in one row, 50 apart from x = 50: in the hall KEY is at 50, DOOR at 100, LAMP
    // at 150 and VASE at 200. With frames 20 wide, neighbours never overlap.
    auto scene = [&](const char* name, std::vector<const char*> objects) {
        SceneSpec s;
        int16_t x = 50;
        for (const char* o : objects) {
            s.Add(s.AddName(o, {{0, 0, 20, 20}}), x, 100);
            // The sum is an int, so it is cast back to the scene's 16-bit coordinate.
            x = int16_t(x + 50);
        }
        dir.Write(name, s);
    };
    scene("HALL", {"KEY", "DOOR", "LAMP", "VASE"});
    scene("SAFE", {"DIAL"});
    scene("DRAWER", {"NOTE"});
    scene("CELLAR", {"BOX", "BARREL", "ROPE"});
    scene("PENGUIN_IGLOO", {"COUNTER"});
    scene("Items", {"KEY", "ROPE"});
    // Journal entries join a lower-case location name and a kind. The cellar has all four kinds,
    // the hall lacks a question, and x matches no location written here.
    scene("diary", {"SELECTION", "hall_location", "cellar_question", "cellar_location", "cellar_task",
                    "cellar_complete", "hall_task", "hall_complete", "x_location"});
}

// The argument is only a label for the log and need not be the location's name: the shop passes
// SHOP, so entering it logs ENTER_SHOP.
inline std::string Events(const char* location)
{
    const std::string l = location;
    return "<item name=\"INIT\"><action name=\"ENTER\" script=\"CMD=ENTER_" + l +
           "\"/><action name=\"LEAVE\" script=\"CMD=LEAVE_" + l + "\"/></item>";
}

inline void WriteScripts(const SceneTest::SceneDir& dir)
{
    const std::string scripts = dir.Path() + "/Data/Scripts/";
    // LoadAll works from this list. Its order must match the Screen enum, with main after the
    // locations so that it shifts no index.
    WriteText(scripts + "all.xml",
              "<scripts><script name=\"HALL\"/><script name=\"SAFE\"/><script name=\"DRAWER\"/>"
              "<script name=\"CELLAR\"/><script name=\"PENGUIN_IGLOO\"/><script name=\"main\"/></scripts>");
    WriteText(scripts + "HALL.xml", "<items>" + Events("HALL") +
                                        "<item name=\"KEY\"/><item name=\"DOOR\"/><item name=\"VASE\"/></items>");
    // The parent is given on an item inside the close-up, not in all.xml.
    WriteText(scripts + "SAFE.xml", "<items>" + Events("SAFE") + "<item name=\"DIAL\" script=\"PARENT=HALL\"/></items>");
    WriteText(scripts + "DRAWER.xml",
              "<items>" + Events("DRAWER") + "<item name=\"NOTE\" script=\"PARENT=HALL\"/></items>");
    WriteText(scripts + "CELLAR.xml",
              "<items>" + Events("CELLAR") + "<item name=\"BOX\" script=\"PUZZLE=KEYPUZZLE\"/></items>");
    WriteText(scripts + "PENGUIN_IGLOO.xml", "<items>" + Events("SHOP") + "</items>");
    // LOOP logs TICK, waits one second and then starts itself again, so it adds a TICK each round
    // and never ends by itself.
    WriteText(scripts + "main.xml",
              "<items><item name=\"KEY\"/><item name=\"ROPE\"/><item name=\"LAMP_OIL\"/>"
              "<item name=\"LOOPER\"><action name=\"LOOP\" script=\"CMD=TICK DELAY=1 ACTION=LOOP\"/></item>"
              "</items>");
}

// The game in a temporary folder; the puzzle maker is installed for its lifetime.
struct Game {
    // The order matters: the player is built with the host's address, so it comes after the host
    // and is destroyed before it, and the folder goes last.
    SceneTest::SceneDir dir;
    LoggingHost host;
    Player player;

    explicit Game(GameApp* app = nullptr, MainMenu* menu = nullptr) : player(app, menu, &host)
    {
        // The host and the puzzle maker must both be in place before LoadAll, which builds the
        // screens and the cellar's puzzle from the scripts.
        host.SetPlayer(&player);
        SetScriptPuzzleMaker(&MakeKeyPuzzle);
        WriteScenes(dir);
        WriteScripts(dir);
        player.LoadAll();
        // Drops whatever loading logged, so a test's log starts with its own first step.
        host.log.clear();
    }
    // The maker is a global setting, so it is cleared here to keep it from reaching the next test.
    ~Game() { SetScriptPuzzleMaker(nullptr); }

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    ScreenRecord& Record(int screen) { return Screen().Screens.at(size_t(screen)); }
    Orvo::QelFile* Scene(int screen) { return Record(screen).Scene; }
    // Null when the cellar has no puzzle or one of another type, so a test can also check that it
    // is absent.
    KeyPuzzle* Puzzle() { return dynamic_cast<KeyPuzzle*>(Record(kCellar).Puzzle); }
    void Go(int screen) { Screen().SetActiveScreen(unsigned(screen)); }
    bool Execute(int code, const std::string& argument)
    {
        // Runs the command directly, with no objects and no item behind it, so it suits commands
        // that need neither.
        return player.ExecuteCommand(code, argument, nullptr, nullptr, nullptr, false);
    }
    // Puts the command straight into the player's queue without parsing a DELAY script. Nothing
    // runs here; it waits for the player's updates.
    void Queue(int code, const std::string& argument, float delay)
    {
        DelayedCommand d;
        d.command.code = code;
        d.command.argument = argument;
        d.delay = delay;
        player.mDelayed.push_back(d);
    }
};

} // namespace NavTest
