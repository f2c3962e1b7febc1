// The four-lever gate: levers move alone, never into a cell another lever holds, and the box is
// solved once the levers have changed sides; it is never in play, so it cannot be skipped.
#include "FlagHost.h"

#include "game/puzzles/CLeverBox1.h"
#include "game/puzzles/PuzzleFactory.h"

#include <gtest/gtest.h>

namespace CLeverBox1Test {

using namespace PieceTest;

namespace {

// Makes the gate through the factory by name and drives it with pointer calls as a player would.
// The puzzle is declared last, so it is destroyed while the scene, host and canvas still exist.
class LeverBox1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEventListener* made = MakePuzzle("LEVERBOX1", ps.get());
        p.reset(dynamic_cast<CLeverBox1*>(made));
        // A wrong type from the factory gives null here, and a fatal failure in SetUp keeps the
        // test body from running on it.
        ASSERT_TRUE(p);
    }
    // Cells lie 96 px apart across and 164 px down, so cell (2, 1) is at (364, 276). The cast cuts
    // off fractions, so the place is exact only for a lever at rest.
    static int X(const LeverState& l) { return 172 + 96 * int(l.gridX); }
    static int Y(const LeverState& l) { return 112 + 164 * int(l.gridY); }
    // Points, draws, presses and moves, but does not release, so a test can look at the drag while
    // it is still open. The draw comes before the press because the selection is checked after it.
    // A failed check here leaves this helper only and the test goes on.
    void Drag(int i, int dx, int dy)
    {
        const int x = X(p->Lever(i)), y = Y(p->Lever(i));
        p->MouseMove(x, y);
        p->Draw(canvas.g.get());
        ASSERT_EQ(p->Selected(), i);
        p->MouseDown(x, y, 1);
        p->MouseMove(x + dx, y + dy);
    }
    void Settle()
    {
        for (int k = 0; k < 100; ++k)
            p->Update(1);
    }

    PieceScene ps{{{"LEVER_RED", 0, 0}, {"LEVER_GREEN", 0, 0}, {"LEVER_BLUE", 0, 0}, {"LEVER_YELLOW", 0, 0}}};
    RecordingHost host;
    HostGuard guard{&host};
    Canvas canvas;
    std::unique_ptr<CLeverBox1> p;
};

TEST_F(LeverBox1Test, StartsOnOppositeSidesAndIsNeverInPlay)
{
    EXPECT_EQ(p->mTypeID, 1001);
    const int start[4][2] = {{0, 0}, {0, 1}, {2, 0}, {2, 1}};
    // Each home is the start turned about the middle: (x, y) becomes (2 - x, 1 - y), so red goes
    // from (0, 0) to (2, 1).
    const int home[4][2] = {{2, 1}, {2, 0}, {0, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->Lever(i).gridX, start[i][0]);
        EXPECT_EQ(p->Lever(i).gridY, start[i][1]);
        EXPECT_EQ(p->Lever(i).solutionX, home[i][0]);
        EXPECT_EQ(p->Lever(i).solutionY, home[i][1]);
        EXPECT_EQ(p->Lever(i).colour, i);
    }
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    EXPECT_FALSE(p->Skip());
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(LeverBox1Test, OccupiedCellsRefuseSilentlyAndOnlyTheDraggedLeverMoves)
{
    Drag(0, 25, 0); // red to (1, 0)
    EXPECT_EQ(host.Count("sound lever"), 1);
    EXPECT_EQ(p->Lever(0).targetX, 1);
    EXPECT_EQ(p->Lever(1).targetX, 0); // green's gate allows the same move, but stays
    Settle();
    Drag(2, -25, 0); // blue into red's cell
    EXPECT_EQ(host.Count("sound lever"), 1);
    EXPECT_FALSE(p->Dragging());
    EXPECT_EQ(p->Lever(2).targetX, 2);
    EXPECT_EQ(p->Lever(2).pull, 0);

    Drag(1, 20, 0); // at the threshold: no move yet
    EXPECT_TRUE(p->Dragging());
    // The same drag goes on: 20 px is not enough, 21 px is.
    p->MouseMove(X(p->Lever(1)) + 21, Y(p->Lever(1)));
    EXPECT_EQ(p->Lever(1).targetX, 1);
    // A press while it slides opens no drag: the move is not made, not even after the slide.
    p->Update(12);
    // Makes sure that green is still sliding, or the press below would test nothing.
    ASSERT_FALSE(p->Lever(1).Arrived());
    Drag(1, 0, 25);
    EXPECT_FALSE(p->Dragging());
    p->MouseUp(0, 0, 1);
    Settle();
    EXPECT_EQ(p->Lever(1).targetX, 1);
    EXPECT_EQ(p->Lever(1).targetY, 1);
    EXPECT_EQ(host.Count("sound lever"), 2);
    // At rest the same drag moves it.
    Drag(1, 0, 25);
    EXPECT_EQ(p->Lever(1).targetY, 2);
    EXPECT_EQ(host.Count("sound lever"), 3);
}

TEST_F(LeverBox1Test, LeversChangeSidesThenTheBoxVanishes)
{
    // (lever, direction) along a shortest solution.
    const int moves[][2] = {{0, kLeverRight}, {0, kLeverDown},  {0, kLeverDown},  {1, kLeverRight},
                            {1, kLeverUp},    {1, kLeverLeft},  {2, kLeverLeft},  {2, kLeverDown},
                            {1, kLeverRight}, {1, kLeverRight}, {2, kLeverLeft},  {3, kLeverLeft},
                            {3, kLeverUp},    {0, kLeverUp},    {0, kLeverRight}, {3, kLeverLeft}};
    int step = 0;
    // All crossings go through the middle column. Red waits at (1, 2) while green and blue pass,
    // and yellow at (1, 0) while red goes home through (1, 1).
    for (const auto& m : moves) {
        SCOPED_TRACE(step++);
        int dx, dy;
        LeverBoxes::DirectionStep(m[1], dx, dy);
        Drag(m[0], 30 * dx, 30 * dy);
        EXPECT_EQ(host.Count("sound lever"), step);
        // A press during a slide opens no drag, so each lever must arrive before the next move.
        Settle();
        EXPECT_EQ(host.Count("action SOLVED"), step == 16 ? 1 : 0);
    }
    EXPECT_TRUE(p->IsSolved());
    Settle();
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    // The drags above drew the levers on this canvas, so it is wiped before looking for them.
    canvas.Clear();
    p->Draw(canvas.g.get());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(canvas.Drawn(X(p->Lever(i)), Y(p->Lever(i)))) << i;
    p->MouseDown(X(p->Lever(0)), Y(p->Lever(0)), 1);
    EXPECT_FALSE(p->Dragging());
}

TEST(LeverBox1Scenes, MissingImagesAndNoSceneDoNotCrash)
{
    RecordingHost host;
    HostGuard guard(&host);
    Canvas canvas;
    PieceScene ps({{"LEVER_RED", 172, 112}});
    // One pass with a single lever image and one without a scene. The cast gives both entries the
    // same type, which the braced list needs.
    for (Orvo::QelFile* scene : {ps.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        CLeverBox1 p(scene);
        p.MouseMove(172, 112);
        p.Draw(canvas.g.get());
        p.MouseDown(172, 112, 1);
        p.MouseMove(272, 112);
        // There are four levers, so 9 is out of range and must be ignored.
        p.MoveLever(9, kLeverRight);
        for (int k = 0; k < 100; ++k)
            p.Update(1);
        p.Draw(nullptr);
    }
}

} // namespace

}  // namespace CLeverBox1Test
