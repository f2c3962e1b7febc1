// One update step of a scene: quake, emitters, ambience, then each object's track, hint trail,
// fades, flight, return home, blinking, sparkles and frame cycling.
#include "game/scene/QelFile.h"

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/SceneSound.h"
#include "game/scene/SceneUpdateRules.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvo {

namespace {

const float kPi = 3.14159265358979f;

void UpdateQuake(QelFile& sc, float s)
{
    if (sc.quakeTimer <= 0)
        return;
    const float old = sc.quakeTimer;
    sc.quakeTimer -= s;
    // The offsets return exactly to their base values when the timer runs out, so no shake
    // displacement is left behind.
    if (sc.quakeTimer <= 0) {
        sc.quakeTimer = 0;
        sc.offsetX = sc.baseOffsetX;
        sc.offsetY = sc.baseOffsetY;
        return;
    }
    // A new shake offset thirty times a second, shrinking with the timer.
    if (int(30 * old) != int(30 * sc.quakeTimer)) {
        // The random part lies between -0.5 and just under 0.5, so a timer of 5 gives up to 50
        // pixels either way and a timer of 1 only 10.
        sc.offsetX = int(sc.baseOffsetX + (float(CrtRand() % 255) / 255 - 0.5f) * 100 * sc.quakeTimer / 5);
        sc.offsetY = int(sc.baseOffsetY + (float(CrtRand() % 255) / 255 - 0.5f) * 100 * sc.quakeTimer / 5);
    }
}

void PlayPutSound(SceneObject* shown)
{
    // A missing name must become an empty string, because building a std::string from a null
    // pointer is undefined. The sound lookup then falls back to the default if it fails.
    const char* raw = shown->scene ? shown->scene->GetName(shown->nameIndex) : nullptr;
    std::string name = std::string("put/") + (raw ? raw : "");
    if (!PlaySceneSound(name.c_str()))
        PlaySceneSound("put/default");
}

// Advances a playing track and settles what happens at its limit. Time past the limit is dropped,
// not carried into the next round. Forward, only a one-way track without loop stays on its end;
// the others jump back to the start, and those without loop stop there. In reverse, a one-way
// track stops at the start even when loop is set, while the others jump to the end and go on only
// with loop.
void UpdateTrack(SceneObject& o, float s)
{
    AnimationTrack* t = o.track;
    if (!t || !t->playing)
        return;
    if (!t->reverse) {
        t->time += s;
        if (t->time < t->end)
            return;
        t->time = t->end;
        if (!t->oneWay) {
            t->time = t->start;
            if (!t->loop)
                t->playing = false;
        } else if (t->loop) {
            t->time = t->start;
        } else {
            if (t->hideAtEnd)
                o.Hide(true);
            t->playing = false;
            // The swap needs both objects; with only one of them set, neither is touched and no
            // put sound is played.
            if (t->endShowObject && t->endHideObject) {
                t->endShowObject->Show(false);
                t->endHideObject->Hide(false);
                if (t->putSound)
                    PlayPutSound(t->endShowObject);
            }
        }
    } else {
        t->time -= s;
        if (t->time > t->start)
            return;
        t->time = t->start;
        if (t->oneWay) {
            t->playing = false;
        } else {
            t->time = t->end;
            if (!t->loop)
                t->playing = false;
        }
    }
}

// Scales (vx, vy) to the given length; false for a zero vector.
bool ScaleTo(float& vx, float& vy, float length)
{
    // A zero vector has no direction and would divide by zero, so it is left unchanged and the
    // caller decides what to do.
    float len = std::sqrt(vx * vx + vy * vy);
    if (len == 0)
        return false;
    vx = vx / len * length;
    vy = vy / len * length;
    return true;
}

// Draws the hint in phases driven by hintTimer: in the first second particles travel from the
// button to the target, in the next a ring grows around it, and then the ring stays at full size.
// After 10 seconds the mark is cleared, which stops further calls from Update unless this is
// object 0 with the hint panel on.
void UpdateHintTrail(QelFile& sc, SceneObject& o, int i, float s)
{
    const float old = o.hintTimer;
    o.hintTimer += s;
    if (o.hintTimer > 10)
        o.hintMark = false;

    const int screenW = sc.app ? sc.app->mWidth : 0;
    const int screenH = sc.app ? sc.app->mHeight : 0;
    float w = float(sc.GetObjectWidth(i)), h = float(sc.GetObjectHeight(i));
    float x = o.x, y = o.y;
    const float p = o.hintTimer;
    float n = 1;
    // The ring grows with the second second: at a timer of 1.5 an object 120 wide gets a ring size
    // of 60.
    if (p >= 1 && p <= 2) {
        w *= p - 1;
        h *= p - 1;
    }
    if (p < 1) {
        w = h = 1;
        n = p;
    }
    w = std::clamp(w, 1.0f, 200.0f);
    h = std::clamp(h, 1.0f, 200.0f);
    // This comes after the clamp on purpose, since a quarter of the screen width may exceed 200.
    if (sc.hintPanel) {
        x = float(screenW / 2);
        y = float(screenH - 100);
        w = float(screenW / 4);
        h = 100;
    }
    // The trail starts near the bottom right corner, where the hint button is.
    const float bx = float(screenW - 69), by = float(screenH - 93);
    // Parallax is added only while the trail travels, because those particles go out on layer -1;
    // the ring's particles carry the object's own depth layer instead.
    const float dx = (p < 1 ? sc.ParallaxOf(o.depthLayer) : 0.0f) + x + sc.offsetX - bx;
    const float dy = sc.offsetY + y - by;

    for (int k = 0; k < 5; ++k) {
        float a = n;
        // Spreads the five particles over the way covered in this update, so the trail has no
        // gaps: moving from 0.40 to 0.45 places them at 0.40, 0.41, 0.42, 0.43 and 0.44.
        if (p > 0.1f && p < 1)
            a = old + (n - old) * k / 5;
        const float baseX = bx + a * dx, baseY = by + a * dy;
        Particle part;
        part.r = 100;
        part.g = 100;
        part.b = 255;
        part.alpha = 255;
        float length;
        if (p < 1) {
            part.x = baseX;
            part.y = baseY;
            part.vx = float(CrtRand() % 255 - 128);
            part.vy = float(CrtRand() % 255 - 128);
            part.depthLayer = -1;
            length = 10;
        } else {
            const float hw = w * 0.5f, hh = h * 0.5f;
            const float phi = float(CrtRand() % 1024) / 1024 * 2 * kPi;
            // The distance runs from half the size to just under the full size: a width of 100
            // gives 50 to 99. The max keeps the divisor of % at 1 or more when the ring is tiny.
            const float rx = hw + float(CrtRand() % std::max(1, int(w - hw)));
            const float ry = hh + float(CrtRand() % std::max(1, int(h - hh)));
            part.x = baseX + std::sin(phi) * rx;
            part.y = baseY + std::cos(phi) * ry;
            // The velocity points away from the centre, so the ring's particles fly outward.
            part.vx = part.x - baseX;
            part.vy = part.y - baseY;
            part.depthLayer = o.depthLayer;
            length = 25;
        }
        if (!ScaleTo(part.vx, part.vy, length))
            continue;
        if (sc.trailEmitter)
            sc.trailEmitter->Emit(part);
    }
}

Image* PixelImage(QelFile& sc, SceneObject& o)
{
    return sc.atlasImage ? sc.atlasImage : o.ownImage;
}

// Two sparks flying off the item's opaque pixels while it flies to the inventory.
void EmitFlightSparks(QelFile& sc, SceneObject& o, int i)
{
    const int w = sc.GetObjectWidth(i), h = sc.GetObjectHeight(i);
    if (w <= 0 || h <= 0 || !sc.sparkEmitter)
        return;
    for (int r = 1; r <= 2; ++r) {
        // Random points can hit transparent pixels, so each spark gets at most ten tries and is
        // left out if all of them miss.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int px = int(CrtRand() % w + o.x - w / 2);
            const int py = int(CrtRand() % h + o.y - h / 2);
            float vx = px - o.x, vy = py - o.y;
            if (vx == 0 && vy == 0)
                continue;
            // The pixel is tested in scene coordinates; the scene offset is added only to the
            // particle's position below.
            if (o.GetPixelAt(px, py, PixelImage(sc, o), &sc, false) < 65)
                continue;
            Particle part;
            part.x = float(px + sc.offsetX);
            part.y = float(py + sc.offsetY);
            ScaleTo(vx, vy, 25);
            part.vx = vx;
            part.vy = vy;
            part.depthLayer = 0;
            part.layer = r;
            part.r = r == 1 ? 100 : 50;
            part.g = r == 1 ? 100 : 50;
            part.b = r == 1 ? 200 : 100;
            part.alpha = 255;
            sc.sparkEmitter->Emit(part);
            break;
        }
    }
}

// With a flight path the object first flies to the path's end at unchanged alpha, and only then
// fades. Without one it fades at once.
void UpdateFadeOut(QelFile& sc, SceneObject& o, int i, float s)
{
    if (o.flightPath && o.flightT < 1) {
        // The speed closes 100 * s * s of its gap to the target in each update: 1% at s = 0.01 but
        // 4% at s = 0.02, so the acceleration depends on the update rate.
        o.flightSpeed += s * (s * o.flightTargetSpeed - s * o.flightSpeed) * 100;
        float point[2];
        o.flightPath->Evaluate(o.flightT, point);
        o.x = point[0];
        o.y = point[1];
        o.flightT += o.flightSpeed * s;
        if (o.scale < 150)
            o.scale += o.flightSpeed * s * 500;
        if (o.flightT < 1)
            EmitFlightSparks(sc, o, i);
        return;
    }
    // m sets the fade's pace. With alphaSpeed 1, a plain fade from 255 loses 255 * 400 / 300 = 340
    // a second and takes 0.75 s; after a flight it loses 204 a second and takes 1.25 s.
    float m = 300;
    if (o.flightPath) {
        m = 500;
        o.scale -= 300 * s;
    }
    o.alpha -= s * o.alphaSpeed * 255 * 400 / m;
    if (o.alpha <= 0) {
        o.hidden = true;
        o.alpha = 0;
        o.flags &= ~uint32_t(kFlagFadingOut);
    }
}

void UpdateFadeIn(SceneObject& o, float s)
{
    if (o.alpha >= 255)
        return;
    o.hidden = false;
    // With alphaSpeed 1 this adds 425 a second, so a fade from 0 to 255 takes 0.6 s.
    o.alpha += s * o.alphaSpeed * 255 * 500 / 300;
    if (o.alpha >= 255) {
        o.alpha = 255;
        o.flags &= ~uint32_t(kFlagFadingIn);
    }
}

void UpdateReturnHome(SceneObject& o, float s)
{
    const float ex = o.homeX - o.x, ey = o.homeY - o.y;
    const float d = std::sqrt(ex * ex + ey * ey);
    if (!o.linearReturn) {
        // Eases in and stays held at home: the flag is left set.
        if (std::floor(d) == 0) {
            o.x = o.homeX;
            o.y = o.homeY;
            return;
        }
        o.x += ex * 4 * s;
        o.y += ey * 4 * s;
        const float nx = o.homeX - o.x, ny = o.homeY - o.y;
        // A long update can step past home: at s = 0.6 the step is 2.4 times the distance and ends
        // 1.4 distances beyond it. Ending farther away than before is the sign to snap home, or
        // the object would swing ever wider.
        if (std::sqrt(nx * nx + ny * ny) > d) {
            o.x = o.homeX;
            o.y = o.homeY;
        }
        return;
    }
    const float step = 384 * s;
    // The last step lands exactly on home instead of passing it, and a zero distance never reaches
    // the division below.
    if (d <= 0 || d <= step) {
        o.flags &= ~uint32_t(kFlagReturningHome);
        o.x = o.homeX;
        o.y = o.homeY;
        return;
    }
    o.x += ex / d * step;
    o.y += ey / d * step;
}

void EmitStarSparkles(QelFile& sc, SceneObject& o, int i)
{
    if (!sc.sparkEmitter)
        return;
    float w = float(sc.GetObjectWidth(i));
    const float h = float(sc.GetObjectHeight(i));
    float f = 1;
    // Narrow objects are treated as 30 wide so that the sparkles spread out. f shrinks the tested
    // point back onto the object: at width 15 it is 0.5, so a = 20 tests 10 from the left edge.
    if (w < 30) {
        f = w / 30;
        w = 30;
    }
    const float n = std::max(h - 30, 30.0f);
    // One sparkle, plus one for each full 100 pixels of the diagonal: width 60 and height 110 give
    // n = 80, a diagonal of 100 and so 2 tries. Transparent points are skipped without a retry.
    const int count = 1 + int(std::sqrt(n * n + w * w) / 100);
    for (int k = 0; k < count; ++k) {
        const int a = CrtRand() % int(w);
        const int b = CrtRand() % int(n);
        const int tx = int(f * a + o.x - f * w * 0.5f);
        const int ty = int(f * b + o.y - f * n * 0.5f + 30);
        if (o.GetPixelAt(tx, ty, PixelImage(sc, o), &sc, false) < 64)
            continue;
        Particle part;
        part.x = a + o.x - w / 2 + sc.offsetX;
        part.y = b + o.y - n / 2 + sc.offsetY + 30;
        part.vx = 0;
        part.vy = -50;
        part.depthLayer = o.depthLayer;
        sc.sparkEmitter->Emit(part);
    }
}

} // namespace

void QelFile::Update(float dt)
{
    // s is in seconds and dt in hundredths of a second; some steps below take the raw dt, so the
    // two must not be mixed up.
    const float s = dt * 0.01f;
    UpdateQuake(*this, s);
    for (ParticleEmitter* e : {sparkEmitter, trailEmitter, smokeEmitter, steamEmitter, leafEmitter})
        if (e)
            e->Update(s);
    SceneUpdateRules::UpdateAmbience(*this, dt, s);

    float blinkCeiling = 0;
    bool restartBlink = false;
    // Behaviours may not change the list, but index by position so that a change cannot
    // leave a dangling iterator.
    for (int i = 0; i < int(objects.size()); ++i) {
        SceneObject& o = *objects[i];
        UpdateTrack(o, s);
        SceneUpdateRules::UpdateEffectAndVideo(*this, o, dt);
        if (o.hintMark || (i == 0 && hintPanel))
            UpdateHintTrail(*this, o, i, s);
        if (!o.hidden)
            SceneUpdateRules::UpdateVisibleTypeRules(*this, o, i, s);
        if (o.flags & kFlagFadingOut)
            UpdateFadeOut(*this, o, i, s);
        if (o.flags & kFlagFadingIn)
            UpdateFadeIn(o, s);
        if (o.flags & kFlagReturningHome)
            UpdateReturnHome(o, s);
        if (o.blink) {
            // blinkCeiling is the highest order met so far. A higher one cancels a restart
            // requested by a lower one, so in the end only the last group in the blinking order
            // can restart the round.
            if (o.blinkOrder > blinkCeiling) {
                blinkCeiling = o.blinkOrder;
                restartBlink = false;
            }
            o.behaviourA -= s;
            if (o.behaviourA <= 0 && o.blinkOrder == blinkCeiling)
                restartBlink = true;
            if (o.glints) {
                for (int k = 0; k < kBlinkGlints; ++k)
                    o.glints[k].timer -= s;
                // The glints come one after another, half a second apart, a second from now.
                if (o.glints[kBlinkGlints - 1].timer < 0)
                    for (int k = 0; k < kBlinkGlints; ++k)
                        o.glints[k].timer = k * 0.5f + 1;
            }
        }
        if (o.stars && !(o.flags & kFlagStatic)) {
            // Sparkles come once, at the moment the timer passes from above zero to zero or below;
            // a timer that stays below zero does not repeat them.
            const float before = o.behaviourA;
            o.behaviourA -= s;
            if (o.behaviourA <= 0 && before > 0)
                EmitStarSparkles(*this, o, i);
        }
        if (!SceneUpdateRules::UpdateAnyStateTypeRules(*this, o, i, s))
            continue;
        if (o.flags & kFlagFrameCycling) {
            o.frameClock += 10 * s;
            const int n = GetFrameCount(o.nameIndex);
            // A name without frames has nothing to cycle through.
            if (n > 0)
                o.frame = GetFrameRect(o.nameIndex, int(o.frameClock) % n);
            o.InvalidateQuad();
        }
    }
    // Done after the loop because the highest order is known only once all objects have been
    // visited. Orders 0, 1 and 2 restart at 2, 3 and 4 seconds, so they run out one second apart,
    // and the last one starts the next round.
    if (restartBlink)
        for (SceneObject* o : objects)
            if (o->blink)
                o->behaviourA = o->blinkOrder + 2;
}

} // namespace Orvo
