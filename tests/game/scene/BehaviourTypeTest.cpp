/*
 * Names alone decide behaviour here: each test writes a small scene whose object names carry the
 * wanted prefix, loads it, and checks the types, flags, start values and emitters that loading
 * leaves behind. SceneSpec collects names and placements, LoadedScene writes them to a scene
 * directory and loads them back, and the tests read the results from the objects and the scene. No
 * test updates or draws the scene, so every value checked was set by the load. Objects are read by
 * index, in the order they were added.
 */
#include "SceneFixture.h"
#include "app/Random.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"

#include <gtest/gtest.h>

namespace BehaviourTypeTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// One object name with the flag byte its scene file gives it and the state expected after loading.
// The flags are compared as a whole word, so a leftover bit fails as well: GRASS_1 goes in with
// 0x25 and must come out as exactly 0x02.
struct TypeCase {
    const char* name;
    uint8_t fileFlags;
    int type;
    // Depends on the name as well as the type: EFFECT_FIRE_2 and EFFECT_FLAME_1 both become Fire,
    // but only the second gains 0x02.
    uint32_t flagsAfter;
    bool invisible;
};

// Names in the order the loader sees them; prefixes overlap on purpose.
const TypeCase kTypeCases[] = {
    {"effect_fog_water_1", 0, FogWater, 0x02, false},
    {"EFFECT_FOG_2", 0, Fog, 0x02, false},
    {"EFFECT_WATERFALL", 0, Waterfall, 0x02, false},
    {"EFFECT_WATER_3", 0, Water, 0, false},
    {"EFFECT_HANG_LIGHT", 0, HangLight, 0x02, false},
    {"EFFECT_HANG_RANDOM1", 0, HangRandom, 0x02, false},
    {"EFFECT_WEB", 0, HangRandom, 0x02, false},
    {"EFFECT_HANG", 0, Hang, 0x02, false},
    {"EFFECT_LIGHTNING", 0, None, 0, false},
    {"EFFECT_LIGHTNING2", 0, Lamp, 0x02, false},
    {"LIGHTING_1", 0, Lighting, 0x02, false},
    {"EFFECT_FIREPLACE_2", 0, Fireplace, 0x02, false},
    {"EFFECT_FIRE_2", 0, Fire, 0, false},
    {"EFFECT_FIRE_3", 0x02, Fire, 0x02, false},
    {"EFFECT_FLAME_1", 0, Fire, 0x02, false},
    {"EFFECT_GLOW_1", 0, Flare, 0x02, false},
    {"GLOW_1", 0, FastLamp, 0x02, false},
    {"GOD_RAYS", 0, Flare, 0x02, false},
    {"PALM_3", 0x02, Leaf, 0x02, false},
    {"PALM_4", 0, None, 0, false},
    {"GRASS_1", 0x04 | 0x01 | 0x20, Grass, 0x02, false},
    {"EFFECT_CLOTH_1", 0x01, Cloth, 0x02, false},
    {"EFFECT_MOVING_LEAF", 0x80, MovingLeaf, 0x02, false},
    {"EFFECT_CLICK_ROTATE_1", 0x02 | 0x01, ClickRotate, 0x01, false},
    {"fisherman", 0, Character, 0, false},
    {"FISHERMAN_2", 0, None, 0, false},
    {"EFFECT_RAINDROP_1", 0, RainDrop, 0, true},
    {"EFFECT_AREARAIN", 0, RainDrop, 0, true},
    {"STATIC_BOX", 0, None, 0x02, false},
    {"SPARKLE_1", 0, Steam, 0x02, false},
    {"EFFECT_SKY", 0, Cloud, 0x02, false},
    {"EFFECT_SNOW_BG", 0, SnowBackground, 0x02, false},
    {"EFFECT_SNOWDUST", 0, SnowDust, 0x02, false},
    {"EFFECT_DRIP", 0, Drop, 0x02, false},
    {"EFFECT_RANDOM_BLINK", 0, Star, 0x02, false},
    {"EFFECT_GHOST_TALK", 0, GhostTalk, 0x02, false},
    {"EFFECT_TALK", 0, Talk, 0x02, false},
    {"EFFECT_FASLAMP", 0, FastLamp, 0x02, false},
    {"EFFECT_FAST_LIGHT", 0, FastLight, 0x02, false},
    {"EFFECT_UV_1", 0, Uv, 0, false},
    {"EFFECT_FLASHLIGHT", 0, Flashlight, 0, false},
    {"EFFECT_DARK", 0, Dark, 0, false},
    {"EFFECT_MORPH", 0, Morph, 0, false},
    {"EFFECT_SMALL_RIPPLE", 0, SmallRipple, 0, false},
    {"VIDEO_fire", 0, Video, 0x02, false},
    {"#z2EFFECT_WATER_4", 0, Water, 0, false},
    {"#3EFFECT_STUCCO", 0, Stucco, 0x02, false},
    {"DOOR", 0, None, 0, false},
};

// The directory is declared before the scene, so the scene is destroyed first and its files are
// still there until then.
struct LoadedScene {
    SceneDir dir;
    std::unique_ptr<QelFile> scene;

    explicit LoadedScene(const SceneSpec& s)
    {
        // The scene file has to exist before the constructor below, which does the loading.
        dir.Write("BEH", s);
        // No app is passed, so the start values checked here have to come from the scene file
        // alone.
        scene = std::make_unique<QelFile>(nullptr, "BEH", false);
    }
};

TEST(BehaviourTypes, DisplayNamesChooseTypesAndFlags)
{
    SceneSpec s;
    // One scene holds the whole table, so row i of the table is object i of the scene; the
    // checking loop relies on that.
    for (const auto& c : kTypeCases) {
        uint16_t n = s.AddName(c.name, {{0, 0, 10, 10}});
        s.Add(n, 100, 100, c.fileFlags);
    }
    LoadedScene l(s);
    ASSERT_TRUE(l.scene->loaded) << l.scene->GetErrorText();
    // Fatal on purpose: with fewer objects than rows, the loop below would index past the end of
    // the object list.
    ASSERT_EQ(l.scene->ObjectCount(), int(sizeof(kTypeCases) / sizeof(kTypeCases[0])));
    for (size_t i = 0; i < sizeof(kTypeCases) / sizeof(kTypeCases[0]); ++i) {
        const auto& c = kTypeCases[i];
        SCOPED_TRACE(c.name);
        SceneObject* o = l.scene->objects[i];
        EXPECT_EQ(o->effectType, c.type);
        // The saved type has to start out equal to the active one.
        EXPECT_EQ(o->savedEffectType, c.type);
        EXPECT_EQ(o->flags, c.flagsAfter);
        EXPECT_EQ(o->invisible, c.invisible);
    }
    // The table has Fire, Fireplace and Flare rows, so all three scene-wide marks must be set by
    // one load.
    EXPECT_TRUE(l.scene->firePresent);
    EXPECT_TRUE(l.scene->fireplacePresent);
    EXPECT_TRUE(l.scene->flarePresent);
}

TEST(BehaviourTypes, StartValuesOfTimedTypes)
{
    SceneSpec s;
    uint16_t lamp = s.AddName("EFFECT_LAMP_1", {{0, 0, 10, 10}});
    uint16_t stucco = s.AddName("EFFECT_STUCCO", {{0, 0, 10, 10}});
    uint16_t rleaf = s.AddName("EFFECT_RLEAF", {{0, 0, 10, 10}});
    uint16_t gull = s.AddName("EFFECT_GULL", {{0, 0, 10, 10}});
    s.Add(lamp, 5, 5);
    s.Add(stucco, 5, 5);
    s.Add(rleaf, 5, 5);
    s.Add(gull, 5, 5);
    // Seeded before the load, since the start values are set while the scene loads and anything
    // drawn at random then repeats from run to run.
    CrtSRand(7);
    LoadedScene l(s);
    ASSERT_TRUE(l.scene->loaded);
    EXPECT_EQ(l.scene->objects[0]->behaviourA, 128);
    SceneObject* st = l.scene->objects[1];
    // The stucco start value is checked as a range, 5 to 9, rather than tied to one seed's result.
    EXPECT_GE(st->behaviourA, 5);
    EXPECT_LE(st->behaviourA, 9);
    EXPECT_EQ(st->behaviourB, 1.0f);
    EXPECT_EQ(l.scene->objects[2]->behaviourB, 5.0f);
    ASSERT_NE(l.scene->leafEmitter, nullptr);
    // EFFECT_RLEAF gives the leaf emitter 8 seconds; the plain EFFECT_LEAF_1 in the last test
    // gives it 20.
    EXPECT_FLOAT_EQ(l.scene->leafEmitter->lifetime, 400 / 50.0f);
    SceneObject* g = l.scene->objects[3];
    EXPECT_EQ(g->insetTop, 1);
    EXPECT_EQ(g->insetRight, 1);
}

TEST(BehaviourTypes, SceneEmittersAreMadeOnceAtTheFirstObject)
{
    SceneSpec s;
    uint16_t smoke = s.AddName("EFFECT_SMOKE", {{0, 0, 10, 10}});
    uint16_t smoke3 = s.AddName("#3EFFECT_SMOKE_B", {{0, 0, 10, 10}});
    uint16_t steam = s.AddName("EFFECT_STEAM", {{0, 0, 10, 10}});
    uint16_t sparkle = s.AddName("SPARKLE", {{0, 0, 10, 10}});
    // Placement order counts, not name order: EFFECT_SMOKE was named first but the "#3" smoke is
    // placed first, so the emitter must stand at (30, 40) on layer 3 and stay there when the
    // object at (70, 80) arrives.
    s.Add(smoke3, 30, 40);
    s.Add(smoke, 70, 80);
    s.Add(steam, 11, 12);
    // SPARKLE is of type Steam too, so being placed second it must not move the steam emitter away
    // from (11, 12).
    s.Add(sparkle, 90, 90);
    LoadedScene l(s);
    ASSERT_TRUE(l.scene->loaded);
    ParticleEmitter* e = l.scene->smokeEmitter;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->x, 30);
    EXPECT_EQ(e->y, 40);
    EXPECT_EQ(e->dirY, -100);
    EXPECT_EQ(e->depthLayer, 3);
    ASSERT_NE(l.scene->steamEmitter, nullptr);
    EXPECT_EQ(l.scene->steamEmitter->x, 11);
    EXPECT_EQ(l.scene->steamEmitter->dirX, -150);
}

TEST(BehaviourTypes, RainfallStartsWithFallingRainAndAreaSmokeHasOneEmitter)
{
    SceneSpec s;
    uint16_t rain = s.AddName("EFFECT_RAINFALL", {{0, 0, 20, 16}});
    uint16_t smoke = s.AddName("EFFECT_AREASMOKE", {{0, 0, 20, 16}});
    s.Add(rain, 50, 100);
    s.Add(smoke, 50, 100);
    LoadedScene l(s);
    ASSERT_TRUE(l.scene->loaded);
    SceneObject* r = l.scene->objects[0];
    ASSERT_NE(r->rainEmitter, nullptr);
    ASSERT_NE(r->splashEmitter, nullptr);
    // The frame is 20x16 and centred on (50, 100), so its top is 100 - 8 = 92, where the rain
    // starts, and its bottom is 108, where the splashes lie.
    EXPECT_EQ(r->rainEmitter->y, 92);
    EXPECT_EQ(r->rainEmitter->opacity, 100);
    EXPECT_FLOAT_EQ(r->rainEmitter->spreadFactor, 0.2f);
    // The load has already stepped the rain ten times, which is why particles exist before the
    // first scene update.
    EXPECT_EQ(r->rainEmitter->updates, 10);
    EXPECT_FALSE(r->rainEmitter->particles.empty());
    EXPECT_EQ(r->splashEmitter->y, 108);
    EXPECT_EQ(r->splashEmitter->opacity, 32);
    EXPECT_EQ(r->splashEmitter->colorB, 130);
    EXPECT_EQ(r->splashEmitter->spreadX, 40);
    SceneObject* a = l.scene->objects[1];
    ASSERT_NE(a->rainEmitter, nullptr);
    EXPECT_EQ(a->splashEmitter, nullptr);
    EXPECT_EQ(a->rainEmitter->y, 108);
    // 8 * 4 / 50 is 0.64 seconds.
    EXPECT_FLOAT_EQ(a->rainEmitter->lifetime, 8 * 4 / 50.0f);
}

TEST(BehaviourTypes, LeavesAtTheScreenEdgeMoveOutward)
{
    // A leaf whose edge lies within 1 px of the screen border is pushed outward, here by 4 px
    // sideways or 2 px up or down. With x = 21 the left edge is at 1 and x becomes 17; with x = 22
    // the edge is at 2 and nothing moves.
    struct Case {
        int16_t x, y;
        float wantX, wantY;
    };
    // A 40x20 leaf: half sizes 20 and 10.
    const Case cases[] = {
        {20, 300, 16, 300},  // left edge at 0
        {21, 300, 17, 300},  // left edge at 1
        {22, 300, 22, 300},  // left edge at 2 stays
        {500, 10, 500, 8},   // top edge at 0
        {1004, 300, 1008, 300}, // right edge at 1024
        {500, 758, 500, 760},   // bottom edge at 768
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Each case loads its own scene, so the leaf is always object 0.
        SceneSpec s;
        uint16_t leaf = s.AddName("EFFECT_LEAF_1", {{0, 0, 40, 20}});
        s.Add(leaf, c.x, c.y);
        LoadedScene l(s);
        ASSERT_TRUE(l.scene->loaded);
        SceneObject* o = l.scene->objects[0];
        EXPECT_EQ(o->effectType, Leaf);
        EXPECT_FLOAT_EQ(o->x, c.wantX);
        EXPECT_FLOAT_EQ(o->y, c.wantY);
        // The home place must take the same shift as the current place, so that the leaf starts
        // out at home.
        EXPECT_FLOAT_EQ(o->homeX, c.wantX);
        EXPECT_FLOAT_EQ(o->homeY, c.wantY);
        ASSERT_NE(l.scene->leafEmitter, nullptr);
        EXPECT_FLOAT_EQ(l.scene->leafEmitter->lifetime, 1000 / 50.0f);
    }
}

} // namespace

}  // namespace BehaviourTypeTest
