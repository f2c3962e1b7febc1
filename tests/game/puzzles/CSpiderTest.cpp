// The spider's legs: the ordering the bounds keep, rebounds at a bound, the pinned leg, solving
// through clicks and the double report when a rebound completes the pose.
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CSpider.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

namespace CSpiderTest {

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec Legs()
{
    SceneTest::SceneSpec s;
    for (int k = 0; k < 8; ++k)
        s.Add(s.AddName("LEG_" + std::to_string(k + 1), {{0, 0, 20, 20}}), int16_t(50 + 50 * k), 100);
    return s;
}

void Click(CSpider& p, int k) { p.MouseDown(50 + 50 * k, 100, 1); }

void ExpectOrdered(const CSpider& p)
{
    EXPECT_LE(-60, p.LegAngle(0));
    for (int k = 0; k < 3; ++k)
        EXPECT_LE(p.LegAngle(k), p.LegAngle(k + 1));
    EXPECT_LE(p.LegAngle(3), 30);
    EXPECT_GE(60, p.LegAngle(4));
    for (int k = 4; k < 7; ++k)
        EXPECT_GE(p.LegAngle(k), p.LegAngle(k + 1));
    EXPECT_GE(p.LegAngle(7), -30);
}

bool AtPose(const CSpider& p)
{
    for (int k = 0; k < 8; ++k)
        if (p.LegAngle(k) != CSpider::kTargetPose[k])
            return false;
    return true;
}

} // namespace

TEST(CSpider, ShuffledStartKeepsTheOrderAndIsTheSameEachTime)
{
    PuzzleScene ps(Legs());
    auto p = ps.Make<CSpider>("Spider");
    ASSERT_TRUE(p);
    ExpectOrdered(*p);
    float first[8];
    for (int k = 0; k < 8; ++k)
        first[k] = p->LegAngle(k);
    EXPECT_FALSE(p->IsInPlay());

    ps.scene = ps.Reload();
    Orvo::CrtSRand(999);
    auto q = ps.Make<CSpider>("spider");
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(q->LegAngle(k), first[k]);
}

TEST(CSpider, BoundsReboundsAndPinnedLegs)
{
    PuzzleScene ps(Legs());
    auto p = ps.Make<CSpider>("spider");
    ASSERT_TRUE(p);
    auto set = [&](std::initializer_list<int> a) {
        int k = 0;
        for (int v : a)
            ps.scene->FindObject(("LEG_" + std::to_string(++k)).c_str())->angle = float(v);
    };
    // Leg 1 between legs 0 and 2 at the same angle: pinned; no move, no sound.
    set({0, 0, 0, 30, 60, 30, 0, -30});
    bool wasUp = p->DirectionUp(1);
    Click(*p, 1);
    EXPECT_EQ(p->LegAngle(1), 0);
    EXPECT_EQ(ps.host.Count("sound metal_click"), 0);
    EXPECT_EQ(p->DirectionUp(1), wasUp) << "two reversals";

    // Leg 0 resting on its lower bound while going down: one step away from it, with the sound.
    set({-60, 0, 0, 30, 60, 30, 0, -30});
    while (p->DirectionUp(0))
        Click(*p, 0), set({-60, 0, 0, 30, 60, 30, 0, -30});
    ps.host.log.clear();
    Click(*p, 0);
    EXPECT_EQ(p->LegAngle(0), -30);
    EXPECT_TRUE(p->DirectionUp(0));
    EXPECT_EQ(ps.host.Count("sound metal_click"), 1);
    ExpectOrdered(*p);
}

TEST(CSpider, ReboundCompletingThePoseReportsTwiceAndThenStops)
{
    PuzzleScene ps(Legs());
    auto p = ps.Make<CSpider>("spider");
    ASSERT_TRUE(p);
    for (int k = 0; k < 8; ++k)
        ps.scene->FindObject(("LEG_" + std::to_string(k + 1)).c_str())->angle = float(CSpider::kTargetPose[k]);
    // Leg 2 (pose 0) sits on the bound its direction points at: its neighbour at -30 or 30.
    ps.scene->FindObject("LEG_3")->angle = p->DirectionUp(2) ? 30.0f : -30.0f;
    EXPECT_FALSE(AtPose(*p));
    Click(*p, 2);
    EXPECT_TRUE(AtPose(*p));
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 2);
    EXPECT_EQ(ps.host.Count("sound metal_click"), 1);
    size_t logged = ps.host.log.size();
    Click(*p, 0);
    EXPECT_EQ(ps.host.log.size(), logged) << "no presses once solved";
}

TEST(CSpider, ClicksReachThePoseFromTheStart)
{
    PuzzleScene ps(Legs());
    auto p = ps.Make<CSpider>("spider");
    ASSERT_TRUE(p);
    for (int round = 0; round < 500 && !p->IsSolved(); ++round) {
        // Legs on the outside move first so that inner ones have room.
        for (int k : {0, 7, 1, 6, 2, 5, 3, 4})
            if (!p->IsSolved() && p->LegAngle(k) != CSpider::kTargetPose[k]) {
                Click(*p, k);
                break;
            }
        ExpectOrdered(*p);
    }
    ASSERT_TRUE(p->IsSolved());
    EXPECT_TRUE(AtPose(*p));
    EXPECT_GE(ps.host.Count("action SOLVED"), 1);
    KeyValueStore store;
    EXPECT_TRUE(p->SaveState(&store));
    EXPECT_TRUE(p->LoadState(&store));
}

}  // namespace CSpiderTest
