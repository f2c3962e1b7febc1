// The strip driver as the images call it, with a memory image as the texture.
#include "graphics/MemoryImage.h"
#include "raster/Rasterizer.h"

namespace Orvo {

namespace {

const uint32_t* MemoryImageTexels(void* source) { return static_cast<MemoryImage*>(source)->GetBits(); }

} // namespace

void RasterizeTriangleStrip(const TexturedVertex* vertices, int count, MemoryImage* texture, const Color& colour,
                            int drawMode, const Rect& clip, void* destBits, int pitch, int pixelFormat, bool linear,
                            bool vertexColours)
{
    (void)drawMode; // the fillers have no additive mode
    StripTexture strip;
    if (texture != nullptr) {
        // Brought up to date once per strip, before the flags are read.
        texture->RecomputeAlphaFlags();
        strip.width = texture->mWidth;
        strip.height = texture->mHeight;
        strip.translucent = texture->mHasTrans || texture->mHasAlpha;
        strip.getTexels = &MemoryImageTexels;
        strip.source = texture;
    }
    RasterizeStrip(vertices, count, texture != nullptr ? &strip : nullptr, colour, clip, destBits, pitch, pixelFormat,
                   linear, vertexColours);
}

} // namespace Orvo
