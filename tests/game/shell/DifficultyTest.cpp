// The difficulty screen on a small scene: the ticks show the record's level, a click on a level
// writes it into the record at once, OK closes, and only one dialog runs at a time.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogScreenFixture.h"
#include "game/shell/DifficultyScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/ProfileList.h"

namespace DifficultyTest {

using namespace DialogScreens;

namespace {

// A box and its check mark share one centre, and the boxes stand 100 pixels apart under 40-pixel
// squares. A click at x 300 therefore falls inside 280 to 320 and can hit no neighbour.
const std::vector<Placed> kScene = {
    {"OPTIONS_BG", 512, 384},
    {"BOX_1", 300, 300},           {"CHECK_1", 300, 300},         {"BOX_2", 400, 300},
    {"CHECK_2", 400, 300},         {"BOX_3", 500, 300},           {"CHECK_3", 500, 300},
    {"OK_Unpressed~copy", 400, 500}, {"OK_Pressed~copy", 400, 500}, {"OK_MouseOn~copy", 400, 500},
};

class TestDifficulty : public Difficulty {
public:
    // The base constructor runs first, so the atlas given here replaces whatever it left in
    // atlasImage.
    TestDifficulty(GameApp* app, ProfileRecord* record) : Difficulty(app, record) { GiveAtlas(*this); }
};

struct Fixture {
    // The member order matters: the folder notes the current path before the application's
    // constructor changes it, and being destroyed last it restores that path after the application
    // is gone.
    SceneFolder folder;
    FontsInstalled fonts;
    GameApp app;
    Fixture()
    {
        folder.AddScene("Difficulty", kScene);
        // Entering has to wait until the application exists, because its constructor changes the
        // current folder and the screens made later look for their scene from there.
        folder.Enter();
    }
    // Scene positions are laid out around x 512, while the screen centres them on the
    // application's width. At a width of 1280 the shift is 128, so scene x 300 is clicked at 428.
    int Ox() const { return app.mWidth / 2 - 512; }
    // Takes scene coordinates. A negative releaseX means the button comes up where it went down.
    void Click(Difficulty& screen, int x, int y, int releaseX = -1) const
    {
        screen.MouseMove(x + Ox(), y);
        screen.MouseDown(x + Ox(), y, 1);
        int rx = (releaseX < 0 ? x : releaseX) + Ox();
        screen.MouseMove(rx, y);
        screen.MouseUp(rx, y, 1);
    }
};

std::vector<bool> Ticks(Difficulty& screen)
{
    return {screen.IsObjectShown("CHECK_1"), screen.IsObjectShown("CHECK_2"), screen.IsObjectShown("CHECK_3")};
}

} // namespace

TEST(DifficultyScreen, TicksShowTheRecordAndClicksWriteIt)
{
    Fixture f;
    ProfileRecord record;
    record.Reset();
    record.mDifficulty = 2;
    TestDifficulty screen(&f.app, &record);
    EXPECT_EQ(Ticks(screen), (std::vector<bool>{false, false, true}));

    // Level 1 is clicked twice to show that a chosen level stays chosen instead of toggling off.
    // The last click leaves level 0, which the final check of the record relies on.
    struct Case {
        int x;
        int level;
    } cases[] = {{300, 0}, {400, 1}, {400, 1}, {500, 2}, {300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        f.Click(screen, c.x, 300);
        EXPECT_EQ(record.mDifficulty, c.level);
        std::vector<bool> expected(3, false);
        expected[c.level] = true;
        EXPECT_EQ(Ticks(screen), expected);
    }
    // No key closes it.
    screen.KeyChar(27);
    screen.KeyDown(27);
    screen.KeyChar('\r');
    EXPECT_EQ(screen.mPendingResult, -1);
    // OK pressed and released elsewhere closes nothing; on OK it closes.
    f.Click(screen, 400, 500, 600);
    EXPECT_EQ(screen.mPendingResult, -1);
    f.Click(screen, 400, 500);
    EXPECT_EQ(screen.mPendingResult, Difficulty::kResultOk);
    // The click leaves a pending result; the final one is read after an update.
    screen.Update(1.0f);
    EXPECT_EQ(screen.GetFinalResult(), Difficulty::kResultOk);
    // Closing changes nothing more.
    f.Click(screen, 500, 300);
    EXPECT_EQ(record.mDifficulty, 0);
}

TEST(DifficultyScreen, LevelZeroIsNotStoredInTheProfile)
{
    Fixture f;
    ProfileList profiles(f.folder.File("profiles"));
    profiles.mCurrent.mDifficulty = 1;
    ASSERT_TRUE(profiles.SaveProfile("Ann"));
    ASSERT_TRUE(profiles.SelectProfile("Ann"));
    ASSERT_EQ(profiles.mCurrent.mDifficulty, 0); // a new profile starts from a reset record
    // Starting from 1 makes the click on level 0 a real change; from 0 the check below would pass
    // without it.
    profiles.mCurrent.mDifficulty = 1;
    {
        TestDifficulty screen(&f.app, &profiles.mCurrent);
        f.Click(screen, 300, 300);
        f.Click(screen, 400, 500);
    }
    EXPECT_EQ(profiles.mCurrent.mDifficulty, 0);
    ASSERT_TRUE(profiles.SaveProfile("Ann"));
    std::ifstream in(profiles.mProfiles.at(0).mFileName, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable file would also lack the field name, so the bytes must be there before the
    // search means anything.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("mDifficulty"), std::string::npos);
}

TEST(DifficultyScreen, SecondModalRunIsRefused)
{
    Fixture f;
    ProfileRecord record;
    record.Reset();
    TestDifficulty screen(&f.app, &record);
    // Setting the pointer by hand plays the part of a dialog already running, so both calls return
    // -1 at once.
    ActiveDifficultyDialog = &screen;
    EXPECT_EQ(RunDifficultyDialog(&record), -1);
    EXPECT_EQ(RunDifficultyDialog(), -1);
    // The global points at a local screen and is cleared before that screen goes out of scope.
    ActiveDifficultyDialog = nullptr;
}

}  // namespace DifficultyTest
