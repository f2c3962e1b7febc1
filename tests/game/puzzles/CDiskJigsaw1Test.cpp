// The three-ring jigsaw with carried pieces: the seeded 45-degree start, pieces carried about
// their ring's home, the separators, gliding with its 22-degree turning point, each agreement
// reported once as ANG + angle, skip and scenes that lack parts.
#include "PieceSceneFixture.h"
#include "PuzzleSceneFixture.h"
#include "PointerPlay.h"

#include "game/puzzles/CDiskJigsaw1.h"
#include "game/puzzles/PuzzleServices.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace CDiskJigsaw1Test {

using namespace PuzzleTest;

namespace {

// Rings 1 to 3 (objects 0 to 2), the pieces "1a" (object 3), "2b" (4) and "3c" (5), a piece of
// no ring (6) and the separator (7).
SceneTest::SceneSpec Disks()
{
    SceneTest::SceneSpec s;
    for (int i = 1; i <= 3; ++i)
        s.Add(s.AddName("RING_" + std::to_string(i), {{0, 0, 100, 100}}), int16_t(100 + 200 * (i - 1)), 100);
    s.Add(s.AddName("1a", {{0, 0, 4, 4}}), 100, 140);
    s.Add(s.AddName("2b", {{0, 0, 4, 4}}), 330, 100);
    s.Add(s.AddName("3c", {{0, 0, 4, 4}}), 500, 60);
    s.Add(s.AddName("4d", {{0, 0, 4, 4}}), 700, 300);
    s.Add(s.AddName("SEPARATOR", {{0, 0, 2, 2}}), 0, 0);
    return s;
}

Orvo::SceneObject* Obj(PuzzleScene& ps, int i) { return ps.scene->objects[size_t(i)]; }

void SetAngles(PuzzleScene& ps, float a, float b, float c)
{
    Obj(ps, 0)->angle = a;
    Obj(ps, 1)->angle = b;
    Obj(ps, 2)->angle = c;
}

void Tick(CEventListener& p, int updates)
{
    for (int k = 0; k < updates; ++k)
        p.Update(1);
}

constexpr float kRad = 3.14159265358979f / 180.0f;

} // namespace

TEST(CDiskJigsaw1, SeededStartMarksInvisibleRingsAndCarriesTheirPieces)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("DISKJIGSAW1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1001);
    float start[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Obj(ps, i)->piece);
        EXPECT_TRUE(Obj(ps, i)->invisible);
        EXPECT_NE(Obj(ps, i)->angle, 0);
        EXPECT_EQ(std::fmod(Obj(ps, i)->angle, 45.0f), 0);
        start[i] = Obj(ps, i)->angle;
    }
    EXPECT_FALSE(Obj(ps, 3)->piece);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<DISKJIGSAW1>");
    PieceTest::ExpectNoSavedKeys(*p, ps.dir.Path());
    // Carried at construction: piece "1a" lies 40 below its ring's home.
    float a = Puzzles::Wrap360(-360 - start[0]) * kRad;
    EXPECT_NEAR(Obj(ps, 3)->x, 100 + 40 * std::cos(a), 1e-3);
    EXPECT_NEAR(Obj(ps, 3)->y, 100 + 40 * std::sin(a), 1e-3);

    ps.scene = ps.Reload();
    auto again = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Obj(ps, i)->angle, start[i]);
}

TEST(CDiskJigsaw1, PiecesCircleTheirRingHomeWithXAndYExchangedAtZero)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    struct Case {
        int object;
        float ringAngle, x, y;
    } cases[] = {
        {3, 0, 140, 100},  {3, 90, 100, 60},  {3, 180, 60, 100}, // (0, 40) from ring 1's home
        {4, 0, 300, 130},  {4, 90, 330, 100},                    // (30, 0) from ring 2's home
        {5, 0, 460, 100},  {5, 270, 500, 60},                    // (0, -40) from ring 3's home
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " at " << c.ringAngle);
        SetAngles(ps, c.ringAngle, c.ringAngle, c.ringAngle);
        p->CarrySatellites();
        EXPECT_NEAR(Obj(ps, c.object)->x, c.x, 1e-3);
        EXPECT_NEAR(Obj(ps, c.object)->y, c.y, 1e-3);
    }
    EXPECT_EQ(Obj(ps, 6)->x, 700);
    EXPECT_EQ(Obj(ps, 6)->y, 300);

    // A drag carries the pieces at once; the release wraps the angle.
    SetAngles(ps, 0, 90, 180);
    p->MouseDown(120, 80, 1);
    ASSERT_EQ(p->Held(), Obj(ps, 0));
    p->MouseMove(120, 120);
    float turned = Obj(ps, 0)->angle;
    EXPECT_NEAR(std::fabs(std::remainder(turned, 360.0f)), 90, 1e-3);
    float a = Puzzles::Wrap360(-360 - turned) * kRad;
    EXPECT_NEAR(Obj(ps, 3)->x, 100 + 40 * std::cos(a), 1e-3);
    p->MouseUp(120, 120, 1);
    EXPECT_EQ(p->Held(), nullptr);
    EXPECT_GE(Obj(ps, 0)->angle, 0);
    EXPECT_LT(Obj(ps, 0)->angle, 360);
}

TEST(CDiskJigsaw1, SeparatorsCircleEachRingInsideItsEdge)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    Orvo::MemoryImage target;
    target.Create(64, 64);
    Orvo::Graphics g(&target);
    struct Case {
        float ring3;
    } cases[] = {{0}, {45}, {100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ring3);
        SetAngles(ps, 0, 0, c.ring3);
        p->Draw(&g);
        // The last of the 24 draws: the eighth around ring 3, radius 100 / 2 - 20.
        float theta = (7 * 45 - (c.ring3 + 22.5f)) * kRad;
        EXPECT_NEAR(Obj(ps, 7)->x, 500 + 30 * std::cos(theta), 1e-3);
        EXPECT_NEAR(Obj(ps, 7)->y, 100 + 30 * std::sin(theta), 1e-3);
    }
}

TEST(CDiskJigsaw1, SeparatorsKeepToTheirRingAfterTheListIsReordered)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    Orvo::SceneObject* separator = Obj(ps, 7);
    SetAngles(ps, 0, 0, 0);
    // Ring 1 brought to the front: ring 3 then stands where the small piece "1a" was loaded.
    ps.scene->BringToFront(0);
    Orvo::MemoryImage target;
    target.Create(64, 64);
    Orvo::Graphics g(&target);
    p->Draw(&g);
    const float theta = (7 * 45 - 22.5f) * kRad;
    EXPECT_NEAR(separator->x, 500 + 30 * std::cos(theta), 1e-3);
    EXPECT_NEAR(separator->y, 100 + 30 * std::sin(theta), 1e-3);
}

TEST(CDiskJigsaw1, ReleasedRingsGlideToFortyFiveDegreeSteps)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    struct Case {
        float released, rest;
    } cases[] = {{22, 0}, {22.5f, 45}, {67, 45}, {68, 90}, {337.5f, 0}, {315, 315}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        Tick(*p, 150);
        SetAngles(ps, 90, 180, c.released);
        ps.host.log.clear();
        Tick(*p, 30);
        EXPECT_EQ(Obj(ps, 2)->angle, c.rest);
        EXPECT_EQ(ps.host.Count("sound stone_click"), c.released == c.rest ? 0 : 1);
    }
}

TEST(CDiskJigsaw1, EachNewAgreementIsReportedOnce)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    SetAngles(ps, 90, 90, 90);
    Tick(*p, 5);
    EXPECT_EQ(ps.host.log, std::vector<std::string>{"action ANG90"});
    EXPECT_TRUE(p->AgreementReported());
    p->MouseDown(340, 100, 1); // no input lock
    EXPECT_EQ(p->Held(), Obj(ps, 1));
    Obj(ps, 1)->angle = 135;
    p->MouseUp(340, 100, 1);
    Tick(*p, 1);
    EXPECT_FALSE(p->AgreementReported());
    Obj(ps, 1)->angle = 90;
    Tick(*p, 3);
    EXPECT_EQ(ps.host.Count("action ANG90"), 2);
    SetAngles(ps, 315, 90, 90);
    Tick(*p, 1);
    SetAngles(ps, 315, 315, 315);
    Tick(*p, 3);
    EXPECT_EQ(ps.host.Count("action ANG315"), 1);
}

TEST(CDiskJigsaw1, SkipGlidesTheRingsToZeroAndReportsThatAgreement)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    SetAngles(ps, 90, 180, 45);
    p->fSkip = 1;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(p.get()));
    EXPECT_TRUE(ps.host.log.empty()) << "the screen reports the skip, not the puzzle";
    EXPECT_TRUE(p->IsInPlay());
    Tick(*p, 181);
    EXPECT_EQ(Obj(ps, 1)->angle, 0);
    EXPECT_EQ(ps.host.Count("action ANG0"), 1);
    Tick(*p, 10);
    EXPECT_EQ(ps.host.Count("action ANG0"), 1);
}

TEST(CDiskJigsaw1, ScenesLackingRingsOrSeparatorDoNothing)
{
    SceneTest::SceneSpec partial;
    partial.Add(partial.AddName("RING_2", {{0, 0, 100, 100}}), 100, 100);
    partial.Add(partial.AddName("1x", {{0, 0, 4, 4}}), 50, 50);
    partial.Add(partial.AddName("3y", {{0, 0, 4, 4}}), 60, 60);
    for (const SceneTest::SceneSpec& spec : {partial, SceneTest::SceneSpec()}) {
        PuzzleScene ps(spec);
        auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
        ASSERT_TRUE(p);
        Orvo::MemoryImage target;
        target.Create(8, 8);
        Orvo::Graphics g(&target);
        p->Draw(&g);
        p->Draw(nullptr);
        p->MouseDown(100, 100, 1);
        p->MouseMove(100, 150);
        p->MouseUp(100, 150, 1);
        Tick(*p, 100);
        p->Skip();
        Tick(*p, 400);
        if (ps.scene->ObjectCount() > 1) {
            EXPECT_EQ(ps.scene->objects[1]->x, 50); // its ring is missing: left alone
        }
    }
    CDiskJigsaw1 bare(nullptr);
    bare.Update(1);
    bare.Draw(nullptr);
    bare.MouseDown(0, 0, 1);
    bare.MouseMove(0, 0);
    bare.MouseUp(0, 0, 1);
}

// Only a ring's own hit area takes the pointer: a press on a part that lies over it (or on
// nothing) holds no ring, and a drag from there turns nothing.
TEST(CDiskJigsaw1, APressTakesARingOnlyWhereTheRingItselfIsHit)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    const struct Case {
        const char* what;
        int object; // what the press lands on
        int ring;   // the ring held, -1 none
    } cases[] = {
        {"the part ring 1 carries", 3, -1},
        {"the part ring 2 carries", 4, -1},
        {"the part ring 3 carries", 5, -1},
        {"a part of no ring", 6, -1},
        {"ring 2 itself", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Orvo::SceneObject* o = Obj(ps, c.object);
        // A ring is pressed on the far side from its part, a part on its own centre.
        int x = int(o->x) + 1, y = int(o->y) + 1;
        if (c.object < 3) {
            const Orvo::SceneObject* part = Obj(ps, c.object + 3);
            x = int(std::lround(o->x - (part->x - o->x) * 0.5f));
            y = int(std::lround(o->y - (part->y - o->y) * 0.5f));
        }
        ASSERT_EQ(Puzzles::HitTest(ps.scene.get(), x, y), c.object);
        const float before[3] = {Obj(ps, 0)->angle, Obj(ps, 1)->angle, Obj(ps, 2)->angle};
        p->MouseDown(x, y, 1);
        EXPECT_EQ(p->Held(), c.ring < 0 ? nullptr : Obj(ps, c.ring));
        p->MouseMove(x + 60, y + 90);
        for (int i = 0; i < 3; ++i) {
            if (i != c.ring) {
                EXPECT_EQ(Obj(ps, i)->angle, before[i]) << "ring " << i + 1;
            }
        }
        p->MouseUp(x + 60, y + 90, 1);
        Tick(*p, 60);
    }
}

TEST(CDiskJigsaw1, DraggingTheHiddenRingsIntoLineReportsThroughThePointer)
{
    PuzzleScene ps(Disks());
    auto p = ps.Make<CDiskJigsaw1>("diskjigsaw1");
    ASSERT_TRUE(p);
    // The rings are invisible but their hit areas take the pointer; the pieces go round with them.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Orvo::SceneObject* r = Obj(ps, i);
        ASSERT_TRUE(PointerPlay::TurnTo(*p, *ps.scene, *r, int(r->x) + 40, int(r->y) - 10, 90));
        Tick(*p, 40);
        EXPECT_EQ(r->angle, 90);
    }
    EXPECT_EQ(ps.host.Count("action ANG90"), 1);
    // The piece of ring 1 stands where ring 1's turn puts it.
    const float dx = Obj(ps, 3)->homeX - Obj(ps, 0)->homeX, dy = Obj(ps, 3)->homeY - Obj(ps, 0)->homeY;
    const float alpha = Puzzles::Wrap360(-Orvo::AngleOfVector(dx, dy, 0) - 90) * kRad;
    EXPECT_NEAR(Obj(ps, 3)->x, Obj(ps, 0)->homeX + std::sqrt(dx * dx + dy * dy) * std::cos(alpha), 1e-3);
}

}  // namespace CDiskJigsaw1Test
