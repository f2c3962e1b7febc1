// Navigation, actions by name, location settings, the hidden-object start, puzzles and the game's
// end over the fixture game.
#include "ScriptGameFixture.h"

#include "app/Random.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/ProfileRecord.h"

#include <algorithm>

namespace ScriptCommandsNavigationTest {

using Orvo::SceneObject;
using ScriptGameTest::Game;

namespace {

constexpr int kHall = 0;
constexpr int kCellar = 1;
constexpr int kShop = 2;

} // namespace

TEST(ScriptNavigationCommands, NavGoesToNamedLocationsOnly)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    ASSERT_EQ(screen.ActiveScreenID, kHall);

    game.Run(kHall, "DOOR", "NAV=nosuch");
    EXPECT_EQ(screen.ActiveScreenID, kHall);
    EXPECT_FALSE(game.player.mNavigating);

    // From a plain location the zoom starts at the clicked object's window point.
    game.Scene(kHall)->offsetX = 7;
    game.Run(kHall, "DOOR", "NAV=cellar");
    EXPECT_EQ(screen.ActiveScreenID, kCellar);
    EXPECT_EQ(screen.ZoomCentreX, 107);
    EXPECT_EQ(screen.ZoomCentreY, 100);
    EXPECT_FALSE(game.player.mNavigating);

    // NAV=PREV before any plain location was left has nowhere to go.
    screen.PrevScreenID = -1;
    game.Run(kCellar, "BOX", "NAV=PREV");
    EXPECT_EQ(screen.ActiveScreenID, kCellar);
    screen.PrevScreenID = kHall;
    game.Run(kCellar, "BOX", "NAV=prev");
    EXPECT_EQ(screen.ActiveScreenID, kHall);

    // Nothing while a zoom-out has started, and nothing from inside a navigation.
    screen.ZoomOutDone = true;
    game.Run(kHall, "DOOR", "NAV=CELLAR");
    EXPECT_EQ(screen.ActiveScreenID, kHall);
    screen.ZoomOutDone = false;
    game.player.mNavigating = true;
    game.Run(kHall, "DOOR", "NAV=CELLAR");
    EXPECT_EQ(screen.ActiveScreenID, kHall);
    game.player.mNavigating = false;

    // Without an object (a global item) the zoom starts at the window's centre.
    game.Run(-1, "KEY", "NAV=CELLAR");
    EXPECT_EQ(screen.ActiveScreenID, kCellar);
    EXPECT_EQ(screen.ZoomCentreX, 640);
    EXPECT_EQ(screen.ZoomCentreY, 400);
}

TEST(ScriptNavigationCommands, NavToTheActiveLocationOnlyWhenBuildingAndNeverFromInsideNav)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    game.Run(kHall, "DOOR", "NAV=HALL");
    EXPECT_FALSE(game.player.HasFlag("HALL_ENTERED"));
    // Built again, the location runs its ENTER, whose own NAV=CELLAR is ignored.
    game.Run(kHall, "DOOR", "NAV=HALL", true);
    EXPECT_TRUE(game.player.HasFlag("HALL_ENTERED"));
    EXPECT_EQ(screen.ActiveScreenID, kHall);
    EXPECT_FALSE(game.player.mNavigating);
}

TEST(ScriptNavigationCommands, ActionsRunByNameAndCanBeDeleted)
{
    Game game;
    Player& p = game.player;
    // The running item's own action comes first.
    game.Run(kHall, "DOOR", "ACTION=OPEN");
    EXPECT_TRUE(p.HasFlag("DOOR_OPENED"));
    EXPECT_FALSE(p.HasFlag("BOX_OPENED"));
    // Without one: every item of every location that has it.
    p.SF.clear();
    game.Run(kHall, "VASE", "ACTION=OPEN");
    for (const char* flag : {"DOOR_OPENED", "BOX_OPENED", "BARREL_OPENED"})
        EXPECT_TRUE(p.HasFlag(flag)) << flag;
    p.SF.clear();
    game.Run(kHall, "VASE", "ACTION=NOSUCH");
    EXPECT_TRUE(p.SF.empty());

    // An action that deletes itself while it runs finishes its own commands.
    ScriptItem* box = game.Item(kCellar, "BOX");
    std::vector<ScriptCommand> commands;
    Player::ParseCommands("DELETEACTION=OPEN SET=AFTER", commands);
    box->actions[0].commands = commands;
    game.Run(kCellar, "BOX", "ACTION=OPEN");
    EXPECT_TRUE(p.HasFlag("AFTER"));
    EXPECT_EQ(box->FindAction("OPEN"), -1);
    // Without an action of its own the first global one of that name goes.
    game.Run(kCellar, "BOX", "DELETEACTION=SPAWN");
    EXPECT_EQ(game.Global("INIT")->FindAction("SPAWN"), -1);
}

TEST(ScriptNavigationCommands, LocationSettings)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    ScreenRecord& hall = screen.Screens[kHall];
    ScreenRecord& cellar = screen.Screens[kCellar];
    game.Run(kHall, "VASE", "INDOOR DRONE=3 WATER TRANSITION=0 FLASHLIGHT=1 UV_LAMP=2");
    EXPECT_FALSE(hall.Outdoor);
    EXPECT_EQ(hall.Drone, 3);
    EXPECT_TRUE(hall.Water);
    EXPECT_FALSE(hall.Transition);
    EXPECT_TRUE(hall.Scene->flashlightOn);
    EXPECT_TRUE(hall.Scene->uvLampOn);

    // A close-up takes its parent's outdoor and drone settings and stops scrolling.
    game.Run(kCellar, "BOX", "PARENT=hall");
    EXPECT_EQ(cellar.ParentName, "HALL");
    EXPECT_FALSE(cellar.Outdoor);
    EXPECT_EQ(cellar.Drone, 3);
    EXPECT_FALSE(cellar.Scene->depthShading);
    game.Run(kCellar, "BOX", "PARENT=nowhere OUTDOOR");
    EXPECT_EQ(cellar.ParentName, "NOWHERE");
    EXPECT_TRUE(cellar.Outdoor);

    // Global items have no location: these change nothing.
    game.Run(-1, "KEY", "INDOOR DRONE=9 WATER TRANSITION=1 PARENT=CELLAR FLASHLIGHT=0");
    EXPECT_EQ(hall.Drone, 3);
    EXPECT_TRUE(hall.Scene->flashlightOn);

    game.Run(kHall, "VASE", "GUI=0 RAIN=1 FREEZE=2.5");
    EXPECT_FALSE(screen.GUI);
    EXPECT_TRUE(screen.RAIN);
    EXPECT_EQ(screen.RainLevel, 0.0f); // eased in later
    EXPECT_EQ(screen.FreezeTime, 2.5f);
    game.Run(kHall, "VASE", "RAIN=0 FREEZE", true);
    EXPECT_EQ(screen.RainLevel, 0.0f);
    game.Run(kHall, "VASE", "RAIN=1", true);
    EXPECT_EQ(screen.RainLevel, 1.0f);
    EXPECT_EQ(screen.FreezeTime, -1.0f);
}

TEST(ScriptNavigationCommands, FadeSetsItsLevelAtOnceOnlyWhenBuildingOrWithoutTransition)
{
    struct Case {
        const char* text;
        bool instant;
        bool transition;
        bool on;
        float level;
    } cases[] = {
        {"FADE=1", false, true, true, 7.0f}, {"FADE=1", true, true, true, 255.0f},
        {"FADE=1", false, false, true, 255.0f}, {"FADE=0", true, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.instant ? " instant" : "") + (c.transition ? "" : " no transition"));
        Game game;
        game.Screen().FadeLevel = 7.0f;
        game.Screen().Screens[kHall].Transition = c.transition;
        game.Run(kHall, "VASE", c.text, c.instant);
        EXPECT_EQ(game.Screen().FadeOn, c.on);
        EXPECT_EQ(game.Screen().FadeLevel, c.level);
    }
}

TEST(ScriptNavigationCommands, HiddenObjectListTakesFindableObjectsInAFixedOrder)
{
    std::vector<int> first;
    for (int run = 0; run < 2; ++run) {
        Game game;
        ScreenRecord& hall = game.Screen().Screens[kHall];
        game.Object(kHall, "VASE")->flags |= Orvo::kFlagStatic;
        game.Object(kHall, "CHEST")->excluded = true;
        game.Object(kHall, "LAMP_Shadow")->effectType = Orvo::Dark;
        Orvo::CrtSRand(uint32_t(run * 7 + 3)); // the order does not depend on the generator's state
        game.Run(kHall, "DOOR", "HOSCENE=LAMP");
        EXPECT_TRUE(hall.HOScene);
        EXPECT_EQ(hall.HOItem, "LAMP");
        EXPECT_FALSE(hall.AllFound);
        EXPECT_FALSE(hall.Scene->depthShading);
        // Every object but the static VASE, the excluded CHEST, the dark area and the hidden
        // composite KEY (its part is shown).
        std::vector<std::string> names;
        for (int i : hall.HOSceneItems)
            names.push_back(hall.Scene->GetObjectName(i));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"CANDLE", "CANDLE", "DOOR", "KEY", "LAMP", "PART_KEY", "target_KEY"}));
        if (run == 0)
            first = hall.HOSceneItems;
        else
            EXPECT_EQ(hall.HOSceneItems, first);

        // The same goal again does nothing.
        hall.HOSceneItems.clear();
        game.Run(kHall, "DOOR", "HOSCENE=lamp");
        EXPECT_TRUE(hall.HOSceneItems.empty());
    }
}

TEST(ScriptNavigationCommands, HiddenObjectListIsThinnedToTwelveKeepingTheGoal)
{
    Game game;
    ScreenRecord& cellar = game.Screen().Screens[kCellar];
    ASSERT_EQ(cellar.Scene->objects.size(), 14u);
    game.Run(kCellar, "BOX", "HOSCENE=BOX");
    EXPECT_EQ(cellar.HOSceneItems.size(), 12u);
    const int box = cellar.Scene->FindObjectIndex("BOX");
    EXPECT_NE(std::find(cellar.HOSceneItems.begin(), cellar.HOSceneItems.end(), box), cellar.HOSceneItems.end());
}

TEST(ScriptNavigationCommands, PuzzleIsMadeOnceWithTheScriptName)
{
    static std::vector<std::string> made;
    struct Fake : CEventListener {
        Fake() : CEventListener(0, nullptr) {}
    };
    SetScriptPuzzleMaker([](const std::string& name, Orvo::QelFile* scene) -> CEventListener* {
        made.push_back(name + "@" + scene->name);
        auto* p = new Fake();
        p->mName = name;
        return p;
    });
    {
        Game game;
        game.Run(kHall, "VASE", "PUZZLE=Gears PUZZLE=Tiles");
        game.Run(-1, "KEY", "PUZZLE=Gears");
        EXPECT_EQ(made, (std::vector<std::string>{"Gears@HALL"}));
        ASSERT_NE(game.Screen().Screens[kHall].Puzzle, nullptr);
        EXPECT_EQ(game.Screen().Screens[kHall].Puzzle->mName, "Gears");
    }
    SetScriptPuzzleMaker(nullptr);
}

TEST(ScriptNavigationCommands, QuitAndShutdownAreFalse)
{
    Game game;
    game.Run(kHall, "VASE", "QUIT SET=SKIPPED SET=AFTER");
    EXPECT_TRUE(game.player.Profile()->bRestart);
    EXPECT_FALSE(game.player.HasFlag("SKIPPED"));
    EXPECT_TRUE(game.player.HasFlag("AFTER"));
    EXPECT_FALSE(game.Execute(SC_SHUTDOWN, ""));
    EXPECT_FALSE(game.Execute(SC_CLEANVIDEOS, ""));
    (void)kShop;
}

}  // namespace ScriptCommandsNavigationTest
