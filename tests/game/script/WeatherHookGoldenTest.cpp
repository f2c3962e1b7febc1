// One picture per family of drawing hooks that draw through the weather layer: drips, rain
// ripples, area dust, rainfall, area smoke, the snow backdrop, snow dust and the aurora, a small
// scene each on the 3D screen after a few updates with a fixed random start.
#include "WeatherTestFixture.h"

#include "app/Random.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/shell/Intro.h"
#include "platform/VideoPlayer.h"
#include "support/TestSupport.h"
#include "support/TheoraWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace WeatherHookGoldenTest {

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

// Snowflakes are white and fade out from the middle, so the flakes show as flakes.
void Flake(Orvo::MemoryImage* image)
{
    const int w = image->mWidth, h = image->mHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            const int a = std::max(0, int(255 * (1 - 2 * std::sqrt(dx * dx + dy * dy))));
            image->GetBits()[y * w + x] = uint32_t(a) << 24 | 0xFFFFFFu;
        }
    image->NotifyBitsChanged();
}

class GradientApp : public WeatherTest::PictureApp {
public:
    Orvo::Image* LoadImageFile(const std::string& path, bool keep) override
    {
        auto* image = static_cast<Orvo::MemoryImage*>(PictureApp::LoadImageFile(path, keep));
        if (image && path.rfind("Data/Images/snow", 0) == 0)
            Flake(image);
        else if (image)
            Fill(image, int(path.size() * 37 % 256));
        return image;
    }
};

struct Family {
    const char* golden;
    const char* name; // one object at the middle of the screen
    int updates;
    std::function<void(Orvo::QelFile&, WeatherLayer&)> setup;
    int objectW = 32, objectH = 24;
    int screenW = kW, screenH = kH;
    // The in-game screen draws the snow dust's glints with its weather after the scene.
    bool glints = false;
};

// Curtains of green and violet light drifting across, darker at the foot, for the aurora clip
// the weather layer plays.
OrvoTest::TheoraClipSpec AuroraClip()
{
    OrvoTest::TheoraClipSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.frames = 8;
    spec.pixel = [](int f, int x, int y) {
        const int band = (x + 3 * f + (y / 4)) % 16;
        const int glow = band < 8 ? band * 24 : (15 - band) * 24;
        const int fall = 255 - y * 6;
        return OrvoTest::Rgb{glow / 3 * fall / 255, glow * fall / 255, (80 + glow / 2) * fall / 255};
    };
    return spec;
}

TEST(WeatherHookGolden, EachFamilyDrawsAsItsPicture)
{
    const Family families[] = {
        {"weather_hooks_drips", "EFFECT_DRIP", 30, {}},
        {"weather_hooks_rain_ripples", "EFFECT_WATER", 20, [](Orvo::QelFile& s, WeatherLayer&) { s.rainLevel = 1.0f; }},
        {"weather_hooks_area_dust", "EFFECT_AREADUST", 30, {}},
        {"weather_hooks_rainfall", "EFFECT_RAINFALL", 30, {}},
        {"weather_hooks_area_smoke", "EFFECT_AREASMOKE", 30, {}},
        // Snow falls inside the backdrop's area: its rectangle less 40 rows.
        {"weather_hooks_snow_backdrop", "EFFECT_SNOW_BG", 30, [](Orvo::QelFile&, WeatherLayer& l) { l.screenSnow = 1.0f; },
         96, 80},
        // Glints sampled from the object's picture are spread over the whole 1280 x 800 screen
        // and blown across it fast; a gust sends ten a frame.
        {"weather_hooks_snow_dust", "EFFECT_SNOWDUST", 6, [](Orvo::QelFile&, WeatherLayer& l) { l.windGustPhase = 0.0f; },
         32, 24, 1280, 800, true},
        {"weather_hooks_aurora", "EFFECT_AURORA", 12, {}, 96, 48},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.golden);
        SceneTest::SceneDir dir;
        SceneTest::SceneSpec spec;
        spec.Add(spec.AddName(f.name, {{0, 0, int16_t(f.objectW), int16_t(f.objectH)}}), int16_t(f.screenW / 2),
                 int16_t(f.screenH / 2));
        dir.Write("WEATHER", spec);
        const std::vector<uint8_t> aurora = OrvoTest::WriteTheoraClip(AuroraClip());
        std::filesystem::create_directories("Video");
        std::ofstream("Video/aurora_borealis.ogv", std::ios::binary)
            .write(reinterpret_cast<const char*>(aurora.data()), std::streamsize(aurora.size()));
        // Frames are decoded when the test asks, so the clip shows the same frame on every run.
        // Made before the layer, so the layer's aurora clip is closed before the decoder goes.
        Orvo::TheoraVideoManager videos(0);
        struct Installed {
            explicit Installed(Orvo::TheoraVideoManager* m) { Intro::SetVideoManager(m); }
            ~Installed() { Intro::SetVideoManager(nullptr); }
        } installed(&videos);
        std::error_code error;
        const auto folder = std::filesystem::current_path(error);
        GradientApp app;
        std::filesystem::current_path(folder, error);
        app.mSizes = WeatherTest::AllPictures();
        app.mSizes["Data/WEATHER/WEATHER"] = {f.objectW, f.objectH};
        app.mWidth = f.screenW;
        app.mHeight = f.screenH;
        app.Set3D(true);
        Orvo::CrtSRand(11);
        WeatherTest::RecordingLayer layer(&app);
        Orvo::QelFile scene(&app, "WEATHER", true);
        scene.weatherLayer = &layer;
        if (f.setup)
            f.setup(scene, layer);
        Orvo::MemoryImage target;
        target.Create(f.screenW, f.screenH);
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        for (int i = 0; i < f.updates; ++i) {
            scene.Update(10.0f);
            layer.Update(10.0f, false);
            videos.DecodePending();
            std::fill(target.GetBits(), target.GetBits() + f.screenW * f.screenH, 0xFF202020u);
            target.NotifyBitsChanged();
            scene.Draw(&g, 0);
            if (f.glints)
                layer.DrawSnow(&g, 0, 0, 0, true);
        }
        EXPECT_MATCHES_GOLDEN(f.golden, f.screenW, f.screenH, target.GetBits());
    }
}

} // namespace

}  // namespace WeatherHookGoldenTest
