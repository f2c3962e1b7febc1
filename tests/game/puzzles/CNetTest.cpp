// The net of ropes: ropes marked by name, covered ropes that only flash (fading ropes still
// cover), ropes taken from the top down, the solved test once every rope is hidden, ropes that
// stay gone through a saved game, skip and bad scenes.
#include "FlagHost.h"

#include "game/puzzles/CNet.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CNetTest {

using namespace PieceTest;

namespace {

// Ropes in layer order, each overlapping the one before it; the knot on top is no rope.
std::vector<Piece> Net()
{
    return {{"ROPE_1", 100, 100}, {"rope_2", 106, 100}, {"Rope_3", 112, 100}, {"ROPE_4", 200, 100},
            {"KNOT", 300, 100}};
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override { Make(); }
    void Make()
    {
        CEventListener* made = MakePuzzle("net", ps.get());
        p.reset(dynamic_cast<CNet*>(made));
        ASSERT_TRUE(p);
    }
    // Points at the part of a rope that no later rope covers.
    void Click(const std::string& name)
    {
        const Orvo::SceneObject* o = ps.Obj(name);
        p->MouseDown(int(o->x) - 3, int(o->y), 1);
    }
    void Fade()
    {
        for (int k = 0; k < 200; ++k)
            ps.scene->Update(1);
    }

    PieceScene ps{Net()};
    RecordingHost host;
    HostGuard guard{&host};
    std::unique_ptr<CNet> p;
};

TEST_F(NetTest, RopesAreMarkedByName)
{
    EXPECT_EQ(p->mTypeID, 1001);
    for (const char* rope : {"ROPE_1", "rope_2", "Rope_3", "ROPE_4"})
        EXPECT_TRUE(ps.Obj(rope)->piece) << rope;
    EXPECT_FALSE(ps.Obj("KNOT")->piece);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<NET_INSTRUCTIONS>");
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(NetTest, CoveredRopeFlashesForHalfASecond)
{
    Click("ROPE_1");
    EXPECT_EQ(host.Count("sound rope"), 0);
    EXPECT_EQ(p->Flashing(), ps.Index("ROPE_1"));
    EXPECT_EQ(p->FlashTime(), 0.5f);
    Orvo::SceneObject* rope = ps.Obj("ROPE_1");
    p->PreDraw(nullptr);
    EXPECT_EQ(rope->tintR, int(255 - std::fabs(std::sin(5.0f)) * 50));
    EXPECT_EQ(rope->tintB, rope->tintR);
    p->Update(20);
    p->PreDraw(nullptr);
    EXPECT_EQ(rope->tintG, int(255 - std::fabs(std::sin(3.0f)) * 50));
    p->Update(31);
    EXPECT_LE(p->FlashTime(), 0);
    EXPECT_EQ(rope->tintR, 255);
    p->PreDraw(nullptr);
    EXPECT_EQ(rope->tintR, 255);
    EXPECT_FALSE(rope->hidden);

    // A flash moving to another rope gives the first its colour back.
    Click("ROPE_1");
    p->PreDraw(nullptr);
    Click("rope_2");
    EXPECT_EQ(rope->tintR, 255);
    EXPECT_EQ(p->Flashing(), ps.Index("rope_2"));
    // Clicks on other objects do nothing.
    p->MouseDown(300, 100, 1);
    EXPECT_EQ(p->Flashing(), ps.Index("rope_2"));
}

TEST_F(NetTest, RopesComeAwayFromTheTopDownThenTheNetIsSolved)
{
    Click("ROPE_4");
    EXPECT_EQ(host.Count("sound rope"), 1);
    EXPECT_TRUE(ps.Obj("ROPE_4")->flags & Orvo::kFlagFadingOut);
    // Still fading: it covers the ropes below.
    Click("Rope_3");
    EXPECT_EQ(host.Count("sound rope"), 1);
    EXPECT_EQ(p->Flashing(), ps.Index("Rope_3"));
    Fade();
    ASSERT_TRUE(ps.Obj("ROPE_4")->hidden);
    p->Update(50);
    for (const char* rope : {"Rope_3", "rope_2", "ROPE_1"}) {
        SCOPED_TRACE(rope);
        Click(rope);
        Fade();
        EXPECT_TRUE(ps.Obj(rope)->hidden);
        p->Update(1);
        EXPECT_EQ(host.Count("action SOLVED"), std::string(rope) == "ROPE_1" ? 1 : 0);
    }
    EXPECT_EQ(host.Count("sound rope"), 4);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    p->Update(1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST_F(NetTest, TakenRopesStayGoneThroughASavedGame)
{
    Click("ROPE_4");
    Click("Rope_3"); // flashes: the top rope is still fading
    Fade();
    Click("Rope_3");
    Fade();
    KeyValueStore store;
    ASSERT_TRUE(ps.scene->SaveObjectStates(store, 3));

    p.reset();
    ps.scene = std::make_unique<Orvo::QelFile>(&ps.app, "PZ", true);
    Make();
    ASSERT_TRUE(ps.scene->LoadObjectStates(store, 3));
    EXPECT_TRUE(ps.Obj("ROPE_4")->hidden);
    EXPECT_TRUE(ps.Obj("Rope_3")->hidden);
    EXPECT_FALSE(ps.Obj("rope_2")->hidden);
    Click("rope_2");
    Fade();
    Click("ROPE_1");
    Fade();
    p->Update(1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST_F(NetTest, SkipHidesEveryRopeAtOnce)
{
    Click("ROPE_1");
    EXPECT_FALSE(p->Skip());
    for (const char* rope : {"ROPE_1", "rope_2", "Rope_3", "ROPE_4"})
        EXPECT_TRUE(ps.Obj(rope)->hidden) << rope;
    EXPECT_FALSE(ps.Obj("KNOT")->hidden);
    EXPECT_FALSE(p->IsInPlay());
    p->Update(10);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
}

TEST(NetScenes, NoSceneDoesNotCrash)
{
    RecordingHost host;
    HostGuard guard(&host);
    CNet p(nullptr);
    p.MouseDown(10, 10, 1);
    p.PreDraw(nullptr);
    p.Update(1);
    p.Skip();
    EXPECT_FALSE(p.IsInPlay());
}

} // namespace

}  // namespace CNetTest
