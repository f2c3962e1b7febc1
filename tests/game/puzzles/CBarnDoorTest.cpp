// The barn door blocks: pieces by name, long-axis drags with bounds fixed at the press, a block
// in the lane stopping the target short of the edge, SOLVED on every move at the edge until the
// script makes the target static, and releases that do not reset.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CBarnDoor.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec Barn()
{
    SceneTest::SceneSpec s;
    for (const char* b : {"OK", "OK_HIGHLIGHT", "OK_PRESSED"})
        s.Add(s.AddName(b, {{0, 0, 60, 30}}), 320, 600);
    s.Add(s.AddName("BLOCK_1", {{0, 0, 80, 40}}), 200, 200);
    s.Add(s.AddName("BLOCK_2", {{0, 0, 40, 80}}), 400, 200);
    s.Add(s.AddName("block_3", {{0, 0, 40, 80}}), 300, 340);
    s.Add(s.AddName("BEAM", {{0, 0, 40, 40}}), 600, 600);
    return s;
}

struct BarnGame : PuzzleScene {
    BarnGame() : PuzzleScene(Barn()) { puzzle = Make<CBarnDoor>("BarnDoor"); }
    Orvo::SceneObject* Obj(const char* name) { return scene->FindObject(name); }
    void Drag(int x, int y, int dx, int dy)
    {
        puzzle->MouseDown(x, y, 1);
        puzzle->MouseMove(x + dx / 2, y + dy / 2);
        puzzle->MouseMove(x + dx, y + dy);
        puzzle->MouseUp(x + dx, y + dy, 1);
    }
    std::unique_ptr<CBarnDoor> puzzle;
};

} // namespace

TEST(CBarnDoor, LayoutPiecesAndButton)
{
    PuzzleScene ps(Barn());
    ps.scene->FindObject("BLOCK_2")->y = 10;
    auto p = ps.Make<CBarnDoor>("barndoor");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1010);
    EXPECT_EQ(ps.scene->FindObject("BLOCK_2")->y, 200);
    EXPECT_TRUE(ps.scene->FindObject("block_3")->piece);
    EXPECT_FALSE(ps.scene->FindObject("BEAM")->piece);
    EXPECT_TRUE(ps.scene->FindObject("OK")->hidden);
    EXPECT_TRUE(ps.scene->FindObject("OK_PRESSED")->hidden);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<BARN_PUZZLE_INSTRUCTIONS>");
    EXPECT_EQ(p->GetInstructionsOffsetY(), -20);
    EXPECT_FALSE(p->Skip());
}

TEST(CBarnDoor, BlockedTargetStaysSilentAndTheEdgeReportsOnEveryMove)
{
    BarnGame g;
    ASSERT_TRUE(g.puzzle);
    g.Drag(200, 200, 300, 0);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 340) << "stopped by BLOCK_2 in its lane";
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    EXPECT_EQ(g.host.Count("sound slide"), 1);

    // A vertical block moves only up and down, along its long axis.
    g.Drag(400, 200, 50, -200);
    EXPECT_EQ(g.Obj("BLOCK_2")->x, 400);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 107);

    g.puzzle->MouseDown(340, 200, 1);
    g.puzzle->MouseMove(440, 200);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 440);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    g.puzzle->MouseMove(600, 200);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 457);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    g.puzzle->MouseMove(620, 200);
    EXPECT_EQ(g.host.Count("action SOLVED"), 2) << "no solved mark: every move at the edge reports";
    g.puzzle->MouseUp(620, 200, 1);

    // The script makes the target static: everything stops.
    g.Obj("BLOCK_1")->flags |= Orvo::kFlagStatic;
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    size_t logged = g.host.log.size();
    g.Drag(400, 107, 0, 100);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 107);
    EXPECT_EQ(g.host.log.size(), logged);

    // The static flag is what the saved scene keeps; positions come back home.
    KeyValueStore store;
    ASSERT_TRUE(g.scene->SaveObjectStates(store, 5));
    EXPECT_TRUE(g.puzzle->SaveState(&store));
    g.scene = g.Reload();
    ASSERT_TRUE(g.scene->LoadObjectStates(store, 5));
    auto again = g.Make<CBarnDoor>("barndoor");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->LoadState(&store));
    EXPECT_FALSE(again->IsInPlay());
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 200);
}

TEST(CBarnDoor, ReleaseWithoutAPressOnTheButtonDoesNotReset)
{
    BarnGame g;
    g.Drag(400, 200, 0, -100);
    ASSERT_EQ(g.Obj("BLOCK_2")->y, 107);
    // Without the button's picture the pointer is never over it: a release there ends nothing.
    g.puzzle->MouseMove(320, 600);
    EXPECT_FALSE(g.puzzle->ResetHover());
    g.puzzle->MouseUp(320, 600, 1);
    EXPECT_FALSE(g.puzzle->ResetPressed());
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 107);
}
