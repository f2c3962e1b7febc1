/*
 * Turns an object's display name into an effect type and sets up what that effect needs.
 * AssignEffectType runs a list of name tests; a match can change the object's flags, give the
 * object its own emitters, or fill an emitter slot in the scene. A scene slot is filled by the
 * first object that needs it, and later objects share that emitter with its position and settings.
 * The chosen type is returned and not stored, so the caller must assign it.
 */
#include "game/scene/ObjectBehaviours.h"

#include "app/Random.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/QelFx.h"

#include <cctype>
#include <cmath>

namespace Orvo {

ObjectBehaviourState::~ObjectBehaviourState()
{
    // The header only forward-declares QelFx, so its full definition has to be included here for
    // delete to run its destructor. Either pointer may be null, and samplePoints must come from
    // new[].
    delete effect;
    delete[] samplePoints;
}

namespace {

// Ignores case. A text shorter than the prefix fails at its terminator, and an empty prefix
// matches. The casts are needed because tolower is undefined for negative char values.
bool Starts(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix)
        if (!*s || std::tolower(static_cast<unsigned char>(*s)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

bool Equals(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Both texts must end together: FISHERMAN2 against FISHERMAN stops at the 2 and the
    // terminator, which differ.
    return *a == *b;
}

// Every behaviour emitter fades, does not pulse and has no spawn area.
ParticleEmitter* NewEmitter(float x, float y, float dirX, float dirY, float gravity, float lifetimeTicks,
                            float interval, float spare, float opacity)
{
    return (new ParticleEmitter())->Init(x, y, dirX, dirY, gravity, lifetimeTicks, interval, false, spare, true,
                                         opacity, 0, 0);
}

// Adds the flag and keeps the others, unlike the leaf, cloth and grass branches, which assign the
// whole flag word.
void MakeStatic(SceneObject* o, int type, int& result)
{
    o->flags |= kFlagStatic;
    result = type;
}

// Objects at a screen edge sway, so they are pushed outward by a tenth of their size and their
// cut edge stays off the 1024x768 screen.
void NudgeFromScreenEdge(SceneObject* o, int w, int h)
{
    // The edges are measured before any move, so an object spanning the screen is pushed both ways
    // and stays: at x 512 and width 1024 it moves by -102.4 and +102.4. One 200 wide at x 100 has
    // its left edge at 0 and moves to x 80.
    float left = o->x - float(w / 2), top = o->y - float(h / 2);
    float right = o->x + float(w / 2), bottom = o->y + float(h / 2);
    if (left > -2 && left < 2)
        o->x -= w * 0.1f;
    if (top > -2 && top < 2)
        o->y -= h * 0.1f;
    if (right > 1022 && right < 1026)
        o->x += w * 0.1f;
    if (bottom > 766 && bottom < 770)
        o->y += h * 0.1f;
    // The pushed place becomes the home, so sending the object home later does not undo the push.
    o->homeX = o->x;
    o->homeY = o->y;
}

} // namespace

// Every test that matches applies its action in this order, so later matches override earlier
// ones ("EFFECT_FOG_WATER" is first a fog, then fog water).
int AssignEffectType(SceneObject* o, const char* name)
{
    // A name that matches no test keeps the type the object already had.
    int type = o->effectType;
    QelFile* sc = o->scene;
    const float x = o->x, y = o->y;
    // The size depends on o->frame, which must already be an atlas rectangle index when this runs.
    // An object without a scene, or not in its scene's list, measures 0.
    auto objectHeight = [&] { return sc ? sc->GetObjectHeight(sc->PositionOf(o)) : 0; };
    auto objectWidth = [&] { return sc ? sc->GetObjectWidth(sc->PositionOf(o)) : 0; };

    if (Starts(name, "EFFECT_CLICK_ROTATE")) {
        o->flags &= ~uint32_t(kFlagStatic);
        type = ClickRotate;
        o->SetInset(1);
    }
    if (Starts(name, "EFFECT_MOVING_LEAF")) {
        // Drops the other flags the object came with. LoadObjects has read the tracks by then, so
        // it no longer needs kFlagTrackInFile.
        o->flags = kFlagStatic;
        type = MovingLeaf;
    }
    if (Starts(name, "EFFECT_CLOTH")) {
        o->flags = kFlagStatic;
        type = Cloth;
    }
    if (Starts(name, "GRASS_")) {
        o->flags = kFlagStatic;
        type = Grass;
    }
    if (Equals(name, "FISHERMAN") || Equals(name, "GENDARME") || Equals(name, "STABLEMAN") || Equals(name, "BOTANIST"))
        type = Character;
    if (Starts(name, "EFFECT_FLY"))
        MakeStatic(o, Fly, type);
    if (Starts(name, "EFFECT_WAVE"))
        MakeStatic(o, Wave, type);
    if (Starts(name, "EFFECT_SNOW_BG"))
        MakeStatic(o, SnowBackground, type);
    if (Starts(name, "STATIC"))
        o->flags |= kFlagStatic;
    if (Starts(name, "EFFECT_STEAM")) {
        MakeStatic(o, Steam, type);
        // Steam and sparkles share this slot, so the first such object in the scene decides how
        // both look. Here particles drift 150 pixels per second to the left for 100 ticks, or 2
        // seconds.
        if (sc && !sc->steamEmitter)
            sc->steamEmitter = NewEmitter(x, y, -150, 0, 0, 100, 0.1f, 150, 255);
    }
    if (Starts(name, "SPARKLE")) {
        MakeStatic(o, Steam, type);
        // With no direction, Spawn picks a random heading and takes the speed from lifetime,
        // interval and gravity: 1 * 0.1 * 200 = 20 pixels per second.
        if (sc && !sc->steamEmitter)
            sc->steamEmitter = NewEmitter(x, y, 0, 0, 200, 50, 0.1f, 150, 255);
    }
    if (Starts(name, "EFFECT_SMOKE")) {
        MakeStatic(o, Smoke, type);
        if (sc && !sc->smokeEmitter) {
            sc->smokeEmitter = NewEmitter(x, y, 0, -100, 0, 100, 0.1f, 150, 255);
            // The layer of the first smoke object serves the whole scene, so depthLayer must be
            // set before this function is called.
            sc->smokeEmitter->depthLayer = o->depthLayer;
        }
    }
    if (Starts(name, "EFFECT_RAINFALL")) {
        MakeStatic(o, Rainfall, type);
        float h = float(objectHeight());
        // Distance under gravity grows with the square of time, so the lifetime follows the root
        // of the height. A height of 400 gives 60 ticks, or 1.2 seconds, in which a drop falls
        // about 200 * 1.2 + 150 * 1.44 = 456 pixels.
        float s = std::sqrt(h);
        delete o->rainEmitter;
        o->rainEmitter = NewEmitter(x, y - h / 2, 0, 200, 300, 3 * s, 0.01f, 150, 255);
        // Opacity and spread must be set before the updates below, because Spawn copies them into
        // the particles it makes. Each of those updates spawns one drop, so the oldest is about 1
        // second old at the end.
        o->rainEmitter->opacity = 100;
        o->rainEmitter->spreadFactor = 0.2f;
        // Rain is already falling when the scene is first shown.
        for (int i = 0; i < 10; ++i)
            o->rainEmitter->Update(0.1f);
        delete o->splashEmitter;
        // Splashes start upward at 100 against a gravity of 200, so they are back at their
        // starting height after 1 second, which is also their lifetime.
        o->splashEmitter = NewEmitter(x, y + h / 2, 0, -100, 200, 50, 0.01f, 150, 128);
        o->splashEmitter->opacity = 32;
        o->splashEmitter->colorR = 100;
        o->splashEmitter->colorG = 100;
        o->splashEmitter->colorB = 130;
        o->splashEmitter->spreadX = 40;
        o->splashEmitter->spreadY = 5;
    }
    if (Starts(name, "EFFECT_AREASMOKE")) {
        MakeStatic(o, AreaSmoke, type);
        float h = float(objectHeight());
        float s = std::sqrt(h);
        // Area smoke uses the object's rain slot. Deleting the old emitter first lets the function
        // run again on the same object without a leak.
        delete o->rainEmitter;
        o->rainEmitter = NewEmitter(x, y + h / 2, 0, -100, 0, 8 * s, 0.01f, 150, 255);
        o->rainEmitter->opacity = 100;
    }
    if (Starts(name, "EFFECT_WATER"))
        type = Water;
    if (Starts(name, "EFFECT_RAINDROP") || Starts(name, "EFFECT_AREARAIN")) {
        type = RainDrop;
        o->invisible = true;
    }
    if (Starts(name, "EFFECT_SMALL_RIPPLE"))
        type = SmallRipple;
    if (Starts(name, "EFFECT_FOG"))
        MakeStatic(o, Fog, type);
    if (Starts(name, "EFFECT_CLOUD") || Starts(name, "EFFECT_SKY"))
        MakeStatic(o, Cloud, type);
    if (Starts(name, "EFFECT_VWATER"))
        MakeStatic(o, VWater, type);
    if (Starts(name, "EFFECT_WATERFALL"))
        MakeStatic(o, Waterfall, type);
    if (Starts(name, "EFFECT_FOG_WATER"))
        MakeStatic(o, FogWater, type);
    if (Starts(name, "EFFECT_LILY"))
        MakeStatic(o, Lily, type);
    if (Starts(name, "EFFECT_DUST"))
        MakeStatic(o, Dust, type);
    if (Starts(name, "EFFECT_FIXTURE"))
        MakeStatic(o, Fixture, type);
    if (Starts(name, "EFFECT_HANG"))
        MakeStatic(o, Hang, type);
    if (Starts(name, "EFFECT_HANG_LIGHT"))
        MakeStatic(o, HangLight, type);
    if (Starts(name, "EFFECT_HANG_RANDOM") || Starts(name, "EFFECT_WEB"))
        MakeStatic(o, HangRandom, type);
    if (Starts(name, "EFFECT_AREADUST"))
        MakeStatic(o, AreaDust, type);
    if (Starts(name, "LIGHTING"))
        MakeStatic(o, Lighting, type);
    if (Starts(name, "EFFECT_TREE"))
        MakeStatic(o, Tree, type);
    if (Starts(name, "EFFECT_RLEAF")) {
        MakeStatic(o, RLeaf, type);
        o->behaviourB = 5.0f;
        if (sc && !sc->leafEmitter)
            sc->leafEmitter = NewEmitter(0, 0, 0, 0, 0, 400, 0, 30, 255);
    }
    if (Starts(name, "EFFECT_DARK"))
        type = Dark;
    // A PALM object counts as a leaf only if it arrived with the static flag, since no earlier
    // test sets the flag for such a name.
    if (Starts(name, "EFFECT_LEAF") || (Starts(name, "PALM") && (o->flags & kFlagStatic))) {
        // An interval of 0 stops Update from spawning, so leaves have to be added by request. The
        // slot is shared with EFFECT_RLEAF, whose leaves live 8 seconds instead of 20.
        if (sc && !sc->leafEmitter)
            sc->leafEmitter = NewEmitter(0, 0, 0, 0, 0, 1000, 0, 30, 255);
        NudgeFromScreenEdge(o, objectWidth(), objectHeight());
        MakeStatic(o, Leaf, type);
    }
    if (Starts(name, "EFFECT_GULL")) {
        MakeStatic(o, Gull, type);
        o->SetInset(1);
    }
    if (Starts(name, "EFFECT_TALK"))
        MakeStatic(o, Talk, type);
    if (Starts(name, "EFFECT_GHOST_TALK"))
        MakeStatic(o, GhostTalk, type);
    if (Starts(name, "EFFECT_MORPH"))
        type = Morph;
    if (Starts(name, "EFFECT_AURORA"))
        MakeStatic(o, Aurora, type);
    if (Starts(name, "EFFECT_SNOWDUST"))
        MakeStatic(o, SnowDust, type);
    if (Starts(name, "EFFECT_DROP") || Starts(name, "EFFECT_DRIP"))
        MakeStatic(o, Drop, type);
    if (Starts(name, "EFFECT_FLASHLIGHT"))
        type = Flashlight;
    if (Starts(name, "EFFECT_UV"))
        type = Uv;
    if (Starts(name, "EFFECT_STAR") || Starts(name, "EFFECT_RANDOM_BLINK"))
        MakeStatic(o, Star, type);
    if (Starts(name, "EFFECT_FLARE") || Starts(name, "EFFECT_GLOW")) {
        MakeStatic(o, Flare, type);
        if (sc)
            sc->flarePresent = true;
    }
    if (Starts(name, "VIDEO_"))
        MakeStatic(o, Video, type);
    // EFFECT_LIGHTNING also begins with EFFECT_LIGHT, so that exact name is kept out.
    if (Starts(name, "EFFECT_LAMP") || (Starts(name, "EFFECT_LIGHT") && !Equals(name, "EFFECT_LIGHTNING"))) {
        MakeStatic(o, Lamp, type);
        o->behaviourA = 128;
    }
    if (Starts(name, "EFFECT_FAST_LAMP") || Starts(name, "EFFECT_FASLAMP") || Starts(name, "EFFECT_FASTLAMP") ||
        Starts(name, "GLOW")) {
        MakeStatic(o, FastLamp, type);
        o->behaviourA = 128;
    }
    if (Starts(name, "EFFECT_FAST_LIGHT")) {
        MakeStatic(o, FastLight, type);
        o->behaviourA = 128;
    }
    if (Starts(name, "EFFECT_FIREPLACE")) {
        MakeStatic(o, Fireplace, type);
        if (sc)
            sc->fireplacePresent = true;
    }
    // EFFECT_FIREPLACE begins with EFFECT_FIRE too. Without the second test a fireplace would end
    // as Fire and raise firePresent as well.
    if (Starts(name, "EFFECT_FIRE") && !Starts(name, "EFFECT_FIREPLACE")) {
        type = Fire;
        if (sc)
            sc->firePresent = true;
    }
    if (Starts(name, "EFFECT_STUCCO")) {
        MakeStatic(o, Stucco, type);
        // Drawn once per assignment, giving 5 to 9.
        o->behaviourA = float(5 + CrtRand() % 5);
        o->behaviourB = 1.0f;
    }
    if (Starts(name, "EFFECT_FLAME")) {
        MakeStatic(o, Fire, type);
        if (sc)
            sc->firePresent = true;
    }
    if (Starts(name, "EFFECT_GODRAYS") || Starts(name, "GOD_RAYS")) {
        MakeStatic(o, Flare, type);
        if (sc)
            sc->flarePresent = true;
    }
    return type;
}

} // namespace Orvo
