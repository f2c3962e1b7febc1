// Four hanging weights moved up and down; each drags its partner the other way. Solved on a
// release that finds all four at their marks. In play while the script keeps "T14" hidden.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CWeightsPuzzle : public CEventListener {
public:
    explicit CWeightsPuzzle(Orvo::QelFile* scene);
    ~CWeightsPuzzle() override;

    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override { return false; }
    std::string GetInstructions() override;

    static constexpr float kTop = -85.0f, kBottom = 237.0f;

    Orvo::SceneObject* carried = nullptr;
    int lastX = 0, lastY = 0;
    float soundCooldown = 0.0f;

private:
    Orvo::SceneObject* Find(const char* name) const;
};
