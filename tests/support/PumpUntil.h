// Message pumping for the test programs that run a real window: they wait for the desktop to do
// something, never for a fixed time, so a busy machine makes them slower but not wrong.
#pragma once

#include "platform/Clock.h"
#include "platform/Window.h"

namespace OrvoTest {

// Only bounds a failure.
constexpr DWORD kWindowDeadlineMs = 20000;

inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Pumps until done() holds; false when it still does not at the deadline.
template <class Done>
bool PumpUntil(Done done)
{
    const DWORD start = timeGetTime();
    for (;;) {
        PumpMessages();
        if (done())
            return true;
        if (timeGetTime() - start >= kWindowDeadlineMs)
            return false;
        Sleep(5);
    }
}

} // namespace OrvoTest
