// Puzzles in the running game: location scripts read from files make them with PUZZLE, the
// player's clicks reach them through the in-game screen, and their report runs the location's
// SOLVED action, which changes the game's flags; a full skip meter skips one through the screen.
#include "game/puzzles/CBeetlePuzzle.h"
#include "game/puzzles/CKeypadlock.h"
#include "game/puzzles/CTVPanelPuzzle.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace PuzzleInGameTest {

namespace {

// These values index Screens and are used as ActiveScreenID, so their order must match the script
// order in all.xml, which the constructor writes.
enum Location { kRoom, kChest, kTv, kPicture, kTiles };

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper; the test itself goes on and fails later for lack of
    // the file.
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
        // With 20-pixel rectangles 50 pixels apart the objects never overlap, so a click aimed at
        // one cannot land on its neighbour. In ROOM, CHEST_SPOT is at x 50 and TV_SPOT at x 100.
        s.Add(s.AddName(o, {{0, 0, 20, 20}}), x, 100);
        x = int16_t(x + 50);
    }
    dir.Write(scene, s);
}

std::string Init(const std::string& flag)
{
    // The INIT item carries the action that a puzzle's report runs. Each close-up gets its own
    // flag, so a test can tell which location's script heard the report.
    return "<item name=\"INIT\"><action name=\"SOLVED\" script=\"SET=" + flag + "\"/></item>";
}

// A room with two close-ups: a chest with the five-key lock and a television with its dials.
struct PuzzleGame {
    SceneTest::SceneDir dir;
    ScreenSelectHost scriptHost;
    Player player;
    // Looks the screen up at each call instead of storing a pointer, because the host is built
    // before LoadAll has run.
    ScreenPuzzleHost puzzleHost{[this] { return player.mScreenSelect; }};

    PuzzleGame() : player(nullptr, nullptr, &scriptHost)
    {
        scriptHost.SetPlayer(&player);
        // The maker and the host must be in place before LoadAll at the end: the PUZZLE commands
        // run during loading, and the tests find their puzzles right after construction.
        SetScriptPuzzleMaker(&MakePuzzle);
        SetPuzzleHost(&puzzleHost);
        WriteRow(dir, "ROOM", {"CHEST_SPOT", "TV_SPOT"});
        WriteRow(dir, "CHEST", {"Static_Chest_Closed", "1", "2", "3", "4", "5", "button_1", "button_2", "button_3",
                                "button_4", "button_5"});
        WriteRow(dir, "TV", {"CLOSED", "DIAL_1", "DIAL_2", "DIAL_3"});
        WriteRow(dir, "PICTURE", {"FINAL", "SHARD_1", "SHARD_2", "SHARD_3"});
        // The names of the objects are the link between scene, script and puzzle; renaming one
        // here means renaming it in the scripts below and in the tests that click it.
        WriteRow(dir, "TILEBOARD", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
        WriteRow(dir, "Items", {"KEY"});
        const std::string scripts = dir.Path() + "/Data/Scripts/";
        // The order of the entries decides each location's index, and the Location enum relies on
        // it: ROOM is 0 and TILEBOARD is 4.
        WriteText(scripts + "all.xml", "<scripts><script name=\"ROOM\"/><script name=\"CHEST\"/>"
                                       "<script name=\"TV\"/><script name=\"PICTURE\"/>"
                                       "<script name=\"TILEBOARD\"/><script name=\"main\"/></scripts>");
        WriteText(scripts + "ROOM.xml",
                  "<items><item name=\"CHEST_SPOT\"><action name=\"CLICK\" script=\"NAV=CHEST\"/></item>"
                  "<item name=\"TV_SPOT\"><action name=\"CLICK\" script=\"NAV=TV\"/></item></items>");
        WriteText(scripts + "CHEST.xml", "<items>" + Init("CHEST_OPEN") +
                                             "<item name=\"Static_Chest_Closed\" script=\"PARENT=ROOM "
                                             "PUZZLE=keypadlock\"/></items>");
        WriteText(scripts + "TV.xml", "<items>" + Init("TV_ON") +
                                          "<item name=\"CLOSED\" script=\"PARENT=ROOM PUZZLE=tvpanel\"/></items>");
        WriteText(scripts + "PICTURE.xml", "<items>" + Init("PICTURE_WHOLE") +
                                               "<item name=\"FINAL\" script=\"PARENT=ROOM PUZZLE=beetle\"/></items>");
        // Written out instead of using Init, since this location also needs a SKIP action. HIDENOW
        // takes tile 2 off the board during loading, which the skip test checks before it starts.
        WriteText(scripts + "TILEBOARD.xml",
                  "<items><item name=\"INIT\"><action name=\"SOLVED\" script=\"SET=TILES_DONE\"/>"
                  "<action name=\"SKIP\" script=\"SET=TILES_SKIPPED\"/></item>"
                  "<item name=\"1\" script=\"PARENT=ROOM PUZZLE=tiles HIDENOW=2\"/></items>");
        WriteText(scripts + "main.xml", "<items><item name=\"KEY\"/></items>");
        player.LoadAll();
    }
    ~PuzzleGame()
    {
        // Both are global pointers, and the host is a member of this object, so they are cleared
        // before the members are destroyed.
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
        // The scenes have no pictures, so hits have to be decided by the objects' rectangles.
        Scene(location)->rectangleHitTest = true;
    }
    // A whole click on the named object of the active location, where it is on the screen.
    void Click(const char* name)
    {
        Orvo::QelFile* scene = Scene(Screen().ActiveScreenID);
        const Orvo::SceneObject* o = scene->FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        // Object positions are relative to the scene, while the mouse handlers take screen points,
        // so the scene's offset is added.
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
    // The puzzle belongs to the location; the tests only borrow the pointer for as long as the
    // game lives.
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
        // Checked before each key, so a lock that opens too early, with part of the code entered,
        // fails here.
        EXPECT_FALSE(lock->solved);
        game.Click(std::to_string(key).c_str());
        EXPECT_TRUE(game.Scene(kChest)->FindObject(("button_" + std::to_string(key)).c_str())->hidden);
    }
    EXPECT_TRUE(lock->solved);
    EXPECT_TRUE(game.player.HasFlag("CHEST_OPEN"));
    // The television's script has a SOLVED action too; its flag staying clear shows that the
    // report was not sent to every location.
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
        // Clicks one dial until its angle, cut to whole degrees within one turn, equals its
        // target: 390 counts as 30. A dial that already stands there gets no click.
        for (int clicks = 0; int(scene->FindObject(name.c_str())->angle) % 360 != CTVPanelPuzzle::kTargets[d]; ++clicks) {
            // Ends the test when a dial never meets its target, where the loop would otherwise run
            // for ever.
            ASSERT_LT(clicks, 12) << "a dial comes round to every step";
            // Holds before each click, so the report may come only after the click that sets the
            // last dial right.
            EXPECT_FALSE(game.player.HasFlag("TV_ON"));
            game.Click(name.c_str());
        }
    }
    EXPECT_TRUE(game.player.HasFlag("TV_ON"));
}

TEST(PuzzleInGame, TheTornPictureIsPutTogetherByCarryingAndTurningItsPieces)
{
    PuzzleGame game;
    auto* jigsaw = dynamic_cast<CBeetlePuzzle*>(game.Record(kPicture).Puzzle);
    ASSERT_NE(jigsaw, nullptr);
    game.Enter(kPicture);
    ScreenSelect& screen = game.Screen();
    Orvo::QelFile* scene = game.Scene(kPicture);
    // Finds the first shard that is not yet fixed in place. Null means that all three are home,
    // which ends the loop below.
    auto loose = [&]() -> Orvo::SceneObject* {
        for (const char* name : {"SHARD_1", "SHARD_2", "SHARD_3"})
            if (!(scene->FindObject(name)->flags & Orvo::kFlagStatic))
                return scene->FindObject(name);
        return nullptr;
    };
    for (int round = 0; Orvo::SceneObject* target = loose(); ++round) {
        // Each round should fix one piece, so three are enough; the limit stops a piece that never
        // settles from looping for ever.
        ASSERT_LT(round, 6);
        // A click on a loose piece takes whichever piece lies on top there.
        int x = scene->offsetX + int(target->x), y = scene->offsetY + int(target->y);
        screen.MouseMove(x, y);
        screen.MouseDown(x, y, 1);
        screen.MouseUp(x, y, 1);
        ASSERT_GE(jigsaw->held, 0);
        // The piece in hand may be another than the target when they overlap, so the rest of the
        // round follows the held index and not the target.
        Orvo::SceneObject* piece = scene->objects[size_t(jigsaw->held)];
        SCOPED_TRACE(scene->GetObjectName(jigsaw->held));
        // Turned upright by right clicks, which also bring it to the pointer, and carried home.
        for (int turns = 0; piece->angle != 0; ++turns) {
            ASSERT_LT(turns, 4);
            // Button -1 is the right button. Turning happens while the piece is held, and the
            // limit of four clicks catches one that never comes upright.
            screen.MouseDown(x, y, -1);
            screen.MouseUp(x, y, -1);
        }
        // Aims 6 pixels right of home and 4 above it on purpose, so that landing exactly on homeX
        // can only come from the snap.
        const int homeX = scene->offsetX + int(piece->homeX) + 6, homeY = scene->offsetY + int(piece->homeY) - 4;
        // Carries the piece in ten moves. Multiplying before dividing keeps rounding from adding
        // up, and the tenth move ends exactly on the drop point: from 100 to 206 the fifth is at
        // 153.
        for (int k = 1; k <= 10; ++k)
            screen.MouseMove(x + (homeX - x) * k / 10, y + (homeY - y) * k / 10);
        screen.MouseDown(homeX, homeY, 1);
        screen.MouseUp(homeX, homeY, 1);
        EXPECT_EQ(piece->x, piece->homeX) << "dropped near home, it snaps there";
        EXPECT_TRUE(piece->flags & Orvo::kFlagStatic);
    }
    // With the last piece down the report is still to come; it waits for the whole picture to fade
    // in, which the updates below drive.
    EXPECT_FALSE(game.player.HasFlag("PICTURE_WHOLE"));
    for (int frame = 0; frame < 300 && !game.player.HasFlag("PICTURE_WHOLE"); ++frame)
        screen.Update(1.0f);
    EXPECT_FALSE(scene->FindObject("FINAL")->hidden);
    EXPECT_TRUE(game.player.HasFlag("PICTURE_WHOLE")) << "the whole picture faded in and the script heard it";
}

TEST(PuzzleInGame, AFullSkipMeterSkipsThePuzzleAndRunsTheScriptsSolvedAndSkip)
{
    PuzzleGame game;
    ASSERT_NE(game.Record(kTiles).Puzzle, nullptr);
    ASSERT_TRUE(game.Scene(kTiles)->FindObject("2")->hidden);
    game.Enter(kTiles);
    ScreenSelect& screen = game.Screen();
    CEventListener* tiles = game.Record(kTiles).Puzzle;
    ASSERT_TRUE(tiles->IsInPlay());
    auto pressSkip = [&] {
        // Sets the button's state directly, so the press does not depend on where the HUD draws
        // it.
        screen.HintHover = true;
        screen.HintPressed = true;
        screen.RunHudButtonActions(0, 0);
        // Ten updates of 10 make one second of play, in which the delay between the press and the
        // skip runs out.
        for (int frame = 0; frame < 10; ++frame)
            screen.Update(10.0f);
    };
    pressSkip(); // the meter is empty: only the reload text
    EXPECT_FALSE(game.player.HasFlag("TILES_DONE"));
    EXPECT_TRUE(tiles->IsInPlay());
    // An update of 100 is one second, so this plays 61 seconds, enough to fill the meter to its
    // cap of exactly 1.
    for (int second = 0; second < 61; ++second)
        screen.Update(100.0f);
    EXPECT_EQ(tiles->fSkip, 1.0f);
    pressSkip();
    EXPECT_FALSE(tiles->IsInPlay());
    EXPECT_TRUE(game.player.HasFlag("TILES_DONE"));
    EXPECT_TRUE(game.player.HasFlag("TILES_SKIPPED"));
    // Two presses but one skip: the press with the unfilled meter was not counted.
    EXPECT_EQ(game.player.mUsedSkips, 1);
}

}  // namespace PuzzleInGameTest
