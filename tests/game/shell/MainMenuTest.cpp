// The main menu and the message box on the sample scenes: the box's answers through the
// application's pump, the menu's buttons reached through the board's input, and profiles made
// and chosen when the new-profile screen closes. Headless, run in a copy of the sample data.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/scene/SceneObject.h"
#include "game/scene/WeatherLayer.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/HelpWindow.h"
#include "game/shell/Intro.h"
#include "game/shell/KeyValueStore.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/MessageBox.h"
#include "game/shell/PrivateUserFolder.h"
#include "game/shell/ProfileList.h"
#include "game/shell/ScreenTransition.h"
#include "game/shell/ServedPictures.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Direct3D.h"
#include "platform/DirectDraw.h"
#include "platform/Shell.h"
#include "resources/ResourceIds.h"
#include "support/TestSupport.h"

namespace MainMenuTest {

namespace fs = std::filesystem;

namespace {

// Runs in a copy of the sample data, so the scenes load as loose files.
class InSampleData {
public:
    InSampleData()
    {
        mOld = fs::current_path();
        fs::copy(OrvoTest::SourcePath("data"), mDir.Path(), fs::copy_options::recursive);
        // Without its opening video the menu takes clicks at once.
        fs::remove(mDir.File("Video/Part_1_final.ogv"));
        fs::current_path(mDir.Path());
    }
    ~InSampleData() { fs::current_path(mOld); }
    // The application moves to the program's folder when it is made; come back to the data.
    void Enter() const { fs::current_path(mDir.Path()); }
    std::string File(const std::string& name) const { return mDir.File(name); }

private:
    OrvoTest::TempDir mDir;
    fs::path mOld;
};

// Reads the scenes' pictures from the sample data, as the display's image library would.
class PictureApp : public GameApp {
public:
    Orvo::Image* LoadImageFile(const std::string& path, bool) override { return ShellTest::LoadPngPicture(path); }
};

// Each pump step plays the next scripted step on the open box, then updates it; the pump ends
// when the script runs out.
class PumpApp : public PictureApp {
public:
    std::vector<std::function<void(BigMessage*)>> mScript;
    size_t mStep = 0;
    bool PumpStep(bool* updated) override
    {
        if (updated)
            *updated = true;
        if (!ActiveMessageBox || mStep >= mScript.size() + 5)
            return false;
        if (mStep < mScript.size())
            mScript[mStep](ActiveMessageBox);
        ++mStep;
        ActiveMessageBox->Update(1.0f);
        return true;
    }
};

// A closed child screen with a result already chosen.
class ClosedScreen : public MenuFrame {
public:
    ClosedScreen(GameApp* app, int result) : MenuFrame(app, 3, "NewGame", true, false) { mFinalResult = result; }
    void Close(int result) { mFinalResult = result; }
};

class TestMenu : public MainMenu {
public:
    explicit TestMenu(GameApp* app) : MainMenu(app) {}
    std::vector<std::string> mLog;
    int mNewGameResult = -1;
    std::string mTyped;

protected:
    MenuFrame* CreateOptions(int mode) override
    {
        mLog.push_back("options " + std::to_string(mode));
        return nullptr;
    }
    MenuFrame* CreateProfileScreen() override
    {
        mLog.push_back("profiles");
        return nullptr;
    }
    HelpWindow* CreateHelpWindow() override
    {
        mLog.push_back("help");
        return nullptr;
    }
    MenuFrame* CreateNewGame() override
    {
        mLog.push_back("new profile");
        return mNewGameResult == -1 ? nullptr : new ClosedScreen(mApp, mNewGameResult);
    }
    std::string TypedName(MenuFrame*) override { return mTyped; }
    int Ask(const std::string& text, const std::string&, bool, bool, bool) override
    {
        mLog.push_back("ask " + text);
        return 0;
    }
};

} // namespace

TEST(MessageBox, AnswersByTheButtonReleasedOn)
{
    InSampleData data;
    // The 1024-wide art sits 128 pixels right on the 1280-wide screen; the buttons stand at y 600.
    constexpr int kButtonY = 600;
    struct Case {
        const char* name;
        bool twoButtons;
        int pressX, releaseX;
        int expected;
    } cases[] = {
        {"one button, OK centred on the screen", false, 640, 640, 1},
        {"two buttons, OK", true, 568, 568, 1},
        {"two buttons, the second", true, 712, 712, 0},
        {"pressed on OK, released off it: stays open until the pump ends", true, 568, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PumpApp app;
        data.Enter();
        ASSERT_EQ(app.mWidth, 1280);
        app.mScript = {
            [&](BigMessage* box) { box->MouseMove(c.pressX, kButtonY); },
            [&](BigMessage* box) { box->MouseDown(c.pressX, kButtonY, 1); },
            [&](BigMessage* box) {
                box->MouseMove(c.releaseX, kButtonY);
                box->MouseUp(c.releaseX, kButtonY, 1);
            },
        };
        EXPECT_EQ(DoMessageBox("text", "header", c.twoButtons), c.expected);
        EXPECT_EQ(ActiveMessageBox, nullptr);
    }
}

TEST(MessageBox, SecondBoxWhileOneIsOpenShowsNothing)
{
    InSampleData data;
    PumpApp app;
    data.Enter();
    int nested = 0;
    app.mScript = {[&](BigMessage*) { nested = DoMessageBox("again", "again"); },
                   [](BigMessage* box) { box->mPendingResult = 1; }};
    EXPECT_EQ(DoMessageBox("text", "header"), 1);
    EXPECT_EQ(nested, -1);
}

TEST(MessageBox, CreditsCloseByThemselvesAfterThirtyFiveSeconds)
{
    InSampleData data;
    GameApp app;
    data.Enter();
    BigMessage box(&app, "", "Credits", false, true, false, false);
    for (int i = 0; i < 3499; ++i)
        box.Update(1.0f);
    EXPECT_EQ(box.mPendingResult, -1);
    for (int i = 0; i < 3 && box.mFinalResult == -1; ++i)
        box.Update(1.0f);
    EXPECT_EQ(box.mFinalResult, 1);
}

TEST(MainMenuButtons, ClicksThroughTheBoardReachTheirActions)
{
    InSampleData data;
    PictureApp app;
    data.Enter();
    app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
    Board* board = new Board(&app);
    ASSERT_NE(board->GetMainMenu(), nullptr) << "the board makes its main menu";
    delete board->mMainMenu;
    TestMenu* menu = new TestMenu(&app);
    ASSERT_EQ(board->mMainMenu, menu);
    // Without profiles the menu opens its own new-profile screen while it is made; these clicks
    // are for the menu's buttons.
    delete menu->mNewGame;
    menu->mNewGame = nullptr;
    menu->Update(1.0f); // the missing opening video ends at once
    ASSERT_EQ(menu->mIntro, nullptr);

    // Each button pressed and released on its own object where the scene places it.
    struct Case {
        const char* name;
        const char* press;
        const char* release;
        std::vector<std::string> expected;
    } cases[] = {
        {"OPTIONS", "OPTIONS", "OPTIONS", {"options 0"}},
        {"PROFILES", "PROFILES", "PROFILES", {"profiles"}},
        {"HELP", "HELP", "HELP", {"help"}},
        {"IGLOO without an achievement", "IGLOO", "IGLOO", {"ask NOACH"}},
        {"pressed on PLAY, released on OPTIONS", "PLAY", "OPTIONS", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::SceneObject* press = menu->FindObject(c.press);
        Orvo::SceneObject* release = menu->FindObject(c.release);
        ASSERT_TRUE(press && release);
        const int px = int(press->x), py = int(press->y), rx = int(release->x), ry = int(release->y);
        menu->mLog.clear();
        board->MouseMove(px, py);
        board->MouseDown(px, py, 1);
        board->MouseMove(rx, ry);
        board->MouseUp(rx, ry, 1);
        EXPECT_EQ(menu->mLog, c.expected);
        EXPECT_EQ(menu->mPressed, -1);
    }
    app.mBoard = nullptr;
    delete board;
}

TEST(MainMenuProfiles, ClosedNewProfileScreenMakesAndSelectsTheProfile)
{
    InSampleData data;
    GameApp app;
    data.Enter();
    app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
    TestMenu menu(&app);
    fs::create_directories(data.File("profiles"));
    menu.mProfileList = ProfileList(data.File("profiles") + "/");
    menu.mLastProfileMissing = false;

    struct Case {
        const char* name;
        int result;
        std::string typed;
        std::string expected;
    } cases[] = {
        {"typed name", 1, "Ann", "Ann"},
        {"an empty name becomes the default player", 1, "", "Player"},
        {"cancel keeps the current name, which exists now", 2, "ignored", "Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu.mNewGameResult = c.result;
        menu.mTyped = c.typed;
        menu.OpenNewProfileScreen();
        menu.Update(1.0f);
        EXPECT_EQ(menu.mNewGame, nullptr);
        EXPECT_EQ(menu.CurrentName(), c.expected);
        std::string last;
        ASSERT_TRUE(ReadLastProfile(menu.mProfileList.GetFolder(), last));
        EXPECT_EQ(last, c.expected);
    }
    menu.mProfileList.LoadProfiles(false);
    std::vector<std::string> names;
    for (const ProfileRecord& record : menu.mProfileList.mProfiles)
        names.push_back(record.mName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Player"}));
}

namespace {

// The real menu with the real message box; only the new-profile screen is left out, and its
// opening recorded.
class StartupMenu : public MainMenu {
public:
    explicit StartupMenu(GameApp* app) : MainMenu(app) {}
    int mNewProfileScreens = 0;

protected:
    MenuFrame* CreateNewGame() override
    {
        ++mNewProfileScreens;
        return nullptr;
    }
};

std::string SavedProfile(const std::string& name)
{
    OrvoTest::TempDir dir;
    KeyValueStore store;
    store.SetString("PROFILE_NAME", name.c_str());
    EXPECT_TRUE(store.Save(dir.File("p").c_str()));
    return dir.Read("p");
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LastProfileBytes(const std::string& name, uint32_t length)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(length >> (8 * i)));
    return out + name;
}

} // namespace

// Damage found when the menu is made: the player reads it in the game's message box once the
// menu shows, what the box says was put aside really is (renamed, bytes kept), and an intact
// profile is never reported damaged because only the LastProfile file is.
TEST(MainMenuProfiles, DamageFoundAtStartUpIsShownAndPutAsideAndIntactProfilesStay)
{
    InSampleData data;
    PrivateUserFolder home;
    const std::string damaged = [] {
        std::string bytes = SavedProfile("Ann");
        bytes.back() = char(bytes.back() ^ 0x10);
        return bytes;
    }();
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // name and bytes
        const char* shown;                                      // text id of the box; null: none
        std::string current;
        std::vector<std::string> putAside;
    } cases[] = {
        {"a damaged profile beside the last one",
         {{"0.profile", SavedProfile("Bob")}, {"1.profile", damaged}, {"LastProfile", LastProfileBytes("Bob", 3)}},
         "PROFILE_SOME_CORRUPTED_TEXT", "Bob", {"1.profile"}},
        {"an empty profile beside the last one",
         {{"0.profile", SavedProfile("Bob")}, {"1.profile", ""}, {"LastProfile", LastProfileBytes("Bob", 3)}},
         "PROFILE_SOME_CORRUPTED_TEXT", "Bob", {"1.profile"}},
        {"the last profile damaged",
         {{"0.profile", damaged}, {"1.profile", SavedProfile("Bob")}, {"LastProfile", LastProfileBytes("Ann", 3)}},
         "PROFILE_CORRUPTED_TEXT", "", {"0.profile"}},
        {"only LastProfile damaged",
         {{"0.profile", SavedProfile("Bob")}, {"LastProfile", LastProfileBytes("Bob", 300)}}, nullptr, "Bob", {}},
        {"LastProfile with an empty name",
         {{"0.profile", SavedProfile("Bob")}, {"LastProfile", LastProfileBytes("", 0)}}, nullptr, "Bob", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PumpApp app;
        data.Enter();
        app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
        ASSERT_NE(app.GetString("PROFILE_SOME_CORRUPTED_TEXT"), app.GetString("PROFILE_CORRUPTED_TEXT"));
        const std::string folder = GetProfileFolder();
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [file, bytes] : c.files) {
            std::ofstream out(folder + "/" + file, std::ios::binary);
            out << bytes;
        }
        std::vector<std::string> shown;
        StartupMenu* shownOver = nullptr;
        app.mScript = {[&](BigMessage* box) {
            shown.push_back(box->mText);
            // The menu behind the box greets no profile that is gone.
            EXPECT_EQ(shownOver->CurrentName(), c.current) << "greeted behind the box";
            box->mPendingResult = 1;
        }};
        testing::internal::CaptureStderr();
        {
            StartupMenu menu(&app);
            shownOver = &menu;
            for (int i = 0; i < 150; ++i)
                menu.Update(1.0f);
            EXPECT_EQ(menu.CurrentName(), c.current);
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{app.GetString(c.shown)} : std::vector<std::string>{});
        for (const auto& [file, bytes] : c.files) {
            const bool aside = std::find(c.putAside.begin(), c.putAside.end(), file) != c.putAside.end();
            EXPECT_EQ(fs::exists(folder + "/" + file), !aside) << file;
            if (aside) {
                EXPECT_EQ(ReadBytes(folder + "/" + file + ".damaged"), bytes) << file;
            }
        }
    }
}

namespace {

// Records what the menu asks of its snow.
class RecordingWeather : public Orvo::WeatherLayer {
public:
    static inline std::vector<std::string> sLog;
    static inline int sAlive = 0;
    RecordingWeather() { ++sAlive; }
    ~RecordingWeather() override { --sAlive; }
    void Update(float dt, bool outdoor) override
    {
        sLog.push_back("update " + std::to_string(dt) + (outdoor ? " outdoor" : " indoor"));
    }
    void DrawSnow(Orvo::Graphics*, float parallax, float scale, float snow, bool flag) override
    {
        sLog.push_back("snow " + std::to_string(parallax) + " " + std::to_string(scale) + " " +
                       std::to_string(snow) + (flag ? " menu" : " scene"));
    }
    void AddDrip(int, int, int, int, int) override {}
    void DrawDrips(Orvo::Graphics*, int, const float*) override {}
    void AddRipple(int, int, int, uint32_t) override {}
    void DrawRipples(Orvo::Graphics*, int, const float*, float, float) override {}
    void AddSnowDust(float, float, int, int, int, int) override {}
    void AddStucco(int, int, int, int, int, int, int) override {}
    void DrawStucco(Orvo::Graphics*, int, int, const float*) override {}
    Orvo::Image* GetAuroraImage() override { return nullptr; }
    Orvo::Image* GetAuroraFrame() override { return nullptr; }
    float GetAuroraBlend() override { return 0; }
};

// The menu's world on a headless display of either kind: the game's fonts loaded afresh, the
// sample data, a private user folder and the display, not yet started.
struct MenuOnDisplay {
    struct Fresh {
        Fresh()
        {
            for (int id = Orvo::FONT_OSPRAVENSMALL_ID; id <= Orvo::FONT_OSPRAVEN_ID; ++id)
                *Orvo::GetResourceVariableById<Orvo::Font*>(static_cast<Orvo::ResourceId>(id)) = nullptr;
            DirectDrawResetConfig();
            Direct3DResetConfig();
        }
    } fresh;
    PrivateUserFolder home;
    InSampleData data;
    PictureApp app;
    Orvo::DDInterface* display = nullptr;

    explicit MenuOnDisplay(bool is3D)
    {
        data.Enter();
        app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
        display = new Orvo::DDInterface(&app);
        app.mDDInterface = display;
        app.mTest3D = is3D;
        display->mIs3D = is3D;
    }
    ~MenuOnDisplay()
    {
        Direct3DResetConfig();
        DirectDrawResetConfig();
    }
};

} // namespace

TEST(MainMenuWeather, SnowFallsOverTheMenuScene)
{
    // Fonts an earlier application of this process loaded are gone with it; this one loads none.
    for (int id = Orvo::FONT_OSPRAVENSMALL_ID; id <= Orvo::FONT_OSPRAVEN_ID; ++id)
        *Orvo::GetResourceVariableById<Orvo::Font*>(static_cast<Orvo::ResourceId>(id)) = nullptr;
    InSampleData data;
    PictureApp app;
    data.Enter();
    app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
    MainMenu::GameHooks hooks{};
    hooks.createWeather = [](GameApp*) -> Orvo::WeatherLayer* { return new RecordingWeather; };
    MainMenu::SetGameHooks(hooks);
    RecordingWeather::sLog.clear();
    {
        TestMenu menu(&app);
        ASSERT_EQ(RecordingWeather::sAlive, 1);
        EXPECT_EQ(menu.weatherLayer, menu.mWeather) << "the scene's drawing hooks reach the menu's layer";
        delete menu.mNewGame;
        menu.mNewGame = nullptr;
        menu.Update(1.0f); // the missing opening video ends at once
        RecordingWeather::sLog.clear();
        menu.Update(50.0f); // half a second
        Orvo::MemoryImage screen;
        screen.Create(app.mWidth, app.mHeight);
        Orvo::Graphics g(&screen);
        menu.Draw(&g);
        ASSERT_EQ(RecordingWeather::sLog.size(), 2u);
        EXPECT_EQ(RecordingWeather::sLog[0], "update 50.000000 outdoor");
        EXPECT_EQ(RecordingWeather::sLog[1].rfind("snow 0.000000 1.000000 ", 0), 0u) << RecordingWeather::sLog[1];
        EXPECT_NE(RecordingWeather::sLog[1].find(" menu"), std::string::npos);
        EXPECT_GT(menu.mMenuTime, 0.4f);
    }
    EXPECT_EQ(RecordingWeather::sAlive, 0) << "the menu deletes its layer";
    MainMenu::SetGameHooks(MainMenu::GameHooks{});
}

TEST(MainMenuDialog, WhatTheOpaqueBlurCoversIsNotDrawnAndTheFrameStaysTheSame)
{
    // No profile may exist, or the new-profile dialog would not open. The blur exists only on the
    // 3D screen.
    MenuOnDisplay world(true);
    PictureApp& app = world.app;
    Orvo::DDInterface* const display = world.display;
    ASSERT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), 0) << display->GetErrorText();
    auto* screen = static_cast<Orvo::DDImage*>(display->GetScreenImage());
    ASSERT_TRUE(screen && screen->Is3DScreen());
    MainMenu::GameHooks hooks{};
    hooks.createWeather = [](GameApp*) -> Orvo::WeatherLayer* { return new RecordingWeather; };
    MainMenu::SetGameHooks(hooks);

    Board* board = new Board(&app);
    MainMenu* menu = board->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    // Without profiles the new-profile dialog opens at once; profiles other runs left in the
    // user folder are no matter: the dialog is opened here then.
    if (!menu->mNewGame)
        menu->OpenNewProfileScreen();
    ASSERT_NE(menu->mNewGame, nullptr);
    menu->Update(1.0f); // the missing opening video ends at once
    ScreenTransition* blur = board->mTransition;
    Orvo::Graphics g(screen);
    // Each frame starts from a colour of its own, which shows wherever the menu leaves a pixel.
    auto frame = [&](bool& snowDrawn) {
        RecordingWeather::sLog.clear();
        g.SetColor(Orvo::Color(255, 0, 255, 255));
        g.FillRect(0, 0, app.mWidth, app.mHeight);
        menu->Draw(&g);
        snowDrawn = false;
        for (const std::string& line : RecordingWeather::sLog)
            snowDrawn = snowDrawn || line.rfind("snow", 0) == 0;
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(display->Redraw(static_cast<const Orvo::Rect*>(nullptr)));
        EXPECT_TRUE(DirectDrawGetPresentedFrame(pixels, w, h));
        return pixels;
    };
    bool snowDrawn = false;
    for (int draw = 0; draw < 60 && !blur->CoversScreen(); ++draw) {
        frame(snowDrawn);
        EXPECT_TRUE(snowDrawn) << "drawn while the blur fades in, draw " << draw;
        blur->Update(4.0f);
    }
    ASSERT_TRUE(blur->CoversScreen());
    const std::vector<uint32_t> covered = frame(snowDrawn);
    EXPECT_FALSE(snowDrawn) << "nothing under the opaque blur shows";
    // The same opaque picture without the promise to cover: everything is drawn, and the frame
    // is the same.
    Orvo::MemoryImage* const plain = blur->mBlurB;
    blur->mBlurB = blur->mOpaque;
    blur->mOpaqueBlur = false;
    ASSERT_FALSE(blur->CoversScreen());
    const std::vector<uint32_t> full = frame(snowDrawn);
    blur->mBlurB = plain;
    EXPECT_TRUE(snowDrawn);
    ASSERT_EQ(covered.size(), full.size());
    ASSERT_FALSE(covered.empty());
    size_t differ = 0;
    for (size_t i = 0; i < full.size(); ++i)
        differ += covered[i] != full[i];
    EXPECT_EQ(differ, 0u);

    app.mBoard = nullptr;
    delete board;
    MainMenu::SetGameHooks(MainMenu::GameHooks{});
}

// On the 3D screen the scene under the snow is put back from the pixels kept of an earlier draw
// while nothing it is drawn from changes; any change in it draws it again. Every frame starts
// from magenta, which shows wherever the scene is not drawn or put back.
TEST(MainMenuScene, KeptSceneUnderTheSnowShowsEveryChangeInIt)
{
    MenuOnDisplay world(true);
    PictureApp& app = world.app;
    Orvo::DDInterface* const display = world.display;
    ASSERT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), 0) << display->GetErrorText();
    Board* board = new Board(&app);
    MainMenu* menu = board->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    // A returning player's menu: no dialog over it.
    delete menu->mNewGame;
    menu->mNewGame = nullptr;
    menu->Update(1.0f); // the missing opening video ends at once
    Orvo::Rect clip(0, 0, app.mWidth, app.mHeight);
    // Each draw gets a new drawing state, as the board's does.
    auto frame = [&] {
        Orvo::Graphics fill(display->GetScreenImage());
        fill.SetColor(Orvo::Color(255, 0, 255, 255));
        fill.FillRect(0, 0, app.mWidth, app.mHeight);
        Orvo::Graphics g(display->GetScreenImage());
        g.SetClipRect(clip);
        menu->Draw(&g);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(display->Redraw(static_cast<const Orvo::Rect*>(nullptr)));
        EXPECT_TRUE(DirectDrawGetPresentedFrame(pixels, w, h));
        return pixels;
    };
    // The same state drawn from the start: the display forgets the pixels it kept.
    auto drawnAfresh = [&] {
        std::vector<uint8_t> none;
        display->KeepDrawn(Orvo::AppRect{}, none);
        return frame();
    };
    auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            n += a[i] != b[i];
        return n;
    };

    // The first draw sets the scene up (the lock goes out of sight after it is drawn).
    frame();
    const std::vector<uint32_t> first = frame();
    ASSERT_FALSE(first.empty());
    int putBack = menu->mScenesPutBack;
    EXPECT_EQ(differing(frame(), first), 0u);
    EXPECT_EQ(menu->mScenesPutBack, putBack + 1) << "an unchanged scene is put back";

    Orvo::SceneObject* label = menu->FindObject("PROFILE");
    ASSERT_NE(label, nullptr);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool kept; // the frame after it puts the scene back
    };
    const Case cases[] = {
        {"a button lit", [&] { menu->mHovered = MainMenu::kPlay; }, true},
        {"the lit button dark again", [&] { menu->mHovered = -1; }, true},
        {"the profile label moved", [&] { label->x += 40; }, true},
        {"the profile label faded", [&] { label->alpha = 90; }, true},
        // Outside the clip the objects are drawn, not the background.
        {"only a part of the screen drawn", [&] { clip = Orvo::Rect(100, 50, 300, 200); }, false},
        {"the whole screen again", [&] { clip = Orvo::Rect(0, 0, app.mWidth, app.mHeight); }, true},
    };
    std::vector<uint32_t> before = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const std::vector<uint32_t> shown = frame();
        const std::vector<uint32_t> reference = drawnAfresh();
        EXPECT_GT(differing(reference, before), 0u) << "the change shows";
        EXPECT_EQ(differing(shown, reference), 0u);
        putBack = menu->mScenesPutBack;
        EXPECT_EQ(differing(frame(), reference), 0u) << "drawn once more, unchanged";
        EXPECT_EQ(menu->mScenesPutBack, putBack + (c.kept ? 1 : 0));
        before = reference;
    }

    // A cutscene over the menu (as a game would) lets the kept pixels go; back in the menu the
    // scene is drawn, kept and put back again as before.
    EXPECT_GT(menu->KeptSceneBytes(), 0u);
    menu->mIntro = new Intro(&app, "no_such_cutscene", 0, 0, 0.0f, false, false, true, false);
    frame();
    EXPECT_EQ(menu->KeptSceneBytes(), 0u);
    delete menu->mIntro;
    menu->mIntro = nullptr;
    EXPECT_EQ(differing(frame(), before), 0u);
    putBack = menu->mScenesPutBack;
    EXPECT_EQ(differing(frame(), before), 0u);
    EXPECT_EQ(menu->mScenesPutBack, putBack + 1) << "kept again and put back";

    app.mBoard = nullptr;
    delete board;
}

TEST(MainMenuDialog, ChildScreensShowOnTheTwoAndTheThreeDimensionalDisplay)
{
    // The first start's name dialog over the menu: its OK button is green and its CANCEL button
    // red where the menu alone shows the blue HELP button.
    struct Case {
        const char* name;
        bool is3D;
    } cases[] = {{"2D display", false}, {"3D display", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuOnDisplay world(c.is3D);
        PictureApp& app = world.app;
        Orvo::DDInterface* const display = world.display;
        ASSERT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), 0) << display->GetErrorText();
        Board* board = new Board(&app);
        MainMenu* menu = board->GetMainMenu();
        ASSERT_NE(menu, nullptr);
        if (!menu->mNewGame)
            menu->OpenNewProfileScreen();
        ASSERT_NE(menu->mNewGame, nullptr);
        Orvo::Graphics g(display->GetScreenImage());
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        for (int frame = 0; frame < 60; ++frame) {
            menu->Update(4.0f);
            board->mTransition->Update(4.0f);
            menu->Draw(&g);
        }
        ASSERT_TRUE(display->Redraw(static_cast<const Orvo::Rect*>(nullptr)));
        ASSERT_TRUE(DirectDrawGetPresentedFrame(pixels, w, h));
        ASSERT_EQ(w, app.mWidth);
        auto at = [&](int x, int y) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            return Orvo::Color(int(p >> 16) & 255, int(p >> 8) & 255, int(p) & 255);
        };
        const Orvo::Color ok = at(app.mWidth / 2 - 512 + 440, 470);
        const Orvo::Color cancel = at(app.mWidth / 2 - 512 + 584, 470);
        EXPECT_TRUE(ok.mGreen > ok.mRed && ok.mGreen > ok.mBlue)
            << "OK shows " << ok.mRed << "," << ok.mGreen << "," << ok.mBlue;
        EXPECT_TRUE(cancel.mRed > cancel.mGreen && cancel.mRed > cancel.mBlue)
            << "CANCEL shows " << cancel.mRed << "," << cancel.mGreen << "," << cancel.mBlue;

        app.mBoard = nullptr;
        delete board;
    }
}

TEST(MainMenuButtons, WhatIsLitAfterADialogClosesFollowsThePointer)
{
    InSampleData data;
    PictureApp app;
    data.Enter();
    app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
    Board* board = new Board(&app);
    delete board->mMainMenu;
    TestMenu* menu = new TestMenu(&app);
    delete menu->mNewGame;
    menu->mNewGame = nullptr;
    menu->Update(1.0f);
    ASSERT_EQ(menu->mIntro, nullptr);
    const auto centre = [&](const char* name) {
        Orvo::SceneObject* o = menu->FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? std::make_pair(int(o->x) + menu->offsetX, int(o->y) + menu->offsetY) : std::make_pair(0, 0);
    };
    // OPTIONS opens its screen; the pointer goes on to the screen's buttons, then the screen
    // closes under wherever the pointer is now.
    struct Case {
        const char* name;
        std::pair<int, int> after;
        int lit;
    } cases[] = {
        {"off every button", {20, 20}, -1},
        {"over PLAY", centre("PLAY"), 0},
        {"still over OPTIONS", centre("OPTIONS"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [px, py] = centre("OPTIONS");
        board->MouseMove(px, py);
        ASSERT_EQ(menu->mHovered, 1);
        auto* options = new ClosedScreen(&app, -1);
        menu->mOptions = options;
        menu->Update(1.0f);
        board->MouseMove(c.after.first, c.after.second);
        EXPECT_EQ(menu->mHovered, 1) << "the open screen takes the pointer";
        options->Close(1);
        menu->Update(1.0f);
        ASSERT_EQ(menu->mOptions, nullptr);
        EXPECT_EQ(menu->mHovered, c.lit);
    }
    app.mBoard = nullptr;
    delete board;
}

TEST(MainMenuLinks, AWebLinkNothingOpensIsLoggedAndTheMenuSaysSo)
{
    InSampleData data;
    PictureApp app;
    data.Enter();
    app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
    {
        std::ofstream shortcut("more.url");
        shortcut << "[InternetShortcut]\r\nURL=https://example.com/more\r\n";
    }
    Board* board = new Board(&app);
    delete board->mMainMenu;
    TestMenu* menu = new TestMenu(&app);
    delete menu->mNewGame;
    menu->mNewGame = nullptr;
    menu->Update(1.0f);
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {{"no program opens web pages", false}, {"a browser takes it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::Platform::SetLauncher([&c](const std::vector<std::string>&) { return c.opens; });
        menu->mLog.clear();
        ::testing::internal::CaptureStderr();
        OpenMoreShortcut();
        menu->Update(1.0f);
        menu->Update(1.0f);
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::vector<std::string> told = c.opens ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"ask OPEN_LINK_FAILED"};
        EXPECT_EQ(menu->mLog, told);
        EXPECT_EQ(log.find("https://example.com/more") != std::string::npos, !c.opens) << log;
        EXPECT_FALSE(app.GetString("OPEN_LINK_FAILED").empty()) << "the sample's text for it";
        app.mOpeningURL = false;
    }
    Orvo::Platform::SetLauncher(nullptr);
    app.mBoard = nullptr;
    delete board;
}

TEST(MainMenuLayout, ButtonsAndTheProfileLabelStandNearTheMiddleInTheWideAndTheNarrowView)
{
    // The menu shifts its scene 15 pixels further left at any width but 1280, so nothing it does
    // not move itself can be centred in both views: the sample's layout shares those 15 pixels
    // out, and neither view may show a column of the menu more than 8 pixels off its middle.
    struct View {
        const char* name;
        int width, height;
    } views[] = {{"wide", 1280, 800}, {"narrow", 1024, 768}};
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        InSampleData data;
        PictureApp app;
        data.Enter();
        app.mWidth = view.width;
        app.mHeight = view.height;
        app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
        TestMenu menu(&app);
        delete menu.mNewGame;
        menu.mNewGame = nullptr;
        menu.Update(1.0f); // the missing opening video ends at once
        Orvo::SceneObject* label = menu.FindObject("PROFILE");
        ASSERT_NE(label, nullptr);
        // The columns where a frame drawn after the change differs from one drawn before it: the
        // place the screen shows the changed thing at.
        const auto drawn = [&] {
            Orvo::MemoryImage screen;
            screen.Create(view.width, view.height);
            Orvo::Graphics g(&screen);
            menu.Draw(&g);
            const uint32_t* bits = screen.GetBits();
            return std::vector<uint32_t>(bits, bits + size_t(view.width) * view.height);
        };
        const auto span = [&](const std::function<void()>& change, const std::function<void()>& undo) {
            const std::vector<uint32_t> before = drawn();
            change();
            const std::vector<uint32_t> after = drawn();
            undo();
            int left = view.width, right = -1;
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i] != after[i]) {
                    left = std::min(left, int(i % view.width));
                    right = std::max(right, int(i % view.width));
                }
            return std::make_pair(left, right);
        };
        const auto lit = [&](int button) {
            return span([&menu, button] { menu.mHovered = button; }, [&menu] { menu.mHovered = -1; });
        };
        struct Column {
            const char* name;
            std::function<std::pair<int, int>()> left, right; // the leftmost and rightmost parts
        } columns[] = {
            {"Play", [&] { return lit(MainMenu::kPlay); }, [&] { return lit(MainMenu::kPlay); }},
            {"Profiles and Options", [&] { return lit(MainMenu::kProfiles); }, [&] { return lit(MainMenu::kOptions); }},
            {"Help and Quit", [&] { return lit(MainMenu::kHelp); }, [&] { return lit(MainMenu::kExit); }},
            {"Extras", [&] { return lit(MainMenu::kIgloo); }, [&] { return lit(MainMenu::kIgloo); }},
            {"the welcome label",
             [&] { return span([label] { label->Hide(false); }, [label] { label->Show(false); }); },
             [&] { return span([label] { label->Hide(false); }, [label] { label->Show(false); }); }},
        };
        for (const Column& column : columns) {
            SCOPED_TRACE(column.name);
            const int left = column.left().first, right = column.right().second;
            ASSERT_LT(left, right) << "drawn on the screen";
            // Twice the offset of the column's middle from the screen's.
            const int off = left + right + 1 - view.width;
            EXPECT_LE(std::abs(off), 16) << "columns " << left << ".." << right << " on a screen " << view.width
                                         << " wide";
        }
    }
}

}  // namespace MainMenuTest
