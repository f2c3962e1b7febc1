/*
 * Both tests feed InputEvent lists to a headless window through InjectInput and compare everything
 * Drain returns with the Windows messages expected, in order. One table covers keys, text and
 * window events; the other covers the mouse, with and without capture. Each row starts on a
 * freshly set up fixture, because held keys, pressed buttons and the pointer position would
 * otherwise carry over into the next row.
 */
#include "PlatformTestFixture.h"

#include "platform/VirtualKeys.h"

#include <string>

namespace InputMessagesTest {

using namespace Orvo::Platform;

namespace {

using M = TranslatedMessage;

// Set in lParam while Alt is held. Alt's own key down already carries it, and Alt's own key up no
// longer does.
constexpr LPARAM kAlt = LPARAM(1) << 29;
// Marks a key that was already down, so a repeated B is expected as 1 | kPrev.
constexpr LPARAM kPrev = LPARAM(1) << 30;
// Going through int32_t makes the top bit the sign, so where LPARAM is wider than 32 bits the
// value is extended as a negative number.
constexpr LPARAM kUp = static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u)); // up: previous + transition, count 1

InputEvent Down(int vk, bool repeat = false) { return InputEvent::Key(InputKind::KeyDown, vk, repeat); }
InputEvent Up(int vk) { return InputEvent::Key(InputKind::KeyUp, vk); }

// The expected list is the whole output, so a surplus message fails a row just as a missing one
// does.
struct SequenceCase {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<M> expected;
};

class InputSequenceTest : public OrvoTest::HeadlessWindowTest {};

// Ordinary characters come from the Typed event, not from the key: B without text gives no
// WM_CHAR. Control characters come from the key down itself, as the letter's code minus 64: V is
// 86 - 64 = 22, C gives 3, X gives 24 and Z gives 26. Text typed along with them must add nothing,
// or Ctrl+V and Enter would each produce two characters.
TEST_F(InputSequenceTest, InjectedEventsBecomeWindowsMessages)
{
    // Typed text is UTF-8 and comes out as one Windows-1252 byte per message: C3 A9 becomes 0xE9
    // and E2 82 AC becomes 0x80, while E4 B8 AD has no counterpart there and is left out without
    // stopping the "!" after it. Restoring reports the client size of 640 by 480, whereas
    // minimising reports 0.
    const SequenceCase cases[] = {
        {"plain letter with text", {Down('A'), InputEvent::Typed("a"), Up('A')},
         {{WM_KEYDOWN, 'A', 1}, {WM_CHAR, 'a', 1}, {WM_KEYUP, 'A', kUp}}},
        {"alt letter is a system key with a system character",
         {Down(VK_MENU), Down('X'), InputEvent::Typed("x"), Up('X'), Up(VK_MENU)},
         {{WM_SYSKEYDOWN, VK_MENU, 1 | kAlt},
          {WM_SYSKEYDOWN, 'X', 1 | kAlt},
          {WM_SYSCHAR, 'x', 1 | kAlt},
          {WM_SYSKEYUP, 'X', kUp | kAlt},
          {WM_SYSKEYUP, VK_MENU, kUp}}},
        {"alt f4", {Down(VK_MENU), Down(VK_F4)}, {{WM_SYSKEYDOWN, VK_MENU, 1 | kAlt}, {WM_SYSKEYDOWN, VK_F4, 1 | kAlt}}},
        {"f10 alone is a system key", {Down(VK_F10), Up(VK_F10)}, {{WM_SYSKEYDOWN, VK_F10, 1}, {WM_SYSKEYUP, VK_F10, kUp}}},
        {"ctrl v gives character 22 and no text", {Down(VK_CONTROL), Down('V'), InputEvent::Typed("v"), Up('V'), Up(VK_CONTROL)},
         {{WM_KEYDOWN, VK_CONTROL, 1},
          {WM_KEYDOWN, 'V', 1},
          {WM_CHAR, 22, 1},
          {WM_KEYUP, 'V', kUp},
          {WM_KEYUP, VK_CONTROL, kUp}}},
        {"ctrl c x z", {Down(VK_CONTROL), Down('C'), Down('X'), Down('Z')},
         {{WM_KEYDOWN, VK_CONTROL, 1}, {WM_KEYDOWN, 'C', 1}, {WM_CHAR, 3, 1}, {WM_KEYDOWN, 'X', 1}, {WM_CHAR, 24, 1},
          {WM_KEYDOWN, 'Z', 1}, {WM_CHAR, 26, 1}}},
        {"enter in text input", {Down(VK_RETURN), InputEvent::Typed("\r"), Up(VK_RETURN)},
         {{WM_KEYDOWN, VK_RETURN, 1}, {WM_CHAR, 13, 1}, {WM_KEYUP, VK_RETURN, kUp}}},
        {"backspace tab escape", {Down(VK_BACK), Down(VK_TAB), Down(VK_ESCAPE)},
         {{WM_KEYDOWN, VK_BACK, 1}, {WM_CHAR, 8, 1}, {WM_KEYDOWN, VK_TAB, 1}, {WM_CHAR, 9, 1},
          {WM_KEYDOWN, VK_ESCAPE, 1}, {WM_CHAR, 27, 1}}},
        {"alt enter", {Down(VK_MENU), Down(VK_RETURN)}, {{WM_SYSKEYDOWN, VK_MENU, 1 | kAlt}, {WM_SYSKEYDOWN, VK_RETURN, 1 | kAlt}, {WM_SYSCHAR, 13, 1 | kAlt}}},
        {"key repeat repeats the key down", {Down('B'), Down('B', true), Up('B')},
         {{WM_KEYDOWN, 'B', 1}, {WM_KEYDOWN, 'B', 1 | kPrev}, {WM_KEYUP, 'B', kUp}}},
        {"windows-1252 text, unmappable dropped", {InputEvent::Typed("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD!")},
         {{WM_CHAR, 0xE9, 1}, {WM_CHAR, 0x80, 1}, {WM_CHAR, '!', 1}}},
        {"focus loss and return", {InputEvent(InputKind::FocusLost), InputEvent(InputKind::FocusGained)},
         {{WM_ACTIVATEAPP, 0, 0}, {WM_ACTIVATEAPP, 1, 0}}},
        {"close and session end", {InputEvent(InputKind::CloseRequest), InputEvent(InputKind::Terminate)},
         {{WM_CLOSE, 0, 0}, {WM_ENDSESSION, 1, 0}}},
        {"minimise and restore", {InputEvent(InputKind::Minimized), InputEvent(InputKind::Restored)},
         {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}}},
        {"moved and display change", {InputEvent::At(InputKind::Moved, 30, 40), InputEvent::At(InputKind::DisplayChanged, 1920, 1080)},
         {{WM_MOVE, 0, MAKELPARAM(30, 40)}, {WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080)}}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once and calls TearDown once more at the end, so
        // this order keeps the calls paired, even when an assertion leaves the loop early.
        TearDown();
        SetUp();
        for (const InputEvent& e : c.events)
            ASSERT_TRUE(InjectInput(mHwnd, e));
        EXPECT_EQ(Drain(), c.expected);
    }
}

TEST_F(InputSequenceTest, MouseMessagesCarryClientCoordinatesAndCursorRequests)
{
    const WPARAM self = 0; // Drain reports WM_SETCURSOR's handle as 0
    // The low word says where the pointer is, the high word which mouse message caused the
    // request.
    const LPARAM setCursor = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    struct Case {
        const char* name;
        // Whether the window holds the mouse capture before the events arrive; this decides if
        // points outside it are reported.
        bool capture;
        std::vector<InputEvent> events;
        std::vector<M> expected;
    };
    // The button argument is 1 for left, 2 for middle and 3 for right, and the last argument is
    // the click count, where 2 turns a press into a double click. A press at a new position is
    // preceded by the cursor request and a move; further events at that position are not. The
    // button flags give the state after the event, so a release of the only button carries 0.
    // Wheel messages use desktop coordinates: with the window at 100, 100 the client point 10, 20
    // becomes 110, 120.
    const Case cases[] = {
        {"move then click", false,
         {InputEvent::At(InputKind::MouseMove, 10, 20), InputEvent::At(InputKind::MouseDown, 10, 20, 1),
          InputEvent::At(InputKind::MouseUp, 10, 20, 1)},
         {{WM_SETCURSOR, self, setCursor}, {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
          {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)}, {WM_LBUTTONUP, 0, MAKELPARAM(10, 20)}}},
        {"double click", false,
         {InputEvent::At(InputKind::MouseDown, 5, 6, 1, 1), InputEvent::At(InputKind::MouseUp, 5, 6, 1),
          InputEvent::At(InputKind::MouseDown, 5, 6, 1, 2), InputEvent::At(InputKind::MouseUp, 5, 6, 1)},
         {{WM_SETCURSOR, self, setCursor}, {WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)},
          {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)}, {WM_LBUTTONUP, 0, MAKELPARAM(5, 6)},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6)}, {WM_LBUTTONUP, 0, MAKELPARAM(5, 6)}}},
        {"right double and middle", false,
         {InputEvent::At(InputKind::MouseDown, 1, 1, 3, 2), InputEvent::At(InputKind::MouseDown, 1, 1, 2)},
         {{WM_SETCURSOR, self, setCursor}, {WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)},
          {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(1, 1)}, {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, MAKELPARAM(1, 1)}}},
        {"wheel reports notches of 120 at the desktop position", false,
         {InputEvent::At(InputKind::MouseMove, 10, 20), InputEvent::WheelNotches(1), InputEvent::WheelNotches(-2)},
         {{WM_SETCURSOR, self, setCursor}, {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
          {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(110, 120)},
          {WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(110, 120)}}},
        {"outside without capture is not ours", false, {InputEvent::At(InputKind::MouseMove, -5, 700)}, {}},
        {"outside with capture is signed and has no cursor request", true,
         {InputEvent::At(InputKind::MouseMove, -5, 700)}, {{WM_MOUSEMOVE, 0, MAKELPARAM(-5, 700)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Has to come after SetUp, since the fixture is rebuilt for each row, and before the first
        // event, which would otherwise be dropped as outside.
        if (c.capture)
            SetCapture(mHwnd);
        for (const InputEvent& e : c.events)
            ASSERT_TRUE(InjectInput(mHwnd, e));
        const std::vector<M> got = Drain();
        EXPECT_EQ(got, c.expected);
        for (const M& m : got) {
            // The x of -5 is stored as the 16-bit word 0xFFFB. Reading it back without its sign
            // would give 65531, so the macros are checked as well as the packed value.
            if (m.message == WM_MOUSEMOVE && m.lParam == MAKELPARAM(-5, 700)) {
                EXPECT_EQ(GET_X_LPARAM(m.lParam), -5);
                EXPECT_EQ(GET_Y_LPARAM(m.lParam), 700);
            }
        }
    }
}

} // namespace

}  // namespace InputMessagesTest
