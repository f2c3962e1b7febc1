/*
 * Loads tiny scenes whose object names select a draw hook, draws them into a memory image and
 * checks the pixels and the object's state afterwards. Most tests go through a fixture that writes
 * a one-object scene, registers its picture, loads the scene and hands out a Graphics over a white
 * target, so an untouched pixel reads 0xFFFFFFFF. A test sets scene fields before calling Draw,
 * then reads back single pixels. The last test builds its own two-object scene and replaces the
 * weather layer with a recorder, because it checks measurements rather than pixels.
 */
#include "SceneFixture.h"
#include "game/scene/QelFile.h"
#include "game/scene/WeatherLayer.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

namespace BehaviourDrawTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// A 16x16 screen and an atlas of one red 4x4 square.
struct HookScene {
    // Members are destroyed in reverse order, so g goes before the target it points to, and scene
    // before app and dir.
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    MemoryImage target;
    std::unique_ptr<Graphics> g;

    explicit HookScene(const char* name, int16_t x = 8, int16_t y = 8)
    {
        SceneSpec s;
        uint16_t n = s.AddName(name, {{0, 0, 4, 4}});
        s.Add(n, x, y);
        // The scene data and the picture are both in place before QelFile is constructed from
        // them.
        dir.Write("HOOK", s);
        app.mWidth = 16;
        app.mHeight = 16;
        app.pictures["Data/HOOK/HOOK"] = {4, 4, std::vector<uint32_t>(16, 0xFFFF0000)};
        scene = std::make_unique<QelFile>(&app, "HOOK", true);
        target.Create(16, 16);
        std::fill(target.GetBits(), target.GetBits() + 256, 0xFFFFFFFF);
        target.NotifyBitsChanged();
        g = std::make_unique<Graphics>(&target);
    }
    // Rows are 16 pixels long, so At(12, 7) reads element 7 * 16 + 12 = 124. There is no bounds
    // check: x and y must stay within 0 to 15.
    uint32_t At(int x, int y) { return target.GetBits()[y * 16 + x]; }
    SceneObject* Object() { return scene->objects[0]; }
};

// Shift 16 gives red, 8 green and 0 blue, so 0xFFFF0000 yields 255, 0 and 0.
int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

TEST(BehaviourDraw, DarknessCoversTheScreenWithoutALightTool)
{
    HookScene h("EFFECT_DARK");
    h.scene->darknessAlpha = 255;
    h.scene->Draw(h.g.get(), 0);
    // The mask drops the alpha byte, leaving only the colour to be black. Opposite corners are
    // sampled because the 4x4 object at (8, 8) reaches neither.
    EXPECT_EQ(h.At(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(h.At(15, 15) & 0xFFFFFF, 0u);
    // Hidden only between the hooks, so saved state sees it visible.
    EXPECT_FALSE(h.Object()->hidden);
}

TEST(BehaviourDraw, DarknessWithALightToolButNoSpotDrawsNothing)
{
    HookScene h("EFFECT_DARK");
    h.scene->flashlightOn = true;
    h.scene->Draw(h.g.get(), 0);
    // The object is not drawn either: the hook takes it over.
    EXPECT_EQ(h.At(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(h.At(0, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(h.Object()->hidden);
}

TEST(BehaviourDraw, FogScrollsTwoCopiesByTheClock)
{
    HookScene h("EFFECT_FOG");
    h.scene->scrollSpeed = 1;
    h.scene->sceneClock = 1; // t = 1: copies centred at x = 1 - 2 = -1 and x = 3
    h.scene->Draw(h.g.get(), 0);
    // Each copy is 4 wide, so they cover -3 to 0 and 1 to 4, leaving x = 5 the first white column.
    // Low green tells red from the white background, and the limits leave one step for blending.
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        EXPECT_GE(Channel(h.At(x, 8), 16), 0xFE);
        EXPECT_LE(Channel(h.At(x, 8), 8), 1);
    }
    EXPECT_EQ(h.At(5, 8), 0xFFFFFFFFu);
    EXPECT_EQ(h.Object()->x, 3);
}

TEST(BehaviourDraw, CloudsDarkenABandInTheRain)
{
    HookScene h("EFFECT_CLOUD", 8, 8);
    h.scene->rainLevel = 1.0f;
    h.scene->Draw(h.g.get(), 0);
    // The band is the frame height around the home line, across the whole screen.
    uint32_t band = h.At(12, 7);
    // The square spans x 6 to 9, so a darkened pixel at x = 12 shows the band is wider than the
    // object. Equal blue and green mean it is grey rather than the atlas red.
    EXPECT_LT(Channel(band, 0), 0xFF);
    EXPECT_EQ(Channel(band, 0), Channel(band, 8));
    EXPECT_EQ(h.At(12, 2), 0xFFFFFFFFu);
    EXPECT_EQ(h.At(12, 11), 0xFFFFFFFFu);
}

TEST(BehaviourDraw, FlareIsInvisibleWithoutDirect3DAndRestoredAfterwards)
{
    HookScene h("EFFECT_FLARE");
    h.scene->Draw(h.g.get(), 0);
    EXPECT_EQ(h.At(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(h.Object()->alpha, 255);
}

TEST(BehaviourDraw, LampLevelBecomesTheObjectsAlpha)
{
    HookScene h("EFFECT_LAMP");
    h.Object()->behaviourA = 0; // a dark lamp draws nothing
    h.scene->Draw(h.g.get(), 0);
    EXPECT_EQ(h.At(8, 8), 0xFFFFFFFFu);
    // Unlike the flare's alpha, the lamp's is not put back after drawing.
    EXPECT_EQ(h.Object()->alpha, 0);
}

TEST(BehaviourDraw, DustVanishesAndPlainObjectsDrawWithoutDirect3D)
{
    struct Case {
        const char* name;
        bool drawn;
    };
    const Case cases[] = {{"EFFECT_DUST", false}, {"EFFECT_TREE", true}, {"EFFECT_LILY", true}, {"WALL", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HookScene h(c.name);
        h.scene->Draw(h.g.get(), 0);
        EXPECT_EQ(h.At(8, 8) != 0xFFFFFFFFu, c.drawn);
        EXPECT_EQ(h.Object()->angle, 0);
    }
}

TEST(BehaviourDraw, FliesAreMadeOnceAndSurviveHiding)
{
    HookScene h("EFFECT_FLY");
    h.scene->Draw(h.g.get(), 0);
    ASSERT_EQ(h.scene->flies.size(), 16u);
    h.Object()->Hide(false);
    h.Object()->Show(false);
    h.scene->Draw(h.g.get(), 0);
    // A second batch added on redraw would make the count 32.
    EXPECT_EQ(h.scene->flies.size(), 16u);
    EXPECT_FALSE(h.Object()->hidden);
    EXPECT_EQ(h.Object()->x, 8);
}

// Remembers what the hooks ask of the weather, nothing drawn.
struct RecordingWeather : WeatherLayer {
    // Only the key, column and vertical extent are kept; the last argument of AddDrip is dropped.
    struct Drip {
        int key, x, top, bottom;
    };
    std::vector<Drip> drips;
    void DrawSnow(Graphics*, float, float, float, bool) override {}
    void AddDrip(int key, int x, int top, int bottom, int) override { drips.push_back({key, x, top, bottom}); }
    void DrawDrips(Graphics*, int, const float*) override {}
    void AddRipple(int, int, int, uint32_t) override {}
    void DrawRipples(Graphics*, int, const float*, float, float) override {}
    void AddSnowDust(float, float, int, int, int, int) override {}
    void AddStucco(int, int, int, int, int, int, int) override {}
    void DrawStucco(Graphics*, int, int, const float*) override {}
    Image* GetAuroraImage() override { return nullptr; }
    Image* GetAuroraFrame() override { return nullptr; }
    float GetAuroraBlend() override { return 0; }
};

TEST(BehaviourDraw, HooksMeasureTheObjectAtItsPlaceInTheListAfterReordering)
{
    struct Case {
        const char* name;
        bool toFront; // brought to the front, or the tall neighbour sent to the back
    } cases[] = {{"EFFECT_DROP", true}, {"EFFECT_DROP", false}, {"EFFECT_SNOW_BG", true}, {"EFFECT_SNOW_BG", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.toFront ? " brought to the front" : " behind a moved one"));
        // The effect object (4x8) first, a tall post (4x60) after it: a reorder swaps their places.
        SceneDir dir;
        ImageApp app;
        SceneSpec s;
        s.Add(s.AddName(c.name, {{0, 0, 4, 8}}), 8, 50);
        // The numbers are edges, not sizes: left 4 to right 8 is 4 wide, beside the effect's
        // columns in the shared 8x60 picture.
        s.Add(s.AddName("POST", {{4, 0, 8, 60}}), 20, 50);
        dir.Write("HOOK", s);
        app.mWidth = app.mHeight = 100;
        app.pictures["Data/HOOK/HOOK"] = {8, 60, std::vector<uint32_t>(8 * 60, 0xFFFF0000)};
        QelFile scene(&app, "HOOK", true);
        RecordingWeather weather;
        scene.weatherLayer = &weather;
        SceneObject* effect = scene.objects[0];
        if (c.toFront)
            scene.BringToFront(0);
        else
            scene.SendToBack(1);
        // Both reorders must leave the effect at place 1 while its index is still 0, or the checks
        // below could not tell the two lookups apart.
        ASSERT_EQ(scene.PositionOf(effect), 1);
        EXPECT_EQ(effect->index, 0) << "the load-time index stays";
        MemoryImage target;
        target.Create(100, 100);
        Graphics g(&target);
        scene.Draw(&g, 0);
        if (std::string(c.name) == "EFFECT_DROP") {
            ASSERT_EQ(weather.drips.size(), 1u);
            // Height 8 centred on y = 50 gives 46 to 54. Measuring the post instead would give 20
            // to 80.
            EXPECT_EQ(weather.drips[0].top, 46);
            EXPECT_EQ(weather.drips[0].bottom, 54);
        } else {
            EXPECT_EQ(weather.snowWidth, 4);
            // The post would give 60 - 40 = 20 here. Both frames are 4 wide, so only the height
            // tells them apart.
            EXPECT_EQ(weather.snowHeight, 8 - 40);
        }
    }
}

} // namespace

}  // namespace BehaviourDrawTest
