// Buttons and check boxes: what their listeners hear for scripted input, and the hover fade.
#include <gtest/gtest.h>

#include "WidgetProbe.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"

namespace ButtonTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// Button 7 at (10,10,100,30); a panel at (200,10) holding button 8 at (5,5,50,20);
// check box 3 at (10,50,20,20).
struct ButtonScreen {
    // The log is declared first because both listeners take its address, and the widgets follow
    // the manager, so they are destroyed before it.
    CallLog log;
    ProbeButtonListener listener{&log};
    ProbeCheckboxListener checkListener{&log};
    WidgetManager manager{nullptr};
    ButtonWidget button{7, &listener};
    Widget panel;
    ButtonWidget nested{8, &listener};
    Checkbox check{nullptr, nullptr, 3, &checkListener};
    ScriptRunner runner{&manager};

    ButtonScreen()
    {
        // Source and target rectangles are equal, so script coordinates reach the widgets
        // unscaled.
        manager.SetMouseMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
        button.Resize(10, 10, 100, 30);
        // Relative to the panel: on screen the nested button covers (205,15) to (254,34), so the
        // script's point (215,25) hits it.
        nested.Resize(5, 5, 50, 20);
        check.Resize(10, 50, 20, 20);
        panel.Resize(200, 10, 100, 50);
        manager.AddWidget(&button);
        manager.AddWidget(&panel);
        panel.AddWidget(&nested);
        manager.AddWidget(&check);
        // Plain moves stay out of the log until a script says "X moves", so the other rows can
        // move the mouse freely.
        runner.Bind("moves", [this] { listener.mLogMoves = true; });
        log.Clear();
    }
    // The widgets are members that die right after this body, so the manager has to let go of them
    // here.
    ~ButtonScreen() { manager.RemoveAllWidgets(false, true); }
};

struct ScriptCase {
    const char* name;
    const char* script;
    const char* expected;
};

// D and U take a position and a button number, M a position; T is one tick and LF takes the focus
// away. Enter is reported by the first move after a press, not by the press itself or by a plain
// move before it, and a click needs such a move before the release. Presses 1 and -1 are both
// heard as 1, while 2 is heard as 2.
const ScriptCase kButtonScripts[] = {
    {"press and release without movement", "M 20 20; D 20 20 1; M 20 20; U 20 20 1",
     "OnButtonDown(7,1) OnButtonEnter(7) OnButtonClick(7)"},
    {"drag off and release off", "D 20 20 1; M 20 20; M 300 300; U 300 300 1",
     "OnButtonDown(7,1) OnButtonEnter(7) OnButtonLeave(7)"},
    {"release without the preceding move reports no click", "D 20 20 1; U 20 20 1", "OnButtonDown(7,1)"},
    {"double click", "D 20 20 1; M 20 20; U 20 20 1; D 20 20 2; M 20 20; U 20 20 1",
     "OnButtonDown(7,1) OnButtonEnter(7) OnButtonClick(7) OnButtonDown(7,2) OnButtonClick(7)"},
    {"right click", "D 20 20 -1; M 20 20; U 20 20 -1", "OnButtonDown(7,1) OnButtonEnter(7) OnButtonClick(7)"},
    {"held while pressed and hovered, once per tick", "D 20 20 1; M 20 20; T; T; M 300 300; T; U 300 300 1",
     "OnButtonDown(7,1) OnButtonEnter(7) OnButtonHeld(7) OnButtonHeld(7) OnButtonLeave(7)"},
    {"no click while the application lacks focus", "D 20 20 1; M 20 20; LF; U 20 20 1",
     "OnButtonDown(7,1) OnButtonEnter(7)"},
    {"plain moves arrive in the button's own coordinates", "X moves; M 15 25", "OnButtonMouseMove(7,5,15)"},
    {"a nested button clicks", "M 215 25; D 215 25 1; M 215 25; U 215 25 1",
     "OnButtonDown(8,1) OnButtonEnter(8) OnButtonClick(8)"},
    {"every mouse button toggles the check box", "D 20 60 1; U 20 60 1; D 20 60 -1; U 20 60 -1; D 20 60 3",
     "OnCheckboxChanged(3,1) OnCheckboxChanged(3,0) OnCheckboxChanged(3,1)"},
};

TEST(ButtonWidget, ListenerCallsForEventScripts)
{
    for (const ScriptCase& sc : kButtonScripts) {
        SCOPED_TRACE(sc.name);
        // A new screen for each row keeps pressed, hovered and checked states from leaking into
        // the next one.
        ButtonScreen s;
        s.runner.Run(sc.script);
        EXPECT_EQ(sc.expected, s.log.Joined());
    }
}

TEST(ButtonWidget, HoverFadeInAndOut)
{
    ButtonScreen s;
    s.button.mHoverFadeInStep = 0.25;
    s.runner.Run("D 20 20 1; M 20 20");
    const double in[] = {0.25, 0.5, 0.75, 1.0};
    for (double expected : in) {
        // Cleared before each tick, so the check below proves that this very tick marked the
        // button for redrawing.
        s.button.mDirty = false;
        s.manager.UpdateTick();
        EXPECT_DOUBLE_EQ(expected, s.button.mHoverAlpha);
        EXPECT_TRUE(s.button.mDirty);
    }
    // At full strength a further tick must neither overshoot 1.0 nor ask for another redraw.
    s.button.mDirty = false;
    s.manager.UpdateTick();
    EXPECT_DOUBLE_EQ(1.0, s.button.mHoverAlpha);
    EXPECT_FALSE(s.button.mDirty);

    // Without a fade-in, leaving with a fade-out step starts from full and steps down after release.
    ButtonScreen t;
    t.button.mHoverFadeOutStep = 0.25;
    t.runner.Run("D 20 20 1; M 20 20; M 300 300");
    EXPECT_DOUBLE_EQ(1.0, t.button.mHoverAlpha);
    t.runner.Run("U 300 300 1");
    for (double expected : {0.75, 0.5, 0.25, 0.0}) {
        t.manager.UpdateTick();
        EXPECT_DOUBLE_EQ(expected, t.button.mHoverAlpha);
    }

    // Without a fade-out step the hover strength drops at once.
    ButtonScreen u;
    u.button.mHoverFadeInStep = 0.5;
    // The single tick raises the strength to 0.5; the move away then has to clear it without the
    // help of another tick.
    u.runner.Run("D 20 20 1; M 20 20; T; M 300 300");
    EXPECT_DOUBLE_EQ(0.0, u.button.mHoverAlpha);
}

TEST(Checkbox, SetCheckedTellsOnlyWhenAsked)
{
    ButtonScreen s;
    s.check.SetChecked(true, false);
    EXPECT_TRUE(s.check.IsChecked());
    EXPECT_EQ("", s.log.Joined());
    s.check.SetChecked(false, true);
    // The log was not cleared in between, so this also shows that the first call left no entry.
    EXPECT_EQ("OnCheckboxChanged(3,0)", s.log.Joined());

    // Without a receiver a press toggles silently.
    Checkbox lone(nullptr, nullptr, 4, nullptr);
    // This box belongs to no manager, so the press is delivered by a direct call.
    lone.MouseDown(1, 1, 1);
    EXPECT_TRUE(lone.IsChecked());
}

} // namespace

}  // namespace ButtonTest
