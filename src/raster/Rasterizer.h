// The software triangle rasterizer: strips of textured, coloured vertices are clipped,
// converted to 16.16 fixed point and filled by one of 128 span fillers chosen by the flags
// and the destination's pixel format.
#pragma once

#include "graphics/Color.h"
#include "graphics/DrawTypes.h"
#include "graphics/Rect.h"
#include "raster/RasterTypes.h"

#include <cstdint>

namespace Orvo {

class MemoryImage;

constexpr int kRasterizerTableSize = 128;

// Empty until InitRasterizerTable runs; the front end fills it on first use.
extern TriangleSpanFunc RasterizerTable[kRasterizerTableSize];

// Stores every member, member i at index i.
void InitRasterizerTable();
// Fills the table once, however many threads ask.
void EnsureRasterizerTable();

int RasterizerTableIndex(bool textured, bool blended, bool vertexColours, bool colourModulated, int pixelFormat,
                         bool filtered);
void RegisterRasterizerVariant(bool textured, bool blended, bool vertexColours, bool colourModulated, int pixelFormat,
                               bool filtered, TriangleSpanFunc filler);

// Fills one triangle through the table; vertices points at three records.
void RasterizeTriangle(bool textured, bool blended, bool vertexColours, bool colourModulated,
                       const FixedVertex* vertices, void* destBits, int pitch, const TextureInfo* texture,
                       const SpanColor* colour, int pixelFormat, bool filtered);

// The texture of a strip as the driver needs it, independent of the image classes.
struct StripTexture {
    int width = 0;
    int height = 0;
    // Has transparent or translucent texels: such textures blend.
    bool translucent = false;
    // Asked for the texels of every triangle that survives clipping.
    const uint32_t* (*getTexels)(void* source) = nullptr;
    void* source = nullptr;
};

// The strip driver on a plain texture description (null: untextured).
void RasterizeStrip(const TexturedVertex* vertices, int count, const StripTexture* texture, const Color& colour,
                    const Rect& clip, void* destBits, int pitch, int pixelFormat, bool linear, bool vertexColours);

// Draws the triangles of a strip into pixels of pitch bytes a row. Triangle k uses vertices
// k, k + 1, k + 2, the last two swapped on every other one. drawMode is not used.
void RasterizeTriangleStrip(const TexturedVertex* vertices, int count, MemoryImage* texture, const Color& colour,
                            int drawMode, const Rect& clip, void* destBits, int pitch, int pixelFormat, bool linear,
                            bool vertexColours);

} // namespace Orvo
