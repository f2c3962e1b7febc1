// Mouse cursors: the desktop's standard shapes and monochrome cursors made from AND/XOR masks.
#pragma once

#include "platform/WinTypes.h"

constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_CROSS = 32515;
constexpr uintptr_t IDC_SIZEALL = 32646;
constexpr uintptr_t IDC_NO = 32648;
constexpr uintptr_t IDC_HAND = 32649;

// A standard cursor; the same handle every time, never to be destroyed.
HCURSOR LoadCursorA(void* instance, uintptr_t id);
// Masks hold one bit per pixel, rows padded to 16 bits, most significant bit first. AND 1 and
// XOR 0 is transparent, AND 0 gives black (XOR 0) or white (XOR 1).
HCURSOR CreateCursor(void* instance, int hotX, int hotY, int width, int height, const void* andMask,
                     const void* xorMask);
bool DestroyCursor(HCURSOR cursor);
// Shows the cursor over our windows; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Display counter as on Windows: the cursor shows while it is 0 or more.
int ShowCursor(bool show);
