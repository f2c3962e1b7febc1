// A net of ropes lying in layers: a rope can be taken away only once no rope lying over it is
// left (a covered one flashes instead); solved when every rope is gone. The ropes are the
// scene's objects named "ROPE..."; the scene's order is their layer order.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>

namespace Orvo {
class SceneObject;
}

class CNet : public CEventListener {
public:
    explicit CNet(Orvo::QelFile* scene);
    ~CNet() override;

    void Update(float dt) override;
    void PreDraw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    float FlashTime() const { return flashTime; }
    int Flashing() const { return flashing; }
    bool IsSolved() const { return solved; }

private:
    Orvo::SceneObject* FlashingObject() const;

    bool solved = false;
    float flashTime = 0;
    int flashing = 0; // scene index
};
