// The in-game screen's construction over its scenes, its location list and the small look-ups
// the other features use: hint paths, item flights, flying items, messages and the HUD zone.
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/WeatherLayer.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "app/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ScreenSelectTest {

using SceneTest::SceneDir;
using SceneTest::SceneSpec;

namespace {

// A scene of the named objects, one 8 x 8 frame each, placed at (10 + 20 i, 10).
SceneSpec SceneOf(const std::vector<std::string>& names, uint8_t flags = 0)
{
    SceneSpec spec;
    for (size_t i = 0; i < names.size(); ++i) {
        // The index AddName returns ties the placed object to its name. The x offset grows by 20
        // per name, so the 26 names of the GUI scene end at 10 + 20 * 25 = 510, well inside
        // int16_t.
        const uint16_t n = spec.AddName(names[i], {{0, 0, 8, 8}});
        spec.Add(n, int16_t(10 + 20 * i), 10, flags);
    }
    return spec;
}

// Writes the scenes that the screen's constructor loads by name. It has to run before a Screen is
// made, because construction looks the objects up once and keeps pointers to them in Hud.
void WriteScreenScenes(const SceneDir& dir)
{
    SceneSpec gui = SceneOf({"HINTBUTTON_HIGHLIGHT", "HINTBUTTON_PRESSED", "HINTBUTTON", "DIARY",
                             "MENU_HIGHLIGHT", "MENU_PRESSED", "MENU", "OK_HIGHLIGHT", "OK_PRESSED", "OK",
                             "SLOT", "LARROW", "ARROW_RIGHT", "PANEL", "PANEL_LEFT", "PANEL_RIGHT", "CLOSE",
                             "QEL_PENCIL_ANIM", "LOCK", "UNLOCK", "MAP", "QEL_COMPASS_OPEN",
                             "QEL_COMPASS_RELOAD", "ARROW", "LENS_FLARE", "QEL_DIARY_ANIM"});
    // The compass objects carry tracks, which construction puts at rest.
    for (auto& o : gui.objects)
        if (gui.names[o.nameIndex].first.rfind("QEL_COMPASS", 0) == 0) {
            // Only QEL_COMPASS_OPEN and QEL_COMPASS_RELOAD pass the prefix test. An end of 100
            // leaves room on the track, so the time of 1 checked after construction is a position
            // the constructor chose and not the end of the track.
            o.flags |= 0x04;
            o.track.end = 100;
        }
    dir.Write("gui_panel", gui);
    dir.Write("Achievements", SceneOf({"A1", "PANEL", "PANEL1", "SHOP_Unpressed", "SHOP_MouseOn"}));
    dir.Write("PuzzleFrame", SceneOf({"PUZZLE_MODE", "PUZZLE_MODE_PRESSED", "HO_MODE", "HO_MODE_PRESSED", "HELP",
                                      "HELP_PRESSED"}));
    dir.Write("Tip", SceneOf({"TIP", "ARROW", "BOX_1", "CHECK_1"}));
    for (const char* name : {"AnimFrost", "gui_found", "frame_big", "frame_round_1", "frame_round_2"})
        dir.Write(name, SceneOf({"FRAME"}));
}

// The smallest setup for a ScreenSelect: no application and a player without a host. The player is
// declared first because the screen keeps its address; members are destroyed in reverse order, so
// the screen goes before the player it points to.
struct Screen {
    Player player{static_cast<ScriptHost*>(nullptr)};
    std::unique_ptr<ScreenSelect> screen;
    Screen() : screen(std::make_unique<ScreenSelect>(nullptr, &player)) {}
};

// A record without a scene, for the look-ups that need only items.
ScreenRecord& AddBare(ScreenSelect& s, const std::string& name, const std::string& parent = "")
{
    // The record is copied into the list, so later changes must go through Screens. The tests here
    // ignore the returned reference and index the list instead, which also holds up when more
    // records are added.
    ScreenRecord r;
    r.Name = name;
    r.ParentName = parent;
    s.Screens.push_back(r);
    return s.Screens.back();
}

// A navigation hotspot that NAVs to the target when clicked.
ScriptItem NavItem(const std::string& target, Orvo::SceneObject* object, Orvo::SceneObject* cursor)
{
    // Builds the least that counts as an exit: one click action holding one NAV command. A null
    // object or a null cursor is allowed and gives the variants that the hint path cases need;
    // navBack keeps its default and is set by the caller.
    ScriptItem item;
    item.name = "GO_" + target;
    item.object = object;
    item.cursorImage = cursor;
    ScriptAction click;
    click.kind = SC_CLICK;
    click.name = "CLICK";
    ScriptCommand nav;
    nav.code = SC_NAV;
    nav.argument = target;
    click.commands.push_back(nav);
    item.actions.push_back(click);
    return item;
}

} // namespace

TEST(ScreenSelectBuild, ConstructionPreparesItsScenes)
{
    // The scene folder is filled before the Screen is built, since everything checked below is
    // done by the constructor alone; no Update or Draw runs in this test.
    SceneDir dir;
    WriteScreenScenes(dir);
    Screen s;
    ScreenSelect& sc = *s.screen;

    EXPECT_EQ(sc.mTypeID, 4);
    EXPECT_TRUE(sc.mName.empty());
    EXPECT_EQ(sc.ActiveScreenID, 0);
    EXPECT_EQ(sc.PrevScreenID, -1);
    EXPECT_TRUE(sc.GUI);
    EXPECT_EQ(sc.ZoomProgress, 0.005f);
    ASSERT_EQ(sc.AchievementPopups.size(), 1u);
    // Construction leaves one popup entry in the list, so code that walks AchievementPopups does
    // not start from an empty list.
    EXPECT_EQ(sc.AchievementPopups[0].index, 3);
    EXPECT_EQ(sc.AchievementPopups[0].time, 1.0f);

    ASSERT_NE(sc.AchievementsScene->FindObject("SHOP_Unpressed"), nullptr);
    // The scene file put this object at y 10. Construction moves it far above the view, and it
    // stays out of reach until something gives it a real position.
    EXPECT_EQ(sc.AchievementsScene->FindObject("SHOP_Unpressed")->y, -1000);

    EXPECT_EQ(sc.PuzzleFrame->sceneAlpha, 0);
    // Pressed images start hidden while their normal counterparts stay visible, so that only one
    // image of each pair shows. The whole frame is transparent at first in any case, with a
    // sceneAlpha of 0.
    for (const char* name : {"PUZZLE_MODE_PRESSED", "HO_MODE_PRESSED", "HELP_PRESSED"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sc.PuzzleFrame->FindObject(name)->hidden);
    }
    EXPECT_FALSE(sc.PuzzleFrame->FindObject("PUZZLE_MODE")->hidden);

    // Tip objects start hidden like those of the panel, but with a fade speed of 6 where the
    // panel's objects get 4.
    for (Orvo::SceneObject* o : sc.TipScene->objects) {
        EXPECT_TRUE(o->hidden);
        EXPECT_EQ(o->alphaSpeed, 6);
    }
    // The count guards the loop that follows: an empty or partly loaded panel would let the checks
    // on each object pass without testing much. It has to change along with the name list in
    // WriteScreenScenes.
    ASSERT_EQ(sc.GuiPanel->ObjectCount(), 26);
    for (Orvo::SceneObject* o : sc.GuiPanel->objects) {
        EXPECT_TRUE(o->hidden);
        EXPECT_EQ(o->alphaSpeed, 4);
    }
    ASSERT_NE(sc.Hud.Panel, nullptr);
    // The panel's y is still the 10 that SceneOf gave it, while homeY is 20, so the two fields
    // must not be taken for the same value after construction.
    EXPECT_EQ(sc.Hud.Panel->homeY, 20);
    EXPECT_EQ(sc.Hud.Panel->y, 10);
    ASSERT_NE(sc.Hud.CompassOpen, nullptr);
    ASSERT_NE(sc.Hud.CompassOpen->track, nullptr);
    // Both compass tracks are put at time 1 instead of 0. The track pointer exists only because
    // the scene writer gave these two objects track data.
    EXPECT_EQ(sc.Hud.CompassOpen->track->time, 1);
    EXPECT_EQ(sc.Hud.CompassReload->track->time, 1);
    EXPECT_EQ(sc.Hud.LensFlare->scale, 0);
    // The Hud fields are compared by address: they are the panel scene's own objects, not copies,
    // so a change made through Hud shows in GuiPanel and the pointers are good only as long as
    // that scene lives.
    EXPECT_EQ(sc.Hud.DiaryAnim, sc.GuiPanel->FindObject("QEL_DIARY_ANIM"));
    EXPECT_EQ(sc.Hud.LeftArrow, sc.GuiPanel->FindObject("LARROW"));

    for (Orvo::QelFile* frame : {sc.FrostScene, sc.FoundScene, sc.FrameBig, sc.FrameRound1, sc.FrameRound2}) {
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->loaded);
    }
    // The emitter is made by the constructor and needs no scene file. Its colour leans to blue,
    // with red and green at half strength.
    ASSERT_NE(sc.SparkEmitter, nullptr);
    EXPECT_EQ(sc.SparkEmitter->colorR, 128);
    EXPECT_EQ(sc.SparkEmitter->colorG, 128);
    EXPECT_EQ(sc.SparkEmitter->colorB, 255);
    EXPECT_EQ(sc.SparkEmitter->spreadX, 128);
}

TEST(ScreenSelectBuild, MissingScreenScenesGiveAnEmptyButUsableScreen)
{
    // The folder stays empty on purpose. Each look-up below then meets null pointers or an empty
    // location list and must answer without reading through them.
    SceneDir dir;
    Screen s;
    EXPECT_EQ(s.screen->Hud.Panel, nullptr);
    EXPECT_FALSE(s.screen->IsOverPanel(10, 10));
    EXPECT_FALSE(s.screen->IsMessageShown());
    // ActiveScreenID starts at 0 even when there are no locations, so the index has to be checked
    // against the list before use; the answer here is null.
    EXPECT_EQ(s.screen->ActiveScreen(), nullptr);
    // Compared with the field and not with a fixed value, so the check holds whatever FrameBig is
    // when its scene file is absent.
    EXPECT_EQ(s.screen->PickCloseUpFrame(), s.screen->FrameBig);
}

TEST(ScreenSelectLocations, AddScreenSkipsALocationWithoutScene)
{
    SceneDir dir;
    // Only Hall and Cellar get a scene file. Attic is left out so that its AddScreen call fails
    // between two that succeed.
    dir.Write("Hall", SceneOf({"DOOR"}));
    dir.Write("Cellar", SceneOf({"BOX"}));
    Screen s;
    ScreenSelect& sc = *s.screen;

    ASSERT_NE(sc.AddScreen("Hall", ""), nullptr);
    EXPECT_EQ(sc.AddScreen("Attic", ""), nullptr);
    // The failed Attic call leaves no empty record behind, so the cellar gets index 1. Location
    // indexes therefore follow successful additions, not calls.
    ScreenRecord* cellar = sc.AddScreen("Cellar", "HALL");
    ASSERT_NE(cellar, nullptr);

    ASSERT_EQ(sc.Screens.size(), 2u);
    // AddScreen stores names in upper case, whatever case the caller used: Hall becomes HALL.
    EXPECT_EQ(sc.Screens[0].Name, "HALL");
    EXPECT_EQ(sc.Screens[1].Name, "CELLAR");
    EXPECT_EQ(sc.Screens[1].ParentName, "HALL");
    EXPECT_TRUE(sc.Screens[0].Scene->depthShading);
    EXPECT_TRUE(sc.Screens[0].Outdoor);
    EXPECT_EQ(sc.Screens[0].Drone, -1);
    EXPECT_TRUE(sc.Screens[0].Transition);

    // Names are matched exactly: callers upper-case them first.
    EXPECT_EQ(sc.FindScreenIndex("CELLAR"), 1);
    // The record is named CELLAR, so the mixed-case spelling finds nothing although AddScreen was
    // given exactly that spelling.
    EXPECT_EQ(sc.FindScreenIndex("Cellar"), -1);
    EXPECT_EQ(sc.FindScreenIndex("ATTIC"), -1);
    // Scenes are told apart by pointer. A scene that belongs to no location, such as the close-up
    // frame, gives -1, and so does null.
    EXPECT_EQ(sc.FindScreenByScene(sc.Screens[1].Scene), 1);
    EXPECT_EQ(sc.FindScreenByScene(sc.FrameBig), -1);
    EXPECT_EQ(sc.FindScreenByScene(nullptr), -1);
}

TEST(ScreenSelectLocations, UnloadScreenImagesMarksEveryLocationForReload)
{
    SceneDir dir;
    dir.Write("Hall", SceneOf({"DOOR"}));
    Screen s;
    ScreenRecord* hall = s.screen->AddScreen("Hall", "");
    ASSERT_NE(hall, nullptr);
    // Both fields get values that the unload must change, so the checks cannot pass on defaults.
    hall->ImageMemory = 4000;
    hall->Scene->imagesPending = false;
    s.screen->UnloadScreenImages();
    EXPECT_EQ(s.screen->Screens[0].ImageMemory, 0);
    EXPECT_TRUE(s.screen->Screens[0].Scene->imagesPending);
}

TEST(ScreenSelectLocations, MouseDragActsAsMouseMove)
{
    // Two separate screens get the same coordinates through different calls, so neither result can
    // leak into the other.
    Screen moved, dragged;
    moved.screen->MouseMove(321, 123);
    dragged.screen->MouseDrag(321, 123);
    EXPECT_EQ(dragged.screen->MouseX, moved.screen->MouseX);
    EXPECT_EQ(dragged.screen->MouseY, moved.screen->MouseY);
    EXPECT_EQ(dragged.screen->CameraX, moved.screen->CameraX);
    // Comparing the two screens alone would also pass if both calls did nothing; this pins the
    // actual coordinate.
    EXPECT_EQ(dragged.screen->MouseX, 321);
}

TEST(ScreenSelectHints, FindHintPathFollowsPlainExitsOnly)
{
    // The items below hold plain pointers to these objects, so they are declared first and outlive
    // the case table and the screens made from it.
    Orvo::SceneObject cursor(nullptr);
    Orvo::SceneObject door(nullptr), hiddenDoor(nullptr), staticDoor(nullptr);
    hiddenDoor.hidden = true;
    staticDoor.flags = 0x02;

    // A case lists items together with the index of the screen that owns them. The expected item
    // is an index into the items of screen A, where the search starts, and -1 means that no exit
    // was chosen.
    struct Case {
        const char* what;
        std::vector<std::pair<int, ScriptItem>> items; // (screen, item)
        int expected;
        int expectedItem;
    };
    // Screens: 0 A, 1 B, 2 C (a close-up of A), 3 D. Nothing has hints, so every path that
    // does not end runs until the depth cap.
    std::vector<Case> cases = {
        {"no hotspots", {}, 1000, -1},
        {"a hotspot without a pointer is no exit", {{0, NavItem("B", &door, nullptr)}}, 1000, -1},
        {"close-ups are not followed", {{0, NavItem("C", &door, &cursor)}}, 1000, -1},
        {"unknown and own names end the item",
         {{0, NavItem("NOWHERE", &door, &cursor)}, {0, NavItem("A", &door, &cursor)}}, 1000, -1},
        {"hidden or static objects are passed over",
         {{0, NavItem("B", &hiddenDoor, &cursor)}, {0, NavItem("B", &staticDoor, &cursor)},
          {1, NavItem("A", &door, &cursor)}},
         1000, -1},
        {"a dead end reports 1000", {{0, NavItem("B", &door, &cursor)}}, 1000, -1},
        {"a circle counts to the cap",
         {{0, NavItem("B", &door, &cursor)}, {1, NavItem("A", &door, &cursor)}}, 8, 0},
        {"names are upper-cased", {{0, NavItem("b", &door, &cursor)}, {1, NavItem("a", &door, &cursor)}}, 8, 0},
    };
    // The NAV_BACK item is followed even without an object, and the first of equal results wins.
    ScriptItem back = NavItem("D", nullptr, &cursor);
    // Two loops compete here, A to B to A through item 0 and A to D to A through item 1. Both run
    // to the cap and count 8, so the tie leaves item 0 as the answer.
    back.navBack = true;
    cases.push_back({"NAV_BACK without object",
                     {{0, NavItem("B", &door, &cursor)}, {0, back}, {3, NavItem("A", &door, &cursor)},
                      {1, NavItem("A", &door, &cursor)}},
                     8, 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        // The order of these calls fixes the indexes used in the table: A is 0, B is 1, C is 2 and
        // D is 3. The parent name given to C is what makes it a close-up.
        AddBare(*s.screen, "A");
        AddBare(*s.screen, "B");
        AddBare(*s.screen, "C", "A");
        AddBare(*s.screen, "D");
        for (const auto& entry : c.items)
            s.screen->Screens[entry.first].Items.push_back(entry.second);
        // Preset to -1, so the cases without a path hold whether the search leaves the variable
        // alone or writes -1 itself.
        int item = -1;
        EXPECT_EQ(s.screen->FindHintPath(0, 0, &item), c.expected);
        EXPECT_EQ(item, c.expectedItem);
        // Without an out-parameter the result is the same.
        EXPECT_EQ(s.screen->FindHintPath(0, 0, nullptr), c.expected);
    }
}

TEST(ScreenSelectHints, FindHintPathStopsAtDepthEight)
{
    Screen s;
    AddBare(*s.screen, "A");
    // Any screen reached at depth 8 counts as 8, hotspots or not.
    EXPECT_EQ(s.screen->FindHintPath(0, 8, nullptr), 8);
    // One step below the cap the items are looked at again, and a screen without any is a dead end
    // worth 1000. The cap of 8 is thus a better result than a dead end, which is why loops are
    // chosen over them.
    EXPECT_EQ(s.screen->FindHintPath(0, 7, nullptr), 1000);
    // An index that names no location has nothing to offer.
    EXPECT_EQ(s.screen->FindHintPath(5, 0, nullptr), 1000);
}

TEST(ScreenSelectItems, PlanItemFlightThroughASidewaysMiddlePoint)
{
    Screen s;
    struct Case {
        float x0, y0, x1, y1;
    };
    // The cases are a flight of no length, a slanted one and a level one. From (100, 100) to (400,
    // 500) the distance is 500 and the midpoint (250, 300), so the middle point lies at x 0 or 500
    // with y 300.
    const Case cases[] = {{400, 300, 400, 300}, {100, 100, 400, 500}, {700, 100, 100, 100}};
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " seed "
                                            << seed);
            ScriptItem item;
            item.currentX = c.x0;
            item.currentY = c.y0;
            item.targetX = c.x1;
            item.targetY = c.y1;
            // A progress left over from an earlier flight; planning has to reset it to 0 or the
            // new flight would start most of the way along.
            item.flightProgress = 0.7f;
            // The first random number decides the side. It is drawn once here to learn its parity,
            // then the generator is seeded again so that PlanItemFlight draws the same number.
            Orvo::CrtSRand(seed);
            const bool even = Orvo::CrtRand() % 2 == 0;
            Orvo::CrtSRand(seed);
            s.screen->PlanItemFlight(item);

            const float d = std::sqrt((c.x1 - c.x0) * (c.x1 - c.x0) + (c.y1 - c.y0) * (c.y1 - c.y0));
            // Half the distance is cut to a whole number before the sign is applied. An even
            // number bends the path to the left and an odd one to the right; only x is shifted.
            const int side = static_cast<int>(d / 2) * (even ? -1 : 1);
            EXPECT_TRUE(item.flightValid);
            EXPECT_EQ(item.flightProgress, 0);
            EXPECT_EQ(item.flightPath[0], c.x0);
            EXPECT_EQ(item.flightPath[1], c.y0);
            EXPECT_EQ(item.flightPath[2], c.x0 + (c.x1 - c.x0) / 2 + side);
            EXPECT_EQ(item.flightPath[3], c.y0 + (c.y1 - c.y0) / 2);
            EXPECT_EQ(item.flightPath[4], c.x1);
            EXPECT_EQ(item.flightPath[5], c.y1);
        }
    }
}

TEST(ScreenSelectItems, PlanItemFlightStartsTheHeldItemAtItsImage)
{
    Screen s;
    Orvo::SceneObject image(nullptr);
    image.x = 50;
    image.y = 60;
    ScriptItem item;
    item.cursorObject = &image;
    item.targetX = 50;
    item.targetY = 60;
    // The item's own position is far from its image, so the start of the path tells which of the
    // two was used.
    item.currentX = 900;
    item.currentY = 900;
    // Not in hand: the flight starts where the item is.
    s.screen->PlanItemFlight(item);
    EXPECT_EQ(item.flightPath[0], 900);
    // In hand: it starts at the image under the pointer, here the target itself (s = 0).
    s.screen->HeldItem = &item;
    s.screen->PlanItemFlight(item);
    // Planning also moves the item itself to the image, so its drawn position and the start of the
    // path agree.
    EXPECT_EQ(item.currentX, 50);
    for (int i = 0; i < 6; i += 2) {
        EXPECT_EQ(item.flightPath[i], 50);
        EXPECT_EQ(item.flightPath[i + 1], 60);
    }
}

TEST(ScreenSelectItems, FindFlyingItemPrefersHintedImagesThenMovingItems)
{
    SceneDir dir;
    dir.Write("Items", SceneOf({"KEY", "ROPE"}));
    Screen s;
    ScreenSelect& sc = *s.screen;
    // Asked before an items scene or any global item exists: the answer is null, not a read
    // through the missing scene.
    EXPECT_EQ(sc.FindFlyingItem(false), nullptr);

    sc.ItemsScene = new Orvo::QelFile(nullptr, "Items", false);
    std::vector<ScriptItem>& items = s.player.mItems;
    // The list gets its full size before any element's address is taken, since growing it later
    // could move the items and leave the compared pointers stale.
    items.resize(3);
    // Position and target differ for this item, so only its used value of -1 keeps it from
    // counting as flying.
    items[0].used = -1; // not picked up
    items[0].targetX = 5;
    items[1].used = 0; // at rest
    items[2].used = 0; // flying, above the strip
    items[2].currentY = 300;
    items[2].targetY = 700;
    EXPECT_EQ(sc.FindFlyingItem(false), &items[2]);
    EXPECT_EQ(sc.FindFlyingItem(true), nullptr);
    // With the argument true, an item counts only from y 656 down: 656 is accepted and 655 is not.
    // With false, the same item was found at y 300.
    items[2].currentY = 656;
    EXPECT_EQ(sc.FindFlyingItem(true), &items[2]);
    items[2].currentY = 655;
    EXPECT_EQ(sc.FindFlyingItem(true), nullptr);

    // A hinted inventory image answers with the first global item, whatever it does.
    sc.ItemsScene->objects[1]->hintMark = true;
    // The marked image is the second one, yet the answer is the first item, which is not even
    // picked up. The mark alone decides, without being matched to an item.
    EXPECT_EQ(sc.FindFlyingItem(true), &items[0]);
    sc.ClearScreenHintMarks(true, false);
    EXPECT_FALSE(sc.ItemsScene->objects[1]->hintMark);
}

TEST(ScreenSelectItems, FindActionForTakesTheOwnTargetFirstApply)
{
    Orvo::SceneObject door(nullptr), lamp(nullptr), own(nullptr);
    ScriptItem item;
    item.secondObject = &own;
    ScriptAction click;
    click.kind = SC_CLICK;
    ScriptAction onLamp;
    onLamp.kind = SC_APPLY;
    onLamp.targetObject = &lamp;
    ScriptAction onDoor;
    onDoor.kind = SC_APPLY;
    onDoor.targetObject = &door;
    // The indexes expected below are positions in this list: the click is 0, the lamp 1 and the
    // door 2. The click is counted in the index but never matches a target.
    item.actions = {click, onLamp, onDoor};
    EXPECT_EQ(item.FindActionFor(&door), 2);
    EXPECT_EQ(item.FindActionFor(&lamp), 1);
    // No apply action names the item's own object, so the first apply action answers for it, here
    // the one for the lamp at index 1.
    EXPECT_EQ(item.FindActionFor(&own), 1);
    EXPECT_EQ(item.FindActionFor(nullptr), -1);
    item.actions = {click};
    // With only a click there is no apply action to fall back on, not even for the item's own
    // object.
    EXPECT_EQ(item.FindActionFor(&own), -1);
}

TEST(ScreenSelectHud, MessagesTipsAndTheHudZone)
{
    SceneDir dir;
    WriteScreenScenes(dir);
    Screen s;
    ScreenSelect& sc = *s.screen;
    EXPECT_FALSE(sc.IsMessageShown());
    // Construction hides the tip objects, so showing a single one is enough for the screen to
    // report a message. It is hidden again so that the next check rests on MessageOpen alone.
    sc.TipScene->FindObject("ARROW")->hidden = false;
    EXPECT_TRUE(sc.IsMessageShown());
    sc.TipScene->FindObject("ARROW")->hidden = true;
    sc.MessageOpen = true;
    EXPECT_TRUE(sc.IsMessageShown());

    // Without a location or puzzle, the HUD zone is the lowest 130 rows of the view.
    AddBare(sc, "A");
    // Row 671 is inside the zone and row 670 is already outside, so the bound itself does not
    // belong to it.
    EXPECT_TRUE(sc.IsOverHud(10, 800 - 129));
    EXPECT_FALSE(sc.IsOverHud(10, 800 - 130));
}

TEST(ScreenSelectWeather, SetupWeatherFramesCloseUpsAndSkipsIndoors)
{
    SceneDir dir;
    dir.Write("Room", SceneOf({"BOX"}));
    struct Case {
        const char* what;
        int w, h;
        bool closeUp, outdoor, is3D;
        bool frameMode, circle;
        int x, y, width, height;
    };
    // A round frame is given as centre and radii: 100 + 275 = 375, 50 + 275 = 325, and 275 both
    // ways. A wide one is given as the image's corner and full size. The zeros of the plain
    // location are not compared.
    const Case cases[] = {
        {"round close-up", 550, 550, true, true, true, true, true, 375, 325, 275, 275},
        {"wide close-up", 800, 500, true, true, true, true, false, 100, 50, 800, 500},
        {"without 3D no frame", 550, 550, true, true, false, false, true, 375, 325, 275, 275},
        {"plain location", 1280, 800, false, true, true, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        // A non-empty parent name is what turns the location into a close-up; no location called
        // HALL has to exist for that.
        ScreenRecord* r = s.screen->AddScreen("Room", c.closeUp ? "HALL" : "");
        ASSERT_NE(r, nullptr);
        r->Outdoor = c.outdoor;
        auto* background = new Orvo::MemoryImage();
        background->Create(c.w, c.h);
        r->Scene->backgroundImage = background;
        r->Scene->offsetX = 100;
        r->Scene->offsetY = 50;
        // A layer of its own in place of the one the screen made.
        s.screen->DestroyWeather();
        auto* weather = new WeatherLayer(nullptr);
        s.screen->Weather = weather;
        Orvo::MemoryImage target;
        target.Create(64, 64);
        Orvo::Graphics g(&target);
        // The flag is forced by the case, since the memory image is the same each time. Without 3D
        // the frame's geometry is still worked out and only FrameMode stays off.
        g.mIs3D = c.is3D;
        s.screen->SetupWeather(&g, -1);
        EXPECT_EQ(weather->FrameMode, c.frameMode);
        if (c.closeUp) {
            EXPECT_EQ(weather->FrameCircle, c.circle);
            EXPECT_EQ(weather->FrameX, c.x);
            EXPECT_EQ(weather->FrameY, c.y);
            EXPECT_EQ(weather->FrameWidth, c.width);
            EXPECT_EQ(weather->FrameHeight, c.height);
        }
        // Indoors and behind a plain message box nothing is set up.
        weather->FrameMode = true;
        // FrameMode was just forced on. In the last two cases a real setup would turn it off, so
        // finding it still on shows that the call returned early.
        s.screen->MessageOpen = true;
        s.screen->SetupWeather(&g, -1);
        EXPECT_TRUE(weather->FrameMode);
        s.screen->MessageOpen = false;
        s.screen->Screens[0].Outdoor = false;
        s.screen->SetupWeather(&g, 0);
        EXPECT_TRUE(weather->FrameMode);
        EXPECT_EQ(s.screen->WeatherForScenes(), weather);
        // Taken out of the screen before the delete, so the screen's destructor, which runs at the
        // end of this pass, does not meet a pointer to a deleted layer.
        s.screen->Weather = nullptr;
        delete weather;
    }
}

}  // namespace ScreenSelectTest
