// Maps a time to a cel of a sprite sheet.
#pragma once

#include <vector>

namespace Orvo {

class CelAnimation {
public:
    enum { TYPE_NONE = 0, TYPE_ONCE = 1, TYPE_PINGPONG = 2, TYPE_LOOP = 3 };

    int mType = TYPE_NONE;
    int mFrameDelay = 1;
    int mNumCels = 1;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap;
    int mTotalTime = 0;

    void SetPerFrameDelay(int index, int delay);
    void Compute(int cels, int beginDelay, int endDelay);
    int GetCel(int time) const;
    int GetPerFrameCel(int time) const;
};

} // namespace Orvo
