// The radio: seeded start angles, disk selection by the script, the handle turning the selected
// disk, 36-degree steps, the tuned report, the calendar hint and scenes that lack parts.
#include "PieceSceneFixture.h"
#include "PuzzleSceneFixture.h"
#include "PointerPlay.h"

#include "game/puzzles/CRadio.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScriptRecords.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace CRadioTest {

using namespace PuzzleTest;

namespace {

// DISK_1..3 (objects 0..2; DISK_3 turned 50 degrees in the file), the handle (3), another
// disk-named part (4) and a knob that is no part (5).
SceneTest::SceneSpec Radio()
{
    SceneTest::SceneSpec s;
    for (int i = 1; i <= 3; ++i) {
        // The parts stand 200 apart (x 100, 300, 500 and so on) and are 100 wide about their
        // centres, so a pointer position can hit only one of them. The order of the Add calls
        // fixes the indices that the tests pass to Obj.
        auto& o = s.Add(s.AddName("DISK_" + std::to_string(i), {{0, 0, 100, 100}}), int16_t(100 + 200 * (i - 1)), 100);
        if (i == 3)
            o.angle = 50;
    }
    s.Add(s.AddName("HANDLE", {{0, 0, 100, 100}}), 700, 100);
    // Named in lower case and without the underscore, yet the tests expect it to be marked as a
    // part and to settle on steps like the disks.
    s.Add(s.AddName("diskette", {{0, 0, 100, 100}}), 900, 100);
    s.Add(s.AddName("KNOB", {{0, 0, 100, 100}}), 1100, 100);
    return s;
}

Orvo::SceneObject* Obj(PuzzleScene& ps, int i) { return ps.scene->objects[size_t(i)]; }

void Tick(CEventListener& p, int updates)
{
    for (int k = 0; k < updates; ++k)
        p.Update(1);
}

} // namespace

TEST(CRadio, SeededStartMarksThePartsAndLeavesTurnedOnes)
{
    PuzzleScene ps(Radio());
    auto p = ps.Make<CRadio>("RADIO");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1001);
    float start[5];
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Obj(ps, i)->piece);
        EXPECT_EQ((Obj(ps, i)->flags & Orvo::kFlagStatic) != 0, i != 3) << "disks are static, the handle is not";
        start[i] = Obj(ps, i)->angle;
        // DISK_3 is left out because it keeps its 50 degrees from the file, which is no multiple
        // of 36.
        if (i != 2) {
            EXPECT_NE(start[i], 0);
            EXPECT_EQ(std::fmod(start[i], 36.0f), 0);
        }
    }
    EXPECT_EQ(start[2], 50);
    EXPECT_FALSE(Obj(ps, 5)->piece);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_FALSE(p->Skip());
    EXPECT_EQ(p->GetInstructions(), "");
    EXPECT_EQ(p->SelectedDisk(), 0);
    PieceTest::ExpectNoSavedKeys(*p, ps.dir.Path());

    // A reloaded scene has its file angles back, so equal angles below can only come from the new
    // puzzle drawing the same start again. The name in lower case makes the same class.
    ps.scene = ps.Reload();
    auto again = ps.Make<CRadio>("radio");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Obj(ps, i)->angle, start[i]);
}

TEST(CRadio, TheScriptSelectsADiskThatTheHandleThenTurns)
{
    PuzzleScene ps(Radio());
    auto p = ps.Make<CRadio>("radio");
    ASSERT_TRUE(p);
    p->MouseDown(740, 100, 1); // no disk selected: nothing
    EXPECT_EQ(p->Held(), nullptr);

    struct Case {
        // The leading number counts and the rest is ignored, so "3abc" selects 3. Text without a
        // number and a number too large for an int both give 0, while -1 is kept as it is.
        const char* text;
        int disk;
    } cases[] = {{"2", 2}, {"x", 0}, {"3abc", 3}, {"", 0}, {"99999999999999", 0}, {"-1", -1}, {"1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        p->Notify(c.text);
        EXPECT_EQ(p->SelectedDisk(), c.disk);
    }
    // The selection is 1 at this point, so the 0 below shows that a null text clears it.
    p->Notify(nullptr);
    EXPECT_EQ(p->SelectedDisk(), 0);
    p->Notify("1");

    Obj(ps, 3)->angle = 72;
    p->Update(1); // the handle's jump turns the selected disk too
    // Set after the update, which has just added the handle's jump to this disk. From here the
    // disk has a known base of 36 and the handle one of 72.
    Obj(ps, 0)->angle = 36;
    p->MouseDown(140, 100, 1); // a disk is static, kept from the location's clicks, yet turned by hand
    EXPECT_EQ(p->Held(), Obj(ps, 0));
    p->MouseUp(140, 100, 1);
    EXPECT_EQ(p->Held(), nullptr);
    EXPECT_TRUE(Obj(ps, 0)->flags & Orvo::kFlagStatic) << "and stays static";
    p->MouseDown(1140, 100, 1); // no part
    EXPECT_EQ(p->Held(), nullptr);
    p->MouseDown(740, 100, 1);
    ASSERT_EQ(p->Held(), Obj(ps, 3));
    // The handle's centre is (700, 100), so the pointer goes from 40 to its right to 40 below it.
    p->MouseMove(700, 140); // a quarter round
    const float turned = Obj(ps, 3)->angle - 72;
    // The remainder folds the change into -180 to 180, so a raw change of 270 counts as 90 too,
    // and either direction passes.
    EXPECT_NEAR(std::fabs(std::remainder(turned, 360.0f)), 90, 1e-3);
    p->Update(1);
    // Compared without folding at 360: the disk must take on the handle's raw change, and it does
    // so in Update, not in MouseMove.
    EXPECT_NEAR(Obj(ps, 0)->angle, 36 + turned, 1e-3) << "the selected disk turns with the handle";
    p->MouseUp(700, 140, 1);
    EXPECT_EQ(p->Held(), nullptr);
    EXPECT_GE(Obj(ps, 3)->angle, 0);
    EXPECT_LT(Obj(ps, 3)->angle, 360);
    // A quarter turn from 72 leaves the handle at 162 or 342, halfway between two steps. Rounding
    // may tip it either way, so the checks ask for some multiple of 36 and not for a particular
    // one.
    Tick(*p, 60);
    for (int i : {0, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::fmod(Obj(ps, i)->angle, 36.0f), 0) << "both rest on steps";
        EXPECT_GE(Obj(ps, i)->angle, 0);
        EXPECT_LT(Obj(ps, i)->angle, 360);
    }
}

TEST(CRadio, ReleasedPartsClickIntoThirtySixDegreeSteps)
{
    PuzzleScene ps(Radio());
    auto p = ps.Make<CRadio>("radio");
    ASSERT_TRUE(p);
    struct Case {
        float released, rest;
    } cases[] = {{54, 36}, {55, 72}, {-30, 324}, {342, 324}, {343, 0}, {400, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        Obj(ps, 0)->angle = 0;
        Obj(ps, 1)->angle = 0;
        // Lets anything still turning come to rest before the log is cleared, such as DISK_3,
        // which starts off its step at 50. Otherwise its sound would be counted with that of the
        // part under test.
        Tick(*p, 150);
        Obj(ps, 4)->angle = c.released;
        ps.host.log.clear();
        Tick(*p, 30);
        EXPECT_EQ(Obj(ps, 4)->angle, c.rest);
        // The whole log is compared, so a second sound or any other call to the host fails too. No
        // case has more than 18 degrees to go, which 30 updates must cover.
        EXPECT_EQ(ps.host.log, std::vector<std::string>{"sound radio_tune"});
    }
}

TEST(CRadio, TunedDisksReportOnceAndInputStops)
{
    PuzzleScene ps(Radio());
    auto p = ps.Make<CRadio>("radio");
    ASSERT_TRUE(p);
    p->Notify("2");
    Obj(ps, 0)->angle = float(CRadio::kAnswer[0]);
    Obj(ps, 1)->angle = float(CRadio::kAnswer[1]) + 0.5f; // truncated for the test
    // One full step off, so two tuned disks out of three are not enough.
    Obj(ps, 2)->angle = float(CRadio::kAnswer[2]) + 36;
    p->Update(1);
    EXPECT_FALSE(p->IsSolved());
    Obj(ps, 2)->angle = float(CRadio::kAnswer[2]);
    // All three disks now match, so the held handle is the only thing that keeps the next update
    // from reporting.
    p->MouseDown(740, 100, 1);
    p->Update(1);
    EXPECT_FALSE(p->IsSolved()) << "not while a part is held";
    p->MouseUp(740, 100, 1);
    // Set again because the updates since may have drawn the disk to its step. The half degree
    // must still pass in the very update that solves the puzzle.
    Obj(ps, 1)->angle = float(CRadio::kAnswer[1]) + 0.5f;
    p->Update(1);
    EXPECT_TRUE(p->IsSolved());
    Tick(*p, 10);
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
    p->MouseDown(740, 100, 1);
    EXPECT_EQ(p->Held(), nullptr);
    // The selected disk still follows the handle.
    const float before = Obj(ps, 1)->angle;
    // Disk 2, object 1, was selected at the start of the test and stays selected after solving.
    // Only pointer input ends.
    Obj(ps, 3)->angle += 10;
    p->Update(1);
    EXPECT_EQ(Obj(ps, 1)->angle, before + 10);
}

TEST(CRadio, TheCalendarHintShowsOnceItsClueIsFoundUntilSolved)
{
    PuzzleScene ps(Radio());
    SceneTest::ImageApp app;
    // Opaque red, 4 by 6 pixels, against the white target, so a single pixel tells whether the
    // hint was drawn.
    app.pictures["Data/pics/Calendar_hint"] = {4, 6, std::vector<uint32_t>(24, 0xFFFF0000)};
    Orvo::QelFile scene(&app, "PZ", false);
    CRadio p(&scene);
    Orvo::MemoryImage target;
    target.Create(40, 20);
    std::fill(target.GetBits(), target.GetBits() + 40 * 20, 0xFFFFFFFF);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    // The target has only 20 rows, so without the offset the hint would fall outside it: 480 - 470
    // = 10. The pixel checked is row 10, column 20, at index 10 * 40 + 20 = 420.
    scene.offsetY = -470; // the scene point (20, 480) at (20, 10)

    p.DrawOverlay(&g);
    EXPECT_EQ(target.GetBits()[10 * 40 + 20], 0xFFFFFFFFu);
    auto hintLoads = [&] { return std::count(app.requested.begin(), app.requested.end(), "Data/pics/Calendar_hint"); };
    // The picture is not requested before its clue is found, and the later count of 1 shows that
    // it is loaded once.
    EXPECT_EQ(hintLoads(), 0);
    EXPECT_EQ(ps.host.log, std::vector<std::string>{"cmd " + std::to_string(SC_IFSET) + " 12_CABIN_ZI_1"});

    ps.host.setFlags = {"12_CABIN_ZI_1"};
    // With the clue found but mIs3D off, nothing may be drawn, so both conditions are tested
    // apart.
    g.mIs3D = false;
    p.DrawOverlay(&g);
    EXPECT_EQ(target.GetBits()[10 * 40 + 20], 0xFFFFFFFFu);
    g.mIs3D = true;
    p.DrawOverlay(&g);
    EXPECT_EQ(target.GetBits()[10 * 40 + 20], 0xFFFF0000u);
    EXPECT_EQ(hintLoads(), 1);

    // Wiped to white again, or the red pixel of the last draw would still be there after solving.
    std::fill(target.GetBits(), target.GetBits() + 40 * 20, 0xFFFFFFFF);
    for (int i = 1; i <= 3; ++i)
        scene.FindObject(("DISK_" + std::to_string(i)).c_str())->angle = float(CRadio::kAnswer[i - 1]);
    p.Update(1);
    ASSERT_TRUE(p.IsSolved());
    p.DrawOverlay(&g);
    EXPECT_EQ(target.GetBits()[10 * 40 + 20], 0xFFFFFFFFu);
}

TEST(CRadio, ScenesWithoutHandleOrDisksDoNoHarm)
{
    SceneTest::SceneSpec noHandle;
    noHandle.Add(noHandle.AddName("DISK_1", {{0, 0, 100, 100}}), 100, 100);
    SceneTest::SceneSpec onlyHandle;
    onlyHandle.Add(onlyHandle.AddName("HANDLE", {{0, 0, 100, 100}}), 100, 100);
    // In turn a disk without a handle, a handle without disks, and an empty scene. In the first
    // two the pointer hits the only part, centred at (100, 100), and missing disks must not count
    // as tuned.
    for (const SceneTest::SceneSpec& spec : {noHandle, onlyHandle, SceneTest::SceneSpec()}) {
        PuzzleScene ps(spec);
        auto p = ps.Make<CRadio>("radio");
        ASSERT_TRUE(p);
        p->Notify("1");
        p->MouseDown(140, 100, 1);
        p->MouseMove(100, 140);
        Tick(*p, 5);
        p->MouseUp(100, 140, 1);
        Tick(*p, 100);
        p->DrawOverlay(nullptr);
        EXPECT_FALSE(p->IsSolved());
    }
    // Without a scene there is nothing to check afterwards: the test passes when every call
    // returns.
    CRadio bare(nullptr);
    bare.Notify("2");
    bare.MouseDown(0, 0, 1);
    bare.MouseMove(0, 0);
    bare.MouseUp(0, 0, 1);
    bare.Update(1);
    bare.DrawOverlay(nullptr);
}

TEST(CRadio, TheHandleAndTheDisksTurnedByHandTuneTheStation)
{
    PuzzleScene ps(Radio());
    auto p = ps.Make<CRadio>("radio");
    ASSERT_TRUE(p);
    // The handle moves the selected disk only in Update, so TurnTo needs this callback to see the
    // disk's angle change during the drag.
    auto update = [&] { p->Update(1); };
    p->Notify("1"); // the script selects the first disk
    // The handle carries the selected disk along.
    Orvo::SceneObject* handle = Obj(ps, 3);
    // The goal is read from the disk and not from the handle, since the two start at different
    // angles and only their changes agree.
    ASSERT_TRUE(PointerPlay::TurnTo(*p, *ps.scene, *handle, 740, 100, float(CRadio::kAnswer[0]), update,
                                    [&] { return Obj(ps, 0)->angle; }));
    Tick(*p, 40);
    EXPECT_EQ(Obj(ps, 0)->angle, float(CRadio::kAnswer[0]));
    // The other two are static, yet turned by hand.
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        Orvo::SceneObject* disk = Obj(ps, n - 1);
        ASSERT_TRUE(PointerPlay::TurnTo(*p, *ps.scene, *disk, int(disk->x) + 40, int(disk->y), float(CRadio::kAnswer[n - 1]),
                                        update));
        Tick(*p, 40);
        EXPECT_EQ(disk->angle, float(CRadio::kAnswer[n - 1]));
    }
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(ps.host.Count("action SOLVED"), 1);
}

}  // namespace CRadioTest
