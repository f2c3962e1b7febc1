// Mouse cursors: the desktop's standard shapes, the program's built-in colour cursors (resources
// 102 to 110, see CursorArt.h) and monochrome cursors made from AND/XOR masks.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_CROSS = 32515;
constexpr uintptr_t IDC_SIZEALL = 32646;
constexpr uintptr_t IDC_NO = 32648;
constexpr uintptr_t IDC_HAND = 32649;

// A standard cursor or a built-in cursor resource; the same handle every time, never to be
// destroyed. Null for any other id.
HCURSOR LoadCursorA(void* instance, uintptr_t id);
// Masks hold one bit per pixel, rows padded to 16 bits, most significant bit first. AND 1 and
// XOR 0 is transparent, AND 0 gives black (XOR 0) or white (XOR 1).
HCURSOR CreateCursor(void* instance, int hotX, int hotY, int width, int height, const void* andMask,
                     const void* xorMask);
bool DestroyCursor(HCURSOR cursor);
// Shows the cursor over our windows; returns the previous one. Null shows no pointer at all.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Display counter as on Windows: the cursor shows while it is 0 or more.
int ShowCursor(bool show);

namespace Orvo::Platform {

// Whether the system pointer is shown over our windows: a current cursor and a display count of
// 0 or more. The game hides it while it draws its own pointer.
bool IsPointerShown();
// What the desktop itself shows over the window: whether our pointer state reached it. False for
// a window without a real one.
bool IsPointerShownOver(HWND hwnd);

struct CursorInfo {
    uintptr_t id = 0; // the standard shape or resource it was loaded as; 0 for mask cursors
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> argb; // the colour picture of a built-in resource
};
// False for a handle that is no cursor.
bool GetCursorInfo(HCURSOR cursor, CursorInfo& info);

} // namespace Orvo::Platform
