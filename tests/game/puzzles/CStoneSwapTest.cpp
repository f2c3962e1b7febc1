// The stone gear: the start, quarter turns of 0.9 s, stones taken from and put into the slot the
// carrier faces only, the carried stone riding with the gear, clicks ignored while anything
// moves, the solved arrangement, waiting while the gear is invisible, skip and bad scenes.
#include "FlagHost.h"

#include "game/puzzles/CStoneSwap.h"
#include "game/puzzles/PuzzleFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CStoneSwapTest {

using namespace PieceTest;

namespace {

enum Stone { kOrange, kGreen, kBlue };

class StoneSwapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEventListener* made = MakePuzzle("stoneswap", ps.get());
        p.reset(dynamic_cast<CStoneSwap*>(made));
        ASSERT_TRUE(p);
    }
    Orvo::SceneObject* S(int stone) { return ps.Obj(stone == kOrange ? "ORANGE" : stone == kGreen ? "GREEN" : "BLUE"); }
    void ClickStone(int stone) { p->MouseDown(int(S(stone)->x), int(S(stone)->y), 1); }
    void Settle()
    {
        for (int k = 0; k < 400 && (p->Turning() || p->Moving()); ++k)
            p->Update(1);
        ASSERT_FALSE(p->Turning() || p->Moving());
    }
    void Turn()
    {
        p->MouseDown(321, 238, 1);
        ASSERT_TRUE(p->Turning());
        Settle();
    }
    void Take(int stone)
    {
        ClickStone(stone);
        ASSERT_TRUE(p->Moving());
        Settle();
    }

    PieceScene ps{{{"GEAR", 321, 238}, {"PIN", 345, 238}, {"ORANGE", 0, 0}, {"GREEN", 0, 0}, {"BLUE", 0, 0}}};
    RecordingHost host;
    HostGuard guard{&host};
    std::unique_ptr<CStoneSwap> p;
};

TEST_F(StoneSwapTest, StonesStartInTheirSlots)
{
    EXPECT_EQ(p->mTypeID, 1001);
    const struct {
        int slot;
        float x, y, angle;
    } start[3] = {{3, 481, 238, -180}, {2, 321, 78, -180}, {0, 321, 398, -90}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->Slot(i), start[i].slot);
        EXPECT_EQ(S(i)->x, start[i].x);
        EXPECT_EQ(S(i)->y, start[i].y);
        EXPECT_EQ(S(i)->angle, start[i].angle);
    }
    EXPECT_EQ(p->GearPosition(), 0);
    EXPECT_EQ(p->Carried(), -1);
    EXPECT_TRUE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "<STONE_SWAP_INSTRUCTIONS>");
    ExpectNoSavedKeys(*p, ps.dir.Path());
}

TEST_F(StoneSwapTest, WaitsWhileTheGearIsInvisible)
{
    ps.Obj("GEAR")->invisible = true;
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->GetInstructions(), "");
    p->MouseDown(321, 238, 1);
    ClickStone(kBlue);
    EXPECT_FALSE(p->Turning());
    EXPECT_FALSE(p->Moving());
    EXPECT_TRUE(host.log.empty());
}

TEST_F(StoneSwapTest, AQuarterTurnTakesNinetyTicks)
{
    p->MouseDown(345, 238, 1); // the pin turns the gear too
    EXPECT_EQ(host.Count("sound gear_click"), 1);
    for (int k = 0; k < 89; ++k)
        p->Update(1);
    EXPECT_TRUE(p->Turning());
    EXPECT_EQ(ps.Obj("GEAR")->angle, -89);
    // Clicks wait for the turn.
    ClickStone(kBlue);
    p->MouseDown(321, 238, 1);
    EXPECT_EQ(host.Count("sound gear_click"), 1);
    p->Update(1);
    EXPECT_FALSE(p->Turning());
    EXPECT_EQ(p->GearPosition(), 1);
    EXPECT_EQ(ps.Obj("GEAR")->angle, -90);
    // An overshoot is taken back; the fourth quarter brings the gear to 0.
    p->MouseDown(321, 238, 1);
    p->Update(50);
    p->Update(50);
    EXPECT_EQ(ps.Obj("GEAR")->angle, -180);
    EXPECT_EQ(p->GearPosition(), 2);
    Turn();
    Turn();
    EXPECT_EQ(p->GearPosition(), 0);
    EXPECT_EQ(ps.Obj("GEAR")->angle, 0);
}

TEST_F(StoneSwapTest, StonesGoOnAndOffOnlyAtTheFacingSlot)
{
    ClickStone(kGreen); // slot 2, the carrier faces slot 0
    ClickStone(kOrange);
    EXPECT_FALSE(p->Moving());
    EXPECT_EQ(host.Count("sound stonegear_click"), 0);

    ClickStone(kBlue);
    EXPECT_EQ(p->Carried(), kBlue);
    EXPECT_EQ(p->Slot(kBlue), -1);
    EXPECT_TRUE(p->Moving());
    EXPECT_EQ(host.Count("sound stonegear_click"), 1);
    p->MouseDown(321, 238, 1); // no turn while a stone moves
    EXPECT_FALSE(p->Turning());
    p->Update(30);
    EXPECT_EQ(S(kBlue)->y, 368);
    Settle();
    EXPECT_EQ(S(kBlue)->x, 321);
    EXPECT_EQ(S(kBlue)->y, 338);
    EXPECT_EQ(p->Carried(), kBlue);

    // The carried stone rides on the carrier, turning with the gear.
    p->MouseDown(321, 238, 1);
    p->Update(45);
    const float a = -45 * 3.14159265f / 180;
    EXPECT_NEAR(S(kBlue)->x, 321 + std::sin(a) * 100, 1);
    EXPECT_NEAR(S(kBlue)->y, 238 + std::cos(a) * 100, 1);
    EXPECT_EQ(S(kBlue)->angle, -135);
    Settle();
    EXPECT_EQ(S(kBlue)->angle, -180);
    EXPECT_NEAR(S(kBlue)->x, 221, 1);
    EXPECT_NEAR(S(kBlue)->y, 238, 1);

    // Facing slot 2 (green): the carried stone cannot go down and green cannot come up.
    Turn();
    ASSERT_EQ(p->GearPosition(), 2);
    ClickStone(kBlue);
    ClickStone(kGreen);
    EXPECT_FALSE(p->Moving());
    EXPECT_EQ(host.Count("sound stonegear_click"), 1);
    Turn();
    Turn(); // facing slot 0, free again
    ClickStone(kBlue);
    EXPECT_EQ(p->Slot(kBlue), 0);
    EXPECT_EQ(p->Carried(), kBlue); // until it has arrived
    Settle();
    EXPECT_EQ(p->Carried(), -1);
    EXPECT_EQ(S(kBlue)->x, 321);
    EXPECT_EQ(S(kBlue)->y, 398);
}

TEST_F(StoneSwapTest, StonesBroughtHomeSolveOnce)
{
    // 'T' turns the gear a quarter; a stone's letter takes it on or puts it down.
    const char* plan = "BTBTGTTGTBTBTOTTOTBTB";
    int step = 0;
    for (const char* c = plan; *c; ++c) {
        SCOPED_TRACE(step++);
        EXPECT_EQ(host.Count("action SOLVED"), 0);
        if (*c == 'T')
            Turn();
        else
            Take(*c == 'O' ? kOrange : *c == 'G' ? kGreen : kBlue);
    }
    EXPECT_EQ(p->Slot(kOrange), 1);
    EXPECT_EQ(p->Slot(kGreen), 0);
    EXPECT_EQ(p->Slot(kBlue), 3);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
    EXPECT_FALSE(p->IsInPlay());
    p->MouseDown(321, 238, 1);
    EXPECT_FALSE(p->Turning());
    p->Update(10);
    EXPECT_EQ(host.Count("action SOLVED"), 1);
}

TEST_F(StoneSwapTest, SkipLeavesTheStones)
{
    Take(kBlue);
    EXPECT_FALSE(p->Skip());
    EXPECT_FALSE(p->IsInPlay());
    EXPECT_EQ(p->Slot(kBlue), -1);
    p->MouseDown(321, 238, 1);
    EXPECT_FALSE(p->Turning());
    EXPECT_EQ(host.Count("action SOLVED"), 0);
}

TEST(StoneSwapScenes, MissingObjectsAndNoSceneDoNotCrash)
{
    RecordingHost host;
    HostGuard guard(&host);
    PieceScene withGear({{"GEAR", 321, 238}, {"BLUE", 0, 0}});
    PieceScene withoutGear({{"ORANGE", 100, 100}});
    for (Orvo::QelFile* scene : {withGear.get(), withoutGear.get(), static_cast<Orvo::QelFile*>(nullptr)}) {
        CStoneSwap p(scene);
        p.MouseDown(321, 398, 1);
        for (int k = 0; k < 100; ++k)
            p.Update(1);
        p.MouseDown(321, 238, 1);
        for (int k = 0; k < 100; ++k)
            p.Update(1);
        p.MouseDown(100, 100, 1);
        p.Skip();
    }
}

} // namespace

}  // namespace CStoneSwapTest
