// The radar screen: the seeded wire shuffle that never moves a static wire, the two dials and
// their wrap-around, SOLVED2 once on the tuned pair, the radar picture by the dials, wires picked
// and swapped with sparks until SOLVED, putting a picked wire back, skip, the picked wire drawn
// at the pointer within the screen, the hint picture and a scene without the objects.
#include "ImageSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CSwapWires.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/SceneTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace CSwapWiresTest {

using namespace PuzzleTest;

namespace {

// Home places run from 40 for wire 1 to 580 for wire 19. They are whole numbers, which float holds
// exactly, so the tests can compare x with ==.
float HomeX(int n)
{
    return float(40 + 30 * (n - 1));
}

SceneTest::SceneSpec Radar()
{
    SceneTest::SceneSpec s;
    for (int n = 1; n <= 19; ++n)
        s.Add(s.AddName("P" + std::to_string(n), {{0, 0, 20, 20}}), int16_t(HomeX(n)), 300,
              n == 7 ? uint8_t(Orvo::kFlagStatic) : uint8_t(0));
    s.Add(s.AddName("HANDLE_LEFT", {{0, 0, 30, 30}}), 100, 100);
    s.Add(s.AddName("HANDLE_RIGHT", {{0, 0, 30, 30}}), 500, 100);
    s.Add(s.AddName("MAP", {{0, 0, 10, 10}}), 320, 400);
    s.Add(s.AddName("MAP_EMPTY", {{0, 0, 10, 10}}), 340, 400);
    s.Add(s.AddName("pipe", {{0, 0, 10, 10}}), 320, 450);
    s.Add(s.AddName("EFFECT_GLOW", {{0, 0, 10, 10}}), 600, 450);
    return s;
}

struct RadarGame : ImageScene {
    RadarGame() : ImageScene(Radar()) { puzzle = Make<CSwapWires>("swapwires"); }
    Orvo::SceneObject* Wire(int n) { return Obj(("P" + std::to_string(n)).c_str()); }
    void Click(float x, float y) { puzzle->MouseDown(int(x), int(y), 1); }
    void ClickWire(int n) { Click(Wire(n)->x, Wire(n)->y); }
    // An exact match is enough because shuffles and swaps only exchange the home values and
    // compute no new ones. The answer is a wire number from 1 to 19, or -1 when no wire stands
    // there.
    int WireAt(float x) 
    {
        for (int n = 1; n <= 19; ++n)
            if (Wire(n)->x == x)
                return n;
        return -1;
    }
    std::unique_ptr<CSwapWires> puzzle;
};

} // namespace

TEST(CSwapWires, SeededShuffleLeavesTheStaticWire)
{
    // The expected places are worked out with the same seed before the puzzle exists. These 40
    // draws move the generator on, so the comparison holds only if the puzzle seeds it again for
    // itself.
    Orvo::CrtSRand(101);
    float x[20];
    for (int n = 1; n <= 19; ++n)
        x[n] = HomeX(n);
    for (int i = 0; i < 20; ++i) {
        // Both numbers are drawn in this order in every round, also when the swap is then dropped
        // because one of them is 7; skipping a draw would shift all later rounds. Equal numbers
        // swap a wire with itself and change nothing.
        int a = Orvo::CrtRand() % 19 + 1;
        int b = Orvo::CrtRand() % 19 + 1;
        if (a != 7 && b != 7)
            std::swap(x[a], x[b]);
    }
    RadarGame g;
    ASSERT_TRUE(g.puzzle);
    EXPECT_EQ(g.puzzle->mTypeID, 1001);
    int displaced = 0;
    for (int n = 1; n <= 19; ++n) {
        EXPECT_EQ(g.Wire(n)->x, x[n]) << "P" << n;
        EXPECT_EQ(g.Wire(n)->y, 300);
        displaced += x[n] != HomeX(n);
    }
    EXPECT_GT(displaced, 0);
    EXPECT_EQ(g.Wire(7)->x, HomeX(7));
    EXPECT_TRUE(g.Obj("EFFECT_GLOW")->hidden);
    EXPECT_EQ(g.Obj("EFFECT_GLOW")->alpha, 255) << "kept for the puzzle's own draw";
    EXPECT_EQ(g.puzzle->LeftDial(), 32);
    EXPECT_EQ(g.puzzle->RightDial(), 80);
    EXPECT_EQ(g.puzzle->ScaleIndex(), 2);
}

TEST(CSwapWires, DialsStepAndWrapOnlyWithTheRadarClues)
{
    RadarGame g;
    g.Click(500, 100);
    g.Click(100, 100);
    EXPECT_EQ(g.puzzle->RightDial(), 80) << "no clues: the knobs do nothing";
    EXPECT_EQ(g.puzzle->LeftDial(), 32);
    g.host.setFlags = {"HAVE_FREQ"};
    g.Click(500, 100);
    EXPECT_EQ(g.puzzle->RightDial(), 80);

    g.host.setFlags = {"HAVE_FREQ", "RADAR_FIXED"};
    struct Step {
        int left, scaleIndex;
    } steps[] = {{64, 3}, {8, 0}, {16, 1}, {32, 2}};
    // The left dial starts at 32, so the first click gives 64 and the second wraps to 8; the
    // fourth is back where it began. The scale index is the value's place in 8, 16, 32, 64.
    for (const Step& s : steps) {
        g.Click(100, 100);
        EXPECT_EQ(g.puzzle->LeftDial(), s.left);
        EXPECT_EQ(g.puzzle->ScaleIndex(), s.scaleIndex);
    }
    EXPECT_EQ(g.Obj("HANDLE_LEFT")->angle, -144);
    // Twelve clicks take the right dial from 80 to 200. The one extra left click, made just before
    // the tuned value is reached, moves the left dial from 32 to 64 for the rest of the loop; a
    // tuned pair would stop the right dial there and break the count.
    for (int right = 90; right <= 200; right += 10) {
        if (right == CSwapWires::kTunedRight)
            g.Click(100, 100); // keep off the tuned pair
        g.Click(500, 100);
        EXPECT_EQ(g.puzzle->RightDial(), right);
    }
    g.Click(500, 100);
    EXPECT_EQ(g.puzzle->RightDial(), 10) << "200 wraps to 10";
    // Four left steps, one left click in the loop, twelve right steps and the wrap make 18 sounds.
    EXPECT_EQ(g.host.Count("sound radar_button"), 4 + 1 + 12 + 1);
    EXPECT_EQ(g.host.Count("action SOLVED2"), 0);

    // A right knob made invisible by the script stops answering; the left one does not.
    g.Obj("HANDLE_RIGHT")->invisible = true;
    g.Obj("HANDLE_LEFT")->invisible = true;
    g.Click(500, 100);
    EXPECT_EQ(g.puzzle->RightDial(), 10);
    int left = g.puzzle->LeftDial();
    g.Click(100, 100);
    EXPECT_NE(g.puzzle->LeftDial(), left);
}

TEST(CSwapWires, TheTunedPairReportsOnceAndTurnsTheRadarPicture)
{
    RadarGame g;
    // Without HAVE_FREQ the empty map is the one shown. It is still turned and scaled by the
    // dials: 80 - 110 gives an angle of -30, and scale index 2 gives 100.
    g.host.setFlags = {"RADAR_FIXED"};
    g.puzzle->PreDraw(nullptr);
    EXPECT_FALSE(g.Obj("MAP_EMPTY")->hidden);
    EXPECT_TRUE(g.Obj("MAP")->hidden);
    EXPECT_EQ(g.Obj("MAP_EMPTY")->angle, 80 - 110);
    EXPECT_EQ(g.Obj("MAP_EMPTY")->scale, 100);

    g.host.setFlags = {"HAVE_FREQ", "RADAR_FIXED"};
    // Both loops end because the dials wrap. The left one is set first, so the pair becomes tuned,
    // and SOLVED2 is sent, at the last right click.
    while (g.puzzle->LeftDial() != CSwapWires::kTunedLeft)
        g.Click(100, 100);
    while (g.puzzle->RightDial() != CSwapWires::kTunedRight)
        g.Click(500, 100);
    EXPECT_TRUE(g.puzzle->IsTuned());
    EXPECT_EQ(g.host.Count("action SOLVED2"), 1);
    g.Click(500, 100);
    EXPECT_EQ(g.puzzle->RightDial(), CSwapWires::kTunedRight) << "tuned dials stay";
    EXPECT_EQ(g.host.Count("action SOLVED2"), 1);

    const int scales[] = {85, 65, 100, 75, 95};
    g.puzzle->PreDraw(nullptr);
    EXPECT_FALSE(g.Obj("MAP")->hidden);
    EXPECT_TRUE(g.Obj("MAP_EMPTY")->hidden);
    EXPECT_EQ(g.Obj("MAP")->angle, CSwapWires::kTunedRight - 110);
    EXPECT_EQ(g.Obj("MAP")->scale, scales[g.puzzle->ScaleIndex()]);
    EXPECT_FALSE(g.puzzle->IsInPlay()) << "the wires are a stage of their own";
}

TEST(CSwapWires, WiresSwappedHomeReportSolvedOnce)
{
    RadarGame g;
    g.ClickWire(1);
    EXPECT_EQ(g.puzzle->Selected(), -1) << "not before the wire stage";
    g.host.setFlags = {"PLAY_SWAP_WIRES"};
    EXPECT_TRUE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "<SWAP_WIRES_INSTRUCTIONS>");

    bool checkedSparks = false;
    // One pass is enough. Wires before n are already home, so the wire m standing on n's place has
    // a higher number, and swapping it away undoes nothing. Wire 7 is never clicked, since it is
    // home from the start.
    for (int n = 1; n <= 19; ++n) {
        if (g.Wire(n)->x == HomeX(n))
            continue;
        int m = g.WireAt(HomeX(n));
        ASSERT_GT(m, 0);
        g.ClickWire(n);
        EXPECT_TRUE(g.Wire(n)->hidden);
        EXPECT_EQ(g.Wire(n)->alpha, 255);
        g.Click(HomeX(n), 300);
        EXPECT_FALSE(g.Wire(n)->hidden);
        EXPECT_EQ(g.Wire(n)->x, HomeX(n));
        EXPECT_EQ(g.puzzle->Selected(), -1);
        if (!checkedSparks) {
            // No update runs between the swaps, so the sparks are looked at right after the first
            // one, before later swaps can add theirs.
            const auto& sparks = g.puzzle->GetEmitter().particles;
            EXPECT_GE(sparks.size(), 38u);
            EXPECT_LE(sparks.size(), 40u);
            for (const Orvo::Particle& p : sparks) {
                EXPECT_EQ(p.r, 255);
                EXPECT_EQ(p.g, 100);
                // Each spark lies 20 from the centre of one of the two swapped wires. The wires
                // have already traded places, but the pair of centres is the same, so it does not
                // matter which is which.
                float d = std::hypot(p.x - g.Wire(m)->x, p.y - 300);
                float e = std::hypot(p.x - g.Wire(n)->x, p.y - 300);
                EXPECT_TRUE(std::fabs(d - 20) < 0.01f || std::fabs(e - 20) < 0.01f);
                EXPECT_NEAR(std::hypot(p.vx, p.vy), 15, 1e-3);
            }
            checkedSparks = true;
        }
    }
    EXPECT_TRUE(checkedSparks);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    g.ClickWire(1);
    EXPECT_EQ(g.puzzle->Selected(), -1);
}

TEST(CSwapWires, PickedWiresGoBackOnEmptySpaceAndOnlyUpperCasePNamesArePicked)
{
    RadarGame g;
    g.host.setFlags = {"PLAY_SWAP_WIRES"};
    int n = 1;
    float x = g.Wire(n)->x;
    g.ClickWire(n);
    g.Click(320, 450); // "pipe"
    // Selected gives an index into the scene's objects, not a wire number. A hit on something that
    // is no wire leaves the picked wire in hand, unlike the click on nothing that follows.
    EXPECT_EQ(g.puzzle->Selected(), g.scene->FindObjectIndex("P1")) << "a lower-case p is no wire";
    g.Click(1200, 700);
    EXPECT_EQ(g.puzzle->Selected(), -1);
    EXPECT_FALSE(g.Wire(n)->hidden);
    EXPECT_EQ(g.Wire(n)->x, x);

    // The static wire cannot be taken or swapped: a click on it counts as a click on nothing.
    g.ClickWire(n);
    g.ClickWire(7);
    EXPECT_EQ(g.Wire(7)->x, HomeX(7));
    EXPECT_EQ(g.Wire(n)->x, x);
    EXPECT_FALSE(g.Wire(n)->hidden);
    EXPECT_EQ(g.host.Count("sound SPARK"), 0);
}

TEST(CSwapWires, SkipPutsEveryWireHomeAndDropsAPickedOne)
{
    RadarGame g;
    g.host.setFlags = {"PLAY_SWAP_WIRES"};
    // A wire away from home is wanted, so that Skip has to move the very one that is picked; wire
    // 2 is used when wire 1 is already home.
    int n = g.Wire(1)->x != HomeX(1) ? 1 : 2;
    g.ClickWire(n);
    ASSERT_TRUE(g.Wire(n)->hidden);
    EXPECT_FALSE(g.puzzle->Skip());
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_EQ(g.puzzle->Selected(), -1);
    EXPECT_FALSE(g.Wire(n)->hidden);
    for (int k = 1; k <= 19; ++k)
        EXPECT_EQ(g.Wire(k)->x, HomeX(k)) << "P" << k;
    EXPECT_EQ(g.host.Count("action SOLVED"), 0) << "the screen reports a skip";
}

TEST(CSwapWires, APickedWireIsDrawnAtThePointerWithinTheScreenOnly)
{
    RadarGame g;
    g.host.setFlags = {"PLAY_SWAP_WIRES"};
    g.ClickWire(3);
    const float x = g.Wire(3)->x, y = g.Wire(3)->y;
    // The canvas is 800 wide, so a pointer at 700 is still on it and only the clip can keep the
    // wire from showing there.
    struct Case {
        int px, py;
        bool drawn;
    } cases[] = {{600, 50, true}, {700, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.px);
        Canvas canvas(800, 600);
        g.puzzle->MouseMove(c.px, c.py);
        g.puzzle->Draw(canvas.g.get());
        EXPECT_EQ(canvas.At(c.px, c.py) != 0xFF000000u, c.drawn);
        // Drawing at the pointer must leave the wire's own place alone, since swaps and putting
        // back rely on it.
        EXPECT_EQ(g.Wire(3)->x, x);
        EXPECT_EQ(g.Wire(3)->y, y);
        EXPECT_NE(canvas.At(600, 450), 0xFF000000u) << "the glow is drawn on top";
        // The clip is the whole window again.
        canvas.g->SetColor(Orvo::Color(255, 255, 255));
        canvas.g->FillRect(750, 550, 2, 2);
        EXPECT_EQ(canvas.At(750, 550), 0xFFFFFFFFu);
    }
}

TEST(CSwapWires, HintPictureWithBothRadarClues)
{
    RadarGame g;
    g.AddHintPicture("Data/pics/freq_hint");
    struct Case {
        std::vector<std::string> flags;
        bool drawn;
    } cases[] = {{{}, false}, {{"HAVE_FREQ"}, false}, {{"RADAR_FIXED"}, false}, {{"HAVE_FREQ", "RADAR_FIXED"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.size());
        g.host.setFlags = c.flags;
        Canvas canvas(40, 500, true);
        g.puzzle->DrawOverlay(canvas.g.get());
        EXPECT_EQ(canvas.Red(20, 480), c.drawn);
    }
}

TEST(CSwapWires, ASceneWithoutWiresOrKnobs)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("P3", {{0, 0, 20, 20}}), 100, 100);
    ImageScene is(s);
    // All three flags are set so that the clicks and draws get past the flag checks and reach the
    // code that works with the knobs, maps and wires.
    is.host.setFlags = {"HAVE_FREQ", "RADAR_FIXED", "PLAY_SWAP_WIRES"};
    auto p = is.Make<CSwapWires>("SwapWires");
    ASSERT_TRUE(p);
    p->MouseDown(100, 100, 1);
    p->MouseDown(5, 5, 1);
    p->PreDraw(nullptr);
    Canvas canvas(64, 64);
    p->Draw(canvas.g.get());
    p->Update(1);
    EXPECT_FALSE(p->Skip());
}

}  // namespace CSwapWiresTest
