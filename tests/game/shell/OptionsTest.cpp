// The options screen on a small scene: the sliders set the game's volumes and gamma, the check
// boxes switch cursors and the display (closing with 100 on a display change), the buttons
// give their results, and a press released off a button gives none.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogScreenFixture.h"
#include "game/scene/SceneObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/OptionsScreen.h"

namespace OptionsTest {

using namespace DialogScreens;

namespace {

// The tick of each pair sits on its box; the first pair is taken away at construction and the
// second moves half-way to it (x 200).
const std::vector<Placed> kScene = {
    {"OPTIONS_BG", 512, 384},
    {"SLIDER_3", 100, 100},
    {"CHECKER_1", 300, 200},         {"CHECKER_2", 300, 260},        {"CHECKER_4", 300, 320},
    {"CHECKER_3", 300, 380},
    {"BOX_1", 100, 650},             {"CHECK_1", 100, 650},          {"BOX_2", 300, 650},
    {"CHECK_2", 300, 650},           {"BOX_3", 500, 650},            {"CHECK_3", 500, 650},
    {"BOX_4", 700, 650},             {"CHECK_4", 700, 650},
    {"OK_Unpressed~copy", 200, 720}, {"OK_Pressed~copy", 200, 720},  {"OK_MouseOn~copy", 200, 720},
    {"CREDITS_Unpressed", 400, 720}, {"CREDITS_Pressed", 400, 720},  {"CREDITS_MouseOn", 400, 720},
    {"DIFFICULTY_Unpressed", 600, 720}, {"DIFFICULTY_Pressed", 600, 720}, {"DIFFICULTY_MouseOn", 600, 720},
};
// Centres of the button row and the check box row in kScene; they must change together with it.
constexpr int kButtonY = 720, kBoxY = 650;

// Notes each requested display switch instead of making it. mWindowed is still updated, because
// the screens built later on the same app depend on the mode the last switch left behind.
class TestApp : public GameApp {
public:
    void SwitchScreenMode(bool windowed, bool is3D, bool force) override
    {
        mSwitches.push_back({windowed, is3D, force});
        mWindowed = windowed;
    }
    struct Switch {
        bool windowed, is3D, force;
    };
    std::vector<Switch> mSwitches;
};

// Answers the questions about the display from two flags and collects the gamma levels applied.
// The base constructor runs before the flags are set and cannot reach these overrides, so they
// take part only in calls made after construction.
class TestOptions : public Options {
public:
    TestOptions(GameApp* app, bool gamma = true, bool is3D = true) : Options(app, 0), mGamma(gamma), m3D(is3D)
    {
        GiveAtlas(*this);
    }
    bool mGamma, m3D;
    std::vector<float> mApplied;

protected:
    bool HasGammaControl() override { return mGamma; }
    void ApplyGamma(float level) override { mApplied.push_back(level); }
    bool Is3D() override { return m3D; }
};

// The scene is stored as "options_gamma" and the folder entered before a test builds its screen.
// Click and Drag take scene positions and add Ox themselves.
struct Fixture {
    SceneFolder folder;
    FontsInstalled fonts;
    TestApp app;
    Fixture()
    {
        folder.AddScene("options_gamma", kScene);
        folder.Enter();
    }
    int Ox() const { return app.mWidth / 2 - 512; }
    void Click(Options& screen, int x, int y, int releaseX = -1) const
    {
        screen.MouseMove(x + Ox(), y);
        screen.MouseDown(x + Ox(), y, 1);
        // A negative releaseX, the default, means letting go where the button was pressed.
        int rx = (releaseX < 0 ? x : releaseX) + Ox();
        screen.MouseMove(rx, y);
        screen.MouseUp(rx, y, 1);
    }
    // Takes the knob from where it stands now, so several drags of one knob can follow each other.
    // It returns void because ASSERT_NE needs that; a failed assertion leaves this helper but not
    // the test that called it.
    void Drag(Options& screen, const char* knob, int toX) const
    {
        Orvo::SceneObject* object = screen.FindObject(knob);
        ASSERT_NE(object, nullptr);
        int x = static_cast<int>(object->x) + Ox(), y = static_cast<int>(object->y);
        screen.MouseMove(x, y);
        screen.MouseDown(x, y, 1);
        // Movement with the button held goes through MouseDrag, not MouseMove.
        screen.MouseDrag(toX + Ox(), y);
        screen.MouseUp(toX + Ox(), y, 1);
    }
};

} // namespace

TEST(OptionsScreen, KnobsStartAtTheSettingsAndDragsChangeThem)
{
    Fixture f;
    f.app.mGameMusicVolume = 0.5f;
    f.app.mGameSoundVolume = 1.0f;
    f.app.mEnvironmentVolume = 0.0f;
    TestOptions screen(&f.app);
    // Knobs travel from x 284 to 733, which is 449 pixels. Half volume is 224.5 pixels, cut to
    // 224; full volume stands at 733 and zero at 284.
    EXPECT_EQ(screen.FindObject("CHECKER_1")->x, 284 + 224);
    EXPECT_EQ(screen.FindObject("CHECKER_2")->x, 733);
    EXPECT_EQ(screen.FindObject("CHECKER_4")->x, 284);

    // Targets outside the track stop at its ends, so x 0 gives 0.0 and x 2000 gives 1.0. The
    // quarter case uses whole pixels: 449 / 4 is 112, hence 112 / 449 and not exactly 0.25.
    struct Case {
        const char* knob;
        int toX;
        float* setting;
        float expected;
    } cases[] = {
        {"CHECKER_1", 0, &f.app.mGameMusicVolume, 0.0f},
        {"CHECKER_1", 2000, &f.app.mGameMusicVolume, 1.0f},
        {"CHECKER_2", 284 + 449 / 4, &f.app.mGameSoundVolume, 112.0f / 449.0f},
        {"CHECKER_4", 733, &f.app.mEnvironmentVolume, 1.0f},
    };
    // The cases share one screen, so the second music drag starts at the left end, where the first
    // one left the knob.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.knob) + " to " + std::to_string(c.toX));
        f.Drag(screen, c.knob, c.toX);
        EXPECT_FLOAT_EQ(*c.setting, c.expected);
        // -1 means that no knob is held, so the release has ended the drag.
        EXPECT_EQ(screen.mDraggedKnob, -1);
    }
    EXPECT_EQ(screen.mPendingResult, -1);
}

TEST(OptionsScreen, GammaChangesOnlyForStepsAboveATenth)
{
    Fixture f;
    f.app.mGammaLevel = 0.5f;
    TestOptions screen(&f.app);
    // A small step moves the knob only.
    f.Drag(screen, "CHECKER_3", 284 + 449 / 2 + 20);
    // The knob went from 224 to 244 pixels along the track, a level of about 0.543. That is a step
    // of 0.043 from 0.5, too small to change the setting.
    EXPECT_EQ(screen.FindObject("CHECKER_3")->x, 284 + 224 + 20);
    EXPECT_FLOAT_EQ(f.app.mGammaLevel, 0.5f);
    EXPECT_TRUE(screen.mApplied.empty());
    f.Drag(screen, "CHECKER_3", 733);
    EXPECT_FLOAT_EQ(f.app.mGammaLevel, 1.0f);
    // One entry shows that the large step was applied once and the small one not at all.
    EXPECT_EQ(screen.mApplied, std::vector<float>{1.0f});
}

TEST(OptionsScreen, ButtonsGiveTheirResultsOnlyWhenReleasedOnThem)
{
    Fixture f;
    // A release counts for the button that was pressed, so going from credits to difficulty gives
    // neither result.
    struct Case {
        const char* name;
        int pressX, releaseX;
        int expected;
    } cases[] = {
        {"OK", 200, 200, Options::kResultOk},
        {"credits", 400, 400, Options::kResultCredits},
        {"difficulty", 600, 600, Options::kResultDifficulty},
        {"OK pressed, released off it", 200, 300, -1},
        {"credits pressed, released on difficulty", 400, 600, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestOptions screen(&f.app);
        screen.Update(1.0f);
        f.Click(screen, c.pressX, kButtonY, c.releaseX);
        EXPECT_EQ(screen.mPendingResult, c.expected);
        // The credits button must be drawn unpressed after the release, also in the cases where it
        // was the one pressed.
        EXPECT_TRUE(screen.IsObjectShown("CREDITS_Unpressed"));
        EXPECT_FALSE(screen.IsObjectShown("CREDITS_Pressed"));
        screen.Update(1.0f);
        EXPECT_EQ(screen.GetFinalResult(), c.expected);
    }
    TestOptions screen(&f.app);
    // 27 is Escape. It closes the screen with the OK result, not with one of its own.
    screen.KeyChar(27);
    EXPECT_EQ(screen.mPendingResult, Options::kResultOk);
}

TEST(OptionsScreen, CheckBoxes)
{
    // The blocks below share this app and depend on their order: the settings carry over and
    // mSwitches grows from 0 to 3 entries.
    Fixture f;
    f.app.mCustomCursors = false;
    f.app.mWideScreen = false;
    f.app.mWindowed = true;
    {
        SCOPED_TRACE("custom cursors");
        TestOptions screen(&f.app);
        EXPECT_FALSE(screen.IsObjectShown("CHECK_1"));
        EXPECT_FALSE(screen.IsObjectShown("BOX_1"));
        f.Click(screen, 700, kBoxY);
        EXPECT_TRUE(f.app.mCustomCursors);
        EXPECT_TRUE(screen.IsObjectShown("CHECK_4"));
        // A second click on the same box takes the tick away again; neither click closes the
        // screen or touches the display.
        f.Click(screen, 700, kBoxY);
        EXPECT_FALSE(f.app.mCustomCursors);
        EXPECT_EQ(screen.mPendingResult, -1);
        EXPECT_TRUE(f.app.mSwitches.empty());
    }
    {
        SCOPED_TRACE("wide screen without 3D");
        TestOptions screen(&f.app, true, false);
        // The second pair, placed at x 300, has moved half-way towards the first at 100, which
        // puts it at 200. Without 3D the click changes nothing.
        f.Click(screen, 200, kBoxY);
        EXPECT_FALSE(f.app.mWideScreen);
        EXPECT_EQ(screen.GetFinalResult(), -1);
    }
    {
        SCOPED_TRACE("wide screen");
        TestOptions screen(&f.app);
        f.Click(screen, 200, kBoxY);
        EXPECT_TRUE(f.app.mWideScreen);
        EXPECT_EQ(f.app.mWidth, 1280);
        EXPECT_EQ(f.app.mHeight, 800);
        ASSERT_EQ(f.app.mSwitches.size(), 1u);
        EXPECT_TRUE(f.app.mSwitches[0].windowed);
        EXPECT_TRUE(f.app.mSwitches[0].force);
        // The final result is there straight after the click, with no Update between, unlike the
        // results of the buttons.
        EXPECT_EQ(screen.GetFinalResult(), Options::kResultDisplayChanged);
    }
    {
        SCOPED_TRACE("full screen, at the new width");
        // The app is now 1280 wide, so Ox is 128 and the same scene x has to land on the box after
        // the shift.
        TestOptions screen(&f.app);
        f.Click(screen, 500, kBoxY);
        ASSERT_EQ(f.app.mSwitches.size(), 2u);
        EXPECT_FALSE(f.app.mSwitches[1].windowed);
        EXPECT_FALSE(f.app.mSwitches[1].force);
        EXPECT_EQ(screen.GetFinalResult(), Options::kResultDisplayChanged);
    }
    {
        SCOPED_TRACE("full screen forced stays ticked");
        f.app.mForceFullScreen = true;
        TestOptions screen(&f.app);
        ASSERT_TRUE(screen.IsObjectShown("CHECK_3"));
        f.Click(screen, 500, kBoxY);
        ASSERT_EQ(f.app.mSwitches.size(), 3u);
        // The app was already in full screen, so a plain toggle would have asked for a window. The
        // forced setting makes the click ask for full screen again.
        EXPECT_FALSE(f.app.mSwitches[2].windowed);
    }
}

TEST(OptionsScreen, SecondModalRunIsRefused)
{
    Fixture f;
    TestOptions screen(&f.app);
    // Setting the global pointer makes a dialog appear to be running already, so RunOptionsDialog
    // returns -1 at once instead of opening another.
    ActiveOptionsDialog = &screen;
    EXPECT_EQ(RunOptionsDialog(0), -1);
    // The screen is a local of this test; a pointer left behind would dangle and make later runs
    // in the same process be refused.
    ActiveOptionsDialog = nullptr;
}

}  // namespace OptionsTest
