// The system caret on the headless desktop: what the desktop is told of the place for typed
// text as a program creates, moves, shows, hides and destroys its caret, and the tablet check.
#include "PlatformTestFixture.h"

#include "platform/Caret.h"

#include <functional>
#include <string>

namespace CaretTest {

using namespace Orvo;

// Runs the caret calls against the fixture's one headless window and compares what the desktop was
// told after them. Told() turns the reported window and rectangle into a string, so one comparison
// covers both. The calls act on a single shared caret, which makes their order part of each test.
// The remaining tests destroy the window under a visible caret and change the number of touch
// screens.
class SystemCaret : public OrvoTest::HeadlessWindowTest {
protected:
    // "none" while no caret shows, else "window left,top,right,bottom".
    std::string Told()
    {
        HWND window = nullptr;
        RECT place;
        if (!Platform::HeadlessTextInputPlace(window, place))
            return "none";
        return std::string(window == mHwnd ? "main " : "other ") + std::to_string(place.left) + "," +
               std::to_string(place.top) + "," + std::to_string(place.right) + "," + std::to_string(place.bottom);
    }
};

TEST_F(SystemCaret, TheDesktopHearsWhereTextGoesOnlyWhileTheCaretShows)
{
    // Rows build on one another, so none can be moved or dropped alone. Two hides need two shows:
    // after the first show one hide is still outstanding and the desktop hears nothing. A caret of
    // size 0 by 0 reports its point twice, as in 40,30,40,30, while 2 by 14 at 7,9 gives 7+2=9 and
    // 9+14=23.
    struct Step {
        const char* what;
        std::function<bool(HWND)> call;
        bool ok;
        const char* told;
    } steps[] = {
        {"nothing to move before one exists", [](HWND) { return SetCaretPos(5, 5); }, false, "none"},
        {"nothing to show before one exists", [](HWND w) { return ShowCaret(w); }, false, "none"},
        {"created hidden", [](HWND w) { return CreateCaret(w, nullptr, 0, 0); }, true, "none"},
        {"moved while hidden", [](HWND) { return SetCaretPos(40, 30); }, true, "none"},
        {"shown where it was put", [](HWND w) { return ShowCaret(w); }, true, "main 40,30,40,30"},
        {"follows a move", [](HWND) { return SetCaretPos(60, 35); }, true, "main 60,35,60,35"},
        {"another window does not own it", [](HWND) { return HideCaret(reinterpret_cast<HWND>(1)); }, false,
         "main 60,35,60,35"},
        {"hidden twice", [](HWND w) { return HideCaret(w) && HideCaret(nullptr); }, true, "none"},
        {"one show is not enough after two hides", [](HWND w) { return ShowCaret(w); }, true, "none"},
        {"the second shows it again", [](HWND) { return ShowCaret(nullptr); }, true, "main 60,35,60,35"},
        {"a new caret replaces it, hidden, with its size",
         [](HWND w) { return CreateCaret(w, nullptr, 2, 14) && SetCaretPos(7, 9); }, true, "none"},
        {"sized when shown", [](HWND w) { return ShowCaret(w); }, true, "main 7,9,9,23"},
        {"destroyed", [](HWND) { return DestroyCaret(); }, true, "none"},
        {"nothing left to destroy", [](HWND) { return DestroyCaret(); }, false, "none"},
        {"no caret for a window that does not exist",
         [](HWND) { return CreateCaret(reinterpret_cast<HWND>(1), nullptr, 0, 0); }, false, "none"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.call(mHwnd), s.ok);
        EXPECT_EQ(Told(), s.told);
    }
    POINT p;
    EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(SystemCaret, GoesWithItsWindow)
{
    ASSERT_TRUE(CreateCaret(mHwnd, nullptr, 0, 0));
    ASSERT_TRUE(SetCaretPos(12, 34));
    ASSERT_TRUE(ShowCaret(mHwnd));
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
    EXPECT_EQ(Told(), "main 12,34,12,34");
    // DestroyCaret is not called here: destroying the window has to take the caret along, after
    // which a show with a null window finds nothing to act on.
    DestroyWindow(mHwnd);
    EXPECT_EQ(Told(), "none");
    EXPECT_FALSE(GetCaretPos(&p));
    EXPECT_FALSE(ShowCaret(nullptr));
}

TEST_F(SystemCaret, ATabletIsADesktopWithATouchScreen)
{
    // The closing 0 checks that the metric falls back once the screens are gone.
    for (int screens : {0, 1, 2, 0}) {
        SCOPED_TRACE(screens);
        Platform::SetHeadlessTouchScreens(screens);
        EXPECT_EQ(GetSystemMetrics(SM_TABLETPC) != 0, screens > 0);
    }
}

} // namespace CaretTest
