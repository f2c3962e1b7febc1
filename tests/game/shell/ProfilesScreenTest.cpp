// The profiles screen on a small scene: picking rows, scrolling with the arrows, NEW up to ten
// profiles, DELETE removing the selected profile's numbered file, ACCEPT and Escape.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogScreenFixture.h"
#include "game/shell/GameApp.h"
#include "game/shell/ProfileList.h"
#include "game/shell/ProfilesScreen.h"

namespace ProfilesScreenTest {

using namespace DialogScreens;

namespace {

// The list area is "Select"'s 40-pixel width around x 200; rows are 30 pixels apart (font 20 + 10)
// from y 203.
const std::vector<Placed> kScene = {
    {"PROFILE_BG", 512, 384},
    {"SELECT", 200, 300},
    {"NEW_Unpressed", 100, 600},         {"NEW_Pressed", 100, 600},          {"NEW_MouseOn", 100, 600},
    {"DELETE_Unpressed", 300, 600},      {"DELETE_Pressed", 300, 600},       {"DELETE_MouseOn", 300, 600},
    {"ACCEPT_Unpressed", 500, 600},      {"ACCEPT_Pressed", 500, 600},       {"ACCEPT_MouseOn", 500, 600},
    {"Arrow_UP__Unpressed", 700, 600},   {"Arrow_UP_Pressed", 700, 600},     {"Arrow_UP__MouseOn", 700, 600},
    {"Arrow_DOWN__Unpressed", 900, 600}, {"Arrow_DOWN_Pressed", 900, 600},   {"Arrow_DOWN__MouseOn", 900, 600},
};
// Centres of the button pictures in kScene, in scene coordinates; they must change together with
// that table.
constexpr int kNewX = 100, kDeleteX = 300, kAcceptX = 500, kUpX = 700, kDownX = 900, kButtonY = 600;

// Stands in for the screen's question box: Ask records the question and returns mAnswer at once,
// so a test can click a button that asks and carry on without a player.
class TestProfile : public Profile {
public:
    TestProfile(GameApp* app, ProfileList* profiles) : Profile(app, profiles) { GiveAtlas(*this); }
    // 1 confirms the question and 0 cancels it, as the DELETE test uses them.
    int mAnswer = 1;
    std::vector<std::string> mAsked;

protected:
    int Ask(const std::string& text, const std::string&, bool) override
    {
        mAsked.push_back(text);
        return mAnswer;
    }
};

// Member order matters: profiles takes its path from folder, so folder has to be built first, and
// it is then also destroyed after profiles.
struct Fixture {
    SceneFolder folder;
    FontsInstalled fonts;
    GameApp app;
    ProfileList profiles{folder.File("profiles")};
    explicit Fixture(int count)
    {
        folder.AddScene("Profile", kScene);
        folder.Enter();
        // A count of 3 saves P0, P1 and P2. The tests read names back from mProfiles by index, so
        // they don't depend on the order in which the list keeps them.
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(profiles.SaveProfile("P" + std::to_string(i)));
        profiles.LoadProfiles(false);
    }
    // Scene positions assume a picture 1024 wide, centred in the window. At a window width of 1280
    // the shift is 640 - 512 = 128; at 1024 it is 0.
    int Ox() const { return app.mWidth / 2 - 512; }
    // Moves, presses, moves again and releases, all at the same height. A negative releaseX means
    // release where pressed; another value drags off the button before letting go.
    void Click(Profile& screen, int x, int y, int releaseX = -1) const
    {
        screen.MouseMove(x + Ox(), y);
        screen.MouseDown(x + Ox(), y, 1);
        int rx = (releaseX < 0 ? x : releaseX) + Ox();
        screen.MouseMove(rx, y);
        screen.MouseUp(rx, y, 1);
    }
};

} // namespace

TEST(ProfilesScreen, SelectsTheCurrentProfileAndPicksRowsInTheList)
{
    Fixture f(7);
    // Must be set before the screen is built, because the constructor already picks the selected
    // row and the scroll position from it.
    f.profiles.mCurrentName = f.profiles.mProfiles[5].mName;
    TestProfile screen(&f.app, &f.profiles);
    EXPECT_EQ(screen.mSelectedRow, 5);
    // Five rows are visible, so with seven profiles the window can start no lower than 7 - 5 = 2;
    // it then shows rows 2 to 6, row 5 among them.
    EXPECT_EQ(screen.mTopRow, 2);

    // The cases share one screen and run in order: the second selects row 2 + 1 = 3, and the later
    // ones prove that a miss leaves that 3 alone.
    struct Case {
        const char* name;
        int x, y;
        int expected;
    } cases[] = {
        {"just inside the top edge picks the top row", 200, 190, 2},
        {"second row", 200, 235, 3},
        {"beyond the list keeps the selection", 200, 203 + 30 * 6, 3},
        {"left of the list area", 170, 235, 3},
        {"above the list area", 200, 188, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.Click(screen, c.x, c.y);
        EXPECT_EQ(screen.mSelectedRow, c.expected);
    }
}

TEST(ProfilesScreen, ArrowsScrollAndDragTheSelectionAtTheEnds)
{
    Fixture f(7);
    f.profiles.mCurrentName = f.profiles.mProfiles[5].mName;
    TestProfile screen(&f.app, &f.profiles);
    ASSERT_EQ(screen.mTopRow, 2);
    // The window already shows the last row: the selection moves instead.
    f.Click(screen, kDownX, kButtonY);
    EXPECT_EQ(screen.mTopRow, 2);
    EXPECT_EQ(screen.mSelectedRow, 6);
    // Row 6 is the last of seven, so another press changes nothing.
    f.Click(screen, kDownX, kButtonY);
    EXPECT_EQ(screen.mSelectedRow, 6);
    // Up scrolls, keeping the selection within the visible rows.
    f.Click(screen, kUpX, kButtonY);
    f.Click(screen, kUpX, kButtonY);
    EXPECT_EQ(screen.mTopRow, 0);
    EXPECT_EQ(screen.mSelectedRow, 4);
    // The window can't scroll above row 0, so the selection steps up from 4 to 3 instead.
    f.Click(screen, kUpX, kButtonY);
    EXPECT_EQ(screen.mTopRow, 0);
    EXPECT_EQ(screen.mSelectedRow, 3);
    // Released off the arrow: nothing.
    f.Click(screen, kUpX, kButtonY, kDownX);
    EXPECT_EQ(screen.mSelectedRow, 3);
    // -1 means no result is waiting: scrolling doesn't close the screen.
    EXPECT_EQ(screen.mPendingResult, -1);
}

TEST(ProfilesScreen, NewAcceptAndEscape)
{
    struct Case {
        const char* name;
        int profiles;
        int x;
        int expected;
        std::vector<std::string> asked;
    } cases[] = {
        {"NEW", 9, kNewX, Profile::kResultNew, {}},
        {"NEW at ten profiles", 10, kNewX, -1, {"TOOMANYGAMES"}},
        {"ACCEPT", 2, kAcceptX, Profile::kResultAccept, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the number of saved profiles decides whether NEW is
        // accepted: nine leave room for a tenth, ten bring up the message and no result.
        Fixture f(c.profiles);
        TestProfile screen(&f.app, &f.profiles);
        screen.Update(1.0f);
        f.Click(screen, c.x, kButtonY);
        EXPECT_EQ(screen.mPendingResult, c.expected);
        EXPECT_EQ(screen.mAsked, c.asked);
        // The click only leaves a pending result; the final one is read after another update.
        screen.Update(1.0f);
        EXPECT_EQ(screen.GetFinalResult(), c.expected);
        EXPECT_TRUE(screen.IsObjectShown("NEW_Unpressed"));
    }
    Fixture f(1);
    TestProfile screen(&f.app, &f.profiles);
    // 27 is the Escape key code. Unlike the buttons, its final result is read without an update in
    // between.
    screen.KeyDown(27);
    EXPECT_EQ(screen.GetFinalResult(), Profile::kResultEscape);
}

TEST(ProfilesScreen, DeleteRemovesTheSelectedProfilesNumberedFile)
{
    Fixture f(3);
    f.profiles.mCurrentName = f.profiles.mProfiles[2].mName;
    // Copies, not references: the record they come from is gone after the deletion, while the
    // checks still need both strings.
    const std::string file = f.profiles.mProfiles[2].mFileName;
    const std::string deleted = f.profiles.mProfiles[2].mName;
    // Numbered, not named after the profile.
    const std::string stem = std::filesystem::path(file).stem().string();
    // npos means no character other than a digit was found; a stem such as P2 would fail here.
    EXPECT_EQ(stem.find_first_not_of("0123456789"), std::string::npos) << file;
    ASSERT_TRUE(std::filesystem::exists(file));

    TestProfile screen(&f.app, &f.profiles);
    ASSERT_EQ(screen.mSelectedRow, 2);
    screen.mAnswer = 0; // CANCEL keeps it
    f.Click(screen, kDeleteX, kButtonY);
    EXPECT_EQ(screen.mAsked, std::vector<std::string>{"DELETEPROFILE_TEXT"});
    EXPECT_TRUE(std::filesystem::exists(file));

    screen.mAnswer = 1;
    f.Click(screen, kDeleteX, kButtonY);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The files of the remaining profiles must survive, which shows that the deletion hit the
    // selected one only.
    for (const ProfileRecord& p : f.profiles.mProfiles)
        EXPECT_TRUE(std::filesystem::exists(p.mFileName));
    ASSERT_EQ(f.profiles.mProfiles.size(), 2u);
    for (const ProfileRecord& p : f.profiles.mProfiles)
        EXPECT_NE(p.mName, deleted);
    // The last row went: the selection moves to the new last row.
    EXPECT_EQ(screen.mSelectedRow, 1);
    // Deleting keeps the player on the screen, so no result is pending.
    EXPECT_EQ(screen.mPendingResult, -1);
}

}  // namespace ProfilesScreenTest
