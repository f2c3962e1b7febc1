/*
 * Runs QelFile::Update on small scenes and checks the rules that animate objects by name, as well
 * as the scene's own lights, flies and attached effects. RulesScene builds the scene and records
 * the sounds it plays, and Draws repeats the random generator so that expected values can be
 * computed from a seed. Most of the checks therefore depend on the order in which a rule draws its
 * numbers: a draw added, removed or moved shifts those after it. Tests reseed after building the
 * scene, so that draws made while loading do not count. One tick is a hundredth of a second on the
 * rules' clocks.
 */
#include "SceneFixture.h"
#include "app/Random.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/QelFx.h"
#include "game/scene/SceneSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace RulesUpdateTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// A scene of one 20x10 object per given display name, placed at (100 + 50 i, 200), plus the
// sounds it plays.
struct RulesScene {
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    std::vector<std::string> played;

    explicit RulesScene(const std::vector<std::string>& names, uint8_t flags = 0)
    {
        SceneSpec s;
        for (size_t i = 0; i < names.size(); ++i) {
            // Two frames per object, so that frame cycling has a second frame to go to.
            uint16_t n = s.AddName(names[i], {{0, 0, 20, 10}, {20, 0, 40, 10}});
            s.Add(n, int16_t(100 + 50 * i), 200, flags);
        }
        dir.Write("RUL", s);
        CrtSRand(7);
        scene = std::make_unique<QelFile>(&app, "RUL", false);
        // The player captures this, so a RulesScene must stay where it was built.
        SetSceneSoundPlayer([this](const char* name) {
            played.push_back(name);
            return true;
        });
    }
    // Runs before the members are destroyed. The list of sounds goes before the scene does, so a
    // player left in place could write to a list that is gone.
    ~RulesScene() { SetSceneSoundPlayer(nullptr); }
    SceneObject* Obj(int i) { return scene->objects[i]; }
    void Run(int ticks, float dt = 1.0f)
    {
        for (int i = 0; i < ticks; ++i)
            scene->Update(dt);
    }
};

// The classic generator's next values from a seed, to predict the draws of the rules.
std::vector<int> Draws(uint32_t seed, int n)
{
    uint32_t state = seed;
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        // The generator of the Microsoft C runtime; the 32-bit wraparound is part of it. From seed
        // 11 the state becomes 4885154, and its upper bits give 74 as the first draw.
        state = state * 214013u + 2531011u;
        out.push_back(int((state >> 16) & 0x7FFF));
    }
    return out;
}

} // namespace

TEST(RulesUpdate, LampLevelsEaseByUpdateAndDrawNewTargets)
{
    struct Case {
        const char* name;
        float k;
        int targetBase, targetRange;
    } cases[] = {
        {"EFFECT_LAMP_1", 1, 100, 155},
        {"EFFECT_FAST_LAMP", 2, 200, 55},
        {"EFFECT_HANG_LIGHT", 1, 100, 155},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesScene fx({c.name});
        SceneObject* o = fx.Obj(0);
        const float startLevel = o->behaviourA; // 128 for lamps, 0 for the hanging light
        CrtSRand(11);
        fx.Run(1);
        std::vector<int> r = Draws(11, 2);
        // The level moves towards the old target, still 0 here, before a new one is drawn: a lamp
        // goes from 128 to 115.2, the fast one to 102.4.
        EXPECT_FLOAT_EQ(o->behaviourA, startLevel - startLevel * 0.1f * c.k);
        EXPECT_FLOAT_EQ(o->behaviourC, (float(r[0] % 255) / 255 + 0.3f) / c.k);
        // The second draw from seed 11 is 27648, which gives 100 + 58 = 158, or 200 + 38 = 238 for
        // the fast lamp. The hanging light thus stays below the 230 above which it sparks.
        EXPECT_FLOAT_EQ(o->behaviourB, float(c.targetBase + r[1] % c.targetRange));
        bool spark = std::string(c.name) == "EFFECT_HANG_LIGHT" && o->behaviourB > 230;
        EXPECT_EQ(!fx.played.empty() && fx.played[0] == "SPARK", spark);
    }

    // The easing is a share per update: two small steps are not one step of twice the time.
    RulesScene a({"EFFECT_LAMP"}), b({"EFFECT_LAMP"});
    a.Obj(0)->behaviourB = b.Obj(0)->behaviourB = 228;
    // A wait of 5 seconds keeps a new target from being drawn during these few ticks.
    a.Obj(0)->behaviourC = b.Obj(0)->behaviourC = 5;
    a.Run(2, 1.0f);
    b.Run(1, 2.0f);
    // The gap of 100 shrinks to 90 and then 81, so the level reaches 147. The single update stops
    // at 138 although its step is twice as long.
    EXPECT_FLOAT_EQ(a.Obj(0)->behaviourA, 128 + 100 * (1 - 0.81f));
    EXPECT_FLOAT_EQ(b.Obj(0)->behaviourA, 138);
}

TEST(RulesUpdate, TalkGhostAndMorphFollowTheirClocks)
{
    // Talk blinks with the sign of sin(8 t), while the ghost stays visible and takes its alpha
    // from |sin(4 t)|: 25 ticks are 0.25 s, so sin(1) gives about 234.
    struct Case {
        const char* name;
        int ticks;
        bool invisible;
        float alpha; // < 0: not checked
    } cases[] = {
        {"EFFECT_TALK", 10, true, -1},   // sin(0.8) > 0
        {"EFFECT_TALK", 50, false, -1},  // sin(4.0) < 0
        {"EFFECT_GHOST_TALK", 25, false, std::fabs(std::sin(1.0f)) * 100 + 150},
        {"EFFECT_GHOST_TALK", 100, false, std::fabs(std::sin(4.0f)) * 100 + 150},
        {"EFFECT_MORPH", 50, false, 255 * 0.45f + 1},
        {"EFFECT_MORPH", 600, false, 0.6f * 255 + 1},
        {"EFFECT_MORPH", 700, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.ticks));
        RulesScene fx({c.name});
        fx.Run(c.ticks);
        EXPECT_EQ(fx.Obj(0)->invisible, c.invisible);
        if (c.alpha >= 0) {
            EXPECT_NEAR(fx.Obj(0)->alpha, c.alpha, 0.5f);
        }
    }

    // The morph clock starts over after ten of its seconds, keeping the last alpha.
    RulesScene morph({"EFFECT_MORPH"});
    morph.Run(1100);
    float before = morph.Obj(0)->behaviourA;
    // An alpha share of 0.45 after half a second fits a clock running at 0.9 of real time, so ten
    // of its seconds end near tick 1111. The loop looks for the drop between 1100 and 1120 and
    // does not rely on the exact tick, which float sums could move.
    for (int t = 0; t < 20 && morph.Obj(0)->behaviourA >= before; ++t) {
        before = morph.Obj(0)->behaviourA;
        morph.Run(1);
    }
    EXPECT_EQ(morph.Obj(0)->behaviourA, 0);
    EXPECT_EQ(morph.Obj(0)->alpha, 1);

    // Hidden objects keep still; a ghost fading out keeps its fade.
    RulesScene hidden({"EFFECT_TALK", "EFFECT_GHOST_TALK"});
    hidden.Obj(0)->hidden = true;
    hidden.Obj(1)->flags |= kFlagFadingOut;
    hidden.Obj(1)->alpha = 100;
    hidden.Run(10);
    EXPECT_EQ(hidden.Obj(0)->behaviourA, 0);
    EXPECT_NEAR(hidden.Obj(1)->behaviourA, 0.1f, 1e-5f);
    // The sine rule would set 150 or more, so a value below 100 shows that the fade is in charge,
    // even though the ghost's clock has moved on.
    EXPECT_LT(hidden.Obj(1)->alpha, 100);
}

TEST(RulesUpdate, StarFlipsAndFadesBeforeFlipping)
{
    RulesScene fx({"EFFECT_STAR"});
    SceneObject* o = fx.Obj(0);
    CrtSRand(3);
    fx.Run(1);
    // The wait runs from 2 to just under 4 seconds. Seed 3 draws 48 first, which makes it about
    // 2.38.
    const float wait = 2 + 2 * float(Draws(3, 1)[0] % 255) / 255;
    EXPECT_TRUE(o->invisible);
    EXPECT_FLOAT_EQ(o->behaviourA, wait);
    o->invisible = false;
    o->behaviourA = 0.5f;
    fx.Run(10);
    // The alpha follows the time left: 0.5 s less ten ticks is 0.4 s, hence 102.
    EXPECT_NEAR(o->alpha, 255 * 0.4f, 0.01f);
}

TEST(RulesUpdate, StuccoShakesEveryFixtureAndFixturesSettle)
{
    RulesScene fx({"EFFECT_STUCCO", "EFFECT_FIXTURE_A", "EFFECT_FIXTURE_B"});
    SceneObject* stucco = fx.Obj(0);
    // One fixture is hidden to show that the shake and its decay reach hidden fixtures too.
    fx.Obj(2)->hidden = true;
    // Less than one tick is left, so the next update brings the fall.
    stucco->behaviourA = 0.005f;
    CrtSRand(5);
    fx.Run(1);
    EXPECT_EQ(fx.played, std::vector<std::string>{"STUCCO"});
    EXPECT_EQ(stucco->behaviourB, 0);
    EXPECT_EQ(stucco->behaviourA, float(10 + Draws(5, 1)[0] % 10));
    // Fixtures later in the list already decay in the update that shook them, each at a rate
    // of its own, and stop at 0.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        // The rate depends on the index in the object list, about 0.184 per second for 1 and 0.191
        // for 2, so the fixtures do not settle in step.
        const float rate = std::fabs(std::sin(float(i)) * 0.1f) + 0.1f;
        EXPECT_FLOAT_EQ(fx.Obj(i)->behaviourA, 1 - 0.01f * rate);
    }
    fx.Run(9);
    for (int i : {1, 2}) {
        EXPECT_NEAR(fx.Obj(i)->behaviourA, 1 - 0.1f * (std::fabs(std::sin(float(i)) * 0.1f) + 0.1f), 1e-4f);
    }
    // A long countdown keeps another fall from shaking the fixtures again. Ten seconds at 0.18 or
    // more per second would take off at least 1.8, so ending at exactly 0 shows that the decay is
    // clamped.
    stucco->behaviourA = 1000;
    fx.Run(1000);
    for (int i : {1, 2}) {
        EXPECT_EQ(fx.Obj(i)->behaviourA, 0);
    }
    // Between falls the stucco counts up its cloud phase.
    fx.Run(100);
    EXPECT_GT(stucco->behaviourB, 0);
}

TEST(RulesUpdate, MovingLeafRestsThenTremblesAroundItsStart)
{
    RulesScene fx({"EFFECT_MOVING_LEAF"});
    SceneObject* o = fx.Obj(0);
    CrtSRand(9);
    fx.Run(1);
    // The rest takes the first draw and the tremble after it the second; nothing may draw in
    // between.
    std::vector<int> r = Draws(9, 2);
    const float rest = float(r[0] % 255) / 255 * 5 + 3;
    EXPECT_FLOAT_EQ(o->behaviourA, rest);
    o->behaviourA = 0.005f;
    fx.Run(1);
    EXPECT_EQ(o->behaviourA, 0);
    const float tremble = float(r[1] % 255) / 255 * 0.3f + 0.2f;
    EXPECT_FLOAT_EQ(o->behaviourB, tremble);
    // Trembling picks points within 10 pixels of the start and heads for them.
    int moves = 0;
    float lastHome = o->homeX;
    // A tremble lasts from 0.2 to just under 0.5 seconds, so 60 ticks are enough to see it end.
    for (int t = 0; t < 60 && o->behaviourB > 0; ++t) {
        fx.Run(1);
        EXPECT_GE(o->homeX, o->initX - 10);
        EXPECT_LT(o->homeX, o->initX + 10);
        EXPECT_GE(o->homeY, o->initY - 10);
        EXPECT_LT(o->homeY, o->initY + 10);
        if (o->homeX != lastHome)
            ++moves;
        lastHome = o->homeX;
    }
    EXPECT_TRUE(o->flags & kFlagReturningHome);
    EXPECT_GE(moves, 1);
    EXPECT_GE(o->behaviourA, 3); // resting again
}

TEST(RulesUpdate, RLeafCyclesFramesOnlyInGustsAndPlaysTheWind)
{
    RulesScene fx({"EFFECT_RLEAF"}, 0x01);
    SceneObject* o = fx.Obj(0);
    ASSERT_NE(fx.scene->leafEmitter, nullptr);
    ASSERT_TRUE(o->flags & kFlagFrameCycling);
    const int16_t firstFrame = o->frame;
    fx.Run(150); // 1.5 s: behaviourB 3.5, no gust yet
    EXPECT_EQ(o->frameClock, firstFrame);
    EXPECT_TRUE(fx.played.empty());
    // By now 2.1 s have passed and behaviourB is down to 2.9, so the gust has begun. The wind must
    // be heard once, not on each tick of the gust.
    fx.Run(60);
    EXPECT_EQ(fx.played, std::vector<std::string>{"ambient/outdoor/wind/02"});
    EXPECT_GT(o->frameClock, firstFrame);
    // The countdown of 5 s ran out at tick 500, so tick 510 is just inside the next one.
    fx.Run(300); // past the end of the gust: a new countdown of 20 to 39 s
    EXPECT_GE(o->behaviourB, 20 - 3.0f - 0.01f);
    EXPECT_EQ(fx.played.size(), 1u);
}

TEST(RulesUpdate, LeavesFallFromOpaquePixelsInDrawOrder)
{
    for (const char* name : {"EFFECT_LEAF", "EFFECT_RLEAF"}) {
        SCOPED_TRACE(name);
        RulesScene fx({name});
        auto* atlas = new MemoryImage();
        atlas->Create(40, 10);
        // With every pixel opaque the first column drawn already has something to fall from, so no
        // repeated tries upset the order of draws.
        std::fill(atlas->GetBits(), atlas->GetBits() + 400, 0xFF808080u);
        atlas->NotifyBitsChanged();
        fx.scene->atlasImage = atlas;
        SceneObject* o = fx.Obj(0);
        o->behaviourA = 0.005f;
        o->behaviourB = 1; // an RLeaf in its gust
        // A Leaf drops only while the clock allows more leaves than the emitter holds.
        fx.scene->sceneClock = 20;
        CrtSRand(21);
        fx.Run(1);
        std::vector<int> r = Draws(21, 10);
        ASSERT_EQ(fx.scene->leafEmitter->particles.size(), 1u);
        const Particle& p = fx.scene->leafEmitter->particles[0];
        // The 20 pixel wide object starts at x = 90, so leaves appear at 90 to 109.
        EXPECT_EQ(p.x, float(r[1] % 20 + 100 - 10));
        EXPECT_EQ(p.y, 200);
        EXPECT_TRUE(p.flutter);
        EXPECT_EQ(p.layer, 0);
        if (std::string(name) == "EFFECT_LEAF") {
            // Seed 21 draws 107 first, so the next leaf is due in 4 + 3 = 7 seconds. The RLeaf
            // below uses the same draw for a tenth of that time, 0.7.
            EXPECT_EQ(o->behaviourA, float(4 + r[0] % 4));
            EXPECT_EQ(p.vy, float(60 + r[2] % 40));
            EXPECT_EQ(p.reversed, r[3] % 100 >= 51);
        } else {
            EXPECT_FLOAT_EQ(o->behaviourA, float(4 + r[0] % 4) * 0.1f);
            EXPECT_EQ(p.ax, float(100 + r[3] % 100));
            EXPECT_EQ(p.vx, float(100 + r[4] % 200));
            EXPECT_EQ(p.vy, 0);
            EXPECT_EQ(p.ay, float(r[5] % 100));
            EXPECT_EQ(p.size, 50 + r[6] % 50);
            EXPECT_EQ(p.circling, r[8] % 100 >= 51);
            EXPECT_EQ(p.reversed, r[9] % 100 >= 51);
        }
    }

    // When the clock allows no leaf, a Leaf keeps its countdown running below 0.
    RulesScene calm({"EFFECT_LEAF"});
    calm.scene->sceneClock = 0;
    calm.Obj(0)->behaviourA = 0.005f;
    // The countdown goes from 0.005 to -0.005 and then -0.015, and no new wait is drawn.
    calm.Run(2);
    EXPECT_LT(calm.Obj(0)->behaviourA, 0);
    EXPECT_TRUE(calm.scene->leafEmitter->particles.empty());
}

TEST(RulesUpdate, AreaSmokeEmitterFollowsItsObject)
{
    RulesScene fx({"EFFECT_AREASMOKE"});
    SceneObject* o = fx.Obj(0);
    ASSERT_NE(o->rainEmitter, nullptr);
    fx.scene->offsetX = 7;
    fx.scene->offsetY = -3;
    // With this alpha the expected opacity is 20 x 0.4 x 0.25 = 2.
    o->alpha = 102;
    fx.Run(1);
    EXPECT_FLOAT_EQ(o->rainEmitter->opacity, 20 * 102 / 255.0f * 0.25f);
    EXPECT_EQ(o->rainEmitter->x, 107);
    // The scene offset gives 200 - 3 = 197, and half the frame height of 10 puts the emitter at
    // the object's lower edge.
    EXPECT_EQ(o->rainEmitter->y, 197 + 5);
    EXPECT_FLOAT_EQ(o->rainEmitter->spreadX, 20 / 3.0f);
}

TEST(RulesUpdate, SceneAmbienceFireFlareFlickerAndFlies)
{
    RulesScene fx({"PLAIN"});
    QelFile& sc = *fx.scene;
    sc.fireplacePresent = true;
    sc.fireLightMinimum = 50;
    sc.flickerOn = true;
    sc.flarePresent = true;
    sc.flareLevel = 100;
    sc.flareTarget = 100.5f;
    sc.flareTimer = 1;
    FlyRecord f;
    f.owner = fx.Obj(0);
    f.x = 100;
    f.y = 200;
    f.targetX = 140;
    f.targetY = 200;
    f.period = 10;
    f.wanderRadius = 30;
    // The list holds a copy of the record, so later changes have to go through sc.flies[0].
    sc.flies.push_back(f);
    CrtSRand(4);
    fx.Run(1);
    std::vector<int> r = Draws(4, 2);
    EXPECT_FLOAT_EQ(sc.fireLight, 100); // target was 100
    // The fire draws before the flicker does. Seed 4 gives 51 first, so the new target is 50 + 51
    // = 101, and the range of 205 keeps it below 255.
    EXPECT_FLOAT_EQ(sc.fireLightTarget, float(50 + r[0] % 205));
    EXPECT_FLOAT_EQ(sc.fireLightTimer, 0.1f);
    EXPECT_FLOAT_EQ(sc.flickerTarget, float(100 + r[1] % 50));
    EXPECT_FLOAT_EQ(sc.flickerTimer, 1.0f);
    EXPECT_FLOAT_EQ(sc.flareLevel, 100.5f); // no overshoot
    EXPECT_FLOAT_EQ(sc.flies[0].x, 100.4f);

    // A fly that reaches its target picks a new one around its owner.
    sc.flies[0].targetX = sc.flies[0].x;
    sc.flies[0].targetY = sc.flies[0].y;
    fx.Run(1);
    EXPECT_EQ(sc.flies[0].timer, 0);
    // The owner stands at x = 100 and the wander radius is 30, so the new target lies from 70 up
    // to but not including 130.
    EXPECT_GE(sc.flies[0].targetX, 70);
    EXPECT_LT(sc.flies[0].targetX, 130);
    EXPECT_GE(sc.flies[0].period, 0.5f);
    EXPECT_LT(sc.flies[0].period, 1.0f);

    // Neither a fly without a wander radius nor a fire light whose minimum is at full light
    // divides by zero.
    sc.flies[0].wanderRadius = 0;
    // A timer far past the fly's period, like the fire timer of 0 below, forces a new target in
    // the next update, which is where the empty ranges matter.
    sc.flies[0].timer = 99;
    sc.fireLightMinimum = 255;
    sc.fireLightTimer = 0;
    fx.Run(1);
    // With no radius the only place left is the owner's own position.
    EXPECT_EQ(sc.flies[0].targetX, 100);
    EXPECT_EQ(sc.flies[0].targetY, 200);
    EXPECT_EQ(sc.fireLightTarget, 255);
}

namespace {

// Adds up the time steps it is handed, so the sum shows both that it was called and in which unit.
struct CountingFx : QelFx {
    using QelFx::QelFx;
    float total = 0;
    void Update(float dt) override { total += dt; }
};

} // namespace

TEST(RulesUpdate, AttachedEffectGetsTheRawTicks)
{
    RulesScene fx({"PLAIN"});
    auto* e = new CountingFx(fx.Obj(0));
    fx.Obj(0)->effect = e;
    // A hidden object's own rule stands still, but its effect must go on being updated.
    fx.Obj(0)->hidden = true;
    fx.Run(3, 2.5f);
    // Three updates of 2.5 ticks arrive unscaled; in seconds the sum would be 0.075.
    EXPECT_FLOAT_EQ(e->total, 7.5f);
}

}  // namespace RulesUpdateTest
