// The turning tiles: the seeded turn signs and the start, the flag that hides the play behind a
// banner and the magnifier, the cross of tiles a click turns, the solved test after the turns
// have settled, the falling tiles, the drawn turn, skip and bad scenes.
#include "FlagHost.h"

#include "app/Random.h"
#include "game/puzzles/CSwitch.h"
#include "game/puzzles/PuzzleFactory.h"

#include <gtest/gtest.h>

namespace CSwitchTest {

using namespace PieceTest;

namespace {

// Four columns and three rows, 50 apart: tile 6 is at (150, 150) and tile 12 at (250, 200).
int TileX(int n) { return 100 + 50 * ((n - 1) % 4); }
int TileY(int n) { return 100 + 50 * ((n - 1) / 4); }

// The three pieces of a tile lie on the same spot, named 1_1 to 12_3. FRAME stands far from them
// as something the scene can hit that is no tile.
std::vector<Piece> Tiles()
{
    std::vector<Piece> v{{"FRAME", 600, 600}};
    for (int n = 1; n <= 12; ++n)
        for (int side = 1; side <= 3; ++side)
            v.push_back({std::to_string(n) + "_" + std::to_string(side), TileX(n), TileY(n)});
    return v;
}

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEventListener* made = MakePuzzle("Switch", ps.get());
        p.reset(dynamic_cast<CSwitch*>(made));
        ASSERT_TRUE(p);
        host.flags.insert("MIRRORSIGNS");
    }
    void Click(int n) { p->MouseDown(TileX(n), TileY(n), 1); }
    // A turn goes 0.03 a tick and ends in the 34th, and the solved test needs one update more, so
    // 40 cover both.
    void Settle()
    {
        for (int k = 0; k < 40; ++k)
            p->Update(1);
    }

    PieceScene ps{Tiles()};
    FlagHost host;
    HostGuard guard{&host};
    Canvas canvas;
    std::unique_ptr<CSwitch> p;
};

TEST_F(SwitchTest, SeededSignsAndTheCornerTurnedOver)
{
    EXPECT_EQ(p->mTypeID, 1001);
    // Each tile takes two numbers from the generator and only the low bit of the second is its
    // sign. The first must still be drawn, or the later signs would be read from the wrong draws.
    Orvo::CrtSRand(101);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        Orvo::CrtRand();
        const int sign = Orvo::CrtRand() & 1;
        const CSwitch::Tile& t = p->TileAt(n);
        EXPECT_EQ(t.sign, sign);
        // Tiles 1, 2 and 5 are the ones a click on tile 1 turns, so the start is a solved board
        // with that click applied, and one click there solves it.
        const float start = n == 1 || n == 2 || n == 5 ? 0.0f : 1.0f;
        EXPECT_EQ(t.value, start);
        EXPECT_EQ(t.target, start);
        const std::string name = std::to_string(n);
        EXPECT_TRUE(ps.Obj(name + "_1")->invisible);
        EXPECT_TRUE(ps.Obj(name + "_2")->hidden);
        EXPECT_TRUE(ps.Obj(name + "_3")->hidden);
        EXPECT_EQ(t.side1, ps.Obj(name + "_1"));
        // The sign picks which of two pieces serves as side 0: sign 1 the _2 piece, sign 0 the _3
        // piece.
        EXPECT_EQ(t.side0[1], ps.Obj(name + "_2"));
        EXPECT_EQ(t.side0[0], ps.Obj(name + "_3"));
    }
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(SwitchTest, WithoutTheSignsClicksOnlyShowTheClue)
{
    host.flags.clear();
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    Click(6);
    p->MouseDown(600, 600, 1);
    p->MouseDown(5, 5, 1); // on nothing
    EXPECT_EQ(host.Count("banner <MIRRORSIGNS_CLUE>"), 2);
    EXPECT_EQ(p->TileAt(6).target, 1);
    EXPECT_EQ(host.Count("sound TILE_BTN"), 0);
    // The magnifier over anything the scene can hit.
    p->MouseMove(5, 5);
    p->Draw(canvas.g.get());
    EXPECT_EQ(host.Count("cursor magnify"), 0);
    p->MouseMove(TileX(3), TileY(3));
    p->Draw(canvas.g.get());
    EXPECT_EQ(host.Count("cursor magnify"), 1);

    host.flags.insert("MIRRORSIGNS");
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<MIRRORSIGNS_INSTRUCTIONS>");
    p->Draw(canvas.g.get());
    EXPECT_EQ(host.Count("cursor magnify"), 1);
    p->MouseDown(600, 600, 1); // not a tile
    EXPECT_EQ(host.Count("sound TILE_BTN"), 0);
}

TEST_F(SwitchTest, AClickTurnsTheTileAndItsNeighbours)
{
    struct Case {
        int tile;
        std::vector<int> turned;
    };
    // Neighbours do not wrap round a row end: tile 4 turns 3 and 8 but not 5, and tile 5 leaves 4
    // alone.
    const Case cases[] = {
        {1, {1, 2, 5}},          {4, {3, 4, 8}},          {12, {8, 11, 12}},
        {2, {1, 2, 3, 6}},       {5, {1, 5, 6, 9}},       {10, {6, 9, 10, 11}},
        {6, {2, 5, 6, 7, 10}},   {7, {3, 6, 7, 8, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        float before[13];
        for (int n = 1; n <= 12; ++n)
            before[n] = p->TileAt(n).target;
        // No update runs between the two clicks of a case. That matters for tile 1, whose first
        // click turns every target to 1: the solved test never sees that board.
        Click(c.tile);
        for (int n = 1; n <= 12; ++n) {
            const bool turned = std::find(c.turned.begin(), c.turned.end(), n) != c.turned.end();
            EXPECT_EQ(p->TileAt(n).target, turned ? 1 - before[n] : before[n]) << "tile " << n;
        }
        Click(c.tile); // taken while the tiles still turn: back as they were
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(p->TileAt(n).target, before[n]);
        p->Update(5);
    }
    EXPECT_EQ(host.Count("sound TILE_BTN"), 16);
}

TEST_F(SwitchTest, SolvedOnceTheTurnsHaveSettledThenTheTilesFall)
{
    Click(1);
    p->Update(20);
    EXPECT_FLOAT_EQ(p->TileAt(1).value, 0.6f);
    EXPECT_EQ(p->TileAt(3).value, 1);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    // 20 ticks are spent; 14 more make 34, and 34 x 0.03 is 1.02, which is held at 1.
    for (int k = 0; k < 14; ++k)
        p->Update(1);
    EXPECT_EQ(p->TileAt(1).value, 1);
    EXPECT_EQ(host.Count("action SOLVED"), 0); // the update that finished the turn
    p->Update(1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_TRUE(p->IsSolved());
    EXPECT_FALSE(p->IsInPlay());

    Orvo::SceneObject* one = ps.Obj("1_1");
    const float y0 = one->y;
    // The fall runs at 0.01 a tick, so 10 ticks give 0.1. The alpha is set while drawing, so Draw
    // has to come before its check: 255 - 25.5 is 229.5.
    p->Update(10);
    EXPECT_FLOAT_EQ(p->FallTime(), 0.1f);
    EXPECT_FLOAT_EQ(one->y, y0 + 40);
    EXPECT_FLOAT_EQ(one->angle, p->TileAt(1).sign ? 10.0f : -10.0f);
    p->Draw(canvas.g.get());
    EXPECT_FLOAT_EQ(one->alpha, 255 - 0.1f * 255);
    p->Update(95); // past the end: held at 1, nothing moves
    EXPECT_EQ(p->FallTime(), 1);
    EXPECT_FLOAT_EQ(one->y, y0 + 40);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    Click(1);
    EXPECT_EQ(p->TileAt(1).target, 1);
}

TEST_F(SwitchTest, DrawsTheTurnFromOneSideToTheOther)
{
    Click(6); // tiles 2, 5, 6, 7, 10 turn
    // 50/3 ticks of 0.03 make 0.5. Tiles 2 and 5 turn from 0 to 1 and the others from 1 to 0, so
    // both directions meet halfway and share the same expected angles and alpha.
    p->Update(50.0f / 3);
    for (int n : {2, 5, 6, 7, 10}) {
        SCOPED_TRACE(n);
        const CSwitch::Tile& t = p->TileAt(n);
        ASSERT_FLOAT_EQ(t.value, 0.5f);
        canvas.Clear();
        p->Draw(canvas.g.get());
        Orvo::SceneObject* side0 = t.side0[t.sign];
        EXPECT_FLOAT_EQ(t.side1->angle, t.sign ? -45.0f : 45.0f);
        EXPECT_FLOAT_EQ(side0->angle, t.sign ? 45.0f : -45.0f);
        EXPECT_FLOAT_EQ(side0->alpha, 127.5f);
        EXPECT_TRUE(canvas.Drawn(TileX(n), TileY(n)));
    }
    // Side 0 alone at rest, upright and opaque.
    for (int k = 0; k < 40; ++k)
        p->Update(1);
    const CSwitch::Tile& t = p->TileAt(6);
    ASSERT_EQ(t.value, 0);
    canvas.Clear();
    p->Draw(canvas.g.get());
    EXPECT_EQ(t.side0[t.sign]->angle, 0);
    EXPECT_EQ(t.side0[t.sign]->alpha, 255);
    EXPECT_TRUE(canvas.Drawn(TileX(6), TileY(6)));
    EXPECT_TRUE(canvas.Drawn(TileX(3), TileY(3)));
}

TEST_F(SwitchTest, SkipTurnsEveryTileToSideOneAndReportsOnceMore)
{
    Click(7);
    Settle();
    EXPECT_FALSE(p->Skip());
    EXPECT_EQ(host.Count("sound TILE_BTN"), 2);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(p->TileAt(n).target, 1);
    // Skip only sets the targets, so the puzzle stays in play until the turns are done and the
    // usual solved test sends SOLVED.
    EXPECT_TRUE(p->IsInPlay());
    Settle();
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_FALSE(p->IsInPlay());
}

TEST(SwitchScenes, MissingTilesAndNoSceneDoNotCrash)
{
    FlagHost host;
    host.flags.insert("MIRRORSIGNS");
    HostGuard guard(&host);
    Canvas canvas;
    // Tile 3 has only its side 1 piece and tile 7 only one of its side 0 pieces, so each kind of
    // gap is met.
    PieceScene ps({{"3_1", 200, 100}, {"7_2", 150, 150}});
    for (Orvo::QelFile* scene : {ps.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        CSwitch p(scene);
        p.MouseDown(200, 100, 1);
        p.MouseDown(150, 150, 1);
        for (int k = 0; k < 50; ++k) {
            p.Update(1);
            p.Draw(canvas.g.get());
        }
        p.Skip();
        // 200 ticks are more than a turn of 34 and a fall of 100 together.
        for (int k = 0; k < 200; ++k)
            p.Update(1);
        p.Draw(canvas.g.get());
    }
}

} // namespace

}  // namespace CSwitchTest
