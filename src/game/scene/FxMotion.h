// Effects that move, tint or decorate their owner without particles.
#pragma once

#include "game/scene/QelFx.h"

namespace Orvo {

class CFxShakeFlare : public QelFx {
public:
    using QelFx::QelFx;
    void PreDraw(Graphics* g) override;
    void Draw(Graphics* g) override;
    void Update(float dt) override;

    // Falls from 2 to below 0; the owner shakes while it is above 1, and the flare shows while it
    // is above 0.
    float c = 2.0f;
};

class CFxFlare : public QelFx {
public:
    using QelFx::QelFx;
    void Draw(Graphics* g) override;
    void Update(float dt) override;

    float c = 2.0f;
};

class CFxFloat : public QelFx {
public:
    using QelFx::QelFx;
    void PreDraw(Graphics* g) override;
    void Update(float dt) override;

    float t = 0;
};

class CFxFollowCursor : public QelFx {
public:
    using QelFx::QelFx;
    void PreDraw(Graphics* g) override;
};

class CFxSoftColor : public QelFx {
public:
    explicit CFxSoftColor(SceneObject* owner);
    void Update(float dt) override;
    void SetParam(const char* text) override;

    // The tint being approached; the current one lives in the owner.
    int red = 0, green = 0, blue = 0;
};

class CFxMagicHit : public QelFx {
public:
    using QelFx::QelFx;
    void Draw(Graphics* g) override;
    void Update(float dt) override;

    float c = 2.0f;
    // True only while Draw is redrawing the owner.
    bool guard = false;
};

class CChargeHit : public QelFx {
public:
    explicit CChargeHit(SceneObject* owner);
    void Draw(Graphics* g) override;
    void Update(float dt) override;
    void SetParam(const char* text) override;

    // Both ends are in scene coordinates; Draw adds the scene's offset.
    int targetX = 890, targetY = 470;
    int fromX = 280, fromY = 239;
    // Strength of the running strike, from 1 down to 0; it stays 0 while countdown is running.
    float level = 0;
    float decay = 10;
    float countdown = 0;
};

} // namespace Orvo
