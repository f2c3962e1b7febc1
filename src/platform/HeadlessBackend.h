// The back end without a display: windows exist only as records, the desktop is a 1920 x 1080
// area unless a test sets another, input arrives through InjectInput, and showing, moving or
// activating a window produces the messages a window manager would cause. Internal to the
// platform layer.
#pragma once

#include "platform/Backend.h"

namespace Orvo::Platform::Detail {

class HeadlessBackend : public Backend {
public:
    bool IsHeadless() const override { return true; }
    bool Start() override;
    void Stop() override {}

    bool CreateNative(WindowRecord& window) override;
    void DestroyNative(WindowRecord& window) override;
    void ShowNative(WindowRecord& window, int command) override;
    void ActivateNative(WindowRecord& window) override;
    void MoveNative(WindowRecord& window, const RECT& wanted) override;
    void SetTitleNative(WindowRecord&) override {}
    void SetCaptureNative(bool) override {}
    void WarpCursor(WindowRecord*, int, int) override {}
    void SetCursorNative(CursorRecord* cursor, bool visible) override;
    bool PointerShownOver(WindowRecord& window) override;
    void DestroyCursorNative(CursorRecord&) override {}
    // Kept for HeadlessTextInputPlace.
    void PlaceTextInputNative(WindowRecord* window, const RECT* place) override;
    int TouchScreenCount() override;

    void PumpEvents() override {}
    bool WaitForEvents(int) override { return false; }

    RECT DesktopRect() override;
    int ShowMessageBox(HWND, const std::string&, const std::string&, UINT) override { return 0; }
    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;

    bool Inject(HWND hwnd, const InputEvent& event) override;

private:
    std::string mClipboard;
};

} // namespace Orvo::Platform::Detail
