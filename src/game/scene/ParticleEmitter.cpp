/*
 * Runs a list of short-lived particles. Init sets the emitter up, Update counts down to the next
 * Spawn, then moves, ages and removes particles, and Draw shows those of one layer. Emit adds a
 * particle prepared by the caller, which is how emitters with an interval of 0 are fed. Drawing
 * either borrows a scene object as a brush, overwriting its transform and tint for each particle,
 * or paints an image directly. Spawn copies colour, opacity and depth layer into the particle, so
 * later changes to these on the emitter reach only new particles, except that direct image drawing
 * reads the emitter's opacity.
 */
#include "game/scene/ParticleEmitter.h"

#include "app/Random.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "graphics/Color.h"
#include "graphics/DrawTypes.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

#include <algorithm>
#include <cmath>

namespace Orvo {

namespace {

const float kPi = 3.14159265358979f;

// One of the 0..254 random values the spawn rule draws.
int Rand255()
{
    return CrtRand() % 255;
}

int ClampByte(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

// A point on a circle tilted away from the viewer, with both angles in radians. A tilt of 0 gives
// the full circle, and a quarter turn flattens it to a horizontal line.
void PolarPoint(float radius, float tilt, float angle, float& x, float& y)
{
    x = radius * std::cos(angle);
    y = radius * std::sin(angle) * std::cos(tilt);
}

// Resets colour, spreadFactor, depthLayer and size to defaults and empties the list, so custom
// values must be set afterwards. The countdown starts at a full interval, so the first particle is
// not immediate. Returns the emitter to allow chaining after new.
ParticleEmitter* ParticleEmitter::Init(float px, float py, float dx, float dy, float grav, float lifetimeTicks,
                                       float intervalSeconds, bool pulsing, float spareValue, bool fading,
                                       float opacityValue, float sx, float sy)
{
    colorR = colorG = colorB = 255;
    spreadFactor = 0.5f;
    x = px;
    y = py;
    dirX = dx;
    dirY = dy;
    gravity = grav;
    lifetime = lifetimeTicks / 50.0f;
    lifetimeSquared = lifetime * lifetime;
    countdown = interval = intervalSeconds;
    pulse = pulsing;
    spare = spareValue;
    fade = fading;
    opacity = opacityValue;
    spreadX = sx;
    spreadY = sy;
    depthLayer = -1;
    size = 100;
    updates = 0;
    particles.clear();
    return this;
}

void ParticleEmitter::Spawn()
{
    int r1 = Rand255(), r2 = Rand255(), r3 = Rand255();
    Particle p;
    p.r = colorR;
    p.g = colorG;
    p.b = colorB;
    p.alpha = int(opacity);
    p.depthLayer = depthLayer;
    p.angle = r1 * 360.0f / 255.0f;
    // The spread is taken from the other axis, so it lies across the direction of travel. A
    // direction of (-150, 0) with factor 0.5 gives vx -150 and vy between about -37 and 37.
    p.vx = (r2 / 255.0f - 0.5f) * dirY * spreadFactor + dirX;
    p.vy = (r3 / 255.0f - 0.5f) * dirX * spreadFactor + dirY;
    p.ax = 0;
    p.ay = gravity;
    if (dirX == 0 && dirY == 0) {
        float nx = Rand255() / 255.0f - 0.5f;
        float ny = Rand255() / 255.0f - 0.5f;
        if (nx == 0 && ny == 0)
            return;
        float len = std::sqrt(nx * nx + ny * ny);
        // Update has just reset countdown to the interval when it calls Spawn, so the speed is
        // lifetime * interval * gravity. Gravity is used up here, and the particle then flies
        // straight.
        float speed = lifetime * countdown * gravity;
        p.vx = nx / len * speed;
        p.vy = ny / len * speed;
        p.ay = 0;
    }
    int r4 = Rand255(), r5 = Rand255();
    // The factor runs from -1 to just under 1, so spreadX and spreadY are half the size of the
    // spawn area.
    p.x = (r4 / 128.0f - 1.0f) * spreadX + x;
    p.y = (r5 / 128.0f - 1.0f) * spreadY + y;
    particles.insert(particles.begin(), p);
}

void ParticleEmitter::Emit(const Particle& p)
{
    particles.insert(particles.begin(), p);
}

void ParticleEmitter::Update(float dt)
{
    ++updates;
    // An interval of 0 never passes this test, so such an emitter does not spawn by itself. At
    // most one particle is spawned per call, however large dt is.
    if (countdown > 0) {
        countdown -= dt;
        if (countdown <= 0) {
            countdown = interval;
            Spawn();
        }
    }
    for (Particle& p : particles) {
        // Flutterers without horizontal acceleration get a new speed of up to 99 on each update,
        // and never a negative one, so they drift to the right in gusts.
        if (p.flutter && p.ax == 0)
            p.vx = std::fabs(std::sin(p.age) * float(CrtRand() % 50 + 50));
        if (p.circling) {
            p.ax -= p.size * std::sin(2 * p.age) * 0.1f;
            p.ay -= p.size * std::cos(2 * p.age) * 0.1f;
        }
        // Velocity changes before position, so a particle spawned in this call already feels
        // gravity and moves.
        p.vx += p.ax * dt;
        p.vy += p.ay * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.age += dt;
        p.angle += 100 * dt;
    }
    const float life = lifetime;
    // Keeps the order of the survivors, newest first. With a lifetime of 0 nothing survives the
    // call.
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [life](const Particle& p) { return p.age >= life; }),
                    particles.end());
}

void ParticleEmitter::Draw(Graphics* g, SceneObject* templateObject, Image* image, QelFile* scene, int layer)
{
    if (opacity == 0 || !g)
        return;
    // Saved because the loop overwrites the object's alpha, and restored at the end. Position,
    // angle, scale and tint keep the values of the last particle drawn.
    const float templateAlpha = templateObject ? templateObject->alpha : 0.0f;
    for (const Particle& p : particles) {
        if (p.age > lifetime || p.layer != layer)
            continue;
        // A depthLayer of -1 means no parallax. It is separate from layer, which only selects the
        // Draw call that shows the particle.
        const float parallax = (scene && p.depthLayer != -1) ? scene->ParallaxOf(p.depthLayer) : 0.0f;
        const float progress = lifetime > 0 ? p.age / lifetime : 1.0f;
        if (templateObject) {
            templateObject->tintR = p.r;
            templateObject->tintG = p.g;
            templateObject->tintB = p.b;
            // With particle alpha 200, a quarter of the life gone and an object alpha of 128, this
            // gives 150 and then about 75.
            float a = fade ? p.alpha * (1 - progress) : float(p.alpha);
            templateObject->alpha = a * templateAlpha / 255.0f;
            templateObject->x = p.x + parallax;
            templateObject->y = p.y;
            templateObject->angle = p.angle;
            // A pulsing particle grows from 0 to full size at half its life and shrinks back to 0.
            float s = pulse ? std::sin(progress * kPi) * 100 : 100.0f;
            // Particles grow in over their first tenth of a second.
            if (fade && p.age < 0.1f)
                s *= p.age / 0.1f;
            templateObject->scale = s;
            // Without this the kept quad of the first particle would be drawn again for the
            // others.
            templateObject->InvalidateQuad();
            templateObject->Draw(g, image, scene);
        } else if (image) {
            DrawWithImage(g, p, image, parallax);
        }
    }
    if (templateObject)
        templateObject->alpha = templateAlpha;
}

void ParticleEmitter::DrawWithImage(Graphics* g, const Particle& p, Image* image, float parallax)
{
    const int iw = image->GetWidth(), ih = image->GetHeight();
    if (iw <= 0 || ih <= 0)
        return;
    // Switched on only after the size check, so the early return cannot leave modulation on.
    g->SetModulateImages(true);
    int o = int(opacity);
    const float half = lifetime / 2;
    // Full opacity for the first half of the life, then a straight fall to 0: with lifetime 2 and
    // opacity 150, age 1.5 gives 75.
    if (fade && p.age > half)
        o = int(opacity - (p.age - half) * opacity / half);
    o = ClampByte(o);
    g->SetColor(Color(ClampByte(p.r), ClampByte(p.g), ClampByte(p.b), o));
    const float progress = lifetime > 0 ? p.age / lifetime : 1.0f;
    const float v = pulse ? std::sin(progress * kPi) * 100 : 100.0f;
    size = v;
    // Flattens the picture and opens it again like a turning leaf. It matters only without 3D,
    // since the two branches below handle flutterers there.
    const float h = p.flutter ? std::fabs(std::sin(5 * p.age)) : 1.0f;
    const float px = p.x + parallax;

    if (p.flutter && g->mIs3D && iw == ih) {
        // A tumbling square: tilted by its fall, turned by its horizontal place.
        const float s = float(iw);
        const float tilt = p.vy * p.age * 0.05f;
        const float turn = p.x * 0.005f;
        // Brightness runs from 70 percent edge-on to 100 percent face-on. Only the red value is
        // used, so the square is always grey.
        const int grey = ClampByte(int((std::fabs(std::cos(tilt)) * 0.3f + 0.7f) * p.r));
        const uint32_t color = Color(grey, grey, grey, o).ToInt();
        static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        TexturedVertex corner[4];
        for (int k = 0; k < 4; ++k) {
            float cx, cy;
            // The radius is the image width, so each untilted corner lies that far from the centre
            // and the square is larger than the image.
            PolarPoint(s, tilt, turn + k * kPi / 2, cx, cy);
            corner[k] = TexturedVertex{cx + px, cy + p.y, kUV[k][0], kUV[k][1], color};
        }
        const TexturedVertex tris[2][3] = {{corner[0], corner[1], corner[2]}, {corner[0], corner[2], corner[3]}};
        g->DrawTexturedTriangles(image, tris, 2);
    } else if (p.flutter && g->mIs3D) {
        // A horizontal sprite sheet of square cells, one cell per twentieth of a second.
        const int cells = iw / ih;
        if (cells > 0) {
            // A sheet of 8 cells repeats every 0.4 seconds: age 0.5 gives 10 % 8 = cell 2, or cell
            // 5 when reversed.
            int cell = int(p.age * 20) % cells;
            if (p.reversed)
                cell = cells - 1 - cell;
            const int m = p.size * ih / 100;
            const int halfM = p.size * ih / 200;
            g->DrawImage(image, Rect(int(p.x - halfM + parallax), int(p.y - halfM), m, m),
                         Rect(cell * ih, 0, ih, ih));
        }
    } else if (v != 100 || h != 1) {
        const int dw = int(iw * v / 100);
        const int dh = int(ih * v * h / 100);
        g->DrawImage(image, int(px - dw / 2.0f), int(p.y - dh / 2.0f), dw, dh);
    } else {
        g->DrawImage(image, int(px) - iw / 2, int(p.y) - ih / 2);
    }
    g->SetModulateImages(false);
}

} // namespace Orvo
