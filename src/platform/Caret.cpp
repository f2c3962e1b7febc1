/*
 * Keeps the program's caret record and passes its rectangle to the back end when that changes. The
 * functions that alter the record do so under the state's mutex and then call ApplyCaretLocked,
 * which compares the outcome with the placement last reported. ApplyCaretLocked takes no lock
 * itself, so its caller must already hold that mutex.
 */
#include "platform/Caret.h"

#include "platform/PlatformState.h"

using namespace Orvo::Platform::Detail;

namespace Orvo::Platform::Detail {

void ApplyCaretLocked()
{
    State& s = GetState();
    const CaretRecord& c = s.caret;
    const bool shown = c.hwnd != nullptr && c.hideCount == 0;
    RECT place;
    // A caret 2 wide and 16 high at (10, 20) gives left 10, top 20, right 12, bottom 36.
    if (shown)
        place = {c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
    // While hidden, only the flag is compared, so moving a hidden caret sends nothing.
    const bool same = shown == s.caretPlaced &&
                      (!shown || (c.hwnd == s.placedWindow && place.left == s.placedRect.left &&
                                  place.top == s.placedRect.top && place.right == s.placedRect.right &&
                                  place.bottom == s.placedRect.bottom));
    if (same)
        return;
    // A caret that goes away is reported on the window that had it.
    const HWND window = shown ? c.hwnd : s.placedWindow;
    s.caretPlaced = shown;
    s.placedWindow = shown ? c.hwnd : nullptr;
    s.placedRect = place;
    if (Backend* backend = LiveBackend(s))
        backend->PlaceTextInputNative(FindWindow(window), shown ? &place : nullptr);
}

} // namespace Orvo::Platform::Detail

namespace {

// The caret when hwnd names it (null names whatever window has it); else null.
CaretRecord* CaretOf(State& s, HWND hwnd)
{
    if (!s.caret.hwnd || (hwnd && hwnd != s.caret.hwnd))
        return nullptr;
    return &s.caret;
}

} // namespace

bool CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // An unknown window leaves the existing caret as it was.
    if (!FindWindow(hwnd))
        return false;
    // The placement fields are left alone here, so ApplyCaretLocked can still report the old
    // caret's removal on its own window.
    s.caret = CaretRecord();
    s.caret.hwnd = hwnd;
    s.caret.width = width > 0 ? width : 0;
    s.caret.height = height > 0 ? height : 0;
    ApplyCaretLocked();
    return true;
}

bool DestroyCaret()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.caret.hwnd)
        return false;
    s.caret = CaretRecord();
    ApplyCaretLocked();
    return true;
}

bool ShowCaret(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    CaretRecord* c = CaretOf(s, hwnd);
    if (!c)
        return false;
    // Extra shows are not saved up: the count stops at zero, and a single later HideCaret still
    // hides the caret.
    if (c->hideCount > 0)
        --c->hideCount;
    ApplyCaretLocked();
    return true;
}

bool HideCaret(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    CaretRecord* c = CaretOf(s, hwnd);
    if (!c)
        return false;
    ++c->hideCount;
    ApplyCaretLocked();
    return true;
}

bool SetCaretPos(int x, int y)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.caret.hwnd)
        return false;
    s.caret.pos = {x, y};
    ApplyCaretLocked();
    return true;
}

bool GetCaretPos(POINT* point)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!point || !s.caret.hwnd)
        return false;
    *point = s.caret.pos;
    return true;
}
