// Moving between locations: the LEAVE and ENTER events, close-ups zooming in and out in two
// steps, the previous location used by NAV=PREV, the delayed commands a move drops, the lamps,
// the image budget, the journal's map, and the weather kept across a close-up.
#include "NavigationFixture.h"

#include "game/script/Diary.h"
#include "game/script/WeatherLayer.h"
#include "game/shell/Intro.h"
#include "graphics/Image.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScreenSelectNavigationTest {

using NavTest::Game;
using NavTest::kCellar;
using NavTest::kDrawer;
using NavTest::kHall;
using NavTest::kSafe;
using NavTest::kShop;

namespace {

using Log = std::vector<std::string>;

// A picture with a size and no pixels: enough for measuring.
Orvo::Image* Sized(int width, int height)
{
    auto* image = new Orvo::Image();
    image->mWidth = width;
    image->mHeight = height;
    return image;
}

} // namespace

TEST(ScreenSelectNavigation, PlainToPlainLeavesEntersAndRemembersThePrevious)
{
    Game game;
    ScreenSelect& s = game.Screen();
    ASSERT_EQ(s.ActiveScreenID, kHall);
    game.Record(kHall).HOScene = true;
    s.PanelSlide = 1;
    s.TopMessageTime = 3;
    s.FindStreak = 4;
    s.FadeOn = true;

    game.Go(kCellar);
    EXPECT_EQ(game.host.log, (Log{"LEAVE_HALL", "ENTER_CELLAR"}));
    EXPECT_EQ(s.ActiveScreenID, kCellar);
    EXPECT_EQ(s.PrevScreenID, kHall);
    EXPECT_EQ(s.PanelSlide, 0); // leaving a hidden-object location closes the panel
    EXPECT_EQ(s.TopMessageTime, 0);
    EXPECT_EQ(s.FindStreak, 0);
    EXPECT_EQ(s.FadeLevel, 255);
    EXPECT_EQ(game.Puzzle()->entered, 1);
}

TEST(ScreenSelectNavigation, CloseUpZoomsInAndGoesBackToItsParentInTwoSteps)
{
    Game game;
    ScreenSelect& s = game.Screen();
    ASSERT_EQ(game.Record(kSafe).ParentName, "HALL");
    s.ZoomProgress = 1;

    game.Go(kSafe);
    EXPECT_EQ(game.host.log, (Log{"LEAVE_HALL", "ENTER_SAFE"}));
    EXPECT_EQ(s.ActiveScreenID, kSafe);
    EXPECT_EQ(s.ZoomProgress, 0.005f);
    EXPECT_FALSE(s.ZoomingOut);
    EXPECT_EQ(s.PrevScreenID, kHall);
    EXPECT_EQ(s.Weather->KeptSnowflakes.size(), size_t(WeatherLayer::kSnowflakeCount));

    // The first call only starts the zoom-out.
    game.host.log.clear();
    s.ZoomProgress = 1;
    game.Go(kHall);
    EXPECT_EQ(game.host.log, (Log{"LEAVE_SAFE"}));
    EXPECT_EQ(s.ActiveScreenID, kSafe);
    EXPECT_TRUE(s.ZoomingOut);
    EXPECT_TRUE(s.ZoomOutDone);

    // The frame runs the zoom-out and then changes to the parent.
    for (int i = 0; i < 200 && s.ActiveScreenID == kSafe; ++i)
        s.Update(1);
    EXPECT_EQ(s.ActiveScreenID, kHall);
    EXPECT_EQ(game.host.log, (Log{"LEAVE_SAFE", "LEAVE_SAFE", "ENTER_HALL"}));
    EXPECT_FALSE(s.ZoomOutDone);
    // A close-up never becomes the previous location.
    EXPECT_EQ(s.PrevScreenID, kHall);
}

TEST(ScreenSelectNavigation, CloseUpFromCloseUpZoomsInAgainAndDropsTheSnapshot)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Go(kCellar);
    game.Go(kHall);
    game.Go(kSafe);
    ASSERT_EQ(s.PrevScreenID, kHall);
    s.ZoomProgress = 1;
    s.ZoomingOut = true;
    s.ZoomOutDone = true;
    s.ZoomImage = new Orvo::MemoryImage();

    game.Go(kDrawer);
    EXPECT_EQ(s.ActiveScreenID, kDrawer);
    EXPECT_EQ(s.ZoomImage, nullptr);
    EXPECT_FALSE(s.ZoomOutDone);
    EXPECT_EQ(s.ZoomProgress, 0.005f);
    EXPECT_FALSE(s.ZoomingOut);
    EXPECT_EQ(s.PrevScreenID, kHall);
}

TEST(ScreenSelectNavigation, TheShopIsNeverThePreviousLocation)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Go(kCellar);
    game.Execute(SC_NAV, "Penguin_Igloo");
    EXPECT_EQ(s.ActiveScreenID, kShop);
    EXPECT_EQ(s.PrevScreenID, kCellar);
    game.Execute(SC_NAV, "PREV");
    EXPECT_EQ(s.ActiveScreenID, kCellar);
    EXPECT_EQ(s.PrevScreenID, kCellar);
}

TEST(ScreenSelectNavigation, IndicesOfNoLocationAreIgnored)
{
    Game game;
    ScreenSelect& s = game.Screen();
    for (unsigned index : {5u, 99u, unsigned(-1)}) {
        SCOPED_TRACE(index);
        s.SetActiveScreen(index);
        EXPECT_EQ(s.ActiveScreenID, kHall);
        EXPECT_TRUE(game.host.log.empty());
    }
    // NAV=PREV before any plain location was left.
    game.Execute(SC_NAV, "PREV");
    EXPECT_EQ(s.ActiveScreenID, kHall);
}

TEST(ScreenSelectNavigation, SameLocationRunsLeaveAndEnterAgain)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Go(kHall);
    EXPECT_EQ(game.host.log, (Log{"LEAVE_HALL", "ENTER_HALL"}));
    EXPECT_EQ(s.ActiveScreenID, kHall);
}

TEST(ScreenSelectNavigation, LeavingDropsTalksAndLaterSoundsFromTheQueue)
{
    Game game;
    game.Queue(SC_TALK, "A", 5);
    game.Queue(SC_TALK1, "B", 0.1f);
    game.Queue(SC_SFX, "LATE", 0.6f);
    game.Queue(SC_SFX, "SOON", 0.5f);
    game.Queue(SC_SET, "FLAG", 5);
    game.Go(kCellar);
    std::vector<std::string> left;
    for (const DelayedCommand& d : game.player.mDelayed)
        left.push_back(d.command.argument);
    EXPECT_EQ(left, (Log{"SOON", "FLAG"}));
}

TEST(ScreenSelectNavigation, LampsGoOutOnPlainMovesUnlessAlwaysOn)
{
    for (bool alwaysOn : {false, true}) {
        SCOPED_TRACE(alwaysOn);
        Game game;
        if (alwaysOn)
            game.Execute(SC_SET, "FLASHLIGHT_ALWAYSON");
        game.Execute(SC_SET, "FLASHLIGHT");
        for (int screen : {kHall, kCellar}) {
            game.Scene(screen)->flashlightOn = true;
            game.Scene(screen)->uvLampOn = true;
        }
        game.Go(kCellar);
        for (int screen : {kHall, kCellar}) {
            EXPECT_EQ(game.Scene(screen)->flashlightOn, alwaysOn);
            EXPECT_EQ(game.Scene(screen)->uvLampOn, alwaysOn);
        }
        EXPECT_EQ(game.player.HasFlag("FLASHLIGHT"), alwaysOn);
    }
}

// Leaving a location brings the pictures kept over the budget: exactly one location is unloaded,
// the oldest of the largest. Its pixels are counted wherever they are: in its background (the
// hall's split over its background and an object's own picture, the shop's monochrome picture),
// or in its atlas, which holds most of them, so a long session does not keep the atlas of every
// location it has visited.
TEST(ScreenSelectNavigation, ImageBudgetUnloadsTheOldestLargestLocation)
{
    struct Case {
        const char* what;
        bool atlases; // the pixels are in the atlases, not the backgrounds
        int hall, cellar, shop; // millions of pixels of each location
        int unloaded;
    };
    const Case cases[] = {
        {"equal sizes: the oldest goes", false, 10, 10, 10, kHall},
        {"a younger but larger one goes", false, 5, 20, 10, kCellar},
        {"equal atlases: the oldest goes", true, 10, 10, 10, kHall},
        {"a younger but larger atlas goes", true, 5, 20, 10, kCellar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        auto image = [&](int screen) -> Orvo::Image*& {
            Orvo::QelFile* scene = game.Scene(screen);
            if (c.atlases)
                return scene->atlasImage;
            return screen == kShop ? scene->monochromeImage : scene->backgroundImage;
        };
        if (c.atlases) {
            image(kHall) = Sized(1000, c.hall * 1000);
        } else {
            image(kHall) = Sized(1000, c.hall * 1000 - 1000);
            game.Scene(kHall)->objects[0]->ownImage = Sized(1000, 1000);
        }
        image(kCellar) = Sized(1000, c.cellar * 1000);
        image(kShop) = Sized(1000, c.shop * 1000);

        game.Go(kCellar);
        game.Go(kShop);
        EXPECT_EQ(game.Record(kHall).ImageMemory, c.hall * 1000000);
        EXPECT_EQ(game.Record(kCellar).ImageMemory, c.cellar * 1000000);
        game.Go(kSafe);
        for (int screen : {kHall, kCellar, kShop}) {
            SCOPED_TRACE(screen);
            const bool gone = screen == c.unloaded;
            EXPECT_EQ(game.Record(screen).ImageMemory == 0, gone);
            EXPECT_EQ(image(screen) == nullptr, gone);
            if (gone) {
                EXPECT_TRUE(game.Scene(screen)->imagesPending);
            }
        }
        if (!c.atlases) {
            EXPECT_EQ(game.Scene(kHall)->objects[0]->ownImage == nullptr, c.unloaded == kHall);
        }
        EXPECT_EQ(game.Record(kHall).VisitAge, 3);
    }
}

// The renderer lets the textures of places long left go by the moves it is told of: one per
// completed move, none for the same location, none for a zoom-out that has only started.
TEST(ScreenSelectNavigation, EveryCompletedMoveIsToldToTheRenderer)
{
    Game game;
    ScreenSelect& s = game.Screen();
    const int start = Orvo::ImageRegistry::CurrentPlace();
    game.Go(kCellar);
    EXPECT_EQ(Orvo::ImageRegistry::CurrentPlace(), start + 1);
    game.Go(kCellar);
    EXPECT_EQ(Orvo::ImageRegistry::CurrentPlace(), start + 1);
    game.Go(kHall);
    game.Go(kSafe);
    EXPECT_EQ(Orvo::ImageRegistry::CurrentPlace(), start + 3);
    s.ZoomProgress = 1;
    game.Go(kHall);
    ASSERT_TRUE(s.ZoomingOut);
    EXPECT_EQ(Orvo::ImageRegistry::CurrentPlace(), start + 3);
    for (int i = 0; i < 200 && s.ActiveScreenID == kSafe; ++i)
        s.Update(1);
    ASSERT_EQ(s.ActiveScreenID, kHall);
    EXPECT_EQ(Orvo::ImageRegistry::CurrentPlace(), start + 4);
}

TEST(ScreenSelectNavigation, JournalMarksTheLocationAndTurnsItsQuestionIntoAMarker)
{
    Game game;
    Diary* journal = game.Screen().Journal;
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(journal->loaded);
    Orvo::SceneObject* selection = journal->FindObject("SELECTION");
    Orvo::SceneObject* marker = journal->FindObject("cellar_location");
    // The journal starts with everything hidden; the script has put a question on the cellar.
    journal->FindObject("cellar_question")->Show(false);
    journal->FindObject("cellar_task")->Show(false);
    journal->FindObject("hall_location")->Show(false);

    // A close-up leaves the objectives as they are.
    game.Go(kSafe);
    EXPECT_TRUE(journal->FindObject("hall_complete")->hidden);
    EXPECT_FALSE(journal->FindObject("cellar_question")->hidden);

    game.Go(kCellar);
    EXPECT_EQ(selection->x, marker->x);
    EXPECT_EQ(selection->y, marker->y);
    EXPECT_TRUE(journal->FindObject("cellar_question")->hidden);
    EXPECT_FALSE(marker->hidden);
    // Nothing left to do there: the task gives way to the completed mark.
    EXPECT_TRUE(journal->FindObject("cellar_task")->hidden);
    EXPECT_FALSE(journal->FindObject("cellar_complete")->hidden);
    EXPECT_FALSE(journal->FindObject("hall_complete")->hidden);
}

TEST(ScreenSelectNavigation, WeatherHoldsStillWhileACloseUpZooms)
{
    Game game;
    ScreenSelect& s = game.Screen();
    ASSERT_NE(s.Weather, nullptr);
    EXPECT_EQ(s.WeatherForScenes(), s.Weather);
    struct Case {
        float zoom;
        bool moves;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.005f, true}, Case{0.5f, false}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.zoom);
        s.ZoomProgress = c.zoom;
        const float before = s.Weather->Snowflakes[0].Y;
        s.UpdateWeather(10);
        EXPECT_EQ(s.Weather->Snowflakes[0].Y != before, c.moves);
    }
}

TEST(ScreenSelectNavigation, EveryMoveClearsTheDrips)
{
    Game game;
    ScreenSelect& s = game.Screen();
    s.Weather->AddDrip(1, 10, 10, 100, 0);
    ASSERT_FALSE(s.Weather->Drips.empty());
    game.Go(kCellar);
    EXPECT_TRUE(s.Weather->Drips.empty());
}

TEST(ScreenSelectNavigation, ASnowyCutsceneKeepsTheWeatherMoving)
{
    for (bool snow : {false, true}) {
        SCOPED_TRACE(snow);
        Game game;
        ScreenSelect& s = game.Screen();
        std::string settings = "<settings><int name=\"SNOW\" val=\"";
        settings += snow ? "1" : "0";
        settings += "\"/></settings>";
        NavTest::WriteText(game.dir.Path() + "/Video/STORM.xml", settings);
        // A cutscene played as a scene runs on to its last track's end; the game below it is paused.
        SceneTest::SceneSpec storm;
        storm.Add(storm.AddName("CLOUD", {{0, 0, 20, 20}}), 10, 10, 0x04).track.end = 100000;
        game.dir.Write("STORM", storm);
        game.player.mIntro = new Intro(nullptr, "STORM", -1, 1, 0.0f, false, false, true, false);
        ASSERT_FALSE(game.player.mIntro->IsDone());
        s.ZoomProgress = 1;
        const float before = s.Weather->Snowflakes[0].Y;
        game.player.Update(10);
        EXPECT_EQ(s.Weather->Snowflakes[0].Y != before, snow);
        EXPECT_NE(game.player.mIntro, nullptr);
    }
}

}  // namespace ScreenSelectNavigationTest
