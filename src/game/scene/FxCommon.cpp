/*
 * Keeps the one set of game hooks that effects call through, and answers for hooks that are not
 * installed. Beside them stand helpers for an object's scaled size, loading images, blank
 * particles and random points on its visible pixels. Installing a host replaces the whole set, so
 * a hook left empty in the new one is unset afterwards.
 */
#include "game/scene/FxCommon.h"

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneSound.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <cmath>

namespace Orvo {

namespace {
EffectHost& Host()
{
    static EffectHost host;
    return host;
}
} // namespace

void SetEffectHost(const EffectHost& host) { Host() = host; }
EffectHost& GetEffectHost() { return Host(); }

namespace Fx {

bool FlagSet(const char* flag) { return Host().isFlagSet && Host().isFlagSet(flag); }

void ClearFlag(const char* flag)
{
    if (Host().clearFlag)
        Host().clearFlag(flag);
}

bool PlaySound(const char* name, float volMin, float volMax)
{
    if (Host().playSound)
        return Host().playSound(name, volMin, volMax);
    return PlaySceneSound(name);
}

Image* LoadImage(SceneObject* owner, const char* path)
{
    if (!owner || !owner->scene || !owner->scene->app)
        return nullptr;
    return owner->scene->app->LoadImageFile(path, true);
}

bool On3D(Graphics* g) { return g && g->mIs3D; }

static float FrameSize(SceneObject* o, bool width)
{
    if (!o)
        return 0;
    float size = 0;
    // An image of the object's own takes precedence over its frame in the scene.
    if (o->ownImage)
        size = float(width ? o->ownImage->mWidth : o->ownImage->mHeight);
    else if (o->scene)
        size = float(width ? o->scene->GetRectWidth(o->frame) : o->scene->GetRectHeight(o->frame));
    // The scale is a percentage: 64 pixels at scale 150 give 96.
    return size * o->scale / 100.0f;
}

float ScaledWidth(SceneObject* o) { return FrameSize(o, true); }
float ScaledHeight(SceneObject* o) { return FrameSize(o, false); }

Particle Template()
{
    Particle p;
    p.r = p.g = p.b = p.alpha = 0;
    p.depthLayer = -1;
    p.size = 100;
    return p;
}

Image* AtlasOf(SceneObject* o) { return o && o->scene ? o->scene->atlasImage : nullptr; }

bool PickOpaquePoint(SceneObject* o, float k, float k2, Particle& p)
{
    const float w = ScaledWidth(o), h = ScaledHeight(o);
    // The value is dropped, but the call still moves the random sequence on by one, even when the
    // pick then fails.
    CrtRand();
    // An owner below one pixel has no range to pick from.
    if (int(w) <= 0 || int(h) <= 0)
        return false;
    p.x = float(CrtRand() % int(w)) + o->x - w * 0.5f;
    p.y = float(CrtRand() % int(h)) + o->y - h * 0.5f;
    // The random part runs from -128 to 126, so vx lies between -k and just under k; vy below is
    // forced to zero or less.
    p.vx = float(CrtRand() % 255 - 128) / 128.0f * k;
    p.vy = -std::fabs(float(CrtRand() % 255 - 128) / 128.0f * k2);
    // The fields of p are already overwritten when this is false, so callers should use p only on
    // true.
    return o->GetPixelAt(int(p.x), int(p.y), AtlasOf(o), o->scene, false) > 0;
}

} // namespace Fx

} // namespace Orvo
