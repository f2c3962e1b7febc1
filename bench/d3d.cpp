// A 1280x800 frame of 200 alpha-blended, textured 128x128 quads: through the software Direct3D
// device, through SDL2's software renderer with SDL_RenderGeometry, and as plain blits on the
// 2D path of the memory images.
#include "BenchRatio.h"
#include "SdlGeometryPeer.h"

#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "platform/Direct3D.h"
#include "raster/DeviceRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kSide = 128;
// 200 quads of 128x128 are 3,276,800 pixels, so a frame is covered 3.2 times over on average.
constexpr int kQuads = 200;

std::vector<uint32_t> MakeTexture()
{
    std::vector<uint32_t> texels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Alpha runs from 64 to 191. No texel is fully transparent or fully opaque, so a
            // shortcut for either case cannot help any of the paths, and each pixel has to be
            // blended.
            const uint32_t alpha = 64 + uint32_t((x ^ y) & 0x7F);
            texels[size_t(y) * kSide + size_t(x)] =
                (alpha << 24) | (uint32_t(x * 2) << 16) | (uint32_t(y * 2) << 8) | uint32_t((x * y) & 0xFF);
        }
    return texels;
}

const std::vector<uint32_t>& Texture()
{
    // Made on first use and kept until the program ends, so the pointer that the SDL peer takes to
    // these texels stays good for its whole run.
    static const std::vector<uint32_t> texels = MakeTexture();
    return texels;
}

// Whole-pixel positions, so every path draws the same pixels.
const std::vector<std::pair<int, int>>& Positions()
{
    // The fixed seed and the static keep one list for all three quad benchmarks. The order in
    // which the two rng() calls below run is up to the compiler, so another compiler may swap them
    // and get other positions, but within one program the paths still agree. Left edges reach at
    // most 1151 and top edges 671, so the quads lie wholly inside the frame.
    static const std::vector<std::pair<int, int>> positions = [] {
        std::mt19937 rng(9);
        std::vector<std::pair<int, int>> p;
        for (int i = 0; i < kQuads; ++i)
            p.emplace_back(int(rng() % (kWidth - kSide)), int(rng() % (kHeight - kSide)));
        return p;
    }();
    return positions;
}

// An ARGB target of the given size with its device, and an ARGB texture from the given texels.
struct DeviceSetup {
    // These are counted references, one per object, taken in the constructor and given back in the
    // destructor.
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirectDrawSurface7* texture = nullptr;
    IDirect3DDevice7* device = nullptr;

    DeviceSetup(int width, int height, const std::vector<uint32_t>& texels, int side)
    {
        Orvo::InstallDirect3DDevice();
        void* out = nullptr;
        DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr);
        dd = static_cast<IDirectDraw7*>(out);
        DDSURFACEDESC2 desc{};
        // DirectDraw structures carry their own size, which must be filled in before a call reads
        // or fills them.
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = uint32_t(width);
        desc.dwHeight = uint32_t(height);
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        // 32 bits per pixel with masks for red, green and blue; the alpha mask is 0, so the target
        // itself keeps no alpha.
        desc.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
        dd->CreateSurface(&desc, &target, nullptr);
        // The descriptor is used again for the texture. The flags still fit, while size, caps and
        // pixel format are replaced.
        desc.dwWidth = desc.dwHeight = uint32_t(side);
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        desc.ddpfPixelFormat = Direct3DFormatFor(kD3DFormatA8R8G8B8);
        dd->CreateSurface(&desc, &texture, nullptr);
        DDSURFACEDESC2 lock{};
        lock.dwSize = sizeof(lock);
        texture->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr);
        // Copied row by row because the surface's pitch may be larger than side * 4 bytes.
        for (int y = 0; y < side; ++y)
            std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch, &texels[size_t(y) * side],
                        size_t(side) * 4);
        texture->Unlock(nullptr);
        // The query hands out a reference of its own, which is why d3d and dd are released
        // separately.
        dd->QueryInterface(IID_IDirect3D7, &out);
        d3d = static_cast<IDirect3D7*>(out);
        d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device);
        // A count of 0 with no rectangles clears the whole target. This happens once at setup, so
        // frames in the timed loop are drawn over the previous ones, as they are in the SDL and
        // blit benchmarks.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020u, 1.0f, 0);
    }
    ~DeviceSetup()
    {
        // The device goes first because it draws into the target; the DirectDraw object that made
        // the surfaces goes last.
        device->Release();
        d3d->Release();
        texture->Release();
        target->Release();
        dd->Release();
    }
};

// A scene drawn as the game draws its sprites: source alpha over the frame, no culling.
void BeginBlendedScene(IDirect3DDevice7* device)
{
    // The caller has to end the scene. The two factors give source * alpha + destination * (1 -
    // alpha), and with culling off a triangle is drawn whichever way its corners run.
    device->BeginScene();
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
}

void BM_Direct3DDevice(benchmark::State& state)
{
    DeviceSetup setup(kWidth, kHeight, Texture(), kSide);
    IDirect3DDevice7* device = setup.device;
    IDirectDrawSurface7* texture = setup.texture;
    for (auto _ : state) {
        BeginBlendedScene(device);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTexture(0, texture);
        for (const auto& p : Positions()) {
            // Direct3D 7 puts pixel centres on whole coordinates, so the quad starts half a pixel
            // earlier. Its first pixel then samples u = 0.5 / 128, the middle of the first texel,
            // and texels map one to one onto pixels.
            const float l = float(p.first) - 0.5f, t = float(p.second) - 0.5f;
            // Strip order: top left, bottom left, top right, bottom right. The white diffuse
            // colour leaves the texel unchanged when the two are multiplied.
            D3DTLVERTEX q[4] = {{l, t, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                {l, t + kSide, 0, 1, 0xFFFFFFFFu, 0, 0, 1},
                                {l + kSide, t, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
                                {l + kSide, t + kSide, 0, 1, 0xFFFFFFFFu, 0, 1, 1}};
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0);
        }
        device->EndScene();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Direct3DDevice)->Unit(benchmark::kMillisecond);

// The main menu's snow: 3000 flakes over a 1024x768 frame, placed and coloured as the weather
// layer places them (a soft disc texture, the flake's alpha in its vertex colour, filtered),
// most of them a few pixels across, many off screen.
void BM_DeviceSnow(benchmark::State& state)
{
    constexpr int kSnowSide = 32, kScreenW = 1024, kScreenH = 768;
    std::vector<uint32_t> disc(size_t(kSnowSide) * kSnowSide);
    for (int y = 0; y < kSnowSide; ++y)
        for (int x = 0; x < kSnowSide; ++x) {
            // The centre lies between texels 15 and 16, at 15.5. Texel (15, 15) has r = 0.044 and
            // alpha 243; the corners are beyond r = 1 and get 0.
            const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
            const float r = std::sqrt(dx * dx + dy * dy) / 16.0f;
            const uint32_t alpha = r >= 1.0f ? 0u : uint32_t(255.0f * (1.0f - r));
            // Transparent texels keep the flake's colour too, so filtering across the rim does not
            // pull in black.
            disc[size_t(y) * kSnowSide + size_t(x)] = (alpha << 24) | 0xF0F4FFu;
        }
    DeviceSetup setup(kScreenW, kScreenH, disc, kSnowSide);
    IDirect3DDevice7* device = setup.device;
    std::mt19937 rng(4);
    std::vector<D3DTLVERTEX> flakes;
    for (int i = 0; i < 3000; ++i) {
        // Z runs from 150 to 999 and d is its thousandth; dividing by d makes near flakes larger
        // and spreads them further. The half size goes from about 18.3 pixels at Z = 150 down to
        // about 2.75.
        const float X = float(rng() % 1000), Y = float(rng() % 1000), Z = float(rng() % 850 + 150);
        const float d = Z / 1000, size = 2.75f / d;
        // Alpha fades at both ends of the depth range: Z = 200 gives 75, Z = 980 gives 60, and 250
        // to 950 gives 150. At Z = 150 the result is 0 and the flake is dropped.
        const int m = Z < 250 ? int((Z - 150) * 1.5f) : Z > 950 ? int((1000 - Z) * 3) : 150;
        if (m <= 0)
            continue;
        // X = 500 lands on the middle column, 512, and Y = 500 on row 192, a quarter of the way
        // down. At d = 0.15, X = 0 gives -2048, far off the left edge. The products are evaluated
        // left to right in float, so the division by 1000 loses nothing.
        const float sx = (X - 500) / d * 0.25f * 3 * kScreenW / 1000 + kScreenW / 2;
        const float sy = (Y - 500) / d * 0.25f * 1.5f * kScreenH / 1000 + kScreenH / 4;
        const uint32_t c = uint32_t(m) << 24 | 0xFFFFFFu;
        // A flake is one triangle, apex at the top centre of the disc texture and base along its
        // bottom edge, so three vertices are added at a time.
        flakes.push_back({sx, sy - size, 0, 1, c, 0, 0.5f, 0});
        flakes.push_back({sx + size, sy + size, 0, 1, c, 0, 1, 1});
        flakes.push_back({sx - size, sy + size, 0, 1, c, 0, 0, 1});
    }
    for (auto _ : state) {
        BeginBlendedScene(device);
        // Texture and vertex colour are multiplied in both colour and alpha: a texel of alpha 243
        // on a flake of alpha 150 is drawn with about 143.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        // Texture coordinates reach 0 and 1, where linear filtering would otherwise mix in texels
        // from the opposite edge.
        device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);
        device->SetTexture(0, setup.texture);
        // In batches of a hundred, as the renderer hands them on.
        for (size_t at = 0; at < flakes.size(); at += 300)
            device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, flakes.data() + at,
                                  uint32_t(std::min<size_t>(300, flakes.size() - at)), 0);
        device->EndScene();
        benchmark::ClobberMemory();
    }
}
// This one has no partner in main's list, so its time is printed but no ratio.
BENCHMARK(BM_DeviceSnow)->Unit(benchmark::kMicrosecond);

void BM_SdlRenderGeometry(benchmark::State& state)
{
    std::vector<SDL_Vertex> vertices;
    for (const auto& p : Positions()) {
        const float l = float(p.first), t = float(p.second);
        // Position and texture coordinates of the four corners, in the same order as the device's
        // strip, but without its half-pixel shift.
        const float corners[4][4] = {{l, t, 0, 0}, {l, t + kSide, 0, 1}, {l + kSide, t, 1, 0}, {l + kSide, t + kSide, 1, 1}};
        // No index list is passed to SDL, so the two shared corners are repeated and a quad takes
        // six vertices.
        for (int k : {0, 1, 2, 1, 3, 2}) {
            SDL_Vertex v;
            v.position = {corners[k][0], corners[k][1]};
            v.color = {255, 255, 255, 255};
            v.tex_coord = {corners[k][2], corners[k][3]};
            vertices.push_back(v);
        }
    }
    // One quad per call, as the renderer's draws arrive.
    OrvoBench::RunSdlGeometry(state, kWidth, kHeight, {Texture().data(), kSide, false}, vertices, 6);
}
BENCHMARK(BM_SdlRenderGeometry)->Unit(benchmark::kMillisecond);

void BM_MemoryImageBlits(benchmark::State& state)
{
    Orvo::MemoryImage target;
    target.Create(kWidth, kHeight);
    std::fill(target.GetBits(), target.GetBits() + size_t(kWidth) * kHeight, 0xFF202020u);
    // The pixels were written straight through GetBits, so the image is told before it is next
    // used; the same is done for the source picture.
    target.NotifyBitsChanged();
    Orvo::MemoryImage image;
    image.Create(kSide, kSide);
    std::memcpy(image.GetBits(), Texture().data(), Texture().size() * 4);
    image.NotifyBitsChanged();
    const Orvo::Rect src(0, 0, kSide, kSide);
    for (auto _ : state) {
        for (const auto& p : Positions())
            target.Blt(&image, p.first, p.second, src, Orvo::Color::White, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemoryImageBlits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Both ratios have the device on our side, and all three benchmarks report in milliseconds,
    // which the division depends on.
    return OrvoBench::RunWithRatios(argc, argv,
                                    {{"d3d_quads_vs_sdl_geometry", "BM_Direct3DDevice", "BM_SdlRenderGeometry"},
                                     {"d3d_quads_vs_2d_blits", "BM_Direct3DDevice", "BM_MemoryImageBlits"}});
}
