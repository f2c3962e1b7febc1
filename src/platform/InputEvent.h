// Input and window events as the back ends see them, before they become window messages.
// The SDL back end makes them from SDL events; headless tests inject them directly.
#pragma once

#include "platform/WinTypes.h"

#include <string>

namespace Orvo::Platform {

enum class InputKind {
    KeyDown,        // key: virtual-key code; repeat: auto-repeat
    KeyUp,          // key
    Text,           // text: UTF-8 typed text
    MouseMove,      // x, y: client coordinates
    MouseDown,      // x, y, button (1 left, 2 middle, 3 right), clicks (2 for a double click)
    MouseUp,        // x, y, button
    Wheel,          // wheel: notches, positive away from the user
    MouseLeave,     // the pointer left the window
    FocusGained,
    FocusLost,
    Exposed,        // part of the window needs painting
    Moved,          // x, y: new client origin on the desktop
    Resized,        // x, y: new client size
    Minimized,
    Maximized,
    Restored,
    CloseRequest,   // the close box or the window manager's close
    Terminate,      // the session ends (SIGTERM)
    DisplayChanged, // the desktop's mode changed
};

struct InputEvent {
    InputEvent() = default;
    explicit InputEvent(InputKind k) : kind(k) {}
    static InputEvent Key(InputKind k, int virtualKey, bool isRepeat = false)
    {
        InputEvent e(k);
        e.key = virtualKey;
        e.repeat = isRepeat;
        return e;
    }
    static InputEvent Typed(const std::string& utf8)
    {
        InputEvent e(InputKind::Text);
        e.text = utf8;
        return e;
    }
    // Mouse events, and Moved/Resized/DisplayChanged with their two numbers.
    static InputEvent At(InputKind k, int px, int py, int whichButton = 0, int clickCount = 1)
    {
        InputEvent e(k);
        e.x = px;
        e.y = py;
        e.button = whichButton;
        e.clicks = clickCount;
        return e;
    }
    static InputEvent WheelNotches(int notches)
    {
        InputEvent e(InputKind::Wheel);
        e.wheel = notches;
        return e;
    }

    InputKind kind = InputKind::MouseMove;
    int key = 0;
    bool repeat = false;
    std::string text;
    int x = 0;
    int y = 0;
    int button = 0;
    int clicks = 1;
    int wheel = 0;
};

// Delivers an event to a window as the real desktop would. Headless: translated and posted at
// once. SDL: pushed into SDL's event queue, so it comes back through the next PeekMessage on
// the same road as real input.
bool InjectInput(HWND hwnd, const InputEvent& event);

} // namespace Orvo::Platform
