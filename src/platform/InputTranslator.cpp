/*
 * Turns one InputEvent at a time into the window messages Windows would send for it, in sending
 * order; the list may be empty or hold several. The translator remembers modifiers, held keys,
 * mouse buttons and the last pointer position between calls, so events must arrive in the order
 * they happened. What belongs to the window, such as its client size, origin and capture, comes in
 * with each Context. Characters have two sources: control keys and Ctrl or Alt combinations are
 * made from KeyDown, and other typed text comes from Text events.
 */
#include "platform/InputTranslator.h"

#include "platform/Cp1252.h"
#include "platform/VirtualKeys.h"

namespace Orvo::Platform {

namespace {

bool IsLetter(int vk) { return vk >= 'A' && vk <= 'Z'; }
bool IsDigit(int vk) { return vk >= '0' && vk <= '9'; }

// The character an Alt combination reports in WM_SYSCHAR; 0 when the key has none here.
int AltCharacter(int vk, bool shift)
{
    // Letter key codes equal the upper-case ASCII codes, so adding 32 gives the lower-case letter:
    // 70 ('F') becomes 102 ('f').
    if (IsLetter(vk))
        return shift ? vk : vk + 32;
    if (IsDigit(vk) || vk == VK_SPACE)
        return vk;
    switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        return vk;
    default:
        return 0;
    }
}

constexpr LPARAM kAltContext = LPARAM(1) << 29;
constexpr LPARAM kPreviousDown = LPARAM(1) << 30;
// The cast through int32_t carries the sign into the upper half of a 64-bit LPARAM, so the value
// is negative there just as a 32-bit one would be.
constexpr LPARAM kTransitionUp = static_cast<LPARAM>(static_cast<int32_t>(0x80000000u));

} // namespace

WPARAM InputTranslator::MouseKeyState() const
{
    // mButtons already holds MK_ bits, so only the two modifiers need adding.
    WPARAM w = mButtons;
    if (mShift)
        w |= MK_SHIFT;
    if (mCtrl)
        w |= MK_CONTROL;
    return w;
}

void InputTranslator::AddMouseMove(std::vector<TranslatedMessage>& out, int x, int y, const Context& context)
{
    // The right and bottom edges are outside: with a client width of 800, x = 799 is inside and
    // 800 is not. A move outside, reported during capture, gets no WM_SETCURSOR.
    const bool inside = x >= 0 && y >= 0 && x < context.clientWidth && y < context.clientHeight;
    if (inside)
        out.push_back({WM_SETCURSOR, reinterpret_cast<WPARAM>(context.hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)});
    out.push_back({WM_MOUSEMOVE, MouseKeyState(), MAKELPARAM(x, y)});
}

std::vector<TranslatedMessage> InputTranslator::Translate(const InputEvent& event, const Context& context)
{
    std::vector<TranslatedMessage> out;
    switch (event.kind) {
    case InputKind::KeyDown: {
        const int vk = event.key;
        // Codes outside 1 to 254 are dropped before they can index mDownKeys.
        if (vk <= 0 || vk > 254)
            break;
        if (vk == VK_SHIFT)
            mShift = true;
        else if (vk == VK_CONTROL)
            mCtrl = true;
        else if (vk == VK_MENU)
            mAlt = true;
        // Ctrl+Alt is AltGr on many layouts and stays an ordinary key, as on Windows.
        const bool sys = (mAlt && !mCtrl) || vk == VK_F10;
        // The low word is the repeat count, one for each message.
        LPARAM l = 1;
        if (mAlt)
            l |= kAltContext;
        // Read before the key is marked down below. A second KeyDown for a key without a KeyUp
        // between gives 0x40000001, even if the event is not flagged as a repeat.
        if (mDownKeys[vk] || event.repeat)
            l |= kPreviousDown;
        mDownKeys[vk] = true;
        out.push_back({sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), l});
        if (mAlt && !mCtrl) {
            const int c = AltCharacter(vk, mShift);
            if (c)
                out.push_back({WM_SYSCHAR, static_cast<WPARAM>(c), l});
        } else if (mCtrl && !mAlt) {
            // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 67 - 65 + 1 = 3. Other
            // keys held with Ctrl give no character.
            if (IsLetter(vk))
                out.push_back({WM_CHAR, static_cast<WPARAM>(vk - 'A' + 1), l});
        } else if (!mCtrl && !mAlt) {
            // These four get their character here because the Text case drops control characters;
            // making them in both places would type them twice.
            if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
                out.push_back({WM_CHAR, static_cast<WPARAM>(vk), l});
        }
        break;
    }
    case InputKind::KeyUp: {
        const int vk = event.key;
        if (vk <= 0 || vk > 254)
            break;
        // Taken before the modifiers are cleared below, so letting go of Alt on its own is still a
        // WM_SYSKEYUP.
        const bool sys = (mAlt && !mCtrl) || vk == VK_F10;
        LPARAM l = 1 | kPreviousDown | kTransitionUp;
        // The release of Alt itself goes without the context bit; other keys released while Alt is
        // held carry it.
        if (mAlt && vk != VK_MENU)
            l |= kAltContext;
        if (vk == VK_SHIFT)
            mShift = false;
        else if (vk == VK_CONTROL)
            mCtrl = false;
        else if (vk == VK_MENU)
            mAlt = false;
        mDownKeys[vk] = false;
        out.push_back({sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), l});
        break;
    }
    case InputKind::Text: {
        // With Ctrl or Alt held the characters come from the key itself (above).
        if (mCtrl || mAlt)
            break;
        // The bytes are read as unsigned: an é is 0xE9 and must arrive as 233, while a negative
        // value would fall to the test for control characters.
        for (unsigned char c : Cp1252FromUtf8(event.text, 0)) {
            if (c < 32 || c == 127)
                continue; // control characters are synthesised from their keys
            out.push_back({WM_CHAR, static_cast<WPARAM>(c), 1});
        }
        break;
    }
    case InputKind::MouseMove: {
        const bool inside = event.x >= 0 && event.y >= 0 && event.x < context.clientWidth &&
                            event.y < context.clientHeight;
        // A repeated position is dropped, unless the inside state differs, as it does after
        // MouseLeave or when the client area has changed size under a resting pointer.
        if (mHaveMousePos && event.x == mMouseX && event.y == mMouseY && inside == mMouseInside)
            break;
        mHaveMousePos = true;
        mMouseX = event.x;
        mMouseY = event.y;
        mMouseInside = inside;
        // The position above is stored even when no message goes out, since Wheel and the button
        // events rely on it.
        if (inside || context.captured)
            AddMouseMove(out, event.x, event.y, context);
        break;
    }
    case InputKind::MouseDown:
    case InputKind::MouseUp: {
        const bool down = event.kind == InputKind::MouseDown;
        const bool inside = event.x >= 0 && event.y >= 0 && event.x < context.clientWidth &&
                            event.y < context.clientHeight;
        WPARAM bit = 0;
        UINT downMsg = 0, dblMsg = 0, upMsg = 0;
        switch (event.button) {
        case 1:
            bit = MK_LBUTTON, downMsg = WM_LBUTTONDOWN, dblMsg = WM_LBUTTONDBLCLK, upMsg = WM_LBUTTONUP;
            break;
        case 2:
            bit = MK_MBUTTON, downMsg = WM_MBUTTONDOWN, dblMsg = WM_MBUTTONDBLCLK, upMsg = WM_MBUTTONUP;
            break;
        case 3:
            bit = MK_RBUTTON, downMsg = WM_RBUTTONDOWN, dblMsg = WM_RBUTTONDBLCLK, upMsg = WM_RBUTTONUP;
            break;
        default:
            break;
        }
        // An unknown button leaves here, before any state has changed.
        if (!bit)
            break;
        // Outside the window and without capture the press belongs to another window.
        if (inside || context.captured) {
            // The pointer got there before the button changed.
            if (!mHaveMousePos || event.x != mMouseX || event.y != mMouseY) {
                mHaveMousePos = true;
                mMouseX = event.x;
                mMouseY = event.y;
                mMouseInside = inside;
                // Sent while mButtons still has the old state. A left press at a new point inside
                // gives WM_SETCURSOR, then WM_MOUSEMOVE without MK_LBUTTON, then WM_LBUTTONDOWN
                // with it.
                AddMouseMove(out, event.x, event.y, context);
            }
        }
        // The button state follows the event even when its message is withheld below, so a release
        // outside the window does not leave a button stuck down.
        if (down)
            mButtons |= bit;
        else
            mButtons &= ~bit;
        if (!inside && !context.captured)
            break;
        UINT msg = upMsg;
        // Even click counts are double clicks, so four quick presses give down, double, down,
        // double.
        if (down)
            msg = (event.clicks > 0 && event.clicks % 2 == 0) ? dblMsg : downMsg;
        out.push_back({msg, MouseKeyState(), MAKELPARAM(event.x, event.y)});
        break;
    }
    case InputKind::Wheel: {
        if (event.wheel == 0)
            break;
        const int delta = event.wheel * WHEEL_DELTA;
        // Unlike the other mouse messages, the wheel carries desktop coordinates: a client origin
        // of (100, 50) and a pointer at (20, 30) give (120, 80).
        out.push_back({WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyState()), delta),
                       MAKELPARAM(context.clientOrigin.x + mMouseX, context.clientOrigin.y + mMouseY)});
        break;
    }
    case InputKind::MouseLeave:
        // The position is kept, and the cleared flag lets a return to the very same point count as
        // a move.
        mMouseInside = false;
        break;
    case InputKind::FocusGained:
        out.push_back({WM_ACTIVATEAPP, 1, 0});
        break;
    case InputKind::FocusLost:
        // Keys and buttons released elsewhere never reach us; forget them.
        mShift = mCtrl = mAlt = false;
        // Without this, later mouse messages would still report a button that was let go over
        // another window.
        mButtons = 0;
        for (bool& k : mDownKeys)
            k = false;
        out.push_back({WM_ACTIVATEAPP, 0, 0});
        break;
    case InputKind::Exposed:
        out.push_back({WM_PAINT, 0, 0});
        break;
    case InputKind::Moved:
        out.push_back({WM_MOVE, 0, MAKELPARAM(event.x, event.y)});
        break;
    case InputKind::Resized:
        out.push_back({WM_SIZE, SIZE_RESTORED, MAKELPARAM(event.x, event.y)});
        break;
    case InputKind::Minimized:
        out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case InputKind::Maximized:
        // The event carries no size of its own, so the client size comes from the context; the
        // same holds for Restored.
        out.push_back({WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(context.clientWidth, context.clientHeight)});
        break;
    case InputKind::Restored:
        out.push_back({WM_SIZE, SIZE_RESTORED, MAKELPARAM(context.clientWidth, context.clientHeight)});
        break;
    case InputKind::CloseRequest:
        out.push_back({WM_CLOSE, 0, 0});
        break;
    case InputKind::Terminate:
        out.push_back({WM_ENDSESSION, 1, 0});
        break;
    case InputKind::DisplayChanged:
        // The first number is the colour depth in bits per pixel, reported as 32 whatever the
        // event holds.
        out.push_back({WM_DISPLAYCHANGE, 32, MAKELPARAM(event.x, event.y)});
        break;
    }
    return out;
}

} // namespace Orvo::Platform
