// End to end: a memory image draws a Gouraud triangle and a rotated, scaled, filtered textured
// quad through the software rasterizer; the result is compared with a golden picture.
#include "support/TestSupport.h"

#include "graphics/Color.h"
#include "graphics/Matrix.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Orvo;

TEST(MemoryImageTriangles, GouraudTriangleAndTransformedTexturedQuad)
{
    constexpr int kSize = 128;
    MemoryImage dest;
    dest.Create(kSize, kSize);
    uint32_t* bits = dest.GetBits();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            bits[y * kSize + x] = ((x / 16 + y / 16) & 1) ? 0xFF303840 : 0xFF50585F;
    dest.NotifyBitsChanged();

    // A texture with a soft, translucent border so the filtering and blending show.
    MemoryImage texture;
    texture.Create(16, 16);
    uint32_t* texels = texture.GetBits();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int edge = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
            const uint32_t alpha = edge == 0 ? 0x40 : edge == 1 ? 0xA0 : 0xFF;
            const uint32_t rgb = ((x / 4 + y / 4) & 1) ? 0xF0C020 : 0x2080E0;
            texels[y * 16 + x] = (alpha << 24) | rgb;
        }
    texture.NotifyBitsChanged();

    const TexturedVertex gouraud[1][3] = {{{6, 6, 0, 0, 0xFFFF0000}, {90, 14, 0, 0, 0xC000FF00},
                                           {20, 70, 0, 0, 0x600000FF}}};
    const Rect whole(0, 0, kSize, kSize);
    dest.DrawTexturedTriangles(nullptr, gouraud, 1, whole, Color(255, 255, 255, 255), 0, 0, 0, false);

    Matrix3x3 m;
    m.Scale(3.5f, 2.5f);
    Matrix3x3 r;
    r.Rotate(0.5f);
    Matrix3x3 both;
    Matrix3x3::Multiply(r, both, m);
    dest.BltTransformed(&texture, 80, 78, both, Rect(4, 4, 120, 120), Color(255, 255, 255, 255), 0,
                        Rect(0, 0, 16, 16), true);

    EXPECT_MATCHES_GOLDEN("raster_memory_image_triangles", kSize, kSize, dest.GetBits());
}

} // namespace
