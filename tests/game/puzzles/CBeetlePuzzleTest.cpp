// Rotate-and-place jigsaw: the seeded scatter, carrying with its bounds, turning, placing, the
// finished picture and its report, skip, and the pieces' saved state.
#include "game/scene/SceneFixture.h"

#include "game/puzzles/CBeetlePuzzle.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace CBeetlePuzzleTest {

namespace {

using Orvo::SceneObject;

// Keeps one ordered log of actions and sounds as plain text, so a test can compare the exact
// sequence or count one entry. GetString returns the id in angle brackets, which lets a test see
// which text was asked for without a string table.
struct RecordingHost : QuietPuzzleHost {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    // Counts whole entries only: "sound OK" does not match a longer sound name that begins the
    // same way.
    int Count(const std::string& e) const { return int(std::count(log.begin(), log.end(), e)); }
    std::vector<std::string> log;
};

// The x and y must equal the positions that SetUp gives the same pieces in the scene, since Place
// carries a piece to the values listed here.
struct Home {
    const char* name;
    int x, y;
};
// Three pieces (the last 60x20, the others 40x40), the finished picture and a leaf effect.
const Home kPieces[] = {{"P1", 200, 200}, {"P2", 300, 200}, {"P3", 400, 300}};

class BeetleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host goes in before Load makes the puzzle, so calls made during construction already
        // reach the log.
        SetPuzzleHost(&host);
        SceneTest::SceneSpec s;
        s.Add(s.AddName("P1", {{0, 0, 40, 40}}), 200, 200);
        s.Add(s.AddName("P2", {{0, 0, 40, 40}}), 300, 200);
        s.Add(s.AddName("P3", {{0, 0, 60, 20}}), 400, 300);
        s.Add(s.AddName("FINAL", {{0, 0, 100, 100}}), 300, 300);
        s.Add(s.AddName("EFFECT_LEAF", {{0, 0, 20, 10}}), 700, 100);
        dir.Write("BEETLE", s);
        Load(scene, puzzle);
    }
    // The host is a member of the fixture and dies with it, so the global pointer is cleared
    // first.
    void TearDown() override { SetPuzzleHost(nullptr); }

    // Replaces scene and puzzle with fresh ones built from the written BEETLE scene. Tests call it
    // again to get a restart, and must look their objects up anew afterwards.
    void Load(std::unique_ptr<Orvo::QelFile>& sc, std::unique_ptr<CBeetlePuzzle>& p)
    {
        // The old puzzle was made from the old scene by raw pointer, so it has to go before the
        // next line replaces that scene.
        p.reset();
        sc = std::make_unique<Orvo::QelFile>(&app, "BEETLE", false);
        auto* atlas = new Orvo::MemoryImage();
        atlas->Create(100, 100);
        // 100 x 100 pixels make the 10000 filled here with opaque grey. The bits are written
        // directly, so the image is told about the change afterwards.
        std::fill(atlas->GetBits(), atlas->GetBits() + 10000, 0xFF808080u);
        atlas->NotifyBitsChanged();
        sc->atlasImage = atlas;
        // The cast gives null if the factory makes another puzzle type for this name, and the
        // assertion below then fails.
        p.reset(dynamic_cast<CBeetlePuzzle*>(MakePuzzle("Beetle", sc.get())));
        ASSERT_TRUE(p);
    }
    SceneObject* Obj(const char* name) { return scene->FindObject(name); }
    // Picks the named piece up at a point that only it covers, by bringing it up first.
    void PickUp(const char* name, int count = 1)
    {
        SceneObject* o = Obj(name);
        // The index is looked up at each call because BringToFront and placing both reorder the
        // object list.
        int index = scene->FindObjectIndex(name);
        scene->BringToFront(index);
        puzzle->MouseDown(int(o->x), int(o->y), count);
        // held is an index into scene->objects, not a piece number, so the object behind it is
        // what gets compared.
        ASSERT_EQ(scene->objects[puzzle->held], o);
    }
    // Needs a held piece. A carried piece moves by the pointer's change since lastX and lastY, so
    // the pointer is sent to its last place plus the distance still to go. With lastX 300, the
    // piece at 310 and a target of 219, the pointer goes to 209 and the piece moves by -91 to 219.
    void CarryTo(int x, int y)
    {
        SceneObject* o = scene->objects[puzzle->held];
        puzzle->MouseMove(puzzle->lastX + x - int(o->x), puzzle->lastY + y - int(o->y));
    }
    // Does a full placement: pick up, turn upright, carry near home, drop. Only the release is
    // asserted here; where the piece ended up is left to the caller.
    void Place(const Home& h)
    {
        PickUp(h.name);
        SceneObject* o = Obj(h.name);
        // Each right click adds 90 degrees and wraps at 360, so at most three are needed. Clicking
        // on the piece's own position keeps it there, because a turn moves the piece to the
        // pointer.
        while (o->angle != 0)
            puzzle->MouseDown(int(o->x), int(o->y), -1);
        // Stops short of home on purpose: P1 goes to 205,193, and only snapping can bring it to
        // exactly 200,200.
        CarryTo(h.x + 5, h.y - 7);
        // The drop uses the carried position, not the click's, so 0,0 does no harm.
        puzzle->MouseDown(0, 0, 1);
        ASSERT_EQ(puzzle->held, -1);
    }

    // Members are destroyed in reverse order: the puzzle before the scene it was made from, and
    // the scene before the app it was given. Keep this order when adding fields.
    RecordingHost host;
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    std::unique_ptr<Orvo::QelFile> scene;
    std::unique_ptr<CBeetlePuzzle> puzzle;
};

TEST_F(BeetleTest, ScatterIsSeededAndLeavesEffectsAndThePictureAlone)
{
    EXPECT_EQ(puzzle->mTypeID, 1003);
    EXPECT_TRUE(puzzle->IsInPlay());
    EXPECT_EQ(puzzle->GetInstructions(), "<BEETLE_PUZZLE_INSTRUCTIONS>");
    SceneObject* final = Obj("FINAL");
    EXPECT_TRUE(final->hidden);
    EXPECT_TRUE(final->flags & Orvo::kFlagStatic);
    SceneObject* leaf = Obj("EFFECT_LEAF");
    EXPECT_TRUE(leaf->flags & Orvo::kFlagStatic);
    EXPECT_EQ(leaf->x, 700.0f);
    std::vector<float> first;
    for (const Home& h : kPieces) {
        SCOPED_TRACE(h.name);
        SceneObject* o = Obj(h.name);
        EXPECT_EQ(std::fmod(o->angle, 90.0f), 0.0f);
        EXPECT_LT(o->angle, 360.0f);
        // The range comes from the unturned frame size, whatever the angle. The 60x20 piece may
        // lie at x from 30 to below 994 and y from 10 to below 710; a 40x40 piece at x from 20 to
        // below 1004 and y from 20 to below 700.
        int w = scene->GetRectWidth(o->frame), ht = scene->GetRectHeight(o->frame);
        EXPECT_GE(o->x, w / 2);
        EXPECT_LT(o->x, 1024 - w + w / 2);
        EXPECT_GE(o->y, ht / 2);
        EXPECT_LT(o->y, 720 - ht + ht / 2);
        EXPECT_EQ(o->shadowOffset, 15);
        first.insert(first.end(), {o->x, o->y, o->angle});
    }
    // A restart makes the scene and the puzzle anew and scatters the same way.
    Load(scene, puzzle);
    // Nine floats are compared exactly, with no tolerance, so a change in the number or order of
    // random draws between the two loads would show.
    std::vector<float> again;
    for (const Home& h : kPieces) {
        SceneObject* o = Obj(h.name);
        again.insert(again.end(), {o->x, o->y, o->angle});
    }
    EXPECT_EQ(first, again);
}

TEST_F(BeetleTest, PlacingEveryPieceShowsThePictureWhichReportsWhileFullyShown)
{
    for (const Home& h : kPieces) {
        SCOPED_TRACE(h.name);
        // Cleared for each piece, so the single "sound OK" counted below belongs to this
        // placement.
        host.log.clear();
        Place(h);
        SceneObject* o = Obj(h.name);
        EXPECT_EQ(o->x, float(h.x));
        EXPECT_EQ(o->y, float(h.y));
        EXPECT_TRUE(o->flags & Orvo::kFlagStatic);
        EXPECT_EQ(scene->objects.front(), o); // drawn beneath the loose pieces
        EXPECT_EQ(host.Count("sound OK"), 1);
    }
    SceneObject* final = Obj("FINAL");
    EXPECT_FALSE(final->hidden);
    EXPECT_EQ(scene->objects.back(), final);
    // The pieces fade out while the picture fades in over them.
    EXPECT_TRUE(Obj("P1")->flags & Orvo::kFlagFadingOut);
    puzzle->Update(1.0f);
    EXPECT_EQ(host.Count("action SOLVED"), 0); // still fading in
    size_t before = host.log.size();
    puzzle->MouseDown(200, 200, 1); // finished: clicks are ignored
    EXPECT_EQ(host.log.size(), before);
    // Setting the alpha by hand ends the fade at once, so the test does not depend on how long it
    // takes.
    final->alpha = 255;
    puzzle->Update(1.0f);
    puzzle->Update(1.0f);
    // One report for each of the two updates at full alpha: the puzzle repeats it and keeps no
    // record of having reported.
    EXPECT_EQ(host.Count("action SOLVED"), 2);
    // Only a skip takes it out of play: the finished picture leaves it to the location's script.
    EXPECT_TRUE(puzzle->IsInPlay());
    EXPECT_EQ(puzzle->GetInstructions(), "<BEETLE_PUZZLE_INSTRUCTIONS>");
}

TEST_F(BeetleTest, TurnedPiecesAreNotPlacedAndRightClicksTurnAtThePointer)
{
    PickUp("P1", -1); // a right click picks up like a left one
    SceneObject* o = Obj("P1");
    EXPECT_EQ(host.log, std::vector<std::string>{"sound PAPER_PICKUP"});
    // The count is -2 here and -1 elsewhere: both negative counts turn a held piece.
    while (o->angle != 0)
        puzzle->MouseDown(int(o->x), int(o->y), -2);
    puzzle->MouseDown(500, 400, -1);
    EXPECT_EQ(o->angle, 90.0f);
    EXPECT_EQ(o->x, 500.0f);
    EXPECT_EQ(o->y, 400.0f);
    // Drops the piece exactly at home with the angle at 90, 180 and 270 in turn. It must stay
    // loose each time, so the position alone is not enough. The drop lets go of it, hence the new
    // PickUp before the next turn.
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(o->angle);
        CarryTo(200, 200);
        puzzle->MouseDown(0, 0, 1);
        EXPECT_FALSE(o->flags & Orvo::kFlagStatic);
        EXPECT_EQ(puzzle->held, -1);
        PickUp("P1");
        puzzle->MouseDown(int(o->x), int(o->y), -1);
    }
    EXPECT_EQ(o->angle, 0.0f); // 270 + 90 wraps to 0
    // 19 pixels off home on both axes is still near enough to be placed.
    CarryTo(219, 181);
    puzzle->MouseDown(0, 0, 1);
    EXPECT_TRUE(o->flags & Orvo::kFlagStatic);
}

// In a framed close-up the scene is drawn at its offset and the pointer comes in screen
// points: a turned piece must land under the pointer, not the offset away from it, and still
// be placed when carried home from there.
TEST_F(BeetleTest, ATurnInAFramedCloseUpLeavesThePieceUnderThePointer)
{
    scene->offsetX = 128;
    scene->offsetY = 30;
    SceneObject* o = Obj("P1");
    scene->BringToFront(scene->FindObjectIndex("P1"));
    // PickUp clicks at scene coordinates without the offset, so the press is written out here:
    // screen point = scene point + offset.
    puzzle->MouseDown(128 + int(o->x), 30 + int(o->y), 1);
    ASSERT_EQ(scene->objects[puzzle->held], o);
    while (o->angle != 0)
        puzzle->MouseDown(128 + int(o->x), 30 + int(o->y), -1);
    // Screen 628,430 is scene 500,400. The turn that follows must leave the piece there, not at
    // 628,430.
    puzzle->MouseMove(128 + 500, 30 + 400);
    puzzle->MouseDown(128 + 500, 30 + 400, -1);
    EXPECT_EQ(o->x, 500.0f);
    EXPECT_EQ(o->y, 400.0f);
    // The angle is 90 after the first turn, so three more take it through 180 and 270 back to 0.
    for (int turn = 0; turn < 3; ++turn)
        puzzle->MouseDown(128 + 500, 30 + 400, -1);
    ASSERT_EQ(o->angle, 0.0f);
    EXPECT_EQ(o->x, 500.0f);
    // The pointer moves by -290 and -205, which takes the piece from 500,400 to 210,195, close
    // enough to home for the drop to place it.
    puzzle->MouseMove(128 + 210, 30 + 195); // the home is 200,200
    EXPECT_EQ(o->x, 210.0f);
    EXPECT_EQ(o->y, 195.0f);
    puzzle->MouseDown(128 + 210, 30 + 195, 1);
    EXPECT_TRUE(o->flags & Orvo::kFlagStatic);
}

TEST_F(BeetleTest, APlacedPieceCanBeTakenUpAgainButDecorationsCannot)
{
    Place(kPieces[0]);
    SceneObject* o = Obj("P1");
    ASSERT_TRUE(o->flags & Orvo::kFlagStatic);
    for (const char* other : {"P2", "P3"}) { // nothing loose over its place
        Obj(other)->x = 800;
        Obj(other)->y = 600;
    }
    host.log.clear();
    // Pressed directly instead of through PickUp, which would bring the piece to the front itself
    // and hide whether the puzzle does so.
    puzzle->MouseDown(200, 200, 1);
    // Stops the test before -1 could be used as an index on the next line.
    ASSERT_GE(puzzle->held, 0);
    EXPECT_EQ(scene->objects[puzzle->held], o);
    EXPECT_EQ(scene->objects.back(), o) << "carried on top again";
    EXPECT_FALSE(o->flags & Orvo::kFlagStatic) << "loose again once taken";
    EXPECT_EQ(host.log, std::vector<std::string>{"sound PAPER_PICKUP"});
    CarryTo(500, 500);
    puzzle->MouseDown(0, 0, 1);
    EXPECT_EQ(o->x, 500.0f);
    EXPECT_FALSE(o->flags & Orvo::kFlagStatic);
    Place(kPieces[0]); // and it goes home once more
    EXPECT_TRUE(o->flags & Orvo::kFlagStatic);

    // Static objects that are no pieces stay out of reach: the effect, and the hidden picture.
    puzzle->MouseDown(700, 100, 1);
    EXPECT_EQ(puzzle->held, -1);
}

TEST_F(BeetleTest, CarriedPieceStaysWithinTheOverhangBounds)
{
    // The stops follow the extents. At the top y stops at the y extent itself, 30 unturned and 10
    // turned; at the bottom it stops at 732 less that extent, 702 and 722. On the right x stops at
    // 1056 less the x extent, 1046 with 10 and 1026 with 30.
    struct Case {
        int angle, x, y, expectX, expectY;
    } cases[] = {
        // The 60x20 piece: unturned its x extent is half its height, its y extent half its width.
        {0, -5000, 300, -22, -1},  {0, 5000, 300, 1046, -1}, {0, 500, -5000, -1, 30},
        {0, 500, 5000, -1, 702},   {90, -5000, 300, -2, -1}, {90, 5000, 300, 1026, -1},
        {90, 500, -5000, -1, 10},  {90, 500, 5000, -1, 722},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        PickUp("P3");
        SceneObject* o = Obj("P3");
        // Angle and position are set directly on the held piece, so each case starts from 500,300
        // whatever the scatter or the case before left. The pointer then moves by target minus
        // start, e.g. 5000 - 500 = 4500.
        o->angle = float(c.angle);
        o->x = 500;
        o->y = 300;
        puzzle->MouseMove(puzzle->lastX + c.x - 500, puzzle->lastY + c.y - 300);
        if (c.expectX >= 0) {
            EXPECT_EQ(o->x, float(c.expectX));
        }
        // The cases that push along x carry -1 here, which leaves their y unchecked.
        if (c.expectY >= 0) {
            EXPECT_EQ(o->y, float(c.expectY));
        }
        o->angle = 90; // never placed on the drop
        puzzle->MouseDown(0, 0, 1);
    }
    puzzle->MouseMove(33, 44); // nothing held: the pointer is still tracked
    EXPECT_EQ(puzzle->lastX, 33);
    EXPECT_EQ(puzzle->lastY, 44);
}

TEST_F(BeetleTest, SkipLeavesThePiecesAndReportsThroughTheScript)
{
    float x = Obj("P2")->x;
    puzzle->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(puzzle.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    EXPECT_FALSE(puzzle->IsInPlay());
    EXPECT_EQ(puzzle->GetInstructions(), "");
    // Skipping does not move the pieces home.
    EXPECT_EQ(Obj("P2")->x, x);
}

TEST_F(BeetleTest, PiecesRoundTripThroughAStoreFile)
{
    OrvoTest::TempDir tmp;
    std::string path = tmp.File("save.dat");
    Place(kPieces[1]);
    PickUp("P3");
    // Turns P3 once and brings it to 0,0, so the saved angle differs from the one a fresh load
    // scatters it with.
    puzzle->MouseDown(0, 0, -1);
    CarryTo(611, 422);
    puzzle->MouseDown(0, 0, 1);
    Obj("P1")->Hide(false);
    struct Saved {
        float x, y, angle;
        uint32_t flags;
        bool hidden;
    };
    // The expected values are taken before saving. Position and angle are cut to whole numbers
    // because the store brings them back without their fractions.
    std::vector<Saved> saved;
    for (const Home& h : kPieces) {
        SceneObject* o = Obj(h.name);
        saved.push_back({std::trunc(o->x), std::trunc(o->y), std::trunc(o->angle), o->flags, o->hidden});
    }
    {
        // This store ends with the block, so the one opened later can only have its values from
        // the file.
        KeyValueStore store;
        ASSERT_TRUE(puzzle->SaveState(&store));
        ASSERT_TRUE(store.Save(path.c_str()));
    }
    // The fresh load scatters the pieces again, so the values checked below must come from
    // LoadState.
    Load(scene, puzzle);
    KeyValueStore store(path.c_str());
    ASSERT_TRUE(puzzle->LoadState(&store));
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(kPieces[i].name);
        SceneObject* o = Obj(kPieces[i].name);
        EXPECT_EQ(o->x, saved[i].x);
        EXPECT_EQ(o->y, saved[i].y);
        EXPECT_EQ(o->angle, saved[i].angle);
        EXPECT_EQ(o->flags, saved[i].flags);
        EXPECT_EQ(o->hidden, saved[i].hidden);
    }
    // The placed piece goes beneath the loose ones (static decoration goes back as well).
    auto at = [&](const char* name) { return scene->FindObjectIndex(name); };
    // A lower index is drawn earlier and so lies beneath.
    EXPECT_LT(at("P2"), at("P1"));
    EXPECT_LT(at("P2"), at("P3"));
    EXPECT_TRUE(Obj("FINAL")->hidden);
}

TEST_F(BeetleTest, BadSavedValuesLeaveThePieceAsItIs)
{
    // One bad value per case, laid over an otherwise good entry. It may be text, a number with a
    // tail, a fraction, a number out of range or one too big for an integer.
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"p.x_0", "abc"}, {"p.y_0", "12x"},  {"p.a_0", "99999"},
                 {"p.f_0", "-1"},  {"p.o_0", "1.5"},  {"p.x_0", "99999999999999999999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Load(scene, puzzle);
        SceneObject* o = scene->objects[0];
        float x = o->x, y = o->y, angle = o->angle;
        uint32_t flags = o->flags;
        KeyValueStore store;
        // Names whichever object comes first in the list, the same one that o points to.
        store.SetString("p.n_0", scene->GetObjectName(0));
        store.SetString("p.x_0", "10");
        store.SetString("p.y_0", "20");
        store.SetString("p.a_0", "90");
        // Overwrites one of the good values or adds a further key. With "abc" for p.x_0 the good
        // 20 and 90 must not be applied either: a piece is restored whole or not at all.
        store.SetString(c.key, c.value);
        // A refused entry does not make the load as a whole fail.
        EXPECT_TRUE(puzzle->LoadState(&store));
        EXPECT_EQ(o->x, x);
        EXPECT_EQ(o->y, y);
        EXPECT_EQ(o->angle, angle);
        EXPECT_EQ(o->flags, flags);
    }
    // Absent values read as 0; a name the scene does not hold restores nothing.
    Load(scene, puzzle);
    KeyValueStore store;
    // Lower case on purpose: the name still finds P1.
    store.SetString("p.n_0", "p1");
    store.SetString("p.x_0", "10");
    store.SetString("p.n_1", "NO_SUCH_PIECE");
    // This entry must not be read. If it were, the missing p.x_99 would count as 0 and move P2,
    // which the scatter puts at x 20 or more.
    store.SetString("p.n_99", "P2");
    float p2x = Obj("P2")->x;
    EXPECT_TRUE(puzzle->LoadState(&store));
    EXPECT_EQ(Obj("P1")->x, 10.0f);
    EXPECT_EQ(Obj("P1")->y, 0.0f);
    EXPECT_EQ(Obj("P1")->flags, 0u);
    EXPECT_EQ(Obj("P2")->x, p2x);
}

} // namespace

}  // namespace CBeetlePuzzleTest
