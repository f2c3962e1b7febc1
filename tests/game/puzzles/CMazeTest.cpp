// The hedge maze on a 20 x 20 map painted into a scene built here: the walker starts on cell
// 375 (column 15, row 18) and the goal is cell 14 (column 14, row 0).
#include "game/scene/SceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CMaze.h"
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

namespace CMazeTest {

namespace {

struct MazeHost : QuietPuzzleHost, QuietScreenHooks {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    bool IsOverPanel(int, int y) override { return y > panelFrom; }
    int panelFrom = 10000;
    int Count(const std::string& e) const { return int(std::count(log.begin(), log.end(), e)); }
    std::vector<std::string> log;
};

constexpr int kW = 20;
int Cell(int column, int row) { return row * kW + column; }

class MazeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPuzzleHost(&host);
        target.Create(1024, 768);
        g = std::make_unique<Orvo::Graphics>(&target);
    }
    void TearDown() override { SetPuzzleHost(nullptr); }

    // Bushes at the given cells of a map of the given size.
    void Load(std::vector<std::pair<int, int>> bushes, int size = kW)
    {
        SceneTest::SceneSpec s;
        s.Add(s.AddName("MAP", {{0, 0, int16_t(size), int16_t(size)}}), 10, 10);
        std::vector<std::string> sprites = {"FRONT", "BUSH_1", "SMOKE", "OK", "OK_HIGHLIGHT", "OK_PRESSED"};
        for (int p = 0; p < 3; ++p)
            for (int f = 0; f < 4; ++f)
                sprites.push_back("WALK" + std::to_string(p) + "_" + std::to_string(f));
        for (const std::string& name : sprites)
            s.Add(s.AddName(name, {{int16_t(size), 0, int16_t(size + 20), 20}}), name == "OK" ? 500 : 5,
                  name == "OK" ? 700 : 5);
        dir.Write("PZM", s);
        int w = size + 20, h = std::max(size, 20);
        std::vector<uint32_t> atlas(w * h, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = size; x < w; ++x)
                atlas[y * w + x] = 0xFFFFFFFF;
        for (auto& b : bushes)
            atlas[b.second * w + b.first] = 0xFF000000;
        app.pictures["Data/PZM/PZM"] = {w, h, atlas};
        scene = std::make_unique<Orvo::QelFile>(&app, "PZM", true);
        ASSERT_TRUE(scene->HasRectTable());
    }
    std::unique_ptr<CMaze> Make()
    {
        CEventListener* p = MakePuzzle("MAZE", scene.get());
        auto* m = dynamic_cast<CMaze*>(p);
        if (!m)
            delete p;
        return std::unique_ptr<CMaze>(m);
    }
    // The point a click aims at for a cell: its position shifted up by 35.
    static void ClickCell(CMaze& m, int column, int row)
    {
        int x = 504 + (column * 45) / 2 - (row * 45) / 2;
        int y = 60 + (column * 35) / 2 + (row * 35) / 2;
        m.MouseDown(x, y - 35, 1);
        m.MouseUp(x, y - 35, 1);
    }
    static void Finish(CMaze& m) { m.Update(34.0f); }

    MazeHost host;
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    std::unique_ptr<Orvo::QelFile> scene;
    Orvo::MemoryImage target;
    std::unique_ptr<Orvo::Graphics> g;
};

TEST_F(MazeTest, StartsOnCell375WithRandomSmokeFromTheSharedGenerator)
{
    Load({{16, 18}});
    auto m = Make();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mTypeID, 1006);
    EXPECT_TRUE(scene->FindObject("MAP")->hidden);
    Orvo::CrtSRand(5);
    m->Draw(g.get());
    ASSERT_EQ(m->cells.size(), size_t(kW * kW));
    EXPECT_EQ(m->walkerCell, 375);
    EXPECT_EQ(m->walkerColumn, 15);
    EXPECT_EQ(m->walkerRow, 18);
    EXPECT_TRUE(m->allowed[0]);
    EXPECT_TRUE(m->allowed[1]);
    EXPECT_FALSE(m->allowed[2]) << "the bush right of the start";
    EXPECT_TRUE(m->allowed[3]);
    Orvo::CrtSRand(5);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        float angle = float(Orvo::CrtRand() % 360);
        float spin = float(Orvo::CrtRand() % 255) / 255.0f * 7.0f + 2.0f;
        if (Orvo::CrtRand() % 100 > 50)
            spin = -spin;
        EXPECT_EQ(m->cells[i].smokeAngle, angle);
        EXPECT_EQ(m->cells[i].smokeSpin, spin);
        EXPECT_EQ(m->cells[i].smoke, 1.0f);
    }
    EXPECT_TRUE(m->IsInPlay());
    EXPECT_EQ(m->GetInstructions(), "<MAZE_PUZZLE_INSTRUCTIONS>");
    EXPECT_EQ(m->GetInstructionsOffsetY(), -20);
}

TEST_F(MazeTest, WalkingToTheGoalReportsSolvedOnEveryArrival)
{
    Load({{16, 18}});
    auto m = Make();
    m->Draw(g.get());
    for (int row = 17; row >= 0; --row) {
        ClickCell(*m, 15, row);
        Finish(*m);
        ASSERT_EQ(m->walkerCell, Cell(15, row));
    }
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    ClickCell(*m, 14, 0);
    Finish(*m);
    EXPECT_EQ(m->walkerCell, 14);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_EQ(host.Count("sound WG"), 19);
    EXPECT_TRUE(m->IsInPlay()) << "the maze is never done";
    ClickCell(*m, 15, 0);
    Finish(*m);
    ClickCell(*m, 14, 0);
    Finish(*m);
    EXPECT_EQ(host.Count("action SOLVED"), 2);
}

TEST_F(MazeTest, TheClickedCellChoosesTheDirection)
{
    struct Case {
        const char* what;
        int column, row; // clicked cell
        int to;          // cell stepped to, -1 none
    } cases[] = {
        {"own cell: on in the last direction, up at the start", 15, 18, Cell(15, 17)},
        {"exactly diagonal moves vertically", 14, 19, Cell(15, 19)},
        {"more columns than rows moves sideways", 12, 17, Cell(14, 18)},
        {"into the bush", 16, 18, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load({{16, 18}});
        auto m = Make();
        m->Draw(g.get());
        ClickCell(*m, c.column, c.row);
        EXPECT_EQ(m->walk.walkerTo, c.to);
        EXPECT_EQ(m->walk.moveProgress, c.to < 0 ? 0.0f : 1.0f);
    }
}

TEST_F(MazeTest, HoldingKeepsWalkingAndClicksDuringAStepAreIgnored)
{
    Load({});
    auto m = Make();
    m->Draw(g.get());
    // Far from every cell: nothing but the hold.
    m->MouseDown(5, 5, 1);
    EXPECT_TRUE(m->held);
    EXPECT_EQ(m->walk.moveProgress, 0.0f);
    m->MouseUp(5, 5, 1);

    int x = 504 + (15 * 45) / 2 - (10 * 45) / 2, y = 60 + (15 * 35) / 2 + (10 * 35) / 2 - 35;
    m->MouseDown(x, y, 1);
    ASSERT_EQ(m->walk.walkerTo, Cell(15, 17));
    m->MouseDown(x, y, 1);
    EXPECT_EQ(m->walk.walkerTo, Cell(15, 17)) << "no direction is allowed during a step";
    for (int i = 0; i < 3; ++i)
        m->Update(34.0f);
    EXPECT_LE(m->walkerRow, 16);
    EXPECT_EQ(host.Count("sound WG"), 1) << "only the first step of a press sounds";
    m->MouseUp(x, y, 1);
    EXPECT_FALSE(m->held);

    // The screen's panel and the puzzle's own strip take clicks from the maze.
    for (int panelY : {y - 1, 631}) {
        host.panelFrom = panelY == 631 ? 10000 : panelY;
        int before = m->walkerCell;
        m->MouseDown(x, panelY == 631 ? 631 : y, 1);
        EXPECT_FALSE(m->held);
        m->Update(50.0f);
        EXPECT_EQ(m->walkerCell, before);
    }
}

TEST_F(MazeTest, SmokeClearsAroundTheWalkerAndResetBringsItAllBack)
{
    Load({});
    auto m = Make();
    m->Draw(g.get());
    m->Update(10.0f);
    EXPECT_FLOAT_EQ(m->cells[375].smoke, 0.9f);
    EXPECT_FLOAT_EQ(m->cells[Cell(15, 16)].smoke, 1.0f - 10 * 0.6f * 0.01f);
    EXPECT_EQ(m->cells[Cell(15, 13)].smoke, 1.0f);
    m->Update(1000.0f);
    EXPECT_EQ(m->cells[375].smoke, 0.0f);

    ClickCell(*m, 15, 17);
    Finish(*m);
    m->MouseMove(500, 700);
    m->MouseDown(500, 700, 1);
    EXPECT_EQ(host.Count("sound BUTTON"), 1);
    m->MouseUp(500, 700, 1);
    EXPECT_TRUE(m->rebuildRequested);
    m->Draw(g.get());
    EXPECT_EQ(m->walkerCell, 375);
    EXPECT_EQ(m->cells[375].smoke, 1.0f);

    // A skip leaves the maze playable; a restart starts it anew.
    host.log.clear();
    m->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(m.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    EXPECT_TRUE(m->IsInPlay());
    PuzzleScreenTest::PuzzleScreen game("PZM", "MAZE", app.pictures);
    CMaze* played = game.Puzzle<CMaze>();
    ASSERT_NE(played, nullptr);
    game.Location().Scene->LoadImages(); // as the screen's frame does before the puzzle draws
    played->Draw(g.get());
    ClickCell(*played, 15, 17);
    Finish(*played);
    EXPECT_NE(played->walkerCell, 375);
    played->fSkip = 0.5f;
    game.Restart();
    CMaze* fresh = game.Puzzle<CMaze>();
    ASSERT_NE(fresh, nullptr);
    game.Location().Scene->LoadImages();
    fresh->Draw(g.get());
    EXPECT_EQ(fresh->walkerCell, 375);
    EXPECT_FLOAT_EQ(fresh->fSkip, 0.5f);
    EXPECT_TRUE(game.Flag("RESTART"));
}

// In the 4:3 view the screen puts the 1280-wide maze 128 px to the left (and a full screen that
// crops the top rows 32 px down): the walker is seen and clicks reach the cells where the scene
// draws them.
TEST_F(MazeTest, TheCellsFollowTheScenesScreenOffset)
{
    struct Case {
        const char* what;
        int offsetX, offsetY;
    } cases[] = {{"wide view", 0, 0}, {"4:3 view", -128, 0}, {"4:3 full screen, top rows cropped", -128, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load({});
        scene->offsetX = scene->baseOffsetX = c.offsetX;
        scene->offsetY = scene->baseOffsetY = c.offsetY;
        auto m = Make();
        target.ClearPixels();
        m->Draw(g.get());
        // The resting walker (a white 20 x 20 sprite) stands 20 px above its cell's point.
        int x = 504 + (15 * 45) / 2 - (18 * 45) / 2, y = 60 + (15 * 35) / 2 + (18 * 35) / 2;
        EXPECT_EQ(target.GetBits()[(y - 20 + c.offsetY) * 1024 + x + c.offsetX] & 0x00F0F0F0u, 0x00F0F0F0u)
            << "the walker is drawn inside its window";
        // A click on the drawn cell above the walker's (column 15, row 17) steps up to it.
        x = 504 + (15 * 45) / 2 - (17 * 45) / 2;
        y = 60 + (15 * 35) / 2 + (17 * 35) / 2;
        m->MouseDown(x + c.offsetX, y - 35 + c.offsetY, 1);
        m->MouseUp(x + c.offsetX, y - 35 + c.offsetY, 1);
        EXPECT_EQ(m->walk.walkerTo, Cell(15, 17));
    }
}

// The maze places its cells where its scene stands and leaves the scene where the screen puts
// every location: a 4:3 view shows the scene's middle, as it does for any other location.
TEST_F(MazeTest, TheNarrowViewShowsTheScenesMiddleAsForAnyLocation)
{
    Load({});
    PuzzleScreenTest::PuzzleScreen game("PZM", "MAZE", app.pictures);
    game.app.mWidth = 1024;
    game.app.mHeight = 768;
    CMaze* m = game.Puzzle<CMaze>();
    ASSERT_NE(m, nullptr);
    Orvo::QelFile* s = game.Location().Scene;
    s->depthShading = false; // a close-up: its PARENT keeps it from scrolling with the pointer
    EXPECT_EQ(s->narrowShiftX, 0);
    game.Screen().Draw(g.get());
    EXPECT_EQ(s->narrowShiftX, 0);
}

TEST_F(MazeTest, AMapTooSmallForTheStartCellHasNoWalker)
{
    Load({}, 10);
    auto m = Make();
    m->Draw(g.get());
    EXPECT_EQ(m->cells.size(), 100u);
    EXPECT_EQ(m->walkerCell, -1);
    ClickCell(*m, 1, 1);
    m->Update(50.0f);
    EXPECT_EQ(m->walk.moveProgress, 0.0f);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
}

} // namespace

}  // namespace CMazeTest
