#include "platform/CrashWindowLink.h"

#include <X11/Xlib.h>

namespace Orvo::Platform::Detail {

namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

void HideOtherClientsWindow(uint64_t desktopId)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // The window may be gone already; that is no reason to end the helper.
    auto previous = XSetErrorHandler(IgnoreXError);
    XUnmapWindow(display, Window(desktopId));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}

} // namespace Orvo::Platform::Detail
