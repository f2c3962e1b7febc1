// The one clock. timeGetTime, GetTickCount and the performance counter read the same source:
// milliseconds in 32 bits that wrap after 2^32 ms. In headless mode the clock is virtual: it
// stands still until a test advances it or the main thread calls Sleep, so timing tests and
// demo playback do not depend on the machine.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

DWORD timeGetTime();
DWORD GetTickCount();
UINT timeBeginPeriod(UINT periodMs);
UINT timeEndPeriod(UINT periodMs);
// Microseconds; the frequency is 1,000,000.
bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);

// On the main thread with the virtual clock, advances the clock instead of waiting.
void Sleep(DWORD ms);

namespace Orvo::Platform {

// The clock as an unwrapped 64-bit millisecond count (timers compare these).
uint64_t ClockMs();
bool IsVirtualClock();
// Virtual clock only: move it forward or set it. Ignored with the real clock.
void AdvanceVirtualClock(uint64_t ms);
void SetVirtualClock(uint64_t ms);
// The thread that runs the window procedure, the pump and Sleep's virtual advance: the thread
// that started the process.
bool IsMainThread();

} // namespace Orvo::Platform
