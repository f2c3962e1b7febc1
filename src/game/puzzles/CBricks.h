// Bricks dragged horizontally or vertically (by the pointer's motion) until "BLOCK_1" leaves the
// frame through the exit at the bottom left. Starts once the spring has been used.
#pragma once

#include "game/puzzles/SlidingLanes.h"
#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CBricks : public CEventListener {
public:
    explicit CBricks(Orvo::QelFile* scene);
    ~CBricks() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    const Orvo::SceneObject* Dragged() const { return drag.dragged; }
    bool IsSolved() const { return solved; }

private:
    void ResetLayout();
    static bool SpringUsed();

    SlidingLanes::AxisDrag drag;
    Orvo::SceneObject* target = nullptr;
    float time = 0;
    float cooldown = 0;
    bool solved = false;
};
