// The screen-saver message filter: which messages end the saver, which are swallowed, and the
// password check that keeps it running.
#include <gtest/gtest.h>

#include <vector>

#include "AppTestSupport.h"
#include "app/ScreenSaver.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"

namespace ScreenSaverTest {

using AppTest::TestApp;

namespace {

// One message sent to the filter and what must come of it. A swallowed message makes the filter
// return true with a result of 0.
struct Step {
    UINT message;
    WPARAM wParam;
    int x, y; // mouse position for WM_MOUSEMOVE
    bool swallowed;
    bool closes; // a WM_CLOSE is posted to the window
};

std::vector<int> gVerifierAnswers;
int gVerifierCalls = 0;

// Gives the scripted answers in order, 0 for a refused password and 1 for an accepted one. Once
// the list is used up it accepts, but the call is still counted, so an unexpected extra check
// shows in gVerifierCalls.
int ScriptedVerifier(HWND)
{
    int answer = gVerifierCalls < static_cast<int>(gVerifierAnswers.size()) ? gVerifierAnswers[gVerifierCalls] : 1;
    ++gVerifierCalls;
    return answer;
}

// Packs a position as mouse messages carry it, x in the low word and y in the high word: (30, 40)
// becomes 0x0028001E. Nothing is masked, so x must lie between 0 and 65535.
LPARAM Point(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)); }

} // namespace

// The filter's state belongs to no app object, so it is reset on both sides of a test to keep move
// counts and a verifier from leaking into the next one.
class ScreenSaver : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::StartHeadless(100000);
        AppTest::RegisterMainWindowClass();
        Orvo::ResetScreenSaverFilterState();
        gVerifierAnswers.clear();
        gVerifierCalls = 0;
    }
    void TearDown() override
    {
        Orvo::ResetScreenSaverFilterState();
        Orvo::Platform::Shutdown();
    }
};

TEST_F(ScreenSaver, FilterEndsTheSaverAtTheUsersFirstRealSign)
{
    struct Case {
        const char* what;
        bool monitorJustOn;
        bool otherWindow;
        std::vector<int> verifier; // answers of a password check; empty for none
        std::vector<Step> steps;
        // In the password case the answers are {0, 1}: the key press is refused and nothing
        // closes, three moves are swallowed, and the fourth asks again and is accepted, which
        // makes two calls.
        int verifierCalls;
    } cases[] = {
        {"three moves are swallowed, the fourth ends it", false, false, {},
         {{WM_CREATE, 0, 0, 0, false, false},
          {WM_MOUSEMOVE, 0, 1, 1, true, false},
          {WM_MOUSEMOVE, 0, 1, 1, true, false}, // same place: not a move
          {WM_MOUSEMOVE, 0, 2, 2, true, false},
          {WM_MOUSEMOVE, 0, 3, 3, true, false},
          {WM_MOUSEMOVE, 0, 4, 4, false, true},
          {WM_KEYDOWN, 'A', 0, 0, false, false}}, // busy from then on
         0},
        {"a key ends it at once", false, false, {}, {{WM_KEYDOWN, 'A', 0, 0, false, true}}, 0},
        {"a click ends it", false, false, {}, {{WM_RBUTTONDOWN, 0, 0, 0, false, true}}, 0},
        {"becoming active goes on, losing activation ends it", false, false, {},
         {{WM_ACTIVATEAPP, 1, 0, 0, false, false}, {WM_NCACTIVATE, 0, 0, 0, false, true}}, 0},
        {"system commands that would close or save are swallowed", false, false, {},
         {{WM_SYSCOMMAND, SC_CLOSE, 0, 0, true, false},
          {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, true, false},
          {WM_SYSCOMMAND, SC_KEYMENU, 0, 0, true, false},
          {WM_SYSCOMMAND, SC_MONITORPOWER, 0, 0, false, false}},
         0},
        {"just after the monitor came back, moves and activation do not count", true, false, {},
         {{WM_MOUSEMOVE, 0, 1, 1, true, false},
          {WM_MOUSEMOVE, 0, 2, 2, true, false},
          {WM_MOUSEMOVE, 0, 3, 3, true, false},
          {WM_MOUSEMOVE, 0, 4, 4, false, false},
          {WM_ACTIVATE, 0, 0, 0, false, false},
          {WM_CLOSE, 0, 0, 0, false, false},
          {WM_KEYDOWN, 'A', 0, 0, false, true}},
         0},
        {"messages of another window do not end it", false, true, {}, {{WM_KEYDOWN, 'A', 0, 0, false, false}}, 0},
        {"a wrong password keeps it running and restarts the move count", false, false, {0, 1},
         {{WM_KEYDOWN, 'A', 0, 0, false, false},
          {WM_MOUSEMOVE, 0, 7, 7, true, false}, // reference is the cursor at (5, 5)
          {WM_MOUSEMOVE, 0, 8, 8, true, false},
          {WM_MOUSEMOVE, 0, 9, 9, true, false},
          {WM_MOUSEMOVE, 0, 10, 10, false, true}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Orvo::ResetScreenSaverFilterState();
        gVerifierAnswers = c.verifier;
        gVerifierCalls = 0;
        // Installed after the reset above, so the reset cannot undo it.
        if (!c.verifier.empty())
            Orvo::GetScreenSaverFilterState().mVerifier = &ScriptedVerifier;
        TestApp app;
        app.mIsScreenSaver = true;
        app.mRunning = true;
        HWND window = CreateWindowExA(0, "MainWindow", "saver", 0, 0, 0, 320, 200, nullptr);
        // The other-window case gives the app a handle that differs from the one the messages are
        // sent for.
        app.mHWnd = c.otherWindow ? reinterpret_cast<HWND>(static_cast<intptr_t>(0x7777)) : window;
        SetCursorPos(5, 5);
        // Ticks are milliseconds: 500 counts as just after the monitor came back, while 1000 must
        // already count as normal running.
        app.mLastMonitorPowerOffTick = c.monitorJustOn ? GetTickCount() - 500 : GetTickCount() - 1000;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(i);
            // Starts at a value other than 0, so the check below proves that the filter wrote the
            // result of a swallowed message.
            LRESULT result = 99;
            LPARAM lParam = s.message == WM_MOUSEMOVE ? Point(s.x, s.y) : 0;
            EXPECT_EQ(app.ScreenSaverMessageFilter(lParam, &result, window, s.message, s.wParam), s.swallowed);
            if (s.swallowed) {
                EXPECT_EQ(result, 0);
            }
            MSG msg;
            // Looks for WM_CLOSE alone and removes it, so a close posted by one step is not seen
            // again by the next.
            EXPECT_EQ(PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE), s.closes);
        }
        EXPECT_EQ(gVerifierCalls, c.verifierCalls);
        DestroyWindow(window);
        // The app outlives the window by a moment, so the handle is cleared before its destructor
        // runs.
        app.mHWnd = nullptr;
    }
}

TEST_F(ScreenSaver, WindowProcedureAsksTheFilterFirstOnlyInScreenSaverMode)
{
    for (bool saver : {false, true}) {
        SCOPED_TRACE(saver);
        Orvo::ResetScreenSaverFilterState();
        TestApp app;
        app.mIsScreenSaver = saver;
        HWND window = CreateWindowExA(0, "MainWindow", "saver", 0, 0, 0, 320, 200, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(&app));
        app.mHWnd = window;
        // This is the first move after a reset, which the filter swallows in screen-saver mode.
        // Outside that mode it must be queued as one deferred message.
        app.WindowProc(window, WM_MOUSEMOVE, 0, Point(30, 40));
        // A swallowed move never reaches the input queue.
        EXPECT_EQ(app.mDeferredMessages.size(), saver ? 0u : 1u);
        // DestroyWindow sends messages to the window while it runs. Clearing the user data first
        // keeps them from finding the app through it.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        app.mHWnd = nullptr;
    }
}

TEST_F(ScreenSaver, CreationReachesTheFilterThroughTheCreationParameter)
{
    TestApp app;
    app.mIsScreenSaver = true;
    // Placed before the window is created, because the filter takes its reference position for
    // later moves from the cursor at that time.
    SetCursorPos(12, 34);
    HWND window = CreateWindowExA(0, "MainWindow", "saver", 0, 0, 0, 320, 200, nullptr, &app);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), reinterpret_cast<intptr_t>(&app));
    // CreateWindowExA sends WM_CREATE before it returns, so the state can be checked at once
    // without pumping messages.
    const Orvo::ScreenSaverFilterState& state = Orvo::GetScreenSaverFilterState();
    EXPECT_TRUE(state.mPasswordSetUp) << "WM_CREATE did not reach the filter";
    EXPECT_EQ(state.mRefX, 12);
    EXPECT_EQ(state.mRefY, 34);
    DestroyWindow(window);
}

}  // namespace ScreenSaverTest
