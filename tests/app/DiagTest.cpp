/*
 * Runs a test application's crash report text, debug keys, profiler key and product version lookup
 * against fixed expectations. The fixture starts the platform headless with the clock at 100000 ms
 * and shuts it down after each test, so uptimes count from that value. The key tests swap in a
 * widget manager whose held keys are a plain set, which is how Shift and Ctrl get pressed. The
 * profiler hooks and their test share the running flag and the start count through variables at
 * namespace scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "AppTestSupport.h"
#include "app/AppProfiler.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"

namespace DiagTest {

using AppTest::TestApp;

namespace {

class KeyTree : public AppTest::RecordingTree {
public:
    std::set<int> mDown;
    bool IsKeyDown(int key) override { return mDown.count(key) != 0; }
};

class KeyApp : public TestApp {
public:
    // Initialised before the constructor body runs, so the tree already exists when it is
    // installed. The pointer is kept so that a test can change the held keys between presses.
    KeyTree* mKeys = new KeyTree();
    KeyApp() { SetWidgetManager(mKeys); }
};

bool gProfiling = false;
int gStarts = 0;

} // namespace

class Diag : public ::testing::Test {
protected:
    void SetUp() override { AppTest::StartHeadless(100000); }
    void TearDown() override { Orvo::Platform::Shutdown(); }
};

TEST_F(Diag, CrashReportLinesNameProductVersionUptimeModeAndThread)
{
    TestApp app;
    app.mProductName = "Velmora";
    app.mProductVersion = "1.2";
    app.mPrimaryThreadNumber = 0xBEEF;
    // 3723000 ms after the start is 1 h 2 min 3 s. The extra 999 ms must be cut off, not rounded
    // up to 01:02:04.
    Orvo::Platform::SetVirtualClock(100000 + 3723000 + 999);
    struct Case {
        bool windowed;
        const char* fullscreen;
    } cases[] = {{true, "No"}, {false, "Yes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullscreen);
        app.mWindowed = c.windowed;
        EXPECT_EQ(app.GetCrashReportInfo(), std::string("Product: Velmora\r\nVersion: 1.2\r\nTime Loaded: 01:02:03\r\n"
                                                        "Fullscreen: ") +
                                                c.fullscreen + "\r\nPrimary ThreadId: BEEF\r\n");
    }
    EXPECT_EQ(app.GetCrashReportExtraText(), "");
    EXPECT_EQ(app.GetCrashReportDemoFile(), "");
}

TEST_F(Diag, DebugKeysToggleOverlaysSlowMotionAndStepping)
{
    // The rows run in order on one application, so each expects the state left by the rows before
    // it. Shift+F3 finds the overlay hidden, shows it and selects mode 1; a second Shift+F3
    // changes only the mode back. Ctrl+F10 switches between quarter and full speed.
    struct Step {
        int key;
        std::set<int> modifiers;
        bool swallowed;
        bool showFPS;
        int fpsMode;
        double multiplier;
        int stepMode;
    } steps[] = {
        {VK_F3, {}, false, true, 0, 1.0, 0},
        {VK_F3, {}, false, false, 0, 1.0, 0},
        {VK_F3, {VK_SHIFT}, false, true, 1, 1.0, 0},
        {VK_F3, {VK_SHIFT}, false, true, 0, 1.0, 0},
        {VK_F10, {VK_CONTROL}, true, true, 0, 0.25, 0},
        {VK_F10, {VK_CONTROL}, true, true, 0, 1.0, 0},
        {VK_F10, {}, true, true, 0, 1.0, 1},
        {VK_F10, {VK_SHIFT}, true, true, 0, 1.0, 0},
        {'Q', {}, false, true, 0, 1.0, 0},
    };
    KeyApp app;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.key << " with " << s.modifiers.size() << " modifiers");
        app.mKeys->mDown = s.modifiers;
        EXPECT_EQ(app.DebugKeyDown(s.key), s.swallowed);
        EXPECT_EQ(app.mShowFPS, s.showFPS);
        EXPECT_EQ(app.mShowFPSMode, s.fpsMode);
        EXPECT_DOUBLE_EQ(app.mUpdateMultiplier, s.multiplier);
        EXPECT_EQ(app.mStepMode, s.stepMode);
    }
}

TEST_F(Diag, F2StartsTheInstalledProfilerAndShowsItsReportWhenStopped)
{
    KeyApp app;
    EXPECT_FALSE(app.DebugKeyDown(VK_F2)); // without a profiler nothing happens

    Orvo::AppProfilerHooks hooks;
    // The key handler asks this to choose between starting and stopping, so the flag has to follow
    // mStart and mStop.
    hooks.mIsRunning = [] { return gProfiling; };
    hooks.mStart = [](bool suspended) {
        EXPECT_FALSE(suspended);
        gProfiling = true;
        ++gStarts;
    };
    hooks.mStop = [] { gProfiling = false; };
    hooks.mGetReport = [] { return std::string("Main 5 ms"); };
    Orvo::SetAppProfilerHooks(&hooks);
    Orvo::Platform::TakeMessageBoxLog();
    EXPECT_FALSE(app.DebugKeyDown(VK_F2));
    EXPECT_TRUE(gProfiling);
    EXPECT_FALSE(app.DebugKeyDown(VK_F2));
    EXPECT_FALSE(gProfiling);
    EXPECT_EQ(gStarts, 1);
    auto boxes = Orvo::Platform::TakeMessageBoxLog();
    // The hooks are a local object, so they are uninstalled before the ASSERT below, which can
    // leave the function early.
    Orvo::SetAppProfilerHooks(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Main 5 ms");
    EXPECT_EQ(boxes[0].caption, "Perf Results");
}

// The game program carries the project's version; the build runs this with both named
// (the app_game_product_version test), a plain test run skips it.
TEST_F(Diag, ProductVersionOfTheGameProgramAndOfAProgramWithout)
{
    const char* program = std::getenv("ORVO_GAME_PROGRAM");
    const char* version = std::getenv("ORVO_PROJECT_VERSION");
    if (!program || !version)
        GTEST_SKIP() << "run through the app_game_product_version test";
    TestApp app;
    EXPECT_EQ(app.GetFileProductVersion(program), version);
    // Keeps the comparison above from passing with two empty strings.
    EXPECT_NE(std::string(version), "");
    // This test program is linked without a version.
    EXPECT_EQ(app.GetFileProductVersion(std::filesystem::read_symlink("/proc/self/exe").string()), "");
}

}  // namespace DiagTest
