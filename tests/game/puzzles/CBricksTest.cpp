// The bricks: waiting for the spring, the per-move axis, frame and lane bounds, the exit open
// only to "BLOCK_1" at the left, one slide sound a second, bricks following their hit areas,
// SOLVED once, skip and reload.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CBricks.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

namespace CBricksTest {

using namespace PuzzleTest;

namespace {

// Visible bricks first, their hit areas on top. BLOCK_3 sits under the exit column.
SceneTest::SceneSpec Bricks()
{
    SceneTest::SceneSpec s;
    const struct {
        const char* name;
        int x, y;
    } bricks[] = {{"BLOCK_1", 200, 300}, {"BLOCK_2", 300, 150}, {"BLOCK_3", 143, 400}};
    for (auto& b : bricks)
        s.Add(s.AddName(std::string("_") + b.name, {{0, 0, 40, 40}}), int16_t(b.x), int16_t(b.y));
    for (auto& b : bricks)
        s.Add(s.AddName(b.name, {{0, 0, 40, 40}}), int16_t(b.x), int16_t(b.y));
    return s;
}

struct BrickGame : PuzzleScene {
    BrickGame() : PuzzleScene(Bricks())
    {
        host.trueForSet = false; // IFCLEAR on a set flag is false
        puzzle = Make<CBricks>("BRICKS");
    }
    Orvo::SceneObject* Obj(const char* name) { return scene->FindObject(name); }
    // Presses at (x, y) and moves in steps of (sx, sy).
    void Drag(int x, int y, int sx, int sy, int steps)
    {
        puzzle->MouseDown(x, y, 1);
        for (int k = 1; k <= steps; ++k)
            puzzle->MouseMove(x + sx * k, y + sy * k);
        puzzle->MouseUp(x + sx * steps, y + sy * steps, 1);
    }
    std::unique_ptr<CBricks> puzzle;
};

} // namespace

TEST(CBricks, WaitsForTheSpringAndMakesHitAreasInvisible)
{
    BrickGame g;
    ASSERT_TRUE(g.puzzle);
    EXPECT_TRUE(g.Obj("BLOCK_1")->piece);
    EXPECT_TRUE(g.Obj("BLOCK_1")->invisible);
    EXPECT_FALSE(g.Obj("_BLOCK_1")->piece);
    EXPECT_FALSE(g.Obj("_BLOCK_1")->invisible);
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    g.puzzle->MouseDown(200, 300, 1);
    EXPECT_EQ(g.puzzle->Dragged(), nullptr);
    g.host.setFlags = {"SPRINGUSED"};
    EXPECT_TRUE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "<BRICKS_INSTRUCTIONS>");
    g.puzzle->MouseDown(200, 300, 1);
    EXPECT_EQ(g.puzzle->Dragged(), g.Obj("BLOCK_1"));
}

TEST(CBricks, MovesAlongTheLargerComponentAndTheExitOpensOnlyForTheTarget)
{
    BrickGame g;
    g.host.setFlags = {"SPRINGUSED"};
    g.puzzle->Update(1); // the sound may play from now on

    // A diagonal motion moves along its larger component only.
    g.puzzle->MouseDown(300, 150, 1);
    g.puzzle->MouseMove(330, 140);
    EXPECT_EQ(g.Obj("BLOCK_2")->x, 330);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 150);
    g.puzzle->MouseMove(335, 200); // then down, within the same drag
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 210);
    g.puzzle->MouseUp(335, 200, 1);
    EXPECT_EQ(g.host.Count("sound wood_slide1"), 1) << "one a second";
    EXPECT_EQ(g.host.Count("sound slide"), 1);

    // BLOCK_1 left to the frame; then down, blocked by BLOCK_3 under the exit.
    g.Drag(200, 300, -20, 0, 6);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 143);
    g.Drag(143, 300, 0, 20, 10);
    EXPECT_EQ(g.Obj("BLOCK_1")->y, 360);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);

    // BLOCK_3 out of the way to the right; any brick other than the target stops at 374.
    g.Drag(143, 400, 20, 0, 20);
    EXPECT_EQ(g.Obj("BLOCK_3")->x, 438);
    g.Drag(335, 200, 0, 20, 15);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 354);

    // The brick follows its hit area in the next update.
    g.puzzle->Update(1);
    EXPECT_EQ(g.Obj("_BLOCK_3")->x, 438);

    g.Drag(143, 360, 0, 20, 10);
    EXPECT_EQ(g.Obj("BLOCK_1")->y, 474);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_FALSE(g.puzzle->IsInPlay());
    g.puzzle->MouseDown(143, 474, 1);
    EXPECT_EQ(g.puzzle->Dragged(), nullptr);
}

TEST(CBricks, TargetRightOfTheExitStopsAtTheFrameAndSkipSolves)
{
    BrickGame g;
    g.host.setFlags = {"SPRINGUSED"};
    g.Drag(200, 300, 0, 30, 10);
    EXPECT_EQ(g.Obj("BLOCK_1")->y, 354);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    EXPECT_FALSE(g.puzzle->Skip());
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);

    // Positions are not saved: a reloaded scene and new puzzle start from home.
    KeyValueStore store;
    ASSERT_TRUE(g.scene->SaveObjectStates(store, 4));
    EXPECT_TRUE(g.puzzle->SaveState(&store));
    g.scene = g.Reload();
    ASSERT_TRUE(g.scene->LoadObjectStates(store, 4));
    auto again = g.Make<CBricks>("bricks");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->LoadState(&store));
    EXPECT_EQ(g.Obj("BLOCK_1")->y, 300);
    EXPECT_TRUE(again->IsInPlay());
}

}  // namespace CBricksTest
