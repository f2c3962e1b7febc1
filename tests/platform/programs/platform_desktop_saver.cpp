// On a real X desktop: the desktop's saver is held off until the program allows it, the idle
// time comes from the desktop, and a saver that starts asks the active window first, which can
// refuse it; the same for the monitor powering down. Exit code 0 on success.
#include "platform/Clock.h"
#include "platform/DesktopSaver.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "support/PumpUntil.h"

#include <cstdio>

namespace {

using OrvoTest::PumpMessages;
using OrvoTest::PumpUntil;

int gAsked = 0;
bool gAllow = false;
int gPowerAsked = 0;
LPARAM gPowerLevel = 0;
bool gAllowPower = false;

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_SYSCOMMAND && (w & 0xFFF0) == SC_SCREENSAVE) {
        ++gAsked;
        if (!gAllow)
            return 0;
    }
    if (message == WM_SYSCOMMAND && (w & 0xFFF0) == SC_MONITORPOWER) {
        ++gPowerAsked;
        gPowerLevel = l;
        if (!gAllowPower)
            return 0;
    }
    return DefWindowProcA(hwnd, message, w, l);
}

int Fail(const char* what)
{
    std::fprintf(stderr, "platform_desktop_saver: %s\n", what);
    return 1;
}

void Pump(int ms)
{
    const DWORD start = GetTickCount();
    do {
        PumpMessages();
        Sleep(10);
    } while (GetTickCount() - start < DWORD(ms));
}


// The last input time, and how long the reading took: the desktop's idle time and the tick it
// is subtracted from are taken apart, so the reading is off by up to that long.
bool ReadLastInput(DWORD& time, DWORD& spread)
{
    LASTINPUTINFO info{};
    const DWORD before = GetTickCount();
    if (!GetLastInputInfo(&info))
        return false;
    spread = GetTickCount() - before;
    time = info.dwTime;
    return true;
}

BOOL Query(UINT what)
{
    BOOL value = 0;
    SystemParametersInfoA(what, 0, &value, 0);
    return value;
}

// Monitor power, where the X server controls it (Xvfb does not; the headless tests cover the
// commands there). Levels are read once a second, so each step waits for the window's answer.
int CheckMonitorPower()
{
    using namespace Orvo::Platform;
    bool on = false;
    if (!ReadMonitorPower(on)) {
        std::printf("platform_desktop_saver: no monitor power control on this X server\n");
        return 0;
    }
    if (!on)
        return Fail("the monitor is off at the start");
    if (!PowerDownMonitor(true))
        return Fail("the monitor could not be powered down");
    PumpUntil([] { return gPowerAsked != 0; });
    if (gPowerAsked != 1 || gPowerLevel != 2)
        return Fail("the window was not asked about the monitor powering off");
    if (!ReadMonitorPower(on) || !on)
        return Fail("a refused power-off left the monitor off");
    gAllowPower = true;
    PowerDownMonitor(false);
    PumpUntil([] { return gPowerAsked != 1; });
    if (gPowerAsked != 2 || gPowerLevel != 1)
        return Fail("the window was not asked about the monitor's low power");
    if (!ReadMonitorPower(on) || on)
        return Fail("an allowed low power did not stay");
    return 0;
}

} // namespace

int main()
{
    using namespace Orvo::Platform;
    if (!Startup(BackendKind::Sdl))
        return Fail("no SDL back end");
    WNDCLASSA wc{};
    wc.lpfnWndProc = &WindowProc;
    wc.lpszClassName = "SaverCheck";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "SaverCheck", "saver", WS_POPUP, 0, 0, 200, 150, nullptr);
    if (!hwnd)
        return Fail("no window");
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    // The desktop's saver asks the active window.
    if (!PumpUntil([hwnd] { return GetActiveWindow() == hwnd; }))
        return Fail("the window did not become active");

    UINT timeout = 0;
    SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    if (timeout == 0)
        return Fail("the desktop reports no saver timeout");
    if (Query(SPI_GETSCREENSAVEACTIVE))
        return Fail("the saver counts as active while the program holds it off");

    DWORD first = 0, later = 0, firstSpread = 0, laterSpread = 0;
    if (!ReadLastInput(first, firstSpread))
        return Fail("no idle time from the desktop");
    Pump(400);
    if (!ReadLastInput(later, laterSpread))
        return Fail("no idle time from the desktop");
    // Without input the last input stays where it was, within the clock's rounding and the time
    // the readings took.
    const int slack = 20 + int(firstSpread + laterSpread);
    if (int(later - first) > slack || int(first - later) > slack)
        return Fail("the last input moved without input");
    if (int(GetTickCount() - later) + int(laterSpread) < 350)
        return Fail("the desktop's idle time does not grow");

    AllowScreenSaver(true);
    if (!Query(SPI_GETSCREENSAVEACTIVE))
        return Fail("the saver is not active once allowed");

    // Refused: the window is asked, and the saver is ended again.
    if (!StartDesktopSaver())
        return Fail("the saver could not be started");
    PumpUntil([] { return gAsked != 0; });
    if (gAsked != 1)
        return Fail("the window was not asked about the saver");
    if (Query(SPI_GETSCREENSAVERRUNNING))
        return Fail("a refused saver kept running");

    // Let through: the saver runs.
    gAllow = true;
    StartDesktopSaver();
    PumpUntil([] { return gAsked != 1; });
    if (gAsked != 2)
        return Fail("the window was not asked the second time");
    if (!Query(SPI_GETSCREENSAVERRUNNING))
        return Fail("an allowed saver does not run");

    if (CheckMonitorPower() != 0)
        return 1;

    DestroyWindow(hwnd);
    Shutdown();
    std::printf("platform_desktop_saver: ok\n");
    return 0;
}
