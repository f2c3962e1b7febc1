// Opens a real window on the SDL back end, sends it a click, a key and a close request through
// SDL's own event queue, and checks that the window procedure sees them as Windows messages
// before the window closes cleanly. Exit code 0 on success.
#include "platform/Clock.h"
#include "platform/InputEvent.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<MSG> gSeen;
bool gDestroyed = false;

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    gSeen.push_back(m);
    if (message == WM_DESTROY) {
        gDestroyed = true;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, w, l);
}

bool Fail(const char* what)
{
    std::fprintf(stderr, "platform_sdl_window: %s\n", what);
    return false;
}

// The expected messages must appear in this order (others may come between them).
bool SawInOrder(const std::vector<MSG>& expected)
{
    size_t next = 0;
    for (const MSG& m : gSeen) {
        if (next < expected.size() && m.message == expected[next].message && m.wParam == expected[next].wParam &&
            m.lParam == expected[next].lParam)
            ++next;
    }
    if (next == expected.size())
        return true;
    std::fprintf(stderr, "missing message 0x%x (wParam %lu, lParam 0x%lx); seen:\n", expected[next].message,
                 static_cast<unsigned long>(expected[next].wParam), static_cast<unsigned long>(expected[next].lParam));
    for (const MSG& m : gSeen)
        std::fprintf(stderr, "  0x%x %lu 0x%lx\n", m.message, static_cast<unsigned long>(m.wParam),
                     static_cast<unsigned long>(m.lParam));
    return false;
}

// Dispatches what arrives until `done` holds or the (generous) deadline passes.
template <typename Done>
bool PumpUntil(Done done)
{
    const DWORD start = timeGetTime();
    MSG msg;
    while (timeGetTime() - start < 20000) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done())
            return true;
        Sleep(5);
    }
    return false;
}

// The last pointer move the window was told of, when there was one since `from`.
bool LastMouseMove(size_t from, int& x, int& y)
{
    for (size_t i = gSeen.size(); i-- > from;)
        if (gSeen[i].message == WM_MOUSEMOVE) {
            x = static_cast<int16_t>(LOWORD(gSeen[i].lParam));
            y = static_cast<int16_t>(HIWORD(gSeen[i].lParam));
            return true;
        }
    return false;
}

// A window that moves or changes size under a still pointer tells the program where the pointer
// now stands on it, as a move of the mouse would: the game's own pointer followed only at the
// next move of the mouse. Only on a real desktop, which has a pointer.
bool PointerFollowsTheMovedWindow(HWND hwnd)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "dummy")
        return true;
    SetCursorPos(64 + 100, 64 + 80);
    size_t from = gSeen.size();
    int x0 = 0, y0 = 0;
    if (!PumpUntil([&] { return LastMouseMove(from, x0, y0); }))
        return Fail("the pointer put on the window was not told to it");
    struct Change {
        const char* what;
        int x, y, width, height;
    };
    const Change changes[] = {{"moved", 64 + 30, 64 + 20, 320, 240}, {"resized and moved", 64 + 10, 64 + 50, 400, 300}};
    for (const Change& c : changes) {
        from = gSeen.size();
        MoveWindow(hwnd, c.x, c.y, c.width, c.height, true);
        const int wantX = x0 - (c.x - 64), wantY = y0 - (c.y - 64);
        int x = 0, y = 0;
        if (!PumpUntil([&] { return LastMouseMove(from, x, y) && x == wantX && y == wantY; })) {
            std::fprintf(stderr, "window %s: pointer told at %d,%d, it stands at %d,%d\n", c.what, x, y, wantX, wantY);
            return Fail("the window did not learn where the still pointer now stands");
        }
    }
    MoveWindow(hwnd, 64, 64, 320, 240, true);
    return true;
}

MSG Expect(UINT message, WPARAM w, LPARAM l)
{
    MSG m;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    return m;
}

bool Run()
{
    using namespace Orvo::Platform;
    if (!Startup(BackendKind::Sdl))
        return Fail("the SDL back end did not start");
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WindowProc;
    wc.lpszClassName = "MainWindow";
    wc.hIcon = LoadIconA(nullptr, 101);
    if (!RegisterClassA(&wc))
        return Fail("class not registered");
    HWND hwnd = CreateWindowExA(0, "MainWindow", "Platform check", WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_SYSMENU,
                                64, 64, 320, 240, nullptr);
    if (!hwnd)
        return Fail("window not created");
    int iconWidth = 0, iconHeight = 0;
    std::vector<uint32_t> icon;
    if (!Orvo::Platform::GetWindowIcon(hwnd, iconWidth, iconHeight, icon) || iconWidth != 64)
        return Fail("the window was not given its class's icon");
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    if (!PointerFollowsTheMovedWindow(hwnd))
        return false;

    const InputEvent events[] = {
        InputEvent::At(InputKind::MouseMove, 40, 30),
        InputEvent::At(InputKind::MouseDown, 40, 30, 1),
        InputEvent::At(InputKind::MouseUp, 40, 30, 1),
        InputEvent::Key(InputKind::KeyDown, 'K'),
        InputEvent::Typed("k"),
        InputEvent::Key(InputKind::KeyUp, 'K'),
        InputEvent(InputKind::CloseRequest),
    };
    for (const InputEvent& e : events) {
        if (!InjectInput(hwnd, e))
            return Fail("event not accepted");
    }
    if (!SetClipboardText("caf\xE9") || GetClipboardText() != "caf\xE9")
        return Fail("clipboard did not keep the text");

    // Real time: the deadline only bounds a failure, so it is generous; a busy machine makes the
    // desktop slow, never wrong.
    const DWORD start = timeGetTime();
    MSG msg;
    bool quit = false;
    while (!quit && timeGetTime() - start < 20000) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    if (!quit || !gDestroyed)
        return Fail("the window did not close");
    const std::vector<MSG> expected = {
        Expect(WM_MOUSEMOVE, 0, MAKELPARAM(40, 30)),
        Expect(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30)),
        Expect(WM_LBUTTONUP, 0, MAKELPARAM(40, 30)),
        Expect(WM_KEYDOWN, 'K', 1),
        Expect(WM_CHAR, 'k', 1),
        Expect(WM_KEYUP, 'K', static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u))),
        Expect(WM_CLOSE, 0, 0),
        Expect(WM_DESTROY, 0, 0),
    };
    if (!SawInOrder(expected))
        return false;
    Shutdown();
    return true;
}

} // namespace

int main()
{
    if (!Run())
        return 1;
    std::printf("platform_sdl_window: window opened, click and key arrived, closed cleanly\n");
    return 0;
}
