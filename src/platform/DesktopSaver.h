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

// Powers the monitor down now (off, or to its low-power standby), as the desktop's power
// saving would; false where the desktop has no monitor power control.
bool PowerDownMonitor(bool off);
// Whether the monitor is powered on; false where the desktop does not tell.
bool ReadMonitorPower(bool& on);

// Where the pointer lies on the whole screen, as the X server tells.
bool DesktopPointer(int& x, int& y);

// Where the X window's top-left pixel lies on the whole screen, as the X server tells: under a
// window manager the only sure answer, as the notes a window gets of its moves may be stale.
bool DesktopWindowOrigin(uint64_t window, int& x, int& y);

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

// The monitor's power levels: the X server's power saving, or a test's stand-in.
class MonitorPowerControl {
public:
    virtual ~MonitorPowerControl() = default;
    // 0 on, 1 standby, 2 suspend, 3 off; false when the level cannot be read.
    virtual bool ReadLevel(int& level) = 0;
    virtual void ForceOn() = 0;
};
// One reading: when the monitor has left "on" since the last reading, the active window is asked
// (SC_MONITORPOWER, off or low power) and a refusal powers the monitor on again.
void PollMonitorPower(MonitorPowerControl& control, int& lastLevel);
} // namespace Detail

} // namespace Orvo::Platform
