/*
 * Throws sparks through a particle emitter that the caller owns and sets up once with InitEmitter.
 * Emit turns two random draws into a unit direction that serves both the starting offset and the
 * velocity.
 */
#include "game/puzzles/PuzzleSparks.h"

#include "app/Random.h"
#include "game/scene/ParticleEmitter.h"
#include "graphics/DrawTypes.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <cmath>

namespace PuzzleSparks {

void InitEmitter(Orvo::ParticleEmitter& emitter)
{
    emitter.Init(0, 0, 0, 0, -100, 50, 0, true, 10, false, 150, 0, 0);
}

bool Emit(Orvo::ParticleEmitter& emitter, const Spark& spark)
{
    int rx = Orvo::CrtRand() % 255 - 128;
    int ry = Orvo::CrtRand() % 255 - 128;
    // A zero length would make the divisions below fail.
    if (rx == 0 && ry == 0)
        return false;
    // For (3, 4) the length is 5 and the direction (0.6, 0.8), so speed 15 gives velocity (9, 12)
    // and the speed does not depend on the draw.
    float length = std::sqrt(float(rx * rx + ry * ry));
    float ux = rx / length, uy = ry / length;
    Orvo::Particle p;
    p.r = spark.r;
    p.g = spark.g;
    p.b = spark.b;
    p.alpha = 255;
    p.x = spark.x + ux * spark.offset;
    p.y = spark.y + uy * spark.offset;
    p.vx = ux * spark.speed;
    p.vy = uy * spark.speed;
    p.ax = spark.ax;
    p.ay = spark.ay;
    p.angle = 0;
    p.age = 0;
    p.layer = 0;
    p.depthLayer = -1;
    p.size = 100;
    emitter.Emit(p);
    return true;
}

void Draw(Orvo::Graphics* g, Orvo::ParticleEmitter& emitter)
{
    if (!g)
        return;
    g->SetDrawMode(Orvo::DrawMode::Additive);
    emitter.Draw(g, nullptr, Orvo::IMAGE_FIREWORKS, nullptr, 0);
    g->SetDrawMode(Orvo::DrawMode::Normal);
}

} // namespace PuzzleSparks
