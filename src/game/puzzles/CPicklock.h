// Five spring bars of a lock raised one after the other, each to its own height, with a pick
// that follows the bar being worked; a wrong height drops every bar again.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>
#include <vector>

namespace Orvo {
class SceneObject;
}

class CPicklock : public CEventListener {
public:
    static constexpr int kBars = 5;
    // The lock's code: the level (0 to 3) each bar must be set at.
    static const int kCode[kBars];

    explicit CPicklock(Orvo::QelFile* scene);
    ~CPicklock() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    int Level(int bar) const { return levels[bar]; }
    int CurrentBar() const { return current; }
    const Orvo::SceneObject* Held() const { return held; }
    float FallSpeed() const { return fallSpeed; }
    bool IsSolved() const { return solved; }

private:
    int FrameHeight(const Orvo::SceneObject* o) const;
    int FrameWidth(const Orvo::SceneObject* o) const;

    int pointerX = 0, pointerY = 0;
    bool solved = false;
    int anchorX = 0, anchorY = 0;
    int floorY = 360;
    float fallSpeed = 0;
    std::vector<int> code;
    std::vector<int> levels;
    Orvo::SceneObject* bars[kBars] = {};
    Orvo::SceneObject* pick = nullptr;
    // The held bar's level (0.5 to 4.5) is kept in its home y.
    Orvo::SceneObject* held = nullptr;
    int current = 0;
    float slideCooldown = 0;
};
