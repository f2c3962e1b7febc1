/*
 * Checks how background loading and the main thread work together. A loading procedure runs on its
 * own thread but moves on only when the test raises a shared counter, so progress can be inspected
 * between steps. When it has finished, the main thread completes the hand-over in TryUpdateFrame,
 * and until then timed steps give way. A last test covers starting and stopping the cursor thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AppTestSupport.h"

namespace LoadingThreadTest {

using AppTest::TestApp;

namespace {

// A loading procedure that reports progress step by step as the test releases it.
class GatedLoadingApp : public TestApp {
public:
    // Highest step the loader may pass. The test thread writes it and the loader spins on it,
    // hence the atomic; 6 lets the loader run to its end.
    std::atomic<int> mRelease{0};
    std::atomic<int> mProcRuns{0};

    void LoadingThreadProc() override
    {
        ++mProcRuns;
        while (mRelease < 1)
            std::this_thread::yield();
        // Announced only after release 1, so the test can first see a total of 0. Steps 2 to 6
        // then complete five tasks against these four, and progress must still stop at 1.0.
        mNumLoadingThreadTasks = 4;
        for (int step = 2; step <= 6; ++step) {
            while (mRelease < step)
                std::this_thread::yield();
            ++mCompletedLoadingThreadTasks; // one more than announced at the end
        }
    }

    // Polls for roughly five seconds and then returns without reporting anything, so the caller's
    // next check has to reveal a timeout.
    void WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

class LoadingThread : public ::testing::Test {
protected:
    void SetUp() override { AppTest::StartHeadless(); }
    void TearDown() override { Orvo::Platform::Shutdown(); }
};

TEST_F(LoadingThread, ProgressRisesToOneAndTheHandOverHappensOnce)
{
    GatedLoadingApp app;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0) << "before the thread starts";
    app.StartLoadingThread();
    app.StartLoadingThread();
    EXPECT_TRUE(app.mYieldMainThread);
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0) << "while the total is 0";

    double last = 0.0;
    for (int step = 1; step <= 6; ++step) {
        EXPECT_TRUE(app.TryUpdateFrame());
        EXPECT_FALSE(app.mLoaded);
        app.mRelease = step;
        // Step 1 only sets the total, so there is no completed task to wait for. From step 2 on,
        // release n leads to n - 1 completed tasks.
        app.WaitFor([&] { return step < 2 || app.mCompletedLoadingThreadTasks >= step - 1; });
        double progress = app.GetLoadingThreadProgress();
        EXPECT_GE(progress, last);
        EXPECT_LE(progress, 1.0);
        last = progress;
    }
    app.WaitFor([&] { return app.mLoadingThreadCompleted.load(); });
    EXPECT_EQ(app.mProcRuns, 1) << "started twice, runs once";
    EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
    EXPECT_FALSE(app.mLoaded) << "the hand-over waits for the main thread's update gate";
    EXPECT_EQ(app.mLoadingCompletedCalls, 0);

    // Runs more frames than the hand-over needs, to show that the completion call is not repeated.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(app.TryUpdateFrame());
    EXPECT_TRUE(app.mLoaded);
    EXPECT_FALSE(app.mYieldMainThread);
    EXPECT_EQ(app.mLoadingCompletedCalls, 1);
    EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
    app.WaitForLoadingThread();
}

TEST_F(LoadingThread, MainThreadYieldsWhileLoading)
{
    GatedLoadingApp app;
    // Each time a cycle whose update is due, so no sleep of its own is needed.
    app.ResetUpdateTimer(false);
    // Set again before each TimedStep, so all three calls start from the same pump state and
    // differ only in whether loading is going on.
    app.mPumpState = 1;
    Orvo::Platform::AdvanceVirtualClock(10);
    EXPECT_TRUE(app.TimedStep(false)) << "no loading: nothing to wait for";
    app.StartLoadingThread();
    app.mPumpState = 1;
    Orvo::Platform::AdvanceVirtualClock(10);
    EXPECT_FALSE(app.TimedStep(false)) << "while loading, a step that may not sleep gives way";
    app.mRelease = 6;
    app.WaitFor([&] { return app.mLoadingThreadCompleted.load(); });
    // The finished thread alone does not end the yielding; this frame performs the hand-over that
    // does.
    app.TryUpdateFrame();
    app.mPumpState = 1;
    Orvo::Platform::AdvanceVirtualClock(10);
    EXPECT_TRUE(app.TimedStep(false));
    app.WaitForLoadingThread();
}

TEST_F(LoadingThread, CursorThreadStartsOnceAndStopsAtShutdown)
{
    TestApp app;
    AppTest::ScriptedDisplay* display = new AppTest::ScriptedDisplay();
    app.mDDInterface = display;
    app.StartCursorThread();
    // A repeated start has to be harmless while the thread is already running.
    app.StartCursorThread();
    EXPECT_TRUE(app.mCursorThreadRunning);
    app.Shutdown();
    EXPECT_FALSE(app.mCursorThreadRunning);
}

}  // namespace LoadingThreadTest
