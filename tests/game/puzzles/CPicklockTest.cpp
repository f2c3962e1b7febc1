// The picklock: only the current bar can be taken, the level a drag gives, the slide sound at
// most once a second, bars set in turn or all dropped on a wrong height, falling and easing bars,
// the pick following the held bar, the tints, skip and bad scenes.
#include "FlagHost.h"

#include "game/puzzles/CPicklock.h"
#include "game/puzzles/PuzzleFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CPicklockTest {

using namespace PieceTest;

namespace {

// Builds the lock as a scene with the pick at (20, 20) and BAR1 to BAR5 at height 200, 60 pixels
// apart: BAR1 at x 160, BAR5 at x 400.
std::vector<Piece> Lock()
{
    std::vector<Piece> v{{"picklock", 20, 20}};
    for (int i = 1; i <= 5; ++i)
        v.push_back({"BAR" + std::to_string(i), 100 + 60 * i, 200});
    return v;
}

// The puzzle pointer is declared last, so it is destroyed first, while the scene and the host it
// works with still exist.
class PicklockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEventListener* made = MakePuzzle("PICKLOCK", ps.get());
        // The fixture takes ownership here. A puzzle of another type makes the cast null, and the
        // assertion below stops the test before it uses the pointer.
        p.reset(dynamic_cast<CPicklock*>(made));
        ASSERT_TRUE(p);
    }
    // Tests count bars from 0 as Level and CurrentBar do, while the scene names start at 1: Bar(0)
    // is BAR1.
    Orvo::SceneObject* Bar(int i) { return ps.Obj("BAR" + std::to_string(i + 1)); }
    // Does not check that the bar was taken, so tests also use it for presses that must be
    // refused.
    void Take(int i) { p->MouseDown(int(Bar(i)->x), int(Bar(i)->y), 1); }
    // Takes the current bar, drags it dy pixels and lets go.
    void Set(int dy)
    {
        // Bar and press point are read once, before the press, because letting go can change the
        // current bar and the drag distance counts from where the press was made.
        const int i = p->CurrentBar();
        const int x = int(Bar(i)->x), y = int(Bar(i)->y);
        p->MouseDown(x, y, 1);
        ASSERT_EQ(p->Held(), Bar(i));
        p->MouseMove(x, y + dy);
        p->MouseUp(x, y + dy, 1);
    }
    // Inverse of the drag rule: levels lie 30 pixels apart and level 4 is the bottom. Level 3
    // needs -30 and level 0 needs -120.
    static int DragFor(int level) { return 30 * (level - 4); }

    PieceScene ps{Lock()};
    RecordingHost host;
    HostGuard guard{&host};
    std::unique_ptr<CPicklock> p;
};

TEST_F(PicklockTest, OnlyTheCurrentBarIsTaken)
{
    EXPECT_EQ(p->mTypeID, 1001);
    EXPECT_EQ(ps.Obj("picklock")->x, -43);
    EXPECT_EQ(ps.Obj("picklock")->y, 305);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p->Level(i), -1);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<PICKLOCK_INSTRUCTIONS>");
    // The third bar is not current and (5, 5) is an empty spot, so neither press may hold a bar or
    // click.
    Take(2);
    p->MouseDown(5, 5, 1);
    EXPECT_EQ(p->Held(), nullptr);
    EXPECT_EQ(host.Count("sound metalbar_click"), 0);
    Take(0);
    EXPECT_EQ(p->Held(), Bar(0));
    // For a bar, homeY holds a level, not pixels. 4.5 is the bottom, which the easing formula
    // further down turns into 225 + 30 * 4.5 - 5 = 355, the floor.
    EXPECT_EQ(Bar(0)->homeY, 4.5f);
    EXPECT_EQ(host.Count("sound metalbar_click"), 1);
    // The tints are set while drawing, even without a graphics object: full for the current bar,
    // half for the others.
    p->Draw(nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Bar(i)->tintG, i == 0 ? 255 : 128) << i;
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(PicklockTest, DragDistanceGivesTheLevel)
{
    const struct {
        int dy;
        float level;
    } cases[] = {{0, 4.5f}, {80, 4.5f}, {-29, 4.5f}, {-30, 3.5f}, {-59, 3.5f}, {-65, 2.5f},
                 {-90, 1.5f}, {-120, 0.5f}, {-400, 0.5f}, {-31, 3.5f}};
    Take(0);
    const int y0 = int(Bar(0)->y);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dy);
        p->MouseMove(0, y0 + c.dy);
        EXPECT_EQ(Bar(0)->homeY, c.level);
        EXPECT_EQ(p->FallSpeed(), 0);
    }
    // The cooldown started at 0, so no slide sound has played yet.
    EXPECT_EQ(host.Count("sound metalbar_slide"), 0);
    // One tick ends the initial cooldown. The move to -60 then plays the sound, and the two level
    // changes after it fall within the same second.
    p->Update(1);
    p->MouseMove(0, y0 - 60);
    p->MouseMove(0, y0 - 90);
    p->MouseMove(0, y0 - 30);
    EXPECT_EQ(host.Count("sound metalbar_slide"), 1);
    // After 99 ticks the sound is still blocked, though the level does change to 2.5. That is why
    // the first move after the next update finds it unchanged.
    p->Update(99);
    p->MouseMove(0, y0 - 60);
    EXPECT_EQ(host.Count("sound metalbar_slide"), 1);
    p->Update(2);
    p->MouseMove(0, y0 - 60); // unchanged level: silent
    p->MouseMove(0, y0 - 90);
    EXPECT_EQ(host.Count("sound metalbar_slide"), 2);
}

TEST_F(PicklockTest, BarsSetInTurnUntilTheLockOpens)
{
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.Count("action SOLVED"), 0);
        Set(DragFor(CPicklock::kCode[i]));
        EXPECT_EQ(p->Level(i), CPicklock::kCode[i]);
        EXPECT_EQ(p->CurrentBar(), i + 1);
        EXPECT_EQ(p->Held(), nullptr);
        // The updates give the puzzle time to report. The check at the top of each round shows
        // that no earlier bar brings SOLVED.
        for (int k = 0; k < 30; ++k)
            p->Update(1);
    }
    // Two clicks for each of the five bars, one when it is taken and one when it is set.
    EXPECT_EQ(host.Count("sound metalbar_click"), 10);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    p->MouseDown(int(Bar(4)->x), int(Bar(4)->y), 1);
    EXPECT_EQ(p->Held(), nullptr);
    p->Update(1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST_F(PicklockTest, AWrongHeightOrTheBottomDropsEveryBar)
{
    // Adding 1 modulo 4 gives a level that differs from the code but lies above the bottom: a code
    // of 3 becomes 0, a drag of -120. The second case, 0, lets go of the bar at the bottom.
    for (int wrongDrag : {DragFor((CPicklock::kCode[2] + 1) % 4), 0}) {
        SCOPED_TRACE(wrongDrag);
        Set(DragFor(CPicklock::kCode[0]));
        Set(DragFor(CPicklock::kCode[1]));
        ASSERT_EQ(p->CurrentBar(), 2);
        // The host keeps counting through both rounds, so the fall sound is compared with the
        // count just before the wrong drag.
        const int falls = host.Count("sound metalbar_fall");
        Set(wrongDrag);
        EXPECT_EQ(host.Count("sound metalbar_fall"), falls + 1);
        EXPECT_EQ(p->CurrentBar(), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(p->Level(i), -1);
    }
    // Every bar falls to the floor (the floor at 360 less half its frame), sharing one speed.
    p->Update(1);
    EXPECT_FLOAT_EQ(p->FallSpeed(), 0.5f);
    for (int k = 0; k < 100; ++k)
        p->Update(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Bar(i)->y, 355) << i;
}

TEST_F(PicklockTest, HeldBarEasesToItsLevelAndThePickFollows)
{
    // The long run lets the set bar come to rest and the others reach the floor, so the heights
    // read next are stable.
    Set(DragFor(CPicklock::kCode[0]));
    for (int k = 0; k < 200; ++k)
        p->Update(1);
    // Set bars stay; bars not yet set rest on the floor.
    const float setY = Bar(0)->y;
    EXPECT_EQ(Bar(1)->y, 355);
    Take(1);
    p->MouseMove(int(Bar(1)->x), int(Bar(1)->y) - 65); // level 2.5
    for (int k = 0; k < 300; ++k)
        p->Update(1);
    // Level 2.5 means 225 + 75 - 5 = 295. The bar eases toward this height, hence the tolerance.
    EXPECT_NEAR(Bar(1)->y, 225 + 30 * 2.5f - 5, 0.01);
    EXPECT_EQ(Bar(0)->y, setY);
    Orvo::SceneObject* pick = ps.Obj("picklock");
    EXPECT_NEAR(pick->x, Bar(1)->x - 5, 0.01);
    EXPECT_NEAR(pick->y, 5 + 5 + Bar(1)->y - 95, 0.01);
    // One step: a tenth of the way per tick.
    p->MouseUp(0, 0, 1);
    // Read after the release but before the update, so that one tick is measured. From about 205
    // the pick's y goes a tenth of the way to 305, to about 215.
    const float x0 = pick->x, y0 = pick->y;
    p->Update(1);
    EXPECT_NEAR(pick->x, x0 + (-43 - x0) * 0.1f, 0.01);
    EXPECT_NEAR(pick->y, y0 + (305 - y0) * 0.1f, 0.01);
}

TEST_F(PicklockTest, SkipKeepsTheBarsWhereTheyAre)
{
    Set(DragFor(CPicklock::kCode[0]));
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    // Read after the skip: the updates that follow must no longer move a bar, and the skip itself
    // must not report SOLVED.
    const float y1 = Bar(1)->y;
    p->Update(10);
    EXPECT_EQ(Bar(1)->y, y1);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    Take(1);
    EXPECT_EQ(p->Held(), nullptr);
}

TEST(PicklockScenes, MissingObjectsAndNoSceneDoNotCrash)
{
    RecordingHost host;
    HostGuard guard(&host);
    PieceScene ps({{"BAR2", 100, 100}});
    // Runs the same input with a scene that lacks the pick and the first bar, then with none. The
    // cast gives both list entries one type, which the loop needs to deduce the list.
    for (Orvo::QelFile* scene : {ps.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        CPicklock p(scene);
        p.MouseDown(100, 100, 1);
        p.MouseMove(100, 40);
        p.MouseUp(100, 40, 1);
        for (int k = 0; k < 50; ++k)
            p.Update(1);
        p.Draw(nullptr);
    }
}

} // namespace

}  // namespace CPicklockTest
