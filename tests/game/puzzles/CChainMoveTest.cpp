// The chain: raised to -70 at creation whatever the scene says, sinking to its home on "down"
// and rising again on "up", both in any case.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CChainMove.h"

#include <gtest/gtest.h>

namespace CChainMoveTest {

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec Chain()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("CHAIN", {{0, 0, 20, 200}}), 300, 120);
    return s;
}

} // namespace

TEST(CChainMove, SinksHomeAndRisesOnCommand)
{
    PuzzleScene ps(Chain());
    auto p = ps.Make<CChainMove>("chainmove");
    ASSERT_TRUE(p);
    Orvo::SceneObject* chain = ps.scene->FindObject("CHAIN");
    EXPECT_EQ(chain->y, -70);
    EXPECT_EQ(p->mTypeID, 1001);
    EXPECT_FALSE(p->IsInPlay());

    p->Update(10);
    EXPECT_EQ(chain->y, -70);

    p->Notify("Down");
    EXPECT_FALSE(p->IsRaised());
    p->Update(50);
    EXPECT_EQ(chain->y, 30);
    p->Update(1000);
    EXPECT_EQ(chain->y, 120) << "stops at its home";

    p->Notify("sideways");
    p->Update(1);
    EXPECT_EQ(chain->y, 120);

    p->Notify("uP");
    p->Update(10);
    EXPECT_EQ(chain->y, 100);
    p->Update(1000);
    EXPECT_EQ(chain->y, -70);
}

TEST(CChainMove, ASceneWithoutTheChainIsLeftAlone)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("ROPE", {{0, 0, 20, 20}}), 10, 10);
    PuzzleScene ps(s);
    auto p = ps.Make<CChainMove>("ChainMove");
    ASSERT_TRUE(p);
    p->Notify("down");
    p->Update(5);
    p->Notify(nullptr);
    EXPECT_EQ(ps.scene->FindObject("ROPE")->y, 10);
}

}  // namespace CChainMoveTest
