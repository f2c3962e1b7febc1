// Hex trap: board geometry, the animal's choice of run, blocking by click, the catch report,
// the escape with its start-over, restart and skip.
#include "game/scene/SceneFixture.h"

#include "game/puzzles/CEscape.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CEscapeTest {

namespace {

// Plays the hex board without a screen: clicks go in at cell positions, single updates move time
// on, and the host's log gives sounds, banners and actions in the order they happened. A turn has
// a fixed course that the tests follow: a click blocks a cell, its tile falls, and only then does
// the mouse choose a direction and walk, with clicks ignored until it arrives. Positions that
// would take many turns to reach are written straight into the puzzle's fields. The fixture makes
// the puzzle through the factory, on a scene with just the parts it draws.
struct RecordingHost : QuietPuzzleHost {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    void ShowTopMessage(const std::string& text, float seconds) override
    {
        log.push_back("banner " + text + " " + std::to_string(int(seconds)));
    }
    std::vector<std::string> log;
};

// A 40x40 opaque tile, a shadow and one mouse sprite in an opaque atlas.
class EscapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is installed before the puzzle is made, so that the puzzle has one from its
        // construction on.
        SetPuzzleHost(&host);
        SceneTest::SceneSpec s;
        s.Add(s.AddName("TILE", {{0, 0, 40, 40}}), 0, 0);
        s.Add(s.AddName("SHADOW", {{0, 0, 20, 10}}), 0, 0);
        s.Add(s.AddName("MOUSE_0_0", {{0, 0, 20, 20}}), 0, 0);
        dir.Write("HEX", s);
        scene = std::make_unique<Orvo::QelFile>(&app, "HEX", false);
        auto* atlas = new Orvo::MemoryImage();
        atlas->Create(40, 40);
        std::fill(atlas->GetBits(), atlas->GetBits() + 1600, 0xFF808080u);
        // The pixels were written directly through GetBits, so the image has to be told that they
        // changed.
        atlas->NotifyBitsChanged();
        scene->atlasImage = atlas;
        // If the factory made another type, the cast gives null and the assertion below ends the
        // test before it is used.
        escape.reset(dynamic_cast<CEscape*>(MakePuzzle("escape", scene.get())));
        ASSERT_TRUE(escape);
    }
    // Removes the pointer to the host while the host still exists; the fixture's members are
    // destroyed only after this.
    void TearDown() override { SetPuzzleHost(nullptr); }

    // The row's height on the screen depends on the column, since neighbouring columns are offset
    // by half a cell, so CellY needs both.
    void Click(int c, int r) { escape->MouseDown(CEscape::CellX(c), CEscape::CellY(c, r), 1); }
    void Run(int ticks)
    {
        for (int t = 0; t < ticks; ++t)
            escape->Update(1.0f);
    }
    // Puts down a cell that has already fallen, with no sound and no pending turn, so a board can
    // be prepared without the mouse moving. A real click starts the fall and the turn.
    void Block(int c, int r)
    {
        escape->blocked[r * CEscape::kStride + c] = true;
        escape->lift[r * CEscape::kStride + c] = 0;
    }
    void ExpectStartState()
    {
        EXPECT_EQ(escape->mouseColumn, 6);
        EXPECT_EQ(escape->mouseRow, 5);
        EXPECT_EQ(escape->targetColumn, 6);
        EXPECT_EQ(escape->targetRow, 5);
        EXPECT_EQ(escape->heading, 0);
        EXPECT_EQ(escape->stepProgress, 0.0f);
        for (int r = 0; r < CEscape::kRows; ++r)
            for (int c = 0; c < CEscape::kColumns; ++c) {
                EXPECT_FALSE(escape->blocked[r * CEscape::kStride + c]);
                EXPECT_EQ(escape->lift[r * CEscape::kStride + c], 1.0f);
            }
    }

    RecordingHost host;
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    std::unique_ptr<Orvo::QelFile> scene;
    // Declared after the scene so that it is destroyed first, while the scene it was made on is
    // still there.
    std::unique_ptr<CEscape> escape;
};

// Even columns sit half a cell lower, so the same direction changes the row differently: direction
// 0 leads from (6, 5) to (7, 6), but from (5, 5) to (6, 5). Directions 1 and 4 are straight down
// and up in both.
TEST(EscapeGeometry, NeighboursOfEvenAndOddColumns)
{
    struct Case {
        int c, r, d, nc, nr;
        bool inside;
    } cases[] = {
        {6, 5, 0, 7, 6, true},   {6, 5, 1, 6, 6, true},   {6, 5, 2, 5, 6, true},   {6, 5, 3, 5, 5, true},
        {6, 5, 4, 6, 4, true},   {6, 5, 5, 7, 5, true},   {5, 5, 0, 6, 5, true},   {5, 5, 2, 4, 5, true},
        {5, 5, 3, 4, 4, true},   {5, 5, 5, 6, 4, true},   {0, 0, 3, -1, 0, false}, {12, 9, 0, 13, 10, false},
        {1, 0, 4, 1, -1, false}, {11, 0, 5, 12, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.c) + "," + std::to_string(k.r) + " d" + std::to_string(k.d));
        // 99 is no result of any case, so it would show if the cell weren't written. Off the board
        // the answer is false, yet the outside cell is still stored, and the escape walks to such
        // a cell.
        int nc = 99, nr = 99;
        EXPECT_EQ(CEscape::Neighbour(k.c, k.r, k.d, nc, nr), k.inside);
        EXPECT_EQ(nc, k.nc);
        EXPECT_EQ(nr, k.nr);
    }
}

TEST_F(EscapeTest, StartsInTheMiddleOfAFreeBoard)
{
    EXPECT_EQ(escape->mTypeID, 1000);
    ExpectStartState();
    EXPECT_TRUE(escape->IsInPlay());
    EXPECT_EQ(escape->GetInstructions(), "<ESCAPE_INSTRUCTIONS>");
}

TEST_F(EscapeTest, PathCostsAndTheCheapestLowestDirection)
{
    EXPECT_EQ(escape->PathCost(6, 5, 1), 4); // four cells down to the edge
    EXPECT_EQ(escape->PathCost(0, 5, 3), 0); // the first step leaves the board
    // Edge cells: two directions leave at once; the lower one wins.
    EXPECT_EQ(escape->BestDirection(0, 5), 2);
    EXPECT_EQ(escape->BestDirection(12, 4), 0);
    // The figures fit one per cell on the run plus two for each blocked neighbour of such a cell.
    // (7, 8) touches (6, 7) and (6, 8), so 4 + 2 * 2 = 8; blocking (6, 7) next adds its neighbours
    // (6, 6) and (6, 8), making 12.
    Block(7, 8);
    EXPECT_EQ(escape->PathCost(6, 5, 1), 8);
    Block(6, 7); // further on the run: adds to its neighbours' cost, does not stop it
    EXPECT_EQ(escape->PathCost(6, 5, 1), 12);
    // Now the very first step is blocked. The -1 means no way at all and must not win as the
    // lowest cost.
    Block(6, 6);
    EXPECT_EQ(escape->PathCost(6, 5, 1), -1);
    EXPECT_NE(escape->BestDirection(6, 5), 1);
}

TEST_F(EscapeTest, BlockedCellFallsThenTheMouseSteps)
{
    Click(6, 5); // the mouse's own cell
    EXPECT_TRUE(host.log.empty());
    Click(6, 6);
    EXPECT_EQ(host.log, std::vector<std::string>{"sound BUTTON"});
    EXPECT_TRUE(escape->turnPending);
    Click(6, 6); // already blocked
    EXPECT_EQ(host.log.size(), 1u);
    // A tile takes about 20 updates to fall. Checking after 19 and after 21 leaves room for
    // rounding in the summed fractions.
    Run(19);
    EXPECT_TRUE(escape->turnPending);
    EXPECT_EQ(escape->targetColumn, 6);
    Run(2);
    EXPECT_FALSE(escape->turnPending);
    // Which way it goes is left open; the test only asks that the target fits the heading and that
    // the blocked direction 1 isn't taken.
    int d = escape->heading;
    int nc, nr;
    ASSERT_TRUE(CEscape::Neighbour(6, 5, d, nc, nr));
    EXPECT_EQ(escape->targetColumn, nc);
    EXPECT_EQ(escape->targetRow, nr);
    EXPECT_NE(d, 1);
    Click(0, 0); // the mouse walks: ignored
    EXPECT_EQ(host.log.size(), 1u);
    // One step lasts about 50 updates; after 51 the mouse stands on its target and clicks count
    // again.
    Run(51);
    EXPECT_EQ(escape->mouseColumn, nc);
    EXPECT_EQ(escape->mouseRow, nr);
    Click(0, 0);
    EXPECT_EQ(host.log.size(), 2u);
}

TEST_F(EscapeTest, AllSixNeighboursBlockedCatchesTheMouseAndReportsEveryTurn)
{
    for (int d = 0; d < 5; ++d) {
        int nc, nr;
        CEscape::Neighbour(6, 5, d, nc, nr);
        Block(nc, nr);
    }
    int lc, lr;
    CEscape::Neighbour(6, 5, 5, lc, lr);
    // The sixth neighbour is blocked by a real click, because only a click starts the turn in
    // which the catch is noticed.
    Click(lc, lr);
    Run(30);
    EXPECT_EQ(host.log, (std::vector<std::string>{"sound BUTTON", "sound FISH", "action SOLVED"}));
    EXPECT_EQ(escape->mouseColumn, 6);
    EXPECT_TRUE(escape->IsInPlay());
    // The caught mouse doesn't end the game: another click anywhere is another turn, and SOLVED is
    // reported again.
    Click(0, 0);
    Run(30);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "action SOLVED"), 2);
}

TEST_F(EscapeTest, EscapeShowsTheMessageAndStartsOverOneSecondLater)
{
    // Place and target must be set together. If they differed, the mouse would count as walking
    // and the click would be ignored.
    escape->mouseColumn = escape->targetColumn = 0;
    escape->mouseRow = escape->targetRow = 5;
    Click(12, 0);
    Run(21);
    EXPECT_EQ(host.log, (std::vector<std::string>{"sound BUTTON", "banner <ESCAPE_FAILED> 5"}));
    // From even column 0, direction 2 leads to (-1, 6), outside the board.
    EXPECT_EQ(escape->targetColumn, -1);
    EXPECT_EQ(escape->targetRow, 6);
    EXPECT_EQ(escape->heading, 2);
    Run(60); // off the board now; the board is about to start over
    EXPECT_EQ(escape->mouseColumn, -1);
    Click(6, 0);
    EXPECT_EQ(host.log.size(), 2u);
    // 126 updates in all. The escape is decided after about 20 and the board starts over about 100
    // later, so the second runs from that decision and not from the end of the walk.
    Run(45);
    ExpectStartState();
    EXPECT_EQ(escape->restartTimer, 0.0f);
}

TEST_F(EscapeTest, DrawPlacesTheMouseAndSinksBlockedTiles)
{
    Orvo::MemoryImage target;
    target.Create(1024, 768);
    Orvo::Graphics g(&target);
    Block(12, 9);
    // Block leaves the lift at 0, so the half-sunk height has to be set after it.
    escape->lift[9 * CEscape::kStride + 12] = 0.5f;
    escape->Draw(&g);
    // Heading 0 shifts the sprite by (10, 5); the shadow sits back at the cell point.
    EXPECT_EQ(scene->FindObject("MOUSE_0_0")->x, 302.0f);
    EXPECT_EQ(scene->FindObject("MOUSE_0_0")->y, 255.0f);
    EXPECT_EQ(scene->FindObject("SHADOW")->x, 312.0f);
    EXPECT_EQ(scene->FindObject("SHADOW")->y, 260.0f);
    // The last tile drawn is the even column 12 of row 9, half sunk.
    Orvo::SceneObject* tile = scene->FindObject("TILE");
    EXPECT_EQ(tile->x, float(CEscape::CellX(12)));
    // One part serves for all tiles, so it keeps the place and tint of the last one drawn. At half
    // lift that tile is 3 px off its cell point.
    EXPECT_EQ(tile->y, float(CEscape::CellY(12, 9) - 3));
    // Half of 255 is cut to 127, which makes 191 for red and green. Blue stays full, so a sinking
    // tile looks bluer.
    EXPECT_EQ(tile->tintR, 64 + 127);
    EXPECT_EQ(tile->tintG, 64 + 127);
    EXPECT_EQ(tile->tintB, 255);
}

TEST_F(EscapeTest, RestartAndSkipAndNothingSaved)
{
    Click(3, 3);
    // Long enough for the fall and the whole step, about 70 updates, so Restart has both a blocked
    // cell and a moved mouse to undo.
    Run(100);
    EXPECT_TRUE(escape->Restart());
    ExpectStartState();
    host.log.clear();
    escape->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(escape.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    KeyValueStore store;
    EXPECT_TRUE(escape->SaveState(&store));
    EXPECT_TRUE(escape->LoadState(&store));
}

} // namespace

}  // namespace CEscapeTest
