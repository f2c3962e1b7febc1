// The processor's time-stamp counter, and a real-time reference counter to calibrate it against.
// Both run in real time even when the game clock is virtual: they measure the machine, not the
// game.
#pragma once

#include <cstdint>

namespace Orvo::Platform {

// Cycles since an arbitrary start (the time-stamp counter where the processor has one,
// otherwise nanoseconds of the monotonic clock).
int64_t ReadTimeStampCounter();

// A monotonic counter and its ticks per second; false when there is none.
bool QueryReferenceCounter(int64_t* count);
bool QueryReferenceFrequency(int64_t* frequency);

// Tests only: replaces the time-stamp counter with a function of their own (null restores it).
void SetTimeStampSourceForTest(int64_t (*source)());

} // namespace Orvo::Platform
