// The fire box: pieces (objects with a track) carried hidden and drawn at the pointer, placed
// within 10 px of home (track time 0, static) or lying where dropped, SOLVED once all are
// placed, the skip, the instructions and the placed marks kept with the saved scene.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "game/puzzles/CFireBox.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

namespace CFireBoxTest {

using namespace AtlasTest;

namespace {

// The two offsets differ and neither is zero, so a puzzle that forgets the offset or swaps its
// axes fails. A click meant for scene point (200, 200) is sent as (260, 240).
constexpr int kOffX = 60, kOffY = 40;
constexpr uint32_t kWing = 0xFFC08040u;

// The track flag is what turns an object into a piece; the puzzle ignores clicks on an object
// without one.
Part Piece(const std::string& name, int x, int y, uint32_t argb = 0xFFFFFFFFu)
{
    Part p = P(name, x, y, 30, 30, argb);
    p.track = true;
    return p;
}

// Homes are the places given here: WING belongs at (200, 200) and TAIL at (400, 200). Adding EAGLE
// makes the puzzle choose its other instruction text.
std::vector<Part> BoxParts(bool eagle = false)
{
    std::vector<Part> parts = {P("BOX", 600, 500, 20, 20), P("COMPLETE", 320, 240, 20, 20), P("LEFT", 100, 400),
                               Piece("WING", 200, 200, kWing), Piece("TAIL", 400, 200)};
    if (eagle)
        parts.push_back(P("EAGLE", 700, 700));
    return parts;
}

// Member order matters: the box is built after the scene and the host guard and destroyed before
// them, so it does not outlive the scene it was made from.
struct BoxGame {
    explicit BoxGame(bool eagle = false) : scene(BoxParts(eagle)), guard(&host)
    {
        scene.scene->offsetX = kOffX;
        scene.scene->offsetY = kOffY;
        box = scene.Make<CFireBox>("firebox");
    }
    // Picks the piece up at its place, carries it to (x, y) in scene coordinates and drops it.
    void Carry(const std::string& name, int x, int y)
    {
        // The piece's current place is read from the scene, so a piece already dropped away from
        // home can be carried again.
        Orvo::SceneObject* p = scene.Obj(name);
        box->MouseDown(int(p->x) + kOffX, int(p->y) + kOffY, 1);
        box->MouseMove(x + kOffX, y + kOffY);
        // The move and the draw bring the object to the pointer. The drop itself does not: a later
        // test clicks at (5, 5) and the piece stays where it was last drawn.
        box->Draw(canvas.g());
        box->MouseDown(x + kOffX, y + kOffY, 1);
    }
    // Track time doubles as the placed mark: 1 while the piece is loose, 0 once it is home.
    float Time(const std::string& name) const { return scene.Obj(name)->track->time; }

    AtlasScene scene;
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CFireBox> box;
    Canvas canvas;
};

} // namespace

TEST(CFireBox, PiecesAreTheTrackedObjectsAndStartUnplaced)
{
    BoxGame g;
    ASSERT_TRUE(g.box);
    EXPECT_EQ(g.box->mTypeID, 1001);
    EXPECT_EQ(g.Time("WING"), 1.0f);
    EXPECT_EQ(g.Time("TAIL"), 1.0f);
    EXPECT_EQ(g.scene.Obj("COMPLETE")->shadowOffset, 5);
    EXPECT_EQ(g.scene.Obj("LEFT")->shadowOffset, 5);
    EXPECT_EQ(g.scene.Obj("BOX")->shadowOffset, 0);
    EXPECT_TRUE(g.box->IsInPlay());
    EXPECT_EQ(g.box->GetInstructions(), "<FIREBOX_INSTRUCTIONS>");
    BoxGame eagle(true);
    EXPECT_EQ(eagle.box->GetInstructions(), "<ANIMALBOX_INSTRUCTIONS>");

    // Objects without a track are not pieces.
    g.box->MouseDown(600 + kOffX, 500 + kOffY, 1);
    // An index of -1 means that no piece is in hand.
    EXPECT_EQ(g.box->carriedIndex, -1);
    EXPECT_TRUE(g.host.log.empty());
}

TEST(CFireBox, ACarriedPieceIsDrawnAtThePointerAndPlacedNearHome)
{
    BoxGame g;
    Orvo::SceneObject* wing = g.scene.Obj("WING");
    g.box->MouseDown(200 + kOffX, 200 + kOffY, 1);
    EXPECT_EQ(g.box->carriedIndex, g.scene.scene->FindObjectIndex("WING"));
    EXPECT_TRUE(wing->hidden);
    // Hiding only takes the piece out of the scene's own drawing; its alpha stays full because the
    // puzzle paints it at the pointer.
    EXPECT_EQ(wing->alpha, 255.0f) << "still drawn by the puzzle";
    EXPECT_EQ(wing->shadowOffset, 5);
    g.box->MouseMove(500 + kOffX, 350 + kOffY);
    g.box->Draw(g.canvas.g());
    EXPECT_EQ(wing->x, 500.0f);
    EXPECT_EQ(wing->y, 350.0f);
    // WING has a colour of its own, so a match here cannot come from TAIL, which is white.
    EXPECT_TRUE(SameColour(g.canvas.At(500 + kOffX + 5, 350 + kOffY + 5), kWing));

    // A click anywhere puts it down: far from home it lies there without its shadow.
    g.box->MouseDown(5, 5, 1);
    // The log holds one entry in total, so picking the piece up made no sound.
    EXPECT_EQ(g.host.log, std::vector<std::string>{"sound wood_click"});
    EXPECT_EQ(g.box->carriedIndex, -1);
    EXPECT_FALSE(wing->hidden);
    EXPECT_EQ(wing->x, 500.0f);
    EXPECT_EQ(wing->shadowOffset, 0);
    EXPECT_EQ(g.Time("WING"), 1.0f);

    // The limit is strict and applies to each axis: 10 px off on one axis fails, while (9, -9)
    // passes although its straight distance is about 12.7 px. The passing case has to come last,
    // because a placed piece can no longer be carried.
    struct Case {
        int dx, dy;
        bool placed;
    } cases[] = {{10, 0, false}, {0, -10, false}, {9, -9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 100 + c.dy);
        g.Carry("WING", 200 + c.dx, 200 + c.dy);
        EXPECT_EQ(g.Time("WING"), c.placed ? 0.0f : 1.0f);
        EXPECT_EQ((wing->flags & Orvo::kFlagStatic) != 0, c.placed);
        EXPECT_EQ(wing->shadowOffset, c.placed ? 5 : 0);
        // Placing does not snap the piece home; after the last case it rests at (209, 191).
        EXPECT_EQ(wing->x, float(200 + c.dx)) << "keeps its place";
    }
    // A placed piece cannot be picked up again.
    g.box->MouseDown(209 + kOffX, 191 + kOffY, 1);
    EXPECT_EQ(g.box->carriedIndex, -1);
    // TAIL is still loose, so one placed piece of two must not solve the box.
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
}

TEST(CFireBox, AllPlacedSolvesOnceAndTheMarksLastWithTheSavedScene)
{
    BoxGame g;
    g.Carry("WING", 203, 198);
    KeyValueStore store;
    // The states are stored while WING is placed and TAIL is loose; the later carry of TAIL must
    // not show up in the loaded game.
    ASSERT_TRUE(g.scene.scene->SaveObjectStates(store, 7));
    // The marks travel with the scene's object states, so the puzzle writes no keys of its own.
    PieceTest::ExpectNoSavedKeys(*g.box, g.scene.dir.Path());

    g.Carry("TAIL", 400, 200);
    EXPECT_EQ(g.host.log.back(), "action SOLVED");
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(g.box->solved);
    EXPECT_FALSE(g.box->IsInPlay());
    EXPECT_EQ(g.box->GetInstructions(), "");
    EXPECT_EQ(g.scene.Obj("TAIL")->shadowOffset, 5) << "the last piece keeps its shadow";
    g.box->MouseDown(600 + kOffX, 500 + kOffY, 1);
    // Two drops gave two sounds; the click after solving adds none.
    EXPECT_EQ(g.host.Count("sound wood_click"), 2);

    // A loaded game: the puzzle starts anew, then the scene's states come back over it.
    g.box.reset();
    // The old puzzle is destroyed before its scene is replaced, because it was made from that
    // scene.
    g.scene.scene = g.scene.Reload();
    g.scene.scene->offsetX = kOffX;
    g.scene.scene->offsetY = kOffY;
    // The new puzzle must exist before the states are loaded. Its start sets every piece to time
    // 1, which would wipe out the loaded mark of WING if the order were reversed.
    auto again = g.scene.Make<CFireBox>("FireBox");
    ASSERT_TRUE(g.scene.scene->LoadObjectStates(store, 7));
    EXPECT_EQ(g.Time("WING"), 0.0f);
    EXPECT_TRUE(g.scene.Obj("WING")->flags & Orvo::kFlagStatic);
    EXPECT_EQ(g.Time("TAIL"), 1.0f);
    again->MouseDown(400 + kOffX, 200 + kOffY, 1);
    EXPECT_EQ(again->carriedIndex, g.scene.scene->FindObjectIndex("TAIL"));
    again->MouseDown(400 + kOffX, 200 + kOffY, 1);
    // Dropping TAIL at home is enough, so the loaded mark on WING counts as a placed piece.
    EXPECT_TRUE(again->solved);
}

TEST(CFireBox, TheSkipPlacesEveryPieceAndLetsGoOfACarriedOne)
{
    BoxGame g;
    g.box->MouseDown(200 + kOffX, 200 + kOffY, 1);
    ASSERT_TRUE(g.scene.Obj("WING")->hidden);
    // The skip returns false and logs nothing, leaving the reports to the screen that called it.
    EXPECT_FALSE(g.box->Skip());
    EXPECT_TRUE(g.box->solved);
    EXPECT_EQ(g.Time("WING"), 0.0f);
    EXPECT_EQ(g.Time("TAIL"), 0.0f);
    EXPECT_FALSE(g.scene.Obj("WING")->hidden) << "not left hidden in the scene";
    EXPECT_EQ(g.box->carriedIndex, -1);
    EXPECT_TRUE(g.host.log.empty()) << "the screen runs SOLVED and SKIP";
    // The canvas is wiped first, so an empty pixel at WING's home proves that the puzzle no longer
    // paints the piece itself.
    g.canvas.Clear();
    g.box->Draw(g.canvas.g());
    EXPECT_EQ(g.canvas.At(200 + kOffX, 200 + kOffY), 0u);
}

TEST(CFireBox, AScenesWithoutPiecesDoesNotBreakIt)
{
    AtlasScene scene({P("BOX", 100, 100)});
    FlagHost host;
    HostGuard guard(&host);
    auto box = scene.Make<CFireBox>("FireBox");
    box->MouseDown(100, 100, 1);
    box->MouseMove(100, 100);
    Canvas c;
    box->Draw(c.g());
    EXPECT_EQ(box->carriedIndex, -1);
    EXPECT_FALSE(box->Skip());
    // Even with a null scene each call must return quietly, and the instructions are empty.
    CFireBox bare(nullptr);
    bare.MouseDown(1, 1, 1);
    bare.MouseMove(1, 1);
    bare.Draw(c.g());
    EXPECT_EQ(bare.GetInstructions(), "");
    EXPECT_FALSE(bare.Skip());
}

}  // namespace CFireBoxTest
