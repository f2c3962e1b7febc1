// The fuse board: the seeded start with the missing fuse's socket kept out of the shuffle, the
// flickering lamps, sparks and "FUSE_MISSED" before the fuse is set, carrying fuses with sparks
// where they land, the lamps counting their lines, the solved board, skip and bad scenes.
#include "FlagHost.h"

#include "app/Random.h"
#include "game/puzzles/CFuses.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/scene/SceneTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace CFusesTest {

using namespace PieceTest;

namespace {

// m is the row and n the column, both counted from 1. With the 40 px spacing below, socket (2, 3)
// lies at x 220, y 180.
std::string SocketName(int m, int n) { return "STATIC_" + std::to_string(m) + "_" + std::to_string(n); }
int SocketX(int n) { return 100 + 40 * n; }
int SocketY(int m) { return 100 + 40 * m; }

// Sixteen sockets, two sets of four lamps and the fuse drawn in hand. DECOR is there as an object
// that is not a socket.
std::vector<Piece> Board()
{
    std::vector<Piece> v{{"DECOR", 500, 100}, {"CURSOR_FUSE", 700, 700}};
    for (int m = 1; m <= 4; ++m)
        for (int n = 1; n <= 4; ++n)
            v.push_back({SocketName(m, n), SocketX(n), SocketY(m)});
    for (int set = 1; set <= 2; ++set)
        for (int k = 1; k <= 4; ++k)
            v.push_back({"Lamp_" + std::to_string(set) + "_" + std::to_string(k), 600 + 20 * k, 400 + 20 * set});
    return v;
}

// A lamp that is fading out already counts as out, although it is still visible until the fade
// ends.
bool Lit(const Orvo::SceneObject* o)
{
    return !o->hidden && !(o->flags & Orvo::kFlagFadingOut);
}

class FusesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the puzzle is made, so that the first test can see the constructor clear it.
        ps.Obj("DECOR")->flags |= Orvo::kFlagStatic;
        CEventListener* made = MakePuzzle("Fuses", ps.get());
        p.reset(dynamic_cast<CFuses*>(made));
        ASSERT_TRUE(p);
    }
    Orvo::SceneObject* Socket(int m, int n) { return ps.Obj(SocketName(m, n)); }
    void Click(int m, int n) { p->MouseDown(SocketX(n), SocketY(m), 1); }
    // The location script supplies the missing fuse.
    void SetFuse()
    {
        // A visible socket object stands for a fuse in its socket. The fuse appears first, then
        // the flag is raised, and the update lets the puzzle notice it and count the lamps' lines.
        Socket(2, 3)->invisible = false;
        host.flags.insert("FUSE_SET");
        p->Update(1);
    }
    int Fuses()
    {
        int count = 0;
        for (int m = 1; m <= 4; ++m)
            for (int n = 1; n <= 4; ++n)
                count += !Socket(m, n)->invisible;
        // Exchanges and shuffles must keep this count: seven at the start, eight once the missing
        // fuse is in.
        return count;
    }

    PieceScene ps{Board()};
    FlagHost host;
    HostGuard guard{&host};
    Canvas canvas;
    std::unique_ptr<CFuses> p;
};

TEST_F(FusesTest, SeededStartKeepsTheMissingFusesSocketEmpty)
{
    EXPECT_EQ(p->mTypeID, 1001);
    // The nine sockets empty before the shuffle, which leaves seven fuses on the board. The test
    // replays the same seeded swaps on this set and compares the result.
    std::set<std::string> empty = {"STATIC_1_2", "STATIC_1_3", "STATIC_1_4", "STATIC_2_1", "STATIC_2_2",
                                   "STATIC_2_3", "STATIC_3_3", "STATIC_4_1", "STATIC_4_3"};
    Orvo::CrtSRand(101);
    for (int k = 0; k < 10; ++k) {
        // The draws must come in this order, column before row for both sockets, or the replay
        // drifts away from the puzzle's own sequence.
        int b = Orvo::CrtRand() % 4 + 1, a = Orvo::CrtRand() % 4 + 1;
        int d = Orvo::CrtRand() % 4 + 1, c = Orvo::CrtRand() % 4 + 1;
        std::string x = SocketName(a, b), y = SocketName(c, d);
        // A swap that touches the missing fuse's socket is dropped only after its four numbers are
        // drawn, so the later swaps still use the same numbers.
        if (x == "STATIC_2_3" || y == "STATIC_2_3")
            continue;
        // Both states are read before either is changed. If x and y are the same socket, erasing
        // and reinserting leaves it as it was.
        bool xEmpty = empty.count(x) != 0, yEmpty = empty.count(y) != 0;
        empty.erase(x);
        empty.erase(y);
        if (yEmpty)
            empty.insert(x);
        if (xEmpty)
            empty.insert(y);
    }
    for (int m = 1; m <= 4; ++m)
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Socket(m, n)->invisible, empty.count(SocketName(m, n)) != 0) << SocketName(m, n);
    EXPECT_EQ(Fuses(), 7);
    EXPECT_TRUE(Socket(2, 3)->invisible);
    EXPECT_FALSE(ps.Obj("DECOR")->flags & Orvo::kFlagStatic);
    EXPECT_TRUE(ps.Obj("CURSOR_FUSE")->hidden);
    EXPECT_EQ(p->SparkSource(), Socket(2, 3));
    // So long a time keeps the socket sparking until the fuse is set, when it drops to 0.
    EXPECT_EQ(p->SparkTime(), 10000000);
    EXPECT_EQ(p->Held(), -1);
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(FusesTest, BeforeTheFuseIsSetLampsFlickerTheSocketSparksAndClicksSayWhy)
{
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    Orvo::SceneObject* source = Socket(2, 3);
    // Collects the lamps seen out and seen lit; with flickering, each of the eight must turn up in
    // both sets.
    std::set<std::string> seenOut, seenOn;
    for (int k = 0; k < 200; ++k) {
        p->Update(1);
        ps.scene->Update(1); // fades run
        for (int set = 1; set <= 2; ++set)
            for (int n = 1; n <= 4; ++n) {
                const std::string name = "Lamp_" + std::to_string(set) + "_" + std::to_string(n);
                (Lit(ps.Obj(name)) ? seenOn : seenOut).insert(name);
            }
    }
    EXPECT_EQ(seenOut.size(), 8u);
    EXPECT_EQ(seenOn.size(), 8u);
    // One spark per update, from 40 px beside the empty socket, at speed 15; each lives a third of a second.
    const auto& sparks = p->Emitter().particles;
    // At one spark per update and a life of about 33 ticks, the count levels off near 33 however
    // long the loop runs.
    EXPECT_GE(sparks.size(), 30u);
    EXPECT_LE(sparks.size(), 34u);
    for (const Orvo::Particle& s : sparks) {
        // Going back along the velocity by the spark's age gives its starting point.
        const float startX = s.x - s.vx * s.age, startY = s.y - s.vy * s.age;
        EXPECT_NEAR(std::fabs(startX - source->x), 40, 1e-3);
        EXPECT_NEAR(startY, source->y, 1e-3);
        EXPECT_NEAR(std::hypot(s.vx, s.vy), 15, 1e-3);
        EXPECT_EQ(s.b, 255);
    }

    Click(1, 1);
    p->MouseDown(5, 5, 1);
    // Both clicks bring the banner, the one on a socket and the one on bare background.
    EXPECT_EQ(host.Count("banner <FUSE_MISSED>"), 2);
    EXPECT_EQ(p->Held(), -1);

    struct Case {
        int x, y;
        bool magnify;
    };
    // The edges are strict: x must lie between 30 and 610 and y between 30 and 450, so 31 and 609
    // pass while 30 and 610 do not.
    const Case cases[] = {{31, 31, true}, {30, 100, false}, {100, 30, false}, {609, 449, true}, {610, 100, false},
                          {100, 450, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        int before = host.Count("cursor magnify");
        p->MouseMove(c.x, c.y);
        p->Draw(canvas.g.get());
        EXPECT_EQ(host.Count("cursor magnify") - before, c.magnify ? 1 : 0);
    }
}

TEST_F(FusesTest, SettingTheFuseStopsTheSparksAndLightsTheLamps)
{
    SetFuse();
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<FUSES_INSTRUCTIONS>");
    EXPECT_EQ(p->SparkTime(), 0);
    EXPECT_EQ(Fuses(), 8);
    // Each lamp is out only while its line holds exactly its number of fuses.
    const int columnWanted[4] = {2, 2, 1, 3}, rowWanted[4] = {1, 2, 3, 2};
    for (int k = 1; k <= 4; ++k) {
        int column = 0, row = 0;
        for (int j = 1; j <= 4; ++j) {
            // Set 1 counts down a column and set 2 along a row, hence the swapped indices.
            column += !Socket(j, k)->invisible;
            row += !Socket(k, j)->invisible;
        }
        EXPECT_EQ(Lit(ps.Obj("Lamp_1_" + std::to_string(k))), column != columnWanted[k - 1]) << k;
        EXPECT_EQ(Lit(ps.Obj("Lamp_2_" + std::to_string(k))), row != rowWanted[k - 1]) << k;
    }
    const size_t sparks = p->Emitter().particles.size();
    p->Update(1);
    // A long step ages the old sparks, and since the spark time is 0, no new ones may join them.
    p->Update(100);
    EXPECT_LT(p->Emitter().particles.size(), sparks + 1);
    EXPECT_EQ(host.Count("banner <FUSE_MISSED>"), 0);
}

TEST_F(FusesTest, FusesAreCarriedPutBackAndExchanged)
{
    SetFuse();
    // Finds the first full and the first empty socket, as the shuffle decides where they are. Zero
    // means not found, because rows and columns start at 1.
    int fm = 0, fn = 0, em = 0, en = 0;
    for (int m = 1; m <= 4; ++m)
        for (int n = 1; n <= 4; ++n) {
            if (Socket(m, n)->invisible && !em) {
                em = m;
                en = n;
            } else if (!Socket(m, n)->invisible && !fm) {
                fm = m;
                fn = n;
            }
        }
    ASSERT_TRUE(fm && em);
    // Nothing in hand: an empty socket does nothing.
    Click(em, en);
    EXPECT_EQ(p->Held(), -1);
    EXPECT_EQ(Fuses(), 8);

    Click(fm, fn);
    // The held value is the scene index of the socket the fuse came from, and that socket shows
    // empty meanwhile.
    EXPECT_EQ(p->Held(), ps.Index(SocketName(fm, fn)));
    EXPECT_TRUE(Socket(fm, fn)->invisible);
    EXPECT_EQ(host.Count("sound SPARK"), 0);
    p->MouseMove(300, 300);
    p->Draw(canvas.g.get());
    EXPECT_EQ(ps.Obj("CURSOR_FUSE")->x, 300);
    EXPECT_TRUE(canvas.Drawn(300, 300));

    // Back where it came from, with sparks for a tenth of a second.
    Click(fm, fn);
    EXPECT_EQ(p->Held(), -1);
    EXPECT_FALSE(Socket(fm, fn)->invisible);
    EXPECT_EQ(host.Count("sound SPARK"), 1);
    EXPECT_EQ(p->SparkSource(), Socket(fm, fn));
    EXPECT_FLOAT_EQ(p->SparkTime(), 0.1f);
    size_t before = p->Emitter().particles.size();
    for (int k = 0; k < 20; ++k)
        p->Update(1);
    // A tenth of a second is ten ticks, so 20 updates add only ten sparks. None of these has died
    // yet, as each lives about 33 ticks.
    EXPECT_EQ(p->Emitter().particles.size(), before + 10);

    // With a fuse in hand, a full socket gives its fuse for the carried one, which goes home.
    int om = 0, on = 0;
    for (int m = 1; m <= 4 && !om; ++m)
        for (int n = 1; n <= 4 && !om; ++n)
            if (!Socket(m, n)->invisible && (m != fm || n != fn)) {
                om = m;
                on = n;
            }
    Click(fm, fn);
    Click(om, on);
    // The carried fuse does not go into the clicked socket but back to its own, and the clicked
    // fuse is now in hand. The sparks therefore fly at the home socket, where a fuse landed.
    EXPECT_FALSE(Socket(fm, fn)->invisible);
    EXPECT_TRUE(Socket(om, on)->invisible);
    EXPECT_EQ(p->Held(), ps.Index(SocketName(om, on)));
    EXPECT_EQ(p->SparkSource(), Socket(fm, fn));
    EXPECT_EQ(host.Count("sound SPARK"), 2);
    // Only sockets count.
    p->MouseDown(500, 100, 1);
    EXPECT_EQ(p->Held(), ps.Index(SocketName(om, on)));
}

TEST_F(FusesTest, SolvedWhenEveryLineHoldsItsNumber)
{
    SetFuse();
    // Rows m (lamps 2) want 1, 2, 3, 2 fuses, columns n (lamps 1) 2, 2, 1, 3.
    const bool goal[4][4] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 0, 0}};
    // Each round moves one misplaced fuse to an empty goal socket, so eight rounds are enough; the
    // limit of 16 only ends a run that makes no progress.
    for (int moves = 0; moves < 16 && !p->IsSolved(); ++moves) {
        int fm = 0, fn = 0, em = 0, en = 0;
        for (int m = 1; m <= 4; ++m)
            for (int n = 1; n <= 4; ++n) {
                bool full = !Socket(m, n)->invisible;
                if (full && !goal[m - 1][n - 1] && !fm) {
                    fm = m;
                    fn = n;
                }
                if (!full && goal[m - 1][n - 1] && !em) {
                    em = m;
                    en = n;
                }
            }
        // With eight fuses for eight goal sockets, a misplaced fuse always leaves a goal socket
        // empty, so both are found until the board is right.
        ASSERT_TRUE(fm && em);
        EXPECT_EQ(host.Count("action SOLVED"), 0);
        Click(fm, fn);
        Click(em, en);
    }
    EXPECT_TRUE(p->IsSolved());
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    for (int set = 1; set <= 2; ++set)
        for (int k = 1; k <= 4; ++k)
            EXPECT_FALSE(Lit(ps.Obj("Lamp_" + std::to_string(set) + "_" + std::to_string(k))));
    EXPECT_FALSE(p->IsInPlay());
    Click(1, 4);
    EXPECT_EQ(p->Held(), -1);
    p->Update(1);
    // The report comes once, with the last fuse; later updates do not repeat it.
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST_F(FusesTest, SkipLeavesTheBoard)
{
    SetFuse();
    const int fuses = Fuses();
    // The skip ends play without moving a fuse or reporting SOLVED itself.
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(Fuses(), fuses);
    Click(1, 1);
    EXPECT_EQ(p->Held(), -1);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
}

TEST(FusesScenes, MissingObjectsAndNoSceneDoNotCrash)
{
    FlagHost host;
    HostGuard guard(&host);
    Canvas canvas;
    // One socket and a stone, with no lamps and no fuse to draw in hand, so lookups of the other
    // objects find nothing.
    PieceScene ps({{"STATIC_1_1", 100, 100}, {"STONE", 200, 100}});
    for (Orvo::QelFile* scene : {ps.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        // The flag is cleared so that the pass with a null scene also starts before the fuse is
        // set.
        host.flags.clear();
        CFuses p(scene);
        for (int k = 0; k < 30; ++k)
            p.Update(1);
        host.flags.insert("FUSE_SET");
        p.Update(1);
        p.MouseDown(100, 100, 1);
        p.MouseMove(200, 100);
        p.Draw(canvas.g.get());
        p.MouseDown(200, 100, 1);
        p.MouseDown(100, 100, 1);
        p.CheckLamps();
        // Drawing must also cope with a null graphics pointer.
        p.Draw(nullptr);
    }
}

} // namespace

}  // namespace CFusesTest
