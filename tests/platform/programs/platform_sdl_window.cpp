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
