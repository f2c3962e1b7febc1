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

namespace fs = std::filesystem;

namespace {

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
    EXPECT_EQ(missing->alpha, 255) << "whole as the close-up zooms out";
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

// Skipped, the lens zooms out as whole as when solved: every panel home and the one out for
// cleaning in its place at full strength in the very update that ends the close-up.
TEST_F(BeaconData, TheSkippedLensIsWholeAsItZoomsOut)
{
    Game game(sDir->Path());
    Orvo::QelFile* lens = game.Enter("BEACON_LENS");
    ASSERT_NE(lens, nullptr);
    std::vector<std::pair<float, float>> homes;
    for (int n = 1; n <= 12; ++n) {
        const Orvo::SceneObject* panel = lens->FindObject(std::to_string(n).c_str());
        ASSERT_NE(panel, nullptr);
        homes.emplace_back(panel->homeX, panel->homeY);
    }
    ASSERT_TRUE(WingData::SkipThroughHud(game.Screen()));
    for (int frame = 0; frame < 400 && !game.player->HasFlag("LENS_SET"); ++frame)
        game.Screen().Update(1.0f);
    ASSERT_TRUE(game.player->HasFlag("LENS_SET"));
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const Orvo::SceneObject* panel = lens->FindObject(std::to_string(n).c_str());
        EXPECT_FALSE(panel->hidden);
        EXPECT_EQ(panel->alpha, 255);
        EXPECT_EQ(panel->x, homes[size_t(n - 1)].first);
        EXPECT_EQ(panel->y, homes[size_t(n - 1)].second);
    }
}

// The bench tells each step: once the three are in, the recipe card and its count leave the
// vial before it glides up to the middle (over the lens), and the brew is said to be under
// way; when it is done the player is told to take the polish to the lens.
TEST_F(BeaconData, TheBenchTellsTheBrewAndWhatTheFinishedPolishIsFor)
{
    Game game(sDir->Path());
    SolveLens(game, false);
    Orvo::QelFile* deck = game.Enter("BEACON");
    ASSERT_NE(deck, nullptr);
    ScreenSelect& screen = game.Screen();
    Hand hand(screen, false);
    hand.Frames(2);
    for (const char* name : {"JAR_SALT", "BOTTLE_RAIN", "EMBER_CUP"}) {
        EXPECT_TRUE(game.player->HasFlag("VIAL_RECIPE")) << "the card shows while the bench is worked";
        const Orvo::SceneObject* o = deck->FindObject(name);
        ASSERT_NE(o, nullptr);
        hand.Click(deck->offsetX + int(o->x), deck->offsetY + int(o->y));
        hand.Frames(20);
    }
    EXPECT_FALSE(game.player->HasFlag("VIAL_RECIPE")) << "no card glides up with the vial";
    EXPECT_EQ(screen.TopMessage, "BEACON_BREWING");
    const Orvo::SceneObject* vial = deck->FindObject("VIAL");
    hand.Click(deck->offsetX + int(vial->x), deck->offsetY + int(vial->y));
    EXPECT_EQ(screen.TopMessage, "BEACON_BREWING") << "the vial, clicked while it brews";
    for (int frame = 0; frame < 1200 && !game.player->HasFlag("POLISH_MIXED"); frame += 10)
        hand.Frames(10);
    ASSERT_TRUE(game.player->HasFlag("POLISH_MIXED"));
    EXPECT_EQ(screen.TopMessage, "BEACON_POLISH_READY");
    EXPECT_GT(screen.TopMessageTime, 0);
}

// The ship the beam brings in is seen to come in: after the click it lies inside the red buoy
// (as its message says), its lantern aboard, whole in the 4:3 view's middle 1024 columns and
// above the railing; and there it stays when the deck is entered again.
TEST_F(BeaconData, TheShipComesInWhereItsMessageSays)
{
    float lanternDX = 0, lanternDY = 0;
    auto expectIn = [&](const Orvo::SceneObject& ship, const Orvo::SceneObject& lantern, const Orvo::SceneObject& buoy) {
        EXPECT_GT(ship.x - 60, buoy.x) << "inside the buoy";
        EXPECT_GE(ship.x - 60, 128);
        EXPECT_LE(ship.x + 60, 1152);
        EXPECT_LE(ship.y + 40, 465) << "above the railing";
        EXPECT_EQ(lantern.x - ship.x, lanternDX);
        EXPECT_EQ(lantern.y - ship.y, lanternDY);
    };
    {
    SCOPED_TRACE("clicked");
    Game game(sDir->Path());
    std::vector<ScriptCommand> bright;
    ASSERT_TRUE(Player::ParseCommands("SET=LENS_SET SET=POLISH_MIXED SET=LENS_POLISHED SET=LENS_BRIGHT", bright));
    game.player->RunCommands(bright, nullptr, false);
    Orvo::QelFile* deck = game.Enter("BEACON");
    ASSERT_NE(deck, nullptr);
    ScreenSelect& screen = game.Screen();
    Orvo::SceneObject* ship = deck->FindObject("SHIP");
    const Orvo::SceneObject* lantern = deck->FindObject("SHIP_LANTERN");
    const Orvo::SceneObject* buoy = deck->FindObject("BUOY");
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(lantern, nullptr);
    ASSERT_NE(buoy, nullptr);
    lanternDX = lantern->x - ship->x;
    lanternDY = lantern->y - ship->y;
    Hand hand(screen, false);
    hand.Frames(2);
    hand.Click(deck->offsetX + int(ship->x), deck->offsetY + int(ship->y));
    EXPECT_TRUE(game.player->HasFlag("SHIP_SIGNALLED"));
    for (int frame = 0; frame < 600 && !screen.MessageOpen; ++frame)
        game.player->Update(1.0f);
    ASSERT_TRUE(screen.MessageOpen);
    EXPECT_EQ(screen.MessageText, "BEACON_SHIP_IN");
    expectIn(*ship, *lantern, *buoy);
    }
    SCOPED_TRACE("entered again");
    Game again(sDir->Path());
    std::vector<ScriptCommand> in;
    ASSERT_TRUE(Player::ParseCommands("SET=LENS_SET SET=LENS_POLISHED SET=LENS_BRIGHT SET=SHIP_SIGNALLED", in));
    again.player->RunCommands(in, nullptr, false);
    // The deck's script read again with the flags as a saved game brings them.
    const int index = int(again.Find("BEACON") - again.Screen().Screens.data());
    again.player->LoadScript("Beacon", index);
    Orvo::QelFile* deck = again.Enter("BEACON");
    ASSERT_NE(deck, nullptr);
    expectIn(*deck->FindObject("SHIP"), *deck->FindObject("SHIP_LANTERN"), *deck->FindObject("BUOY"));
}

// The beam is the keeper's lamp's flame through the lens. Polished while that lamp is dark, the
// lens stays without a beam and says why (the shore, which shows the light only once the lamp
// burns, agrees); entered again once the lamp burns, the deck plays the light's return and the
// beam shines.
TEST_F(BeaconData, TheBeamShinesOnlyWithTheKeepersLampLit)
{
    for (bool litFirst : {true, false}) {
        SCOPED_TRACE(litFirst ? "lamp lit first" : "lens polished first");
        Game game(sDir->Path());
        ScreenSelect& screen = game.Screen();
        std::vector<ScriptCommand> set;
        ASSERT_TRUE(Player::ParseCommands(litFirst ? "SET=LENS_SET SET=POLISH_MIXED SET=LIGHT_ON"
                                                   : "SET=LENS_SET SET=POLISH_MIXED",
                                          set));
        game.player->RunCommands(set, nullptr, false);
        Orvo::QelFile* deck = game.Enter("BEACON");
        ASSERT_NE(deck, nullptr);
        const unsigned beacon = unsigned(game.Find("BEACON") - screen.Screens.data());
        const unsigned gallery = unsigned(game.Find("GALLERY") - screen.Screens.data());
        screen.SetActiveScreen(beacon);
        const Orvo::SceneObject* lens = deck->FindObject("LENS");
        const Orvo::SceneObject* beam = deck->FindObject("BEAM");
        ASSERT_NE(lens, nullptr);
        ASSERT_NE(beam, nullptr);
        Hand hand(screen, false);
        hand.Frames(2);
        hand.Click(deck->offsetX + int(lens->x), deck->offsetY + int(lens->y));
        EXPECT_TRUE(game.player->HasFlag("LENS_POLISHED"));
        EXPECT_EQ(game.player->mIntro != nullptr, litFirst) << "the light's return plays";
        if (!litFirst) {
            EXPECT_EQ(screen.TopMessage, "BEACON_LENS_NO_FLAME");
            screen.RunInitAction("FINISH_DATA/VIDEO/BEACON", false);
            EXPECT_FALSE(game.player->HasFlag("LENS_BRIGHT"));
            EXPECT_TRUE(beam->hidden);
            set.clear();
            ASSERT_TRUE(Player::ParseCommands("SET=LIGHT_ON", set));
            game.player->RunCommands(set, nullptr, false);
            screen.SetActiveScreen(gallery);
            screen.SetActiveScreen(beacon);
            screen.RunInitAction("ENTER", false);
            EXPECT_NE(game.player->mIntro, nullptr) << "the light's return plays on coming back";
        }
        screen.RunInitAction("FINISH_DATA/VIDEO/BEACON", false);
        EXPECT_TRUE(game.player->HasFlag("LENS_BRIGHT"));
        EXPECT_FALSE(beam->hidden);
    }
}

// The lamp room's great lamp takes its flame from the keeper's lamp below. Until that one burns,
// oil or matches offered to the cold lamp stay in hand and a line says which lamp comes first;
// once it burns, the cold lamp gives way to the lit one.
TEST(BeaconLampRoom, TheColdLampSendsOilAndMatchesToTheKeepersLampBelow)
{
    OrvoTest::TempDir dir;
    fs::copy(OrvoTest::SourcePath("data"), dir.Path(), fs::copy_options::recursive);
    for (const char* held : {"OIL", "MATCHES"}) {
        SCOPED_TRACE(held);
        Game game(dir.Path());
        ScreenSelect& screen = game.Screen();
        ASSERT_TRUE(game.player->AddToInventory(held, 100.0f));
        Orvo::QelFile* room = game.Enter("LAMPROOM");
        ASSERT_NE(room, nullptr);
        screen.SetActiveScreen(unsigned(game.Find("LAMPROOM") - screen.Screens.data()));
        const Orvo::SceneObject* lamp = room->FindObject("LAMP");
        ASSERT_NE(lamp, nullptr);
        ASSERT_FALSE(lamp->hidden);
        ScriptItem* item = game.player->FindItem(held, nullptr);
        ASSERT_NE(item, nullptr);
        item->currentX = item->targetX = 600;
        item->currentY = item->targetY = 720;
        item->cursorObject = screen.ItemsScene->FindObject(held);
        screen.HeldItem = item;
        const int x = room->offsetX + int(lamp->x), y = room->offsetY + int(lamp->y);
        screen.MouseMove(x, y);
        screen.MouseDown(x, y, 1);
        EXPECT_EQ(screen.TopMessage, "LAMPROOM_LAMP_FIRST");
        EXPECT_EQ(screen.HeldItem, item) << "still in hand";
        EXPECT_FALSE(game.player->HasFlag("LAMP_OILED"));
        EXPECT_FALSE(game.player->HasFlag("LIGHT_ON"));

        std::vector<ScriptCommand> lit;
        ASSERT_TRUE(Player::ParseCommands("SET=LIGHT_ON", lit));
        game.player->RunCommands(lit, nullptr, false);
        screen.SetActiveScreen(unsigned(game.Find("GALLERY") - screen.Screens.data()));
        screen.SetActiveScreen(unsigned(game.Find("LAMPROOM") - screen.Screens.data()));
        EXPECT_TRUE(lamp->hidden);
        EXPECT_FALSE(room->FindObject("STATIC_LENS_LIT")->hidden);
    }
    // The beam's clip is the one with its opacity: a plain clip of that name would be played in
    // its place, a picture with a frame over the panes.
    EXPECT_TRUE(fs::exists(dir.Path() + "/Video/LAMPBEAM_.ogv"));
    EXPECT_FALSE(fs::exists(dir.Path() + "/Video/LAMPBEAM.ogv"));
}

} // namespace BeaconDeckTest
