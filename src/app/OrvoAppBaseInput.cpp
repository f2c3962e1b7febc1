// The window procedure, the queue of deferred input and window messages, focus and automatic
// muting, and the deferred deletion of widgets.
#include "app/OrvoAppBase.h"

#include "app/AppProfiler.h"

#include <cctype>
#include <cstdio>

#include "app/AppSystem.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

namespace Orvo {

namespace {

// Takes window messages in two stages. The window procedure answers some at once and puts input,
// size, activation, timer and close messages into mDeferredMessages; ProcessDeferredMessages later
// takes them out in order, records them for a demo if one is being recorded, and turns them into
// widget calls, focus changes or shutdown. Flags such as mActive and mPhysMinimized change on
// arrival, while mHasFocus and mMinimized follow when the queue is handled. Widgets to be deleted
// wait in a list of their own, tagged with the pump depth at which they were queued.
OrvoAppBase* AppOfWindow(HWND window)
{
    OrvoAppBase* app = reinterpret_cast<OrvoAppBase*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Only the live application counts; a stale pointer left in a window is ignored.
    return app != nullptr && app == gOrvoAppBase ? app : nullptr;
}

// Tells which messages take the deferred path in WindowProc. WM_ENDSESSION is not among them,
// because WindowProc handles it earlier and queues it itself while a demo is recorded.
bool IsQueuedMessage(UINT message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
    case WM_ACTIVATEAPP:
        return true;
    default:
        // The range runs from mouse movement through the left and right buttons' down, up and
        // double-click messages to the middle button's down and up.
        return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

} // namespace

LRESULT OrvoAppBase::AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The application comes with the window's creation, so that WM_CREATE already reaches it.
    if (message == WM_CREATE && lParam && !GetWindowLongPtrA(window, GWLP_USERDATA)) {
        // lpCreateParams is the last argument given to the window creation call, here expected to
        // be the application object. It is stored only if the window has no user data yet.
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (create->lpCreateParams)
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(create->lpCreateParams));
    }
    OrvoAppBase* app = AppOfWindow(window);
    if (app)
        return app->WindowProc(window, message, wParam, lParam);
    // Reached when the window's stored pointer is not the live application, for example when the
    // window outlives it, so the destruction is still logged.
    if (message == WM_DESTROY) {
        char line[64];
        std::snprintf(line, sizeof(line), "DESTROYED HWND: %lld\r\n",
                      static_cast<long long>(reinterpret_cast<intptr_t>(window)));
        AppOutputDebugString(line);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Messages in the first switch are answered straight away. The rest either go through the queueing
// block, are matched against the notify message, or fall to the system's default handling.
LRESULT OrvoAppBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The screen saver filter comes before everything else; when it takes a message, its result is
    // final and nothing below sees the message.
    if (mIsScreenSaver) {
        LRESULT result = 0;
        if (ScreenSaverMessageFilter(lParam, &result, window, message, wParam))
            return result;
    }
    switch (message) {
    case WM_DESTROY: {
        char line[64];
        std::snprintf(line, sizeof(line), "DESTROYED HWND: %lld\r\n",
                      static_cast<long long>(reinterpret_cast<intptr_t>(window)));
        AppOutputDebugString(line);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_ENABLE:
        mIsDisabled = wParam == 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT:
        // BeginPaint and EndPaint run even when nothing is presented, since they validate the
        // window; without them Windows would keep sending WM_PAINT.
        if (mReadyForPaint && !mHidden) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            if (mRunning)
                PresentScreen(nullptr);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    // Returning 0 refuses to restore the minimised window, here while it is disabled.
    case WM_QUERYOPEN:
        if (!IsWindowEnabled())
            return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_ENDSESSION:
        // A recording ends as a closed window ends it: queued, recorded as a close where queued
        // input is recorded, and shut down there, so the replay ends at the same update. Without
        // the record the stream stops at the last input and the replay holds there.
        if (mRecordingDemo && !mShutdown)
            mDeferredMessages.push_back({window, message, wParam, lParam});
        else
            Shutdown();
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETCURSOR:
        if (!mHidden)
            EnforceCursor();
        // A nonzero result stops further cursor handling, so the default procedure does not
        // replace the cursor just set.
        return 1;
    case WM_ERASEBKGND:
        // Claims the background is already erased, which keeps the system from painting it before
        // the game draws.
        return 1;
    case WM_NCLBUTTONDOWN: {
        // For a press on the title bar or border this call can run the system's own move or size
        // loop and return only when the drag ends. The timer reset afterwards keeps that time from
        // being caught up.
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        ResetUpdateTimer(false);
        return result;
    }
    case WM_SYSCHAR:
        if (IsAltKeyUsed(static_cast<int>(wParam)))
            return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSCOMMAND: {
        // The system uses the low four bits of the command internally, so they are masked off
        // before comparing: 0xF012 becomes 0xF010, which is SC_MOVE.
        WPARAM command = wParam & 0xFFF0;
        if (command == SC_MONITORPOWER) {
            mLastMonitorPowerOffTick = GetTickCount();
            if (mAllowMonitorPowersave && mLoaded)
                return DefWindowProcA(window, message, wParam, lParam);
            // Returning 0 without the default handling keeps the monitor on. The tick above is
            // noted either way.
            return 0;
        }
        if (command == SC_SCREENSAVE) {
            if (mLoaded && mIsPhysWindowed)
                return DefWindowProcA(window, message, wParam, lParam);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    default:
        break;
    }

    if (IsQueuedMessage(message)) {
        // Activation is stored on arrival, even while a popup is open; UpdateFocus acts on it once
        // the queued message is handled. During playback the live window does not change it.
        if (message == WM_ACTIVATEAPP && !mPlayingDemo && window == mHWnd)
            mActive = wParam != 0;
        // While a system box is open over the game nothing is queued, so keys and clicks from that
        // time do not reach the widgets afterwards.
        if (mPopupActive)
            return DefWindowProcA(window, message, wParam, lParam);

        bool isKeyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        bool isKeyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
        if (isKeyDown || isKeyUp) {
            // The modifier flags follow arriving messages, not handled ones, so the hook below
            // sees the current Ctrl and Alt even while older keys wait in the queue.
            if (wParam == static_cast<WPARAM>(VK_CONTROL))
                mCtrlDown = isKeyDown;
            else if (wParam == static_cast<WPARAM>(VK_MENU))
                mAltDown = isKeyDown;
            else if (wParam == static_cast<WPARAM>(VK_SHIFT))
                mShiftDown = isKeyDown;
            // A key taken by the hook ends here: it is neither queued nor given to the playback
            // controls.
            if (isKeyDown && OnKeyDownHook(static_cast<int>(wParam), mCtrlDown, mAltDown))
                return 0;
        }
        // With a playback dialog open, keys and characters are the dialog's. Without one they are
        // the playback controls' and go no further: a dialog that a key opens must not get that
        // key's character or key-down from the queue.
        bool playbackKey = false;
        if (mPlayingDemo && !DemoDialogOpen()) {
            // F10 and every key with Alt come as system keys; the debug keys take them too.
            if (message == WM_CHAR)
                DemoPlaybackChar(static_cast<int>(wParam));
            else if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
                DebugKeyDown(static_cast<int>(wParam));
            playbackKey = message == WM_CHAR || isKeyDown || isKeyUp;
        }

        bool queue = !playbackKey;
        if (!mDeferredMessages.empty()) {
            UINT last = mDeferredMessages.back().mMessage;
            // After a waiting close nothing more is queued, so input that arrives behind it is not
            // handled before the shutdown.
            if (last == WM_CLOSE) {
                queue = false;
            } else if (message == WM_TIMER && last == WM_TIMER) {
                // Timer messages that arrive back to back are merged into one, so a slow update
                // does not build up a backlog. A timer behind another message is still queued.
                return DefWindowProcA(window, message, wParam, lParam);
            } else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
                // Both kinds get the same handling later, a colour refresh and a full redraw, so
                // one waiting message of either kind is enough.
                for (const DeferredMessage& m : mDeferredMessages)
                    if (m.mMessage == WM_SYSCOLORCHANGE || m.mMessage == WM_DISPLAYCHANGE)
                        queue = false;
            }
        }
        if (queue)
            mDeferredMessages.push_back({window, message, wParam, lParam});

        switch (message) {
        case WM_SIZE:
            // Set at once from the real window state; mMinimized changes only when the queued
            // WM_SIZE is handled.
            mPhysMinimized = wParam == SIZE_MINIMIZED;
            break;
        case WM_SYSKEYDOWN:
            // Alt+F4 must reach the default procedure, which turns it into a close. Other system
            // keys stop here, so F10 or Alt with a key does not start the window's menu handling.
            if (wParam != static_cast<WPARAM>(VK_F4))
                return 0;
            break;
        case WM_CLOSE:
            OnCloseRequest();
            // The default procedure would destroy the window on WM_CLOSE. Returning first leaves
            // the ending to the queued message, which calls Shutdown.
            return 0;
        default:
            break;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    // A notify message of 0 means none is set; the test keeps WM_NULL, which is also 0, from being
    // taken for one.
    if (mNotifyMessage != 0 && message == mNotifyMessage && window == mHWnd) {
        OnOtherInstanceNotify(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Names the Alt characters the game uses itself, Enter and R in either case. WindowProc then
// swallows their WM_SYSCHAR, which the default procedure would treat as a menu shortcut and may
// answer with a beep.
bool OrvoAppBase::IsAltKeyUsed(int ch)
{
    int lower = (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch;
    return lower == '\r' || lower == 'r';
}

// Changes the client point in place to game coordinates. The widget manager's mapping is the
// starting value, and it stands when neither case below applies.
void OrvoAppBase::MapWindowPoint(int& x, int& y)
{
    const int clientX = x, clientY = y;
    mWidgetManager->MapMousePoint(x, y);
    // The wide full-screen mode shows the buffer unscaled from row mSourceOffsetY down, centred
    // in the mode's width: the mode's pixel is taken back through that crop, one to one, so that
    // the point taken (and the game's own pointer, drawn there) lies under the real pointer. The
    // side columns lie outside the buffer. In a window the message's own point is scaled to the
    // game's size, not the pointer's position now: by the time a queued press is handled the
    // pointer may have moved on, and a drag would begin there.
    if (!mWindowed && mWideScreen) {
        // With a mode 1920 wide the side columns are (1920 - 1280) / 2 = 320 pixels, so client x
        // 320 becomes 0 and x 100 becomes -220, left of the buffer.
        x = clientX - (mDisplayModeWidth - 1280) / 2;
        y = clientY + mSourceOffsetY;
    } else if (mWindowed && mHWnd && mDDInterface) {
        RECT client;
        GetClientRect(mHWnd, &client);
        int cw = client.right - client.left;
        int ch = client.bottom - client.top;
        // An empty client area, as in a minimised window, would divide by zero. Otherwise a click
        // at x 400 in a client 1600 wide, with a game width of 800, gives 400 * 800 / 1600 = 200.
        if (cw > 0 && ch > 0) {
            x = clientX * mWidth / cw;
            y = clientY * mHeight / ch;
        }
    }
}

// Handles waiting messages from the oldest on, or just one if onlyOne is set, and returns whether
// any are left. Messages queued by a handler are taken in the same call unless onlyOne is set.
bool OrvoAppBase::ProcessDeferredMessages(bool onlyOne)
{
    while (!mDeferredMessages.empty()) {
        DeferredMessage msg = mDeferredMessages.front();
        // Copied and removed before it is handled, so a handler that pumps messages again does not
        // meet the same one twice.
        mDeferredMessages.pop_front();
        UINT m = msg.mMessage;
        WPARAM w = msg.mWParam;
        LPARAM l = msg.mLParam;

        if (mRecordingDemo && !mShutdown)
            RecordDemoMessage(msg);
        // During playback without a dialog live messages are dropped here, since the recording
        // drives the game. The end-of-session and close checks after this block still apply.
        if (!mPlayingDemo || DemoDialogOpen()) {
            if (m == WM_MOVE) {
                if (msg.mHWnd == mHWnd && mWindowed) {
                    WINDOWPLACEMENT placement;
                    // Only a normally shown window updates the preferred position, so minimising
                    // or maximising does not overwrite it.
                    if (GetWindowPlacement(mHWnd, &placement) &&
                        (placement.showCmd == SW_SHOW || placement.showCmd == SW_SHOWNORMAL)) {
                        mPreferredX = placement.rcNormalPosition.left;
                        mPreferredY = placement.rcNormalPosition.top;
                    }
                }
            } else if (m == WM_SIZE) {
                bool minimized = w == SIZE_MINIMIZED;
                // Acts only on a change between minimised and not, so repeated size messages do
                // not mute or unmute again.
                if (msg.mHWnd == mHWnd && !mShutdown && minimized != mMinimized) {
                    mMinimized = minimized;
                    if (!minimized) {
                        if (mMuteOnLostFocus)
                            Unmute(true);
                        mWidgetManager->InvalidateAll();
                    } else if (mMuteOnLostFocus) {
                        Mute(true);
                    }
                }
                UpdateFocus();
                // The argument is the wanted windowed state, so maximising the window switches to
                // full screen.
                if (w == SIZE_MAXIMIZED)
                    SwitchScreenMode(false);
            } else if (m == WM_SYSCOLORCHANGE || m == WM_DISPLAYCHANGE) {
                mWidgetManager->SysColorChangedAll();
                mWidgetManager->InvalidateAll();
            } else if (m == WM_ACTIVATEAPP) {
                if (msg.mHWnd == mHWnd && !mHidden && !mShutdown) {
                    UpdateFocus();
                    if (mActive && !mWindowed)
                        mWidgetManager->InvalidateAll();
                    // Losing activation while an address is being opened is taken as the browser
                    // coming to the front.
                    if (mOpeningURL && !mActive)
                        OnOpenURLSucceeded(mOpeningURLText);
                }
            } else if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
                // Input is stamped with the last timer tick rather than the current time, so its
                // precision is that of the timer.
                mLastUserInputTick = mLastTimerTick;
                int key = static_cast<int>(w);
                // Alt+Enter toggles the screen mode unless one mode is forced. The key states are
                // then cleared so that the Alt still held does not count as down after the switch.
                if (m == WM_SYSKEYDOWN && key == VK_RETURN && !mForceFullScreen && !mForceWindowed) {
                    SwitchScreenMode(!mWindowed);
                    ClearKeyStates();
                } else if (!mDebugKeysEnabled || !DebugKeyDown(key)) {
                    mWidgetManager->KeyDown(key);
                }
            } else if (m == WM_KEYUP || m == WM_SYSKEYUP) {
                mLastUserInputTick = mLastTimerTick;
                mWidgetManager->KeyUp(static_cast<int>(w));
            } else if (m == WM_CHAR) {
                mLastUserInputTick = mLastTimerTick;
                mWidgetManager->KeyChar(static_cast<char>(w));
            } else if (m == WM_TIMER) {
                if (!mHidden && mRunning) {
                    uint32_t now = GetTickCount();
                    // A gap of more than half a second means the timer was held up, so the steady
                    // period used below starts anew. The unsigned subtraction stays correct when
                    // the tick count wraps.
                    if (now - mLastTimerTick > 500)
                        mTimerResumeTick = now;
                    mLastTimerTick = now;
                    if (mOpeningURL && AppOpenDocumentFailed(mOpeningURLText))
                        OnOpenURLFailed(mOpeningURLText);
                    // A browser that opened the page behind the game never takes the focus: the
                    // opener's own answer settles it before the wait below would call it failed.
                    else if (mOpeningURL && AppOpenDocumentOpened(mOpeningURLText))
                        OnOpenURLSucceeded(mOpeningURLText);
                    // Without an answer from the opener, focus decides, and only after 5 seconds
                    // of steady ticks. For an address opened at tick 10000, an inactive game
                    // counts as success after 18000, while a game still active after 22000 counts
                    // as failure. mOpeningURL is tested again because the calls above may have
                    // cleared it.
                    if (mOpeningURL && now - mTimerResumeTick > 5000) {
                        uint32_t elapsed = now - mURLOpenTick;
                        if (elapsed > 8000 && !mActive)
                            OnOpenURLSucceeded(mOpeningURLText);
                        else if (elapsed > 12000 && mActive)
                            OnOpenURLFailed(mOpeningURLText);
                    }
                    if (mHWnd) {
                        POINT origin;
                        ClientToScreen(mHWnd, &origin);
                        POINT cursor;
                        GetCursorPos(&cursor);
                        int areaWidth = mDDInterface ? mDDInterface->GetWindowWidth() : mWidth;
                        int areaHeight = mDDInterface ? mDDInterface->GetWindowHeight() : mHeight;
                        // Polled on the timer because mouse movement outside the window sends it
                        // no message. WindowFromPoint makes a spot covered by another window count
                        // as outside.
                        bool inside = WindowFromPoint(cursor) == mHWnd && cursor.x >= origin.x &&
                                      cursor.y >= origin.y && cursor.x < origin.x + areaWidth &&
                                      cursor.y < origin.y + areaHeight;
                        if (inside != mMouseIn) {
                            // The change is written as a demo command of its own, as playback
                            // without a dialog skips this timer handling.
                            if (mRecordingDemo)
                                WriteDemoCommand(inside ? kDemoMouseEnter : kDemoMouseLeave);
                            if (!inside) {
                                int x = cursor.x - origin.x;
                                int y = cursor.y - origin.y;
                                mWidgetManager->MapMousePoint(x, y);
                                mWidgetManager->MouseLeftWindow(x, y);
                            }
                            mMouseIn = inside;
                            EnforceCursor();
                        }
                    }
                }
            } else if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP) {
                if (!mHidden) {
                    int x = GET_X_LPARAM(l);
                    int y = GET_Y_LPARAM(l);
                    MapWindowPoint(x, y);
                    mLastUserInputTick = mLastTimerTick;
                    // The move goes first, so the widgets know the pointer's place before the
                    // press or release at the same point.
                    mWidgetManager->MouseMove(x, y);
                    if (!mMouseIn) {
                        mMouseIn = true;
                        EnforceCursor();
                    }
                    // Read before MouseUp, so the button being released is still included. The
                    // masks below use 1 for left, 2 for right and 4 for middle.
                    int held = mWidgetManager->GetDownButtons();
                    switch (m) {
                    case WM_LBUTTONDOWN:
                        // Capture keeps mouse messages coming when a drag leaves the window,
                        // including the release.
                        SetCapture(mHWnd);
                        // The last argument carries button and click count: 1 and 2 are a left
                        // single and double click, -1 and -2 the same for right, 3 is middle.
                        mWidgetManager->MouseDown(x, y, 1);
                        break;
                    case WM_LBUTTONDBLCLK:
                        SetCapture(mHWnd);
                        mWidgetManager->MouseDown(x, y, 2);
                        break;
                    case WM_RBUTTONDOWN:
                        SetCapture(mHWnd);
                        mWidgetManager->MouseDown(x, y, -1);
                        break;
                    case WM_RBUTTONDBLCLK:
                        SetCapture(mHWnd);
                        mWidgetManager->MouseDown(x, y, -2);
                        break;
                    case WM_MBUTTONDOWN:
                        SetCapture(mHWnd);
                        mWidgetManager->MouseDown(x, y, 3);
                        break;
                    case WM_LBUTTONUP:
                        // Capture ends only with the last button. With left and right down, held
                        // is 3: releasing left leaves 3 & ~1 = 2 and keeps it, then releasing
                        // right gives 2 & ~2 = 0 and frees it.
                        if ((held & ~1) == 0)
                            ReleaseCapture();
                        mWidgetManager->MouseUp(x, y, 1);
                        break;
                    case WM_RBUTTONUP:
                        if ((held & ~2) == 0)
                            ReleaseCapture();
                        mWidgetManager->MouseUp(x, y, -1);
                        break;
                    case WM_MBUTTONUP:
                        if ((held & ~4) == 0)
                            ReleaseCapture();
                        mWidgetManager->MouseUp(x, y, 3);
                        break;
                    default:
                        break;
                    }
                }
            } else if (m == WM_MOUSEWHEEL) {
                // Windows reports 120 per wheel notch, so a delta of 240 becomes 2 and -120
                // becomes -1.
                mWidgetManager->MouseWheel(static_cast<signed char>(GET_WHEEL_DELTA_WPARAM(w) / 120));
            }
        }
        if (m == WM_ENDSESSION)
            Shutdown();
        // A close of the invisible window ends the application just as one of the main window
        // does.
        if (m == WM_CLOSE && (msg.mHWnd == mHWnd || msg.mHWnd == mInvisHWnd)) {
            // Also during playback: a real close ends the run.
            if (mPlayingDemo)
                mClosedByWindow = true;
            Shutdown();
        }
        if (onlyOne)
            break;
    }
    return !mDeferredMessages.empty();
}

// The game has focus when it is active and not minimised. Calls that find no change do nothing, so
// each mute and each notice to the widgets belongs to a real change.
void OrvoAppBase::UpdateFocus()
{
    bool focus = mActive && !mMinimized;
    if (focus == mHasFocus)
        return;
    mHasFocus = focus;
    if (focus) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->AppGainedFocus();
        GotFocus();
    } else {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->AppLostFocus();
        LostFocus();
        // A button released over another program may send no message here, so capture and held
        // buttons are given up now; otherwise a drag could seem to go on after the return.
        ReleaseCapture();
        mWidgetManager->ReleaseHeldButtons();
    }
}

// Clears the widget manager's key states and the modifier flags kept here together, for times when
// a key's release may go elsewhere. The null test allows calls while there is no widget manager.
void OrvoAppBase::ClearKeyStates()
{
    if (mWidgetManager)
        mWidgetManager->ClearKeyStates();
    mCtrlDown = false;
    mAltDown = false;
    mShiftDown = false;
}

// Only queues the widget, with the current pump depth; ProcessSafeDeletes deletes it. KillDialog
// lowers mPumpDepth around this call when the deletion must wait for an outer level.
void OrvoAppBase::SafeDeleteWidget(Widget* widget)
{
    mSafeDeleteList.push_back({mPumpDepth, widget});
}

void OrvoAppBase::ProcessSafeDeletes()
{
    ScopedProfilerSuspension notTimed;
    // A deletion may queue further ones, so walk until a pass deletes nothing.
    bool again = true;
    while (again) {
        again = false;
        for (auto it = mSafeDeleteList.begin(); it != mSafeDeleteList.end(); ++it) {
            // An entry goes once the pump is back at its own depth or further out. One queued at
            // depth 2 is kept while depth 3 runs, whose callers may still use the widget, and
            // deleted at depth 2 or 1.
            if (it->mPumpDepth >= mPumpDepth) {
                Widget* widget = it->mWidget;
                // The entry is erased before the widget is deleted, so a nested pass cannot delete
                // it twice. The walk then restarts, because the erased iterator is no longer valid
                // and the deletion may have changed the list.
                mSafeDeleteList.erase(it);
                mWidgetManager->DeleteWidget(widget);
                again = true;
                break;
            }
        }
    }
}

} // namespace Orvo
