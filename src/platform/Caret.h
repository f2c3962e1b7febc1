// The system caret: where a window takes typed text. The desktop is told its place while it
// shows, so that an input method's window or an on-screen keyboard sits beside the text
// instead of covering it.
//
// One caret for the program, owned by one window. It is created hidden; ShowCaret and HideCaret
// nest (each Hide needs a Show before it shows again). Destroying its window destroys it.
#pragma once

#include "platform/WinTypes.h"

struct HBITMAP__;
using HBITMAP = HBITMAP__*;

// Replaces any caret the program had. The bitmap is not drawn (the program draws its own text
// caret); width and height only size the place reported to the desktop.
bool CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
bool DestroyCaret();
// False without a caret, or when hwnd is neither null nor the caret's window.
bool ShowCaret(HWND hwnd);
bool HideCaret(HWND hwnd);
// In the client coordinates of the caret's window; false without a caret.
bool SetCaretPos(int x, int y);
bool GetCaretPos(POINT* point);

namespace Orvo::Platform {

// Headless: the place the back end was last given for typed text, in the client coordinates of
// the window; false while no caret shows.
bool HeadlessTextInputPlace(HWND& window, RECT& place);

} // namespace Orvo::Platform
