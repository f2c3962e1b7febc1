// The in-game screen's frame: the per-frame animations that belong to no feature, the close-up
// zoom, and the order in which a click is offered (the first taker ends it).
#include "HudFixture.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneDamage.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ScreenSelectFrameTest {

using SceneTest::SceneDir;
using SceneTest::SceneSpec;

namespace {

// A puzzle that only records the clicks it receives.
class ClickLog : public CEventListener {
public:
    ClickLog() : CEventListener(3, nullptr) {}
    void MouseDown(int x, int y, int clickCount) override { clicks.push_back({x, y, clickCount}); }
    struct Click {
        int x, y, count;
    };
    std::vector<Click> clicks;
};

struct Frame {
    Player player{static_cast<ScriptHost*>(nullptr)};
    std::unique_ptr<ScreenSelect> screen;
    ClickLog* puzzle = nullptr;
    ScriptItem item;

    // One location with a recording puzzle and no scene; with a parent name, a close-up.
    explicit Frame(const std::string& parent = "")
        : screen(std::make_unique<ScreenSelect>(nullptr, &player))
    {
        ScreenRecord r;
        r.Name = "HALL";
        r.ParentName = parent;
        puzzle = new ClickLog();
        r.Puzzle = puzzle;
        screen->Screens.push_back(r);
    }
};

} // namespace

TEST(ScreenSelectFrame, EasedValuesAndTimers)
{
    Frame f;
    ScreenSelect& s = *f.screen;
    s.RAIN = true;
    s.FocusOn = true;
    s.FadeOn = true;
    s.TopMessageTime = 1;
    s.FreezeTime = 0.05f;
    s.MissPenalty = 0.02f;
    s.Update(10);
    EXPECT_FLOAT_EQ(s.RainLevel, 0.01f);
    EXPECT_FLOAT_EQ(s.FocusSize, 90);
    EXPECT_FLOAT_EQ(s.FadeLevel, 25.5f);
    EXPECT_FLOAT_EQ(s.TopMessageTime, 0.9f);
    EXPECT_EQ(s.FreezeTime, 0);
    EXPECT_EQ(s.MissPenalty, 0);
    EXPECT_FLOAT_EQ(s.FindStreakClock, 0.1f);
    EXPECT_FLOAT_EQ(s.HudClock, 0.1f);

    // Everything holds at its ends.
    for (int i = 0; i < 200; ++i)
        s.Update(10);
    EXPECT_EQ(s.RainLevel, 1);
    EXPECT_EQ(s.FocusSize, 10);
    EXPECT_EQ(s.FadeLevel, 255);
    s.RAIN = false;
    s.FocusOn = false;
    s.FadeOn = false;
    for (int i = 0; i < 200; ++i)
        s.Update(10);
    EXPECT_EQ(s.RainLevel, 0);
    EXPECT_EQ(s.FocusSize, 100);
    EXPECT_EQ(s.FadeLevel, 0);
}

TEST(ScreenSelectFrame, OpenJournalTakesTheWholeUpdate)
{
    Frame f;
    f.screen->JournalOpen = true;
    f.screen->RAIN = true;
    f.screen->Update(10);
    EXPECT_EQ(f.screen->RainLevel, 0);
    EXPECT_EQ(f.screen->HudClock, 0);
}

TEST(ScreenSelectFrame, MessageBoxFadesInAndResetsOnClose)
{
    Frame f;
    ScreenSelect& s = *f.screen;
    s.MessageOpen = true;
    s.Update(10);
    EXPECT_FLOAT_EQ(s.MessageAlpha, 0.5f);
    s.Update(30);
    EXPECT_EQ(s.MessageAlpha, 1);
    s.MessageOpen = false;
    s.Update(1);
    EXPECT_EQ(s.MessageAlpha, 0);
}

TEST(ScreenSelectFrame, CloseUpZoomsInAndOutToAMissingParentSafely)
{
    Frame f("NOWHERE");
    ScreenSelect& s = *f.screen;
    s.Update(50);
    EXPECT_FLOAT_EQ(s.ZoomProgress, 0.005f + 50 * 0.012f * 0.9f);
    s.Update(100);
    EXPECT_EQ(s.ZoomProgress, 1);

    // Without the transition byte the zoom jumps.
    s.Screens[0].Transition = false;
    s.ZoomingOut = true;
    s.ZoomOutDone = true;
    s.Update(1);
    // The parent named by PARENT does not exist: the close-up stays instead of entering nothing.
    EXPECT_EQ(s.ActiveScreenID, 0);
    EXPECT_FALSE(s.ZoomOutDone);
    EXPECT_FALSE(s.ZoomingOut);
}

TEST(ScreenSelectFrame, ZoomOutEntersTheParent)
{
    Frame f("HALL");
    ScreenSelect& s = *f.screen;
    ScreenRecord hall;
    hall.Name = "LOBBY";
    s.Screens.insert(s.Screens.begin(), hall);
    s.Screens[1].ParentName = "LOBBY";
    s.ActiveScreenID = 1;
    s.ZoomProgress = 1;
    s.ZoomingOut = true;
    s.ZoomOutDone = true;
    s.Update(50);
    EXPECT_EQ(s.ActiveScreenID, 1);
    s.Update(100);
    EXPECT_EQ(s.ZoomProgress, 0.005f);
    EXPECT_EQ(s.ActiveScreenID, 0);
    EXPECT_FALSE(s.ZoomOutDone);
}

TEST(ScreenSelectFrame, ClickOrderFirstTakerEndsIt)
{
    struct Case {
        const char* what;
        std::function<void(Frame&)> setUp;
        bool puzzleGetsIt;
        std::function<void(Frame&)> check;
        int clickCount;
    };
    const Case cases[] = {
        {"plain click reaches the puzzle", [](Frame&) {}, true, nullptr, 1},
        {"zoom picture up", [](Frame& f) { f.screen->ZoomImage = new Orvo::MemoryImage(); }, false, nullptr, 1},
        {"journal open request", [](Frame& f) { f.screen->OpenJournalRequest = true; }, false, nullptr, 1},
        {"journal open", [](Frame& f) { f.screen->JournalOpen = true; }, false, nullptr, 1},
        {"right click drops the item in hand", [](Frame& f) { f.screen->HeldItem = &f.item; }, false,
         [](Frame& f) { EXPECT_EQ(f.screen->HeldItem, nullptr); }, -1},
        {"pointer shake", [](Frame& f) { f.screen->QuakeTime = 0.5f; }, false, nullptr, 1},
        {"fade veil", [](Frame& f) { f.screen->FadeLevel = 1; }, false, nullptr, 1},
        {"freeze", [](Frame& f) { f.screen->FreezeTime = 1; }, false, nullptr, 1},
        {"zoom-out under way", [](Frame& f) { f.screen->ZoomOutDone = true; }, false, nullptr, 1},
        {"clue notice runs", [](Frame& f) { f.screen->ClueNoticeTime = 1; }, false, nullptr, 1},
        {"message box: outside its box presses OK",
         [](Frame& f) {
             f.screen->MessageOpen = true;
             f.screen->MessageHasOk = true;
             f.screen->MessageRect = Orvo::Rect(500, 500, 10, 10);
         },
         false, [](Frame& f) { EXPECT_TRUE(f.screen->OkPressed && f.screen->OkHover); }, 1},
        {"message box without OK: outside closes",
         [](Frame& f) {
             f.screen->MessageOpen = true;
             f.screen->MessageRect = Orvo::Rect(500, 500, 10, 10);
         },
         false,
         [](Frame& f) {
             EXPECT_TRUE(f.screen->MessageClosePressed);
             EXPECT_FALSE(f.screen->OkPressed);
         },
         1},
        {"message box: inside with the pointer on OK",
         [](Frame& f) {
             f.screen->MessageOpen = true;
             f.screen->MessageHasOk = true;
             f.screen->OkHover = true;
             f.screen->MessageRect = Orvo::Rect(0, 0, 100, 100);
         },
         false, [](Frame& f) { EXPECT_TRUE(f.screen->OkPressed); }, 1},
        {"short-footer box keeps the click",
         [](Frame& f) {
             f.screen->MessageOpen = true;
             f.screen->MessageTallFooter = false;
         },
         false, nullptr, 1},
        {"talk box lets it through",
         [](Frame& f) {
             f.screen->MessageOpen = true;
             f.screen->MessageTallFooter = false;
             f.screen->TalkMode = true;
         },
         true, nullptr, 1},
        {"restart pressed keeps it from the puzzle", [](Frame& f) { f.screen->RestartPressed = true; }, false,
         nullptr, 1},
        {"without a scene an item in hand goes back", [](Frame& f) { f.screen->HeldItem = &f.item; }, true,
         [](Frame& f) { EXPECT_EQ(f.screen->HeldItem, nullptr); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        c.setUp(f);
        f.screen->MouseDown(10, 20, c.clickCount);
        EXPECT_EQ(f.puzzle->clicks.size(), c.puzzleGetsIt ? 1u : 0u);
        if (c.check)
            c.check(f);
    }
}

TEST(ScreenSelectFrame, CloseUpClickOutsideTheWindowPressesClose)
{
    SceneDir dir;
    SceneSpec spec;
    spec.Add(spec.AddName("BOX", {{0, 0, 8, 8}}), 5, 5);
    dir.Write("Closeup", spec);
    struct Case {
        int w, h;
        int x, y;
        bool outside;
    };
    // Window at (100, 100): round windows test their circle, others the rectangle grown by 20.
    const Case cases[] = {
        {250, 250, 225, 225, false}, {250, 250, 110, 110, true}, {250, 250, 225, 349, false},
        {400, 300, 85, 110, false},  {400, 300, 79, 110, true},  {400, 300, 300, 420, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " wide, click " << c.x << "," << c.y);
        Frame f("HALL");
        ScreenRecord& r = f.screen->Screens[0];
        r.Scene = new Orvo::QelFile(nullptr, "Closeup", false);
        ASSERT_TRUE(r.Scene->loaded);
        auto* background = new Orvo::MemoryImage();
        background->Create(c.w, c.h);
        r.Scene->backgroundImage = background;
        r.Scene->offsetX = 100;
        r.Scene->offsetY = 100;
        f.screen->MouseDown(c.x, c.y, 1);
        EXPECT_EQ(f.screen->ClosePressed, c.outside);
        // The press does not end the click.
        EXPECT_EQ(f.puzzle->clicks.size(), 1u);
    }
}

TEST(ScreenSelectFrame, DrawsALocationWithoutCrashing)
{
    SceneDir dir;
    SceneSpec spec;
    spec.Add(spec.AddName("BOX", {{0, 0, 8, 8}}), 5, 5);
    dir.Write("Hall", spec);
    Frame f;
    ScreenRecord& r = f.screen->Screens[0];
    r.Scene = new Orvo::QelFile(nullptr, "Hall", false);
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    f.screen->FadeLevel = 10;
    f.screen->Draw(&g);
    f.screen->Draw(nullptr);
    EXPECT_EQ(r.Scene->offsetX, 0);
}

// A puzzle that counts the frames in which its overlay (its RESET button, its hint picture) is drawn.
class OverlayCount : public CEventListener {
public:
    OverlayCount() : CEventListener(3, nullptr) {}
    void DrawOverlay(Orvo::Graphics*) override { ++drawn; }
    int drawn = 0;
};

// The overlay waits for a close-up's zoom to end. A location entered without a zoom (a maze or a
// crate floor reached on foot) has none to wait for: its overlay is drawn whatever the last
// close-up's zoom left behind (0.005 after every zoom out).
TEST(ScreenSelectFrame, PuzzleOverlayWaitsOnlyForACloseUpsZoom)
{
    SceneDir dir;
    SceneSpec spec;
    spec.Add(spec.AddName("BOX", {{0, 0, 8, 8}}), 5, 5);
    dir.Write("Hall", spec);
    struct Case {
        const char* parent;
        float zoom;
        int drawn;
    };
    const Case cases[] = {
        {"", 0.005f, 1}, {"", 0.5f, 1}, {"", 1.0f, 1}, {"LOBBY", 0.005f, 0}, {"LOBBY", 0.5f, 0}, {"LOBBY", 1.0f, 1},
    };
    for (const Case& c : cases) {
        Frame f(c.parent);
        ScreenRecord& r = f.screen->Screens[0];
        auto* overlay = new OverlayCount();
        delete r.Puzzle;
        r.Puzzle = overlay;
        r.Scene = new Orvo::QelFile(nullptr, "Hall", false);
        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        f.screen->ZoomProgress = c.zoom;
        f.screen->Draw(&g);
        EXPECT_EQ(overlay->drawn, c.drawn) << "parent '" << c.parent << "', zoom " << c.zoom;
    }
}

TEST(ScreenSelectFrame, WindowPlacementFollowsTheViewTheDisplayAndThePin)
{
    struct Case {
        const char* what;
        int view;
        bool windowed;
        int cropTop;
        int w, h;
        bool pinned;
        int narrowShift;
        int x, y;
        // A location that does not scroll its layers with the pointer.
        bool still = false;
    } cases[] = {
        {"full picture in a window", 1280, true, 0, 1280, 800, false, 0, 0, 0},
        {"full picture, full screen with the top rows cut", 1280, false, 32, 1280, 800, false, 0, 0, 32},
        {"full picture, full screen without a cut", 1280, false, 0, 1280, 800, false, 0, 0, 0},
        {"small window", 1280, true, 0, 400, 300, false, 0, 440, 200},
        {"small window below the cut rows", 1280, false, 32, 400, 300, false, 0, 440, 232},
        // Its layers already centre a location that scrolls with the pointer in a narrow view.
        {"narrow view, scrolling location: only the scene's own shift", 1024, true, 0, 1280, 800, false, 30, 30, 0},
        {"narrow view, still location: centred and shifted", 1024, true, 0, 1280, 800, false, 30, -98, 0, true},
        {"a wide view ignores the shift", 1280, true, 0, 1280, 800, false, 30, 0, 0},
        {"a pinned scene stays where it was put", 1280, true, 0, 400, 300, true, 30, 7, 9},
        // The ladder's view climbs a picture twice the screen's height: its puzzle sets the
        // height, which a reset to the top every frame left out of sight of the clicks.
        {"a picture taller than the screen keeps the height its puzzle set", 1280, false, 32, 1280, 1600, false, 0, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudTest::Hud h(c.view);
        h.app.mWindowed = c.windowed;
        h.app.mSourceOffsetY = c.cropTop;
        ScreenRecord& r = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
        auto* background = new Orvo::MemoryImage();
        background->Create(c.w, c.h);
        r.Scene->backgroundImage = background;
        r.Scene->pinned = c.pinned;
        r.Scene->narrowShiftX = c.narrowShift;
        if (c.still)
            r.Scene->depthShading = false;
        r.Scene->offsetX = 7;
        r.Scene->offsetY = 9;
        h.S().Draw(h.g.get());
        EXPECT_EQ(r.Scene->offsetX, c.x);
        EXPECT_EQ(r.Scene->offsetY, c.y);
        // The quake shakes around the same place.
        EXPECT_EQ(r.Scene->baseOffsetX, c.x);
        EXPECT_EQ(r.Scene->baseOffsetY, c.y);
    }
}

// A game resumed inside a close-up has never shown the room behind it: that room still stands
// where it stands when shown itself, below the rows a wide full screen cuts.
TEST(ScreenSelectFrame, TheRoomBehindAResumedCloseUpStandsInItsOwnPlace)
{
    struct Case {
        const char* what;
        int view;
        bool windowed;
        int cropTop;
    } cases[] = {
        {"in a window", 1280, true, 0},
        {"full screen with the top rows cut", 1280, false, 32},
        {"narrow view, full screen with the top rows cut", 1024, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int shownX = 0, shownY = 0;
        {
            // Where the room stands when it is the location shown.
            HudTest::Hud h(c.view);
            h.app.mWindowed = c.windowed;
            h.app.mSourceOffsetY = c.cropTop;
            ScreenRecord& room = h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
            h.S().Draw(h.g.get());
            shownX = room.Scene->offsetX;
            shownY = room.Scene->offsetY;
            EXPECT_EQ(shownY, c.cropTop);
        }
        // Resumed: the close-up is active from the start and the room was never placed.
        HudTest::Hud h(c.view);
        h.app.mWindowed = c.windowed;
        h.app.mSourceOffsetY = c.cropTop;
        h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
        ScreenRecord& desk = h.AddLocation("HALL_DESK", {{"BOX", 20, 20, 640, 400}}, "HALL");
        auto* window = new Orvo::MemoryImage();
        window->Create(400, 300);
        desk.Scene->backgroundImage = window;
        Orvo::QelFile* behind = h.S().Screens[0].Scene;
        behind->offsetX = 0;
        behind->offsetY = 0;
        h.S().Draw(h.g.get());
        EXPECT_EQ(behind->offsetX, shownX);
        EXPECT_EQ(behind->offsetY, shownY);
    }
}

// Full screen on a wide display shows the buffer from row 32 down: the banner starts there, or
// its text would sit in rows the player never sees.
TEST(ScreenSelectFrame, TopBannerStartsAtTheTopOfTheShownArea)
{
    for (int cropTop : {0, 32}) {
        SCOPED_TRACE(cropTop);
        HudTest::Hud h;
        h.app.mWindowed = cropTop == 0;
        h.app.mSourceOffsetY = cropTop;
        h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
        h.S().TopMessage = "The keeper's recipe";
        h.S().TopMessageTime = 5;
        h.drawn.clear();
        h.S().DrawTopMessage(h.g.get());
        const HudTest::DrawnText* line = nullptr;
        for (const HudTest::DrawnText& d : h.drawn)
            if (d.text == "The keeper's recipe")
                line = &d;
        ASSERT_NE(line, nullptr);
        EXPECT_GE(line->y, cropTop);
        EXPECT_LT(line->y, cropTop + 40);
    }
}

TEST(ScreenSelectFrame, DamagedScenesShowOnlyWithTheDeveloperStatistics)
{
    for (bool statistics : {false, true}) {
        SCOPED_TRACE(statistics);
        Orvo::ClearDamagedSceneReports();
        HudTest::Hud h;
        h.app.mShowFPS = statistics;
        h.AddLocation("HALL", {{"DOOR", 20, 20, 100, 100}});
        h.dir.WriteRaw("BROKEN", "BROKEN.scr", "\x05");
        Orvo::QelFile broken(&h.app, "BROKEN", false);
        h.drawn.clear();
        h.S().Draw(h.g.get());
        const HudTest::DrawnText* line = nullptr;
        for (const HudTest::DrawnText& d : h.drawn)
            if (d.text.find("Damaged scene:") == 0)
                line = &d;
        ASSERT_EQ(line != nullptr, statistics);
        if (line) {
            EXPECT_NE(line->text.find("Data/BROKEN/BROKEN.scr"), std::string::npos) << line->text;
        }
        Orvo::ClearDamagedSceneReports();
    }
}

}  // namespace ScreenSelectFrameTest
