/*
 * Checks the life of a particle, from timed or seeded spawning through movement and ageing to
 * drawing and removal. Spawn makes a particle from random draws and Emit inserts a ready-made one;
 * both put it into the same list, which Update ages and moves and Draw paints. The seeded test
 * predicts the random draws with its own copy of the generator. The drawing test places particles
 * of a chosen age by hand and reads back single pixels of a small software target.
 */
#include "SceneFixture.h"
#include "app/Random.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ParticleEmitterTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// The classic generator written out, to know which values a seeded emitter draws.
struct ReferenceRand {
    uint32_t state;
    int Next()
    {
        // The unsigned state wraps modulo 2^32, which the sequence relies on; the mask keeps
        // results within 0 to 32767.
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }
};

} // namespace

TEST(ParticleEmitter, IntervalSpawnsOnePerTenthOfASecondAndLifetimeEnds)
{
    ParticleEmitter e;
    e.Init(0, 0, 10, 0, 0, 50, 0.1f, false, 0, false, 255, 0, 0);
    EXPECT_FLOAT_EQ(e.lifetime, 1.0f);
    std::vector<size_t> counts;
    for (int i = 1; i <= 150; ++i) {
        // Steps of a hundredth of a second add up with float rounding, so a spawn can land one
        // update early or late; hence the tolerance of 1 on the counts below.
        e.Update(0.01f);
        counts.push_back(e.particles.size());
    }
    // A particle about every tenth update; none lives past one second.
    EXPECT_NEAR(double(counts[49]), 5, 1);
    EXPECT_NEAR(double(counts[99]), 10, 1);
    // After one second each new particle is matched by one that expires, so the count stays near
    // 10 instead of reaching 15.
    EXPECT_NEAR(double(counts[149]), 10, 1);
    EXPECT_EQ(e.updates, 150);
    for (const Particle& p : e.particles)
        EXPECT_LT(p.age, 1.0f);

    ParticleEmitter idle;
    // An interval of 0 turns timed spawning off, while direct calls to Spawn and Emit still add
    // particles.
    idle.Init(0, 0, 10, 0, 0, 50, 0, false, 0, false, 255, 0, 0);
    for (int i = 0; i < 500; ++i)
        idle.Update(0.01f);
    EXPECT_TRUE(idle.particles.empty());
    idle.Spawn();
    idle.Emit(Particle());
    EXPECT_EQ(idle.particles.size(), 2u);
}

TEST(ParticleEmitter, SeededSpawnUsesTheGameGenerator)
{
    const uint32_t seed = 101;
    ReferenceRand ref{seed};
    int v[5];
    for (int& x : v)
        x = ref.Next() % 255;
    // Seed 101 gives a first output of 368, so v[0] is 113 and the expected angle is 113 x 360 /
    // 255, about 159.5 degrees.
    ASSERT_EQ(v[0], 368 % 255);

    ParticleEmitter e;
    e.Init(50, 60, 10, 0, 5, 50, 0, false, 0, false, 200, 8, 4);
    // Seeding comes right before Spawn so that the next five draws belong to the particle. Their
    // order matters: angle first, then one that no check here reads, then vertical speed, x offset
    // and y offset.
    CrtSRand(seed);
    e.Spawn();
    ASSERT_EQ(e.particles.size(), 1u);
    const Particle& p = e.particles.front();
    EXPECT_FLOAT_EQ(p.angle, v[0] * 360.0f / 255.0f);
    EXPECT_FLOAT_EQ(p.vx, 10);
    EXPECT_FLOAT_EQ(p.vy, (v[2] / 255.0f - 0.5f) * 10 * 0.5f);
    EXPECT_FLOAT_EQ(p.ay, 5);
    // A draw of 0 to 254 becomes a factor from -1 to just under 1, so x lies between 42 and 57.875
    // around the emitter's 50.
    EXPECT_FLOAT_EQ(p.x, (v[3] / 128.0f - 1) * 8 + 50);
    EXPECT_FLOAT_EQ(p.y, (v[4] / 128.0f - 1) * 4 + 60);
    EXPECT_EQ(p.alpha, 200);
    EXPECT_EQ(p.depthLayer, -1);

    // Newest first, and the particle moves by its velocity and gravity.
    Particle marker;
    marker.x = -1;
    e.Emit(marker);
    EXPECT_FLOAT_EQ(e.particles.front().x, -1);
    e.Update(0.5f);
    // Emit put the marker in front, so the spawned particle is now last. Half a second at speed 10
    // moves it by 5, and gravity 5 adds 2.5 to its vertical speed.
    const Particle& moved = e.particles.back();
    EXPECT_FLOAT_EQ(moved.x, (v[3] / 128.0f - 1) * 8 + 50 + 5);
    EXPECT_FLOAT_EQ(moved.vy, (v[2] / 255.0f - 0.5f) * 5 + 2.5f);
}

namespace {

// A 1x1 white particle image drawn on a black 20x20 target, software display.
struct DrawRig {
    MemoryImage dot, target;
    std::unique_ptr<Graphics> g;
    DrawRig()
    {
        dot.Create(1, 1);
        dot.GetBits()[0] = 0xFFFFFFFF;
        dot.NotifyBitsChanged();
        target.Create(20, 20);
        for (int i = 0; i < 400; ++i)
            target.GetBits()[i] = 0xFF000000;
        g = std::make_unique<Graphics>(&target);
    }
    // A white dot over black leaves its opacity in the red channel, so half faded reads as about
    // 128.
    int Red(int x, int y) { return int((target.GetBits()[y * 20 + x] >> 16) & 0xFF); }
    void Clear()
    {
        for (int i = 0; i < 400; ++i)
            target.GetBits()[i] = 0xFF000000;
    }
};

Particle At(float x, float y, float age, int layer = 0, int depthLayer = -1)
{
    Particle p;
    p.x = x;
    p.y = y;
    p.age = age;
    p.layer = layer;
    p.depthLayer = depthLayer;
    return p;
}

} // namespace

TEST(ParticleEmitter, ImageDrawingFadesFiltersLayersAndParallax)
{
    SceneDir dir;
    ImageApp app;
    // This test writes no scene under that name; the object is needed here for its parallax table.
    QelFile scene(&app, "NOPE", false);
    scene.parallax[0] = 5;

    struct Case {
        const char* what;
        Particle p;
        float opacity;
        int layer;
        int px, py, red; // pixel expected and its red level (tolerance 3)
    } cases[] = {
        {"full until half life", At(4, 4, 0.4f), 255, 0, 4, 4, 255},
        {"half at three quarters", At(4, 4, 0.75f), 255, 0, 4, 4, 128},
        {"age equal to lifetime still drawn", At(4, 4, 1.0f), 255, 0, 4, 4, 0},
        {"other layer ignored", At(4, 4, 0.2f, 0), 255, 1, 4, 4, 0},
        {"opacity 0 draws nothing", At(4, 4, 0.2f), 0, 0, 4, 4, 0},
        {"depth layer -1 ignores parallax", At(4, 4, 0.2f, 0, -1), 255, 0, 4, 4, 255},
        {"depth layer 0 shifted by parallax", At(4, 4, 0.2f, 0, 0), 255, 0, 9, 4, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig rig;
        ParticleEmitter e;
        // The tenth argument turns fading on: opacity holds until half the lifetime, then drops
        // evenly to zero, so age 0.75 of 1 gives half.
        e.Init(0, 0, 0, 0, 0, 50, 0, false, 0, true, c.opacity, 0, 0);
        e.Emit(c.p);
        e.Draw(rig.g.get(), nullptr, &rig.dot, &scene, c.layer);
        EXPECT_NEAR(rig.Red(c.px, c.py), c.red, 3);
    }

    // A particle whose age reached the lifetime is drawn once, then the next update removes it.
    ParticleEmitter e;
    e.Init(0, 0, 0, 0, 0, 50, 0, false, 0, false, 255, 0, 0);
    e.Emit(At(4, 4, 1.0f));
    DrawRig rig;
    e.Draw(rig.g.get(), nullptr, &rig.dot, &scene, 0);
    EXPECT_NEAR(rig.Red(4, 4), 255, 3);
    // Even a step of zero time runs the expiry check, and an age equal to the lifetime counts as
    // expired.
    e.Update(0);
    EXPECT_TRUE(e.particles.empty());
}

}  // namespace ParticleEmitterTest
