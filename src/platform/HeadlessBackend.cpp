/*
 * Plays the part of a desktop that is not there: calls to show, activate or move a window become
 * the InputEvents a window manager would cause, handed to DeliverInput. The desktop size, the
 * touch screen count and the text input place are process-wide state outside the back end object,
 * so the Headless functions can set or read them without reaching the object. Injected input takes
 * the same DeliverInput road once its window has been found.
 */
#include "platform/HeadlessBackend.h"

#include "platform/PlatformState.h"

#include "platform/Caret.h"

#include <atomic>
#include <mutex>

#include "platform/Platform.h"

namespace Orvo::Platform {

namespace {
std::atomic<int> gDesktopWidth{1920};
std::atomic<int> gDesktopHeight{1080};
std::atomic<int> gTouchScreens{0};

// The mutex guards the other fields; window and place mean something only while shown is true.
struct TextInputPlace {
    std::mutex mutex;
    bool shown = false;
    HWND window = nullptr;
    RECT place;
};

TextInputPlace& PlaceTold()
{
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static TextInputPlace* told = new TextInputPlace;
    return *told;
}
} // namespace

void SetHeadlessDesktopSize(int width, int height)
{
    // Only later DesktopRect calls see the new size; no DisplayChanged event is sent from here.
    gDesktopWidth = width;
    gDesktopHeight = height;
}

void SetHeadlessTouchScreens(int count) { gTouchScreens = count; }

bool HeadlessTextInputPlace(HWND& window, RECT& place)
{
    TextInputPlace& told = PlaceTold();
    std::lock_guard<std::mutex> lock(told.mutex);
    // With no place shown the caller's window and place are left untouched.
    if (!told.shown)
        return false;
    window = told.window;
    place = told.place;
    return true;
}

} // namespace Orvo::Platform

namespace Orvo::Platform::Detail {

RECT HeadlessBackend::DesktopRect()
{
    return {0, 0, gDesktopWidth.load(), gDesktopHeight.load()};
}

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

bool HeadlessBackend::Start()
{
    {
        // The record outlives any one back end, so a new start clears what an earlier one left.
        TextInputPlace& told = PlaceTold();
        std::lock_guard<std::mutex> lock(told.mutex);
        told.shown = false;
        told.window = nullptr;
    }
    // Without a display nobody else turns SIGTERM into the end of the session.
    InstallTerminateHandler();
    return true;
}

bool HeadlessBackend::CreateNative(WindowRecord& window)
{
    // A new window shows the desktop's pointer until told otherwise.
    window.pointerShown = true;
    // A non-null native marks the window as one SetCursorNative has to update; DestroyNative
    // clears it again.
    window.native = this;
    window.nativeId = static_cast<uint32_t>(window.id);
    return true;
}

void HeadlessBackend::SetCursorNative(CursorRecord*, bool visible)
{
    // Visibility is one setting for the whole program, so it goes to each window that has a native
    // side, not just the active one.
    for (auto& [id, w] : GetState().windows)
        if (w.native)
            w.pointerShown = visible;
}

bool HeadlessBackend::PointerShownOver(WindowRecord& window) { return window.pointerShown; }

void HeadlessBackend::PlaceTextInputNative(WindowRecord* window, const RECT* place)
{
    TextInputPlace& told = PlaceTold();
    std::lock_guard<std::mutex> lock(told.mutex);
    // A null place means text input has ended, and the window is then dropped as well.
    told.shown = place != nullptr;
    told.window = window && place ? window->Handle() : nullptr;
    told.place = place ? *place : RECT();
}

int HeadlessBackend::TouchScreenCount() { return gTouchScreens.load(); }

void HeadlessBackend::DestroyNative(WindowRecord& window)
{
    window.native = nullptr;
}

void HeadlessBackend::ShowNative(WindowRecord& window, int command)
{
    const HWND hwnd = window.Handle();
    switch (command) {
    case SW_HIDE:
        // Hiding a window that is not the active one takes the focus from nobody, so nothing is
        // delivered.
        if (GetState().active == hwnd)
            DeliverInput(hwnd, InputEvent(InputKind::FocusLost));
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        DeliverInput(hwnd, InputEvent(InputKind::Minimized));
        break;
    case SW_SHOWMAXIMIZED:
        DeliverInput(hwnd, InputEvent(InputKind::Maximized));
        // The size event goes out before any focus event; SW_RESTORE keeps the same order.
        ActivateNative(window);
        break;
    case SW_RESTORE:
        DeliverInput(hwnd, InputEvent(InputKind::Restored));
        ActivateNative(window);
        break;
    case SW_SHOWNOACTIVATE:
        break;
    default:
        ActivateNative(window);
        break;
    }
}

void HeadlessBackend::ActivateNative(WindowRecord& window)
{
    State& s = GetState();
    if (s.active == window.Handle())
        return;
    if (s.active)
        s.active = window.Handle(); // the program stays active: no WM_ACTIVATEAPP
    else
        DeliverInput(window.Handle(), InputEvent(InputKind::FocusGained));
}

void HeadlessBackend::MoveNative(WindowRecord& window, const RECT& wanted)
{
    const HWND hwnd = window.Handle();
    // A copy, so the size test below still compares with the rectangle from before the call,
    // whatever delivering Moved does to the record. Going from (0, 0, 800, 600) to (10, 0, 810,
    // 600) sends Moved with 10, 0 and no Resized, as the width stays 800.
    const RECT old = window.rect;
    if (wanted.left != old.left || wanted.top != old.top) {
        InputEvent moved(InputKind::Moved);
        moved.x = wanted.left;
        moved.y = wanted.top;
        DeliverInput(hwnd, moved);
    }
    if (wanted.right - wanted.left != old.right - old.left || wanted.bottom - wanted.top != old.bottom - old.top) {
        InputEvent sized(InputKind::Resized);
        sized.x = wanted.right - wanted.left;
        sized.y = wanted.bottom - wanted.top;
        DeliverInput(hwnd, sized);
    }
}

bool HeadlessBackend::SetClipboardText(const std::string& utf8)
{
    // The text stays in this object and never reaches a system clipboard.
    mClipboard = utf8;
    return true;
}

bool HeadlessBackend::GetClipboardText(std::string& utf8)
{
    utf8 = mClipboard;
    return true;
}

bool HeadlessBackend::Inject(HWND hwnd, const InputEvent& event)
{
    {
        // The lock covers the lookup only and is released before DeliverInput runs.
        State& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!FindWindow(hwnd))
            return false;
    }
    DeliverInput(hwnd, event);
    return true;
}

} // namespace Orvo::Platform::Detail

namespace Orvo::Platform {

bool InjectInput(HWND hwnd, const InputEvent& event)
{
    return Detail::GetBackend().Inject(hwnd, event);
}

} // namespace Orvo::Platform
