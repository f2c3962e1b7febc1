/*
 * These checks cover the callbacks through which Intro reaches the running game, installed by
 * InstallCutsceneHooks and called here directly. They look up locations, run a location's INIT
 * action or a global one, and name the active scene; a flag on the player proves that an action
 * really ran.
 */
#include "ScriptGameFixture.h"

#include "game/script/CutsceneHooks.h"
#include "game/shell/Intro.h"

#include <gtest/gtest.h>

namespace CutsceneHooksTest {

TEST(CutsceneHooks, ReachTheLocationsActionsAndTheGlobalOnes)
{
    ScriptGameTest::Game game;
    InstallCutsceneHooks();
    const Intro::GameHooks& hooks = Intro::GetGameHooks();
    ScreenSelect* screen = &game.Screen();
    Orvo::QelFile* igloo = game.Scene(2);
    EXPECT_TRUE(hooks.hasLocation(screen, igloo));
    EXPECT_FALSE(hooks.hasLocation(screen, screen->ItemsScene)) << "the inventory is no location";

    // A null scene selects the game's global actions. False covers both a missing action and a
    // location with no INIT item.
    struct Case {
        const char* what;
        Orvo::QelFile* scene;
        const char* action;
        bool ran;
        const char* flag;
    } cases[] = {
        {"an action the location lacks", igloo, "MISSING", false, nullptr},
        {"a location without an INIT item", game.Scene(1), "COLLECTION_SHELL", false, nullptr},
        {"the location's own action", igloo, "COLLECTION_SHELL", true, "SHELL_SHOWN"},
        {"the game's global action", nullptr, "SPAWN", true, "SPAWNED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hooks.runInitAction(screen, c.scene, c.action), c.ran);
        if (c.flag) {
            EXPECT_TRUE(game.player.HasFlag(c.flag));
        }
    }
    EXPECT_EQ(hooks.activeScene(screen), game.Scene(screen->ActiveScreenID));
    EXPECT_EQ(hooks.runningScreen(), nullptr) << "no board runs a game here";
    // The hooks are shared by the whole program, so they are emptied before the game they were
    // used with goes away.
    Intro::SetGameHooks(Intro::GameHooks{});
}

}  // namespace CutsceneHooksTest
