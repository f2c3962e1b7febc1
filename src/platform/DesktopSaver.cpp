/*
 * Reads idle time, pointer, saver state, monitor power and screen pixels from the X server, and
 * can start the saver or power the monitor down. These calls share one XDesktop, locking its mutex
 * before Connection opens or returns the display; AllowScreenSaver goes through SDL instead.
 * PollDesktopSaver has to be called regularly: it notices the saver or a power-down starting, asks
 * the active window, and reverses it when the answer is no.
 */
#include "platform/DesktopSaver.h"

// The X headers' own BOOL and short macros (None, Bool, Status) clash with the window layer's
// types, so this file speaks to windows only through the declarations of its header.
#include <atomic>
#include <mutex>

#include "platform/Platform.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace Orvo::Platform {

namespace {

// The mutex is not recursive, so a function here must not call another that locks it while holding
// it.
struct XDesktop {
    std::mutex mutex;
    bool tried = false;
    Display* display = nullptr;
    bool saverExtension = false;
    int saverEventBase = 0;
    bool dpms = false;
    // Starting as on makes the first lower level read count as a power-down.
    int lastPowerLevel = DPMSModeOn;
    uint32_t lastPowerPoll = 0;
};

// Never deleted, so code that runs during static destruction can still use it.
XDesktop& Desktop()
{
    static XDesktop* desktop = new XDesktop;
    return *desktop;
}

std::atomic<bool> gAllowed{false};

// The connection of this layer's own, opened on first use; null without an X server or when
// the platform runs headless.
Display* Connection(XDesktop& d)
{
    if (d.tried)
        return d.display;
    // Set before the attempt, so a failure is remembered and not retried on every call.
    d.tried = true;
    if (IsHeadless())
        return nullptr;
    d.display = XOpenDisplay(nullptr);
    if (!d.display)
        return nullptr;
    int errorBase = 0;
    d.saverExtension = XScreenSaverQueryExtension(d.display, &d.saverEventBase, &errorBase) != 0;
    // The server sends saver events only to clients that select them; PollDesktopSaver depends on
    // this.
    if (d.saverExtension)
        XScreenSaverSelectInput(d.display, DefaultRootWindow(d.display), ScreenSaverNotifyMask);
    int dpmsEvent = 0, dpmsError = 0;
    d.dpms = DPMSQueryExtension(d.display, &dpmsEvent, &dpmsError) != 0 && DPMSCapable(d.display);
    return d.display;
}

} // namespace

void AllowScreenSaver(bool allowed)
{
    // Stored before the early return, so IsScreenSaverAllowed gives the wish even while SDL video
    // is not running.
    gAllowed = allowed;
    if (IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool IsScreenSaverAllowed() { return gAllowed; }

bool DesktopIdleMs(uint32_t& idle)
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    if (!display || !d.saverExtension)
        return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return false;
    const bool ok = XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) != 0;
    // The idle time is in milliseconds; 32 bits hold about 49 days of it. On failure the caller's
    // value is left as it was.
    if (ok)
        idle = uint32_t(info->idle);
    XFree(info);
    return ok;
}

bool DesktopPointer(int& x, int& y)
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    if (!display)
        return false;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &buttons) !=
           0;
}

bool ReadDesktopSaver(DesktopSaverState& state)
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    if (!display)
        return false;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    state.timeoutSeconds = timeout > 0 ? timeout : 0;
    state.running = false;
    // Without the extension the call still succeeds, with running left false.
    if (d.saverExtension) {
        if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
            if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
                state.running = info->state == ScreenSaverOn;
            XFree(info);
        }
    }
    return true;
}

bool StartDesktopSaver()
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    if (!display)
        return false;
    XForceScreenSaver(display, ScreenSaverActive);
    // Xlib buffers requests; this sends them and waits until the server has handled them.
    XSync(display, False);
    return true;
}

bool PowerDownMonitor(bool off)
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    if (!display || !d.dpms)
        return false;
    // A level can only be forced while power saving is enabled.
    DPMSEnable(display);
    // Both choices darken the monitor: false means standby, not on.
    DPMSForceLevel(display, off ? DPMSModeOff : DPMSModeStandby);
    XSync(display, False);
    return true;
}

bool ReadMonitorPower(bool& on)
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    CARD16 level = DPMSModeOn;
    BOOL enabled = 0;
    if (!display || !d.dpms || !DPMSInfo(display, &level, &enabled))
        return false;
    // The level only counts while power saving is enabled; otherwise the monitor is taken to be
    // on.
    on = !enabled || level == DPMSModeOn;
    return true;
}

namespace {
// An X error handler gets no user data, so it reports through this flag.
bool gXRequestFailed = false;
int NoteXError(Display*, XErrorEvent*)
{
    gXRequestFailed = true;
    return 0;
}
} // namespace

bool DesktopWindowOrigin(uint64_t window, int& x, int& y)
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    if (!display || !window)
        return false;
    // A window gone meanwhile is an answer of "not known", not the X library's default of ending
    // the process.
    gXRequestFailed = false;
    // The handler applies to the whole process, so the old one goes back at once, but only after
    // XSync has brought in any error still on its way.
    auto* previous = XSetErrorHandler(NoteXError);
    Window child = 0;
    const bool ok = XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y,
                                          &child) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return ok && !gXRequestFailed;
}

bool ReadScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height)
{
    XDesktop& d = Desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    Display* display = Connection(d);
    if (!display)
        return false;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return false;
    XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return false;
    width = attributes.width;
    height = attributes.height;
    pixels.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Scales a colour field of any width to 0..255. With a mask of 0xF800 the shift is 11
            // and max 31, so 31 gives 255 and 16 gives 131. An empty mask is answered first, as
            // the loop would find no set bit to stop at.
            auto channel = [p](unsigned long mask) {
                if (!mask)
                    return 0u;
                int shift = 0;
                while (!((mask >> shift) & 1))
                    ++shift;
                const unsigned long max = mask >> shift;
                return unsigned(((p & mask) >> shift) * 255 / max);
            };
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | channel(image->red_mask) << 16 |
                                                            channel(image->green_mask) << 8 |
                                                            channel(image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

namespace Detail {

namespace {

// Locks for each call separately, which leaves the mutex free while PollMonitorPower asks the
// window in between.
class DpmsControl : public MonitorPowerControl {
public:
    explicit DpmsControl(XDesktop& d) : mDesktop(d) {}
    bool ReadLevel(int& level) override
    {
        std::lock_guard<std::mutex> lock(mDesktop.mutex);
        CARD16 value = DPMSModeOn;
        BOOL enabled = 0;
        if (!mDesktop.display || !DPMSInfo(mDesktop.display, &value, &enabled))
            return false;
        level = value;
        return true;
    }
    void ForceOn() override
    {
        std::lock_guard<std::mutex> lock(mDesktop.mutex);
        // Needs an open display; PollDesktopSaver builds this object only once it has one.
        DPMSForceLevel(mDesktop.display, DPMSModeOn);
        XFlush(mDesktop.display);
    }

private:
    XDesktop& mDesktop;
};

} // namespace

void PollMonitorPower(MonitorPowerControl& control, int& lastLevel)
{
    int level = DPMSModeOn;
    if (!control.ReadLevel(level))
        return;
    // Only the step down from on asks the window: on to standby does, standby to off does not.
    // After a refusal the level is recorded as on again, so the next power-down asks anew.
    const bool powerDown = level != DPMSModeOn && lastLevel == DPMSModeOn;
    lastLevel = level;
    // The window is asked with no lock held: its answer may read the desktop again.
    if (powerDown && !AskActiveWindow(false, level == DPMSModeOff)) {
        control.ForceOn();
        lastLevel = DPMSModeOn;
    }
}

void PollDesktopSaver()
{
    XDesktop& d = Desktop();
    bool saverStarted = false;
    bool powerDue = false;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        Display* display = Connection(d);
        if (!display)
            return;
        // XNextEvent blocks on an empty queue, hence the check first. Several saver starts in one
        // batch lead to a single question.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Extension event numbers are assigned by the server, so they are counted from the
            // base it reported.
            if (d.saverExtension && event.type == d.saverEventBase + ScreenSaverNotify &&
                reinterpret_cast<XScreenSaverNotifyEvent*>(&event)->state == ScreenSaverOn)
                saverStarted = true;
        }
        // Power levels arrive by no event: read once a second.
        const uint32_t now = SDL_GetTicks();
        // Unsigned subtraction survives the tick counter wrapping: from 0xFFFFFF00 to 0x2E8 is
        // 1000.
        if (d.dpms && now - d.lastPowerPoll >= 1000) {
            d.lastPowerPoll = now;
            powerDue = true;
        }
    }
    // The window is asked outside the lock: its answer may read the desktop again.
    if (saverStarted && !AskActiveWindow(true, false)) {
        // Locked again just for the reset; the display is known to be open, since the function
        // returned earlier otherwise.
        std::lock_guard<std::mutex> lock(d.mutex);
        XForceScreenSaver(d.display, ScreenSaverReset);
        XFlush(d.display);
    }
    if (powerDue) {
        DpmsControl control(d);
        PollMonitorPower(control, d.lastPowerLevel);
    }
}

} // namespace Detail

} // namespace Orvo::Platform
