// The per-type behaviour steps of the scene update: scene ambience, lamps, blinkers, fades of
// talking and morphing objects, stucco falls, rain and smoke emitters, trembling and falling leaves.
#include "game/scene/SceneUpdateRules.h"

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/QelFx.h"
#include "game/scene/SceneSound.h"
#include "game/shell/Intro.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvo {
namespace SceneUpdateRules {

namespace {

// rand() mod n for a range that scene data could make empty: an empty range gives 0.
int RandBelow(int n)
{
    return n > 0 ? CrtRand() % n : 0;
}

void UpdateFireLight(QelFile& sc, float dt, float s)
{
    // Eases by a share of dt, not of seconds: the flicker keeps its original speed.
    sc.fireLight += dt * 0.1f * (sc.fireLightTarget - sc.fireLight);
    sc.fireLightTimer -= s;
    if (sc.fireLightTimer <= 0) {
        sc.fireLightTimer = 0.1f;
        const int m = int(sc.fireLightMinimum);
        // A minimum of 155 gives targets from 155 to 254. At a minimum of 255 or more the range is
        // empty and the target is the minimum itself.
        sc.fireLightTarget = float(m + RandBelow(255 - m));
    }
}

void UpdateFlicker(QelFile& sc, float s)
{
    // Closes a share s of the gap, so the level glides toward its target, which is drawn anew each
    // second from 100 to 149.
    sc.flickerLevel += s * (sc.flickerTarget - sc.flickerLevel);
    sc.flickerTimer -= s;
    if (sc.flickerTimer <= 0) {
        sc.flickerTimer = 1.0f;
        sc.flickerTarget = float(100 + CrtRand() % 50);
    }
}

void UpdateFlare(QelFile& sc, float s)
{
    // Moves at a steady 100 a second. The min and max stop it on the target; without them the
    // level would jitter around it.
    const float step = s * 100;
    if (sc.flareLevel < sc.flareTarget)
        sc.flareLevel = std::min(sc.flareLevel + step, sc.flareTarget);
    else if (sc.flareLevel > sc.flareTarget)
        sc.flareLevel = std::max(sc.flareLevel - step, sc.flareTarget);
    sc.flareTimer -= s;
    if (sc.flareTimer <= 0) {
        sc.flareTimer = float(CrtRand() % 255) / 255 + 0.5f;
        sc.flareTarget = float(CrtRand() % 255);
    }
}

void UpdateFly(FlyRecord& f, float s)
{
    f.x += s * (f.targetX - f.x);
    f.y += s * (f.targetY - f.y);
    if (!f.noTurning)
        f.angle += s * (f.targetAngle - f.angle) * 5;
    f.timer += s;
    // A new target is chosen when the period is over or the fly is within about 1.4 pixels of the
    // old one, whichever comes first.
    const float ex = f.targetX - f.x, ey = f.targetY - f.y;
    if (f.timer <= f.period && ex * ex + ey * ey >= 2)
        return;
    const int r = f.wanderRadius;
    const float ownerX = f.owner ? f.owner->x : 0.0f;
    const float ownerY = f.owner ? f.owner->y : 0.0f;
    // A fly without a wander radius stays on its owner instead of dividing by zero.
    f.targetX = float(RandBelow(2 * r) - r) + ownerX;
    // A radius of 20 gives offsets from -20 to 19 around the owner, or around the origin when
    // there is no owner.
    f.targetY = float(RandBelow(2 * r) - r) + ownerY;
    if (!f.noTurning) {
        f.targetAngle = AngleOfVector(f.targetX - f.x, f.targetY - f.y, f.angle);
        // Turns of more than 90 degrees are made at once; smaller ones are eased in by the angle
        // step above.
        if (std::fabs(f.targetAngle - f.angle) > 90)
            f.angle = f.targetAngle;
    }
    f.timer = 0;
    f.period = float(CrtRand() % 255) * 0.5f / 255 + 0.5f;
}

// behaviourA is the level, behaviourB the value it eases toward, and behaviourC the seconds until
// the next target. A FastLamp eases twice as fast and changes target twice as often, every 0.15 to
// 0.65 s instead of 0.3 to 1.3 s.
void UpdateLamp(SceneObject& o, float s)
{
    const float k = o.effectType == FastLamp ? 2.0f : 1.0f;
    // A fixed share per update, so the smoothing follows the update rate.
    o.behaviourA += (o.behaviourB - o.behaviourA) * 0.1f * k;
    o.behaviourC -= s;
    if (o.behaviourC > 0)
        return;
    o.behaviourC = (float(CrtRand() % 255) / 255 + 0.3f) / k;
    if (o.effectType == FastLamp)
        o.behaviourB = float(200 + CrtRand() % 55);
    else
        o.behaviourB = float(100 + CrtRand() % 155);
    // Tested only when a new target is drawn, so a spark sounds at most once per target; 24 of the
    // 155 possible values exceed 230.
    if (o.effectType == HangLight && o.behaviourB > 230)
        PlaySceneSound("SPARK");
}

// Alternates between two countdowns: behaviourA is the rest, 3 to 8 s, and behaviourB the
// trembling, 0.2 to 0.5 s.
void UpdateMovingLeaf(SceneObject& o, float s)
{
    if (o.behaviourA > 0) {
        o.behaviourA -= s;
        if (o.behaviourA < 0) {
            o.behaviourA = 0;
            o.behaviourB = float(CrtRand() % 255) / 255 * 0.3f + 0.2f;
        }
        return;
    }
    if (o.behaviourB > 0) {
        const float old = o.behaviourB;
        o.behaviourB -= s;
        // A new point to tremble toward every tenth of a second.
        if (int(10 * old) != int(10 * o.behaviourB)) {
            // The new home is measured from the fixed initX and initY, not from the current
            // position, so the leaf cannot drift away over time. Setting the flag makes
            // UpdateReturnHome carry it there from the next update on, as that step runs earlier
            // in the object's update.
            o.homeX = o.initX + float(CrtRand() % 20 - 10);
            o.homeY = o.initY + float(CrtRand() % 20 - 10);
            o.flags |= kFlagReturningHome;
        }
    }
    if (o.behaviourB <= 0) {
        o.behaviourA = float(CrtRand() % 255) / 255 * 5 + 3;
        o.behaviourB = 0;
    }
}

void UpdateRainfall(QelFile& sc, SceneObject& o, int index, float s)
{
    if (!sc.app || !sc.app->Is3DAccelerated())
        return;
    const float w = float(sc.GetObjectWidth(index)), h = float(sc.GetObjectHeight(index));
    if (ParticleEmitter* rain = o.rainEmitter) {
        // Converts alpha from 0..255 to a percentage: 127.5 becomes 50.
        rain->opacity = o.alpha * 100 / 255;
        rain->x = sc.offsetX + o.x;
        rain->y = sc.offsetY + o.y - h / 2;
        // The width of the rain swells and shrinks with the scene clock; adding the index keeps
        // several rain objects out of step.
        rain->spreadX = std::fabs(std::sin(sc.sceneClock + index)) * w;
        rain->Update(s);
    }
    if (ParticleEmitter* splash = o.splashEmitter) {
        splash->opacity = o.alpha * 100 / 255 * 0.15f;
        splash->x = sc.offsetX + o.x;
        splash->y = sc.offsetY + o.y + h / 2;
        splash->Update(s);
    }
}

void UpdateAreaSmoke(QelFile& sc, SceneObject& o, int index, float s)
{
    ParticleEmitter* smoke = o.rainEmitter;
    if (!smoke)
        return;
    const float w = float(sc.GetObjectWidth(index)), h = float(sc.GetObjectHeight(index));
    // Wider areas smoke more densely: at full alpha a width of 200 gives 50, and from 400 on the
    // result is capped at 100.
    smoke->opacity = std::min(w * o.alpha / 255 * 0.25f, 100.0f);
    smoke->x = sc.offsetX + o.x;
    smoke->y = sc.offsetY + o.y + h / 2;
    smoke->spreadX = w / 3;
    smoke->Update(s);
}

Image* LeafPixelImage(QelFile& sc, SceneObject& o)
{
    if (sc.atlasImage)
        return sc.atlasImage;
    // Loaded on first need and kept on the object, so later pixel tests reuse it. An atlas image
    // makes this unnecessary.
    if (!o.ownImage && sc.app)
        o.ownImage = sc.app->LoadImageFile("Data/" + sc.name + "/" + sc.GetName(o.nameIndex), true);
    return o.ownImage;
}

// One leaf from a random point of the object's middle line, when that point is opaque.
void TryLeaf(QelFile& sc, SceneObject& o, int index)
{
    const int w = sc.GetRectWidth(o.frame);
    const int a = RandBelow(w);
    const int px = int(a + o.x - w / 2);
    const int py = int(o.y);
    if (o.GetPixelAt(px, py, LeafPixelImage(sc, o), &sc, false) < 64)
        return;
    Particle p;
    p.x = a + o.x - w / 2;
    p.y = o.y;
    p.vy = float(60 + CrtRand() % 40);
    p.flutter = true;
    p.layer = index;
    p.depthLayer = 0;
    if (o.effectType == RLeaf) {
        // The order of the draws is fixed: documented leaf paths depend on it.
        p.ax = float(100 + CrtRand() % 100);
        p.vx = float(100 + CrtRand() % 200);
        p.vy = 0;
        p.ay = float(CrtRand() % 100);
        p.size = 50 + CrtRand() % 50;
        // The drawn value is dropped on purpose: without this call the later draws would each
        // receive a different random number.
        CrtRand();
        // UpdateLeaves has just set this timer to 4 to 7 s, so a leaf that was really emitted
        // shortens it to 0.4 to 0.7 s and leaves follow quickly during a gust.
        o.behaviourA *= 0.1f;
        p.circling = CrtRand() % 100 >= 51;
    }
    p.reversed = CrtRand() % 100 >= 51;
    sc.leafEmitter->Emit(p);
}

// False while an RLeaf waits for its gust: its later steps, frame cycling included, are skipped.
bool UpdateLeaves(QelFile& sc, SceneObject& o, int index, float s)
{
    if (o.effectType == RLeaf) {
        const float old = o.behaviourB;
        o.behaviourB -= s;
        // behaviourB restarts at 20 to 39 s, so the object waits 17 to 36 s and then has a gust
        // for the last 3. The test on old below plays the wind only in the update that crosses 3.
        if (o.behaviourB > 3)
            return false;
        if (old > 3)
            PlaySceneSound("ambient/outdoor/wind/02");
        if (o.behaviourB <= 0)
            o.behaviourB = float(20 + CrtRand() % 20);
    } else {
        const float g = std::max(std::sin(sc.sceneClock * 0.05f), 0.0f) + 0.5f;
        o.behaviourB += (index * 0.01f + s) * g * 0.1f;
    }
    o.behaviourA -= s;
    const int lim = int(std::sin(sc.sceneClock * 0.05f) * 10);
    if (o.behaviourA > 0)
        return true;
    // For Leaf the limit swings with the clock between -10 and 10, counting all particles of the
    // shared emitter, so there are spells without new leaves. The expired timer is not reset here,
    // and the next update tries again.
    if (o.effectType == Leaf && (lim < 1 || int(sc.leafEmitter->particles.size()) >= lim))
        return true;
    // Must be set before TryLeaf, which scales this value for RLeaf.
    o.behaviourA = float(4 + CrtRand() % 4);
    TryLeaf(sc, o, index);
    return true;
}

} // namespace

void UpdateAmbience(QelFile& scene, float dt, float s)
{
    if (scene.fireplacePresent)
        UpdateFireLight(scene, dt, s);
    if (scene.flickerOn)
        UpdateFlicker(scene, s);
    if (scene.flarePresent)
        UpdateFlare(scene, s);
    for (FlyRecord& f : scene.flies)
        UpdateFly(f, s);
}

void UpdateEffectAndVideo(QelFile& scene, SceneObject& object, float dt)
{
    UpdateAttachedEffect(object, dt);
    // A video runs only while it is drawn; its events go to the running game's screen.
    if (object.video && object.videoDrawn) {
        object.video->UpdateAndFireEvents(dt, Intro::RunningScreen(), &scene);
        // Cleared after use, so the next update advances the video only if the flag has been set
        // again in between.
        object.videoDrawn = false;
    }
}

// GhostTalk and Morph write alpha themselves, so they must stop while the object fades out.
// Otherwise they would overwrite the value that UpdateFadeOut lowers later in the same update, and
// the fade might never reach 0.
void UpdateVisibleTypeRules(QelFile&, SceneObject& o, int, float s)
{
    const bool fadingOut = (o.flags & kFlagFadingOut) != 0;
    switch (o.effectType) {
    case Talk:
        o.behaviourA += s;
        o.invisible = std::sin(8 * o.behaviourA) > 0;
        break;
    case GhostTalk:
        o.behaviourA += s;
        if (!fadingOut)
            o.alpha = std::fabs(std::sin(4 * o.behaviourA)) * 100 + 150;
        break;
    case Morph: {
        // One cycle lasts 10 / 0.9, about 11 s: alpha rises until t = 1, holds until 5, falls
        // until 6 and then stays at 1 until 10. At t = 5.5 it is 0.5 * 255 + 1 = 128.5.
        o.behaviourA += 0.9f * s;
        if (fadingOut)
            break;
        const float t = o.behaviourA;
        if (t <= 1)
            o.alpha = 255 * t + 1;
        else if (t >= 5 && t <= 6)
            o.alpha = (1 - (t - 5)) * 255 + 1;
        else if (t > 6 && t < 10)
            o.alpha = 1;
        else if (t >= 10)
            o.behaviourA = 0;
        break;
    }
    case Star:
        o.behaviourA -= s;
        if (o.behaviourA <= 0) {
            o.invisible = !o.invisible;
            o.behaviourA = 2 + 2 * float(CrtRand() % 255) / 255;
        } else if (!o.invisible && o.behaviourA < 1) {
            o.alpha = 255 * o.behaviourA;
        }
        break;
    case Lamp:
    case FastLamp:
    case HangLight:
        UpdateLamp(o, s);
        break;
    default:
        break;
    }
}

bool UpdateAnyStateTypeRules(QelFile& scene, SceneObject& o, int index, float s)
{
    switch (o.effectType) {
    case Fixture:
        // The decay rate lies between 0.1 and 0.2 a second and depends on the index, so fixtures
        // shaken together by a Stucco object settle at different times, 5 to 10 s after being set
        // to 1.
        if (o.behaviourA > 0)
            o.behaviourA = std::max(
                0.0f, o.behaviourA - s * (std::fabs(std::sin(float(index)) * 0.1f) + 0.1f));
        break;
    case Stucco:
        o.behaviourB += 0.4f * s;
        o.behaviourA -= s;
        if (o.behaviourA <= 0) {
            // Hidden fixtures shake too.
            for (SceneObject* other : scene.objects)
                if (other->effectType == Fixture)
                    other->behaviourA = 1.0f;
            PlaySceneSound("STUCCO");
            o.behaviourB = 0;
            o.behaviourA = float(10 + CrtRand() % 10);
        }
        break;
    case Rainfall:
        UpdateRainfall(scene, o, index, s);
        break;
    case AreaSmoke:
        UpdateAreaSmoke(scene, o, index, s);
        break;
    case MovingLeaf:
        UpdateMovingLeaf(o, s);
        break;
    default:
        break;
    }
    // Without a leaf emitter the leaf step is left out and the result is true, so frame cycling
    // goes on.
    if ((o.effectType == Leaf || o.effectType == RLeaf) && scene.leafEmitter)
        return UpdateLeaves(scene, o, index, s);
    return true;
}

} // namespace SceneUpdateRules
} // namespace Orvo
