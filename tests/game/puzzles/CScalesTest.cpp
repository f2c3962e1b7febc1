// The balance: waiting for the magnet, carrying weights between rests, pans and targets, the beam
// tipping toward the heavier pan, the delayed solved test, the rise, skip and thin scenes.
#include "PieceSceneFixture.h"
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CScales.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace CScalesTest {

using namespace PuzzleTest;

namespace {

// Drives CScales on a scene built in memory through mouse presses and clock updates, then reads
// back slots, tilt, rise and the host's log. The layout gives five rests (slots 0 to 4), five
// targets (from slot 5) and two pans, with the magnet in place, so a test has to call Open before
// presses take effect. A move is two presses: the first lifts a weight, the second drops it. A
// drop arms a one-second check, and the order is judged when updates have run that down, so most
// tests alternate Carry with Tick.
SceneTest::SceneSpec Balance()
{
    SceneTest::SceneSpec s;
    // Columns lie 130 px apart and the two rows 150 px, more than twice the 60 px reach of a drop,
    // so a click close to one of these slots cannot also match its neighbour.
    for (int k = 0; k < 5; ++k) {
        s.Add(s.AddName("S" + std::to_string(k + 1), {{0, 0, 40, 40}}), int16_t(100 + 130 * k), 600);
        s.Add(s.AddName("T" + std::to_string(k + 1), {{0, 0, 40, 40}}), int16_t(100 + 130 * k), 450);
    }
    s.Add(s.AddName("LEFT", {{0, 0, 80, 20}}), 700, 300);
    s.Add(s.AddName("RIGHT", {{0, 0, 80, 20}}), 1000, 300);
    s.Add(s.AddName("BAR", {{0, 0, 300, 10}}), 850, 200);
    s.Add(s.AddName("SCALES_LOW", {{0, 0, 40, 40}}), 850, 400);
    s.Add(s.AddName("SCALES_UP", {{0, 0, 40, 40}}), 850, 150);
    s.Add(s.AddName("TARGET_MAGNET", {{0, 0, 40, 40}}), 850, 100);
    return s;
}

// Runs many updates of 1 instead of one long one, so tilt, rise and check timer advance in small
// steps. A hundred of them make the second the check waits.
void Tick(CEventListener& p, int updates)
{
    for (int k = 0; k < updates; ++k)
        p.Update(1);
}

struct ScalesFixture {
    // The scene is declared before the puzzle made from it, so on destruction the puzzle goes
    // first.
    PuzzleScene ps{Balance()};
    std::unique_ptr<CScales> p = ps.Make<CScales>("Scales");

    // Keeps screen and scene coordinates apart. Without the offset being taken off, a drop 42 px
    // beside a slot would count as 62 px and fall out of reach.
    ScalesFixture() { ps.scene->offsetX = 20; }
    Orvo::SceneObject* Obj(const char* name) { return ps.scene->FindObject(name); }
    // Hiding the magnet is all that opens the puzzle; no update is needed afterwards.
    void Open() { Obj("TARGET_MAGNET")->hidden = true; }
    // A click on a slot's point, in screen coordinates.
    void Click(int slot, int dx = 0, int dy = 0)
    {
        // Only x is shifted, because the fixture sets only offsetX. The slot is read at the moment
        // of the click, so a pan is hit where the beam has carried it.
        p->MouseDown(p->Slot(slot).x + 20 + dx, p->Slot(slot).y + dy, 1);
    }
    // Lift and drop with no update between them. The source slot must hold a weight and the
    // destination must be free, or the weight ends up back at its source.
    void Carry(int from, int to)
    {
        Click(from);
        Click(to);
    }
    // Slot that holds weight w in the solved order.
    static int TargetOf(int w) { return CScales::kFirstTarget + CScales::kWeights - 1 - CScales::kMass[w]; }
};

} // namespace

// A press on a full rest must lift nothing while the magnet is there; hiding the magnet then
// changes both IsInPlay and the instructions at once.
TEST(CScales, WaitsForTheMagnetThenPlaysFromTheRests)
{
    ScalesFixture f;
    ASSERT_TRUE(f.p);
    EXPECT_EQ(f.p->mTypeID, 1001);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.p->Slot(k).weight, k);
        EXPECT_EQ(f.p->Slot(k).x, 100 + 130 * k);
        EXPECT_EQ(f.p->Slot(k).y, 600);
        // -1 marks an empty slot, and Carried uses the same value for an empty hand.
        EXPECT_EQ(f.p->Slot(5 + k).weight, -1);
        EXPECT_EQ(f.p->Slot(5 + k).y, 450);
        // The slots have taken over the positions of these objects, which are then hidden from the
        // scene; the puzzle's Draw puts the weights in place.
        EXPECT_TRUE(f.Obj(("S" + std::to_string(k + 1)).c_str())->hidden);
        EXPECT_TRUE(f.Obj(("T" + std::to_string(k + 1)).c_str())->hidden);
    }
    EXPECT_EQ(f.p->Slot(CScales::kLeftPan).x, 700);
    EXPECT_EQ(f.p->Slot(CScales::kRightPan).x, 1000);

    EXPECT_FALSE(f.p->IsInPlay());
    EXPECT_EQ(f.p->GetInstructions(), "");
    f.Click(0);
    EXPECT_EQ(f.p->Carried(), -1);
    f.Open();
    EXPECT_TRUE(f.p->IsInPlay());
    EXPECT_EQ(f.p->GetInstructions(), "<SCALES_INSTRUCTIONS>");
    PieceTest::ExpectNoSavedKeys(*f.p, f.ps.dir.Path());
}

// Each case lifts weight 0 from its rest and drops it somewhere. A drop counts up to 60 px from
// the slot (squared 3600), so 3528 lands and 3613 does not.
TEST(CScales, DropsGoToAFreeSlotNearTheClickElseBackWhereTheyCameFrom)
{
    ScalesFixture f;
    f.Open();
    struct Case {
        const char* what;
        int from, dropSlot, dx, dy;
        int expectSlot; // where weight 0 ends up
    } cases[] = {
        {"free target", 0, 5, 0, 0, 5},
        {"within 60 px", 0, 6, 42, 42, 6},   // 42^2 + 42^2 = 3528
        {"just out of reach", 0, 7, 43, 42, 0}, // 3613: nowhere, back to the rest
        {"occupied rest", 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so the single sound counted below covers this lift and drop and not
        // the carry back that ended the case before.
        f.ps.host.log.clear();
        f.Click(c.from);
        ASSERT_EQ(f.p->Carried(), 0);
        EXPECT_EQ(f.p->Slot(c.from).weight, -1);
        // One and a half seconds outlast the check armed by the previous carry. Otherwise the 1.0
        // expected after the drop could not be told from an older timer.
        Tick(*f.p, 150); // the check of an earlier drop has run out
        EXPECT_EQ(f.p->CheckTimer() <= 0, true);
        f.Click(c.dropSlot, c.dx, c.dy);
        EXPECT_EQ(f.p->Carried(), -1);
        EXPECT_EQ(f.p->Slot(c.expectSlot).weight, 0);
        EXPECT_EQ(f.p->CheckTimer(), 1.0f) << "every drop arms the check";
        EXPECT_EQ(f.ps.host.Count("sound skull"), 1);
        // Put it back on its rest for the next case.
        if (c.expectSlot != 0)
            f.Carry(c.expectSlot, 0);
    }
    // A carried weight follows the pointer and is drawn there; the rest are drawn on their slots.
    f.Click(2);
    f.p->MouseMove(520, 330);
    Orvo::MemoryImage target;
    // The size does not matter: the test reads the positions Draw gives the objects, not the
    // pixels.
    target.Create(8, 8);
    Orvo::Graphics g(&target);
    f.p->Draw(&g);
    // Screen x 520 less the offset of 20 is scene x 500. S2 is not in hand, so it sits on its rest
    // at 100 + 130 = 230.
    EXPECT_EQ(f.Obj("S3")->x, 500);
    EXPECT_EQ(f.Obj("S3")->y, 330);
    EXPECT_EQ(f.Obj("S2")->x, 230);
    EXPECT_EQ(f.Obj("S2")->y, 600);
}

// A heavier left pan gives a positive tilt, a heavier right pan a negative one, and the beam comes
// to rest at 15 degrees either way.
TEST(CScales, TheBeamTipsTowardTheHeavierPanWithOneSqueakPerChange)
{
    ScalesFixture f;
    f.Open();
    Tick(*f.p, 1);
    // A pan's slot lies 60 px above the pan's own y, so 300 gives 240, once an update has placed
    // it.
    EXPECT_EQ(f.p->Slot(CScales::kLeftPan).y, 240) << "the pan points follow the pans";
    f.Carry(0, CScales::kLeftPan);
    Tick(*f.p, 60);
    EXPECT_EQ(f.p->TiltTarget(), 15);
    EXPECT_EQ(f.p->Tilt(), 15);
    EXPECT_EQ(f.Obj("BAR")->angle, 15);
    // Each pan hangs 75 px from the pivot: sin 15° * 75 is about 19.4, so the left pan sinks to
    // 319.4 and the right one rises to 280.6. The left slot's y is cut to a whole number, 259.
    const float drop = std::sin(15 * 3.14159265f / 180) * 75;
    EXPECT_NEAR(f.Obj("LEFT")->y, 300 + drop, 1e-3);
    EXPECT_NEAR(f.Obj("RIGHT")->y, 300 - drop, 1e-3);
    EXPECT_EQ(f.p->Slot(CScales::kLeftPan).y, int(300 + drop - 60));
    EXPECT_EQ(f.ps.host.Count("sound scales_squeak"), 1);

    f.Carry(CScales::kLeftPan, CScales::kRightPan);
    // One update is enough to turn the target round, but not the beam, which shows that the two
    // are kept apart.
    f.p->Update(1);
    EXPECT_EQ(f.p->TiltTarget(), -15);
    EXPECT_EQ(f.p->Tilt(), 15) << "the speed kept from the last swing first has to turn round";
    Tick(*f.p, 120);
    EXPECT_EQ(f.p->Tilt(), -15);
    EXPECT_EQ(f.ps.host.Count("sound scales_squeak"), 2);

    // Both pans: the heavier mass wins.
    int heavy = 0, light = 0;
    // Looks the two weights up by mass, so the test does not depend on which index is heaviest.
    for (int w = 0; w < 5; ++w) {
        if (CScales::kMass[w] > CScales::kMass[heavy])
            heavy = w;
        if (CScales::kMass[w] < CScales::kMass[light])
            light = w;
    }
    // Back to its rest first: weight 0 may itself be the heavy or the light one, and both are
    // picked up from their rests next.
    f.Carry(CScales::kRightPan, 0);
    f.Carry(heavy, CScales::kLeftPan);
    f.Carry(light, CScales::kRightPan);
    Tick(*f.p, 120);
    EXPECT_EQ(f.p->Tilt(), 15);
    // A full pan would send a dropped weight back, so the heavy one is parked on its rest while
    // the light one changes sides.
    f.Carry(CScales::kLeftPan, heavy);
    f.Carry(CScales::kRightPan, CScales::kLeftPan);
    f.Carry(heavy, CScales::kRightPan);
    Tick(*f.p, 120);
    EXPECT_EQ(f.p->Tilt(), -15);
}

// Follows one solve through time: order placed, check running, solved, then the balance rising to
// its stop.
TEST(CScales, TheOrderIsJudgedASecondAfterTheLastDropThenTheBalanceRises)
{
    ScalesFixture f;
    f.Open();
    // TargetOf counts down by mass: the weight of mass 4 belongs on the first target, and each
    // lighter one a slot further on.
    for (int w = 0; w < 5; ++w)
        f.Carry(w, ScalesFixture::TargetOf(w));
    // Each drop restarts the second, so it counts from the fifth one. 99 updates fall just short;
    // two more pass it with one to spare.
    Tick(*f.p, 99);
    EXPECT_FALSE(f.p->IsSolved());
    Tick(*f.p, 2);
    EXPECT_TRUE(f.p->IsSolved());
    EXPECT_FALSE(f.p->IsInPlay());
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
    f.Click(5);
    EXPECT_EQ(f.p->Carried(), -1);
    // The rise is one pixel per update, so 70 updates give -70, and the ten after that stop at
    // -71.
    Tick(*f.p, 70);
    EXPECT_EQ(f.p->Rise(), -70);
    Tick(*f.p, 10);
    EXPECT_EQ(f.p->Rise(), -71);
    // With the weights on the targets the pans are empty and the beam is level, so the five pieces
    // are moved by the same 71 px.
    for (const char* name : {"BAR", "SCALES_LOW", "SCALES_UP", "LEFT", "RIGHT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f.Obj(name)->y, f.Obj(name)->homeY - 71);
    }
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
}

// Takes one set of weights through three outcomes: judged wrong, put right but lifted before the
// check ends, and finally solved.
TEST(CScales, AWrongOrderOrAWeightPickedUpAgainIsNotSolved)
{
    ScalesFixture f;
    f.Open();
    int a = 0, b = 0; // the heaviest and the next
    for (int w = 0; w < 5; ++w) {
        a = CScales::kMass[w] == 4 ? w : a;
        b = CScales::kMass[w] == 3 ? w : b;
    }
    // Fills the targets with the two heaviest weights exchanged, so the order is complete but
    // wrong.
    for (int w = 0; w < 5; ++w)
        f.Carry(w, ScalesFixture::TargetOf(w == a ? b : w == b ? a : w));
    Tick(*f.p, 200);
    EXPECT_FALSE(f.p->IsSolved());
    // Undoes the exchange by way of b's rest, since neither target is free until one of the two
    // weights has left.
    f.Carry(ScalesFixture::TargetOf(a), b);
    f.Carry(ScalesFixture::TargetOf(b), ScalesFixture::TargetOf(a));
    f.Carry(b, ScalesFixture::TargetOf(b));
    f.Click(ScalesFixture::TargetOf(0)); // lifted again within the second
    Tick(*f.p, 200);
    EXPECT_FALSE(f.p->IsSolved());
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 0);
    // The failed drop returns weight 0 to its target, which completes the order, and also arms a
    // new check.
    f.Click(ScalesFixture::TargetOf(1)); // occupied: back where it was taken from
    Tick(*f.p, 101);
    EXPECT_TRUE(f.p->IsSolved());
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
}

// The skip has to gather weights from everywhere: one on a pan, one in hand, three on rests.
TEST(CScales, SkipSetsTheSolvedOrderAndThePuzzleReportsAgainASecondLater)
{
    ScalesFixture f;
    f.Open();
    f.Carry(0, CScales::kLeftPan);
    f.Click(1); // a weight in hand when the skip comes
    f.p->fSkip = 1;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(f.p.get()));
    EXPECT_EQ(f.p->Carried(), -1);
    for (int w = 0; w < 5; ++w)
        EXPECT_EQ(f.p->Slot(ScalesFixture::TargetOf(w)).weight, w);
    // Rests and pans must be empty afterwards, or a weight would exist twice.
    for (int s : {0, 1, 2, 3, 4, CScales::kLeftPan, CScales::kRightPan})
        EXPECT_EQ(f.p->Slot(s).weight, -1);
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 0) << "the screen reports the skip, not the puzzle";
    Tick(*f.p, 101);
    EXPECT_TRUE(f.p->IsSolved());
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
}

TEST(CScales, ThinScenesDoNoHarm)
{
    // One rest and one target with different numbers, so most objects the puzzle looks up are not
    // in the scene. The loop then repeats the run with an empty scene.
    SceneTest::SceneSpec partial;
    partial.Add(partial.AddName("S2", {{0, 0, 40, 40}}), 100, 100);
    partial.Add(partial.AddName("T4", {{0, 0, 40, 40}}), 300, 100);
    for (const SceneTest::SceneSpec& spec : {partial, SceneTest::SceneSpec()}) {
        PuzzleScene ps(spec);
        auto p = ps.Make<CScales>("scales");
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->IsInPlay()) << "no magnet: open";
        p->MouseDown(100, 100, 1);
        p->MouseMove(200, 100);
        p->MouseDown(300, 100, 1);
        p->MouseDown(0, 0, 1);
        p->MouseDown(0, 0, 1);
        Orvo::MemoryImage target;
        target.Create(8, 8);
        Orvo::Graphics g(&target);
        p->Draw(&g);
        Tick(*p, 50);
        // Skip must lead to a solved state even with hardly a piece to place; 200 updates outlast
        // the one-second check.
        p->Skip();
        Tick(*p, 200);
        p->Draw(&g);
        EXPECT_TRUE(p->IsSolved());
    }
    // With no scene at all, the test passes if each call returns.
    CScales bare(nullptr);
    bare.MouseDown(0, 0, 1);
    bare.MouseMove(0, 0);
    bare.Update(1);
    bare.Draw(nullptr);
    bare.Skip();
    bare.Update(200);
}

}  // namespace CScalesTest
