// The desktop's screen saver, monitor power saving and idle time, and a read of the whole
// screen, from the X server where there is one. Everything answers "not available" headless or
// on a desktop without X.
#pragma once

#include <cstdint>
#include <vector>

namespace Orvo::Platform {

// SDL keeps the desktop's screen saver and power saving off while it runs; this lets them run
// again (or stops them).
void AllowScreenSaver(bool allowed);
bool IsScreenSaverAllowed();

// Milliseconds since the user's last key or pointer input anywhere on the desktop.
bool DesktopIdleMs(uint32_t& idle);

struct DesktopSaverState {
    int timeoutSeconds = 0; // 0: the saver never starts by itself
    bool running = false;
};
bool ReadDesktopSaver(DesktopSaverState& state);

// Starts the desktop's saver now, as its timeout would; false where there is none to start.
bool StartDesktopSaver();

// The screen as the X server shows it, rows of 0xFFRRGGBB.
bool ReadScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height);

namespace Detail {
// Called by the desktop back end's pump: turns the saver starting and the monitor powering
// down into WM_SYSCOMMAND (SC_SCREENSAVE, SC_MONITORPOWER) for the active window, and undoes
// them when the window refuses (answers without default processing).
void PollDesktopSaver();
// Default processing of those two commands: the window lets the desktop go on.
void NoteSaverCommandAllowed();
// Sends the active top-level window WM_SYSCOMMAND with SC_SCREENSAVE, or SC_MONITORPOWER (off
// or low power); true when it let the command through (or there is no such window).
bool AskActiveWindow(bool screenSaver, bool powerOff);
} // namespace Detail

} // namespace Orvo::Platform
