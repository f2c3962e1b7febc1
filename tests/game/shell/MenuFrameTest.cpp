// The frame's own press and release on a button: a result only when the release happens on the
// pressed button, whether the screen holds the hover while the mouse is down or not.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogScreenFixture.h"
#include "game/shell/DifficultyScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/MessageBox.h"
#include "game/shell/NewProfileScreen.h"
#include "game/shell/OptionsScreen.h"
#include "game/shell/ProfileList.h"
#include "game/shell/ProfileRecord.h"
#include "game/shell/ProfilesScreen.h"

namespace MenuFrameTest {

using namespace DialogScreens;

namespace {

const std::vector<Placed> kScene = {
    {"OK_Unpressed", 300, 500}, {"OK_Pressed", 300, 500}, {"OK_MouseOn", 300, 500},
    {"BACK_Unpressed", 600, 500}, {"BACK_Pressed", 600, 500}, {"BACK_MouseOn", 600, 500},
};

class TwoButtons : public MenuFrame {
public:
    TwoButtons(GameApp* app, bool holdHover, bool lookUp) : MenuFrame(app, 1, "Frame", holdHover, lookUp)
    {
        GiveAtlas(*this);
    }

protected:
    int ResultForButton(const std::string& stem) override { return stem == "ok" ? 1 : stem == "back" ? 2 : -1; }
};

} // namespace

TEST(MenuFrame, ReleaseCountsOnlyOnThePressedButton)
{
    SceneFolder folder;
    GameApp app; // made first: it moves to the program's folder
    folder.AddScene("Frame", kScene);
    folder.Enter();
    const int ox = app.mWidth / 2 - 512;
    struct Case {
        const char* name;
        int pressX, releaseX;
        int expected;
    } cases[] = {
        {"OK", 300, 300, 1},
        {"back", 600, 600, 2},
        {"OK pressed, released on nothing", 300, 450, -1},
        {"OK pressed, released on back", 300, 600, -1},
    };
    for (bool holdHover : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (holdHover ? ", hover held" : ", hover follows"));
            TwoButtons screen(&app, holdHover, !holdHover);
            ASSERT_EQ(screen.ObjectCount(), 6);
            screen.MouseMove(c.pressX + ox, 500);
            screen.MouseDown(c.pressX + ox, 500, 1);
            EXPECT_TRUE(screen.IsObjectShown(c.pressX == 300 ? "OK_Pressed" : "BACK_Pressed"));
            screen.MouseMove(c.releaseX + ox, 500);
            screen.MouseUp(c.releaseX + ox, 500, 1);
            EXPECT_EQ(screen.mPendingResult, c.expected);
            EXPECT_TRUE(screen.IsObjectShown("OK_Unpressed"));
            EXPECT_FALSE(screen.IsObjectShown("OK_Pressed"));
        }
    }
}

// A screen whose scene is missing or damaged has no button to end it: it says which scene and
// why, and closes on its first update with the answer that changes nothing, so a modal loop
// waiting on it ends instead of running for ever on a blank screen.
TEST(MenuFrame, ScreenWithoutItsSceneLogsAndCloses)
{
    SceneFolder folder;
    GameApp app;
    ProfileList profiles(folder.File("profiles"));
    ProfileRecord record;
    record.Reset();
    // A scene folder whose atlas description is cut short.
    std::filesystem::create_directories(folder.File("Data/Difficulty"));
    {
        std::ofstream(folder.File("Data/Difficulty/Difficulty.scr"), std::ios::binary) << "QE";
    }
    folder.Enter();
    struct Case {
        const char* scene;
        std::function<MenuFrame*()> make;
        int expected;
    } cases[] = {
        {"Difficulty", [&] { return new Difficulty(&app, &record); }, Difficulty::kResultOk},
        {"options_gamma", [&] { return new Options(&app, 0); }, Options::kResultOk},
        {"MessageBox", [&] { return new BigMessage(&app, "TEXT", "HEADER", true, false, false, false); }, 1},
        {"NewGame", [&] { return new NewGame(&app, &profiles); }, NewGame::kResultCancel},
        {"Profile", [&] { return new Profile(&app, &profiles); }, Profile::kResultEscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        testing::internal::CaptureStderr();
        std::unique_ptr<MenuFrame> screen(c.make());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(screen->SceneMissing());
        EXPECT_NE(log.find(std::string("\"") + c.scene + "\""), std::string::npos) << log;
        EXPECT_NE(log.find("Data/" + std::string(c.scene) + "/" + c.scene), std::string::npos) << log;
        EXPECT_EQ(screen->GetFinalResult(), -1);
        screen->Update(1.0f);
        EXPECT_EQ(screen->GetFinalResult(), c.expected);
    }
}

TEST(MenuFrame, ScreenWithItsSceneStaysOpen)
{
    SceneFolder folder;
    GameApp app;
    folder.AddScene("Frame", kScene);
    folder.Enter();
    TwoButtons screen(&app, false, true);
    EXPECT_FALSE(screen.SceneMissing());
    for (int i = 0; i < 5; ++i)
        screen.Update(1.0f);
    EXPECT_EQ(screen.GetFinalResult(), -1);
}

}  // namespace MenuFrameTest
