// The barn door blocks: pieces by name, long-axis drags with bounds fixed at the press, a block
// in the lane stopping the target short of the edge, SOLVED on every move at the edge until the
// script makes the target static, the RESET button under the HUD panel, and releases that do
// not reset.
#include "AtlasSceneFixture.h"
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CBarnDoor.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

namespace CBarnDoorTest {

using namespace PuzzleTest;

namespace {

// Drives the barn door puzzle with pointer events and checks block positions, host log entries and
// the button's drawn pixels. Barn() lays out the scene the first three tests share, and BarnGame
// adds a puzzle and a drag helper to it. The last test builds its own scene with real pictures,
// because hovering and drawing the button depend on them. Positions are block centres, so the
// expected stops come from half sizes: BLOCK_1 reaches 40 to either side, BLOCK_2 40 up and down.
SceneTest::SceneSpec Barn()
{
    SceneTest::SceneSpec s;
    for (const char* b : {"OK", "OK_HIGHLIGHT", "OK_PRESSED"})
        s.Add(s.AddName(b, {{0, 0, 60, 30}}), 320, 600);
    s.Add(s.AddName("BLOCK_1", {{0, 0, 80, 40}}), 200, 200);
    s.Add(s.AddName("BLOCK_2", {{0, 0, 40, 80}}), 400, 200);
    // Lower case on purpose: the layout test expects it to count as a piece like the other two.
    // Its top edge, 340 - 40 = 300, lies below BLOCK_1's lane (180 to 220), so it doesn't affect
    // the target's stops.
    s.Add(s.AddName("block_3", {{0, 0, 40, 80}}), 300, 340);
    // A name outside the BLOCK_ pattern, to show that such an object is not taken as a piece.
    s.Add(s.AddName("BEAM", {{0, 0, 40, 40}}), 600, 600);
    return s;
}

struct BarnGame : PuzzleScene {
    BarnGame() : PuzzleScene(Barn()) { puzzle = Make<CBarnDoor>("BarnDoor"); }
    Orvo::SceneObject* Obj(const char* name) { return scene->FindObject(name); }
    // One whole gesture from press to release, in scene coordinates. The move comes in two halves,
    // so a stop has to hold over repeated moves and not just the first.
    void Drag(int x, int y, int dx, int dy)
    {
        puzzle->MouseDown(x, y, 1);
        puzzle->MouseMove(x + dx / 2, y + dy / 2);
        puzzle->MouseMove(x + dx, y + dy);
        puzzle->MouseUp(x + dx, y + dy, 1);
    }
    std::unique_ptr<CBarnDoor> puzzle;
};

} // namespace

TEST(CBarnDoor, LayoutPiecesAndButton)
{
    PuzzleScene ps(Barn());
    // Displaced before the puzzle exists: making it must put the block back at its home, y 200.
    ps.scene->FindObject("BLOCK_2")->y = 10;
    auto p = ps.Make<CBarnDoor>("barndoor");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1010);
    EXPECT_EQ(ps.scene->FindObject("BLOCK_2")->y, 200);
    EXPECT_TRUE(ps.scene->FindObject("block_3")->piece);
    EXPECT_FALSE(ps.scene->FindObject("BEAM")->piece);
    EXPECT_TRUE(ps.scene->FindObject("OK")->hidden);
    EXPECT_TRUE(ps.scene->FindObject("OK_PRESSED")->hidden);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<BARN_PUZZLE_INSTRUCTIONS>");
    EXPECT_EQ(p->GetInstructionsOffsetY(), -20);
    EXPECT_FALSE(p->Skip());
}

TEST(CBarnDoor, BlockedTargetStaysSilentAndTheEdgeReportsOnEveryMove)
{
    BarnGame g;
    ASSERT_TRUE(g.puzzle);
    // Asks for x 500. BLOCK_2's left edge is 400 - 20 = 380, so the centre stops at 380 - 40 =
    // 340.
    g.Drag(200, 200, 300, 0);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 340) << "stopped by BLOCK_2 in its lane";
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    EXPECT_EQ(g.host.Count("sound slide"), 1);

    // A vertical block moves only up and down, along its long axis.
    g.Drag(400, 200, 50, -200);
    EXPECT_EQ(g.Obj("BLOCK_2")->x, 400);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 107);

    // A new press is needed to use the opened lane, since bounds are fixed at the press. BLOCK_2
    // now spans y 67 to 147, clear of the lane's top at 180.
    g.puzzle->MouseDown(340, 200, 1);
    g.puzzle->MouseMove(440, 200);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 440);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    // Past the edge the centre is held at 457; the earlier stop at 440 was still short of it,
    // hence no report there.
    g.puzzle->MouseMove(600, 200);
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 457);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    g.puzzle->MouseMove(620, 200);
    EXPECT_EQ(g.host.Count("action SOLVED"), 2) << "no solved mark: every move at the edge reports";
    g.puzzle->MouseUp(620, 200, 1);

    // The script makes the target static: everything stops.
    g.Obj("BLOCK_1")->flags |= Orvo::kFlagStatic;
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    // An unchanged log length proves that the drag below causes no sound or action either.
    size_t logged = g.host.log.size();
    g.Drag(400, 107, 0, 100);
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 107);
    EXPECT_EQ(g.host.log.size(), logged);

    // The static flag is what the saved scene keeps; positions come back home.
    KeyValueStore store;
    ASSERT_TRUE(g.scene->SaveObjectStates(store, 5));
    EXPECT_TRUE(g.puzzle->SaveState(&store));
    // The object states go into the fresh scene before the new puzzle is made, so it finds its
    // target already static. BLOCK_1 is back at 200, not at the 457 it was left at.
    g.scene = g.Reload();
    ASSERT_TRUE(g.scene->LoadObjectStates(store, 5));
    auto again = g.Make<CBarnDoor>("barndoor");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->LoadState(&store));
    EXPECT_FALSE(again->IsInPlay());
    EXPECT_EQ(g.Obj("BLOCK_1")->x, 200);
}

TEST(CBarnDoor, ReleaseWithoutAPressOnTheButtonDoesNotReset)
{
    BarnGame g;
    // Moves a block away from home first, as a wrong reset would otherwise leave no trace.
    g.Drag(400, 200, 0, -100);
    ASSERT_EQ(g.Obj("BLOCK_2")->y, 107);
    // Without the button's picture the pointer is never over it: a release there ends nothing.
    g.puzzle->MouseMove(320, 600);
    EXPECT_FALSE(g.puzzle->ResetHover());
    g.puzzle->MouseUp(320, 600, 1);
    EXPECT_FALSE(g.puzzle->ResetPressed());
    EXPECT_EQ(g.Obj("BLOCK_2")->y, 107);
}

TEST(CBarnDoor, TheResetButtonSitsUnderThePanelAndPutsTheBlocksBack)
{
    using namespace AtlasTest;
    // The looks differ by 16 in each colour channel, well beyond SameColour's tolerance of 3, so
    // one can't pass for another.
    constexpr uint32_t kOk = 0xFF405060u, kHighlight = 0xFF506070u, kPressed = 0xFF607080u;
    constexpr int kOffX = 100, kOffY = 50;
    AtlasScene scene({P("OK", 320, 600, 60, 30, kOk), P("OK_HIGHLIGHT", 320, 600, 60, 30, kHighlight),
                      P("OK_PRESSED", 320, 600, 60, 30, kPressed), P("BLOCK_1", 200, 200, 80, 40),
                      P("BLOCK_2", 400, 200, 40, 80)});
    PanelHost host;
    // Declared after the host, so it is destroyed first and withdraws the host while that still
    // exists.
    HostGuard guard(&host);
    scene.scene->offsetX = kOffX;
    scene.scene->offsetY = kOffY;
    auto p = scene.Make<CBarnDoor>("barndoor");
    ASSERT_TRUE(p);
    // Pointer positions are screen positions: the scene's plus its offset. The block is moved so
    // that the reset has something to undo.
    p->MouseDown(400 + kOffX, 200 + kOffY, 1);
    p->MouseMove(400 + kOffX, 100 + kOffY);
    p->MouseUp(400 + kOffX, 100 + kOffY, 1);
    ASSERT_EQ(scene.Obj("BLOCK_2")->y, 107);

    Canvas c;
    p->DrawOverlay(c.g());
    Orvo::SceneObject* ok = scene.Obj("OK");
    EXPECT_EQ(ok->y, 700.0f + 45.0f - kOffY) << "45 px below the panel whatever the scene's offset";
    EXPECT_EQ(scene.Obj("OK_HIGHLIGHT")->y, ok->y);
    EXPECT_EQ(scene.Obj("OK_PRESSED")->y, ok->y);
    // On screen the button's centre is at 700 + 45 = 745; its scene y is 695, the offset of 50
    // less.
    const int bx = 320 + kOffX, by = 745;
    EXPECT_TRUE(SameColour(c.At(bx, by), kOk));

    // The steps run in order, each starting from the hover and press state the one before left
    // behind.
    struct Step {
        const char* what;
        std::function<void()> act;
        uint32_t look;
        bool hover, pressed;
    } steps[] = {
        {"hover", [&] { p->MouseMove(bx, by); }, kHighlight, true, false},
        {"press", [&] { p->MouseDown(bx, by, 1); }, kPressed, true, true},
        {"release", [&] { p->MouseUp(bx, by, 1); }, kHighlight, true, false},
        {"leave", [&] { p->MouseMove(bx, by - 100); }, kOk, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(p->ResetHover(), s.hover);
        EXPECT_EQ(p->ResetPressed(), s.pressed);
        // Wiped before each draw, so the pixel read shows this step's look and not the last one's.
        c.Clear();
        p->DrawOverlay(c.g());
        EXPECT_TRUE(SameColour(c.At(bx, by), s.look));
    }
    EXPECT_EQ(scene.Obj("BLOCK_2")->y, 200) << "the release over the button put the blocks back";
    EXPECT_EQ(host.Count("sound BUTTON"), 1);
    EXPECT_EQ(p->Dragged(), nullptr) << "a press on the button starts no drag";

    // Switched off by the script: no button at all.
    scene.Obj("BLOCK_1")->flags |= Orvo::kFlagStatic;
    c.Clear();
    p->DrawOverlay(c.g());
    EXPECT_EQ(c.At(bx, by), 0u);
}

}  // namespace CBarnDoorTest
