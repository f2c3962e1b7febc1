// Effects that surround their owner with particles from an emitter of their own.
#pragma once

#include "game/scene/QelFx.h"

namespace Orvo {

// Only pointers to these are needed here; the .cpp that creates and deletes the objects has the
// full types.
class Image;
class ParticleEmitter;

// Owns the emitter from construction to destruction. Subclasses decide what is emitted and drawn,
// and advance t themselves, as the base never does.
class FxEmitterBase : public QelFx {
public:
    FxEmitterBase(SceneObject* owner, float lifetime, bool pulse, float opacity);
    ~FxEmitterBase() override;

    ParticleEmitter* emitter = nullptr;
    float t = 0;
};

class CFxBurn : public FxEmitterBase {
public:
    explicit CFxBurn(SceneObject* owner);
    void Draw(Graphics* g) override;
    void Update(float dt) override;
};

class CFxMagic : public FxEmitterBase {
public:
    explicit CFxMagic(SceneObject* owner);
    void Draw(Graphics* g) override;
    void Update(float dt) override;
    void SetParam(const char* text) override;

    float countdown = 1.0f;
    // Carries a change seen in Draw over to the next Update; the countdown sets it too, and an
    // emitted spark clears it.
    bool emit = false;
    // The owner's place and scale as Draw last saw them, cut to whole numbers.
    int lastX = 0, lastY = 0, lastScale = 0;
};

class CFxDust : public FxEmitterBase {
public:
    CFxDust(SceneObject* owner, bool withSound);
    void Draw(Graphics* g) override;
    void Update(float dt) override;
    void SetParam(const char* text) override;

    float rate = 20;
    // Time since the last try; a new one is due once it passes 1 / rate.
    float accumulator = 0;
};

class CFxFountain : public FxEmitterBase {
public:
    explicit CFxFountain(SceneObject* owner);
    void Draw(Graphics* g) override;
    void Update(float dt) override;
};

class CFxPortal : public FxEmitterBase {
public:
    explicit CFxPortal(SceneObject* owner);
    void PreDraw(Graphics* g) override;
    void Draw(Graphics* g) override;
    void Update(float dt) override;
};

class CFxSleep : public FxEmitterBase {
public:
    explicit CFxSleep(SceneObject* owner);
    ~CFxSleep() override;
    void PreDraw(Graphics* g) override;
    void Update(float dt) override;

    // Loaded for this effect and deleted with it.
    Image* image = nullptr;
};

// Throws one particle off the owner along an ellipse turning with angle -4 t (portal and vial glow).
void EmitOnEllipse(SceneObject* owner, ParticleEmitter* emitter, float t, int r, int g, int b);

} // namespace Orvo
