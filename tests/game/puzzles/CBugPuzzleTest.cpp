// The insect's legs: the seeded settings standing at once, the click cycle, legs carried by
// their parents, the solved test waiting for legs to arrive, the rise, skip and restart.
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CBugPuzzle.h"
#include "game/shell/KeyValueStore.h"

#include <cmath>
#include <gtest/gtest.h>

namespace CBugPuzzleTest {

using namespace PuzzleTest;

namespace {

// First-row legs at y 100, second-row legs at y 200, 200 px apart so that swung legs never overlap; the body and a leaf.
SceneTest::SceneSpec Insect()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("LEAF", {{0, 0, 4, 4}}), 600, 500);
    s.Add(s.AddName("BUG", {{0, 0, 4, 4}}), 600, 400);
    for (int row = 2; row >= 1; --row)
        for (int i = 0; i < 6; ++i)
            s.Add(s.AddName("Leg_" + std::to_string(row) + "_" + std::to_string(i + 1), {{0, 0, 20, 20}}),
                  int16_t(50 + 200 * i), int16_t(row == 1 ? 100 : 200));
    return s;
}

int LegIndex(int row, int i) { return (row - 1) * 6 + i; }
// Clicks the leg where it stands now (first-row legs swing with their parents).
void ClickLeg(CBugPuzzle& p, int leg)
{
    const Orvo::SceneObject* o = p.mScene->FindObject(p.LegAt(leg).name.c_str());
    p.MouseDown(int(std::lround(o->x)), int(std::lround(o->y)), 1);
}
void Settle(CBugPuzzle& p)
{
    for (int k = 0; k < 200; ++k)
        p.Update(1);
}
void SetTo(CBugPuzzle& p, int leg, int setting)
{
    for (int k = 0; k < 4 && p.LegAt(leg).setting != setting; ++k)
        ClickLeg(p, leg);
    ASSERT_EQ(p.LegAt(leg).setting, setting) << "leg " << leg;
}

} // namespace

TEST(CBugPuzzle, SeededSettingsStandAtOnceWithParentsCarryingChildren)
{
    Orvo::CrtSRand(101);
    int expected[12];
    for (int& e : expected)
        e = (Orvo::CrtRand() % 3) * 30 - 30;
    PuzzleScene ps(Insect());
    auto p = ps.Make<CBugPuzzle>("BUG");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1000);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->LegAt(i).setting, expected[i]);
        EXPECT_EQ(p->LegAt(i).parent, i < 6 ? i + 6 : -1);
        const Orvo::SceneObject* o = ps.scene->FindObject(p->LegAt(i).name.c_str());
        float goal = float(expected[i]) + (i < 6 ? float(expected[i + 6]) : 0.0f);
        EXPECT_EQ(o->angle, goal);
    }
    EXPECT_EQ(p->GetInstructions(), "<BUG_PUZZLE_INSTRUCTIONS>");
    EXPECT_TRUE(p->IsInPlay());
}

TEST(CBugPuzzle, ClickCycleAndCarriedPosition)
{
    PuzzleScene ps(Insect());
    auto p = ps.Make<CBugPuzzle>("bug");
    ASSERT_TRUE(p);
    const int leg = LegIndex(2, 2);
    SetTo(*p, leg, 0);
    // From 0 with direction down (fresh legs are down until they turn at -30).
    std::vector<int> seen;
    for (int k = 0; k < 6; ++k) {
        ClickLeg(*p, leg);
        seen.push_back(p->LegAt(leg).setting);
    }
    // The cycle runs 0, -30, 0, 30, 0, -30 ...: each value is followed by its successor.
    for (size_t k = 1; k < seen.size(); ++k) {
        int a = seen[k - 1], b = seen[k];
        EXPECT_TRUE((a == -30 && b == 0) || (a == 30 && b == 0) || (a == 0 && (b == 30 || b == -30)))
            << a << " -> " << b;
    }
    EXPECT_GE(ps.host.Count("sound BTN"), 6);

    // A child stands at its home turned about its parent's home by the parent's angle.
    Orvo::SceneObject* parent = ps.scene->FindObject("Leg_2_3");
    Orvo::SceneObject* child = ps.scene->FindObject("Leg_1_3");
    SetTo(*p, leg, 30);
    Settle(*p);
    ASSERT_EQ(parent->angle, 30);
    float t = (-30.0f - 90) * 3.14159265f / 180;
    float u = parent->homeY - child->homeY, v = child->homeX - parent->homeX;
    EXPECT_NEAR(child->x, std::cos(t) * u - std::sin(t) * v + parent->homeX, 1e-3);
    EXPECT_NEAR(child->y, std::sin(t) * u + std::cos(t) * v + parent->homeY, 1e-3);
    EXPECT_EQ(child->angle, 30 + p->LegAt(LegIndex(1, 2)).setting);
}

TEST(CBugPuzzle, SolvedOnlyOnceEveryLegHasArrivedThenRises)
{
    PuzzleScene ps(Insect());
    auto p = ps.Make<CBugPuzzle>("bug");
    ASSERT_TRUE(p);
    int last = -1;
    for (int i = 0; i < 12; ++i)
        if (p->LegAt(i).setting != CBugPuzzle::kTargets[i])
            last = i;
    ASSERT_GE(last, 0) << "the seeded start is not already solved";
    for (int i = 0; i < 12; ++i)
        if (i != last)
            SetTo(*p, i, CBugPuzzle::kTargets[i]);
    Settle(*p);
    SetTo(*p, last, CBugPuzzle::kTargets[last]);
    p->Update(1); // the leg is still turning
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
    EXPECT_TRUE(p->IsInPlay());
    float bugY = ps.scene->FindObject("BUG")->y;
    Settle(*p);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");

    for (int k = 0; k < 400; ++k)
        p->Update(1);
    EXPECT_EQ(p->Rise(), 265);
    EXPECT_EQ(ps.scene->FindObject("BUG")->y, bugY - 265);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    size_t logged = ps.host.log.size();
    ClickLeg(*p, 0);
    EXPECT_EQ(ps.host.log.size(), logged);
}

TEST(CBugPuzzle, SkipRisesWithoutSettingLegsAndRestartStartsTheSame)
{
    PuzzleScene ps(Insect());
    auto p = ps.Make<CBugPuzzle>("bug");
    ASSERT_TRUE(p);
    int start[12];
    for (int i = 0; i < 12; ++i)
        start[i] = p->LegAt(i).setting;
    ClickLeg(*p, 3);
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    p->Update(10);
    EXPECT_EQ(p->Rise(), 10);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);

    KeyValueStore store;
    EXPECT_TRUE(p->SaveState(&store));
    ps.scene = ps.Reload();
    auto q = ps.Make<CBugPuzzle>("bug");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->LoadState(&store));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(q->LegAt(i).setting, start[i]);
    EXPECT_TRUE(q->IsInPlay());
}

}  // namespace CBugPuzzleTest
