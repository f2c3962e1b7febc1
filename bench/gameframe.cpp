// One frame of a sample location drawn by the in-game screen (scene, weather, HUD) on the
// software 3D device and presented, against pixman doing the same blits on the same images:
// the background copied, then every shown object of the location and of the HUD panel blended
// from its atlas rectangle at its size, then the frame copied to the window.
#include "BenchApp.h"
#include "BenchRatio.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScriptHost.h"
#include "game/shell/GameApp.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "widgets/AppServices.h"

#include <pixman.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kLocation = "Cabin";
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Frame {
    GameApp* app = nullptr;
    ScreenSelect* screen = nullptr;
};
Frame gFrame;

void BM_GameFrame(benchmark::State& state)
{
    Orvo::DDInterface* display = Orvo::GetAppDisplay(gFrame.app);
    for (auto _ : state) {
        Orvo::Graphics g(display->GetScreenImage());
        gFrame.screen->Draw(&g);
        // The present finishes whatever the device still has queued.
        display->Redraw(static_cast<const Orvo::Rect*>(nullptr));
    }
}

// The pixman side: one image per picture, and the list of blits the frame is made of.
struct Blit {
    pixman_image_t* from;
    int sx, sy, w, h; // atlas rectangle
    int dx, dy, dw, dh;
    bool opaque;
};
std::vector<Blit> gBlits;
std::vector<pixman_image_t*> gPictures;
pixman_image_t* gTarget = nullptr;
std::vector<uint32_t> gTargetBits;
pixman_image_t* gWindow = nullptr;
std::vector<uint32_t> gWindowBits;

pixman_image_t* Wrap(Orvo::Image* picture)
{
    auto* image = dynamic_cast<Orvo::MemoryImage*>(picture);
    if (!image || !image->GetBits())
        return nullptr;
    pixman_image_t* p = pixman_image_create_bits(PIXMAN_a8r8g8b8, image->GetWidth(), image->GetHeight(),
                                                 image->GetBits(), image->GetWidth() * 4);
    gPictures.push_back(p);
    return p;
}

void AddSceneBlits(Orvo::QelFile* scene, int offsetX = 0, int offsetY = 0)
{
    if (!scene)
        return;
    scene->LoadImages();
    if (pixman_image_t* bg = Wrap(scene->backgroundImage))
        gBlits.push_back({bg, 0, 0, scene->backgroundImage->GetWidth(), scene->backgroundImage->GetHeight(), 0, 0,
                          scene->backgroundImage->GetWidth(), scene->backgroundImage->GetHeight(), true});
    pixman_image_t* atlas = Wrap(scene->atlasImage);
    if (!atlas)
        return;
    for (Orvo::SceneObject* o : scene->objects) {
        if (o->hidden || o->invisible || o->alpha <= 0)
            continue;
        if (o->childScene) {
            AddSceneBlits(o->childScene, offsetX + int(o->x), offsetY + int(o->y));
            continue;
        }
        const int w = scene->GetRectWidth(o->frame), h = scene->GetRectHeight(o->frame);
        const int dw = int(w * o->scale / 100), dh = int(h * o->scale / 100);
        if (dw <= 0 || dh <= 0)
            continue;
        gBlits.push_back({atlas, scene->GetRectLeft(o->frame), scene->GetRectTop(o->frame), w, h,
                          int(o->x) - dw / 2 + offsetX, int(o->y) - dh / 2 + offsetY, dw, dh, false});
    }
}

void BM_PixmanBlits(benchmark::State& state)
{
    for (auto _ : state) {
        for (const Blit& b : gBlits) {
            pixman_op_t op = b.opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
            if (b.dw == b.w && b.dh == b.h) {
                pixman_image_set_transform(b.from, nullptr);
                pixman_image_composite32(op, b.from, nullptr, gTarget, b.sx, b.sy, 0, 0, b.dx, b.dy, b.w, b.h);
            } else {
                // Scaled with the bilinear filter, as the device filters a scaled draw.
                pixman_transform_t t;
                pixman_transform_init_scale(&t, pixman_int_to_fixed(b.w) / b.dw, pixman_int_to_fixed(b.h) / b.dh);
                pixman_image_set_transform(b.from, &t);
                pixman_image_set_filter(b.from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                pixman_image_composite32(op, b.from, nullptr, gTarget, b.sx * b.dw / b.w, b.sy * b.dh / b.h, 0, 0,
                                         b.dx, b.dy, b.dw, b.dh);
                pixman_image_set_transform(b.from, nullptr);
                pixman_image_set_filter(b.from, PIXMAN_FILTER_NEAREST, nullptr, 0);
            }
        }
        // The present's copy of the finished frame to the window.
        pixman_image_composite32(PIXMAN_OP_SRC, gTarget, nullptr, gWindow, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(gWindowBits.data());
    }
}

BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBlits)->Unit(benchmark::kMillisecond);

struct Host : ScriptHost {};

} // namespace

int main(int argc, char** argv)
{
    const std::string data = ORVO_SOURCE_DIR "/data";
    if (!OrvoBench::StartHeadless(data))
        return 1;
    auto app = std::make_unique<GameApp>();
    std::filesystem::current_path(data); // the game moves to its own folder
    app->mSkipCommandLine = true;
    app->mWidth = kWidth;
    app->mHeight = kHeight;
    // Windowed, so the present is a copy of the frame: full screen the wide frame is stretched
    // to the display's height, which is the present's cost rather than the frame's.
    app->mWindowed = true;
    app->MakeWindow();
    if (!app->Is3DAccelerated() || !app->mIsPhysWindowed) {
        std::fprintf(stderr, "the game did not start windowed on the 3D device\n");
        return 1;
    }
    Host host;
    auto player = std::make_unique<Player>(&host);
    auto screen = std::make_unique<ScreenSelect>(app.get(), player.get());
    if (!screen->AddScreen(kLocation, "")) {
        std::fprintf(stderr, "no location %s\n", kLocation);
        return 1;
    }
    screen->ActiveScreenID = int(screen->Screens.size()) - 1;
    // A few updates: the weather starts falling, the HUD settles.
    for (int i = 0; i < 30; ++i)
        screen->Update(0.01f);
    gFrame = {app.get(), screen.get()};

    gTargetBits.assign(size_t(kWidth) * kHeight, 0);
    gTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, gTargetBits.data(), kWidth * 4);
    gWindowBits.assign(size_t(kWidth) * kHeight, 0);
    gWindow = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, gWindowBits.data(), kWidth * 4);
    AddSceneBlits(screen->Screens.back().Scene);
    AddSceneBlits(screen->GuiPanel);
    std::printf("pixman blits per frame: %zu\n", gBlits.size());
    const int result = OrvoBench::RunWithRatios(argc, argv, {{"game frame vs pixman blits", "BM_GameFrame", "BM_PixmanBlits"}});
    for (pixman_image_t* p : gPictures)
        pixman_image_unref(p);
    pixman_image_unref(gTarget);
    pixman_image_unref(gWindow);
    screen.reset();
    player.reset();
    app->Shutdown();
    app.reset();
    Orvo::Platform::Shutdown();
    return result;
}
