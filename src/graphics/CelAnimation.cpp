/*
 * Turns a time into a cel number, from one shared frame delay or a list of delays per frame.
 * Compute has to run first: it fixes the number of frames, fills gaps in the delay list and adds
 * up the total time. GetCel then wraps the time by that total, or holds the last frame for
 * TYPE_ONCE, and passes the frame through the frame map if there is one.
 */
#include "graphics/CelAnimation.h"

#include <cstddef>

using std::size_t;

namespace Orvo {

void CelAnimation::SetPerFrameDelay(int index, int delay)
{
    if (index < 0)
        return;
    // Slots skipped by the resize get 0, which Compute replaces with mFrameDelay.
    if (index >= int(mPerFrameDelay.size()))
        mPerFrameDelay.resize(size_t(index) + 1, 0);
    mPerFrameDelay[size_t(index)] = delay;
}

void CelAnimation::Compute(int cels, int beginDelay, int endDelay)
{
    mNumCels = cels > 0 ? cels : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;
    // Four cels give the map 0, 1, 2, 3, 2, 1: each end appears once, so a repeat does not show it
    // for two frames running.
    if (mType == TYPE_PINGPONG && mNumCels > 1) {
        mFrameMap.clear();
        for (int i = 0; i < cels; ++i)
            mFrameMap.push_back(i);
        for (int i = cels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mNumCels = int(mFrameMap.size());
    if (beginDelay > 0)
        SetPerFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetPerFrameDelay(mNumCels - 1, endDelay);
    if (mPerFrameDelay.empty()) {
        mTotalTime = mNumCels * mFrameDelay;
    } else {
        mPerFrameDelay.resize(size_t(mNumCels), 0);
        mTotalTime = 0;
        for (int& d : mPerFrameDelay) {
            if (d < 1)
                d = mFrameDelay;
            mTotalTime += d;
        }
    }
    if (!mFrameMap.empty())
        mFrameMap.resize(size_t(mNumCels), 0);
}

int CelAnimation::GetPerFrameCel(int time) const
{
    // With delays 10 and 20, time 15 becomes 5, then -15, so frame 1 is returned.
    for (int frame = 0; frame < mNumCels; ++frame) {
        int delay = frame < int(mPerFrameDelay.size()) ? mPerFrameDelay[size_t(frame)] : mFrameDelay;
        time -= delay;
        if (time < 0)
            return frame;
    }
    return mNumCels - 1;
}

int CelAnimation::GetCel(int time) const
{
    // Before Compute there is no total time to wrap by: the animation shows its first frame.
    if (mTotalTime <= 0 || mNumCels <= 0)
        return mFrameMap.empty() ? 0 : mFrameMap[0];
    int frame;
    if (mType == TYPE_ONCE && time >= mTotalTime) {
        if (!mFrameMap.empty())
            return mFrameMap.back();
        return mNumCels - 1;
    }
    time %= mTotalTime;
    // A C++ remainder keeps the sign: -3 % 10 is -3, which becomes 7 here.
    if (time < 0)
        time += mTotalTime;
    if (mPerFrameDelay.empty())
        frame = (time / (mFrameDelay > 0 ? mFrameDelay : 1)) % mNumCels;
    else
        frame = GetPerFrameCel(time);
    if (!mFrameMap.empty())
        return frame < int(mFrameMap.size()) ? mFrameMap[size_t(frame)] : mFrameMap.back();
    return frame;
}

} // namespace Orvo
