// The pressure wheels: seeded needle starts, the coupling of wheels and needles, dragging a
// wheel about its centre, the tip without pressure, input switched by CMD, the report after the
// release, the needles and float after solving, the quiver shown only in the drawing.
#include "ImageSceneFixture.h"
#include "PointerPlay.h"

#include "app/Random.h"
#include "game/puzzles/CPressure.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScriptRecords.h"

#include <gtest/gtest.h>

namespace CPressureTest {

using namespace PuzzleTest;

namespace {

// Places needle i at x 100 * i and height 100, with wheel i below it at height 400. The pointer
// positions in the tests follow from this.
SceneTest::SceneSpec Gauges(bool withFloater = true)
{
    SceneTest::SceneSpec s;
    for (int i = 1; i <= 4; ++i) {
        s.Add(s.AddName("ARROW_" + std::to_string(i), {{0, 0, 4, 30}}), int16_t(100 * i), 100);
        s.Add(s.AddName("WHEEL_" + std::to_string(i), {{0, 0, 40, 40}}), int16_t(100 * i), 400);
    }
    s.Add(s.AddName("arrowhead", {{0, 0, 4, 4}}), 600, 100);
    if (withFloater)
        s.Add(s.AddName("FLOATER", {{0, 0, 10, 10}}), 300, 600);
    return s;
}

struct PressureGame : ImageScene {
    // The base class has built the scene by the time the puzzle is made. The member is destroyed
    // before the base, so the puzzle never outlives its scene.
    PressureGame() : ImageScene(Gauges()) { puzzle = Make<CPressure>("pressure"); }
    Orvo::SceneObject* Arrow(int i) { return Obj(("ARROW_" + std::to_string(i)).c_str()); }
    Orvo::SceneObject* Wheel(int i) { return Obj(("WHEEL_" + std::to_string(i)).c_str()); }
    // Sets only the four numbered needles and leaves arrowhead alone.
    void SetNeedles(float a)
    {
        for (int i = 1; i <= 4; ++i)
            Arrow(i)->angle = a;
    }
    std::unique_ptr<CPressure> puzzle;
};

} // namespace

TEST(CPressure, NeedlesStartSeededAndStaticAndTheStartIsNotSolved)
{
    Orvo::CrtSRand(101);
    float expected[5];
    // The draws follow the order of the needle names below, ARROW_1 to ARROW_4 and then arrowhead.
    // Each value lies between -269 and 0.
    for (float& e : expected)
        e = float(-(Orvo::CrtRand() % 270));
    // The second game must start from the same angles, which shows that the puzzle seeds the
    // generator itself instead of continuing the sequence.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PressureGame g;
        ASSERT_TRUE(g.puzzle);
        EXPECT_EQ(g.puzzle->mTypeID, 1001);
        const char* needles[] = {"ARROW_1", "ARROW_2", "ARROW_3", "ARROW_4", "arrowhead"};
        for (int i = 0; i < 5; ++i) {
            Orvo::SceneObject* n = g.Obj(needles[i]);
            EXPECT_EQ(n->angle, expected[i]) << needles[i];
            EXPECT_TRUE(n->piece);
            EXPECT_TRUE(n->flags & Orvo::kFlagStatic);
        }
        EXPECT_TRUE(g.Wheel(2)->piece);
        EXPECT_FALSE(g.Obj("FLOATER")->piece);
        EXPECT_TRUE(g.puzzle->IsInPlay());
        EXPECT_EQ(g.puzzle->GetInstructions(), "<PRESSURE_INSTRUCTIONS>");
        g.puzzle->Update(1);
        EXPECT_FALSE(g.puzzle->IsSolved());
        EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    }
}

TEST(CPressure, EachWheelTurnsItsNeedleAndItsPartner)
{
    // Wheel 1 takes wheel 3 along, 3 takes 2, 4 takes 1, and 2 takes none. The link does not
    // chain: turning wheel 4 by 10 moves needles 4 and 1 but not needle 3. A jump of 90 degrees in
    // one update is not passed on, while 89 still is.
    struct Case {
        int wheel;
        float turn;
        float needles[4];   // change of ARROW_1..4
        int partnerWheel;   // 0: none
    } cases[] = {
        {1, 20, {20, 0, 20, 0}, 3},  {2, 20, {0, 20, 0, 0}, 0},   {3, -30, {0, -30, -30, 0}, 2},
        {4, 10, {10, 0, 0, 10}, 1},  {1, 90, {0, 0, 0, 0}, 0},    {4, -89, {-89, 0, 0, -89}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wheel " << c.wheel << " by " << c.turn);
        PressureGame g;
        // The middle of the range, so none of the turns runs into an end stop.
        g.SetNeedles(-135);
        float wheels[5];
        for (int i = 1; i <= 4; ++i)
            wheels[i] = g.Wheel(i)->angle;
        // The wheel is turned directly, without the pointer. Update finds the turn by comparing
        // the wheel with its earlier angle.
        g.Wheel(c.wheel)->angle += c.turn;
        g.puzzle->Update(1);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(g.Arrow(i)->angle, -135 + c.needles[i - 1]) << "ARROW_" << i;
        for (int i = 1; i <= 4; ++i) {
            float moved = g.Wheel(i)->angle - wheels[i];
            EXPECT_EQ(moved, i == c.wheel ? c.turn : i == c.partnerWheel ? c.turn : 0) << "WHEEL_" << i;
        }
        // Nothing passes on in the next update.
        g.puzzle->Update(1);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(g.Arrow(i)->angle, -135 + c.needles[i - 1]) << "ARROW_" << i;
    }
}

TEST(CPressure, NeedlesStayBetweenMinus270AndZero)
{
    PressureGame g;
    // Both ends are tried with a turn that goes too far: -10 + 50 = 40 stops at 0 and -260 - 50 =
    // -310 stops at -270. The partner needle stops in the same way.
    g.SetNeedles(-10);
    g.Wheel(1)->angle += 50;
    g.puzzle->Update(1);
    EXPECT_EQ(g.Arrow(1)->angle, 0);
    EXPECT_EQ(g.Arrow(3)->angle, 0);
    g.SetNeedles(-260);
    g.Wheel(3)->angle -= 50;
    g.puzzle->Update(1);
    EXPECT_EQ(g.Arrow(3)->angle, -270);
    EXPECT_EQ(g.Arrow(2)->angle, -270);
}

TEST(CPressure, DraggingTurnsTheWheelWithThePointerAndTheTipIsOnlyAdvice)
{
    PressureGame g;
    Orvo::SceneObject* w = g.Wheel(2);
    const float start = w->angle;
    g.puzzle->MouseDown(200, 385, 1); // above the centre
    ASSERT_EQ(g.puzzle->Held(), w);
    // The tip is sent because no pressure flag is set, yet the wheel is held all the same.
    EXPECT_EQ(g.host.Count("cmd " + std::to_string(SC_TIP) + " NEED_PRESSURE"), 1);
    g.puzzle->MouseMove(215, 385); // a quarter of the way round to the right
    // From straight above the centre to the upper right diagonal is 45 degrees clockwise, and
    // clockwise turns lower the angle.
    EXPECT_FLOAT_EQ(w->angle, start - 45);
    g.puzzle->MouseMove(215, 400);
    EXPECT_FLOAT_EQ(w->angle, start - 90);
    EXPECT_EQ(g.host.Count("sound valve"), 1) << "once a second";
    // Lets the second pass, so the next turn may sound again.
    g.puzzle->Update(100);
    g.puzzle->MouseMove(200, 385);
    EXPECT_FLOAT_EQ(w->angle, start);
    EXPECT_EQ(g.host.Count("sound valve"), 2);
    g.puzzle->MouseUp(200, 385, 1);
    EXPECT_EQ(g.host.Count("sound steam"), 1);
    EXPECT_EQ(g.puzzle->Held(), nullptr);
    // A release with nothing held must stay silent.
    g.puzzle->MouseUp(200, 385, 1);
    EXPECT_EQ(g.host.Count("sound steam"), 1);

    // With this flag set the tip is not sent again, so its count stays at 1.
    g.host.setFlags = {"16_HOLD_ZI_4"};
    g.puzzle->MouseDown(200, 400, 1);
    EXPECT_EQ(g.puzzle->Held(), w);
    EXPECT_EQ(g.host.Count("cmd " + std::to_string(SC_TIP) + " NEED_PRESSURE"), 1);
    g.puzzle->MouseUp(200, 400, 1);

    // Needles are static: a click on one holds nothing.
    g.puzzle->MouseDown(100, 100, 1);
    EXPECT_EQ(g.puzzle->Held(), nullptr);
}

TEST(CPressure, InputFollowsTheScriptAndTheCoverOfTheThirdWheel)
{
    // The text counts by its leading number, and anything but 0 switches input on: "7 wheels"
    // works, while "abc" reads as 0. A number too large for an int must still count as on.
    struct Case {
        const char* notify;
        bool wheel3Invisible;
        bool grabs;
    } cases[] = {{"1", false, true}, {"0", false, false}, {"abc", false, false}, {"7 wheels", false, true},
                 {"99999999999999", false, true}, {"1", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notify);
        PressureGame g;
        g.puzzle->Notify(c.notify);
        g.Wheel(3)->invisible = c.wheel3Invisible;
        // Wheel 1 is pressed, not wheel 3, so an invisible third wheel blocks the others too.
        g.puzzle->MouseDown(100, 400, 1);
        EXPECT_EQ(g.puzzle->Held() != nullptr, c.grabs);
        // Being in play depends on the third wheel alone. Input switched off by Notify does not
        // change it.
        EXPECT_EQ(g.puzzle->IsInPlay(), !c.wheel3Invisible);
    }
}

TEST(CPressure, SolvedAfterTheReleaseThenNeedlesSwingHomeAndTheFloatRises)
{
    PressureGame g;
    // A wheel is held first because the puzzle does not report while one is in hand. The needles
    // can then be put on their targets and the pressure read before it is solved.
    g.puzzle->MouseDown(100, 400, 1);
    for (int i = 0; i < 4; ++i)
        g.Arrow(i + 1)->angle = float(CPressure::kTargetReadings[i]);
    EXPECT_FLOAT_EQ(g.puzzle->Pressure(), 0.95f);
    g.puzzle->Update(1);
    EXPECT_FALSE(g.puzzle->IsSolved()) << "not while a wheel is held";
    float floaterX = g.Obj("FLOATER")->x;
    EXPECT_GE(floaterX, 260);
    // The float stands for the pressure: 0.95 gives 250 + 142.5 = 392.5, give or take a pixel.
    EXPECT_NEAR(floaterX, 250 + 150 * 0.95f, 1.0f);
    g.puzzle->MouseUp(100, 400, 1);
    g.puzzle->Update(1);
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");

    // Solved needles move one degree per tick here, so 400 ticks are enough for the full range of
    // 270.
    for (int i = 0; i < 400; ++i)
        g.puzzle->Update(1);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(g.Arrow(i)->angle, 0);
    // 400 is 250 + 150, the place for a full pressure of 1, slightly more than the 0.95 at the
    // targets.
    EXPECT_EQ(g.Obj("FLOATER")->x, 400);
    g.puzzle->MouseDown(100, 400, 1);
    EXPECT_EQ(g.puzzle->Held(), nullptr);
}

TEST(CPressure, FarOffNeedlesGiveTheLowestPressureAndSkipSolves)
{
    PressureGame g;
    g.SetNeedles(0);
    g.Arrow(1)->angle = -270;
    g.Arrow(4)->angle = -270;
    EXPECT_FLOAT_EQ(g.puzzle->Pressure(), 0.1f);
    g.puzzle->Update(1);
    // The lowest pressure of 0.1 puts the float at 250 + 15 = 265.
    EXPECT_NEAR(g.Obj("FLOATER")->x, 265, 1);
    EXPECT_FALSE(g.puzzle->Skip());
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_FALSE(g.puzzle->IsInPlay());
    // The skip itself moves no needle; solved, they swing toward 0 by dt per update.
    EXPECT_EQ(g.Arrow(1)->angle, -270);
    EXPECT_EQ(g.Arrow(2)->angle, 0);
    g.puzzle->Update(1);
    EXPECT_EQ(g.Arrow(1)->angle, -269);
}

TEST(CPressure, QuiverShowsOnlyBetweenPreDrawAndDraw)
{
    PressureGame g;
    g.SetNeedles(-100);
    for (int i = 0; i < 50; ++i)
        g.puzzle->Update(1);
    g.puzzle->PreDraw(nullptr);
    bool quivering = false;
    // One moved needle is enough, so the test does not require all four to differ at the same
    // moment.
    for (int i = 1; i <= 4; ++i)
        quivering = quivering || g.Arrow(i)->angle != -100;
    EXPECT_TRUE(quivering);
    // Draw puts the real angles back. Otherwise the quiver would stay in the needles and alter the
    // readings.
    g.puzzle->Draw(nullptr);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(g.Arrow(i)->angle, -100);
    // The angle changes after the restore, so a second restore from the old values would show as
    // -100.
    g.Arrow(1)->angle = -50;
    g.puzzle->Draw(nullptr);
    EXPECT_EQ(g.Arrow(1)->angle, -50) << "a draw without a pre-draw changes nothing";
}

TEST(CPressure, HintPictureWithPressureWhileTheThirdWheelShows)
{
    PressureGame g;
    g.AddHintPicture("Data/pics/Pressure_hint");
    // Each step gets a fresh canvas, so a picture drawn earlier cannot be mistaken for a new one.
    // The hint needs both the pressure flag and a visible third wheel.
    Canvas off(40, 500, true);
    g.puzzle->DrawOverlay(off.g.get());
    EXPECT_FALSE(off.Touched());
    g.host.setFlags = {"16_HOLD_ZI_4"};
    Canvas on(40, 500, true);
    g.puzzle->DrawOverlay(on.g.get());
    EXPECT_TRUE(on.Red(20, 480));
    g.Wheel(3)->invisible = true;
    Canvas covered(40, 500, true);
    g.puzzle->DrawOverlay(covered.g.get());
    EXPECT_FALSE(covered.Touched());
    // The picture is loaded once and kept, not read again for each drawing.
    EXPECT_EQ(g.Loads("Data/pics/Pressure_hint"), 1);
}

TEST(CPressure, ASceneWithoutNeedlesWheelsOrFloat)
{
    SceneTest::SceneSpec s;
    // Only the wheel without a partner exists, and its needle is missing, so a drag passes through
    // the coupling with nothing to move. A missing third wheel does not take the puzzle out of
    // play.
    s.Add(s.AddName("WHEEL_2", {{0, 0, 40, 40}}), 200, 400);
    ImageScene is(s);
    auto p = is.Make<CPressure>("Pressure");
    ASSERT_TRUE(p);
    p->MouseDown(200, 385, 1);
    p->MouseMove(215, 385);
    p->Update(1);
    p->PreDraw(nullptr);
    p->Draw(nullptr);
    p->MouseUp(0, 0, 1);
    EXPECT_TRUE(p->IsInPlay());
}

TEST(CPressure, TurningTheWheelsInTurnSetsTheNeedlesAndSolvesThroughThePointer)
{
    PressureGame g;
    ASSERT_TRUE(g.puzzle);
    // Runs during the turning as well, since the needles follow the wheels only in Update.
    auto update = [&] { g.puzzle->Update(1); };
    // Each wheel in this order sets its own needle; the partner needle it drags along is set by a
    // later wheel (4 drags 1, 1 drags 3, 3 drags 2, 2 drags none).
    for (int i : {4, 1, 3, 2}) {
        SCOPED_TRACE(i);
        Orvo::SceneObject* wheel = g.Wheel(i);
        Orvo::SceneObject* needle = g.Arrow(i);
        // The goal is the needle's reading and not the wheel's own angle, so the measuring
        // function returns the needle. The grip is 12 pixels right of the centre, inside the
        // wheel's half width of 20.
        ASSERT_TRUE(PointerPlay::TurnTo(*g.puzzle, *g.scene, *wheel, int(wheel->x) + 12, int(wheel->y),
                                        float(CPressure::kTargetReadings[i - 1]), update, [&] { return needle->angle; },
                                        0.3f));
        EXPECT_NEAR(g.Arrow(i)->angle, float(CPressure::kTargetReadings[i - 1]), 0.5f);
    }
    // The last wheel is free by now, so this update can report the solution.
    update();
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
}

}  // namespace CPressureTest
