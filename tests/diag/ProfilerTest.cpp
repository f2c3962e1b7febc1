#include "diag/Profiler.h"

#include "platform/TimeStamp.h"

#include <gtest/gtest.h>

namespace ProfilerTest {

using namespace Orvo;

namespace {

int64_t gNow = 0;
int64_t FakeCounter() { return gNow; }

// Time-stamps come from a counter the test sets; calibrating against it finds no cycles, so the
// rate falls back to 1 and every reported time is its cycle count times 1000.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetTimeStampSourceForTest(&FakeCounter);
        gNow = 0;
        ASSERT_EQ(GetCPUCyclesPerSecond(), 1);
    }
    void TearDown() override
    {
        if (ProfilerIsRunning())
            ProfilerStop();
        Platform::SetTimeStampSourceForTest(nullptr);
    }
    static void At(int64_t t) { gNow = t; }
};

} // namespace

TEST_F(ProfilerTest, ReportListsTimersInCaseInsensitiveOrder)
{
    At(1000);
    ProfilerStart(false);
    // One name in two cases, entered recursively: two calls, one span from first enter to last leave.
    At(1100); ProfilerEnter("Draw");
    At(1150); ProfilerEnter("draw");
    At(1300); ProfilerLeave("DRAW");
    At(1400); ProfilerLeave("Draw");
    At(1500); ProfilerEnter("Update");
    At(1600); ProfilerLeave("Update");
    At(1700); ProfilerEnter("update");
    At(1900); ProfilerLeave("update");
    At(2000); ProfilerEnter("alpha");
    At(2050); ProfilerLeave("alpha");
    At(3000);
    ProfilerStop();
    EXPECT_FALSE(ProfilerIsRunning());

    const std::string expected = "Total Time: 2000000.00\n"
                                 "alpha (1 calls, %2.50 time): 50000.00 (50000.00 avg, 50000.00 longest)\n"
                                 "Draw (2 calls, %15.00 time): 300000.00 (150000.00 avg, 300000.00 longest)\n"
                                 "Update (2 calls, %15.00 time): 300000.00 (150000.00 avg, 200000.00 longest)\n";
    EXPECT_EQ(ProfilerGetReport(), expected);
    EXPECT_EQ(ProfilerGetReport(), expected) << "the report stays until the next start";
}

TEST_F(ProfilerTest, RunWithoutTimersReportsOnlyTheTotal)
{
    At(10);
    ProfilerStart(false);
    At(15);
    ProfilerStop();
    EXPECT_EQ(ProfilerGetReport(), "Total Time: 5000.00\n");
}

TEST_F(ProfilerTest, UnbalancedLeaves)
{
    ProfilerStart(false);
    // A leave with nothing open: the depth goes negative and nothing is folded until the stop.
    At(100); ProfilerLeave("never");
    At(110); ProfilerEnter("a");
    At(130); ProfilerLeave("a");
    EXPECT_EQ(ProfilerFindTimer("a"), nullptr) << "samples stay buffered";
    At(200);
    ProfilerStop();
    const ProfileTimer* a = ProfilerFindTimer("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mCalls, 1);
    EXPECT_EQ(a->mCycles, 20);
    EXPECT_EQ(ProfilerFindTimer("never"), nullptr);

    // A second leave after the balancing one drives the nesting below 0 and adds no time.
    ProfilerStart(false);
    At(300); ProfilerEnter("b");
    At(310); ProfilerLeave("b");
    At(320); ProfilerLeave("b");
    At(400);
    ProfilerStop();
    const ProfileTimer* b = ProfilerFindTimer("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mNesting, -1);
    EXPECT_EQ(b->mCycles, 10);
    EXPECT_DOUBLE_EQ(b->mTotalTime, 10000.0);
}

TEST_F(ProfilerTest, StartSuspendedAndIdleCalls)
{
    ProfilerEnter("ignored");
    ProfilerLeave("ignored");
    ProfilerStart(true);
    EXPECT_FALSE(ProfilerIsRunning()) << "a suspended start while idle stays idle";
    ProfilerStart(false);
    ProfilerEnter("x");
    ProfilerLeave("x");
    ProfilerStart(true);
    EXPECT_TRUE(ProfilerIsRunning()) << "a suspended start while running keeps the run";
    EXPECT_EQ(ProfilerFindTimer("x"), nullptr) << "and clears the figures";
    ProfilerStop();
    EXPECT_EQ(ProfilerFindTimer("ignored"), nullptr);

    int depth = ProfilerGetSuspendDepth();
    for (int i = 0; i < depth + 1; ++i)
        ProfilerSuspend(true);
    EXPECT_EQ(ProfilerGetSuspendDepth(), 0) << "resuming at depth 0 stays at 0";
    ProfilerSuspend(false);
    ProfilerSuspend(false);
    ProfilerSuspend(true);
    EXPECT_EQ(ProfilerGetSuspendDepth(), 1);
    ProfilerSuspend(true);
}

TEST_F(ProfilerTest, CycleCounters)
{
    int64_t counter = 0;
    At(500);
    EXPECT_TRUE(CPUCycleCounterStart(&counter));
    EXPECT_EQ(counter, 500);
    At(740);
    EXPECT_TRUE(CPUCycleCounterStop(&counter));
    EXPECT_EQ(counter, 240);
    EXPECT_EQ(GetCPUCyclesPerMicrosecond(), 0);
}

TEST(ProfilerCalibration, MeasuresARealRate)
{
    // The real counter runs during the hundredth of a second of the calibration.
    EXPECT_GT(MeasureCPUCyclesPerSecond(), 0);
}

}  // namespace ProfilerTest
