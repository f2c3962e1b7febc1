// Windows, window classes and the per-thread message queue.
//
// A window belongs to the thread that created it; messages posted to it wait in that thread's
// queue until PeekMessage/GetMessage take them and DispatchMessage hands them to the class's
// window procedure. A window with a size gets a real window from the back end (the main
// window); one created with no style and no size is message-only (the hidden window).
#pragma once

#include "platform/WinMessages.h"

#include <cstdint>
#include <vector>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HICON hIcon = nullptr; // shown by the desktop for the class's windows (title bar, task list)
    const char* lpszClassName = nullptr;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    RECT rcPaint;
};

struct WINDOWPLACEMENT {
    UINT showCmd = SW_SHOWNORMAL;
    RECT rcNormalPosition;
};

// Classes: registering a name twice fails; windows look their class up by name (any case).
bool RegisterClassA(const WNDCLASSA* windowClass);
bool UnregisterClassA(const char* className);
// The program's built-in icons: 101 is the game's; null for any other id.
HICON LoadIconA(void* instance, uintptr_t id);

// Creates a window and sends it WM_CREATE. Window and client rectangles are the same: the
// desktop's window manager draws any frame outside the client area.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent);
// The same, with the creation parameter that WM_CREATE carries in its CREATESTRUCTA (lParam),
// so that a window procedure can know its owner from the first message on.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* param);

struct CREATESTRUCTA {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
// Sends WM_DESTROY, kills its timers and drops its queued messages.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

intptr_t SetWindowLongPtrA(HWND hwnd, int index, intptr_t value);
intptr_t GetWindowLongPtrA(HWND hwnd, int index);
bool SetWindowTextA(HWND hwnd, const char* title);

bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool UpdateWindow(HWND hwnd);

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);
bool ClientToScreen(HWND hwnd, POINT* point);
bool ScreenToClient(HWND hwnd, POINT* point);
bool AdjustWindowRect(RECT* rect, DWORD style, bool menu);
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);

// Painting: WM_PAINT is produced when the queue is otherwise empty and the window has been
// invalidated (by InvalidateRect or by the desktop exposing it).
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// Mouse capture: while captured, mouse messages reach the window also from outside it.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Message queue of the calling thread.
bool PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; 0 after WM_QUIT, -1 on a bad argument.
int GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Characters already arrive as WM_CHAR from the back end; kept for the pump's usual shape.
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Safe from any thread. HWND_BROADCAST reaches every top-level window of the process, and a
// registered message also the first instance of the program (see NamedObjects.h).
bool PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once, on the calling thread.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Default processing: Alt+F4 and SC_CLOSE become WM_CLOSE, WM_CLOSE destroys the window.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Timers: WM_TIMER (wParam = id) is produced when the queue is otherwise empty and the period
// has passed; missed periods do not pile up, so one WM_TIMER stands for any number of them.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, void* reserved);
bool KillTimer(HWND hwnd, UINT_PTR id);

// Desktop facts.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_TABLETPC = 86;
int GetSystemMetrics(int index);

constexpr UINT SPI_GETSCREENSAVETIMEOUT = 0x000E;
constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
// The work area is the desktop; there is no system screen saver to report.
bool SystemParametersInfoA(UINT action, UINT param, void* data, UINT winIni);

// The tick (GetTickCount) of the user's last input anywhere on the desktop; false where the
// desktop cannot tell (headless, or no screen-saver extension).
struct LASTINPUTINFO {
    UINT cbSize = sizeof(LASTINPUTINFO);
    DWORD dwTime = 0;
};
bool GetLastInputInfo(LASTINPUTINFO* info);

HWND WindowFromPoint(POINT screenPoint);
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);

namespace Orvo::Platform {

// The icon the desktop was given for the window, ARGB rows top to bottom; false when it has none.
bool GetWindowIcon(HWND hwnd, int& width, int& height, std::vector<uint32_t>& argb);

} // namespace Orvo::Platform
