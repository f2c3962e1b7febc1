// The turning picture: the seeded start, drags, snapping, SOLVED when every piece is upright
// and the rise of the second piece.
#include "PuzzleSceneFixture.h"
#include "PointerPlay.h"

#include "game/puzzles/CPictureTurn.h"
#include "game/shell/KeyValueStore.h"

#include <cmath>
#include <gtest/gtest.h>

namespace CPictureTurnTest {

using namespace PuzzleTest;

namespace {

// FRAME goes in first so that PIC_1 to PIC_3 get the indexes 1 to 3. Their centres are at x 100,
// 300 and 500.
SceneTest::SceneSpec Pictures()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("FRAME", {{0, 0, 4, 4}}), 700, 700);
    for (int i = 1; i <= 3; ++i)
        s.Add(s.AddName("PIC_" + std::to_string(i), {{0, 0, 100, 100}}), int16_t(100 + 200 * (i - 1)), 100);
    return s;
}

// Looks in the current scene at each call, so after a reload it returns the new objects.
Orvo::SceneObject* Piece(PuzzleScene& ps, int i) { return ps.scene->objects[size_t(i)]; }

} // namespace

TEST(CPictureTurn, SeededStartDragAndSnap)
{
    PuzzleScene ps(Pictures());
    auto p = ps.Make<CPictureTurn>("pictureturn");
    ASSERT_TRUE(p);
    float start[3];
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(Piece(ps, i)->piece);
        EXPECT_NE(Piece(ps, i)->angle, 0);
        // The seeded angles are multiples of 30 other than 0, so no piece starts upright.
        EXPECT_EQ(std::fmod(Piece(ps, i)->angle, 30.0f), 0);
        start[i - 1] = Piece(ps, i)->angle;
    }
    EXPECT_FALSE(Piece(ps, 0)->piece);
    EXPECT_FALSE(p->IsInPlay());

    // The press is 40 pixels right of the centre of PIC_2 and the move ends 40 below it, a quarter
    // turn.
    p->MouseDown(340, 100, 1);
    ASSERT_EQ(p->Dragged(), Piece(ps, 2));
    p->MouseMove(300, 140);
    // The remainder folds the difference into -180 to 180, so a change of -270 also counts as 90.
    // The check leaves the direction open.
    EXPECT_NEAR(std::fabs(std::remainder(Piece(ps, 2)->angle - start[1], 360.0f)), 90, 1e-3);
    p->MouseUp(300, 140, 1);

    // The two angles lie on either side of 15, halfway between two snap positions: 16 goes up to
    // 30 and 14 back to 0.
    Piece(ps, 2)->angle = 16;
    Piece(ps, 3)->angle = 14;
    for (int k = 0; k < 20; ++k)
        p->Update(1);
    EXPECT_EQ(Piece(ps, 2)->angle, 30);
    EXPECT_EQ(Piece(ps, 3)->angle, 0);
    EXPECT_EQ(ps.host.Count("sound slide"), 1);

    // A fresh scene must get the same angles again, whatever was turned in the first one.
    ps.scene = ps.Reload();
    auto q = ps.Make<CPictureTurn>("PictureTurn");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Piece(ps, i)->angle, start[i - 1]);
    KeyValueStore store;
    EXPECT_TRUE(q->SaveState(&store));
    EXPECT_TRUE(q->LoadState(&store));
}

TEST(CPictureTurn, UprightPiecesReportOnceAndTheSecondRises)
{
    PuzzleScene ps(Pictures());
    auto p = ps.Make<CPictureTurn>("PictureTurn");
    ASSERT_TRUE(p);
    Piece(ps, 1)->angle = 0;
    Piece(ps, 2)->angle = 0;
    Piece(ps, 3)->angle = 360; // not upright by the exact test, and no snap moves it
    for (int k = 0; k < 5; ++k)
        p->Update(1);
    EXPECT_FALSE(p->IsSolved());

    // A press and release without motion leaves the piece at 10, from where it snaps to 0.
    Piece(ps, 3)->angle = 10;
    p->MouseDown(540, 100, 1);
    p->Update(1); // nothing snaps or reports during a drag
    EXPECT_EQ(Piece(ps, 3)->angle, 10);
    p->MouseUp(540, 100, 1);
    // Stops at the first solved update, so the rise is followed from its beginning.
    for (int k = 0; k < 20 && !p->IsSolved(); ++k)
        p->Update(1);
    ASSERT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    float home = Piece(ps, 2)->homeY;
    // More ticks than the rise needs, to show that it stops at 50 and that SOLVED is not repeated.
    for (int k = 0; k < 80; ++k)
        p->Update(1);
    EXPECT_EQ(p->Rise(), 50);
    EXPECT_EQ(Piece(ps, 2)->y, home - 50);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    p->MouseDown(140, 100, 1);
    EXPECT_EQ(p->Dragged(), nullptr);
}

TEST(CPictureTurn, DraggingEveryPieceUprightSolvesThroughThePointer)
{
    PuzzleScene ps(Pictures());
    auto p = ps.Make<CPictureTurn>("PictureTurn");
    ASSERT_TRUE(p);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        Orvo::SceneObject* piece = Piece(ps, i);
        // Grips the piece 30 pixels above its centre and turns it toward 0.
        ASSERT_TRUE(PointerPlay::TurnTo(*p, *ps.scene, *piece, int(piece->x), int(piece->y) - 30, 0));
        // Holds for the last piece too: the solved test runs in Update, not on the release. The
        // updates below also snap the piece to exactly 0.
        EXPECT_FALSE(p->IsSolved());
        for (int k = 0; k < 40; ++k)
            p->Update(1);
        EXPECT_EQ(piece->angle, 0);
    }
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    for (int k = 0; k < 60; ++k)
        p->Update(1);
    EXPECT_EQ(Piece(ps, 2)->y, Piece(ps, 2)->homeY - 50) << "the middle piece rises";
}

}  // namespace CPictureTurnTest
