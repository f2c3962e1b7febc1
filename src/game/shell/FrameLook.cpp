#include "game/shell/FrameLook.h"

#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

using namespace Orvo;

bool FrameLook::AddScene(const QelFile& scene, bool snowApart)
{
    // Every scene has its spark and trail emitters: only particles in them draw anything. The
    // weather layer draws only through objects' effects, which have no look, and its snow.
    const auto busy = [](const ParticleEmitter* emitter) { return emitter && !emitter->particles.empty(); };
    if (busy(scene.sparkEmitter) || busy(scene.trailEmitter) || (scene.weatherLayer && !snowApart))
        return false;
    Add(&scene);
    Add(scene.offsetX);
    Add(scene.offsetY);
    Add(scene.sceneAlpha);
    Add(scene.parallax[0]);
    Add(scene.backgroundImage);
    Add(scene.drawBackground);
    Add(scene.atlasImage);
    Add(scene.objects.size());
    for (const SceneObject* object : scene.objects)
        if (!object || !AddObject(*object))
            return false;
    return true;
}

bool FrameLook::AddObject(const SceneObject& o)
{
    // Each of these changes the picture from one draw to the next on its own, or draws something
    // else in its place.
    if ((o.track && o.track->playing) || o.video || o.rainEmitter || o.splashEmitter || o.flightPath ||
        o.childScene || o.effectType != None || o.blink || o.stars || o.glintMark || o.hintMark || o.shadow ||
        o.attachedObject || o.mask || o.partLink || o.placedPart)
        return false;
    Add(&o);
    Add(o.track);
    Add(o.hidden);
    Add(o.invisible);
    Add(o.alpha);
    Add(o.x);
    Add(o.y);
    Add(o.frame);
    Add(o.scale);
    Add(o.verticalScale);
    Add(o.uniformScale);
    Add(o.angle);
    Add(o.tintR);
    Add(o.tintG);
    Add(o.tintB);
    Add(o.additive);
    Add(o.flags);
    Add(o.depthLayer);
    Add(o.insetTop);
    Add(o.insetBottom);
    Add(o.insetLeft);
    Add(o.insetRight);
    Add(o.ownImage);
    if (const AnimationTrack* track = o.track) {
        // A track at rest still places its object at each draw.
        Add(track->time);
        Add(track->start);
        Add(track->end);
        Add(track->targetX);
        Add(track->targetY);
        Add(track->targetScale);
        Add(track->targetAngle);
        Add(track->targetFrame);
        Add(track->keepLastFrame);
        Add(track->mode);
        Add(o.initX);
        Add(o.initY);
        Add(o.initScale);
        Add(o.initAngle);
    }
    return true;
}
