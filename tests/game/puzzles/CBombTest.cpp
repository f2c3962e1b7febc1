// The bomb: digits entering from the right, the code judged at the eighth digit and only with
// the pass flag set, the countdown with its wrap and the race after finishing, and what it draws.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "game/puzzles/CBomb.h"

#include <gtest/gtest.h>

namespace CBombTest {

using namespace AtlasTest;

namespace {

// Gives each digit its own colour, so one pixel tells which digit was drawn: 7 gives 0xFF100070.
// The largest step, 9 * 16 = 0x90, stays within the lowest byte, and the clock digits differ in
// the red byte.
uint32_t SmallDigitColour(int d) { return 0xFF100000u + uint32_t(d) * 16; }
uint32_t ClockDigitColour(int d) { return 0xFF200000u + uint32_t(d) * 16; }
constexpr uint32_t kUnder = 0xFF300000u, kDivider = 0xFF400000u, kWellDone = 0xFF500000u,
                   kHaha = 0xFF600000u, kPaper = 0xFF700000u;

// Builds the scene's parts. The keys stand 40 apart and are 30 wide, so a click at one key's
// position hits no other. The digit pictures are parked at x 1200, away from the places where the
// drawing test reads pixels.
std::vector<Part> BombParts()
{
    std::vector<Part> parts;
    for (int k = 0; k < 10; ++k)
        parts.push_back(P(std::to_string(k) + "_key", 40 + 40 * k, 700, 30, 30));
    parts.push_back(P("Enter", 480, 700, 30, 30));
    parts.push_back(P("RESET", 520, 700, 30, 30));
    parts.push_back(P("lamp", 560, 700, 30, 30));
    parts.push_back(P("code", 300, 200, 4, 4));
    parts.push_back(P("timer", 300, 300, 4, 4));
    for (int d = 0; d < 10; ++d) {
        parts.push_back(P("sm_digit_" + std::to_string(d), 1200, 40, 6, 6, SmallDigitColour(d)));
        parts.push_back(P("digit_" + std::to_string(d), 1200, 80, 10, 10, ClockDigitColour(d)));
    }
    parts.push_back(P("sm_digit_under", 1200, 120, 6, 6, kUnder));
    parts.push_back(P("digit_divider", 1200, 160, 10, 10, kDivider));
    parts.push_back(P("WELLDONE", 640, 450, 20, 20, kWellDone));
    parts.push_back(P("HAHAHAHA", 640, 450, 20, 20, kHaha));
    // Only 4 pixels wide and centred on the first clock digit, which is 10 wide. The paper
    // therefore covers x 252 while the digit still shows at 255.
    parts.push_back(P("NEWSPAPER", 252, 300, 4, 4, kPaper));
    return parts;
}

// The guard installs the host before the constructor's body makes the bomb. Members are built in
// the order declared below, not in that of the initialiser list, so scene and host must stay above
// guard and bomb.
struct BombGame {
    BombGame() : guard(&host) { bomb = scene.Make<CBomb>("BOMB"); }
    // A full click, press and release, at the part's own position in the scene. A missing part
    // fails here by name.
    void Press(const std::string& name)
    {
        Orvo::SceneObject* o = scene.Obj(name);
        ASSERT_NE(o, nullptr) << name;
        bomb->MouseDown(int(o->x), int(o->y), 1);
        bomb->MouseUp(int(o->x), int(o->y), 1);
    }
    void Type(const std::vector<int>& digits)
    {
        for (int d : digits)
            Press(std::to_string(d) + "_key");
    }
    // A copy of the eight slots, left to right; -1 is an empty one.
    std::vector<int> Slots() const { return std::vector<int>(bomb->slots, bomb->slots + 8); }

    AtlasScene scene{BombParts()};
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CBomb> bomb;
};

// Read from the class, so the tests follow the code if it changes. The wrong-code case types eight
// ones and relies on this not being the same.
const std::vector<int> kRight(CBomb::kCode, CBomb::kCode + 8);

} // namespace

TEST(CBomb, KeysAreHitAreasAndDigitsComeInFromTheRight)
{
    BombGame g;
    ASSERT_TRUE(g.bomb);
    EXPECT_EQ(g.bomb->mTypeID, 1001);
    // Invisible here is not the same as hidden: the keys still take clicks.
    for (Orvo::SceneObject* o : g.scene.scene->objects)
        EXPECT_TRUE(o->invisible);
    EXPECT_FALSE(g.bomb->IsInPlay()) << "no skip and no restart button";
    EXPECT_EQ(g.bomb->GetInstructions(), "");

    // Without the pass the banner shows, but the press still goes on.
    Orvo::SceneObject* key = g.scene.Obj("4_key");
    // Pressed without a release, so the log and the shown key can be checked while the button is
    // down.
    g.bomb->MouseDown(int(key->x), int(key->y), 1);
    // The order counts: the flag is asked for first, then the banner comes up, then the button
    // sounds.
    EXPECT_EQ(g.host.log, (std::vector<std::string>{"cmd " + std::to_string(SC_IFCLEAR) + " BOMB_PASS",
                                                    "banner <BOMBCODE> 5", "sound BTN_PUSH"}));
    EXPECT_FALSE(key->invisible) << "the pressed key shows";
    g.bomb->MouseUp(int(key->x), int(key->y), 1);
    EXPECT_TRUE(key->invisible);
    EXPECT_EQ(g.Slots(), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 4}));
    g.Type({2, 9});
    // Each new digit goes into the last slot and pushes the others one to the left, so 4, 2, 9 end
    // in slots 5, 6 and 7.
    EXPECT_EQ(g.Slots(), (std::vector<int>{-1, -1, -1, -1, -1, 4, 2, 9}));

    // "reset" and "enter" (any case) both empty the slots; other objects are not keys.
    g.Press("RESET");
    EXPECT_EQ(g.Slots(), std::vector<int>(8, -1));
    g.Type({1});
    g.Press("Enter");
    EXPECT_EQ(g.Slots(), std::vector<int>(8, -1));
    g.host.log.clear();
    g.Press("lamp");
    EXPECT_TRUE(g.host.log.empty());
    g.bomb->MouseDown(5, 5, 1);
    EXPECT_TRUE(g.host.log.empty());
}

TEST(CBomb, TheEighthDigitJudgesTheCodeAndOnlyWithThePass)
{
    struct Case {
        const char* what;
        bool pass;
        std::vector<int> digits;
        bool solved;
    } cases[] = {
        {"right code without the pass", false, kRight, false},
        {"wrong code with the pass", true, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"right code with the pass", true, kRight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case, so flags, slots and log do not carry over.
        BombGame g;
        if (c.pass)
            g.host.flags.insert("BOMB_PASS");
        // Seven digits must pass without a verdict; the eighth is typed separately below.
        g.Type(std::vector<int>(c.digits.begin(), c.digits.begin() + 7));
        EXPECT_EQ(g.host.Count("sound computer_wrong"), 0);
        g.Type({c.digits[7]});
        EXPECT_EQ(g.host.Count("action SOLVED"), c.solved ? 1 : 0);
        EXPECT_EQ(g.bomb->finished, c.solved);
        if (!c.solved) {
            EXPECT_EQ(g.host.log.back(), "sound computer_wrong");
            EXPECT_EQ(g.Slots(), std::vector<int>(8, -1)) << "a refused code is cleared";
            continue;
        }
        EXPECT_EQ(g.host.log.back(), "sound computer_ok");
        for (Orvo::SceneObject* o : g.scene.scene->objects) {
            EXPECT_TRUE(o->hidden);
            EXPECT_EQ(o->alpha, 255.0f) << "the bomb still draws its parts";
        }
        // Finished: input is ignored.
        size_t logged = g.host.log.size();
        // 40,700 is the position of the 0 key, so this click would be logged if the bomb were
        // still taking input.
        g.bomb->MouseDown(40, 700, 1);
        g.bomb->MouseUp(40, 700, 1);
        EXPECT_EQ(g.host.log.size(), logged);
    }
}

TEST(CBomb, CountdownWrapsAndRacesAfterFinishing)
{
    BombGame g;
    // Time comes in hundredths of a second: 250 takes 2.5 s off the starting 3600.
    g.bomb->Update(250.0f);
    EXPECT_FLOAT_EQ(g.bomb->countdown, 3597.5f);
    g.bomb->countdown = 0.5f;
    // 0.5 less 1 s falls below zero, which sets the clock back to 3600 instead of ending anything.
    g.bomb->Update(100.0f);
    EXPECT_EQ(g.bomb->countdown, 3600.0f) << "the countdown never ends the game";

    g.host.flags.insert("BOMB_PASS");
    g.Type(kRight);
    ASSERT_TRUE(g.bomb->finished);
    g.host.log.clear();
    g.bomb->Update(400.0f);
    EXPECT_EQ(g.bomb->countdown, 3600.0f) << "the clock stands for the first 5 seconds";
    EXPECT_TRUE(g.host.log.empty());
    // 100 ticks at 5 counted seconds each take off 500, from 3600 to 3100. That passes 3400 and
    // 3200 in one update, yet gives a single beep.
    g.bomb->Update(100.0f); // 5 s reached: 5 counted seconds per tick
    EXPECT_EQ(g.bomb->countdown, 3100.0f);
    EXPECT_EQ(g.host.Count("sound computer_beep"), 1) << "one beep per update that crosses a 200 s mark";
    // 20 updates of 5 s bring the clock from 3100 to exactly 3000. Landing on a mark is not
    // crossing it, so the beep waits for the next update, which goes to 2995.
    for (int i = 0; i < 20; ++i)
        g.bomb->Update(1.0f);
    EXPECT_EQ(g.bomb->countdown, 3000.0f);
    EXPECT_EQ(g.host.Count("sound computer_beep"), 1);
    g.bomb->Update(1.0f);
    EXPECT_EQ(g.host.Count("sound computer_beep"), 2);
    g.bomb->countdown = 3.0f;
    g.bomb->Update(1.0f);
    EXPECT_EQ(g.bomb->countdown, 3600.0f);
}

TEST(CBomb, DrawsTheCodeRowTheBlinkingClockAndThePaperOnTop)
{
    BombGame g;
    Canvas c;
    g.Type({3, 8});
    g.bomb->countdown = 3600.0f;
    g.bomb->Draw(c.g());
    // Slots are 11 pixels apart from x 260. The two typed digits fill slots 6 and 7, at x 326 and
    // 337, and the six empty ones show the under mark at y 210, ten below the digit row.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_TRUE(SameColour(c.At(260 + 11 * slot, 210), kUnder)) << slot;
    EXPECT_TRUE(SameColour(c.At(260 + 11 * 6, 200), SmallDigitColour(3)));
    EXPECT_TRUE(SameColour(c.At(260 + 11 * 7, 200), SmallDigitColour(8)));
    // "60:00" from x = 252: 26 px after the first digit, 20 after the second and the colon.
    EXPECT_TRUE(SameColour(c.At(252, 300), kPaper)) << "the paper lies over the first clock digit";
    EXPECT_TRUE(SameColour(c.At(255, 300), ClockDigitColour(6)));
    EXPECT_TRUE(SameColour(c.At(278, 300), ClockDigitColour(0)));
    EXPECT_TRUE(SameColour(c.At(298, 300), kDivider));
    EXPECT_TRUE(SameColour(c.At(318, 300), ClockDigitColour(0)));
    EXPECT_TRUE(SameColour(c.At(344, 300), ClockDigitColour(0)));

    // Half a second later the colon is off; the minutes count down.
    c.Clear();
    // The half second is cut off for the digits: 3599 s is 59:59.
    g.bomb->countdown = 3599.5f;
    g.bomb->Draw(c.g());
    EXPECT_TRUE(SameColour(c.At(255, 300), ClockDigitColour(5)));
    EXPECT_TRUE(SameColour(c.At(278, 300), ClockDigitColour(9)));
    EXPECT_EQ(c.At(298, 300), 0u);
    EXPECT_TRUE(SameColour(c.At(344, 300), ClockDigitColour(9)));

    // Finished: no code row, "WELLDONE" blinks for 2 s, then "HAHAHAHA"; the clock blinks for 5 s.
    g.bomb->finished = true;
    // Columns are seconds since finishing, the expected banner colour (0 for nothing drawn) and
    // whether the clock shows. Before 5 s the clock is on in the first half of each second: on at
    // 0.3 and 2.3, off at 0.5, 1.8 and 4.6. At 1.8 the banner shows without the clock, so the two
    // do not blink in step.
    struct Case {
        float since;
        uint32_t banner;
        bool clock;
    } cases[] = {{0.3f, kWellDone, true}, {0.5f, 0u, false}, {1.8f, kWellDone, false},
                 {2.3f, kHaha, true}, {4.6f, 0u, false}, {5.3f, kHaha, true}, {6.0f, 0u, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.since);
        c.Clear();
        g.bomb->sinceFinished = k.since;
        // The countdown is set each time so that the second clock digit, read at x 278, is a 0
        // whenever the clock shows.
        g.bomb->countdown = 3600.0f;
        g.bomb->Draw(c.g());
        EXPECT_TRUE(SameColour(c.At(640, 450), k.banner));
        EXPECT_TRUE(SameColour(c.At(278, 300), k.clock ? ClockDigitColour(0) : 0u));
        // The place of the first slot's under mark, which must now stay empty.
        EXPECT_EQ(c.At(260, 210), 0u);
        EXPECT_TRUE(SameColour(c.At(252, 300), kPaper));
    }
}

TEST(CBomb, AScenesWithoutItsPartsDoesNotBreakIt)
{
    // Neither scene has any of the parts the bomb looks for: one holds a plain lamp, the other a
    // part named with a bare digit and no "_key".
    for (auto parts : {std::vector<Part>{P("lamp", 100, 100)}, std::vector<Part>{P("7", 100, 100)}}) {
        AtlasScene scene(parts);
        FlagHost host;
        HostGuard guard(&host);
        host.flags.insert("BOMB_PASS");
        auto bomb = scene.Make<CBomb>("bomb");
        ASSERT_TRUE(bomb);
        Canvas c;
        // Nine rounds, one more than there are slots, with the pass flag set.
        for (int i = 0; i < 9; ++i) {
            bomb->MouseMove(100, 100);
            bomb->MouseDown(100, 100, 1);
            bomb->MouseUp(100, 100, 1);
            bomb->Update(1.0f);
            bomb->Draw(c.g());
        }
        PieceTest::ExpectNoSavedKeys(*bomb, scene.dir.Path());
    }
    // With no scene at all, input, update and drawing must still return without touching one. The
    // loop's host and guard are already out of scope here.
    CBomb bare(nullptr);
    bare.MouseDown(1, 1, 1);
    bare.MouseUp(1, 1, 1);
    bare.Update(1.0f);
    Canvas c;
    bare.Draw(c.g());
}

}  // namespace CBombTest
