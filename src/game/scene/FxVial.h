// The potion vial of the spell-brewing sequence, driven by script flags, and the glow it grows
// once every needed component is in.
#pragma once

#include "game/scene/FxParticles.h"

#include <string>

namespace Orvo {

class CFxVialReady : public FxEmitterBase {
public:
    explicit CFxVialReady(SceneObject* owner);
    void PreDraw(Graphics* g) override;
    void Draw(Graphics* g) override;
    void Update(float dt) override;

    float red = 0, green = 0, blue = 0;
};

class CFxVial : public FxEmitterBase {
public:
    explicit CFxVial(SceneObject* owner);
    ~CFxVial() override;
    void PreDraw(Graphics* g) override;
    void Draw(Graphics* g) override;
    void Update(float dt) override;

    Image* dustImage = nullptr;
    Image* recipeImage = nullptr;
    float readyTime = 0;
    bool recipeShown = false;
    int usedCount = 0;
    int neededCount = 0;
    float shakeTime = 0;
    // What the last tremble added to the owner's x, taken back before the next one.
    float trembleX = 0;
    CFxVialReady* ready = nullptr;

private:
    void DrawTip(Graphics* g, const std::string& text, float tx, float ty);
};

} // namespace Orvo
