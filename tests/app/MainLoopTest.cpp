/*
 * Drives the application's main loop on a virtual clock and checks the updates, draws, presents,
 * sleeps and dispatched messages that result. The tests set fields on an application object, move
 * the clock by pumping or by hand, and then read counters and call lists kept by test doubles for
 * the application, the widget tree and the display. PumpStep takes queued messages first and
 * timing second, with the stage held in mPumpState, while TimedStep runs the timing part alone.
 * The fixture starts the platform before a test body runs and shuts it down after the body's local
 * objects are gone.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppProfiler.h"
#include "app/Random.h"

namespace MainLoopTest {

using AppTest::TestApp;

namespace {

// Runs pump steps until the virtual clock has advanced by the given time.
void PumpFor(TestApp& app, uint32_t ms)
{
    // The unsigned difference stays right when the millisecond counter wraps: a start of
    // 0xFFFFFFF0 and a reading of 0x10 give 32. Nothing in the loop moves the clock itself, so it
    // ends because pump steps let virtual time pass, and the last step may run somewhat beyond the
    // requested time.
    uint32_t start = timeGetTime();
    while (timeGetTime() - start < ms)
        app.PumpStep(nullptr);
}

} // namespace

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override { AppTest::StartHeadless(); }
    void TearDown() override { Orvo::Platform::Shutdown(); }
};

TEST_F(MainLoop, FixedStepRunsOneUpdatePerTenMilliseconds)
{
    TestApp app;
    app.ResetUpdateTimer(false);
    PumpFor(app, 1000);
    // 1000 ms at 10 ms an update makes 100 updates. The slack of one covers where the window's
    // start and end fall between two updates.
    EXPECT_NEAR(app.mUpdateCount, 100, 1);
    EXPECT_EQ(app.mTree->mUpdates, app.mUpdateCount);
    // The loop has to sleep between updates; the update count alone would not show that it did.
    EXPECT_GT(app.mSleepCount, 0);
}

TEST_F(MainLoop, FrameTimingCarriesTheFraction)
{
    TestApp app;
    app.mFrameTiming = true;
    app.mSyncRefreshRate = 60;
    uint32_t start = app.ResetUpdateTimer(false);
    // One fractional update ends each display period; the single-precision step count can
    // leave the last carried update for the next period.
    while (app.mTree->mFractionUpdates < 600)
        PumpFor(app, 1);
    // 600 display periods at 60 Hz last 10 seconds. The 17 ms allowed is one period of 16.7 ms,
    // rounded up.
    EXPECT_NEAR(static_cast<double>(timeGetTime() - start), 10000.0, 17.0);
    // The same 10 seconds hold 1000 updates of 10 ms, so the fractional steps must neither add
    // updates nor lose any over the run.
    EXPECT_NEAR(app.mUpdateCount, 1000, 1);
}

TEST_F(MainLoop, StallCatchesUpAtMostTwoHundredMilliseconds)
{
    struct Case {
        const char* what;
        bool loaded;
        double multiplier;
        // An update stands for 10 ms divided by the multiplier, so 5 ms at double speed. Ten
        // updates at normal speed and twenty at double speed are therefore both 100 ms of the
        // stall, while before loading is handed over the full 200 ms, twenty updates, may pass
        // without a draw.
        int maxBeforeDraw;
    } cases[] = {
        {"loading not handed over", false, 1.0, 20},
        {"loaded: ten updates before a draw", true, 1.0, 10},
        {"loaded at double speed", true, 2.0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        app.mLoaded = c.loaded;
        app.mUpdateMultiplier = c.multiplier;
        app.ResetUpdateTimer(false);
        PumpFor(app, 100);
        int before = app.mUpdateCount;
        int drawsBefore = app.mDrawCount;
        // Without a cap this jump would be owed as 500 updates, or 1000 at double speed. The loops
        // that follow call TimedStep directly and put state 3 back to 1 themselves, so that the
        // timing part can run again without a PumpStep.
        Orvo::Platform::AdvanceVirtualClock(5000);
        // Run the catch-up without letting time pass: count updates until the first draw.
        while (app.mDrawCount == drawsBefore && app.mUpdateCount - before < 1000)
            app.TimedStep(false), app.mPumpState = app.mPumpState == 3 ? 1 : app.mPumpState;
        EXPECT_LE(app.mUpdateCount - before, c.maxBeforeDraw);
        EXPECT_GE(app.mUpdateCount - before, 1);
        // In total the stall is worth at most 200 ms of updates.
        int total = app.mUpdateCount - before;
        // Goes on past the first draw until TimedStep returns false, to count what is left of the
        // debt. The limit of 1000 ends the loop if the debt is not worked off.
        for (int i = 0; i < 1000 && app.TimedStep(false); ++i)
            if (app.mPumpState == 3)
                app.mPumpState = 1;
        total = app.mUpdateCount - before;
        // This allows 200 / 10 + 1 = 21 updates at normal speed and 200 / 5 + 1 = 41 at double
        // speed. The extra one leaves room for an update that was partly due before the stall.
        EXPECT_LE(total, static_cast<int>(200 / (10 / c.multiplier)) + 1);
    }
}

TEST_F(MainLoop, HoldOffKeepsTheDebtAtZero)
{
    TestApp app;
    app.ResetUpdateTimer(false);
    PumpFor(app, 100);
    app.ResetUpdateTimer(true);
    uint32_t start = timeGetTime();
    int cycles = 0;
    while (timeGetTime() - start < 900) {
        // 37 ms is no multiple of the 10 ms step, so ordinary timing would carry a remainder over.
        // At this pace at most 25 turns fit in the 900 ms.
        Orvo::Platform::AdvanceVirtualClock(37);
        int before = app.mUpdateCount;
        // Runs one whole timing cycle, from state 1 until state 3 is reached.
        app.mPumpState = 1;
        while (app.mPumpState != 3)
            app.TimedStep(true);
        if (app.mUpdateCount != before) {
            ++cycles;
            // While the hold-off lasts, a cycle that updated must leave no debt behind, not even
            // the fraction of a step.
            EXPECT_EQ(app.mUpdateDebt, 0.0);
        }
    }
    EXPECT_GT(cycles, 10);
    EXPECT_EQ(app.mUpdateHoldOff > 0, true);
}

TEST_F(MainLoop, ZeroMultiplierOrPauseDispatchesInputWithoutUpdates)
{
    struct Case {
        const char* what;
        double multiplier;
        bool paused;
    } cases[] = {{"multiplier 0", 0.0, false}, {"paused", 1.0, true}};
    // Both ways of holding the game must behave alike. The clock moves at least 10 ms after each
    // step, so an application that was not held would owe about 100 updates over the two loops.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        app.mUpdateMultiplier = c.multiplier;
        app.mPaused = c.paused;
        for (int i = 0; i < 3; ++i)
            app.mDeferredMessages.push_back({nullptr, WM_KEYDOWN, static_cast<WPARAM>('A' + i), 0});
        for (int i = 0; i < 50; ++i) {
            app.PumpStep(nullptr);
            Orvo::Platform::AdvanceVirtualClock(10);
        }
        // What comes while held is still taken: the key that lets the game go on, or a close.
        app.mDeferredMessages.push_back({nullptr, WM_KEYDOWN, static_cast<WPARAM>('D'), 0});
        for (int i = 0; i < 50; ++i) {
            app.PumpStep(nullptr);
            Orvo::Platform::AdvanceVirtualClock(10);
        }
        EXPECT_EQ(app.mUpdateCount, 0);
        // The numbers are the key codes of 'A' to 'D', 65 to 68. Order matters: the key queued
        // during the hold comes last.
        EXPECT_EQ(app.mTree->mCalls,
                  (std::vector<std::string>{"KeyDown 65", "KeyDown 66", "KeyDown 67", "KeyDown 68"}));
    }
}

TEST_F(MainLoop, QueuedMessagesAreDispatchedOnePerPumpStepBeforeUpdates)
{
    TestApp app;
    app.ResetUpdateTimer(false);
    // Five updates are already due before the first message is queued, so the checks below show
    // that messages go ahead of overdue updates.
    Orvo::Platform::AdvanceVirtualClock(50);
    app.mDeferredMessages.push_back({nullptr, WM_KEYDOWN, 'A', 0});
    app.mDeferredMessages.push_back({nullptr, WM_KEYUP, 'A', 0});
    EXPECT_TRUE(app.PumpStep(nullptr));
    EXPECT_EQ(app.mTree->mCalls.size(), 1u);
    // One message is still waiting, so the pump stays in the message stage. The step that takes
    // the last one moves it on to state 1, and the update comes with the third step.
    EXPECT_EQ(app.mPumpState, 0);
    EXPECT_TRUE(app.PumpStep(nullptr));
    EXPECT_EQ(app.mTree->mCalls.size(), 2u);
    EXPECT_EQ(app.mPumpState, 1);
    EXPECT_EQ(app.mUpdateCount, 0);
    bool updated = false;
    app.PumpStep(&updated);
    EXPECT_TRUE(updated);
}

TEST_F(MainLoop, ExitToTopEndsThreeNestedPumps)
{
    TestApp app;
    // Three nested modal loops, each pumping until a step returns false; the innermost one's
    // fifth update shuts down.
    std::vector<int> exitedAtDepth;
    int depth = 0;
    int innerUpdates = 0;
    // The first three updates each open a pump inside the running update, so depths 1, 2 and 3 sit
    // on one call stack. From then on depth stays at 3 and updates go to the counting branch, the
    // fifth of which shuts down.
    app.mTree->mOnUpdate = [&] {
        if (depth < 3) {
            int myDepth = ++depth;
            while (app.PumpStep(nullptr))
                Orvo::Platform::AdvanceVirtualClock(1);
            exitedAtDepth.push_back(myDepth);
        } else if (++innerUpdates == 5) {
            app.Shutdown();
        }
    };
    app.ResetUpdateTimer(false);
    app.MainLoop();
    EXPECT_TRUE(app.mShutdown);
    // The innermost pump returns first, so the depths are noted as the stack unwinds.
    EXPECT_EQ(exitedAtDepth, (std::vector<int>{3, 2, 1}));
    // An update run while the outer pumps unwind would also land in the counting branch and make
    // this 6.
    EXPECT_EQ(innerUpdates, 5);
    EXPECT_EQ(app.mPumpDepth, 0);
    EXPECT_FALSE(app.PumpStep(nullptr));
}

class RefusingApp : public TestApp {
public:
    // Refusing each update keeps the timing debt from being paid, which is the state in which a
    // pump could get stuck in its timing stage.
    bool TryUpdateFrame() override { return false; }
};

TEST_F(MainLoop, PumpStillDrainsMessagesWhileUpdatesAreRefused)
{
    RefusingApp app;
    app.ResetUpdateTimer(false);
    Orvo::Platform::AdvanceVirtualClock(100);
    app.PumpStep(nullptr); // empty queue: on to the timing
    for (int i = 0; i < 20; ++i)
        app.PumpStep(nullptr);
    // The key arrives when the pump is already past the message stage. It must return there within
    // 20 steps although no update succeeded; 'Q' is key code 81.
    app.mDeferredMessages.push_back({nullptr, WM_KEYDOWN, 'Q', 0});
    for (int i = 0; i < 20 && !app.mDeferredMessages.empty(); ++i)
        app.PumpStep(nullptr);
    EXPECT_TRUE(app.mDeferredMessages.empty());
    EXPECT_EQ(app.mTree->mCalls, std::vector<std::string>{"KeyDown 81"});
}

TEST_F(MainLoop, DrawWithoutDirtyWidgetsPresentsOnlyOncePerSecondOrWhenForced)
{
    TestApp app;
    AppTest::ScriptedDisplay display;
    app.mDDInterface = &display;
    app.mTree->mDirtyAfterUpdate = false;
    Orvo::Platform::AdvanceVirtualClock(2000);
    EXPECT_TRUE(app.DrawFrame()); // more than a second since the last present
    EXPECT_FALSE(app.DrawFrame());
    Orvo::Platform::AdvanceVirtualClock(500);
    // Only 500 ms have passed since the last present, so nothing is shown until the force flag is
    // set. The flag holds for one present and is cleared by it.
    EXPECT_FALSE(app.DrawFrame());
    app.mForcePresent = true;
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_FALSE(app.mForcePresent);
    Orvo::Platform::AdvanceVirtualClock(1001);
    EXPECT_TRUE(app.DrawFrame());
    // Three of the five calls returned true, and only those may have reached the display.
    EXPECT_EQ(display.mRedraws, 3);
    // The display is declared after the application and so is destroyed before it. Clearing the
    // pointer keeps the application's destructor from finding a dead display.
    app.mDDInterface = nullptr;
}

namespace {

class RefreshDisplay : public AppTest::ScriptedDisplay {
public:
    int mMillisPerFrame = 16;
    int GetMillisPerFrame() override { return mMillisPerFrame; }
};

} // namespace

// Updates come every 10 ms, but a present waits for the display's next refresh, asleep: every
// frame that is drawn is presented, at most one per refresh, and none is lost for good.
TEST_F(MainLoop, PresentsWaitForTheDisplayRefresh)
{
    struct Case {
        const char* what;
        int millisPerFrame;
        int drawMs; // what drawing a frame takes
        // The upper bounds are the refreshes that fit in 1000 ms, rounded up: 1000 / 16 gives 63
        // and 1000 / 33 gives 31. With no known refresh the limit is the 100 updates plus one.
        int minPresents, maxPresents;
    } cases[] = {
        {"60 Hz", 16, 0, 55, 63},
        {"60 Hz, 5 ms a frame to draw", 16, 5, 55, 63},
        {"30 Hz", 33, 0, 28, 31},
        {"30 Hz, 12 ms a frame to draw", 33, 12, 28, 31},
        {"refresh unknown: one per update", 0, 0, 95, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        if (c.drawMs > 0)
            app.mTree->mOnRedraw = [&c] { Orvo::Platform::AdvanceVirtualClock(uint32_t(c.drawMs)); };
        RefreshDisplay display;
        display.mMillisPerFrame = c.millisPerFrame;
        app.mDDInterface = &display;
        app.ResetUpdateTimer(false);
        PumpFor(app, 100);
        // Counts are taken after a 100 ms run-in, so the start of the loop does not weigh on the
        // measured second.
        const int updates = app.mUpdateCount, draws = app.mDrawCount, sleeps = app.mSleepCount;
        PumpFor(app, 1000);
        // A draw in progress at the end of the second may carry the window past it.
        EXPECT_NEAR(app.mUpdateCount - updates, 100, c.drawMs > 0 ? 2 : 1);
        EXPECT_GE(app.mDrawCount - draws, c.minPresents);
        EXPECT_LE(app.mDrawCount - draws, c.maxPresents);
        // These are totals since the application was made, run-in included, so a frame drawn but
        // not presented at any point would show.
        EXPECT_EQ(display.mRedraws, app.mDrawCount);
        EXPECT_GT(app.mSleepCount - sleeps, 0);
        app.mDDInterface = nullptr;
    }
}

namespace {

class SwitchCountingApp : public TestApp {
public:
    std::vector<bool> mSwitches;
    // Records the requested mode instead of changing it; false stands for full screen.
    void SwitchScreenMode(bool windowed) override { mSwitches.push_back(windowed); }
};

} // namespace

TEST_F(MainLoop, LostDisplayIsRecoveredWhenAllowed)
{
    struct Case {
        const char* what;
        bool active;
        bool windowed;
        bool minimized;
        int initResult;
        int expectedInits;
        // The mode switches expected, as windowed flags: {false} is one request for full screen
        // and an empty list is none.
        std::vector<bool> switches;
    } cases[] = {
        {"active: recovered at once", true, true, false, 0, 1, {}},
        {"inactive windowed: recovered", false, true, false, 0, 1, {}},
        {"inactive full screen: waits", false, false, false, 0, 0, {}},
        {"minimised: waits", true, true, true, 0, 0, {}},
        {"wrong desktop depth while active: full screen", true, true, false, 6, 1, {false}},
        {"wrong desktop depth while inactive: nothing", false, true, false, 6, 1, {}},
        {"other failure: the next present retries", true, true, false, 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchCountingApp app;
        AppTest::ScriptedDisplay* display = new AppTest::ScriptedDisplay();
        app.mDDInterface = display;
        app.mActive = c.active;
        app.mWindowed = c.windowed;
        app.mIsPhysWindowed = c.windowed;
        app.mMinimized = c.minimized;
        display->mInitResults = {c.initResult};
        // A failing redraw is what makes the application take the display for lost. The scripted
        // result then decides how the attempt to start it again ends.
        display->mRedrawFails = true;
        Orvo::Platform::AdvanceVirtualClock(2000);
        app.PresentScreen(nullptr);
        // The lost state stays set even where starting again succeeded, since it takes a
        // successful present to clear it.
        EXPECT_TRUE(app.mDisplayLost);
        EXPECT_EQ(display->mInitCalls, c.expectedInits);
        EXPECT_EQ(app.mSwitches, c.switches);
        EXPECT_EQ(app.mForceFullScreen, !c.switches.empty());

        // The next successful present clears the lost state.
        display->mRedrawFails = false;
        app.PresentScreen(nullptr);
        EXPECT_FALSE(app.mDisplayLost);
    }
}

TEST_F(MainLoop, DisplayThatCannotRestartIn3DEndsTheProgram)
{
    ::testing::GTEST_FLAG(death_test_style) = "fast";
    // The statement runs in a child process. If PresentScreen returned, the child would exit with
    // 3 and fail the expected code 1, so the two outcomes cannot be confused.
    EXPECT_EXIT(
        {
            TestApp app;
            AppTest::ScriptedDisplay* display = new AppTest::ScriptedDisplay();
            app.mDDInterface = display;
            display->mInitResults = {7};
            display->mRedrawFails = true;
            app.PresentScreen(nullptr);
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "fatal: Failed to initialize DirectDraw: RESULT_7 scripted failure");
}

namespace {

int gSuspendDepth = 0;
// Called with false to suspend and true to resume, so the depth is 1 inside one suspension and
// back at 0 once calls are balanced.
void CountSuspension(bool resume) { gSuspendDepth += resume ? -1 : 1; }

// Notes how deeply the profiler was suspended while the frame was drawn and a widget deleted.
class SuspensionTree : public AppTest::RecordingTree {
public:
    std::vector<int> mDepths;
    bool RedrawDirty() override
    {
        mDepths.push_back(gSuspendDepth);
        return true;
    }
    // Notes the depth and leaves the pointer alone, which is why the test can pass one that is no
    // real widget.
    void DeleteWidget(Orvo::Widget*) override { mDepths.push_back(gSuspendDepth); }
};

} // namespace

TEST_F(MainLoop, DrawingAndDeferredDeletionsAreNotProfiled)
{
    Orvo::AppProfilerHooks hooks;
    hooks.mSuspend = &CountSuspension;
    Orvo::SetAppProfilerHooks(&hooks);
    gSuspendDepth = 0;
    Orvo::OrvoAppBase app;
    auto* tree = new SuspensionTree();
    app.SetWidgetManager(tree);
    AppTest::ScriptedDisplay display;
    app.mDDInterface = &display;
    app.DrawFrame();
    app.SafeDeleteWidget(reinterpret_cast<Orvo::Widget*>(tree)); // only recorded by the tree
    // SafeDeleteWidget only queues the widget; the tree's DeleteWidget is reached from here. The
    // two depths checked next are the draw's and then the deletion's.
    app.ProcessSafeDeletes();
    EXPECT_EQ(tree->mDepths, (std::vector<int>{1, 1}));
    EXPECT_EQ(gSuspendDepth, 0) << "every suspension is resumed";
    app.mDDInterface = nullptr;
    // The hooks are a local object, so they are taken out before it goes out of scope.
    Orvo::SetAppProfilerHooks(nullptr);
}

namespace {

// Draws with the C-runtime generator, as sparkles and particles do.
class RandomDrawingTree : public AppTest::RecordingTree {
public:
    std::vector<int> mDrawn;
    bool RedrawDirty() override
    {
        // Two numbers a frame make it possible to compare one frame's draws with the next one's.
        mDrawn.push_back(Orvo::CrtRand());
        mDrawn.push_back(Orvo::CrtRand());
        return true;
    }
};

} // namespace

TEST_F(MainLoop, DrawingLeavesTheGamesRandomSequenceWhereItWas)
{
    Orvo::OrvoAppBase app;
    auto* tree = new RandomDrawingTree();
    app.SetWidgetManager(tree);
    AppTest::ScriptedDisplay display;
    app.mDDInterface = &display;

    // However many frames are drawn between them, the game's next numbers are the same.
    std::vector<int> expected;
    Orvo::CrtSRand(1234);
    for (int i = 0; i < 4; ++i)
        expected.push_back(Orvo::CrtRand());
    for (int framesBetween : {0, 1, 5}) {
        SCOPED_TRACE(framesBetween);
        Orvo::CrtSRand(1234);
        std::vector<int> game;
        for (int i = 0; i < 4; ++i) {
            for (int f = 0; f < framesBetween; ++f) {
                // More than a second passes before each frame, so a present is due each time.
                Orvo::Platform::AdvanceVirtualClock(1001);
                app.DrawFrame();
            }
            game.push_back(Orvo::CrtRand());
        }
        EXPECT_EQ(game, expected);
    }
    // Drawing goes on along a sequence of its own rather than repeating one frame's numbers.
    ASSERT_GE(tree->mDrawn.size(), 4u);
    // Compares the first two frames drawn, both from the pass with one frame between the game's
    // numbers.
    EXPECT_NE(std::vector<int>(tree->mDrawn.begin(), tree->mDrawn.begin() + 2),
              std::vector<int>(tree->mDrawn.begin() + 2, tree->mDrawn.begin() + 4));
    app.mDDInterface = nullptr;
}

}  // namespace MainLoopTest
