// The swap puzzles: their start positions, swaps to the solution with the report, skips, and
// starts that are the same after a restart.
#include "PieceSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CBookSwap.h"
#include "game/puzzles/CELock.h"
#include "game/puzzles/CTokenSwap.h"
#include "game/puzzles/CTokenSwap2.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

#include <map>

using namespace PieceTest;

namespace {

template <class T> std::unique_ptr<T> Make(const char* name, Orvo::QelFile* scene)
{
    CEventListener* p = MakePuzzle(name, scene);
    EXPECT_NE(dynamic_cast<T*>(p), nullptr) << name;
    return std::unique_ptr<T>(static_cast<T*>(p));
}

// Pieces "1" to "n" at x = 40 n, y = 40 (a row), plus extras.
std::vector<Piece> Row(int n, std::vector<Piece> extra = {})
{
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
    Orvo::SceneObject* o = ps.Obj(std::to_string(n));
    p.MouseDown(int(o->x), int(o->y), 1);
}

void Glide(CEventListener& p, int updates = 100)
{
    for (int i = 0; i < updates; ++i)
        p.Update(1.0f);
}

TEST(TokenSwap, StartsMirroredGlidesHomeAndReportsInEveryUpdateWhileHome)
{
    PieceScene ps(Row(8, {{"No_Circle", 600, 600}}));
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CTokenSwap>("tokenswap", ps.get());
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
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

    for (int n = 1; n <= 4; ++n) {
        ClickToken(*p, ps, n);
        ClickToken(*p, ps, 9 - n);
        // A click during the glide is ignored without a sound.
        size_t before = host.log.size();
        ClickToken(*p, ps, 1);
        EXPECT_EQ(host.log.size(), before);
        Glide(*p);
    }
    EXPECT_EQ(host.Count("sound metalbar_click"), 8);
    EXPECT_GE(host.Count("action SOLVED"), 2);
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
    p->fSkip = 1.0f;
    EXPECT_TRUE(Puzzles::SkipPuzzle(p.get()));
    EXPECT_EQ(host.log, (std::vector<std::string>{"sound HINT", "action SOLVED", "action SKIP"}));
    ClickToken(*p, ps, 1);
    EXPECT_EQ(host.log.size(), 3u);
}

TEST(TokenSwap2, RandomStartRepeatsOnEveryCreationAndSwapsSolveIt)
{
    std::map<int, float> first;
    for (int round = 0; round < 2; ++round) {
        PieceScene ps(Row(11));
        RecordingHost host;
        HostGuard guard(&host);
        Orvo::CrtSRand(uint32_t(1234 + round));
        auto p = Make<CTokenSwap2>("TokenSwap2", ps.get());
        EXPECT_FALSE(p->IsInPlay());
        // The start is the same permutation every time: 11 draws in pairs after seed 101.
        Orvo::CrtSRand(101);
        std::vector<int> place(12);
        for (int i = 1; i <= 11; ++i)
            place[i] = i;
        for (int i = 0; i < 11; ++i) {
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
            int standing = 0;
            for (int n = 1; n <= 11; ++n)
                if (int(ps.Obj(std::to_string(n))->x) == 40 * k)
                    standing = n;
            if (standing == k)
                continue;
            ClickToken(*p, ps, k);
            ClickToken(*p, ps, standing);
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
    for (int i = 1; i <= 6; ++i)
        bars.push_back({std::to_string(i), 40 * i, 100 + 20 * i});
    bars.push_back({"DOOR_CLOSED", 600, 600});
    PieceScene ps(bars);
    RecordingHost host;
    HostGuard guard(&host);
    auto p = Make<CELock>("ELOCK", ps.get());
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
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
    EXPECT_EQ(p->selection, -1);
    EXPECT_EQ(ps.Obj("2")->tintR, 128);
    for (int i = 1; i <= 3; ++i) {
        ClickToken(*p, ps, i);
        ClickToken(*p, ps, 7 - i);
    }
    EXPECT_EQ(host.Count("action SOLVED"), 1);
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
    host.log.clear();
    PieceScene ps(Row(5));
    auto p = Make<CBookSwap>("BookSwap", ps.get());
    p->fSkip = 1.0f;
    EXPECT_TRUE(Puzzles::SkipPuzzle(p.get()));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(ps.Obj(std::to_string(i))->x, 40 * i) << i;
    EXPECT_EQ(host.log, (std::vector<std::string>{"sound HINT", "action SOLVED", "action SKIP"}));
    // Positions are not saved: the puzzle keeps no keys of its own.
    KeyValueStore store;
    EXPECT_TRUE(p->SaveState(&store));
    EXPECT_TRUE(p->LoadState(&store));
}

} // namespace
