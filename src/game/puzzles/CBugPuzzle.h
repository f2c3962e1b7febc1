// An insect with twelve legs in two rows: each click steps a leg's setting through -30, 0, 30;
// a leg of the first row is carried by the leg of the second row with the same number.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>

class CBugPuzzle : public CEventListener {
public:
    static constexpr int kLegs = 12;
    // The settings that stand the insect up, legs "Leg_1_1" to "Leg_1_6", then "Leg_2_1" to "Leg_2_6".
    static constexpr int kTargets[kLegs] = {30, 0, -30, -30, 0, 30, -30, 0, 30, 30, 0, -30};

    explicit CBugPuzzle(Orvo::QelFile* scene);
    ~CBugPuzzle() override;

    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    struct Leg {
        std::string name;
        int setting = 0;
        int target = 0;
        unsigned char up = 0;
        int parent = -1;
    };
    const Leg& LegAt(int i) const { return legs[i]; }
    bool IsSolved() const { return solved; }
    float Rise() const { return rise; }

private:
    Leg legs[kLegs];
    int pointerX = 0, pointerY = 0;
    float rise = 0;
    bool solved = false;
};
