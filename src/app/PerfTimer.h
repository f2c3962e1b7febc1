// A stopwatch on the high-resolution clock, in milliseconds.
#pragma once

#include <cstdint>

namespace Orvo {

class PerfTimer {
public:
    PerfTimer();
    void Start();
    void Stop();
    double GetDuration();

    int64_t mStart = 0; // counter ticks
    double mDuration = 0;
    bool mRunning = false;

private:
    void CalcDuration();
};

// The stopwatch the frame-rate overlay restarts and reads.
PerfTimer& GetGlobalPerfTimer();

} // namespace Orvo
