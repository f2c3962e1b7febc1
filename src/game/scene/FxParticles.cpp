/*
 * Gives each effect a particle emitter of its own to feed, age and draw. Update starts from
 * Fx::Template, places the particle at a picked point of the owner or at a computed one, and then
 * steps the emitter whether or not anything was added, so existing particles keep ageing. Effects
 * that switch to additive mode put normal mode back. The portal and sleep effects also change
 * their owner while drawing, so there the order of Update and drawing matters.
 */
#include "game/scene/FxParticles.h"

#include "app/Random.h"
#include "game/scene/FxCommon.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <cmath>
#include <cstdlib>

namespace Orvo {

FxEmitterBase::FxEmitterBase(SceneObject* owner, float lifetime, bool pulse, float opacity) : QelFx(owner)
{
    // Keeps the pointer that Init returns; the destructor deletes it.
    emitter = (new ParticleEmitter())->Init(0, 0, 0, 0, 0, lifetime, 0, pulse, 0, true, opacity, 0, 0);
}

FxEmitterBase::~FxEmitterBase() { delete emitter; }

// ---- burn

CFxBurn::CFxBurn(SceneObject* owner) : FxEmitterBase(owner, 500, true, 255) { Fx::PlaySound("fire"); }

void CFxBurn::Update(float dt)
{
    t += dt * 0.01f;
    Particle p = Fx::Template();
    // A failed pick adds no particle this time. A hit gets full red, green from 100 to 199 and no
    // blue, so the flames run from orange towards yellow.
    if (Fx::PickOpaquePoint(owner, 5, 5, p)) {
        p.r = 255;
        p.g = 100 + CrtRand() % 100;
        p.b = 0;
        p.alpha = int(owner->alpha);
        emitter->Emit(p);
    }
    emitter->Update(dt * 0.1f);
}

void CFxBurn::Draw(Graphics* g)
{
    if (!Fx::On3D(g))
        return;
    g->SetDrawMode(DrawMode::Additive);
    emitter->opacity = owner->alpha;
    emitter->Draw(g, nullptr, IMAGE_FLARE, owner->scene, 0);
    g->SetDrawMode(DrawMode::Normal);
}

// ---- magic

CFxMagic::CFxMagic(SceneObject* owner) : FxEmitterBase(owner, 500, true, 255)
{
    Fx::PlaySound("Magic");
    // Recording the starting place keeps the first Draw from taking it for a move.
    lastX = int(owner->x);
    lastY = int(owner->y);
    lastScale = int(owner->scale);
}

void CFxMagic::Update(float dt)
{
    const float s = dt * 0.01f;
    countdown -= s;
    // While the countdown runs a spark is due on every Update; afterwards only when Draw has seen
    // the owner change.
    if (countdown > 0)
        emit = true;
    t += s;
    Particle p = Fx::Template();
    // The pick draws its random numbers whether or not a spark is due.
    if (Fx::PickOpaquePoint(owner, 5, 5, p) && emit) {
        // Cleared only after a successful pick, so a spark whose pick failed stays due.
        emit = false;
        p.r = CrtRand() % 255;
        p.g = CrtRand() % 255;
        p.b = CrtRand() % 255;
        p.alpha = int(owner->alpha);
        emitter->Emit(p);
    }
    emitter->Update(dt * 0.1f);
}

void CFxMagic::Draw(Graphics* g)
{
    g->SetDrawMode(DrawMode::Additive);
    emitter->opacity = owner->alpha;
    if (Fx::On3D(g))
        emitter->Draw(g, nullptr, IMAGE_FLARE, owner->scene, 0);
    g->SetDrawMode(DrawMode::Normal);
    const int x = int(owner->x), y = int(owner->y), sc = int(owner->scale);
    // Whole numbers are compared, so a move from 10.2 to 10.9 goes unnoticed. The check stands
    // outside the On3D test and works even when no sparks are drawn.
    if (x != lastX || y != lastY || sc != lastScale) {
        lastX = x;
        lastY = y;
        lastScale = sc;
        emit = true;
    }
}

// Counts in units of 100 dt, so "3" sparkles for 300; null or text without a number gives 0 and
// leaves the sparks to movement alone.
void CFxMagic::SetParam(const char* text) { countdown = float(std::atof(text ? text : "")); }

// ---- dust

CFxDust::CFxDust(SceneObject* owner, bool withSound) : FxEmitterBase(owner, 500, false, 255)
{
    if (withSound)
        Fx::PlaySound("stucco");
}

void CFxDust::Update(float dt)
{
    const float s = dt * 0.01f;
    t += s;
    accumulator += s;
    // A rate of 20 means one try about every 5 units of dt. There is at most one per Update, and
    // the time left over is dropped, also when the pick fails. A rate of 0 stops new dust.
    if (rate > 0 && accumulator > 1.0f / rate) {
        Particle p = Fx::Template();
        if (Fx::PickOpaquePoint(owner, 5, 5, p)) {
            int v = 100 + CrtRand() % 100;
            p.r = p.g = p.b = v;
            p.alpha = int(owner->alpha * 0.5f);
            emitter->Emit(p);
        }
        accumulator = 0;
    }
    emitter->Update(dt * 0.1f);
}

void CFxDust::Draw(Graphics* g)
{
    emitter->opacity = owner->alpha * 0.5f;
    emitter->Draw(g, nullptr, IMAGE_SMOKE, owner->scene, 0);
}

void CFxDust::SetParam(const char* text)
{
    rate = float(std::atof(text ? text : ""));
    // Credits a full interval, so the next Update with a positive dt tries a particle at once.
    if (rate > 0)
        accumulator = 1.0f / rate;
}

// ---- fountain

CFxFountain::CFxFountain(SceneObject* owner) : FxEmitterBase(owner, 1200, false, 255)
{
    emitter->gravity = 100;
}

void CFxFountain::Update(float dt)
{
    t += dt * 0.01f;
    // Ten particles per Update regardless of dt, from one fixed point and not from the owner's
    // place.
    for (int i = 0; i < 10; ++i) {
        Particle p = Fx::Template();
        p.x = 604;
        p.y = 100;
        p.vx = float(CrtRand() % 255 - 128) / 128.0f * 5;
        // Between 0 and -25, so no drop starts downward; ay then pulls it back.
        p.vy = -5 * std::fabs(float(CrtRand() % 255 - 128) / 128.0f * 5);
        p.ay = 2;
        int e = CrtRand() % 50;
        p.r = 100 + e;
        p.g = 100 + e;
        p.b = 200 + e;
        p.alpha = int(owner->alpha * 0.5f);
        p.depthLayer = -1;
        emitter->Emit(p);
    }
    emitter->Update(dt * 0.1f);
}

void CFxFountain::Draw(Graphics* g)
{
    if (!Fx::On3D(g))
        return;
    g->SetDrawMode(DrawMode::Additive);
    emitter->opacity = owner->alpha * 0.5f;
    emitter->Draw(g, nullptr, IMAGE_FLARE, owner->scene, 0);
    g->SetDrawMode(DrawMode::Normal);
}

// ---- portal

void EmitOnEllipse(SceneObject* owner, ParticleEmitter* emitter, float t, int r, int g, int b)
{
    const float w = Fx::ScaledWidth(owner), h = Fx::ScaledHeight(owner);
    const float a = -4 * t;
    // At t = 0 the point lies straight below the centre: for an owner 60 high it is 30 down, with
    // velocity (0, 10).
    const float px = owner->x + std::sin(a) * w * 0.5f;
    const float py = owner->y + std::cos(a) * h * 0.5f;
    const float dx = px - owner->x, dy = py - owner->y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // An owner without size puts the point on the centre, leaving no direction and a zero divisor.
    if (len <= 0)
        return;
    Particle p = Fx::Template();
    p.x = px;
    p.y = py;
    p.vx = dx / len * 10;
    p.vy = dy / len * 10;
    p.r = r;
    p.g = g;
    p.b = b;
    p.alpha = 255;
    emitter->Emit(p);
}

CFxPortal::CFxPortal(SceneObject* owner) : FxEmitterBase(owner, 200, true, 150) { Fx::PlaySound("Magic"); }

void CFxPortal::Update(float dt)
{
    const float s = dt * 0.01f;
    t += s;
    EmitOnEllipse(owner, emitter, t, 255, 100, 255);
    emitter->Update(s);
}

void CFxPortal::PreDraw(Graphics* g)
{
    // Only the drawing depends on g; the shift of the owner below happens without it too.
    if (g) {
        g->SetDrawMode(DrawMode::Additive);
        // Fades in from black: t = 0.5 gives (127, 50, 127), and t = 1 meets the fixed colour
        // without a jump.
        if (t < 1)
            g->SetColor(Color(int(255 * t), int(100 * t), int(255 * t), 255));
        else
            g->SetColor(Color(255, 100, 255, 255));
        g->SetModulateImages(true);
        if (IMAGE_FLARE)
            g->DrawImageRotated(IMAGE_FLARE, owner->x - IMAGE_FLARE->mWidth * 0.5f,
                                owner->y - IMAGE_FLARE->mHeight * 0.5f, double(3 * t));
        g->SetModulateImages(false);
        g->SetDrawMode(DrawMode::Normal);
    }
    // Added to the current place on every draw, not to a rest position.
    owner->y += 10 * std::sin(t);
}

void CFxPortal::Draw(Graphics* g)
{
    g->SetDrawMode(DrawMode::Additive);
    emitter->Draw(g, nullptr, IMAGE_FLARE, owner->scene, 0);
    g->SetDrawMode(DrawMode::Normal);
}

// ---- sleep

CFxSleep::CFxSleep(SceneObject* owner) : FxEmitterBase(owner, 500, true, 255)
{
    image = Fx::LoadImage(owner, "Data/Images/zzzz");
}

CFxSleep::~CFxSleep() { delete image; }

void CFxSleep::Update(float dt)
{
    // Visible between draws so that it still counts for clicks and scripts.
    owner->hidden = false;
    // Set before the pick because the particle copies it, and PreDraw left it at 0.
    owner->alpha = 255;
    t += dt * 0.01f;
    if (t > 0.2f) {
        Particle p = Fx::Template();
        if (Fx::PickOpaquePoint(owner, 1, 10, p)) {
            p.r = 50;
            p.g = 50;
            p.b = 200;
            p.alpha = int(owner->alpha);
            emitter->Emit(p);
        }
        // The wait restarts after a failed pick too.
        t = 0;
    }
    emitter->Update(dt * 0.1f);
}

void CFxSleep::PreDraw(Graphics* g)
{
    owner->hidden = true;
    owner->alpha = 0;
    if (!Fx::On3D(g))
        return;
    g->SetDrawMode(DrawMode::Additive);
    // A fixed value, because the owner's alpha has just been set to 0 and would blank the
    // particles.
    emitter->opacity = 255;
    emitter->Draw(g, nullptr, image, owner->scene, 0);
    g->SetDrawMode(DrawMode::Normal);
}

} // namespace Orvo
