/*
 * Implements the Windows-style window, message, timer and pointer calls over a native backend.
 * Input events enter at DeliverInput, which updates the window's record and the shared State, then
 * queues translated messages for the thread that owns the window; PeekMessageA hands these out,
 * makes quit, paint and timer messages on demand, and DispatchMessageA runs the window procedure.
 * One recursive mutex guards the State, so functions that lock it can call each other.
 * SendMessageA releases its own hold before it calls a procedure, and a record is looked up again
 * after steps during which its window may have been destroyed.
 */
#include "platform/Window.h"

#include "platform/Clock.h"
#include "platform/DesktopSaver.h"
#include "platform/IconArt.h"
#include "platform/NamedObjects.h"
#include "platform/PlatformState.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace Orvo::Platform::Detail {

namespace {

// Makes class names compare without regard to case; null gives an empty string. The cast to
// unsigned char matters because tolower is undefined for negative values.
std::string Lower(const char* s)
{
    std::string out = s ? s : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Bounds of 0 and 0 mean no filter at all; otherwise both ends are included.
bool InRange(UINT message, UINT lo, UINT hi)
{
    if (lo == 0 && hi == 0)
        return true;
    return message >= lo && message <= hi;
}

// The caller holds the lock, as PeekMessageA does when it stamps paint and timer messages.
POINT CursorPosLocked()
{
    return GetState().cursorPos;
}

// Where the program's pointer is, in the program's screen coordinates. The caller holds the lock.
POINT ProgramPointer(State& s)
{
    POINT point = s.cursorPos;
    // Off the windows no event follows the pointer: the last one would keep it at their edge.
    POINT desktop{};
    // Only the returned point changes; the stored cursorPos stays as the last event or call left
    // it.
    if (s.backend && LiveBackend(s)->PointerOffWindows(desktop))
        point = desktop;
    return point;
}

} // namespace

// The handle is the record's key in the map. The caller holds the lock, and the pointer is good
// only until the record is erased, so look the window up again after anything that may destroy it.
WindowRecord* FindWindow(HWND hwnd)
{
    auto& s = GetState();
    auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == s.windows.end() ? nullptr : &it->second;
}

// The native flag is tested first because nativeId means nothing for a record without a native
// window. The caller holds the lock.
WindowRecord* FindNativeWindow(uint32_t nativeId)
{
    for (auto& [id, w] : GetState().windows) {
        if (w.native && w.nativeId == nativeId)
            return &w;
    }
    return nullptr;
}

// The message goes to the queue of the window's owner, which need not be the calling thread. Its
// time and point keep their zero defaults, unlike those of messages made from input.
bool PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return false;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    s.queues[w->owner].posted.push_back(msg);
    // Threads share one condition, so all are woken and each looks through its own queue.
    s.wake.notify_all();
    return true;
}

// The record and the State are brought up to date before the event is translated, so the
// translator sees the new geometry. Returning early from the switch means the event told nothing
// new and yields no message.
void DeliverInput(HWND hwnd, const InputEvent& event)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return;
    // A window showing a display mode covers the mode's screen whatever the real window does.
    if (w->modeWidth > 0 && (event.kind == InputKind::Moved || event.kind == InputKind::Resized))
        return;
    switch (event.kind) {
    case InputKind::Moved: {
        // The size is taken before the rectangle is overwritten: a window at 10,10 to 110,60 moved
        // to 40,20 ends at 140,70.
        const int width = w->Width(), height = w->Height();
        w->rect = {event.x, event.y, event.x + width, event.y + height};
        // normalRect holds the place of the window in its ordinary state and is what
        // GetWindowPlacement reports, so a minimized or maximized window must not overwrite it.
        if (!w->minimized && !w->maximized)
            w->normalRect = w->rect;
        break;
    }
    case InputKind::Resized:
        // For this kind of event x and y carry the new width and height, not a position.
        w->rect.right = w->rect.left + event.x;
        w->rect.bottom = w->rect.top + event.y;
        if (!w->minimized && !w->maximized)
            w->normalRect = w->rect;
        break;
    case InputKind::Minimized:
        if (w->minimized)
            return;
        // The maximized flag is left alone, so a window can have both flags set;
        // GetWindowPlacement then reports it as minimized.
        w->minimized = true;
        break;
    case InputKind::Maximized:
        w->maximized = true;
        w->minimized = false;
        break;
    case InputKind::Restored:
        if (!w->minimized && !w->maximized)
            return;
        w->minimized = false;
        w->maximized = false;
        break;
    case InputKind::FocusGained: {
        // WM_ACTIVATEAPP tells about the program as a whole, not about one window.
        const bool wasActive = s.active != nullptr;
        s.active = hwnd;
        // Focus passing between two of the program's own windows changes s.active but produces no
        // message.
        if (wasActive)
            return;
        break;
    }
    case InputKind::FocusLost:
        if (s.active == nullptr)
            return;
        s.active = nullptr;
        break;
    case InputKind::MouseMove:
    case InputKind::MouseDown:
    case InputKind::MouseUp: {
        // Event coordinates count from the window's corner: x 15 in a window whose left edge is at
        // 200 is screen x 215.
        s.cursorPos = {w->rect.left + event.x, w->rect.top + event.y};
        // Mouse events may carry points outside the window; then no window counts as being under
        // the pointer, and WindowFromPoint finds none.
        const bool inside = event.x >= 0 && event.y >= 0 && event.x < w->Width() && event.y < w->Height();
        s.mouseOver = inside ? hwnd : nullptr;
        break;
    }
    case InputKind::MouseLeave:
        // A late leave event from one window must not wipe out another that the pointer has
        // already entered.
        if (s.mouseOver == hwnd)
            s.mouseOver = nullptr;
        break;
    default:
        break;
    }
    // Built after the switch on purpose: size and origin are those the event has just set.
    InputTranslator::Context context;
    context.hwnd = hwnd;
    context.clientWidth = w->Width();
    context.clientHeight = w->Height();
    context.clientOrigin = {w->rect.left, w->rect.top};
    context.captured = s.capture == hwnd;
    const std::vector<TranslatedMessage> messages = w->translator.Translate(event, context);
    const POINT pt = s.cursorPos;
    const DWORD time = timeGetTime();
    auto& queue = s.queues[w->owner];
    for (const TranslatedMessage& m : messages) {
        // Paint requests become a flag instead of queue entries, so several merge into one
        // WM_PAINT, which PeekMessageA makes once no matching posted message is left.
        if (m.message == WM_PAINT) {
            w->paintPending = true;
            continue;
        }
        MSG msg;
        msg.hwnd = hwnd;
        msg.message = m.message;
        msg.wParam = m.wParam;
        msg.lParam = m.lParam;
        msg.time = time;
        msg.pt = pt;
        queue.posted.push_back(msg);
    }
    s.wake.notify_all();
}

// Gives the window a display mode of width by height, placed at the screen's origin; a size that
// is not positive in both directions ends the mode. Ending it leaves the window's rectangle as it
// was.
void SetWindowMode(HWND hwnd, int width, int height)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return;
    const bool on = width > 0 && height > 0;
    // Asking again for the mode already set is not a beginning: the pointer keeps its place, and
    // only the rectangle and the confinement are renewed.
    const bool begins = on && (w->modeWidth != width || w->modeHeight != height);
    // A mode that follows another keeps the pointer where it is on the screen, on the new mode's
    // picture (a point beside it goes to its nearest edge): the screen only shows another picture.
    const bool followsMode = begins && (w->modeWidth > 0 || s.modeScreenLeft);
    // A mode begun from the desktop keeps the pointer's coordinates within its screen, as a real
    // change of mode does: a point the program took before (a screen saver's reference) still
    // names the place.
    POINT kept{};
    // Read while the old mode still stands, before the fields below change.
    if (begins)
        kept = ProgramPointer(s);
    w->modeWidth = on ? width : 0;
    w->modeHeight = on ? height : 0;
    if (on)
        w->rect = {0, 0, width, height};
    if (begins) {
        // The mark left by a destroyed mode window has served its purpose in followsMode; one mode
        // uses it up.
        s.modeScreenLeft = false;
        POINT under{};
        if (followsMode && s.backend && LiveBackend(s)->PointerInMode(*w, under))
            kept = under;
        // Coordinates run to size minus one: in an 800 by 600 mode the point 1000,300 becomes
        // 799,300. Width and height are positive here, so the bounds are in order.
        kept.x = std::clamp<LONG>(kept.x, 0, width - 1);
        kept.y = std::clamp<LONG>(kept.y, 0, height - 1);
        // The stored position and the backend's pointer are set to the same point, so later reads
        // agree with the screen.
        s.cursorPos = kept;
        if (s.backend)
            LiveBackend(s)->KeepPointerInMode(*w, kept);
    }
    // Also reached when the mode has ended; the record's mode size is then 0.
    if (s.backend)
        LiveBackend(s)->ConfinePointerToMode(*w);
}

// Forgets windows, classes, queues and timers at once. No window procedure is called and no native
// window is destroyed here. The id counter is not reset, so windows made afterwards do not take
// over the old handles.
void ResetWindowState()
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.windows.clear();
    s.classes.clear();
    s.queues.clear();
    s.timers.clear();
    s.cursors.clear();
    s.capture = nullptr;
    s.active = nullptr;
    s.mouseOver = nullptr;
    s.cursorPos = {};
    s.currentCursor = nullptr;
    s.cursorShowCount = 0;
    s.cursorApplied = false;
    s.appliedCursor = nullptr;
    s.caret = CaretRecord();
    s.caretPlaced = false;
    s.placedWindow = nullptr;
}

// Keeps just the pointer, which GetWindowIcon reads later, so the picture must outlive the window.
void Backend::SetIconNative(WindowRecord& window, const IconPicture* icon) { window.icon = icon; }

} // namespace Orvo::Platform::Detail

using namespace Orvo::Platform::Detail;

namespace {

// Returns handles, not records: callers can post to them one by one, and a window that has gone in
// the meantime is simply not found.
std::vector<HWND> TopLevelWindows()
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<HWND> tops;
    for (auto& [id, w] : s.windows) {
        if (!w.parent)
            tops.push_back(w.Handle());
    }
    return tops;
}

// Moves a point by the window's screen position, forwards (sign 1) or back (sign -1).
bool OffsetByWindow(HWND hwnd, POINT* point, int sign)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w || !point)
        return false;
    // The rectangle serves as both window and client area, so its corner is the whole offset. With
    // left at 100, client x 5 gives screen x 105, and sign -1 leads back to 5.
    point->x += sign * w->rect.left;
    point->y += sign * w->rect.top;
    return true;
}

} // namespace

// Refuses a missing or empty name, a missing procedure and a name already taken; names that differ
// only in case are the same class.
bool RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc || !*windowClass->lpszClassName)
        return false;
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const std::string key = Lower(windowClass->lpszClassName);
    if (s.classes.count(key))
        return false;
    // hIcon is a picture pointer in disguise, as LoadIconA makes it, so a handle from anywhere
    // else must not be put there.
    s.classes[key] = {windowClass->lpszClassName, windowClass->style, windowClass->lpfnWndProc,
                      reinterpret_cast<const IconPicture*>(windowClass->hIcon)};
    return true;
}

HICON LoadIconA(void*, uintptr_t id)
{
    // The handle is the drawn picture itself: built-in icons live as long as the process.
    return reinterpret_cast<HICON>(const_cast<IconPicture*>(IconResource(id)));
}

// Windows of the class live on, because CreateWindowExA copied its name, style and procedure into
// their records.
bool UnregisterClassA(const char* className)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.classes.erase(Lower(className)) != 0;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent)
{
    return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, nullptr);
}

// Records and native window are made under the lock; WM_CREATE and the first showing follow after
// its release. Null comes back for an unknown class, a negative size, a failed native window or a
// procedure that answers WM_CREATE with -1.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, void* param)
{
    Backend& backend = GetBackend();
    auto& s = GetState();
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto cls = s.classes.find(Lower(className));
        if (cls == s.classes.end() || width < 0 || height < 0)
            return nullptr;
        const uintptr_t id = s.nextId;
        // Each window takes a new id, so the handle of a destroyed window does not come to name
        // the next one created.
        s.nextId += 4;
        WindowRecord& w = s.windows[id];
        w.id = id;
        w.className = cls->second.name;
        w.proc = cls->second.proc;
        w.classStyle = cls->second.style;
        w.title = title ? title : "";
        // The window starts hidden whatever the caller asked for; the ShowWindow call at the end
        // makes it visible, after WM_CREATE has been handled.
        w.style = style & ~WS_VISIBLE;
        w.exStyle = exStyle;
        w.parent = parent;
        w.rect = {x, y, x + width, y + height};
        w.normalRect = w.rect;
        // The creating thread owns the window: posted messages, paints and timers for it are
        // handed out on that thread alone.
        w.owner = std::this_thread::get_id();
        hwnd = w.Handle();
        // Windows with a parent or without an area exist only as records. They still receive
        // messages and timers, but the backend is not asked to make anything for them.
        if (width > 0 && height > 0 && !parent) {
            if (!backend.CreateNative(w)) {
                // The record was already in the map, so a failure has to take it out again.
                s.windows.erase(id);
                return nullptr;
            }
            if (cls->second.icon)
                backend.SetIconNative(w, cls->second.icon);
            ReapplyCursorLocked();
        }
    }
    // Passes on the caller's own arguments, so style still contains WS_VISIBLE here although the
    // record's does not.
    CREATESTRUCTA create;
    create.lpCreateParams = param;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = style;
    create.lpszName = title;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // The refused window goes the usual way, so its procedure also receives WM_DESTROY.
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Works in two stages: the procedure is told while the record still exists, then every reference
// to the window is cleared and the record erased. An unknown handle gives false.
bool DestroyWindow(HWND hwnd)
{
    auto& s = GetState();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!FindWindow(hwnd))
            return false;
    }
    // Sent outside this function's lock and before any clearing, so the procedure can still read
    // its user data and rectangle.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return true; // destroyed again from inside WM_DESTROY
    if (s.capture == hwnd) {
        s.capture = nullptr;
        if (s.backend)
            LiveBackend(s)->SetCaptureNative(false);
    }
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.mouseOver == hwnd)
        s.mouseOver = nullptr;
    if (s.caret.hwnd == hwnd) {
        s.caret = CaretRecord();
        ApplyCaretLocked();
    }
    // Remembers that a mode window has just gone, so a mode begun next counts as following it and
    // keeps the pointer's place. Showing a window with a frame cancels this.
    if (w->modeWidth > 0)
        s.modeScreenLeft = true;
    // Must come before the record is erased, since the backend works from it.
    if (w->native && s.backend)
        LiveBackend(s)->DestroyNative(*w);
    // Timers and queued messages go with the window, so none is handed out later for a handle that
    // no longer exists.
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [hwnd](const TimerRecord& t) { return t.hwnd == hwnd; }),
                   s.timers.end());
    for (auto& [thread, queue] : s.queues) {
        queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(),
                                          [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                           queue.posted.end());
    }
    s.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    return true;
}

bool IsWindow(HWND hwnd)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return FindWindow(hwnd) != nullptr;
}

// Only GWLP_USERDATA is supported. A result of 0 can mean an unknown window, another index or an
// old value of 0.
intptr_t SetWindowLongPtrA(HWND hwnd, int index, intptr_t value)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w || index != GWLP_USERDATA)
        return 0;
    const intptr_t old = w->userData;
    w->userData = value;
    return old;
}

intptr_t GetWindowLongPtrA(HWND hwnd, int index)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    return (w && index == GWLP_USERDATA) ? w->userData : 0;
}

bool SetWindowTextA(HWND hwnd, const char* title)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return false;
    w->title = title ? title : "";
    // Without a native window the title is only kept in the record.
    if (w->native && s.backend)
        LiveBackend(s)->SetTitleNative(*w);
    return true;
}

// The result tells whether the window was visible before, not whether the call worked; an unknown
// handle also gives false.
bool ShowWindow(HWND hwnd, int command)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    w->visible = command != SW_HIDE;
    // Only the step from hidden to visible asks for a paint; showing a visible window again does
    // not.
    if (w->visible && !wasVisible)
        w->paintPending = true;
    // A framed window on screen means the program is back on the desktop, so the next mode no
    // longer counts as following an earlier one.
    if (w->visible && w->native && (w->style & (WS_BORDER | WS_DLGFRAME)))
        s.modeScreenLeft = false;
    if (w->native && s.backend) {
        Backend* backend = LiveBackend(s);
        backend->ShowNative(*w, command);
        // A shown window's frame is known now: window and frame go where they fit.
        w = FindWindow(hwnd);
        if (w && w->native && w->visible && !w->minimized && !w->maximized) {
            const RECT placed = backend->PlaceOnDesktop(*w, w->rect);
            // RECT is four 32-bit numbers without padding, so comparing bytes compares the values.
            // A window that already fits is not moved.
            if (std::memcmp(&placed, &w->rect, sizeof placed) != 0) {
                backend->MoveNative(*w, placed);
                // Looked up once more because the window may have been destroyed during the move.
                // It was neither minimized nor maximized, so its normal place changes too.
                if ((w = FindWindow(hwnd)) != nullptr)
                    w->rect = w->normalRect = placed;
            }
        }
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    return w && w->visible;
}

bool IsIconic(HWND hwnd)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    return w && w->minimized;
}

// Only asks the backend; s.active changes when the focus event arrives in DeliverInput, so
// GetActiveWindow may still give the old window right afterwards.
bool SetForegroundWindow(HWND hwnd)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return false;
    if (w->native && s.backend)
        LiveBackend(s)->ActivateNative(*w);
    return true;
}

HWND SetFocus(HWND hwnd)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const HWND previous = s.active;
    WindowRecord* w = FindWindow(hwnd);
    // The window that is already active is not activated again. As in SetForegroundWindow,
    // s.active waits for the focus event.
    if (w && w->native && s.backend && s.active != hwnd)
        LiveBackend(s)->ActivateNative(*w);
    return previous;
}

HWND GetActiveWindow()
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.active;
}

// Only the program's own windows are known here, so this is null while another program has the
// focus.
HWND GetForegroundWindow() { return GetActiveWindow(); }

bool UpdateWindow(HWND hwnd)
{
    // Paints at once when an update is pending, as the real call does.
    bool pending = false;
    {
        auto& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        WindowRecord* w = FindWindow(hwnd);
        if (!w)
            return false;
        pending = w->paintPending && w->visible;
        // Cleared before the message is sent, so the window is not painted twice even if its
        // procedure never calls BeginPaint. A hidden window loses its request as well; ShowWindow
        // makes a new one when it appears.
        w->paintPending = false;
    }
    if (pending)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return true;
}

// The backend may change the wanted place to one that fits the desktop, and the record takes the
// place actually used. No message is posted from here.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w || width < 0 || height < 0)
        return false;
    RECT wanted = {x, y, x + width, y + height};
    if (w->native && s.backend) {
        wanted = LiveBackend(s)->PlaceOnDesktop(*w, wanted);
        LiveBackend(s)->MoveNative(*w, wanted);
        // The window may have been destroyed while it was being moved.
        w = FindWindow(hwnd);
        if (!w)
            return false;
    }
    w->rect = wanted;
    if (!w->minimized && !w->maximized)
        w->normalRect = wanted;
    if (repaint)
        w->paintPending = true;
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w || !rect)
        return false;
    *rect = w->rect;
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w || !rect)
        return false;
    *rect = {0, 0, w->Width(), w->Height()};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* point)
{
    return OffsetByWindow(hwnd, point, 1);
}

bool ScreenToClient(HWND hwnd, POINT* point)
{
    return OffsetByWindow(hwnd, point, -1);
}

// Rectangles in this layer are client areas without a frame, so there is nothing to add and the
// rectangle stays as given.
bool AdjustWindowRect(RECT* rect, DWORD, bool)
{
    return rect != nullptr;
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w || !placement)
        return false;
    // Minimized is tested first because a window can be minimized and maximized at once.
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->rcNormalPosition = w->normalRect;
    return true;
}

// The rectangle is ignored: the whole window is marked. A null handle marks every window.
bool InvalidateRect(HWND hwnd, const RECT*, bool)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!hwnd) {
        for (auto& [id, w] : s.windows)
            w.paintPending = true;
        return true;
    }
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return false;
    w->paintPending = true;
    s.wake.notify_all();
    return true;
}

// The device context is null even on success, so the result does not tell whether the window
// exists. What counts is that the paint request is cleared and the whole client area is reported
// as the part to draw.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return nullptr;
    w->paintPending = false;
    if (paint) {
        paint->hdc = nullptr;
        paint->rcPaint = {0, 0, w->Width(), w->Height()};
    }
    return nullptr;
}

bool EndPaint(HWND, const PAINTSTRUCT*) { return true; }

HWND SetCapture(HWND hwnd)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const HWND previous = s.capture;
    // An unknown handle leaves the present capture alone; ReleaseCapture is the way to end it.
    if (!FindWindow(hwnd))
        return previous;
    s.capture = hwnd;
    if (s.backend)
        LiveBackend(s)->SetCaptureNative(true);
    return previous;
}

bool ReleaseCapture()
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.capture && s.backend)
        LiveBackend(s)->SetCaptureNative(false);
    s.capture = nullptr;
    return true;
}

HWND GetCapture()
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.capture;
}

// Looks in a fixed order: posted messages, quit, paint, timers. So queued work is done before a
// paint, and a steady flow of posted messages holds back paints and timers. Without PM_REMOVE the
// message stays in place and the next call finds it again.
bool PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return false;
    Backend& backend = GetBackend();
    auto& s = GetState();
    const std::thread::id self = std::this_thread::get_id();
    // Only the backend's thread pumps native events; other threads just look at what has been
    // queued for them. This happens before the lock below is taken.
    if (self == s.backendThread) {
        backend.PumpEvents();
        PollNotifyListeners();
        // A request to end the program reaches every top-level window as WM_ENDSESSION with wParam
        // 1.
        if (TakeTerminateRequest()) {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            for (HWND h : TopLevelWindows())
                PostToWindow(h, WM_ENDSESSION, 1, 0);
        }
    }
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ThreadQueue& queue = s.queues[self];
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        // Messages that do not match stay where they are, in their order. Given a window, messages
        // posted without one are passed over as well.
        if ((hwnd && it->hwnd != hwnd) || !InRange(it->message, filterMin, filterMax))
            continue;
        *msg = *it;
        if (remove)
            queue.posted.erase(it);
        return true;
    }
    const DWORD now32 = timeGetTime();
    // Quit ignores the message range but not a window filter. It comes after the posted messages,
    // so everything that matches is handled before the loop ends.
    if (queue.quit && !hwnd) {
        *msg = MSG();
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(queue.quitCode);
        msg->time = now32;
        if (remove)
            queue.quit = false;
        return true;
    }
    if (InRange(WM_PAINT, filterMin, filterMax)) {
        for (auto& [id, w] : s.windows) {
            if (w.owner != self || !w.paintPending || !w.visible || (hwnd && w.Handle() != hwnd))
                continue;
            *msg = MSG();
            msg->hwnd = w.Handle();
            msg->message = WM_PAINT;
            msg->time = now32;
            msg->pt = CursorPosLocked();
            // Taking the message ends the request, whether or not the window then draws anything.
            if (remove)
                w.paintPending = false;
            return true;
        }
    }
    if (InRange(WM_TIMER, filterMin, filterMax)) {
        const uint64_t now = Orvo::Platform::ClockMs();
        TimerRecord* due = nullptr;
        for (TimerRecord& t : s.timers) {
            if (t.owner != self || t.dueMs > now || (hwnd && t.hwnd != hwnd))
                continue;
            // The timer that has been due longest goes first, so a short one cannot keep the
            // others from firing.
            if (!due || t.dueMs < due->dueMs)
                due = &t;
        }
        // A 50 ms timer due at 100 but first seen at 230 gives one message and is next due at 280.
        if (due) {
            *msg = MSG();
            msg->hwnd = due->hwnd;
            msg->message = WM_TIMER;
            msg->wParam = due->id;
            msg->time = now32;
            msg->pt = CursorPosLocked();
            // However many periods went by, the timer fires once and starts a new period.
            if (remove)
                due->dueMs = now + due->periodMs;
            return true;
        }
    }
    return false;
}

// Returns 1 for a message, 0 for WM_QUIT and -1 without a place to store one. The calling thread
// must not hold the state lock, since the wait below gives up just one level of it.
int GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    Backend& backend = GetBackend();
    auto& s = GetState();
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? 0 : 1;
        // The largest value stands for no timer at all.
        uint64_t nextDue = UINT64_MAX;
        {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            for (const TimerRecord& t : s.timers) {
                if (t.owner == self && (!hwnd || t.hwnd == hwnd))
                    nextDue = std::min(nextDue, t.dueMs);
            }
        }
        const uint64_t now = Orvo::Platform::ClockMs();
        if (Orvo::Platform::IsVirtualClock() && Orvo::Platform::IsMainThread() && nextDue != UINT64_MAX) {
            // Nothing else can happen before the next timer: let virtual time jump there.
            if (nextDue > now)
                Orvo::Platform::SetVirtualClock(nextDue);
            continue;
        }
        // Waits until the next timer but at most 10 ms: due 103 at time 100 gives 3. The inner
        // minimum keeps the unsigned difference from wrapping when the timer is overdue: due 90 at
        // time 100 gives 0.
        const int waitMs = nextDue == UINT64_MAX ? 10 : static_cast<int>(std::min<uint64_t>(nextDue - std::min(nextDue, now), 10));
        if (self == s.backendThread && backend.WaitForEvents(waitMs))
            continue;
        std::unique_lock<std::recursive_mutex> lock(s.mutex);
        // Also reached on the backend's thread when its wait brought no events. At least 1 ms is
        // slept, so the loop does not spin on a wait of 0.
        s.wake.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 1)));
    }
}

// Posts nothing: it only tells whether the message was a key press.
bool TranslateMessage(const MSG* msg)
{
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // Messages posted without a window have no procedure to go to.
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Goes to all top-level windows, to the calling thread's own queue for a null handle, or to the
// owner of the named window.
bool PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& s = GetState();
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows())
            PostToWindow(h, message, wParam, lParam);
        // Registered ids mean the same in other processes, so a broadcast of one also goes to the
        // program's first instance.
        if (message >= WM_REGISTERED_FIRST)
            Orvo::Platform::SendRegisteredMessageToFirstInstance(message, wParam, lParam);
        return true;
    }
    if (!hwnd) {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        MSG msg;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        s.queues[std::this_thread::get_id()].posted.push_back(msg);
        s.wake.notify_all();
        return true;
    }
    return PostToWindow(hwnd, message, wParam, lParam);
}

// Runs the procedure at once on the calling thread, even when another thread owns the window. The
// procedure's address is copied under the lock and called after this function's hold is released,
// so the window may be destroyed during the call. An unknown window gives 0.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        auto& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        WindowRecord* w = FindWindow(hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Sets a flag on the calling thread's queue instead of adding a message, so messages posted
// afterwards are still handed out before WM_QUIT. A second call replaces the exit code.
void PostQuitMessage(int exitCode)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ThreadQueue& queue = s.queues[std::this_thread::get_id()];
    queue.quit = true;
    queue.quitCode = exitCode;
    s.wake.notify_all();
}

// Closing runs in steps: Alt+F4 sends SC_CLOSE, that sends WM_CLOSE, and that destroys the window.
// Each step goes through the window's own procedure, which can stop the chain by not passing the
// message on to here.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        // Bit 29 of a key message's lParam is set while Alt is held down.
        if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (LPARAM(1) << 29)))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The mask drops the low four bits: 0xF063 counts as SC_CLOSE, 0xF060. A screen saver or
        // monitor command that arrives here was not held back by the program, which is noted for
        // AskActiveWindow.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER)
            Orvo::Platform::Detail::NoteSaverCommandAllowed();
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        // Nothing is drawn; the pair only clears the paint request.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
    case WM_ERASEBKGND:
    case WM_NCACTIVATE:
        // For these messages 1 means consent or handled, so a program that does not care must not
        // answer 0.
        return 1;
    default:
        return 0;
    }
}

// A window and an id together name a timer: setting it again changes the period and starts it
// afresh instead of adding a second one. The callback argument is ignored; timers arrive only as
// WM_TIMER.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, void*)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    if (!w)
        return 0;
    // As on Windows, shorter periods are raised to 10 ms.
    const uint64_t period = std::max<UINT>(periodMs, 10);
    const uint64_t due = Orvo::Platform::ClockMs() + period;
    for (TimerRecord& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.periodMs = period;
            t.dueMs = due;
            // 0 means failure to the caller, so a timer with id 0 is reported as 1.
            return id ? id : 1;
        }
    }
    s.timers.push_back({hwnd, id, period, due, w->owner});
    return id ? id : 1;
}

// Due timers never sit in the queue, since PeekMessageA makes their messages on demand; once the
// record is gone, no more are made for it. False means there was no such timer.
bool KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const size_t before = s.timers.size();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; }),
                   s.timers.end());
    return s.timers.size() != before;
}

int GetSystemMetrics(int index)
{
    // What a program asks before offering pen input: a screen that takes touch.
    if (index == SM_TABLETPC)
        return GetBackend().TouchScreenCount() > 0 ? 1 : 0;
    const RECT desktop = GetBackend().ScreenRect();
    switch (index) {
    case SM_CXSCREEN:
        return desktop.right - desktop.left;
    case SM_CYSCREEN:
        return desktop.bottom - desktop.top;
    default:
        return 0;
    }
}

namespace Orvo::Platform::Detail {

namespace {
// One flag per thread is enough, because SendMessageA runs the procedure on the thread that asks.
thread_local bool tSaverCommandAllowed = false;
}

void NoteSaverCommandAllowed() { tSaverCommandAllowed = true; }

// Finds out whether the program lets the screen saver or the monitor's power saving begin. The
// flag is cleared, the command is sent, and DefWindowProcA sets the flag if the command gets that
// far; a procedure that keeps the command for itself thereby refuses. Without an active window
// nobody objects.
bool AskActiveWindow(bool screenSaver, bool powerOff)
{
    HWND window = nullptr;
    {
        State& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        window = s.active;
    }
    if (!window)
        return true;
    tSaverCommandAllowed = false;
    // For SC_MONITORPOWER, lParam 2 means switching off and 1 means low power.
    SendMessageA(window, WM_SYSCOMMAND, screenSaver ? SC_SCREENSAVE : SC_MONITORPOWER,
                 screenSaver ? 0 : (powerOff ? 2 : 1));
    return tSaverCommandAllowed;
}

} // namespace Orvo::Platform::Detail

bool GetLastInputInfo(LASTINPUTINFO* info)
{
    uint32_t idle = 0;
    if (!info || !Orvo::Platform::DesktopIdleMs(idle))
        return false;
    // Turns a span into a point in time: at tick 50000 with 2000 ms idle, the last input was at
    // 48000.
    info->dwTime = GetTickCount() - idle;
    return true;
}

// The action decides what data points to: a RECT for the work area, a UINT for the timeout and a
// BOOL for the other two. A saver state that cannot be read is stored as 0, and the call still
// succeeds.
bool SystemParametersInfoA(UINT action, UINT, void* data, UINT)
{
    if (!data)
        return false;
    switch (action) {
    case SPI_GETWORKAREA:
        *static_cast<RECT*>(data) = GetBackend().DesktopRect();
        return true;
    case SPI_GETSCREENSAVETIMEOUT:
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETSCREENSAVERRUNNING: {
        // A saver that the program keeps off counts as not active, as on Windows.
        Orvo::Platform::DesktopSaverState saver;
        const bool known = Orvo::Platform::ReadDesktopSaver(saver);
        if (action == SPI_GETSCREENSAVETIMEOUT)
            *static_cast<UINT*>(data) = known ? UINT(saver.timeoutSeconds) : 0;
        else if (action == SPI_GETSCREENSAVEACTIVE)
            *static_cast<BOOL*>(data) = known && saver.timeoutSeconds > 0 && Orvo::Platform::IsScreenSaverAllowed();
        else
            *static_cast<BOOL*>(data) = known && saver.running;
        return true;
    }
    default:
        return false;
    }
}

// Relies on the window that the last mouse event named and does not search the others: a point
// over another window of the program gives null. Right and bottom edges lie outside.
HWND WindowFromPoint(POINT p)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(s.mouseOver);
    if (w && w->visible && !w->minimized && p.x >= w->rect.left && p.y >= w->rect.top && p.x < w->rect.right &&
        p.y < w->rect.bottom)
        return w->Handle();
    return nullptr;
}

bool GetCursorPos(POINT* point)
{
    if (!point)
        return false;
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    *point = ProgramPointer(s);
    return true;
}

// Stores the position at once, without waiting for a mouse event, and then has the backend move
// the real pointer.
bool SetCursorPos(int x, int y)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.cursorPos = {x, y};
    WindowRecord* over = nullptr;
    for (auto& [id, w] : s.windows) {
        if (w.native && w.visible && x >= w.rect.left && y >= w.rect.top && x < w.rect.right && y < w.rect.bottom)
            over = &w;
    }
    // Over a window the backend gets coordinates from that window's corner, otherwise screen
    // coordinates: x 215 over a window at 200 is passed as 15.
    if (s.backend)
        LiveBackend(s)->WarpCursor(over, over ? x - over->rect.left : x, over ? y - over->rect.top : y);
    return true;
}

namespace Orvo::Platform {

// Copies the picture out under the lock. When the window is unknown or has no icon, the outputs
// stay untouched.
bool GetWindowIcon(HWND hwnd, int& width, int& height, std::vector<uint32_t>& argb)
{
    auto& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const WindowRecord* w = FindWindow(hwnd);
    if (!w || !w->icon)
        return false;
    width = w->icon->width;
    height = w->icon->height;
    argb = w->icon->argb;
    return true;
}

} // namespace Orvo::Platform
