// Turns input events into the window messages a Windows program receives for them: key codes
// with WM_SYSKEYDOWN for Alt combinations and F10, WM_CHAR in Windows-1252 (synthesised for
// Backspace, Tab, Enter, Escape and Ctrl+letters), WM_SYSCHAR for Alt+characters, mouse
// messages with packed client coordinates, double clicks, wheel notches of 120, and the
// window messages for focus, moves, sizes, paints and closing.
#pragma once

#include "platform/InputEvent.h"
#include "platform/WinMessages.h"

#include <vector>

namespace Orvo::Platform {

struct TranslatedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const TranslatedMessage& o) const
    {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

class InputTranslator {
public:
    struct Context {
        HWND hwnd = nullptr;
        int clientWidth = 0;
        int clientHeight = 0;
        POINT clientOrigin; // desktop position of the client area's top left
        bool captured = false;
    };

    std::vector<TranslatedMessage> Translate(const InputEvent& event, const Context& context);

    bool ShiftDown() const { return mShift; }
    bool CtrlDown() const { return mCtrl; }
    bool AltDown() const { return mAlt; }
    bool MouseInside() const { return mMouseInside; }

private:
    WPARAM MouseKeyState() const;
    void AddMouseMove(std::vector<TranslatedMessage>& out, int x, int y, const Context& context);

    bool mShift = false;
    bool mCtrl = false;
    bool mAlt = false;
    WPARAM mButtons = 0;
    bool mHaveMousePos = false;
    int mMouseX = 0;
    int mMouseY = 0;
    bool mMouseInside = false;
    bool mDownKeys[256] = {};
};

} // namespace Orvo::Platform
