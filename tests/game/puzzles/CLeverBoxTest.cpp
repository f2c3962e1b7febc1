// The coupled lever box: levers dragged one gate cell at a time carry every lever whose gate
// allows the same move, lamps that follow resting levers, the shut box while its middle lever is
// missing, the drawn levers and handles, skip and bad scenes.
#include "FlagHost.h"

#include "game/puzzles/CLeverBox.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/scene/SceneTypes.h"

#include <gtest/gtest.h>

namespace CLeverBoxTest {

using namespace PieceTest;

namespace {

std::vector<Piece> LeverScene()
{
    return {{"HANDLER0", 0, 0},        {"HANDLER90", 0, 0},       {"HANDLER180", 0, 0},
            {"HANDLER270", 0, 0},      {"LEVER", 0, 0},           {"LEVER_ACTIVE", 0, 0},
            {"Lamp_1_Glow", 600, 600}, {"Lamp_2_Glow", 620, 600}, {"Lamp_3_Glow", 640, 600},
            {"TARGET_LEVER", 700, 700}};
}

bool Lit(const Orvo::SceneObject* o)
{
    return !o->hidden && !(o->flags & Orvo::kFlagFadingOut);
}

class LeverBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEventListener* made = MakePuzzle("leverbox", ps.get());
        p.reset(dynamic_cast<CLeverBox*>(made));
        ASSERT_TRUE(p);
        ps.Obj("TARGET_LEVER")->hidden = true;
    }
    static int X(const LeverState& l) { return l.baseX + 55 * int(l.gridX); }
    static int Y(const LeverState& l) { return l.baseY + 103 * int(l.gridY); }
    // Points at the resting lever, presses and drags by (dx, dy).
    void Drag(int i, int dx, int dy)
    {
        const int x = X(p->Lever(i)), y = Y(p->Lever(i));
        p->MouseMove(x, y);
        p->Draw(canvas.g.get());
        ASSERT_EQ(p->Selected(), i);
        p->MouseDown(x, y, 1);
        ASSERT_TRUE(p->Dragging());
        p->MouseMove(x + dx, y + dy);
    }
    void Settle()
    {
        for (int k = 0; k < 100; ++k)
            p->Update(1);
    }

    PieceScene ps{LeverScene()};
    RecordingHost host;
    HostGuard guard{&host};
    Canvas canvas;
    std::unique_ptr<CLeverBox> p;
};

TEST_F(LeverBoxTest, ShutWhileTheMiddleLeverIsMissing)
{
    EXPECT_EQ(p->mTypeID, 1001);
    for (const char* lamp : {"Lamp_1_Glow", "Lamp_2_Glow", "Lamp_3_Glow"})
        EXPECT_TRUE(ps.Obj(lamp)->hidden) << lamp;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p->Lever(i).gridX, 1);
        EXPECT_EQ(p->Lever(i).gridY, 0);
        EXPECT_EQ(p->Lever(i).pull, 0);
    }
    ps.Obj("TARGET_LEVER")->hidden = false;
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    // The middle lever is not drawn and no lever takes the pointer or a press.
    p->MouseMove(X(p->Lever(1)), Y(p->Lever(1)));
    p->Draw(canvas.g.get());
    EXPECT_FALSE(canvas.Drawn(X(p->Lever(1)), Y(p->Lever(1))));
    EXPECT_TRUE(canvas.Drawn(X(p->Lever(0)), Y(p->Lever(0))));
    EXPECT_EQ(p->Selected(), -1);
    p->MouseDown(X(p->Lever(1)), Y(p->Lever(1)), 1);
    EXPECT_FALSE(p->Dragging());

    ps.Obj("TARGET_LEVER")->hidden = true;
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<LEVERBOX_INSTRUCTIONS>");
    p->Draw(canvas.g.get());
    EXPECT_EQ(p->Selected(), 1);
    EXPECT_TRUE(canvas.Drawn(X(p->Lever(1)), Y(p->Lever(1))));
}

TEST_F(LeverBoxTest, DragsMoveEveryLeverTheirGatesAllowUntilAllLampsGlow)
{
    struct Move {
        int lever, dx, dy;
        int cells[3][2]; // every lever's cell afterwards
    };
    // The shortest way to the lock's setting: (1, 2), (2, 1), (2, 0).
    const Move moves[] = {
        {0, 60, 0, {{2, 0}, {1, 0}, {2, 0}}},   {1, 0, 60, {{2, 0}, {1, 1}, {2, 0}}},
        {1, 60, 0, {{2, 0}, {2, 1}, {2, 0}}},   {0, -60, 0, {{1, 0}, {1, 1}, {1, 0}}},
        {0, 0, 60, {{1, 1}, {1, 2}, {1, 1}}},   {0, -60, 0, {{0, 1}, {1, 2}, {1, 1}}},
        {1, 0, -60, {{0, 1}, {1, 1}, {1, 0}}},  {0, 60, 0, {{1, 1}, {2, 1}, {2, 0}}},
        {0, 0, 60, {{1, 2}, {2, 1}, {2, 0}}},
    };
    const char* lamps[3] = {"Lamp_1_Glow", "Lamp_2_Glow", "Lamp_3_Glow"};
    int step = 0;
    for (const Move& m : moves) {
        SCOPED_TRACE(step++);
        bool litBefore[3];
        for (int i = 0; i < 3; ++i)
            litBefore[i] = Lit(ps.Obj(lamps[i]));
        Drag(m.lever, m.dx, m.dy);
        EXPECT_EQ(host.Count("sound lever"), step);
        EXPECT_FALSE(p->Dragging());
        EXPECT_EQ(p->Selected(), -1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p->Lever(i).targetX, m.cells[i][0]) << "lever " << i;
            EXPECT_EQ(p->Lever(i).targetY, m.cells[i][1]) << "lever " << i;
        }
        // Lamps follow only levers at rest.
        p->Update(1);
        for (int i = 0; i < 3; ++i) {
            if (!p->Lever(i).AtRest()) {
                EXPECT_EQ(Lit(ps.Obj(lamps[i])), litBefore[i]) << "lever " << i;
            }
        }
        Settle();
        for (int i = 0; i < 3; ++i) {
            const LeverState& l = p->Lever(i);
            EXPECT_TRUE(l.AtRest());
            EXPECT_EQ(Lit(ps.Obj(lamps[i])), l.InSolution()) << "lever " << i;
        }
        EXPECT_EQ(host.Count("action SOLVED"), step == 9 ? 1 : 0);
    }
    EXPECT_TRUE(p->IsSolved());
    EXPECT_FALSE(p->IsInPlay());
    // Solved: no more drags, the levers still drawn.
    size_t logged = host.log.size();
    p->MouseDown(X(p->Lever(2)), Y(p->Lever(2)), 1);
    EXPECT_FALSE(p->Dragging());
    Settle();
    EXPECT_EQ(host.log.size(), logged);
    canvas.Clear();
    p->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Drawn(X(p->Lever(0)), Y(p->Lever(0))));
}

TEST_F(LeverBoxTest, RefusedAndShortDragsAndClicksWhileSliding)
{
    // The middle lever's gate at (1, 0) lets it only go down: nothing moves, no sound, drag over.
    Drag(1, 60, 0);
    EXPECT_EQ(host.Count("sound lever"), 0);
    EXPECT_FALSE(p->Dragging());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p->Lever(i).targetX, 1);

    // A drag of 50 pixels is not yet a move and keeps the drag open.
    Drag(0, 50, 0);
    EXPECT_TRUE(p->Dragging());
    EXPECT_EQ(p->Lever(0).targetX, 1);
    p->MouseMove(X(p->Lever(0)) + 51, Y(p->Lever(0)));
    EXPECT_EQ(p->Lever(0).targetX, 2);
    EXPECT_EQ(p->Lever(2).targetX, 2);
    EXPECT_EQ(p->Lever(1).targetX, 1);

    // While levers slide a press opens no drag: the move dragged then is not made, not even once
    // they have arrived, and no sound plays.
    p->Update(10);
    ASSERT_FALSE(p->Lever(0).Arrived());
    const int x = X(p->Lever(1)), y = Y(p->Lever(1));
    p->MouseMove(x, y);
    p->Draw(canvas.g.get());
    ASSERT_EQ(p->Selected(), 1);
    p->MouseDown(x, y, 1);
    EXPECT_FALSE(p->Dragging());
    p->MouseMove(x, y + 60); // the middle lever's gate lets it go down
    p->MouseUp(x, y + 60, 1);
    for (int k = 0; k < 40 && !p->Lever(0).Arrived(); ++k)
        p->Update(1);
    ASSERT_TRUE(p->Lever(0).Arrived());
    Settle();
    EXPECT_EQ(p->Lever(1).targetY, 0);
    EXPECT_EQ(host.Count("sound lever"), 1);

    // Once every lever stands in its cell the same drag moves it.
    Drag(1, 0, 60);
    EXPECT_EQ(p->Lever(1).targetY, 1);
    EXPECT_EQ(host.Count("sound lever"), 2);
    p->MouseUp(0, 0, 1);
    EXPECT_FALSE(p->Dragging());
    // A lever that has reached its cell and is still pushing back in no longer holds presses off.
    for (int k = 0; k < 60 && !p->Lever(1).Arrived(); ++k)
        p->Update(1);
    ASSERT_TRUE(p->Lever(1).Arrived());
    EXPECT_GT(p->Lever(1).pull, 0);
    p->MouseDown(100, 100, 1);
    EXPECT_TRUE(p->Dragging());
    p->MouseUp(100, 100, 1);
    EXPECT_FALSE(p->Dragging());
}

TEST_F(LeverBoxTest, PulledLeverAndHandleFollowTheMove)
{
    Drag(0, 60, 0);
    p->Update(5); // pulled 0.6 out to the right, not sliding yet
    const LeverState& l = p->Lever(0);
    ASSERT_FLOAT_EQ(l.pull, 0.6f);
    ASSERT_EQ(l.gridX, 1);
    p->MouseMove(0, 0);
    canvas.Clear();
    p->Draw(canvas.g.get());
    // Lever 2 went right as well and is drawn last: the shared handle stays at its place.
    EXPECT_FLOAT_EQ(p->Lever(2).pull, 0.6f);
    Orvo::SceneObject* handle = ps.Obj("HANDLER90");
    EXPECT_FLOAT_EQ(handle->x, 428 + 55 + 70 * 0.6f - 30 * 0.6f);
    // Lever 0's handle was drawn at its place, squeezed to 6 of its 10 pixels across.
    const int handleX = int(135 + 55 + 70 * 0.6f - 30 * 0.6f);
    EXPECT_TRUE(canvas.Drawn(handleX, 128));
    EXPECT_FALSE(canvas.Drawn(handleX - 4, 128));
    EXPECT_FLOAT_EQ(handle->y, 128);
    EXPECT_FALSE(handle->uniformScale);
    EXPECT_FLOAT_EQ(handle->scale, 60);
    EXPECT_EQ(handle->verticalScale, 99);
    EXPECT_TRUE(canvas.Drawn(int(135 + 55 + 70 * 0.6f), 128));

    // The pulled lever is the one under the pointer.
    p->MouseMove(int(135 + 55 + 70 * 0.6f), 128);
    p->Draw(canvas.g.get());
    EXPECT_EQ(p->Selected(), 0);
    EXPECT_FLOAT_EQ(ps.Obj("LEVER_ACTIVE")->x, 135 + 55 + 70 * 0.6f);
}

TEST_F(LeverBoxTest, SkipEndsPlayWhereTheLeversStand)
{
    Drag(0, 60, 0);
    Settle();
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    EXPECT_EQ(p->Lever(0).gridX, 2);
    Settle();
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST(LeverBoxScenes, MissingObjectsAndNoSceneDoNotCrash)
{
    RecordingHost host;
    HostGuard guard(&host);
    Canvas canvas;
    PieceScene ps({{"OTHER", 50, 50}});
    for (Orvo::QelFile* scene : {ps.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        CLeverBox p(scene);
        EXPECT_TRUE(p.IsInPlay()); // no "TARGET_LEVER": the box is open
        p.MouseMove(190, 128);
        p.Draw(canvas.g.get());
        p.MouseDown(190, 128, 1);
        p.MouseMove(290, 128);
        p.MouseUp(290, 128, 1);
        p.MoveLevers(0, kLeverRight);
        p.MoveLevers(7, kLeverRight);
        p.TryMove(-1, 3);
        for (int k = 0; k < 100; ++k)
            p.Update(1);
        p.Draw(nullptr);
    }
}

} // namespace

}  // namespace CLeverBoxTest
