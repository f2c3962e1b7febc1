// The tile picture: the seeded shuffle made solvable, slides into the empty cell, the picture
// reached by clicks, the picture completed by the script, skip, restart and the scene's saved
// states.
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CTiles.h"
#include "game/shell/KeyValueStore.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>
#include <gtest/gtest.h>
#include <cstdlib>

namespace CTilesTest {

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec TileGrid()
{
    // Twelve pictures in three columns and four rows, 100 px apart. Object names count from 1
    // while tiles and cells count from 0, so tile 9 is object "10", with its home in cell 9 at
    // (50, 350).
    SceneTest::SceneSpec s;
    for (int i = 0; i < 12; ++i)
        s.Add(s.AddName(std::to_string(i + 1), {{0, 0, 80, 80}}), int16_t(50 + 100 * (i % 3)),
              int16_t(50 + 100 * (i / 3)));
    return s;
}

// Object "2" is hidden before the puzzle is made. It stands for the missing tile 1, and showing it
// counts as completing the picture.
struct TileGame : PuzzleScene {
    TileGame() : PuzzleScene(TileGrid())
    {
        scene->FindObject("2")->hidden = true;
        puzzle = Make<CTiles>("TILES");
    }
    // A snapshot of the tile number in each cell, with -1 for the empty one.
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
        // Cell i is turned back into scene coordinates, so the press goes through the same hit
        // test as a player's. A slide covers 3 px per update of 1 and so needs 34 updates for its
        // 100 px; 40 leave it finished before the next click.
        for (int i = 0; i < 12; ++i)
            if (puzzle->Cell(i).tile == t)
                puzzle->MouseDown(50 + 100 * (i % 3), 50 + 100 * (i / 3), 1);
        for (int k = 0; k < 40; ++k)
            puzzle->Update(1);
    }
    std::unique_ptr<CTiles> puzzle;
};

// The twelve seeded exchanges give this, which no slides can finish; the first two tiles are
// then exchanged once more.
const std::array<int, 12> kShuffled = {8, 7, 6, 3, 10, 4, 2, -1, 9, 0, 11, 5};
// One exchange of two tiles with the gap left in place turns an arrangement that slides cannot
// finish into one that they can.
const std::array<int, 12> kStart = {7, 8, 6, 3, 10, 4, 2, -1, 9, 0, 11, 5};

// Gives each arrangement its own key. Every cell takes four bits holding tile + 1, so the gap
// becomes 0 and tile 11 becomes 12; twelve cells fill 48 of the 64 bits.
uint64_t Pack(const std::array<int, 12>& tiles)
{
    uint64_t key = 0;
    for (int t : tiles)
        key = key << 4 | uint64_t(t + 1);
    return key;
}

// The cells to click, in order, to bring the tiles home: a best-first search weighted towards
// the tiles' distance from their cells, which finds a (not the shortest) way quickly.
std::vector<int> SlidesToThePicture(const std::array<int, 12>& start)
{
    // Sums the rows and columns each tile is away from its home cell. The gap is left out, and a
    // sum of 0 still means the finished picture, because the gap then has just cell 1 left to
    // stand in.
    auto distance = [](const std::array<int, 12>& a) {
        int d = 0;
        for (int c = 0; c < 12; ++c)
            if (a[c] >= 0)
                d += std::abs(c / 3 - a[c] / 3) + std::abs(c % 3 - a[c] % 3);
        return d;
    };
    struct Node {
        int f, g;
        std::array<int, 12> tiles;
        // Reversed on purpose: std::priority_queue hands out the largest element, and the search
        // wants the node with the smallest f.
        bool operator<(const Node& o) const { return f > o.f; }
    };
    std::priority_queue<Node> open;
    // Also serves as the set of states already reached, so no state is queued twice.
    std::unordered_map<uint64_t, std::pair<uint64_t, int>> from; // state -> previous state, clicked cell
    std::unordered_map<uint64_t, std::array<int, 12>> seen;
    open.push({3 * distance(start), 0, start});
    // The clicked cell of -1 marks the start and ends the walk back along the path.
    from[Pack(start)] = {0, -1};
    while (!open.empty()) {
        Node n = open.top();
        open.pop();
        if (distance(n.tiles) == 0) {
            std::vector<int> clicks;
            // Follows the links from the finished picture back to the start, which collects the
            // clicks last first; they are reversed on return.
            for (uint64_t k = Pack(n.tiles); from[k].second >= 0; k = from[k].first)
                clicks.push_back(from[k].second);
            return {clicks.rbegin(), clicks.rend()};
        }
        const int gap = int(std::find(n.tiles.begin(), n.tiles.end(), -1) - n.tiles.begin());
        // The row comparison stops a step round the edge, such as from gap 3 to cell 2. The test
        // for c < 0 has to stay as well: with the gap in cell 0, c is -1, and -1 / 3 is 0, the
        // same row.
        for (int c : {gap - 1, gap + 1, gap - 3, gap + 3}) {
            if (c < 0 || c >= 12 || ((c == gap - 1 || c == gap + 1) && c / 3 != gap / 3))
                continue;
            std::array<int, 12> next = n.tiles;
            std::swap(next[c], next[gap]);
            uint64_t key = Pack(next);
            if (from.count(key))
                continue;
            // The tile in cell c moves into the gap, so c is the cell a player has to click.
            from[key] = {Pack(n.tiles), c};
            open.push({n.g + 1 + 3 * distance(next), n.g + 1, next});
        }
        // Bounds memory and time. Giving up returns an empty list, which the calling test treats
        // as a failure.
        if (from.size() > 2000000)
            break;
    }
    return {};
}

} // namespace

TEST(CTiles, SeededShuffleGivesTheKnownStart)
{
    // The shared generator is set to a seed of the test's own first, and the known start must
    // still come out. The other tests rely on this and compare with kStart without seeding at all.
    Orvo::CrtSRand(12345);
    TileGame g;
    ASSERT_TRUE(g.puzzle);
    EXPECT_EQ(g.Tiles(), kStart);
    // Cell 1 is the home of the gap. The neighbour checks below cover one inner link and three
    // edges of the grid, where -1 means there is no neighbour.
    EXPECT_EQ(g.puzzle->Cell(1).homeTile, -1);
    EXPECT_EQ(g.puzzle->Cell(4).left, 3);
    EXPECT_EQ(g.puzzle->Cell(5).right, -1);
    EXPECT_EQ(g.puzzle->Cell(9).down, -1);
    EXPECT_EQ(g.puzzle->Cell(2).up, -1);
    EXPECT_EQ(g.puzzle->GetInstructions(), "<TILES>");

    // The first update lays the pictures out by the cells that hold them.
    g.puzzle->Update(1);
    EXPECT_EQ(g.scene->FindObject("9")->x, 150); // tile 8 in cell 1
    EXPECT_EQ(g.scene->FindObject("1")->y, 350); // tile 0 in cell 9
}

TEST(CTiles, SlidesOnlyIntoTheEmptyNeighbourAndNotDuringASlide)
{
    TileGame g;
    g.puzzle->Update(1);
    // Cell 7 is empty; tile 9 (cell 8) and tile 10 (cell 4) are next to it, tile 8 (cell 1) is not.
    g.ClickTile(8);
    EXPECT_EQ(g.Tiles(), kStart);
    EXPECT_EQ(g.host.Count("sound tile_click"), 0);

    g.puzzle->MouseDown(250, 250, 1); // tile 9 in cell 8
    EXPECT_EQ(g.host.Count("sound tile_click"), 1);
    // The moving cell is the one the tile leaves, and it keeps that number until the slide has
    // ended.
    EXPECT_EQ(g.puzzle->MovingCell(), 8);
    // Cell 4 holds tile 10, which is next to the gap, so nothing but the running slide can be the
    // reason for refusing this press.
    g.puzzle->MouseDown(150, 150, 1); // during the slide: ignored
    EXPECT_EQ(g.puzzle->MovingCell(), 8);
    for (int k = 0; k < 10; ++k)
        g.puzzle->Update(1);
    // Ten updates cover 0.3 of the way from x 250 to 150, so the picture stands at 220.
    EXPECT_NEAR(g.scene->FindObject("10")->x, 250 - 0.3f * 100, 0.01f);
    for (int k = 0; k < 30; ++k)
        g.puzzle->Update(1);
    EXPECT_EQ(g.puzzle->MovingCell(), -1);
    EXPECT_EQ(g.puzzle->Cell(7).tile, 9);
    EXPECT_EQ(g.puzzle->Cell(8).tile, -1);
    // Compared exactly: the finished slide must leave the picture on its cell's coordinates, with
    // no rounding left over from the steps.
    EXPECT_EQ(g.scene->FindObject("10")->x, 150);
    EXPECT_EQ(g.host.Count("sound tile_click"), 1);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
}

TEST(CTiles, OnlyStartsThatSlidesCanFinishAreKept)
{
    auto solvable = [](std::array<int, 12> a) {
        int tiles[12];
        std::copy(a.begin(), a.end(), tiles);
        return CTiles::Solvable(tiles);
    };
    const std::array<int, 12> picture = {0, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // A slide is one exchange that moves the gap by one cell, so the parity of the exchanges must
    // match the parity of the gap's distance from home. Moving the gap from cell 1 to cell 5 in
    // one exchange breaks this: the distance is two. The last two rows are not proper arrangements
    // at all.
    struct Case {
        const char* what;
        std::array<int, 12> tiles;
        bool solvable;
    } cases[] = {
        {"the picture", picture, true},
        {"one slide away", {-1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true},
        {"two tiles exchanged", {0, -1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11}, false},
        {"the gap moved two cells by an exchange", {0, 5, 2, 3, 4, -1, 6, 7, 8, 9, 10, 11}, false},
        {"the seeded draw", kShuffled, false},
        {"the start", kStart, true},
        {"no gap", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},
        {"a tile twice", {0, -1, 2, 2, 4, 5, 6, 7, 8, 9, 10, 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(solvable(c.tiles), c.solvable);
    }
}

TEST(CTiles, ClicksSlideTheStartToThePicture)
{
    TileGame g;
    g.puzzle->Update(1);
    // The whole path is worked out beforehand from the cells' contents, then played through real
    // clicks.
    const std::vector<int> clicks = SlidesToThePicture(g.Tiles());
    ASSERT_FALSE(clicks.empty());
    for (int cell : clicks) {
        // The search stops at the first finished state, so no state before the last click may
        // count as solved.
        ASSERT_FALSE(g.puzzle->IsSolved());
        g.ClickTile(g.puzzle->Cell(cell).tile);
    }
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    // One sound per click shows that every click of the path was accepted as a slide.
    EXPECT_EQ(g.host.Count("sound tile_click"), int(clicks.size()));
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        if (i == 2)
            continue;
        const Orvo::SceneObject* o = g.scene->FindObject(std::to_string(i).c_str());
        EXPECT_EQ(o->x, o->homeX);
        EXPECT_EQ(o->y, o->homeY);
    }
}

TEST(CTiles, ShownMissingPictureSolvesSilentlyAndSkipPutsTilesHome)
{
    TileGame g;
    g.puzzle->Update(1);
    // Plays the part of the script. The puzzle notices the shown picture at its next update,
    // counts itself solved and sends no report of its own.
    g.scene->FindObject("2")->hidden = false;
    g.puzzle->Update(1);
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    // Object "9" was lying in cell 1 at x 150 and has to be back at 250.
    EXPECT_EQ(g.scene->FindObject("9")->x, g.scene->FindObject("9")->homeX);

    TileGame h;
    h.puzzle->Update(1);
    // Starts a slide so that Skip has to break it off as well as put the tiles home.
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
    // The fixture hid object "2" by hand, so on the reloaded scene that mark can come from the
    // store alone. Without it the first update would find the picture shown and count the puzzle
    // as solved.
    ASSERT_TRUE(fresh->LoadObjectStates(store, 0));
    EXPECT_TRUE(fresh->FindObject("2")->hidden);
    std::unique_ptr<CEventListener> again(MakePuzzle("tiles", fresh.get()));
    auto* q = dynamic_cast<CTiles*>(again.get());
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->LoadState(&store));
    // The click before saving leaves no trace: the loaded puzzle begins from the same start.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(q->Cell(i).tile, kStart[i]);
    q->Update(1);
    EXPECT_TRUE(q->IsInPlay());
}

TEST(CTiles, MissingObjectsDoNotCrash)
{
    // Just tile 4 has an object. The absent object "2" must not be taken for a shown one, so the
    // puzzle stays in play.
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

}  // namespace CTilesTest
