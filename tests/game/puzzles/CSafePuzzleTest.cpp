// The code locks: seeded starts, presses and turns to the combination with their reports, the
// preconditions, skips and restarts.
#include "PieceSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CKeypadlock.h"
#include "game/puzzles/COnOffLock.h"
#include "game/puzzles/CSafe1Puzzle.h"
#include "game/puzzles/CSafePuzzle.h"
#include "game/puzzles/CSuitcasePuzzle.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/script/ScriptRecords.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace CSafePuzzleTest {

using namespace PieceTest;

namespace {

// The caller owns the puzzle through the returned pointer. The type check is an EXPECT because a
// gtest ASSERT returns without a value and so cannot stand in a function that returns one.
template <class T> std::unique_ptr<T> Make(const char* name, Orvo::QelFile* scene)
{
    CEventListener* p = MakePuzzle(name, scene);
    EXPECT_NE(dynamic_cast<T*>(p), nullptr) << name;
    return std::unique_ptr<T>(static_cast<T*>(p));
}

// The values the game's generator gives after the creation seed.
std::vector<int> SeededDraws(int n, int mod, int add = 0)
{
    // The generator is shared, so this restarts it for everyone. The puzzles seed it themselves on
    // creation, which is why a puzzle made after these draws still gets the same start.
    Orvo::CrtSRand(101);
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Orvo::CrtRand() % mod + add);
    return v;
}

void Click(CEventListener& p, PieceScene& ps, const std::string& name)
{
    Orvo::SceneObject* o = ps.Obj(name);
    // A missing object ends only this helper. The calling test is marked as failed but runs on.
    ASSERT_NE(o, nullptr) << name;
    p.MouseDown(int(o->x), int(o->y), 1);
    p.MouseUp(int(o->x), int(o->y), 1);
}

TEST(CodeLocks, EachMadeByNameCarriesItsClassTypeId)
{
    const struct Case {
        const char* name;
        int typeId;
    } cases[] = {{"safe", 1001}, {"safe1", 1002}, {"suitcase", 1001}, {"keypadlock", 1001}, {"onofflock", 1001}};
    // The ids are not unique: four of the locks share 1001 and only safe1 has 1002, so an id alone
    // does not tell which lock was made.
    RecordingHost host;
    // Declared after the host it points to, so it is destroyed first.
    HostGuard guard(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceScene ps({{"DOOR", 600, 600}});
        std::unique_ptr<CEventListener> p(MakePuzzle(c.name, ps.get()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mTypeID, c.typeId);
    }
}

TEST(SafePuzzle, WheelsNeedThePassClueAndEveryPressReports)
{
    std::vector<Piece> pieces = {{"DOOR", 600, 600}};
    // Wheel w has its own column at x = 40 * w, with the up button at y 40 and the down button at
    // y 80.
    for (int w = 1; w <= 6; ++w) {
        pieces.push_back({std::to_string(w) + "_up", 40 * w, 40});
        pieces.push_back({std::to_string(w) + "_down", 40 * w, 80});
    }
    PieceScene ps(pieces);
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CSafePuzzle>("SAFE", ps.get());
    std::vector<int> start = SeededDraws(6, 10);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p->digits[i], start[i]) << i;
    // The buttons are invisible hit areas from the start, while the door, which is no button,
    // stays visible.
    EXPECT_TRUE(ps.Obj("1_up")->invisible);
    EXPECT_FALSE(ps.Obj("DOOR")->invisible);
    EXPECT_FALSE(p->IsInPlay());

    // Without the clue: a message and nothing else.
    Click(*p, ps, "1_up");
    // The host answers no by default. The exact list shows that a refused press asks for the clue,
    // puts up the message and makes no button sound.
    EXPECT_EQ(host.log, (std::vector<std::string>{"cmd " + std::to_string(SC_IFCLUE) + " pass",
                                                  "banner <SAFE_COMBINATION>"}));
    EXPECT_EQ(p->digits[0], start[0]);

    // From here the host answers yes to the clue question.
    host.truth = true;
    host.log.clear();
    for (int w = 0; w < 6; ++w) {
        int d = p->digits[w];
        // Presses needed going up only, with 10 added to keep the result from turning negative:
        // from 7 to a target of 3 it is (3 - 7 + 10) % 10 = 6, by way of 8, 9, 0, 1 and 2.
        int ups = (CSafePuzzle::kTarget[w] - d + 10) % 10;
        for (int i = 0; i < ups; ++i)
            Click(*p, ps, std::to_string(w + 1) + "_up");
    }
    for (int w = 0; w < 6; ++w)
        EXPECT_EQ(p->digits[w], CSafePuzzle::kTarget[w]) << w;
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.back(), "action SOLVED");
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    // One press past the combination reports UNSOLVED; wrap-around both ways.
    Click(*p, ps, "1_up");
    EXPECT_EQ(host.log.back(), "action UNSOLVED");
    // Set directly to stand at the edge: up from 9 gives 0, and down from 0 gives 9 again.
    p->digits[1] = 9;
    Click(*p, ps, "2_up");
    EXPECT_EQ(p->digits[1], 0);
    Click(*p, ps, "2_down");
    EXPECT_EQ(p->digits[1], 9);
    EXPECT_TRUE(ps.Obj("2_down")->invisible) << "released buttons are hit areas again";
    int digitsBefore[6];
    std::copy(p->digits, p->digits + 6, digitsBefore);
    // The helper works on this very puzzle, so the digits are copied first to show that it leaves
    // them as they were.
    ExpectNoSavedKeys(*p, ps.dir.Path());
    EXPECT_TRUE(std::equal(digitsBefore, digitsBefore + 6, p->digits)) << "a loaded game starts the wheels afresh";
}

// The safe takes no commands from its location's script: whatever text it is sent, no button is
// marked and no wheel turns.
TEST(SafePuzzle, ScriptTextsLeaveTheWheelsAndButtonsAlone)
{
    std::vector<Piece> pieces = {{"DOOR", 600, 600}};
    for (int w = 1; w <= 6; ++w) {
        pieces.push_back({std::to_string(w) + "_up", 40 * w, 40});
        pieces.push_back({std::to_string(w) + "_down", 40 * w, 80});
    }
    PieceScene ps(pieces);
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CSafePuzzle>("SAFE", ps.get());
    int before[6];
    std::copy(p->digits, p->digits + 6, before);
    // A command word in both cases, the name of a real button and an empty text. The log must stay
    // empty as well, so the safe does not even ask for the clue.
    for (const char* text : {"hint", "HINT", "1_up", ""}) {
        SCOPED_TRACE(text);
        p->Notify(text);
        for (int i = 0; i < ps.get()->ObjectCount(); ++i)
            EXPECT_FALSE(ps.get()->objects[size_t(i)]->hintMark) << ps.get()->GetObjectName(i);
        EXPECT_TRUE(std::equal(before, before + 6, p->digits));
    }
    EXPECT_TRUE(host.log.empty());
}

TEST(Safe1Puzzle, LettersWrapAndOnlyTheWordsLettersCount)
{
    std::vector<Piece> pieces = {{"DOOR_CLOSED", 600, 600}};
    for (int n = 1; n <= 5; ++n) {
        // The number picks the wheel and the ending the direction: _1 turns the letter up and _0
        // turns it down.
        pieces.push_back({"button_" + std::to_string(n) + "_1", 40 * n, 40});
        pieces.push_back({"button_" + std::to_string(n) + "_0", 40 * n, 80});
    }
    pieces.push_back({"button", 400, 40}); // too short to name a wheel
    PieceScene ps(pieces);
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CSafe1Puzzle>("safe1", ps.get());
    // Six letters are drawn although only five wheels have buttons. 'Z' is never a starting
    // letter, but turning reaches it.
    std::vector<int> start = SeededDraws(6, 25, 65);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p->letters[i], start[i]) << i;

    Click(*p, ps, "button");
    EXPECT_TRUE(host.log.empty());
    p->letters[0] = 'Z';
    // Buttons count from the other end than the letters: button n turns letters[5 - n], so 5 is
    // the first letter and 1 the fifth.
    Click(*p, ps, "button_5_1"); // wheel 0 up
    EXPECT_EQ(p->letters[0], 'A');
    Click(*p, ps, "button_5_0");
    EXPECT_EQ(p->letters[0], 'Z');
    EXPECT_FALSE(ps.Obj("button_5_0")->hidden) << "shown again on release";

    // Each letter is put one past its place in the word, so that a single press down per wheel
    // completes it.
    for (int i = 0; i < 5; ++i)
        p->letters[i] = p->word[i] + 1;
    p->letters[5] = 'Q'; // never compared
    host.log.clear();
    for (int n = 5; n >= 1; --n)
        Click(*p, ps, "button_" + std::to_string(n) + "_0");
    EXPECT_EQ(host.log.back(), "action SOLVED");
    // The log was cleared before the five presses. The first four leave the word unfinished and
    // report UNSOLVED, and the fifth reports SOLVED.
    EXPECT_EQ(host.Count("action UNSOLVED"), 4);
    EXPECT_EQ(host.Count("sound SAFE_BUTTON"), 5);
}

std::vector<Piece> SuitcaseScene()
{
    std::vector<Piece> pieces = {{"CASE", 300, 270}};
    // All faces share one spot in the scene, because drawing puts them at the dials.
    for (int v = 0; v < 8; ++v)
        pieces.push_back({"DIAL_" + std::to_string(v), 700, 700});
    pieces.push_back({"DIAL_BLUR", 700, 700});
    return pieces;
}

// Horizontal places of the seven dials, about 51 apart. They serve both for pressing at y 274 and
// for finding the drawn faces.
const int kDialX[7] = {160, 213, 264, 315, 368, 420, 471};

TEST(SuitcasePuzzle, FixedDialsStayTurnsEndAfterAQuarterAndSolvedRepeats)
{
    PieceScene ps(SuitcaseScene());
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CSuitcasePuzzle>("Suitcase", ps.get());
    // One draw for each of the seven dials, the fixed ones included. Skipping a draw for a fixed
    // dial would shift the start of every dial after it.
    std::vector<int> start = SeededDraws(7, 8);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p->shown[i], CSuitcasePuzzle::IsFixed(i) ? CSuitcasePuzzle::kTarget[i] : start[i]) << i;
    EXPECT_TRUE(ps.Obj("DIAL_3")->hidden);
    EXPECT_TRUE(ps.Obj("DIAL_BLUR")->hidden);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<CRYPTEX_INSTRUCTIONS>");

    // A fixed dial: message, sound, a turn, same value.
    p->MouseDown(kDialX[0], 274, 1);
    // A fixed dial still sounds and turns like the others. Only its value stays, as checked once
    // the turn is over.
    EXPECT_EQ(host.log, (std::vector<std::string>{"banner <CRYPTEX_FIXED>", "sound SUITCASE_BUTTON"}));
    EXPECT_EQ(p->timer, 0.5f);
    // Outside the band or between dials: nothing.
    p->MouseDown(kDialX[1], 191, 1);
    p->MouseDown(kDialX[1] + 25, 274, 1);
    int updates = 0;
    while (p->timer > 0) {
        p->MouseDown(kDialX[1], 274, 1); // ignored while turning
        p->Update(1.0f);
        ++updates;
    }
    // The timer starts at 0.5 and must run out on the 13th update, not the 12th, so an update
    // takes between about 0.0385 and 0.0417 off it.
    EXPECT_EQ(updates, 13);
    // Still the one sound of the first press: those made during the turn were dropped, not queued.
    EXPECT_EQ(host.Count("sound SUITCASE_BUTTON"), 1);
    EXPECT_EQ(p->shown[0], CSuitcasePuzzle::kTarget[0]);

    // At most a full round of eight turns; a dial that turns no more fails instead of hanging.
    auto turnTo = [&](int dial, int value) {
        // Each turn must run out before the next press, as a turning dial takes none. The bound of
        // 1000 updates ends the loop if the timer stops falling.
        for (int turn = 0; turn < 8 && p->shown[dial] != value; ++turn) {
            p->MouseDown(kDialX[dial], 274, 1);
            for (int update = 0; update < 1000 && p->timer > 0; ++update)
                p->Update(1.0f);
        }
        EXPECT_EQ(p->shown[dial], value) << "dial " << dial;
    };
    for (int i = 0; i < 7; ++i)
        if (!CSuitcasePuzzle::IsFixed(i))
            turnTo(i, CSuitcasePuzzle::kTarget[i]);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    // Still in play; a full turn of one dial ends on target again.
    EXPECT_TRUE(p->IsInPlay());
    // Takes dial 1 off its target and round to it again while the others stay put. Only the
    // arrival on target reports, so the count rises by one. This needs dial 1 to be one that is
    // not fixed.
    turnTo(1, (CSuitcasePuzzle::kTarget[1] + 1) % 8);
    turnTo(1, CSuitcasePuzzle::kTarget[1]);
    EXPECT_EQ(host.Count("action SOLVED"), 2);

    // Faces are drawn at the dials, the blur while a dial turns; the blink leaves alpha alone.
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    // Cleared to zero, so any other value at a dial's place means that something was drawn there.
    std::fill(target.GetBits(), target.GetBits() + 1280 * 800, 0u);
    Orvo::Graphics g(&target);
    p->MouseDown(kDialX[2], 274, 1);
    p->Update(1.0f);
    p->Draw(&g);
    for (int x : kDialX)
        EXPECT_NE(target.GetBits()[274 * 1280 + x], 0u) << x;
    // Drawing moves the blur object itself to the turning dial, here dial 2.
    EXPECT_EQ(ps.Obj("DIAL_BLUR")->x, float(kDialX[2]));
    EXPECT_GT(ps.Obj("DIAL_BLUR")->alpha, 0.0f);
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(ps.Obj("DIAL_" + std::to_string(v))->alpha, 255.0f);

    // Restart: the same start.
    PieceScene again(SuitcaseScene());
    auto fresh = Make<CSuitcasePuzzle>("suitcase", again.get());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fresh->shown[i], CSuitcasePuzzle::IsFixed(i) ? CSuitcasePuzzle::kTarget[i] : start[i]);
}

std::vector<Piece> KeypadScene()
{
    std::vector<Piece> pieces = {{"Static_Chest_Closed", 700, 700}, {"HOTSPOT", 20, 700}};
    for (int k = 1; k <= 5; ++k) {
        // The digit is the key that takes the press. The button of the same number is its picture,
        // which is hidden while the key is down.
        pieces.push_back({std::to_string(k), 40 * k, 40});
        pieces.push_back({"button_" + std::to_string(k), 40 * k, 300});
    }
    return pieces;
}

TEST(Keypadlock, KeysStayDownAWrongKeyPopsAllAndTheRightThreeOpen)
{
    PieceScene ps(KeypadScene());
    ps.Obj("HOTSPOT")->invisible = true;
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CKeypadlock>("KeypadLock", ps.get());
    EXPECT_FALSE(p->IsInPlay());
    int right = CKeypadlock::kTarget[0];
    int wrong = 1;
    // Finds the lowest key outside the combination. With three keys to avoid it stops at 4 at the
    // latest.
    while (wrong == CKeypadlock::kTarget[0] || wrong == CKeypadlock::kTarget[1] || wrong == CKeypadlock::kTarget[2])
        ++wrong;
    Click(*p, ps, std::to_string(right));
    Click(*p, ps, std::to_string(right)); // already down stays down
    EXPECT_TRUE(ps.Obj("button_" + std::to_string(right))->hidden);
    // The second press on a key that is down makes the sound again but does not raise it.
    EXPECT_EQ(host.Count("sound BTN_PUSH"), 2);
    Click(*p, ps, std::to_string(wrong));
    EXPECT_EQ(host.Count("sound BTN_POP"), 1);
    EXPECT_FALSE(ps.Obj("button_" + std::to_string(right))->hidden) << "correct keys pop too";
    // The wrong key has raised everything, so all three keys are pressed anew, the first one
    // included.
    for (int k : CKeypadlock::kTarget)
        Click(*p, ps, std::to_string(k));
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_TRUE(ps.Obj("HOTSPOT")->hidden);
    ExpectNoSavedKeys(*p, ps.dir.Path());
    EXPECT_TRUE(p->solved);
    Click(*p, ps, "1");
    EXPECT_EQ(host.Count("action SOLVED"), 1);

    // With the chest open nothing is taken.
    PieceScene open(KeypadScene());
    // Hidden before the puzzle is made. The log is cleared because the same host also recorded the
    // first lock.
    open.Obj("Static_Chest_Closed")->hidden = true;
    host.log.clear();
    auto q = Make<CKeypadlock>("keypadlock", open.get());
    Click(*q, open, "2");
    EXPECT_TRUE(host.log.empty());
}

std::vector<Piece> OnOffScene()
{
    std::vector<Piece> pieces = {{"Chain", 700, 700}};
    for (int b = 1; b <= 9; ++b)
        pieces.push_back({"BUTTON_" + std::to_string(b), 40 * b, 40});
    return pieces;
}

// Row b lists the buttons that flip together with button b and ends at 0, so pressing 1 flips 1
// and 2. Row 0 only fills the place so that buttons can index from 1. The relation goes both ways:
// 9 lists 8, and 8 lists 9.
const int kNeighbours[10][5] = {
    {0}, {2, 0}, {1, 9, 3, 0}, {2, 4, 0}, {3, 5, 9, 0}, {4, 6, 9, 0},
    {5, 7, 0}, {8, 6, 0}, {9, 7, 0}, {2, 4, 5, 8, 0},
};

TEST(OnOffLock, SeededLightsPressesThatUndoAndTheSolvingPresses)
{
    PieceScene ps(OnOffScene());
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<COnOffLock>("ONOFFLOCK", ps.get());
    bool lights[10] = {};
    // The start is three presses, from draws of 1 to 9, on a lock with all lights off. A button
    // drawn twice cancels itself.
    for (int n : SeededDraws(3, 9, 1)) {
        lights[n] = !lights[n];
        for (const int* m = kNeighbours[n]; *m; ++m)
            lights[*m] = !lights[*m];
    }
    for (int b = 1; b <= 9; ++b)
        EXPECT_EQ(ps.Obj("BUTTON_" + std::to_string(b))->invisible, lights[b]) << b;
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<CHESTBUTTONS>");

    // The first press flips 3, 4, 5 and 9, and the second flips them back.
    Click(*p, ps, "BUTTON_4");
    Click(*p, ps, "BUTTON_4");
    for (int b = 1; b <= 9; ++b)
        EXPECT_EQ(ps.Obj("BUTTON_" + std::to_string(b))->invisible, lights[b]) << b;
    EXPECT_EQ(host.Count("sound BTN_PUSH"), 2);

    // Search the presses (each pressed at most once) that turn every light on.
    int solution = -1;
    // The order of presses does not matter and a second press undoes the first, so 2 to the power
    // 9 = 512 sets cover everything. Bit b - 1 stands for button b: mask 5 means buttons 1 and 3.
    for (int mask = 0; mask < 512 && solution < 0; ++mask) {
        bool l[10];
        std::copy(lights, lights + 10, l);
        for (int b = 1; b <= 9; ++b)
            if (mask & (1 << (b - 1))) {
                l[b] = !l[b];
                for (const int* m = kNeighbours[b]; *m; ++m)
                    l[*m] = !l[*m];
            }
        bool all = true;
        // Starts at 1 because entry 0 belongs to no button and stays false.
        for (int b = 1; b <= 9; ++b)
            all = all && l[b];
        if (all)
            solution = mask;
    }
    ASSERT_GE(solution, 0);
    // Pressed in rising order. Any earlier stage is a smaller mask, which the search would have
    // found first, so the lights are all on only after the last press and SOLVED comes once.
    for (int b = 1; b <= 9; ++b)
        if (solution & (1 << (b - 1)))
            Click(*p, ps, "BUTTON_" + std::to_string(b));
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_TRUE(ps.Obj("BUTTON_1")->hidden);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");

    // Skip from a fresh start: the screen reports, and a restart starts the same.
    PieceScene again(OnOffScene());
    host.log.clear();
    auto q = Make<COnOffLock>("onofflock", again.get());
    for (int b = 1; b <= 9; ++b)
        EXPECT_EQ(again.Obj("BUTTON_" + std::to_string(b))->invisible, lights[b]) << b;
    q->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(q.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    // The skip changes no light and leaves the lock in play while the chain is on: the location's
    // script decides what the skip's SOLVED does to the chest.
    for (int b = 1; b <= 9; ++b)
        EXPECT_EQ(again.Obj("BUTTON_" + std::to_string(b))->invisible, lights[b]) << b;
    EXPECT_TRUE(q->IsInPlay());
    EXPECT_EQ(q->GetInstructions(), "<CHESTBUTTONS>");
    // Without the chain nothing is in play.
    again.Obj("Chain")->hidden = true;
    EXPECT_FALSE(q->IsInPlay());
}

// A name-table entry may carry a layer prefix ("#1"); the locks go by the display name behind
// it, on press and on release alike.
TEST(CodeLocks, ButtonsGoByTheirDisplayNameBehindALayerPrefix)
{
    auto layered = [](std::vector<Piece> pieces) {
        // Works on a copy of the list, so the shared scene builders keep their plain names. The
        // tests still look objects up without the prefix.
        for (Piece& piece : pieces)
            piece.name = "#1" + piece.name;
        return pieces;
    };
    const struct Case {
        const char* puzzle;
        std::vector<Piece> pieces;
        // Each lock brings its own steps and works through the base class, since the four have
        // different types.
        std::function<void(CEventListener&, PieceScene&, RecordingHost&)> play;
    } cases[] = {
        {"safe", layered({{"DOOR", 600, 600}, {"1_up", 40, 40}, {"1_down", 40, 80}}),
         [](CEventListener& p, PieceScene& ps, RecordingHost& host) {
             EXPECT_FALSE(ps.Obj("DOOR")->invisible) << "the door is no button";
             EXPECT_TRUE(ps.Obj("1_up")->invisible);
             // Without this the safe would refuse the press for want of the clue and make no
             // sound.
             host.truth = true;
             Click(p, ps, "1_up");
             EXPECT_EQ(host.Count("sound SAFE_BUTTON"), 1);
             EXPECT_FALSE(ps.Obj("DOOR")->invisible);
             EXPECT_TRUE(ps.Obj("1_up")->invisible) << "released buttons are hit areas again";
         }},
        {"safe1", layered({{"DOOR_CLOSED", 600, 600}, {"button_5_1", 40, 40}}),
         [](CEventListener& p, PieceScene& ps, RecordingHost& host) {
             Click(p, ps, "button_5_1");
             EXPECT_EQ(host.Count("sound SAFE_BUTTON"), 1);
             EXPECT_FALSE(ps.Obj("button_5_1")->hidden) << "shown again on release";
         }},
        {"keypadlock", layered(KeypadScene()),
         [](CEventListener& p, PieceScene& ps, RecordingHost& host) {
             for (int k : CKeypadlock::kTarget)
                 Click(p, ps, std::to_string(k));
             EXPECT_EQ(host.Count("action SOLVED"), 1);
         }},
        {"onofflock", layered(OnOffScene()),
         [](CEventListener& p, PieceScene& ps, RecordingHost& host) {
             // Sets every light on without a report. The first press turns 1 and 2 off, and the
             // second brings them back and reports SOLVED.
             for (int b = 1; b <= 9; ++b)
                 ps.Obj("BUTTON_" + std::to_string(b))->invisible = true;
             Click(p, ps, "BUTTON_1");
             Click(p, ps, "BUTTON_1"); // every light on again
             EXPECT_EQ(host.Count("action SOLVED"), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puzzle);
        PieceScene ps(c.pieces);
        RecordingHost host;
        HostGuard guard(&host);
        std::unique_ptr<CEventListener> p(MakePuzzle(c.puzzle, ps.get()));
        ASSERT_NE(p, nullptr);
        c.play(*p, ps, host);
    }
}

} // namespace

}  // namespace CSafePuzzleTest
