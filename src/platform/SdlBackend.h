// The back end on SDL2: real windows, keyboard, mouse, focus, clipboard and message boxes.
// SDL events become input events for the window they belong to and from there messages on
// the window's queue. Internal to the platform layer.
#pragma once

#include "platform/Backend.h"

union SDL_Event;

namespace Orvo::Platform::Detail {

// The desktop's own id of the window's real window (an X window), 0 when it has none.
uint64_t SdlDesktopWindowId(const WindowRecord& window);

class SdlBackend : public Backend {
public:
    bool IsHeadless() const override { return false; }
    bool Start() override;
    std::string StartError() const override { return mStartError; }
    void Stop() override;

    bool CreateNative(WindowRecord& window) override;
    void DestroyNative(WindowRecord& window) override;
    void ShowNative(WindowRecord& window, int command) override;
    void ActivateNative(WindowRecord& window) override;
    void MoveNative(WindowRecord& window, const RECT& wanted) override;
    RECT PlaceOnDesktop(WindowRecord& window, const RECT& wanted) override;
    // A shown captioned window placed before its window manager told its frame goes where it
    // fits with the frame, once the frame is known.
    void PlaceOnceFrameKnown(uint32_t windowId);
    void SetTitleNative(WindowRecord& window) override;
    void SetCaptureNative(bool captured) override;
    void WarpCursor(WindowRecord* window, int clientX, int clientY) override;
    void SetCursorNative(CursorRecord* cursor, bool visible) override;
    bool PointerShownOver(WindowRecord& window) override;
    bool PointerOffWindows(POINT& desktop) override;
    void KeepPointerInMode(WindowRecord& window, POINT point) override;
    bool PointerInMode(WindowRecord& window, POINT& point) override;
    void ConfinePointerToMode(WindowRecord& window) override;
    void SetIconNative(WindowRecord& window, const IconPicture* icon) override;
    void DestroyCursorNative(CursorRecord& cursor) override;
    void PlaceTextInputNative(WindowRecord* window, const RECT* place) override;
    int TouchScreenCount() override;

    void PumpEvents() override;
    bool WaitForEvents(int ms) override;

    RECT DesktopRect() override;
    RECT ScreenRect() override;
    bool DesktopPixelFormat(int& bits, uint32_t& red, uint32_t& green, uint32_t& blue) override;
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) override;
    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;

    bool Inject(HWND hwnd, const InputEvent& event) override;

private:
    void Handle(const SDL_Event& event);
    // Makes the SDL cursor for the record on first use and makes it SDL's current one.
    void SetCursorShape(CursorRecord* cursor);
    // Takes each shown window's place from the X server, a few times a second: a window
    // manager that moves a window as it maps it (to keep its frame on the screen) may leave SDL's
    // last note of the place stale, and every present would go where the window no longer is.
    void CheckWindowPlaces();
    bool mStarted = false;
    uint32_t mPlacesCheckedTicks = 0;
    std::string mStartError;
};

} // namespace Orvo::Platform::Detail
