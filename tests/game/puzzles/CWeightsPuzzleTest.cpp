// The hanging weights: seeded heights, partners pulled the other way within the limits, one
// click sound a second, SOLVED on every release that finds all four at their marks, and play
// while the script keeps "T14" hidden.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CWeightsPuzzle.h"

#include <gtest/gtest.h>

namespace CWeightsPuzzleTest {

using namespace AtlasTest;

namespace {

// Screen y is object y plus 300: a weight at -70 is clicked at 230.
constexpr int kOffY = 300; // the weights hang partly above the scene's top

int WeightX(const std::string& name) { return name == "14" ? 100 : name == "23" ? 200 : name == "28" ? 300 : 400; }

struct WeightsGame {
    // The zeros are placeholders, since the puzzle sets the heights of "23", "28" and "31" itself.
    // "14" keeps -70. T14 must be hidden for the puzzle to be in play.
    WeightsGame()
        : scene({P("14", 100, -70, 30, 30), P("23", 200, 0, 30, 30), P("28", 300, 0, 30, 30), P("31", 400, 0, 30, 30),
                 P("T14", 600, 100, 20, 20)}),
          guard(&host)
    {
        scene.scene->offsetY = kOffY;
        scene.Obj("T14")->hidden = true;
        weights = scene.Make<CWeightsPuzzle>("weights");
    }
    Orvo::SceneObject* W(const std::string& name) const { return scene.Obj(name); }
    // Picks the weight at its centre and moves the pointer down by dy (in one event or more).
    void Drag(const std::string& name, std::vector<int> steps)
    {
        // The steps add up, so {15, 30} ends 45 below the start. The release is at the last point.
        int x = WeightX(name), y = int(W(name)->y) + kOffY;
        weights->MouseMove(x, y);
        weights->MouseDown(x, y, 1);
        for (int dy : steps)
            weights->MouseMove(x, y += dy);
        weights->MouseUp(x, y, 1);
    }

    AtlasScene scene;
    FlagHost host;
    HostGuard guard;
    // The last member, so the puzzle goes before the guard, the host and the scene it uses.
    std::unique_ptr<CWeightsPuzzle> weights;
};

} // namespace

TEST(CWeightsPuzzle, HeightsAreSeededAndPartnersLinked)
{
    WeightsGame g;
    ASSERT_TRUE(g.weights);
    EXPECT_EQ(g.weights->mTypeID, 1201);
    EXPECT_EQ(g.W("28")->y, -39.0f);
    EXPECT_EQ(g.W("23")->y, -35.0f);
    EXPECT_EQ(g.W("31")->y, 10.0f);
    EXPECT_EQ(g.W("14")->y, -70.0f) << "keeps its scene position";
    // The shadow pointer serves as the link to the partner. The chain runs 23, 31, 28, 14 and ends
    // there, so a drag moves the next weight in it and not the previous one.
    EXPECT_EQ(g.W("23")->shadow, g.W("31"));
    EXPECT_EQ(g.W("31")->shadow, g.W("28"));
    EXPECT_EQ(g.W("28")->shadow, g.W("14"));
    EXPECT_EQ(g.W("14")->shadow, nullptr);

    // Three draws whatever the scene holds: a restart gets the same heights.
    Orvo::CrtSRand(101);
    // Drawn in the order of the weights "28", "23", "31". The declarators are evaluated from left
    // to right, which keeps the order fixed.
    const int a = Orvo::CrtRand(), b = Orvo::CrtRand(), c = Orvo::CrtRand();
    // The remainder 0 to 321 less 85 gives heights from -85 to 236. The first draw of seed 101 is
    // 368, and 368 % 322 - 85 = 46 - 85 = -39.
    EXPECT_EQ(a % 322 - 85, -39);
    EXPECT_EQ(b % 322 - 85, -35);
    EXPECT_EQ(c % 322 - 85, 10);

    EXPECT_TRUE(g.weights->IsInPlay());
    EXPECT_EQ(g.weights->GetInstructions(), "<WEIGHTS_INSTRUCTIONS>");
    g.W("T14")->hidden = false;
    EXPECT_FALSE(g.weights->IsInPlay());
    EXPECT_EQ(g.weights->GetInstructions(), "");
    EXPECT_FALSE(g.weights->Skip());
    EXPECT_EQ(g.W("31")->y, 10.0f) << "a skip moves nothing";
}

TEST(CWeightsPuzzle, AWeightPullsItsPartnerTheOtherWayWithinTheLimits)
{
    WeightsGame g;
    // From -35 and 10 this leaves "23" at -30 and "31" at 5, the start for the next drag.
    g.Drag("23", {5});
    EXPECT_EQ(g.host.Count("sound gear_click"), 0) << "the cooldown starts at 0, not below";
    g.weights->Update(1.0f);
    // Two moves of 45 in total: "23" goes from -30 to 15 and "31" from 5 to -40. Both moves fall
    // within one second, so there is one click.
    g.Drag("23", {15, 30});
    EXPECT_EQ(g.W("23")->y, 15.0f);
    EXPECT_EQ(g.W("31")->y, -40.0f);
    EXPECT_EQ(g.host.Count("sound gear_click"), 1) << "one click a second";
    // A click sets the cooldown to one second, and 100 units bring it to exactly 0. The sound
    // needs a value below 0, so one more unit decides.
    g.weights->Update(100.0f);
    g.Drag("23", {10});
    EXPECT_EQ(g.host.Count("sound gear_click"), 1) << "a second brings the cooldown to 0 only";
    g.weights->Update(1.0f);
    g.Drag("23", {10});
    EXPECT_EQ(g.host.Count("sound gear_click"), 2);

    // Held at its limit, the weight stays but its partner takes the whole motion.
    g.W("31")->y = 230.0f;
    g.W("28")->y = 0.0f;
    // 230 + 20 would be 250 and is held at 237, yet "28" moves by the full 20 and not by the 7
    // that "31" managed.
    g.Drag("31", {20});
    EXPECT_EQ(g.W("31")->y, 237.0f);
    EXPECT_EQ(g.W("28")->y, -20.0f);
    g.Drag("31", {15});
    EXPECT_EQ(g.W("31")->y, 237.0f);
    EXPECT_EQ(g.W("28")->y, -35.0f);
    // The partner stops at its own limit.
    g.Drag("28", {-200});
    EXPECT_EQ(g.W("28")->y, -85.0f);
    // "28" asks for -235 and is held at -85, while "14" takes the whole 200: -70 + 200 = 130,
    // still under the limit of 237.
    EXPECT_EQ(g.W("14")->y, 130.0f);
    // "14" has no partner.
    const float y23 = g.W("23")->y, y31 = g.W("31")->y, y28 = g.W("28")->y;
    g.Drag("14", {-40});
    EXPECT_EQ(g.W("14")->y, 90.0f);
    EXPECT_EQ(g.W("23")->y, y23);
    EXPECT_EQ(g.W("31")->y, y31);
    EXPECT_EQ(g.W("28")->y, y28);
    PieceTest::ExpectNoSavedKeys(*g.weights, g.scene.dir.Path());
}

TEST(CWeightsPuzzle, EveryReleaseAtTheMarksReports)
{
    // The second row sits near the edges of the accepted ranges. Each failing row moves one weight
    // out and leaves the other three at good heights, so each weight is shown to count.
    struct Case {
        float y14, y31, y28, y23;
        bool solved;
    } cases[] = {
        {-70, -70, 20, 20, true},
        {-99, -56, -9, 49, true},
        {-55, -70, 20, 20, false},
        {-70, -100, 20, 20, false},
        {-70, -70, 50, 20, false},
        {-70, -70, 20, -10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y14 * 1000 + c.y31);
        WeightsGame g;
        g.W("14")->y = c.y14;
        g.W("31")->y = c.y31;
        g.W("28")->y = c.y28;
        g.W("23")->y = c.y23;
        // No weight is being carried here. The heights are tested on release itself, whatever came
        // before it.
        g.weights->MouseUp(0, 0, 1);
        EXPECT_EQ(g.host.Count("action SOLVED"), c.solved ? 1 : 0);
        g.weights->MouseUp(0, 0, 1);
        EXPECT_EQ(g.host.Count("action SOLVED"), c.solved ? 2 : 0) << "no solved state";
    }
}

TEST(CWeightsPuzzle, ASecondPressDropsTheWeight)
{
    WeightsGame g;
    int y = int(g.W("23")->y) + kOffY;
    g.weights->MouseMove(200, y);
    g.weights->MouseDown(200, y, 1);
    ASSERT_EQ(g.weights->carried, g.W("23"));
    // The first press picked the weight up. The second lets it go where it is, so the move of 50
    // that follows must leave it at -35.
    g.weights->MouseDown(200, y, 1);
    EXPECT_EQ(g.weights->carried, nullptr);
    g.weights->MouseMove(200, y + 50);
    EXPECT_EQ(g.W("23")->y, -35.0f);
}

TEST(CWeightsPuzzle, AScenesWithoutItsWeightsDoesNotBreakIt)
{
    AtlasScene scene({P("23", 200, 100, 30, 30)});
    FlagHost host;
    HostGuard guard(&host);
    auto weights = scene.Make<CWeightsPuzzle>("Weights");
    // "28" is missing, but its draw is still made. If it were left out, "23" would take the first
    // draw and stand at -39.
    EXPECT_EQ(scene.Obj("23")->y, -35.0f) << "the second draw, as in a full scene";
    EXPECT_EQ(scene.Obj("23")->shadow, nullptr);
    weights->MouseMove(200, -35);
    weights->MouseDown(200, -35, 1);
    weights->MouseMove(200, 0);
    weights->MouseUp(200, 0, 1);
    // The drag of 35 from -35 works without a partner. It also works with no T14, although the
    // puzzle then counts as not in play.
    EXPECT_EQ(scene.Obj("23")->y, 0.0f);
    EXPECT_FALSE(weights->IsInPlay());
    CWeightsPuzzle bare(nullptr);
    bare.MouseDown(1, 1, 1);
    bare.MouseMove(1, 1);
    bare.MouseUp(1, 1, 1);
    bare.Update(1.0f);
    EXPECT_FALSE(bare.IsInPlay());
}

}  // namespace CWeightsPuzzleTest
