/*
 * Moves, tints and flashes a scene object, either by rewriting the owner's fields or by drawing
 * over it. In the timed effects Update advances a clock, and PreDraw and Draw turn it into
 * positions, sizes and alpha. The flashes share one curve, the absolute sine of a falling value
 * times pi/2, which is zero at 2 and 0 and full at 1. Shakes are measured from the owner's home
 * point, so they don't add up from draw to draw.
 */
#include "game/scene/FxMotion.h"

#include "app/Random.h"
#include "game/scene/FxCommon.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace Orvo {

namespace {

constexpr float kPi = 3.14159265358979f;

// Without a scene the width is 0, which brings the flare sizes and the shake range below to 0 as
// well.
int OwnerWidth(SceneObject* o) { return o->scene ? o->scene->GetObjectWidth(o->scene->PositionOf(o)) : 0; }

void DrawFlare(Graphics* g, SceneObject* o, int d)
{
    if (IMAGE_FLARE && d > 0)
        g->DrawImage(IMAGE_FLARE, Rect(int(o->x) - d / 2, int(o->y) - d / 2, d, d),
                     Rect(0, 0, IMAGE_FLARE->mWidth, IMAGE_FLARE->mHeight));
}

// The remainder is at most 254, so the wait stays under 3; a remainder of 51 gives 1 + 2 * 0.2 =
// 1.4.
float NewCountdown() { return 1 + 2 * float(CrtRand() % 255) / 255.0f; }

} // namespace

// ---- shakeflare

void CFxShakeFlare::Update(float dt) { c -= dt * 0.005f; }

void CFxShakeFlare::PreDraw(Graphics*)
{
    if (c <= 1)
        return;
    // The range widens as c falls from 2 to 1: a width of 200 at c = 1.5 gives a = 10, an offset
    // of -5 to 4. Near c = 2 it is 0, and the check below keeps that from being a divisor.
    int a = int(OwnerWidth(owner) * (2 - c) / 10);
    if (a > 0) {
        owner->x = owner->homeX + float(CrtRand() % a - a / 2);
        owner->y = owner->homeY + float(CrtRand() % a - a / 2);
    }
}

void CFxShakeFlare::Draw(Graphics* g)
{
    if (c <= 0)
        return;
    float e = std::fabs(std::sin(c * kPi / 2));
    int d = int(OwnerWidth(owner) * e * 10);
    g->SetModulateImages(true);
    g->SetColor(Color(255, 0, 255, 255));
    DrawFlare(g, owner, d);
    g->SetModulateImages(false);
    g->SetDrawMode(DrawMode::Normal);
}

// ---- flare

void CFxFlare::Update(float dt) { c -= dt * 0.005f; }

void CFxFlare::Draw(Graphics* g)
{
    if (c <= 0)
        return;
    float e = std::fabs(std::sin(c * kPi / 2));
    int d = int(OwnerWidth(owner) * e * 4);
    g->SetModulateImages(true);
    g->SetColor(Color(255, 255, 155, 255));
    g->SetDrawMode(DrawMode::Additive);
    DrawFlare(g, owner, d);
    g->SetModulateImages(false);
    g->SetDrawMode(DrawMode::Normal);
}

// ---- float

void CFxFloat::Update(float dt) { t += dt * 0.01f; }

void CFxFloat::PreDraw(Graphics*)
{
    // Computed afresh from t and the home height, so the motion can't drift.
    owner->y = owner->homeY + std::sin(t) * 3;
    owner->angle = std::sin(t * 0.5f) * 2;
    owner->scale = std::cos(t * 3) + 102;
    owner->InvalidateQuad();
}

// ---- follow_cursor

void CFxFollowCursor::PreDraw(Graphics*)
{
    int x = 0, y = 0;
    auto& host = GetEffectHost();
    // With no callback set or no position to give, the owner stays where it was.
    if (host.cursorPosition && host.cursorPosition(x, y)) {
        // The pointer is in view pixels; the object is drawn shifted by its scene's offset and its
        // layer's parallax (the 4:3 view's middle, a full screen's cropped top), so take them back.
        const QelFile* sc = owner->scene;
        owner->x = float(x) - (sc ? sc->offsetX + sc->ParallaxOf(owner->depthLayer) : 0.0f);
        owner->y = float(y) - (sc ? sc->offsetY : 0);
        owner->InvalidateQuad();
    }
}

// ---- softcolor

CFxSoftColor::CFxSoftColor(SceneObject* owner) : QelFx(owner) { SetParam(""); }

// The text is ignored; each call draws a new target tint for Update to approach. The constructor
// calls this to get a first target.
void CFxSoftColor::SetParam(const char*)
{
    red = CrtRand() % 255;
    green = CrtRand() % 255;
    blue = CrtRand() % 255;
}

void CFxSoftColor::Update(float)
{
    // One unit per Update whatever dt is, so a channel going from 255 to 55 needs 200 updates.
    auto step = [](int& v, int target) {
        if (v < target)
            ++v;
        else if (v > target)
            --v;
    };
    step(owner->tintR, red);
    step(owner->tintG, green);
    step(owner->tintB, blue);
}

// ---- magichit

void CFxMagicHit::Update(float dt)
{
    c -= dt * 0.01f;
    // A negative c would raise the sine again and restart the hit.
    if (c < 0)
        c = 0;
}

void CFxMagicHit::Draw(Graphics* g)
{
    // The flag is up only while owner->Draw runs below, so a call that comes back into this Draw
    // returns instead of recursing.
    if (guard)
        return;
    // With n = 3 each copy is shifted by -6 to 5 pixels; n = 0 skips the loop, so 4 * n is never a
    // zero divisor.
    int n = int(std::fabs(std::sin(c * kPi / 2) * 5));
    for (int i = 0; i < n; ++i) {
        owner->additive = true;
        owner->x = owner->homeX + float(CrtRand() % (4 * n) - 2 * n);
        owner->y = owner->homeY + float(CrtRand() % (4 * n) - 2 * n);
        guard = true;
        owner->Draw(g, nullptr, nullptr);
        guard = false;
        owner->additive = false;
    }
}

// ---- charge

CChargeHit::CChargeHit(SceneObject* owner) : QelFx(owner), countdown(NewCountdown()) {}

// Runs two phases in turn: countdown falls to 0 and sets level to 1, then level fades to 0 and
// picks a new countdown. With the default decay a strike loses 0.05 per unit of dt, so it lasts
// about 20 units against a wait of 100 to 300.
void CChargeHit::Update(float dt)
{
    const float s = dt * 0.01f;
    if (countdown > 0) {
        countdown -= s;
        if (countdown <= 0)
            level = 1.0f;
        return;
    }
    // The exact comparison works because 1 is assigned, not computed; the fade below moves level
    // off it, so the sound starts once per strike.
    if (level == 1.0f) {
        auto& host = GetEffectHost();
        if (owner->scene && host.activeScene && host.activeScene() == owner->scene) {
            float hi = float(CrtRand() % 255) / 255.0f;
            float lo = float(CrtRand() % 255) / 255.0f;
            Fx::PlaySound("zap", lo, hi);
        }
    }
    level -= decay * dt * 0.05f / 10;
    if (level <= 0) {
        level = 0;
        countdown = NewCountdown();
    }
}

// The first character picks the command and the rest is its argument: "X630" sets fromX to 630,
// and "T" with an object's name aims at that object. The position is copied once, so the bolt does
// not follow the object later.
void CChargeHit::SetParam(const char* text)
{
    if (!text || !*text)
        return;
    const char* rest = text + 1;
    SceneObject* named = owner->scene ? owner->scene->FindObject(rest) : nullptr;
    switch (text[0]) {
    case '1': fromX = 630; fromY = 250; break;
    case '2': fromX = 686; fromY = 219; break;
    case '3': fromX = 838; fromY = 163; break;
    case '4': fromX = 936; fromY = 197; break;
    // Strikes at once even when the name is not found; the old starting point is then kept.
    case 'F':
        countdown = 0;
        level = 1;
        if (named) {
            fromX = int(named->x);
            fromY = int(named->y);
        }
        break;
    case 'T':
        if (named) {
            targetX = int(named->x);
            targetY = int(named->y);
        }
        break;
    case 'X': fromX = std::atoi(rest); break;
    case 'Y': fromY = std::atoi(rest); break;
    default: break;
    }
}

void CChargeHit::Draw(Graphics* g)
{
    if (level <= 0)
        return;
    const int ox = owner->scene ? owner->scene->offsetX : 0;
    const int oy = owner->scene ? owner->scene->offsetY : 0;
    const float tx = float(targetX + ox), ty = float(targetY + oy);
    const float fx = float(fromX + ox), fy = float(fromY + oy);
    g->SetDrawMode(DrawMode::Additive);
    g->SetModulateImages(true);
    const int a = int(std::fabs(std::sin(level * kPi / 2) * 255));
    for (int pass = 0; pass < 5; ++pass) {
        float cx = fx, cy = fy;
        float vx = tx - cx, vy = ty - cy;
        float len = std::sqrt(vx * vx + vy * vy);
        if (len <= 10)
            continue;
        float dx = vx / len, dy = vy / len;
        int w = int(len / 20);
        // The bolt grows as level falls: over 400 pixels w is 20, level 0.9 allows 12 segments,
        // and from about 0.83 down all 20 are drawn.
        int b = std::min(w, int((1 - level) * w * 6));
        for (int k = 0; k < b; ++k) {
            const int j = 2 + 2 * k;
            const float qx = cx, qy = cy;
            const int m = int(std::fabs(std::sin((k + level) * kPi / 2) * (k + 5) * 32));
            float nx = float(CrtRand() % j + int(dx * 20 + cx) - j / 2);
            float ny = float(CrtRand() % j + int(dy * 20 + cy) - j / 2);
            // The last segment is pulled to the target, so even a partly grown bolt joins both
            // ends.
            if (k == b - 1) {
                nx = tx;
                ny = ty;
            }
            g->SetColor(Color(255, 255, 255, a));
            g->DrawLineAA(int(qx), int(qy), int(nx), int(ny));
            if (pass == 4 && IMAGE_FIREWORKS && m > 0) {
                g->SetColor(Color(100, 100, 255, a));
                g->DrawImage(IMAGE_FIREWORKS, Rect(int(qx) - m / 2, int(qy) - m / 2, m, m),
                             Rect(0, 0, IMAGE_FIREWORKS->mWidth, IMAGE_FIREWORKS->mHeight));
            }
            cx = nx;
            cy = ny;
            dx = tx - cx;
            dy = ty - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > 10) {
                dx /= d;
                dy /= d;
            }
        }
    }
    g->SetModulateImages(false);
    g->SetDrawMode(DrawMode::Normal);
}

} // namespace Orvo
