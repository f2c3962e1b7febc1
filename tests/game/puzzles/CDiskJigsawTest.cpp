// The ring jigsaw: the seeded start, dragging about the centre, gliding to 30-degree steps, the
// agreeing rings locking input and turning home before SOLVED, the script's switches, the help
// picture, skip and scenes without rings.
#include "PieceSceneFixture.h"
#include "PuzzleSceneFixture.h"
#include "PointerPlay.h"

#include "game/puzzles/CDiskJigsaw.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace CDiskJigsawTest {

using namespace PuzzleTest;

namespace {

// Three rings placed apart so that each is hit alone, and a backdrop that is no ring.
SceneTest::SceneSpec Rings()
{
    SceneTest::SceneSpec s;
    // Added first, it takes index 0, so that ring number i is object i of the scene, as Ring()
    // expects.
    s.Add(s.AddName("BACK", {{0, 0, 4, 4}}), 700, 700);
    // Rings of 100 stand 200 apart. The second is named in lower case with a letter for its
    // number, and must be taken for a ring all the same.
    for (int i = 1; i <= 3; ++i)
        s.Add(s.AddName(i == 2 ? "ring_b" : "RING_" + std::to_string(i), {{0, 0, 100, 100}}), int16_t(100 + 200 * (i - 1)),
              100);
    return s;
}

Orvo::SceneObject* Ring(PuzzleScene& ps, int i) { return ps.scene->objects[size_t(i)]; }

// Sets the angles behind the puzzle's back, with no drag or release. The next update finds them as
// if the rings had just been let go there. Three equal angles count as agreement and lock the
// input, so tests that only want gliding keep them different.
void SetAngles(PuzzleScene& ps, float a, float b, float c)
{
    Ring(ps, 1)->angle = a;
    Ring(ps, 2)->angle = b;
    Ring(ps, 3)->angle = c;
}

// With the default dt an update is a hundredth of a second, in which a gliding ring turns one
// degree; tick counts below can be read as degrees.
void Tick(CEventListener& p, int updates, float dt = 1)
{
    for (int k = 0; k < updates; ++k)
        p.Update(dt);
}

} // namespace

TEST(CDiskJigsaw, SeededStartTurnsEveryRingAndRepeatsOnRecreation)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CDiskJigsaw>("DiskJigsaw");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1001);
    EXPECT_EQ(p->mName, "DiskJigsaw");
    EXPECT_FALSE(Ring(ps, 0)->piece);
    float start[3];
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Ring(ps, i)->piece);
        EXPECT_NE(Ring(ps, i)->angle, 0);
        EXPECT_EQ(std::fmod(Ring(ps, i)->angle, 30.0f), 0);
        start[i - 1] = Ring(ps, i)->angle;
    }
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<DISKJIGSAW>");
    PieceTest::ExpectNoSavedKeys(*p, ps.dir.Path());

    // The scene is loaded afresh, so equal angles come from construction repeating its draws and
    // not from rings left turned.
    ps.scene = ps.Reload();
    auto again = ps.Make<CDiskJigsaw>("diskjigsaw");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Ring(ps, i)->angle, start[i - 1]);
}

TEST(CDiskJigsaw, DragTurnsAboutTheCentreAndReleaseGlidesToTheNearerStep)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CDiskJigsaw>("diskjigsaw");
    ASSERT_TRUE(p);
    // Different angles, all on 30-degree steps: nothing agrees, so the input stays open, and
    // nothing has to glide.
    SetAngles(ps, 90, 120, 180);
    // With the scene shifted by 10, ring 1's centre is at 110 on the screen. The press is 40 to
    // its right and the move ends 40 below it, a quarter turn. Ignoring the offset would give
    // another angle.
    ps.scene->offsetX = 10;
    p->MouseDown(150, 100, -1); // right of ring 1's centre; any button
    ASSERT_EQ(p->Held(), Ring(ps, 1));
    p->MouseMove(110, 140); // a quarter round
    // The remainder folds the difference into -180 to 180, so a wrap past 360 doesn't matter, and
    // fabs accepts either sense of turning.
    EXPECT_NEAR(std::fabs(std::remainder(Ring(ps, 1)->angle - 90, 360.0f)), 90, 1e-3);
    Tick(*p, 5); // nothing glides while a ring is held
    EXPECT_EQ(Ring(ps, 3)->angle, 180);
    // Back at the point of the press the ring must have its first angle again: a drag leaves no
    // drift.
    p->MouseMove(150, 100);
    EXPECT_NEAR(std::remainder(Ring(ps, 1)->angle - 90, 360.0f), 0, 1e-3);
    p->MouseUp(150, 100, -1);
    EXPECT_EQ(p->Held(), nullptr);
    EXPECT_GE(Ring(ps, 1)->angle, 0);
    EXPECT_LT(Ring(ps, 1)->angle, 360);
    p->MouseDown(700, 700, 1); // the backdrop is no ring
    EXPECT_EQ(p->Held(), nullptr);

    struct Case {
        float released, rest;
        // One degree per update: 16 to 30 takes 14 and 346 to 360, which is 0, also 14. Exactly
        // half way, as at 15 or 45, the ring goes down. From 330.5 the last half degree still
        // takes one update and must not overshoot.
        int updates; // until arrival at 100 degrees a second
    } cases[] = {{15, 0, 15}, {16, 30, 14}, {45, 30, 15}, {46, 60, 14}, {346, 0, 14}, {330.5f, 330, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        Tick(*p, 150); // the sound timer runs out
        // Rings 1 and 2 rest on different steps, so wherever ring 3 arrives the three can't agree
        // and start turning home.
        SetAngles(ps, 90, 120, c.released);
        ps.host.log.clear();
        // Stops one update short, so that the checks pin the arrival to the exact update.
        Tick(*p, c.updates - 1);
        EXPECT_NE(Ring(ps, 3)->angle, c.rest);
        Tick(*p, 1);
        EXPECT_EQ(Ring(ps, 3)->angle, c.rest);
        EXPECT_EQ(ps.host.log, std::vector<std::string>{"sound wood_slide"});
        Tick(*p, 20);
        EXPECT_EQ(Ring(ps, 3)->angle, c.rest);
    }
    // Two arrivals within a second sound once.
    SetAngles(ps, 90, 125, 185);
    Tick(*p, 150);
    ps.host.log.clear();
    // Ring 2 arrives after 5 updates and ring 3 after 10, well inside the second for which the
    // first sound silences others.
    SetAngles(ps, 90, 125, 190);
    Tick(*p, 20);
    EXPECT_EQ(ps.host.Count("sound wood_slide"), 1);
}

TEST(CDiskJigsaw, AgreeingRingsLockInputAndTurnHomeBeforeReportingOnce)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CDiskJigsaw>("diskjigsaw");
    ASSERT_TRUE(p);
    SetAngles(ps, 90, 90, 90);
    // A single update both notices the agreement and turns the rings their first degree, hence 89
    // below.
    Tick(*p, 1);
    EXPECT_TRUE(p->IsInputLocked());
    EXPECT_EQ(Ring(ps, 2)->angle, 89);
    p->MouseDown(340, 100, 1);
    EXPECT_EQ(p->Held(), nullptr);
    // With the one before, this makes 90 updates for 90 degrees. The rings are home now, but the
    // report comes only with the next update.
    Tick(*p, 89);
    EXPECT_EQ(Ring(ps, 1)->angle, 0);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
    Tick(*p, 1);
    EXPECT_TRUE(p->IsSolved());
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    Tick(*p, 10);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    EXPECT_EQ(ps.host.Count("sound wood_slide"), 0);
}

TEST(CDiskJigsaw, NoRotateLeavesAgreementStandingUntilASkipBringsTheRingsHome)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CDiskJigsaw>("diskjigsaw");
    ASSERT_TRUE(p);
    p->Notify("norotate");
    p->Notify("NOROTATE"); // compared exactly: no effect
    EXPECT_FALSE(p->TurnsBack());
    SetAngles(ps, 90, 90, 90);
    // Turning home from 90 would take about 90 updates, so 200 show that the rings really stay.
    Tick(*p, 200);
    EXPECT_TRUE(p->IsInputLocked());
    EXPECT_EQ(Ring(ps, 2)->angle, 90);
    EXPECT_FALSE(p->IsSolved());
    EXPECT_TRUE(p->IsInPlay());

    p->fSkip = 1;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(p.get()));
    EXPECT_TRUE(ps.host.log.empty()) << "the screen reports the skip, not the puzzle";
    // Agreeing at 90 the rings no longer glide; a skip while agreeing changes nothing by itself.
    Tick(*p, 10);
    EXPECT_EQ(Ring(ps, 1)->angle, 90);
}

TEST(CDiskJigsaw, SkipGlidesEveryRingHomeAndSolvesOnceMore)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CDiskJigsaw>("diskjigsaw");
    ASSERT_TRUE(p);
    SetAngles(ps, 300, 60, 0);
    p->fSkip = 1;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(p.get()));
    Tick(*p, 1);
    // An ordinary glide would go back up to 300 from here; under a skip each ring runs down to 0.
    EXPECT_EQ(Ring(ps, 1)->angle, 299); // past 15 degrees above a step, still down
    EXPECT_EQ(Ring(ps, 3)->angle, 0);
    // 300 updates in all bring ring 1 from 300 to 0, and the others are home long before. The
    // report needs the updates after that.
    Tick(*p, 299);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 0);
    Tick(*p, 2);
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    EXPECT_FALSE(p->Skip());
    // The ring resting at 0 counted as arriving on each update, within the one-a-second rule.
    EXPECT_EQ(ps.host.Count("sound wood_slide"), 3);
}

TEST(CDiskJigsaw, ScriptSwitchesHelpAndTheNamedPicture)
{
    PuzzleScene ps(Rings());
    SceneTest::ImageApp app;
    app.pictures["Data/pics/DJ_HINT"] = {4, 6, std::vector<uint32_t>(24, 0xFFFF0000)};
    Orvo::QelFile scene(&app, "PZ", false);
    scene.rectangleHitTest = true;
    CDiskJigsaw p(&scene);

    p.Notify(nullptr);
    p.Notify("nohelp");
    EXPECT_FALSE(p.IsHelpAllowed());
    EXPECT_FALSE(p.IsInPlay());
    EXPECT_EQ(p.GetInstructions(), "");

    // A name after "#" allows help again and becomes the text's id, even if no picture is found
    // under it. The next name can then still load one.
    p.Notify("#MISSING");
    EXPECT_TRUE(p.IsInPlay());
    EXPECT_EQ(p.GetInstructions(), "<MISSING>");
    EXPECT_EQ(p.HelpPicture().GetImage(), nullptr);
    p.Notify("#DJ_HINT");
    EXPECT_EQ(p.GetInstructions(), "<DJ_HINT>");
    ASSERT_NE(p.HelpPicture().GetImage(), nullptr);
    p.Notify("#OTHER"); // a loaded picture stays
    EXPECT_EQ(p.HelpPicture().GetPath(), "Data/pics/DJ_HINT");
    EXPECT_EQ(std::count(app.requested.begin(), app.requested.end(), "Data/pics/OTHER"), 0);

    Orvo::MemoryImage target;
    target.Create(40, 20);
    std::fill(target.GetBits(), target.GetBits() + 40 * 20, 0xFFFFFFFF);
    Orvo::Graphics g(&target);
    // With this shift the help picture falls into the small 40 by 20 target; pixel (20, 10) is at
    // index 10 * 40 + 20.
    scene.offsetY = -470; // the scene point (20, 480) at (20, 10)
    p.DrawOverlay(&g);
    EXPECT_EQ(target.GetBits()[10 * 40 + 20], 0xFFFFFFFFu) << "only on the 3D display";
    g.mIs3D = true;
    p.DrawOverlay(&g);
    EXPECT_EQ(target.GetBits()[10 * 40 + 20], 0xFFFF0000u);
}

TEST(CDiskJigsaw, ScenesWithoutRingsDoNothing)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("BACK", {{0, 0, 4, 4}}), 100, 100);
    for (const SceneTest::SceneSpec& spec : {s, SceneTest::SceneSpec()}) {
        PuzzleScene ps(spec);
        auto p = ps.Make<CDiskJigsaw>("diskjigsaw");
        ASSERT_TRUE(p);
        p->MouseDown(100, 100, 1);
        p->MouseMove(120, 100);
        p->MouseUp(120, 100, 1);
        Tick(*p, 50);
        // Having no rings must not pass for all rings agreeing.
        EXPECT_FALSE(p->IsSolved());
        EXPECT_FALSE(p->Skip());
        Tick(*p, 50);
        p->DrawOverlay(nullptr);
        p->Notify("#X");
        EXPECT_TRUE(ps.host.log.empty());
    }
    CDiskJigsaw bare(nullptr);
    bare.Update(1);
    bare.MouseDown(1, 1, 1);
    bare.MouseMove(1, 1);
    bare.MouseUp(1, 1, 1);
    bare.Notify("#X");
    bare.DrawOverlay(nullptr);
    EXPECT_TRUE(bare.IsInPlay());
}

TEST(CDiskJigsaw, DraggingTheRingsIntoLineSolvesThroughThePointer)
{
    PuzzleScene ps(Rings());
    auto p = ps.Make<CDiskJigsaw>("diskjigsaw");
    ASSERT_TRUE(p);
    const float goal = Ring(ps, 1)->angle;
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        Orvo::SceneObject* r = Ring(ps, i);
        // The grip, 35 left of and 20 below the centre, is inside the ring's 100 by 100 area.
        ASSERT_TRUE(PointerPlay::TurnTo(*p, *ps.scene, *r, int(r->x) - 35, int(r->y) + 20, goal));
        Tick(*p, 1);
    }
    // The way home is under 360 degrees at one per update, so 400 is enough, and a puzzle that
    // never solves still ends the loop.
    for (int k = 0; k < 400 && !p->IsSolved(); ++k)
        p->Update(1);
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    EXPECT_TRUE(p->IsInputLocked());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Ring(ps, i)->angle, 0) << i;
}

}  // namespace CDiskJigsawTest
