// The vertical scroll: the start shifted up by 800, the eased run to 0 and back, the direction
// chosen by the first character only, and offsets that stay in 0..800 on long frames.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CVScroll.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CVScrollTest {

using namespace PuzzleTest;

namespace {

// The rock lies at y = 900, below the window's start. Shifted up by 800 it is hit at y = 100.
SceneTest::SceneSpec Wall()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("ROCK", {{0, 0, 20, 20}}), 100, 900);
    return s;
}

} // namespace

TEST(CVScroll, ScrollsDownToZeroAndBackWithAnEasedSpeed)
{
    PuzzleScene ps(Wall());
    auto p = ps.Make<CVScroll>("vscroll");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1001);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_FALSE(p->Skip());
    EXPECT_EQ(p->GetInstructions(), "");

    p->Update(1);
    EXPECT_EQ(p->GetOffset(), 800) << "pushes against the upper end";
    p->Draw(nullptr);
    EXPECT_EQ(ps.scene->offsetY, -800);
    // The offset moves the scene's hit tests with it.
    EXPECT_EQ(ps.scene->HitTest(100, 100, 0, 32), 0);

    p->Notify("1");
    p->Update(0.5f);
    // The speed closes the gap to its target by the fraction dt: 10 + (-20) * 0.5 = 0, then 0 +
    // (-10) * 0.5 = -5. The offset moves by the new speed, so it stays at 800 first and then falls
    // by 5 * 0.5 = 2.5.
    EXPECT_FLOAT_EQ(p->GetSpeed(), 10 + (-10 - 10) * 0.5f);
    EXPECT_FLOAT_EQ(p->GetOffset(), 800);
    p->Update(0.5f);
    EXPECT_FLOAT_EQ(p->GetSpeed(), -5);
    EXPECT_FLOAT_EQ(p->GetOffset(), 797.5f);
    int frames = 0;
    while (p->GetOffset() > 0 && frames < 1000) {
        p->Update(1);
        ++frames;
    }
    // A full update brings the speed to -10 at once, and 797.5 / 10 needs 80 updates, the last one
    // cut off at 0.
    EXPECT_EQ(frames, 80) << "about 0.8 second from near rest";
    p->Draw(nullptr);
    EXPECT_EQ(ps.scene->offsetY, 0);

    p->Notify("0 again");
    for (int i = 0; i < 100; ++i)
        p->Update(1);
    EXPECT_EQ(p->GetOffset(), 800);
}

TEST(CVScroll, OnlyALeadingZeroOrOneChangesTheDirection)
{
    struct Case {
        const char* text;
        // The cases share one scroll and build on each other: "2" keeps the direction set by "1",
        // and "x1" the one set by "0".
        bool towardZero;
    } cases[] = {{"1", true}, {"2", true}, {"", true}, {"up", true}, {" 0", true}, {"0", false}, {"x1", false}};
    PuzzleScene ps(Wall());
    auto p = ps.Make<CVScroll>("VScroll");
    ASSERT_TRUE(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        p->Notify(c.text);
        EXPECT_EQ(p->IsTowardZero(), c.towardZero);
    }
    p->Notify(nullptr);
    EXPECT_FALSE(p->IsTowardZero());
}

TEST(CVScroll, LongFramesStaySteadyAndInRange)
{
    PuzzleScene ps(Wall());
    auto p = ps.Make<CVScroll>("VScroll");
    ASSERT_TRUE(p);
    p->Notify("1");
    // The scroll is not reset between lengths. The first one makes the run from 800, 20 per
    // update; the later ones push against 0. A speed step of more than the whole gap would
    // overshoot: 10 - 20 * 2 = -30.
    for (float dt : {2.0f, 3.0f, 5.0f, 17.0f}) {
        SCOPED_TRACE(dt);
        for (int i = 0; i < 60; ++i) {
            p->Update(dt);
            ASSERT_GE(p->GetOffset(), 0);
            ASSERT_LE(p->GetOffset(), 800);
            ASSERT_LE(std::abs(p->GetSpeed()), 10.0f) << "no swing past the target speed";
        }
        EXPECT_EQ(p->GetOffset(), 0);
        EXPECT_FLOAT_EQ(p->GetSpeed(), -10);
    }

    // Without a scene nothing is touched.
    CVScroll bare(nullptr);
    bare.Update(1);
    bare.Draw(nullptr);
}

}  // namespace CVScrollTest
