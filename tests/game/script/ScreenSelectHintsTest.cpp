// The hint control: the skip meter filling by difficulty, the press and its delay, skips that
// finish a puzzle through its own Skip or through the script, hints in a search, on the active
// location and towards the nearest location with something to do, and the control's animation.
#include "HintGameFixture.h"

#include "app/Random.h"
#include "game/scene/AnimationTrack.h"
#include "game/script/Diary.h"

#include <gtest/gtest.h>

#include <set>

namespace ScreenSelectHintsTest {

using namespace HintTest;

TEST(ScreenSelectHints, SkipMeterFillsWithTimeByDifficulty)
{
    struct Case {
        int difficulty;
        float minutesToFill;
    } cases[] = {{0, 1.0f}, {1, 1.5f}, {2, 2.0f}, {7, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        Game game;
        game.player.Profile()->mDifficulty = c.difficulty;
        game.Place(kDesk);
        TestPuzzle* puzzle = game.Puzzle();
        ASSERT_NE(puzzle, nullptr);
        puzzle->fSkip = 0;
        game.Screen().UpdateSkipMeter(100); // one second
        EXPECT_NEAR(puzzle->fSkip, 1.0f / (60 * c.minutesToFill), 1e-6);

        // Full after the whole time, and held at exactly 1.
        for (int i = 0; i < int(60 * c.minutesToFill) + 5; ++i)
            game.Screen().UpdateSkipMeter(100);
        EXPECT_EQ(puzzle->fSkip, 1.0f);
    }
}

TEST(ScreenSelectHints, SkipMeterStandsStillWhilePlayIsHeld)
{
    Game game;
    game.Place(kDesk);
    TestPuzzle* puzzle = game.Puzzle();
    ASSERT_NE(puzzle, nullptr);
    puzzle->fSkip = 0.5f;

    game.player.mFadeLevel = 10; // the black veil is up
    game.Screen().UpdateSkipMeter(100);
    EXPECT_EQ(puzzle->fSkip, 0.5f);
    game.player.mFadeLevel = 0;

    puzzle->inPlay = false;
    game.Screen().UpdateSkipMeter(100);
    EXPECT_EQ(puzzle->fSkip, 0.5f);
    puzzle->inPlay = true;

    // A damaged meter comes back into range.
    puzzle->fSkip = -3;
    game.Screen().UpdateSkipMeter(1);
    EXPECT_EQ(puzzle->fSkip, 0.0f);

    // The screen's own frame fills it.
    game.Screen().Update(100);
    EXPECT_NEAR(puzzle->fSkip, 1.0f / 60, 1e-6);
}

TEST(ScreenSelectHints, PressWithAMeterNotFullOnlyShowsTheReloadText)
{
    struct Case {
        const char* name;
        int screen;
        bool skip;
    } cases[] = {{"hint", kShore, false}, {"skip", kDesk, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        game.Place(c.screen);
        game.player.fHint = c.skip ? 1.0f : 0.5f;
        if (c.skip)
            game.Puzzle()->fSkip = 0.99f;
        game.PressHint();
        EXPECT_FALSE(game.Screen().HintHover);
        EXPECT_FALSE(game.Screen().HintPressed);
        EXPECT_EQ(game.Screen().HintDelay, 0);
        EXPECT_EQ(game.Screen().TopMessageTime, 5);
        game.RunDelay();
        EXPECT_EQ(game.player.mUsedHints + game.player.mUsedSkips, 0);
    }
}

TEST(ScreenSelectHints, SecondPressWithinTheDelayGivesNoSecondHint)
{
    Game game;
    game.Place(kTower);
    game.PressHint();
    EXPECT_FLOAT_EQ(game.Screen().HintDelay, 0.8f);
    EXPECT_EQ(game.Screen().TopMessageTime, 0);

    game.Screen().UpdateHintDelay(50); // half a second: still pending
    EXPECT_TRUE(game.Marked(kTower).empty());
    game.PressHint();
    EXPECT_EQ(game.Screen().TopMessageTime, 5); // the reload text
    EXPECT_FLOAT_EQ(game.Screen().HintDelay, 0.3f);

    game.Screen().UpdateHintDelay(50);
    EXPECT_EQ(game.Marked(kTower), std::vector<std::string>{"LAMP"});
    EXPECT_EQ(game.player.fHint, 0);
    EXPECT_EQ(game.player.mUsedHints, 1);
    // Nothing is pending any more.
    game.Screen().UpdateHintDelay(50);
    EXPECT_EQ(game.player.mUsedHints, 1);
}

TEST(ScreenSelectHints, SkipFinishesThePuzzleThroughItsSkipOrTheScript)
{
    struct Case {
        const char* name;
        bool completesItself;
        std::vector<std::string> actions;
    } cases[] = {{"puzzle reports itself", true, {}}, {"script reports", false, {"SOLVED", "SKIP"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        TestPuzzle::sCompletesItself = c.completesItself;
        game.Place(kDesk);
        TestPuzzle* puzzle = game.Puzzle();
        puzzle->fSkip = 1;
        game.PressHint();
        game.RunDelay();
        EXPECT_EQ(puzzle->skips, 1);
        EXPECT_EQ(puzzle->fSkip, 0);
        EXPECT_EQ(game.player.mUsedSkips, 1);
        EXPECT_EQ(game.player.mUsedHints, 0);
        EXPECT_EQ(game.player.fHint, 1); // a skip costs the hint meter nothing
        EXPECT_EQ(game.host.log, c.actions);
    }
}

TEST(ScreenSelectHints, SkipWhoseMeterEmptiedMeanwhileIsRefused)
{
    Game game;
    game.Place(kDesk);
    TestPuzzle* puzzle = game.Puzzle();
    puzzle->fSkip = 1;
    game.PressHint();
    puzzle->fSkip = 0.5f;
    game.RunDelay();
    EXPECT_EQ(puzzle->skips, 0);
    EXPECT_EQ(game.player.mUsedSkips, 0);
    EXPECT_EQ(game.Screen().TopMessageTime, 5);
    EXPECT_TRUE(game.host.log.empty());
}

TEST(ScreenSelectHints, HintOnTheActiveLocationMarksWhatItsScriptMarks)
{
    Game game;
    game.Place(kTower);
    game.PressHint();
    game.RunDelay();
    EXPECT_EQ(game.Marked(kTower), std::vector<std::string>{"LAMP"});
    EXPECT_EQ(game.player.fHint, 0);
    EXPECT_EQ(game.player.mUsedHints, 1);
}

TEST(ScreenSelectHints, HintWithNothingHerePointsTheWay)
{
    struct Case {
        int from;
        const char* exit;
    } cases[] = {{kShore, "DOOR_CABIN"}, {kCabin, "DOOR_TOWER"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        Game game;
        game.Place(c.from);
        game.PressHint();
        game.RunDelay();
        EXPECT_EQ(game.Marked(c.from), std::vector<std::string>{c.exit});
        EXPECT_EQ(game.Object(c.from, c.exit)->hintTimer, 0);
        // Pointing the way is free.
        EXPECT_EQ(game.player.fHint, 1);
        EXPECT_EQ(game.player.mUsedHints, 0);
        EXPECT_EQ(game.Screen().TopMessageTime, 0);
        // The locations looked into keep no marks.
        EXPECT_TRUE(game.Marked(kTower).empty());
        EXPECT_TRUE(game.Marked(kDesk).empty());
    }
}

TEST(ScreenSelectHints, ExitWithoutAnObjectMarksTheWholeScene)
{
    Game game;
    game.Place(kShore);
    ScriptItem* door = game.player.FindItem("DOOR_CABIN", &game.Record(kShore).Items);
    ASSERT_NE(door, nullptr);
    door->object = nullptr;
    door->navBack = true; // a way back counts without an object of its own
    game.Scene(kShore)->objects.front()->hintTimer = 3;
    game.PressHint();
    game.RunDelay();
    EXPECT_TRUE(game.Marked(kShore).empty());
    EXPECT_TRUE(game.Scene(kShore)->hintPanel);
    EXPECT_EQ(game.Scene(kShore)->objects.front()->hintTimer, 0);
}

// With no hint anywhere, a location with a way out still points along it: a way that runs into
// the search's depth limit counts as found, even when it only goes round (shore, cabin, shore, ...).
// Only a location with no way to follow says there is nothing to do.
TEST(ScreenSelectHints, HintWithNothingAnywhereSaysNothingToDoOnlyWithoutAWay)
{
    struct Case {
        int from;
        const char* exit; // nullptr: the "nothing to do" text
    } cases[] = {{kShore, "DOOR_CABIN"}, {kCabin, "DOOR_SHORE"}, {kTower, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Game game(false);
        game.Place(c.from);
        game.PressHint();
        game.RunDelay();
        if (c.exit) {
            EXPECT_EQ(game.Marked(c.from), std::vector<std::string>{c.exit});
            EXPECT_EQ(game.Screen().TopMessageTime, 0);
        } else {
            EXPECT_TRUE(game.Marked(c.from).empty());
            EXPECT_EQ(game.Screen().TopMessageTime, 5);
        }
        EXPECT_EQ(game.player.fHint, 1);
        EXPECT_EQ(game.player.mUsedHints, 0);
    }
}

TEST(ScreenSelectHints, ProbeOfAnotherLocationLeavesNoMarks)
{
    Game game;
    game.Place(kShore);
    EXPECT_TRUE(game.Screen().ProbeHint(kTower));
    EXPECT_TRUE(game.Marked(kTower).empty());
    EXPECT_FALSE(game.Screen().ProbeHint(kShore)); // no INIT item
    EXPECT_FALSE(game.Screen().ProbeHint(kCabin));
    EXPECT_FALSE(game.Screen().ProbeHint(99));
}

TEST(ScreenSelectHints, SearchHintMarksOneOfTheFirstFiveStillToFind)
{
    struct Case {
        const char* name;
        std::vector<int> gone; // items already found (hidden)
        std::set<std::string> candidates;
    } cases[] = {
        {"twelve to find", {}, {"OBJ1", "OBJ2", "OBJ3", "OBJ4", "OBJ5"}},
        {"three to find", {1, 2, 3, 5, 6, 7, 9, 10, 11}, {"OBJ4", "OBJ8", "OBJ12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        game.StartSearch(false);
        game.Place(kSearch);
        for (int i : c.gone)
            game.Object(kSearch, ("OBJ" + std::to_string(i)).c_str())->hidden = true;
        std::set<std::string> chosen;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            Orvo::CrtSRand(seed);
            game.player.fHint = 1;
            game.PressHint();
            game.RunDelay();
            const std::vector<std::string> marked = game.Marked(kSearch);
            ASSERT_EQ(marked.size(), 1u);
            EXPECT_EQ(game.Object(kSearch, marked[0].c_str())->hintTimer, 0);
            chosen.insert(marked[0]);
            EXPECT_EQ(game.player.fHint, 0);
        }
        EXPECT_EQ(chosen, c.candidates);
        EXPECT_EQ(game.player.mUsedHints, 60);
    }
}

TEST(ScreenSelectHints, SearchHintPointsAtTheTargetOfAFoundPart)
{
    Game game;
    game.StartSearch(true);
    game.Place(kSearch);
    Orvo::SceneObject* target = game.Object(kSearch, "target_GEM");
    target->shadow = game.Object(kSearch, "GLOW");
    ASSERT_TRUE(game.Object(kSearch, "GEM")->hidden); // the loader hides the assembled item
    game.PressHint();
    game.RunDelay();
    EXPECT_EQ(game.Marked(kSearch), (std::vector<std::string>{"target_GEM", "GLOW"}));
    EXPECT_EQ(game.player.fHint, 0);

    // Once the target is gone, the plain items take the hint again.
    target->hidden = true;
    game.player.fHint = 1;
    game.PressHint();
    game.RunDelay();
    const std::vector<std::string> marked = game.Marked(kSearch);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].substr(0, 3), "OBJ");
}

TEST(ScreenSelectHints, SearchWithNothingToFindCostsNothingButTheCount)
{
    Game game;
    game.StartSearch(false);
    game.Place(kSearch);
    game.Screen().JigsawMode = true;
    for (int i = 1; i <= 12; ++i)
        game.Object(kSearch, ("OBJ" + std::to_string(i)).c_str())->flags |= 0x02;
    game.PressHint();
    game.RunDelay();
    EXPECT_TRUE(game.Marked(kSearch).empty());
    EXPECT_EQ(game.player.fHint, 1);
    EXPECT_EQ(game.player.mUsedHints, 1);
    EXPECT_FALSE(game.Screen().JigsawMode);
}

TEST(ScreenSelectHints, ControlFlashesWhenTheMeterFillsAndShowsTheRefill)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kShore);
    Orvo::SceneObject flare(nullptr);
    Orvo::SceneObject reload(nullptr);
    reload.ReadTrack(nullptr);
    s.Hud.LensFlare = &flare;
    s.Hud.CompassReload = &reload;
    flare.scale = 0;

    // A full meter: one flash, the shown fill rising to 1 and the flare growing while the
    // flash lasts, then shrinking.
    s.HintMeterValue = 1;
    s.HintMeterShown = 0;
    s.UpdateHintControl(10);
    EXPECT_FLOAT_EQ(s.LensFlareTime, 1.0f);
    EXPECT_FLOAT_EQ(s.HintMeterShown, 0.2f);
    EXPECT_FLOAT_EQ(s.GearAngle, 1.0f);
    for (int i = 0; i < 9; ++i)
        s.UpdateHintControl(10);
    EXPECT_EQ(s.HintMeterShown, 1);
    EXPECT_FLOAT_EQ(flare.scale, 90);
    for (int i = 0; i < 20; ++i)
        s.UpdateHintControl(10);
    EXPECT_EQ(flare.scale, 0);
    EXPECT_EQ(s.HintMeterShown, 1); // no second flash while the meter stays full

    // A meter below full waits for a flash to end, then the fill drains and the compass
    // shows how far the meter has come.
    s.HintMeterValue = 0.6f;
    s.LensFlareTime = 0.5f;
    s.UpdateHintControl(10);
    EXPECT_EQ(s.HintMeterShown, 1);
    for (int i = 0; i < 10; ++i)
        s.UpdateHintControl(10);
    EXPECT_EQ(s.HintMeterShown, 0);
    EXPECT_FLOAT_EQ(reload.track->time, 0.5f);

    s.HintMeterValue = 0.1f;
    reload.track->time = 0.05f;
    s.UpdateHintControl(2);
    EXPECT_FLOAT_EQ(reload.track->time, 0.03f);
    s.UpdateHintControl(10);
    EXPECT_EQ(reload.track->time, 0);
    s.Hud.LensFlare = nullptr;
    s.Hud.CompassReload = nullptr;
}

TEST(ScreenSelectHints, JournalPairOpensTheJournal)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kShore);
    ASSERT_NE(s.Journal, nullptr);
    s.Journal->PrevPageID = 3;
    s.Journal->OpenZoom = 1;
    s.Journal->Closing = true;
    s.DiaryHover = true;
    s.DiaryPressed = true;
    s.RunHudButtonActions(0, 0);
    EXPECT_TRUE(s.JournalOpen);
    EXPECT_FALSE(s.DiaryHover);
    EXPECT_FALSE(s.DiaryPressed);
    EXPECT_EQ(s.Journal->PrevPageID, -1);
    EXPECT_LT(s.Journal->OpenZoom, 0.1f); // the opening zoom starts over
    EXPECT_FALSE(s.Journal->Closing);
}

TEST(ScreenSelectHints, PressesWaitForALoadedLocationAndTheVeil)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Place(kTower);
    game.player.mFadeOn = 1;
    game.PressHint();
    EXPECT_EQ(s.HintDelay, 0);
    EXPECT_TRUE(s.HintPressed); // still waiting for its turn
    game.player.mFadeOn = 0;
    s.ActiveScreenID = 42;
    s.RunHudButtonActions(0, 0);
    EXPECT_EQ(s.HintDelay, 0);
}

}  // namespace ScreenSelectHintsTest
