// The tile picture: the seeded shuffle, slides into the empty cell, the picture completed by the
// script, skip, restart and the scene's saved states.
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CTiles.h"
#include "game/shell/KeyValueStore.h"

#include <array>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec TileGrid()
{
    SceneTest::SceneSpec s;
    for (int i = 0; i < 12; ++i)
        s.Add(s.AddName(std::to_string(i + 1), {{0, 0, 80, 80}}), int16_t(50 + 100 * (i % 3)),
              int16_t(50 + 100 * (i / 3)));
    return s;
}

struct TileGame : PuzzleScene {
    TileGame() : PuzzleScene(TileGrid())
    {
        scene->FindObject("2")->hidden = true;
        puzzle = Make<CTiles>("TILES");
    }
    std::array<int, 12> Tiles() const
    {
        std::array<int, 12> a{};
        for (int i = 0; i < 12; ++i)
            a[i] = puzzle->Cell(i).tile;
        return a;
    }
    // Clicks the picture of tile t wherever it stands, and lets a slide finish.
    void ClickTile(int t)
    {
        for (int i = 0; i < 12; ++i)
            if (puzzle->Cell(i).tile == t)
                puzzle->MouseDown(50 + 100 * (i % 3), 50 + 100 * (i / 3), 1);
        for (int k = 0; k < 40; ++k)
            puzzle->Update(1);
    }
    std::unique_ptr<CTiles> puzzle;
};

const std::array<int, 12> kStart = {8, 7, 6, 3, 10, 4, 2, -1, 9, 0, 11, 5};

} // namespace

TEST(CTiles, SeededShuffleGivesTheKnownStart)
{
    Orvo::CrtSRand(12345);
    TileGame g;
    ASSERT_TRUE(g.puzzle);
    EXPECT_EQ(g.Tiles(), kStart);
    EXPECT_EQ(g.puzzle->Cell(1).homeTile, -1);
    EXPECT_EQ(g.puzzle->Cell(4).left, 3);
    EXPECT_EQ(g.puzzle->Cell(5).right, -1);
    EXPECT_EQ(g.puzzle->Cell(9).down, -1);
    EXPECT_EQ(g.puzzle->Cell(2).up, -1);
    EXPECT_EQ(g.puzzle->GetInstructions(), "<TILES>");

    // The first update lays the pictures out by the cells that hold them.
    g.puzzle->Update(1);
    EXPECT_EQ(g.scene->FindObject("9")->x, 50);  // tile 8 in cell 0
    EXPECT_EQ(g.scene->FindObject("1")->y, 350); // tile 0 in cell 9
}

TEST(CTiles, SlidesOnlyIntoTheEmptyNeighbourAndNotDuringASlide)
{
    TileGame g;
    g.puzzle->Update(1);
    // Cell 7 is empty; tile 9 (cell 8) and tile 10 (cell 4) are next to it, tile 8 (cell 0) is not.
    g.ClickTile(8);
    EXPECT_EQ(g.Tiles(), kStart);
    EXPECT_EQ(g.host.Count("sound tile_click"), 0);

    g.puzzle->MouseDown(250, 250, 1); // tile 9 in cell 8
    EXPECT_EQ(g.host.Count("sound tile_click"), 1);
    EXPECT_EQ(g.puzzle->MovingCell(), 8);
    g.puzzle->MouseDown(150, 150, 1); // during the slide: ignored
    EXPECT_EQ(g.puzzle->MovingCell(), 8);
    for (int k = 0; k < 10; ++k)
        g.puzzle->Update(1);
    EXPECT_NEAR(g.scene->FindObject("10")->x, 250 - 0.3f * 100, 0.01f);
    for (int k = 0; k < 30; ++k)
        g.puzzle->Update(1);
    EXPECT_EQ(g.puzzle->MovingCell(), -1);
    EXPECT_EQ(g.puzzle->Cell(7).tile, 9);
    EXPECT_EQ(g.puzzle->Cell(8).tile, -1);
    EXPECT_EQ(g.scene->FindObject("10")->x, 150);
    EXPECT_EQ(g.host.Count("sound tile_click"), 1);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
}

TEST(CTiles, TheSeededStartCannotBeSlidToThePicture)
{
    // A slide swaps the gap with a neighbour: it flips the parity of the arrangement and moves
    // the gap by one step. From the start the parity is odd while the gap (cell 7) is an even
    // number of steps (row 2 col 1 to row 0 col 1) from its home, so slides never end solved.
    std::array<int, 12> perm{};
    for (int i = 0; i < 12; ++i)
        perm[i] = kStart[i] < 0 ? 1 : kStart[i];
    int swaps = 0;
    for (int i = 0; i < 12; ++i)
        while (perm[i] != i) {
            std::swap(perm[i], perm[perm[i]]);
            ++swaps;
        }
    int gapSteps = std::abs(7 / 3 - 1 / 3) + std::abs(7 % 3 - 1 % 3);
    EXPECT_NE(swaps % 2, gapSteps % 2);
}

TEST(CTiles, ShownMissingPictureSolvesSilentlyAndSkipPutsTilesHome)
{
    TileGame g;
    g.puzzle->Update(1);
    g.scene->FindObject("2")->hidden = false;
    g.puzzle->Update(1);
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    EXPECT_EQ(g.scene->FindObject("9")->x, g.scene->FindObject("9")->homeX);

    TileGame h;
    h.puzzle->Update(1);
    h.puzzle->MouseDown(250, 250, 1);
    EXPECT_FALSE(h.puzzle->Skip());
    EXPECT_EQ(h.puzzle->MovingCell(), -1);
    for (int i = 1; i <= 12; ++i) {
        const Orvo::SceneObject* o = h.scene->FindObject(std::to_string(i).c_str());
        EXPECT_EQ(o->x, o->homeX);
        EXPECT_EQ(o->y, o->homeY);
    }
    h.puzzle->Update(1);
    h.puzzle->MouseDown(150, 250, 1);
    EXPECT_EQ(h.puzzle->MovingCell(), -1);
    EXPECT_EQ(h.host.Count("action SOLVED"), 0);
}

TEST(CTiles, RestartAndReloadStartTheSameWay)
{
    TileGame g;
    g.ClickTile(9);
    KeyValueStore store;
    ASSERT_TRUE(g.scene->SaveObjectStates(store, 0));
    EXPECT_TRUE(g.puzzle->SaveState(&store));
    auto fresh = g.Reload();
    ASSERT_TRUE(fresh->LoadObjectStates(store, 0));
    EXPECT_TRUE(fresh->FindObject("2")->hidden);
    std::unique_ptr<CEventListener> again(MakePuzzle("tiles", fresh.get()));
    auto* q = dynamic_cast<CTiles*>(again.get());
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->LoadState(&store));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(q->Cell(i).tile, kStart[i]);
    q->Update(1);
    EXPECT_TRUE(q->IsInPlay());
}

TEST(CTiles, MissingObjectsDoNotCrash)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("5", {{0, 0, 80, 80}}), 50, 50);
    PuzzleScene ps(s);
    auto p = ps.Make<CTiles>("tiles");
    ASSERT_TRUE(p);
    for (int k = 0; k < 3; ++k) {
        p->MouseDown(50, 50, 1);
        p->Update(20);
    }
    EXPECT_TRUE(p->IsInPlay());
}
