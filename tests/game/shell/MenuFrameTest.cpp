// The frame's own press and release on a button: a result only when the release happens on the
// pressed button, whether the screen holds the hover while the mouse is down or not.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogScreenFixture.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuFrame.h"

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
