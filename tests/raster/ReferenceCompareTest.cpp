// Every table entry against the slow reference on random triangles, textures, colours and
// clip rectangles, bit for bit, with the guard bands checked as well.
#include "RasterTestUtil.h"
#include "ReferenceFill.h"

#include "raster/Rasterizer.h"
#include "raster/TriangleClipper.h"

#include <gtest/gtest.h>

#include <random>

namespace ReferenceCompareTest {

namespace {

using namespace Orvo;
using RasterTest::Canvas;

// Draws random clipped triangles through every table entry and through RefRaster::Fill, and
// requires both buffers to match byte for byte. MakeCase builds the scene, ClippedFan cuts and
// converts the triangle, and the test runs that fan for each index on two copies of one canvas.
// The fixed seed makes the generator deliver the same sequence on each run. texture.texels points
// into the texels vector, so a RandomCase can be moved, but a copy would still point into the
// original.
struct RandomCase {
    int width, height;
    Rect clip;
    std::vector<uint32_t> texels;
    TextureInfo texture;
    SpanColor colour;
    TexturedVertex tri[3];
    uint32_t background32;
    uint32_t background16;
};

// Values near the thresholds the fillers test come up often.
uint32_t Channel(std::mt19937& rng)
{
    // Half of all channels come from this list; alphas around 8 and 240 decide whether a pixel is
    // skipped, blended or written opaque.
    static const uint32_t kEdges[] = {0, 1, 8, 9, 127, 128, 239, 240, 241, 254, 255};
    if (rng() % 2)
        return kEdges[rng() % (sizeof(kEdges) / sizeof(kEdges[0]))];
    return rng() % 256;
}

uint32_t Argb(std::mt19937& rng)
{
    return (Channel(rng) << 24) | (Channel(rng) << 16) | (Channel(rng) << 8) | Channel(rng);
}

float Coord(std::mt19937& rng, int lo, int hi)
{
    // Whole and half pixels put centres exactly on edges now and then.
    const float span = float(hi - lo);
    switch (rng() % 4) {
    // Both ends are included: lo = -6 and hi = 16 give 23 whole values.
    case 0: return float(lo + int(rng() % unsigned(hi - lo + 1)));
    case 1: return float(lo + int(rng() % unsigned(hi - lo + 1))) + 0.5f;
    default: return float(lo) + span * float(rng() % 100000) / 100000.0f;
    }
}

RandomCase MakeCase(std::mt19937& rng)
{
    RandomCase c;
    c.width = 1 + int(rng() % 24);
    c.height = 1 + int(rng() % 24);
    c.clip.mX = int(rng() % unsigned(c.width));
    c.clip.mY = int(rng() % unsigned(c.height));
    // The clip rectangle has at least one pixel and ends inside the canvas: width 10 with mX 7
    // leaves a width of 1 to 3.
    c.clip.mWidth = 1 + int(rng() % unsigned(c.width - c.clip.mX));
    c.clip.mHeight = 1 + int(rng() % unsigned(c.height - c.clip.mY));
    const int tw = 1 + int(rng() % 6), th = 1 + int(rng() % 6);
    c.texels.resize(size_t(tw * th));
    for (uint32_t& t : c.texels)
        t = Argb(rng);
    // The zeros fill fields the reference does not read; it uses texels, width and texelCount.
    c.texture = TextureInfo{c.texels.data(), 0, 0, 0, tw, tw * th, th};
    c.colour = SpanColor{int(Channel(rng)), int(Channel(rng)), int(Channel(rng)), int(Channel(rng))};
    for (TexturedVertex& v : c.tri) {
        v.x = Coord(rng, -6, c.width + 6);
        v.y = Coord(rng, -6, c.height + 6);
        // Runs from -0.2 to 1.199, so some samples fall off the texture and reach the bounds test
        // in Texel.
        v.u = float(int(rng() % 1400) - 200) / 1000.0f;
        v.v = float(int(rng() % 1400) - 200) / 1000.0f;
        v.color = Argb(rng);
    }
    if (rng() % 8 == 0)
        c.tri[2].y = c.tri[1].y; // flat top or bottom
    c.background32 = Argb(rng);
    c.background16 = rng() & 0xFFFF;
    return c;
}

// The fan triangles the front end makes of the clipped triangle, in fixed point.
std::vector<FixedVertex> ClippedFan(RandomCase& c)
{
    TexturedVertex* out[kClipListSize];
    ClipVertexPool::Reset();
    // The limits are the first and last pixel of the clip rectangle, both inclusive. out receives
    // pointers, so the vertices are converted below before another call resets the pool.
    const int n = ClipTriangleToRect(&c.tri[0], &c.tri[1], &c.tri[2], out, float(c.clip.mX),
                                     float(c.clip.mX + c.clip.mWidth - 1), float(c.clip.mY),
                                     float(c.clip.mY + c.clip.mHeight - 1));
    std::vector<FixedVertex> fixed;
    for (int k = 0; k < n; ++k) {
        const TexturedVertex& v = *out[k];
        const uint32_t col = v.color;
        fixed.push_back(FixedVertex{int32_t(v.x * 65536.0f), int32_t(v.y * 65536.0f), int32_t((col >> 24) << 16),
                                    int32_t(((col >> 16) & 0xFF) << 16), int32_t(((col >> 8) & 0xFF) << 16),
                                    int32_t((col & 0xFF) << 16),
                                    int32_t(v.u * float(c.texture.width) * 65536.0f),
                                    int32_t(v.v * float(c.texture.height) * 65536.0f)});
    }
    std::vector<FixedVertex> fan;
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4. With fewer than three the fan stays
    // empty and the case is skipped.
    for (int k = 1; k + 1 < n; ++k) {
        fan.push_back(fixed[0]);
        fan.push_back(fixed[size_t(k)]);
        fan.push_back(fixed[size_t(k) + 1]);
    }
    return fan;
}

TEST(RasterizerReference, EveryMemberMatchesTheReferenceOnRandomTriangles)
{
    InitRasterizerTable();
    std::mt19937 rng(20240611);
    int compared = 0;
    for (int iteration = 0; iteration < 300; ++iteration) {
        RandomCase c = MakeCase(rng);
        const std::vector<FixedVertex> fan = ClippedFan(c);
        if (fan.empty())
            continue;
        for (int index = 0; index < kRasterizerTableSize; ++index) {
            const int bpp = RasterTest::BytesPerPixel(index);
            Canvas ours(c.width, c.height, bpp, 2 + int(rng() % 7));
            ours.Fill(bpp == 4 ? c.background32 : c.background16);
            // Copied after Fill, so the reference starts from the same background, pitch and guard
            // bytes.
            Canvas ref = ours;
            for (size_t t = 0; t < fan.size(); t += 3) {
                const FixedVertex before[3] = {fan[t], fan[t + 1], fan[t + 2]};
                RasterizerTable[index](&fan[t], ours.Bits(), ours.Pitch(), &c.texture, &c.colour);
                // A filler must leave its input alone, as the reference reads the same vertices
                // next.
                ASSERT_EQ(0, std::memcmp(before, &fan[t], sizeof(before))) << "member " << index;
                RefRaster::Fill(index, &fan[t], ref.Bits(), ref.Pitch(), &c.texture, &c.colour);
            }
            if (ours.Bytes() != ref.Bytes()) {
                // Looks for the first differing pixel to report; if none differs, the mismatch
                // lies in the guard bytes.
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x)
                        if (ours.Get(x, y) != ref.Get(x, y))
                            FAIL() << "member " << index << " iteration " << iteration << " pixel (" << x << ", "
                                   << y << "): " << std::hex << ours.Get(x, y) << " != " << ref.Get(x, y);
                FAIL() << "member " << index << " iteration " << iteration << " wrote outside the destination";
            }
            // Equal buffers could still share the same stray write, so the guards are checked
            // separately.
            ASSERT_TRUE(ours.GuardsIntact()) << "member " << index;
            ++compared;
        }
    }
    // Each case with a non-empty fan adds one per table entry; the bound stops the test passing
    // when hardly anything was drawn.
    EXPECT_GT(compared, 128 * 100);
}

} // namespace

}  // namespace ReferenceCompareTest
