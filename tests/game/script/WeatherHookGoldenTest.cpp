// One picture per family of drawing hooks that draw through the weather layer: drips, rain
// ripples, area dust, rainfall and area smoke, a small scene each on the 3D screen after a few
// updates with a fixed random start.
#include "WeatherTestFixture.h"

#include "app/Random.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kW = 128, kH = 96;

// A picture that says where each pixel is: red across, green down, blue per picture.
void Fill(Orvo::MemoryImage* image, int blue)
{
    const int w = image->mWidth, h = image->mHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->GetBits()[y * w + x] = 0xFF000000u | uint32_t(x * 255 / std::max(w - 1, 1)) << 16 |
                                          uint32_t(y * 255 / std::max(h - 1, 1)) << 8 | uint32_t(blue);
    image->NotifyBitsChanged();
}

class GradientApp : public WeatherTest::PictureApp {
public:
    Orvo::Image* LoadImageFile(const std::string& path, bool keep) override
    {
        auto* image = static_cast<Orvo::MemoryImage*>(PictureApp::LoadImageFile(path, keep));
        if (image)
            Fill(image, int(path.size() * 37 % 256));
        return image;
    }
};

struct Family {
    const char* golden;
    const char* name; // one 32x24 object at the middle of the screen
    int updates;
    std::function<void(Orvo::QelFile&)> setup;
};

TEST(WeatherHookGolden, EachFamilyDrawsAsItsPicture)
{
    const Family families[] = {
        {"weather_hooks_drips", "EFFECT_DRIP", 30, {}},
        {"weather_hooks_rain_ripples", "EFFECT_WATER", 20, [](Orvo::QelFile& s) { s.rainLevel = 1.0f; }},
        {"weather_hooks_area_dust", "EFFECT_AREADUST", 30, {}},
        {"weather_hooks_rainfall", "EFFECT_RAINFALL", 30, {}},
        {"weather_hooks_area_smoke", "EFFECT_AREASMOKE", 30, {}},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.golden);
        SceneTest::SceneDir dir;
        SceneTest::SceneSpec spec;
        spec.Add(spec.AddName(f.name, {{0, 0, 32, 24}}), kW / 2, kH / 2);
        dir.Write("WEATHER", spec);
        std::error_code error;
        const auto folder = std::filesystem::current_path(error);
        GradientApp app;
        std::filesystem::current_path(folder, error);
        app.mSizes = WeatherTest::AllPictures();
        app.mSizes["Data/WEATHER/WEATHER"] = {32, 24};
        app.mWidth = kW;
        app.mHeight = kH;
        app.Set3D(true);
        Orvo::CrtSRand(11);
        WeatherTest::RecordingLayer layer(&app);
        Orvo::QelFile scene(&app, "WEATHER", true);
        scene.weatherLayer = &layer;
        if (f.setup)
            f.setup(scene);
        Orvo::MemoryImage target;
        target.Create(kW, kH);
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        for (int i = 0; i < f.updates; ++i) {
            scene.Update(10.0f);
            layer.Update(10.0f, false);
            std::fill(target.GetBits(), target.GetBits() + kW * kH, 0xFF202020u);
            target.NotifyBitsChanged();
            scene.Draw(&g, 0);
        }
        EXPECT_MATCHES_GOLDEN(f.golden, kW, kH, target.GetBits());
    }
}

} // namespace
