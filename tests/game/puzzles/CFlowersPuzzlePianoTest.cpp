// Flower pairs and the piano melody: start positions, stages to the solved report, restarts,
// skips and the wrong-note start-over.
#include "game/scene/SceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CFlowersPuzzle.h"
#include "game/puzzles/CPiano.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/QuietPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CFlowersPuzzlePianoTest {

namespace {

// Writes each call the tests care about as one line of text, with a prefix for its kind, so
// sounds, actions and banners can be compared together and in order.
struct RecordingHost : QuietPuzzleHost {
    void RunInitAction(const std::string& action) override { log.push_back("action " + action); }
    bool PlaySound(const std::string& name, float, float, bool, bool, bool) override
    {
        log.push_back("sound " + name);
        return true;
    }
    // The id comes back in angle brackets, which lets a test see which string was asked for
    // without loading real texts.
    std::string GetString(const std::string& id) override { return "<" + id + ">"; }
    void ShowTopMessage(const std::string& text, float seconds) override
    {
        // Seconds are cut to a whole number, so a five-second banner reads "banner <WRONG> 5".
        log.push_back("banner " + text + " " + std::to_string(int(seconds)));
    }
    // Only whole entries match; "sound piano_1" does not count "sound piano_wrong".
    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
    std::vector<std::string> log;
};

// ---------------------------------------------------------------- flowers

class FlowersTest : public ::testing::Test {
protected:
    // The host is installed before a test makes its puzzle and withdrawn in TearDown, because the
    // pointer would otherwise outlast the fixture's host.
    void SetUp() override { SetPuzzleHost(&host); }
    void TearDown() override { SetPuzzleHost(nullptr); }

    std::unique_ptr<CFlowersPuzzle> Make()
    {
        // A puzzle of another type gives null here, so the caller's assertion also checks what the
        // factory made.
        return std::unique_ptr<CFlowersPuzzle>(dynamic_cast<CFlowersPuzzle*>(MakePuzzle("Flowers", &scene)));
    }
    // The first matching pair of the stage.
    static std::pair<int, int> FindPair(const CFlowersPuzzle& p)
    {
        // Each pair is tried once with i below j, and the lowest match is returned; (-1, -1) tells
        // the caller that the stage has none.
        for (int i = 0; i < 20; ++i)
            for (int j = i + 1; j < 20; ++j)
                if (FlowersMatch(p.flowers[i].code, p.flowers[j].code))
                    return {i, j};
        return {-1, -1};
    }
    // Centres are given without a scene offset, so this suits tests that leave the scene at offset
    // zero.
    static void Click(CFlowersPuzzle& p, int i) { p.MouseDown(CFlowersPuzzle::CentreX(i), CFlowersPuzzle::CentreY(i), 1); }
    // One tick is a hundredth of a second: a timer of 1.0 lasts about 100 ticks.
    static void Run(CFlowersPuzzle& p, int ticks)
    {
        for (int t = 0; t < ticks; ++t)
            p.Update(1.0f);
    }

    RecordingHost host;
    // The named scene does not exist, so the stage, selection and timer rules are tested without
    // petal or pot objects.
    Orvo::QelFile scene{nullptr, "no_such_scene", false};
};

// A code is three decimal digits with leading zeros kept, and two codes match when they hold the
// same digits equally often. So 7 is 007 and matches 700 and 70, while 122 and 112 share their
// digits but not the counts.
TEST(FlowersMatchTest, SameDigitsInAnyOrder)
{
    struct Case {
        int a, b;
        bool match;
    } cases[] = {{123, 312, true}, {122, 112, false}, {455, 455, true}, {7, 700, true},
                 {7, 70, true},    {12, 210, true},   {12, 211, false}, {999, 99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(FlowersMatch(c.a, c.b), c.match);
        // Swapping the two codes must not change the answer.
        EXPECT_EQ(FlowersMatch(c.b, c.a), c.match);
    }
}

TEST_F(FlowersTest, StagesWidenThePetalsAndTheThirdReportsSolved)
{
    auto p = Make();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1008);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<FLOWERS_PUZZLE_INSTRUCTIONS>");
    // The number of petal kinds in each stage: digits run 0 to 4, then 0 to 5, then 0 to 7.
    const int petalRange[] = {5, 6, 8};
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(p->stage, stage);
        ASSERT_EQ(p->flowers.size(), 20u);
        for (const FlowerCode& f : p->flowers) {
            EXPECT_GE(f.turn, -20);
            EXPECT_LT(f.turn, 20);
            // The digits are taken off from the right, so 123 is checked as 3, 2, 1; a short code
            // such as 7 still gives three digits, two of them zero.
            for (int code = f.code, k = 0; k < 3; ++k, code /= 10)
                EXPECT_LT(code % 10, petalRange[stage - 1]);
        }
        auto pair = FindPair(*p);
        ASSERT_GE(pair.first, 0); // the forced copies guarantee one
        // The stage runs for a second and a half before the clicks, and the log is then cleared so
        // that only the two flower sounds remain to be compared.
        Run(*p, 150);
        host.log.clear();
        Click(*p, pair.first);
        EXPECT_EQ(p->selected, pair.first);
        Click(*p, pair.second);
        EXPECT_TRUE(p->matched);
        EXPECT_EQ(p->partner, pair.second);
        // A match starts a one-second wait. After 99 ticks the stage must still stand, and two
        // more carry it past 100, which leaves room for rounding in the float timer.
        EXPECT_EQ(p->timer, 1.0f);
        EXPECT_EQ(host.log, (std::vector<std::string>{"sound FLOWER", "sound FLOWER"}));
        Click(*p, (pair.second + 1) % 20); // the stage is ending: ignored
        EXPECT_EQ(host.log.size(), 2u);
        Run(*p, 99);
        EXPECT_EQ(p->stage, stage);
        Run(*p, 2);
    }
    // There is no fourth stage. The last two ticks of the loop crossed the end of the wait and
    // gave exactly one report, after which each further update adds another.
    EXPECT_EQ(p->stage, 3);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    Run(*p, 2); // the puzzle stays matched and repeats the report
    EXPECT_EQ(host.Count("action SOLVED"), 3);
}

TEST_F(FlowersTest, ClicksOnTheSelectedFlowerOrBetweenFlowersDoNothing)
{
    auto p = Make();
    // Looks for the first two flowers that do not match; the outer loop stops as soon as b is set.
    int a = -1, b = -1;
    for (int i = 0; i < 20 && b < 0; ++i)
        for (int j = i + 1; j < 20; ++j)
            if (!FlowersMatch(p->flowers[i].code, p->flowers[j].code)) {
                a = i, b = j;
                break;
            }
    ASSERT_GE(b, 0);
    // An odd starting value shows that the click really sets the timer: 1.0 after a first
    // selection, 2.0 after a failed match.
    p->timer = 0.6f;
    Click(*p, a);
    EXPECT_EQ(p->selected, a);
    EXPECT_EQ(p->timer, 1.0f);
    Click(*p, a);
    // The hit radius is strict, so a click exactly 40 px from the centre misses the flower.
    p->MouseDown(CFlowersPuzzle::CentreX(a) + 40, CFlowersPuzzle::CentreY(a), 1); // exactly 40 away
    p->MouseDown(CFlowersPuzzle::CentreX(a) + 80, CFlowersPuzzle::CentreY(a) + 70, 1);
    // Four clicks gave one sound: the repeat on the selected flower and both misses stay silent.
    EXPECT_EQ(host.log, std::vector<std::string>{"sound FLOWER"});
    Click(*p, b); // no match: the selection moves on
    EXPECT_EQ(p->selected, b);
    EXPECT_FALSE(p->matched);
    EXPECT_EQ(p->timer, 2.0f);
}

// In the 4:3 view the screen puts the 1280-wide bed 128 px to the left; the flowers are drawn
// there, and a click on a drawn flower picks that flower.
TEST_F(FlowersTest, AClickPicksTheFlowerWhereTheSceneDrawsIt)
{
    struct Case {
        const char* what;
        int offsetX, offsetY;
    } cases[] = {{"wide view", 0, 0}, {"4:3 view", -128, 0}, {"4:3 full screen, top rows cropped", -128, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.offsetX = c.offsetX;
        scene.offsetY = c.offsetY;
        auto p = Make();
        p->timer = 1.0f;
        // The pointer position includes the scene offset, so the puzzle has to take it off again.
        // With an offset of -128, an uncorrected click would be judged 128 px too far left.
        p->MouseDown(CFlowersPuzzle::CentreX(7) + c.offsetX, CFlowersPuzzle::CentreY(7) + c.offsetY, 1);
        EXPECT_EQ(p->selected, 7);
    }
}

TEST_F(FlowersTest, TheScreensRestartStartsTheSameAndItsSkipReportsThroughTheScript)
{
    // Serves as the reference deal: the restarted puzzle must have the same codes and turns, which
    // holds only if the start does not depend on earlier random draws.
    auto first = Make();
    SceneTest::SceneDir dir;
    SceneTest::SceneSpec bed;
    bed.Add(bed.AddName("BED", {{0, 0, 20, 20}}), 10, 10);
    dir.Write("FLOWERBED", bed);
    PuzzleScreenTest::PuzzleScreen game("FLOWERBED", "Flowers");
    ASSERT_NE(game.Puzzle<CFlowersPuzzle>(), nullptr);
    Click(*game.Puzzle<CFlowersPuzzle>(), 0);
    game.Restart();
    // The puzzle is fetched again because the restart may have replaced the one used before.
    CFlowersPuzzle* again = game.Puzzle<CFlowersPuzzle>();
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(first->flowers[i].code, again->flowers[i].code);
        EXPECT_EQ(first->flowers[i].turn, again->flowers[i].turn);
    }
    EXPECT_EQ(again->stage, 1);
    // Nothing selected before the restart may carry over.
    EXPECT_EQ(again->selected, -1);
    EXPECT_TRUE(game.Flag("RESTART"));
    again->fSkip = 1.0f;
    game.host.sounds.clear();
    EXPECT_TRUE(game.PressSkip());
    EXPECT_EQ(game.host.sounds, std::vector<std::string>{"HINT"});
    EXPECT_TRUE(game.Flag("SOLVED"));
    EXPECT_TRUE(game.Flag("SKIP"));
    EXPECT_TRUE(std::find(host.log.begin(), host.log.end(), "action SOLVED") == host.log.end())
        << "the screen reports the skip, not the puzzle";
    // Nothing is kept with the game.
    KeyValueStore store;
    // Both calls succeed although the flowers keep nothing, so saving a game is not held up by
    // them.
    EXPECT_TRUE(first->SaveState(&store));
    EXPECT_TRUE(first->LoadState(&store));
}

// Checks where one flower puts its parts, using the objects' positions after the draw instead of
// pixels.
TEST_F(FlowersTest, PetalsAreSpacedAroundTheFlowerCentre)
{
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    SceneTest::SceneSpec s;
    for (int k = 1; k <= 10; ++k)
        s.Add(s.AddName("FLOWER_" + std::to_string(k), {{0, 0, 10, 10}}), 0, 0);
    s.Add(s.AddName("POT", {{0, 0, 10, 10}}), 0, 0);
    dir.Write("FLW", s);
    Orvo::QelFile flowerScene(&app, "FLW", false);
    CFlowersPuzzle p(&flowerScene);
    // The constructor must find all ten petal kinds and hide them, or the scene would draw them as
    // well at their own places.
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(p.petals[k] && p.petals[k]->hidden);
    ASSERT_TRUE(p.pot);
    Orvo::MemoryImage target;
    target.Create(1024, 768);
    Orvo::Graphics g(&target);
    p.DrawFlower(&g, 500, 300, 123, 0, 100, 155);
    // The pot stands 20 px left of the flower's centre and 20 px below it.
    EXPECT_EQ(p.pot->x, 480.0f);
    EXPECT_EQ(p.pot->y, 320.0f);
    // Petals sit 30 px from the centre at 0, 120 and 240 degrees, measured from straight down,
    // with the leading digit first. Offsets are cut toward zero: 30 * sin 120 is 25.98 and gives
    // 25, while 30 * cos 120 comes out just above -15 and gives -14, hence y 286. The third petal
    // gets the full -15, hence 285.
    struct Petal {
        int kind, x, y;
    } petals[] = {{1, 500, 330}, {2, 525, 286}, {3, 475, 285}}; // cos 120 degrees falls just short of -0.5
    for (const Petal& e : petals) {
        SCOPED_TRACE(e.kind);
        Orvo::SceneObject* o = p.petals[e.kind];
        EXPECT_EQ(o->x, float(e.x));
        EXPECT_EQ(o->y, float(e.y));
        EXPECT_EQ(o->scale, 100.0f);
        EXPECT_EQ(o->tintR, 155);
        EXPECT_EQ(o->angle, 0.0f);
    }
    g.mIs3D = true;
    // Code 7 is read as 0, 0, 7, so kind 7 is the third petal at 240 degrees. Half size halves the
    // radius to 15: the offsets -12.99 and -7.5 are cut to -12 and -7, giving (488, 293).
    p.DrawFlower(&g, 500, 300, 7, 0, 50, 255); // petals 0, 0 and 7 at half size
    EXPECT_EQ(p.petals[7]->x, 488.0f);
    EXPECT_EQ(p.petals[7]->y, 293.0f);
    // In 3D mode the angle is 0.01 even for a turn of 0, where the plain mode above left it at 0.
    EXPECT_EQ(p.petals[7]->angle, 0.01f);
    EXPECT_EQ(p.petals[7]->scale, 50.0f);
}

// The petals and the pot are hidden from the scene's own drawing but the puzzle paints them:
// a flower drawn on a blank target leaves its petals' and pot's pixels there.
TEST_F(FlowersTest, DrawnFlowersShowTheirPetalsAndPot)
{
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    SceneTest::SceneSpec s;
    for (int k = 1; k <= 10; ++k)
        s.Add(s.AddName("FLOWER_" + std::to_string(k), {{0, 0, 10, 10}}), 0, 0);
    s.Add(s.AddName("POT", {{0, 0, 10, 10}}), 0, 0);
    dir.Write("FLW", s);
    // The picture is solid red and the target solid black, so any red in a pixel means that
    // something was painted there.
    app.pictures["Data/FLW/FLW"] = {10, 10, std::vector<uint32_t>(100, 0xFFFF0000u)};
    Orvo::QelFile flowerScene(&app, "FLW", true);
    CFlowersPuzzle p(&flowerScene);
    ASSERT_TRUE(p.petals[1] && p.pot);
    EXPECT_TRUE(p.petals[1]->hidden);
    EXPECT_TRUE(p.pot->hidden);
    Orvo::MemoryImage target;
    target.Create(1024, 768);
    std::fill(target.GetBits(), target.GetBits() + 1024 * 768, 0xFF000000u);
    // The pixels were written directly, so the image has to be told before it is drawn on.
    target.NotifyBitsChanged();
    Orvo::Graphics g(&target);
    p.DrawFlower(&g, 500, 300, 123, 0, 100, 255);
    auto painted = [&](int x, int y) { return (target.GetBits()[y * 1024 + x] & 0x00FF0000u) != 0; };
    EXPECT_TRUE(painted(500, 330)) << "petal kind 1 below the centre";
    EXPECT_TRUE(painted(480, 320)) << "the pot";
    // A point 100 px from the centre is beyond the reach of the petals and the pot.
    EXPECT_FALSE(painted(600, 300));
}

// ---------------------------------------------------------------- piano

// Eight 40x40 keys side by side at y 100, and the compass rose far off.
class PianoTest : public ::testing::Test {
protected:
    // The keys are added first and in order, so objects[k] in the tests is key k, and the rose
    // comes after them. Neighbouring keys are 50 px apart but 40 px wide, so a gap remains between
    // them.
    void SetUp() override
    {
        SetPuzzleHost(&host);
        SceneTest::SceneSpec s;
        for (int k = 0; k < 8; ++k) {
            uint16_t n = s.AddName(std::to_string(k + 1), {{0, 0, 40, 40}});
            s.Add(n, int16_t(KeyX(k)), 100);
        }
        s.Add(s.AddName("Wind_Rose", {{0, 0, 40, 40}}), 800, 600);
        dir.Write("PIANO", s);
        scene = std::make_unique<Orvo::QelFile>(&app, "PIANO", false);
        // The scene has no pictures here, so clicks are tested against the keys' rectangles.
        scene->rectangleHitTest = true;
        rose = scene->FindObject("Wind_Rose");
        ASSERT_NE(rose, nullptr);
        // The piano accepts keys only while the rose is hidden; one test shows it again to lock
        // the keys.
        rose->hidden = true;
        piano.reset(dynamic_cast<CPiano*>(MakePuzzle("PIANO", scene.get())));
        ASSERT_TRUE(piano);
    }
    void TearDown() override { SetPuzzleHost(nullptr); }

    static int KeyX(int k) { return 100 + 50 * k; }
    void Press(int k)
    {
        piano->MouseDown(KeyX(k), 100, 1);
        piano->MouseUp(KeyX(k), 100, 1);
    }
    // Runs until the piano hands over (or the tick limit); the notes it played.
    std::vector<int> Listen(int limit = 3000)
    {
        // Notes are read from the log lines that each update adds. "sound piano_" is 12 characters
        // long and keys are numbered from 1 in sound names, so "sound piano_3" becomes 2. The
        // wrong-key sound is left out because it has no number for stoi to read.
        std::vector<int> notes;
        // The tick limit keeps a piano that never stops playing from hanging the test.
        for (int t = 0; t < limit && piano->playing; ++t) {
            size_t before = host.log.size();
            piano->Update(1.0f);
            for (size_t i = before; i < host.log.size(); ++i)
                if (host.log[i].rfind("sound piano_", 0) == 0 && host.log[i] != "sound piano_wrong")
                    notes.push_back(std::stoi(host.log[i].substr(12)) - 1);
        }
        return notes;
    }
    // Turns the first n letters of the melody into key indices, 'a' being 0; n may be at most the
    // melody's 12 notes.
    static std::vector<int> Opening(int n)
    {
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(CPiano::kMelody[i] - 'a');
        return v;
    }

    RecordingHost host;
    SceneTest::SceneDir dir;
    SceneTest::ImageApp app;
    std::unique_ptr<Orvo::QelFile> scene;
    Orvo::SceneObject* rose = nullptr;
    // Declared after the scene so that it is destroyed first, since it was built on a pointer to
    // that scene.
    std::unique_ptr<CPiano> piano;
};

// The other tests rely on this: letters a to h map to the eight keys, and Opening(12) stays inside
// the string.
TEST_F(PianoTest, MelodyIsTwelveKeyLetters)
{
    ASSERT_EQ(std::string(CPiano::kMelody).size(), size_t(CPiano::kMelodyLength));
    for (char c : std::string(CPiano::kMelody)) {
        EXPECT_GE(c, 'a');
        EXPECT_LE(c, 'h');
    }
}

TEST_F(PianoTest, FourStagesOfRepeatingThenTheWholeTuneAndSolved)
{
    EXPECT_TRUE(piano->IsInPlay());
    EXPECT_EQ(piano->GetInstructions(), "<PIANO_PUZZLE>");
    // The first note comes one step (133.3 ticks at half speed) after the start.
    for (int t = 0; t < 133; ++t)
        piano->Update(1.0f);
    EXPECT_TRUE(host.log.empty());
    // The number of notes the piano plays, and the player must repeat, in each stage.
    const int counts[] = {5, 6, 7, 8};
    for (int stage = 0; stage < 4; ++stage) {
        SCOPED_TRACE(stage);
        std::vector<int> heard = Listen();
        EXPECT_EQ(heard, Opening(counts[stage]));
        ASSERT_FALSE(piano->playing);
        for (int i = 0; i < counts[stage]; ++i)
            Press(CPiano::kMelody[i] - 'a');
        // The last right key hands the turn back to the piano at once. Position -1 lies one step
        // before note 0, which gives the same pause as at the start.
        EXPECT_TRUE(piano->playing);
        EXPECT_EQ(piano->position, -1.0f);
    }
    // After the fourth stage, -1 marks the closing performance, in which all 12 notes are played
    // without a reply from the player.
    EXPECT_EQ(piano->stageLength, -1);
    host.log.clear();
    EXPECT_EQ(Listen(), Opening(12));
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_EQ(host.log.back(), "action SOLVED");
}

TEST_F(PianoTest, WrongKeySoundsAndStartsOverTwoSecondsLater)
{
    Listen();
    host.log.clear();
    int right = CPiano::kMelody[0] - 'a';
    // The neighbouring key is certain to be wrong, and the remainder wraps the last key round to
    // the first.
    int wrong = (right + 1) % 8;
    Press(right);
    piano->MouseDown(KeyX(wrong), 100, 1);
    EXPECT_TRUE(scene->objects[wrong]->invisible); // shows pressed
    // The button is let go away from the keys, and the pressed key must still come up.
    piano->MouseUp(0, 0, 1);
    EXPECT_FALSE(scene->objects[wrong]->invisible);
    EXPECT_EQ(piano->wrongTimer, 1.0f);
    // Keys still count during the wait.
    Press(CPiano::kMelody[1] - 'a');
    // The wrong key was not counted: the first and second right notes make two.
    EXPECT_EQ(piano->entered, 2);
    // Stops five ticks short of the two seconds, then runs five past them, so the start-over is
    // caught between the two checks.
    for (int t = 0; t < 195; ++t) // two seconds are 200 ticks
        piano->Update(1.0f);
    EXPECT_EQ(host.Count("sound piano_wrong"), 0);
    for (int t = 0; t < 10; ++t)
        piano->Update(1.0f);
    EXPECT_EQ(host.Count("banner <WRONG> 5"), 1);
    EXPECT_EQ(host.Count("sound piano_wrong"), 1);
    // stageLength is the index of the stage's last note, so 4 stands for the five notes heard
    // again below.
    EXPECT_EQ(piano->stageLength, 4);
    EXPECT_EQ(piano->entered, 0);
    EXPECT_TRUE(piano->playing);
    EXPECT_EQ(Listen(), Opening(5));
}

// A key the player presses shows pressed exactly as long as the button is held: through any
// number of updates while down, and up again the moment the button is let go.
TEST_F(PianoTest, ThePlayersKeyIsDownWhileTheButtonIsHeld)
{
    Listen();
    // The piano's own last note lets go of every key when its time is up; wait for that.
    for (int t = 0; t < 50; ++t)
        piano->Update(1.0f);
    // A played note still running out would raise the player's key too and spoil the check below.
    ASSERT_LE(piano->lightTimer, 0.0f);
    const struct Case {
        const char* what;
        int heldTicks; // updates between press and release
    } cases[] = {
        {"a quick click", 0},
        {"held a third of a second", 30},
        {"held well past a played note's time", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int k = CPiano::kMelody[0] - 'a';
        piano->MouseDown(KeyX(k), 100, 1);
        for (int t = 0; t < c.heldTicks; ++t) {
            piano->Update(1.0f);
            // An invisible key object is one shown pressed.
            ASSERT_TRUE(scene->objects[k]->invisible) << "update " << t;
        }
        piano->MouseUp(KeyX(k), 100, 1);
        EXPECT_FALSE(scene->objects[k]->invisible);
        // The same key is pressed in each case, so the count goes back to zero to make it the
        // right first note every time. Otherwise the second press would be judged as the melody's
        // second note.
        piano->entered = 0;
        ASSERT_FALSE(piano->playing);
    }
}

TEST_F(PianoTest, KeysWhilePlayingOrBeforeTheRoseGoesAreIgnored)
{
    // The piano is still playing its opening, so the key must be ignored without a sound.
    piano->MouseDown(KeyX(0), 100, 1);
    EXPECT_TRUE(host.log.empty());
    Listen();
    rose->hidden = false;
    host.log.clear();
    piano->MouseDown(KeyX(0), 100, 1);
    // While the rose shows, even a very long update must neither sound a note nor move the puzzle
    // on.
    piano->Update(500.0f);
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(piano->IsInPlay());
    EXPECT_EQ(piano->GetInstructions(), "");
    rose->hidden = true;
    piano->MouseDown(10, 10, 1); // between keys
    EXPECT_TRUE(host.log.empty());
}

TEST_F(PianoTest, SkipPlaysTheWholeTuneThenSolves)
{
    piano->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(piano.get(), true));
    // Skipping does not report at once: the tune has to play first, and SOLVED follows its last
    // note.
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(piano->IsInPlay());
    EXPECT_EQ(piano->GetInstructions(), "");
    host.log.clear();
    EXPECT_EQ(Listen(), Opening(12));
    EXPECT_EQ(host.log.back(), "action SOLVED");
    piano->MouseDown(KeyX(0), 100, 1); // skipped: no more play
    // The first key's sound is heard as often as 'a' occurs in the melody, so the click after the
    // skip added none.
    EXPECT_EQ(host.Count("sound piano_1"), std::count(CPiano::kMelody, CPiano::kMelody + 12, 'a'));
}

} // namespace

}  // namespace CFlowersPuzzlePianoTest
