// Sparks thrown from the corridor's fuse box while it stands open and the fuse is not yet set.
// The sparks are made and aged all the time and only drawn under that condition, so they appear
// mid-flight when it turns.
#pragma once

#include "game/shell/CEventListener.h"

#include <memory>

namespace Orvo {
class ParticleEmitter;
}

class CSparkEffect : public CEventListener {
public:
    explicit CSparkEffect(Orvo::QelFile* scene);
    ~CSparkEffect() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;

    const Orvo::ParticleEmitter& GetEmitter() const { return *emitter; }
    // Whether Draw draws the sparks now.
    bool SparksShown() const;

private:
    std::unique_ptr<Orvo::ParticleEmitter> emitter;
    float sparkTimer = 0;
};
