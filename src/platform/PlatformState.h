// Shared state of the window and message layer. Internal to the platform layer.
#pragma once

#include "platform/Backend.h"
#include "platform/InputTranslator.h"
#include "platform/Window.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvo::Platform::Detail {

struct WindowRecord {
    uintptr_t id = 0;
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    RECT rect;       // desktop coordinates; window and client area coincide
    RECT normalRect; // last rectangle while neither minimised nor maximised
    intptr_t userData = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool paintPending = false;
    void* native = nullptr;
    uint32_t nativeId = 0;
    const IconPicture* icon = nullptr; // what the back end shows as the window's icon
    bool pointerShown = true;          // headless: what the desktop shows over the window
    // A display mode the window shows over the whole screen, 0 x 0 for none. The program then
    // sees a screen of the mode's size: the window's rectangle and its pointer points are the
    // mode's, while the real window covers the screen and shows the mode scaled to fit.
    int modeWidth = 0;
    int modeHeight = 0;
    // Placed on the desktop knowing the window manager's frame around it, which a window manager
    // tells only some time after the window is shown.
    bool framePlaced = false;
    // Once the window shows a mode, the pointer keeps the coordinates the program knew, as it
    // does on a real change of mode, and the real pointer is put where the mode shows them. Until
    // it moves on, its events tell those coordinates (a screen of fewer pixels than the mode may
    // not reach them by scaling), also the events still on their way from where it was put from.
    bool pointerKept = false;
    POINT keptPoint{}; // the mode's pixel
    POINT keptArea{};  // where the real pointer was put, in the real window's pixels
    POINT keptFrom{};  // where it was before, in the same pixels
    std::thread::id owner;
    InputTranslator translator;

    HWND Handle() const { return reinterpret_cast<HWND>(id); }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

struct CursorRecord {
    uintptr_t systemId = 0; // non-zero for the standard shapes
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
    std::vector<uint32_t> argb; // a colour picture (the built-in resources) instead of masks
    void* native = nullptr;
};

struct ClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    const IconPicture* icon = nullptr;
};

struct TimerRecord {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    uint64_t periodMs = 0;
    uint64_t dueMs = 0;
    std::thread::id owner;
};

// The system caret (see Caret.h); no window means none.
struct CaretRecord {
    HWND hwnd = nullptr;
    POINT pos;
    int width = 0;
    int height = 0;
    int hideCount = 1; // shows at 0
};

struct ThreadQueue {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
};

struct State {
    std::recursive_mutex mutex;
    // Set when no display could be opened and headless running was not asked for: the headless
    // back end stands in so that nothing breaks, but the display refuses to start.
    std::string displayError;
    std::condition_variable_any wake;
    std::unique_ptr<Backend> backend;
    std::map<uintptr_t, WindowRecord> windows;
    std::map<std::string, ClassRecord> classes; // by lower-case name
    std::map<std::thread::id, ThreadQueue> queues;
    std::vector<TimerRecord> timers;
    std::map<uintptr_t, std::unique_ptr<CursorRecord>> cursors;
    HWND capture = nullptr;
    HWND active = nullptr;
    HWND mouseOver = nullptr;
    POINT cursorPos;
    // The screen showed a display mode when that mode's window went, and no window on the desktop
    // (a captioned one) has shown since: a mode that begins now follows that one, and the pointer
    // stays where it is on the screen (the desktop's own mode never changed).
    bool modeScreenLeft = false;
    HCURSOR currentCursor = nullptr;
    int cursorShowCount = 0;
    // What the back end was last told, so that it hears of changes only.
    bool cursorApplied = false;
    CursorRecord* appliedCursor = nullptr;
    bool appliedShown = false;
    CaretRecord caret;
    // The text-input place the back end was last told: shown, and where.
    bool caretPlaced = false;
    HWND placedWindow = nullptr;
    RECT placedRect;
    uintptr_t nextId = 0x10010;
    std::thread::id backendThread;
};

State& GetState();
// The running back end, started with the automatic choice when none runs yet.
Backend& GetBackend();
// The back end that window and cursor calls go to: the running one, or once a crash report has
// begun, the one that leaves the display alone. Null when none runs. Called with the lock held.
Backend* LiveBackend(State& s);
// Null for unknown or destroyed windows. Caller holds the state mutex.
WindowRecord* FindWindow(HWND hwnd);
WindowRecord* FindNativeWindow(uint32_t nativeId);
// Translates a desktop event for the window and posts the resulting messages.
void DeliverInput(HWND hwnd, const InputEvent& event);
// Posts to the window's owner thread without the broadcast handling of PostMessageA.
bool PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Polled by the message functions: a first instance's listeners for registered messages.
void PollNotifyListeners();
// Session end requested by a signal (headless; SDL reports its own).
bool TakeTerminateRequest();
void InstallTerminateHandler();
// Tells the back end the current pointer whatever it was told before: for a window just made,
// or one that changed between full screen and window. Caller holds the state mutex.
void ReapplyCursorLocked();
void ReapplyCursor();
// Tells the back end where typed text goes when the caret's shown state or place changed.
// Caller holds the state mutex.
void ApplyCaretLocked();
// Starts (width and height above 0) or ends a display mode shown in the window; see modeWidth.
void SetWindowMode(HWND hwnd, int width, int height);
// Drops every window, queue, timer and cursor (back end already stopped or about to be).
void ResetWindowState();

} // namespace Orvo::Platform::Detail
