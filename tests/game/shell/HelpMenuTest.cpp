// The help window as the running menu opens it: HELP over the menu, the strategy guide over a
// running game at the chapter the profile keeps, the chapter written back when it closes and read
// again after a restart. Headless, in a copy of the sample data (scene "extra", the guide).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/HelpWindow.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/ProfileRecord.h"
#include "platform/VirtualKeys.h"
#include "support/TestSupport.h"

namespace HelpMenuTest {

namespace fs = std::filesystem;

namespace {

// The running game, reduced to what the menu routes to it.
class IdleGame : public CEventListener {
public:
    IdleGame() : CEventListener(20, nullptr) {}
    int keys = 0;
    void KeyDown(int) override { ++keys; }
    void KeyChar(char) override { ++keys; }
};

class HelpMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mOld = fs::current_path();
        fs::copy(OrvoTest::SourcePath("data"), mDir.Path(), fs::copy_options::recursive);
        // Without its opening video the menu takes clicks at once.
        fs::remove(mDir.File("Video/Part_1_final.ogv"));
        fs::create_directories(mDir.File("profiles"));
    }
    void TearDown() override
    {
        GetHelpWindowHooks() = HelpWindowHooks();
        fs::current_path(mOld);
    }
    // A menu of the sample data with its own profile folder and no screen open.
    std::unique_ptr<MainMenu> MakeMenu(GameApp& app)
    {
        fs::current_path(mDir.Path());
        app.LoadLanguageVariables("Data/Lang/Eng/lang.xml");
        auto menu = std::make_unique<MainMenu>(&app);
        menu->mProfileList = ProfileList(mDir.File("profiles") + "/");
        delete menu->mNewGame;
        menu->mNewGame = nullptr;
        menu->mLastProfileMissing = false;
        menu->CurrentName() = "Ann";
        menu->Update(1.0f); // the missing opening video ends at once
        return menu;
    }
    // Presses and releases the window's OK button and lets it fade out.
    static void CloseWithOk(HelpWindow& window)
    {
        window.Update(1.0f);
        window.mHovered = window.FindObjectIndex("OK");
        ASSERT_GE(window.mHovered, 0);
        window.MouseDown(0, 0, 1);
        window.MouseUp(0, 0, 1);
        window.Update(1.0f);
        ASSERT_NE(window.GetFinalResult(), -1);
    }

    OrvoTest::TempDir mDir;
    fs::path mOld;
};

} // namespace

TEST_F(HelpMenuTest, HelpButtonOpensTheHelpPageOverTheMenuAndTheMenuClosesIt)
{
    GameApp app;
    std::unique_ptr<MainMenu> menu = MakeMenu(app);
    menu->RunButtonAction(MainMenu::kHelp);
    HelpWindow* window = menu->mHelpWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mPage, 1);
    EXPECT_TRUE(window->mBackLabel);
    EXPECT_STREQ(window->OkCaptionId(), "BACK");
    EXPECT_EQ(window->mCurrentGuidePage, 0);
    // The sample scene gives the page its board and its four lines of text, shown; the guide's
    // objects stay hidden.
    ASSERT_NE(window->FindObject("FRAME"), nullptr);
    ASSERT_NE(window->FindObject("HINT_BG"), nullptr);
    EXPECT_FALSE(window->FindObject("HINT_BG")->hidden);
    ASSERT_NE(window->FindObject("SLOT"), nullptr);
    EXPECT_TRUE(window->FindObject("SLOT")->hidden);
    EXPECT_FALSE(app.GetString("HELP_PAGE_1").empty());
    // The game installed the window's view of its owner.
    EXPECT_EQ(window->OwnerRecord(), &menu->CurrentRecord());

    CloseWithOk(*window);
    menu->Update(1.0f);
    EXPECT_EQ(menu->mHelpWindow, nullptr);
}

TEST_F(HelpMenuTest, GuideOpensAtTheKeptChapterAndKeepsTheChapterLeftOn)
{
    struct Case {
        const char* name;
        int kept;
        int opened;
        int arrowsRight;
        int keptAfter;
    } cases[] = {
        {"from the contents to the first chapter", 0, 0, 1, 1},
        {"a kept chapter opens again", 3, 3, 0, 3},
        {"the last page turns to the contents", 15, 15, 1, 0},
        {"a chapter past the end opens the last page", 40, 15, 0, 15},
        {"a negative chapter opens the contents", -3, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameApp app;
        std::unique_ptr<MainMenu> menu = MakeMenu(app);
        menu->CurrentRecord().mSGPage = c.kept;
        menu->OpenGuide();
        HelpWindow* window = menu->mHelpWindow;
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->mPage, 2);
        EXPECT_FALSE(window->mBackLabel);
        EXPECT_STREQ(window->OkCaptionId(), "HOME");
        // The sample guide: contents and fifteen pages in six chapters.
        ASSERT_EQ(window->mGuidePageCount, 16) << window->GetGuideError();
        EXPECT_EQ(window->mCurrentGuidePage, c.opened);
        ASSERT_NE(window->CurrentGuidePage(), nullptr);
        window->Update(1.0f);
        for (int i = 0; i < c.arrowsRight; ++i) {
            window->mHovered = window->FindObjectIndex("RARROW");
            window->MouseDown(0, 0, 1);
            window->MouseUp(0, 0, 1);
        }
        EXPECT_FALSE(menu->CloseFinishedHelpWindow()) << "still open";
        CloseWithOk(*window);
        EXPECT_TRUE(menu->CloseFinishedHelpWindow());
        EXPECT_EQ(menu->mHelpWindow, nullptr);
        EXPECT_EQ(menu->CurrentRecord().mSGPage, c.keptAfter);
    }
}

TEST_F(HelpMenuTest, TheKeptChapterOutlivesARestart)
{
    {
        GameApp app;
        std::unique_ptr<MainMenu> menu = MakeMenu(app);
        // The profile exists before the game that reads the guide.
        ASSERT_TRUE(menu->SaveProfile("Ann"));
        menu->LoadProfiles(false);
        ASSERT_TRUE(menu->SelectProfile("Ann"));
        menu->OpenGuide();
        ASSERT_NE(menu->mHelpWindow, nullptr);
        menu->mHelpWindow->SetGuideChapter(5);
        CloseWithOk(*menu->mHelpWindow);
        ASSERT_TRUE(menu->CloseFinishedHelpWindow());
        ASSERT_TRUE(menu->SaveProfile("Ann"));
    }
    GameApp app;
    std::unique_ptr<MainMenu> menu = MakeMenu(app);
    menu->LoadProfiles(false);
    ASSERT_TRUE(menu->SelectProfile("Ann"));
    EXPECT_EQ(menu->CurrentRecord().mSGPage, 5);
    menu->OpenGuide();
    ASSERT_NE(menu->mHelpWindow, nullptr);
    EXPECT_EQ(menu->mHelpWindow->mCurrentGuidePage, 5);
}

TEST_F(HelpMenuTest, F1InTheGameOpensTheGuideWhichKeepsKeysFromTheGameBelow)
{
    GameApp app;
    std::unique_ptr<MainMenu> menu = MakeMenu(app);
    menu->CurrentRecord().mSGPage = 2;
    menu->KeyDown(VK_F1);
    EXPECT_EQ(menu->mHelpWindow, nullptr) << "no guide over the menu itself";

    auto* game = new IdleGame;
    menu->mPlayer = game;
    menu->KeyDown('A');
    EXPECT_EQ(game->keys, 1);
    menu->KeyDown(VK_F1);
    ASSERT_NE(menu->mHelpWindow, nullptr);
    EXPECT_EQ(game->keys, 1) << "F1 is the guide's, not the game's";
    EXPECT_EQ(menu->mHelpWindow->mPage, 2);
    EXPECT_EQ(menu->mHelpWindow->mCurrentGuidePage, 2);
    // While a game runs the window takes the pointer before the game.
    HelpWindow* window = menu->mHelpWindow;
    window->Update(1.0f);
    menu->KeyDown(VK_F1);
    EXPECT_EQ(menu->mHelpWindow, window) << "a second F1 keeps the open window";
    // Keys meet the window, which ignores them, not the game hidden under it (Escape there would
    // open the game's menu behind the guide).
    menu->KeyChar(27);
    menu->KeyDown(VK_ESCAPE);
    menu->KeyDown('A');
    EXPECT_EQ(game->keys, 1);
    EXPECT_EQ(menu->mHelpWindow, window);
    CloseWithOk(*window);
    ASSERT_TRUE(menu->CloseFinishedHelpWindow());
    menu->KeyChar(27);
    EXPECT_EQ(game->keys, 2) << "with the guide closed, keys reach the game again";
}

}  // namespace HelpMenuTest
