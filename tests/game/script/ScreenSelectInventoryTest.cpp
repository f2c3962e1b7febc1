// The inventory of the in-game screen: picked-up items flying to their slots, sizes and flashes,
// a click with an item in hand on the right object, a wrong one, a hotspot into a close-up, and
// plain clicks on the location's scripted objects.
#include "InventoryFixture.h"

#include "app/Random.h"

#include <cmath>

namespace ScreenSelectInventoryTest {

using InventoryTest::Game;

namespace {

constexpr float kStripY = 720; // a slot in the strip, below the line at 800 - 130

bool AtTarget(const ScriptItem& item) { return item.currentX == item.targetX && item.currentY == item.targetY; }

} // namespace

TEST(InventoryFlight, PickedUpItemFliesOneSecondAlongACurveIntoItsSlot)
{
    Game g;
    ScriptItem* key = g.PickUp("KEY");
    // Picked up 300 px above the strip line, handed out by the found-items message.
    key->currentX = 200;
    key->currentY = 370;
    key->targetX = 600;
    key->targetY = kStripY;
    key->pickupDelay = 0.1f;
    key->flySoundPending = true;
    key->arrived = true;
    Orvo::CrtSRand(7);

    // 25 ticks are a quarter second: the delay runs out in the first frame and the flight starts.
    g.S().UpdateInventory(25);
    EXPECT_LE(key->pickupDelay, 0);
    EXPECT_TRUE(key->flightValid);
    EXPECT_EQ(key->flightProgress, 0.25f);
    EXPECT_EQ(key->flightPath[0], 200);
    EXPECT_EQ(key->flightPath[1], 370);
    EXPECT_EQ(key->flightPath[4], 600);
    EXPECT_EQ(key->flightPath[5], kStripY);
    // The bend is half the distance sideways.
    const float d = std::sqrt(400.0f * 400 + 350.0f * 350);
    EXPECT_EQ(std::fabs(key->flightPath[2] - 400), static_cast<float>(static_cast<int>(d / 2)));

    g.S().UpdateInventory(25);
    // Half way the item is a quarter of the distance off the straight line.
    EXPECT_NEAR(std::fabs(key->currentX - 400), d / 4, 1);
    EXPECT_NEAR(key->currentY, (370 + kStripY) / 2, 1);
    EXPECT_TRUE(key->flySoundPending);

    g.S().UpdateInventory(25);
    EXPECT_FALSE(AtTarget(*key));
    g.S().PanelHover = 0;
    g.S().UpdateInventory(25);
    EXPECT_TRUE(AtTarget(*key));
    EXPECT_FALSE(key->flySoundPending);
    EXPECT_FALSE(key->arrived);
    EXPECT_EQ(g.S().PanelHover, 2);

    // At rest the flight is forgotten.
    g.S().UpdateInventory(25);
    EXPECT_FALSE(key->flightValid);
    EXPECT_EQ(key->flightProgress, 0);
}

TEST(InventoryFlight, WaitsForThePickUpDelay)
{
    Game g;
    ScriptItem* key = g.PickUp("KEY");
    key->currentY = 370;
    key->pickupDelay = 0.3f;
    g.S().UpdateInventory(25);
    EXPECT_EQ(key->currentY, 370);
    EXPECT_FALSE(key->flightValid);
    EXPECT_EQ(key->size, 100); // no shrinking before the delay has run out
    g.S().UpdateInventory(25);
    EXPECT_TRUE(key->flightValid);
    EXPECT_GT(key->currentY, 370);
    EXPECT_LT(key->size, 100);
}

TEST(InventoryFlight, ItemMovedWithinTheStripJumps)
{
    Game g;
    ScriptItem* key = g.PickUp("KEY", 600, kStripY);
    key->targetX = 700; // the next slot, after scrolling
    g.S().UpdateInventory(1);
    EXPECT_TRUE(AtTarget(*key));
    EXPECT_EQ(key->currentX, 700);
    EXPECT_FALSE(key->flightValid);
    EXPECT_EQ(g.S().PanelHover, 2);
}

TEST(InventoryFlight, SlotMovingDuringTheFlightBendsTheEnd)
{
    Game g;
    ScriptItem* key = g.PickUp("KEY");
    key->currentX = 200;
    key->currentY = 300;
    g.S().UpdateInventory(25);
    const float start[4] = {key->flightPath[0], key->flightPath[1], key->flightPath[2], key->flightPath[3]};
    key->targetX = 650.7f;
    key->targetY = 690;
    g.S().UpdateInventory(25);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(key->flightPath[i], start[i]) << i;
    EXPECT_EQ(key->flightPath[4], 650.7f);
    EXPECT_EQ(key->flightPath[5], 690);
    g.S().UpdateInventory(25);
    g.S().UpdateInventory(25);
    EXPECT_EQ(key->currentX, 650.7f);
    EXPECT_EQ(key->currentY, 690);
}

TEST(InventoryFlight, SizesAndUseFlash)
{
    struct Case {
        const char* name;
        bool held;
        float start, after;
    };
    const Case cases[] = {
        {"KEY", false, 100, 55},  // shrinks into the strip
        {"PEARL", false, 100, 40}, // group 1 is smaller
        {"KEY", true, 55, 100},   // grows in hand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.held ? " held" : ""));
        Game g;
        ScriptItem* item = c.held ? g.Hold(c.name, 10, 10) : g.PickUp(c.name);
        item->size = c.start;
        item->useFlash = 0.3f;
        g.S().UpdateInventory(10);
        EXPECT_EQ(item->size, c.start + (c.after > c.start ? 30 : -30));
        EXPECT_NEAR(item->useFlash, 0.2f, 1e-6);
        for (int i = 0; i < 10; ++i)
            g.S().UpdateInventory(10);
        EXPECT_EQ(item->size, c.after);
        EXPECT_EQ(item->useFlash, 0);
    }
}

TEST(InventoryFlight, TheFrameLandsTheItem)
{
    Game g;
    ScriptItem* key = g.PickUp("KEY");
    key->currentY = 300;
    for (int i = 0; i < 4; ++i)
        g.S().Update(25);
    EXPECT_TRUE(AtTarget(*key));
    EXPECT_GT(g.S().PanelHover, 1); // kept up after the landing
}

// ---------------------------------------------------------------------------------------------
// An item in hand

TEST(InventoryUse, RightObjectRunsItsApplyAction)
{
    Game g;
    ScriptItem* key = g.Hold("KEY", 100, 100);
    g.Click(100, 100);
    EXPECT_TRUE(g.Flag("DOOR_UNLOCKED"));
    EXPECT_FALSE(g.Flag("DOOR_CLICKED"));
    EXPECT_EQ(g.S().HeldItem, nullptr);
    EXPECT_EQ(key->used, 1);
    EXPECT_FALSE(key->IsHeld()); // used up: gone from the inventory
    EXPECT_EQ(key->useFlash, 2);
    EXPECT_EQ(g.player.mClickX, 100);
    EXPECT_EQ(g.player.mClickY, 100);
    EXPECT_LE(g.S().TopMessageTime, 0);
}

TEST(InventoryUse, WrongObjectOrNothingPutsTheItemBack)
{
    struct Case {
        const char* what;
        int x, y;
    };
    const Case cases[] = {{"object without an action", 200, 300}, {"empty floor", 900, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        ScriptItem* key = g.Hold("KEY", c.x, c.y);
        g.Click(c.x, c.y);
        EXPECT_EQ(g.S().HeldItem, nullptr);
        EXPECT_EQ(key->used, 0);
        EXPECT_TRUE(key->IsHeld());
        EXPECT_EQ(key->useFlash, 0);
        EXPECT_EQ(g.S().TopMessageTime, 5); // one of the "nothing" texts
        EXPECT_FALSE(g.Flag("DOOR_UNLOCKED"));
    }
}

TEST(InventoryUse, ItemWithTwoUsesStaysInHandAfterTheFirst)
{
    Game g;
    ScriptItem* rope = g.Hold("ROPE", 100, 100);
    ASSERT_EQ(rope->maxUses, 2);
    g.Click(100, 100);
    EXPECT_TRUE(g.Flag("ROPE_TIED"));
    EXPECT_EQ(g.S().HeldItem, rope);
    EXPECT_EQ(rope->used, 1);
    EXPECT_TRUE(rope->IsHeld());

    g.Click(100, 100);
    EXPECT_EQ(g.S().HeldItem, nullptr);
    EXPECT_EQ(rope->used, 2);
    EXPECT_TRUE(rope->IsUsedUp());
}

TEST(InventoryUse, FreezeWithoutValueTakesTheUseBack)
{
    Game g;
    ScriptItem* gem = g.Hold("GEM", 66, 100);
    g.Click(66, 100);
    EXPECT_TRUE(g.Flag("GEM_TRIED"));
    EXPECT_EQ(g.S().FreezeTime, 0);
    EXPECT_EQ(gem->used, 0);
    EXPECT_EQ(g.S().HeldItem, gem);
}

TEST(InventoryUse, ActionThatAddsAUseLetsTheNextCandidateTry)
{
    Game g;
    // The picture covers the safe under the pointer and nothing else; USE raises the uses, so
    // the click is not done and, with no further candidate, the item goes back with a use left.
    ScriptItem* gem = g.Hold("GEM", 300, 100);
    g.Click(300, 100);
    EXPECT_EQ(gem->maxUses, 2);
    EXPECT_EQ(gem->used, 1);
    EXPECT_TRUE(gem->IsHeld());
    EXPECT_EQ(g.S().HeldItem, nullptr);
    EXPECT_NE(g.S().TopMessageTime, 5);
}

TEST(InventoryUse, CursorOffsetTestsOnlyThatPointBesidesThePointer)
{
    // The door lies 10 px right of the click, the chest under the left of the key's picture.
    struct Case {
        int cursorX;
        bool door, chest;
    };
    const Case cases[] = {{0, false, true}, {10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursorX);
        Game g;
        ScriptItem* key = g.Hold("KEY", 82, 100);
        key->cursorX = c.cursorX;
        g.Click(82, 100);
        EXPECT_EQ(g.Flag("DOOR_UNLOCKED"), c.door);
        EXPECT_EQ(g.Flag("CHEST_OPENED"), c.chest);
        EXPECT_EQ(key->used, 1);
    }
}

TEST(InventoryUse, HeldPictureIsNoTargetOfItsOwn)
{
    Game g;
    // An item held by CURSOR is a scene object of the location; the click goes through it.
    ScriptItem* key = g.Hold("KEY", 100, 100);
    Orvo::SceneObject* lamp = g.Object("LAMP");
    lamp->x = 100;
    lamp->y = 100;
    g.Hall()->BringObjectToFront(lamp);
    key->cursorObject = lamp;
    g.Click(100, 100);
    EXPECT_TRUE(g.Flag("DOOR_UNLOCKED"));
    EXPECT_FALSE(lamp->hidden);
}

TEST(InventoryUse, HotspotOpensTheCloseUpThatKnowsTheItem)
{
    Game g;
    ScriptItem* key = g.Hold("KEY", 500, 100);
    g.Click(500, 100);
    EXPECT_EQ(g.S().ActiveScreenID, InventoryTest::kZoom2);
    EXPECT_EQ(g.S().HeldItem, key);
    EXPECT_EQ(key->used, 0);
    EXPECT_EQ(g.S().ZoomCentreX, 500);
    EXPECT_EQ(g.S().ZoomCentreY, 100);
}

TEST(InventoryUse, HotspotWhoseCloseUpDoesNotKnowTheItemDoesNothing)
{
    Game g;
    ScriptItem* key = g.Hold("KEY", 600, 100);
    g.Click(600, 100);
    EXPECT_EQ(g.S().ActiveScreenID, InventoryTest::kHall);
    EXPECT_EQ(g.S().HeldItem, nullptr);
    EXPECT_EQ(key->used, 0);
    EXPECT_EQ(g.S().TopMessageTime, 5);
}

TEST(InventoryUse, RightClickReturnsTheItem)
{
    Game g;
    ScriptItem* key = g.Hold("KEY", 100, 100);
    g.Click(100, 100, -1);
    EXPECT_EQ(g.S().HeldItem, nullptr);
    EXPECT_EQ(key->used, 0);
    EXPECT_FALSE(g.Flag("DOOR_UNLOCKED"));
}

// ---------------------------------------------------------------------------------------------
// A plain click

TEST(InventoryClick, ItemsSharingAnObject)
{
    struct Case {
        const char* object;
        const char* wins;
        const char* loses;
    };
    // Neither has TOP: the later item wins. TOP on the earlier: the earlier wins.
    const Case cases[] = {{"SHELF", "SHELF_SECOND", "SHELF_FIRST"}, {"SAFE", "SAFE_FIRST", "SAFE_SECOND"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Game g;
        Orvo::SceneObject* o = g.Object(c.object);
        g.Click(static_cast<int>(o->x), static_cast<int>(o->y));
        EXPECT_TRUE(g.Flag(c.wins));
        EXPECT_FALSE(g.Flag(c.loses));
    }
}

TEST(InventoryClick, PlainClickRunsTheClickActionWithTheClickPoint)
{
    Game g;
    g.Click(102, 104);
    EXPECT_TRUE(g.Flag("DOOR_CLICKED"));
    EXPECT_EQ(g.player.mClickX, 102);
    EXPECT_EQ(g.player.mClickY, 104);

    // Nothing under the pointer and outside the HUD zone: nothing runs.
    Game h;
    h.Click(900, 400);
    EXPECT_FALSE(h.Flag("WENT_BACK"));
}

TEST(InventoryClick, HudZoneTakesTheWayBack)
{
    Game g;
    g.Click(900, 760);
    EXPECT_TRUE(g.Flag("WENT_BACK"));
}

TEST(InventoryClick, OpenMessageIsFinishedFirst)
{
    Game g;
    g.S().TalkMode = true;
    g.S().MessageOpen = true;
    g.S().MessageAlpha = 1;
    g.S().MessageTallFooter = false; // a talk box lets clicks through
    g.Click(100, 100);
    EXPECT_TRUE(g.Flag("TALK_ENDED"));
    EXPECT_TRUE(g.Flag("DOOR_CLICKED"));
    EXPECT_FALSE(g.S().MessageOpen);
    EXPECT_EQ(g.S().MessageAlpha, 0);
}

}  // namespace ScreenSelectInventoryTest
