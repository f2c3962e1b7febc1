// The goo pieces: carried within their bounds, put down on a spot (placed), off the spots
// (lying unplaced) or on another object (back to the start), and solved once each group lies on
// its side, when every piece turns static.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "game/puzzles/CGooPuzzle.h"
#include "game/scene/SceneTypes.h"

#include <gtest/gtest.h>

namespace CGooPuzzleTest {

using namespace AtlasTest;

namespace {

constexpr int kOffX = 20, kOffY = 10;

// Spots 1 to 6 right of x 225, 7 to 12 left; pieces in a row along the bottom.
int SpotX(int n) { return n <= 6 ? 350 : 150; }
int SpotY(int n) { return 110 + 50 * ((n - 1) % 6); }
int PieceX(int n) { return 100 + 30 * (n - 1); }

std::vector<Part> GooParts()
{
    std::vector<Part> parts;
    for (int n = 1; n <= 12; ++n)
        parts.push_back(P("STATIC_T" + std::to_string(n), SpotX(n), SpotY(n), 30, 30));
    for (int n = 1; n <= 12; ++n)
        parts.push_back(P("F" + std::to_string(n), PieceX(n), 420, 20, 20, 0xFF00FF00u + uint32_t(n)));
    parts.push_back(P("_DRIP", 600, 200, 20, 20));
    return parts;
}

struct GooGame {
    GooGame() : scene(GooParts()), guard(&host)
    {
        scene.scene->offsetX = kOffX;
        scene.scene->offsetY = kOffY;
        goo = scene.Make<CGooPuzzle>("goo");
    }
    void Down(int x, int y) { goo->MouseDown(x + kOffX, y + kOffY, 1); }
    void Move(int x, int y) { goo->MouseMove(x + kOffX, y + kOffY); }
    // Picks piece n up and puts it down at (x, y).
    void Carry(int n, int x, int y)
    {
        Orvo::SceneObject* p = Piece(n);
        Down(int(p->x), int(p->y));
        Move(x, y);
        Down(x, y);
    }
    Orvo::SceneObject* Piece(int n) const { return scene.Obj("F" + std::to_string(n)); }

    AtlasScene scene;
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CGooPuzzle> goo;
};

} // namespace

TEST(CGooPuzzle, PiecesGoOnSpotsLieWhereDroppedOrGoBackFromAnotherPiece)
{
    GooGame g;
    ASSERT_TRUE(g.goo);
    EXPECT_EQ(g.goo->mTypeID, 1201);
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(g.scene.Obj("STATIC_T" + std::to_string(n))->hidden) << n;
    EXPECT_FALSE(g.goo->IsInPlay());

    g.Down(600, 200);
    EXPECT_EQ(g.goo->carried, nullptr) << "names beginning with '_' stay";
    EXPECT_TRUE(g.host.log.empty());

    // Onto a spot, a few pixels off its centre: snapped to the centre and placed.
    g.Carry(1, SpotX(1) + 8, SpotY(1) - 9);
    EXPECT_EQ(g.host.log, (std::vector<std::string>{"sound wood_slide", "sound wood_slide"}));
    EXPECT_EQ(g.Piece(1)->x, float(SpotX(1)));
    EXPECT_EQ(g.Piece(1)->y, float(SpotY(1)));
    EXPECT_TRUE(g.Piece(1)->piece);
    EXPECT_FALSE(g.Piece(1)->hidden);
    EXPECT_EQ(g.Piece(1)->alpha, 255.0f);

    // Off the spots: lies there unplaced.
    g.Carry(2, 420, 300);
    EXPECT_EQ(g.Piece(2)->x, 420.0f);
    EXPECT_FALSE(g.Piece(2)->piece);

    // Onto another piece: back to where it was picked up, and no longer placed.
    g.Carry(1, 420, 300);
    EXPECT_EQ(g.Piece(1)->x, float(SpotX(1)));
    EXPECT_EQ(g.Piece(1)->y, float(SpotY(1)));
    EXPECT_FALSE(g.Piece(1)->piece);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    PieceTest::ExpectNoSavedKeys(*g.goo, g.scene.dir.Path());
}

TEST(CGooPuzzle, ACarriedPieceKeepsWithinItsBoundsAndIsDrawnOnTop)
{
    GooGame g;
    g.Down(PieceX(3), 420);
    struct Case {
        int x, y;
        float cx, cy;
    } cases[] = {{10, 600, 93, 460}, {600, 10, 453, 81}, {200, 300, 200, 300}};
    for (const Case& c : cases) {
        g.Move(c.x, c.y);
        EXPECT_EQ(g.Piece(3)->x, c.cx);
        EXPECT_EQ(g.Piece(3)->y, c.cy);
    }
    Canvas canvas;
    g.goo->Draw(canvas.g());
    EXPECT_TRUE(SameColour(canvas.At(200 + kOffX, 300 + kOffY), 0xFF00FF03u));
    // The script hiding the piece ends the carry.
    g.Piece(3)->alpha = 254.0f;
    g.Move(210, 300);
    EXPECT_EQ(g.goo->carried, nullptr);
}

TEST(CGooPuzzle, EachGroupOnItsSideSolvesAndFreezesThePieces)
{
    GooGame g;
    for (int n = 1; n <= 6; ++n)
        g.Carry(n, SpotX(n), SpotY(n));
    for (int n = 8; n <= 12; ++n)
        g.Carry(n, SpotX(n - 1), SpotY(n - 1));
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    // The seventh piece counts on either side: the last free spot is on the left.
    g.Carry(7, SpotX(12), SpotY(12) + 4);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(g.Piece(n)->flags & Orvo::kFlagStatic) << n;
    g.Down(SpotX(1), SpotY(1));
    EXPECT_EQ(g.goo->carried, nullptr) << "static pieces cannot be picked up";
}

TEST(CGooPuzzle, AGroupOnTheWrongSideDoesNotSolve)
{
    GooGame g;
    // F1 on the left instead of F7 there.
    g.Carry(1, SpotX(12), SpotY(12));
    for (int n = 2; n <= 7; ++n)
        g.Carry(n, SpotX(n - 1), SpotY(n - 1));
    for (int n = 8; n <= 12; ++n)
        g.Carry(n, SpotX(n - 1), SpotY(n - 1));
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    EXPECT_FALSE(g.Piece(5)->flags & Orvo::kFlagStatic);
}

TEST(CGooPuzzle, AScenesWithoutItsPiecesOrSpotsDoesNotBreakIt)
{
    AtlasScene scene({P("F1", 100, 100, 20, 20), P("STATIC_T1", 300, 300, 20, 20)});
    FlagHost host;
    HostGuard guard(&host);
    auto goo = scene.Make<CGooPuzzle>("Goo");
    goo->MouseDown(100, 100, 1);
    goo->MouseMove(300, 300);
    goo->MouseDown(300, 300, 1);
    EXPECT_TRUE(scene.Obj("F1")->piece);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    CGooPuzzle bare(nullptr);
    bare.MouseDown(1, 1, 1);
    bare.MouseMove(1, 1);
    Canvas c;
    bare.Draw(c.g());
}

}  // namespace CGooPuzzleTest
