// The beacon deck as makebeacon writes it: the lens close-up's script makes the sliding-panel
// puzzle and the walkthrough's solver plays it through the pointer; the vial's brew, driven by
// the bench's clicks and the vial effect alone, ends in the deck's script through the global
// vial item.
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/scene/FxCommon.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/EffectHooks.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "playsolvers/Solver.h"
#include "support/TestSupport.h"
#include "WingData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BeaconDeckTest {

namespace {

namespace fs = std::filesystem;

class BeaconData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sDir = new OrvoTest::TempDir;
        std::string failed;
        ASSERT_TRUE(WingData::RunTool("makesample", sDir->Path(), &failed)) << failed;
        ASSERT_TRUE(WingData::RunTool("makebeacon", sDir->Path(), &failed)) << failed;
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }
    static OrvoTest::TempDir* sDir;
};
OrvoTest::TempDir* BeaconData::sDir = nullptr;

// The game over the written folder, its effects asking it for flags and global items.
struct Game : WingData::Game {
    explicit Game(const std::string& dir) : WingData::Game(dir, true) {}
};

// A pointer that reaches the screen at once, or, as in the running game, only at every second
// update.
class Hand : public PlaySolvers::Hand {
public:
    Hand(ScreenSelect& s, bool late) : screen(s), lateInput(late) {}
    void Move(int x, int y) override { Queue([this, x, y] { screen.MouseMove(x, y); }); }
    void Down(int x, int y, int b) override { Queue([this, x, y, b] { screen.MouseDown(x, y, b); }); }
    void Up(int x, int y, int b) override { Queue([this, x, y, b] { screen.MouseUp(x, y, b); }); }
    void Frames(int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (++updates % 2 == 1) {
                for (auto& event : later)
                    event();
                later.clear();
            }
            screen.Update(1.0f);
        }
    }

private:
    void Queue(std::function<void()> event)
    {
        if (lateInput)
            later.push_back(std::move(event));
        else
            event();
    }
    ScreenSelect& screen;
    bool lateInput;
    std::vector<std::function<void()>> later;
    int updates = 0;
};

void CloseMessage(ScreenSelect& screen)
{
    Hand hand(screen, false);
    for (int frame = 0; frame < 400 && screen.MessageOpen; frame += 10) {
        hand.Frames(10);
        hand.Click(4, 4);
    }
}

// Solves the lens close-up with the walkthrough's solver; false when anything on the way fails.
void SolveLens(Game& game, bool late)
{
    Orvo::QelFile* lens = game.Enter("BEACON_LENS");
    ASSERT_NE(lens, nullptr);
    ScreenRecord* record = game.Find("BEACON_LENS");
    ASSERT_NE(record->Puzzle, nullptr) << "the close-up's script made the puzzle";
    EXPECT_EQ(record->Puzzle->mName, "tiles");
    const Orvo::SceneObject* missing = lens->FindObject("2");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->hidden) << "the panel out for cleaning leaves its cell free";
    const PlaySolvers::Solver* solve = PlaySolvers::FindSolver("tiles");
    ASSERT_NE(solve, nullptr);
    Hand hand(game.Screen(), late);
    EXPECT_TRUE((*solve)(*record->Puzzle, *lens, hand));
    hand.Frames(5);
    EXPECT_TRUE(game.player->HasFlag("LENS_SET"));
    EXPECT_TRUE(game.player->HasFlag("VIAL_COMPONENTS_3")) << "the bench's recipe needs three";
    EXPECT_FALSE(missing->hidden) << "the last panel goes back in";
    // The message waits for the zoom out to the deck as a delayed command, which this game's
    // clock never reaches: run here as the delay would run it.
    EXPECT_FALSE(game.Screen().MessageOpen) << "the message is held back past the zoom-out";
    auto pending = std::move(game.player->mDelayed);
    game.player->mDelayed.clear();
    EXPECT_FALSE(pending.empty());
    for (const auto& delayed : pending)
        game.player->RunCommands({delayed.command}, nullptr, false);
    EXPECT_TRUE(game.Screen().MessageOpen);
    CloseMessage(game.Screen());
}

} // namespace

TEST_F(BeaconData, TheLensPanelsSlideHomeThroughThePointer)
{
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "input taken late" : "input taken at once");
        Game game(sDir->Path());
        SolveLens(game, late);
    }
}

// The first visit's squall and the tutorial's callout at the lens; the callout only while the
// player wanted the tutorial.
TEST_F(BeaconData, TheFirstVisitPointsTheTutorialsCalloutAtTheLens)
{
    for (bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial ? "tutorial on" : "tutorial off");
        Game game(sDir->Path());
        std::vector<ScriptCommand> set;
        ASSERT_TRUE(Player::ParseCommands("SET=TUTORIAL", set));
        if (tutorial)
            game.player->RunCommands(set, nullptr, false);
        ASSERT_NE(game.Enter("BEACON"), nullptr);
        game.Screen().RunInitAction("ENTER", false);
        EXPECT_TRUE(game.player->HasFlag("BEACON_SEEN"));
        EXPECT_TRUE(game.Screen().RAIN);
        const Orvo::SceneObject* tip = game.Screen().TipScene->FindObject("TIP");
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->hidden) << "not while the arrival is saved";
        for (int i = 0; i < 200; ++i)
            game.player->Update(1.0f);
        EXPECT_EQ(!tip->hidden, tutorial);
    }
}

TEST_F(BeaconData, TheBenchIsIdleUntilTheLensIsSet)
{
    Game game(sDir->Path());
    Orvo::QelFile* deck = game.Enter("BEACON");
    ASSERT_NE(deck, nullptr);
    const Orvo::SceneObject* rain = deck->FindObject("BOTTLE_RAIN");
    ASSERT_NE(rain, nullptr);
    Hand hand(game.Screen(), false);
    hand.Frames(2);
    hand.Click(deck->offsetX + int(rain->x), deck->offsetY + int(rain->y));
    EXPECT_FALSE(rain->hidden);
    EXPECT_FALSE(game.player->HasFlag("VIAL_USED_1"));
}

// The three components go in by clicks; the vial effect sees the counts match, brews, and its
// end runs the global vial item's FINISH_SPELL, which hands over to the deck: the polish is
// mixed, the deck unlocked, the vial gone and its flags cleared so it never brews again.
TEST_F(BeaconData, TheVialBrewsThePolishFromTheBenchsThreeComponents)
{
    Game game(sDir->Path());
    SolveLens(game, false);
    Orvo::QelFile* deck = game.Enter("BEACON");
    ASSERT_NE(deck, nullptr);
    Hand hand(game.Screen(), false);
    hand.Frames(2);
    Orvo::SceneObject* vial = deck->FindObject("VIAL");
    Orvo::SceneObject* back = deck->FindObject("NAV_BACK");
    ASSERT_NE(vial, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(vial->effect, nullptr) << "the deck's script gave the vial its effect";
    for (const char* name : {"JAR_SALT", "BOTTLE_RAIN", "EMBER_CUP"}) {
        SCOPED_TRACE(name);
        const Orvo::SceneObject* o = deck->FindObject(name);
        ASSERT_NE(o, nullptr);
        hand.Click(deck->offsetX + int(o->x), deck->offsetY + int(o->y));
        hand.Frames(60);
        EXPECT_TRUE(o->hidden) << "it went into the vial";
    }
    EXPECT_TRUE(back->flags & 0x02) << "the deck is locked on the vial while it brews";
    EXPECT_FALSE(game.player->HasFlag("POLISH_MIXED"));
    hand.Frames(500);
    EXPECT_FALSE(game.player->HasFlag("POLISH_MIXED")) << "the brew takes seven seconds";
    hand.Frames(400);
    EXPECT_TRUE(game.player->HasFlag("POLISH_MIXED"));
    EXPECT_TRUE(vial->hidden);
    EXPECT_EQ(vial->effect, nullptr);
    EXPECT_FALSE(back->flags & 0x02) << "the deck is unlocked again";
    EXPECT_FALSE(game.player->HasFlag("VIAL_COMPONENTS_3"));
    EXPECT_FALSE(game.player->HasFlag("VIAL_RECIPE"));
}

} // namespace BeaconDeckTest
