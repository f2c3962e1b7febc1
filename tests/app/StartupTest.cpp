/*
 * Runs the application's start and end against a headless platform and a scripted display, then
 * checks what the display was asked to do, what the app holds and what reached its settings file.
 * StartupApp ties these together: it empties its settings folder, and its factory hands the app a
 * display that can be told to fail. Some tests go through Init and Start, others call MakeWindow
 * directly and must register the window class first. Paths that end the process run as death
 * tests, where exit code 3 means the code went on when it should have stopped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AppTestSupport.h"
#include "app/Paths.h"
#include "app/SettingsStore.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

namespace StartupTest {

using AppTest::ScriptedDisplay;
using AppTest::RegisterMainWindowClass;
using AppTest::TestApp;

namespace {

// An app with its own settings folder, empty at the start of every life. Tests that loop over
// cases build a new one per pass under the same product name, so nothing stored by one case
// reaches the next.
class StartupApp : public TestApp {
public:
    // Null until the app calls the display factory, so tests check it after MakeWindow or Init
    // before using it. This class never deletes the display.
    ScriptedDisplay* mDisplay = nullptr;
    // Outcomes for successive display starts, used in order. An empty or used-up list means
    // success: {6} fails the first start and lets the second one through.
    std::vector<int> mResults;
    int mStopAfterUpdates = 50;

    explicit StartupApp(const std::string& product, std::vector<int> results = {})
        : mResults(std::move(results))
    {
        // The product name is set before the settings path is asked for, since the data folder is
        // named after it.
        mProductName = product;
        mRegistryKey = "Quorvane\\" + product;
        mSkipCommandLine = true; // the test program's own arguments are not the game's
        std::filesystem::path folder = std::filesystem::path(GetSettingsPath()).parent_path();
        // This deletes everything in the folder, including what another live app with the same
        // product name has stored there. A new test needs a product name of its own.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The lambda keeps a pointer to this object, so the app must stay where it was built.
        mDisplayFactory = [this](Orvo::OrvoAppBase*) {
            mDisplay = new ScriptedDisplay();
            mDisplay->mInitResults = mResults;
            return mDisplay;
        };
    }

    // Simulated loading work. The total is set before the first task is counted, so progress is a
    // true fraction throughout and ends at 4 / 4 = 1.0, which the full run checks. The short
    // sleeps stretch loading over at least 8 ms.
    void LoadingThreadProc() override
    {
        mNumLoadingThreadTasks = 4;
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++mCompletedLoadingThreadTasks;
        }
    }

    // Reads the file afresh through a separate store, so the answer is what is on disk and not
    // what the app still holds in memory. A key that was never written reads as an empty string.
    std::string Stored(const std::string& key)
    {
        Orvo::SettingsStore store;
        store.Load(GetSettingsPath());
        return store.Get(key);
    }
};

} // namespace

class Startup : public ::testing::Test {
protected:
    // The "fast" style forks at the death test statement, so the child already has the platform
    // and window class set up by the test. Apps are local to the test bodies and are gone before
    // TearDown shuts the platform down.
    void SetUp() override
    {
        ::testing::GTEST_FLAG(death_test_style) = "fast";
        AppTest::StartHeadless();
    }
    void TearDown() override { Orvo::Platform::Shutdown(); }
};

// The inner block destroys the app before the last check, which expects the global app pointer to
// be cleared again.
TEST_F(Startup, HeadlessRunFromInitToShutdown)
{
    {
        StartupApp app("StartupRun");
        EXPECT_EQ(Orvo::gOrvoAppBase, &app);
        // This is what ends Start. Waiting for both conditions guarantees that loading has
        // completed and that at least 50 updates were made, and the checks after the run count on
        // both.
        app.mTree->mOnUpdate = [&] {
            if (app.mLoaded && app.mTree->mUpdates >= app.mStopAfterUpdates)
                app.Shutdown();
        };
        app.Init();
        EXPECT_TRUE(app.mSettingsRead);
        // The mark is "1" while the program runs and "0" after an orderly shutdown, so the same
        // key is read again below.
        EXPECT_EQ(app.Stored("InProgress"), "1");
        std::string dataFolder = Orvo::GetAppDataFolder();
        // Compares the last 12 characters. A folder name shorter than that would make substr
        // throw.
        EXPECT_EQ(dataFolder.substr(dataFolder.size() - std::string("/StartupRun/").size()), "/StartupRun/");
        EXPECT_EQ(app.mDemoFileName, dataFolder + "orvoapp.dmo") << "a relative demo name goes to the data folder";
        ASSERT_NE(app.mHWnd, nullptr);
        EXPECT_NE(app.mInvisHWnd, nullptr);
        // The desktop shows the game's icon for the main window.
        int iconWidth = 0, iconHeight = 0;
        std::vector<uint32_t> icon;
        EXPECT_TRUE(Orvo::Platform::GetWindowIcon(app.mHWnd, iconWidth, iconHeight, icon));
        EXPECT_EQ(iconWidth, 64);
        EXPECT_FALSE(Orvo::Platform::GetWindowIcon(app.mInvisHWnd, iconWidth, iconHeight, icon));
        ASSERT_NE(app.mDisplay, nullptr);
        // A single windowed start: with no scripted failures there is no second attempt.
        EXPECT_EQ(app.mDisplay->mInitWindowed, std::vector<bool>{true});
        EXPECT_TRUE(app.mIsPhysWindowed);
        EXPECT_TRUE(app.mReadyForPaint);
        EXPECT_NE(app.mMusicInterface, nullptr);

        uint32_t started = timeGetTime();
        ::testing::internal::CaptureStderr();
        // The run statistics are written to stderr before Start returns, so the capture spans the
        // whole call.
        app.Start();
        std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(app.mShutdown);
        EXPECT_EQ(app.mLoadingCompletedCalls, 1);
        EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
        EXPECT_GE(app.mUpdateCount, 50);
        EXPECT_GT(app.mLastTimerTick, started) << "the 10 ms window timer reached the pump";
        EXPECT_GT(app.mDisplay->mRedraws, 0);
        for (const char* line : {"Seconds       = ", "Sleep Count   = ", "Draw Count    = ", "Draw Time     = ",
                                 "Screen Blt    = ", "Resource Loading Time: "})
            EXPECT_NE(log.find(line), std::string::npos) << line;
        // The line ending is part of the match, so a count of 50 cannot pass on a log that says
        // 500.
        EXPECT_NE(log.find("Update Count  = " + std::to_string(app.mUpdateCount) + "\r\n"), std::string::npos);
        EXPECT_EQ(app.Stored("InProgress"), "0");
        EXPECT_EQ(app.Stored("MusicVolume"), "80");
    }
    EXPECT_EQ(Orvo::gOrvoAppBase, nullptr);
}

TEST_F(Startup, SecondInstanceExitsWithZeroAndRaisesTheFirst)
{
    // A fresh process, not a fork: the second instance must not share the first one's state.
    // (The fresh process re-runs this test from its start, so already its first Init meets the
    // lock held here and takes the second-instance path.)
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    StartupApp first("StartupSingle");
    first.Init();
    // Minimised first, so that being raised by the second instance shows as a change of state.
    ShowWindow(first.mHWnd, SW_SHOWMINIMIZED);
    ASSERT_TRUE(IsIconic(first.mHWnd));
    // The second instance has to leave from inside Init with code 0. If Init returned, the child
    // would exit with 3 and the test would fail.
    EXPECT_EXIT(
        {
            StartupApp second("StartupSingle");
            second.Init();
            std::fprintf(stderr, "second instance kept running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "is already running for this user");
    // The request to come forward arrives as a window message, and Start is not running here, so
    // the test pumps by hand. It gives up after 200 rounds of 5 ms, about one second, and then the
    // check below fails.
    for (int i = 0; i < 200 && IsIconic(first.mHWnd); ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(IsIconic(first.mHWnd));
}

// Each case scripts display failures that MakeWindow must recover from by itself, without
// reporting a fatal error.
TEST_F(Startup, DisplayFallbacks)
{
    RegisterMainWindowClass();
    // The vector initWindowed holds the mode of each attempt in order. For {5} at 1280 wide, the
    // first full screen start fails, the width drops to 1024, and the second full screen start
    // finds the list used up and succeeds, giving {false, false}. A 6 in a window leads to full
    // screen instead, and a 4 in full screen at 1024 leads to a window.
    struct Case {
        const char* what;
        bool windowed;
        int width;
        std::vector<int> results;
        std::vector<bool> initWindowed;
        bool endWindowed;
        int endWidth;
    } cases[] = {
        {"wrong desktop depth windowed comes up full screen", true, 640, {6}, {true, false}, false, 640},
        {"wide full screen retries at 1024 x 768", false, 1280, {5}, {false, false}, false, 1024},
        {"full screen failing at 1024 x 768 goes windowed", false, 1024, {4}, {false, true}, true, 1024},
        {"success", true, 800, {}, {true}, true, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupApp app("StartupFallback", c.results);
        app.mWindowed = c.windowed;
        app.mWidth = c.width;
        // The wide case starts at 1280 x 800. The others are 600 high, the one 1024 wide included.
        app.mHeight = c.width == 1280 ? 800 : 600;
        app.MakeWindow();
        ASSERT_NE(app.mDisplay, nullptr);
        EXPECT_EQ(app.mDisplay->mInitWindowed, c.initWindowed);
        EXPECT_EQ(app.mWindowed, c.endWindowed);
        // The wanted mode and the mode actually in force must agree again once a fallback has been
        // taken.
        EXPECT_EQ(app.mIsPhysWindowed, c.endWindowed);
        EXPECT_EQ(app.mWidth, c.endWidth);
        EXPECT_TRUE(app.mFatalErrors.empty());
    }
}

// Here the fallbacks run out. With {6, 5, 4} at 1280, the window fails, full screen fails at 1280
// and again at 1024, and since the window has already been tried the program ends. One attempt too
// many would find the script used up, succeed, and reach the exit with code 3.
TEST_F(Startup, DisplayFailuresThatEndTheProgram)
{
    RegisterMainWindowClass();
    struct Case {
        const char* what;
        bool windowed;
        int width;
        std::vector<int> results;
        const char* message;
    } cases[] = {
        {"full screen impossible, then windowed impossible", false, 1024, {4, 6},
         "fatal: Please set your desktop color depth to 16 bit."},
        {"windowed impossible, then full screen impossible", true, 640, {6, 4},
         "fatal: Please set your desktop color depth to 16 bit."},
        {"windowed impossible, full screen impossible at both sizes", true, 1280, {6, 5, 4},
         "fatal: Please set your desktop color depth to 16 bit."},
        {"any other failure", true, 640, {3}, "fatal: Failed to initialize DirectDraw: RESULT_3 scripted failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fatal path exits the process with code 1, so it has to run in a child. The message
        // is matched as a regular expression anywhere in the child's stderr.
        EXPECT_EXIT(
            {
                StartupApp app("StartupFatal", c.results);
                app.mWindowed = c.windowed;
                app.mWidth = c.width;
                app.MakeWindow();
                std::exit(3);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

// Missing libraries are told to the user, yet the exit code is 0, unlike the display failures,
// which end with 1.
TEST_F(Startup, MissingLibrariesEndWithZero)
{
    EXPECT_EXIT(
        {
            TestApp app;
            app.mLibrariesMissing = true;
            app.Init();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "You need DirectX");
}

// A call from another thread leaves just a request, and the next TimedStep on the primary thread
// carries it out. Init is not run, so the test fills in the primary thread id that this
// distinction depends on.
TEST_F(Startup, ShutdownTwiceActsOnceAndFromAnotherThreadOnlyAsks)
{
    StartupApp app("StartupShutdown");
    app.mPrimaryThreadId = std::this_thread::get_id();
    std::thread other([&] { app.Shutdown(); });
    other.join();
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_FALSE(app.mShutdown);
    // Set by hand in place of Init, before the step that is expected to write the settings.
    app.mSettingsRead = true;
    app.TimedStep(true);
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(app.Stored("InProgress"), "0");
    // With the file gone, a second shutdown that did its work again would give itself away by
    // writing a new one.
    std::filesystem::remove(app.GetSettingsPath());
    app.Shutdown();
    EXPECT_FALSE(std::filesystem::exists(app.GetSettingsPath())) << "the second call does nothing";
}

// The question is asked only if 3D was changed during the run, the display is in 3D, no choice is
// stored and 3D is not recommended. Each of the four unasked cases breaks one of these conditions.
// Answering no leaves nothing stored.
TEST_F(Startup, HardwareAccelerationQuestionAtExit)
{
    struct Case {
        const char* what;
        bool changed3D;
        const char* stored; // "" for none
        bool displayIn3D;
        int answer;
        bool asked;
        const char* storedAfter;
        bool recommended = false;
    } cases[] = {
        {"switched on, nothing stored, answered yes", true, "", true, IDYES, true, "1"},
        {"switched on, nothing stored, answered no", true, "", true, IDNO, true, ""},
        {"a stored choice is updated without asking", true, "1", false, IDYES, false, "0"},
        {"not changed this run", false, "", true, IDYES, false, ""},
        {"switched off again", true, "", false, IDYES, false, ""},
        {"recommended 3D is kept without asking", true, "", true, IDNO, false, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the log, so that the size checked below counts the boxes of this case alone.
        Orvo::Platform::TakeMessageBoxLog();
        std::string settings;
        {
            // The app's end is what triggers the question, so it lives in an inner block and the
            // log is taken after it. The settings path is copied out because the app is gone by
            // then.
            StartupApp app("StartupAccel");
            settings = app.GetSettingsPath();
            if (*c.stored)
                app.RegistryWriteString("Is3D", c.stored);
            auto* display = new ScriptedDisplay();
            display->mIs3D = c.displayIn3D;
            display->mRecommended3D = c.recommended;
            // Put in place directly: this test makes no window, so the display factory is never
            // needed.
            app.mDDInterface = display;
            app.mUserChanged3D = c.changed3D;
            app.mCaptionPrefix = "Velmora";
            // Only a box that is asked takes an answer: one left over would answer a later test's box.
            if (c.asked)
                Orvo::Platform::ScriptMessageBoxAnswer(c.answer);
        }
        auto log = Orvo::Platform::TakeMessageBoxLog();
        EXPECT_EQ(log.size(), c.asked ? 1u : 0u);
        if (c.asked && !log.empty()) {
            EXPECT_EQ(log[0].caption, "Velmora Hardware Acceleration Confirmation");
            EXPECT_EQ(log[0].flags, MB_YESNO | MB_ICONQUESTION);
        }
        Orvo::SettingsStore store;
        store.Load(settings);
        EXPECT_EQ(store.Get("Is3D"), c.storedAfter);
    }
}

// The vector init3D records whether 3D was asked for at each display start. A stored choice
// outranks the default either way: "0" beats a default of on, and "1" beats a default of off.
// Whether the 3D test rejects the card or the 3D start itself fails, a second start without 3D
// follows, but only the failed start leaves an error text in the settings.
TEST_F(Startup, ThreeDimensionalStartAndItsFallBack)
{
    RegisterMainWindowClass();
    struct Case {
        const char* what;
        bool default3D;
        const char* stored; // "" for none
        bool supported;
        bool failsIn3D;
        std::vector<bool> init3D;
        bool end3D;
        bool test3D;
        const char* runtimeError;
    } cases[] = {
        {"default on, test accepts", true, "", true, false, {true}, true, true, ""},
        {"default on, test rejects", true, "", false, false, {true, false}, false, true, ""},
        {"default on, 3D start fails", true, "", true, true, {true, false}, false, true, "scripted failure"},
        {"no default, nothing stored", false, "", true, false, {false}, false, false, ""},
        {"stored off wins over the default", true, "0", true, false, {false}, false, false, ""},
        {"stored on, 3D start fails", false, "1", true, true, {true, false}, false, true, "scripted failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupApp app("Startup3D");
        if (*c.stored)
            app.RegistryWriteString("Is3D", c.stored);
        app.mDefault3D = c.default3D;
        // Replaces the factory set by the constructor, so no start results are scripted here. The
        // references to the app and the case stay valid because the factory is used within this
        // pass of the loop.
        app.mDisplayFactory = [&app, &c](Orvo::OrvoAppBase*) {
            app.mDisplay = new ScriptedDisplay();
            app.mDisplay->mSupported3D = c.supported;
            app.mDisplay->mFailsIn3D = c.failsIn3D;
            return app.mDisplay;
        };
        app.MakeWindow();
        ASSERT_NE(app.mDisplay, nullptr);
        EXPECT_EQ(app.mDisplay->mInit3D, c.init3D);
        EXPECT_EQ(app.Is3DAccelerated(), c.end3D);
        EXPECT_EQ(app.mTest3D, c.test3D);
        EXPECT_FALSE(app.mUserChanged3D) << "no choice of the user to confirm at exit";
        EXPECT_EQ(app.Stored("Test3D\\RuntimeError"), c.runtimeError);
        EXPECT_TRUE(app.mFatalErrors.empty());
    }
}

TEST_F(Startup, SwitchingTo3DThatFailsStaysIn2DAndRecordsWhy)
{
    RegisterMainWindowClass();
    StartupApp app("Startup3DSwitch");
    app.MakeWindow();
    ASSERT_NE(app.mDisplay, nullptr);
    // Set after the window is up, so the first start succeeds and only the later switch to 3D
    // fails. The three starts are then 2D, the failed 3D one, and 2D again.
    app.mDisplay->mFailsIn3D = true;
    app.SwitchScreenMode(app.mWindowed, true, false);
    EXPECT_EQ(app.mDisplay->mInit3D, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_EQ(app.Stored("Test3D\\RuntimeError"), "scripted failure");
    EXPECT_TRUE(app.mFatalErrors.empty());
}

namespace {

// Logs the registry calls and whether the display still existed when it was deleted.
class RecordingImages : public Orvo::AppImages {
public:
    // A reference to the test's own vector, which must outlive the app because the destructor
    // below still writes to it.
    std::vector<std::string>& mLog;
    explicit RecordingImages(std::vector<std::string>& log) : mLog(log) {}
    ~RecordingImages() override
    {
        // The global pointer is tested first because it is null once the app is gone.
        mLog.push_back(Orvo::gOrvoAppBase && Orvo::gOrvoAppBase->mDDInterface ? "deleted before the display"
                                                                              : "deleted late");
    }
    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        mLog.push_back("LoadImageFile " + path);
        return nullptr;
    }
    Orvo::SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant, bool* isNew) override
    {
        // Sets the flag so the test can see that the caller's pointer came all the way through.
        mLog.push_back("GetSharedImage " + file + "/" + variant);
        *isNew = true;
        return nullptr;
    }
    void CleanSharedImages() override { mLog.push_back("CleanSharedImages"); }
    void RestoreAllImages() override { mLog.push_back("RestoreAllImages"); }
    void ReleaseAllImageDisplayData() override { mLog.push_back("ReleaseAllImageDisplayData"); }
    void ReleaseAllDerivedImageData() override { mLog.push_back("ReleaseAllDerivedImageData"); }
};

} // namespace

TEST_F(Startup, ImageOperationsGoToTheImageRegistry)
{
    RegisterMainWindowClass();
    std::vector<std::string> log;
    {
        StartupApp app("StartupImages");
        EXPECT_EQ(app.LoadImageFile("a.png", true), nullptr) << "without a registry nothing loads";
        // The app takes ownership: the test never deletes the registry, and its destructor entry
        // is expected once the app's block ends.
        app.SetImageLibrary(new RecordingImages(log));
        app.MakeWindow();
        app.UpdateFrame();
        bool isNew = false;
        app.LoadImageFile("b.png", false);
        app.GetSharedImage("c.png", "v", &isNew);
        app.ReleaseAllDerivedImageData();
        EXPECT_TRUE(isNew);
    }
    // The first three entries come from MakeWindow and UpdateFrame. The load of a.png is absent
    // because no registry was set yet. The last entry shows that the registry goes while the
    // display still exists, so images can still release what they hold there.
    std::vector<std::string> expected = {
        "ReleaseAllImageDisplayData", "RestoreAllImages", "CleanSharedImages", "LoadImageFile b.png",
        "GetSharedImage c.png/v", "ReleaseAllDerivedImageData", "deleted before the display"};
    EXPECT_EQ(log, expected);
}

}  // namespace StartupTest
