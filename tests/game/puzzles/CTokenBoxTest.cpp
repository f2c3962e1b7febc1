// The token box: the seeded start, the closed box, ring turns and bar slides with their limits,
// the drag sound, settling onto places, the solved test and the dropping bolts, skip and scenes
// that lack objects.
#include "PieceSceneFixture.h"
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CTokenBox.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace CTokenBoxTest {

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec Box()
{
    // Eighteen tokens share the five T pictures, so the places given here do not matter; drawing
    // moves them. The bolts' y of 200 is their dropped position.
    SceneTest::SceneSpec s;
    for (int k = 1; k <= 5; ++k)
        s.Add(s.AddName("T" + std::to_string(k), {{0, 0, 30, 30}}), 0, 0);
    for (int k = 1; k <= 4; ++k)
        s.Add(s.AddName("LOCK_" + std::to_string(k), {{0, 0, 10, 40}}), int16_t(100 * k), 200);
    s.Add(s.AddName("TARGET_TOKEN", {{0, 0, 30, 30}}), 50, 50);
    return s;
}

// The speeds and update counts in these tests are measured with the default step of 1.
void Tick(CEventListener& p, int updates, float dt = 1)
{
    for (int k = 0; k < updates; ++k)
        p.Update(dt);
}

// The order of the members matters: the puzzle is made from the scene, and the graphics draw into
// the target image, so each is declared after what it needs and destroyed before it.
struct BoxFixture {
    PuzzleScene ps{Box()};
    std::unique_ptr<CTokenBox> p = ps.Make<CTokenBox>("tokenbox");
    Orvo::MemoryImage target;
    std::unique_ptr<Orvo::Graphics> g;

    BoxFixture()
    {
        target.Create(8, 8);
        g = std::make_unique<Orvo::Graphics>(&target);
        // A scene offset that differs in x and y shows up any mix-up of screen and scene
        // coordinates. Press and DragTo take scene points and add it.
        ps.scene->offsetX = 10;
        ps.scene->offsetY = 5;
    }
    Orvo::SceneObject* Obj(const char* name) { return ps.scene->FindObject(name); }
    // The box counts as closed for as long as the target token is shown.
    void Open() { Obj("TARGET_TOKEN")->hidden = true; }
    // Draws (which places the tokens for hit tests), then presses on the scene point.
    void Press(int x, int y)
    {
        p->Draw(g.get());
        p->MouseMove(x + 10, y + 5);
        p->MouseDown(x + 10, y + 5, 1);
    }
    // Each call is one step of a drag, since the update that follows the move applies the whole
    // distance at once. A step that would pass a limit is refused as a whole, so its length
    // matters.
    void DragTo(int x, int y)
    {
        p->MouseMove(x + 10, y + 5);
        p->Update(1);
    }
    void Release()
    {
        p->MouseUp(0, 0, 1);
    }
    // Gives access to the live tokens, which lets tests set up arrangements directly. Copy the
    // vector to keep an earlier state for comparison.
    std::vector<CTokenBox::BoxToken>& T() { return p->Tokens(); }
};

float Position(float angle, float offset, bool wantX)
{
    float x, y;
    CTokenBox::TokenPosition(angle, offset, x, y);
    return wantX ? x : y;
}

} // namespace

TEST(CTokenBox, SeededStartShufflesIdentitiesOverTheSolvedPlaces)
{
    BoxFixture f;
    ASSERT_TRUE(f.p);
    EXPECT_EQ(f.p->mTypeID, 1001);
    ASSERT_EQ(f.T().size(), 18u);
    int kinds[5] = {};
    bool allHome = true;
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        // Tokens 0 to 13 stand on the ring 24 degrees apart, from 0 to 312, which leaves the place
        // at 336 free. Tokens 14 to 17 fill the bar at offsets 1 to 4. Token 0, at angle 0 and
        // offset 0, stands at the junction and belongs to both tracks.
        const CTokenBox::BoxToken& t = f.T()[size_t(i)];
        EXPECT_EQ(t.angle, i < 14 ? 24.0f * i : 0.0f) << "places stay";
        EXPECT_EQ(t.offset, i < 14 ? 0.0f : float(i - 13));
        ++kinds[t.kind];
        if (t.kind > 0) {
            EXPECT_EQ(t.homeAngle, 0) << "homes travel with the identities";
            // The four specials belong on the bar in falling order: kind 4 at offset 1, up to kind
            // 1 at offset 4.
            EXPECT_EQ(t.homeOffset, 5 - t.kind);
            allHome = allHome && t.angle == 0 && t.offset == 5 - t.kind;
        }
    }
    EXPECT_EQ(kinds[0], 14);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(kinds[k], 1);
    EXPECT_FALSE(allHome);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(f.Obj(("T" + std::to_string(k)).c_str())->hidden);
        EXPECT_EQ(f.Obj(("T" + std::to_string(k)).c_str())->alpha, 255) << "the box draws its tokens at full alpha";
    }
    // The scene has the bolts at 200, and the puzzle lifts them by 22 px when it is made.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(f.Obj(("LOCK_" + std::to_string(k)).c_str())->y, 178) << "bolts start raised";
    Tick(*f.p, 10);
    EXPECT_FALSE(f.p->IsSolved());
    PieceTest::ExpectNoSavedKeys(*f.p, f.ps.dir.Path());

    // Copied before the second box is made. Equal kinds and homes at each index show that the
    // shuffle comes out the same every time.
    std::vector<CTokenBox::BoxToken> first = f.T();
    f.ps.scene = f.ps.Reload();
    auto again = f.ps.Make<CTokenBox>("TokenBox");
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(again->Tokens()[size_t(i)].kind, first[size_t(i)].kind);
        EXPECT_EQ(again->Tokens()[size_t(i)].homeOffset, first[size_t(i)].homeOffset);
    }
}

TEST(CTokenBox, AClosedBoxShowsTheTargetTokenInTheFirstSpecialsPlaceAndIgnoresClicks)
{
    BoxFixture f;
    EXPECT_FALSE(f.p->IsInPlay());
    EXPECT_EQ(f.p->GetInstructions(), "");
    f.p->Draw(f.g.get());
    for (const CTokenBox::BoxToken& t : f.T())
        if (t.kind == 1) {
            EXPECT_NEAR(f.Obj("TARGET_TOKEN")->x, Position(t.angle, t.offset, true), 1e-4);
            EXPECT_NEAR(f.Obj("TARGET_TOKEN")->y, Position(t.angle, t.offset, false), 1e-4);
        }
    // The junction token can be grabbed in an open box, so the refused press is due to the box
    // being closed.
    const CTokenBox::BoxToken& junction = f.T()[0];
    f.Press(junction.x, junction.y);
    EXPECT_FALSE(f.p->IsPressed());

    f.Open();
    EXPECT_TRUE(f.p->IsInPlay());
    EXPECT_EQ(f.p->GetInstructions(), "<TOKENBOX_INSTRUCTIONS>");
    // Moved away by hand, so that a draw which still placed the target token would be noticed.
    f.Obj("TARGET_TOKEN")->x = 50;
    f.p->Draw(f.g.get());
    EXPECT_EQ(f.Obj("TARGET_TOKEN")->x, 50) << "an open box leaves the target token alone";
    for (const CTokenBox::BoxToken& t : f.T())
        if (t.kind == 1) {
            // Kind k is drawn with picture T(k + 1). There is one token of kind 1, so T2 stays
            // where that token was drawn.
            EXPECT_EQ(f.Obj("T2")->x, float(t.x)) << "the last drawn kind-1 token";
        }
}

TEST(CTokenBox, TokensAreDrawnOnTheBarAndRound)
{
    // At angle 0 the bar's scale applies: 49.5 px per place for positive offsets and 60 px for
    // negative ones, so offset 4 is 318 - 198 = 120 and offset -4 is 318 + 240 = 558. Other angles
    // lie on a circle of radius 138 round (459, 302), with 90 below the centre and 180 to its
    // right.
    struct Case {
        float angle, offset, x, y;
    } cases[] = {{0, 4, 120, 300}, {0, 1, 268.5f, 300}, {0, 0, 318, 300}, {0, -4, 558, 300},
                 {90, 0, 459, 440}, {180, 0, 597, 302}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << "/" << c.offset);
        EXPECT_NEAR(Position(c.angle, c.offset, true), c.x, 1e-3);
        EXPECT_NEAR(Position(c.angle, c.offset, false), c.y, 1e-3);
    }
}

TEST(CTokenBox, TheBarSlidesWithinFourPlacesEitherWayTakingTheJunctionToken)
{
    BoxFixture f;
    f.Open();
    f.Press(268, 300); // the bar token at offset 1
    EXPECT_TRUE(f.p->IsPressed());
    EXPECT_FALSE(f.p->IsRingDrag());
    std::vector<CTokenBox::BoxToken> start = f.T();

    // Ten pixels to the left add 0.15 to each offset, which would put the token at 4 on 4.15, so
    // the step is undone for all the tokens.
    f.DragTo(258, 300); // left: the token at offset 4 may not pass the end
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(f.T()[i].offset, start[i].offset);
    EXPECT_EQ(f.ps.host.Count("sound gear_click"), 1) << "the attempt sounds even though it is undone";

    // A drag moves 0.015 of a place per pixel, whatever scale the tokens are drawn with. The 200
    // px are counted from 258, so the refused step has still moved the reference point.
    f.DragTo(458, 300); // 200 px right: three places
    for (size_t i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        // The junction token has angle 0 too and travels with the bar, here to offset -3.
        const bool onBar = start[i].angle == 0;
        EXPECT_NEAR(f.T()[i].offset, onBar ? start[i].offset - 3 : 0, 1e-4);
        EXPECT_EQ(f.T()[i].angle, start[i].angle) << "a bar drag turns nothing";
    }
    f.DragTo(558, 300); // 1.5 more would take the junction token past -4
    EXPECT_NEAR(f.T()[0].offset, -3, 1e-4);
    // Again counted from the refused point: 60 px from 558 make 0.9. Counted from 458 it would be
    // 2.4 and be refused as well.
    f.DragTo(618, 300); // 0.9 more is allowed
    EXPECT_NEAR(f.T()[0].offset, -3.9f, 1e-4);
    EXPECT_NEAR(f.T()[17].offset, 0.1f, 1e-4);
    EXPECT_EQ(f.ps.host.Count("sound gear_click"), 1) << "at most once a second";

    f.Release();
    Tick(*f.p, 20);
    // After the release each token goes to its nearest place: -3.9 to -4, 0.1 to 0, and token 14
    // from -2.9 to -3.
    EXPECT_EQ(f.T()[0].offset, -4);
    EXPECT_EQ(f.T()[17].offset, 0);
    EXPECT_EQ(f.T()[14].offset, -3);
}

TEST(CTokenBox, TheRingTurnsWithThePointerTakingTheJunctionTokenAndSettlesOnPlaces)
{
    BoxFixture f;
    f.Open();
    std::vector<CTokenBox::BoxToken> start = f.T();
    // Token 4 stands at 96 degrees, well away from the junction, so the press can only mean the
    // ring.
    f.Press(int(Position(96, 0, true)), int(Position(96, 0, false)));
    ASSERT_TRUE(f.p->IsPressed());
    EXPECT_TRUE(f.p->IsRingDrag());
    const int ax = int(Position(96, 0, true)), ay = int(Position(96, 0, false));
    const int px = int(Position(116, 0, true)), py = int(Position(116, 0, false));
    f.DragTo(px, py);
    // The points were cut to whole pixels, so the turn is not exactly 20 degrees. It is worked out
    // from the same pixels that the puzzle receives.
    const float d = Orvo::AngleOfVector(float(ax) - 459, float(ay) - 302, 0) -
                    Orvo::AngleOfVector(float(px) - 459, float(py) - 302, 0);
    EXPECT_NEAR(d, 20, 1.0);
    for (size_t i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        if (i < 14) {
            // Token 0 turns with the ring here, just as it slides with the bar in a bar drag.
            EXPECT_NEAR(f.T()[i].angle, start[i].angle + d, 1e-3);
        } else {
            EXPECT_EQ(f.T()[i].angle, 0);
            EXPECT_EQ(f.T()[i].offset, start[i].offset) << "a ring drag slides nothing";
        }
    }
    EXPECT_EQ(f.ps.host.Count("sound gear_click"), 1);
    f.DragTo(px, py);
    EXPECT_EQ(f.ps.host.Count("sound gear_click"), 1) << "a step that moves nothing is silent";
    f.Release();
    Tick(*f.p, 30);
    // About 20 degrees is nearer to 24 than to 0, so each ring token ends one place on. Token 13
    // goes from 312 to the free place at 336, so no two tokens meet.
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(f.T()[i].angle, start[i].angle + 24) << i;
    EXPECT_FALSE(f.p->IsSolved());
}

TEST(CTokenBox, ReleasedTokensSettleOnTheNearerPlace)
{
    BoxFixture f;
    // Tokens settle by 1 degree or 0.1 of a place per update, so 13 reaches 24 in 11 updates. An
    // exact tie goes back towards zero: 12 degrees rests at 0, 1.5 at 1 and -1.5 at -1. A token at
    // 350 comes to rest at 360, not at 0.
    struct Case {
        float angle, offset;
        float angleRest, offsetRest;
        int updates; // until both have stopped, dt 1
    } cases[] = {
        {12, 0, 0, 0, 12},     {13, 0, 24, 0, 11},  {350, 0, 360, 0, 10}, {0, 1.5f, 0, 1, 5},
        {0, 1.6f, 0, 2, 4},    {0, -1.5f, 0, -1, 5}, {0, -2.7f, 0, -3, 3}, {0, 0.3f, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << "/" << c.offset);
        f.p->ResetTokens();
        // The reset puts the specials at home, and the box would count as solved once everything
        // stood still. Token 14 rests at offset 1, so a home of 2 prevents that.
        f.T()[14].homeOffset = 2; // keeps the arrangement unsolved
        f.T()[5].angle = c.angle;
        f.T()[5].offset = c.offset;
        // Stopping one update short and then adding the last one checks the speed as well as the
        // resting place.
        Tick(*f.p, c.updates - 1);
        EXPECT_FALSE(f.T()[5].angle == c.angleRest && f.T()[5].offset == c.offsetRest);
        Tick(*f.p, 1);
        EXPECT_NEAR(f.T()[5].angle, c.angleRest, 1e-4);
        EXPECT_NEAR(f.T()[5].offset, c.offsetRest, 1e-4);
    }
    EXPECT_FALSE(f.p->IsSolved());
}

TEST(CTokenBox, TheSpecialsAtHomeSolveOnceAndTheBoltsDrop)
{
    BoxFixture f;
    f.Open();
    f.p->ResetTokens();
    // Two plain ring tokens trade places, which must not keep the box from being solved.
    std::swap(f.T()[3].angle, f.T()[7].angle); // plain tokens are not judged
    f.T()[2].angle = 50;                       // one still settling
    // Takes hold of the bar at offset 2, which is drawn at x 219, and then leaves the pointer
    // still.
    f.Press(int(Position(0, 2, true)), 300);
    ASSERT_TRUE(f.p->IsPressed());
    Tick(*f.p, 40);
    EXPECT_FALSE(f.p->IsSolved()) << "a drag never judges";
    f.Release();
    // Token 2 goes from 50 to 49 to 48 in these two updates. That it still needs them shows that
    // nothing settled during the 40 updates while the button was held. Solving takes one more
    // update in which no token moves.
    Tick(*f.p, 2); // the landing update still counts as moving
    EXPECT_FALSE(f.p->IsSolved());
    Tick(*f.p, 1);
    EXPECT_TRUE(f.p->IsSolved());
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
    EXPECT_FALSE(f.p->IsInPlay());

    // The bolts drop 22 px in whole-pixel steps over a second.
    Orvo::SceneObject* lock = f.Obj("LOCK_3");
    // One update is too little for a whole pixel. At 188 the bolt has come 10 of its 22 px, and
    // the later updates run past the end, where the time stays at 1.
    Tick(*f.p, 1);
    EXPECT_EQ(lock->y, 178);
    Tick(*f.p, 45);
    EXPECT_EQ(lock->y, 188);
    Tick(*f.p, 60);
    EXPECT_EQ(lock->y, 200);
    EXPECT_EQ(f.p->LockTime(), 1);
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
    f.p->MouseMove(300, 300);
    // A solved box refuses a press on the very token that could be grabbed before.
    f.Press(int(Position(0, 2, true)), 300);
    EXPECT_FALSE(f.p->IsPressed());
}

TEST(CTokenBox, SkipShowsTheSolvedOrderAndLeavesTheReportToTheScreen)
{
    BoxFixture f;
    f.Open();
    f.p->fSkip = 1;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(f.p.get()));
    EXPECT_TRUE(f.ps.host.log.empty()) << "the screen reports the skip, not the puzzle";
    EXPECT_TRUE(f.p->IsSolved());
    // Offsets 1 to 4 must hold kinds 4, 3, 2 and 1, the same order that the homes describe.
    for (int i = 14; i < 18; ++i)
        EXPECT_EQ(f.T()[size_t(i)].kind, 18 - i);
    // Long enough for the whole drop, so the bolts fall after a skip just as they do after a
    // solved box.
    Tick(*f.p, 150);
    EXPECT_EQ(f.Obj("LOCK_1")->y, 200);
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 0) << "the skipped box does not report again";
}

TEST(CTokenBox, ScenesWithoutItsObjectsDoNoHarm)
{
    SceneTest::SceneSpec onlyOne;
    onlyOne.Add(onlyOne.AddName("T3", {{0, 0, 30, 30}}), 0, 0);
    // The same calls run once with a single picture and once with an empty scene; both lack the
    // bolts and the target token.
    for (const SceneTest::SceneSpec& spec : {onlyOne, SceneTest::SceneSpec()}) {
        PuzzleScene ps(spec);
        auto p = ps.Make<CTokenBox>("TokenBox");
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->IsInPlay()) << "no target token: open";
        Orvo::MemoryImage target;
        target.Create(8, 8);
        Orvo::Graphics g(&target);
        p->Draw(&g);
        p->Draw(nullptr);
        // Presses where the junction token is drawn and drags to the right, then lets go, so that
        // pressing, dragging and settling all run without their pictures.
        p->MouseMove(318, 300);
        p->MouseDown(318, 300, 1);
        p->MouseMove(400, 300);
        Tick(*p, 5);
        p->MouseUp(400, 300, 1);
        Tick(*p, 100);
        p->Skip();
        Tick(*p, 150);
    }
    // Here there is no scene at all, and a skip still has to leave the box solved.
    CTokenBox bare(nullptr);
    bare.Draw(nullptr);
    bare.MouseMove(1, 1);
    bare.MouseDown(1, 1, 1);
    bare.Update(1);
    bare.Skip();
    bare.Update(1);
    EXPECT_TRUE(bare.IsSolved());
}

TEST(CTokenBox, APlayerBringsTheSpecialsHomeByDraggingTokens)
{
    BoxFixture f;
    f.Open();
    ASSERT_TRUE(f.p->IsInPlay());
    // One move: press on a token of the ring ('R') or of the bar ('B'), drag the pointer one
    // place along that track (+ turns the ring with growing angles or slides the bar outwards),
    // let go and let the tokens settle.
    auto move = [&](char track, int sense) {
        // Places the tokens first, because the grabbed token's x and y are read before Press draws
        // again.
        f.p->Draw(f.g.get());
        const CTokenBox::BoxToken* grab = nullptr;
        // Takes the first token that fits. The range from 48 to 312 keeps the ring grab away from
        // the junction and its neighbouring places, where the press might take the bar instead.
        for (const CTokenBox::BoxToken& t : f.T())
            if (!grab && (track == 'R' ? t.angle >= 48 && t.angle <= 312 : t.angle == 0))
                grab = &t;
        // A failed ASSERT inside a lambda leaves the lambda, not the test, so the checks after
        // each move still run.
        ASSERT_NE(grab, nullptr);
        const int px = grab->x, py = grab->y;
        f.Press(px, py);
        if (track == 'R') {
            // Round the ring's centre, far out so that whole pixels turn finely, half a degree
            // past the next place so that every token settles back onto one (never onto 360).
            const float from = std::atan2(float(py) - 302.0f, 459.0f - float(px));
            // Step 0 moves the pointer straight outwards at the same angle and turns next to
            // nothing; twelve steps of about 2 degrees follow. At a radius of 300 one pixel is
            // about 0.2 degrees.
            for (int k = 0; k <= 12; ++k) {
                // The half degree is added in both directions, so a move turns by +24.5 or -23.5.
                // A token going from 24 to the junction stops at 0.5 and settles to 0, which
                // matters because a bar token is recognised by an angle of exactly 0.
                const float phi = from + (float(sense) * 24.0f + 0.5f) * float(k) / 12.0f * 3.14159265f / 180.0f;
                f.DragTo(int(std::lround(459.0f - 300.0f * std::cos(phi))), int(std::lround(302.0f + 300.0f * std::sin(phi))));
            }
        } else {
            // 66 px is 0.99 of a place: the step never reaches past the bar's end.
            for (int k = 1; k <= 6; ++k)
                f.DragTo(px - sense * 11 * k, py);
        }
        f.Release();
        // The longest way to a nearest place takes 12 updates, so 40 leave every token at rest.
        Tick(*f.p, 40);
    };
    // Found by a search over the places; the specials start at the junction, on the ring at 48,
    // 72 and 168 degrees, the bar full of plain tokens.
    const char* moves = "R+B-R-B-R-R-R-B+R+B-B-R-B-R-R-R-R-B+B+B+B+";
    // Each move is two characters, the track and then the direction.
    for (const char* m = moves; *m; m += 2) {
        SCOPED_TRACE(std::string("move ") + std::to_string((m - moves) / 2));
        // Checked before every move, so the box may be solved by the last move and not sooner.
        ASSERT_FALSE(f.p->IsSolved());
        move(m[0], m[1] == '+' ? 1 : -1);
        for (const CTokenBox::BoxToken& t : f.T()) {
            ASSERT_EQ(std::fmod(t.angle, 24.0f), 0.0f) << "every token settled on a place";
            ASSERT_EQ(t.offset, std::trunc(t.offset));
        }
    }
    EXPECT_TRUE(f.p->IsSolved());
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
    // The specials must stand on their own places, besides the box reporting itself solved.
    for (const CTokenBox::BoxToken& t : f.T())
        if (t.kind > 0) {
            SCOPED_TRACE(t.kind);
            EXPECT_EQ(t.angle, 0);
            EXPECT_EQ(t.offset, float(5 - t.kind));
        }
}

}  // namespace CTokenBoxTest
