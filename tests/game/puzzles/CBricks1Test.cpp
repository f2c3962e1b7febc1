// The metal bars: the reset layout, the lid, lane bounds set at the press, sinking at the own
// hole, a bar cut off from its hole, SOLVED after the last bar, skip and the saved sunk bars.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CBricks1.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

namespace CBricks1Test {

using namespace PuzzleTest;

namespace {

// Holes first so that the bars lie on top. Bar 1 lies across at y 150 and sinks at the right;
// bar 2 stands at x 200 and sinks at the top; bar 3 stands at x 450 in bar 1's way and sinks at
// the bottom of the frame.
SceneTest::SceneSpec Bars(bool withLid = true)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("BLOCK_1_HOLE", {{0, 0, 10, 10}}), 400, 600);
    s.Add(s.AddName("BLOCK_2_HOLE", {{0, 0, 10, 10}}), 600, 150);
    s.Add(s.AddName("BLOCK_3_HOLE", {{0, 0, 10, 10}}), 700, 277);
    if (withLid)
        s.Add(s.AddName("Krishka", {{0, 0, 10, 10}}), 800, 800);
    s.Add(s.AddName("BLOCK_LONG", {{0, 0, 20, 20}}), 800, 700);
    s.Add(s.AddName("BLOCK_1", {{0, 0, 100, 20}}), 300, 150);
    s.Add(s.AddName("BLOCK_2", {{0, 0, 20, 100}}), 200, 200);
    s.Add(s.AddName("BLOCK_3", {{0, 0, 20, 100}}), 450, 150);
    return s;
}

struct BarGame : PuzzleScene {
    explicit BarGame(bool withLid = true) : PuzzleScene(Bars(withLid))
    {
        if (withLid)
            scene->FindObject("Krishka")->hidden = true;
        puzzle = Make<CBricks1>("Bricks1");
    }
    Orvo::SceneObject* Obj(const char* name) { return scene->FindObject(name); }
    void Drag(int x, int y, int dx, int dy)
    {
        puzzle->MouseDown(x, y, 1);
        puzzle->MouseMove(x + dx / 2, y + dy / 2);
        puzzle->MouseMove(x + dx, y + dy);
        puzzle->MouseUp(x + dx, y + dy, 1);
    }
    std::unique_ptr<CBricks1> puzzle;
};

} // namespace

TEST(CBricks1, LayoutPiecesAndTheLid)
{
    PuzzleScene ps(Bars());
    ps.scene->FindObject("BLOCK_1")->x = 10;
    auto p = ps.Make<CBricks1>("bricks1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1010);
    EXPECT_EQ(ps.scene->FindObject("BLOCK_1")->x, 300);
    EXPECT_TRUE(ps.scene->FindObject("BLOCK_2")->piece);
    EXPECT_FALSE(ps.scene->FindObject("BLOCK_LONG")->piece);
    EXPECT_FALSE(ps.scene->FindObject("BLOCK_1_HOLE")->piece);

    // With the lid on nothing moves.
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    p->MouseDown(300, 150, 1);
    EXPECT_EQ(p->Dragged(), nullptr);
    ps.scene->FindObject("Krishka")->hidden = true;
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<BRICKS1_INSTRUCTIONS>");
    p->MouseDown(300, 150, 1);
    EXPECT_EQ(p->Dragged(), ps.scene->FindObject("BLOCK_1"));
    // The hole bound 400 + 100 is cut to 440 by bar 3 standing in the lane; bar 2 sets the low end.
    EXPECT_EQ(p->HoleBound(), 500);
    EXPECT_EQ(p->HighBound(), 440);
    EXPECT_EQ(p->LowBound(), 210);
}

TEST(CBricks1, BarsSinkAtTheirHolesAndTheLastReportsOnce)
{
    BarGame g;
    ASSERT_TRUE(g.puzzle);
    // Bar 1 stops at bar 3, short of its hole, however far the pointer goes.
    g.Drag(300, 150, 300, 0);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 390);
    EXPECT_FALSE(g.Obj("BLOCK_1")->flags & Orvo::kFlagStatic);
    EXPECT_EQ(g.host.Count("sound metalslide1"), 1);
    EXPECT_EQ(g.host.Count("sound metalslide2"), 0);

    // Bar 3 down into its hole at the frame's bottom.
    g.puzzle->MouseDown(450, 150, 1);
    g.puzzle->MouseMove(450, 250);
    EXPECT_EQ(g.Obj("BLOCK_3")->y, 250);
    EXPECT_NE(g.puzzle->Dragged(), nullptr);
    g.puzzle->MouseMove(450, 400);
    EXPECT_EQ(g.Obj("BLOCK_3")->y, 327);
    EXPECT_TRUE(g.Obj("BLOCK_3")->flags & Orvo::kFlagStatic);
    EXPECT_EQ(g.puzzle->Dragged(), nullptr) << "a sunk bar ends the drag";
    g.puzzle->MouseMove(450, 500);
    EXPECT_EQ(g.Obj("BLOCK_3")->y, 327);
    g.puzzle->MouseUp(450, 500, 1);
    g.puzzle->MouseDown(450, 327, 1);
    EXPECT_EQ(g.puzzle->Dragged(), nullptr) << "a sunk bar cannot be picked up";

    g.Drag(390, 150, 200, 0);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 450);
    EXPECT_TRUE(g.Obj("BLOCK_1")->flags & Orvo::kFlagStatic);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    g.Drag(200, 200, 0, -200);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 100);
    EXPECT_EQ(g.host.Count("sound metalslide2"), 3);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_FALSE(g.puzzle->IsInPlay());

    // The sunk bars come back with the saved scene; the new puzzle leaves them sunk.
    KeyValueStore store;
    ASSERT_TRUE(g.scene->SaveObjectStates(store, 2));
    EXPECT_TRUE(g.puzzle->SaveState(&store));
    g.scene = g.Reload();
    ASSERT_TRUE(g.scene->LoadObjectStates(store, 2));
    auto again = g.Make<CBricks1>("bricks1");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->LoadState(&store));
    EXPECT_TRUE(g.Obj("BLOCK_2")->flags & Orvo::kFlagStatic);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 200) << "positions are not saved: back home";
}

// Let go with the bar's end exactly at its hole: it sinks on the drop, and the last bar to sink
// opens the lock then, without another drag.
TEST(CBricks1, BarReleasedExactlyInItsSlotSinksOnTheDrop)
{
    const struct Case {
        const char* what;
        int dy;      // bar 2 starts at y 200; its slot's end is reached at y 100
        bool sinks;
    } cases[] = {
        {"exactly at the hole", -100, true},
        {"one pixel short", -99, false},
        {"pushed past the hole", -150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarGame g;
        ASSERT_TRUE(g.puzzle);
        g.Obj("BLOCK_1")->flags |= Orvo::kFlagStatic;
        g.Obj("BLOCK_3")->flags |= Orvo::kFlagStatic;
        g.Drag(200, 200, 0, c.dy);
        EXPECT_EQ(bool(g.Obj("BLOCK_2")->flags & Orvo::kFlagStatic), c.sinks);
        EXPECT_EQ(g.puzzle->IsSolved(), c.sinks);
        EXPECT_EQ(g.host.Count("action SOLVED"), c.sinks ? 1 : 0);
        EXPECT_EQ(g.host.Count("sound metalslide2"), c.sinks ? 1 : 0);
        EXPECT_EQ(g.puzzle->Dragged(), nullptr);
    }
}

TEST(CBricks1, BarWithoutHoleNeverSinksAndSkipSolves)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("BLOCK_9", {{0, 0, 100, 20}}), 300, 150);
    PuzzleScene ps(s);
    auto p = ps.Make<CBricks1>("bricks1");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsInPlay()) << "a scene without a lid has nothing covering the bars";
    p->MouseDown(300, 150, 1);
    EXPECT_EQ(p->HoleBound(), -1);
    p->MouseMove(900, 150);
    EXPECT_EQ(ps.scene->FindObject("BLOCK_9")->x, 508);
    p->MouseMove(-500, 150);
    EXPECT_EQ(ps.scene->FindObject("BLOCK_9")->x, 128);
    p->MouseUp(-500, 150, 1);
    EXPECT_FALSE(ps.scene->FindObject("BLOCK_9")->flags & Orvo::kFlagStatic);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    p->MouseDown(128, 150, 1);
    EXPECT_EQ(p->Dragged(), nullptr);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
}

}  // namespace CBricks1Test
