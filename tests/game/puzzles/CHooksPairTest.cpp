// The pair-matching puzzles: selection, matches that hide both pieces (the fish with their linked
// children), the one report, the skip and pairs that come back hidden from a saved game.
#include "PieceSceneFixture.h"

#include "game/puzzles/CHooksPair.h"
#include "game/puzzles/CStonesPair.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/shell/KeyValueStore.h"
#include "PuzzleScreenFixture.h"

#include <gtest/gtest.h>

namespace CHooksPairTest {

using namespace PieceTest;

namespace {

// Builds the name by which a pair is matched: pair 4, side 2 of "Fish" gives "Fish_4-2".
std::string PieceName(const char* prefix, int pair, int side)
{
    return std::string(prefix) + "_" + std::to_string(pair) + "-" + std::to_string(side);
}

// Pieces in a row, pair p side s at x = 20 + 20 * (2p + s), y 20; extra objects follow.
std::vector<Piece> Pieces(const char* prefix, int pairs, std::vector<Piece> extra = {})
{
    // Pairs and sides count from 1. Extras are appended after the row, so the pieces keep the same
    // scene order with or without them.
    std::vector<Piece> v;
    for (int p = 1; p <= pairs; ++p)
        for (int s = 1; s <= 2; ++s)
            v.push_back({PieceName(prefix, p, s), 20 + 20 * (2 * p + s), 20});
    for (auto& e : extra)
        v.push_back(e);
    return v;
}

// The x at which Pieces puts this piece; both must use the same formula or clicks miss. X(1, 2) is
// 100 and X(2, 1) is 120, so no two pieces share a place.
int X(int pair, int side) { return 20 + 20 * (2 * pair + side); }

// The caller owns the result. The type check is an EXPECT because ASSERT macros work only in
// functions that return void.
template <class T> std::unique_ptr<T> Make(const char* name, Orvo::QelFile* scene)
{
    CEventListener* p = MakePuzzle(name, scene);
    EXPECT_NE(dynamic_cast<T*>(p), nullptr);
    return std::unique_ptr<T>(static_cast<T*>(p));
}

TEST(PairPuzzles, WrongPartnerReselectsThenMatchesAndSolvesOnce)
{
    // Every fish has a linked child that hides with it.
    std::vector<Piece> extra;
    // The children lie together at (600, 600), far from the row, so clicks on the fish cannot land
    // on them.
    for (int p = 1; p <= 9; ++p)
        for (int s = 1; s <= 2; ++s)
            extra.push_back({"Hook_" + std::to_string(p) + "_" + std::to_string(s), 600, 600});
    PieceScene ps(Pieces("Fish", 9, extra));
    for (int p = 1; p <= 9; ++p)
        for (int s = 1; s <= 2; ++s)
            ps.Obj(PieceName("Fish", p, s))->shadow = ps.Obj("Hook_" + std::to_string(p) + "_" + std::to_string(s));
    RecordingHost host;
    HostGuard guard(&host);
    // The name is in lower case here and in mixed case in later tests; the factory takes both.
    auto puzzle = Make<CHooksPair>("hookspair", ps.get());
    EXPECT_TRUE(puzzle->IsInPlay());
    EXPECT_EQ(puzzle->GetInstructions(), "<FISHPAIR_INSTRUCTIONS>");

    // The second fish belongs to another pair, so nothing is hidden and it becomes the new
    // selection in place of the first.
    puzzle->MouseDown(X(3, 1), 20, 1);
    puzzle->MouseDown(X(4, 2), 20, 1);
    EXPECT_FALSE(ps.Obj("Fish_3-1")->hidden);
    EXPECT_FALSE(ps.Obj("Fish_4-2")->hidden);
    // The selection is the piece's index in the scene, with -1 for none.
    EXPECT_EQ(puzzle->state.selection, ps.Index("Fish_4-2"));
    puzzle->MouseDown(X(4, 2), 20, 1); // the selected piece again keeps it
    EXPECT_EQ(puzzle->state.selection, ps.Index("Fish_4-2"));
    puzzle->MouseDown(X(4, 1), 20, 1);
    EXPECT_TRUE(ps.Obj("Fish_4-1")->hidden);
    EXPECT_TRUE(ps.Obj("Fish_4-2")->hidden);
    EXPECT_TRUE(ps.Obj("Hook_4_1")->hidden);
    EXPECT_EQ(puzzle->state.selection, -1);
    // One sound for each of the four clicks that hit a fish, including the wrong partner and the
    // repeated click.
    EXPECT_EQ(host.Count("sound wood_click"), 4);

    // A hidden piece cannot be hit; a miss plays nothing.
    size_t before = host.log.size();
    puzzle->MouseDown(X(4, 1), 20, 1);
    puzzle->MouseDown(5, 300, 1);
    EXPECT_EQ(host.log.size(), before);

    for (int p = 1; p <= 9; ++p)
        if (p != 4) {
            // Takes side 2 first, the other way round from most tests: either piece of a pair may
            // open the match.
            puzzle->MouseDown(X(p, 2), 20, 1);
            puzzle->MouseDown(X(p, 1), 20, 1);
        }
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_FALSE(puzzle->IsInPlay());
    EXPECT_EQ(puzzle->GetInstructions(), "");
    // The fish here is already hidden and the puzzle solved, so the click must not bring a second
    // report.
    puzzle->MouseDown(X(1, 1), 20, 1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST(PairPuzzles, StonesAreInPlayOnlyWhileNoraspShows)
{
    // Gravel shares its place with Stone_16-2, since 20 + 20 * (2 * 16 + 2) = 700. The empty log
    // after the click there shows that the stone was not selected either.
    PieceScene ps(Pieces("Stone", 17, {{"NORASP", 700, 700}, {"Gravel", 700, 20}}));
    RecordingHost host;
    HostGuard guard(&host);
    auto puzzle = Make<CStonesPair>("StonesPair", ps.get());
    EXPECT_TRUE(puzzle->IsInPlay());
    ps.Obj("NORASP")->hidden = true;
    EXPECT_FALSE(puzzle->IsInPlay());
    EXPECT_EQ(puzzle->GetInstructions(), "");
    // Clicks are still taken; names outside the letter are not.
    puzzle->MouseDown(700, 20, 1);
    EXPECT_TRUE(host.log.empty());
    puzzle->MouseDown(X(1, 1), 20, 1);
    puzzle->MouseDown(X(1, 2), 20, 1);
    EXPECT_TRUE(ps.Obj("Stone_1-1")->hidden);
    EXPECT_EQ(host.Count("sound stone_click"), 2);
}

TEST(PairPuzzles, SkipHidesEveryPieceAndLeavesTheReportToTheScreen)
{
    PieceScene ps(Pieces("Stone", 17, {{"NORASP", 700, 700}}));
    RecordingHost host;
    HostGuard guard(&host);
    auto puzzle = Make<CStonesPair>("StonesPair", ps.get());
    puzzle->fSkip = 1.0f;
    EXPECT_TRUE(PuzzleScreenTest::SkippedOnScreen(puzzle.get()));
    EXPECT_TRUE(host.log.empty()) << "the screen reports the skip, not the puzzle";
    for (int p = 1; p <= 17; ++p)
        EXPECT_TRUE(ps.Obj(PieceName("Stone", p, 1))->hidden && ps.Obj(PieceName("Stone", p, 2))->hidden) << p;
    EXPECT_FALSE(puzzle->IsInPlay());
}

TEST(PairPuzzles, FishWithoutChildrenAndMissingPiecesDoNoHarm)
{
    // Pair 9 lacks its second fish: it can never be matched, so the puzzle stays unsolved.
    std::vector<Piece> pieces = Pieces("Fish", 8, {{"Fish_9-1", 500, 20}});
    PieceScene ps(pieces);
    RecordingHost host;
    HostGuard guard(&host);
    auto puzzle = Make<CHooksPair>("HooksPair", ps.get());
    for (int p = 1; p <= 8; ++p) {
        puzzle->MouseDown(X(p, 1), 20, 1);
        puzzle->MouseDown(X(p, 2), 20, 1);
    }
    EXPECT_TRUE(ps.Obj("Fish_8-2")->hidden);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
    // Skip returns false, yet it hides the pieces that are there, even one without a partner.
    EXPECT_TRUE(puzzle->Skip() == false);
    EXPECT_TRUE(ps.Obj("Fish_9-1")->hidden);
}

TEST(PairPuzzles, SavedHiddenPiecesStayMatchedAfterLoadAndRestart)
{
    PieceScene ps(Pieces("Fish", 9));
    RecordingHost host;
    HostGuard guard(&host);
    auto puzzle = Make<CHooksPair>("HooksPair", ps.get());
    // Stops one pair short of solved, so the single report counted further down must come from the
    // loaded puzzle.
    for (int p = 1; p <= 8; ++p) {
        puzzle->MouseDown(X(p, 1), 20, 1);
        puzzle->MouseDown(X(p, 2), 20, 1);
    }
    // The puzzle writes no keys of its own; which pieces are hidden travels with the scene's
    // object states, saved separately below.
    ExpectNoSavedKeys(*puzzle, ps.dir.Path());
    KeyValueStore store;
    ASSERT_TRUE(puzzle->SaveState(&store));
    ASSERT_TRUE(ps.scene->SaveObjectStates(store, 3));

    PieceScene fresh(Pieces("Fish", 9));
    // The hidden pieces are restored before the puzzle is made on this scene, so it starts with
    // eight pairs already gone.
    ASSERT_TRUE(fresh.scene->LoadObjectStates(store, 3));
    auto loaded = Make<CHooksPair>("HooksPair", fresh.get());
    EXPECT_TRUE(loaded->LoadState(&store));
    EXPECT_TRUE(loaded->IsInPlay()) << "the solved mark is not saved";
    EXPECT_TRUE(fresh.Obj("Fish_5-2")->hidden);
    // Matching the last pair alone must solve it, which shows that the eight restored pairs count
    // as matched.
    loaded->MouseDown(X(9, 1), 20, 1);
    loaded->MouseDown(X(9, 2), 20, 1);
    EXPECT_EQ(host.Count("action SOLVED"), 1);

    // A restart works on a freshly loaded scene: all pieces back, nothing selected.
    PieceScene again(Pieces("Fish", 9));
    auto restarted = Make<CHooksPair>("HooksPair", again.get());
    EXPECT_EQ(restarted->state.selection, -1);
    EXPECT_FALSE(again.Obj("Fish_1-1")->hidden);
}

} // namespace

}  // namespace CHooksPairTest
