// The profiler as the application reaches it. The profiler lives in a library above this one, so
// the program that links both installs its operations here; without them profiling is off.
#pragma once

#include <string>

namespace Orvo {

struct AppProfilerHooks {
    bool (*mIsRunning)() = nullptr;
    void (*mStart)(bool suspended) = nullptr;
    void (*mStop)() = nullptr;
    std::string (*mGetReport)() = nullptr;
    void (*mSuspend)(bool resume) = nullptr;
};

// Not owned; null removes them.
void SetAppProfilerHooks(const AppProfilerHooks* hooks);
const AppProfilerHooks* GetAppProfilerHooks();

// Keeps the profiler suspended for its lifetime (drawing and the deferred deletions are not
// timed); nothing without a profiler.
class ScopedProfilerSuspension {
public:
    ScopedProfilerSuspension()
    {
        const AppProfilerHooks* hooks = GetAppProfilerHooks();
        mSuspend = hooks ? hooks->mSuspend : nullptr;
        if (mSuspend)
            mSuspend(false);
    }
    ~ScopedProfilerSuspension()
    {
        if (mSuspend)
            mSuspend(true);
    }
    ScopedProfilerSuspension(const ScopedProfilerSuspension&) = delete;
    ScopedProfilerSuspension& operator=(const ScopedProfilerSuspension&) = delete;

private:
    void (*mSuspend)(bool resume) = nullptr;
};

} // namespace Orvo
