// The swap puzzles: their start positions, swaps to the solution with the report, skips, and
// starts that are the same after a restart.
#include "PieceSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CArcSwap.h"
#include "game/puzzles/CBookSwap.h"
#include "game/puzzles/CColorSwap.h"
#include "game/puzzles/CELock.h"
#include "game/puzzles/CTokenSwap.h"
#include "game/puzzles/CTokenSwap1.h"
#include "game/puzzles/CTokenSwap2.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace CTokenSwapTest {

using namespace PieceTest;

namespace {

// The tests pass the factory names in differing case, such as "tokenswap" and "TokenSwap", and
// expect the same class from both. The returned pointer owns the puzzle, so a test declares it
// after its scene and host: locals die in reverse order, and the puzzle goes first.
template <class T> std::unique_ptr<T> Make(const char* name, Orvo::QelFile* scene)
{
    CEventListener* p = MakePuzzle(name, scene);
    EXPECT_NE(dynamic_cast<T*>(p), nullptr) << name;
    return std::unique_ptr<T>(static_cast<T*>(p));
}

// Pieces "1" to "n" at x = 40 n, y = 40 (a row), plus extras.
std::vector<Piece> Row(int n, std::vector<Piece> extra = {})
{
    // The extras come after the numbered pieces, so piece n keeps list index n - 1 whatever a test
    // adds.
    std::vector<Piece> v;
    for (int i = 1; i <= n; ++i)
        v.push_back({std::to_string(i), 40 * i, 40});
    for (auto& e : extra)
        v.push_back(e);
    return v;
}

// Where token n stands now, as a screen point for a click.
void ClickToken(CEventListener& p, PieceScene& ps, int n)
{
    // The position is read at the moment of the click, so n names the token and not the place.
    // After a swap the same call follows the token to where it stands now.
    Orvo::SceneObject* o = ps.Obj(std::to_string(n));
    p.MouseDown(int(o->x), int(o->y), 1);
}

// The default of 100 updates is long enough for a swap to end. Callers need that before the next
// click or before they compare positions, because a click during a glide is dropped.
void Glide(CEventListener& p, int updates = 100)
{
    for (int i = 0; i < updates; ++i)
        p.Update(1.0f);
}

TEST(TokenSwap, StartsMirroredGlidesHomeAndReportsInEveryUpdateWhileHome)
{
    // No_Circle stands far from the row, so a click on a token can't hit it by accident.
    PieceScene ps(Row(8, {{"No_Circle", 600, 600}}));
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CTokenSwap>("tokenswap", ps.get());
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        // The start mirrors the row: token 1 stands at 40 * 8 = 320 and token 8 at 40. The green
        // tint of 200 marks a token away from home; it is 255 again at the end of the test.
        EXPECT_EQ(ps.Obj(std::to_string(n))->x, 40 * (9 - n));
        EXPECT_EQ(ps.Obj(std::to_string(n))->tintG, 200);
    }
    // While the cover shows, clicks are ignored and there is no play, but tokens still update.
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    ClickToken(*p, ps, 1);
    EXPECT_TRUE(host.log.empty());
    ps.Obj("No_Circle")->hidden = true;
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<CIRCLESWAP_INSTRUCTIONS>");

    // Swapping n with 9 - n handles the pairs 1-8, 2-7, 3-6 and 4-5. No token is in two pairs, so
    // each swap brings two tokens home and the fourth completes the row.
    for (int n = 1; n <= 4; ++n) {
        ClickToken(*p, ps, n);
        ClickToken(*p, ps, 9 - n);
        // A click during the glide is ignored without a sound.
        size_t before = host.log.size();
        ClickToken(*p, ps, 1);
        EXPECT_EQ(host.log.size(), before);
        Glide(*p);
    }
    // Four swaps of two clicks make eight. The click under the cover and the four made during
    // glides add nothing.
    EXPECT_EQ(host.Count("sound metalbar_click"), 8);
    EXPECT_GE(host.Count("action SOLVED"), 2);
    // The number of reports so far depends on how long the last glide took, so it is taken as a
    // base. Three more updates must then add exactly three.
    int reports = host.Count("action SOLVED");
    Glide(*p, 3);
    EXPECT_EQ(host.Count("action SOLVED"), reports + 3);
    EXPECT_EQ(ps.Obj("1")->tintG, 255);
    EXPECT_FALSE(p->IsInPlay());
}

TEST(TokenSwap, SkipMarksSolvedAndTheScreenReports)
{
    PieceScene ps(Row(8, {{"No_Circle", 600, 600}}));
    ps.Obj("No_Circle")->hidden = true;
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CTokenSwap>("TokenSwap", ps.get());
    // The skip is set directly on the field and then seen through the screen helper, so the empty
    // log shows that the puzzle itself sends no report.
    p->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(p.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    ClickToken(*p, ps, 1);
    EXPECT_TRUE(host.log.empty()) << "a skipped puzzle takes no clicks";
}

TEST(TokenSwap2, RandomStartRepeatsOnEveryCreationAndSwapsSolveIt)
{
    std::map<int, float> first;
    for (int round = 0; round < 2; ++round) {
        PieceScene ps(Row(11));
        RecordingHost host;
        HostGuard guard(&host);
        // The generator gets a different seed before each creation, 1234 and then 1235. Equal
        // starts in both rounds therefore show that the puzzle doesn't depend on the state it
        // finds.
        Orvo::CrtSRand(uint32_t(1234 + round));
        auto p = Make<CTokenSwap2>("TokenSwap2", ps.get());
        EXPECT_FALSE(p->IsInPlay());
        // The start is the same permutation every time: 11 draws in pairs after seed 101.
        Orvo::CrtSRand(101);
        // Twelve entries let the tokens 1 to 11 be used as indexes directly; entry 0 is unused.
        // place[n] is the place where token n stands.
        std::vector<int> place(12);
        for (int i = 1; i <= 11; ++i)
            place[i] = i;
        for (int i = 0; i < 11; ++i) {
            // The two draws are separate statements because their order matters: a must take the
            // first number and b the second. When both are equal the swap changes nothing, but the
            // draws are still used up.
            int a = Orvo::CrtRand() % 11 + 1;
            int b = Orvo::CrtRand() % 11 + 1;
            std::swap(place[a], place[b]);
        }
        for (int n = 1; n <= 11; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(ps.Obj(std::to_string(n))->x, 40 * place[n]);
            if (round == 0)
                first[n] = ps.Obj(std::to_string(n))->x;
            else
                EXPECT_EQ(ps.Obj(std::to_string(n))->x, first[n]);
        }
        // Selection sort by swaps: put the token that belongs at place k there.
        for (int k = 1; k <= 11; ++k) {
            // Finds the token now at place k. If token 3 stands at x = 40 and token 1 at x = 200,
            // then for k = 1 standing is 3, and the swap puts token 1 at 40 and token 3 at 200.
            // Places before k are already right and are not touched again.
            int standing = 0;
            for (int n = 1; n <= 11; ++n)
                if (int(ps.Obj(std::to_string(n))->x) == 40 * k)
                    standing = n;
            // Without this the two clicks would both land on token k, which is no swap.
            if (standing == k)
                continue;
            ClickToken(*p, ps, k);
            ClickToken(*p, ps, standing);
            // The next search compares x with exact multiples of 40, so the tokens must have
            // arrived first.
            Glide(*p);
        }
        EXPECT_GE(host.Count("action SOLVED"), 1);
        for (int n = 1; n <= 11; ++n)
            EXPECT_EQ(ps.Obj(std::to_string(n))->x, 40 * n);
    }
}

TEST(ELock, NeedsTheOpenDoorSwapsHeightsAndSolvesOnce)
{
    std::vector<Piece> bars;
    // Each bar has its own x and its own y. The swap exchanges heights while x stays, so the bars
    // can be told apart by height: bar 1 belongs at 120 and bar 6 at 220.
    for (int i = 1; i <= 6; ++i)
        bars.push_back({std::to_string(i), 40 * i, 100 + 20 * i});
    bars.push_back({"DOOR_CLOSED", 600, 600});
    PieceScene ps(bars);
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CELock>("ELOCK", ps.get());
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        // The heights start reversed, with bar 1 at 220 and bar 6 at 120. A red tint of 128 is the
        // unselected state, and 255 marks the selected bar.
        EXPECT_EQ(ps.Obj(std::to_string(i))->y, 100 + 20 * (7 - i));
        EXPECT_EQ(ps.Obj(std::to_string(i))->tintR, 128);
    }
    EXPECT_TRUE(host.log.empty()) << "the start is not solved";
    ClickToken(*p, ps, 1);
    EXPECT_TRUE(host.log.empty()) << "the door is still closed";
    EXPECT_FALSE(p->IsInPlay());

    ps.Obj("DOOR_CLOSED")->hidden = true;
    EXPECT_TRUE(p->IsInPlay());
    ClickToken(*p, ps, 2);
    EXPECT_EQ(ps.Obj("2")->tintR, 255);
    EXPECT_EQ(ps.Obj("3")->tintR, 128);
    ClickToken(*p, ps, 2); // the selected bar again: nothing moves, selection cleared
    // -1 means that no bar is selected. The loop below relies on it, since a selection left over
    // would pair its first click with bar 2.
    EXPECT_EQ(p->selection, -1);
    EXPECT_EQ(ps.Obj("2")->tintR, 128);
    // The pairs 1-6, 2-5 and 3-4 undo the reversal. No updates are run between the clicks, because
    // the bars change height at once.
    for (int i = 1; i <= 3; ++i) {
        ClickToken(*p, ps, i);
        ClickToken(*p, ps, 7 - i);
    }
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    // Two clicks on bar 2 and six in the loop make eight. The click at the closed door was silent,
    // and the one after the solution must be silent too.
    EXPECT_EQ(host.Count("sound metalbar_click"), 8);
    EXPECT_FALSE(p->IsInPlay());
    ClickToken(*p, ps, 1);
    EXPECT_EQ(host.Count("sound metalbar_click"), 8);
}

TEST(BookSwap, SwapsPlacesAndSkipPutsTheBooksHome)
{
    RecordingHost host;
    HostGuard guard(&host);
    {
        PieceScene ps(Row(5));
        auto p = Make<CBookSwap>("bookswap", ps.get());
        // Book i starts at place start[i - 1]. Book 3 is already home in the middle, so the swaps
        // 1-5 and 4-2 are enough, and the first of them must not report yet.
        const int start[] = {5, 4, 3, 2, 1};
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(ps.Obj(std::to_string(i))->x, 40 * start[i - 1]) << i;
        EXPECT_EQ(p->GetInstructions(), "<CE_BOOK_SWAP_INSTRUCTIONS>");
        ClickToken(*p, ps, 1);
        ClickToken(*p, ps, 5);
        EXPECT_EQ(host.Count("action SOLVED"), 0);
        ClickToken(*p, ps, 4);
        ClickToken(*p, ps, 2);
        EXPECT_EQ(host.Count("action SOLVED"), 1);
        EXPECT_EQ(host.Count("sound book"), 4);
        EXPECT_FALSE(p->IsInPlay());
    }
    // Both halves of the test share one host, so the sounds and the report of the first half have
    // to go before the log can be expected empty.
    host.log.clear();
    PieceScene ps(Row(5));
    auto p = Make<CBookSwap>("BookSwap", ps.get());
    p->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(p.get()));
    // The skip itself moves the books: they started reversed and nobody clicked, yet each one is
    // now at its own place.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(ps.Obj(std::to_string(i))->x, 40 * i) << i;
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    // Positions are not saved: the puzzle keeps no keys of its own.
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST(SwapTint, TheClickedPieceIsLitWhereverItStandsInTheList)
{
    // The last piece sent to the back of the list: every piece's place is then one past its load
    // index, so a tint by load index would light the clicked piece's neighbour.
    struct Case {
        const char* name;
        int pieces;
        bool heights; // the swap exchanges centre y, else centre x
    } cases[] = {{"elock", 6, true}, {"bookswap", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        HostGuard guard(&host);
        PieceScene ps(Row(c.pieces, {{"DOOR_CLOSED", 600, 600}}));
        // The class differs from case to case, so the puzzle is held by its base type and not
        // through Make.
        std::unique_ptr<CEventListener> p(MakePuzzle(c.name, ps.get()));
        ASSERT_TRUE(p);
        ps.Obj("DOOR_CLOSED")->hidden = true;
        Orvo::QelFile* scene = ps.get();
        // This has to come after the creation, when the puzzle has already taken its pieces in
        // load order. Moving the piece earlier would leave load index and list place in step, and
        // the test would prove nothing.
        scene->SendToBack(scene->PositionOf(ps.Obj(std::to_string(c.pieces))));
        ClickToken(*p, ps, 2);
        for (int i = 1; i <= c.pieces; ++i)
            EXPECT_EQ(ps.Obj(std::to_string(i))->tintR, i == 2 ? 255 : 128) << i;
        // The second click swaps the two pieces it names.
        auto along = [&](const char* n) { return c.heights ? ps.Obj(n)->y : ps.Obj(n)->x; };
        // Both values are taken before the second click, which overwrites them. In the book
        // puzzle, book 2 stands at 160 and book 4 at 80, and they must change over.
        const float two = along("2"), four = along("4");
        ClickToken(*p, ps, 4);
        EXPECT_EQ(along("2"), four);
        EXPECT_EQ(along("4"), two);
    }
}

// Ring r piece p at (40 p, 100 r).
std::vector<Piece> Rings()
{
    std::vector<Piece> v;
    for (int r = 1; r <= 2; ++r)
        for (int p = 1; p <= 8; ++p)
            v.push_back({"PIECE_" + std::to_string(p) + "_" + std::to_string(r), 40 * p, 100 * r});
    v.push_back({"BOARD", 600, 600});
    return v;
}

// The piece comes first and the ring second: ArcName(2, 1) is "PIECE_2_1", the second arc of ring
// 1.
std::string ArcName(int p, int r) { return "PIECE_" + std::to_string(p) + "_" + std::to_string(r); }

// The place of an arc on its ring in degrees.
int Place(PieceScene& ps, int p, int r)
{
    // An arc's home is 45 degrees times its number less one, and its angle is subtracted from
    // that. Arc 3 turned by 90 gives 90 - 90 = 0, while arc 1 turned by 90 gives -90, which the
    // next line makes 270.
    int s = int(float((p - 1) * 45) - ps.Obj(ArcName(p, r))->angle);
    // In C++ the remainder of a negative number is negative or zero, so 360 is added before the
    // second remainder to bring the result into 0 to 359.
    return ((s % 360) + 360) % 360;
}

TEST(ArcSwap, SeededStartSwapsOnOneRingOnlyAndTheRingsTurnHomeAfterSolving)
{
    RecordingHost host;
    HostGuard guard(&host);
    PieceScene first(Rings());
    auto p = Make<CArcSwap>("arcswap", first.get());
    PieceScene second(Rings());
    auto q = Make<CArcSwap>("ArcSwap", second.get());
    bool scrambled = false;
    for (int r = 1; r <= 2; ++r)
        for (int n = 1; n <= 8; ++n) {
            float a = first.Obj(ArcName(n, r))->angle;
            EXPECT_EQ(a, second.Obj(ArcName(n, r))->angle) << "the same start every time";
            EXPECT_TRUE(a >= 0 && a < 360);
            scrambled = scrambled || a != 0;
        }
    // Equal starts alone would also hold if no arc had been turned, so at least one angle must
    // differ from 0.
    EXPECT_TRUE(scrambled);
    EXPECT_EQ(p->GetInstructions(), "<ARCSWAP_INSTRUCTIONS>");

    // Across rings and onto itself: nothing turns, the selection clears.
    float before = first.Obj(ArcName(1, 1))->angle;
    // A swap changes the angles but not x and y, so (40 n, 100 r) picks arc n of ring r throughout
    // the test. These two clicks name arc 1 of both rings.
    p->MouseDown(40, 100, 1);
    p->MouseDown(40, 200, 1);
    EXPECT_EQ(p->selection, -1);
    p->MouseDown(40, 100, 1);
    p->MouseDown(40, 100, 1);
    EXPECT_EQ(first.Obj(ArcName(1, 1))->angle, before);
    p->MouseDown(600, 600, 1); // not an arc
    // The four clicks on arcs sound even though none of them led to a swap. The click on BOARD is
    // silent.
    EXPECT_EQ(host.Count("sound wood_click"), 4);

    // Put every arc at its place counted from arc 1.
    for (int r = 1; r <= 2; ++r)
        for (int n = 2; n <= 8; ++n) {
            // The order is measured from arc 1, wherever it stands, so a ring counts as solved in
            // a turned position as well. With arc 1 at 90, arc 3 belongs at 90 + 2 * 45 = 180.
            int want = (Place(first, 1, r) + (n - 1) * 45) % 360;
            // Looks for the arc that occupies the wanted place and exchanges it with arc n. The
            // search can leave out arc 1, because the wanted place is 45 to 315 degrees away from
            // it. If arc n is already right, no other arc matches and nothing is clicked.
            for (int m = 2; m <= 8; ++m)
                if (m != n && Place(first, m, r) == want) {
                    p->MouseDown(40 * n, 100 * r, 1);
                    p->MouseDown(40 * m, 100 * r, 1);
                }
            ASSERT_EQ(Place(first, n, r), want) << n << " " << r;
        }
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_FALSE(p->IsInPlay());
    // The solved rings may still stand turned as a whole; these updates give them time to reach
    // angle 0 exactly.
    for (int i = 0; i < 800; ++i)
        p->Update(1.0f);
    for (int r = 1; r <= 2; ++r)
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(first.Obj(ArcName(n, r))->angle, 0.0f);

    // A skip reports through the screen but leaves the arcs in play.
    host.log.clear();
    q->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(q.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    EXPECT_TRUE(q->IsInPlay()) << "a skipped rose still counts as in play";
    EXPECT_EQ(q->GetInstructions(), "<ARCSWAP_INSTRUCTIONS>");
    // ... and still takes moves: two arcs of one ring on different places exchange them.
    const int from = Place(second, 2, 1), to = Place(second, 5, 1);
    // If both arcs had the same place, the exchange below would pass without anything having
    // moved.
    ASSERT_NE(from, to);
    q->MouseDown(40 * 2, 100, 1);
    q->MouseDown(40 * 5, 100, 1);
    EXPECT_EQ(Place(second, 2, 1), to);
    EXPECT_EQ(Place(second, 5, 1), from);
}

std::vector<Piece> Window()
{
    std::vector<Piece> v = Row(18);
    v.push_back({"GLASS", 600, 600});
    return v;
}

// Row n lists the neighbours of pane n and ends with 0; row 0 is unused, and panes 3 and 10 have
// none. The lists are not symmetric: 9 names 16, but 16 doesn't name 9. Code that looks for
// clashes must therefore read both panes' lists.
const int kGlassNeighbours[19][8] = {
    {0},
    {17, 15, 5, 2, 6, 16, 0}, {1, 14, 16, 5, 0}, {0}, {18, 6, 13, 8, 0}, {2, 14, 1, 15, 0},
    {4, 13, 1, 0}, {8, 0}, {4, 18, 15, 11, 12, 7, 13, 0}, {13, 16, 0}, {0},
    {8, 18, 0}, {8, 0}, {9, 16, 6, 4, 15, 8, 0}, {16, 2, 5, 15, 0}, {1, 18, 8, 13, 5, 14, 0},
    {2, 2, 14, 13, 0}, {1, 0}, {8, 11, 15, 0},
};

bool Conflict(const int colour[19], int a, int b)
{
    if (a < 0 || b < 0 || a >= 19 || b >= 19)
        return false;
    // Panes 3 and 10 never clash, whatever colour they have.
    return a != 3 && a != 10 && b != 3 && b != 10 && colour[a] == colour[b];
}

// Colours the panes from the given one up to 18 by backtracking, with the lower ones already
// settled. When no colour fits it returns false, and the caller goes on to its next colour. A
// failed try needs no cleaning up, since the checks read only panes up to the current one.
bool ColourFrom(int colour[19], int piece)
{
    if (piece > 18)
        return true;
    for (int c = 0; c < 4; ++c) {
        colour[piece] = c;
        bool ok = true;
        for (int q = 1; q < piece && ok; ++q)
            for (int m = 0; kGlassNeighbours[q][m] && ok; ++m)
                ok = !(kGlassNeighbours[q][m] == piece && Conflict(colour, q, piece));
        // Higher neighbours are passed over because they have no valid colour yet. They make the
        // check themselves when their turn comes, through the loop above.
        for (int m = 0; kGlassNeighbours[piece][m] && ok; ++m)
            ok = !(kGlassNeighbours[piece][m] < piece && Conflict(colour, piece, kGlassNeighbours[piece][m]));
        if (ok && ColourFrom(colour, piece + 1))
            return true;
    }
    return false;
}

TEST(ColorSwap, SeededColoursAndTheSwapThatLeavesNoNeighboursAlike)
{
    RecordingHost host;
    HostGuard guard(&host);
    PieceScene ps(Window());
    auto p = Make<CColorSwap>("COLORSWAP", ps.get());
    // The start: fixed colours, then ten seeded exchanges.
    int g[19];
    const int greens[] = {1, 7, 12, 13, 18}, yellows[] = {2, 6, 15, 17}, reds[] = {4, 9, 11, 14}, blues[] = {5, 8, 16};
    // Panes 3 and 10 are in none of the four lists and stay white, but the exchanges below can
    // move white to other panes.
    for (int& v : g)
        v = 0xFFFFFF;
    for (int n : greens) g[n] = 0x32C832;
    for (int n : yellows) g[n] = 0xC8C832;
    for (int n : reds) g[n] = 0xC83232;
    for (int n : blues) g[n] = 0x3232C8;
    Orvo::CrtSRand(101);
    for (int i = 0; i < 10; ++i) {
        int a = Orvo::CrtRand() % 18 + 1;
        int b = Orvo::CrtRand() % 18 + 1;
        std::swap(g[a], g[b]);
    }
    for (int n = 1; n <= 18; ++n) {
        Orvo::SceneObject* o = ps.Obj(std::to_string(n));
        SCOPED_TRACE(n);
        // The three channels are packed as red, green, blue to match the constants: 50, 200, 50
        // becomes 0x32C832.
        EXPECT_EQ((o->tintR << 16) | (o->tintG << 8) | o->tintB, g[n]);
        EXPECT_TRUE(o->invisible);
    }
    EXPECT_TRUE(ps.Obj("GLASS")->hidden);

    // A proper colouring with one pair exchanged; exchanging it back solves.
    int colour[19] = {};
    ASSERT_TRUE(ColourFrom(colour, 1));
    const int tints[4][3] = {{50, 200, 50}, {200, 200, 50}, {200, 50, 50}, {50, 50, 200}};
    for (int n = 1; n <= 18; ++n) {
        Orvo::SceneObject* o = ps.Obj(std::to_string(n));
        o->tintR = tints[colour[n]][0];
        o->tintG = tints[colour[n]][1];
        o->tintB = tints[colour[n]][2];
    }
    int a = 1, b = 0;
    // Looks for a pane b that has the colour of a neighbour of pane 1 but is not that neighbour,
    // and whose colour differs from pane 1's. After the exchange pane 1 then matches that
    // neighbour, so the board is surely unsolved.
    for (const int* m = kGlassNeighbours[1]; *m && !b; ++m)
        for (int n = 2; n <= 18 && !b; ++n)
            if (n != 3 && n != 10 && colour[n] == colour[*m] && colour[n] != colour[1] && n != *m)
                b = n;
    ASSERT_NE(b, 0);
    // The colours are changed directly in the scene, behind the puzzle's back, so the clicks below
    // also show that it judges the tints as they are now.
    std::swap(ps.Obj("1")->tintR, ps.Obj(std::to_string(b))->tintR);
    std::swap(ps.Obj("1")->tintG, ps.Obj(std::to_string(b))->tintG);
    std::swap(ps.Obj("1")->tintB, ps.Obj(std::to_string(b))->tintB);
    ClickToken(*p, ps, a);
    ClickToken(*p, ps, a); // onto itself: nothing changes, but the test runs
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    ClickToken(*p, ps, a);
    ClickToken(*p, ps, b);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_EQ(host.Count("sound glass_click"), 4);
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
}

// A colouring of the pieces with exactly the colours they have now, no piece sharing its colour
// with a piece of its list; found by trying colours piece by piece.
bool RecolourFrom(int colour[19], std::map<int, int>& left, int piece)
{
    if (piece > 18)
        return true;
    // The reference matters: the count is taken from the caller's map and given back when the try
    // fails, so other branches see the right stock. No key is added during the search, which keeps
    // the loop's iterators valid. After success all counts are used up.
    for (auto& [c, count] : left) {
        if (count == 0)
            continue;
        bool ok = true;
        for (int q = 1; q < piece && ok; ++q)
            for (int m = 0; kGlassNeighbours[q][m] && ok; ++m)
                ok = !(kGlassNeighbours[q][m] == piece && colour[q] == c);
        for (int m = 0; kGlassNeighbours[piece][m] && ok; ++m) {
            const int q = kGlassNeighbours[piece][m];
            ok = !(q > 0 && q < piece && colour[q] == c);
        }
        if (!ok)
            continue;
        colour[piece] = c;
        --count;
        if (RecolourFrom(colour, left, piece + 1))
            return true;
        ++count;
    }
    return false;
}

TEST(ColorSwap, APlayerSwapsTheSeededColoursApartByClicks)
{
    RecordingHost host;
    HostGuard guard(&host);
    PieceScene ps(Window());
    auto p = Make<CColorSwap>("colorswap", ps.get());
    auto tint = [&](int n) {
        const Orvo::SceneObject* o = ps.Obj(std::to_string(n));
        return (o->tintR << 16) | (o->tintG << 8) | o->tintB;
    };
    // The player looks at the window and plans where each colour goes.
    std::map<int, int> left;
    for (int n = 1; n <= 18; ++n)
        ++left[tint(n)];
    int goal[19] = {};
    ASSERT_TRUE(RecolourFrom(goal, left, 1));
    int clicks = 0;
    // Stops at the first report, because the panes may reach another valid colouring before the
    // planned one, and further clicks would then be pointless.
    for (int n = 1; n <= 18 && !host.Count("action SOLVED"); ++n) {
        if (tint(n) == goal[n])
            continue;
        int from = n + 1;
        // Takes a later pane that has the wanted colour but doesn't need it itself. One must
        // exist: the goal uses the same number of each colour as the board, and the panes before n
        // are already right.
        while (from <= 18 && (tint(from) != goal[n] || tint(from) == goal[from]))
            ++from;
        ASSERT_LE(from, 18);
        ClickToken(*p, ps, n);
        ClickToken(*p, ps, from);
        clicks += 2;
        EXPECT_EQ(tint(n), goal[n]);
    }
    EXPECT_GT(clicks, 0) << "the seeded start is not solved already";
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    // Each click on a pane gives one sound, so two are expected for every swap.
    EXPECT_EQ(host.Count("sound glass_click"), clicks);
    EXPECT_FALSE(p->IsInPlay());
}

TEST(TokenSwap1, SeededKindsUniformRowsFailAndALatinSquareSolves)
{
    std::vector<Piece> v = {{"SELECTION", 900, 700}};
    for (int k = 1; k <= 5; ++k)
        v.push_back({"Item_" + std::to_string(k), 900, 600});
    PieceScene ps(v);
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CTokenSwap1>("tokenswap1", ps.get());
    int kinds[25];
    // Five tokens of each of the five kinds, the stock that a 5 by 5 Latin square needs.
    for (int i = 0; i < 25; ++i)
        kinds[i] = i / 5;
    Orvo::CrtSRand(101);
    for (int i = 0; i < 20; ++i) {
        // The initialisers of one declaration run from left to right, so the draws go to a, b, c
        // and d in that order. a = 1 and b = 2 name token 7.
        int a = Orvo::CrtRand() % 5, b = Orvo::CrtRand() % 5, c = Orvo::CrtRand() % 5, d = Orvo::CrtRand() % 5;
        std::swap(kinds[a * 5 + b], kinds[c * 5 + d]);
    }
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(p->tokens[i].kind, kinds[i]) << i;
    EXPECT_TRUE(ps.Obj("Item_1")->hidden);
    EXPECT_TRUE(ps.Obj("SELECTION")->hidden);

    auto settle = [&] {
        for (int i = 0; i < 200; ++i) {
            p->Update(1.0f);
            p->Draw(nullptr);
        }
    };
    // Cells are 71 apart, and the point lies 3 to the right of and 3 above the cell's base: column
    // 2, row 1 gives (320, 168).
    auto clickCell = [&](int c, int r) { p->MouseDown(175 + 71 * c + 3, 100 + 71 * r - 3, 1); };
    // Rows of one kind each: a settled swap tests the board, which fails on the columns.
    for (int i = 0; i < 25; ++i)
        p->tokens[i].kind = i / 5;
    p->Draw(nullptr);
    clickCell(0, 0);
    clickCell(1, 0);
    size_t sounds = host.log.size();
    clickCell(2, 2); // during the glide: ignored
    EXPECT_EQ(host.log.size(), sounds);
    settle();
    EXPECT_EQ(host.Count("action SOLVED"), 0);

    // Sort into the square where cell (c, r) holds kind (c + r) % 5.
    for (int i = 0; i < 25; ++i)
        p->tokens[i].kind = kinds[i];
    // Gives -1 if no token stands in the cell. The conversion cuts off fractions, so the answer is
    // meaningful once the board has settled.
    auto tokenAt = [&](int c, int r) {
        for (int i = 0; i < 25; ++i)
            if (int(p->tokens[i].column) == c && int(p->tokens[i].row) == r)
                return i;
        return -1;
    };
    for (int cell = 0; cell < 25; ++cell) {
        int c = cell % 5, r = cell / 5, want = (c + r) % 5;
        if (p->tokens[tokenAt(c, r)].kind == want)
            continue;
        // Cells before this one are finished, so the search goes forward only. Row 0 becomes 0 1 2
        // 3 4 and row 1 becomes 1 2 3 4 0. The square needs five of each kind and the board has
        // five, so a later cell always holds the missing one.
        for (int later = cell + 1; later < 25; ++later)
            if (p->tokens[tokenAt(later % 5, later / 5)].kind == want) {
                clickCell(c, r);
                clickCell(later % 5, later / 5);
                settle();
                break;
            }
    }
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_FALSE(p->IsInPlay());
    settle();
    // Two hundred more updates add no report, unlike CTokenSwap, which reports in each update
    // while its tokens are home.
    EXPECT_EQ(host.Count("action SOLVED"), 1);

    PieceScene again(v);
    auto q = Make<CTokenSwap1>("TokenSwap1", again.get());
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(q->tokens[i].kind, kinds[i]) << i;
    q->fSkip = 1.0f;
    host.log.clear();
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(q.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    EXPECT_FALSE(q->IsInPlay());
}

// The selection glow draws the piece once more additively and leaves it as it was.
TEST(SwapGlow, SelectedPieceGlowsAndIsRestoredAfterTheDraw)
{
    RecordingHost host;
    HostGuard guard(&host);
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::string selected;
    } cases[] = {
        {"TokenSwap2", Row(11), "3"},
        {"ArcSwap", Rings(), "PIECE_2_1"},
        {"colorswap", Window(), "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceScene ps(c.pieces);
        std::unique_ptr<CEventListener> p(MakePuzzle(c.name, ps.get()));
        ASSERT_NE(p, nullptr);
        // The object is looked up after the creation, so the click goes to where the puzzle's
        // start has put it.
        Orvo::SceneObject* o = ps.Obj(c.selected);
        p->MouseDown(int(o->x), int(o->y), 1);
        p->Update(7.0f);
        uint32_t* bits = target.GetBits();
        // With the target cleared to 0, a pixel other than 0 at the piece's centre can come only
        // from the puzzle's own drawing.
        std::fill(bits, bits + 1280 * 800, 0u);
        p->Draw(&g);
        EXPECT_NE(target.GetBits()[int(o->y) * 1280 + int(o->x)], 0u);
        EXPECT_EQ(o->alpha, 255.0f);
        EXPECT_FALSE(o->additive);
        int selectionBefore = -2;
        // The cast gives null for the other two puzzles, which then skip the comparison. For the
        // arcs it shows that the check for saved keys leaves the selection alone.
        if (auto* arc = dynamic_cast<CArcSwap*>(p.get()))
            selectionBefore = arc->selection;
        ExpectNoSavedKeys(*p, ps.dir.Path());
        if (auto* arc = dynamic_cast<CArcSwap*>(p.get())) {
            EXPECT_EQ(arc->selection, selectionBefore);
        }
    }
}

} // namespace

}  // namespace CTokenSwapTest
