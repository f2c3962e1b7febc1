// Records the triangle front end hands to every span filler.
#pragma once

#include <cstdint>

namespace Orvo {

// One triangle vertex, every field 16.16 fixed point. The colour fields hold the channel
// (0-255) in the integer part; u and v are in texels.
struct FixedVertex {
    int32_t x;
    int32_t y;
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t u;
    int32_t v;
};

// The texture as the fillers see it: ARGB texels, width texels a row. Only texels, width and
// texelCount are read by the fillers; the rest is kept for completeness of the description.
struct TextureInfo {
    const uint32_t* texels;
    int widthShift;
    int uLimit;
    int vLimit;
    int width;
    int texelCount;
    int height;
};

// The constant colour, each channel 0-255, unscaled.
struct SpanColor {
    int alpha;
    int red;
    int green;
    int blue;
};

// Largest multiple of 0x10000 not above the value: the first texel of a bilinear pair.
inline int32_t FixedTexelFloor(int32_t value) { return int32_t(uint32_t(value) & 0xFFFF0000u); }

using TriangleSpanFunc = void (*)(const FixedVertex* vertices, void* destBits, int pitch,
                                  const TextureInfo* texture, const SpanColor* colour);

// Pixel format codes of the destination.
enum RasterPixelFormat : int {
    kPixelFormatArgb8888 = 0x8888,
    kPixelFormatRgb888 = 0x888,
    kPixelFormatRgb565 = 0x565,
    kPixelFormatRgb555 = 0x555,
};

// Index bits of a filler within its 32-entry block.
enum RasterFlag : int {
    kRasterTextured = 0x10,
    kRasterBlended = 0x08,
    kRasterVertexColours = 0x04,
    kRasterModulated = 0x02,
    kRasterFiltered = 0x01,
};

} // namespace Orvo
