// The application's view of the widget tree reaches the manager unchanged.
#include <gtest/gtest.h>

#include "WidgetProbe.h"
#include "app/AppDisplay.h"
#include "widgets/WidgetTreeBridge.h"

namespace WidgetTreeBridgeTest {

using namespace Orvo;
using namespace OrvoTest;

TEST(WidgetTreeBridge, ForwardsInputAndState)
{
    WidgetTreeBridge bridge(nullptr);
    // Calls go in through the interface and the effects are checked on the manager, so the
    // forwarding between them is what is tested.
    AppWidgetTree& tree = bridge;
    WidgetManager& manager = *bridge.GetManager();
    CallLog log;
    ProbeWidget w("w", &log, 10, 10, 20, 20);
    w.mLogMoves = false;
    manager.AddWidget(&w);

    AppRect dest;
    dest.width = 200;
    dest.height = 100;
    AppRect src;
    src.width = 400;
    src.height = 200;
    // A source twice the size of the destination halves a point, 30 to 15.
    tree.SetMouseMapping(dest, src);
    int x = 30, y = 30;
    tree.MapMousePoint(x, y);
    EXPECT_EQ(15, x);
    EXPECT_EQ(15, y);

    tree.MouseMove(x, y);
    tree.MouseDown(x, y, 1);
    EXPECT_EQ(1, tree.GetDownButtons());
    // The forced release happens at (0,0) of the window, which is (-10,-10) for a widget at
    // (10,10); the press at 15 was 5.
    EXPECT_EQ(1, tree.ReleaseHeldButtons());
    EXPECT_EQ("w:Down(5,5,1) w:DownButton(5,5,0,1) w:Up(-10,-10,1) w:UpButton(-10,-10,0,1)", log.Joined());

    tree.KeyDown(65);
    EXPECT_TRUE(manager.mKeyDown[65]);
    tree.ClearKeyStates();
    EXPECT_FALSE(manager.mKeyDown[65]);
    // Without an application the window counts as focused.
    EXPECT_TRUE(bridge.HasAppFocus());
    // The probe is destroyed before the bridge, so it has to leave the manager first.
    manager.RemoveWidget(&w);
}

}  // namespace WidgetTreeBridgeTest
