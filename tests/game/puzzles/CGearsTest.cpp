// The gear train on a scene built here: rods on a chain from the red gear to the green one and
// spare rods far away, opaque gear pictures for the pick-up test.
#include "game/scene/SceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CGears.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/shell/KeyValueStore.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CGearsTest {

namespace {

// Records instead of acting: script actions and sounds go into one log in call order, so a test
// can count an entry or check that it is absent.
struct GearHost : QuietPuzzleHost {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    // Wraps the requested id in angle brackets, so a test can see which text was asked for without
    // any real strings being loaded.
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    std::vector<std::string> log;
};

// Chain rods 1 and 2 lie 85 pixels apart between the red gear (100, 300) and the green one
// (355, 300); the other fourteen rods stand 100 pixels apart in two rows far below.
constexpr int kChainY = 300;
// Red, the two rods and green stand at x 100, 185, 270 and 355, in steps of 85. That is a little
// under 88, the sum of two big radii of 44, so neighbours mesh, while gears two steps (170) apart
// do not.
const int kChainX[] = {185, 270};

// Moving greenX changes the length of the last link alone; the red gear and the chain rods stay
// where they are.
SceneTest::SceneSpec GearScene(int greenX = 355)
{
    SceneTest::SceneSpec s;
    // The list skips ROD_13, so a rod's number is not its index plus one throughout: entry 12 is
    // ROD_14 and entry 15 is ROD_17.
    const char* rods[] = {"ROD_1",  "ROD_2",  "ROD_3",  "ROD_4",  "ROD_5",  "ROD_6",  "ROD_7",  "ROD_8",
                          "ROD_9",  "ROD_10", "ROD_11", "ROD_12", "ROD_14", "ROD_15", "ROD_16", "ROD_17"};
    for (int i = 0; i < 16; ++i) {
        uint16_t n = s.AddName(rods[i], {{0, 0, 4, 4}});
        // Spares count from i - 2: the first seven stand at y 500 with x from 50 to 650, the next
        // seven at y 650, so i = 9 gives (50, 650). Spacing of 100 exceeds the 88 of two big
        // gears, so gears parked there neither mesh with each other nor reach the chain 200 pixels
        // above.
        if (i < 2)
            s.Add(n, int16_t(kChainX[i]), kChainY);
        else
            s.Add(n, int16_t(50 + 100 * ((i - 2) % 7)), int16_t(i - 2 < 7 ? 500 : 650));
    }
    struct G {
        const char* name;
        // Width and height of the gear's frame; half of it is the radius, 44 for a big gear and 26
        // for a small one.
        int size;
    } gears[] = {{"GEAR_RED", 88},     {"GEAR_GREEN", 88},   {"GEAR_BIG_1", 88},   {"GEAR_BIG_2", 88},
                 {"GEAR_BIG_3", 88},   {"GEAR_SMALL_1", 52}, {"GEAR_SMALL_2", 52}, {"GEAR_SMALL_3", 52},
                 {"GEAR_SMALL_4", 52}};
    for (const G& g : gears) {
        uint16_t n = s.AddName(g.name, {{0, 0, int16_t(g.size), int16_t(g.size)}});
        std::string name = g.name;
        bool fixed = name == "GEAR_RED" || name == "GEAR_GREEN";
        // The loose gears are all stacked at (900, 100). Their place here does not matter, because
        // the puzzle moves them onto rods when it is created.
        s.Add(n, int16_t(name == "GEAR_RED" ? 100 : fixed ? greenX : 900), int16_t(fixed ? kChainY : 100));
    }
    s.Add(s.AddName("STATIC", {{0, 0, 4, 4}}), 0, 0);
    s.Add(s.AddName("PANEL", {{0, 0, 4, 4}}), 0, 0);
    // Starts with flag 0x02 set, so that a test can tell whether the finished train has cleared
    // it.
    s.Add(s.AddName("MESSAGE_PART", {{0, 0, 4, 4}}), 700, 700, 0x02).frame = 0;
    return s;
}

class GearsTest : public ::testing::Test {
protected:
    void SetUp() override { SetPuzzleHost(&host); }
    // Takes the host pointer back before the fixture, and the host inside it, is destroyed;
    // otherwise it would be left dangling.
    void TearDown() override { SetPuzzleHost(nullptr); }

    void Load(const SceneTest::SceneSpec& spec)
    {
        dir.Write("PZG", spec);
        // Opaque all over and larger than the biggest frame (100 against 88), so a click anywhere
        // inside a gear's frame meets an opaque pixel.
        app.pictures["Data/PZG/PZG"] = {100, 100, std::vector<uint32_t>(100 * 100, 0xFFFFFFFF)};
        // This destroys the scene of an earlier Load. A puzzle made on that scene holds pointers
        // to its objects, so tests that load twice let go of the puzzle first.
        scene = std::make_unique<Orvo::QelFile>(&app, "PZG", true);
        // A failed ASSERT returns from Load, not from the test that called it.
        ASSERT_TRUE(scene->HasRectTable());
    }
    // The caller owns the puzzle. If the factory hands back another type, that object is deleted
    // here and the result is null.
    std::unique_ptr<CGears> Make()
    {
        CEventListener* p = MakePuzzle("gears", scene.get());
        auto* g = dynamic_cast<CGears*>(p);
        if (!g)
            delete p;
        return std::unique_ptr<CGears>(g);
    }
    // The name must belong to a gear in the table, since the lookup result is dereferenced
    // directly.
    static Orvo::SceneObject* Obj(CGears& g, const char* name) { return g.FindGear(name)->object; }
    // Carries the named gear by its centre to (x, y) and drops it there.
    static void Carry(CGears& g, const char* name, int x, int y)
    {
        Orvo::SceneObject* o = Obj(g, name);
        // Grabbing the exact centre makes the grab offset zero, so the drop at (x, y) puts the
        // centre on that point.
        g.MouseDown(int(o->x), int(o->y), 1);
        ASSERT_GE(g.carried, 0);
        g.MouseMove(x, y);
        // A second press drops the gear; carrying does not depend on the button being held.
        g.MouseDown(x, y, 1);
    }
    static int RodOf(CGears& g, const char* name) { return g.RodIndexOfGear(g.FindGear(name)); }
    // The first free spare rod.
    static int FreeSpare(CGears& g)
    {
        // Starts at 2 because indices 0 and 1 are the chain rods. Seven loose gears cannot fill
        // fourteen spares, so with this scene a free one is found.
        for (int i = 2; i < 16; ++i)
            if (!g.rods[i].gear)
                return i;
        return -1;
    }

    GearHost host;
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    // Declared after app, whose address it is given, so that it is destroyed before app.
    std::unique_ptr<Orvo::QelFile> scene;
};

TEST_F(GearsTest, StartsWithEveryLooseGearOnItsOwnRodTheSameEveryTime)
{
    Load(GearScene());
    auto first = Make();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mTypeID, 1007);
    std::vector<int> start;
    for (GearWheel* gear : first->gears) {
        int r = first->RodIndexOfGear(gear);
        // The red and green gears turn in place and sit on no rod, which reads as index -1.
        if (gear->fixed) {
            EXPECT_EQ(r, -1);
            continue;
        }
        ASSERT_GE(r, 0);
        EXPECT_EQ(gear->object->x, first->rods[r].rod->x);
        EXPECT_EQ(gear->object->homeY, first->rods[r].rod->homeY);
        EXPECT_TRUE(gear->object->hidden);
        start.push_back(r);
    }
    std::vector<int> sorted = start;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal rods side by side, and unique then returns the end only if it found no
    // such pair. Two gears on one rod would fail here.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(start.size(), 7u);
    EXPECT_EQ(first->red->rate, 1.0f);

    // Seeded with 101 on creation: the draws of rand() % 16 decide the rods.
    Orvo::CrtSRand(101);
    std::vector<int> expected;
    std::vector<bool> taken(16, false);
    for (int k = 0; k < 7; ++k) {
        // A draw that hits a taken rod still uses up a number of the sequence. The puzzle has to
        // reject and redraw in the same way, and go through the loose gears in table order, for
        // the two lists to agree.
        int r;
        do
            r = Orvo::CrtRand() % 16;
        while (taken[r]);
        taken[r] = true;
        expected.push_back(r);
    }
    EXPECT_EQ(start, expected);

    // A restart makes the same start.
    first.reset();
    Load(GearScene());
    auto again = Make();
    std::vector<int> restarted;
    for (GearWheel* gear : again->gears)
        if (!gear->fixed)
            restarted.push_back(again->RodIndexOfGear(gear));
    EXPECT_EQ(restarted, start);
}

TEST_F(GearsTest, AChainToTheGreenGearFinishesAndShowsTheMessagePart)
{
    Load(GearScene());
    auto g = Make();
    Orvo::SceneObject* panel = scene->FindObject("PANEL");
    EXPECT_FALSE(g->IsInPlay()) << "the cover starts opaque";
    EXPECT_EQ(g->GetInstructions(), "");
    Orvo::SceneObject* big1 = Obj(*g, "GEAR_BIG_1");
    g->MouseDown(int(big1->x), int(big1->y), 1);
    EXPECT_EQ(g->carried, -1) << "no clicks while the cover shows";
    panel->alpha = 0;
    EXPECT_TRUE(g->IsInPlay());
    EXPECT_EQ(g->GetInstructions(), "<GEARS_PUZZLE_INSTRUCTIONS>");

    // Clear the chain rods, then put two big gears on them.
    for (int c = 0; c < 2; ++c)
        if (GearWheel* w = g->rods[c].gear) {
            int spare = FreeSpare(*g);
            Orvo::SceneObject* o = w->object;
            g->MouseDown(int(o->x), int(o->y), 1);
            Orvo::SceneObject* rod = g->rods[spare].rod;
            g->MouseMove(int(rod->x), int(rod->y));
            g->MouseDown(int(rod->x), int(rod->y), 1);
            ASSERT_EQ(g->rods[spare].gear, w);
        }
    // At 85 pixels from the red gear it meshes, and being of equal size it turns at the same rate
    // the other way: 1 becomes -1. The green gear is 170 away and stays still.
    Carry(*g, "GEAR_BIG_1", kChainX[0], kChainY);
    EXPECT_EQ(RodOf(*g, "GEAR_BIG_1"), 0);
    EXPECT_EQ(g->FindGear("GEAR_BIG_1")->rate, -1.0f);
    EXPECT_EQ(g->green->rate, 0.0f);
    EXPECT_EQ(g->gears.back(), g->FindGear("GEAR_BIG_1")) << "a dropped gear goes to the end of the table";
    // Released at (280, 290), 10 pixels off the rod both ways, which still counts as on it. The
    // closed train alternates in sign: red 1, then -1, then 1, and green -1.
    Carry(*g, "GEAR_BIG_2", kChainX[1] + 10, kChainY - 10);
    EXPECT_EQ(RodOf(*g, "GEAR_BIG_2"), 1);
    EXPECT_EQ(Obj(*g, "GEAR_BIG_2")->x, float(kChainX[1])) << "snapped onto the rod";
    EXPECT_EQ(g->green->rate, -1.0f);
    // A lower bound, because moves that cleared the chain rods beforehand may add sounds of their
    // own.
    EXPECT_GE(std::count(host.log.begin(), host.log.end(), "sound GEAR"), 4);

    Orvo::SceneObject* message = scene->FindObject("MESSAGE_PART");
    // Hidden by hand first, so that the check after the finish proves the puzzle itself showed it.
    message->invisible = true;
    // The updates add up: 99 leaves the puzzle in play, and the 2 that follow make 101 and finish
    // it.
    g->Update(99.0f);
    EXPECT_TRUE(g->IsInPlay());
    EXPECT_TRUE(message->invisible);
    g->Update(2.0f);
    EXPECT_FALSE(g->IsInPlay());
    EXPECT_FALSE(message->invisible);
    EXPECT_EQ(message->flags & 0x02u, 0u);
    EXPECT_FLOAT_EQ(message->angle, -0.6f);
    EXPECT_TRUE(std::find(host.log.begin(), host.log.end(), "action SOLVED") == host.log.end())
        << "the script takes over, the puzzle reports nothing";

    // Clicks still move gears until the green gear has turned for three seconds.
    Orvo::SceneObject* big3 = Obj(*g, "GEAR_BIG_3");
    g->MouseDown(int(big3->x), int(big3->y), 1);
    EXPECT_GE(g->carried, 0);
    // Drops the gear where it was picked up, so it is back on its rod and the next click aims at
    // the same place.
    g->MouseDown(int(big3->x), int(big3->y), 1);
    // Brings the updates to 99 + 2 + 200 = 301; from here a click on a gear no longer picks it up.
    g->Update(200.0f);
    g->MouseDown(int(big3->x), int(big3->y), 1);
    EXPECT_EQ(g->carried, -1);
}

TEST_F(GearsTest, MeshingNeedsTheCentreDistanceInTheBandBelowTheRadii)
{
    // The last link is greenX - 270 pixels long. 85 and 72 mesh while 86 and 71 do not, so for two
    // big gears the band runs from 72 to 85, both included.
    struct Case {
        int greenX; // the second chain gear stands at 270
        bool turns;
    } cases[] = {{355, true}, {356, false}, {341, false}, {342, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.greenX);
        Load(GearScene(c.greenX));
        auto g = Make();
        scene->FindObject("PANEL")->alpha = 0;
        for (int r = 0; r < 2; ++r)
            if (GearWheel* w = g->rods[r].gear) {
                int spare = FreeSpare(*g);
                Carry(*g, scene->NameOf(w->object), int(g->rods[spare].rod->x),
                      int(g->rods[spare].rod->y));
            }
        Carry(*g, "GEAR_BIG_1", kChainX[0], kChainY);
        Carry(*g, "GEAR_BIG_2", kChainX[1], kChainY);
        // Proves that the first two links turn, so the green gear's rate depends on the tested
        // distance alone.
        ASSERT_EQ(g->FindGear("GEAR_BIG_2")->rate, 1.0f);
        EXPECT_EQ(g->green->rate != 0, c.turns);
    }
}

TEST_F(GearsTest, AMissedDropGoesHomeAndCarryingStopsTheGearsBeyond)
{
    Load(GearScene());
    auto g = Make();
    scene->FindObject("PANEL")->alpha = 0;
    for (int r = 0; r < 2; ++r)
        if (GearWheel* w = g->rods[r].gear) {
            int spare = FreeSpare(*g);
            Carry(*g, scene->NameOf(w->object), int(g->rods[spare].rod->x), int(g->rods[spare].rod->y));
        }
    Carry(*g, "GEAR_BIG_1", kChainX[0], kChainY);
    Carry(*g, "GEAR_BIG_2", kChainX[1], kChainY);
    ASSERT_NE(g->green->rate, 0.0f);

    // Picking up the middle gear stops it and everything it drove.
    Orvo::SceneObject* big1 = Obj(*g, "GEAR_BIG_1");
    // The press is 5 pixels right of and below the centre. That offset is kept during the carry,
    // so a pointer at x 600 puts the gear at 595.
    g->MouseDown(kChainX[0] + 5, kChainY + 5, 1);
    // carried is an index into the gear table, not a rod index, and a drop on a rod can change the
    // table's order.
    ASSERT_EQ(g->gears[g->carried], g->FindGear("GEAR_BIG_1"));
    EXPECT_EQ(g->grabX, 5);
    EXPECT_EQ(g->FindGear("GEAR_BIG_2")->rate, 0.0f);
    EXPECT_EQ(g->green->rate, 0.0f);
    g->MouseMove(600, 200);
    EXPECT_EQ(big1->x, 595.0f);
    // No rod is near this point, so the gear returns to the rod it came from, which closes the
    // train again.
    g->MouseDown(600, 200, 1);
    EXPECT_EQ(big1->x, float(kChainX[0]));
    EXPECT_EQ(big1->y, float(kChainY));
    EXPECT_EQ(RodOf(*g, "GEAR_BIG_1"), 0);
    EXPECT_NE(g->green->rate, 0.0f);

    // A click on no gear carries nothing.
    g->MouseDown(5, 5, 1);
    EXPECT_EQ(g->carried, -1);
}

TEST_F(GearsTest, TheArrangementRoundTripsThroughASavedGame)
{
    Load(GearScene());
    auto g = Make();
    scene->FindObject("PANEL")->alpha = 0;
    for (int r = 0; r < 2; ++r)
        if (GearWheel* w = g->rods[r].gear) {
            int spare = FreeSpare(*g);
            Carry(*g, scene->NameOf(w->object), int(g->rods[spare].rod->x), int(g->rods[spare].rod->y));
        }
    Carry(*g, "GEAR_BIG_1", kChainX[0], kChainY);
    Carry(*g, "GEAR_BIG_2", kChainX[1], kChainY);
    std::vector<int> arranged;
    // The rods are compared by name, because drops reorder the gear table and a fresh puzzle has
    // its own order.
    const char* names[] = {"GEAR_BIG_1", "GEAR_BIG_2", "GEAR_BIG_3", "GEAR_SMALL_1", "GEAR_SMALL_2", "GEAR_SMALL_3",
                           "GEAR_SMALL_4"};
    for (const char* n : names)
        arranged.push_back(RodOf(*g, n));

    OrvoTest::TempDir tmp;
    std::string path = tmp.File("save.dat");
    {
        KeyValueStore store;
        ASSERT_TRUE(g->SaveState(&store));
        // The red gear was not carried, so it is still first in the table and takes slot 0; as a
        // fixed gear it is saved with rod -1.
        EXPECT_STREQ(store.GetString("gear_name__0"), "GEAR_RED");
        EXPECT_EQ(store.GetInt("gear_rod_id__0"), -1);
        ASSERT_TRUE(store.Save(path.c_str()));
    }
    g.reset();
    Load(GearScene());
    auto loaded = Make();
    // Read back from the file into a new store, so the values have to survive being written out as
    // well.
    KeyValueStore store(path.c_str());
    ASSERT_TRUE(loaded->LoadState(&store));
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(RodOf(*loaded, names[i]), arranged[i]);
        Orvo::SceneObject* rod = loaded->rods[arranged[i]].rod;
        EXPECT_EQ(Obj(*loaded, names[i])->x, rod->x + 1) << "one pixel right and down of the rod";
        EXPECT_EQ(Obj(*loaded, names[i])->y, rod->y + 1);
    }
    EXPECT_EQ(RodOf(*loaded, "GEAR_RED"), -1);
    // The shift takes the first chain gear 86 pixels from the red one: out of mesh after a load.
    EXPECT_EQ(loaded->FindGear("GEAR_BIG_1")->rate, 0.0f);
}

TEST_F(GearsTest, GearsAndRodsKeepTheirNamesWhenTheSceneIsReordered)
{
    Load(GearScene());
    auto g = Make();
    // Changes the order of the scene's objects after the puzzle has looked them up. Its gears and
    // rods must still lead to the same objects by name.
    scene->SendToBack(scene->FindObjectIndex("MESSAGE_PART"));
    for (const char* name : {"GEAR_RED", "GEAR_GREEN", "GEAR_BIG_1", "GEAR_SMALL_4"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(g->FindGear(name), nullptr);
        EXPECT_EQ(g->FindGear(name)->object, scene->FindObject(name));
    }
    for (const char* name : {"ROD_1", "ROD_3", "ROD_17"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(g->FindRod(name), nullptr);
        EXPECT_EQ(g->FindRod(name)->rod, scene->FindObject(name));
    }
    KeyValueStore store;
    ASSERT_TRUE(g->SaveState(&store));
    EXPECT_STREQ(store.GetString("gear_name__0"), "GEAR_RED");
}

TEST_F(GearsTest, BadSavedValuesNeverBreakTheRods)
{
    Load(GearScene());
    auto g = Make();
    std::vector<int> start;
    for (GearWheel* w : g->gears)
        start.push_back(g->RodIndexOfGear(w));
    // Rod 16 is one past the last index, -2 lies below the -1 of no rod, 99999999999 overflows a
    // 32-bit int and 3x has trailing text. The other cases pair a valid rod with an unknown, fixed
    // or empty gear name.
    struct Case {
        const char* name;
        const char* rod;
    } cases[] = {{"GEAR_BIG_1", "16"},  {"GEAR_BIG_1", "-2"},      {"GEAR_BIG_1", "99999999999"},
                 {"GEAR_BIG_1", "3x"},  {"NO_SUCH_GEAR", "3"},     {"GEAR_RED", "3"},
                 {"GEAR_GREEN", "0"},   {"", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.rod);
        // Holds slot 0 and nothing else, so this also shows that gears without a saved entry keep
        // their rods.
        KeyValueStore store;
        store.SetString("gear_name__0", c.name);
        store.SetString("gear_rod_id__0", c.rod);
        ASSERT_TRUE(g->LoadState(&store));
        std::vector<int> now;
        for (GearWheel* w : g->gears)
            now.push_back(g->RodIndexOfGear(w));
        EXPECT_EQ(now, start);
    }

    // A gear loaded onto an occupied rod changes places with the gear there: no rod holds two.
    GearWheel* a = g->FindGear("GEAR_BIG_1");
    GearWheel* b = g->FindGear("GEAR_BIG_2");
    // If BIG_1 is on rod 4 and BIG_2 on rod 9, loading BIG_1 onto 9 must send BIG_2 to 4.
    int ra = g->RodIndexOfGear(a), rb = g->RodIndexOfGear(b);
    KeyValueStore store;
    store.SetString("gear_name__0", "GEAR_BIG_1");
    store.SetInt("gear_rod_id__0", rb);
    ASSERT_TRUE(g->LoadState(&store));
    EXPECT_EQ(g->RodIndexOfGear(a), rb);
    EXPECT_EQ(g->RodIndexOfGear(b), ra);
    EXPECT_EQ(b->object->x, g->rods[ra].rod->x + 1);
    // Counts occupied rods: a gear pushed off without a new rod would leave 6 instead of 7.
    int onRods = 0;
    for (GearRod& r : g->rods)
        onRods += r.gear != nullptr;
    EXPECT_EQ(onRods, 7);
}

TEST_F(GearsTest, SkipLeavesTheGearsAsTheyAre)
{
    Load(GearScene());
    auto g = Make();
    scene->FindObject("PANEL")->alpha = 0;
    std::vector<int> before;
    for (GearWheel* w : g->gears)
        before.push_back(g->RodIndexOfGear(w));
    g->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(g.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    std::vector<int> after;
    for (GearWheel* w : g->gears)
        after.push_back(g->RodIndexOfGear(w));
    EXPECT_EQ(after, before);
    // Nothing counts as turned: the gears stay in play and the message part stays as it was.
    EXPECT_EQ(g->FindGear("GEAR_GREEN")->turned, 0.0f);
    EXPECT_TRUE(g->IsInPlay());
    // A finished train clears this flag, so finding it still set shows that the skip did not run
    // the finish.
    EXPECT_NE(scene->FindObject("MESSAGE_PART")->flags & Orvo::kFlagStatic, 0u);
}

} // namespace

}  // namespace CGearsTest
