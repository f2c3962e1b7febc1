// The chain path: the truncated single-precision corners, the press near the start, following
// the path with the key turning toward each stretch's direction, drops for leaving the path or
// jumping along it, release sending the key back, and the report near the end.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"
#include "PuzzleScreenFixture.h"

#include "game/puzzles/CChain.h"

#include <gtest/gtest.h>

namespace CChainTest {

using namespace AtlasTest;

namespace {

constexpr int kOffX = 40, kOffY = 20;

struct ChainGame {
    explicit ChainGame(std::vector<Part> parts = {P("KEY_TOP", 500, 500), P("KEY_BOTTOM", 500, 520),
                                                  P("BACK", 300, 300, 20, 20)})
        : scene(parts), guard(&host)
    {
        scene.scene->offsetX = kOffX;
        scene.scene->offsetY = kOffY;
        chain = scene.Make<CChain>("Chain");
    }
    // Pointer events in scene coordinates.
    void Down(int x, int y) { chain->MouseDown(x + kOffX, y + kOffY, 1); }
    void Move(int x, int y) { chain->MouseMove(x + kOffX, y + kOffY); }
    void Up(int x, int y) { chain->MouseUp(x + kOffX, y + kOffY, 1); }
    // Follows the path from one distance along it to another in small steps.
    void Follow(float from, float to, float step = 10.0f)
    {
        for (float s = from; step > 0 ? s <= to : s >= to; s += step) {
            int x = 0, y = 0, direction = 0;
            chain->PointAtFraction(s / chain->totalLength, x, y, direction);
            Move(x, y);
        }
    }
    Orvo::SceneObject* Top() const { return scene.Obj("KEY_TOP"); }
    Orvo::SceneObject* Bottom() const { return scene.Obj("KEY_BOTTOM"); }

    AtlasScene scene;
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CChain> chain;
};

} // namespace

TEST(CChain, ThePathsCornersDriftAsTheArtWasDrawn)
{
    ChainGame g;
    ASSERT_TRUE(g.chain);
    EXPECT_EQ(g.chain->mTypeID, 1010);
    const std::vector<ChainPoint> expected = {
        {113, 36},  {581, 36},  {588, 43},  {588, 95},  {580, 102}, {330, 101}, {322, 108}, {322, 228}, {314, 235},
        {266, 235}, {258, 227}, {258, 112}, {250, 104}, {202, 103}, {194, 110}, {193, 292}, {200, 299}, {315, 299},
        {322, 306}, {322, 359}, {314, 366}, {134, 365}, {126, 357}, {126, 77},  {118, 69},  {68, 68},   {60, 75},
        {59, 422},  {66, 429},  {380, 429}, {387, 421}, {387, 241}, {394, 233}, {446, 233}, {453, 240}, {453, 422},
        {460, 429}, {512, 429}, {519, 421}, {519, 173}, {526, 165}, {586, 165}};
    ASSERT_EQ(g.chain->Vertices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.chain->Vertices()[i].x, expected[i].x);
        EXPECT_EQ(g.chain->Vertices()[i].y, expected[i].y);
    }
    EXPECT_EQ(g.chain->path.size(), 41u);
    EXPECT_EQ(g.chain->totalLength, 3596.0f);
    EXPECT_EQ(g.Top()->x, 113.0f) << "the key starts at the path's start";
    EXPECT_EQ(g.Bottom()->y, 36.0f);
    EXPECT_TRUE(g.chain->IsInPlay());
    EXPECT_EQ(g.chain->GetInstructions(), "<CHAIN_INSTRUCTIONS>");
}

TEST(CChain, DistanceToASegmentLeavesTheParameterUnclamped)
{
    struct Case {
        ChainPoint p;
        float distance, t;
    } cases[] = {
        {{50, 10}, 10.0f, 0.5f},           // above the middle
        {{-30, 0}, 30.0f, -0.3f},          // before the start: measured to the start
        {{130, 40}, 50.0f, 1.3f},          // beyond the end: to the end
        {{33, 7}, 7.0f, 0.33f},            // the nearest point is truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.x);
        float d = -1.0f, t = -1.0f;
        EXPECT_TRUE(CChain::DistanceToSegment(c.p, {0, 0}, {100, 0}, d, t));
        EXPECT_FLOAT_EQ(d, c.distance);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(CChain, OnlyAPressNearTheStartPicksTheKeyUp)
{
    struct Case {
        int x, y;
        bool drags;
    } cases[] = {{113, 36, true}, {113 + 29, 36, true}, {113 + 30, 36, false}, {113 + 21, 36 + 21, true},
                 {113 + 22, 36 + 22, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        ChainGame g;
        g.Top()->x = float(c.x); // even with the key moved there, only the start counts
        g.Down(c.x, c.y);
        EXPECT_EQ(g.chain->dragging, c.drags);
    }
}

TEST(CChain, FollowingThePathTurnsTheKeyAndReportsNearTheEnd)
{
    ChainGame g;
    g.Down(113, 36);
    g.Follow(0.0f, 700.0f);
    EXPECT_TRUE(g.chain->dragging);
    EXPECT_TRUE(g.host.log.empty());
    // On the stretch of segment 4 (180 degrees, from 540 to 790 px).
    EXPECT_EQ(g.chain->targetAngle, -180.0f);
    EXPECT_NEAR(g.chain->pathPosition, 700.0f, 2.0f);
    // The key follows the pointer itself, not the point on the path.
    g.Move(450, 110);
    EXPECT_EQ(g.Top()->x, 450.0f);
    EXPECT_EQ(g.Top()->y, 110.0f);
    EXPECT_EQ(g.Bottom()->x, 450.0f);
    EXPECT_NEAR(g.chain->pathPosition, 540.0f + 130.0f, 1.0f);
    g.Move(450, 118); // 17 px off the path is still on it
    EXPECT_TRUE(g.chain->dragging);
    EXPECT_EQ(g.Top()->y, 118.0f);

    // Turning toward the target in the update, both halves alike.
    g.Top()->angle = g.Bottom()->angle = 0.0f;
    g.chain->Update(2.0f);
    EXPECT_FLOAT_EQ(g.Top()->angle, -36.0f);
    EXPECT_FLOAT_EQ(g.Bottom()->angle, -36.0f);

    // Going back is allowed.
    g.Follow(670.0f, 400.0f, -10.0f);
    EXPECT_EQ(g.chain->targetAngle, 0.0f);
    EXPECT_TRUE(g.chain->dragging);

    g.Follow(400.0f, 3560.0f);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0) << "not beyond 99 % yet";
    g.Move(552, 165);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(g.chain->solved);
    EXPECT_FALSE(g.chain->IsInPlay());
    EXPECT_EQ(g.chain->GetInstructions(), "");
    // Later moves and releases are ignored; the key keeps turning toward its last target.
    g.Move(560, 165);
    g.Up(560, 165);
    EXPECT_EQ(g.Top()->x, 552.0f);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    g.Top()->angle = 10.0f;
    g.chain->Update(1.0f);
    EXPECT_FLOAT_EQ(g.Top()->angle, 9.0f);
    size_t logged = g.host.log.size();
    g.Down(113, 36);
    g.Move(120, 36);
    EXPECT_EQ(g.host.log.size(), logged);
    EXPECT_EQ(g.Top()->x, 552.0f);
    PieceTest::ExpectNoSavedKeys(*g.chain, g.scene.dir.Path());
}

TEST(CChain, LeavingThePathJumpingAlongItOrLettingGoSendsTheKeyBack)
{
    struct Case {
        const char* what;
        float followTo; // along the path first
        std::vector<std::pair<int, int>> moves;
        bool click;
    } cases[] = {
        {"18 px off the path", 0.0f, {{150, 36}, {170, 36}, {190, 54}}, true},
        {"a jump to a point of the path 120 px further on", 0.0f, {{150, 36}, {270, 36}}, true},
        {"a jump across to the parallel stretch 64 px away", 842.0f, {{322, 150}, {262, 150}}, true},
        {"letting go", 842.0f, {{322, 150}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChainGame g;
        g.Down(113, 36);
        g.Follow(0.0f, c.followTo);
        g.chain->Update(3.0f);
        for (auto [x, y] : c.moves)
            g.Move(x, y);
        EXPECT_EQ(g.host.Count("sound metal_click"), c.click ? 1 : 0);
        EXPECT_EQ(g.chain->dragging, !c.click);
        g.chain->Update(3.0f);
        if (!c.click)
            g.Up(c.moves.back().first, c.moves.back().second);
        EXPECT_FALSE(g.chain->dragging);
        EXPECT_EQ(g.chain->pathPosition, 0.0f);
        EXPECT_EQ(g.chain->targetAngle, 0.0f);
        EXPECT_EQ(g.Top()->x, 113.0f);
        EXPECT_EQ(g.Top()->y, 36.0f);
        EXPECT_EQ(g.Bottom()->angle, 0.0f);
        // Not dragging: moves do nothing until the next press at the start.
        g.Move(150, 36);
        EXPECT_EQ(g.Top()->x, 113.0f);
    }
}

TEST(CChain, AScenesWithoutTheKeyDoesNotBreakIt)
{
    ChainGame g({P("BACK", 300, 300)});
    ASSERT_TRUE(g.chain);
    g.Down(113, 36);
    g.Follow(0.0f, 3596.0f, 8.0f);
    g.chain->Update(5.0f);
    g.Move(900, 900);
    g.Up(0, 0);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    CChain bare(nullptr);
    bare.MouseDown(113, 36, 1);
    bare.MouseMove(120, 36);
    bare.Update(1.0f);
    bare.MouseUp(0, 0, 1);
}

// A skip, even with the key held partway, changes nothing of the chain: the screen reports SOLVED
// and SKIP, the key stays where it was and the chain is still in play, for the location's script
// to end.
TEST(CChain, ASkipChangesNothingAndLeavesTheChainInPlay)
{
    ChainGame g;
    g.Down(113, 36);
    g.Follow(0.0f, 600.0f);
    ASSERT_TRUE(g.chain->dragging);
    const float x = g.Top()->x, y = g.Top()->y;
    g.chain->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(g.chain.get()));
    EXPECT_TRUE(g.chain->IsInPlay());
    EXPECT_EQ(g.chain->GetInstructions(), "<CHAIN_INSTRUCTIONS>");
    EXPECT_TRUE(g.chain->dragging);
    EXPECT_EQ(g.Top()->x, x);
    EXPECT_EQ(g.Top()->y, y);
    g.Up(0, 0);
    EXPECT_EQ(g.Top()->x, 113.0f) << "a release still sends the key back";
}

}  // namespace CChainTest
