// The UV lamp mark: a single report when the lit spot comes within 100 px of the mark while the
// lamp is on and the darkness shown.
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CUVLamp.h"

#include <gtest/gtest.h>

namespace CUVLampTest {

using namespace PuzzleTest;

namespace {

// The darkness is a scene object named EFFECT_DARK. The tests hide it or leave it out to take away
// that condition.
SceneTest::SceneSpec Dark()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("EFFECT_DARK", {{0, 0, 40, 40}}), 640, 400);
    return s;
}

} // namespace

TEST(CUVLamp, ReportsOnceWhenTheSpotReachesTheMark)
{
    // The mark is at (858, 607), and the distance is measured in a straight line and must be below
    // 100. 706 is 99 away and reports, 707 is exactly 100 and doesn't. (70, 70) off is about 99.0,
    // (72, 71) off about 101.1. The last two cases stand on the mark with one condition missing.
    struct Case {
        bool lampOn, darkHidden;
        int x, y;
        bool reports;
    } cases[] = {
        {true, false, 858, 607, true},  {true, false, 858, 707, false}, {true, false, 858, 706, true},
        {true, false, 928, 677, true},  {true, false, 930, 678, false}, {false, false, 858, 607, false},
        {true, true, 858, 607, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lampOn << c.darkHidden << " " << c.x << "," << c.y);
        PuzzleScene ps(Dark());
        auto p = ps.Make<CUVLamp>("UV_Lamp");
        ASSERT_TRUE(p);
        ps.scene->uvLampOn = c.lampOn;
        ps.scene->FindObject("EFFECT_DARK")->hidden = c.darkHidden;
        ps.scene->lightX = c.x;
        ps.scene->lightY = c.y;
        p->Update(1);
        // The second update runs with the spot still on the mark, so a repeated report would make
        // the count 2.
        p->Update(1);
        EXPECT_EQ(ps.host.Count("action SOLVED"), c.reports ? 1 : 0);
        EXPECT_EQ(p->IsDone(), c.reports);
        EXPECT_FALSE(p->IsInPlay());
    }
}

TEST(CUVLamp, WithoutTheDarknessNothingHappens)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("WALL", {{0, 0, 40, 40}}), 640, 400);
    PuzzleScene ps(s);
    auto p = ps.Make<CUVLamp>("uv_lamp");
    ASSERT_TRUE(p);
    // The lamp is on and the spot is on the mark, so the absent EFFECT_DARK is what prevents the
    // report.
    ps.scene->uvLampOn = true;
    ps.scene->lightX = 858;
    ps.scene->lightY = 607;
    p->Update(1);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
}

}  // namespace CUVLampTest
