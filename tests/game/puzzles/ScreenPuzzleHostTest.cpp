// The puzzles' host in the running game: the profile's difficulty and coins, the active
// location, its scripts and flags, the achievement popups, the banner, the message box and the
// HUD panel, each from the in-game screen it finds; without a game the idle host's answers.
#include "game/puzzles/ScreenPuzzleHost.h"

#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/ProfileRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ScreenPuzzleHostTest {

namespace {

// A small game built in memory: a player, an in-game screen with two locations and a host that
// reaches the screen through a finder. The member order matters, since the screen is built with
// the player's address and members are constructed in the order they are declared. The finder
// captures this, so an instance has to stay where it was made.
struct RunningGame {
    Player player{nullptr, nullptr};
    std::unique_ptr<ScreenSelect> screen = std::make_unique<ScreenSelect>(nullptr, &player);
    ScreenPuzzleHost host{[this] { return screen.get(); }};

    RunningGame()
    {
        // The order fixes the indices used below: CABIN is 0 and PENGUIN_IGLOO is 1.
        for (const char* name : {"CABIN", "PENGUIN_IGLOO"}) {
            ScreenRecord record;
            record.Name = name;
            screen->Screens.push_back(record);
        }
        ScriptItem init;
        init.name = "INIT";
        ScriptAction solved;
        solved.name = "SOLVED";
        // The action only sets a flag, so a test can tell through HasFlag that it ran.
        Player::ParseCommands("SET=DESK_SOLVED", solved.commands);
        init.actions.push_back(solved);
        // push_back stores copies, so the action is filled before it joins the item, and the item
        // before it joins the location.
        screen->Screens[1].Items.push_back(init);
        screen->ActiveScreenID = 1;
    }
};

} // namespace

TEST(ScreenPuzzleHost, AnswersDifficultyAndCoinsFromTheProfile)
{
    RunningGame game;
    ProfileRecord* profile = game.player.Profile();
    struct Case {
        int difficulty, coins;
    } cases[] = {{0, 0}, {1, 12}, {2, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        profile->mDifficulty = c.difficulty;
        profile->mCoins = c.coins;
        EXPECT_EQ(game.host.GetDifficulty(), c.difficulty);
        EXPECT_EQ(game.host.GetCoins(), c.coins);
    }
    // The last case left 250 coins in the profile, so taking 50 away must write 200 back to it.
    game.host.SetCoins(game.host.GetCoins() - 50);
    EXPECT_EQ(profile->mCoins, 200);
}

TEST(ScreenPuzzleHost, ReachesTheActiveLocationAndItsScripts)
{
    RunningGame game;
    EXPECT_TRUE(game.host.IsActiveScreen("PENGUIN_IGLOO"));
    EXPECT_FALSE(game.host.IsActiveScreen("CABIN"));
    EXPECT_FALSE(game.host.IsActiveScreen("penguin_igloo")); // names come upper-cased

    game.host.RunInitAction("SOLVED");
    EXPECT_TRUE(game.player.HasFlag("DESK_SOLVED"));
    // The same flag is asked about both ways, so a host that gave one fixed answer would fail one
    // of the two checks.
    EXPECT_TRUE(game.host.ExecuteCommand(SC_IFSET, "DESK_SOLVED"));
    EXPECT_FALSE(game.host.ExecuteCommand(SC_IFCLEAR, "DESK_SOLVED"));
    game.host.RunInitAction("MISSING"); // no such action: nothing happens

    // Index 7 is past the two locations, so none is active: the name no longer matches, and
    // running the action must simply return.
    game.screen->ActiveScreenID = 7;
    EXPECT_FALSE(game.host.IsActiveScreen("PENGUIN_IGLOO"));
    game.host.RunInitAction("SOLVED");
}

TEST(ScreenPuzzleHost, ServesTheScreensPopupsBannerAndPanel)
{
    RunningGame game;
    ScreenSelect& s = *game.screen;
    // Id 3 stands here twice with another id between, so the visit must reach both of its entries
    // and pass over id 1. The visitor gets the time by reference: 0.4 becomes 0.45 and 1.0 becomes
    // 1.05.
    s.AchievementPopups = {{3, 0.4f}, {1, 0.2f}, {3, 1.0f}};
    game.host.VisitAchievementPopupTimes(3, [](float& time) { time += 0.05f; });
    EXPECT_FLOAT_EQ(s.AchievementPopups[0].time, 0.45f);
    EXPECT_FLOAT_EQ(s.AchievementPopups[1].time, 0.2f);
    EXPECT_FLOAT_EQ(s.AchievementPopups[2].time, 1.05f);

    game.host.ShowTopMessage("SHOP", 5);
    EXPECT_EQ(s.TopMessageTime, 5);

    EXPECT_FALSE(game.host.MessageOpen());
    s.MessageOpen = true;
    EXPECT_TRUE(game.host.MessageOpen());

    float y = 0;
    EXPECT_FALSE(game.host.GetPanelY(y));
    Orvo::SceneObject panel(nullptr);
    panel.y = 655;
    s.Hud.Panel = &panel;
    EXPECT_TRUE(game.host.GetPanelY(y));
    EXPECT_EQ(y, 655);
    // The panel is a local declared after the game and so is destroyed before it; clearing the
    // pointer keeps the screen from holding a dead object. It also sets up the next check, where
    // no point counts as over a panel.
    s.Hud.Panel = nullptr;
    EXPECT_FALSE(game.host.IsOverPanel(10, 10));
}

TEST(ScreenPuzzleHost, WithoutAGameAnswersHarmlessly)
{
    ScreenPuzzleHost host([] { return static_cast<ScreenSelect*>(nullptr); });
    EXPECT_EQ(host.GetDifficulty(), 0);
    EXPECT_EQ(host.GetCoins(), 0);
    // With no profile to write to, the amount is dropped, and the next read still gives 0.
    host.SetCoins(5);
    EXPECT_EQ(host.GetCoins(), 0);
    EXPECT_FALSE(host.IsActiveScreen("PENGUIN_IGLOO"));
    EXPECT_EQ(host.GetString("SHOP"), "SHOP");
    EXPECT_FALSE(host.PlaySound("BUTTON", 1, 1, false, false, false));
    EXPECT_FALSE(host.ExecuteCommand(SC_IFSET, "X"));
    EXPECT_EQ(host.DoMessageBox("?", "!", true, false, true, false), 0);
    EXPECT_FALSE(host.MessageOpen());
    float y = 1;
    EXPECT_FALSE(host.GetPanelY(y));
    host.RunInitAction("SOLVED");
    host.ShowTopMessage("x", 5);
    // The visitor fails the test if it is called even once.
    host.VisitAchievementPopupTimes(3, [](float&) { ADD_FAILURE(); });

    // The installed host finds the application's game, and there is none here.
    EXPECT_EQ(ScreenPuzzleHost::RunningScreen(), nullptr);
    // This replaces the host for the whole process, so the test puts the idle one back with
    // SetPuzzleHost(nullptr) below.
    InstallScreenPuzzleHost();
    EXPECT_NE(GetPuzzleScreenHooks(), nullptr);
    EXPECT_EQ(GetPuzzleHost().GetDifficulty(), 0);
    // Without an installed host the idle one answers: no game, so no panel and no message box.
    SetPuzzleHost(nullptr);
    EXPECT_EQ(GetPuzzleHost().GetDifficulty(), 0);
    EXPECT_EQ(GetPuzzleHost().GetString("SHOP"), "SHOP");
    // An assertion that stops the test, because the next lines dereference the hooks.
    ASSERT_NE(GetPuzzleScreenHooks(), nullptr);
    EXPECT_FALSE(GetPuzzleScreenHooks()->MessageOpen());
    EXPECT_FALSE(GetPuzzleScreenHooks()->GetPanelY(y));
}

}  // namespace ScreenPuzzleHostTest
