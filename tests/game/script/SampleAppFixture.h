// The sample game in a real application: a copy of the sample data, the running game installed,
// the application's sound on the headless mixer, and a board whose main menu asks nothing.
#pragma once

#include "game/script/Player.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "platform/DirectSound.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>

namespace SampleAppTest {

// A main menu that asks nothing and opens no dialog.
class QuietMenu : public MainMenu {
public:
    explicit QuietMenu(GameApp* app) : MainMenu(app) {}

protected:
    int Ask(const std::string&, const std::string&, bool, bool, bool) override { return 1; }
    void RunDifficulty() override {}
};

// What a SampleApp's application is given besides its board.
struct AppDevices {
    bool sound = false;   // the application's sound manager
    bool music = false;   // its music interface
    bool display = false; // a display, which brings the image library scenes load pictures through
};

// Made in steps, as the game makes itself: the application here, in the data's folder, with the
// devices a test asks for; the board when the test starts it, so that a test can first add files
// to the copy or load the texts. A test that steps the message pump itself gives its own kind of
// GameApp.
template <class App = GameApp>
class BasicSampleApp {
public:
    explicit BasicSampleApp(AppDevices devices = {})
    {
        if (devices.sound)
            app.mSoundManager = app.mSoundManagerFactory(&app, reinterpret_cast<HWND>(1));
        if (devices.music)
            app.mMusicInterface = app.CreateMusicInterface(reinterpret_cast<HWND>(1));
        if (devices.display)
            app.mDDInterface = app.mDisplayFactory(&app);
        // The application starts in the program's folder; the game runs in the data's.
        std::filesystem::current_path(mData.dir.Path());
    }
    ~BasicSampleApp() { EndBoard(); }
    BasicSampleApp(const BasicSampleApp&) = delete;
    BasicSampleApp& operator=(const BasicSampleApp&) = delete;

    std::string File(const std::string& name) const { return mData.dir.File(name); }

    // The board with the game's own main menu.
    void StartBoard() { board = new Board(&app); }

    void EndBoard()
    {
        app.mBoard = nullptr;
        delete board;
        board = nullptr;
    }

    // The board with a QuietMenu for main menu, without the new-game dialog and, unless kept,
    // without the opening video, which would take the menu's frames until it ends.
    QuietMenu* StartQuietMenu(bool keepOpeningVideo = false)
    {
        StartBoard();
        delete board->mMainMenu;
        auto* menu = new QuietMenu(&app);
        delete menu->mNewGame;
        menu->mNewGame = nullptr;
        if (!keepOpeningVideo) {
            delete menu->mIntro;
            menu->mIntro = nullptr;
        }
        return menu;
    }

private:
    // Made before the application and gone after it: the copy, the headless mixer, the game.
    struct Data {
        Data()
        {
            std::filesystem::copy(OrvoTest::SourcePath("data"), dir.Path(),
                                  std::filesystem::copy_options::recursive);
            DirectSoundResetConfig();
            DirectSoundGetConfig().headless = true;
            InstallRunningGame();
        }
        ~Data()
        {
            std::filesystem::current_path(old);
            DirectSoundResetConfig();
        }
        OrvoTest::TempDir dir;
        std::filesystem::path old = std::filesystem::current_path();
    } mData;

public:
    App app;
    Board* board = nullptr;
};

using SampleApp = BasicSampleApp<>;

} // namespace SampleAppTest
