/*
 * Keeps the program's cursors as records in the shared State, keyed by number, and sends the
 * resulting pointer to the back end. SetCursor, ShowCursor and DestroyCursor change the current
 * handle or the show count, then go through ApplyLocked, which calls on to ReapplyCursorLocked
 * only when the outcome differs from what was last applied. The state is read and changed under
 * s.mutex; the helpers with Locked in their names leave taking it to their caller.
 */
#include "platform/Cursor.h"

#include "platform/CursorArt.h"
#include "platform/PlatformState.h"

using namespace Orvo::Platform::Detail;

namespace {

// Looks the handle up afresh on each call, so a handle without a record gives nullptr and not a
// stale pointer.
CursorRecord* CurrentLocked(State& s)
{
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(s.currentCursor));
    return it == s.cursors.end() ? nullptr : it->second.get();
}

// No cursor means no pointer at all, as on Windows: the game draws its own meanwhile.
bool PointerShownLocked(State& s) { return CurrentLocked(s) && s.cursorShowCount >= 0; }

// The back end hears of a change only; a window made or re-made since gets the state anyway
// (ReapplyCursorLocked), as the desktop gives a new window its own default pointer.
void ApplyLocked()
{
    State& s = GetState();
    CursorRecord* current = CurrentLocked(s);
    const bool shown = PointerShownLocked(s);
    // A count going from 1 to 0 keeps the pointer shown, so nothing is sent; going from 0 to -1
    // flips it and is.
    if (s.cursorApplied && s.appliedCursor == current && s.appliedShown == shown)
        return;
    ReapplyCursorLocked();
}

} // namespace

namespace Orvo::Platform::Detail {

void ReapplyCursorLocked()
{
    State& s = GetState();
    // Leaves the applied fields alone without a back end, so they only ever describe what was
    // really sent.
    if (!s.backend)
        return;
    s.appliedCursor = CurrentLocked(s);
    s.appliedShown = PointerShownLocked(s);
    s.cursorApplied = true;
    LiveBackend(s)->SetCursorNative(s.appliedCursor, s.appliedShown);
}

void ReapplyCursor()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ReapplyCursorLocked();
}

} // namespace Orvo::Platform::Detail

HCURSOR LoadCursorA(void*, uintptr_t id)
{
    // Ids outside this list and the range 102 to 110 are turned away before anything is created.
    switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_SIZEALL:
    case IDC_NO:
    case IDC_HAND:
        break;
    default:
        if (id < kFirstCursorResource || id > kLastCursorResource)
            return nullptr;
        break;
    }
    GetBackend();
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Reusing the record with this id is what makes repeated loads return one handle.
    for (auto& [handle, c] : s.cursors) {
        if (c->systemId == id)
            return reinterpret_cast<HCURSOR>(handle);
    }
    auto record = std::make_unique<CursorRecord>();
    record->systemId = id;
    CursorPicture picture;
    // The desktop's standard shapes are not drawn here: the call returns false for them and the
    // record carries little more than its id.
    if (DrawCursorResource(id, picture)) {
        record->width = picture.width;
        record->height = picture.height;
        record->hotX = picture.hotX;
        record->hotY = picture.hotY;
        record->argb = std::move(picture.argb);
    }
    const uintptr_t handle = s.nextId;
    s.nextId += 4;
    s.cursors[handle] = std::move(record);
    return reinterpret_cast<HCURSOR>(handle);
}

HCURSOR CreateCursor(void*, int hotX, int hotY, int width, int height, const void* andMask, const void* xorMask)
{
    // Sizes SDL accepts for monochrome cursors: whole bytes per row.
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || width % 8 != 0 || !andMask || !xorMask ||
        hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return nullptr;
    GetBackend();
    // Rows round up to 16 bits: a width of 8 takes 2 bytes, 24 takes 4, and a 32 x 32 mask 128 in
    // all. Both masks must be at least this long, as that many bytes are copied from each.
    const size_t bytes = static_cast<size_t>((width + 15) / 16) * 2 * height;
    auto record = std::make_unique<CursorRecord>();
    record->hotX = hotX;
    record->hotY = hotY;
    record->width = width;
    record->height = height;
    record->andMask.assign(static_cast<const uint8_t*>(andMask), static_cast<const uint8_t*>(andMask) + bytes);
    record->xorMask.assign(static_cast<const uint8_t*>(xorMask), static_cast<const uint8_t*>(xorMask) + bytes);
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const uintptr_t handle = s.nextId;
    s.nextId += 4;
    s.cursors[handle] = std::move(record);
    return reinterpret_cast<HCURSOR>(handle);
}

bool DestroyCursor(HCURSOR cursor)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    // Loaded cursors are shared by everyone who asked for the same id, so they are refused like
    // unknown handles.
    if (it == s.cursors.end() || it->second->systemId)
        return false;
    // The back end is moved off the cursor while its record still exists; the record is erased
    // last.
    if (s.currentCursor == cursor) {
        s.currentCursor = nullptr;
        ApplyLocked();
    }
    if (s.backend)
        LiveBackend(s)->DestroyCursorNative(*it->second);
    // Still true when no back end took the change above. A later record could land at the same
    // address and pass for the one already applied, so the next change is forced through.
    if (s.appliedCursor == it->second.get())
        s.cursorApplied = false;
    s.cursors.erase(it);
    return true;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const HCURSOR previous = s.currentCursor;
    // An unknown handle changes nothing, and the return value does not tell this apart from
    // success.
    if (cursor && !s.cursors.count(reinterpret_cast<uintptr_t>(cursor)))
        return previous;
    s.currentCursor = cursor;
    ApplyLocked();
    return previous;
}

HCURSOR GetCursor()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.currentCursor;
}

int ShowCursor(bool show)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The count has no limits: two hides from 0 give -2, and it takes two shows to bring the
    // pointer back.
    s.cursorShowCount += show ? 1 : -1;
    ApplyLocked();
    return s.cursorShowCount;
}

namespace Orvo::Platform {

bool IsPointerShown()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return PointerShownLocked(s);
}

bool IsPointerShownOver(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(hwnd);
    return w && w->native && s.backend && s.backend->PointerShownOver(*w);
}

bool GetCursorInfo(HCURSOR cursor, CursorInfo& info)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == s.cursors.end())
        return false;
    // The picture is copied, so info stays valid after the cursor is destroyed.
    const CursorRecord& c = *it->second;
    info.id = c.systemId;
    info.width = c.width;
    info.height = c.height;
    info.hotX = c.hotX;
    info.hotY = c.hotY;
    info.argb = c.argb;
    return true;
}

} // namespace Orvo::Platform
