// Screen-saver mode: the window procedure's first look at every message. The saver ends at the
// first real sign of the user; a few small mouse moves, or the echo of a monitor switching back
// on, do not count.
#include "app/OrvoAppBase.h"
#include "app/ScreenSaver.h"

#include "platform/Clock.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"

namespace Orvo {

namespace {

ScreenSaverFilterState gFilterState;

} // namespace

ScreenSaverFilterState& GetScreenSaverFilterState() { return gFilterState; }

void ResetScreenSaverFilterState() { gFilterState = ScreenSaverFilterState(); }

bool OrvoAppBase::ScreenSaverMessageFilter(LPARAM lParam, LRESULT* result, HWND window, UINT message,
                                           WPARAM wParam)
{
    ScreenSaverFilterState& state = gFilterState;
    if (state.mBusy)
        return false;

    switch (message) {
    case WM_CREATE:
        if (!state.mPasswordSetUp) {
            state.mPasswordSetUp = true;
            POINT point{};
            if (GetCursorPos(&point)) {
                state.mRefX = point.x;
                state.mRefY = point.y;
            }
            // Only Windows 9x asks a screen saver for the password, and this system never is
            // one, so no password library is loaded whatever the settings say.
        }
        return false;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        if (wParam != 0)
            return false;
        break;
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        break;
    case WM_SYSCOMMAND: {
        WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE || command == SC_KEYMENU || command == SC_HOTKEY || command == SC_SCREENSAVE) {
            *result = 0;
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE: {
        int x = LOWORD(static_cast<uintptr_t>(lParam));
        int y = HIWORD(static_cast<uintptr_t>(lParam));
        if (x != state.mRefX || y != state.mRefY) {
            ++state.mMoveCount;
            state.mRefX = x;
            state.mRefY = y;
        }
        if (state.mMoveCount < 4) {
            *result = 0;
            return true;
        }
        break;
    }
    default:
        return false;
    }

    // Wake-up.
    if (window != mHWnd)
        return false;
    if (GetTickCount() - mLastMonitorPowerOffTick < 1000 &&
        (message == WM_CLOSE || message == WM_MOUSEMOVE || message == WM_ACTIVATE || message == WM_ACTIVATEAPP ||
         message == WM_NCACTIVATE))
        return false;

    if (state.mVerifier && mRunning) {
        state.mBusy = true;
        int answer = state.mVerifier(window);
        state.mBusy = false;
        ResetUpdateTimer(false);
        if (answer == 0) {
            POINT point{};
            if (GetCursorPos(&point)) {
                state.mRefX = point.x;
                state.mRefY = point.y;
            }
            state.mMoveCount = 0;
            return false;
        }
        state.mVerifier = nullptr;
    }

    state.mBusy = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
    return false;
}

} // namespace Orvo
