// The terminal: the seeded wall with its planted digits, the keypad with its refusals, the
// granted blink before the report, the digit wall filling in, and the screen switched off.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CComputer.h"

#include <gtest/gtest.h>

namespace CComputerTest {

using namespace AtlasTest;

namespace {

// Gives a small scene's parts flat colours of their own, so that a pixel read back from the canvas
// tells which part the terminal drew there. Keys are pressed through the terminal's own mouse
// handlers at the key parts' places, and the results are read from the host's log and the
// terminal's public fields. Where a test needs a certain moment of a blink or of the wall, it
// writes the timer or clock itself and then updates or draws. Update counts in hundredths of a
// second, while the timers it runs are kept in seconds.
uint32_t GlyphColour(int d) { return 0xFF100000u + uint32_t(d) * 16; }
constexpr uint32_t kBadge = 0xFF200000u, kDenied = 0xFF300000u, kGranted = 0xFF400000u, kCursor = 0xFF500000u,
                   kNoPanel = 0xFF600000u, kPattern = 0xFF700000u;
uint32_t FrameColour(int n) { return 0xFF800000u + uint32_t(n) * 16; }

// The index is the key number that Press takes: 0 to 9 are the digits themselves, then come "R" at
// 10 and "E" at 11, the values of kR and kE. Reordering the names breaks every typed sequence.
const char* const kKeyNames[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "R", "E"};

std::vector<Part> ComputerParts()
{
    std::vector<Part> parts;
    // Keys are 30 wide and 40 apart, so no two overlap and a press at a key's own position can
    // only land on that key.
    for (int k = 0; k < 12; ++k)
        parts.push_back(P(kKeyNames[k], 40 + 40 * k, 740, 30, 30));
    // All ten glyphs share one spot, because the terminal places them itself when it draws. The
    // drawing test therefore looks for them at computed positions and not here.
    for (int d = 0; d < 10; ++d)
        parts.push_back(P("D" + std::to_string(d), 1200, 40, 6, 6, GlyphColour(d)));
    for (int n = 1; n <= 3; ++n)
        parts.push_back(P("N" + std::to_string(n), 1100, 60, 10, 10, FrameColour(n)));
    parts.push_back(P("BADGE", 200, 100, 40, 20, kBadge));
    parts.push_back(P("AD", 200, 150, 10, 10, kDenied));
    parts.push_back(P("AG", 260, 150, 10, 10, kGranted));
    parts.push_back(P("CURSOR", 1200, 200, 4, 4, kCursor));
    parts.push_back(P("NO_PANEL", 1000, 650, 10, 10, kNoPanel));
    parts.push_back(P("TARGET_PATTERN", 900, 600, 10, 10, kPattern));
    // This part is a switch: while it is hidden the screen is on, and while it shows the terminal
    // takes no keys and draws nothing.
    parts.push_back(P("OFF", 1200, 700, 10, 10));
    return parts;
}

// The order of the members matters. The host exists before the guard that installs it, and the
// terminal is made last, in the constructor body, with the host already in place. Destruction runs
// backwards, so the terminal goes while guard, host and scene still stand.
struct ComputerGame {
    ComputerGame() : guard(&host)
    {
        computer = scene.Make<CComputer>("Computer");
        scene.Obj("OFF")->hidden = true;
    }
    // Presses and releases at the key part's own position, so the key is found by hit testing as
    // with a real pointer. The terminal must have been created and the key must be in the scene.
    void Press(int key)
    {
        Orvo::SceneObject* o = scene.Obj(kKeyNames[key]);
        computer->MouseDown(int(o->x), int(o->y), 1);
        computer->MouseUp(int(o->x), int(o->y), 1);
    }
    void Type(const std::vector<int>& keys)
    {
        for (int k : keys)
            Press(k);
    }
    // Copies only the digits typed so far; entries past codeCount don't count, so a cleared code
    // compares as an empty vector.
    std::vector<int> Code() const { return std::vector<int>(computer->code, computer->code + computer->codeCount); }

    AtlasScene scene{ComputerParts()};
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CComputer> computer;
};

constexpr int kR = 10, kE = 11;
// Taken from the class, so these tests follow the code if it is changed, as long as it keeps four
// digits.
const std::vector<int> kRight(CComputer::kCode, CComputer::kCode + 4);

} // namespace

TEST(CComputer, TheWallIsSeededWithItsPlantedDigitsAndTheKeysAreHitAreas)
{
    ComputerGame g;
    ASSERT_TRUE(g.computer);
    EXPECT_EQ(g.computer->mTypeID, 1001);
    EXPECT_FALSE(g.computer->IsInPlay());
    // Rebuilds the expected wall by the same recipe: one draw per cell from seed 101, then the
    // planted digits written over it. Planting during the draws and skipping those cells would
    // shift every later digit.
    Orvo::CrtSRand(101);
    std::vector<int> wall;
    for (int i = 0; i < CComputer::kCells; ++i)
        wall.push_back(Orvo::CrtRand() % 10);
    for (int i = 0; i < 8; ++i)
        wall[CComputer::kPlantedCells[i]] = CComputer::kPlantedDigits[i];
    EXPECT_EQ(std::vector<int>(g.computer->wall, g.computer->wall + CComputer::kCells), wall);
    for (int d = 0; d < 10; ++d)
        EXPECT_TRUE(g.scene.Obj("D" + std::to_string(d))->hidden);
    // Invisible is not hidden: these parts aren't painted but still take the pointer, which Press
    // depends on.
    for (const char* k : kKeyNames)
        EXPECT_TRUE(g.scene.Obj(k)->invisible) << k;
    EXPECT_FALSE(g.scene.Obj("BADGE")->invisible);

    // A second creation (a restart) builds the same wall.
    auto again = g.scene.Make<CComputer>("computer");
    // The loop above has moved the random generator on, so an equal wall shows that creation seeds
    // it anew.
    EXPECT_TRUE(std::equal(wall.begin(), wall.end(), again->wall));
}

TEST(CComputer, RefusalsClearTheCodeAndStartTheDeniedBlink)
{
    struct Case {
        const char* what;
        // The last key is the one that must be refused; those before it must be accepted quietly.
        // The wrong code changes the last digit by one modulo 10, so a 9 would become 0 and still
        // be a key.
        std::vector<int> keys;
    } cases[] = {
        {"a fifth digit", {1, 2, 3, 4, 5}},
        {"reset", {1, 2, kR}},
        {"enter with three digits", {kRight[0], kRight[1], kRight[2], kE}},
        {"enter with a wrong code", {kRight[0], kRight[1], kRight[2], (kRight[3] + 1) % 10, kE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComputerGame g;
        g.Type(std::vector<int>(c.keys.begin(), c.keys.end() - 1));
        EXPECT_EQ(g.Code().size(), c.keys.size() - 1);
        EXPECT_EQ(g.host.Count("sound computer_wrong"), 0);
        g.host.log.clear();
        g.Press(c.keys.back());
        EXPECT_EQ(g.host.log, (std::vector<std::string>{"sound computer_beep", "sound computer_wrong"}));
        EXPECT_TRUE(g.Code().empty());
        EXPECT_EQ(g.computer->deniedTimer, 2.0f);
        // 50 hundredths are half a second: 2.0 - 0.5 = 1.5.
        g.computer->Update(50.0f);
        EXPECT_FLOAT_EQ(g.computer->deniedTimer, 1.5f);
    }
}

TEST(CComputer, TheRightCodeBlinksTwoSecondsThenReportsAndTheWallFillsIn)
{
    ComputerGame g;
    Orvo::SceneObject* key = g.scene.Obj("3");
    g.computer->MouseDown(int(key->x), int(key->y), 1);
    EXPECT_FALSE(key->invisible) << "pressed look";
    // Released far from the key on purpose: the pressed look must end wherever the button comes
    // up.
    g.computer->MouseUp(0, 0, 1);
    EXPECT_TRUE(key->invisible);
    // Reset drops whatever the trial press left in the code, so the next four digits stand alone.
    // They are accepted although the denied blink is still running.
    g.Press(kR);
    g.Type(kRight);
    g.host.log.clear();
    g.Press(kE);
    EXPECT_EQ(g.host.log, (std::vector<std::string>{"sound computer_beep", "sound computer_ok"}));
    EXPECT_EQ(g.computer->grantedTimer, 2.0f);
    EXPECT_EQ(g.Code(), kRight) << "the code stays shown during the blink";

    // Keys are dead during the blink and after access.
    g.host.log.clear();
    g.Type({1, kR});
    EXPECT_TRUE(g.host.log.empty());
    g.computer->Update(100.0f);
    EXPECT_FALSE(g.computer->granted);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    g.computer->Update(100.0f);
    EXPECT_TRUE(g.computer->granted);
    EXPECT_EQ(g.host.log, std::vector<std::string>{"action SOLVED"});
    g.Type({1, kE});
    g.computer->Update(30.0f);
    // 30 + 12.5 = 42.5 cells, one per hundredth of a second. The update that granted access added
    // nothing to this count.
    g.computer->Update(12.5f);
    EXPECT_EQ(g.host.log, std::vector<std::string>{"action SOLVED"}) << "one report";
    EXPECT_EQ(g.computer->revealed, 42.5f) << "about a hundred digits a second";
}

TEST(CComputer, NothingWorksWhileTheScreenIsOff)
{
    ComputerGame g;
    g.scene.Obj("OFF")->hidden = false;
    g.Type({kRight[0], kR});
    EXPECT_TRUE(g.host.log.empty());
    EXPECT_TRUE(g.Code().empty());
    // Gives the update something to count down: two seconds would use up this one second and
    // report, if the switched-off screen let it run.
    g.computer->grantedTimer = 1.0f;
    g.computer->Update(200.0f);
    EXPECT_EQ(g.computer->clock, 2.0f) << "only the clock runs";
    EXPECT_EQ(g.computer->grantedTimer, 1.0f);
    EXPECT_TRUE(g.host.log.empty());
    Canvas c;
    g.computer->Draw(c.g());
    for (int y = 0; y < 800; y += 5)
        for (int x = 0; x < 1280; x += 5)
            ASSERT_EQ(c.At(x, y), 0u) << x << "," << y;
}

TEST(CComputer, DrawsTheBadgeTheTypedDigitsAndLaterTheWall)
{
    ComputerGame g;
    Canvas c;
    g.Type({kRight[0], kRight[1]});
    g.computer->clock = 0.3f; // cursor on (trunc(1.2) odd), frame N(trunc(3) mod 3 + 1) = N1
    g.computer->deniedTimer = 1.8f; // trunc(7.2) odd: "AD" shows
    g.computer->Draw(c.g());
    EXPECT_TRUE(SameColour(c.At(190, 100), kBadge));
    EXPECT_TRUE(SameColour(c.At(200, 150), kDenied));
    EXPECT_EQ(c.At(260, 150), 0u) << "no granted blink";
    // Digits from trunc(40 / 2 + 200 + 15) = 235 in steps of 14, then the cursor 10 px lower.
    EXPECT_TRUE(SameColour(c.At(235, 100), GlyphColour(kRight[0])));
    EXPECT_TRUE(SameColour(c.At(249, 100), GlyphColour(kRight[1])));
    EXPECT_TRUE(SameColour(c.At(263, 110), kCursor));
    EXPECT_TRUE(SameColour(c.At(1100, 60), FrameColour(1)));
    EXPECT_TRUE(SameColour(c.At(900, 600), kPattern));
    EXPECT_TRUE(g.scene.Obj("TARGET_PATTERN")->hidden) << "drawn by the terminal, never by the scene";

    c.Clear();
    // trunc(0.15 * 4) = 0 is even, so there is no cursor; trunc(0.15 * 10) = 1, and 1 mod 3 + 1
    // gives frame 2.
    g.computer->clock = 0.15f; // cursor off, frame N2
    g.computer->deniedTimer = 1.6f; // trunc(6.4) even: no "AD"
    g.computer->Draw(c.g());
    EXPECT_EQ(c.At(200, 150), 0u);
    EXPECT_EQ(c.At(263, 110), 0u);
    EXPECT_TRUE(SameColour(c.At(1100, 60), FrameColour(2)));

    g.Type({kRight[2], kRight[3], kE});
    g.computer->Update(200.0f);
    ASSERT_TRUE(g.computer->granted);
    g.computer->revealed = 31.5f; // 32 cells: the first row and two of the second
    c.Clear();
    g.computer->Draw(c.g());
    EXPECT_EQ(c.At(190, 100), 0u) << "no badge after access";
    EXPECT_TRUE(SameColour(c.At(1000, 650), kNoPanel));
    const int* wall = g.computer->wall;
    // Cell i stands at x = 70 + 17 * (i mod 30) and y = 70 + 27 * (i / 30). Cell 31 is thus at
    // (87, 97), and cell 32 at (104, 97) must still be empty.
    EXPECT_TRUE(SameColour(c.At(70, 70), GlyphColour(wall[0])));
    EXPECT_TRUE(SameColour(c.At(70 + 17 * 29, 70), GlyphColour(wall[29])));
    EXPECT_TRUE(SameColour(c.At(70 + 17 * 1, 97), GlyphColour(wall[31])));
    EXPECT_EQ(c.At(70 + 17 * 2, 97), 0u);

    // However long the wall runs, it stops at its last cell.
    g.computer->revealed = 1e9f;
    c.Clear();
    g.computer->Draw(c.g());
    EXPECT_TRUE(SameColour(c.At(70 + 17 * 29, 70 + 27 * 13), GlyphColour(wall[CComputer::kCells - 1])));
}

TEST(CComputer, AScenesWithoutItsPartsDoesNotBreakIt)
{
    // The first scene has none of the terminal's parts, the second one key and one glyph. Both
    // have a part at (100, 100), so the clicks below do land on something.
    for (auto parts : {std::vector<Part>{P("lamp", 100, 100)}, std::vector<Part>{P("E", 100, 100), P("D1", 5, 5)}}) {
        AtlasScene scene(parts);
        FlagHost host;
        HostGuard guard(&host);
        auto computer = scene.Make<CComputer>("computer");
        ASSERT_TRUE(computer);
        Canvas c;
        for (int i = 0; i < 3; ++i) {
            computer->MouseDown(100, 100, 1);
            computer->MouseUp(100, 100, 1);
            computer->Update(100.0f);
            computer->Draw(c.g());
        }
        // Access can't be earned without the digit keys, so it is set by hand to send Draw through
        // the wall with its glyphs missing.
        computer->granted = true;
        computer->revealed = 500.0f;
        computer->Draw(c.g());
        PieceTest::ExpectNoSavedKeys(*computer, scene.dir.Path());
    }
}

}  // namespace CComputerTest
