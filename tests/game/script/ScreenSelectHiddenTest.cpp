// The hidden-object search: finds and misses, the twelve findable entries, the miss penalty and
// the find streak, composite items picked up and applied, completion raising ALLFOUND once, the
// hover over parts and targets, and morphing objects.
#include "HiddenObjectFixture.h"

#include "game/scene/AnimationTrack.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <functional>

namespace ScreenSelectHiddenTest {

using namespace HiddenTest;

namespace {

// Reads one bit of flags, because a found object stays in the scene until its fade ends. Right
// after a click this is true, and only after settling has alpha dropped to 0.
bool FadingOut(const Orvo::SceneObject* o)
{
    return (o->flags & Orvo::kFlagFadingOut) != 0;
}

} // namespace

// Walks one search from first click to reward. The host's records of sounds and actions are
// compared after each stage, so an action raised too early or twice shows up at that stage.
TEST(HiddenObjectSearch, FindingEveryListedObjectCompletesTheSearchOnce)
{
    Game game;
    ScreenSelect& s = game.Screen();
    ASSERT_TRUE(game.Vault().HOScene);
    ASSERT_EQ(s.ActiveScreenID, kVault);
    game.List({"CUP", "KEY"});

    game.Click("CUP");
    Orvo::SceneObject* cup = game.Object("CUP");
    EXPECT_EQ(game.host.Played("FOUND"), 1);
    EXPECT_EQ(game.host.Logged("FOUND_CUP"), 1);
    EXPECT_TRUE(FadingOut(cup));
    EXPECT_NE(cup->flightPath, nullptr);
    // A find leaves no penalty and lifts the streak from 0 to 1.
    EXPECT_EQ(s.MissPenalty, 0);
    EXPECT_EQ(s.FindStreak, 1);

    // An object still fading out can be neither clicked again nor count as found.
    game.Click(cup);
    EXPECT_EQ(game.host.Logged("FOUND_CUP"), 1);
    game.Settle();
    EXPECT_EQ(cup->alpha, 0);
    // The cup is gone but the key is still in the scene, so completion has to hold back.
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 0);
    EXPECT_FALSE(game.Vault().AllFound);

    game.Click("KEY");
    game.Settle();
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 1);
    EXPECT_TRUE(game.Vault().AllFound);
    // The listed goal names the reward that the found-items message hands out.
    EXPECT_EQ(game.player.mSpawnLater, std::vector<std::string>{"KEY"});
    // More frames run with the search already complete. The count below must stay at 1, so
    // completion is raised on the change and not on every frame with an empty list.
    game.Settle();
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 1);
}

TEST(HiddenObjectSearch, OnlyTheFirstTwelveEntriesOnViewCanBeFound)
{
    Game game;
    game.List(VaultItems()); // fifteen entries
    game.Click("RING");
    EXPECT_EQ(game.host.Logged("FOUND_RING"), 0);
    // A listed object outside the twelve on view is treated as a plain miss, with the same 0.8 as
    // a click on empty ground.
    EXPECT_FLOAT_EQ(game.Screen().MissPenalty, 0.8f);

    for (const char* name : {"CUP", "BELL", "COIN"})
        game.Click(name);
    // Still fading: the three still count as on view.
    game.Click("RING");
    EXPECT_EQ(game.host.Logged("FOUND_RING"), 0);
    // Once the three fades end, 15 - 3 = 12 entries remain and all of them fit on view, the ring
    // included.
    game.Settle();
    game.Click("RING");
    EXPECT_EQ(game.host.Logged("FOUND_RING"), 1);
}

TEST(HiddenObjectSearch, ClicksThatFindNothing)
{
    struct Case {
        const char* what;
        // Runs after the list is set and before the click, so a case can alter a listed object or
        // the screen. Each case gets its own Game and leaves nothing behind for the next.
        std::function<void(Game&)> setUp;
        const char* clicked;
    };
    const Case cases[] = {
        {"an object not on the list", [](Game&) {}, "LAMP"},
        {"an invisible entry", [](Game& g) { g.Object("CUP")->invisible = true; }, "CUP"},
        {"the goal while the jigsaw is shown", [](Game& g) { g.Screen().JigsawMode = true; }, "KEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        game.List({"CUP", "KEY"});
        c.setUp(game);
        game.Click(c.clicked);
        // The whole log must be empty, so a click that finds nothing may not raise any action at
        // all, not just no find.
        EXPECT_TRUE(game.host.log.empty());
        EXPECT_EQ(game.host.Played("FOUND"), 0);
        EXPECT_FALSE(game.Object(c.clicked)->hidden);
    }
}

// Each miss adds 0.8, so three in a row give 0.8, 1.6 and 2.4. The shake and its sound come with
// the third, and only at difficulty 1; difficulty 0 gathers the same penalty without them.
TEST(HiddenObjectSearch, RepeatedMissesShakeThePointerAboveEasy)
{
    for (int difficulty : {0, 1}) {
        SCOPED_TRACE(difficulty);
        Game game;
        game.player.Profile()->mDifficulty = difficulty;
        ScreenSelect& s = game.Screen();
        game.List({"CUP"});
        // No time passes between the three presses, so the penalty cannot wear off and the sums
        // stay exact.
        s.MouseDown(1000, 700, 1);
        s.MouseDown(1000, 700, 1);
        EXPECT_FLOAT_EQ(s.MissPenalty, 1.6f);
        EXPECT_EQ(s.QuakeTime, 0);
        s.MouseDown(1000, 700, 1);
        EXPECT_FLOAT_EQ(s.MissPenalty, 2.4f);
        EXPECT_EQ(game.host.Played("MISSED"), difficulty > 0 ? 1 : 0);
        EXPECT_EQ(s.QuakeTime, difficulty > 0 ? 2.0f : 0.0f);
        // The penalty wears off at one a second.
        s.QuakeTime = 0;
        // Update counts in hundredths of a second: 100 is one second, which takes 2.4 down to 1.4.
        s.Update(100);
        EXPECT_FLOAT_EQ(s.MissPenalty, 1.4f);
    }
}

// The fifth find is judged by the streak's clock. In the first game it comes after five seconds,
// earns the achievement and resets streak and clock; in the second the clock is already past ten,
// so nothing is earned and the streak runs on.
TEST(HiddenObjectSearch, FiveQuickFindsEndTheStreakWhileSlowOnesKeepCounting)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.List({"CUP", "BELL", "COIN", "FAN", "GLOVE", "HAT"});
    for (const char* name : {"CUP", "BELL", "COIN", "FAN"})
        game.Click(name);
    EXPECT_EQ(s.FindStreak, 4);
    // Five seconds pass with four finds made. Time alone must not earn the achievement, which is
    // checked before the fifth click.
    s.Update(500);
    EXPECT_FALSE(game.player.Profile()->mAchievements[2]);
    game.Click("GLOVE");
    EXPECT_EQ(s.FindStreak, 0);
    EXPECT_EQ(s.FindStreakClock, 0);
    EXPECT_TRUE(game.player.Profile()->mAchievements[2]);
    EXPECT_EQ(game.host.Played("ACH"), 1);

    Game slow;
    ScreenSelect& t = slow.Screen();
    slow.List({"CUP", "BELL", "COIN", "FAN", "GLOVE", "HAT"});
    slow.Click("CUP");
    t.Update(1100); // eleven seconds
    for (const char* name : {"BELL", "COIN", "FAN", "GLOVE", "HAT"})
        slow.Click(name);
    // One find before the wait and five after it make 6. The streak passed five without being
    // reset, unlike in the first game.
    EXPECT_EQ(t.FindStreak, 6);
    EXPECT_GT(t.FindStreakClock, 10);
    EXPECT_FALSE(slow.player.Profile()->mAchievements[2]);
}

// Starts the flight directly, without a click, so start, bend, end and speed can be checked before
// any frame moves the object.
TEST(HiddenObjectSearch, FoundObjectFliesHomeAlongACurve)
{
    Game game;
    game.List({"CUP"});
    Orvo::SceneObject* cup = game.Object("CUP");
    cup->x = 250;
    cup->y = 300;
    // Gives the cup a track, so the null check after the call proves that starting the flight
    // drops it.
    cup->ReadTrack(nullptr);
    game.Screen().StartFoundFlight(game.Index("CUP"));
    ASSERT_NE(cup->flightPath, nullptr);
    EXPECT_EQ(cup->track, nullptr);
    // Three points of x and y: start, bend and end.
    const float(*p)[2] = cup->flightPath->points;
    EXPECT_EQ(p[0][0], 250);
    EXPECT_EQ(p[0][1], 300);
    // Home is (50, 100): the middle point lies half the distance (141 px) beside the midpoint.
    EXPECT_TRUE(p[1][0] == 150 - 141 || p[1][0] == 150 + 141) << p[1][0];
    // From (250, 300) to (50, 100) is 282.8 px, half of that cut to 141, and the midpoint is (150,
    // 200). The bend moves only x, to 9 or 291, and either side is accepted.
    EXPECT_EQ(p[1][1], 200);
    EXPECT_EQ(p[2][0], 50);
    EXPECT_EQ(p[2][1], 100);
    // Each leg is cut to a whole number before adding. With the bend at 291 the legs are 108 and
    // 260, with 9 they are 260 and 108, so both sides give 368 and a target speed of about 2.17.
    const int legs = int(std::hypot(p[1][0] - 250, p[1][1] - 300)) + int(std::hypot(50 - p[1][0], 100 - p[1][1]));
    EXPECT_FLOAT_EQ(cup->flightTargetSpeed, 800.0f / float(legs));
    EXPECT_EQ(cup->flightT, 0);

    // An object at home already arrives at once instead of flying at an endless speed.
    Orvo::SceneObject* bell = game.Object("BELL");
    game.Screen().StartFoundFlight(game.Index("BELL"));
    EXPECT_TRUE(std::isfinite(bell->flightSpeed));
    // Indices outside the object list have to be ignored. There is nothing to compare, the calls
    // only have to return.
    game.Screen().StartFoundFlight(-1);
    game.Screen().StartFoundFlight(9999);
}

// Covers the longer way of applying a part: the click on the target starts the animation objects,
// and the assembled item replaces the target only when they have run out.
TEST(HiddenObjectSearch, PartAppliedToItsTargetPlaysTheAssemblyAnimation)
{
    Game game;
    ScreenSelect& s = game.Screen();
    Orvo::SceneObject* part = game.Object("PART_WHEEL");
    Orvo::SceneObject* target = game.Object("target_WHEEL");
    Orvo::SceneObject* wheel = game.Object("WHEEL");
    Orvo::SceneObject* anim1 = game.Object("anim_PART_WHEEL_1");
    Orvo::SceneObject* anim2 = game.Object("anim_PART_WHEEL_2");
    ASSERT_TRUE(wheel->hidden);
    ASSERT_TRUE(anim1->hidden && anim2->hidden);

    // A penalty and a hint mark are set first, so that the checks below can see the pick-up clear
    // both.
    s.MissPenalty = 1.6f;
    part->hintMark = true;
    game.Click(part);
    EXPECT_EQ(s.HeldPart, part);
    EXPECT_TRUE(part->hidden);
    EXPECT_FALSE(part->hintMark);
    EXPECT_EQ(s.MissPenalty, 0);

    game.Click(target);
    EXPECT_EQ(s.HeldPart, nullptr);
    EXPECT_EQ(game.host.Logged("APPLY_PART"), 1);
    EXPECT_EQ(game.host.Played("apply/WHEEL"), 1);
    EXPECT_EQ(game.host.Played("put/default"), 0);
    for (Orvo::SceneObject* anim : {anim1, anim2}) {
        EXPECT_FALSE(anim->hidden);
        EXPECT_TRUE(anim->track->playing);
        // No application to play the apply sound: the animation ends with the put sound.
        EXPECT_TRUE(anim->track->putSound);
    }
    // While the animation plays the assembled item must stay hidden, or both would be seen at
    // once.
    EXPECT_TRUE(wheel->hidden);
    game.Settle(100);
    EXPECT_FALSE(wheel->hidden);
    EXPECT_TRUE(target->hidden);
}

// The gear has no animation objects, so the put sound, the swap of target and assembled item and
// the release of the part all happen within the second click. No frame is run before the checks.
TEST(HiddenObjectSearch, PartWithoutAnimationIsAssembledAtOnce)
{
    Game game;
    game.Click("PART_GEAR");
    game.Click("target_GEAR");
    EXPECT_EQ(game.host.Played("apply/GEAR"), 1);
    EXPECT_EQ(game.host.Played("put/default"), 1);
    EXPECT_FALSE(game.Object("GEAR")->hidden);
    EXPECT_EQ(game.Object("GEAR")->alpha, 255);
    EXPECT_TRUE(game.Object("target_GEAR")->hidden);
    EXPECT_EQ(game.Screen().HeldPart, nullptr);
}

TEST(HiddenObjectSearch, AHeldPartGoesBackOnAMissUnlessTheSceneIsLocked)
{
    struct Case {
        const char* what;
        bool locked;
        const char* clicked; // null: empty ground
        // Also the expected value of the part's hidden flag: a held part is hidden in the scene,
        // and one put back shows again.
        bool stillHeld;
        float penalty;
    };
    const Case cases[] = {
        {"empty ground", false, nullptr, false, 0.8f},
        {"empty ground, locked", true, nullptr, true, 0},
        {"another composite's target", false, "target_GEAR", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        ScreenSelect& s = game.Screen();
        game.List({"CUP"});
        Orvo::SceneObject* part = game.Object("PART_WHEEL");
        game.Click(part);
        ASSERT_EQ(s.HeldPart, part);
        // Locked only after the pick-up, so the lock bears on the second click alone.
        game.Scene()->locked = c.locked;
        if (c.clicked)
            game.Click(c.clicked);
        else
            s.MouseDown(1000, 700, 1);
        EXPECT_EQ(s.HeldPart != nullptr, c.stillHeld);
        EXPECT_EQ(part->hidden, c.stillHeld);
        EXPECT_FLOAT_EQ(s.MissPenalty, c.penalty);
        EXPECT_EQ(game.host.Logged("APPLY_PART"), 0);
    }
}

TEST(HiddenObjectSearch, CompositeStaysOpenUntilItsTargetIsGone)
{
    Game game;
    game.List({"WHEEL"});
    game.Settle(5);
    // The assembled wheel is hidden from the start, but its target still waits for the part.
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 0);
    // Hidden directly, without applying the part, to show that completion depends on the target
    // being gone and not on how it went.
    game.Object("target_WHEEL")->Hide(false);
    game.Settle(1);
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 1);
}

TEST(HiddenObjectSearch, ATargetClickedWithoutItsPartIsNoFind)
{
    // The list holds the composite's part, its target and the assembled item, as the search
    // lists them; a target taken as found before its part came would leave the part nowhere to
    // go and the search without an end.
    Game game;
    game.List({"PART_GEAR", "target_GEAR", "GEAR"});
    game.Click("target_GEAR");
    game.Settle(5);
    EXPECT_FALSE(game.Object("target_GEAR")->hidden);
    EXPECT_EQ(game.host.Played("FOUND"), 0);

    game.Click("PART_GEAR");
    game.Click("target_GEAR");
    game.Settle(5);
    // Part and target are used up, but the assembled gear now lies in the scene as a listed entry
    // and must itself be clicked.
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 0);
    game.Click("GEAR");
    game.Settle(100);
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 1);
}

TEST(HiddenObjectSearch, CompletionWaitsForTheJigsawFrameToFadeOut)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.List({"CUP"});
    game.Click("CUP");
    s.JigsawMode = true;
    // Long enough for the frame to fade in fully. The cup was clicked before the jigsaw opened, so
    // the frame is what holds completion back.
    game.Settle(100);
    EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 255);
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 0);
    s.JigsawMode = false;
    // The frame loses 4 a step: 63 steps take 255 down to 3, and completion waits for the one step
    // more that brings it to 0.
    game.Settle(63);
    EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 3);
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 0);
    game.Settle(1);
    EXPECT_EQ(game.host.Logged("ALLFOUND"), 1);
}

TEST(HiddenObjectSearch, PointerOverPartsAndTargets)
{
    struct Case {
        const char* object;
        bool chosen; // the hand pointer was set
        bool gear;
    };
    const Case cases[] = {
        {"PART_WHEEL", true, false},
        {"target_WHEEL", false, true},
        {"CUP", false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object ? c.object : "nothing");
        Game game;
        ScreenSelect& s = game.Screen();
        // Cleared first, so a visible gear can only come from the hover call.
        s.GearVisible = false;
        // The result reports only the hand pointer for a part; a target shows the gear and still
        // returns false. An index of -1 means nothing lies under the pointer.
        EXPECT_EQ(s.UpdateHiddenObjectHover(c.object ? game.Index(c.object) : -1), c.chosen);
        EXPECT_EQ(s.GearVisible, c.gear);
    }

    // Outside a search parts are plain objects.
    Game game;
    game.Vault().HOScene = false;
    EXPECT_FALSE(game.Screen().UpdateHiddenObjectHover(game.Index("PART_WHEEL")));
    EXPECT_FALSE(game.Screen().UpdateHiddenObjectHover(game.Index("target_WHEEL")));
    EXPECT_FALSE(game.Screen().GearVisible);
}

TEST(HiddenObjectSearch, MorphingObjectIsCaughtOutsideASearch)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.Vault().HOScene = false;
    game.player.Profile()->mMOTotal = 2;
    Orvo::SceneObject* fox = game.Object("EFFECT_MORPH_FOX");
    ASSERT_EQ(fox->effectType, Orvo::Morph);
    // Caught partway through its morph; the catch must bring it to full alpha before it fades out.
    fox->alpha = 120;
    game.Click(fox);
    EXPECT_EQ(game.host.Played("FOUND"), 1);
    EXPECT_TRUE(FadingOut(fox));
    EXPECT_EQ(fox->alpha, 255);
    ASSERT_NE(fox->flightPath, nullptr);
    // A caught morph flies to the view's top left corner, bending at half the view's width, and
    // not home like a listed object.
    EXPECT_EQ(fox->flightPath->points[1][0], s.ViewWidth() / 2);
    EXPECT_EQ(fox->flightPath->points[2][0], 0);
    EXPECT_EQ(fox->flightPath->points[2][1], 0);
    EXPECT_EQ(game.player.Profile()->mMO, 1);
    // One of two caught: the achievement shows its progress but is not earned yet.
    EXPECT_FALSE(game.player.Profile()->mAchievements[4]);
    // Makes the same object catchable again, since one that is fading out ignores clicks. The path
    // is deleted before its pointer is cleared, or it would be lost.
    fox->flags &= ~uint32_t(Orvo::kFlagFadingOut);
    delete fox->flightPath;
    fox->flightPath = nullptr;
    game.Click(fox);
    EXPECT_EQ(game.player.Profile()->mMO, 2);
    EXPECT_TRUE(game.player.Profile()->mAchievements[4]);

    // Other objects are no catch.
    game.Click("CUP");
    // Still the two sounds of the fox: with the search off, a click on the cup is no find either.
    EXPECT_EQ(game.host.Played("FOUND"), 2);
    EXPECT_EQ(game.player.Profile()->mMO, 2);
}

// Plays the shipped sample data from loading to reward, so a change to the data or to the search
// rules that makes this shelf unsolvable fails here.
TEST(HiddenObjectSearch, SampleShelfIsSearchedForTheCompass)
{
    namespace fs = std::filesystem;
    // Declared before backHome and so destroyed after it: the working directory has moved home by
    // the time the copy goes out of scope.
    OrvoTest::TempDir copy;
    fs::copy(OrvoTest::SourcePath("data"), copy.Path(), fs::copy_options::recursive);
    const fs::path old = fs::current_path();
    fs::current_path(copy.Path());
    // Restores the working directory in a destructor, because a failed ASSERT returns from the
    // test early.
    struct BackHome {
        fs::path dir;
        ~BackHome() { fs::current_path(dir); }
    } backHome{old};
    {
        // The inner block ends the player while the copy is still the working directory. The host
        // is declared first, so it outlives the player that was given its address.
        RecordingHost host;
        Player player(nullptr, nullptr, &host);
        host.SetPlayer(&player);
        player.LoadAll();
        ScreenSelect& s = *player.mScreenSelect;
        const int shelf = s.FindScreenIndex("LIGHTHOUSE_SHELF");
        ASSERT_GE(shelf, 0);
        ScreenRecord& record = s.Screens[size_t(shelf)];
        EXPECT_EQ(record.ParentName, "LIGHTHOUSE");
        EXPECT_TRUE(record.HOScene);
        EXPECT_EQ(record.HOItem, "COMPASS");
        // Eight things and the lantern with its base and its glass.
        ASSERT_EQ(record.HOSceneItems.size(), 11u);
        ASSERT_NE(record.JigsawScene, nullptr);
        EXPECT_EQ(record.JigsawScene->ObjectCount(), 49);
        ASSERT_NE(player.FindItem("COMPASS", nullptr), nullptr);

        s.SetActiveScreen(unsigned(shelf));
        ASSERT_EQ(s.ActiveScreenID, shelf);
        Orvo::QelFile* scene = record.Scene;
        scene->rectangleHitTest = true;

        // A look at the jigsaw and back before the search.
        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        s.JigsawMode = true;
        for (int i = 0; i < 70; ++i) {
            s.Update(1);
            s.DrawJigsaw(&g);
        }
        EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 255);
        s.JigsawMode = false;
        // At 4 a step the frame needs 64 steps from 255 to 0; 70 leave a small margin.
        for (int i = 0; i < 70; ++i) {
            s.Update(1);
            s.DrawJigsaw(&g);
        }
        EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 0);
        // Object positions are relative to the scene, so the scene's offset is added to get the
        // point on screen that MouseDown expects.
        auto click = [&](const Orvo::SceneObject* o) {
            s.MouseDown(int(o->x) + scene->offsetX, int(o->y) + scene->offsetY, 1);
        };
        // The lantern's glass onto its base, then everything listed that is no part of it.
        click(scene->FindObject("PART_LANTERN"));
        click(scene->FindObject("target_LANTERN"));
        EXPECT_FALSE(scene->FindObject("LANTERN")->hidden);
        // Loops over a copy of the list, so the loop stays valid even if a click changes the
        // record's own.
        for (int index : std::vector<int>(record.HOSceneItems)) {
            const Orvo::SceneObject* o = scene->objects.at(size_t(index));
            if (!o->isPartObject)
                click(o);
        }
        // Eight things and the assembled lantern make nine. Applying the glass to the base counts
        // as no find.
        EXPECT_EQ(host.Played("FOUND"), 9);
        // Stops after 200 steps at the latest, so a search that cannot complete fails the check
        // below instead of hanging.
        for (int i = 0; i < 200 && !record.AllFound; ++i)
            s.Update(1);
        EXPECT_TRUE(record.AllFound);
        EXPECT_EQ(player.mSpawnLater, std::vector<std::string>{"COMPASS"});
        int loose = 0;
        for (const Orvo::SceneObject* o : record.JigsawScene->objects)
            loose += o->piece;
        // Each of the nine finds settles four of the 48 pieces, which leaves 48 - 36 = 12 loose.
        EXPECT_EQ(loose, 48 - 9 * 4);
    }
}

}  // namespace ScreenSelectHiddenTest
