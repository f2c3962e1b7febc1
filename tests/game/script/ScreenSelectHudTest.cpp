// The HUD's layout: the sliding panel and the objects hung on its side pieces, the buttons by
// state, the inventory strip's slots, targets, scrolling, group counters and hovered item, and
// the puzzle instructions or hidden-object list that take the strip's place.
#include "HudFixture.h"

#include "game/scene/AnimationTrack.h"
#include "game/script/Diary.h"
#include "game/shell/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ScreenSelectHudTest {

using HudTest::Hud;
using HudTest::Placed;

namespace {

class StubPuzzle : public CEventListener {
public:
    StubPuzzle() : CEventListener(3, nullptr) {}
    bool IsInPlay() override { return inPlay; }
    std::string GetInstructions() override { return instructions; }
    int GetInstructionsOffsetY() override { return offsetY; }

    bool inPlay = false;
    std::string instructions;
    int offsetY = 0;
};

// The x at which a string of n characters starts when centred on x (ten pixels a character).
int CentredLeft(int x, size_t n)
{
    return x + (-1 - 10 * int(n)) / 2;
}

} // namespace

TEST(ScreenSelectHud, WithoutTheHudOnlyTheBannerIsDrawn)
{
    struct Case {
        const char* name;
        bool gui, is3D, hudShown;
    } cases[] = {
        {"HUD on the 3D display", true, true, true},
        {"GUI off", false, true, false},
        // The inventory, journal, menu and hint are reached through it alone.
        {"HUD on the 2D display too", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        h.S().GUI = c.gui;
        h.g->mIs3D = c.is3D;
        h.S().PanelSlide = 1;
        h.S().TopMessage = "News";
        h.S().TopMessageTime = 5;
        h.Draw();
        EXPECT_NE(h.Text("News"), nullptr);
        EXPECT_EQ(h.Text("<MENU>") != nullptr, c.hudShown);
        if (!c.hudShown) {
            EXPECT_EQ(h.drawn.size(), 1u);
        }
        // A point of the panel that nothing else covers.
        if (c.hudShown) {
            EXPECT_TRUE(h.Shows(330, 700, Hud::ColourOf(h.Gui("PANEL"))));
        } else {
            EXPECT_EQ(h.Pixel(330, 700), 0u);
        }
    }
}

TEST(ScreenSelectHud, PanelSlidesAndCarriesTheStrip)
{
    // PANEL is 110 high: y = (1 - slide) x 77 + 800 - 55.
    struct Case {
        float slide;
        float panelY;
    } cases[] = {{1, 745}, {0.5f, 783.5f}, {0, 822}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slide);
        Hud h;
        h.S().PanelSlide = c.slide;
        h.Draw();
        Orvo::SceneObject* panel = h.Gui("PANEL");
        EXPECT_EQ(panel->x, 640);
        EXPECT_FLOAT_EQ(panel->y, c.panelY);
        EXPECT_FALSE(panel->hidden);
        EXPECT_FLOAT_EQ(h.Gui("LOCK")->x, 740);
        EXPECT_FLOAT_EQ(h.Gui("LOCK")->y, c.panelY - 44);
        EXPECT_FLOAT_EQ(h.Gui("UNLOCK")->x, 745);
        EXPECT_FLOAT_EQ(h.Gui("UNLOCK")->y, c.panelY - 45);
        // The last of the seven slots and the arrows at the panel's frame width (640) less 80.
        EXPECT_FLOAT_EQ(h.Gui("SLOT")->x, 940);
        EXPECT_FLOAT_EQ(h.Gui("SLOT")->y, c.panelY + 20);
        EXPECT_FLOAT_EQ(h.Gui("LARROW")->x, 400);
        EXPECT_FLOAT_EQ(h.Gui("ARROW_RIGHT")->x, 880);
        EXPECT_FLOAT_EQ(h.Gui("ARROW_RIGHT")->y, c.panelY + 20);
        const HudTest::DrawnText* caption = h.Text("<INVENTORY>");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->x, CentredLeft(640, 11));
        EXPECT_EQ(caption->y, int(c.panelY) - 37);
    }
}

TEST(ScreenSelectHud, SidePiecesMoveTheirButtons)
{
    Hud h;
    h.S().PanelSlide = 1;
    h.Draw();
    // PANEL_LEFT goes from (60, 740) to (60, 725); PANEL_RIGHT from (1220, 740) to (1188, 717).
    EXPECT_FLOAT_EQ(h.Gui("PANEL_LEFT")->y, 725);
    EXPECT_FLOAT_EQ(h.Gui("PANEL_RIGHT")->x, 1188);
    EXPECT_FLOAT_EQ(h.Gui("PANEL_RIGHT")->y, 717);
    for (const char* name : {"HINTBUTTON", "HINTBUTTON_HIGHLIGHT", "HINTBUTTON_PRESSED"}) {
        SCOPED_TRACE(name);
        EXPECT_FLOAT_EQ(h.Gui(name)->x, 1168);
        EXPECT_FLOAT_EQ(h.Gui(name)->y, 677);
    }
    for (const char* name : {"ARROW", "LENS_FLARE", "QEL_COMPASS_OPEN", "QEL_COMPASS_RELOAD"}) {
        SCOPED_TRACE(name);
        EXPECT_FLOAT_EQ(h.Gui(name)->x, 1158);
        EXPECT_FLOAT_EQ(h.Gui(name)->y, 697);
    }
    // MENU takes the home of MENU_HIGHLIGHT (70, 770) moved by the left piece.
    for (const char* name : {"MENU", "MENU_HIGHLIGHT", "MENU_PRESSED"}) {
        SCOPED_TRACE(name);
        EXPECT_FLOAT_EQ(h.Gui(name)->x, 70);
        EXPECT_FLOAT_EQ(h.Gui(name)->y, 755);
    }
    const HudTest::DrawnText* menu = h.Text("<MENU>");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->x, CentredLeft(70, 6));
    EXPECT_EQ(menu->y, 762);
    const HudTest::DrawnText* hint = h.Text("<HINT>");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->x, CentredLeft(1168, 6));
    EXPECT_EQ(hint->y, 684);
}

TEST(ScreenSelectHud, ButtonsShowTheirState)
{
    struct Case {
        const char* name;
        bool locked, hiddenObjects, puzzleInPlay;
        const char* lockShown; // the object seen at the lock's place
        const char* caption;
    } cases[] = {
        {"open inventory", false, false, false, "UNLOCK", "<HINT>"},
        {"locked inventory", true, false, false, "LOCK", "<HINT>"},
        {"hidden-object search", true, true, false, "PANEL", "<HINT>"},
        {"puzzle in play", false, false, true, "UNLOCK", "<SKIP>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        ScreenRecord& hall = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
        hall.HOScene = c.hiddenObjects;
        auto* puzzle = new StubPuzzle();
        puzzle->inPlay = c.puzzleInPlay;
        hall.Puzzle = puzzle;
        h.S().PanelSlide = 1;
        h.S().LockedInventory = c.locked;
        h.Draw();
        EXPECT_TRUE(h.Shows(740, 701, Hud::ColourOf(h.Gui(c.lockShown))));
        EXPECT_NE(h.Text(c.caption), nullptr);
    }

    // The pressed and highlighted forms of the menu and hint buttons.
    Hud h;
    h.S().MenuPressed = true;
    h.S().HintHover = true;
    h.Draw();
    EXPECT_TRUE(h.Shows(70, 755, Hud::ColourOf(h.Gui("MENU_PRESSED"))));
    EXPECT_TRUE(h.Shows(1168, 677, Hud::ColourOf(h.Gui("HINTBUTTON_HIGHLIGHT"))));
}

TEST(ScreenSelectHud, CompassShowsTheMeterOrItsReload)
{
    Hud h;
    Orvo::SceneObject* needle = h.Gui("ARROW");
    h.Gui("LENS_FLARE")->scale = 50;
    h.S().HudClock = 0;
    h.S().HintMeterShown = 0.5f;
    h.Draw();
    // A flare of 50 % turns the needle half round.
    EXPECT_FLOAT_EQ(needle->angle, 180);
    EXPECT_EQ(needle->scale, 101);
    EXPECT_FLOAT_EQ(h.Gui("QEL_COMPASS_OPEN")->track->time, 0.495f);

    // While the reload runs on an empty meter the needle is left alone.
    h.Gui("QEL_COMPASS_RELOAD")->track->time = 0.3f;
    h.S().HintMeterShown = 0;
    needle->angle = 7;
    h.Draw();
    EXPECT_EQ(needle->angle, 7);
    EXPECT_FALSE(h.Gui("QEL_COMPASS_RELOAD")->hidden);
    EXPECT_EQ(h.Gui("QEL_COMPASS_OPEN")->track->time, 0);
}

TEST(ScreenSelectHud, PanelTakesItsOwnHeightAfterTheListIsReordered)
{
    // Each reorder puts a piece of another height at the panel's load place: PANEL_LEFT (100
    // high) where PANEL (110) was loaded, or the last piece.
    for (bool panelToFront : {true, false}) {
        SCOPED_TRACE(panelToFront ? "panel to the front" : "last piece to the back");
        Hud h;
        Orvo::QelFile* gui = h.S().GuiPanel;
        if (panelToFront)
            gui->BringToFront(gui->FindObjectIndex("PANEL"));
        else
            gui->SendToBack(gui->ObjectCount() - 1);
        h.S().PanelSlide = 1;
        h.Draw();
        EXPECT_FLOAT_EQ(h.Gui("PANEL")->y, 745);
    }
}

TEST(ScreenSelectHud, JournalButtonRisesAndAnchorsTheJournal)
{
    Hud h;
    ASSERT_NE(h.S().Journal, nullptr);
    h.player.SF.push_back("HAVEDIARY");
    h.S().DiaryAnimTime = 1;
    h.Draw(); // places MENU
    h.Draw();
    Orvo::SceneObject* diary = h.Gui("QEL_DIARY_ANIM");
    EXPECT_FLOAT_EQ(diary->x, 90);
    EXPECT_FLOAT_EQ(diary->y, 650);
    EXPECT_EQ(h.S().Journal->OpenAnchorX, 90);
    EXPECT_EQ(h.S().Journal->OpenAnchorY, 650);
    EXPECT_FLOAT_EQ(h.Gui("MAP")->x, 90);
    EXPECT_FLOAT_EQ(h.Gui("MAP")->y, 708);

    // The map shows only while the button rests.
    h.Gui("MAP")->y = 0;
    h.S().JournalButtonOpen = 0.5f;
    h.Draw();
    EXPECT_EQ(h.Gui("MAP")->y, 0);
}

TEST(ScreenSelectHud, ScrolledStripShowsTheLastItemsAndScrollsBack)
{
    Hud h(1024); // five slots from x 312 in steps of 100
    for (int i = 1; i <= 8; ++i)
        h.Give("I" + std::to_string(i));
    h.S().PanelSlide = 1;
    h.S().InventoryPos = 3;
    h.Draw();
    EXPECT_EQ(h.S().InventoryPos, 3);
    std::vector<ScriptItem>& items = h.player.mItems;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(items[i].targetX, 312 + (i - 3) * 100);
        EXPECT_FLOAT_EQ(items[i].targetY, 733);
        EXPECT_EQ(items[i].stripVisible, i >= 3);
    }
    // The five slots sit under the last five items; the arrows 50 in from the frame's ends.
    EXPECT_FLOAT_EQ(h.Gui("SLOT")->x, 712);
    EXPECT_FLOAT_EQ(h.Gui("LARROW")->x, 242);
    EXPECT_FLOAT_EQ(h.Gui("ARROW_RIGHT")->x, 782);

    items[0].used = items[0].maxUses;
    items[1].used = items[1].maxUses;
    const int expected[] = {2, 1, 1};
    for (int pos : expected) {
        h.Draw();
        EXPECT_EQ(h.S().InventoryPos, pos);
    }
    // The strip is full again and ends on the last item.
    EXPECT_FALSE(items[0].stripVisible);
    EXPECT_FALSE(items[2].stripVisible);
    EXPECT_FLOAT_EQ(items[3].targetX, 312);
    EXPECT_FLOAT_EQ(items[7].targetX, 712);
    EXPECT_TRUE(items[7].stripVisible);
}

TEST(ScreenSelectHud, GroupSharesOneSlotWithACounter)
{
    Hud h;
    h.Give("KEY");
    h.Give("GEM", 4);
    h.Give("PEARL", 4).used = -1; // not found yet
    h.Give("SHELL", 4);
    h.Give("ROPE");
    h.S().PanelSlide = 1;
    h.Draw();
    std::vector<ScriptItem>& items = h.player.mItems;
    EXPECT_FLOAT_EQ(items[0].targetX, 340);
    EXPECT_FLOAT_EQ(items[1].targetX, 440);
    EXPECT_FLOAT_EQ(items[3].targetX, 440);
    EXPECT_FLOAT_EQ(items[4].targetX, 540);
    EXPECT_EQ(h.Text("1/3"), nullptr);

    // One arrived.
    items[1].currentX = items[1].targetX;
    items[1].currentY = items[1].targetY;
    h.Draw();
    EXPECT_NE(h.Text("1/3"), nullptr);

    h.Settle();
    h.Draw();
    const HudTest::DrawnText* counter = h.Text("2/3");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->x, CentredLeft(440, 3));
    EXPECT_EQ(counter->y, 765 + 32);
}

TEST(ScreenSelectHud, ItemIconsFollowTheSlidingPanel)
{
    Hud h;
    ScriptItem& key = h.Give("KEY");
    h.S().PanelSlide = 1;
    h.Draw();
    h.Settle();

    // At rest the resting picture "_KEY" is the icon; half slid, it drops with the panel.
    h.S().PanelSlide = 0.5f;
    h.Draw();
    Orvo::SceneObject* resting = h.S().ItemsScene->FindObject("_KEY");
    EXPECT_EQ(key.cursorObject, h.S().ItemsScene->FindObject("KEY"));
    EXPECT_FLOAT_EQ(resting->x, 340);
    EXPECT_FLOAT_EQ(resting->y, 765 + 38);
    EXPECT_FLOAT_EQ(key.targetY, 765);
    EXPECT_EQ(resting->scale, 55);

    // In flight the plain picture is drawn where the item is, and its target drops instead.
    key.currentX = 100;
    key.currentY = 300;
    key.pickupDelay = 0.05f;
    key.arrived = true;
    h.Draw();
    Orvo::SceneObject* plain = h.S().ItemsScene->FindObject("KEY");
    EXPECT_FLOAT_EQ(plain->x, 100);
    EXPECT_FLOAT_EQ(plain->y, 300);
    EXPECT_FLOAT_EQ(key.targetY, 765 + 38);
    EXPECT_FLOAT_EQ(plain->angle, std::sin(0.3f) * 20);
    key.noWobble = true;
    h.Draw();
    EXPECT_EQ(plain->angle, 0);
}

TEST(ScreenSelectHud, HintMarkScrollsToTheItem)
{
    Hud h;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "ROPE", "H"})
        h.Give(name);
    h.S().ItemsScene->FindObject("ROPE")->hintMark = true;
    h.Draw();
    EXPECT_EQ(h.S().InventoryPos, 6);
}

TEST(ScreenSelectHud, HoveredItemShowsItsTooltip)
{
    struct Case {
        const char* name;
        int mouseX, mouseY;
        bool holding, messageOpen;
        float slide;
        int hovered;
        bool tooltip;
    } cases[] = {
        {"over the item", 350, 770, false, false, 1, 0, true},
        {"35 px away", 375, 765, false, false, 1, -1, false},
        {"holding an item", 350, 770, true, false, 1, -1, false},
        {"panel not fully up", 350, 770, false, false, 0.5f, 0, false},
        {"message box open", 350, 770, false, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud h;
        h.Give("KEY");
        h.S().PanelSlide = 1;
        h.Draw();
        h.Settle();
        ScriptItem other;
        h.S().HeldItem = c.holding ? &other : nullptr;
        h.S().MessageOpen = c.messageOpen;
        h.S().MouseX = c.mouseX;
        h.S().MouseY = c.mouseY;
        h.S().PanelSlide = c.slide;
        h.S().TooltipRequest = true;
        h.S().TooltipTime = 0;
        h.Draw();
        EXPECT_EQ(h.S().HoveredItem, c.hovered);
        EXPECT_EQ(h.S().TooltipRequest, !c.holding);
        EXPECT_EQ(h.S().TooltipTime > 0, c.tooltip);
        if (c.tooltip) {
            EXPECT_EQ(h.S().TooltipText, h.S().ItemsScene->FindObject("KEY")->displayText);
            EXPECT_EQ(h.S().TooltipX, 340);
            EXPECT_EQ(h.S().TooltipY, 720);
        }
    }
}

TEST(ScreenSelectHud, PuzzleInstructionsReplaceTheStrip)
{
    Hud h;
    h.Give("KEY");
    ScreenRecord& hall = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
    auto* puzzle = new StubPuzzle();
    puzzle->instructions = "Turn the wheels";
    puzzle->offsetY = -10;
    hall.Puzzle = puzzle;
    h.S().PanelSlide = 1;
    h.Draw();
    EXPECT_EQ(h.Text("<INVENTORY>"), nullptr);
    EXPECT_EQ(h.player.mItems[0].targetX, 0); // the strip was not laid out
    const HudTest::DrawnText* header = h.Text("<HELP_HEADER>");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->x, CentredLeft(640, 13));
    EXPECT_EQ(header->y, 708);
    // One line 20 high, centred in 560 px from x 360; top = -10 + 745 - 10 + 20, baseline 16 lower.
    const HudTest::DrawnText* text = h.Text("Turn the wheels");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x, 360 + (560 - 150) / 2);
    EXPECT_EQ(text->y, 761);
}

TEST(ScreenSelectHud, HiddenObjectListInThreeColumns)
{
    Hud h;
    std::vector<Placed> objects;
    static const char* const names[] = {"ANCHOR", "BELL", "CANDLE", "DRUM", "EGG", "FAN", "GLOVE",
                                        "HAT", "INK", "JUG", "KITE", "LAMP", "MASK", "NET"};
    for (const char* name : names)
        objects.push_back({name, 10, 10, 50, 50});
    ScreenRecord& hall = h.AddLocation("HALL", objects);
    hall.HOScene = true;
    for (int i = 0; i < 14; ++i)
        hall.HOSceneItems.push_back(i);
    Orvo::QelFile* scene = hall.Scene;
    scene->objects[1]->invisible = true;
    scene->objects[2]->alpha = 127.5f;
    h.S().PanelSlide = 1;
    h.Draw();

    EXPECT_NE(h.Text("<ITEMS>"), nullptr);
    EXPECT_EQ(h.Text("<INVENTORY>"), nullptr);
    // Columns 260 apart from x 380, rows 18 apart from the panel's y 745; at most twelve names.
    int listed = 0;
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(names[i]);
        Orvo::SceneObject* o = scene->objects[i];
        const HudTest::DrawnText* text = h.Text(o->displayText);
        if (i >= 12) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(o->homeX, 50);
            continue;
        }
        ++listed;
        const int x = 380 + (i / 4) * 260;
        const int y = 745 + (i % 4) * 18;
        EXPECT_FLOAT_EQ(o->homeX, x);
        EXPECT_FLOAT_EQ(o->homeY, y - 4);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->x, CentredLeft(x, o->displayText.size()));
        EXPECT_EQ(text->y, y);
    }
    EXPECT_EQ(listed, 12);
    EXPECT_EQ(h.Text(scene->objects[1]->displayText)->green, 166); // still to find, in red
    EXPECT_EQ(h.Text(scene->objects[2]->displayText)->red, 150);   // fading: grey
    EXPECT_EQ(h.Text(scene->objects[0]->displayText)->red, 250);
}

}  // namespace ScreenSelectHudTest

namespace ScreenSelectHudTest {

// The restart question is a message box over a close-up: the close-up stays in sight behind it,
// dimmed, as a location stays behind an open dialog; once the box is gone it shows as before.
TEST(ScreenSelectHud, ACloseUpStaysInSightDimmedBehindTheMessageBox)
{
    Hud h;
    h.AddLocation("ROOM", {{"WALL", 1280, 800, 640, 400}});
    h.AddLocation("LOCK", {{"DIAL", 100, 100, 640, 300}}, "ROOM");
    ASSERT_TRUE(h.S().ActiveScreen()->IsCloseUp());
    h.S().ZoomProgress = 1;
    const uint32_t dial = Hud::ColourOf(h.S().ActiveScreen()->Scene->FindObject("DIAL"));
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    h.S().Draw(h.g.get());
    ASSERT_TRUE(h.Shows(640, 300, dial)) << "the close-up, with no box";

    BigMessage box(&h.app, "RESTART_QUESTION", "RESTART", true, false, true, false);
    ActiveMessageBox = &box;
    h.S().Draw(h.g.get());
    ActiveMessageBox = nullptr;
    const uint32_t behind = h.Pixel(640, 300);
    const uint32_t wall = Hud::ColourOf(h.S().Screens.front().Scene->FindObject("WALL"));
    EXPECT_FALSE(h.Shows(640, 300, wall)) << "the room behind, not the close-up";
    for (int shift : {0, 8, 16}) {
        SCOPED_TRACE(shift);
        if (channel(dial, shift) < 40)
            continue;
        EXPECT_LT(channel(behind, shift), channel(dial, shift) * 9 / 10) << "dimmed";
        EXPECT_GT(channel(behind, shift), channel(dial, shift) / 4) << "still in sight";
    }

    h.S().Draw(h.g.get());
    EXPECT_TRUE(h.Shows(640, 300, dial)) << "the box gone, the close-up as before";
}

} // namespace ScreenSelectHudTest
