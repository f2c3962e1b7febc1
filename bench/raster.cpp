// Textured, filtered, blended triangles with vertex colours filling a 1280x800 ARGB target:
// the software rasterizer beside SDL2's software renderer drawing the same triangles with
// SDL_RenderGeometry into a software surface.
#include "BenchRatio.h"
#include "SdlGeometryPeer.h"

#include "raster/Rasterizer.h"

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Draws the same 320 blended triangles with our rasterizer and with SDL's renderer. Scene lays out
// a jittered grid of quads and Texture supplies a translucent picture; both are built once on
// first use and shared. Our side passes vertices straight to RasterizeStrip, while the SDL side
// first converts them to its own vertex type. Each side submits one triangle at a time.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kTexSize = 256;
// 16 by 10 cells over 1280 by 800 make each cell 80 pixels square.
constexpr int kCols = 16;
constexpr int kRows = 10;

std::vector<uint32_t> MakeTexture()
{
    std::vector<uint32_t> texels(size_t(kTexSize) * kTexSize);
    for (int y = 0; y < kTexSize; ++y)
        for (int x = 0; x < kTexSize; ++x) {
            // Alpha stays within 96..223, so no texel is fully clear or fully opaque and every one
            // needs real blending.
            const uint32_t alpha = 96 + uint32_t((x ^ y) & 0x7F);
            texels[size_t(y) * kTexSize + size_t(x)] =
                (alpha << 24) | (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t((x * y) & 0xFF);
        }
    return texels;
}

// A grid of slightly jittered quads covering the target, two triangles each.
struct Scene {
    std::vector<Orvo::TexturedVertex> triangles;
    Scene()
    {
        // A fixed seed gives the same grid on every run, and the standard defines this generator's
        // output exactly.
        std::mt19937 rng(5);
        // Yields whole offsets from -4 to 4 pixels. Corners on the border can fall outside the
        // target, such as x = 1284, so drawing depends on the clip.
        auto jitter = [&rng] { return float(int(rng() % 9) - 4); };
        const float cw = float(kWidth) / kCols, ch = float(kHeight) / kRows;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                Orvo::TexturedVertex q[4];
                for (int k = 0; k < 4; ++k) {
                    // Bit 0 of k selects right and bit 1 bottom, so the corners run top left, top
                    // right, bottom left, bottom right.
                    const int dx = k & 1, dy = k >> 1;
                    q[k].x = (c + dx) * cw + jitter();
                    q[k].y = (r + dy) * ch + jitter();
                    q[k].u = dx ? 1.0f : 0.0f;
                    q[k].v = dy ? 1.0f : 0.0f;
                    // Alpha is opaque here, leaving translucency to the texture. The final OR
                    // keeps each colour channel at 64 or more, so no vertex turns the texture
                    // black.
                    q[k].color = 0xFF000000u | (rng() & 0xFFFFFF) | 0x404040u;
                }
                // The two triangles share the diagonal from corner 1 to corner 2 and wind the same
                // way.
                const int order[6] = {0, 1, 2, 1, 3, 2};
                for (int k : order)
                    triangles.push_back(q[k]);
            }
    }
};

const std::vector<uint32_t>& Texture()
{
    static const std::vector<uint32_t> texels = MakeTexture();
    return texels;
}

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

// The source pointer must be the address of a vector of texels, as set in the benchmark below. It
// is only read, which is why casting away const there does no harm.
const uint32_t* TexelsOf(void* source) { return static_cast<const std::vector<uint32_t>*>(source)->data(); }

void BM_RasterizerTexturedFilteredBlended(benchmark::State& state)
{
    // Allocated once and not cleared between iterations, so later passes blend over earlier ones.
    std::vector<uint32_t> target(size_t(kWidth) * kHeight, 0xFF202020);
    Orvo::StripTexture texture;
    texture.width = kTexSize;
    texture.height = kTexSize;
    texture.translucent = true;
    texture.getTexels = &TexelsOf;
    texture.source = const_cast<std::vector<uint32_t>*>(&Texture());
    const Orvo::Color white(255, 255, 255, 255);
    const Orvo::Rect clip(0, 0, kWidth, kHeight);
    const auto& tris = TheScene().triangles;
    for (auto _ : state) {
        // A strip of three vertices is a single triangle, so the index moves by three and never
        // reads past the end.
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            Orvo::RasterizeStrip(&tris[i], 3, &texture, white, clip, target.data(), kWidth * 4, 0x8888, true, true);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the pixel writes as observed, so the drawing cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterizerTexturedFilteredBlended)->Unit(benchmark::kMillisecond);

void BM_SdlRenderGeometry(benchmark::State& state)
{
    std::vector<SDL_Vertex> vertices;
    for (const Orvo::TexturedVertex& v : TheScene().triangles) {
        SDL_Vertex s;
        s.position = {v.x, v.y};
        // Splits the packed ARGB word into SDL's red, green, blue, alpha order.
        s.color = {Uint8(v.color >> 16), Uint8(v.color >> 8), Uint8(v.color), Uint8(v.color >> 24)};
        s.tex_coord = {v.u, v.v};
        vertices.push_back(s);
    }
    // One triangle per call, as the game's draws arrive.
    OrvoBench::RunSdlGeometry(state, kWidth, kHeight, {Texture().data(), kTexSize, true}, vertices, 3);
}
BENCHMARK(BM_SdlRenderGeometry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return OrvoBench::RunWithRatios(argc, argv,
                                    {{"raster_textured_filtered_blended", "BM_RasterizerTexturedFilteredBlended",
                                      "BM_SdlRenderGeometry"}});
}
