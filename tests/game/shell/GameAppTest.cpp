// The game application on the sample data: settings read at construction, start-up to the
// title screen, loading progress, the one hand-over to the board and the settings written at
// shutdown. Headless, on the virtual clock.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "game/shell/PrivateUserFolder.h"
#include "app/PakInterface.h"
#include "app/SettingsStore.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "game/shell/NewProfileScreen.h"
#include "game/shell/ScreenTransition.h"
#include "game/shell/TitleScreen.h"
#include "graphics/MemoryImage.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceManager.h"
#include "widgets/AppServices.h"
#include "widgets/WidgetManager.h"

namespace GameAppTest {

namespace fs = std::filesystem;
using Orvo::SettingsStore;

namespace {

std::string SettingsPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data ? data : "") + "/Quorvane/Velmora - Stillreach 1.0/settings.dat";
}

void WriteSettings(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::error_code error;
    fs::remove(SettingsPath(), error);
    if (values.empty())
        return;
    fs::create_directories(fs::path(SettingsPath()).parent_path());
    SettingsStore store;
    for (const auto& [key, value] : values)
        store.Set(key, value);
    ASSERT_TRUE(store.Save(SettingsPath()));
}

// Runs in the folder that holds the sample data packed as "main.pak", as the game does when it
// is started from its own folder; goes back afterwards. Files named in `drop` are left out.
class SampleFolder {
public:
    explicit SampleFolder(const std::vector<std::string>& drop = {})
    {
        mOld = fs::current_path();
        fs::copy(OrvoTest::SourcePath("data"), mDir.File("data"), fs::copy_options::recursive);
        for (const std::string& file : drop)
            fs::remove(mDir.File("data/" + file));
        std::string command = "\"" + OrvoTest::ToolPath("pak") + "\" pack \"" + mDir.File("data") + "\" \"" +
                              mDir.File("main.pak") + "\" > /dev/null";
        mPacked = std::system(command.c_str()) == 0;
        fs::remove_all(mDir.File("data"));
        fs::current_path(mDir.Path());
    }
    ~SampleFolder()
    {
        fs::current_path(mOld);
        // The file layer keeps every archive for the process; the next test's archive must not
        // be shadowed by this one's entries.
        gPakInterface->mEntries.clear();
        gPakInterface->mArchives.clear();
    }
    bool mPacked = false;

private:
    OrvoTest::TempDir mDir;
    fs::path mOld;
};

// Records the progress at every update and ends the run a little while after the board shows.
class StartupApp : public GameApp {
public:
    int mHandOvers = 0;
    int mBoardUpdates = 0;
    std::vector<double> mProgress;
    bool mTitleWhenHandOverBegan = false;

    // The test program's own arguments are not the game's.
    StartupApp() { mSkipCommandLine = true; }
    void OnSecondInstance() override {}
    void LoadingThreadCompleted() override
    {
        ++mHandOvers;
        mTitleWhenHandOverBegan = mTitleScreen != nullptr;
        GameApp::LoadingThreadCompleted();
    }
    void UpdateFrame() override
    {
        GameApp::UpdateFrame();
        mProgress.push_back(GetLoadingThreadProgress());
        // A run that never reaches the board still ends.
        if ((mBoard && ++mBoardUpdates == 50) || mUpdateCount > 100000)
            Shutdown();
    }
};

// A first start: waits until the name dialog stands over the finished opaque blur, then counts
// the frames presented and the caret's changes over the next kWindow updates.
class NameDialogApp : public GameApp {
public:
    static constexpr int kWindow = 500;
    int mWindowUpdates = -1;
    int mPresentsAtStart = 0;
    int mPresents = 0;
    int mCaretChanges = 0;
    bool mLastCaret = false;

    NameDialogApp() { mSkipCommandLine = true; }
    void OnSecondInstance() override {}
    NewGame* Dialog() const
    {
        MainMenu* menu = mBoard ? mBoard->GetMainMenu() : nullptr;
        return menu && !menu->mIntro ? dynamic_cast<NewGame*>(menu->mNewGame) : nullptr;
    }
    bool Caret() const { return static_cast<int>(Dialog()->mCaretTimer * 4) % 2 == 1; }
    void UpdateFrame() override
    {
        GameApp::UpdateFrame();
        if (mUpdateCount > 200000) {
            Shutdown();
            return;
        }
        if (mWindowUpdates < 0) {
            if (Dialog() && Dialog()->mFade == 0.0f && mBoard->mTransition->CoversScreen()) {
                mWindowUpdates = 0;
                mPresentsAtStart = mDrawCount;
                mLastCaret = Caret();
            }
            return;
        }
        if (Caret() != mLastCaret) {
            mLastCaret = !mLastCaret;
            ++mCaretChanges;
        }
        if (++mWindowUpdates == kWindow) {
            mPresents = mDrawCount - mPresentsAtStart;
            Shutdown();
        }
    }
};

struct SettingsCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> stored;
    bool wide;
    int width, height;
    float gamma, environment, sound, music;
};

} // namespace

TEST(GameAppSettings, ConstructionReadsTheGameSettingsWithTheirDefaults)
{
    const SettingsCase cases[] = {
        {"nothing stored", {}, true, 1280, 800, 0.6f, 0.5f, 0.7f, 0.5f},
        {"narrow screen and levels",
         {{"WideScreen", "0"}, {"Stretch", "0"}, {"Gamma", "35"}, {"Environment", "0"}, {"Sound", "100"}, {"Music", "20"}},
         false, 1024, 768, 0.35f, 0.0f, 1.0f, 0.2f},
        // Nothing clamps the stored percentages.
        {"out of range", {{"Gamma", "150"}, {"Sound", "-10"}}, true, 1280, 800, 1.5f, 0.5f, -0.1f, 0.5f},
    };
    PrivateUserFolder home;
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.stored);
        GameApp app;
        EXPECT_EQ(TheGameApp, &app);
        EXPECT_EQ(app.mWideScreen, c.wide);
        EXPECT_TRUE(app.mStretch) << "stretch is forced on whatever was stored";
        EXPECT_EQ(app.mWidth, c.width);
        EXPECT_EQ(app.mHeight, c.height);
        EXPECT_FLOAT_EQ(app.mGammaLevel, c.gamma);
        EXPECT_FLOAT_EQ(app.mEnvironmentVolume, c.environment);
        EXPECT_FLOAT_EQ(app.mGameSoundVolume, c.sound);
        EXPECT_FLOAT_EQ(app.mGameMusicVolume, c.music);
        EXPECT_EQ(app.mProductName, "Velmora - Stillreach");
        EXPECT_EQ(app.mProductVersion, "1.0");
        EXPECT_EQ(app.mRegistryKey, "Quorvane\\Velmora - Stillreach");
        EXPECT_FALSE(app.mWindowed);
        EXPECT_TRUE(app.mFrameTiming);
        EXPECT_TRUE(app.mTest3D);
        EXPECT_TRUE(app.mCustomCursors);
        EXPECT_EQ(app.NewDialog(1, true, "h", "l", "f", 0), nullptr);
    }
    EXPECT_EQ(TheGameApp, nullptr);
}

TEST(GameAppStartup, SampleDataShowsTitleThenHandsOverToTheBoardOnceAndSavesSettings)
{
    Orvo::IMAGE_SPLASH = Orvo::IMAGE_SPLASH1280 = nullptr;
    PrivateUserFolder home;
    WriteSettings({{"Gamma", "42"}});
    SampleFolder folder;
    ASSERT_TRUE(folder.mPacked);
    {
        StartupApp app;
        // The constructor found the archive in the starting folder and read the title from it.
        EXPECT_EQ(app.mTitle, "Velmora - Stillreach");
        app.Init();
        ASSERT_FALSE(app.mShutdown);
        ASSERT_NE(app.mTitleScreen, nullptr);
        Orvo::WidgetManager* manager = Orvo::GetAppWidgetManager(&app);
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->HasWidget(app.mTitleScreen));
        EXPECT_EQ(app.mTitleScreen->mCurrentImage, Orvo::IMAGE_SPLASH1280);
        EXPECT_NE(Orvo::IMAGE_SPLASH1280, nullptr);
        EXPECT_NE(Orvo::FONT_OSPRAVENMEDIUM, nullptr);
        EXPECT_EQ(app.mNumLoadingThreadTasks, app.GetResourceManager()->CountGroupResources("OSPRAVEN") +
                                                  app.GetResourceManager()->CountGroupResources("Game"));
        EXPECT_GT(app.mNumLoadingThreadTasks, 0);
        EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0);
        // The pointer rests in the middle of the wide mode's screen and never moves.
        SetCursorPos(683, 384);

        app.Start();

        EXPECT_EQ(app.mHandOvers, 1);
        EXPECT_TRUE(app.mTitleWhenHandOverBegan);
        ASSERT_NE(app.mBoard, nullptr) << "the board never showed";
        EXPECT_EQ(app.mTitleScreen, nullptr);
        EXPECT_TRUE(manager->HasWidget(app.mBoard));
        EXPECT_EQ(app.mBoard->GetRect().mWidth, 1280);
        EXPECT_EQ(app.mBoard->GetRect().mHeight, 800);
        EXPECT_EQ(app.mBoardUpdates, 50);
        // The board draws the game's pointer where the pointer is, not in the corner: the screen's
        // middle shows the board's row 416, as the wide mode shows the board from row 32 down.
        EXPECT_EQ(app.mBoard->mLastMouseX, 640);
        EXPECT_EQ(app.mBoard->mLastMouseY, 416);
        EXPECT_NE(Orvo::IMAGE_LENS_FLARE, nullptr) << "the loading thread's group was fetched";

        ASSERT_FALSE(app.mProgress.empty());
        for (size_t i = 1; i < app.mProgress.size(); ++i)
            ASSERT_GE(app.mProgress[i], app.mProgress[i - 1]) << "at update " << i;
        EXPECT_EQ(app.mProgress.back(), 1.0);
        EXPECT_FALSE(app.mLoadingFailed);
    }
    SettingsStore store;
    ASSERT_TRUE(store.Load(SettingsPath()));
    EXPECT_EQ(store.Get("WideScreen"), "1");
    EXPECT_EQ(store.Get("Stretch"), "1");
    EXPECT_EQ(store.Get("Gamma"), "42");
    EXPECT_EQ(store.Get("Environment"), "50");
    EXPECT_EQ(store.Get("Sound"), "70");
    EXPECT_EQ(store.Get("Music"), "50");
    EXPECT_EQ(store.Get("InProgress"), "0");
}

// The strategy guide's pictures come in the kinds a guide ships: a view as JPEG, a drawing of
// few colours as GIF, each found by its name without an extension in the game's archive.
TEST(GameAppStartup, GuidePicturesOfEveryKindLoadFromTheSampleData)
{
    PrivateUserFolder home;
    SampleFolder folder;
    ASSERT_TRUE(folder.mPacked);
    StartupApp app;
    app.Init();
    ASSERT_FALSE(app.mShutdown);
    struct Case {
        const char* name;
        int x, y;
        uint32_t rgb; // what the tool drew there
        int tolerance; // per channel: JPEG is lossy, GIF is not
    };
    const Case cases[] = {
        {"shore", 160, 4, 0x3C2B5F00, 6},    // the dusk sky's top, as JPEG
        {"shore", 224, 100, 0xFFDCA000, 6},  // the sun low over the water
        {"shore", 10, 195, 0xAE9B7100, 6},   // the beach
        {"shell", 0, 0, 0xC4B08000, 0},      // a darker stripe of the sand, as GIF
        {"shell", 144, 115, 0xDC968200, 0},  // a rib of the shell
        {"shell", 144, 150, 0x965A5000, 0},  // its hinge
        {"shell", 205, 156, 0x96783200, 0},  // the key beside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Orvo::Image> image(app.LoadImageFile(std::string("Data/SG/screens/") + c.name, true));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->mWidth, 320);
        ASSERT_EQ(image->mHeight, 200);
        auto* memory = dynamic_cast<Orvo::MemoryImage*>(image.get());
        ASSERT_NE(memory, nullptr);
        const uint32_t pixel = memory->GetBits()[c.y * 320 + c.x];
        EXPECT_EQ(pixel >> 24, 0xFFu);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(pixel >> shift & 0xFF), int(c.rgb >> (shift + 8) & 0xFF), c.tolerance)
                << "at " << c.x << "," << c.y << " got " << std::hex << pixel;
    }
}

TEST(GameAppStartup, MissingEffectPictureStopsTheRunWithAnErrorAndNoBoard)
{
    Orvo::IMAGE_SPLASH = Orvo::IMAGE_SPLASH1280 = nullptr;
    PrivateUserFolder home;
    SampleFolder folder({"Data/images/particles/flare.png"});
    ASSERT_TRUE(folder.mPacked);
    StartupApp app;
    app.Init();
    ASSERT_NE(app.mTitleScreen, nullptr);
    app.Start();
    EXPECT_TRUE(app.mLoadingFailed);
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(app.mBoard, nullptr) << "a failed load never shows the board";
    EXPECT_NE(app.GetResourceManager()->GetErrorText().find("flare"), std::string::npos)
        << app.GetResourceManager()->GetErrorText();
}

TEST(GameAppStartupDeathTest, MissingStartupGroupEndsTheProcessAsAFailure)
{
    struct Case {
        const char* name;
        const char* drop;
        const char* message;
    } cases[] = {
        {"no manifest", "properties/resources.xml", "FATAL ERROR"},
        {"no title picture", "Data/images/splash1280.jp2", "splash1280"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PrivateUserFolder home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::IMAGE_SPLASH = Orvo::IMAGE_SPLASH1280 = nullptr;
        SampleFolder folder({c.drop});
        ASSERT_TRUE(folder.mPacked);
        EXPECT_EXIT(
            {
                StartupApp app;
                app.Init();
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

// Nothing over the opaque blur moves but the caret: the screen is drawn and presented when the
// caret blinks and once a second, not at every update.
TEST(GameAppStartup, NameDialogOverTheStillBlurPresentsOnlyWhatChanges)
{
    Orvo::IMAGE_SPLASH = Orvo::IMAGE_SPLASH1280 = nullptr;
    PrivateUserFolder home;
    WriteSettings({});
    SampleFolder folder;
    ASSERT_TRUE(folder.mPacked);
    NameDialogApp app;
    app.Init();
    ASSERT_FALSE(app.mShutdown);
    app.Start();
    ASSERT_EQ(app.mWindowUpdates, NameDialogApp::kWindow) << "the name dialog never stood over the whole blur";
    // Five seconds: the caret changes twenty times.
    EXPECT_GE(app.mCaretChanges, 18);
    EXPECT_GE(app.mPresents, app.mCaretChanges);
    EXPECT_LE(app.mPresents, app.mCaretChanges + NameDialogApp::kWindow / 100 + 2);
}

}  // namespace GameAppTest
