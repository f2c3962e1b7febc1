// A process-wide profiler of named timers on the processor's time-stamp counter. Enter and leave
// only buffer a sample; the samples are folded into the per-name timers when the outermost region
// is left, and that folding is measured and taken out of the run's total. No locks: callers keep
// every call on one thread.
#pragma once

#include <cstdint>
#include <string>

namespace Orvo {

struct ProfileSample {
    const char* mName = nullptr;
    int64_t mTimeStamp = 0;
    bool mEnter = false;
};

struct ProfileTimer {
    std::string mName;
    int64_t mStart = 0;
    int64_t mCycles = 0;
    double mTotalTime = 0;
    // Cycles while a run goes on, milliseconds once it is stopped.
    double mLongest = 0;
    int mNesting = 0;
    int mCalls = 0;
};

void ProfilerStart(bool suspended = false);
void ProfilerStop();
bool ProfilerIsRunning();
std::string ProfilerGetReport();
// The name must stay valid until the region's samples are folded (string constants do).
void ProfilerEnter(const char* name);
void ProfilerLeave(const char* name);
void ProfilerAddSample(const ProfileSample& sample);
void ProfilerProcessSamples();
void ProfilerFoldSample(const ProfileSample& sample);
void ProfilerSuspend(bool resume);

int64_t GetCPUCyclesPerSecond();
int64_t MeasureCPUCyclesPerSecond();
int64_t GetCPUCyclesPerMicrosecond();
bool CPUCycleCounterStart(int64_t* counter);
bool CPUCycleCounterStop(int64_t* counter);

// Tests only: the figures of one timer (null when there is none) and the suspension depth.
const ProfileTimer* ProfilerFindTimer(const char* name);
int ProfilerGetSuspendDepth();

} // namespace Orvo
