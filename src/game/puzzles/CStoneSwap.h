// Three coloured stones in the four slots around a gear that turns in quarter turns and can
// carry one stone between slots; the stones must reach their home slots. Waits while "GEAR" is
// invisible. Each stone's slot (0 to 3, -1 on the gear) is kept in its first work value.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>

namespace Orvo {
class SceneObject;
}

class CStoneSwap : public CEventListener {
public:
    static constexpr int kStones = 3;

    explicit CStoneSwap(Orvo::QelFile* scene);
    ~CStoneSwap() override;

    void Update(float dt) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    // Stones: 0 "ORANGE", 1 "GREEN", 2 "BLUE".
    int Slot(int stone) const;
    int GearPosition() const { return gearPosition; }
    int Carried() const { return carried; }
    bool Turning() const { return turning; }
    bool Moving() const { return moving; }
    bool IsSolved() const { return solved; }

private:
    bool Waiting() const;

    bool solved = false;
    int gearPosition = 0;
    bool turning = false;
    Orvo::SceneObject* gear = nullptr;
    Orvo::SceneObject* pin = nullptr;
    int carried = -1;
    Orvo::SceneObject* stones[kStones] = {};
    bool moving = false;
};
