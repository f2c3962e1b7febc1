// One frame of a sample location drawn by the in-game screen (scene, weather, HUD) on the
// software 3D device and presented, against pixman doing the same blits on the same images:
// the background copied, then every shown object of the location and of the HUD panel blended
// from its atlas rectangle at its size, every weather triangle as a blit of its picture over the
// triangle's bounding box with the triangle's alpha, then the frame copied to the window.
#include "BenchApp.h"
#include "BenchRatio.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScriptHost.h"
#include "../tests/game/script/QuietScriptHost.h"
#include "game/shell/GameApp.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "widgets/AppServices.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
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

// A triangle of the weather: its picture scaled over its bounding box, weighted by its alpha.
struct TriangleBlit {
    pixman_image_t* from;
    pixman_image_t* alpha;
    pixman_op_t op;
    int w, h; // picture size
    int dx, dy, dw, dh;
};
std::vector<TriangleBlit> gTriangles;
std::vector<pixman_image_t*> gPictures;
pixman_image_t* gTarget = nullptr;
std::vector<uint32_t> gTargetBits;
pixman_image_t* gWindow = nullptr;
std::vector<uint32_t> gWindowBits;

std::deque<std::vector<uint32_t>> gPixelCopies;

pixman_image_t* Wrap(Orvo::Image* picture)
{
    auto* image = dynamic_cast<Orvo::MemoryImage*>(picture);
    if (!image || !image->GetBits())
        return nullptr;
    // A copy of its own: the picture drops its memory copy once a texture holds it.
    const size_t count = size_t(image->GetWidth()) * size_t(image->GetHeight());
    gPixelCopies.emplace_back(image->GetBits(), image->GetBits() + count);
    pixman_image_t* p = pixman_image_create_bits(PIXMAN_a8r8g8b8, image->GetWidth(), image->GetHeight(),
                                                 gPixelCopies.back().data(), image->GetWidth() * 4);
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

// Takes down the textured triangles one frame draws (the weather); everything else is drawn
// into memory and ignored.
class TriangleRecorder : public Orvo::MemoryImage {
public:
    struct Batch {
        Orvo::Image* texture;
        int drawMode;
        std::vector<std::array<Orvo::TexturedVertex, 3>> triangles;
    };
    std::vector<Batch> mBatches;
    void DrawTexturedTriangles(Orvo::Image* texture, const Orvo::TexturedVertex (*triangles)[3], int count,
                               const Orvo::Rect&, const Orvo::Color&, int drawMode, float tx, float ty, bool) override
    {
        Batch batch{texture, drawMode, {}};
        for (int i = 0; i < count; ++i) {
            std::array<Orvo::TexturedVertex, 3> t{triangles[i][0], triangles[i][1], triangles[i][2]};
            for (Orvo::TexturedVertex& v : t) {
                v.x += tx;
                v.y += ty;
            }
            batch.triangles.push_back(t);
        }
        mBatches.push_back(std::move(batch));
    }
};

void AddTriangleBlits(ScreenSelect* screen)
{
    TriangleRecorder recorder;
    recorder.Create(kWidth, kHeight);
    Orvo::Graphics g(&recorder);
    g.mIs3D = true; // the weather takes its 3D road, as on the device
    screen->Draw(&g);
    for (const TriangleRecorder::Batch& batch : recorder.mBatches) {
        pixman_image_t* from = Wrap(batch.texture);
        if (!from)
            continue;
        for (const auto& t : batch.triangles) {
            float x0 = t[0].x, x1 = t[0].x, y0 = t[0].y, y1 = t[0].y;
            for (const Orvo::TexturedVertex& v : t) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            }
            const int dx = int(x0), dy = int(y0), dw = int(x1) - dx, dh = int(y1) - dy;
            if (dw <= 0 || dh <= 0)
                continue;
            const uint16_t a = uint16_t(((t[0].color >> 24) & 0xFF) * 257);
            const pixman_color_t solid{0xFFFF, 0xFFFF, 0xFFFF, a};
            pixman_image_t* alpha = pixman_image_create_solid_fill(&solid);
            gPictures.push_back(alpha);
            gTriangles.push_back({from, alpha,
                                  batch.drawMode == Orvo::DrawMode::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER,
                                  batch.texture->GetWidth(), batch.texture->GetHeight(), dx, dy, dw, dh});
        }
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
        for (const TriangleBlit& t : gTriangles) {
            pixman_transform_t m;
            pixman_transform_init_scale(&m, pixman_int_to_fixed(t.w) / t.dw, pixman_int_to_fixed(t.h) / t.dh);
            pixman_image_set_transform(t.from, &m);
            pixman_image_set_filter(t.from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_composite32(t.op, t.from, t.alpha, gTarget, 0, 0, 0, 0, t.dx, t.dy, t.dw, t.dh);
            pixman_image_set_transform(t.from, nullptr);
            pixman_image_set_filter(t.from, PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
        // The present's copy of the finished frame to the window.
        pixman_image_composite32(PIXMAN_OP_SRC, gTarget, nullptr, gWindow, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(gWindowBits.data());
    }
}

BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBlits)->Unit(benchmark::kMillisecond);

// A host with no locations of its own: the screen below holds the one location drawn.
struct Host : QuietScriptHost {};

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
    AddTriangleBlits(screen.get());
    std::printf("pixman blits per frame: %zu, weather triangles: %zu\n", gBlits.size(), gTriangles.size());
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
