/*
 * Sends window messages to the application's window procedure and checks both halves of their
 * path: what is put in the deferred queue, and what the widget tree receives once
 * ProcessDeferredMessages empties it. Attach links a window to an app, and the test tree records
 * its calls as text. Most input does nothing until the pump runs, but debug keys during demo
 * playback and the notification from another instance act at once. The deletion test works on the
 * pump depth directly and sends no messages.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/NamedObjects.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

namespace WindowProcTest {

using AppTest::TestApp;

namespace {

struct Msg {
    UINT message;
    WPARAM w;
    LPARAM l;
};

// Records the requested mode instead of changing the display. Overriding this one overload hides
// any others of the same name when called through this class.
class SwitchRecordingApp : public TestApp {
public:
    std::vector<bool> mSwitches;
    void SwitchScreenMode(bool windowed) override { mSwitches.push_back(windowed); }
};

} // namespace

// Every window of these tests belongs to the class registered here, whose procedure is a static
// function and has no app of its own.
class WindowProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::StartHeadless();
        WNDCLASSA windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &Orvo::OrvoAppBase::AppWindowProc;
        windowClass.lpszClassName = "AppTestWindow";
        RegisterClassA(&windowClass);
    }
    void TearDown() override { Orvo::Platform::Shutdown(); }

    // The procedure finds its app through the window's user data, so the pointer must be set
    // before a test sends anything. The app must outlive any message sent to the window.
    HWND Attach(Orvo::OrvoAppBase& app)
    {
        HWND window = CreateWindowExA(0, "AppTestWindow", "test", 0, 0, 0, 320, 200, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(&app));
        app.mHWnd = window;
        return window;
    }

    // Returns just the message numbers, oldest first, and leaves the queue untouched.
    static std::vector<UINT> Queued(const Orvo::OrvoAppBase& app)
    {
        std::vector<UINT> ids;
        for (const auto& m : app.mDeferredMessages)
            ids.push_back(m.mMessage);
        return ids;
    }
};

TEST_F(WindowProc, QueueingKeepsOrderCoalescesAndStopsAfterClose)
{
    // A timer message is dropped only when the newest one queued is also a timer, so a key in
    // between keeps both. Colour and display changes share one place wherever it stands in the
    // queue: the later ones are dropped although a mouse move came between. Once a close is
    // queued, nothing more gets in, not even a second close.
    struct Case {
        const char* what;
        std::vector<Msg> sent;
        std::vector<UINT> queued;
    } cases[] = {
        {"timer burst leaves one", {{WM_TIMER, 100, 0}, {WM_TIMER, 100, 0}, {WM_TIMER, 100, 0}}, {WM_TIMER}},
        {"timers apart stay", {{WM_TIMER, 100, 0}, {WM_KEYDOWN, 'A', 0}, {WM_TIMER, 100, 0}},
         {WM_TIMER, WM_KEYDOWN, WM_TIMER}},
        {"nothing after a close",
         {{WM_KEYDOWN, 'A', 0}, {WM_CLOSE, 0, 0}, {WM_KEYDOWN, 'B', 0}, {WM_TIMER, 100, 0}, {WM_CLOSE, 0, 0}},
         {WM_KEYDOWN, WM_CLOSE}},
        {"one colour or display change at a time",
         {{WM_SYSCOLORCHANGE, 0, 0}, {WM_MOUSEMOVE, 0, 0}, {WM_DISPLAYCHANGE, 0, 0}, {WM_SYSCOLORCHANGE, 0, 0}},
         {WM_SYSCOLORCHANGE, WM_MOUSEMOVE}},
        {"input in arrival order",
         {{WM_MOUSEMOVE, 0, 0}, {WM_LBUTTONDOWN, 0, 0}, {WM_LBUTTONUP, 0, 0}, {WM_CHAR, 'x', 0}, {WM_MOUSEWHEEL, 0, 0}},
         {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR, WM_MOUSEWHEEL}},
        {"paint, cursor and erase are not queued", {{WM_PAINT, 0, 0}, {WM_SETCURSOR, 0, 0}, {WM_ERASEBKGND, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        HWND window = Attach(app);
        for (const Msg& m : c.sent)
            SendMessageA(window, m.message, m.w, m.l);
        EXPECT_EQ(Queued(app), c.queued);
        EXPECT_TRUE(IsWindow(window)) << "a close never destroys the window by itself";
        // Nothing is pumped in this test, so the waiting messages are thrown away before the app
        // is destroyed.
        app.mDeferredMessages.clear();
    }
}

TEST_F(WindowProc, AltF4ClosesThroughTheQueueAndOtherAltKeysAreSwallowed)
{
    TestApp app;
    HWND window = Attach(app);
    // Bit 29 of the parameter tells that Alt was held when the key went down.
    LPARAM altDown = LPARAM(1) << 29;
    // A result of 0 means the message was dealt with and did not go on to the system's own Alt
    // handling. The key is still queued for the widgets.
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, 'X', altDown), 0);
    EXPECT_EQ(Queued(app), (std::vector<UINT>{WM_SYSKEYDOWN}));
    SendMessageA(window, WM_SYSKEYDOWN, VK_F4, altDown);
    // Alt+F4 queues the key first and the close behind it, so the tree still sees key 115 before
    // the shutdown.
    EXPECT_EQ(Queued(app), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_CLOSE}));
    EXPECT_FALSE(app.mShutdown) << "nothing acts before the pump dispatches";
    app.ProcessDeferredMessages(false);
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(app.mTree->mCalls, (std::vector<std::string>{"KeyDown 88", "KeyDown 115"}));
    EXPECT_TRUE(IsWindow(window));
}

// While a demo plays the live keys never reach the widget tree, whose key flags stay those of the
// demo: the debug keys take Shift, Ctrl and Alt as the keyboard has them, and the keys that come
// as system keys (F10, anything with Alt) reach them too.
TEST_F(WindowProc, DebugKeysDuringPlaybackTakeTheLiveModifiersAndSystemKeys)
{
    LPARAM altDown = LPARAM(1) << 29;
    // F3 shows the frame rate, with Shift choosing mode 1. F10 turns on step mode and Shift+F10
    // turns it off again, while Ctrl+F10 leaves stepping alone and slows updates to a quarter. The
    // third row shows that a released Shift no longer counts, and the last that Alt changes
    // nothing for F10.
    struct Case {
        const char* what;
        std::vector<Msg> keys;
        bool showFps;
        int fpsMode;
        int stepMode;
        double multiplier;
    } cases[] = {
        {"F3", {{WM_KEYDOWN, VK_F3, 0}}, true, 0, 0, 1.0},
        {"Shift+F3", {{WM_KEYDOWN, VK_SHIFT, 0}, {WM_KEYDOWN, VK_F3, 0}, {WM_KEYUP, VK_SHIFT, 0}}, true, 1, 0, 1.0},
        {"Shift released, F3", {{WM_KEYDOWN, VK_SHIFT, 0}, {WM_KEYUP, VK_SHIFT, 0}, {WM_KEYDOWN, VK_F3, 0}},
         true, 0, 0, 1.0},
        {"F10", {{WM_SYSKEYDOWN, VK_F10, 0}}, false, 0, 1, 1.0},
        {"Ctrl+F10", {{WM_KEYDOWN, VK_CONTROL, 0}, {WM_SYSKEYDOWN, VK_F10, 0}}, false, 0, 0, 0.25},
        {"F10, Shift+F10", {{WM_SYSKEYDOWN, VK_F10, 0}, {WM_KEYDOWN, VK_SHIFT, 0}, {WM_SYSKEYDOWN, VK_F10, 0}},
         false, 0, 0, 1.0},
        {"Alt+F10", {{WM_SYSKEYDOWN, VK_MENU, altDown}, {WM_SYSKEYDOWN, VK_F10, altDown}}, false, 0, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        HWND window = Attach(app);
        app.mPlayingDemo = true;
        // No call to ProcessDeferredMessages follows, so the effects checked below must come from
        // the window procedure itself.
        for (const Msg& m : c.keys)
            SendMessageA(window, m.message, m.w, m.l);
        EXPECT_EQ(app.mShowFPS, c.showFps);
        EXPECT_EQ(app.mShowFPSMode, c.fpsMode);
        EXPECT_EQ(app.mStepMode, c.stepMode);
        EXPECT_EQ(app.mUpdateMultiplier, c.multiplier);
    }
}

TEST_F(WindowProc, AltEnterSwitchesScreenModeUnlessTheOtherModeIsImpossible)
{
    // When the switch happens, the tree gets no key at all. With the app pinned to a window, no
    // switch is asked for and Enter arrives as the ordinary key 13.
    struct Case {
        const char* what;
        bool forceWindowed;
        std::vector<bool> switches;
        std::vector<std::string> calls;
    } cases[] = {
        {"toggles", false, {false}, {}},
        {"ordinary key when pinned", true, {}, {"KeyDown 13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchRecordingApp app;
        HWND window = Attach(app);
        app.mForceWindowed = c.forceWindowed;
        SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, LPARAM(1) << 29);
        app.ProcessDeferredMessages(false);
        EXPECT_EQ(app.mSwitches, c.switches);
        EXPECT_EQ(app.mTree->mCalls, c.calls);
    }
}

TEST_F(WindowProc, MouseMessagesReachTheTreeWithClickCounts)
{
    // The sign and size of the count carry the button: 1 and 2 are single and double left clicks,
    // -1 and -2 the same on the right, and 3 is the middle button. A move to the same point comes
    // before every button call, so the widgets know the position first. The wheel reports steps of
    // 120, so 240 gives 2, and it brings no move.
    struct Case {
        UINT message;
        WPARAM w;
        std::vector<std::string> calls;
    } cases[] = {
        {WM_MOUSEMOVE, 0, {"MouseMove -5 7"}},
        {WM_LBUTTONDOWN, 0, {"MouseMove -5 7", "MouseDown -5 7 1"}},
        {WM_LBUTTONDBLCLK, 0, {"MouseMove -5 7", "MouseDown -5 7 2"}},
        {WM_RBUTTONDOWN, 0, {"MouseMove -5 7", "MouseDown -5 7 -1"}},
        {WM_RBUTTONDBLCLK, 0, {"MouseMove -5 7", "MouseDown -5 7 -2"}},
        {WM_MBUTTONDOWN, 0, {"MouseMove -5 7", "MouseDown -5 7 3"}},
        {WM_LBUTTONUP, 0, {"MouseMove -5 7", "MouseUp -5 7 1"}},
        {WM_RBUTTONUP, 0, {"MouseMove -5 7", "MouseUp -5 7 -1"}},
        {WM_MBUTTONUP, 0, {"MouseMove -5 7", "MouseUp -5 7 3"}},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 240), {"MouseWheel 2"}},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, -120), {"MouseWheel -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TestApp app;
        HWND window = Attach(app);
        app.mWindowed = false;
        // The negative x checks that coordinates are read as signed 16-bit values. Read as
        // unsigned, -5 would become 65531.
        SendMessageA(window, c.message, c.w, MAKELPARAM(-5, 7));
        app.ProcessDeferredMessages(false);
        EXPECT_EQ(app.mTree->mCalls, c.calls);
        // A button press without its release could leave the mouse captured, which must not carry
        // over into the next case.
        ReleaseCapture();
    }
}

TEST_F(WindowProc, FullScreenMouseFollowsTheWideModesCrop)
{
    // The wide mode shows the buffer unscaled from row mSourceOffsetY down, centred in the mode's
    // width: a point of the mode is moved by the side columns and down into the rows shown, one
    // to one, whether the game draws its own pointer there or not; the side columns lie outside
    // the buffer. In the narrow mode the tree's mapping stands.
    struct Case {
        // Each side column is (1366 - 1280) / 2 = 43 wide, and the top 32 rows of the buffer are
        // not shown. Point (100, 400) therefore becomes (57, 432). The last visible point, (1322,
        // 767), lands on the buffer's last pixel, (1279, 799). A point in the left column gives a
        // negative x, and it is passed on without being clamped.
        const char* what;
        bool wide, customCursors;
        int modeX, modeY;
        int x, y; // what the widgets get
    } cases[] = {
        {"wide", true, false, 100, 400, 100 - 43, 400 + 32},
        {"wide with the game's pointer", true, true, 100, 400, 100 - 43, 400 + 32},
        {"wide, first row and column shown", true, true, 43, 0, 0, 32},
        {"wide, last row and column shown", true, true, 1322, 767, 1279, 799},
        {"wide, the left side column", true, true, 10, 1, -33, 33},
        {"narrow", false, true, 100, 400, 100, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        HWND window = Attach(app);
        app.mWindowed = false;
        app.mWideScreen = c.wide;
        app.mCustomCursors = c.customCursors;
        app.mDisplayModeWidth = 1366;
        app.mDisplayModeHeight = 768;
        app.mWidth = 1280;
        app.mHeight = 800;
        app.mSourceOffsetY = 32;
        SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(c.modeX, c.modeY));
        app.ProcessDeferredMessages(false);
        EXPECT_EQ(app.mTree->mCalls,
                  (std::vector<std::string>{"MouseMove " + std::to_string(c.x) + " " + std::to_string(c.y)}));
    }
}

TEST_F(WindowProc, FocusAndMinimisingKeepTheMuteCountBalanced)
{
    TestApp app;
    HWND window = Attach(app);
    app.Mute(false); // the player's own mute stays through all of it
    // The steps act on one app and build on each other, so their order matters. Losing focus and
    // being minimised each add one mute. Minimising an active window adds both at once, from 1 to
    // 3, because it also takes the focus away, and restoring it removes both.
    struct Step {
        const char* what;
        Msg msg;
        int muteCount;
        bool hasFocus;
    } steps[] = {
        {"deactivate", {WM_ACTIVATEAPP, 0, 0}, 2, false},
        {"minimise", {WM_SIZE, SIZE_MINIMIZED, 0}, 3, false},
        {"restore", {WM_SIZE, SIZE_RESTORED, 0}, 2, false},
        {"activate", {WM_ACTIVATEAPP, 1, 0}, 1, true},
        {"minimise while active", {WM_SIZE, SIZE_MINIMIZED, 0}, 3, false},
        {"restore while active", {WM_SIZE, SIZE_RESTORED, 0}, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SendMessageA(window, s.msg.message, s.msg.w, s.msg.l);
        app.ProcessDeferredMessages(false);
        EXPECT_EQ(app.mMuteCount, s.muteCount);
        EXPECT_EQ(app.mHasFocus, s.hasFocus);
    }
    // All automatic mutes have been taken back. The app is still muted because of the player's own
    // mute, which they must never cancel.
    EXPECT_EQ(app.mAutoMuteCount, 0);
    EXPECT_TRUE(app.IsMuted());
}

TEST_F(WindowProc, SafeDeletionWaitsForTheRequestingPumpDepth)
{
    TestApp app;
    // Made-up addresses that serve as labels. They must never be dereferenced, so the tree may do
    // no more than record them.
    auto* outer = reinterpret_cast<Orvo::Widget*>(0x1000);
    auto* inner = reinterpret_cast<Orvo::Widget*>(0x2000);
    app.mPumpDepth = 1;
    app.SafeDeleteWidget(outer);
    app.mPumpDepth = 2; // a modal loop inside the update
    app.SafeDeleteWidget(inner);
    app.mPumpDepth = 3;
    // At depth 3 both requests wait, since code further up the stack may still be using the
    // widgets. Each widget goes once the pump is back at the depth where its deletion was asked
    // for: inner at 2, outer at 1.
    app.ProcessSafeDeletes();
    EXPECT_TRUE(app.mTree->mDeleted.empty());
    app.mPumpDepth = 2;
    app.ProcessSafeDeletes();
    EXPECT_EQ(app.mTree->mDeleted, std::vector<Orvo::Widget*>{inner});
    app.mPumpDepth = 1;
    app.ProcessSafeDeletes();
    EXPECT_EQ(app.mTree->mDeleted, (std::vector<Orvo::Widget*>{inner, outer}));
    EXPECT_TRUE(app.mSafeDeleteList.empty());
}

TEST_F(WindowProc, NotifyFromAnotherInstanceRaisesTheWindow)
{
    TestApp app;
    HWND window = Attach(app);
    // The number is assigned at run time, so the window procedure has to compare with this field
    // and cannot use a fixed case.
    app.mNotifyMessage = RegisterClipboardFormatA("NotifyAppTest");
    ShowWindow(window, SW_SHOWMINIMIZED);
    // Handled inside the send itself: the window is restored when the call returns, and nothing is
    // left in the queue.
    EXPECT_EQ(SendMessageA(window, app.mNotifyMessage, 0, 0), 0);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(app.mDeferredMessages.empty());
}

}  // namespace WindowProcTest
