// A small game for the hint, skip and puzzle-hosting tests, loaded by a Player over its real
// in-game screen in a temporary folder:
//   SHORE (0)  --DOOR_CABIN-->  CABIN (1)  --DOOR_TOWER-->  TOWER (2), whose HINT marks LAMP;
//   CABIN also leads back to SHORE and into DESK (3), a close-up with a puzzle that logs its
//   SOLVED, SKIP and RESTART actions; SEARCH (4) is a hidden-object scene of twelve items and a
//   composite GEM (PART_GEM applied to target_GEM, whose linked child is its glow).
// Exits take a pointer image by hand, since the tests run without the board's cursor scene.
#pragma once

#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace HintTest {

enum Screen { kShore, kCabin, kTower, kDesk, kSearch };

// Logs the arguments of CMD in order, so the tests see which script actions ran.
class LoggingHost : public ScreenSelectHost {
public:
    using ScreenSelectHost::ScreenSelectHost;
    void RunCommand(int code, const std::string& argument, Orvo::SceneObject*, Orvo::SceneObject*, ScriptItem*,
                    bool) override
    {
        if (code == SC_CMD)
            log.push_back(argument);
    }
    std::vector<std::string> log;
};

// A puzzle in play that counts what the screen does to it.
class TestPuzzle : public CEventListener {
public:
    explicit TestPuzzle(Orvo::QelFile* scene) : CEventListener(3, scene) {}
    bool IsInPlay() override { return inPlay; }
    bool Skip() override
    {
        ++skips;
        return sCompletesItself;
    }
    bool Restart() override
    {
        ++restarts;
        return true;
    }
    void MouseMove(int x, int y) override { moves.push_back({x, y}); }
    void MouseUp(int, int, int clickCount) override { releases.push_back(clickCount); }

    bool inPlay = true;
    int skips = 0;
    int restarts = 0;
    int moved = 0; // the puzzle's own state, which a restart starts over
    std::vector<std::pair<int, int>> moves;
    std::vector<int> releases;

    static bool sCompletesItself;
    static int sMade;
};

inline bool TestPuzzle::sCompletesItself = false;
inline int TestPuzzle::sMade = 0;

inline CEventListener* MakeTestPuzzle(const std::string& name, Orvo::QelFile* scene)
{
    if (name != "TESTPUZZLE")
        return nullptr;
    ++TestPuzzle::sMade;
    return new TestPuzzle(scene);
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Objects in a row, each 20 x 20, so rectangle hit tests find them at (50 + 50 i, 100).
inline void WriteRow(const SceneTest::SceneDir& dir, const char* scene, const std::vector<std::string>& objects)
{
    SceneTest::SceneSpec s;
    int16_t x = 50;
    for (const std::string& o : objects) {
        s.Add(s.AddName(o, {{0, 0, 20, 20}}), x, 100);
        x = int16_t(x + 50);
    }
    dir.Write(scene, s);
}

inline std::vector<std::string> SearchObjects()
{
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back("OBJ" + std::to_string(i));
    for (const char* n : {"PART_GEM", "target_GEM", "GEM", "GLOW"})
        names.push_back(n);
    return names;
}

inline void WriteScenes(const SceneTest::SceneDir& dir)
{
    WriteRow(dir, "SHORE", {"DOOR_CABIN", "ROCK"});
    WriteRow(dir, "CABIN", {"DOOR_SHORE", "DOOR_TOWER", "DESK_SPOT", "CHAIR"});
    WriteRow(dir, "TOWER", {"LAMP"});
    WriteRow(dir, "DESK", {"PAPER", "INK"});
    WriteRow(dir, "SEARCH", SearchObjects());
    WriteRow(dir, "Items", {"KEY"});
    WriteRow(dir, "PuzzleFrame",
             {"PUZZLE_MODE", "PUZZLE_MODE_PRESSED", "HO_MODE", "HO_MODE_PRESSED", "HELP", "HELP_PRESSED"});
}

inline std::string Init(const std::string& actions)
{
    return "<item name=\"INIT\">" + actions + "</item>";
}

inline void WriteScripts(const SceneTest::SceneDir& dir, bool towerHint)
{
    const std::string scripts = dir.Path() + "/Data/Scripts/";
    WriteText(scripts + "all.xml",
              "<scripts><script name=\"SHORE\"/><script name=\"CABIN\"/><script name=\"TOWER\"/>"
              "<script name=\"DESK\"/><script name=\"SEARCH\"/><script name=\"main\"/></scripts>");
    WriteText(scripts + "SHORE.xml",
              "<items><item name=\"DOOR_CABIN\"><action name=\"CLICK\" script=\"NAV=CABIN\"/></item>"
              "<item name=\"ROCK\"/></items>");
    WriteText(scripts + "CABIN.xml",
              "<items><item name=\"DOOR_SHORE\"><action name=\"CLICK\" script=\"NAV=SHORE\"/></item>"
              "<item name=\"DOOR_TOWER\"><action name=\"CLICK\" script=\"NAV=TOWER\"/></item>"
              "<item name=\"DESK_SPOT\"><action name=\"CLICK\" script=\"NAV=DESK\"/></item>"
              "<item name=\"CHAIR\"/></items>");
    WriteText(scripts + "TOWER.xml",
              "<items>" + (towerHint ? Init("<action name=\"HINT\" script=\"HINT=LAMP\"/>") : std::string()) +
                  "<item name=\"LAMP\"/></items>");
    WriteText(scripts + "DESK.xml",
              "<items>" +
                  Init("<action name=\"SOLVED\" script=\"CMD=SOLVED\"/><action name=\"SKIP\" script=\"CMD=SKIP\"/>"
                       "<action name=\"RESTART\" script=\"CMD=RESTART\"/>"
                       "<action name=\"HINT\" script=\"HINT=INK\"/>") +
                  "<item name=\"PAPER\" script=\"PARENT=CABIN PUZZLE=TESTPUZZLE\"/><item name=\"INK\"/></items>");
    WriteText(scripts + "SEARCH.xml", "<items><item name=\"OBJ1\"/></items>");
    WriteText(scripts + "main.xml", "<items><item name=\"KEY\"/></items>");
}

// The game in a temporary folder; the puzzle maker is installed for its lifetime.
struct Game {
    SceneTest::SceneDir dir;
    LoggingHost host;
    Player player;

    explicit Game(bool towerHint = true) : player(nullptr, nullptr, &host)
    {
        host.SetPlayer(&player);
        SetScriptPuzzleMaker(&MakeTestPuzzle);
        TestPuzzle::sCompletesItself = false;
        TestPuzzle::sMade = 0;
        WriteScenes(dir);
        WriteScripts(dir, towerHint);
        player.LoadAll();
        // Every exit shows a pointer of its own.
        for (ScreenRecord& record : Screen().Screens)
            for (ScriptItem& item : record.Items)
                if (item.FindAction("CLICK") >= 0)
                    item.cursorImage = item.object;
        host.log.clear();
    }
    ~Game() { SetScriptPuzzleMaker(nullptr); }

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    ScreenRecord& Record(int screen) { return Screen().Screens.at(size_t(screen)); }
    Orvo::QelFile* Scene(int screen) { return Record(screen).Scene; }
    Orvo::SceneObject* Object(int screen, const char* name) { return Scene(screen)->FindObject(name); }
    TestPuzzle* Puzzle() { return dynamic_cast<TestPuzzle*>(Record(kDesk).Puzzle); }
    // Straight onto a location, as a saved game would put the player there.
    void Place(int screen) { Screen().ActiveScreenID = screen; }
    // The objects that carry a hint mark, by name.
    std::vector<std::string> Marked(int screen)
    {
        std::vector<std::string> names;
        Orvo::QelFile* scene = Scene(screen);
        for (int i = 0; i < scene->ObjectCount(); ++i)
            if (scene->objects[size_t(i)]->hintMark)
                names.push_back(scene->GetObjectName(i));
        return names;
    }
    // A complete click on the hint control, then the frames until the pending hint has run.
    void PressHint()
    {
        Screen().HintHover = true;
        Screen().HintPressed = true;
        Screen().RunHudButtonActions(0, 0);
    }
    void RunDelay() { Screen().UpdateHintDelay(100); }
    // Makes SEARCH a search of the twelve OBJ items, and GEM when asked.
    void StartSearch(bool withGem)
    {
        ScreenRecord& search = Record(kSearch);
        search.HOScene = true;
        search.HOSceneItems.clear();
        for (int i = 1; i <= 12; ++i)
            search.HOSceneItems.push_back(Scene(kSearch)->FindObjectIndex(("OBJ" + std::to_string(i)).c_str()));
        if (withGem)
            search.HOSceneItems.push_back(Scene(kSearch)->FindObjectIndex("GEM"));
    }
};

} // namespace HintTest
