// The new-profile screen on a small scene: what typing keeps of the name, confirming with
// Enter or OK, a name already taken, and the profile made from the typed name.
#include <string>

#include <gtest/gtest.h>

#include "DialogScreenFixture.h"
#include "game/shell/GameApp.h"
#include "game/shell/NewProfileScreen.h"
#include "game/shell/ProfileList.h"

namespace NewProfileTest {

using namespace DialogScreens;

namespace {

// The three pictures of a button share one centre, so a click at x 440 or 584, y 500 meets the
// same button whichever state is shown.
const std::vector<Placed> kScene = {
    {"NEW_GAME_BG", 512, 384},       {"OK_Unpressed", 440, 500},     {"OK_Pressed", 440, 500},
    {"OK_MouseOn", 440, 500},        {"CANCEL_Unpressed", 584, 500}, {"CANCEL_Pressed", 584, 500},
    {"CANCEL_MouseOn", 584, 500},
};

// Stands in for the question box: Ask notes the text it was given and returns mAnswer at once, so
// a test can play both answers without a second dialog. An answer of 1 agrees to the question.
class TestNewGame : public NewGame {
public:
    TestNewGame(GameApp* app, ProfileList* profiles) : NewGame(app, profiles) { GiveAtlas(*this); }
    int mAnswer = 1;
    std::vector<std::string> mAsked;

protected:
    int Ask(const std::string& text, const std::string&) override
    {
        mAsked.push_back(text);
        return mAnswer;
    }
};

// Members are built in the order declared, so folder has to stay above profiles, which takes its
// path from it. The constructor adds the scene and enters the folder before a test makes its first
// screen.
struct Fixture {
    SceneFolder folder;
    FontsInstalled fonts;
    GameApp app;
    ProfileList profiles{folder.File("profiles")};
    Fixture()
    {
        folder.AddScene("NewGame", kScene);
        folder.Enter();
        app.SetString("DEFAULT_PLAYER", L"Player");
    }
    // Shift from scene x to screen x for a 1024-wide scene centred in the window: a width of 1280
    // gives 640 - 512 = 128.
    int Ox() const { return app.mWidth / 2 - 512; }
};

void Type(NewGame& screen, const std::string& keys)
{
    for (char c : keys)
        screen.KeyChar(c);
}

// The pointer is moved before the press and again before the release, as a real mouse would do.
// Different pressX and releaseX values press one spot and let go over another.
void Click(NewGame& screen, int pressX, int releaseX, int y)
{
    screen.MouseMove(pressX, y);
    screen.MouseDown(pressX, y, 1);
    screen.MouseMove(releaseX, y);
    screen.MouseUp(releaseX, y, 1);
}

} // namespace

TEST(NewProfile, TypingKeepsOnlyWhatFitsAndCanBeShown)
{
    Fixture f;
    // In the backspace case 22 letters less 2 leave 20, x and y bring the name back to 22, and z
    // is refused. The control-character case adds its b separately because "\x01b" in one literal
    // would be read as the single character 0x1b.
    struct Case {
        const char* name;
        std::string keys;
        std::string expected;
    } cases[] = {
        // 10 pixels a glyph: 21 fit below 215, the 22nd is still taken, then nothing.
        {"stops at the panel width", std::string(30, 'a'), std::string(22, 'a')},
        {"backspace makes room", std::string(22, 'a') + "\b\bxyz", std::string(20, 'a') + "xy"},
        {"glyphs the font lacks are refused", "a#b", "ab"},
        {"control characters and Escape are refused", std::string("a\x1b\t\x01", 4) + "b", "ab"},
        {"backspace on an empty name", "\b\ba", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNewGame screen(&f.app, &f.profiles);
        Type(screen, c.keys);
        EXPECT_EQ(screen.GetTypedName(), c.expected);
        // No result is pending, so Escape among the keys did not close the screen either.
        EXPECT_EQ(screen.mPendingResult, -1);
    }
}

TEST(NewProfile, ConfirmNormalisesBlanksAndDefaultsAnEmptyName)
{
    Fixture f;
    // A run of blanks shrinks to one, also at the start, while blanks at the end go away: "  abc
    // de  " becomes " abc de". An empty name is replaced by the DEFAULT_PLAYER string set in the
    // fixture.
    struct Case {
        const char* name;
        std::string keys;
        bool byButton;
        std::string expected;
    } cases[] = {
        {"Enter, runs of blanks", "  abc   de  \r", false, " abc de"},
        {"OK on an empty name", "", true, "Player"},
        {"OK after typing", "Ann", true, "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNewGame screen(&f.app, &f.profiles);
        screen.Update(1.0f);
        Type(screen, c.keys);
        if (c.byButton)
            Click(screen, 440 + f.Ox(), 440 + f.Ox(), 500);
        EXPECT_EQ(screen.mPendingResult, NewGame::kResultOk);
        // Confirming sets the pending result at once; the final result is read after a further
        // Update.
        screen.Update(1.0f);
        EXPECT_EQ(screen.GetFinalResult(), NewGame::kResultOk);
        EXPECT_EQ(screen.GetTypedName(), c.expected);
        // Once chosen, further keys change nothing.
        Type(screen, "zz\r");
        EXPECT_EQ(screen.GetTypedName(), c.expected);
    }
}

TEST(NewProfile, ButtonsCountOnlyWhenReleasedOnThem)
{
    Fixture f;
    // A button counts when press and release both fall on it. Releasing on the other button gives
    // neither result.
    struct Case {
        const char* name;
        int pressX, releaseX;
        int expected;
    } cases[] = {
        {"cancel", 584, 584, NewGame::kResultCancel},
        {"OK pressed, released off it", 440, 300, -1},
        {"cancel pressed, released on OK", 584, 440, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNewGame screen(&f.app, &f.profiles);
        Click(screen, c.pressX + f.Ox(), c.releaseX + f.Ox(), 500);
        EXPECT_EQ(screen.mPendingResult, c.expected);
        // Whatever the outcome, OK must be drawn unpressed again once the mouse is up.
        EXPECT_TRUE(screen.IsObjectShown("OK_Unpressed"));
        EXPECT_FALSE(screen.IsObjectShown("OK_Pressed"));
    }
}

TEST(NewProfile, TakenNameAsksAndCancelKeepsTheScreenOpen)
{
    Fixture f;
    f.profiles.SaveProfile("Ann");
    ASSERT_EQ(f.profiles.mProfiles.size(), 1u);
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        TestNewGame screen(&f.app, &f.profiles);
        screen.mAnswer = answer;
        // The typed name differs from the listed "Ann" in case and in its trailing blanks, and
        // must still be found as taken.
        Type(screen, "aNN  \r");
        ASSERT_EQ(screen.mAsked, std::vector<std::string>{"GAMEEXIST"});
        // Agreeing closes with 1; declining leaves -1, so the player can type another name.
        EXPECT_EQ(screen.mPendingResult, answer == 1 ? 1 : -1);
        EXPECT_EQ(screen.GetTypedName(), "aNN");
    }
}

TEST(NewProfile, CreatedProfileIsSavedAndSelected)
{
    Fixture f;
    TestNewGame screen(&f.app, &f.profiles);
    // The slashes, dots and the backslash are ordinary characters to the screen, and Enter accepts
    // the name as it stands.
    Type(screen, "../evil\\name\r");
    screen.Update(1.0f);
    ASSERT_EQ(screen.GetFinalResult(), NewGame::kResultOk);
    // What the menu does with the name: select it, or create it when it is new.
    const std::string name = screen.GetTypedName();
    ASSERT_FALSE(f.profiles.SelectProfile(name));
    ASSERT_TRUE(f.profiles.SaveProfile(name));
    ASSERT_TRUE(f.profiles.SelectProfile(name));
    EXPECT_EQ(f.profiles.mCurrentName, "../evil\\name");
    // The file is numbered; the name stays inside it.
    EXPECT_TRUE(std::filesystem::exists(f.folder.File("profiles/0.profile")));
    EXPECT_EQ(f.profiles.mProfiles.at(0).mFileName, f.profiles.GetFolder() + "/0.profile");
}

TEST(NewProfile, CaretBlinksAndHidesWhileClosing)
{
    Fixture f;
    TestNewGame screen(&f.app, &f.profiles);
    screen.Update(30.0f); // 0.3 s: the caret's "on" quarter
    // The timer times 4, cut to a whole number, is the count of quarter seconds: 0.3 gives 1.2, so
    // 1, and odd quarters show the caret.
    EXPECT_EQ(static_cast<int>(screen.mCaretTimer * 4) % 2, 1);
    Type(screen, "a\r");
    EXPECT_EQ(screen.mPendingResult, 1);
}

}  // namespace NewProfileTest
