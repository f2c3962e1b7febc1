// The puzzle framework with a small dial puzzle made here: creation by name and its seeding,
// the report into the location script, the in-game screen's skip and restart of it, and saving
// through a store file.
#include "support/TestSupport.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/puzzles/PuzzleServices.h"
#include "PuzzleScreenFixture.h"
#include "game/scene/QelFile.h"
#include "game/shell/CEventListener.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PuzzleFrameworkTest {

using PuzzleScreenTest::PuzzleScreen;

namespace {

// Eight dial positions; solved at position 0. The start comes from three draws of the game's
// generator, like the shuffles of the real puzzles.
class CTestDial : public CEventListener {
public:
    explicit CTestDial(Orvo::QelFile* scene) : CEventListener(1001, scene)
    {
        // The draws are taken at construction, so the start position depends on how the generator
        // is seeded at that moment; MakePuzzle seeds it with 101, which makes the start the same
        // each time.
        for (int& d : startDraws)
            d = Orvo::CrtRand();
        // Position 0 would be a dial that is already solved, so a draw that falls there starts at
        // 1. Seed 101 gives 368 first, 368 % 8 is 0, and the dial starts at 1.
        position = startDraws[0] % 8 == 0 ? 1 : startDraws[0] % 8;
    }

    void MouseDown(int, int, int) override
    {
        // Clicks after the solution are ignored; without this the dial would turn past 0, come
        // round again and report SOLVED a second time.
        if (solved)
            return;
        position = (position + 1) % 8;
        if (position == 0) {
            // Set before the report, so whatever the action runs already finds the puzzle out of
            // play.
            solved = true;
            Puzzles::RunInitAction("SOLVED");
        }
    }
    bool IsInPlay() override { return !solved; }
    bool Restart() override
    {
        // Counted so that the restart test can see which object the screen calls this on: it
        // expects 1 on the newly made dial.
        ++restarts;
        return false;
    }
    std::string GetInstructions() override { return Puzzles::Instructions(IsInPlay(), "DIAL_INSTRUCTIONS"); }
    bool SaveState(KeyValueStore* store) override
    {
        // Only the position is stored; LoadState works out the solved state from it.
        store->SetInt("dial_pos", position);
        return true;
    }
    bool LoadState(KeyValueStore* store) override
    {
        // Accepts 0 to 7 and leaves the position as it was when the saved text is missing or bad,
        // so the dial keeps its drawn start.
        Puzzles::ReadSavedInt(*store, "dial_pos", 0, 7, position);
        solved = position == 0;
        return true;
    }

    // Kept whole, though only the first draw sets the position, so that the seed test can compare
    // all three.
    int startDraws[3] = {};
    int position = 1;
    bool solved = false;
    int restarts = 0;
};

// The maker returns a bare new object that the caller must own; MakeDial and the tests put it in a
// unique_ptr.
ORVO_REGISTER_PUZZLE(TestDial, "TestDial",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CTestDial(s); });

// Completes itself on a skip, as the piano does.
class CSelfSkipper : public CEventListener {
public:
    explicit CSelfSkipper(Orvo::QelFile* scene) : CEventListener(1001, scene) {}
    bool IsInPlay() override { return true; }
    // True tells the screen that the puzzle deals with the skip itself, so the screen spends the
    // meter but does not run the SOLVED and SKIP actions.
    bool Skip() override { return true; }
};

// Writes the calls it overrides into one log as text, so a test can compare content, order and
// count in a single check.
struct RecordingHost : QuietPuzzleHost {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    // The brackets tell a string that was looked up from a bare id, which the helper returns when
    // there is no host.
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    void ShowTopMessage(const std::string& text, float seconds) override
    {
        log.push_back("banner " + text + " " + std::to_string(int(seconds)));
    }
    std::vector<std::string> log;
};

class PuzzleFrameworkTest : public ::testing::Test {
protected:
    // The host is installed as a global pointer to a member of this fixture, so TearDown must
    // clear it before the fixture is destroyed.
    void SetUp() override { SetPuzzleHost(&host); }
    void TearDown() override { SetPuzzleHost(nullptr); }

    std::unique_ptr<CTestDial> MakeDial(const std::string& name = "TestDial")
    {
        // The cast is unchecked: pass only names whose maker builds a CTestDial. An unknown name
        // gives null, which the cast keeps as null.
        return std::unique_ptr<CTestDial>(static_cast<CTestDial*>(MakePuzzle(name, &scene)));
    }

    RecordingHost host;
    // No scene files exist here: an empty scene is all the dial needs.
    Orvo::QelFile scene{nullptr, "no_such_scene", false};
};

TEST_F(PuzzleFrameworkTest, NamesCompareWithoutCaseAndUnknownNamesMakeNothing)
{
    struct Case {
        const char* name;
        // Only letter case is forgiven. A trailing space or a missing last letter makes a
        // different name, and an empty name makes nothing.
        bool made;
    } cases[] = {{"TestDial", true}, {"testdial", true}, {"TESTDIAL", true}, {"TestDial ", false},
                 {"TestDia", false}, {"", false},        {"bug_none", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEventListener> p(MakePuzzle(c.name, &scene));
        EXPECT_EQ(p != nullptr, c.made);
        if (p) {
            EXPECT_EQ(p->mName, c.name); // as the script wrote it
            EXPECT_EQ(p->mScene, &scene);
            EXPECT_EQ(p->mTypeID, 1001);
        }
    }
    EXPECT_EQ(CreatePuzzleByName("TestDial", nullptr), nullptr);
}

TEST_F(PuzzleFrameworkTest, RegistrationKeepsTheFirstMakerOfAName)
{
    // Makes a different class from the dial's own maker, so the cast at the end shows which of the
    // two makers the name still leads to.
    auto other = [](Orvo::QelFile* s) -> CEventListener* { return new CSelfSkipper(s); };
    EXPECT_FALSE(RegisterPuzzle("testDIAL", other));
    EXPECT_FALSE(RegisterPuzzle("", other));
    EXPECT_FALSE(RegisterPuzzle(nullptr, other));
    EXPECT_FALSE(RegisterPuzzle("NoMaker", nullptr));
    EXPECT_FALSE(IsPuzzleRegistered("NoMaker"));
    std::unique_ptr<CEventListener> p(CreatePuzzleByName("testdial", &scene));
    EXPECT_NE(dynamic_cast<CTestDial*>(p.get()), nullptr);
}

TEST_F(PuzzleFrameworkTest, CreationStartsFromSeed101AndResumesTheDrawnSeed)
{
    Orvo::CrtSRand(7);
    // MakePuzzle is expected to draw one value, seed 101 for the construction, then seed again
    // with the drawn value. This repeats that first draw by hand; the draw after it is what an
    // untouched generator would give next.
    int resume = Orvo::CrtRand();
    int afterResume = Orvo::CrtRand();

    Orvo::CrtSRand(7);
    auto first = MakeDial();
    // Pins the exact sequence for seed 101. A change to the generator, or an extra draw before the
    // constructor's loop, shifts these numbers and with them the start of the puzzle.
    EXPECT_EQ(first->startDraws[0], 368);
    EXPECT_EQ(first->startDraws[1], 11964);
    EXPECT_EQ(first->startDraws[2], 23279);
    // The generator goes on from the value drawn before creation, not from 101.
    Orvo::CrtSRand(uint32_t(resume));
    int expected = Orvo::CrtRand();
    Orvo::CrtSRand(7);
    auto again = MakeDial();
    EXPECT_EQ(Orvo::CrtRand(), expected);
    // Without this difference the check above could not tell a reseeded generator from one that
    // had simply run on.
    EXPECT_NE(expected, afterResume);
    EXPECT_EQ(again->position, first->position);

    // An unknown name reseeds all the same.
    Orvo::CrtSRand(7);
    EXPECT_EQ(MakePuzzle("NoSuchPuzzle", &scene), nullptr);
    EXPECT_EQ(Orvo::CrtRand(), expected);
}

TEST_F(PuzzleFrameworkTest, SolvingReportsOnceThroughTheHostAndEndsPlay)
{
    auto dial = MakeDial();
    ASSERT_EQ(dial->position, 368 % 8 == 0 ? 1 : 368 % 8);
    EXPECT_EQ(dial->GetInstructions(), "<DIAL_INSTRUCTIONS>");
    // From position 1 it takes 7 clicks: six reach position 7 and the seventh wraps to 0. The
    // three extra clicks below must add nothing to the log.
    int clicks = 8 - dial->position;
    for (int i = 0; i < clicks + 3; ++i)
        dial->MouseDown(10, 10, 1);
    EXPECT_EQ(host.log, std::vector<std::string>{"action SOLVED"});
    EXPECT_FALSE(dial->IsInPlay());
    EXPECT_EQ(dial->GetInstructions(), "");
}

TEST_F(PuzzleFrameworkTest, TheScreensSkipButtonNeedsAFullMeterAndRunsSolvedThenSkip)
{
    enum Kind { kDial, kSelfSkipper, kSolvedDial };
    struct Case {
        const char* what;
        Kind kind;
        float meter;
        bool used;
        std::vector<std::string> sounds;
        bool reported; // the location's SOLVED and SKIP actions ran
        float meterAfter;
    } cases[] = {
        {"meter not full: only the reload text", kDial, 0.99f, false, {}, false, 0.99f},
        {"full meter", kDial, 1.0f, true, {"HINT"}, true, 0.0f},
        {"a puzzle that completes itself reports in its own time", kSelfSkipper, 1.0f, true, {"HINT"}, false, 0.0f},
        {"a solved puzzle takes no skip", kSolvedDial, 1.0f, false, {}, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the screen so that it outlives it: the fixture holds a lent pointer and
        // drops it in its destructor, while ownership stays here.
        std::unique_ptr<CEventListener> puzzle;
        if (c.kind == kSelfSkipper) {
            puzzle = std::make_unique<CSelfSkipper>(&scene);
        } else {
            auto dial = MakeDial();
            // Sets the flag directly instead of clicking to 0, so no report is made before the
            // screen is tried.
            dial->solved = c.kind == kSolvedDial;
            puzzle = std::move(dial);
        }
        puzzle->fSkip = c.meter;
        PuzzleScreen game;
        game.Lend(puzzle.get());
        // Drops whatever sounded while the location was starting, leaving only what the press
        // causes.
        game.host.sounds.clear();
        EXPECT_EQ(game.PressSkip(), c.used);
        EXPECT_EQ(puzzle->fSkip, c.meterAfter);
        if (c.kind != kSolvedDial) {
            EXPECT_EQ(game.host.sounds, c.sounds);
        }
        if (c.kind == kDial) {
            // For an unsolved dial the two outcomes exclude each other: either a skip is used or
            // the reload text is up.
            EXPECT_EQ(game.Screen().TopMessageTime > 0, !c.used) << "the reload text";
        }
        EXPECT_EQ(game.Flag("SOLVED"), c.reported);
        EXPECT_EQ(game.Flag("SKIP"), c.reported);
    }
}

TEST_F(PuzzleFrameworkTest, TheScreensSkipMeterFillsByDifficultyAndSoundsOnceWhenFull)
{
    struct Case {
        int difficulty;
        // Seconds of play from an empty meter to a full one; difficulties 2 and 3 share the
        // longest time.
        float secondsToFill;
    } cases[] = {{0, 60.0f}, {1, 90.0f}, {2, 120.0f}, {3, 120.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        CTestDial dial(&scene);
        PuzzleScreen game;
        game.Lend(&dial);
        game.player.Profile()->mDifficulty = c.difficulty;
        game.host.sounds.clear();
        // At difficulty 0 this is 30 of 60 seconds, which leaves the meter at half and the ready
        // sound still unplayed.
        game.FillMeter(c.secondsToFill / 2);
        EXPECT_NEAR(dial.fSkip, 0.5f, 1e-6);
        EXPECT_TRUE(game.host.sounds.empty());
        // A whole fill on top of the half would come to 1.5, so the exact 1.0 below shows that the
        // meter is capped. The further second then checks that a full meter does not sound again.
        game.FillMeter(c.secondsToFill);
        EXPECT_EQ(dial.fSkip, 1.0f);
        game.FillMeter(1.0f);
        EXPECT_EQ(dial.fSkip, 1.0f);
        EXPECT_EQ(game.host.sounds, std::vector<std::string>{"HINT_READY"});
    }
}

TEST_F(PuzzleFrameworkTest, TheScreensRestartMakesThePuzzleAnewKeepingTheSkipMeter)
{
    SceneTest::SceneDir dir;
    SceneTest::SceneSpec room;
    room.Add(room.AddName("DIAL", {{0, 0, 20, 20}}), 10, 10);
    // The scene has to be on disk before the screen is made, because the constructor loads the
    // location and its script makes the puzzle there.
    dir.Write("DIAL_ROOM", room);
    PuzzleScreen game("DIAL_ROOM", "TestDial");
    CTestDial* dial = game.Puzzle<CTestDial>();
    ASSERT_NE(dial, nullptr) << "the location's script made the puzzle";
    // Copied out now, since the restart replaces the puzzle and the old pointer must not be used
    // after it.
    const int start = dial->position;
    // Moves the dial off its start, so finding the start position again proves that a new dial was
    // made.
    dial->MouseDown(0, 0, 1);
    dial->fSkip = 0.4f;

    game.Restart();
    CTestDial* fresh = game.Puzzle<CTestDial>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->position, start);
    EXPECT_FLOAT_EQ(fresh->fSkip, 0.4f);
    EXPECT_EQ(fresh->restarts, 1);
    EXPECT_TRUE(game.Flag("RESTART"));

    // The location's script may make no puzzle again; the action still runs.
    game.SetFlag("RESTART", false);
    // The fixture's script guards its PUZZLE command with IFCLEAR=NO_PUZZLE, so with this flag set
    // the location is left without a puzzle.
    game.SetFlag("NO_PUZZLE", true);
    game.Restart();
    EXPECT_EQ(game.Location().Puzzle, nullptr);
    EXPECT_TRUE(game.Flag("RESTART"));
}

TEST_F(PuzzleFrameworkTest, StateRoundTripsThroughAStoreFile)
{
    OrvoTest::TempDir dir;
    std::string path = dir.File("save.dat");
    auto dial = MakeDial();
    // Differs from the start position 1, so a load that did nothing would be noticed.
    dial->position = 5;
    {
        KeyValueStore store;
        ASSERT_TRUE(dial->SaveState(&store));
        ASSERT_TRUE(store.Save(path.c_str()));
    }
    auto loaded = MakeDial();
    KeyValueStore store(path.c_str());
    ASSERT_TRUE(loaded->LoadState(&store));
    EXPECT_EQ(loaded->position, 5);
    EXPECT_TRUE(loaded->IsInPlay());
}

TEST_F(PuzzleFrameworkTest, BadSavedValuesKeepTheDefault)
{
    // In turn: above the range, below it, no number, trailing text, a leading space, empty, a sign
    // alone, too large for an int, and hexadecimal notation.
    const char* bad[] = {"8", "-1", "abc", "3x", " 3", "", "+", "99999999999999999999", "0x3"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        KeyValueStore store;
        store.SetString("dial_pos", text);
        // None of the bad texts could yield 6, so any write to the variable shows.
        int value = 6;
        EXPECT_FALSE(Puzzles::ReadSavedInt(store, "dial_pos", 0, 7, value));
        EXPECT_EQ(value, 6);
        auto dial = MakeDial();
        int start = dial->position;
        dial->LoadState(&store);
        EXPECT_EQ(dial->position, start);
    }
    struct Good {
        const char* text;
        int value;
    } good[] = {{"7", 7}, {"+2", 2}, {"-3", -3}, {"007", 7}};
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        KeyValueStore store;
        store.SetString("k", g.text);
        int value = 0;
        EXPECT_TRUE(Puzzles::ReadSavedInt(store, "k", -3, 7, value));
        EXPECT_EQ(value, g.value);
    }
    KeyValueStore empty;
    int value = 4;
    EXPECT_FALSE(Puzzles::ReadSavedInt(empty, "absent", 0, 7, value));
    EXPECT_EQ(value, 4);
}

TEST_F(PuzzleFrameworkTest, HelpersWithoutAHostOrSceneDoNothingHarmful)
{
    // Takes away the host that SetUp installed, so the helpers below run with none.
    SetPuzzleHost(nullptr);
    Puzzles::RunInitAction("SOLVED");
    EXPECT_FALSE(Puzzles::ExecuteCommand(19, "FLAG"));
    EXPECT_FALSE(Puzzles::PlaySound("click"));
    EXPECT_EQ(Puzzles::Instructions(true, "ID"), "ID");
    EXPECT_EQ(Puzzles::Instructions(true, nullptr), "");
    EXPECT_EQ(Puzzles::HitTest(nullptr, 1, 1), -1);
    EXPECT_EQ(Puzzles::HitTestName(nullptr, 1, 1), "");
    // A scene without objects answers like a null one: -1, no object hit.
    EXPECT_EQ(Puzzles::HitTest(&scene, 1, 1), -1);
}

} // namespace

}  // namespace PuzzleFrameworkTest
