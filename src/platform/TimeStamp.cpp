/*
 * Reads processor cycles on x86 and monotonic nanoseconds elsewhere, and offers the monotonic
 * clock as a reference with a fixed rate of 1000000000 ticks per second.
 */
#include "platform/TimeStamp.h"

#include <atomic>
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Orvo::Platform {

namespace {

std::atomic<int64_t (*)()> gTestSource{nullptr};

int64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds are widened before multiplying, since 3 s in nanoseconds already overflows a signed
    // 32-bit value; 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

int64_t ReadTimeStampCounter()
{
    if (auto source = gTestSource.load(std::memory_order_relaxed))
        return source();
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<int64_t>(__rdtsc());
#else
    return MonotonicNanoseconds();
#endif
}

bool QueryReferenceCounter(int64_t* count)
{
    if (!count)
        return false;
    *count = MonotonicNanoseconds();
    return true;
}

bool QueryReferenceFrequency(int64_t* frequency)
{
    if (!frequency)
        return false;
    *frequency = 1000000000;
    return true;
}

void SetTimeStampSourceForTest(int64_t (*source)()) { gTestSource.store(source); }

} // namespace Orvo::Platform
