#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

// Seven numbered dials of a suitcase lock; three are fixed at their values and blink.
class CSuitcasePuzzle : public CEventListener {
public:
    explicit CSuitcasePuzzle(Orvo::QelFile* scene);
    ~CSuitcasePuzzle() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int, int, int) override {}
    bool IsInPlay() override { return true; }
    std::string GetInstructions() override;

    // The combination (game content); dials 0, 3 and 6 are fixed to theirs.
    static constexpr int kTarget[7] = {3, 5, 1, 6, 0, 2, 4};
    static bool IsFixed(int dial) { return dial == 0 || dial == 3 || dial == 6; }

    int shown[7] = {};
    int pending[7] = {};
    float timer = 0;
    int turning = -1;
    float clock = 0;
    int mouseX = 0, mouseY = 0;

private:
    Orvo::SceneObject* faces[8] = {};
    Orvo::SceneObject* blur = nullptr;
};
