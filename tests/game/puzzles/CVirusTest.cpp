// The virus shooter: the seeded layout and the difficulty, bubbles started, grown and let go,
// walls, bounces and the rules between viruses and bubbles, settling, catching, the merge that
// reports SOLVED, skip, restart, drawing and scenes without the body objects.
#include "PieceSceneFixture.h"
#include "PuzzleSceneFixture.h"

#include "game/puzzles/CVirus.h"
#include "game/scene/SceneTypes.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace CVirusTest {

using namespace PuzzleTest;
using Body = CVirus::VirusBody;

namespace {

// The three objects the bodies are drawn with: VIDEO_VIRUS_3 for viruses, VIDEO_BACILA for
// released bubbles and SELECTION for a growing one.
SceneTest::SceneSpec Field()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("VIDEO_VIRUS_3", {{0, 0, 48, 48}}), 0, 0);
    s.Add(s.AddName("VIDEO_BACILA", {{0, 0, 48, 48}}), 0, 0);
    s.Add(s.AddName("SELECTION", {{0, 0, 48, 48}}), 0, 0);
    return s;
}

// The number of viruses is fixed while the puzzle is made, so the level must be set and the guard
// installed before Make.
struct LevelHost : RecordingHost {
    int GetDifficulty() override { return difficulty; }
    int difficulty = 0;
};

void Tick(CEventListener& p, int updates, float dt = 1)
{
    for (int k = 0; k < updates; ++k)
        p.Update(dt);
}

// Size is a diameter and collision the share of it that counts for contact between bodies. Two of
// these viruses touch at 0.8 * (50 + 50) / 2 = 40.
Body Virus(float x, float y, float vx = 0, float vy = 0)
{
    Body b;
    b.x = x, b.y = y, b.vx = vx, b.vy = vy, b.size = 50, b.collision = 0.8f;
    return b;
}

// A bubble that has already been let go. Its 0.9 share makes one of size 40 touch a virus at (36 +
// 40) / 2 = 38.
Body Antidote(float x, float y, float size)
{
    Body b;
    b.x = x, b.y = y, b.size = size, b.collision = 0.9f, b.kind = CVirus::kReleased;
    return b;
}

struct VirusFixture {
    PuzzleScene ps{Field()};
    std::unique_ptr<CVirus> p = ps.Make<CVirus>("VIRUS");

    // The scene is shifted by 30 so that a missing offset correction would show. Click and Point
    // add the same 30, which lets the tests speak in field positions.
    VirusFixture() { ps.scene->offsetX = 30; }
    // A quiet field: one still virus far in a corner keeps the game going.
    void Only(std::vector<Body> extra)
    {
        // This replaces the seeded layout. The still virus takes index 0, so the extra bodies
        // start at index 1. It must not be caught during a test, which would take about 1050
        // updates without motion.
        p->Bodies() = {Virus(590, 40)};
        for (const Body& b : extra)
            p->Bodies().push_back(b);
    }
    // Returns the live vector. Indexes are used after updates and insertions because an element
    // reference may no longer be valid then.
    std::vector<Body>& B() { return p->Bodies(); }
    void Click(int x, int y) { p->MouseDown(x + 30, y, 1); }
    void Point(int x, int y) { p->MouseMove(x + 30, y); }
};

} // namespace

TEST(CVirus, SeededLayoutGrowsWithTheDifficultyAndRestartDrawsANewOne)
{
    std::vector<Body> first;
    // Level 0 has to come first: it fills the layout that level 1 is compared with.
    for (int level : {0, 1, 2, 9, -5}) {
        SCOPED_TRACE(level);
        PuzzleScene ps(Field());
        LevelHost host;
        host.difficulty = level;
        PieceTest::HostGuard guard(&host);
        auto p = ps.Make<CVirus>("Virus");
        ASSERT_TRUE(p);
        // Levels 0, 1 and 2 give 5, 6 and 7 viruses. Level 9 is held at 7, and -5 gives an empty
        // field.
        const size_t expected = size_t(std::max(0, 5 + std::min(level, 2)));
        ASSERT_EQ(p->Bodies().size(), expected);
        for (const Body& b : p->Bodies()) {
            EXPECT_GE(b.x, 50);
            EXPECT_LT(b.x, 600);
            EXPECT_GE(b.y, 50);
            EXPECT_LT(b.y, 450);
            // The start direction is random but the speed is not, so the length is tested with a
            // small tolerance for rounding.
            EXPECT_NEAR(std::hypot(b.vx, b.vy), 100, 1e-3);
            EXPECT_EQ(b.size, 50);
            EXPECT_EQ(b.collision, 0.8f);
            EXPECT_EQ(b.kind, CVirus::kVirus);
        }
        if (level == 0) {
            // The first draws after the creation seed 101: 368, 11964, 23279.
            EXPECT_EQ(p->Bodies()[0].x, 418);
            // The first draw gives x: 50 + 368 = 418. The second gives y: 50 + 11964 % 400 = 50 +
            // 364 = 414. The third decides the direction, which points left here.
            EXPECT_EQ(p->Bodies()[0].y, 414);
            EXPECT_LT(p->Bodies()[0].vx, 0);
            first = p->Bodies();
            EXPECT_EQ(p->mTypeID, 1001);
            EXPECT_TRUE(p->IsInPlay());
            EXPECT_TRUE(p->IsUnsolved());
            EXPECT_EQ(p->GetInstructions(), "<VIRUS_INSTRUCTIONS>");
            for (const char* name : {"VIDEO_VIRUS_3", "VIDEO_BACILA", "SELECTION"})
                EXPECT_TRUE(ps.scene->FindObject(name)->hidden) << name;
            PieceTest::ExpectNoSavedKeys(*p, ps.dir.Path());
        }
        if (level == 1) {
            // Level 1 has a sixth virus, so the comparison runs over the five of level 0. The
            // harder field adds to the same start and does not reshuffle it.
            for (size_t i = 0; i < first.size(); ++i)
                EXPECT_EQ(p->Bodies()[i].x, first[i].x) << "the same start on every creation";
        }
    }

    // The in-game screen's restart makes the puzzle anew, which starts the same, and restarts it
    // into a new layout.
    PuzzleScene ps(Field());
    PuzzleScreenTest::PuzzleScreen game("PZ", "Virus");
    ASSERT_NE(game.Puzzle<CVirus>(), nullptr);
    // A skip value unlike the fresh one shows that the restart carries it over to the new puzzle.
    game.Location().Puzzle->fSkip = 0.5f;
    game.Restart();
    // The restart replaces the puzzle object, so the pointer is fetched again and not kept from
    // before.
    CVirus* p = game.Puzzle<CVirus>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->fSkip, 0.5f);
    ASSERT_EQ(p->Bodies().size(), 5u);
    bool differs = false;
    // One changed coordinate is enough, since a single virus may land on its old place by chance.
    for (size_t i = 0; i < 5; ++i)
        differs = differs || p->Bodies()[i].x != first[i].x || p->Bodies()[i].y != first[i].y;
    EXPECT_TRUE(differs);
    EXPECT_TRUE(game.Flag("RESTART"));
    EXPECT_TRUE(p->Restart());
    EXPECT_TRUE(ps.host.log.empty());
}

TEST(CVirus, OneClickStartsABubbleAndTheNextLetsItGo)
{
    VirusFixture f;
    f.Only({});
    // A growing bubble is placed at the pointer on each update, so the pointer has to be there
    // before the click for x to stay 100.
    f.Point(100, 300);
    f.Click(100, 300);
    ASSERT_EQ(f.B().size(), 2u);
    EXPECT_EQ(f.B()[1].kind, CVirus::kGrowing);
    EXPECT_EQ(f.B()[1].x, 100);
    EXPECT_EQ(f.B()[1].collision, 1.0f);
    EXPECT_EQ(f.B()[1].size, 0);
    Tick(*f.p, 10);
    // A bubble gains 2 per update, so 10 updates give 20. That is under the 25 needed to survive,
    // which is why the next click leaves just the corner virus.
    EXPECT_EQ(f.B()[1].size, 20);
    f.Click(400, 100); // lets go: still below 25, it bursts
    EXPECT_EQ(f.B().size(), 1u);
    EXPECT_EQ(f.ps.host.log, (std::vector<std::string>{"sound ANTIDOT", "sound ANTIDOT_FINISH"}));

    f.Click(100, 300);
    Tick(*f.p, 20);
    f.Point(150, 250);
    f.p->Update(1);
    EXPECT_EQ(f.B()[1].x, 150) << "a growing bubble follows the pointer";
    EXPECT_EQ(f.B()[1].y, 250);
    // 20 updates give 40 and the one after the pointer move makes 42, so this bubble is big enough
    // to survive being let go.
    EXPECT_EQ(f.B()[1].size, 42);
    // The place of the second click does not matter: it lets go of the bubble wherever that is.
    // The contact share drops from 1.0 to 0.9 with the change of kind.
    f.Click(0, 0);
    ASSERT_EQ(f.B().size(), 2u);
    EXPECT_EQ(f.B()[1].kind, CVirus::kReleased);
    EXPECT_EQ(f.B()[1].collision, 0.9f);
}

TEST(CVirus, ABubbleLeftAloneLetsItselfGoAtFullSizeWithoutASound)
{
    VirusFixture f;
    f.Only({});
    f.Point(300, 240);
    f.Click(300, 240);
    // Drops the sound of the starting click, so an empty log at the end means the release itself
    // was silent.
    f.ps.host.log.clear();
    // 225 updates of 2 reach 450 exactly with the bubble still growing. The next update releases
    // it and adds nothing. At that size its radius is 225, well short of the corner virus about
    // 352 away.
    Tick(*f.p, 225);
    EXPECT_EQ(f.B()[1].kind, CVirus::kGrowing);
    EXPECT_EQ(f.B()[1].size, 450);
    f.p->Update(1);
    EXPECT_EQ(f.B()[1].kind, CVirus::kReleased);
    EXPECT_EQ(f.B()[1].size, 450);
    EXPECT_EQ(f.B()[1].collision, 0.9f);
    EXPECT_TRUE(f.ps.host.log.empty());
}

TEST(CVirus, VirusesBurstGrowingBubblesButNotReleasedOnes)
{
    // The count left includes the corner virus. In the first two cases the bodies are 30 apart and
    // touch at (40 + 30) / 2 = 35, so the bubble goes. Both orders are tried because a body is
    // removed while pairs are being compared.
    struct Case {
        const char* what;
        std::vector<Body> bodies;
        size_t left;
    } cases[] = {
        {"virus before bubble", {Virus(300, 300), [] { Body b = Virus(330, 300); b.kind = CVirus::kGrowing; b.collision = 1; b.size = 30; return b; }()}, 2},
        {"bubble before virus", {[] { Body b = Virus(330, 300); b.kind = CVirus::kGrowing; b.collision = 1; b.size = 30; return b; }(), Virus(300, 300)}, 2},
        {"released bubble stays", {Virus(300, 300, 100, 0), Antidote(330, 300, 40)}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirusFixture f;
        f.Only(c.bodies);
        // Keeps the growing bubble at its place. With the pointer elsewhere it would jump away
        // from the virus before contact.
        f.Point(330, 300);
        f.p->Update(1);
        EXPECT_EQ(f.B().size(), c.left);
        EXPECT_EQ(f.ps.host.Count("sound ANTIDOT_FINISH"), 0);
    }
}

TEST(CVirus, AGrowingBubbleTouchingAReleasedOneIsLetGo)
{
    VirusFixture f;
    Body grow = Virus(200, 300);
    grow.kind = CVirus::kGrowing, grow.collision = 1, grow.size = 40;
    // The bubbles are 35 apart and touch at (36 + 40) / 2 = 38. The growing one is added second
    // and so is read at index 2 below.
    f.Only({Antidote(235, 300, 40), grow});
    f.Point(200, 300);
    f.p->Update(1);
    ASSERT_EQ(f.B().size(), 3u);
    EXPECT_EQ(f.B()[2].kind, CVirus::kReleased);
    // This release makes the same sound as a click, unlike the one at full size.
    EXPECT_EQ(f.ps.host.Count("sound ANTIDOT_FINISH"), 1);
}

TEST(CVirus, ReleasedBubblesFallLandAndSettleForGoodYetOthersStillBounceOffThem)
{
    VirusFixture f;
    f.Only({Antidote(300, 300, 100)});
    Tick(*f.p, 200);
    // Good for the checks up to the next Tick. Later lines index again, since the push_back below
    // may move the storage.
    Body& a = f.B()[1];
    EXPECT_LE(a.y + 50, 460);
    EXPECT_GT(a.y + 50, 455) << "landed";
    // Landing is not settling: the bubble has to lie on the ground for a while longer before it is
    // fixed.
    EXPECT_FALSE(a.settled);
    Tick(*f.p, 110);
    EXPECT_TRUE(f.B()[1].settled);
    const float restY = f.B()[1].y;
    // Speed forced onto a settled bubble must have no effect, as the unchanged x and y below show.
    f.B()[1].vx = 500;
    f.B()[1].vy = -500;
    // Contact is at (90 + 40) / 2 = 65, so a virus 80 above starts 15 clear and has to fall onto
    // the bubble.
    f.B().push_back(Virus(300, f.B()[1].y - 80, 0, 200)); // heading down onto it
    Tick(*f.p, 30);
    EXPECT_EQ(f.B()[1].y, restY);
    EXPECT_EQ(f.B()[1].x, 300);
    EXPECT_LT(f.B()[2].vy, 0) << "the virus bounced off";
    EXPECT_EQ(f.ps.host.Count("sound COLLISION"), 1);
}

TEST(CVirus, WallsTurnVirusesBackAndPutThemInside)
{
    // Each row starts past one wall and heads outwards. The centre of a virus of size 50 is
    // brought back to x 40 or 595, or y 35 or 435. A speed of zero counts as positive in the
    // flags.
    struct Case {
        float x, y, vx, vy;
        float wantX, wantY;
        bool vxPositive, vyPositive;
    } cases[] = {
        {20, 200, -100, 0, 40, 200, true, true},  {610, 200, 100, 0, 595, 200, false, true},
        {200, 15, 0, -100, 200, 35, true, true},  {200, 450, 0, 100, 200, 435, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        VirusFixture f;
        f.Only({Virus(c.x, c.y, c.vx, c.vy)});
        f.p->Update(1);
        const Body& b = f.B()[1];
        EXPECT_EQ(b.x, c.wantX);
        EXPECT_EQ(b.y, c.wantY);
        EXPECT_EQ(b.vx >= 0, c.vxPositive);
        EXPECT_EQ(b.vy >= 0, c.vyPositive);
        // A wall turns the direction but takes away no speed.
        EXPECT_NEAR(std::hypot(b.vx, b.vy), 100, 1e-3);
    }
}

TEST(CVirus, CollidingVirusesReflectAndSoundAtMostEveryTwoSeconds)
{
    VirusFixture f;
    // The pair is 35 apart, under the contact distance of 40, and moving towards each other, so
    // one update is enough for a bounce.
    f.Only({Virus(200, 200, 100, 0), Virus(235, 200, -100, 0)});
    f.p->Update(1);
    EXPECT_LT(f.B()[1].vx, 0);
    EXPECT_GT(f.B()[2].vx, 0);
    EXPECT_GE(std::fabs(f.B()[2].x - f.B()[1].x), 40 - 1e-3) << "put apart at contact distance";
    EXPECT_EQ(f.ps.host.Count("sound COLLISION"), 1);
    EXPECT_EQ(f.p->CollisionCooldown(), 2);
    // The same meeting is set up again inside the two seconds. The bounce still happens but must
    // not sound.
    f.B()[1] = Virus(200, 300, 100, 0);
    f.B()[2] = Virus(235, 300, -100, 0);
    f.p->Update(1);
    EXPECT_EQ(f.ps.host.Count("sound COLLISION"), 1);
    // 200 updates are two seconds and run the cooldown out. Otherwise the silence of the caught
    // pair below would prove nothing.
    Tick(*f.p, 200);
    f.B()[1] = Virus(200, 300, 100, 0);
    f.B()[2] = Virus(235, 300, -100, 0);
    f.B()[1].caught = f.B()[2].caught = true;
    f.p->Update(1);
    EXPECT_EQ(f.ps.host.Count("sound COLLISION"), 1) << "caught viruses bounce silently";
    f.B()[1] = Virus(200, 300, 100, 0);
    f.B()[2] = Virus(235, 300, -100, 0);
    // One free virus in the pair is enough for the sound. It comes on the very next update, so the
    // silent bounce before it did not start a cooldown.
    f.B()[2].caught = true;
    f.p->Update(1);
    EXPECT_EQ(f.ps.host.Count("sound COLLISION"), 2);
}

TEST(CVirus, AConfinedVirusIsCaughtAfterTwentyOneStillChecksAndTheLastCatchSolves)
{
    VirusFixture f;
    // The corner virus is replaced too, because the game is solved just when no virus is left
    // uncaught.
    f.B() = {Virus(300, 300, 100, 0), Virus(100, 100)};
    // The first check only records the place; the moving one keeps restarting its count.
    Tick(*f.p, 1000);
    EXPECT_FALSE(f.B()[1].caught);
    EXPECT_EQ(f.B()[0].stillCount, 0);
    // Stopping the mover starts its count now, while the other virus is already close to the end
    // of its own. The two are therefore caught at different times.
    f.B()[0].vx = f.B()[0].vy = 0;
    Tick(*f.p, 100);
    EXPECT_TRUE(f.B()[1].caught);
    EXPECT_FALSE(f.p->IsSolved());
    EXPECT_EQ(f.B()[1].vx, 0);
    int updates = 0;
    // The bound of 1500 ends the loop with a failed expectation, not a hang, if the catch does not
    // come.
    while (!f.p->IsSolved() && updates < 1500) {
        f.p->Update(1);
        ++updates;
    }
    EXPECT_GT(updates, 950) << "about ten and a half seconds of stillness";
    EXPECT_TRUE(f.B()[0].caught);
    EXPECT_TRUE(f.p->IsSolved());
    EXPECT_EQ(f.ps.host.Count("sound virus"), 1);
    // The last catch marks the game solved and plays the sound, but the report to the script waits
    // for the merge to finish.
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 0);
    // The merge: both fly to the middle, one is left and reports, then it grows to full size.
    Tick(*f.p, 400);
    ASSERT_EQ(f.B().size(), 1u);
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
    Tick(*f.p, 300);
    // Full size is 480, the size that is drawn at a scale of 100.
    EXPECT_EQ(f.B()[0].size, 480);
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
}

TEST(CVirus, SkipClearsReleasedBubblesAndTheMergeReportsOnceMore)
{
    VirusFixture f;
    // One bubble at rest and one still falling: a skip has to clear both. Five seeded viruses and
    // these two make seven bodies, and five are left.
    Body settled = Antidote(100, 400, 60);
    settled.settled = true;
    f.B().push_back(settled);
    f.B().push_back(Antidote(200, 200, 60));
    f.p->fSkip = 1;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(f.p.get()));
    EXPECT_EQ(f.ps.host.log, std::vector<std::string>{"sound virus"});
    EXPECT_EQ(f.B().size(), 5u);
    EXPECT_FALSE(f.p->IsInPlay());
    EXPECT_FALSE(f.p->IsUnsolved());
    EXPECT_EQ(f.p->GetInstructions(), "");
    f.Click(100, 100);
    EXPECT_EQ(f.B().size(), 5u) << "clicks are over";
    // Long enough for the merge to end in one body. The report comes from the merge, not from the
    // skip call.
    Tick(*f.p, 600);
    EXPECT_EQ(f.B().size(), 1u);
    EXPECT_EQ(f.ps.host.Count("action SOLVED"), 1);
}

TEST(CVirus, DrawsTintedBodiesOnlyOnThe3DDisplay)
{
    VirusFixture f;
    Body grow = Virus(100, 100);
    grow.kind = CVirus::kGrowing, grow.size = 96;
    Body caught = Virus(200, 220);
    caught.caught = true;
    // The kinds are mixed on purpose. The caught virus is the second of the two, so its position
    // and tint are what the shared object holds after the draw.
    f.B() = {Virus(50, 60), caught, Antidote(300, 310, 240), grow};
    Orvo::SceneObject* virus = f.ps.scene->FindObject("VIDEO_VIRUS_3");
    Orvo::SceneObject* bacila = f.ps.scene->FindObject("VIDEO_BACILA");
    Orvo::SceneObject* selection = f.ps.scene->FindObject("SELECTION");
    const int type = virus->effectType;
    EXPECT_EQ(type, Orvo::Video);
    Orvo::MemoryImage target;
    target.Create(16, 16);
    Orvo::Graphics g(&target);
    f.p->Draw(&g);
    f.p->Draw(nullptr);
    EXPECT_EQ(virus->x, 0) << "nothing happens off the 3D display";
    g.mIs3D = true;
    f.p->Draw(&g);
    EXPECT_EQ(virus->x, 200) << "viruses are drawn last, in table order";
    EXPECT_EQ(virus->tintR, 0);
    EXPECT_EQ(virus->tintG, 255);
    // The scale is size * 100 / 480. Size 50 gives about 10.4, and the bubbles of 240 and 96 below
    // give 50 and 20.
    EXPECT_EQ(virus->scale, 50 * 100.0f / 480);
    EXPECT_EQ(virus->effectType, type) << "restored after the plain draw";
    EXPECT_EQ(bacila->x, 300);
    EXPECT_EQ(bacila->scale, 50);
    EXPECT_EQ(selection->y, 100);
    EXPECT_EQ(selection->scale, 20);
    // With just the free virus left the tint returns to red, so the tint is set for each body and
    // the caught one's green does not linger.
    f.B().resize(1);
    f.p->Draw(&g);
    EXPECT_EQ(virus->tintR, 255);
    EXPECT_EQ(virus->tintG, 0);
}

TEST(CVirus, ScenesWithoutTheBodyObjectsDoNoHarm)
{
    PuzzleScene ps{SceneTest::SceneSpec()};
    auto p = ps.Make<CVirus>("virus");
    ASSERT_TRUE(p);
    Orvo::MemoryImage target;
    target.Create(8, 8);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    p->MouseMove(100, 100);
    // The click has to work without objects to draw, as the following updates and Draw meet
    // whatever it started.
    p->MouseDown(100, 100, 1);
    Tick(*p, 50);
    p->Draw(&g);
    // Two bodies on one centre are parted sideways instead of producing no direction.
    p->Bodies() = {Virus(300, 300), Virus(300, 300)};
    // The distance is zero here, and dividing by it would give a direction that is not finite and
    // spread to both positions.
    p->Update(1);
    for (const Body& b : p->Bodies()) {
        EXPECT_TRUE(std::isfinite(b.x));
        EXPECT_TRUE(std::isfinite(b.y));
    }
    EXPECT_NE(p->Bodies()[0].x, p->Bodies()[1].x);
    p->Skip();
    Tick(*p, 500);
    p->Draw(&g);

    CVirus bare(nullptr);
    // Two clicks cover both starting and letting go with no scene to take an offset from.
    bare.MouseDown(5, 5, 1);
    bare.MouseDown(5, 5, 1);
    bare.Update(1);
    bare.Draw(&g);
    bare.Skip();
    bare.Update(1);
}

}  // namespace CVirusTest
