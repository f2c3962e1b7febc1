// The container's child order, invalidation rules and update walks.
#include <gtest/gtest.h>

#include "WidgetProbe.h"

namespace WidgetTreeTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// Spells out the children from back to front. The cast is unchecked, so the parent may hold
// nothing but ProbeWidgets.
std::string Order(const WidgetContainer& parent)
{
    std::string s;
    for (Widget* w : parent.mChildren)
        s += static_cast<ProbeWidget*>(w)->mName;
    return s;
}

// Looks at direct children only, so a change in a nested widget shows up here through its
// top-level parent.
std::string DirtyOnes(const WidgetContainer& parent)
{
    std::string s;
    for (Widget* w : parent.mChildren)
        if (w->mDirty)
            s += static_cast<ProbeWidget*>(w)->mName;
    return s;
}

TEST(WidgetContainerOrder, ZOrderInsertionAndMoves)
{
    CallLog log;
    WidgetContainer root;
    ProbeWidget a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    // Set before the widget is added, because adding is what picks the place by z-order.
    b.mZOrder = 5;
    root.AddWidget(&a);
    root.AddWidget(&b);
    root.AddWidget(&c);
    EXPECT_EQ("acb", Order(root)); // the second 0 lands after the first

    root.AddWidget(&a); // already a child: nothing
    EXPECT_EQ("acb", Order(root));

    root.BringToBack(&b); // the only 5 stays last
    EXPECT_EQ("acb", Order(root));
    root.BringToBack(&c); // first among equals
    EXPECT_EQ("cab", Order(root));
    root.BringToFront(&c); // last among equals, still under the 5
    EXPECT_EQ("acb", Order(root));

    // In front of a higher z-order reference w goes to its own z-order place, before it.
    root.PutInFront(&a, &b);
    EXPECT_EQ("cab", Order(root));
    // The reference has the same z-order, so a lands directly before c.
    root.PutBehind(&a, &c);
    EXPECT_EQ("acb", Order(root));

    // Same z-order as the last child: in front of it makes w last.
    d.mZOrder = 5;
    root.AddWidget(&d);
    EXPECT_EQ("acbd", Order(root));
    root.PutInFront(&b, &d);
    EXPECT_EQ("acdb", Order(root));
    root.PutBehind(&b, &d);
    EXPECT_EQ("acbd", Order(root));

    // Operations naming a stranger do nothing.
    ProbeWidget stranger("s", &log);
    root.BringToFront(&stranger);
    root.RemoveWidget(&stranger);
    EXPECT_EQ("acbd", Order(root));
    // The probes were declared after the root and are destroyed before it, so they are detached
    // first.
    root.RemoveAllWidgets();
}

// A child is drawn after its parent and before the parent's next sibling, which makes the order
// here a, c, b. A widget counts as below itself, and two widgets that are not in the tree give
// false.
TEST(WidgetContainerOrder, IsBelowFollowsDrawingOrder)
{
    CallLog log;
    WidgetManager manager(nullptr);
    ProbeWidget a("a", &log), b("b", &log), c("c", &log), stranger("s", &log), other("o", &log);
    manager.AddWidget(&a);
    a.AddWidget(&c);
    manager.AddWidget(&b);
    EXPECT_TRUE(manager.IsBelow(&a, &b));
    EXPECT_TRUE(manager.IsBelow(&c, &b));
    EXPECT_FALSE(manager.IsBelow(&b, &c));
    EXPECT_TRUE(manager.IsBelow(&a, &a));
    EXPECT_FALSE(manager.IsBelow(&stranger, &other));
    manager.RemoveAllWidgets(false, true);
}

// The first covers 0 to 99 on both axes, the second 20 to 59 and the third 50 to 89, so the last
// two share the square from 50 to 59. The fourth touches none of them and holds a nested widget.
struct Screen {
    CallLog log;
    WidgetManager manager{nullptr};
    ProbeWidget bottom{"1", &log, 0, 0, 100, 100};
    ProbeWidget middle{"2", &log, 20, 20, 40, 40};
    ProbeWidget top{"3", &log, 50, 50, 40, 40};
    ProbeWidget far{"4", &log, 200, 200, 10, 10};
    ProbeWidget inner{"n", &log, 1, 1, 5, 5};

    Screen()
    {
        manager.SetMouseMapping(Rect(0, 0, 400, 400), Rect(0, 0, 400, 400));
        // Equal z-orders keep the order of adding, so this list is also the drawing order.
        for (ProbeWidget* w : {&bottom, &middle, &top, &far})
            manager.AddWidget(w);
        far.AddWidget(&inner);
        Clean();
    }
    ~Screen() { manager.RemoveAllWidgets(false, true); }
    // Resets the top-level widgets and the nested one. The manager's own flag is left as it is; a
    // test that needs it false resets it itself.
    void Clean()
    {
        for (Widget* w : manager.mChildren)
            w->mDirty = false;
        inner.mDirty = false;
    }
};

TEST(WidgetContainerInvalidation, OverlapRules)
{
    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
        const char* dirty;
    };
    // An opaque widget hides what is under it, so just the widgets above that overlap it follow:
    // the second brings the third. A translucent one needs what shows through it, down to the
    // nearest opaque widget that covers it whole.
    const Case cases[] = {
        {"an opaque widget repaints what lies over it", [](Screen& s) { s.middle.Invalidate(); }, "23"},
        {"the top widget repaints only itself", [](Screen& s) { s.top.Invalidate(); }, "3"},
        {"a translucent widget repaints the opaque cover under it and nothing below",
         [](Screen& s) {
             // The new place spans 25 to 54 and lies inside the second widget's 20 to 59, so the
             // repaint need not reach the first. The flags are reset after the resize, which marks
             // widgets itself.
             s.top.mTranslucent = true;
             s.top.Resize(25, 25, 30, 30);
             s.Clean();
             s.top.Invalidate();
         },
         "23"},
        {"a cover short by one pixel row is no cover",
         [](Screen& s) {
             s.top.mTranslucent = true;
             // A height of 36 reaches row 60, one past the cover's last row 59, so the first
             // widget has to be repainted too.
             s.top.Resize(25, 25, 30, 36);
             s.Clean();
             s.top.Invalidate();
         },
         "123"},
        {"a widget with transparent parts is no cover",
         [](Screen& s) {
             // The third still lies within the second, but the first can show through the
             // transparent parts and is needed as well.
             s.middle.mHasTransparentParts = true;
             s.top.mTranslucent = true;
             s.top.Resize(25, 25, 30, 30);
             s.Clean();
             s.top.Invalidate();
         },
         "123"},
        {"hiding repaints the cover under it and what lies over that", [](Screen& s) { s.middle.SetVisible(false); },
         "123"},
        {"an already dirty widget does nothing at all",
         [](Screen& s) {
             // Set by hand, so the widgets above have not been marked. They stay unmarked, which
             // shows that Invalidate stops at a widget already dirty.
             s.middle.mDirty = true;
             s.middle.Invalidate();
         },
         "2"},
        {"a nested widget marks its top-level widget", [](Screen& s) { s.inner.Invalidate(); }, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        c.change(s);
        EXPECT_EQ(c.dirty, DirtyOnes(s.manager));
        EXPECT_TRUE(s.manager.mDirty);
    }
}

TEST(WidgetContainerInvalidation, NoOpChangesDoNothing)
{
    Screen s;
    // The setup reset just the widgets, so the manager's flag is lowered here before checking that
    // nothing raises it.
    s.manager.mDirty = false;
    s.middle.SetVisible(true);
    s.middle.Resize(20, 20, 40, 40);
    s.middle.SetDisabled(false);
    EXPECT_EQ("", DirtyOnes(s.manager));
    EXPECT_FALSE(s.manager.mDirty);
}

// A widget removed before its turn is not updated, and the removal makes the walk neither skip nor
// repeat another one. The entry is written before the hook runs, so a widget that removes itself
// still appears.
TEST(WidgetContainerWalk, RemovalDuringUpdate)
{
    struct Case {
        const char* name;
        int remover;            // index of the widget whose update removes
        std::vector<int> gone;  // indices it removes
        const char* updated;
    };
    const Case cases[] = {
        {"itself", 1, {1}, "abcd"},
        {"the next one", 1, {2}, "abd"},
        {"itself and the next one", 1, {1, 2}, "abd"},
        {"an earlier one", 2, {0}, "abcd"},
        {"the last one from the last", 3, {3}, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        WidgetManager manager(nullptr);
        ProbeWidget w[4] = {{"a", &log}, {"b", &log}, {"c", &log}, {"d", &log}};
        for (ProbeWidget& x : w)
            manager.AddWidget(&x);
        // Captures by reference, which holds because the hook runs inside this pass of the loop,
        // while the case, the manager and the widgets still exist.
        w[c.remover].mOnUpdate = [&] {
            for (int g : c.gone)
                manager.RemoveWidget(&w[g]);
        };
        log.Clear();
        manager.UpdateTick();
        std::string updated;
        // Relies on names of one letter: "a:Update" gives "a".
        for (const std::string& e : log.mEntries)
            updated += e.substr(0, 1);
        EXPECT_EQ(c.updated, updated);
        manager.RemoveAllWidgets();
    }
}

TEST(WidgetContainerWalk, NestedWalkFinishesTheOuterOne)
{
    CallLog log;
    WidgetManager manager(nullptr);
    ProbeWidget a("a", &log), b("b", &log), c("c", &log), child("x", &log);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);
    b.AddWidget(&child);
    // Stops b from pumping again inside the tick it has started; without it the ticks would nest
    // without end.
    int depth = 0;
    // b's update pumps one more tick, as a modal loop does.
    b.mOnUpdate = [&] {
        if (depth++ == 0)
            manager.UpdateTick();
    };
    log.Clear();
    manager.UpdateTick();
    // The outer walk logs a and b, then the inner one logs a, b, x and c. Back in the outer walk x
    // and c have had their update and are not visited again.
    EXPECT_EQ("a:Update b:Update a:Update b:Update x:Update c:Update", log.Joined());
    // The next tick walks everything once again.
    log.Clear();
    manager.UpdateTick();
    EXPECT_EQ("a:Update b:Update x:Update c:Update", log.Joined());
    manager.RemoveAllWidgets(false, true);
}

TEST(WidgetContainerWalk, UpdateOncePerTickAndFlagChanges)
{
    CallLog log;
    WidgetManager manager(nullptr);
    ProbeWidget a("a", &log), b("b", &log), inner("i", &log), late("l", &log);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    b.AddWidget(&inner);
    // The first argument adds flags and the second takes them away. b loses Update and is skipped,
    // but the walk still goes down to its child, where the flag is added back.
    b.mFlagChange = FlagChange(0, WidgetFlag::Update);
    inner.mFlagChange = FlagChange(WidgetFlag::Update, 0);
    // A widget added during the walk behind the cursor is not updated twice.
    a.mOnUpdate = [&] { manager.BringToFront(&a); };
    log.Clear();
    manager.UpdateTick();
    // a moves itself behind b in the list during its own update, so the walk comes across it again
    // and must not update it twice.
    EXPECT_EQ("a:Update i:Update", log.Joined());

    log.Clear();
    manager.UpdateTickF(0.5f); // no once-per-tick limit and no update count change
    EXPECT_EQ("", log.Joined()); // UpdateF is not logged
    EXPECT_EQ(1, a.mUpdateCount);
    EXPECT_EQ(1, manager.mUpdateCount);

    // AlwaysDirty makes the node dirty on every update walk.
    b.mFlagChange = FlagChange(WidgetFlag::AlwaysDirty, 0);
    // Lowered first, so that a true value can only come from the walk that follows.
    b.mDirty = false;
    manager.UpdateTick();
    EXPECT_TRUE(b.mDirty);
    manager.RemoveAllWidgets(false, true);
}

TEST(WidgetBase, ColorsDigitsAndDecoding)
{
    CallLog log;
    ProbeWidget w("w", &log);
    // Setting index 5 on an empty list grows it to six entries and fills 0 to 4 with opaque black,
    // the same colour GetColor gives for an index past the end.
    w.SetColor(5, Color(1, 2, 3));
    ASSERT_EQ(6u, w.mColors.size());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Color(0, 0, 0, 255), w.mColors[i]);
    EXPECT_EQ(Color(0, 0, 0, 255), w.GetColor(7));
    EXPECT_EQ(Color(9, 9, 9), w.GetColorOr(7, Color(9, 9, 9)));

    struct Digits {
        int n;
        int digits;
    };
    // The sign does not count as a digit. The values on either side of 1000000000 and the largest
    // int test the upper end, where the next power of ten no longer fits an int.
    for (Digits d : {Digits{0, 1}, Digits{9, 1}, Digits{10, 2}, Digits{-5, 1}, Digits{999999999, 9},
                     Digits{1000000000, 10}, Digits{2147483647, 10}}) {
        SCOPED_TRACE(d.n);
        EXPECT_EQ(d.digits, w.GetNumDigits(d.n));
    }
}

TEST(WidgetBase, Layout)
{
    CallLog log;
    WidgetManager manager(nullptr);
    ProbeWidget parent("p", &log, 100, 100, 300, 200), ref("r", &log, 10, 20, 50, 30), w("w", &log, 0, 0, 40, 10);
    manager.AddWidget(&parent);
    parent.AddWidget(&ref);
    parent.AddWidget(&w);
    // Top is 20 + 30 + 4 = 54, left is the reference's 10, and the size stays as it was.
    w.Layout(LayoutBelow | LayoutSameLeft, &ref, 0, 4, 0, 0);
    EXPECT_EQ(Rect(10, 54, 40, 10), w.GetRect());
    // The reference is now w's own parent, whose position must not be added, since w is placed in
    // the parent's coordinates: left is 0 and top is 200 + 4.
    w.Layout(LayoutBelow | LayoutSameLeft, &parent, 0, 4, 0, 0);
    EXPECT_EQ(Rect(0, 204, 40, 10), w.GetRect());
    // The width is settled before the centring: 50 - 10 = 40, then x = 10 + (50 - 40) / 2 = 15 and
    // y = 20 + (30 - 10) / 2 = 30.
    w.Layout(LayoutCenterHorizontally | LayoutCenterVertically | LayoutSameWidth, &ref, 0, 0, -10, 0);
    EXPECT_EQ(Rect(15, 30, 40, 10), w.GetRect());
    // Left is set to 5 outright, and the width then reaches to the reference's right edge at 10 +
    // 50 = 60, which gives 55. Top and height keep the values of the step before.
    w.Layout(LayoutSetLeft | LayoutGrowToRight, &ref, 5, 0, 0, 0);
    EXPECT_EQ(Rect(5, 30, 55, 10), w.GetRect());
    manager.RemoveAllWidgets(false, true);
}

} // namespace

}  // namespace WidgetTreeTest
