/*
 * Checks how an icon loaded by number travels from a window class to the pixels handed out for a
 * window of that class. The first test covers which numbers load and which windows have an icon;
 * the second samples the 64 by 64 picture to tell that it shows the right scene. Both register a
 * class carrying icon 101, create windows from it and ask GetWindowIcon for one 32-bit value per
 * pixel.
 */
#include "PlatformTestFixture.h"

#include <cstdint>
#include <vector>

namespace WindowIconTest {

namespace {

class WindowIconTest : public OrvoTest::HeadlessWindowTest {};

TEST_F(WindowIconTest, TheClassIconReachesItsWindowsThatTheDesktopShows)
{
    EXPECT_EQ(LoadIconA(nullptr, 100), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, 102), nullptr);
    HICON icon = LoadIconA(nullptr, 101);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(nullptr, 101), icon);

    WNDCLASSA withIcon;
    withIcon.lpfnWndProc = &DefWindowProcA;
    withIcon.hIcon = icon;
    withIcon.lpszClassName = "IconWindow";
    ASSERT_TRUE(RegisterClassA(&withIcon));
    struct Case {
        const char* className;
        int width;
        bool hasIcon;
    } cases[] = {
        {"IconWindow", 320, true},
        {"IconWindow", 0, false}, // message-only: nothing on the desktop to show it
        {"MainWindow", 320, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " " << c.width);
        // A width of 0 also gives a height of 0, which makes the message-only case of the table.
        HWND hwnd = CreateWindowExA(0, c.className, "icon", 0, 0, 0, c.width, c.width ? 200 : 0, nullptr);
        ASSERT_NE(hwnd, nullptr);
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
        EXPECT_EQ(Orvo::Platform::GetWindowIcon(hwnd, w, h, argb), c.hasIcon);
        if (c.hasIcon) {
            EXPECT_EQ(w, 64);
            EXPECT_EQ(h, 64);
            EXPECT_EQ(argb.size(), size_t(w) * size_t(h));
        }
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowIconTest, TheGameIconIsALitLighthouseAtNight)
{
    WNDCLASSA withIcon;
    withIcon.lpfnWndProc = &DefWindowProcA;
    withIcon.hIcon = LoadIconA(nullptr, 101);
    withIcon.lpszClassName = "IconWindow";
    ASSERT_TRUE(RegisterClassA(&withIcon));
    HWND hwnd = CreateWindowExA(0, "IconWindow", "icon", 0, 0, 0, 320, 200, nullptr);
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(Orvo::Platform::GetWindowIcon(hwnd, w, h, argb));
    // The places read below are fixed and go up to 63, so another width must stop the test here.
    ASSERT_EQ(w, 64);
    // Pixels are stored row by row: the lamp at (32, 18) is element 18 * 64 + 32 = 1184.
    auto at = [&](int x, int y) { return argb[size_t(y) * size_t(w) + size_t(x)]; };
    // A pixel is laid out as 0xAARRGGBB, so the shift by 24 further down leaves the alpha.
    auto red = [](uint32_t c) { return int((c >> 16) & 0xFF); };
    auto green = [](uint32_t c) { return int((c >> 8) & 0xFF); };
    auto blue = [](uint32_t c) { return int(c & 0xFF); };
    // The checks use ranges and compare channels instead of exact colours, so slight changes of
    // shade still pass.
    struct Spot {
        const char* what;
        int x, y;
        bool (*looks)(int r, int g, int b);
    } spots[] = {
        {"night sky", 56, 8, [](int r, int g, int b) { return b > r + 20 && b > g && r < 80; }},
        {"lamp", 32, 18, [](int r, int g, int b) { return r > 220 && g > 190 && b < 160; }},
        {"red band", 32, 46, [](int r, int g, int b) { return r > 140 && g < 80 && b < 80; }},
        {"white band", 28, 52, [](int r, int g, int b) { return r > 200 && g > 200 && b > 190; }},
        {"sea", 4, 56, [](int r, int, int b) { return b > r + 40 && b > 80; }},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        const uint32_t c = at(s.x, s.y);
        EXPECT_EQ(c >> 24, 0xFFu);
        EXPECT_TRUE(s.looks(red(c), green(c), blue(c))) << std::hex << c;
    }
    // Rounded corners: nothing in the very corner, solid a little inside.
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 picks the right side and bit 1 the bottom: 0 to 3 give (0, 0), (63, 0), (0, 63)
        // and (63, 63).
        const int x = corner & 1 ? 63 : 0, y = corner & 2 ? 63 : 0;
        EXPECT_EQ(at(x, y) >> 24, 0u);
    }
    EXPECT_EQ(at(32, 0) >> 24, 0xFFu);
    DestroyWindow(hwnd);
}

} // namespace

}  // namespace WindowIconTest
