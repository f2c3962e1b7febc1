// The second trash puzzle: press, drag and release, the log and the circle left alone, and the
// carried object drawn only inside the 640 x 480 frame.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "game/puzzles/CTrash1Puzzle.h"

#include <gtest/gtest.h>

namespace CTrash1PuzzleTest {

using namespace AtlasTest;

namespace {

constexpr int kOffX = 100, kOffY = 60;
constexpr uint32_t kBox = 0xFF6080A0u;

struct Trash1Game {
    Trash1Game()
        : scene({P("Log", 100, 100, 30, 30), P("circle_3", 200, 100, 30, 30), P("box", 300, 300, 40, 40, kBox)}),
          guard(&host)
    {
        scene.scene->offsetX = kOffX;
        scene.scene->offsetY = kOffY;
        trash = scene.Make<CTrash1Puzzle>("TRASH1");
    }
    void Down(int x, int y) { trash->MouseDown(x + kOffX, y + kOffY, 1); }
    void Move(int x, int y) { trash->MouseMove(x + kOffX, y + kOffY); }
    void Up(int x, int y) { trash->MouseUp(x + kOffX, y + kOffY, 1); }

    AtlasScene scene;
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CTrash1Puzzle> trash;
};

} // namespace

TEST(CTrash1Puzzle, PressDragAndRelease)
{
    Trash1Game g;
    ASSERT_TRUE(g.trash);
    EXPECT_EQ(g.trash->mTypeID, 1201);
    Orvo::SceneObject* box = g.scene.Obj("box");
    g.Down(290, 310);
    ASSERT_EQ(g.trash->carried, box);
    EXPECT_TRUE(box->invisible) << "the puzzle draws it while carried";
    EXPECT_EQ(g.host.log, std::vector<std::string>{"sound wood_click"});
    g.Move(300, 300);
    g.Move(350, 280);
    EXPECT_EQ(box->x, 360.0f);
    EXPECT_EQ(box->y, 270.0f);
    g.Up(350, 280);
    EXPECT_EQ(g.trash->carried, nullptr);
    EXPECT_FALSE(box->invisible);
    EXPECT_EQ(g.host.Count("sound wood_click"), 1) << "the release is silent";
    g.Move(400, 400);
    EXPECT_EQ(box->x, 360.0f);

    // A press while carrying (no release came) puts the object down with a click.
    g.Down(360, 270);
    g.Down(10, 10);
    EXPECT_EQ(g.trash->carried, nullptr);
    EXPECT_FALSE(box->invisible);
    EXPECT_EQ(g.host.Count("sound wood_click"), 3);
    PieceTest::ExpectNoSavedKeys(*g.trash, g.scene.dir.Path());
}

TEST(CTrash1Puzzle, TheLogAndTheCircleStayPut)
{
    Trash1Game g;
    for (auto [x, y] : {std::pair{100, 100}, std::pair{200, 100}, std::pair{5, 5}}) {
        g.Down(x, y);
        EXPECT_EQ(g.trash->carried, nullptr);
    }
    EXPECT_TRUE(g.host.log.empty());
}

TEST(CTrash1Puzzle, TheCarriedObjectIsClippedToTheFrame)
{
    Trash1Game g;
    Canvas c;
    g.Down(300, 300);
    g.Move(300, 300);
    g.Move(630, 300); // the box spans x 610..649: its right part lies beyond the frame
    g.trash->Draw(c.g());
    EXPECT_TRUE(SameColour(c.At(kOffX + 620, kOffY + 300), kBox));
    EXPECT_EQ(c.At(kOffX + 645, kOffY + 300), 0u);
    // The clip is back to the whole window afterwards.
    g.scene.Obj("Log")->Draw(c.g(), g.scene.scene->atlasImage, g.scene.scene.get());
    EXPECT_NE(c.At(kOffX + 100, kOffY + 100), 0u);
    c.Clear();
    g.Up(630, 300);
    g.trash->Draw(c.g());
    EXPECT_EQ(c.At(kOffX + 620, kOffY + 300), 0u) << "not carried: the scene draws it";

    CTrash1Puzzle bare(nullptr);
    bare.MouseDown(1, 1, 1);
    bare.MouseMove(2, 2);
    bare.MouseUp(1, 1, 1);
    bare.Draw(c.g());
}

}  // namespace CTrash1PuzzleTest
