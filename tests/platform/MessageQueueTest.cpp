/*
 * The tests drive the message queue of a headless window under a virtual clock, so timers come due
 * through AdvanceVirtualClock, Sleep or a waiting GetMessageA. They pin down the order of
 * delivery: posted messages come first, while timers and painting wait until nothing posted is
 * left. Others cover clock wrap, posts from another thread, closing by Alt+F4, and window and
 * cursor positions. Most compare the complete result of Drain, so an unexpected extra message
 * fails them too.
 */
#include "PlatformTestFixture.h"

#include "platform/Clock.h"
#include "platform/VirtualKeys.h"

#include <thread>

namespace MessageQueueTest {

using namespace Orvo::Platform;

namespace {

class MessageQueueTest : public OrvoTest::HeadlessWindowTest {};

TEST_F(MessageQueueTest, TimerFiresOnceWhenDueHoweverLongTheGap)
{
    ASSERT_TRUE(SetTimer(mHwnd, 100, 10, nullptr));
    // The steps share one clock and one timer, so their order matters.
    struct Step {
        uint64_t advanceMs;
        int expectedTimers;
    };
    // Not yet due; due; a 95 ms stall still gives one; and the next period starts after it.
    const Step steps[] = {{9, 0}, {1, 1}, {0, 0}, {95, 1}, {9, 0}, {1, 1}};
    // The clock reads 9, 10, 10, 105, 114 and 115 ms after the start. The timer fires at 10, once
    // at 105 for all the periods missed, and then at 115, a full period after the late firing
    // rather than at the old multiple of ten.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advanceMs);
        AdvanceVirtualClock(step.advanceMs);
        int timers = 0;
        for (const TranslatedMessage& m : Drain()) {
            EXPECT_EQ(m.message, WM_TIMER);
            EXPECT_EQ(m.wParam, 100u);
            ++timers;
        }
        EXPECT_EQ(timers, step.expectedTimers);
    }
}

TEST_F(MessageQueueTest, TimerWaitsForPostedMessages)
{
    SetTimer(mHwnd, 7, 10, nullptr);
    // Five periods pass before anything is read, yet just one timer message is expected, behind
    // both posts although it was due before they were made.
    AdvanceVirtualClock(50);
    PostMessageA(mHwnd, WM_USER, 1, 2);
    PostMessageA(mHwnd, WM_USER, 3, 4);
    const std::vector<TranslatedMessage> expected = {{WM_USER, 1, 2}, {WM_USER, 3, 4}, {WM_TIMER, 7, 0}};
    EXPECT_EQ(Drain(), expected);
    KillTimer(mHwnd, 7);
    // Time moves on again after KillTimer, so an empty queue shows the timer is gone and not
    // merely waiting for its next period.
    AdvanceVirtualClock(50);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(MessageQueueTest, ClockWrapsAfter32BitsAndTimersKeepRunning)
{
    // Five milliseconds before the 32-bit clocks wrap; adding 10 takes them to 5.
    SetVirtualClock((uint64_t(1) << 32) - 5);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFFBu);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFBu);
    // Due on the other side of the wrap, where the 32-bit time is smaller than when the timer was
    // set.
    SetTimer(mHwnd, 1, 10, nullptr);
    AdvanceVirtualClock(10);
    EXPECT_EQ(timeGetTime(), 5u);
    EXPECT_EQ(GetTickCount(), 5u);
    // Elapsed time across the wrap, computed the usual unsigned way.
    EXPECT_EQ(timeGetTime() - 0xFFFFFFFBu, 10u);
    int64_t counter = 0, frequency = 0;
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // Dividing the frequency by 1000 gives counts per millisecond. The counter is 64 bits wide and
    // goes on past 2^32 where the other two clocks start again.
    EXPECT_EQ(counter / (frequency / 1000), int64_t((uint64_t(1) << 32) + 5));
    const std::vector<TranslatedMessage> expected = {{WM_TIMER, 1, 0}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(MessageQueueTest, SleepAdvancesTheVirtualClockOnlyOnTheMainThread)
{
    const DWORD start = timeGetTime();
    Sleep(250);
    EXPECT_EQ(timeGetTime() - start, 250u);
    std::thread other([] { Sleep(5); });
    // Joined before the clock is read, so any effect of the other thread's Sleep would already
    // show.
    other.join();
    EXPECT_EQ(timeGetTime() - start, 250u);
}

TEST_F(MessageQueueTest, GetMessageLetsVirtualTimeRunToTheNextTimer)
{
    SetTimer(mHwnd, 3, 40, nullptr);
    const DWORD start = timeGetTime();
    MSG msg;
    // Nothing advances the clock here; the wait itself must move it by the 40 ms to the timer, or
    // the call would never return.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(timeGetTime() - start, 40u);
    PostQuitMessage(5);
    // The quit message makes GetMessageA return 0, which ends a usual message loop, and carries
    // the exit code in wParam.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(MessageQueueTest, PostsFromOtherThreadsReachTheOwnersQueue)
{
    std::thread poster([this] {
        for (int i = 0; i < 3; ++i)
            PostMessageA(mHwnd, WM_USER + i, static_cast<WPARAM>(i), 0);
    });
    // Waiting for the thread makes the result certain: all three posts are queued before Drain
    // looks, in the order they were made.
    poster.join();
    const std::vector<TranslatedMessage> expected = {{WM_USER, 0, 0}, {WM_USER + 1, 1, 0}, {WM_USER + 2, 2, 0}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(MessageQueueTest, PaintComesWhenTheQueueIsOtherwiseEmpty)
{
    // Two exposures give a single WM_PAINT, and it comes after the message posted later than both.
    InjectInput(mHwnd, InputEvent(InputKind::Exposed));
    InjectInput(mHwnd, InputEvent(InputKind::Exposed));
    PostMessageA(mHwnd, WM_USER, 0, 0);
    const std::vector<TranslatedMessage> expected = {{WM_USER, 0, 0}, {WM_PAINT, 0, 0}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(MessageQueueTest, AltF4ThroughDefaultProcessingClosesTheWindow)
{
    InjectInput(mHwnd, InputEvent::Key(InputKind::KeyDown, VK_MENU));
    InjectInput(mHwnd, InputEvent::Key(InputKind::KeyDown, VK_F4));
    MSG msg;
    // Only the two key downs are injected. The rest of the expected list comes from dispatching
    // them: the system command, then the close, then the destruction of the window.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    std::vector<UINT> seen;
    for (const TranslatedMessage& m : sDispatched)
        seen.push_back(m.message);
    const std::vector<UINT> expected = {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(mHwnd));
}

TEST_F(MessageQueueTest, WindowManagerEffectsOfShowingMovingAndMinimising)
{
    // The window was activated when shown; a second window does not re-announce the program.
    EXPECT_EQ(GetActiveWindow(), mHwnd);
    MoveWindow(mHwnd, 200, 150, 800, 600, false);
    ShowWindow(mHwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(mHwnd));
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(mHwnd, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // While minimised, the placement still holds the normal rectangle: left 200, and bottom 150 +
    // 600 = 750.
    EXPECT_EQ(placement.rcNormalPosition.left, 200);
    EXPECT_EQ(placement.rcNormalPosition.bottom, 750);
    ShowWindow(mHwnd, SW_RESTORE);
    const std::vector<TranslatedMessage> expected = {{WM_MOVE, 0, MAKELPARAM(200, 150)},
                                                     {WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)},
                                                     {WM_SIZE, SIZE_MINIMIZED, 0},
                                                     {WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}};
    // Drained only now, so the list covers the move, the minimise and the restore together.
    EXPECT_EQ(Drain(), expected);
    POINT p{10, 20};
    ASSERT_TRUE(ClientToScreen(mHwnd, &p));
    EXPECT_EQ(p.x, 210);
    EXPECT_EQ(p.y, 170);
}

TEST_F(MessageQueueTest, CursorPositionAndWindowUnderIt)
{
    InjectInput(mHwnd, InputEvent::At(InputKind::MouseMove, 30, 40));
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    // The event gives client coordinates and GetCursorPos desktop ones; with the window at 100,
    // 100 the point 30, 40 becomes 130, 140.
    EXPECT_EQ(p.x, 130);
    EXPECT_EQ(p.y, 140);
    EXPECT_EQ(WindowFromPoint(p), mHwnd);
    InjectInput(mHwnd, InputEvent(InputKind::MouseLeave));
    // The point has not changed; once the pointer has left, no window is reported under it.
    EXPECT_EQ(WindowFromPoint(p), nullptr);
}

} // namespace

}  // namespace MessageQueueTest
