// The colour spiders: the start after the fixed scramble, walks along threads, the glow, the
// solved report after the last walk, skip, restart and the scene's saved states.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CColorSpiders.h"
#include "game/shell/KeyValueStore.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <queue>

namespace CColorSpidersTest {

using namespace PuzzleTest;

namespace {

const int kNeighbours[8][3] = {{7, 5, 3}, {4, 6, -1}, {3, 6, -1}, {2, 0, 4},
                               {3, 1, 7}, {7, 0, -1}, {1, 2, -1}, {0, 4, 5}};

// Glows at the bottom, then the node bases on a row 40 px apart, then the spiders on top.
SceneTest::SceneSpec SpiderWeb()
{
    SceneTest::SceneSpec s;
    char name[16];
    for (int n = 0; n < 8; ++n) {
        std::snprintf(name, sizeof name, "F%d", n);
        s.Add(s.AddName(name, {{0, 0, 10, 10}}), int16_t(20 + 40 * n), 300);
    }
    for (int n = 0; n < 8; ++n) {
        std::snprintf(name, sizeof name, "B%d", n);
        s.Add(s.AddName(name, {{0, 0, 20, 20}}), int16_t(20 + 40 * n), 100);
    }
    for (int n = 1; n < 8; ++n) {
        std::snprintf(name, sizeof name, "S%d", n);
        s.Add(s.AddName(name, {{0, 0, 10, 10}}), 0, 500);
    }
    return s;
}

std::array<int, 8> Occupants(const CColorSpiders& p)
{
    std::array<int, 8> a{};
    for (int n = 0; n < 8; ++n)
        a[n] = p.NodeAt(n).occupant;
    return a;
}

// The shortest list of nodes to click from a layout to the solved one.
std::vector<int> Solve(std::array<int, 8> from)
{
    const std::array<int, 8> goal = {0, 1, 2, 3, 4, 5, 6, 7};
    std::map<std::array<int, 8>, std::pair<std::array<int, 8>, int>> seen;
    std::queue<std::array<int, 8>> open;
    seen[from] = {from, -1};
    open.push(from);
    while (!open.empty()) {
        auto cur = open.front();
        open.pop();
        if (cur == goal)
            break;
        int gap = int(std::find(cur.begin(), cur.end(), 0) - cur.begin());
        for (int b : kNeighbours[gap]) {
            if (b < 0)
                continue;
            auto next = cur;
            std::swap(next[gap], next[b]);
            if (seen.emplace(next, std::make_pair(cur, b)).second)
                open.push(next);
        }
    }
    std::vector<int> clicks;
    for (auto s = goal; s != from; s = seen.at(s).first)
        clicks.insert(clicks.begin(), seen.at(s).second);
    return clicks;
}

void FinishWalk(CColorSpiders& p)
{
    p.Update(50);
    p.Update(50);
}

void ClickNode(PuzzleScene&, CColorSpiders& p, int node)
{
    p.MouseDown(20 + 40 * node, 100, 1);
    FinishWalk(p);
}

} // namespace

TEST(CColorSpiders, StartsFromTheFixedScrambleWhateverTheGenerator)
{
    PuzzleScene ps(SpiderWeb());
    auto p = ps.Make<CColorSpiders>("ColorSpiders");
    ASSERT_TRUE(p);
    EXPECT_EQ(Occupants(*p), (std::array<int, 8>{0, 4, 6, 2, 7, 3, 1, 5}));
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<COLOR_SPIDERS>");
    EXPECT_TRUE(ps.scene->FindObject("F3")->flags & Orvo::kFlagStatic);

    // The first update stands each spider on its node, facing away from the node's angle.
    p->Update(1);
    const Orvo::SceneObject* s4 = ps.scene->FindObject("S4");
    EXPECT_EQ(s4->x, 60);
    EXPECT_EQ(s4->y, 100);
    EXPECT_EQ(s4->angle, 360);
}

TEST(CColorSpiders, ClicksWalkSpidersIntoTheGapAndTheLastWalkReportsOnce)
{
    PuzzleScene ps(SpiderWeb());
    auto p = ps.Make<CColorSpiders>("colorspiders");
    ASSERT_TRUE(p);
    p->Update(1);

    // Node 1 touches 4 and 6, neither empty: the click sounds and nothing moves.
    p->MouseDown(60, 100, 1);
    EXPECT_EQ(ps.host.Count("sound glass_click"), 1);
    EXPECT_FALSE(p->IsWalking());

    // Spider 5 on node 7 goes to the gap at node 0 through a click on the spider itself.
    p->MouseDown(20 + 40 * 7, 100, 1);
    ASSERT_TRUE(p->IsWalking());
    p->MouseDown(20 + 40 * 3, 100, 1); // ignored during the walk
    EXPECT_EQ(ps.host.Count("sound glass_click"), 2);
    p->Update(50);
    const Orvo::SceneObject* s5 = ps.scene->FindObject("S5");
    EXPECT_FLOAT_EQ(s5->x, 20 + 40 * 7 - 0.5f * 280);
    // Plain interpolation from 315 to 270: facing 360 - 292.5.
    EXPECT_FLOAT_EQ(s5->angle, 67.5f);
    p->Update(50);
    EXPECT_FALSE(p->IsWalking());
    EXPECT_EQ(p->NodeAt(0).occupant, 5);
    EXPECT_EQ(p->NodeAt(7).occupant, 0);
    EXPECT_EQ(s5->x, 20);
    ClickNode(ps, *p, 0); // back again

    for (int node : Solve(Occupants(*p))) {
        ASSERT_EQ(ps.host.Count("action SOLVED"), 0);
        ClickNode(ps, *p, node);
    }
    EXPECT_TRUE(p->IsSolved());
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);

    // Solved: clicks do nothing; the spiders spin once around and stop.
    size_t logged = ps.host.log.size();
    p->MouseDown(20 + 40 * 3, 100, 1);
    EXPECT_EQ(ps.host.log.size(), logged);
    for (int i = 0; i < 400; ++i)
        p->Update(1);
    EXPECT_EQ(p->Spin(), 360);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
}

TEST(CColorSpiders, GlowPulsesOnHomeNodesAndFadesElsewhere)
{
    PuzzleScene ps(SpiderWeb());
    auto p = ps.Make<CColorSpiders>("colorspiders");
    ASSERT_TRUE(p);
    // Node 0 holds its own "spider" (the gap); node 1 holds spider 4.
    for (int i = 0; i < 100; ++i) {
        p->Update(1);
        float home = ps.scene->FindObject("F0")->alpha;
        ASSERT_GE(home, 128);
        ASSERT_LE(home, 256);
    }
    EXPECT_EQ(ps.scene->FindObject("F1")->alpha, 0);
}

TEST(CColorSpiders, SkipRestartAndSavedScene)
{
    PuzzleScene ps(SpiderWeb());
    auto p = ps.Make<CColorSpiders>("colorspiders");
    ASSERT_TRUE(p);
    p->Update(1);
    ClickNode(ps, *p, 7);
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0) << "the screen reports a skip, not the puzzle";

    // The scene's saved states round-trip; a new puzzle starts from the same scramble.
    KeyValueStore store;
    ASSERT_TRUE(ps.scene->SaveObjectStates(store, 3));
    EXPECT_TRUE(p->SaveState(&store));
    auto fresh = ps.Reload();
    ASSERT_TRUE(fresh->LoadObjectStates(store, 3));
    std::unique_ptr<CEventListener> again(MakePuzzle("colorspiders", fresh.get()));
    auto* q = dynamic_cast<CColorSpiders*>(again.get());
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->LoadState(&store));
    EXPECT_EQ(Occupants(*q), (std::array<int, 8>{0, 4, 6, 2, 7, 3, 1, 5}));
    EXPECT_TRUE(fresh->FindObject("F2")->flags & Orvo::kFlagStatic);
}

TEST(CColorSpiders, MissingObjectsDoNotCrash)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("B1", {{0, 0, 20, 20}}), 50, 50);
    PuzzleScene ps(s);
    auto p = ps.Make<CColorSpiders>("colorspiders");
    ASSERT_TRUE(p);
    p->MouseDown(50, 50, 1);
    for (int i = 0; i < 5; ++i)
        p->Update(30);
    EXPECT_TRUE(p->IsInPlay());
}

}  // namespace CColorSpidersTest
