// The wheel of parts: the seeded start (pattern turned and kinds shuffled), parts laid out
// clockwise from the top and picked by their pixels, the hub button turning the pattern with an
// animation that blocks clicks, kind exchanges, the solved test waiting for the parts to settle,
// the clue as advice only, the hint picture, skip and a scene without the objects.
#include "ImageSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace CWheelTest {

using namespace PuzzleTest;

namespace {

// Big and small parts differ in size, so Tip has to know the kind. The button R stands at (600,
// 600), away from the wheel, so a click there cannot hit a part.
SceneTest::SceneSpec Wheel()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("PBIG", {{0, 0, 12, 60}}), 100, 100);
    s.Add(s.AddName("PSMALL", {{0, 0, 8, 40}}), 150, 100);
    s.Add(s.AddName("CENTRAL_PART", {{0, 0, 30, 30}}), 900, 100);
    s.Add(s.AddName("R", {{0, 0, 16, 16}}), 600, 600);
    s.Add(s.AddName("STATIC_1", {{0, 0, 4, 4}}), 1000, 100);
    return s;
}

struct WheelGame : ImageScene {
    WheelGame() : ImageScene(Wheel()) { puzzle = Make<CWheel>("wheel"); }

    // A point near the outer end of part i as the wheel lays it out: part 0 straight above the
    // hub, the others following clockwise.
    std::pair<int, int> Tip(int i)
    {
        // Uses the kind and extension of the moment, so the point is right after exchanges and
        // turns too, once the parts have settled.
        const WheelPart& part = puzzle->Part(i);
        const int w = part.big ? 12 : 8, h = part.big ? 60 : 40;
        const double r = -45.0 * i * M_PI / 180;
        const double m = std::trunc((0.39 * part.shownExtension + 0.61) * (h / -2));
        // Three pixels inside the outer end, so that rounding does not leave the part. A big part
        // with extension 0 has m = trunc(0.61 * -30) = -18 and a reach of 18 + 30 - 3 = 45.
        const double reach = -m + h / 2 - 3;
        // With a reach of 45, big part 0 gives (317, 199). At place 2 the angle is -90 degrees,
        // which gives (362, 244), to the right of the hub.
        return {int(std::lround(311 + w / 2 - reach * std::sin(r))), int(std::lround(244 - reach * std::cos(r)))};
    }
    void ClickPart(int i)
    {
        auto [x, y] = Tip(i);
        puzzle->MouseMove(x, y);
        // The part under the pointer is found during Draw, even without a canvas. If this call
        // were left out, the click would act on the previously hovered part.
        puzzle->Draw(nullptr);
        puzzle->MouseDown(x, y, 1);
    }
    void PressButton()
    {
        puzzle->MouseMove(600, 600);
        puzzle->Draw(nullptr);
        puzzle->MouseDown(600, 600, 1);
        // Moves off again, so the button does not stay hovered for the next step.
        puzzle->MouseMove(0, 0);
    }
    void Settle()
    {
        // A turn of 45 degrees at one degree per unit takes 45 updates. 100 leave time for the
        // parts to slide as well.
        for (int i = 0; i < 100; ++i)
            puzzle->Update(1);
    }
    std::unique_ptr<CWheel> puzzle;
};

} // namespace

TEST(CWheel, SeededStartTurnsThePatternAndShufflesTheKinds)
{
    Orvo::CrtSRand(101);
    // One to start with, then four pairs, in the same order as the puzzle draws them. Seed 101
    // gives 368 first, so 368 % 4 + 2 = 2 turns and a start angle of 90.
    const int turns = Orvo::CrtRand() % 4 + 2;
    std::pair<int, int> swaps[4];
    for (auto& s : swaps) {
        s.first = Orvo::CrtRand() % 8;
        // A separate statement for each draw keeps the pairs in order. The first pair is 11964 % 8
        // = 4 and 23279 % 8 = 7, so places 4 and 7 are exchanged first.
        s.second = Orvo::CrtRand() % 8;
    }
    WheelGame g;
    ASSERT_TRUE(g.puzzle);
    EXPECT_EQ(g.puzzle->mTypeID, 1000);
    bool big[8];
    for (int i = 0; i < 8; ++i)
        big[i] = g.puzzle->Part(i).homeBig;
    // The exchanges are replayed in order, because a place can occur in more than one pair and the
    // result then depends on the sequence.
    for (auto& s : swaps)
        std::swap(big[s.first], big[s.second]);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const WheelPart& p = g.puzzle->Part(i);
        EXPECT_EQ(p.big, big[i]);
        // Turning moves the pattern on by whole places: after 2 turns place 2 holds the target of
        // place 0. Adding 8 keeps the index from going negative.
        EXPECT_EQ(p.extension, g.puzzle->Part((i + 8 - turns) % 8).targetExtension);
        // The seeded start is shown at once, with no sliding from the solved position.
        EXPECT_EQ(p.shownExtension, p.extension);
    }
    EXPECT_EQ(g.puzzle->ShownAngle(), 45.0f * turns);
    EXPECT_EQ(g.puzzle->LogicalAngle(), 45.0f * turns);
    for (const char* n : {"PBIG", "PSMALL", "CENTRAL_PART", "R", "STATIC_1"})
        EXPECT_TRUE(g.Obj(n)->hidden) << n;
    EXPECT_TRUE(g.Obj("R")->invisible) << "the button starts not hovered";

    // Part 0 stands above the hub, part 2 to its right.
    EXPECT_LT(g.Tip(0).second, 200);
    EXPECT_GT(g.Tip(2).first, 350);
}

TEST(CWheel, PartsArePickedByTheirPixelsAndExchangeTheirKinds)
{
    WheelGame g;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto [x, y] = g.Tip(i);
        g.puzzle->MouseMove(x, y);
        g.puzzle->Draw(nullptr);
        EXPECT_EQ(g.puzzle->Hovered(), i);
    }
    // 156 below the hub centre, beyond the reach of any part, so nothing is under the pointer.
    g.puzzle->MouseMove(317, 400);
    g.puzzle->Draw(nullptr);
    EXPECT_EQ(g.puzzle->Hovered(), -1);

    // Find two places of different kinds.
    int a = 0, b = 1;
    // Two places of the same kind would exchange without a visible change, so the test looks for
    // the first one that differs from place 0.
    while (b < 8 && g.puzzle->Part(b).big == g.puzzle->Part(a).big)
        ++b;
    ASSERT_LT(b, 8);
    const bool aBig = g.puzzle->Part(a).big;
    g.ClickPart(a);
    EXPECT_EQ(g.puzzle->Selected(), a);
    EXPECT_EQ(g.host.Count("sound wood_click"), 1);
    g.ClickPart(b);
    EXPECT_EQ(g.puzzle->Part(a).big, !aBig);
    EXPECT_EQ(g.puzzle->Part(b).big, aBig);
    // The exchange clears the hover along with the selection. The next click therefore needs a new
    // Draw to find its part.
    EXPECT_EQ(g.puzzle->Selected(), -1);
    EXPECT_EQ(g.puzzle->Hovered(), -1);

    // The same part twice exchanges nothing but ends the selection.
    g.ClickPart(b);
    g.ClickPart(b);
    EXPECT_EQ(g.puzzle->Part(b).big, aBig);
    EXPECT_EQ(g.puzzle->Selected(), -1);

    // A click on nothing keeps a selection.
    g.ClickPart(a);
    g.puzzle->MouseMove(317, 400);
    g.puzzle->Draw(nullptr);
    g.puzzle->MouseDown(317, 400, 1);
    EXPECT_EQ(g.puzzle->Selected(), a);
}

TEST(CWheel, TheButtonTurnsThePatternAndClicksWaitForTheTurn)
{
    WheelGame g;
    float before[8];
    for (int i = 0; i < 8; ++i)
        before[i] = g.puzzle->Part(i).extension;
    const float angle = g.puzzle->LogicalAngle();
    g.puzzle->MouseMove(600, 600);
    // Unlike the parts, the button reacts in MouseMove itself, so no Draw is needed before the
    // click.
    EXPECT_FALSE(g.Obj("R")->invisible) << "hovered";
    g.puzzle->MouseDown(600, 600, 1);
    EXPECT_EQ(g.host.Count("sound gear_click"), 1);
    // The logical angle and the pattern change at the click. The shown angle follows in Update,
    // and the gap between the two is what blocks further clicks.
    EXPECT_EQ(g.puzzle->LogicalAngle(), angle + 45);
    EXPECT_EQ(g.puzzle->ShownAngle(), angle);
    // One turn moves each extension to the next place. Place 0 takes over from place 7.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.puzzle->Part(i).extension, before[(i + 7) % 8]) << i;

    // Clicks are ignored until the wheel has turned.
    g.puzzle->MouseDown(600, 600, 1);
    g.ClickPart(3);
    EXPECT_EQ(g.puzzle->Selected(), -1);
    EXPECT_EQ(g.host.Count("sound gear_click"), 1);
    g.puzzle->Update(20);
    EXPECT_EQ(g.puzzle->ShownAngle(), angle + 20);
    // 20 + 30 would be 50 degrees. The shown angle stops at the 45 of the turn.
    g.puzzle->Update(30);
    EXPECT_EQ(g.puzzle->ShownAngle(), g.puzzle->LogicalAngle());
    g.puzzle->MouseMove(0, 0);
    EXPECT_TRUE(g.Obj("R")->invisible);

    // Whole turns wrap both angles.
    for (int k = 0; k < 8; ++k) {
        g.PressButton();
        g.Settle();
    }
    EXPECT_EQ(g.puzzle->ShownAngle(), g.puzzle->LogicalAngle());
    // Eight turns make a full circle. The range leaves out 0 and includes 360, so a wrap must give
    // 360 at the top and not 0.
    EXPECT_LE(g.puzzle->LogicalAngle(), 360);
    EXPECT_GT(g.puzzle->LogicalAngle(), 0);
}

TEST(CWheel, TheSolvedTestWaitsForTheExtensions)
{
    WheelGame g;
    g.host.setFlags = {"WHEELSOLUTION"};
    EXPECT_TRUE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "<WHEEL_INSTRUCTIONS>");
    // Put the kinds right, then turn the pattern home and watch the last turn.
    for (int i = 0; i < 8; ++i) {
        if (g.puzzle->Part(i).big == g.puzzle->Part(i).homeBig)
            continue;
        int j = i + 1;
        // Looks for a later place that is wrong as well and holds the wanted kind, so that one
        // exchange puts both right. There is one, because exchanges keep the number of big parts.
        while (j < 8 && !(g.puzzle->Part(j).big == g.puzzle->Part(i).homeBig &&
                          g.puzzle->Part(j).big != g.puzzle->Part(j).homeBig))
            ++j;
        ASSERT_LT(j, 8);
        g.ClickPart(i);
        g.ClickPart(j);
    }
    int needed = -1;
    for (int k = 0; k < 8 && needed < 0; ++k) {
        bool home = true;
        for (int i = 0; i < 8; ++i)
            home = home && g.puzzle->Part((i + k) % 8).extension == g.puzzle->Part(i).targetExtension;
        // k is how many places the pattern is ahead of home, and the button only moves it forward.
        // Being 2 ahead therefore takes 8 - 2 = 6 presses.
        if (home)
            needed = (8 - k) % 8;
    }
    // If the pattern were home already, fixing the kinds would have solved the puzzle and there
    // would be no last turn to watch.
    ASSERT_GT(needed, 0);
    for (int k = 0; k + 1 < needed; ++k) {
        g.PressButton();
        g.Settle();
    }
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    g.PressButton();
    g.puzzle->Update(20);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0) << "parts still moving";
    // 35 units in all, short of the 45 the turn itself needs. The report waits for the parts to
    // reach their extensions, not for the angle.
    g.puzzle->Update(15);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(g.puzzle->IsSolved());
    g.Settle();
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    size_t logged = g.host.log.size();
    // No gear sound is logged, so the button is dead as well.
    g.PressButton();
    EXPECT_EQ(g.host.log.size(), logged) << "no input once solved";
}

TEST(CWheel, TheClueIsAdviceAndGatesPlaySkipAndTheHint)
{
    WheelGame g;
    g.AddHintPicture("Data/pics/WHEELSOLUTION_HINT");
    EXPECT_FALSE(g.puzzle->IsInPlay());
    EXPECT_EQ(g.puzzle->GetInstructions(), "");
    g.ClickPart(0);
    EXPECT_EQ(g.host.Count("banner <NEED_WHEELSOLUTION> 5"), 1);
    EXPECT_EQ(g.puzzle->Selected(), 0) << "the click goes on";
    Canvas noClue(40, 500, true);
    g.puzzle->DrawOverlay(noClue.g.get());
    EXPECT_FALSE(noClue.Touched());
    // Without the clue the hint picture is not even loaded.
    EXPECT_EQ(g.Loads("Data/pics/WHEELSOLUTION_HINT"), 0);

    g.host.setFlags = {"WHEELSOLUTION"};
    // The second click on part 0 ends its selection. The banner count stays at 1 because the clue
    // is now held.
    g.ClickPart(0);
    EXPECT_EQ(g.host.Count("banner <NEED_WHEELSOLUTION> 5"), 1);
    Canvas clue(40, 500, true);
    g.puzzle->DrawOverlay(clue.g.get());
    EXPECT_TRUE(clue.Red(20, 480));

    // Skip returns false and yet marks the puzzle solved, so the result must not be read as a
    // failure.
    EXPECT_FALSE(g.puzzle->Skip());
    EXPECT_TRUE(g.puzzle->IsSolved());
    EXPECT_FALSE(g.puzzle->IsInPlay());
    Canvas solved(40, 500, true);
    g.puzzle->DrawOverlay(solved.g.get());
    EXPECT_FALSE(solved.Touched());
}

TEST(CWheel, DrawingGlowsTheHoveredPartAndRestoresItsLooks)
{
    WheelGame g;
    auto [x, y] = g.Tip(0);
    g.puzzle->MouseMove(x, y);
    Canvas canvas(640, 480);
    g.puzzle->Update(7);
    g.puzzle->Draw(canvas.g.get());
    EXPECT_EQ(g.puzzle->Hovered(), 0);
    // Some colour at the part's tip shows that it was drawn where Tip expects it, not just found
    // by the pointer test.
    EXPECT_NE(canvas.At(x, y), 0xFF000000u);
    for (const char* n : {"PBIG", "PSMALL"}) {
        // The two objects are shared by the eight parts, so a glow left on one would spread to the
        // next parts drawn with it.
        EXPECT_FALSE(g.Obj(n)->additive) << n;
        EXPECT_EQ(g.Obj(n)->alpha, 255) << n;
    }
    // The hub and the button turn with the wheel, with the sign reversed: a shown angle of 90
    // becomes -90 on the objects.
    EXPECT_EQ(g.Obj("CENTRAL_PART")->angle, -g.puzzle->ShownAngle());
    EXPECT_EQ(g.Obj("R")->angle, -g.puzzle->ShownAngle());
}

TEST(CWheel, ASceneWithoutItsObjects)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("PBIG", {{0, 0, 12, 60}}), 100, 100);
    ImageScene is(s);
    auto p = is.Make<CWheel>("Wheel");
    ASSERT_TRUE(p);
    Canvas canvas(64, 64);
    // Straight above the hub, where part 0 stands. Small parts, hub and button have no object
    // here, so the draw, the click and the update have to do without them.
    p->MouseMove(317, 190);
    p->Draw(canvas.g.get());
    p->MouseDown(317, 190, 1);
    p->Update(100);
    p->DrawOverlay(canvas.g.get());
}

}  // namespace CWheelTest
