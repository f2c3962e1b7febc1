// The plate pegs: the seeded start, the curtain and its flag, carrying and dropping plates, the
// sixth plate refused, the solved test after a drop, skip and bad scenes.
#include "FlagHost.h"

#include "app/Random.h"
#include "game/puzzles/CPlates.h"
#include "game/puzzles/PuzzleFactory.h"

#include <gtest/gtest.h>

#include <utility>

namespace CPlatesTest {

using namespace PieceTest;

namespace {

// The puzzle pointer comes last among the members and is destroyed before the scene and the host.
class PlatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEventListener* made = MakePuzzle("plates", ps.get());
        p.reset(dynamic_cast<CPlates*>(made));
        ASSERT_TRUE(p);
        // With the curtain shut the puzzle ignores clicks, so each test starts with it open unless
        // it clears the flag.
        host.flags.insert("CURTAIN_OPEN");
    }
    // Clicks the top slot of a peg.
    void Click(int peg)
    {
        // Slots lie 15 pixels apart going up. With three plates the click lands 30 above the base,
        // and on an empty peg it lands at the base itself.
        const PlatePeg& pg = p->Peg(peg);
        int top = pg.plates.empty() ? 0 : int(pg.plates.size()) - 1;
        p->MouseDown(pg.x, pg.y - 15 * top, 1);
    }
    // Makes one whole move and waits out the drop of 34 ticks. A refused plate also drops, back on
    // its own peg, so this helper does not notice a refusal and the caller must choose a peg with
    // fewer than five plates.
    void Move(int from, int to)
    {
        Click(from);
        ASSERT_EQ(p->SelectedPeg(), from);
        Click(to);
        ASSERT_TRUE(p->Dropping());
        p->Update(34);
        ASSERT_FALSE(p->Dropping());
    }
    // Compares only the lowest count plates with the targets, stored three to a peg: slot 1 of peg
    // 2 is entry 7. Plates lying above do not matter, so tests that want a sorted peg also check
    // for a size of 3.
    bool AtTarget(int k, int count) const
    {
        const std::vector<int>& pl = p->Peg(k).plates;
        for (int s = 0; s < count; ++s)
            if (s >= int(pl.size()) || pl[s] != CPlates::kTargets[3 * k + s])
                return false;
        return true;
    }
    // A spare place for a plate: a peg other than these with room, the unsorted ones first.
    int Parking(int k, int j) const
    {
        for (int pass = 0; pass < 2; ++pass)
            for (int m = 0; m < 6; ++m)
                if (m != k && m != j && (pass == 1 || m > k) && p->Peg(m).plates.size() < 5)
                    return m;
        return -1;
    }
    // The next move of a plain strategy: the pegs are built in order bottom up, each wanted
    // plate dug out from under the fewest others; spare plates park on any peg with room.
    std::pair<int, int> NextMove() const
    {
        int k = 0;
        // Extra plates on a finished peg are allowed here. Once all six pegs match, their targets
        // account for all 18 plates and none can be left over.
        while (k < 6 && AtTarget(k, 3))
            ++k;
        if (k == 6)
            return {-1, -1};
        // Counts the right plates from the bottom. It ends at 2 at the latest, because this peg
        // has just failed the test for three.
        int s = 0;
        while (AtTarget(k, s + 1))
            ++s;
        // Anything above the right plates is in the way, so the top plate is parked before a
        // wanted one is fetched.
        if (int(p->Peg(k).plates.size()) > s)
            return {k, Parking(k, k)};
        const int colour = CPlates::kTargets[3 * k + s];
        // Holds how many plates lie on the best candidate so far. 99 is more than a peg can hold,
        // so the first match wins.
        int best = -1, above = 99;
        for (int m = 0; m < 6; ++m) {
            const std::vector<int>& pl = p->Peg(m).plates;
            // On pegs already built the search starts above their three target plates, so it never
            // takes a finished stack apart.
            for (int i = m < k ? 3 : 0; m != k && i < int(pl.size()); ++i)
                if (pl[i] == colour && int(pl.size()) - 1 - i < above) {
                    best = m;
                    above = int(pl.size()) - 1 - i;
                }
        }
        // Gives the same answer as a finished board. The stack checks at the end of the solving
        // test would expose it.
        if (best < 0)
            return {-1, -1};
        // An uncovered plate goes straight to peg k, which holds at most two plates here.
        // Otherwise the top plate of the covering stack is parked, and the next call looks again.
        return above == 0 ? std::make_pair(best, k) : std::make_pair(best, Parking(k, best));
    }

    PieceScene ps{{{"PLATE_GREEN", 0, 0}, {"PLATE_RED", 0, 0}, {"PLATE_BLUE", 0, 0}, {"STATIC_2", 600, 600},
                   {"CLOTH", 320, 240}}};
    FlagHost host;
    HostGuard guard{&host};
    Canvas canvas;
    std::unique_ptr<CPlates> p;
};

TEST_F(PlatesTest, StartsFromTheTargetsShuffledByTwentySeededExchanges)
{
    EXPECT_EQ(p->mTypeID, 1001);
    std::vector<int> expected[6];
    for (int k = 0; k < 6; ++k)
        expected[k] = {CPlates::kTargets[3 * k], CPlates::kTargets[3 * k + 1], CPlates::kTargets[3 * k + 2]};
    // The puzzle was already built in SetUp, so seeding again here only replays its sequence.
    Orvo::CrtSRand(101);
    for (int n = 0; n < 20; ++n) {
        // The four draws must stay in this order. Declarators in one declaration are evaluated
        // from left to right, whereas draws passed as function arguments would have no fixed
        // order.
        int a = Orvo::CrtRand() % 6, i = Orvo::CrtRand() % 3, b = Orvo::CrtRand() % 6, j = Orvo::CrtRand() % 3;
        std::swap(expected[a][i], expected[b][j]);
    }
    const int positions[6][2] = {{136, 156}, {327, 156}, {521, 156}, {136, 372}, {327, 372}, {521, 372}};
    bool allSorted = true;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p->Peg(k).plates, expected[k]);
        EXPECT_EQ(p->Peg(k).x, positions[k][0]);
        EXPECT_EQ(p->Peg(k).y, positions[k][1]);
        allSorted = allSorted && AtTarget(k, 3);
        // Each target stack holds one plate of each colour.
        int colours = 0;
        // Sets one bit per colour. Three plates reach 1 + 2 + 4 = 7 only if colours 0, 1 and 2
        // each occur once.
        for (int s = 0; s < 3; ++s)
            colours |= 1 << CPlates::kTargets[3 * k + s];
        EXPECT_EQ(colours, 7);
    }
    EXPECT_FALSE(allSorted);
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(PlatesTest, ShutCurtainIgnoresEverything)
{
    host.flags.clear();
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    // One query for each of the two calls above: the flag is asked from the host each time and not
    // remembered, so opening the curtain later takes effect at once.
    EXPECT_EQ(host.Count("cmd " + std::to_string(SC_IFCLEAR) + " CURTAIN_OPEN"), 2);
    Orvo::SceneObject* cloth = ps.Obj("CLOTH");
    Click(0);
    p->Update(10);
    EXPECT_EQ(p->SelectedPeg(), -1);
    EXPECT_EQ(cloth->scale, 100);
    EXPECT_EQ(cloth->x, 320);

    host.flags.insert("CURTAIN_OPEN");
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<PLATES_INSTRUCTIONS>");
    p->Update(10);
    EXPECT_FALSE(cloth->uniformScale);
    EXPECT_EQ(cloth->scale, 95);
    // Half the scaled width is added to 30, so the left edge of the cloth stays at 30 while it
    // shrinks.
    EXPECT_EQ(cloth->x, 30 + float(ps.scene->GetObjectWidth(ps.Index("CLOTH"))) * 95 / 200);
    // At half a percent per tick 500 ticks would go far below zero, but the scale stops at 10.
    p->Update(500);
    EXPECT_EQ(cloth->scale, 10);
}

TEST_F(PlatesTest, TheClothShrinksByItsOwnWidthWhereverItStandsInTheList)
{
    // The cloth is 10 wide and shrinks to 95 %: it then counts 9 wide, while the plates and the
    // static object at 100 % count 10.
    Orvo::SceneObject* cloth = ps.Obj("CLOTH");
    // Moving the cloth to the front of the list changes its index. Measured by another object's
    // width of 10, x would be 34.75 instead of 34.275.
    ps.scene->SendToBack(ps.Index("CLOTH"));
    ASSERT_EQ(ps.scene->objects.front(), cloth);
    p->Update(10);
    ASSERT_EQ(cloth->scale, 95);
    EXPECT_EQ(cloth->x, 30 + 9.0f * 95 / 200);
}

TEST_F(PlatesTest, CarriedPlateDropsOntoAnotherPegOrBackOntoItsOwn)
{
    const std::vector<int> first = p->Peg(0).plates;
    Click(0);
    EXPECT_EQ(p->SelectedPeg(), 0);
    EXPECT_EQ(p->SelectedIndex(), 2);
    EXPECT_FALSE(p->Dropping());
    // The carried plate is drawn at the pointer, not on its peg.
    p->MouseMove(600, 300);
    p->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Drawn(600, 300));
    EXPECT_FALSE(canvas.Drawn(136, 156 - 30));
    EXPECT_TRUE(canvas.Drawn(136, 156 - 15));

    Click(1);
    EXPECT_EQ(p->Peg(0).plates.size(), 2u);
    ASSERT_EQ(p->Peg(1).plates.size(), 4u);
    EXPECT_EQ(p->Peg(1).plates[3], first[2]);
    // During the drop the selection names the plate's new place, peg 1 and slot 3, not the peg it
    // came from.
    EXPECT_EQ(p->SelectedPeg(), 1);
    EXPECT_EQ(p->SelectedIndex(), 3);
    EXPECT_TRUE(p->Dropping());
    EXPECT_EQ(p->DropTimer(), 1);
    // Further clicks wait for the drop, which starts 30 px above the slot.
    Click(2);
    EXPECT_EQ(p->SelectedPeg(), 1);
    canvas.Clear();
    p->Draw(canvas.g.get());
    // Slot 3 is at 156 - 45 = 111, so the plate is first drawn at 81.
    EXPECT_TRUE(canvas.Drawn(327, 156 - 45 - 30));
    EXPECT_FALSE(canvas.Drawn(327, 156 - 45));
    // The drop still runs after 33 ticks and ends with the 34th.
    p->Update(33);
    EXPECT_TRUE(p->Dropping());
    p->Update(1);
    EXPECT_FALSE(p->Dropping());
    EXPECT_EQ(p->SelectedPeg(), -1);
    EXPECT_EQ(host.Count("sound plate"), 1);

    // Back onto its own peg: nothing changes but the sound.
    Click(1);
    Click(1);
    EXPECT_TRUE(p->Dropping());
    p->Update(34);
    EXPECT_EQ(p->Peg(1).plates.size(), 4u);
    EXPECT_EQ(host.Count("sound plate"), 2);
}

TEST_F(PlatesTest, SixthPlateIsRefusedAndEmptyPegsSelectNothing)
{
    // Two moves bring peg 1 from three plates to the limit of five and leave one on peg 0.
    Move(0, 1);
    Move(0, 1);
    ASSERT_EQ(p->Peg(1).plates.size(), 5u);
    const std::vector<int> full = p->Peg(1).plates;
    Click(0);
    Click(1);
    EXPECT_EQ(host.Count("banner <PLATES_TOOMUCH>"), 1);
    // The refused plate goes back to the peg it came from, with the usual drop, and further clicks
    // must wait for it.
    EXPECT_EQ(p->SelectedPeg(), 0);
    EXPECT_TRUE(p->Dropping());
    p->Update(34);
    EXPECT_EQ(p->Peg(1).plates, full);
    ASSERT_EQ(p->Peg(0).plates.size(), 1u);
    Move(0, 2);
    ASSERT_TRUE(p->Peg(0).plates.empty());
    Click(0);
    EXPECT_EQ(p->SelectedPeg(), -1);
    // A miss selects nothing either.
    p->MouseDown(5, 5, 1);
    EXPECT_EQ(p->SelectedPeg(), -1);
    EXPECT_FALSE(p->Dropping());
}

TEST_F(PlatesTest, SolvedOnceAfterTheLastDrop)
{
    int moves = 0;
    // The limit of 400 moves ends the loop if the strategy goes round in circles, and the stack
    // checks below then fail.
    for (auto m = NextMove(); m.first >= 0 && moves < 400; m = NextMove(), ++moves) {
        // Stops before a missing parking place could be used as a peg index.
        ASSERT_GE(m.second, 0);
        EXPECT_EQ(host.Count("action SOLVED"), 0);
        Move(m.first, m.second);
    }
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(AtTarget(k, 3) && p->Peg(k).plates.size() == 3) << k;
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_TRUE(p->IsSolved());
    EXPECT_FALSE(p->IsInPlay());
    Click(0);
    EXPECT_EQ(p->SelectedPeg(), -1);
    p->Update(50);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST_F(PlatesTest, SkipSortsEveryPegAndDropsTheCarriedPlate)
{
    // Leaves stacks of two and four plates and one plate in hand, so the skip has to rebuild the
    // stacks as well as clear the selection.
    Move(0, 1);
    Click(1); // a fourth plate carried
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->SelectedPeg(), -1);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(AtTarget(k, 3) && p->Peg(k).plates.size() == 3) << k;
    p->Draw(canvas.g.get());
    p->Update(50);
    EXPECT_EQ(host.Count("action SOLVED"), 0);
}

TEST(PlatesScenes, MissingObjectsAndNoSceneDoNotCrash)
{
    FlagHost host;
    host.flags.insert("CURTAIN_OPEN");
    HostGuard guard(&host);
    Canvas canvas;
    PieceScene ps({{"OTHER", 136, 156}});
    for (Orvo::QelFile* scene : {ps.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        CPlates p(scene);
        // The two presses hit the top slots of the first two pegs, 30 above their bases, to carry
        // and drop a plate whose picture is not in the scene.
        p.MouseDown(136, 126, 1);
        p.MouseDown(327, 126, 1);
        p.Update(40);
        p.Draw(canvas.g.get());
        p.Skip();
        p.Draw(canvas.g.get());
    }
}

} // namespace

}  // namespace CPlatesTest
