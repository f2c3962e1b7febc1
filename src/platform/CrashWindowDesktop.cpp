#include "platform/CrashWindowLink.h"

#include <X11/Xlib.h>

namespace Orvo::Platform::Detail {

namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The helper's own connection, kept while the report lasts, and the game window it keeps hidden.
Display* gDisplay = nullptr;
Window gHidden = 0;

// The window may be gone already; that is no reason to end the helper.
void UnmapQuietly(Window window, bool watch)
{
    auto previous = XSetErrorHandler(IgnoreXError);
    if (watch)
        XSelectInput(gDisplay, window, StructureNotifyMask);
    XUnmapWindow(gDisplay, window);
    XSync(gDisplay, False);
    XSetErrorHandler(previous);
}

} // namespace

void HideOtherClientsWindow(uint64_t desktopId)
{
    if (!gDisplay)
        gDisplay = XOpenDisplay(nullptr);
    if (!gDisplay)
        return;
    gHidden = Window(desktopId);
    UnmapQuietly(gHidden, true);
}

void KeepOtherClientsWindowHidden()
{
    if (!gDisplay || !gHidden)
        return;
    // The crashed game's other threads run on and may show their window again (a mode change
    // under way); it would cover the report.
    bool shown = false;
    while (XPending(gDisplay) > 0) {
        XEvent event;
        XNextEvent(gDisplay, &event);
        shown = shown || (event.type == MapNotify && event.xmap.window == gHidden);
    }
    if (shown)
        UnmapQuietly(gHidden, false);
}

} // namespace Orvo::Platform::Detail
