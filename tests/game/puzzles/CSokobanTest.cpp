// The box pusher on small levels painted into the layer pictures of a scene built here.
#include "game/scene/SceneFixture.h"

#include "game/puzzles/CSokoban.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CSokobanTest {

namespace {

// Plays CSokoban on small levels whose walls, boxes and places are single pixels in a shared atlas
// picture. Load writes the scene and its picture, Make asks the factory for the puzzle, and Draw
// builds the cells from the layers, so a test draws before it looks at a cell. A step is a click
// on an arrow followed by an update long enough to finish it; a restart is only requested by the
// input or update and carried out by the next Draw. The host writes sounds, messages and actions
// to one log, in order.
struct IsoHost : QuietPuzzleHost, QuietScreenHooks {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    // Returns the id in angle brackets, so a test can see which text was asked for without a
    // string table.
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    bool MessageOpen() override { return messageOpen; }
    void ShowMessage(const std::string& text) override { log.push_back("message " + text); }
    // Counts entries equal to the whole text, prefix included, as in "sound FOUND".
    int Count(const std::string& e) const { return int(std::count(log.begin(), log.end(), e)); }
    std::vector<std::string> log;
    // Set by the tests themselves; ShowMessage only logs and does not open anything.
    bool messageOpen = false;
};

// Side of each layer picture and so of the grid: 6 by 6 gives 36 cells.
constexpr int kSize = 6;
// Layer order in the atlas: walls (block, statue 1, statue 2, chest), boxes 1-4, places 1-4.
const char* const kLayers[12] = {"MAP_BLOCK",   "MAP_STATUE_1", "MAP_STATUE_2", "MAP_CHEST",
                                 "MAP_BOX_1",   "MAP_BOX_2",    "MAP_BOX_3",    "MAP_BOX_4",
                                 "MAP_PLACE_1", "MAP_PLACE_2",  "MAP_PLACE_3",  "MAP_PLACE_4"};
// Twelve layers of 6 px take up columns 0 to 71; the shared 20 px sprite square follows at 72 to
// 91.
constexpr int kAtlasW = 100, kAtlasH = 24;

struct Level {
    // (layer, column, row) pixels that are set.
    std::vector<std::array<int, 3>> marks;
};

// Cells count row by row: column 2, row 4 is 4 * 6 + 2 = 26, the walker's start.
int Cell(int column, int row) { return row * kSize + column; }

// Boxes 2-4 start on their own places in the corners; box 1 and its place come from the case.
Level BaseLevel(int boxColumn, int boxRow, int placeColumn, int placeRow)
{
    Level l;
    // The first number of each mark is an index into kLayers: 4 is box 1, 8 its place. With the
    // other three boxes home already, box 1 alone decides whether the level is solved.
    l.marks = {{4, boxColumn, boxRow}, {8, placeColumn, placeRow}, {5, 5, 5}, {9, 5, 5},
               {6, 0, 0},             {10, 0, 0},                  {7, 5, 0}, {11, 5, 0},
               {0, 3, 4}}; // a wall right of the walker's start (2, 4)
    return l;
}

class SokobanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPuzzleHost(&host);
        target.Create(1024, 768);
        g = std::make_unique<Orvo::Graphics>(&target);
    }
    // The host belongs to the fixture, so the global pointer is cleared before the fixture goes
    // away.
    void TearDown() override { SetPuzzleHost(nullptr); }

    // The scene file and the picture must both be in place before the QelFile is made, since it
    // and the puzzle read from them.
    void Load(const Level& level)
    {
        SceneTest::SceneSpec s;
        // Layer i covers x from 6i up to 6i + 6, so MAP_BOX_1, index 4, takes 24 to 29.
        for (int i = 0; i < 12; ++i)
            s.Add(s.AddName(kLayers[i], {{int16_t(i * kSize), 0, int16_t(i * kSize + kSize), kSize}}), 10, 10);
        // Every sprite shares one opaque 20x20 square.
        std::vector<std::string> sprites = {"ARROW_LEFT", "ARROW_UP", "ARROW_RIGHT", "ARROW_DOWN", "FRONT",
                                            "FRONT_1",    "STATUE_1", "CHEST",       "BLOCK",      "STATUE_2",
                                            "OK",         "OK_HIGHLIGHT", "OK_PRESSED"};
        for (int j = 1; j <= 4; ++j) {
            sprites.push_back("BOX_" + std::to_string(j));
            sprites.push_back("BOX_" + std::to_string(j) + "_FRAME");
            sprites.push_back("PLACE_" + std::to_string(j));
        }
        for (int p = 0; p < 3; ++p)
            for (int f = 0; f < 4; ++f)
                sprites.push_back("WALK" + std::to_string(p) + "_" + std::to_string(f));
        // Only OK stands apart, at (500, 700), so the reset test can point at the button without
        // touching another sprite.
        for (const std::string& name : sprites)
            s.Add(s.AddName(name, {{72, 0, 92, 20}}), name == "OK" ? 500 : 5, name == "OK" ? 700 : 5);
        dir.Write("PZS", s);
        // Zero is a fully transparent pixel, which the level reads as an unset mark.
        std::vector<uint32_t> atlas(kAtlasW * kAtlasH, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 72; x < 92; ++x)
                atlas[y * kAtlasW + x] = 0xFFFFFFFF;
        // Mark {4, 2, 3} becomes x = 4 * 6 + 2 = 26 in row 3, that is pixel 3 * 100 + 26 = 326.
        for (auto& m : level.marks)
            atlas[m[2] * kAtlasW + m[0] * kSize + m[1]] = 0xFF000000;
        app.pictures["Data/PZS/PZS"] = {kAtlasW, kAtlasH, atlas};
        scene = std::make_unique<Orvo::QelFile>(&app, "PZS", true);
        ASSERT_TRUE(scene->HasRectTable());
    }
    // The caller owns what the factory returns. A puzzle of another type is deleted here and null
    // handed back, which the ASSERT_TRUE in a test then catches.
    std::unique_ptr<CSokoban> Make()
    {
        CEventListener* p = MakePuzzle("Sokoban", scene.get());
        auto* s = dynamic_cast<CSokoban*>(p);
        if (!s)
            delete p;
        return std::unique_ptr<CSokoban>(s);
    }
    // Clicks the arrow shown on a cell and lets the step run to its end.
    static void Step(CSokoban& s, int cell)
    {
        const SokobanCell& c = s.cells[cell];
        // A failed ASSERT leaves only Step; the calling test runs on and fails at its later
        // checks.
        ASSERT_GE(c.arrow, 0) << "no arrow on cell " << cell;
        // Aims at the arrow, which is drawn above the cell's point. No scene offset is added, so
        // this works only while the offset is zero.
        s.MouseDown(c.screenX, c.screenY - 10 - 30, 1);
        // A step starts at 1 and runs down to 0, so this proves that the click hit the arrow. The
        // update of 34 is long enough to finish the step.
        ASSERT_EQ(s.walk.moveProgress, 1.0f);
        s.Update(34.0f);
    }
    // Takes the whole board, so that one comparison also shows that no other cell has an arrow.
    static std::vector<int> Arrows(const CSokoban& s)
    {
        std::vector<int> a;
        for (const SokobanCell& c : s.cells)
            a.push_back(c.arrow);
        return a;
    }

    IsoHost host;
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    // Made with a pointer to app, and therefore declared after it so that it is destroyed first.
    std::unique_ptr<Orvo::QelFile> scene;
    Orvo::MemoryImage target;
    std::unique_ptr<Orvo::Graphics> g;
};

TEST_F(SokobanTest, BuildsTheLevelFromTheLayersWithTheWalkerOnCell26)
{
    Load(BaseLevel(2, 3, 2, 1));
    auto s = Make();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mTypeID, 1005);
    // The map layers are level data, not scenery, so the puzzle hides them and leaves the button
    // visible.
    EXPECT_TRUE(scene->FindObject("MAP_BLOCK")->hidden);
    EXPECT_FALSE(scene->FindObject("OK")->hidden);
    s->Draw(g.get());
    EXPECT_FALSE(s->rebuildRequested);
    ASSERT_EQ(s->cells.size(), size_t(kSize * kSize));
    EXPECT_EQ(s->walkerCell, 26);
    EXPECT_TRUE(s->cells[Cell(2, 3)].box[0]);
    EXPECT_TRUE(s->cells[Cell(2, 1)].place[0]);
    EXPECT_TRUE(s->cells[Cell(3, 4)].blocked);
    EXPECT_TRUE(s->cells[Cell(3, 4)].wallKinds[0]);
    // The board is isometric: one column adds 53 to x and two rows take off 106, which gives 461
    // here, and 232 for y.
    EXPECT_EQ(s->cells[Cell(1, 2)].screenX, 514 + 53 - 106);
    EXPECT_EQ(s->cells[Cell(1, 2)].screenY, 120 + 75 + 37);
    // Left free, up pushes box 1, right is the wall, down free.
    std::vector<int> expected(kSize * kSize, -1);
    // Arrow values are directions: 0 left, 1 up, 2 right, 3 down, and -1 for none. The up arrow
    // stands on the box's own cell, since the walker steps there as the box moves on.
    expected[Cell(1, 4)] = 0;
    expected[Cell(2, 3)] = 1;
    expected[Cell(2, 5)] = 3;
    EXPECT_EQ(Arrows(*s), expected);
    EXPECT_TRUE(s->IsInPlay());
    EXPECT_EQ(s->GetInstructions(), "<SOKOBAN_PUZZLE_INSTRUCTIONS>");
    EXPECT_EQ(s->GetInstructionsOffsetY(), -20);
    EXPECT_TRUE(s->IsInPanel(631));
    EXPECT_FALSE(s->IsInPanel(630));
}

// Two pushes upward take box 1 from row 3 over row 2 to its place in row 1.
TEST_F(SokobanTest, PushingEachBoxHomeSolvesOnce)
{
    Load(BaseLevel(2, 3, 2, 1));
    auto s = Make();
    s->Draw(g.get());
    Step(*s, Cell(2, 3));
    EXPECT_EQ(s->walkerCell, Cell(2, 3));
    EXPECT_TRUE(s->cells[Cell(2, 2)].box[0]);
    EXPECT_FALSE(s->HasBox(Cell(2, 3)));
    // The upward step has arrow number 1 but leaves facing at 2, so the two numberings are not
    // interchangeable.
    EXPECT_EQ(s->walk.facing, 2);
    // Comparing the whole log checks the order too, and that nothing else was played or reported.
    EXPECT_EQ(host.log, (std::vector<std::string>{"sound SLIDE", "sound WW"}));
    s->Draw(g.get());
    Step(*s, Cell(2, 2));
    EXPECT_TRUE(s->cells[Cell(2, 1)].box[0]);
    EXPECT_EQ(host.Count("sound FOUND"), 1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_FALSE(s->IsInPlay());
    EXPECT_EQ(s->GetInstructions(), "");
    // The panel's edge moves on solving: in play it lay between 630 and 631, now it lies between
    // 640 and 651.
    EXPECT_TRUE(s->IsInPanel(651));
    EXPECT_FALSE(s->IsInPanel(640));
    EXPECT_EQ(Arrows(*s), std::vector<int>(kSize * kSize, -1));
    // Input ends once solved.
    s->Draw(g.get());
    s->Update(100.0f);
    s->MouseDown(0, 0, 1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

// Full screen on a wide display shows the board lower down: the arrows are hit where they are
// drawn, the scene's offset added, and not at their scene coordinates.
TEST_F(SokobanTest, ArrowsAreHitWhereTheyAreDrawnWhenTheBoardIsMoved)
{
    Load(BaseLevel(2, 3, 2, 1));
    auto s = Make();
    scene->offsetX = 40;
    scene->offsetY = 32;
    s->Draw(g.get());
    const SokobanCell& c = s->cells[Cell(2, 3)];
    // The board has moved 40 px sideways, twice the sprite's width of 20, so a click at the plain
    // scene point misses the arrow.
    s->MouseDown(c.screenX, c.screenY - 10 - 30, 1);
    EXPECT_EQ(s->walk.moveProgress, 0.0f) << "the arrow's scene place is not where it shows";
    s->MouseDown(40 + c.screenX, 32 + c.screenY - 10 - 30, 1);
    EXPECT_EQ(s->walk.moveProgress, 1.0f);
    s->Update(34.0f);
    EXPECT_EQ(s->walkerCell, Cell(2, 3));
}

// A push needs the cell ahead for the box and the cell behind for the walker. With boxes counted,
// an obstacle on either side therefore closes both directions of that line.
TEST_F(SokobanTest, PushMasksNeedRoomOnBothSidesInsideTheGrid)
{
    Load(BaseLevel(2, 3, 2, 1));
    auto s = Make();
    s->Draw(g.get());
    // A mask has the bit 2 << direction for each open push: left 2, up 4, right 8, down 16, so
    // open all round is 30.
    struct Case {
        int cell;
        bool wallsOnly;
        int mask;
    } cases[] = {
        {Cell(2, 3), false, 2 << 1 | 2 << 3 | 2 << 0 | 2 << 2}, // open all round
        {Cell(0, 2), false, 2 << 1 | 2 << 3},                   // at the left edge: only up and down
        {Cell(2, 4), false, 0}, // box 1 above (either side of an up or down push), the wall right
        {Cell(3, 3), true, 2 << 0 | 2 << 1 | 2 << 2},           // walls only: the wall below blocks down
        {Cell(5, 5), true, 0},                                  // the corner
    };
    // With walls only, the wall below (3, 3) removes just the down bit and up stays, while the
    // edge of the grid still closes both directions of a line, which leaves the corner with 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(s->GetPushMask(c.cell, c.wallsOnly), c.mask);
    }
    EXPECT_TRUE(CSokoban::IsCornered(0));
    // Left and up (2 | 4) hold no opposite pair, so the box counts as cornered; left and right (2
    // | 8) form one, as do up and down in the last case.
    EXPECT_TRUE(CSokoban::IsCornered(2 << 0 | 2 << 1));
    EXPECT_FALSE(CSokoban::IsCornered(2 << 0 | 2 << 2));
    EXPECT_FALSE(CSokoban::IsCornered(2 << 1 | 2 << 2 | 2 << 3));
}

// The walker goes down to (2, 5) and then left, which pushes box 1 along the bottom edge from (1,
// 5) into the corner (0, 5), not its place.
TEST_F(SokobanTest, ABoxPushedIntoACornerFailsAndTheLevelStartsOverOnceTheMessageCloses)
{
    Load(BaseLevel(1, 5, 3, 1));
    auto s = Make();
    s->Draw(g.get());
    Step(*s, Cell(2, 5));
    EXPECT_EQ(host.Count("message <SOKOBAN_FAILED>"), 0);
    // Set before the push, so the message already counts as open when the update after the failure
    // asks for it.
    host.messageOpen = true;
    s->Draw(g.get());
    Step(*s, Cell(1, 5));
    EXPECT_TRUE(s->cells[Cell(0, 5)].box[0]);
    EXPECT_EQ(host.Count("message <SOKOBAN_FAILED>"), 1);
    EXPECT_TRUE(s->failureShown);
    s->Update(1.0f);
    EXPECT_FALSE(s->rebuildRequested) << "waits while the message is open";
    host.messageOpen = false;
    s->Update(1.0f);
    EXPECT_TRUE(s->rebuildRequested);
    // The update only raised the request; this Draw rebuilds the level and brings walker and box
    // back to their starts.
    s->Draw(g.get());
    EXPECT_EQ(s->walkerCell, 26);
    EXPECT_TRUE(s->cells[Cell(1, 5)].box[0]);
    EXPECT_FALSE(s->HasBox(Cell(0, 5)));
}

// Writes boxes straight into the cells and asks IsStuck, with no steps played, so each position is
// judged by itself.
TEST_F(SokobanTest, BoxesPinnedOnlyByBoxesAreStuckWhenEveryNeighbourBoxIsPinned)
{
    Load(BaseLevel(2, 3, 2, 1));
    auto s = Make();
    s->Draw(g.get());
    // Restores the same start for each case. A case that places box 2 or 3 puts it on the board in
    // addition to the one at home.
    auto clearBoxes = [&] {
        for (SokobanCell& c : s->cells)
            for (bool& b : c.box)
                b = false;
        // Boxes 2-4 stay home.
        s->cells[Cell(5, 5)].box[1] = s->cells[Cell(0, 0)].box[2] = s->cells[Cell(5, 0)].box[3] = true;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> boxes; // cell, box index
        bool stuck;
    } cases[] = {
        {"box 1 in the open", {{Cell(2, 2), 0}}, false},
        {"box 1 on its own place in a corner", {{Cell(2, 1), 0}}, false},
        {"box 1 on the place of box 2", {{Cell(5, 5), 0}}, true},
        {"two boxes side by side along the top edge", {{Cell(2, 0), 0}, {Cell(3, 0), 1}}, false},
        {"a box pinned by two pinned boxes", {{Cell(1, 1), 0}, {Cell(0, 1), 1}, {Cell(1, 0), 2}}, true},
        {"next to a box that moves freely", {{Cell(2, 2), 0}, {Cell(2, 3), 1}}, false},
    };
    // In the pinned case, (0, 1) and (1, 0) sit on edges and are held by the home box in the
    // corner (0, 0); together they close both lines of (1, 1), so nothing there can move.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearBoxes();
        for (auto& b : c.boxes)
            s->cells[b.first].box[b.second] = true;
        EXPECT_EQ(s->IsStuck(), c.stuck);
    }
}

// Three ways to begin again are tried in turn: the button at rest, the button during a step, and
// the screen's restart after a skip.
TEST_F(SokobanTest, ResetSkipAndRestartStartOver)
{
    Load(BaseLevel(2, 3, 2, 1));
    auto s = Make();
    s->Draw(g.get());
    Step(*s, Cell(2, 3));
    ASSERT_EQ(s->walkerCell, Cell(2, 3));

    // A press released away from the button does nothing; one released over it rebuilds.
    s->MouseMove(500, 700);
    ASSERT_TRUE(s->reset.hover);
    s->MouseDown(500, 700, 1);
    // Leaving the button before the release cancels the press, though its sound has already been
    // played; that is why two BUTTON sounds are counted below.
    s->MouseMove(100, 100);
    s->MouseUp(100, 100, 1);
    EXPECT_FALSE(s->rebuildRequested);
    s->MouseMove(500, 700);
    s->MouseDown(500, 700, 1);
    EXPECT_EQ(host.Count("sound BUTTON"), 2);
    s->MouseUp(500, 700, 1);
    EXPECT_TRUE(s->rebuildRequested);
    s->Draw(g.get());
    EXPECT_EQ(s->walkerCell, 26);
    EXPECT_TRUE(s->cells[Cell(2, 3)].box[0]);

    // RESET in the middle of a step starts over without the step's box ending up anywhere else.
    s->MouseDown(s->cells[Cell(2, 3)].screenX, s->cells[Cell(2, 3)].screenY - 40, 1);
    // Makes sure that a step is really under way when the button is pressed.
    ASSERT_GT(s->walk.moveProgress, 0.0f);
    s->MouseMove(500, 700);
    s->MouseDown(500, 700, 1);
    s->MouseUp(500, 700, 1);
    s->Draw(g.get());
    // Long enough to finish the old step, had the rebuild not dropped it; the walker must still be
    // on 26.
    s->Update(34.0f);
    EXPECT_EQ(s->walkerCell, 26);
    // Adds up the cells holding box 1: exactly one shows that the broken-off step neither lost nor
    // doubled it.
    int boxes = 0;
    for (const SokobanCell& c : s->cells)
        boxes += c.box[0];
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(s->cells[Cell(2, 3)].box[0]);

    host.log.clear();
    s->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(s.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    EXPECT_FALSE(s->IsInPlay());

    // The screen's restart after a skip makes a fresh puzzle: the level begins anew, and nothing
    // is kept in a save.
    PuzzleScreenTest::PuzzleScreen game("PZS", "Sokoban", app.pictures);
    CSokoban* skipped = game.Puzzle<CSokoban>();
    ASSERT_NE(skipped, nullptr);
    skipped->fSkip = 1.0f;
    EXPECT_TRUE(game.PressSkip());
    EXPECT_FALSE(skipped->IsInPlay());
    // Set before the restart and read from the new puzzle below, to show that the value is handed
    // over. The old pointer is not used after Restart.
    skipped->fSkip = 0.25f;
    game.Restart();
    CSokoban* fresh = game.Puzzle<CSokoban>();
    ASSERT_NE(fresh, nullptr);
    game.Location().Scene->LoadImages(); // as the screen's frame does before the puzzle draws
    fresh->Draw(g.get());
    EXPECT_TRUE(fresh->IsInPlay());
    EXPECT_EQ(fresh->walkerCell, 26);
    EXPECT_FLOAT_EQ(fresh->fSkip, 0.25f);
    EXPECT_TRUE(game.Flag("RESTART"));
}

// A 4 by 4 layer gives 16 cells, so start cell 26 lies outside the grid. The walker is then -1,
// and clicks and updates have to cope with that.
TEST_F(SokobanTest, ALevelTooSmallForTheStartCellHasNoWalker)
{
    SceneTest::SceneSpec s;
    // The only object in the scene: the other layers, the sprites and the button are absent too.
    s.Add(s.AddName("MAP_BLOCK", {{0, 0, 4, 4}}), 10, 10);
    dir.Write("PZS", s);
    app.pictures["Data/PZS/PZS"] = {4, 4, std::vector<uint32_t>(16, 0)};
    scene = std::make_unique<Orvo::QelFile>(&app, "PZS", true);
    auto sk = Make();
    sk->Draw(g.get());
    EXPECT_EQ(sk->cells.size(), 16u);
    EXPECT_EQ(sk->walkerCell, -1);
    sk->MouseDown(10, 10, 1);
    sk->Update(50.0f);
    EXPECT_TRUE(sk->IsInPlay());
}

} // namespace

}  // namespace CSokobanTest
