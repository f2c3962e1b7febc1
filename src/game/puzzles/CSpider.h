// Eight legs that swing in 30-degree steps, each bounded by its neighbours, until they show the
// spider's pose.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CSpider : public CEventListener {
public:
    static constexpr int kLegs = 8;
    // The pose, legs "LEG_1" to "LEG_8"; it keeps the order the bounds allow.
    static constexpr int kTargetPose[kLegs] = {-30, -30, 0, 30, 60, 30, 0, -30};

    explicit CSpider(Orvo::QelFile* scene);
    ~CSpider() override;

    void Update(float) override {}
    void MouseDown(int x, int y, int clickCount) override;

    bool IsSolved() const { return solved; }
    float LegAngle(int k) const;
    bool DirectionUp(int k) const { return up[k] != 0; }

private:
    // One step of leg k; true when its angle changed.
    bool Step(int k, bool rebound);
    float Angle(int k) const;

    Orvo::SceneObject* legs[kLegs] = {};
    unsigned char up[kLegs] = {};
    bool solved = false;
};
