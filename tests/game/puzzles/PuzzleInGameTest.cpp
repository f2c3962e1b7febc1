// Puzzles in the running game: location scripts read from files make them with PUZZLE, the
// player's clicks reach them through the in-game screen, and their report runs the location's
// SOLVED action, which changes the game's flags.
#include "game/puzzles/CKeypadlock.h"
#include "game/puzzles/CTVPanelPuzzle.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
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

namespace {

enum Location { kRoom, kChest, kTv };

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Objects in a row, each 20 x 20, at (50 + 50 i, 100).
void WriteRow(const SceneTest::SceneDir& dir, const char* scene, const std::vector<std::string>& objects)
{
    SceneTest::SceneSpec s;
    int16_t x = 50;
    for (const std::string& o : objects) {
        s.Add(s.AddName(o, {{0, 0, 20, 20}}), x, 100);
        x = int16_t(x + 50);
    }
    dir.Write(scene, s);
}

std::string Init(const std::string& flag)
{
    return "<item name=\"INIT\"><action name=\"SOLVED\" script=\"SET=" + flag + "\"/></item>";
}

// A room with two close-ups: a chest with the five-key lock and a television with its dials.
struct PuzzleGame {
    SceneTest::SceneDir dir;
    ScreenSelectHost scriptHost;
    Player player;
    ScreenPuzzleHost puzzleHost{[this] { return player.mScreenSelect; }};

    PuzzleGame() : player(nullptr, nullptr, &scriptHost)
    {
        scriptHost.SetPlayer(&player);
        SetScriptPuzzleMaker(&MakePuzzle);
        SetPuzzleHost(&puzzleHost);
        WriteRow(dir, "ROOM", {"CHEST_SPOT", "TV_SPOT"});
        WriteRow(dir, "CHEST", {"Static_Chest_Closed", "1", "2", "3", "4", "5", "button_1", "button_2", "button_3",
                                "button_4", "button_5"});
        WriteRow(dir, "TV", {"CLOSED", "DIAL_1", "DIAL_2", "DIAL_3"});
        WriteRow(dir, "Items", {"KEY"});
        const std::string scripts = dir.Path() + "/Data/Scripts/";
        WriteText(scripts + "all.xml", "<scripts><script name=\"ROOM\"/><script name=\"CHEST\"/>"
                                       "<script name=\"TV\"/><script name=\"main\"/></scripts>");
        WriteText(scripts + "ROOM.xml",
                  "<items><item name=\"CHEST_SPOT\"><action name=\"CLICK\" script=\"NAV=CHEST\"/></item>"
                  "<item name=\"TV_SPOT\"><action name=\"CLICK\" script=\"NAV=TV\"/></item></items>");
        WriteText(scripts + "CHEST.xml", "<items>" + Init("CHEST_OPEN") +
                                             "<item name=\"Static_Chest_Closed\" script=\"PARENT=ROOM "
                                             "PUZZLE=keypadlock\"/></items>");
        WriteText(scripts + "TV.xml", "<items>" + Init("TV_ON") +
                                          "<item name=\"CLOSED\" script=\"PARENT=ROOM PUZZLE=tvpanel\"/></items>");
        WriteText(scripts + "main.xml", "<items><item name=\"KEY\"/></items>");
        player.LoadAll();
    }
    ~PuzzleGame()
    {
        SetPuzzleHost(nullptr);
        SetScriptPuzzleMaker(nullptr);
    }

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    ScreenRecord& Record(int location) { return Screen().Screens.at(size_t(location)); }
    Orvo::QelFile* Scene(int location) { return Record(location).Scene; }
    // The player stands in the close-up, as after the zoom into it.
    void Enter(int location)
    {
        Screen().ActiveScreenID = location;
        Scene(location)->rectangleHitTest = true;
    }
    // A whole click on the named object of the active location, where it is on the screen.
    void Click(const char* name)
    {
        Orvo::QelFile* scene = Scene(Screen().ActiveScreenID);
        const Orvo::SceneObject* o = scene->FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        const int x = scene->offsetX + int(o->x), y = scene->offsetY + int(o->y);
        Screen().MouseMove(x, y);
        Screen().MouseDown(x, y, 1);
        Screen().MouseUp(x, y, 1);
    }
};

} // namespace

TEST(PuzzleInGame, TheKeypadOpensTheChestByClicksAndTheScriptHearsIt)
{
    PuzzleGame game;
    auto* lock = dynamic_cast<CKeypadlock*>(game.Record(kChest).Puzzle);
    ASSERT_NE(lock, nullptr) << "the location's script made the puzzle";
    EXPECT_EQ(game.Record(kChest).Puzzle->mName, "keypadlock");
    game.Enter(kChest);

    // A wrong key pops every key back; the right three open the chest.
    game.Click("4");
    EXPECT_FALSE(game.Scene(kChest)->FindObject("button_4")->hidden);
    EXPECT_FALSE(game.player.HasFlag("CHEST_OPEN"));
    for (int key : CKeypadlock::kTarget) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(lock->solved);
        game.Click(std::to_string(key).c_str());
        EXPECT_TRUE(game.Scene(kChest)->FindObject(("button_" + std::to_string(key)).c_str())->hidden);
    }
    EXPECT_TRUE(lock->solved);
    EXPECT_TRUE(game.player.HasFlag("CHEST_OPEN"));
    EXPECT_FALSE(game.player.HasFlag("TV_ON")) << "only the active location's script hears the report";
}

TEST(PuzzleInGame, TheTelevisionDialsTurnByClicksUntilTheScriptHearsThem)
{
    PuzzleGame game;
    auto* tv = dynamic_cast<CTVPanelPuzzle*>(game.Record(kTv).Puzzle);
    ASSERT_NE(tv, nullptr);
    game.Enter(kTv);
    Orvo::QelFile* scene = game.Scene(kTv);
    for (int d = 0; d < 3; ++d) {
        const std::string name = "DIAL_" + std::to_string(d + 1);
        SCOPED_TRACE(name);
        for (int clicks = 0; int(scene->FindObject(name.c_str())->angle) % 360 != CTVPanelPuzzle::kTargets[d]; ++clicks) {
            ASSERT_LT(clicks, 12) << "a dial comes round to every step";
            EXPECT_FALSE(game.player.HasFlag("TV_ON"));
            game.Click(name.c_str());
        }
    }
    EXPECT_TRUE(game.player.HasFlag("TV_ON"));
}
