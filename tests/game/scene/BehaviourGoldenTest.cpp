// One picture per family of drawing hooks, each a small scene drawn at a fixed clock and
// compared with its golden picture: water lines, flames, the stucco cloud, swinging objects, the
// moving plants and birds, and the smoke and steam particles.
#include "SceneFixture.h"
#include "app/Random.h"
#include "game/scene/QelFile.h"
#include "game/scene/WeatherLayer.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <functional>

namespace BehaviourGoldenTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

constexpr int kW = 96, kH = 64;

// A sheet whose every pixel says where it is: red across, green down, blue per sheet.
std::vector<uint32_t> Gradient(int w, int h, int blue)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = 0xFF000000u | uint32_t((x * 255 / std::max(w - 1, 1)) & 0xFF) << 16 |
                                    uint32_t((y * 255 / std::max(h - 1, 1)) & 0xFF) << 8 | uint32_t(blue);
    return px;
}

MemoryImage* Sheet(int w, int h, int blue)
{
    auto* image = new MemoryImage();
    image->Create(w, h);
    const std::vector<uint32_t> px = Gradient(w, h, blue);
    std::copy(px.begin(), px.end(), image->GetBits());
    image->NotifyBitsChanged();
    return image;
}

// Only the stucco sheet; the layer's own drawings are tested with the weather layer.
struct SheetWeather : WeatherLayer {
    void DrawSnow(Graphics*, float, float, float, bool) override {}
    void AddDrip(int, int, int, int, int) override {}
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

struct Placed {
    const char* name;
    int16_t x, y;
};

struct Family {
    const char* golden;
    std::vector<Placed> objects; // each a 24x16 frame of the gradient atlas
    float clock;
    int updates; // scene updates of 0.1 s before the draw (particles)
    std::function<void(QelFile&)> setup;
    bool on3D = false; // the swings and sways run on the Direct3D screen only
};

TEST(BehaviourGolden, EachFamilyDrawsAsItsPicture)
{
    std::unique_ptr<MemoryImage> flame(Sheet(33 * 60, 120, 0x40));
    std::unique_ptr<MemoryImage> stucco(Sheet(11 * 78, 2 * 225, 0xC0));
    Image* oldFlame = IMAGE_FLAME;
    IMAGE_FLAME = flame.get();
    SheetWeather weather;
    weather.stuccoImage = stucco.get();

    const Family families[] = {
        {"scene_hooks_water",
         {{"EFFECT_WATER", 24, 20}, {"EFFECT_FOG_WATER", 70, 20}, {"EFFECT_VWATER", 24, 48}},
         1.3f,
         0,
         {}},
        {"scene_hooks_fire",
         {{"EFFECT_FIRE", 24, 32}, {"EFFECT_FIREPLACE", 70, 32}},
         2.0f,
         0,
         [](QelFile& s) { s.fireLight = 120; }},
        {"scene_hooks_stucco",
         {{"EFFECT_STUCCO", 30, 32}, {"EFFECT_STUCCO", 70, 32}},
         0,
         0,
         [&weather](QelFile& s) {
             s.weatherLayer = &weather;
             s.objects[0]->behaviourB = 0.3f;
             s.objects[1]->behaviourB = 1.0f; // the cloud has settled: nothing drawn
         }},
        {"scene_hooks_swings",
         {{"EFFECT_HANG", 16, 20}, {"EFFECT_FIXTURE", 48, 20}, {"EFFECT_HANG_RANDOM", 80, 20}},
         3.0f,
         0,
         [](QelFile& s) { s.objects[1]->behaviourA = 0.6f; },
         true},
        {"scene_hooks_plants_and_birds",
         {{"EFFECT_LEAF", 14, 14}, {"EFFECT_TREE", 46, 14}, {"EFFECT_GULL", 78, 14}, {"EFFECT_LILY", 24, 46},
          {"EFFECT_WAVE", 70, 46}},
         4.0f,
         0,
         {},
         true},
        {"scene_hooks_smoke_and_steam",
         {{"EFFECT_SMOKE", 30, 50}, {"EFFECT_STEAM", 70, 50}},
         0,
         12,
         {}},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.golden);
        SceneDir dir;
        ImageApp app;
        app.mWidth = kW;
        app.mHeight = kH;
        SceneSpec spec;
        for (size_t i = 0; i < f.objects.size(); ++i)
            spec.Add(spec.AddName(f.objects[i].name, {{0, 0, 24, 16}}), f.objects[i].x, f.objects[i].y);
        dir.Write("HOOKS", spec);
        app.pictures["Data/HOOKS/HOOKS"] = {24, 16, Gradient(24, 16, 0x80)};
        CrtSRand(7);
        QelFile scene(&app, "HOOKS", true);
        if (f.setup)
            f.setup(scene);
        for (int i = 0; i < f.updates; ++i)
            scene.Update(10.0f);
        scene.sceneClock = f.clock;
        MemoryImage target;
        target.Create(kW, kH);
        std::fill(target.GetBits(), target.GetBits() + kW * kH, 0xFF202020u);
        target.NotifyBitsChanged();
        Graphics g(&target);
        g.mIs3D = f.on3D;
        scene.Draw(&g, 0);
        EXPECT_MATCHES_GOLDEN(f.golden, kW, kH, target.GetBits());
    }
    IMAGE_FLAME = oldFlame;
}

} // namespace

}  // namespace BehaviourGoldenTest
