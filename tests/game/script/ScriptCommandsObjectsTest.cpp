// Commands on scene objects, over the fixture game's locations.
#include "ScriptGameFixture.h"

#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFx.h"
#include "game/scene/SceneTypes.h"

#include <algorithm>
#include <functional>

namespace ScriptCommandsObjectsTest {

using Orvo::SceneObject;
using ScriptGameTest::Game;

namespace {

// Indices into Screen().Screens, matching the order in which WriteScripts lists the locations in
// all.xml. Reordering that list would point these tests at other scenes.
constexpr int kHall = 0;
constexpr int kCellar = 1;

// Masks the one bit, so fading or other flags set on the same object do not change the answer.
bool IsStatic(const SceneObject* o) { return (o->flags & Orvo::kFlagStatic) != 0; }

} // namespace

// Table test: each row runs one command text as the named HALL item in a newly loaded game, then
// inspects the objects or scenes the text should have touched. Where the text names a target,
// several rows also check that the item running it was left alone.
TEST(ScriptObjectCommands, EachCommandOnItsObject)
{
    // The item is the script item that runs the text, not necessarily the object that changes. A
    // null before is skipped, but check is called untested, so a new row must supply one.
    struct Case {
        const char* item;
        const char* text;
        bool instant;
        std::function<void(Game&)> before;
        std::function<void(Game&)> check;
    } cases[] = {
        {"VASE", "HIDE", false, nullptr,
         [](Game& g) {
             // HIDE without an argument works on the running item's own object.
             SceneObject* o = g.Object(kHall, "VASE");
             EXPECT_TRUE(o->flags & Orvo::kFlagFadingOut); // fades: not hidden yet
             EXPECT_FALSE(o->hidden);
         }},
        {"VASE", "HIDE", true, nullptr,
         [](Game& g) {
             SceneObject* o = g.Object(kHall, "VASE");
             // The instant flag turns the same HIDE into an immediate one: the object is hidden
             // with alpha 0 and no fade in between.
             EXPECT_TRUE(o->hidden);
             EXPECT_EQ(o->alpha, 0.0f);
         }},
        {"DOOR", "HIDENOW=LAMP", false, nullptr,
         [](Game& g) {
             EXPECT_TRUE(g.Object(kHall, "LAMP")->hidden);
             EXPECT_TRUE(g.Object(kHall, "LAMP_Shadow")->hidden); // the linked child goes along
             // The argument replaces the running item's object as the target, so DOOR itself stays
             // shown.
             EXPECT_FALSE(g.Object(kHall, "DOOR")->hidden);
         }},
        {"DOOR", "HIDE=CANDLE", true, nullptr,
         [](Game& g) {
             int candles = 0;
             // Walks the whole list because the fixture places two objects called CANDLE and a
             // lookup by name returns a single object.
             for (SceneObject* o : g.Scene(kHall)->objects) {
                 if (std::string(g.Scene(kHall)->NameOf(o)) != "CANDLE")
                     continue;
                 ++candles;
                 EXPECT_TRUE(o->hidden); // both like-named objects
             }
             // Without this count the loop would also pass if no object matched the name.
             EXPECT_EQ(candles, 2);
         }},
        {"VASE", "SHOW", false, [](Game& g) { g.Object(kHall, "VASE")->Hide(false); },
         [](Game& g) {
             // SHOW clears hidden at once and starts the fade from alpha 0; only the brightness
             // takes time.
             SceneObject* o = g.Object(kHall, "VASE");
             EXPECT_FALSE(o->hidden);
             EXPECT_TRUE(o->flags & Orvo::kFlagFadingIn);
             EXPECT_EQ(o->alpha, 0.0f);
         }},
        {"VASE", "SHOWNOW", false, [](Game& g) { g.Object(kHall, "VASE")->invisible = true; },
         [](Game& g) {
             SceneObject* o = g.Object(kHall, "VASE");
             EXPECT_FALSE(o->invisible); // an invisible object becomes visible again
             // SHOWNOW goes straight to full alpha, where SHOW would begin at 0.
             EXPECT_EQ(o->alpha, 255.0f);
         }},
        {"LAMP", "INVISIBLE", false, nullptr,
         [](Game& g) {
             SceneObject* o = g.Object(kHall, "LAMP");
             EXPECT_TRUE(o->invisible);
             EXPECT_FALSE(o->hidden); // still clickable
             EXPECT_FALSE(IsStatic(o));
             EXPECT_TRUE(g.Object(kHall, "LAMP_Shadow")->invisible);
         }},
        {"DOOR", "APPLY=VASE", false, nullptr,
         [](Game& g) {
             // With an argument APPLY makes two objects static: the one it names and the one
             // belonging to the item that ran it.
             EXPECT_TRUE(IsStatic(g.Object(kHall, "DOOR")));
             EXPECT_TRUE(IsStatic(g.Object(kHall, "VASE")));
         }},
        {"DOOR", "DISABLE=VASE ENABLE", false, [](Game& g) { g.Object(kHall, "DOOR")->flags |= Orvo::kFlagStatic; },
         [](Game& g) {
             // Each word picks its own target: DISABLE follows its argument to VASE, while the
             // bare ENABLE falls back to DOOR. DOOR starts out static so that ENABLE has a bit to
             // clear.
             EXPECT_TRUE(IsStatic(g.Object(kHall, "VASE")));
             EXPECT_FALSE(IsStatic(g.Object(kHall, "DOOR")));
         }},
        {"VASE", "FORCECENTER", false, nullptr, [](Game& g) { EXPECT_TRUE(g.Object(kHall, "VASE")->centred); }},
        {"VASE", "BLINK=3", false, nullptr,
         [](Game& g) {
             SceneObject* o = g.Object(kHall, "VASE");
             EXPECT_TRUE(o->blink);
             // The number after BLINK ends up in blinkOrder. A bare BLINK, in the next row,
             // switches blinking off.
             EXPECT_EQ(o->blinkOrder, 3.0f);
             EXPECT_EQ(o->behaviourA, 5.0f);
         }},
        {"VASE", "BLINK", false, [](Game& g) { g.Object(kHall, "VASE")->blink = true; },
         [](Game& g) { EXPECT_FALSE(g.Object(kHall, "VASE")->blink); }},
        {"VASE", "STARS=0", false, [](Game& g) { g.Object(kHall, "VASE")->stars = true; },
         [](Game& g) { EXPECT_FALSE(g.Object(kHall, "VASE")->stars); }},
        {"DOOR", "STARS=VASE", false, nullptr,
         [](Game& g) {
             // STARS accepts an object name as well as a number: a name switches the stars on for
             // that object, while the 0 in the row above switches the runner's own off.
             EXPECT_TRUE(g.Object(kHall, "VASE")->stars);
             EXPECT_FALSE(g.Object(kHall, "DOOR")->stars);
         }},
        {"LAMP", "ALPHASPEED=6.5", false, nullptr,
         [](Game& g) {
             EXPECT_EQ(g.Object(kHall, "LAMP")->alphaSpeed, 6.5f);
             // The speed is passed on to the linked shadow, so the pair fades at one rate.
             EXPECT_EQ(g.Object(kHall, "LAMP_Shadow")->alphaSpeed, 6.5f);
         }},
        {"VASE", "COLOR=purple", false, nullptr,
         [](Game& g) {
             SceneObject* o = g.Object(kHall, "VASE");
             EXPECT_EQ(o->tintR, 255);
             EXPECT_EQ(o->tintG, 0);
             EXPECT_EQ(o->tintB, 255);
         }},
        {"VASE", "COLOR=Orange", false, nullptr,
         [](Game& g) {
             SceneObject* o = g.Object(kHall, "VASE");
             // Three channels at 255 add up to 765. A tint such as purple, 255 + 0 + 255 = 510,
             // would fail here.
             EXPECT_EQ(o->tintR + o->tintG + o->tintB, 3 * 255);
         }},
        {"VASE", "DX=5 DY", false, [](Game& g) { g.Object(kHall, "VASE")->y = 7; },
         [](Game& g) {
             SceneObject* o = g.Object(kHall, "VASE");
             // DX and DY are offsets from the home position, not from where the object stands. DY
             // without a number counts as 0, so the y of 7 set beforehand returns to homeY.
             EXPECT_EQ(o->x, o->homeX + 5);
             EXPECT_EQ(o->y, o->homeY);
         }},
        {"VASE", "DARKNESS=100 ZPARAM=0.25", false, nullptr,
         [](Game& g) {
             // Both words write to the scene that holds the item, not to the object.
             EXPECT_EQ(g.Scene(kHall)->darknessAlpha, 100);
             EXPECT_EQ(g.Scene(kHall)->floorFactor, 0.25f);
         }},
        {"VASE", "PARALLAX=3", false, nullptr,
         [](Game& g) {
             EXPECT_EQ(g.Scene(kHall)->parallaxValue, 3);
             // A non-zero PARALLAX turns depth shading off for the scene; the row below shows that
             // 0 leaves it on.
             EXPECT_FALSE(g.Scene(kHall)->depthShading);
             for (SceneObject* o : g.Scene(kHall)->objects)
                 EXPECT_EQ(o->depthLayer + o->secondLayer, 0);
         }},
        {"VASE", "PARALLAX=0", false, nullptr, [](Game& g) { EXPECT_TRUE(g.Scene(kHall)->depthShading); }},
        {"VASE", "QUAKE QUAKE=cellar", false, [](Game& g) { g.Scene(kHall)->offsetX = 12; },
         [](Game& g) {
             // One text shakes two scenes: the bare QUAKE takes the running item's location, and
             // QUAKE=cellar finds the other by name regardless of case.
             EXPECT_FLOAT_EQ(g.Scene(kHall)->quakeTimer, 0.3f);
             // The shift the scene already had, 12, is kept as the base offset of the quake.
             EXPECT_EQ(g.Scene(kHall)->baseOffsetX, 12);
             EXPECT_FLOAT_EQ(g.Scene(kCellar)->quakeTimer, 0.3f);
         }},
        {"VASE", "QUAKE", true, nullptr, [](Game& g) { EXPECT_EQ(g.Scene(kHall)->quakeTimer, 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + ": " + c.text + (c.instant ? " (instant)" : ""));
        // A new game for each row keeps one row's flags, tints and offsets from leaking into the
        // next.
        Game game;
        if (c.before)
            c.before(game);
        // Run parses the text and binds its targets before running it, so a row covers that whole
        // path and not just the command's own code.
        EXPECT_TRUE(game.Run(kHall, c.item, c.text, c.instant));
        c.check(game);
    }
}

// Follows track commands from a single object to a whole location. The steps share one game and
// build on each other: the loop flag set by the first PLAY decides what the first STOP does.
TEST(ScriptObjectCommands, TracksOfObjectsAndOfWholeLocations)
{
    Game game;
    // An object without a track gets one made from where it stands.
    SceneObject* vase = game.Object(kHall, "VASE");
    // Proves that the track seen afterwards was made by the command and did not come from the
    // scene file.
    ASSERT_EQ(vase->track, nullptr);
    game.Run(kHall, "VASE", "PLAY LOOP");
    ASSERT_NE(vase->track, nullptr);
    EXPECT_TRUE(vase->track->playing);
    EXPECT_TRUE(vase->track->loop);
    EXPECT_EQ(vase->track->targetX, vase->x);

    // STOP keeps a looping track where it is and rewinds one that does not loop.
    vase->track->time = 0.5f;
    // Set by hand along with the time, so the rewind below has both values to reset.
    vase->track->reverse = true;
    game.Run(kHall, "VASE", "STOP");
    EXPECT_FALSE(vase->track->playing);
    EXPECT_EQ(vase->track->time, 0.5f);
    // Words run from left to right, so NOLOOP has cleared the loop flag by the time STOP is
    // reached. The time then goes from 0.5 to 0 and reverse is cleared.
    game.Run(kHall, "VASE", "PLAY NOLOOP STOP");
    EXPECT_EQ(vase->track->time, 0.0f);
    EXPECT_FALSE(vase->track->reverse);

    // The flag words, on a target.
    Orvo::AnimationTrack* chest = game.Object(kHall, "CHEST")->track;
    // CHEST has a track from its scene file, so this pointer is valid before any command runs and
    // can be kept for the checks that follow.
    ASSERT_NE(chest, nullptr);
    // Switched on first so that NOSMOOTH has something to switch off.
    chest->crossFade = true;
    game.Run(kHall, "DOOR", "REVERSE=CHEST NOSMOOTH=CHEST LASTFRAME=CHEST CYCLE=CHEST");
    EXPECT_TRUE(chest->reverse);
    EXPECT_FALSE(chest->crossFade);
    EXPECT_TRUE(chest->keepLastFrame);
    EXPECT_FALSE(chest->oneWay);
    // PLAY followed by PAUSE leaves a single object's track stopped, in contrast to PAUSE on a
    // location name further down.
    game.Run(kHall, "DOOR", "ONEWAY=CHEST PLAY=CHEST PAUSE=CHEST");
    EXPECT_TRUE(chest->oneWay);
    EXPECT_FALSE(chest->playing);

    // A location name: every track of that location; PAUSE changes nothing there.
    Orvo::AnimationTrack* box = game.Object(kCellar, "BOX")->track;
    Orvo::AnimationTrack* barrel = game.Object(kCellar, "BARREL")->track;
    // Both tracks are dereferenced below, so the test has to end here if either is absent.
    ASSERT_TRUE(box && barrel);
    // A command run from HALL reaches the tracks of another location, and the name matches in any
    // case.
    game.Run(kHall, "DOOR", "PLAY=Cellar");
    EXPECT_TRUE(box->playing && barrel->playing);
    game.Run(kHall, "DOOR", "PAUSE=CELLAR");
    EXPECT_TRUE(box->playing && barrel->playing);
    game.Run(kHall, "DOOR", "STOP=CELLAR");
    EXPECT_FALSE(box->playing || barrel->playing);
}

// Locking makes the other objects static and saves their flag words; unlocking puts the saved
// words back. The order matters, since the second LOCK is only ignored while the first is still in
// force.
TEST(ScriptObjectCommands, LockKeepsOneObjectClickableUntilUnlocked)
{
    Game game;
    ScreenSelect& screen = game.Screen();
    Orvo::QelFile* hall = game.Scene(kHall);
    // Makes the restore visible: an unlock that merely cleared the static bit everywhere would
    // leave VASE clickable and fail below.
    game.Object(kHall, "VASE")->flags |= Orvo::kFlagStatic;

    game.Run(kHall, "DOOR", "LOCK1=lamp");
    EXPECT_TRUE(hall->locked);
    // The focus keeps the name as typed, although the object is called LAMP and was found
    // regardless of case.
    EXPECT_EQ(screen.FocusObjectName, "lamp");
    EXPECT_TRUE(screen.FocusOn);
    EXPECT_EQ(screen.FocusSize, 100.0f);
    EXPECT_FALSE(IsStatic(game.Object(kHall, "LAMP")));
    EXPECT_TRUE(IsStatic(game.Object(kHall, "DOOR")));

    // A second lock changes nothing but the focus darkening.
    game.Run(kHall, "DOOR", "LOCK=DOOR");
    EXPECT_FALSE(screen.FocusOn);
    EXPECT_EQ(screen.FocusObjectName, "lamp");
    // Had the second lock been taken, DOOR would now be the clickable object.
    EXPECT_TRUE(IsStatic(game.Object(kHall, "DOOR")));

    // An empty argument means unlock. No item or object is passed, so the command has to find the
    // locked scene by itself.
    EXPECT_TRUE(game.Execute(SC_LOCK, ""));
    EXPECT_FALSE(hall->locked);
    EXPECT_FALSE(IsStatic(game.Object(kHall, "DOOR")));
    EXPECT_TRUE(IsStatic(game.Object(kHall, "VASE"))); // its own flag word came back
    // The value -1 marks an object with no saved flag word, so after the unlock no object may
    // still hold one.
    for (SceneObject* o : hall->objects)
        EXPECT_EQ(o->lockedFlags, -1);
}

// Drawing order can change during play while commands go on naming objects. Each row moves one
// object first, then checks that the command still picks the right ones.
TEST(ScriptObjectCommands, LockAndHintFindTheirObjectsAfterTheListIsReordered)
{
    // Load positions: HALL 0 DOOR, 1 LAMP, 3 and 4 the CANDLEs, 9 KEY; Items 3 "_ROPE".
    struct Case {
        const char* text;
        bool inventory; // the command acts on the "Items" scene
        int moved;      // load position of the object moved
        bool toFront;
        std::vector<int> chosen; // load positions of the objects the command is about
    } cases[] = {
        {"LOCK=lamp", false, 0, true, {1}},
        {"LOCK1=CANDLE", false, 9, false, {3, 4}},
        {"HINT=rope", true, 3, false, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Game game;
        // The HINT row needs ROPE held, because an inventory picture is only marked while its item
        // is in the inventory.
        game.Hold("ROPE");
        Orvo::QelFile* scene = c.inventory ? game.Screen().ItemsScene : game.Scene(kHall);
        // A copy taken before the move: index i keeps meaning the load position after the scene's
        // own list has been reordered.
        const std::vector<SceneObject*> loaded = scene->objects;
        if (c.toFront)
            scene->BringToFront(c.moved);
        else
            scene->SendToBack(c.moved);
        game.Run(kHall, nullptr, c.text);
        // Checks each object and not just the chosen ones, so a command that picks one too many
        // fails as well.
        for (size_t i = 0; i < loaded.size(); ++i) {
            SCOPED_TRACE(i);
            // For LOCK1=CANDLE the list is 3 and 4, so objects 3 and 4 must have no saved flags
            // while 0, 1 and the rest must have them.
            const bool chosen = std::find(c.chosen.begin(), c.chosen.end(), int(i)) != c.chosen.end();
            // A locked-out object keeps its saved flag word; the one left clickable has none.
            EXPECT_EQ(c.inventory ? loaded[i]->hintMark : loaded[i]->lockedFlags == -1, chosen);
        }
    }
}

// HINT looks for shown objects in the scene first and falls back to the inventory picture. The
// steps share one game, so marks left by one command are there for the next to clear.
TEST(ScriptObjectCommands, HintMarksShownObjectsOrTheInventoryPicture)
{
    Game game;
    SceneObject* vase = game.Object(kHall, "VASE");
    SceneObject* door = game.Object(kHall, "DOOR");
    SceneObject* lamp = game.Object(kHall, "LAMP");

    game.Run(kHall, "DOOR", "HINT=VASE");
    EXPECT_TRUE(vase->hintMark);

    // A list: shown objects are marked after the earlier marks are cleared.
    vase->hintTimer = 3;
    // This mark is set by hand on an object the list does not name, to show that old marks are
    // dropped.
    door->hintMark = true;
    game.Run(kHall, nullptr, "HINT=LAMP,VASE");
    EXPECT_FALSE(door->hintMark);
    EXPECT_TRUE(lamp->hintMark);
    EXPECT_TRUE(vase->hintMark);
    // Marking restarts the timer, even on an object that was already marked.
    EXPECT_EQ(vase->hintTimer, 0.0f);

    // A hidden or static target is not marked.
    lamp->hintMark = false;
    // The mark was taken off just above, so one found below could only come from this command.
    lamp->Hide(false);
    game.Run(kHall, "DOOR", "HINT=LAMP");
    EXPECT_FALSE(lamp->hintMark);

    // Nothing shown to point at: the inventory picture "_" + the argument, only while held.
    Orvo::SceneObject* picture = game.Screen().ItemsScene->FindObject("_ROPE");
    ASSERT_NE(picture, nullptr);
    game.Run(kHall, nullptr, "HINT=ROPE");
    // The picture exists in the Items scene, but ROPE has not been picked up yet.
    EXPECT_FALSE(picture->hintMark);
    game.Hold("ROPE");
    game.Run(kHall, nullptr, "HINT=rope");
    EXPECT_TRUE(picture->hintMark);
    // VASE was marked by the list further up, so the scene's old marks are gone by the time the
    // picture carries one.
    EXPECT_FALSE(vase->hintMark);
}

// An object carries at most one effect. FX adds one only where none is attached, and the word NULL
// in place of the effect name removes it.
TEST(ScriptObjectCommands, EffectsAttachOnceAndComeOffWithNull)
{
    Game game;
    SceneObject* lamp = game.Object(kHall, "LAMP");
    game.Run(kHall, "VASE", "FX=LAMP,glow");
    ASSERT_NE(lamp->effect, nullptr);
    Orvo::QelFx* first = lamp->effect;
    game.Run(kHall, "VASE", "FX=lamp,glow FX=LAMP,magic");
    // Comparing pointers shows that neither the repeated glow nor the different magic replaced the
    // effect already there.
    EXPECT_EQ(lamp->effect, first);
    game.Run(kHall, "VASE", "FX=LAMP,NULL");
    EXPECT_EQ(lamp->effect, nullptr);
    // An unknown effect, a missing effect name, a missing object name and no argument at all each
    // attach nothing.
    game.Run(kHall, "VASE", "FX=LAMP,nosuch FX=LAMP FX=,glow FX");
    EXPECT_EQ(lamp->effect, nullptr);

    // CMD reaches the location's puzzle with the whole text.
    struct Listener : CEventListener {
        Listener() : CEventListener(0, nullptr) {}
        // Storing into a std::string copies the text, so the record does not depend on the
        // caller's buffer after the call.
        void Notify(const char* text) override { heard.push_back(text); }
        std::vector<std::string> heard;
    };
    auto* puzzle = new Listener();
    game.Screen().Screens[kHall].Puzzle = puzzle;
    game.Run(kHall, "VASE", "CMD=LAMP,1 CMD=2");
    // The argument arrives unsplit, comma included, and in the order the words were run.
    EXPECT_EQ(puzzle->heard, (std::vector<std::string>{"LAMP,1", "2"}));
}

// Script texts are data, so a wrong name or number must leave the game as it was and let the rest
// of the text run on.
TEST(ScriptObjectCommands, MissingObjectsAndBadNumbersDoNothing)
{
    Game game;
    // Unknown names, an item without object, location commands on the global list, and
    // numbers that are no numbers: nothing changes and nothing breaks.
    const char* const texts[] = {
        "HIDE=NOSUCH SHOW=NOSUCH INVISIBLE=NOSUCH DISABLE=NOSUCH PLAY=NOSUCH STOP=NOSUCH HINT=NOSUCH",
        "BLINK=x STARS=y ALPHASPEED=nan COLOR= DX=abc DY=99999999999999999999 DARKNESS=q ZPARAM=inf",
        "FX=NOSUCH,glow CMD=NOSUCH,1 QUAKE=NOSUCH LOCK1= PARALLAX=zz HINT=,;,",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // NOTE is listed in HALL's script but has no object in the scene, so words without an
        // argument have no object to fall back on.
        EXPECT_TRUE(game.Run(kHall, "NOTE", text));
        // With -1 the item comes from the global list and there is no location for scene commands
        // to act on.
        EXPECT_TRUE(game.Run(-1, "KEY", text));
    }
    EXPECT_FALSE(game.Scene(kHall)->locked);
    EXPECT_EQ(game.Scene(kHall)->quakeTimer, 0.0f);
    for (SceneObject* o : game.Scene(kHall)->objects) {
        EXPECT_FALSE(o->hintMark);
        EXPECT_EQ(o->effect, nullptr);
    }
}

}  // namespace ScriptCommandsObjectsTest
