// The weather layer's images, pools and per-frame advance on a virtual time step.
#include "WeatherTestFixture.h"

#include "app/Random.h"
#include "game/shell/Intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace WeatherLayerTest {

using WeatherTest::WeatherFixture;

TEST(WeatherLayer, ConstructionLoadsImagesInOrderAndFillsThePoolsFromSeededDraws)
{
    // The seed goes in before the fixture because the layer's constructor makes the draws. The
    // same seed is set again further down to replay them, so nothing in the fixture's setup may
    // draw a number ahead of the first flake.
    Orvo::CrtSRand(57);
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    const std::vector<std::string> order = {
        "Data/Images/water",  "Data/Images/smoke", "Data/Images/smoke_small", "Data/Images/dust",
        "Data/Images/cloud",  "Data/Images/stucco", "Data/Images/raindrop/raindrop_1",
        "Data/Images/raindrop/raindrop_2", "Data/Images/raindrop/raindrop_3", "Data/Images/raindrop/raindrop_4",
        "Data/Images/raindrop/raindrop_5", "Data/Images/raindrop/raindrop_6", "Data/Images/snow",
        "Data/Images/snowlow", "Data/Images/droplet/drop", "Data/Images/droplet/drop_start",
        "Data/Images/droplet/drops_animation"};
    // The whole list is compared, so an extra, missing or reordered request fails, not just a
    // wrong path.
    EXPECT_EQ(f.mApp->mRequested, order);
    // The scenes' own effects find theirs in the scene engine's fields.
    ASSERT_NE(w.waterImage, nullptr);
    EXPECT_EQ(w.waterImage->mFilePath, "Data/Images/water");
    EXPECT_EQ(w.dustImage->mFilePath, "Data/Images/dust");
    EXPECT_EQ(w.smokeSmallImage->mFilePath, "Data/Images/smoke_small");
    EXPECT_EQ(w.stuccoImage->mFilePath, "Data/Images/stucco");
    // The array counts from 0 while the file names count from 1, so index 5 holds raindrop_6.
    EXPECT_EQ(w.RippleImages[5]->mFilePath, "Data/Images/raindrop/raindrop_6");

    EXPECT_EQ(w.Ripples.size(), 100u);
    EXPECT_EQ(w.StuccoMotes.size(), 200u);
    EXPECT_EQ(w.SnowDust.size(), 1000u);
    EXPECT_EQ(w.FreeRipples, 100);
    EXPECT_EQ(w.FreeStucco, 200);
    EXPECT_EQ(w.FreeSnowDust, 1000);
    // A phase of 1 or more is calm and below 1 is gust. It falls by 0.002 per unit of time, so a
    // start of 2 gives (2 - 1) / 0.002 = 500 calm ticks.
    EXPECT_EQ(w.GustPhase, 2.0f);
    EXPECT_FALSE(w.GustReversed);
    EXPECT_FALSE(w.FrameMode);
    EXPECT_TRUE(w.KeptSnowflakes.empty());
    EXPECT_EQ(w.AuroraClip, nullptr);

    // Five draws per flake, in the order X, Y, Z, sideways drift, depth drift.
    ASSERT_EQ(w.Snowflakes.size(), 3000u);
    Orvo::CrtSRand(57);
    for (size_t i = 0; i < w.Snowflakes.size(); ++i) {
        // Declarators in one declaration are evaluated left to right, so these draws keep the
        // order x, y, z. As arguments of a single call their order would not be fixed.
        const int x = Orvo::CrtRand(), y = Orvo::CrtRand(), z = Orvo::CrtRand();
        const int dx = Orvo::CrtRand(), dz = Orvo::CrtRand();
        const WeatherParticle& p = w.Snowflakes[i];
        ASSERT_EQ(p.X, float(x % 1000)) << i;
        ASSERT_EQ(p.Y, float(y % 1000)) << i;
        // Depth starts at 150 to 999, never nearer than the 150 below which a flake is sent back
        // to the far end.
        ASSERT_EQ(p.Z, float(z % 850 + 150)) << i;
        // Sideways drift starts between -0.5 and 149/150 - 0.5, about 0.493, while depth drift
        // starts between about -0.993 and 0 and so never points away from the viewer.
        ASSERT_EQ(p.DriftX, float(dx % 150) / 150 - 0.5f) << i;
        ASSERT_EQ(p.DriftZ, -float(dz % 150) / 150) << i;
    }
}

TEST(WeatherLayer, MissingImagesStayEmptyAndNothingDraws)
{
    WeatherFixture f(true, false);
    WeatherLayer& w = *f.mLayer;
    EXPECT_EQ(w.SmokeImage, nullptr);
    EXPECT_EQ(w.stuccoImage, nullptr);
    for (Orvo::Image* stage : w.RippleImages)
        EXPECT_EQ(stage, nullptr);

    // One live record of each kind is added, so the draws below have something to skip. With empty
    // pools the test would pass without reaching the null images.
    w.AddRipple(100, 300, 2, 0xFF808080);
    w.AddStucco(10, 10, 2, 1, 2, 3, 200);
    w.AddSnowDust(10, 10, 1, 2, 3, 200);
    w.AddDrip(2, 50, 0, 100, 0);
    w.Update(1.0f, true);
    const float offsets[4] = {0, 0, 0, 0};
    for (bool is3D : {true, false}) {
        auto g = f.Context(is3D);
        w.DrawSnow(g.get(), 0, 1, 0, true);
        w.DrawRipples(g.get(), 2, offsets, 1, 1);
        w.DrawStucco(g.get(), 2, 0, offsets);
        w.DrawDrips(g.get(), 2, offsets);
        // The draws must leave image modulation off on the context, even when they have no image
        // to draw.
        EXPECT_FALSE(g->GetModulateImages());
    }
    EXPECT_TRUE(f.mScreen.calls.empty());
}

TEST(WeatherLayer, FullPoolsDropAdditionsUntilRecordsFree)
{
    // One row per pool. The adders all write the tag into X, which lets a test tell which addition
    // ended up in record 0.
    struct Case {
        const char* pool;
        int size;
        std::function<void(WeatherLayer&, int)> add;
        std::function<int(const WeatherLayer&)> freeCount;
        std::function<int(const WeatherLayer&)> used;
        std::function<bool(const WeatherLayer&, int)> holdsTag; // record 0 carries the tag
        // Ripples lose 0.05 a tick (20 ticks) and glints age 0.01 (100 ticks). A mote ages 0.002
        // times its speed, and the slowest speed of 0.5 needs 1 / 0.001 = 1000 ticks. Each count
        // adds a few ticks for float rounding.
        int ticksToFree;                                        // at dt 1, more than a record lives
    };
    const Case cases[] = {
        {"ripples", 100, [](WeatherLayer& w, int tag) { w.AddRipple(tag, 400, 1, 0xFF000000u); },
         [](const WeatherLayer& w) { return w.FreeRipples; },
         [](const WeatherLayer& w) {
             int n = 0;
             for (const auto& r : w.Ripples)
                 n += r.Life != 0;
             return n;
         },
         [](const WeatherLayer& w, int tag) { return w.Ripples[0].X == float(tag); }, 25},
        {"dust motes", 200, [](WeatherLayer& w, int tag) { w.AddStucco(tag, 0, 1, 9, 9, 9, 90); },
         [](const WeatherLayer& w) { return w.FreeStucco; },
         [](const WeatherLayer& w) {
             int n = 0;
             // An Age of exactly 1 marks a free mote, whereas a free ripple is marked by a Life of
             // 0.
             for (const auto& m : w.StuccoMotes)
                 n += m.Age != 1;
             return n;
         },
         [](const WeatherLayer& w, int tag) { return w.StuccoMotes[0].X == float(tag); }, 1010},
        {"snow-dust glints", 1000, [](WeatherLayer& w, int tag) { w.AddSnowDust(float(tag), 0, 9, 9, 9, 90); },
         [](const WeatherLayer& w) { return w.FreeSnowDust; },
         [](const WeatherLayer& w) {
             int n = 0;
             for (const auto& m : w.SnowDust)
                 n += m.Age != 1;
             return n;
         },
         [](const WeatherLayer& w, int tag) { return w.SnowDust[0].X == float(tag); }, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        // The ripple row relies on the default fixture having 3D. Without it only the first 50
        // ripples age, and the pool would never get back to 100 free.
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        for (int i = 0; i < c.size + 5; ++i)
            c.add(w, 10 + i);
        EXPECT_EQ(c.freeCount(w), 0);
        EXPECT_EQ(c.used(w), c.size);
        // Tags start at 10, so record 0 still holding 10 shows that the five surplus additions
        // were dropped and did not overwrite the oldest record.
        EXPECT_TRUE(c.holdsTag(w, 10));
        c.add(w, 7777);
        EXPECT_EQ(c.used(w), c.size);

        for (int t = 0; t < c.ticksToFree; ++t)
            w.Update(1.0f, true);
        EXPECT_EQ(c.freeCount(w), c.size);
        EXPECT_EQ(c.used(w), 0);
        // The first free record is taken again.
        c.add(w, 4242);
        EXPECT_EQ(c.freeCount(w), c.size - 1);
        EXPECT_TRUE(c.holdsTag(w, 4242));
    }
}

TEST(WeatherLayer, RipplesLiveTwentyTicksAndOnlyHalfThePoolAgesWithout3D)
{
    for (bool is3D : {true, false}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        WeatherFixture f(is3D);
        WeatherLayer& w = *f.mLayer;
        // Sixty ripples reach past record 49, the last one that ages without 3D, so records 50 to
        // 59 show the difference.
        for (int i = 0; i < 60; ++i)
            w.AddRipple(i, 100, 3, 0xFFFFFFFFu);
        int ticks = 0;
        // The cap of 100 ticks keeps a ripple that never ages from hanging the test.
        while (w.Ripples[0].Life > 0 && ticks < 100) {
            w.Update(1.0f, true);
            ++ticks;
        }
        // Twenty steps of 0.05 leave a rounding crumb above 0 in floats; the next step frees it.
        EXPECT_GE(ticks, 20);
        EXPECT_LE(ticks, 21);
        EXPECT_EQ(w.Ripples[49].Life, 0.0f);
        EXPECT_EQ(w.Ripples[50].Life, is3D ? 0.0f : 1.0f);
        // Adding 60 leaves 40 free. With 3D all 60 come back, giving 100; without it only the
        // first 50 do, giving 90.
        EXPECT_EQ(w.FreeRipples, is3D ? 100 : 90);
    }
}

TEST(WeatherLayer, GlintsAndMotesAgeAndMove)
{
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    w.GustPhase = 1.5f; // calm: the glints drift right by their strength
    w.AddSnowDust(100, 200, 1, 2, 3, 50);
    const WeatherMote& g = w.SnowDust[0];
    EXPECT_EQ(g.VX, 50 * 0.05f);
    EXPECT_EQ(g.VY, 0.0f);
    w.Update(1.0f, false);
    EXPECT_FLOAT_EQ(g.Age, 0.01f);
    EXPECT_FLOAT_EQ(g.VX, 2.5f + 0.01f);
    // The step uses the speed and age already advanced in this tick: 2.51 * 0.02 * 50 = 2.51, so X
    // ends at 102.51.
    EXPECT_FLOAT_EQ(g.X, 100 + 2.51f * 0.02f * 50);
    EXPECT_FLOAT_EQ(g.Y, 200 + 0.01f * 0.01f + 0.01f * std::sin(0.01f));

    // A glint born in a gust is thrown upward by the wind.
    w.GustPhase = 0;
    // The first glint is still alive, so this one takes record 1. Phase 0 is the height of the
    // gust, where the wind is cos(0) = 1.
    w.AddSnowDust(0, 0, 1, 2, 3, 50);
    EXPECT_FLOAT_EQ(w.SnowDust[1].VY, -40.0f);

    Orvo::CrtSRand(3);
    w.AddStucco(5, 6, 4, 10, 20, 30, 120);
    Orvo::CrtSRand(3);
    // The replayed draw gives a speed from 0.5 to just under 1, which scales both the ageing and
    // the movement.
    const float speed = float(Orvo::CrtRand() % 255) / 255 * 0.5f + 0.5f;
    const WeatherMote& m = w.StuccoMotes[0];
    EXPECT_EQ(m.Speed, speed);
    EXPECT_EQ(m.Key, 4);
    EXPECT_EQ(m.Alpha, 120);
    const float before = m.Age;
    w.Update(2.0f, false);
    EXPECT_FLOAT_EQ(m.Age, before + 2 * 0.002f * speed);
    // Only the size of the sideways move is bounded: 0.08 * speed for this step of 2, so less than
    // 0.08.
    EXPECT_LE(std::fabs(m.X - 5), 2 * 0.02f * 2 * speed);
}

TEST(WeatherLayer, GustPlaysTheWindOnceOutdoorsAndRestartsFromSeededDraws)
{
    for (bool outdoor : {true, false}) {
        SCOPED_TRACE(outdoor ? "outdoor" : "indoor");
        WeatherFixture f;
        WeatherTest::RecordingLayer& w = *f.mLayer;
        // The calm from the first start of 2 lasts 500 ticks.
        int ticks = 0;
        // Float rounding can leave the phase a hair above 1 after 500 steps, hence the allowance
        // of one more tick.
        while (w.GustPhase >= 1) {
            w.Update(1.0f, outdoor);
            ++ticks;
        }
        EXPECT_GE(ticks, 500);
        EXPECT_LE(ticks, 501);
        // This must be an ASSERT, since the lines below index the first sound.
        ASSERT_EQ(w.mSounds.size(), outdoor ? 1u : 0u);
        if (outdoor) {
            EXPECT_EQ(w.mSounds[0].name, "ICE_WIND");
            EXPECT_EQ(w.mSounds[0].volume, 0.4f);
        }
        // No second wind before the gust has run out and a new calm has passed.
        for (int t = 0; t < 1500 && w.GustPhase < 1; ++t)
            w.Update(1.0f, outdoor);
        EXPECT_GE(w.GustPhase, 1.0f);
        EXPECT_EQ(w.mSounds.size(), outdoor ? 1u : 0u);
    }

    // The restart draws the next start and direction before any flake draws.
    for (uint32_t seed : {1u, 2u, 5u, 11u}) {
        SCOPED_TRACE(seed);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        // One tick takes the phase from -0.999 to -1.001, past the gust's end at -1, so the very
        // next update restarts the cycle.
        w.GustPhase = -0.999f;
        // Seeding comes after the fixture is made, because filling the flake pool uses up draws of
        // its own.
        Orvo::CrtSRand(seed);
        w.Update(1.0f, true);
        Orvo::CrtSRand(seed);
        // The new start is 3, 4 or 5, so the next calm lasts 1000, 1500 or 2000 ticks at a step of
        // 1.
        const int start = Orvo::CrtRand() % 3 + 3;
        const bool reversed = Orvo::CrtRand() % 100 > 50;
        EXPECT_EQ(w.GustPhase, float(start));
        EXPECT_EQ(w.GustReversed, reversed);
    }
}

TEST(WeatherLayer, GustBlowsTheSnowLeftTowardTheViewerAndFasterDown)
{
    struct Case {
        float phase;
        float wind;
    };
    // Phase 1.5 stays calm after the tick. Phase 0.002 drops to 0, where the wind is at its full
    // strength of 1.
    const Case cases[] = {{1.5f, 0.0f}, {0.002f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        w.GustPhase = c.phase;
        WeatherParticle& p = w.Snowflakes[0];
        p.X = 500;
        p.Y = 500;
        p.Z = 600;
        p.DriftX = 0.25f;
        p.DriftZ = -0.5f;
        w.Update(1.0f, false);
        // The phase is read after the update because the layer lowers it first and then works out
        // the wind for the same tick.
        const float wind = w.GustPhase < 1 ? std::cos(w.GustPhase * 3.14159265f / 2) : 0.0f;
        EXPECT_NEAR(wind, c.wind, 1e-4);
        // The drifts move by at most 0.01 per tick before they are used.
        EXPECT_NEAR(p.X, 500 + 0.25f - 2 * wind, 0.011);
        // A draw reaches at most 256, so a drift changes by up to 256 / 255 * 0.01, about 0.01004;
        // 0.011 covers that and rounding. In calm Z goes to about 599.5, in full wind to about
        // 597.5.
        EXPECT_NEAR(p.Z, 600 - 0.5f - 2 * wind, 0.011);
        // The fall uses no random draw, so it is checked closely: 501.4 in calm and 503.4 in full
        // wind.
        EXPECT_FLOAT_EQ(p.Y, 500 + 2 * (wind + 0.7f));
    }

    // The field wraps at its edges and a flake passing the viewer goes back to the far end.
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    w.GustPhase = 1.5f;
    WeatherParticle& p = w.Snowflakes[0];
    // X goes to about 0.1 - 0.5 = -0.4 and wraps to 999.6. Y goes to 999.5 + 1.4 = 1000.9 and
    // wraps to 0.9. Z drops to about 149.2, below 150, and is set to exactly 1000 rather than
    // shifted.
    p.X = 0.1f;
    p.Y = 999.5f;
    p.Z = 150.2f;
    p.DriftX = -0.5f;
    p.DriftZ = -1.0f;
    w.Update(1.0f, false);
    EXPECT_GT(p.X, 999.0f);
    EXPECT_LT(p.Y, 1.0f);
    EXPECT_EQ(p.Z, 1000.0f);
    EXPECT_GE(p.DriftX, -0.5f);
    EXPECT_LE(p.DriftZ, 0.0f);
}

// Every flake moves exactly as its formula says, step by step, whatever the frame's time step:
// the frames a player sees are compared against recorded ones.
TEST(WeatherLayer, SnowflakesFollowTheirFormulaExactly)
{
    // Twelve frames run each step twice, once in calm and once in a gust. The step of 0 checks
    // that a frame without time moves nothing.
    const float steps[] = {1.0f, 0.37f, 2.5f, 0.0f, 1.6666666f, 7.0f};
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    for (int frame = 0; frame < 12; ++frame) {
        const float dt = steps[frame % 6];
        SCOPED_TRACE(dt);
        w.GustPhase = frame < 6 ? 1.5f : 0.3f + 0.05f * float(frame);
        // The phase is lowered by this frame's step before the wind is taken from it, so the
        // expected wind must use the lowered value.
        const float wind = w.GustPhase - dt * 0.002f < 1 ? std::cos((w.GustPhase - dt * 0.002f) * 3.14159265358979f / 2)
                                                         : 0.0f;
        // The copy is taken afresh each frame, so a difference in one frame does not carry over
        // into the next.
        std::vector<WeatherParticle> expected = w.Snowflakes;
        Orvo::CrtSRand(uint32_t(1234 + frame));
        for (WeatherParticle& p : expected) {
            // Each flake takes two draws, sideways then depth. Both drifts are clamped before they
            // move the flake, and swapping any of this would shift the numbers for all later
            // flakes.
            const float dx = float(Orvo::CrtRand() % 512 - 255) / 255 * dt * 0.01f;
            p.DriftX = std::min(std::max(p.DriftX + dx, -0.5f), 1.0f);
            const float dz = float(Orvo::CrtRand() % 512 - 255) / 255 * dt * 0.01f;
            p.DriftZ = std::min(std::max(p.DriftZ + dz, -1.0f), 0.0f);
            p.X += (p.DriftX - 2 * wind) * dt;
            // Wrapping happens only beyond the edges, so a flake at exactly 0 or 1000 stays put.
            p.X = p.X < 0 ? p.X + 1000 : p.X > 1000 ? p.X - 1000 : p.X;
            p.Z += (p.DriftZ - 2 * wind) * dt;
            p.Y += 2 * (wind + 0.7f) * dt;
            p.Y = p.Y < 0 ? p.Y + 1000 : p.Y > 1000 ? p.Y - 1000 : p.Y;
            if (p.Z < 150)
                p.Z = 1000;
        }
        Orvo::CrtSRand(uint32_t(1234 + frame));
        w.Update(dt, false);
        int differ = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const WeatherParticle& a = w.Snowflakes[i];
            const WeatherParticle& b = expected[i];
            // The comparison is exact, so even regrouping the float arithmetic in the layer can
            // fail here.
            differ += a.X != b.X || a.Y != b.Y || a.Z != b.Z || a.DriftX != b.DriftX || a.DriftZ != b.DriftZ;
        }
        EXPECT_EQ(differ, 0);
    }
}

TEST(WeatherLayer, DripSwellsFallsLandsAndSplashesUntilItsLifeEnds)
{
    for (bool outdoor : {false, true}) {
        SCOPED_TRACE(outdoor ? "outdoor" : "indoor");
        WeatherFixture f;
        WeatherTest::RecordingLayer& w = *f.mLayer;
        Orvo::CrtSRand(9);
        w.AddDrip(7, 300, 100, 200, 2);
        w.AddDrip(7, 1, 1, 2, 0); // one drip per key
        ASSERT_EQ(w.Drips.size(), 1u);
        Orvo::CrtSRand(9);
        // The drawn life lies between 2 and 254 / 255 * 2 + 2, about 3.99.
        const float life = float(Orvo::CrtRand() % 255) / 255 * 2 + 2;
        // This reference points into the vector and holds only while no drip is added or removed.
        // It is not used again once the loop below has emptied the list.
        Drip& d = w.Drips[0];
        EXPECT_EQ(d.Life, life);
        EXPECT_EQ(d.X, 300);
        EXPECT_EQ(d.Layer, 2);
        EXPECT_EQ(d.Y, 100.0f);
        EXPECT_EQ(d.EndY, 200.0f);
        // At the faster outdoor rate of 0.02 a tick, 10 lasts 500 ticks, more than the swell, the
        // capped fall and the splash together.
        d.Life = 10; // long enough to watch the whole cycle

        int swell = 0;
        while (d.Phase <= 1) {
            w.Update(1.0f, outdoor);
            ++swell;
        }
        EXPECT_GE(swell, 50);
        EXPECT_LE(swell, 51);
        EXPECT_EQ(d.Y, 100.0f);
        int fall = 0;
        while (d.Y < d.EndY && fall < 200) {
            w.Update(1.0f, outdoor);
            ++fall;
        }
        // The drop is set exactly on its end height even if the last step would overshoot, and the
        // phase starts again from 0 for the splash.
        EXPECT_EQ(d.Y, 200.0f);
        EXPECT_EQ(d.Phase, 0.0f);
        EXPECT_GT(fall, 5);
        ASSERT_EQ(w.mSounds.size(), outdoor ? 0u : 1u);
        if (!outdoor) {
            EXPECT_EQ(w.mSounds[0].name, "DRIP");
            EXPECT_EQ(w.mSounds[0].volume, 1.0f);
        }
        for (int t = 0; t < 34; ++t)
            w.Update(1.0f, outdoor);
        // The splash phase stops at 0.99 instead of wrapping, so a landed drip neither splashes
        // nor sounds again while its life runs out.
        EXPECT_EQ(d.Phase, 0.99f);
        w.Update(1.0f, outdoor);
        EXPECT_EQ(d.Phase, 0.99f);
        EXPECT_EQ(w.mSounds.size(), outdoor ? 0u : 1u);

        // Life runs out at 0.02 a tick outdoors and 0.01 indoors.
        d.Life = 0.1f;
        int left = 0;
        while (!w.Drips.empty() && left < 100) {
            w.Update(1.0f, outdoor);
            ++left;
        }
        EXPECT_NEAR(left, outdoor ? 5 : 10, 1);
        // The scene's next draw starts the object's next drip.
        w.AddDrip(7, 300, 100, 200, 2);
        EXPECT_EQ(w.Drips.size(), 1u);
    }
}

TEST(WeatherLayer, RemovingADripEndsTheUpdateAndClearDripsRemovesAll)
{
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    w.AddDrip(1, 10, 0, 100, 0);
    w.AddDrip(2, 20, 0, 100, 0);
    w.AddDrip(3, 30, 0, 100, 0);
    // One outdoor tick takes 0.02, more than this life, so the first drip is removed in the next
    // update.
    w.Drips[0].Life = 0.005f;
    w.Update(1.0f, true);
    ASSERT_EQ(w.Drips.size(), 2u);
    // The drips after the removed one wait for the next frame.
    EXPECT_EQ(w.Drips[0].Key, 2);
    EXPECT_EQ(w.Drips[0].Phase, 0.0f);
    EXPECT_EQ(w.Drips[1].Phase, 0.0f);
    w.Update(1.0f, true);
    EXPECT_FLOAT_EQ(w.Drips[0].Phase, 0.02f);

    // A life landing exactly on 0 ends the drip instead of stopping its count for ever.
    w.Drips[0].Life = 0.02f;
    w.Update(1.0f, true);
    ASSERT_EQ(w.Drips.size(), 1u);
    EXPECT_EQ(w.Drips[0].Key, 3);

    w.AddDrip(4, 0, 0, 10, 0);
    w.ClearDrips();
    EXPECT_TRUE(w.Drips.empty());
}

TEST(WeatherLayer, SnowKeptForACloseUpComesBackOnceOnRestore)
{
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    w.Update(1.0f, true);
    const std::vector<WeatherParticle> before = w.Snowflakes;
    w.RestoreSnow(); // nothing kept: nothing changes
    EXPECT_EQ(w.Snowflakes[17].X, before[17].X);

    w.SaveSnow();
    for (int i = 0; i < 5; ++i)
        w.Update(1.0f, true);
    // Y is the field to watch because a flake falls at least 1.4 a tick, while X and Z may hardly
    // move in calm.
    EXPECT_NE(w.Snowflakes[17].Y, before[17].Y);
    w.RestoreSnow();
    EXPECT_TRUE(w.KeptSnowflakes.empty());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(w.Snowflakes[i].X, before[i].X);
        ASSERT_EQ(w.Snowflakes[i].Y, before[i].Y);
        ASSERT_EQ(w.Snowflakes[i].Z, before[i].Z);
    }
    w.Update(1.0f, true);
    const float moved = w.Snowflakes[17].Y;
    w.RestoreSnow(); // kept copy used up
    EXPECT_EQ(w.Snowflakes[17].Y, moved);
}

TEST(WeatherLayer, AuroraClipIsMadeOnFirstRequestAndAdvancesOnlyWhenAskedFor)
{
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    // Asking for the frame or the blend does not create the clip, and neither does an update; only
    // the image request does.
    EXPECT_EQ(w.GetAuroraFrame(), nullptr);
    EXPECT_EQ(w.GetAuroraBlend(), 0.0f);
    w.Update(1.0f, true);
    EXPECT_EQ(w.AuroraClip, nullptr);

    // No video in the test's folder: the clip exists but has no picture yet.
    EXPECT_EQ(w.GetAuroraImage(), nullptr);
    Intro* clip = w.AuroraClip;
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->mEmbedded);
    EXPECT_TRUE(w.AuroraRequested);
    w.GetAuroraImage();
    EXPECT_EQ(w.AuroraClip, clip);

    const float countdown = clip->GetSkipCountdown();
    w.Update(10.0f, true);
    // The update uses up the request, so a caller has to ask for the image every frame to keep the
    // clip running. A step of 10 takes 0.1 off the countdown.
    EXPECT_FALSE(w.AuroraRequested);
    EXPECT_FLOAT_EQ(clip->GetSkipCountdown(), countdown - 0.1f);
    // Not asked for during this frame: the clip stands still.
    w.Update(10.0f, true);
    EXPECT_FLOAT_EQ(clip->GetSkipCountdown(), countdown - 0.1f);
}

}  // namespace WeatherLayerTest
