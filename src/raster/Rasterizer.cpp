/*
 * Turns a strip of float vertices into filled pixels through a shared table of function pointers.
 * RasterizeStrip settles the flags once, then for each triangle resets the clipper's pool, clips
 * to the rectangle, converts the surviving polygon to 16.16 fixed point and passes it on as a fan
 * to RasterizeTriangle. Lookup and registration both get their slot from RasterizerTableIndex, so
 * they agree on the layout. The table has to be filled before a lookup, which
 * EnsureRasterizerTable sees to.
 */
#include "raster/Rasterizer.h"

#include "raster/TriangleClipper.h"

#include <cmath>
#include <mutex>

namespace Orvo {

TriangleSpanFunc RasterizerTable[kRasterizerTableSize] = {};

void EnsureRasterizerTable()
{
    static std::once_flag sFilled;
    std::call_once(sFilled, InitRasterizerTable);
}

// Textured, blended and filtered for RGB565 gives 0x10 + 0x08 + 0x01 + 0x40 = 0x59.
int RasterizerTableIndex(bool textured, bool blended, bool vertexColours, bool colourModulated, int pixelFormat,
                         bool filtered)
{
    int index = (textured ? kRasterTextured : 0) | (blended ? kRasterBlended : 0) |
                (vertexColours ? kRasterVertexColours : 0) | (colourModulated ? kRasterModulated : 0) |
                (filtered ? kRasterFiltered : 0);
    switch (pixelFormat) {
    case kPixelFormatRgb888: index += 0x20; break;
    case kPixelFormatRgb565: index += 0x40; break;
    case kPixelFormatRgb555: index += 0x60; break;
    // ARGB8888 and any unlisted code stay in the first block, so the index never exceeds 127.
    default: break;
    }
    return index;
}

// Call this after EnsureRasterizerTable: the first fill writes every slot and would replace an
// earlier registration.
void RegisterRasterizerVariant(bool textured, bool blended, bool vertexColours, bool colourModulated, int pixelFormat,
                               bool filtered, TriangleSpanFunc filler)
{
    RasterizerTable[RasterizerTableIndex(textured, blended, vertexColours, colourModulated, pixelFormat, filtered)] =
        filler;
}

void RasterizeTriangle(bool textured, bool blended, bool vertexColours, bool colourModulated,
                       const FixedVertex* vertices, void* destBits, int pitch, const TextureInfo* texture,
                       const SpanColor* colour, int pixelFormat, bool filtered)
{
    EnsureRasterizerTable();
    TriangleSpanFunc filler =
        RasterizerTable[RasterizerTableIndex(textured, blended, vertexColours, colourModulated, pixelFormat, filtered)];
    if (filler != nullptr)
        filler(vertices, destBits, pitch, texture, colour);
}

namespace {

// Truncation toward zero; a value outside the 32-bit range (or NaN) gives 0x80000000, as the
// processor's own conversion does, instead of undefined behaviour.
int32_t ToFixed(float value)
{
    // Negated so that NaN, which fails both comparisons, is caught here as well.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return int32_t(value);
}

// 16 less the whole part of log2(width): 256 gives 8, and so does 300.
int WidthShift(int width)
{
    int halvings = 0;
    for (unsigned w = unsigned(width); w > 1; w >>= 1)
        ++halvings;
    return 16 - halvings;
}

} // namespace

void RasterizeStrip(const TexturedVertex* vertices, int count, const StripTexture* texture, const Color& colour,
                    const Rect& clip, void* destBits, int pitch, int pixelFormat, bool linear, bool vertexColours)
{
    const float left = float(clip.mX);
    // The last column inside, as the clipper keeps vertices lying on a limit: x 10 and width 20
    // give 29.
    const float right = float(clip.mX + clip.mWidth - 1);
    const float top = float(clip.mY);
    const float bottom = float(clip.mY + clip.mHeight - 1);

    const bool textured = texture != nullptr;
    // Bilinear samples come out premultiplied with their own alpha, so linear needs the blending
    // fillers even for an opaque texture.
    const bool blended = textured && (texture->translucent || linear);
    // Opaque white skips the multiplication, which would darken slightly: 255 * 255 >> 8 is 254.
    const bool modulated = colour != Color(255, 255, 255, 255);
    const bool filtered = linear;
    const SpanColor spanColour = {colour.mAlpha, colour.mRed, colour.mGreen, colour.mBlue};

    if (vertices == nullptr || count < 3)
        return;

    EnsureRasterizerTable();
    TexturedVertex* clipped[kClipListSize];
    FixedVertex fixed[kClipListSize] = {};
    TextureInfo info = {};
    for (int i = 0; i + 2 < count; ++i) {
        // Every other triangle swaps its last two vertices; the fillers sort by y themselves,
        // so the winding decides nothing.
        TexturedVertex* a = const_cast<TexturedVertex*>(&vertices[i]);
        // For i = 1 this picks vertices 3 and then 2. The const_cast holds because the clipper
        // writes only to pool vertices, never to its input.
        TexturedVertex* b = const_cast<TexturedVertex*>(&vertices[i + 1 + (i & 1)]);
        TexturedVertex* c = const_cast<TexturedVertex*>(&vertices[i + 2 - (i & 1)]);
        ClipVertexPool::Reset();
        const int n = ClipTriangleToRect(a, b, c, clipped, left, right, top, bottom);
        if (n == 0)
            continue;

        for (int k = 0; k < n; ++k) {
            fixed[k].x = ToFixed(clipped[k]->x * 65536.0f);
            fixed[k].y = ToFixed(clipped[k]->y * 65536.0f);
        }
        if (textured) {
            const float width = float(texture->width);
            const float height = float(texture->height);
            for (int k = 0; k < n; ++k) {
                // Texture coordinates arrive as fractions of the texture: u = 0.5 at width 256
                // becomes texel 128, stored as 128 << 16.
                fixed[k].u = ToFixed(clipped[k]->u * width * 65536.0f);
                fixed[k].v = ToFixed(clipped[k]->v * height * 65536.0f);
            }
            info.texels = texture->getTexels(texture->source);
            info.widthShift = WidthShift(texture->width);
            info.uLimit = int(uint32_t(texture->width - 1) << 16);
            info.vLimit = int(uint32_t(texture->height - 1) << 16);
            info.width = texture->width;
            info.texelCount = texture->width * texture->height;
            info.height = texture->height;
        }
        if (vertexColours) {
            for (int k = 0; k < n; ++k) {
                const uint32_t col = clipped[k]->color;
                // Each byte moves into the integer part, so alpha 0x80 becomes 0x00800000.
                fixed[k].alpha = int32_t((col >> 24) << 16);
                fixed[k].red = int32_t(((col >> 16) & 0xFF) << 16);
                fixed[k].green = int32_t(((col >> 8) & 0xFF) << 16);
                fixed[k].blue = int32_t((col & 0xFF) << 16);
            }
        }
        // The polygon is drawn as a fan around its first vertex.
        for (int k = 1; k + 1 < n; ++k) {
            // Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
            const FixedVertex tri[3] = {fixed[0], fixed[k], fixed[k + 1]};
            RasterizeTriangle(textured, blended, vertexColours, modulated, tri, destBits, pitch,
                              textured ? &info : nullptr, &spanColour, pixelFormat, filtered);
        }
    }
}

} // namespace Orvo
