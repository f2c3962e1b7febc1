// The display's present against a bare SDL texture upload and copy of the same buffer, and the
// alpha blit onto a 5-6-5 surface against pixman's OVER onto r5g6b5.
#include "BenchRatio.h"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "platform/DirectDraw.h"

using namespace Orvo;

namespace {

const int kW = 1280, kH = 800;
// One window serves all the present benchmarks in all rounds; main destroys it after the last. For
// gHandle just the address matters: it is passed where a window handle is expected.
SDL_Window* gWindow = nullptr;
int gHandle = 0;

// Ignores the handle and answers with the bench window, so &gHandle leads to a real SDL window.
SDL_Window* Resolve(void*)
{
    return gWindow;
}

// May be called by any benchmark in any order: an open window is kept. After a failure gWindow is
// still null, so the next caller tries again, and each caller skips its run when this returns
// false.
bool OpenWindow()
{
    if (gWindow)
        return true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    gWindow = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    return gWindow != nullptr;
}

// The peer draws through the renderer the present would take on this machine (SDL's software one
// over a software GL such as Xvfb's), so both sides go the same way to the window.
SDL_Renderer* PeerRenderer()
{
    // A window can have just one SDL renderer, so one that is already attached must be used again.
    SDL_Renderer* renderer = SDL_GetRenderer(gWindow);
    return renderer ? renderer : DirectDrawCreateWindowRenderer(gWindow);
}

void BM_PresentOurs(benchmark::State& state)
{
    if (!OpenWindow()) {
        state.SkipWithError("no SDL window");
        return;
    }
    // The configuration is shared by the whole program, and the benchmarks run in several rounds.
    // Without the reset the 5-6-5 and headless settings of BM_Blit565Ours would still hold here
    // from the round before.
    DirectDrawResetConfig();
    DirectDrawConfig& config = DirectDrawGetConfig();
    config.headless = false;
    config.keepPresentedFrame = false;
    config.desktopWidth = kW;
    config.desktopHeight = kH;
    // Installed before the cooperative level is set, which is where &gHandle is handed over.
    DirectDrawSetWindowResolver(&Resolve);
    IDirectDraw* dd = nullptr;
    DirectDrawCreate(nullptr, &dd, nullptr);
    dd->SetCooperativeLevel(&gHandle, DDSCL_NORMAL);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // A primary surface takes its size from the display, so just the caps are given; the
    // off-screen surface made from the same descriptor adds width and height.
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* primary = nullptr;
    dd->CreateSurface(&desc, &primary, nullptr);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = kW;
    desc.dwHeight = kH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* draw = nullptr;
    dd->CreateSurface(&desc, &draw, nullptr);
    DDRECT to{0, 0, kW, kH};
    // Every row differs from the last frame, so the whole frame goes each time as in the peer (an
    // unchanged frame would not be presented at all).
    uint32_t n = 0;
    for (auto _ : state) {
        DDSURFACEDESC locked{};
        locked.dwSize = sizeof(locked);
        if (draw->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) == DD_OK) {
            auto* rows = static_cast<uint8_t*>(locked.lpSurface);
            // One pixel per row is enough to make that row differ, and it keeps the cost of
            // drawing small beside the present. The row is found through lPitch, which may exceed
            // the width in bytes.
            for (int y = 0; y < kH; ++y)
                reinterpret_cast<uint32_t*>(rows + size_t(y) * size_t(locked.lPitch))[0] = n;
            draw->Unlock(nullptr);
        }
        ++n;
        // A blit onto the primary surface is the present being timed.
        primary->Blt(&to, draw, nullptr, DDBLT_WAIT, nullptr);
    }
    draw->Release();
    primary->Release();
    dd->Release();
    // The resolver is global as well, so the default is put back for whatever runs next.
    DirectDrawSetWindowResolver(DirectDrawDefaultWindowResolver());
}
BENCHMARK(BM_PresentOurs);

void BM_PresentSdl(benchmark::State& state)
{
    if (!OpenWindow()) {
        state.SkipWithError("no SDL window");
        return;
    }
    SDL_Renderer* renderer = PeerRenderer();
    // In SDL2 this format has 32 bits per pixel with the top byte unused, which is why rows are kW
    // * 4 bytes.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    std::vector<uint32_t> pixels(size_t(kW) * kH, 0x00336699);
    for (auto _ : state) {
        // The whole buffer is uploaded each time although its contents stay the same, so nothing
        // needs to change between frames here.
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kW * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
}
BENCHMARK(BM_PresentSdl);

// The game's own road: something is drawn on the screen image between presents, and the present
// goes through the display with the stand-in's default settings (the presented frame kept).
const Rect kDrawn(100, 100, 64, 64);

void BM_PresentRedraw(benchmark::State& state)
{
    if (!OpenWindow()) {
        state.SkipWithError("no SDL window");
        return;
    }
    // Also brings keepPresentedFrame back to its default, which BM_PresentOurs has turned off.
    DirectDrawResetConfig();
    DirectDrawConfig& config = DirectDrawGetConfig();
    config.headless = false;
    config.desktopWidth = kW;
    config.desktopHeight = kH;
    DirectDrawSetWindowResolver(&Resolve);
    {
        auto app = std::make_unique<OrvoAppBase>();
        app->mWidth = kW;
        app->mHeight = kH;
        auto* display = new DDInterface(app.get());
        app->mDDInterface = display;
        // Init returns 0 on success. The application's size and its pointer to the display are set
        // beforehand.
        if (display->Init(&gHandle, true) != 0) {
            state.SkipWithError("display did not start");
            return;
        }
        Image* screen = display->GetScreenImage();
        uint32_t n = 0;
        for (auto _ : state) {
            // Red takes the low byte of n, so two frames in a row differ, also where it wraps from
            // 255 to 0.
            screen->FillRect(kDrawn, Color(int(n++ & 0xFF), 0x40, 0x80), 0);
            display->Redraw(static_cast<const Rect*>(nullptr));
        }
        // The display goes before the application it was built on, and the pointer is cleared so
        // that the application's destructor does not find a deleted object.
        delete display;
        app->mDDInterface = nullptr;
    }
    DirectDrawSetWindowResolver(DirectDrawDefaultWindowResolver());
}
BENCHMARK(BM_PresentRedraw);

void BM_PresentSdlDrawn(benchmark::State& state)
{
    if (!OpenWindow()) {
        state.SkipWithError("no SDL window");
        return;
    }
    SDL_Renderer* renderer = PeerRenderer();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    std::vector<uint32_t> pixels(size_t(kW) * kH, 0x00336699);
    uint32_t n = 0;
    for (auto _ : state) {
        // The same colour as FillRect gets in BM_PresentRedraw, packed by hand: n = 5 gives
        // 0x054080.
        const uint32_t colour = ((n++ & 0xFF) << 16) | 0x4080;
        for (int y = kDrawn.mY; y < kDrawn.mY + kDrawn.mHeight; ++y)
            std::fill_n(&pixels[size_t(y) * kW + size_t(kDrawn.mX)], kDrawn.mWidth, colour);
        // The drawing touches 64x64 pixels, but the upload still takes the full 1280x800 buffer.
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kW * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
}
BENCHMARK(BM_PresentSdlDrawn);

std::vector<uint32_t> AlphaPicture(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha climbs along the diagonal and starts again after 255, so a row of 512 pixels
            // holds each alpha value twice and has no long transparent or opaque runs. The colour
            // is straight, not multiplied by alpha.
            uint32_t a = uint32_t((x + y) & 0xFF);
            px[size_t(y) * w + x] = (a << 24) | 0x80C040u;
        }
    return px;
}

void BM_Blit565Ours(benchmark::State& state)
{
    DirectDrawResetConfig();
    // The desktop format is chosen before Init brings the display up. Being headless, this
    // benchmark needs no window and does not call OpenWindow.
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::R5G6B5;
    DirectDrawGetConfig().headless = true;
    auto app = std::make_unique<OrvoAppBase>();
    app->mWidth = 640;
    app->mHeight = 480;
    auto* display = new DDInterface(app.get());
    app->mDDInterface = display;
    if (display->Init(&gHandle, true) != 0) {
        state.SkipWithError("display did not start");
        return;
    }
    std::vector<uint32_t> opaque(512 * 512, 0xFF204060u);
    DDImage dest(display);
    // The destination is opaque at the start, so the blit below has a solid picture to blend onto.
    dest.SetBits(opaque.data(), 512, 512);
    MemoryImage src;
    std::vector<uint32_t> px = AlphaPicture(512, 512);
    src.SetBits(px.data(), 512, 512);
    dest.Blt(&src, 0, 0, Rect(0, 0, 512, 512), Color::White, 0); // builds the derived data once
    for (auto _ : state)
        dest.Blt(&src, 0, 0, Rect(0, 0, 512, 512), Color::White, 0);
}
BENCHMARK(BM_Blit565Ours);

void BM_Blit565Pixman(benchmark::State& state)
{
    std::vector<uint32_t> px = AlphaPicture(512, 512);
    // pixman takes premultiplied colour, as the surface kernels' native data is.
    for (uint32_t& p : px) {
        // Alpha is taken first because p is overwritten at the end. With a = 128 the colour 80 C0
        // 40 becomes 64, 96 and 32 in decimal, fractions dropped.
        uint32_t a = p >> 24;
        uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        p = (a << 24) | (r << 16) | (g << 8) | b;
    }
    std::vector<uint16_t> dst(512 * 512, 0x2208);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, 512, 512, px.data(), 512 * 4);
    // pixman takes its pixels through a uint32_t pointer whatever the format; the stride of 1024
    // bytes is a multiple of 4, as it requires.
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, 512, 512, reinterpret_cast<uint32_t*>(dst.data()),
                                                 512 * 2);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, 512, 512);
    // Releasing the images does not free the pixels, which belong to the two vectors.
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_Blit565Pixman);

} // namespace

int main(int argc, char** argv)
{
    // The result is kept so that the window can be closed after the last round, when no benchmark
    // can ask for it any more.
    int result = OrvoBench::RunWithRatios(argc, argv,
                                          {{"ddraw_present", "BM_PresentOurs", "BM_PresentSdl"},
                                           {"ddraw_present_drawn", "BM_PresentRedraw", "BM_PresentSdlDrawn"},
                                           {"ddraw_blit565_alpha", "BM_Blit565Ours", "BM_Blit565Pixman"}});
    // The window is null when no present benchmark ran, for instance under a name filter, or when
    // it could not be opened.
    if (gWindow)
        SDL_DestroyWindow(gWindow);
    SDL_Quit();
    return result;
}
