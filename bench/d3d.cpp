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

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kSide = 128;
constexpr int kQuads = 200;

std::vector<uint32_t> MakeTexture()
{
    std::vector<uint32_t> texels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t alpha = 64 + uint32_t((x ^ y) & 0x7F);
            texels[size_t(y) * kSide + size_t(x)] =
                (alpha << 24) | (uint32_t(x * 2) << 16) | (uint32_t(y * 2) << 8) | uint32_t((x * y) & 0xFF);
        }
    return texels;
}

const std::vector<uint32_t>& Texture()
{
    static const std::vector<uint32_t> texels = MakeTexture();
    return texels;
}

// Whole-pixel positions, so every path draws the same pixels.
const std::vector<std::pair<int, int>>& Positions()
{
    static const std::vector<std::pair<int, int>> positions = [] {
        std::mt19937 rng(9);
        std::vector<std::pair<int, int>> p;
        for (int i = 0; i < kQuads; ++i)
            p.emplace_back(int(rng() % (kWidth - kSide)), int(rng() % (kHeight - kSide)));
        return p;
    }();
    return positions;
}

void BM_Direct3DDevice(benchmark::State& state)
{
    Orvo::InstallDirect3DDevice();
    void* out = nullptr;
    DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr);
    auto* dd = static_cast<IDirectDraw7*>(out);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = kWidth;
    desc.dwHeight = kHeight;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    desc.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    IDirectDrawSurface7* target = nullptr;
    dd->CreateSurface(&desc, &target, nullptr);
    desc.dwWidth = desc.dwHeight = kSide;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddpfPixelFormat = Direct3DFormatFor(kD3DFormatA8R8G8B8);
    IDirectDrawSurface7* texture = nullptr;
    dd->CreateSurface(&desc, &texture, nullptr);
    DDSURFACEDESC2 lock{};
    lock.dwSize = sizeof(lock);
    texture->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr);
    for (int y = 0; y < kSide; ++y)
        std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch, &Texture()[size_t(y) * kSide], kSide * 4);
    texture->Unlock(nullptr);

    dd->QueryInterface(IID_IDirect3D7, &out);
    auto* d3d = static_cast<IDirect3D7*>(out);
    IDirect3DDevice7* device = nullptr;
    d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020u, 1.0f, 0);
    for (auto _ : state) {
        device->BeginScene();
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTexture(0, texture);
        for (const auto& p : Positions()) {
            const float l = float(p.first) - 0.5f, t = float(p.second) - 0.5f;
            D3DTLVERTEX q[4] = {{l, t, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                {l, t + kSide, 0, 1, 0xFFFFFFFFu, 0, 0, 1},
                                {l + kSide, t, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
                                {l + kSide, t + kSide, 0, 1, 0xFFFFFFFFu, 0, 1, 1}};
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0);
        }
        device->EndScene();
        benchmark::ClobberMemory();
    }
    device->Release();
    d3d->Release();
    texture->Release();
    target->Release();
    dd->Release();
}
BENCHMARK(BM_Direct3DDevice)->Unit(benchmark::kMillisecond);

void BM_SdlRenderGeometry(benchmark::State& state)
{
    std::vector<SDL_Vertex> vertices;
    for (const auto& p : Positions()) {
        const float l = float(p.first), t = float(p.second);
        const float corners[4][4] = {{l, t, 0, 0}, {l, t + kSide, 0, 1}, {l + kSide, t, 1, 0}, {l + kSide, t + kSide, 1, 1}};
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
    return OrvoBench::RunWithRatios(argc, argv,
                                    {{"d3d_quads_vs_sdl_geometry", "BM_Direct3DDevice", "BM_SdlRenderGeometry"},
                                     {"d3d_quads_vs_2d_blits", "BM_Direct3DDevice", "BM_MemoryImageBlits"}});
}
