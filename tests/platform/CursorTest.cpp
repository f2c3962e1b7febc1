// Cursors: the built-in colour cursor resources and whether the system pointer shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/Cursor.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace CursorTest {

namespace {

// Off the picture counts as empty.
uint32_t Alpha(const Orvo::Platform::CursorInfo& info, int x, int y)
{
    // The tests probe past the picture on purpose: resource 102 has its tip at y 1, so two pixels
    // beyond it is y -1. Without this check that would index outside argb.
    if (x < 0 || y < 0 || x >= info.width || y >= info.height)
        return 0;
    return info.argb[size_t(y) * size_t(info.width) + size_t(x)] >> 24;
}

// Gives each test a freshly started headless platform, because the selected cursor and the show
// count outlive a single call and would carry over.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops whatever an earlier test may have left running, so that Startup begins from
        // nothing.
        Orvo::Platform::Shutdown();
        ASSERT_TRUE(Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless));
    }
    void TearDown() override
    {
        SetCursor(nullptr);
        Orvo::Platform::Shutdown();
    }
};

} // namespace

TEST_F(CursorTest, ResourcesAreColourPicturesPointingTheirWay)
{
    // The hot spot is the arrow's tip: a few pixels from it towards the middle the arrow is
    // solid, and the pixel beyond it is at most the outline's soft edge.
    struct Case {
        // The step gives three probes along the arrow's axis. For 106 the tip is (23,7) and the
        // step (-1,1): four steps inwards is (19,11), which must be solid, one step outwards is
        // (24,6), which may be soft, and two outwards is (25,5), which must be empty.
        uintptr_t id;
        int hotX, hotY;
        int dx, dy; // unit step from the tip towards the middle
    } cases[] = {
        {102, 15, 1, 0, 1},  {103, 15, 29, 0, -1}, {104, 1, 15, 1, 0},   {105, 29, 15, -1, 0},
        {106, 23, 7, -1, 1}, {107, 7, 7, 1, 1},    {108, 7, 23, 1, -1},  {109, 23, 23, -1, -1},
    };
    // Collects the handles so that the final size of 8 proves no two resources share one.
    std::set<HCURSOR> handles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HCURSOR cursor = LoadCursorA(nullptr, c.id);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(LoadCursorA(nullptr, c.id), cursor) << "one handle per resource";
        handles.insert(cursor);
        Orvo::Platform::CursorInfo info;
        ASSERT_TRUE(Orvo::Platform::GetCursorInfo(cursor, info));
        EXPECT_EQ(info.id, c.id);
        ASSERT_EQ(info.width, 32);
        ASSERT_EQ(info.height, 32);
        // Alpha() checks coordinates against width and height, not against the vector, so the size
        // has to match before pixels are read.
        ASSERT_EQ(info.argb.size(), 32u * 32u);
        EXPECT_EQ(info.hotX, c.hotX);
        EXPECT_EQ(info.hotY, c.hotY);
        EXPECT_EQ(Alpha(info, c.hotX + 4 * c.dx, c.hotY + 4 * c.dy), 255u);
        EXPECT_LT(Alpha(info, c.hotX - c.dx, c.hotY - c.dy), 255u) << "nothing solid beyond the tip";
        EXPECT_EQ(Alpha(info, c.hotX - 2 * c.dx, c.hotY - 2 * c.dy), 0u) << "nothing two pixels beyond the tip";
        // Coloured: a fill that is neither grey nor black.
        bool coloured = false;
        // Red is compared with blue because they are equal in black and in any grey. One opaque
        // pixel where they differ is enough.
        for (uint32_t p : info.argb)
            coloured = coloured || ((p >> 24) == 255 && ((p >> 16) & 255) != (p & 255));
        EXPECT_TRUE(coloured);
        EXPECT_FALSE(DestroyCursor(cursor)) << "resources are shared, never destroyed";
    }
    EXPECT_EQ(handles.size(), 8u);

    // The magnifier has no tip to probe. Its hot spot lies in the lens, where the alpha must be
    // strictly between 0 and 255.
    HCURSOR magnifier = LoadCursorA(nullptr, 110);
    ASSERT_NE(magnifier, nullptr);
    Orvo::Platform::CursorInfo info;
    ASSERT_TRUE(Orvo::Platform::GetCursorInfo(magnifier, info));
    EXPECT_EQ(info.hotX, 12);
    EXPECT_EQ(info.hotY, 12);
    const uint32_t glass = Alpha(info, info.hotX, info.hotY);
    EXPECT_GT(glass, 0u);
    EXPECT_LT(glass, 255u) << "the lens is see-through";
    EXPECT_EQ(Alpha(info, 28, 28), 255u) << "the handle";

    // 101 and 111 lie just outside the range 102 to 110 used above. An unknown id must give null,
    // not some default cursor.
    for (uintptr_t id : {uintptr_t(101), uintptr_t(111), uintptr_t(0)}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoadCursorA(nullptr, id), nullptr);
    }
}

TEST_F(CursorTest, PointerShowsOnlyWithACursorAndANonNegativeCount)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR up = LoadCursorA(nullptr, 102);
    // The state carries from row to row. Hiding takes the count from 0 to -1, choosing the arrow
    // then changes the cursor but not the count, and one show brings it back to 0 with the arrow
    // still selected. The count ends at 0, so TearDown has just the cursor to clear.
    struct Step {
        const char* name;
        int op; // 0 SetCursor(cursor), 1 ShowCursor(true), 2 ShowCursor(false)
        HCURSOR cursor;
        bool shown;
    } steps[] = {
        {"no cursor: no pointer", 0, nullptr, false},
        {"the arrow", 0, arrow, true},
        {"a built-in resource", 0, up, true},
        {"hidden by the count", 2, nullptr, false},
        {"a new cursor keeps it hidden", 0, arrow, false},
        {"count back to 0", 1, nullptr, true},
        {"the game draws its own", 0, nullptr, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.op == 0)
            SetCursor(s.cursor);
        else
            ShowCursor(s.op == 1);
        EXPECT_EQ(Orvo::Platform::IsPointerShown(), s.shown);
    }
}

TEST_F(CursorTest, DesktopPointerFollowsOverEveryWindowMadeOrRemade)
{
    // The game says "no pointer" before its window exists (it already has none) and re-makes its
    // window on every switch between full screen and window: each window must hear the state.
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcA(h, m, w, l); };
    wc.lpszClassName = "MainWindow";
    ASSERT_TRUE(RegisterClassA(&wc));
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    enum Op { Hide, Arrow, MakeWindow, RemakeWindow, CountDown, CountUp };
    // Each list runs from no cursor and a count of 0. In the last one the count drops to -1 before
    // the first window, stays there through the re-make and returns to 0, so the arrow shows over
    // the second window.
    struct Case {
        const char* name;
        std::vector<Op> ops;
        bool shown;
    } cases[] = {
        {"no pointer said before the first window", {Hide, MakeWindow}, false},
        {"no pointer, then a switch re-makes the window", {MakeWindow, Hide, RemakeWindow}, false},
        {"no pointer said twice around a switch", {Hide, MakeWindow, RemakeWindow, Hide}, false},
        {"the arrow before the window", {Arrow, MakeWindow}, true},
        {"the arrow, then no pointer", {MakeWindow, Arrow, Hide}, false},
        {"no pointer, then the arrow after a switch", {Hide, MakeWindow, RemakeWindow, Arrow}, true},
        {"hidden by the count before the window", {Arrow, CountDown, MakeWindow}, false},
        {"count back after a switch", {Arrow, CountDown, MakeWindow, RemakeWindow, CountUp}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = nullptr;
        // Mirrors the changes made to the show count, so the end of the case can undo them.
        int count = 0;
        for (Op op : c.ops) {
            switch (op) {
            case Hide: SetCursor(nullptr); break;
            case Arrow: SetCursor(arrow); break;
            case CountDown: ShowCursor(false), --count; break;
            case CountUp: ShowCursor(true), ++count; break;
            // Re-making is destroying and then creating, hence the fall-through. It needs a window
            // from an earlier MakeWindow, so lists must keep that order.
            case RemakeWindow: DestroyWindow(window); [[fallthrough]];
            case MakeWindow:
                window = CreateWindowExA(0, "MainWindow", "Game", WS_POPUP, 0, 0, 640, 480, nullptr);
                ASSERT_NE(window, nullptr);
                ShowWindow(window, SW_SHOW);
                break;
            }
        }
        EXPECT_EQ(Orvo::Platform::IsPointerShown(), c.shown);
        // The window is asked as well as the platform, since one created after the cursor was set
        // could miss the state.
        EXPECT_EQ(Orvo::Platform::IsPointerShownOver(window), c.shown);
        DestroyWindow(window);
        SetCursor(nullptr);
        // Brings the count back to 0 for the next case. It handles a negative count, which
        // suffices because no list counts up without having counted down first.
        for (; count < 0; ++count)
            ShowCursor(true);
    }
}

}  // namespace CursorTest
