// The valves: hit areas made invisible, each valve switching its two lights, gauges that run to
// the stop and back, blinking lights and turning wheels, the solved test that waits for the
// shadow needles, the settled entry, skip and bad hit-area names.
#include "FlagHost.h"

#include "game/puzzles/CValves.h"
#include "game/puzzles/PuzzleFactory.h"

#include <gtest/gtest.h>

namespace CValvesTest {

using namespace PieceTest;

namespace {

// Hit area k sits at x = 40k, so valves 1 to 7 run from 40 to 280 and stay 40 apart.
int ValveX(int k) { return 40 * k; }

// Gives each valve its hit area at y 100 and stacks the wheel, light, gauge and shadow at (700,
// 700), away from the clicked points.
std::vector<Piece> Board()
{
    std::vector<Piece> v;
    for (int k = 1; k <= 7; ++k) {
        const std::string n = std::to_string(k);
        v.push_back({"v" + n, ValveX(k), 100});
        for (const std::string& name : {"VALVE_" + n, "I_" + n, "PG_" + n, "PG_" + n + "_S"})
            v.push_back({name, 700, 700});
    }
    // The size is read before each push. The loop above leaves 35 entries, so the remainders run
    // 3, 0, 1, 2 and the four odd objects land at y 220, 100, 140 and 180, each clickable on its
    // own.
    for (const char* odd : {"valve_shadow", "v9", "vx", "v"})
        v.push_back({odd, 600, 100 + 40 * int(v.size() % 4)});
    return v;
}

class ValvesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory returns the base type, so the cast proves that the name "VALVES" makes this
        // class.
        CEventListener* made = MakePuzzle("VALVES", ps.get());
        p.reset(dynamic_cast<CValves*>(made));
        ASSERT_TRUE(p);
    }
    void Click(int valve) { p->MouseDown(ValveX(valve), 100, 1); }
    float Angle(const std::string& name) { return ps.Obj(name)->angle; }

    PieceScene ps{Board()};
    RecordingHost host;
    HostGuard guard{&host};
    // Declared last so that it is destroyed first, while the scene, the host and the guard still
    // exist.
    std::unique_ptr<CValves> p;
};

TEST_F(ValvesTest, StartState)
{
    EXPECT_EQ(p->mTypeID, 1001);
    EXPECT_EQ(ps.scene->scrollSpeed, 145);
    // Lights 1, 3, 4 and 7 start on, although all seven valves start in the same state.
    const bool on[7] = {true, false, true, true, false, false, true};
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(p->LightOn(n), on[n - 1]);
        EXPECT_TRUE(p->ValveState(n));
        EXPECT_TRUE(ps.Obj("v" + std::to_string(n))->invisible);
        EXPECT_FALSE(ps.Obj("VALVE_" + std::to_string(n))->invisible);
    }
    EXPECT_FALSE(ps.Obj("valve_shadow")->invisible); // "va..." is no hit area
    EXPECT_TRUE(ps.Obj("vx")->invisible);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<VALVES_INSTRUCTIONS>");
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(ValvesTest, EachValveSwitchesItsTwoLights)
{
    // Row k - 1 holds the lights of valve k. Each light stands in exactly two rows, for example
    // light 5 under valves 1 and 2, so two valves can cancel each other on it.
    const int pairs[7][2] = {{4, 5}, {1, 5}, {6, 2}, {3, 7}, {2, 3}, {4, 7}, {1, 6}};
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        bool before[8];
        for (int n = 1; n <= 7; ++n)
            before[n] = p->LightOn(n);
        Click(k);
        EXPECT_FALSE(p->ValveState(k));
        for (int n = 1; n <= 7; ++n) {
            const bool switched = n == pairs[k - 1][0] || n == pairs[k - 1][1];
            EXPECT_EQ(p->LightOn(n), switched ? !before[n] : before[n]) << "light " << n;
            if (switched) {
                // A light that was on is now off and its picture hidden, so the new hidden flag
                // equals the old light state.
                EXPECT_EQ(ps.Obj("I_" + std::to_string(n))->hidden, before[n]) << "light " << n;
            }
        }
        // The second click undoes the first, so each pass of the loop starts from the opening
        // position.
        Click(k);
        EXPECT_TRUE(p->ValveState(k));
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(p->LightOn(n), before[n]);
    }
    EXPECT_EQ(host.Count("sound VALVE"), 14);
}

TEST_F(ValvesTest, GaugesLightsAndWheelsMoveEveryUpdate)
{
    p->Update(10);
    // Light 1 is on: needle and shadow run towards the stop; light 2 is off: both stay home.
    EXPECT_EQ(Angle("PG_1"), -10);
    EXPECT_EQ(Angle("PG_1_S"), -10);
    EXPECT_EQ(Angle("PG_2"), 0);
    EXPECT_EQ(Angle("PG_2_S"), 0);
    EXPECT_TRUE(ps.Obj("I_2")->hidden);
    // Blinking: 128 for the first third of a second, then 256.
    EXPECT_EQ(ps.Obj("I_1")->alpha, 128);
    p->Update(30);
    EXPECT_EQ(ps.Obj("I_1")->alpha, 256);
    // Updates of 10 and 30 add up to 0.4 seconds, which makes 100 units one second. That is past
    // the first third, hence the full alpha above.
    EXPECT_FLOAT_EQ(p->BlinkTime(), 0.4f);
    // With the 40 units already run this makes 190, enough for a needle moving one degree per unit
    // to reach -180.
    for (int k = 0; k < 150; ++k)
        p->Update(1);
    // At the stop the needles tremble between -180 and -189.
    for (int k = 0; k < 20; ++k) {
        p->Update(1);
        for (const char* gauge : {"PG_1", "PG_1_S"}) {
            EXPECT_LE(Angle(gauge), -180);
            EXPECT_GE(Angle(gauge), -189);
        }
    }
    // A wheel turns a full round one way on a switch and back on the next.
    Click(3);
    // Wheels move ten degrees per unit: 18 units give 180. The next 20 would reach 380 and are cut
    // at 360. On the way back 30 units leave 60, and 30 more stop at 0.
    p->Update(18);
    EXPECT_EQ(Angle("VALVE_3"), 180);
    p->Update(20);
    EXPECT_EQ(Angle("VALVE_3"), 360);
    Click(3);
    p->Update(30);
    EXPECT_EQ(Angle("VALVE_3"), 60);
    p->Update(30);
    EXPECT_EQ(Angle("VALVE_3"), 0);
}

TEST_F(ValvesTest, SolvedOnlyOnceTheShadowNeedlesAreHome)
{
    // Entering puts the gauges at their end positions at once, so no updates are needed before the
    // needles are read.
    p->OnEnter();
    EXPECT_LE(Angle("PG_4"), -180);
    EXPECT_LE(Angle("PG_4_S"), -180);
    EXPECT_EQ(Angle("PG_5"), 0);
    // Valves 1, 2 and 4 put out lights 4, 1, 3 and 7 (light 5 twice).
    for (int k : {1, 2, 4})
        Click(k);
    for (int n = 1; n <= 7; ++n)
        ASSERT_FALSE(p->LightOn(n)) << n;
    // The lights are out already, but the shadow needles still stand near -180, so nothing may be
    // reported yet.
    p->Update(1);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    EXPECT_TRUE(p->IsInPlay());
    int updates = 1;
    while (host.Count("action SOLVED") == 0 && updates < 400) {
        p->Update(1);
        ++updates;
    }
    // The needles start between -180 and -189 because of the tremble and return one degree per
    // update, so about 180 to 189 updates are needed.
    EXPECT_GE(updates, 180);
    EXPECT_LE(updates, 190);
    EXPECT_EQ(Angle("PG_4_S"), 0);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    // Valve 5 would switch lights 2 and 3. Light 2 staying off shows that clicks are ignored after
    // the solution.
    Click(5);
    EXPECT_FALSE(p->LightOn(2));
    p->Update(10);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST_F(ValvesTest, ShutWhileTheFirstWheelIsHiddenAndSkipLeavesTheLights)
{
    ps.Obj("VALVE_1")->hidden = true;
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    Click(1);
    EXPECT_TRUE(p->ValveState(1));
    EXPECT_EQ(host.Count("sound VALVE"), 0);

    ps.Obj("VALVE_1")->hidden = false;
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    // A skip puts the valves in their switched state without touching the lights, so light 1 is
    // still on and no SOLVED follows.
    for (int k = 1; k <= 7; ++k)
        EXPECT_FALSE(p->ValveState(k));
    EXPECT_TRUE(p->LightOn(1));
    p->Update(40);
    EXPECT_EQ(Angle("VALVE_7"), 360);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
}

TEST_F(ValvesTest, OddHitAreaNamesSwitchNothing)
{
    for (const char* odd : {"v9", "vx", "v"}) {
        SCOPED_TRACE(odd);
        Orvo::SceneObject* o = ps.Obj(odd);
        p->MouseDown(int(o->x), int(o->y), 1);
    }
    EXPECT_EQ(host.Count("sound VALVE"), 0);
    for (int k = 1; k <= 7; ++k)
        EXPECT_TRUE(p->ValveState(k));
    // Numbers just outside 1 to 7. There is no expectation after them: the calls simply have to
    // return.
    p->ToggleValve(0);
    p->ToggleValve(8);
}

TEST(ValvesScenes, MissingObjectsAndNoSceneDoNotCrash)
{
    RecordingHost host;
    HostGuard guard(&host);
    PieceScene ps({{"v1", 40, 100}, {"VALVE_1", 700, 700}});
    // The cast gives both list entries one type. With a plain nullptr the type of the braced list
    // could not be deduced.
    for (Orvo::QelFile* scene : {ps.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        CValves p(scene);
        p.MouseDown(40, 100, 1);
        p.OnEnter();
        // 300 units are longer than a needle's 180 or a wheel's 36, so the missing objects are met
        // during motion and at the stops.
        for (int k = 0; k < 300; ++k)
            p.Update(1);
        p.Skip();
        p.Update(1);
    }
}

} // namespace

}  // namespace CValvesTest
