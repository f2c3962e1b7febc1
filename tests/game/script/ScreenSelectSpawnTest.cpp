// Finishing a closed message or talk: the end of the talk, then the items that waited for the
// found-items message, with the location's SPAWN events before any of them is added.
#include "InventoryFixture.h"

#include <algorithm>

namespace ScreenSelectSpawnTest {

using InventoryTest::Game;

namespace {

// What ADD does: the name waits and the found-items message comes up with the spawn mark.
void Find(Game& g, const char* name)
{
    std::vector<ScriptCommand> commands;
    Player::ParseCommands((std::string("ADD=") + name).c_str(), commands);
    g.player.RunCommands(commands, nullptr, false);
    g.S().MessageOpen = true; // the box the message stands in
}

int Count(const std::vector<std::string>& list, const std::string& what)
{
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

} // namespace

TEST(SpawnItems, ClosingTheFoundMessageHandsTheItemsOut)
{
    Game g;
    Find(g, "KEY");
    Find(g, "ROPE");
    ASSERT_TRUE(g.S().SpawnFrame);
    ASSERT_EQ(g.player.mSpawnLater.size(), 2u);
    EXPECT_EQ(g.Global("KEY")->used, -1);

    // Closed by the player: the next frame finishes it.
    g.S().MessageOpen = false;
    g.S().MessageAlpha = 0.5f;
    g.player.mClickX = 400;
    g.player.mClickY = 300;
    g.S().Update(1);

    EXPECT_FALSE(g.S().SpawnFrame);
    EXPECT_TRUE(g.player.mSpawnLater.empty());
    EXPECT_EQ(g.S().MessageAlpha, 0);
    // Every SPAWN_ event ran before any item was added.
    EXPECT_TRUE(g.Flag("KEY_SPAWN_BEFORE_ADD"));
    EXPECT_TRUE(g.Flag("ROPE_SPAWN_BEFORE_ADD"));
    EXPECT_FALSE(g.Flag("GOAL_SPAWN")); // not a hidden-object goal
    EXPECT_TRUE(g.Flag("GLOBAL_SPAWN"));
    for (const char* name : {"KEY", "ROPE"}) {
        SCOPED_TRACE(name);
        const ScriptItem* item = g.Global(name);
        EXPECT_TRUE(item->IsHeld());
        EXPECT_EQ(item->currentX, 400);
        EXPECT_EQ(item->currentY, 300);
        EXPECT_FLOAT_EQ(item->pickupDelay, 0.1f - 0.01f); // the frame's second already counted
    }

    // After the delay they fly into the strip.
    const ScriptItem* key = g.Global("KEY");
    g.S().UpdateInventory(10);
    EXPECT_TRUE(key->flightValid);
}

TEST(SpawnItems, TalkEndsBeforeTheItemsSpawn)
{
    Game g;
    Find(g, "KEY");
    g.S().TalkMode = true;
    g.S().FireSpawn();
    EXPECT_FALSE(g.S().TalkMode);
    EXPECT_TRUE(g.Flag("TALK_ENDED"));
    EXPECT_TRUE(g.Global("KEY")->IsHeld());
    EXPECT_EQ(Count(g.host.sounds, "FOUND_MESSAGE_BOX"), 1);

    // A second close finds nothing more to do.
    g.player.SF.clear();
    g.S().FireSpawn();
    EXPECT_FALSE(g.Flag("TALK_ENDED"));
    EXPECT_FALSE(g.Flag("GLOBAL_SPAWN"));
}

TEST(SpawnItems, NothingPendingOnlyClosesTheMessage)
{
    struct Case {
        const char* what;
        bool spawnFrame;
    };
    const Case cases[] = {{"no spawn mark", false}, {"spawn mark but no items", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.S().MessageOpen = true;
        g.S().MessageAlpha = 1;
        g.S().SpawnFrame = c.spawnFrame;
        g.S().FireSpawn();
        EXPECT_FALSE(g.S().MessageOpen);
        EXPECT_EQ(g.S().MessageAlpha, 0);
        EXPECT_EQ(g.S().SpawnFrame, c.spawnFrame); // kept for items still to come
        EXPECT_FALSE(g.Flag("TALK_ENDED"));
        EXPECT_FALSE(g.Flag("GLOBAL_SPAWN"));
    }
}

TEST(SpawnItems, GoalSpawnRunsOnlyForTheFirstWaitingGoal)
{
    struct Case {
        const char* goal;
        bool runs;
    };
    const Case cases[] = {{"key", true}, {"ROPE", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        Game g;
        g.S().Screens[InventoryTest::kHall].HOItem = c.goal;
        Find(g, "KEY");
        Find(g, "ROPE");
        g.S().FireSpawn();
        EXPECT_EQ(g.Flag("GOAL_SPAWN"), c.runs);
    }
}

TEST(SpawnItems, ItemFoundBySpawnEventWaitsForItsOwnMessage)
{
    Game g;
    Find(g, "GEM"); // its SPAWN_ event finds the pearl
    g.S().FireSpawn();
    EXPECT_TRUE(g.Global("GEM")->IsHeld());
    EXPECT_FALSE(g.Global("PEARL")->IsHeld());
    ASSERT_EQ(g.player.mSpawnLater.size(), 1u);
    EXPECT_EQ(g.player.mSpawnLater[0], "PEARL");
    EXPECT_TRUE(g.S().SpawnFrame);

    g.S().FireSpawn();
    EXPECT_TRUE(g.Global("PEARL")->IsHeld());
    EXPECT_TRUE(g.player.mSpawnLater.empty());
}

TEST(SpawnItems, UnknownWaitingNameIsSkipped)
{
    Game g;
    // A saved game may name an item the scripts no longer have.
    g.player.mSpawnLater = {"NO_SUCH_ITEM", "KEY"};
    g.S().SpawnFrame = true;
    g.S().FireSpawn();
    EXPECT_TRUE(g.Global("KEY")->IsHeld());
    EXPECT_TRUE(g.player.mSpawnLater.empty());
}

TEST(SpawnItems, TalkWithoutTextEndsTheTalkAndSpawns)
{
    Game g;
    Find(g, "KEY");
    g.S().TalkMode = true;
    g.host.untranslated.insert("BYE");
    std::vector<ScriptCommand> commands;
    Player::ParseCommands("TALK=BYE", commands);
    g.player.RunCommands(commands, nullptr, false);
    EXPECT_TRUE(g.Flag("TALK_ENDED"));
    EXPECT_FALSE(g.S().TalkMode);
    EXPECT_FALSE(g.S().MessageOpen);
    EXPECT_TRUE(g.Global("KEY")->IsHeld());
}

}  // namespace ScreenSelectSpawnTest
