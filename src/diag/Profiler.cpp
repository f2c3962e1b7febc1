/*
 * Times named regions by buffering time-stamped enter and leave samples and folding them later
 * into one timer per name, all held in a single shared state. ProfilerStart empties the timers and
 * the buffer, ProfilerEnter and ProfilerLeave add samples while a run is on, and ProfilerStop
 * folds what is left and turns cycles into milliseconds. The report is therefore meant to be read
 * after the stop. The conversion rests on a cycle rate that is measured once against the reference
 * counter and then kept.
 */
#include "diag/Profiler.h"

#include "app/Strings.h"
#include "platform/Threads.h"
#include "platform/TimeStamp.h"

#include <cctype>
#include <map>
#include <vector>

namespace Orvo {

namespace {

// Case-insensitive order of C strings, as stricmp compares them.
struct NoCaseLess {
    // Names that differ only in case share one timer, and a prefix sorts first: "Draw" equals
    // "DRAW" and comes before "DrawText".
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            int ca = std::tolower(static_cast<unsigned char>(a[i]));
            int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};

struct ProfilerState {
    std::map<std::string, ProfileTimer, NoCaseLess> mTimers;
    std::vector<ProfileSample> mSamples;
    // The number of valid entries in mSamples; the vector keeps its size between folds so that its
    // slots are reused.
    size_t mSampleCount = 0;
    bool mRunning = false;
    int mDepth = 0;
    int64_t mOverhead = 0;
    int64_t mStartTimeStamp = 0;
    double mTotalTime = 0;
    int mSuspendDepth = 0;
    int64_t mCyclesPerSecond = 0;
};

ProfilerState& State()
{
    static ProfilerState state;
    return state;
}

} // namespace

void ProfilerStart(bool suspended)
{
    ProfilerState& s = State();
    s.mTimers.clear();
    s.mSampleCount = 0;
    s.mDepth = 0;
    s.mOverhead = 0;
    // With suspended set the flag stays as it was: the timers are emptied, but no samples are
    // taken unless a run was already on.
    if (!suspended)
        s.mRunning = true;
    s.mStartTimeStamp = Platform::ReadTimeStampCounter();
}

void ProfilerStop()
{
    ProfilerState& s = State();
    int64_t end = Platform::ReadTimeStampCounter();
    ProfilerProcessSamples();
    s.mRunning = false;
    double rate = double(GetCPUCyclesPerSecond());
    s.mTotalTime = double(end - s.mOverhead - s.mStartTimeStamp) * 1000.0 / rate;
    for (auto& entry : s.mTimers) {
        ProfileTimer& t = entry.second;
        t.mTotalTime = double(t.mCycles) * 1000.0 / rate;
        // Converted in place, so a run may be stopped only once: 6,000,000 cycles at 3,000,000,000
        // per second become 2 ms, and a second pass would scale those 2 again.
        t.mLongest = t.mLongest * 1000.0 / rate;
    }
}

bool ProfilerIsRunning() { return State().mRunning; }

std::string ProfilerGetReport()
{
    ProfilerState& s = State();
    std::string report = FormatString("Total Time: %.2f\n", s.mTotalTime);
    for (const auto& entry : s.mTimers) {
        const ProfileTimer& t = entry.second;
        // A timer is created by an enter, so mCalls is at least 1 in the average. A nested region
        // also counts in the one around it, so the percentages can add up to more than 100.
        report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", t.mName.c_str(),
                               t.mCalls, t.mTotalTime / s.mTotalTime * 100.0, t.mTotalTime,
                               t.mTotalTime / t.mCalls, t.mLongest);
    }
    return report;
}

void ProfilerEnter(const char* name)
{
    ProfilerState& s = State();
    if (!s.mRunning)
        return;
    ++s.mDepth;
    ProfileSample sample;
    sample.mName = name;
    sample.mTimeStamp = Platform::ReadTimeStampCounter();
    sample.mEnter = true;
    ProfilerAddSample(sample);
}

void ProfilerLeave(const char* name)
{
    ProfilerState& s = State();
    if (!s.mRunning)
        return;
    ProfileSample sample;
    sample.mName = name;
    sample.mTimeStamp = Platform::ReadTimeStampCounter();
    sample.mEnter = false;
    ProfilerAddSample(sample);
    int before = s.mDepth--;
    if (before == 1)
        ProfilerProcessSamples();
}

void ProfilerAddSample(const ProfileSample& sample)
{
    ProfilerState& s = State();
    if (s.mSampleCount < s.mSamples.size())
        s.mSamples[s.mSampleCount] = sample;
    else
        s.mSamples.push_back(sample);
    ++s.mSampleCount;
}

void ProfilerProcessSamples()
{
    ProfilerState& s = State();
    int64_t start = Platform::ReadTimeStampCounter();
    for (size_t i = 0; i < s.mSampleCount; ++i)
        ProfilerFoldSample(s.mSamples[i]);
    s.mSampleCount = 0;
    s.mOverhead += Platform::ReadTimeStampCounter() - start;
}

void ProfilerFoldSample(const ProfileSample& sample)
{
    ProfilerState& s = State();
    const char* name = sample.mName ? sample.mName : "";
    if (sample.mEnter) {
        auto it = s.mTimers.find(name);
        if (it == s.mTimers.end()) {
            it = s.mTimers.emplace(name, ProfileTimer()).first;
            it->second.mName = name;
        }
        ProfileTimer& t = it->second;
        ++t.mCalls;
        // Only the outermost enter of a name sets the start, so recursion is not counted twice:
        // enters at 100 and 150 with leaves at 180 and 300 give two calls and 200 cycles.
        if (++t.mNesting == 1)
            t.mStart = sample.mTimeStamp;
        return;
    }
    auto it = s.mTimers.find(name);
    // A leave whose name was not entered in this run has no start to measure from and is dropped.
    if (it == s.mTimers.end())
        return;
    ProfileTimer& t = it->second;
    if (--t.mNesting == 0) {
        int64_t span = sample.mTimeStamp - t.mStart;
        t.mCycles += span;
        if (double(span) > t.mLongest)
            t.mLongest = double(span);
    }
}

void ProfilerSuspend(bool resume)
{
    ProfilerState& s = State();
    if (!resume)
        ++s.mSuspendDepth;
    else if (s.mSuspendDepth > 0)
        --s.mSuspendDepth;
}

int64_t GetCPUCyclesPerSecond()
{
    ProfilerState& s = State();
    if (s.mCyclesPerSecond <= 0) {
        int64_t measured = MeasureCPUCyclesPerSecond();
        // A failed measurement is kept as 1, so that divisions by the rate do not meet zero and
        // the measuring is not repeated.
        s.mCyclesPerSecond = measured > 0 ? measured : 1;
    }
    return s.mCyclesPerSecond;
}

int64_t MeasureCPUCyclesPerSecond()
{
    HANDLE thread = GetCurrentThread();
    int priority = GetThreadPriority(thread);
    // A higher priority makes it less likely that another thread runs between the two counter
    // reads; both ways out restore the old one.
    SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);

    int64_t frequency = 0;
    if (!Platform::QueryReferenceFrequency(&frequency) || frequency <= 0) {
        SetThreadPriority(thread, priority);
        return 0;
    }
    int64_t now = 0;
    Platform::QueryReferenceCounter(&now);
    // Busy-waits for a hundredth of a second and scales up: at a frequency of 10,000,000 it waits
    // 100,000 ticks, and 30,000,000 cycles in that time give 3,000,000,000 per second.
    int64_t target = now + frequency / 100;
    int64_t first = Platform::ReadTimeStampCounter();
    while (now < target)
        Platform::QueryReferenceCounter(&now);
    int64_t second = Platform::ReadTimeStampCounter();

    SetThreadPriority(thread, priority);
    return (second - first) * 100;
}

// Reads the kept rate without measuring, so it gives 0 until GetCPUCyclesPerSecond has run;
// 3,000,000,000 gives 3000.
int64_t GetCPUCyclesPerMicrosecond() { return State().mCyclesPerSecond / 1000000; }

bool CPUCycleCounterStart(int64_t* counter)
{
    *counter = Platform::ReadTimeStampCounter();
    return true;
}

// Replaces the start stamp in *counter with the elapsed cycles, so each stop needs a start of its
// own.
bool CPUCycleCounterStop(int64_t* counter)
{
    *counter = Platform::ReadTimeStampCounter() - *counter;
    return true;
}

// The pointer leads into the timer map and is valid until the next ProfilerStart clears it.
const ProfileTimer* ProfilerFindTimer(const char* name)
{
    ProfilerState& s = State();
    auto it = s.mTimers.find(name ? name : "");
    return it == s.mTimers.end() ? nullptr : &it->second;
}

int ProfilerGetSuspendDepth() { return State().mSuspendDepth; }

} // namespace Orvo
