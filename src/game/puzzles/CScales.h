// A balance with two pans and five weights of hidden masses. The player carries weights between
// their rests, the pans and five target spots; the beam tips toward the heavier pan. A second
// after a drop, five targets holding the weights heaviest first solve it, and the balance rises
// out of view. Nothing happens while the magnet still hangs in front ("TARGET_MAGNET" shown).
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CScales : public CEventListener {
public:
    struct WeightSlot {
        int weight = -1;
        int x = 0, y = 0;
    };
    static constexpr int kWeights = 5;
    static constexpr int kSlots = 12;
    static constexpr int kFirstTarget = 5;
    static constexpr int kLeftPan = 10;
    static constexpr int kRightPan = 11;
    // The mass value of each weight "S1".."S5"; the location's clues tell the order.
    static constexpr int kMass[kWeights] = {2, 4, 0, 3, 1};

    explicit CScales(Orvo::QelFile* scene);
    ~CScales() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    bool IsSolved() const { return solved; }
    int Carried() const { return carried; }
    const WeightSlot& Slot(int i) const { return slots[i]; }
    float Tilt() const { return tilt; }
    float TiltTarget() const { return tiltTarget; }
    float Rise() const { return rise; }
    float CheckTimer() const { return checkTimer; }

private:
    bool Open() const;
    bool InSolvedOrder() const;
    Orvo::SceneObject* Find(const char* name) const;

    float checkTimer = 0;
    bool solved = false;
    int carried = -1;
    int source = -1;
    WeightSlot slots[kSlots];
    Orvo::SceneObject* weights[kWeights] = {};
    float tilt = 0, tiltSpeed = 0;
    float rise = 0;
    float tiltTarget = 0;
};
