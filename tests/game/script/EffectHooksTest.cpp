// The scene effects reach the running game's flags, global actions, pointer and location through
// the effect host; without a game every answer is empty.
#include "ScriptGameFixture.h"

#include "game/script/EffectHooks.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

namespace EffectHooksTest {

using namespace ScriptGameTest;

TEST(EffectHooks, AnswerForTheRunningGame)
{
    Game game;
    Orvo::EffectHost host = MakeEffectHost([&game]() { return &game.player; });

    game.Execute(SC_SET, "LAMP_LIT");
    EXPECT_TRUE(host.isFlagSet("LAMP_LIT"));
    host.clearFlag("LAMP_LIT");
    EXPECT_FALSE(host.isFlagSet("LAMP_LIT"));
    EXPECT_FALSE(game.player.HasFlag("LAMP_LIT"));

    EXPECT_TRUE(host.runItemAction("INIT", "SPAWN"));
    EXPECT_TRUE(game.player.HasFlag("SPAWNED"));
    EXPECT_FALSE(host.runItemAction("INIT", "NO_SUCH_ACTION"));
    EXPECT_FALSE(host.runItemAction("NO_SUCH_ITEM", "SPAWN"));

    game.Screen().MouseX = 321;
    game.Screen().MouseY = 123;
    int x = 0, y = 0;
    ASSERT_TRUE(host.cursorPosition(x, y));
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    EXPECT_EQ(host.activeScene(), game.Screen().ActiveScreen()->Scene);

    // The vial's count sits on the in-game screen's small tip picture, whichever screen runs now.
    delete game.Screen().SmallTipImage;
    game.Screen().SmallTipImage = new Orvo::MemoryImage();
    EXPECT_EQ(host.smallTip(), game.Screen().SmallTipImage);
}

TEST(EffectHooks, WithoutAGameEverythingIsEmpty)
{
    Orvo::EffectHost host = MakeEffectHost([]() -> Player* { return nullptr; });
    EXPECT_FALSE(host.isFlagSet("ANY"));
    host.clearFlag("ANY");
    EXPECT_FALSE(host.runItemAction("INIT", "SPAWN"));
    int x = 7, y = 7;
    EXPECT_FALSE(host.cursorPosition(x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(host.activeScene(), nullptr);
    EXPECT_EQ(host.smallTip(), nullptr);
    EXPECT_FALSE(host.playSound(nullptr, 1.0f, 1.0f));
}

}  // namespace EffectHooksTest
