/*
 * Runs the app's screen mode, gamma, cursor and image calls against a scripted display and an
 * image registry that writes a log, then compares the records with expected values. A test builds
 * a ModeApp and, where it needs a display, calls MakeWindow, which obtains one through the factory
 * set in the constructor. ClearLogs then drops what the start-up recorded, so that the counts
 * belong to the call under test. Results are read from the app's counters, the display's lists,
 * the tree's calls and the image log. Image pointers are made-up addresses, which the code here
 * compares but does not dereference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/AppImages.h"
// Plain value types, passed through the registry seam untouched.
#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace ScreenModeTest {

using AppTest::ScriptedDisplay;
using AppTest::TestApp;

namespace {

// Logs what reaches the image registry.
class LogImages : public Orvo::AppImages {
public:
    // Refers to the vector held by ModeApp, so tests read and clear the log through the app
    // without keeping a pointer to this registry.
    std::vector<std::string>& mLog;
    explicit LogImages(std::vector<std::string>& log) : mLog(log) {}

    // The loading, sharing and cleaning stubs do nothing and leave no log line, so a call to one
    // of them cannot disturb an expected log.
    Orvo::Image* LoadImageFile(const std::string&, bool) override { return nullptr; }
    Orvo::SharedImageEntry* GetSharedImage(const std::string&, const std::string&, bool*) override { return nullptr; }
    void CleanSharedImages() override {}
    void RestoreAllImages() override { mLog.push_back("RestoreAllImages"); }
    void ReleaseAllImageDisplayData() override { mLog.push_back("ReleaseAllImageDisplayData"); }
    void ReleaseAllDerivedImageData() override {}

    void AddMemoryImage(Orvo::MemoryImage*) override { mLog.push_back("AddMemoryImage"); }
    void RemoveMemoryImage(Orvo::MemoryImage*) override { mLog.push_back("RemoveMemoryImage"); }
    void DeleteImageTextureData(Orvo::MemoryImage*) override { mLog.push_back("DeleteImageTextureData"); }
    Orvo::DDImage* CopyImageRect(Orvo::MemoryImage*, const Orvo::Rect&) override { return Made("CopyImageRect"); }
    Orvo::DDImage* CopyImage(Orvo::MemoryImage*) override { return Made("CopyImage"); }
    // One call leaves two log lines, the fraction first and the name second. std::to_string prints
    // six decimals, so 0.5 is logged as "fraction 0.500000".
    Orvo::DDImage* CreateCrossfadeImage(Orvo::MemoryImage*, const Orvo::Rect&, Orvo::MemoryImage*, const Orvo::Rect&,
                                        double fraction) override
    {
        mLog.push_back("fraction " + std::to_string(fraction));
        return Made("CreateCrossfadeImage");
    }
    Orvo::DDImage* CreateColorizedImage(Orvo::MemoryImage*, const Orvo::Color&) override
    {
        return Made("CreateColorizedImage");
    }
    void ColorizeImage(Orvo::MemoryImage*, const Orvo::Color&) override { mLog.push_back("ColorizeImage"); }
    void MirrorImage(Orvo::MemoryImage*) override { mLog.push_back("MirrorImage"); }
    void FlipImage(Orvo::MemoryImage*) override { mLog.push_back("FlipImage"); }
    void RotateImageHue(Orvo::MemoryImage*, int delta) override
    {
        mLog.push_back("RotateImageHue " + std::to_string(delta));
    }
    // Packs the first argument into the low byte and adds 1, while the HSL counterpart adds 2. The
    // different offsets make a call forwarded to the wrong conversion visible in the result. These
    // two forms write no log line.
    uint32_t RGBToHSL(int r, int g, int b) override { return uint32_t(r | g << 8 | b << 16) + 1; }
    uint32_t HSLToRGB(int h, int s, int l) override { return uint32_t(h | s << 8 | l << 16) + 2; }
    // The array forms record just the count and touch neither buffer, so the caller's words stay
    // as they were.
    void RGBToHSL(const uint32_t*, uint32_t*, int count) override { mLog.push_back("RGBToHSL " + std::to_string(count)); }
    void HSLToRGB(const uint32_t*, uint32_t*, int count) override { mLog.push_back("HSLToRGB " + std::to_string(count)); }
    void PrecacheAdditive(Orvo::MemoryImage*) override { mLog.push_back("PrecacheAdditive"); }
    void PrecacheAlpha(Orvo::MemoryImage*) override { mLog.push_back("PrecacheAlpha"); }
    void PrecacheNative(Orvo::MemoryImage*) override { mLog.push_back("PrecacheNative"); }

    // A marker pointer the test only compares.
    Orvo::DDImage* Made(const char* what)
    {
        mLog.push_back(what);
        // ImageUtilitiesGoToTheImageRegistry builds the same address by hand to check the returned
        // pointers, so both constants must change together.
        return reinterpret_cast<Orvo::DDImage*>(uintptr_t(0x1000));
    }
};

// An app wired to the fakes: the factory supplies the display, LogImages replaces the image
// registry, and two overrides count window creation and cursor updates.
class ModeApp : public TestApp {
public:
    // Null until the factory has run, and replaced if the factory runs again, so it points to the
    // display made last.
    ScriptedDisplay* mDisplay = nullptr;
    // Read when the factory runs, so it has to be set before MakeWindow to have an effect on the
    // starting display.
    bool mStart3D = false;
    int mWindowsMade = 0;
    int mCursorsEnforced = 0;
    std::vector<std::string> mImageLog;

    ModeApp()
    {
        mProductName = "ScreenModes";
        mRegistryKey = "Quorvane\\ScreenModes";
        mSkipCommandLine = true;
        // Removes the whole folder that holds the settings file, so nothing saved by an earlier
        // run can influence the starting state. A folder that does not exist is no error for
        // remove_all.
        std::filesystem::remove_all(std::filesystem::path(GetSettingsPath()).parent_path());
        mDisplayFactory = [this](Orvo::OrvoAppBase*) {
            mDisplay = new ScriptedDisplay();
            mDisplay->mIs3D = mStart3D;
            return mDisplay;
        };
        SetImageLibrary(new LogImages(mImageLog));
    }
    void MakeWindow() override
    {
        // Counts the call and still passes it on, because the tests need the window and display
        // that the base class makes.
        ++mWindowsMade;
        TestApp::MakeWindow();
    }
    // Counts without calling the base class, so the tests see how often the cursor would be
    // reapplied while no cursor is really changed.
    void EnforceCursor() override { ++mCursorsEnforced; }

    // Forgets what happened so far.
    void ClearLogs()
    {
        // Needs a display, since mDisplay is dereferenced below: call MakeWindow first. The
        // display's mRamps and mVideoMemory lists are not cleared here, so tests that use them
        // must account for earlier entries.
        mWindowsMade = 0;
        mCursorsEnforced = 0;
        mImageLog.clear();
        mTree->mCalls.clear();
        mTree->mScreenImages.clear();
        mDisplay->mInitWindowed.clear();
        mDisplay->mInit3D.clear();
        // Reset along with the logs, so a true value afterwards comes from the switch under test
        // and not from start-up.
        mUserChanged3D = false;
    }
    // Counts entries equal to the whole line. An entry logged with a number, such as "RGBToHSL 2",
    // is not found by its bare name.
    int Logged(const std::string& line) const { return int(std::count(mImageLog.begin(), mImageLog.end(), line)); }
    int TreeCalls(const std::string& line) const
    {
        return int(std::count(mTree->mCalls.begin(), mTree->mCalls.end(), line));
    }
};

// Starts the headless platform and registers the window class before a test body creates its app.
// The apps are locals of the test bodies, so they are destroyed before TearDown shuts the platform
// down.
class ScreenModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::StartHeadless();
        AppTest::RegisterMainWindowClass();
    }
    void TearDown() override { Orvo::Platform::Shutdown(); }
};

} // namespace

// Checks that a new window is made when the form changes between windowed and full screen or when
// the switch is forced, that a change of 3D alone just initialises the display again, and that an
// unchanged mode does nothing.
TEST_F(ScreenModes, SwitchRemakesTheWindowOnlyForAnotherWindowForm)
{
    struct Case {
        // The fields run in three groups: the starting state, the arguments of SwitchScreenMode,
        // and the expected outcome.
        const char* what;
        bool startWindowed, start3D, forceFullScreen;
        bool windowed, is3D, force;
        int windowsMade;
        // One element per display initialisation, in order, holding the mode it was asked for.
        // Full screen 2D to windowed 3D expects {true} and {true}: both changes go into a single
        // initialisation, not one for each.
        std::vector<bool> initWindowed, init3D;
        bool endWindowed, end3D, userChanged3D;
    } cases[] = {
        {"same mode: nothing", true, false, false, true, false, false, 0, {}, {}, true, false, false},
        {"windowed 2D to 3D: display only", true, false, false, true, true, false, 0, {true}, {true}, true, true, true},
        {"full screen 3D to 2D: display only", false, true, false, false, false, false, 0, {false}, {false}, false,
         false, true},
        {"windowed to full screen", true, false, false, false, false, false, 1, {false}, {false}, false, false, false},
        {"full screen 2D to windowed 3D: one init", false, false, false, true, true, false, 1, {true}, {true}, true,
         true, true},
        {"forced: the same mode again", true, true, false, true, true, true, 1, {true}, {true}, true, true, false},
        {"windowed impossible: a windowed request remakes full screen", true, false, true, true, false, false, 1,
         {false}, {false}, false, false, false},
        {"windowed impossible, already full screen: nothing", false, false, true, true, false, false, 0, {}, {}, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModeApp app;
        app.mWindowed = c.startWindowed;
        app.mStart3D = c.start3D;
        app.MakeWindow();
        ASSERT_NE(app.mDisplay, nullptr);
        ASSERT_EQ(app.Is3DAccelerated(), c.start3D);
        app.ClearLogs();
        // Set after MakeWindow, so a case can start windowed and then find windowed mode
        // impossible. The seventh case does this: it asks for windowed mode again, yet expects one
        // new window and a full screen end state.
        app.mForceFullScreen = c.forceFullScreen;

        app.SwitchScreenMode(c.windowed, c.is3D, c.force);

        EXPECT_EQ(app.mWindowsMade, c.windowsMade);
        EXPECT_EQ(app.mDisplay->mInitWindowed, c.initWindowed);
        EXPECT_EQ(app.mDisplay->mInit3D, c.init3D);
        EXPECT_EQ(app.mWindowed, c.endWindowed);
        EXPECT_EQ(app.mIsPhysWindowed, c.endWindowed);
        EXPECT_EQ(app.Is3DAccelerated(), c.end3D);
        EXPECT_EQ(app.mUserChanged3D, c.userChanged3D);
        // Every display initialisation drops the images' display data first and rebuilds it after.
        int inits = int(c.initWindowed.size());
        EXPECT_EQ(app.Logged("ReleaseAllImageDisplayData"), inits);
        EXPECT_EQ(app.Logged("RestoreAllImages"), inits);
        // back() on an empty vector is undefined, so the order is checked just for cases that
        // initialise the display.
        if (inits > 0) {
            EXPECT_EQ(app.mImageLog.back(), "RestoreAllImages");
        }
        EXPECT_TRUE(app.mFatalErrors.empty());
    }
}

// Covers a 3D initialisation that fails: the same SwitchScreenMode call must retry in 2D and leave
// the app usable.
TEST_F(ScreenModes, ThreeDimensionalSwitchThatFailsFallsBackTo2DAndKeepsTheImages)
{
    ModeApp app;
    app.MakeWindow();
    app.ClearLogs();
    // Set once the app already runs in 2D, so the failure hits the switch and not the start-up.
    app.mDisplay->mFailsIn3D = true;
    app.SwitchScreenMode(true, true, false);
    EXPECT_EQ(app.mDisplay->mInit3D, (std::vector<bool>{true, false}));
    EXPECT_FALSE(app.Is3DAccelerated());
    // Both attempts release the display data, but the images are restored once, after the attempt
    // that succeeded. A restore between the two would mean rebuilding for a display that had
    // failed.
    EXPECT_EQ(app.mImageLog, (std::vector<std::string>{"ReleaseAllImageDisplayData", "ReleaseAllImageDisplayData",
                                                       "RestoreAllImages"}));
    EXPECT_EQ(app.TreeCalls("InvalidateAll"), 1);
}

TEST_F(ScreenModes, VideoMemoryDrawingSwitchesOnlyOnAChange)
{
    ModeApp app;
    app.SetDrawInVideoMemory(true); // no display yet: only remembered
    EXPECT_TRUE(app.mVideoMemDraw);
    // Goes back to false before the window exists, so the first true in the loop below is a real
    // change.
    app.SetDrawInVideoMemory(false);
    app.MakeWindow();
    app.ClearLogs();
    Orvo::Image* screen = reinterpret_cast<Orvo::Image*>(uintptr_t(0x2000));
    app.mDisplay->mScreenImage = screen;

    // The second true repeats the current state and must have no effect. Three calls therefore
    // give two display switches, two screen images handed to the tree and two invalidations.
    for (bool on : {true, true, false}) {
        SCOPED_TRACE(on);
        app.SetDrawInVideoMemory(on);
        EXPECT_EQ(app.mVideoMemDraw, on);
    }
    EXPECT_EQ(app.mDisplay->mVideoMemory, (std::vector<bool>{true, false}));
    EXPECT_EQ(app.mTree->mScreenImages, (std::vector<Orvo::Image*>{screen, screen}));
    EXPECT_EQ(app.TreeCalls("InvalidateAll"), 2);
    EXPECT_TRUE(app.mDisplay->mInitWindowed.empty()) << "no re-initialisation";
}

TEST_F(ScreenModes, GammaLevelsGiveTheirRamps)
{
    ModeApp app;
    EXPECT_FALSE(app.HasGammaControl());
    app.SetGamma(1.0f); // no display: nothing
    app.MakeWindow();
    app.SetGamma(1.0f);
    EXPECT_TRUE(app.mDisplay->mRamps.empty()) << "without a gamma control nothing is loaded";
    app.mDisplay->mHasGamma = true;
    EXPECT_TRUE(app.HasGammaControl());

    // Levels 0, 0.5 and 1 make gamma and contrast 0.6, 1.0 and 1.4, every step in single precision.
    struct Case {
        float level;
        // Pairs of ramp index and expected value, picked from the first 256 entries.
        std::vector<std::pair<int, uint16_t>> entries;
    } cases[] = {
        {0.5f, {{0, 0}, {1, 256}, {128, 32768}, {255, 65280}}},
        {0.0f, {{0, 0}, {1, 3}, {64, 3901}, {128, 12385}, {200, 26058}, {255, 39065}}},
        {1.0f, {{0, 0}, {1, 1747}, {64, 34085}, {128, 55922}, {200, 65535}, {255, 65535}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Emptied for each level, so a size of 1 proves that one SetGamma call loads exactly one
        // ramp.
        app.mDisplay->mRamps.clear();
        app.SetGamma(c.level);
        ASSERT_EQ(app.mDisplay->mRamps.size(), 1u);
        const std::vector<uint16_t>& ramp = app.mDisplay->mRamps[0];
        for (auto [i, value] : c.entries)
            EXPECT_EQ(ramp[size_t(i)], value) << "entry " << i;
        // The recorded ramp is flat: red at 0 to 255, green at 256 to 511, blue at 512 to 767. The
        // three parts must be equal, and at level 0.5 entry i must be 256 * i, for instance 32768
        // at 128.
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(ramp[size_t(256 + i)], ramp[size_t(i)]) << "green " << i;
            ASSERT_EQ(ramp[size_t(512 + i)], ramp[size_t(i)]) << "blue " << i;
            if (c.level == 0.5f) {
                ASSERT_EQ(ramp[size_t(i)], 256 * i) << "identity " << i;
            }
        }
    }
}

// With gamma and contrast at 1.0, a brightness of 1.25 adds 0.25 * 65536 = 16384 to 256 * index.
// Entry 191 gives 48896 + 16384 = 65280, and entry 192 would give 65536, so it is held at 65535.
// At 0.75 the same amount is subtracted: entry 64 reaches exactly 0, entry 65 gives 256, and lower
// entries stay at 0.
TEST_F(ScreenModes, BrightnessShiftsTheRampAndClamps)
{
    struct Case {
        float brightness;
        int index;
        uint16_t value;
    } cases[] = {
        {1.25f, 0, 16384}, {1.25f, 100, 25600 + 16384}, {1.25f, 191, 65280}, {1.25f, 192, 65535},
        {0.75f, 0, 0},     {0.75f, 64, 0},              {0.75f, 65, 256},    {0.75f, 255, 65280 - 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        uint16_t ramp[3][256];
        Orvo::OrvoAppBase::BuildGammaRamp(ramp, 1.0f, 1.0f, c.brightness);
        EXPECT_EQ(ramp[0][c.index], c.value) << "entry " << c.index;
    }
}

TEST_F(ScreenModes, CursorOperationsStoreAndReapply)
{
    ModeApp app;
    Orvo::Image* image = reinterpret_cast<Orvo::Image*>(uintptr_t(0x3000));
    struct Case {
        int id;
        bool stored;
    } cases[] = {{-1, false}, {0, true}, {5, true}, {12, true}, {13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::fill(std::begin(app.mCursorImages), std::end(app.mCursorImages), nullptr);
        app.mCursorsEnforced = 0;
        app.SetCursorImage(c.id, image);
        // Counts over the whole array, which also catches an image written to a wrong or an
        // additional slot.
        int stored = int(std::count(std::begin(app.mCursorImages), std::end(app.mCursorImages), image));
        EXPECT_EQ(stored, c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(app.mCursorImages[c.id], image);
        }
        EXPECT_EQ(app.mCursorsEnforced, c.stored ? 1 : 0);
    }

    app.mCursorsEnforced = 0;
    for (int id : {0, 1, 2, 3, 11}) {
        app.SetCursor(id);
        EXPECT_EQ(app.GetCursor(), id);
    }
    app.EnableCustomCursors(true);
    EXPECT_TRUE(app.mCustomCursors);
    // Five SetCursor calls and one EnableCustomCursors call, each reapplying the cursor once.
    EXPECT_EQ(app.mCursorsEnforced, 6);
}

TEST_F(ScreenModes, ImageUtilitiesGoToTheImageRegistry)
{
    ModeApp app;
    auto* image = reinterpret_cast<Orvo::MemoryImage*>(uintptr_t(0x4000));
    const Orvo::Rect rect(1, 2, 3, 4);
    const Orvo::Color color(10, 20, 30);
    auto* made = reinterpret_cast<Orvo::DDImage*>(uintptr_t(0x1000));
    uint32_t words[2] = {};

    app.AddMemoryImage(image);
    app.RemoveMemoryImage(image);
    app.DeleteImageTextureData(image);
    EXPECT_EQ(app.CopyImageRect(image, rect), made);
    EXPECT_EQ(app.CopyImage(image), made);
    EXPECT_EQ(app.CreateCrossfadeImage(image, rect, image, rect, 0.5), made);
    EXPECT_EQ(app.CreateColorizedImage(image, color), made);
    app.ColorizeImage(image, color);
    app.MirrorImage(image);
    app.FlipImage(image);
    app.RotateImageHue(image, -3);
    // 1 | 2 << 8 | 3 << 16 is 0x030201, so the result shows that the three arguments arrived in
    // order, and the added 1 or 2 shows which conversion was reached.
    EXPECT_EQ(app.RGBToHSL(1, 2, 3), 0x030201u + 1);
    EXPECT_EQ(app.HSLToRGB(1, 2, 3), 0x030201u + 2);
    app.RGBToHSL(words, words, 2);
    app.HSLToRGB(words, words, 2);
    app.PrecacheAdditive(image);
    app.PrecacheAlpha(image);
    app.PrecacheNative(image);
    std::vector<std::string> expected = {
        "AddMemoryImage", "RemoveMemoryImage", "DeleteImageTextureData", "CopyImageRect", "CopyImage",
        "fraction 0.500000", "CreateCrossfadeImage", "CreateColorizedImage", "ColorizeImage", "MirrorImage",
        "FlipImage", "RotateImageHue -3", "RGBToHSL 2", "HSLToRGB 2", "PrecacheAdditive", "PrecacheAlpha",
        "PrecacheNative"};
    EXPECT_EQ(app.mImageLog, expected);

    // With the registry taken away, image-making calls must give null and the colour conversion 0
    // instead of reaching through a null pointer.
    app.SetImageLibrary(nullptr);
    EXPECT_EQ(app.CopyImage(image), nullptr) << "without a registry no image is made";
    EXPECT_EQ(app.CreateCrossfadeImage(image, rect, image, rect, 1.0), nullptr);
    EXPECT_EQ(app.RGBToHSL(1, 2, 3), 0u);
}

}  // namespace ScreenModeTest
