// Extras pages: wallpaper file names, the play-time and counter formats, and the help window's
// page turning, closing and locked extras on a scene built by the test.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../scene/SceneFixture.h"
#include "game/shell/ExtrasPages.h"
#include "game/shell/GameApp.h"
#include "game/shell/HelpWindow.h"
#include "game/shell/ProfileRecord.h"
#include "platform/Shell.h"
#include "platform/Wallpaper.h"

namespace ExtrasTest {

// The program's file name gives way to the Wallpapers folder, and size picks from a list of four,
// numbered 0 to 3. Size 2 gives 1280x800, while size 4 is past the end and gives an empty path.
TEST(ExtrasTest, WallpaperNamesForEverySize)
{
    struct Case {
        const char* program;
        int number, size;
        const char* expected;
    } cases[] = {
        {"D:\\Play\\Game\\game.exe", 2, 2, "D:\\Play\\Game\\Wallpapers\\Tavrin_WP_2_1280x800.JPG"},
        {"D:\\Play\\Game\\game.exe", 1, 0, "D:\\Play\\Game\\Wallpapers\\Tavrin_WP_1_800x600.JPG"},
        {"D:\\Play\\Game\\game.exe", 4, 1, "D:\\Play\\Game\\Wallpapers\\Tavrin_WP_4_1024x768.JPG"},
        {"D:\\Play\\Game\\game.exe", 3, 3, "D:\\Play\\Game\\Wallpapers\\Tavrin_WP_3_1280x960.JPG"},
        {"D:\\Play\\Game\\game.exe", 3, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(WallpaperPath(c.program, c.number, c.size), c.expected);
    }
    EXPECT_EQ(NativeWallpaperPath("/opt/game/bin/game", 2, 2), "/opt/game/bin/Wallpapers/Tavrin_WP_2_1280x800.JPG");
}

TEST(ExtrasTest, LanguageFormatsTakeOnlyTheirInts)
{
    // 3725 seconds are one hour and 125 seconds, so two whole minutes; the remaining 5 seconds are
    // dropped.
    EXPECT_EQ(FormatPlayTime("%d h %d min", 3725), "1 h 2 min");
    EXPECT_EQ(FormatTwoInts("%d of %d", 5, 18), "5 of 18");
    // Conversions other than ints are left as text instead of reading missing arguments.
    EXPECT_EQ(FormatTwoInts("%s %d %n %d %d 100%%", 1, 2), "%s 1 %n 2 %d 100%");
}

namespace {

// The scene "extra" with the objects the window drives, one rectangle each.
void WriteExtraScene(const SceneTest::SceneDir& dir)
{
    SceneTest::SceneSpec spec;
    const char* names[] = {"FRAME", "OK", "OK_Pressed", "CLOSE_PUSHED", "SLOT", "RARROW", "LARROW", "E1", "E2", "E3",
                           "E4", "E5", "LOCKED", "WP1", "WP2", "WP1S", "WP2S", "WP_L", "WP_R", "WP_SET", "!HELP",
                           "HINT_BG"};
    // Steps of 30 under 20-pixel rectangles keep the objects from overlapping; the last of the 22
    // names lands at x 630.
    int16_t x = 0;
    for (const char* n : names) {
        uint16_t index = spec.AddName(n, {{0, 0, 20, 20}});
        spec.Add(index, x, 100);
        x += 30;
    }
    dir.Write("extra", spec);
}

struct HelpFixture : ::testing::Test {
    void SetUp() override
    {
        // The application moves to the program's folder; the scene lives in the test's.
        std::filesystem::current_path(dir.Path());
        WriteExtraScene(dir);
        record.Reset();
        // The windows are made with a null menu, so this hook supplies the record they read. Tests
        // may change the record after the window is made.
        GetHelpWindowHooks().currentRecord = [this](MainMenu*) { return &record; };
        // Messages are kept as "header:text" instead of opening a box that would wait for an
        // answer.
        GetHelpWindowHooks().messageBox = [this](const std::string& text, const std::string& header) {
            messages.push_back(header + ":" + text);
        };
        app.SetString("EXTRA_LOCKED", L"locked");
        app.SetString("EXTRA", L"Extra");
        app.SetString("SETWALLPAPERH", L"pick one");
        app.SetString("SETWALLPAPER", L"Set");
        // The last argument is the picture's path, which is all the wallpaper test compares.
        // Returning true reports a successful launch.
        Orvo::Platform::SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv.back());
            return true;
        });
        // Never the desktop's own portal: a test must not change the developer's wallpaper. With
        // no portal the chosen picture goes to the opener, which the launcher above records.
        Orvo::Platform::SetPortalBusAddress("unix:path=/nonexistent/bus");
    }
    void TearDown() override
    {
        // The hooks and the launcher capture this fixture, so they must be replaced before it is
        // destroyed or a later test would call into a dead object.
        GetHelpWindowHooks() = HelpWindowHooks();
        Orvo::Platform::SetLauncher(nullptr);
        Orvo::Platform::SetPortalBusAddress("");
    }
    // Sets the hovered object directly, so the press at 0,0 acts on the named object wherever it
    // lies. No release is sent; clearing mMouseHeld by hand keeps the window from ignoring later
    // moves as if the button were still down. A missing name ends the helper before the press.
    void Click(HelpWindow& w, const char* name)
    {
        w.mHovered = w.FindObjectIndex(name);
        ASSERT_GE(w.mHovered, 0) << name;
        w.MouseDown(0, 0, 1);
        w.mMouseHeld = false;
    }
    void WriteGuide(const std::string& text) const
    {
        std::filesystem::create_directories(dir.Path() + "/Data/SG");
        // The temporary stream closes at the end of this statement, so the whole guide is on disk
        // before a window reads it.
        std::ofstream(dir.Path() + "/Data/SG/guide.xml") << text;
    }

    // Declared before the application so that the folder outlives it.
    SceneTest::SceneDir dir;
    GameApp app;
    ProfileRecord record;
    std::vector<std::string> messages;
    std::vector<std::string> launched;
};

} // namespace

TEST_F(HelpFixture, HelpOpensOnTheHelpPictureAndClosesOnOkReleasedAnywhere)
{
    HelpWindow w(&app, nullptr);
    EXPECT_EQ(w.mTypeID, 9);
    EXPECT_EQ(w.mPage, 1);
    EXPECT_FALSE(w.FindObject("!HELP")->hidden);
    EXPECT_EQ(w.FindObject("!HELP")->tintR, 0);
    EXPECT_TRUE(w.FindObject("E1")->hidden);
    EXPECT_STREQ(w.OkCaptionId(), "BACK");
    w.Update(1.0f);
    EXPECT_EQ(w.mFade, 0.0f);

    w.mHovered = w.FindObjectIndex("OK");
    w.MouseDown(0, 0, 1);
    EXPECT_TRUE(w.FindObject("OK")->hidden);
    // The hover passes to the pressed picture, and since a held button stops hit tests it stays
    // there. That is why the release far outside the window's objects still closes it.
    EXPECT_EQ(w.mHovered, w.FindObjectIndex("OK_Pressed"));
    w.MouseMove(5000, 5000); // held: no new hit test
    w.MouseUp(5000, 5000, 1);
    EXPECT_EQ(w.mPendingResult, 1);
    // A second click while a result is pending must not disturb it; the update then makes it
    // final.
    w.MouseDown(0, 0, 1);
    w.MouseUp(0, 0, 1);
    w.Update(1.0f);
    EXPECT_EQ(w.mFinalResult, 1);
}

TEST_F(HelpFixture, GuideArrowsWrapAndBadChaptersDrawNothing)
{
    WriteGuide("<xml><toc><ul><li>A</li></ul></toc><guide><chapter>"
               "<page><ul><li>1</li></ul></page><page><ul><li>2</li></ul></page>"
               "</chapter></guide></xml>");
    HelpWindow w(&app, nullptr);
    w.ShowPage(2);
    w.mBackLabel = false;
    // The table of contents counts as a page of its own, so one plus the chapter's two pages gives
    // three, numbered 0 to 2. Left from 0 wraps to 2, and right from 2 wraps to 0.
    ASSERT_EQ(w.mGuidePageCount, 3) << w.GetGuideError();
    EXPECT_EQ(w.mCurrentGuidePage, 0);
    EXPECT_STREQ(w.OkCaptionId(), "HOME");
    Click(w, "LARROW");
    EXPECT_EQ(w.mCurrentGuidePage, 2);
    Click(w, "RARROW");
    EXPECT_EQ(w.mCurrentGuidePage, 0);
    // A saved chapter beyond the guide shows no page and turns back into range.
    w.SetGuideChapter(40);
    EXPECT_EQ(w.CurrentGuidePage(), nullptr);
    // The pointer moves while there is no current page, which the window has to survive.
    w.MouseMove(10, 10);
    Click(w, "RARROW");
    EXPECT_EQ(w.mCurrentGuidePage, 0);

    WriteGuide("<xml><toc>");
    // Showing the page reads the file again, so the broken guide replaces the good one. The page
    // list is then empty but the count is 1, and the arrow still lands on page 0.
    w.ShowPage(2);
    EXPECT_TRUE(w.mGuidePages.empty());
    EXPECT_EQ(w.mGuidePageCount, 1);
    EXPECT_NE(w.GetGuideError().find("malformed"), std::string::npos);
    Click(w, "RARROW");
    EXPECT_EQ(w.mCurrentGuidePage, 0);
}

TEST_F(HelpFixture, LockedExtrasAnswerWithAMessage)
{
    HelpWindow w(&app, nullptr);
    w.ShowPage(0);
    EXPECT_TRUE(w.FindObject("E2")->hidden);
    EXPECT_FALSE(w.FindObject("E3")->hidden);
    EXPECT_STREQ(w.OkCaptionId(), "CLOSE");
    // The record counts extras from 0 and the buttons from 1, so E3 asks for entry 2 and E5 for
    // entry 4.
    record.mExtras[2] = false;
    record.mExtras[4] = true;
    Click(w, "E3");
    EXPECT_EQ(w.mPage, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Extra:locked");
    Click(w, "E5");
    EXPECT_EQ(w.mPage, 5);
    // Changing page drops the hover, which named an object of the page just left.
    EXPECT_EQ(w.mHovered, -1);
}

TEST_F(HelpFixture, WallpaperPageChoosesSizeAndPicture)
{
    HelpWindow w(&app, nullptr);
    w.ShowPage(3);
    EXPECT_EQ(w.mWallpaperSize, 1);
    EXPECT_EQ(w.mSelectedWallpaper, -1);
    EXPECT_TRUE(w.FindObject("WP1S")->hidden);
    // With no picture chosen the button answers with a message and launches nothing.
    Click(w, "WP_SET");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Set:pick one");
    EXPECT_TRUE(launched.empty());

    // The size starts at 1; two steps left pass 0 and wrap to 3, and one step right wraps back to
    // 0. Two more steps right reach 2, the 1280x800 in the path expected at the end.
    Click(w, "WP_L");
    Click(w, "WP_L");
    EXPECT_EQ(w.mWallpaperSize, 3);
    Click(w, "WP_R");
    EXPECT_EQ(w.mWallpaperSize, 0);
    Click(w, "WP_R");
    Click(w, "WP_R");
    Click(w, "WP2");
    EXPECT_EQ(w.mSelectedWallpaper, 2);
    EXPECT_FALSE(w.FindObject("WP2S")->hidden);
    EXPECT_TRUE(w.FindObject("WP1S")->hidden);
    Click(w, "WP_SET");
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_NE(launched[0].find("/Wallpapers/Tavrin_WP_2_1280x800.JPG"), std::string::npos) << launched[0];

    // Showing the page again starts over.
    w.ShowPage(3);
    EXPECT_EQ(w.mSelectedWallpaper, -1);
    EXPECT_EQ(w.mWallpaperSize, 1);
}

TEST_F(HelpFixture, AchievementTextsAlternateOnlyWhenEarned)
{
    app.SetString("ACH_COMPLETE", L"done");
    app.SetString("ACH_1_DESC", L"one");
    app.SetString("ACH_2_ORIGINAL", L"%d of %d");
    record.mMO = 5;
    record.mMOTotal = 18;
    record.mAchievements[2] = true;
    HelpWindow w(&app, nullptr);
    // For an earned achievement the flag chooses between the counted text, filled from mMO and
    // mMOTotal, and the completion text. Achievement 1 is not earned, so it keeps its description
    // even with the flag set.
    EXPECT_EQ(w.AchievementText(2, false), "5 of 18");
    EXPECT_EQ(w.AchievementText(2, true), "done");
    EXPECT_EQ(w.AchievementText(1, true), "one");
}

}  // namespace ExtrasTest
