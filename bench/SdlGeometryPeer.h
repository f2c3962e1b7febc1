// The SDL2 peer for the triangle benchmarks: SDL's software renderer draws the given vertices
// with SDL_RenderGeometry into a 32-bit ARGB surface, a fixed number of vertices per call.
#pragma once

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OrvoBench {

struct SdlGeometryTexture {
    const uint32_t* texels; // ARGB, side x side
    int side;
    bool linear;            // bilinear filtering rather than the renderer's default
};

inline void RunSdlGeometry(benchmark::State& state, int width, int height, const SdlGeometryTexture& tex,
                           const std::vector<SDL_Vertex>& vertices, size_t perCall)
{
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(target, nullptr, 0xFF202020);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* texSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(tex.texels), tex.side, tex.side,
                                                                 32, tex.side * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, texSurface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (tex.linear)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    for (auto _ : state) {
        for (size_t i = 0; i + perCall <= vertices.size(); i += perCall)
            SDL_RenderGeometry(renderer, texture, &vertices[i], int(perCall), nullptr, 0);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(texSurface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

} // namespace OrvoBench
