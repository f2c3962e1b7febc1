// The title screen's sequence on its own: the splash timer, clicks, the final picture and its
// fade, the file names per logical width. The application here has no display, so no splash
// file loads and every step past the manifest picture goes straight to the final one.
#include <string>

#include <gtest/gtest.h>

#include "game/shell/GameApp.h"
#include "game/shell/TitleScreen.h"
#include "resources/ResourceIds.h"
#include "widgets/AppServices.h"
#include "widgets/WidgetManager.h"

namespace TitleScreenTest {

namespace {

class TitleScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Orvo::IMAGE_SPLASH = Orvo::IMAGE_SPLASH1280 = nullptr; }
    GameApp mApp;
};

// Runs updates of dt until the screen moves to its final picture; the number of updates.
int UpdatesUntilFinal(TitleScreen& screen, float dt)
{
    int n = 0;
    while (!screen.mFinal && n < 100000) {
        screen.UpdateF(dt);
        ++n;
    }
    return n;
}

} // namespace

TEST_F(TitleScreenTest, SplashFileNamesFollowTheLogicalWidth)
{
    struct Case {
        int number, width;
        const char* expected;
    } cases[] = {
        {1, 1024, "Data/images/splash1"},
        {2, 1280, "Data/images/splash21280"},
        {12, 1280, "Data/images/splash121280"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TitleScreen::SplashPath(c.number, c.width), c.expected);
    }
    EXPECT_EQ(TitleScreen::FinalPath(1280), "Data/images/splash_final1280");
    EXPECT_EQ(TitleScreen::FinalPath(1024), "Data/images/splash_final");
}

TEST_F(TitleScreenTest, WithoutNumberedSplashesTheFirstStepGoesToTheFinalPicture)
{
    TitleScreen screen(&mApp);
    EXPECT_EQ(screen.mTypeID, 0);
    // One picture every 1 / 0.0015 ticks: 666.7, so the 667th tick of 1.0 moves on.
    EXPECT_EQ(UpdatesUntilFinal(screen, 1.0f), 667);
    EXPECT_FLOAT_EQ(screen.mFinalFade, 1.0f);
    EXPECT_FLOAT_EQ(screen.mOpacity, 255.0f);
    EXPECT_FALSE(screen.IsDone());

    // The fade starts with the update after the final picture came: 100 ticks of 0.01.
    int ticks = 0;
    while (!screen.IsDone() && ticks < 1000) {
        screen.UpdateF(1.0f);
        ++ticks;
    }
    EXPECT_TRUE(screen.IsDone());
    EXPECT_NEAR(ticks, 100, 1);
    EXPECT_EQ(screen.mFinalFade, 0.0f);
}

TEST_F(TitleScreenTest, ClickMovesOnAtTheNextUpdateButNotOnTheFinalPicture)
{
    TitleScreen screen(&mApp);
    screen.UpdateF(10.0f);
    screen.MouseDown(5, 5, 1);
    EXPECT_FLOAT_EQ(screen.mSplashTimer, 0.999f);
    EXPECT_FALSE(screen.mFinal);
    screen.UpdateF(1.0f);
    EXPECT_TRUE(screen.mFinal);

    screen.UpdateF(10.0f);
    const float fade = screen.mFinalFade;
    const float timer = screen.mSplashTimer;
    for (int i = 0; i < 5; ++i)
        screen.MouseDown(5, 5, 1);
    EXPECT_EQ(screen.mSplashTimer, timer);
    EXPECT_EQ(screen.mFinalFade, fade) << "clicks on the final picture do not shorten its fade";
}

TEST_F(TitleScreenTest, KeysThroughTheWidgetManagerLeaveTheSplashAlone)
{
    // Only a click moves the pictures on.
    for (char key : {char(27), ' ', char(13)}) {
        SCOPED_TRACE(int(key));
        TitleScreen screen(&mApp);
        Orvo::WidgetManager* manager = Orvo::GetAppWidgetManager(&mApp);
        ASSERT_NE(manager, nullptr);
        manager->AddWidget(&screen);
        screen.UpdateF(10.0f);
        const float timer = screen.mSplashTimer;
        manager->KeyChar(key);
        EXPECT_FLOAT_EQ(screen.mSplashTimer, timer);
        screen.UpdateF(1.0f);
        EXPECT_FALSE(screen.mFinal);
        manager->RemoveWidget(&screen);
    }
}

TEST_F(TitleScreenTest, StartsOnTheManifestSplashOfTheLogicalWidthAndLeavesItToTheManager)
{
    struct Case {
        int width;
        bool wide;
    } cases[] = {{1280, true}, {1024, false}};
    Orvo::Image* const narrow = reinterpret_cast<Orvo::Image*>(0x10);
    Orvo::Image* const wide = reinterpret_cast<Orvo::Image*>(0x20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Orvo::IMAGE_SPLASH = narrow;
        Orvo::IMAGE_SPLASH1280 = wide;
        mApp.mWidth = c.width;
        {
            // Destroying it must not delete either manifest picture (these are not real).
            TitleScreen screen(&mApp);
            EXPECT_EQ(screen.mCurrentImage, c.wide ? wide : narrow);
        }
    }
    Orvo::IMAGE_SPLASH = Orvo::IMAGE_SPLASH1280 = nullptr;
}

}  // namespace TitleScreenTest
