// Inventory, coins, the item in hand, messages, clues and journal commands over the fixture game.
#include "ScriptGameFixture.h"

#include "game/script/Diary.h"
#include "game/shell/ProfileRecord.h"

#include <algorithm>

namespace ScriptCommandsInventoryTest {

using Orvo::SceneObject;
using ScriptGameTest::Game;

namespace {

constexpr int kHall = 0;

int HeldCount(const Player& p, const std::string& name)
{
    int n = 0;
    for (const ScriptItem& it : p.mItems)
        n += it.IsHeld() && it.name == name;
    return n;
}

std::vector<std::string> Names(const std::vector<ScriptItem>& items)
{
    std::vector<std::string> out;
    for (const ScriptItem& it : items)
        out.push_back(it.name);
    return out;
}

} // namespace

TEST(ScriptInventoryCommands, CoinsSoundOncePerCoinThroughTheQueue)
{
    struct Case {
        const char* argument;
        int coins;
    } cases[] = {{"COIN", 1}, {"coin3", 3}, {"COIN12", 1}, {"COINX", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        Game game;
        EXPECT_TRUE(game.Execute(SC_ADD, c.argument));
        EXPECT_EQ(game.player.Profile()->mCoins, c.coins);
        EXPECT_EQ(game.host.Count("COIN"), 1);
        // The further sounds wait 0.3 seconds each, on behalf of the first global item.
        ASSERT_EQ(game.player.mDelayed.size(), size_t(std::max(0, c.coins - 1)));
        for (size_t k = 0; k < game.player.mDelayed.size(); ++k) {
            EXPECT_FLOAT_EQ(game.player.mDelayed[k].delay, 0.3f * float(k + 1));
            EXPECT_EQ(game.player.mDelayed[k].screenIndex, -1);
            EXPECT_EQ(game.player.mDelayed[k].itemIndex, 0);
        }
        game.player.Profile()->fGlobalTime = 1.0f;
        for (int tick = 0; tick < 100; ++tick)
            game.player.UpdateDelayed(1.0f);
        EXPECT_EQ(game.host.Count("COIN"), std::max(1, c.coins));
        EXPECT_TRUE(game.player.mDelayed.empty());
        EXPECT_TRUE(game.player.mSpawnLater.empty());
    }
}

TEST(ScriptInventoryCommands, FoundItemsWaitForTheMessage)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    EXPECT_TRUE(game.Execute(SC_ADD, "NOSUCH"));
    EXPECT_TRUE(game.player.mSpawnLater.empty());
    EXPECT_FALSE(screen.SpawnFrame);

    EXPECT_TRUE(game.Execute(SC_ADD, "key"));
    EXPECT_EQ(game.player.mSpawnLater, (std::vector<std::string>{"key"}));
    EXPECT_TRUE(screen.SpawnFrame);
    EXPECT_EQ(screen.MessageAlpha, 0.01f);
    EXPECT_EQ(game.host.Count("FOUND_MESSAGE_BOX"), 1);
    EXPECT_EQ(HeldCount(game.player, "KEY"), 0); // nothing goes into the inventory yet

    // A name that is no item still shows the message for the one waiting.
    screen.SpawnFrame = false;
    EXPECT_TRUE(game.Execute(SC_ADD, "NOSUCH"));
    EXPECT_TRUE(screen.SpawnFrame);
    EXPECT_EQ(game.player.mSpawnLater.size(), 1u);

    // A collection piece counts, and runs the shop's action of that name.
    EXPECT_TRUE(game.Execute(SC_ADD, "COLLECTION_SHELL"));
    EXPECT_EQ(game.player.Profile()->mMC, 1);
    EXPECT_TRUE(game.player.HasFlag("SHELL_SHOWN"));
}

TEST(ScriptInventoryCommands, PickingUpMovesTheItemAndKeepsQueuedIndices)
{
    Game game;
    Player& p = game.player;
    ASSERT_EQ(Names(p.mItems), (std::vector<std::string>{"INIT", "KEY", "ROPE", "GEM", "PEARL", "COIN_BAG"}));
    // Entries of the global list behind the item move down with it.
    DelayedCommand later;
    later.delay = 5;
    later.itemIndex = 4;
    later.screenIndex = -1;
    p.mDelayed.push_back(later);
    DelayedCommand before = later;
    before.itemIndex = 0;
    p.mDelayed.push_back(before);

    p.mClickX = 40;
    p.mClickY = 60;
    game.Hold("key");
    EXPECT_EQ(Names(p.mItems), (std::vector<std::string>{"INIT", "ROPE", "GEM", "PEARL", "COIN_BAG", "KEY"}));
    EXPECT_EQ(p.mDelayed[0].itemIndex, 3);
    EXPECT_EQ(p.mDelayed[1].itemIndex, 0);
    const ScriptItem& key = p.mItems.back();
    EXPECT_EQ(key.used, 0);
    EXPECT_EQ(key.currentX, 40.0f);
    EXPECT_EQ(key.targetY, 62.0f);
    EXPECT_TRUE(key.flySoundPending);
    EXPECT_TRUE(p.HasFlag("SPAWNED"));

    // Again: a second copy that flies to where the first one is.
    p.mClickX = 0;
    game.Hold("KEY");
    ASSERT_EQ(HeldCount(p, "KEY"), 2);
    EXPECT_EQ(p.mItems.back().targetX, 40.0f);
    EXPECT_EQ(p.mItems.back().maxUses, 1);
    // IFCOUNT counts the copies of the running item.
    EXPECT_TRUE(game.Run(-1, "KEY", "IFCOUNT=2 SET=TWO_KEYS"));
    EXPECT_TRUE(p.HasFlag("TWO_KEYS"));

    // Held members of one group share a slot.
    EXPECT_EQ(p.CountInventorySlots(), 2);
    game.Hold("GEM");
    game.Hold("PEARL");
    EXPECT_EQ(p.CountInventorySlots(), 3);

    EXPECT_FALSE(p.AddToInventory("NOSUCH", 100.0f));

    // REMOVE uses up every held copy at once.
    EXPECT_TRUE(game.Execute(SC_REMOVE, "key"));
    EXPECT_EQ(HeldCount(p, "KEY"), 0);
}

TEST(ScriptInventoryCommands, ARunFollowsItsGlobalItemThroughAPickUp)
{
    // ROPE's commands hand out an item through the found-items message (a talk without text
    // closes it), so the pick-up happens in the middle of ROPE's list.
    struct Case {
        const char* picked;
        std::vector<std::string> order;
    } cases[] = {
        {"KEY", {"INIT", "ROPE", "GEM", "PEARL", "COIN_BAG", "KEY"}},
        {"ROPE", {"INIT", "KEY", "GEM", "PEARL", "COIN_BAG", "ROPE"}},
        {"GEM", {"INIT", "KEY", "ROPE", "PEARL", "COIN_BAG", "GEM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        Game game;
        Player& p = game.player;
        game.host.untranslated.insert("SILENCE");
        const std::string text = std::string("ADD=") + c.picked + " TALK=SILENCE CURSORX=7 DELAY=1 CURSORY=9";
        game.Run(-1, "ROPE", text.c_str());
        ASSERT_EQ(Names(p.mItems), c.order);
        p.Profile()->fGlobalTime = 1.0f;
        for (int tick = 0; tick < 110; ++tick)
            p.UpdateDelayed(1.0f);
        EXPECT_TRUE(p.mDelayed.empty());
        for (const ScriptItem& it : p.mItems) {
            SCOPED_TRACE(it.name);
            const bool rope = it.name == "ROPE";
            EXPECT_EQ(it.cursorX == 7, rope);
            EXPECT_EQ(it.cursorY == 9, rope);
        }
    }
}

TEST(ScriptInventoryCommands, UsesGroupsCursorOffsetsAndTop)
{
    Game game;
    Player& p = game.player;
    game.Hold("ROPE");
    ScriptItem* rope = nullptr;
    // Without an item in hand USE counts for every copy of the running item.
    EXPECT_TRUE(game.Run(-1, "ROPE", "USE USE=4 GROUP=7 CURSORX=-3 CURSORY=9 TOP"));
    rope = game.Global("ROPE");
    EXPECT_EQ(rope->maxUses, 4);
    EXPECT_EQ(rope->group, 7);
    EXPECT_EQ(rope->cursorX, -3);
    EXPECT_EQ(rope->cursorY, 9);
    EXPECT_TRUE(rope->onTop);

    // With an item in hand USE raises its uses: one more use is then still held.
    rope->maxUses = 1;
    game.Screen().HeldItem = rope;
    EXPECT_TRUE(game.Run(kHall, "VASE", "USE=9"));
    EXPECT_EQ(rope->maxUses, 2);
    ++rope->used;
    EXPECT_TRUE(rope->IsHeld());
    EXPECT_EQ(p.mItems.back().name, "ROPE");
}

TEST(ScriptInventoryCommands, CursorPutsTheObjectInHand)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    SceneObject* lamp = game.Object(kHall, "LAMP");
    lamp->alpha = 40;
    EXPECT_TRUE(game.Run(kHall, "VASE", "CURSOR=LAMP"));
    ScriptItem* vase = game.Item(kHall, "VASE");
    EXPECT_EQ(screen.HeldItem, vase);
    EXPECT_EQ(vase->cursorObject, lamp);
    EXPECT_EQ(lamp->alpha, 255.0f);
    EXPECT_TRUE(game.Object(kHall, "LAMP_Shadow")->hidden);
    // A cursor name that no cursor has drops the item in hand.
    EXPECT_TRUE(game.Run(kHall, "DOOR", "CURSOR=NOSUCH_CURSOR"));
    EXPECT_EQ(screen.HeldItem, nullptr);
    EXPECT_EQ(screen.FreezeTime, 0.0f);
}

TEST(ScriptInventoryCommands, TipsMessagesAndTalk)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    // A click tip is left out on the hardest level.
    ScriptItem* note = game.Item(kHall, "NOTE");
    ASSERT_TRUE(note->clickShowsTip);
    game.player.Profile()->mDifficulty = 2;
    screen.TopMessage.clear();
    game.Run(kHall, "NOTE", "TIP=NOTE_TEXT");
    EXPECT_EQ(screen.TopMessage, "");
    game.Run(kHall, "VASE", "TIP=VASE_TEXT");
    EXPECT_EQ(screen.TopMessage, "<VASE_TEXT>");

    // TALK1 leaves the box without its tall footer; a talk without text ends the talk.
    game.Run(kHall, "VASE", "TALK1=HELLO");
    EXPECT_FALSE(screen.MessageTallFooter);
    game.host.untranslated.insert("SILENCE");
    screen.MessageOpen = true;
    screen.MessageAlpha = 0.5f;
    game.Run(kHall, "VASE", "TALK=SILENCE");
    EXPECT_FALSE(screen.MessageOpen);
    EXPECT_EQ(screen.MessageAlpha, 0.0f);
}

TEST(ScriptInventoryCommands, CluesStoriesAndTheJournal)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    ASSERT_NE(screen.Journal, nullptr);
    EXPECT_FALSE(game.Execute(SC_IFCLUE, "MAP"));
    EXPECT_TRUE(game.Execute(SC_CLUE, "MAP"));
    EXPECT_TRUE(game.Execute(SC_IFCLUE, "MAP"));
    EXPECT_FALSE(game.Execute(SC_IFNOTCLUE, "MAP"));
    EXPECT_EQ(screen.ClueNoticeTime, 2.0f);
    EXPECT_EQ(game.host.Count("CLUE"), 1);
    EXPECT_TRUE(game.Execute(SC_CLUEREMOVE, "MAP"));
    EXPECT_FALSE(game.Execute(SC_IFCLUE, "MAP"));

    // CLUEREF: the window point of the named object, else of the item's object, else the middle.
    game.Scene(kHall)->offsetX = 10;
    game.Run(kHall, "DOOR", "CLUEREF=VASE");
    EXPECT_EQ(screen.ClueOriginX, 410);
    EXPECT_EQ(screen.ClueOriginY, 400);
    game.Run(kHall, "DOOR", "CLUEREF");
    EXPECT_EQ(screen.ClueOriginX, 110);
    game.Run(kHall, "NOTE", "CLUEREF");
    EXPECT_EQ(screen.ClueOriginX, 512);
    EXPECT_EQ(screen.ClueOriginY, 384);

    // STORY: an entry; animated in play, turned to the first page when building a state.
    const size_t pages = screen.Journal->Pages.size();
    game.Run(kHall, "VASE", "STORY=CHAPTER1 STORY=CHAPTER2");
    ASSERT_EQ(screen.Journal->Pages.size(), pages + 2);
    EXPECT_NE(screen.Journal->Pages.back().find("[img=CHAPTER2][text=CHAPTER2]"), std::string::npos);
    EXPECT_TRUE(screen.JournalEntryAnim && screen.JournalEntryOpening);
    EXPECT_EQ(game.host.Count("DIARY_OPEN"), 1);
    screen.Journal->PageID = 3;
    screen.Journal->PageFade = 0.5f;
    game.Run(kHall, "VASE", "STORY=CHAPTER3", true);
    EXPECT_EQ(screen.Journal->PageID, 0);
    EXPECT_EQ(screen.Journal->PageFade, 0.0f);
    EXPECT_EQ(game.host.Count("DIARY_OPEN"), 1);

    // DIARY opens the journal at once and, as a false result, skips the next command.
    game.Run(kHall, "VASE", "DIARY SET=SKIPPED SET=RUN");
    EXPECT_TRUE(screen.JournalOpen);
    EXPECT_EQ(screen.JournalButtonOpen, 1.0f);
    EXPECT_EQ(screen.Journal->OpenZoom, 1.0f);
    EXPECT_FALSE(game.player.HasFlag("SKIPPED"));
    EXPECT_TRUE(game.player.HasFlag("RUN"));
}

TEST(ScriptInventoryCommands, HelpNeedsTheTutorialFlagAndTakesFractionsOfTheWindow)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    ASSERT_NE(screen.TipScene->FindObject("ARROW"), nullptr);
    game.Run(kHall, "VASE", "HELP=2,0.5,0.25");
    EXPECT_FALSE(screen.IsMessageShown());

    game.player.SF.push_back("TUTORIAL");
    struct Case {
        const char* text;
        float x, y; // where the arrow stands: 50 px from the point towards the text box
    } cases[] = {
        {"HELP=2,0.5,0.25", 640, 250},          // the middle of 1280 and a quarter of 800
        {"HELP=3,300,0.5,0,-1", 300, 450},      // pixels, not moved with the scene
        {"HELP=4,300,20,0,2", 310, 90},         // pixels relative to the scene at (10, 20)
        {"HELP=5,0,0,90", 50, 0},               // the arrow turned towards the text box
    };
    game.Scene(kHall)->offsetX = 10;
    game.Scene(kHall)->offsetY = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        screen.CloseHelp(false);
        game.Run(kHall, "VASE", c.text);
        SceneObject* arrow = screen.TipScene->FindObject("ARROW");
        EXPECT_TRUE(screen.IsMessageShown());
        EXPECT_NEAR(arrow->x, c.x, 0.01);
        EXPECT_NEAR(arrow->y, c.y, 0.01);
    }
    // HELP=-1 closes the help with a fade.
    game.Run(kHall, "VASE", "HELP=-1");
    EXPECT_TRUE(screen.TipScene->FindObject("TIP")->flags & Orvo::kFlagFadingOut);
    // Out-of-range and malformed numbers are taken without harm.
    for (const char* text : {"HELP=2,1e30,-1e30,7,3", "HELP=x,y", "HELP=3,nan,inf"}) {
        screen.CloseHelp(false);
        EXPECT_TRUE(game.Run(kHall, "VASE", text));
    }
}

}  // namespace ScriptCommandsInventoryTest
