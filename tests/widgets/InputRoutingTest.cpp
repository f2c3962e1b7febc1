// Event scripts of raw manager calls against the widget calls they must cause.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "WidgetProbe.h"
#include "platform/VirtualKeys.h"

namespace InputRoutingTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// A at (10,10), B at (200,10) holding C at (20,20) (absolute 220,30), D at (400,10) disabled;
// all 100x100 but C, which is 50x50. Top-level order: A, B, D (D on top).
struct Tree {
    CallLog log;
    // There is no host, so the manager has to route input without one.
    WidgetManager manager{nullptr};
    ProbeWidget a{"A", &log, 10, 10, 100, 100};
    ProbeWidget b{"B", &log, 200, 10, 100, 100};
    ProbeWidget c{"C", &log, 20, 20, 50, 50};
    ProbeWidget d{"D", &log, 400, 10, 100, 100};
    // Not in the tree until a script runs "popup"; it then covers part of A from the same corner.
    ProbeWidget popup{"P", &log, 10, 10, 50, 50};
    ScriptRunner runner{&manager};

    Tree()
    {
        manager.SetMouseMapping(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600));
        manager.AddWidget(&a);
        manager.AddWidget(&b);
        // C's position is relative to B: 200 + 20 and 10 + 20 give the absolute (220, 30).
        b.AddWidget(&c);
        manager.AddWidget(&d);
        d.SetDisabled(true);
        // Only this pair is linked: Tab leads from A to B, and Shift+Tab from B back to A.
        a.mTabNext = &b;
        b.mTabPrev = &a;
        runner.Bind("focusA", [this] { manager.SetFocus(&a); });
        runner.Bind("focusC", [this] { manager.SetFocus(&c); });
        // C does not ask for focus by default, so in the other scripts a press on it leaves the
        // focus alone.
        runner.Bind("wantC", [this] { c.mWantsFocus = true; });
        runner.Bind("pushB", [this] { manager.PushModalDefault(&b); });
        runner.Bind("pushC", [this] { manager.PushModalDefault(&c); });
        runner.Bind("popB", [this] { manager.PopModal(&b); });
        runner.Bind("popC", [this] { manager.PopModal(&c); });
        runner.Bind("popup", [this] { manager.SetPopupWidget(&popup); });
        runner.Bind("disableA", [this] { a.SetDisabled(true); });
        runner.Bind("removeA", [this] { manager.RemoveWidget(&a); });
        runner.Bind("pressed", [this] {
            // The cast holds because each widget in this tree is a ProbeWidget.
            ProbeWidget* p = static_cast<ProbeWidget*>(manager.mPressedWidget);
            log.Add(std::string("pressed=") + (p ? p->mName : "none"));
        });
        // Building the tree and disabling D may log calls, so each script starts with an empty
        // log.
        log.Clear();
    }
    ~Tree() { manager.RemoveAllWidgets(false, true); }
};

// "~x,y" stands for the plain move of the manager's point x,y that every top-level widget
// receives, topmost first, each in its own coordinates.
std::string Expand(const std::string& expected)
{
    std::istringstream in(expected);
    std::string token, out;
    while (in >> token) {
        if (!out.empty())
            out += ' ';
        // "~20,20" becomes "D:Move(-380,10) B:Move(-180,10) A:Move(10,10)". C is left out because
        // it is nested in B.
        if (token[0] == '~') {
            int x = 0, y = 0;
            std::sscanf(token.c_str() + 1, "%d,%d", &x, &y);
            auto move = [&](const char* name, int left, int top) {
                return std::string(name) + ":Move(" + std::to_string(x - left) + "," + std::to_string(y - top) + ")";
            };
            // The corners repeat those given in Tree and must be changed together with them.
            out += move("D", 400, 10) + " " + move("B", 200, 10) + " " + move("A", 10, 10);
        } else {
            out += token;
        }
    }
    return out;
}

struct ScriptCase {
    const char* name;
    // Steps are separated by semicolons: M moves, D and U press and release with a click code, K
    // and k are key down and up, C is a character, W the wheel, L leaves the window, LF and GF
    // lose and gain the focus, R releases held buttons, and X runs an action bound in Tree.
    const char* script;
    // Calls in order, each with coordinates local to the widget that gets it. An empty text means
    // that no widget may hear anything.
    const char* expected;
};

// While a button is held, moves reach the pressed widget as Drag, even outside its bounds, and
// Enter or Leave follows the Drag that caused it. Down carries the raw click code and DownButton
// the decoded button and count: -2 becomes (1,2), a right double click, and 3 becomes (2,1), the
// middle button. A release forced by disabling or removing a widget uses the last moved point:
// after "M 20 20" A gets Up(10,10), but with no move before it the point is (0,0) and A gets
// Up(-10,-10).
const ScriptCase kScripts[] = {
    {"press and release without movement", "M 20 20; D 20 20 1; M 20 20; U 20 20 1",
     "~20,20 A:Down(10,10,1) A:DownButton(10,10,0,1) A:Drag(10,10) A:Enter A:Up(10,10,1) A:UpButton(10,10,0,1)"},
    {"drag off, back on, release outside", "M 20 20; D 20 20 1; M 30 30; M 150 150; M 40 40; M 300 300; U 300 300 1",
     "~20,20 A:Down(10,10,1) A:DownButton(10,10,0,1) A:Drag(20,20) A:Enter A:Drag(140,140) A:Leave A:Drag(30,30) "
     "A:Enter A:Drag(290,290) A:Leave A:Up(290,290,1) A:UpButton(290,290,0,1)"},
    {"release over another widget goes to the pressed one", "D 20 20 1; M 250 50; U 250 50 1; M 250 50",
     "A:Down(10,10,1) A:DownButton(10,10,0,1) A:Drag(240,40) A:Up(240,40,1) A:UpButton(240,40,0,1) ~250,50"},
    {"nested widget gets press, drag and release in its own coordinates", "M 225 35; D 225 35 1; M 230 40; U 230 40 1",
     "~225,35 C:Down(5,5,1) C:DownButton(5,5,0,1) C:Drag(10,10) C:Enter C:Up(10,10,1) C:UpButton(10,10,0,1)"},
    {"release of held buttons reaches a nested widget in its own coordinates", "D 225 35 1; M 230 40; R",
     "C:Down(5,5,1) C:DownButton(5,5,0,1) C:Drag(10,10) C:Enter C:Up(10,10,1) C:UpButton(10,10,0,1)"},
    {"a disabled widget takes no press", "D 420 20 1; M 430 30; U 430 30 1; M 430 30", "~430,30"},
    {"right, double, right double and middle clicks decode", "D 20 20 -1; U 20 20 -1; D 20 20 2; U 20 20 1; D 20 20 -2; U 20 20 -1; D 20 20 3; U 20 20 3",
     "A:Down(10,10,-1) A:DownButton(10,10,1,1) A:Up(10,10,-1) A:UpButton(10,10,1,1) "
     "A:Down(10,10,2) A:DownButton(10,10,0,2) A:Up(10,10,1) A:UpButton(10,10,0,1) "
     "A:Down(10,10,-2) A:DownButton(10,10,1,2) A:Up(10,10,-1) A:UpButton(10,10,1,1) "
     "A:Down(10,10,3) A:DownButton(10,10,2,1) A:Up(10,10,3) A:UpButton(10,10,2,1)"},
    {"a second button goes to the pressed widget until all are up", "D 20 20 1; D 250 50 -1; U 250 50 1; X pressed; U 20 20 -1; X pressed",
     "A:Down(10,10,1) A:DownButton(10,10,0,1) A:Down(240,40,-1) A:DownButton(240,40,1,1) A:Up(240,40,1) "
     "A:UpButton(240,40,0,1) pressed=A A:Up(10,10,-1) A:UpButton(10,10,1,1) pressed=none"},
    {"a hovered widget stays hovered after release until a drag moves off", "D 20 20 1; M 20 20; U 20 20 1; D 205 15 1; M 205 15; U 205 15 1",
     "A:Down(10,10,1) A:DownButton(10,10,0,1) A:Drag(10,10) A:Enter A:Up(10,10,1) A:UpButton(10,10,0,1) "
     "B:Down(5,5,1) B:DownButton(5,5,0,1) A:Leave B:Drag(5,5) B:Enter B:Up(5,5,1) B:UpButton(5,5,0,1)"},
    {"leaving the window leaves the hovered widget", "D 20 20 1; M 20 20; L; U 20 20 1",
     "A:Down(10,10,1) A:DownButton(10,10,0,1) A:Drag(10,10) A:Enter A:Leave A:Up(10,10,1) A:UpButton(10,10,0,1)"},
    {"keys, chars and the wheel go to the focus widget", "X focusA; K 65; C a; k 65; W 120",
     "A:GotFocus A:KeyDown(65) A:Char(a) A:KeyUp(65) A:Wheel(120)"},
    {"without focus keys are consumed", "K 65; C a; k 65; W 120", ""},
    {"Tab with Ctrl held is swallowed except its key-down", "X focusC; K 17; K 9; C \\t; k 9; k 17",
     "C:GotFocus C:KeyDown(17) C:KeyDown(9) C:KeyUp(17)"},
    {"Tab and Shift+Tab follow the tab links", "X focusA; K 9; k 9; K 16; K 9",
     "A:GotFocus A:KeyDown(9) A:LostFocus B:GotFocus B:KeyUp(9) B:KeyDown(16) B:KeyDown(9) B:LostFocus A:GotFocus"},
    {"a press gives focus to a widget that wants it", "X wantC; D 225 35 1",
     "C:GotFocus C:Down(5,5,1) C:DownButton(5,5,0,1)"},
    {"the modal barrier denies mouse and keys below it, popping restores focus",
     "X focusA; X pushB; D 20 20 1; U 20 20 1; K 65; M 20 20; D 225 35 1; U 225 35 1; X popB; K 66",
     "A:GotFocus A:LostFocus ~20,20 C:Down(5,5,1) C:DownButton(5,5,0,1) C:Up(5,5,1) C:UpButton(5,5,0,1) "
     "A:GotFocus A:KeyDown(66)"},
    {"a new modal takes hover and press from a widget below it", "D 20 20 1; M 25 25; X pushB; M 30 30; U 30 30 1",
     "A:Down(10,10,1) A:DownButton(10,10,0,1) A:Drag(15,15) A:Enter A:Leave A:Up(15,15,1) A:UpButton(15,15,0,1) ~30,30"},
    {"PopModal of a widget that is not on top does nothing", "X focusA; X pushB; X pushC; X popB; K 65; X popC; K 65; X popB; K 66",
     "A:GotFocus A:LostFocus A:GotFocus A:KeyDown(66)"},
    {"losing the application focus releases held keys", "X focusA; K 65; K 66; LF; GF",
     "A:GotFocus A:KeyDown(65) A:KeyDown(66) A:KeyUp(65) A:KeyUp(66) A:LostFocus A:GotFocus"},
    {"a press outside the popup removes it before routing", "X popup; D 80 80 1; U 80 80 1",
     "A:Down(70,70,1) A:DownButton(70,70,0,1) A:Up(70,70,1) A:UpButton(70,70,0,1)"},
    {"a press inside the popup reaches it", "X popup; D 20 20 1", "P:Down(10,10,1) P:DownButton(10,10,0,1)"},
    {"disabling the pressed widget leaves and releases it", "D 20 20 1; M 20 20; X disableA; M 25 25",
     "A:Down(10,10,1) A:DownButton(10,10,0,1) A:Drag(10,10) A:Enter A:Leave A:Up(10,10,1) A:UpButton(10,10,0,1) ~25,25"},
    {"removing the pressed focus widget releases it and drops the focus", "X focusA; D 20 20 1; X removeA; K 65",
     "A:GotFocus A:Down(10,10,1) A:DownButton(10,10,0,1) A:Up(-10,-10,1) A:UpButton(-10,-10,0,1) A:LostFocus"},
};

TEST(WidgetManagerInput, EventScripts)
{
    for (const ScriptCase& sc : kScripts) {
        SCOPED_TRACE(sc.name);
        // A new tree for each script, so focus, held buttons, modals and removed widgets do not
        // carry over.
        Tree tree;
        tree.runner.Run(sc.script);
        EXPECT_EQ(Expand(sc.expected), tree.log.Joined());
    }
}

TEST(WidgetManagerInput, HeldButtonMasksAndKeyTable)
{
    Tree tree;
    // Each button has its own bit in the mask, and the three together make 7.
    tree.runner.Run("D 20 20 1; D 20 20 -1; D 20 20 3");
    EXPECT_TRUE(tree.manager.IsLeftButtonDown());
    EXPECT_TRUE(tree.manager.IsRightButtonDown());
    EXPECT_TRUE(tree.manager.IsMiddleButtonDown());
    EXPECT_EQ(7, tree.manager.mDownButtons);
    // Returns the mask of what was held. The pressed widget is forgotten along with it, both in
    // the manager and in the widget's own flag.
    EXPECT_EQ(7, tree.manager.ReleaseHeldButtons());
    EXPECT_EQ(nullptr, tree.manager.mPressedWidget);
    EXPECT_FALSE(tree.a.mPressed);

    // Codes outside 0..254 are passed on but not recorded.
    tree.runner.Run("K 255; K 254; K -1");
    EXPECT_TRUE(tree.manager.mKeyDown[254]);
    tree.runner.Run("k 254");
    EXPECT_FALSE(tree.manager.mKeyDown[254]);
}

TEST(WidgetManagerInput, MouseMappingScalesWindowPoints)
{
    WidgetManager manager(nullptr);
    // The first rectangle is the destination and the second the window: 683 * 1280 / 1366 = 640
    // and 384 * 800 / 768 = 400.
    manager.SetMouseMapping(Rect(0, 0, 1280, 800), Rect(0, 0, 1366, 768));
    int x = 683, y = 384;
    manager.MapMousePoint(x, y);
    EXPECT_EQ(640, x);
    EXPECT_EQ(400, y);
    // The manager takes the destination's size plus its margins on both sides.
    manager.SetMouseMapping(Rect(128, 0, 1024, 768), Rect(0, 0, 1280, 768));
    EXPECT_EQ(1280, manager.mWidth);
    EXPECT_EQ(768, manager.mHeight);
}

TEST(WidgetManagerInput, ModalHitTestCoversOnlySiblingsBelow)
{
    Tree tree;
    tree.manager.PushModalDefault(&tree.b);
    // Below B (earlier in the list) nothing is hit; D above B is still hit-testable.
    EXPECT_EQ(nullptr, tree.manager.GetWidgetAt(20, 20));
    EXPECT_EQ(&tree.d, tree.manager.GetWidgetAt(420, 20));
    // D is above the modal and can be hit, but it is disabled, so the enabled search returns
    // nothing.
    EXPECT_EQ(nullptr, tree.manager.GetEnabledWidgetAt(420, 20));
    int lx = 0, ly = 0;
    // C is a child of the modal and stays reachable. The point comes back in C's coordinates: 225
    // - 220 and 35 - 30.
    EXPECT_EQ(&tree.c, tree.manager.GetWidgetAt(225, 35, &lx, &ly));
    EXPECT_EQ(5, lx);
    EXPECT_EQ(5, ly);
    tree.manager.PopModal(&tree.b);
    EXPECT_EQ(&tree.a, tree.manager.GetWidgetAt(20, 20));
}

TEST(WidgetManagerInput, HitTestHonoursInsetsShapeAndMouseVisibility)
{
    Tree tree;
    // A covers 10 to 109 on both axes; insets of 5 leave 15 to 104. So 104 still hits, and 105 is
    // the first point past the far edge.
    tree.a.mMouseInsets = Insets(5, 5, 5, 5);
    EXPECT_EQ(nullptr, tree.manager.GetWidgetAt(12, 12));
    EXPECT_EQ(&tree.a, tree.manager.GetWidgetAt(15, 15));
    EXPECT_EQ(&tree.a, tree.manager.GetWidgetAt(104, 104));
    EXPECT_EQ(nullptr, tree.manager.GetWidgetAt(105, 105));

    // B itself is not hittable, its child still is.
    tree.b.mMouseVisible = false;
    EXPECT_EQ(nullptr, tree.manager.GetWidgetAt(205, 15));
    EXPECT_EQ(&tree.c, tree.manager.GetWidgetAt(225, 35));

    // A flag change that clears Mouse hides the whole subtree, whatever the children say.
    tree.b.mFlagChange = FlagChange(0, WidgetFlag::Mouse);
    tree.c.mFlagChange = FlagChange(WidgetFlag::Mouse, 0);
    EXPECT_EQ(nullptr, tree.manager.GetWidgetAt(225, 35));
}

} // namespace

}  // namespace InputRoutingTest
