/*
 * Measures elapsed milliseconds on a steady clock, so changes to the system time do not disturb
 * it. Reading a running timer refreshes the result; a stopped one keeps its last.
 */
#include "app/PerfTimer.h"

#include <chrono>

namespace Orvo {

namespace {

int64_t CounterNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int64_t kCounterFrequency = 1000000000;

} // namespace

PerfTimer::PerfTimer() = default;

void PerfTimer::Start()
{
    mRunning = true;
    mStart = CounterNow();
}

void PerfTimer::Stop()
{
    if (mRunning)
        CalcDuration();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        CalcDuration();
    return mDuration;
}

void PerfTimer::CalcDuration()
{
    int64_t elapsed = CounterNow() - mStart;
    // For 1,234,567 ns the whole part is 1 and the remainder adds 0.234567, giving 1.234567 ms.
    mDuration = double(elapsed * 1000 / kCounterFrequency) + double(elapsed * 1000 % kCounterFrequency) / kCounterFrequency;
}

PerfTimer& GetGlobalPerfTimer()
{
    static PerfTimer timer;
    return timer;
}

} // namespace Orvo
