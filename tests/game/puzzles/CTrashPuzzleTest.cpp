// The trash circle: click to pick up, click to put down, the carried object held inside the
// circle (sliding along its rim), let go once the script fades it, and drawn once more on top.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "game/puzzles/CTrashPuzzle.h"

#include <gtest/gtest.h>

namespace CTrashPuzzleTest {

using namespace AtlasTest;

namespace {

constexpr int kOffX = 50, kOffY = 30;
constexpr uint32_t kCan = 0xFF20A040u;

struct TrashGame {
    TrashGame() : scene({P("can", 275, 275, 20, 20, kCan), P("lid", 300, 300, 20, 20)}), guard(&host)
    {
        scene.scene->offsetX = kOffX;
        scene.scene->offsetY = kOffY;
        trash = scene.Make<CTrashPuzzle>("trash");
    }
    void Click(int x, int y) { trash->MouseDown(x + kOffX, y + kOffY, 1); }
    void Move(int x, int y) { trash->MouseMove(x + kOffX, y + kOffY); }

    AtlasScene scene;
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CTrashPuzzle> trash;
};

} // namespace

TEST(CTrashPuzzle, ClickToPickUpClickToPutDownInsideTheCircle)
{
    TrashGame g;
    ASSERT_TRUE(g.trash);
    EXPECT_EQ(g.trash->mTypeID, 1201);
    EXPECT_FALSE(g.trash->IsInPlay());
    g.Click(275, 275);
    Orvo::SceneObject* can = g.scene.Obj("can");
    ASSERT_EQ(g.trash->carried, can);
    // The release does not put it down; the next click does.
    g.trash->MouseUp(275 + kOffX, 275 + kOffY, 1);
    struct Case {
        int x, y;
        float cx, cy;
    } cases[] = {
        {150, 200, 150, 200},     // inside: at the pointer
        {575, 275, 480, 275},     // beyond: on the rim
        {575, 675, 398, 439},     // (300, 400) from the centre: 205 / 500 of it
        {275 - 300, 275, 70, 275},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        g.Move(c.x, c.y);
        EXPECT_FLOAT_EQ(can->x, c.cx);
        EXPECT_FLOAT_EQ(can->y, c.cy);
    }
    g.Click(100, 100);
    EXPECT_EQ(g.trash->carried, nullptr);
    g.Move(200, 200);
    EXPECT_FLOAT_EQ(can->x, 70.0f);
    EXPECT_TRUE(g.host.log.empty()) << "no sounds";

    g.Click(5, 5);
    EXPECT_EQ(g.trash->carried, nullptr) << "nothing hit";
    PieceTest::ExpectNoSavedKeys(*g.trash, g.scene.dir.Path());
}

TEST(CTrashPuzzle, AFadingObjectIsLetGoAndTheCarriedOneIsDrawnOnTop)
{
    TrashGame g;
    g.Click(300, 300);
    ASSERT_EQ(g.trash->carried, g.scene.Obj("lid"));
    g.scene.Obj("lid")->alpha = 200.0f;
    g.Move(310, 300);
    EXPECT_EQ(g.trash->carried, nullptr);

    g.Click(275, 275);
    g.Move(400, 200);
    Canvas c;
    g.trash->Draw(c.g());
    EXPECT_TRUE(SameColour(c.At(400 + kOffX, 200 + kOffY), kCan));
    g.Click(400, 200);
    c.Clear();
    g.trash->Draw(c.g());
    EXPECT_EQ(c.At(400 + kOffX, 200 + kOffY), 0u);

    CTrashPuzzle bare(nullptr);
    bare.MouseDown(1, 1, 1);
    bare.MouseMove(1, 1);
    bare.Draw(c.g());
}

}  // namespace CTrashPuzzleTest
