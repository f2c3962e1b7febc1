// The pointer read back while it lies off the program's window (run under xvfb-run with xdotool,
// which moves the desktop's real pointer): no event follows it there, yet GetCursorPos must tell
// where it went, as the game decides from it whether to draw its own pointer or show the system's.
// Exits 0 when the position read follows the pointer in and out of the window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/OrvoAppBase.h"
#include "platform/Platform.h"
#include "platform/Clock.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"

#include "NullDisplay.h"

namespace {

class PointerApp : public Orvo::OrvoAppBase {
public:
    PointerApp()
    {
        mProductName = "AppPointerOffWindow";
        mRegistryKey = "Quorvane\\AppPointerOffWindow";
        mTitle = "Pointer off the window";
        mWidth = 320;
        mHeight = 240;
        mWindowed = true;
        mSkipCommandLine = true;
        mDisplayFactory = [](Orvo::OrvoAppBase*) { return new NullDisplay(); };
    }
};

int Fail(const std::string& why)
{
    std::fprintf(stderr, "app_pointer_off_window: %s\n", why.c_str());
    return 1;
}

// Moves the desktop's pointer, then lets the program take the desktop's events until the
// position read is the one asked for (5 s at most on a busy machine).
bool MoveAndRead(int x, int y, POINT& read)
{
    const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    if (std::system(command.c_str()) != 0)
        return false;
    for (int i = 0; i < 250; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        GetCursorPos(&read);
        if (read.x == x && read.y == y)
            return true;
        Sleep(20);
    }
    return true;
}

} // namespace

int main()
{
    using namespace Orvo::Platform;
    if (!Startup(BackendKind::Auto))
        return Fail("no back end");
    int status = 0;
    {
        PointerApp app;
        app.Init();
        if (!app.mHWnd)
            return Fail("no main window");
        ShowWindow(app.mHWnd, SW_SHOWNORMAL);
        RECT window{};
        GetWindowRect(app.mHWnd, &window);
        const int middleX = (window.left + window.right) / 2, middleY = (window.top + window.bottom) / 2;
        // Off the window: left of it when there is room, else below it.
        const int offX = window.left > 20 ? window.left - 20 : middleX;
        const int offY = window.left > 20 ? middleY : window.bottom + 20;
        struct Case {
            const char* where;
            int x, y;
        } cases[] = {{"over the window", middleX, middleY}, {"off the window", offX, offY},
                     {"over it again", middleX + 10, middleY + 10}, {"off it again", offX, offY - 10}};
        for (const Case& c : cases) {
            POINT read{};
            if (!MoveAndRead(c.x, c.y, read))
                return Fail("xdotool could not move the pointer");
            if (read.x != c.x || read.y != c.y) {
                status = Fail(std::string(c.where) + ": the pointer moved to " + std::to_string(c.x) + "," +
                              std::to_string(c.y) + " is read at " + std::to_string(read.x) + "," +
                              std::to_string(read.y));
            }
        }
    }
    Shutdown();
    if (status == 0)
        std::printf("app_pointer_off_window: ok\n");
    return status;
}
