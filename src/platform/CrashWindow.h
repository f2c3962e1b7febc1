// A plain desktop window of its own for the crash windows: it shows a picture the caller draws
// and hands back the mouse, the keyboard and the close box. It needs nothing of the game's
// display, which may be what crashed: a helper process shows it. Only the faulting thread
// touches it. Headless (or without a desktop) no window can be opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Orvo::Platform {

struct CrashWindowEvent {
    // Expose: the desktop lost the window's picture; present it again.
    // Wheel: mClicks notches, away from the user positive.
    enum Kind { None, MouseMove, MouseDown, MouseUp, Wheel, KeyDown, KeyUp, Char, Close, Expose };
    Kind mKind = None;
    int mX = 0;
    int mY = 0;
    // MouseDown/MouseUp: 1 left, 2 middle, 3 right; clicks in a row in mClicks.
    int mButton = 0;
    int mClicks = 0;
    // KeyDown/KeyUp: the virtual key code.
    int mKey = 0;
    // Char: one Windows-1252 character.
    char mChar = 0;
};

class CrashWindow {
public:
    virtual ~CrashWindow() = default;
    // Shows the 0xAARRGGBB pixels, width x height, as the window's content.
    virtual void Present(const uint32_t* pixels, int width, int height) = 0;
    virtual void Show(bool visible) = 0;
    // Waits at most waitMs for the next event of this window; false when none came.
    virtual bool NextEvent(CrashWindowEvent& event, int waitMs) = 0;
};

// A window with the given client size at the given desktop position; null when headless or
// when no desktop window can be made.
std::unique_ptr<CrashWindow> OpenCrashWindow(const std::string& title, int x, int y, int width, int height);

// A crash report begins. The faulting thread may have been inside a call on the display
// connection and may hold its lock, so from here on this process leaves that connection alone:
// the crash windows, message boxes and the clipboard are served by a helper, the same program
// started afresh with a connection of its own (started now), and the game's own window calls
// do nothing. The helper hides the game's window. Headless nothing changes.
void BeginCrashReport();
// A crash report has begun and this process leaves its display alone.
bool CrashReportBegun();

} // namespace Orvo::Platform
