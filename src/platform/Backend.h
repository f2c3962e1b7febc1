// What a back end (SDL2 or headless) supplies to the window, input and service layers.
// Internal to the platform layer.
#pragma once

#include "platform/InputEvent.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>

namespace Orvo::Platform::Detail {

struct WindowRecord;
struct CursorRecord;
struct IconPicture;

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool IsHeadless() const = 0;
    virtual bool Start() = 0;
    // Why the last Start failed, in the back end's words; "" when it did not.
    virtual std::string StartError() const { return std::string(); }
    virtual void Stop() = 0;

    // Real windows for the windows that have a size; message-only windows have none.
    virtual bool CreateNative(WindowRecord& window) = 0;
    virtual void DestroyNative(WindowRecord& window) = 0;
    virtual void ShowNative(WindowRecord& window, int command) = 0;
    // Brings the window to the front and gives it the keyboard.
    virtual void ActivateNative(WindowRecord& window) = 0;
    // Moves and sizes the real window; the back end reports the change as WM_MOVE/WM_SIZE.
    virtual void MoveNative(WindowRecord& window, const RECT& wanted) = 0;
    // Where a window asked for at `wanted` (its client area) really goes: a captioned window and
    // its frame are kept inside the desktop's usable area, shrunk with the client's shape kept
    // where they do not fit. Unchanged where the back end has no desktop.
    virtual RECT PlaceOnDesktop(WindowRecord& window, const RECT& wanted) { (void)window; return wanted; }
    virtual void SetTitleNative(WindowRecord& window) = 0;
    // Gives the real window its icon; the record keeps what was given.
    virtual void SetIconNative(WindowRecord& window, const IconPicture* icon);
    virtual void SetCaptureNative(bool captured) = 0;
    virtual void WarpCursor(WindowRecord* window, int clientX, int clientY) = 0;
    // Applies to every real window, including those whose desktop pointer was never set.
    virtual void SetCursorNative(CursorRecord* cursor, bool visible) = 0;
    virtual bool PointerShownOver(WindowRecord& window) = 0;
    // Where the pointer is on the desktop while it is over none of the program's windows, which
    // then get no events to tell; false while it is over one of them (their events tell), or
    // where the back end cannot know.
    virtual bool PointerOffWindows(POINT& desktop) { (void)desktop; return false; }
    // The window has just begun to show a display mode and the pointer keeps `point`, the mode's
    // pixel: the real pointer goes where the mode shows it, and the window hears it is there.
    virtual void KeepPointerInMode(WindowRecord& window, POINT point) { (void)window, (void)point; }
    // The pixel of the mode the window shows under the real pointer now, a point beside the
    // mode's picture counting as its nearest edge; false where the back end cannot know.
    virtual bool PointerInMode(WindowRecord& window, POINT& point) { (void)window, (void)point; return false; }
    // A display mode is the whole screen: while the window shows one, the pointer stays on the
    // mode's picture, never over the bars beside it. Called whenever the mode or the window's
    // size may have changed.
    virtual void ConfinePointerToMode(WindowRecord& window) { (void)window; }
    virtual void DestroyCursorNative(CursorRecord& cursor) = 0;
    // Where typed text goes in the window (client coordinates), so that an input method's
    // window or an on-screen keyboard can sit beside it; null when no caret shows.
    virtual void PlaceTextInputNative(WindowRecord* window, const RECT* place) { (void)window, (void)place; }
    // Screens that take touch or pen on the picture itself (not touch pads); 0 when unknown.
    virtual int TouchScreenCount() { return 0; }

    // Main thread: turns waiting desktop events into messages (through DeliverInput).
    virtual void PumpEvents() = 0;
    // Main thread: waits up to ms for desktop events; false when nothing can arrive this way.
    virtual bool WaitForEvents(int ms) = 0;

    virtual RECT DesktopRect() = 0;
    // The whole screen, panels included: what a full-screen window covers.
    virtual RECT ScreenRect() { return DesktopRect(); }
    // The screen's pixel layout; false when the back end has no real screen.
    virtual bool DesktopPixelFormat(int& bits, uint32_t& red, uint32_t& green, uint32_t& blue)
    {
        (void)bits, (void)red, (void)green, (void)blue;
        return false;
    }
    // The answer, or 0 when the box could not be shown.
    // Texts in UTF-8.
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) = 0;
    // Clipboard text in UTF-8.
    virtual bool SetClipboardText(const std::string& utf8) = 0;
    virtual bool GetClipboardText(std::string& utf8) = 0;

    virtual bool Inject(HWND hwnd, const InputEvent& event) = 0;
};

std::unique_ptr<Backend> MakeSdlBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();

} // namespace Orvo::Platform::Detail
