// The rings: the seeded start, dragging about the centre, snapping to 30-degree steps, the
// aligned rings turning home before SOLVED, the linked mode, the hidden second ring and restart.
#include "PuzzleSceneFixture.h"
#include "PointerPlay.h"

#include "game/puzzles/CRingPuzzle.h"
#include "game/shell/KeyValueStore.h"

#include <cmath>
#include <gtest/gtest.h>

namespace CRingPuzzleTest {

using namespace PuzzleTest;

namespace {

// Three concentric-looking rings placed apart so that each can be hit alone; "Ring_3" starts
// turned in the scene file.
SceneTest::SceneSpec Rings()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("BACK", {{0, 0, 4, 4}}), 700, 700);
    for (int i = 1; i <= 3; ++i) {
        auto& o = s.Add(s.AddName(i == 3 ? "Ring_3" : "RING_" + std::to_string(i), {{0, 0, 100, 100}}),
                        int16_t(100 + 200 * (i - 1)), 100);
        if (i == 3)
            o.angle = 60;
    }
    return s;
}

Orvo::SceneObject* Ring(PuzzleScene& ps, int i) { return ps.scene->objects[size_t(i)]; }

void SetAngles(PuzzleScene& ps, float a, float b, float c)
{
    Ring(ps, 1)->angle = a;
    Ring(ps, 2)->angle = b;
    Ring(ps, 3)->angle = c;
}

} // namespace

TEST(CRingPuzzle, SeededStartMarksRingsAndKeepsTurnedOnes)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CRingPuzzle>("RING");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->RingCount(), 3);
    EXPECT_EQ(p->mTypeID, 1011);
    EXPECT_FALSE(Ring(ps, 0)->piece);
    float start[3];
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Ring(ps, i)->piece);
        float a = Ring(ps, i)->angle;
        EXPECT_NE(a, 0);
        EXPECT_EQ(std::fmod(a, 30.0f), 0);
        start[i - 1] = a;
    }
    EXPECT_EQ(start[2], 60);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<RING_PUZZLE_INSTRUCTIONS>");

    ps.scene = ps.Reload();
    auto q = ps.Make<CRingPuzzle>("ring");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Ring(ps, i)->angle, start[i - 1]);
    KeyValueStore store;
    EXPECT_TRUE(q->SaveState(&store));
    EXPECT_TRUE(q->LoadState(&store));
}

TEST(CRingPuzzle, DragTurnsAboutTheCentreAndSnapsToSteps)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CRingPuzzle>("ring");
    ASSERT_TRUE(p);
    SetAngles(ps, 90, 120, 180);
    // Grab ring 1 to the right of its centre and carry the pointer a quarter round.
    p->MouseDown(140, 100, 1);
    ASSERT_EQ(p->Dragged(), Ring(ps, 1));
    p->MouseMove(100, 140);
    float turned = std::remainder(Ring(ps, 1)->angle - 90, 360.0f);
    EXPECT_NEAR(std::fabs(turned), 90, 1e-3);
    p->MouseMove(140, 100);
    EXPECT_NEAR(std::remainder(Ring(ps, 1)->angle - 90, 360.0f), 0, 1e-3);
    p->Update(5); // nothing snaps during a drag
    p->MouseUp(140, 100, 1);
    EXPECT_EQ(p->Dragged(), nullptr);
    EXPECT_GE(Ring(ps, 1)->angle, 0);
    EXPECT_LT(Ring(ps, 1)->angle, 360);

    struct Case {
        float released, rest;
    } cases[] = {{14, 0}, {16, 30}, {45, 30}, {46, 60}, {350, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        SetAngles(ps, 90, 120, c.released);
        ps.host.log.clear();
        for (int k = 0; k < 40; ++k)
            p->Update(1);
        EXPECT_EQ(Ring(ps, 3)->angle, c.rest);
        EXPECT_EQ(ps.host.Count("sound wood_slide"), 1) << "the timer keeps the sound to one a second";
        for (int k = 0; k < 120; ++k)
            p->Update(1);
    }
}

TEST(CRingPuzzle, SoundTimerRunsOnWhileARingIsHeld)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CRingPuzzle>("ring");
    ASSERT_TRUE(p);
    SetAngles(ps, 90, 120, 16);
    for (int k = 0; k < 20; ++k)
        p->Update(1);
    ASSERT_EQ(Ring(ps, 3)->angle, 30);
    ASSERT_EQ(ps.host.Count("sound wood_slide"), 1);

    // Straight after that arrival ring 1 is held for a second and a half, let go off its step.
    p->MouseDown(140, 100, 1);
    ASSERT_EQ(p->Dragged(), Ring(ps, 1));
    p->MouseMove(140, 110);
    for (int k = 0; k < 150; ++k)
        p->Update(1);
    p->MouseUp(140, 110, 1);
    ASSERT_NE(std::fmod(Ring(ps, 1)->angle, 30.0f), 0);
    for (int k = 0; k < 20; ++k)
        p->Update(1);
    EXPECT_EQ(Ring(ps, 1)->angle, 90);
    EXPECT_EQ(ps.host.Count("sound wood_slide"), 2) << "the second arrival comes more than a second after the first";
}

TEST(CRingPuzzle, AlignedRingsTurnHomeTogetherThenReportOnce)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CRingPuzzle>("ring");
    ASSERT_TRUE(p);
    SetAngles(ps, 90, 90, 90);
    p->Update(1);
    EXPECT_TRUE(p->IsFinishing());
    EXPECT_EQ(Ring(ps, 2)->angle, 89);
    p->MouseDown(340, 100, 1); // ignored while turning home
    EXPECT_EQ(p->Dragged(), nullptr);
    for (int k = 0; k < 89; ++k)
        p->Update(1);
    EXPECT_EQ(Ring(ps, 1)->angle, 0);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
    p->Update(1);
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    for (int k = 0; k < 10; ++k)
        p->Update(1);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    // Still in play until the script makes the second ring invisible.
    EXPECT_TRUE(p->IsInPlay());
    Ring(ps, 2)->invisible = true;
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    EXPECT_FALSE(p->Skip());
}

TEST(CRingPuzzle, LinkedModeTurnsThePartnerBackAndInvisibleRingStopsPlay)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CRingPuzzle>("ring");
    ASSERT_TRUE(p);
    SetAngles(ps, 90, 120, 180);
    p->Notify("anything");
    ASSERT_TRUE(p->IsLinked());
    // Ring 1 is object 1: its partner is "RING_" + (3 - 1) = RING_2.
    p->MouseDown(140, 100, 1);
    p->MouseMove(100, 140);
    float d = std::remainder(Ring(ps, 1)->angle - 90, 360.0f);
    EXPECT_NEAR(std::remainder(Ring(ps, 2)->angle - (120 - d), 360.0f), 0, 1e-3);
    EXPECT_GE(Ring(ps, 2)->angle, 0);
    EXPECT_LT(Ring(ps, 2)->angle, 360);
    p->MouseUp(100, 140, 1);

    Ring(ps, 2)->invisible = true;
    p->MouseDown(140, 100, 1);
    EXPECT_EQ(p->Dragged(), nullptr);
    EXPECT_FALSE(p->IsInPlay());
}

TEST(CRingPuzzle, LinkedPartnerFollowsThePlaceInTheListAfterAReorder)
{
    // With the backdrop brought to the front the rings stand at places 0, 1, 2 of the list while
    // keeping their load indices 1, 2, 3.
    struct Case {
        int dragged;       // ring number
        int partner;       // ring number that turns back, 0 for none
    } cases[] = {{1, 0}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        PuzzleScene ps(Rings());
        auto p = ps.Make<CRingPuzzle>("ring");
        ASSERT_TRUE(p);
        Orvo::SceneObject* rings[4] = {nullptr, Ring(ps, 1), Ring(ps, 2), Ring(ps, 3)};
        ps.scene->BringToFront(0);
        rings[1]->angle = 90;
        rings[2]->angle = 120;
        rings[3]->angle = 180;
        p->Notify("link");
        Orvo::SceneObject* held = rings[c.dragged];
        const float before = held->angle;
        p->MouseDown(int(held->x) + 40, int(held->y), 1);
        ASSERT_EQ(p->Dragged(), held);
        p->MouseMove(int(held->x), int(held->y) + 40);
        const float d = std::remainder(held->angle - before, 360.0f);
        ASSERT_NEAR(std::fabs(d), 90, 1e-3);
        const float start[4] = {0, 90, 120, 180};
        for (int n = 1; n <= 3; ++n) {
            if (n == c.dragged)
                continue;
            SCOPED_TRACE(n);
            const float expected = n == c.partner ? start[n] - d : start[n];
            EXPECT_NEAR(std::remainder(rings[n]->angle - expected, 360.0f), 0, 1e-3);
        }
    }
}

TEST(CRingPuzzle, DraggingTheRingsIntoLineSolvesThroughThePointer)
{
    PuzzleScene ps(Rings());
    ps.scene->offsetX = 15; // screen points are not scene points
    ps.scene->offsetY = 25;
    auto p = ps.Make<CRingPuzzle>("ring");
    ASSERT_TRUE(p);
    const float goal = Ring(ps, 1)->angle;
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        Orvo::SceneObject* r = Ring(ps, i);
        ASSERT_NE(r->angle, goal);
        ASSERT_TRUE(PointerPlay::TurnTo(*p, *ps.scene, *r, 15 + int(r->x) + 30, 25 + int(r->y), goal));
        if (i == 3)
            break; // all in line: they turn home from here
        for (int k = 0; k < 40; ++k)
            p->Update(1);
        EXPECT_EQ(r->angle, goal) << "let go near its step, it settles there";
    }
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
    for (int k = 0; k < 400 && !p->IsSolved(); ++k)
        p->Update(1);
    EXPECT_TRUE(p->IsFinishing());
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Ring(ps, i)->angle, 0) << i;
}

}  // namespace CRingPuzzleTest
