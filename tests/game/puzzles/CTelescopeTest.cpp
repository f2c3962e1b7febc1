// The telescope: one held button at a time, the picture moving against the view, clamped to
// cover it once its image is known, every release resetting the four buttons, and one report.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CTelescope.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

namespace CTelescopeTest {

using namespace PuzzleTest;

namespace {

// Buttons at rest and pressed at the same places, and the picture behind them.
SceneTest::SceneSpec Telescope()
{
    // Each pressed picture shares the place of its button at rest: up at x 100, down at 150, right
    // at 200 and left at 250, all at y 700. The tests press by these coordinates, so the order of
    // the names matters.
    SceneTest::SceneSpec s;
    s.Add(s.AddName("WALL", {{0, 0, 4, 4}}), 320, 240);
    const char* names[] = {"UU", "DU", "RU", "LU", "UP", "DP", "RP", "LP"};
    for (int i = 0; i < 8; ++i)
        s.Add(s.AddName(names[i], {{0, 0, 20, 20}}), int16_t(100 + 50 * (i % 4)), 700);
    return s;
}

// The puzzle is a member of the derived struct, so it is destroyed before the scene held by the
// base.
struct TelescopeGame : PuzzleScene {
    TelescopeGame() : PuzzleScene(Telescope()) { puzzle = Make<CTelescope>("Telescope"); }
    Orvo::SceneObject* Obj(const char* name) { return scene->FindObject(name); }
    // The object's earlier image is deleted before the new one takes its place, since a test may
    // call this more than once for the same wall.
    void GiveWallImage(int w, int h)
    {
        auto* img = new Orvo::MemoryImage();
        img->Create(w, h);
        delete Obj("WALL")->ownImage;
        Obj("WALL")->ownImage = img;
    }
    std::unique_ptr<CTelescope> puzzle;
};

} // namespace

TEST(CTelescope, HeldButtonsPanThePictureAgainstTheView)
{
    // The offsets are for one Update(10), so the picture moves 1.5 px per unit of time. With "UU"
    // held it goes from y 240 to 255, because looking up lowers the picture.
    struct Case {
        const char* button;
        const char* pressed;
        int direction;
        float dx, dy;
    } cases[] = {{"UU", "UP", CTelescope::kUp, 0, 15},
                 {"DU", "DP", CTelescope::kDown, 0, -15},
                 {"RU", "RP", CTelescope::kRight, -15, 0},
                 {"LU", "LP", CTelescope::kLeft, 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TelescopeGame g;
        ASSERT_TRUE(g.puzzle);
        for (const char* n : {"UP", "DP", "RP", "LP"})
            EXPECT_TRUE(g.Obj(n)->hidden);
        int x = int(g.Obj(c.button)->x);
        g.puzzle->MouseDown(x, 700, 1);
        EXPECT_EQ(g.puzzle->GetHeld(), c.direction);
        EXPECT_TRUE(g.Obj(c.button)->hidden);
        EXPECT_FALSE(g.Obj(c.pressed)->hidden);
        EXPECT_EQ(g.host.Count("sound telescope"), 1);
        g.puzzle->Update(10);
        EXPECT_FLOAT_EQ(g.Obj("WALL")->x, 320 + c.dx);
        EXPECT_FLOAT_EQ(g.Obj("WALL")->y, 240 + c.dy);

        // Other buttons are ignored while one is held.
        g.puzzle->MouseDown(x == 100 ? 150 : 100, 700, 1);
        EXPECT_EQ(g.puzzle->GetHeld(), c.direction);
        EXPECT_EQ(g.host.Count("sound telescope"), 1);

        g.puzzle->MouseUp(0, 0, 1);
        EXPECT_EQ(g.puzzle->GetHeld(), CTelescope::kNone);
        for (const char* n : {"UU", "DU", "RU", "LU"})
            EXPECT_FALSE(g.Obj(n)->hidden);
        for (const char* n : {"UP", "DP", "RP", "LP"})
            EXPECT_TRUE(g.Obj(n)->hidden);
        // A pan still running would add a second offset here, giving for example x 350 instead of
        // 335 for the left button.
        g.puzzle->Update(10);
        EXPECT_FLOAT_EQ(g.Obj("WALL")->x, 320 + c.dx) << "stops on release";
    }
}

TEST(CTelescope, ReleaseResetsEveryButtonAndOtherObjectsDoNothing)
{
    TelescopeGame g;
    // The flags are set by hand with no button held, so the release has to restore the buttons
    // without relying on an earlier press.
    g.Obj("UP")->hidden = false;
    g.Obj("DU")->hidden = true;
    g.puzzle->MouseUp(5, 5, 1);
    EXPECT_TRUE(g.Obj("UP")->hidden);
    EXPECT_FALSE(g.Obj("DU")->hidden);

    g.puzzle->MouseDown(320, 240, 1);
    g.puzzle->MouseDown(900, 900, 1);
    EXPECT_EQ(g.puzzle->GetHeld(), CTelescope::kNone);
    EXPECT_TRUE(g.host.log.empty());
}

TEST(CTelescope, ThePictureCoversTheViewAndTheSoughtPointReportsOnce)
{
    TelescopeGame g;
    // The picture's position is its centre. A width of 2000 gives an upper x bound of 1000, where
    // its left edge meets 0. A height of 1000 gives a lower y bound of -20, where its bottom edge
    // meets 480.
    g.GiveWallImage(2000, 1000);
    Orvo::SceneObject* wall = g.Obj("WALL");
    wall->x = 1100;
    g.puzzle->MouseDown(250, 700, 1); // left: the picture moves right
    g.puzzle->Update(1);
    EXPECT_FLOAT_EQ(wall->x, 1000);
    g.puzzle->MouseUp(250, 700, 1);
    wall->y = -100;
    g.puzzle->MouseDown(150, 700, 1); // down
    g.puzzle->Update(1);
    EXPECT_FLOAT_EQ(wall->y, -20);
    g.puzzle->MouseUp(150, 700, 1);

    // The short step down leaves y at 265.85, which does not report. The step up then adds 1.5 and
    // reaches 267.35, which does.
    wall->x = 958;
    wall->y = 266;
    g.puzzle->MouseDown(150, 700, 1);
    g.puzzle->Update(0.1f);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    g.puzzle->MouseUp(150, 700, 1);
    g.puzzle->MouseDown(100, 700, 1); // up
    g.puzzle->Update(1);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    g.puzzle->Update(1);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(g.puzzle->IsDone());

    // A picture smaller than the view is held at the upper bounds.
    g.GiveWallImage(100, 60);
    // Up is still held, but the new image sets new bounds of half its size, 50 and 30, and the
    // picture is pulled back to them.
    g.puzzle->Update(1);
    EXPECT_FLOAT_EQ(wall->x, 50);
    EXPECT_FLOAT_EQ(wall->y, 30);
}

TEST(CTelescope, ASceneWithoutThePictureOrButtons)
{
    // Neither the wall nor the pressed picture "UP" exists, so the press, the pan and the release
    // each meet a missing object.
    SceneTest::SceneSpec s;
    s.Add(s.AddName("UU", {{0, 0, 20, 20}}), 100, 100);
    PuzzleScene ps(s);
    auto p = ps.Make<CTelescope>("telescope");
    ASSERT_TRUE(p);
    p->MouseDown(100, 100, 1);
    EXPECT_EQ(p->GetHeld(), CTelescope::kUp);
    p->Update(10);
    p->MouseUp(100, 100, 1);
    EXPECT_FALSE(ps.scene->FindObject("UU")->hidden);
}

}  // namespace CTelescopeTest
