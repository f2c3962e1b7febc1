// Coverage invariants of the shared edge walker as seen through the fillers and the front end.
#include "RasterTestUtil.h"

#include "raster/PixelFormats.h"
#include "raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace CoverageTest {

namespace {

using namespace Orvo;
using RasterTest::Canvas;

// Supplies the 8 by 8 texels of StripTexture through its callback. The array is static, so the
// returned pointer stays valid after the call.
const uint32_t* WhiteTexels(void*)
{
    static const uint32_t kWhite[64] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    return kWhite;
}

// The remainder runs from 0 to 1000000, so both lo and hi can come up. Callers that use the result
// to stay inside a canvas have to allow for hi itself.
float Rand(std::mt19937& rng, float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000001) / 1000000.0f; }

// Twice the signed area of (a, b, p), in 16.16 squared.
int64_t Cross(const FixedVertex& a, const FixedVertex& b, int64_t px, int64_t py)
{
    // The differences are widened before multiplying: an edge 4 pixels long and a point 3 pixels
    // off it give 12 * 2^32, too much for 32 bits. The sign tells which side of the edge the point
    // lies on.
    return (int64_t(b.x) - a.x) * (py - a.y) - (int64_t(b.y) - a.y) * (px - a.x);
}

// Draws the two halves of a quad onto separate canvases and compares them pixel by pixel: no pixel
// may be in both, and away from the outline their union must equal an inside test done here
// independently with Cross.
TEST(Coverage, QuadSplitAlongEitherDiagonalCoversEachCentreOnce)
{
    // Each test that indexes the table or calls the front end does this first, so one can run
    // alone under a filter. In a full run it is therefore called several times.
    InitRasterizerTable();
    std::mt19937 rng(7);
    // A centre between 14 and 18 and a radius of at most 12 keep the corners between 2 and 30.
    // This matters because the table's fillers are handed no canvas size to clip against.
    for (int iteration = 0; iteration < 200; ++iteration) {
        // A convex quad: four points around an ellipse, in order.
        const float cx = Rand(rng, 14, 18), cy = Rand(rng, 14, 18), rx = Rand(rng, 2, 12), ry = Rand(rng, 2, 12);
        float angle[4];
        for (float& a : angle)
            a = Rand(rng, 0, 6.2831853f);
        // Sorted angles put the corners in order around the ellipse. Unsorted, the outline could
        // cross itself, and the two halves could then truly overlap.
        std::sort(angle, angle + 4);
        FixedVertex q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = RasterTest::Vtx(cx + rx * std::cos(angle[k]), cy + ry * std::sin(angle[k]));
        // Pass 0 splits the quad along q0 to q2, pass 1 along q1 to q3. The first triangle runs
        // the shared edge from c to a and the second from a to c, so the fill rule must not depend
        // on an edge's direction.
        for (int diagonal = 0; diagonal < 2; ++diagonal) {
            SCOPED_TRACE(testing::Message() << "iteration " << iteration << " diagonal " << diagonal);
            const FixedVertex& a = q[diagonal];
            const FixedVertex& b = q[diagonal + 1];
            const FixedVertex& c = q[(diagonal + 2) % 4];
            const FixedVertex& d = q[(diagonal + 3) % 4];
            const FixedVertex t1[3] = {a, b, c};
            const FixedVertex t2[3] = {a, c, d};
            // With one shared canvas, a pixel drawn twice would look the same as a pixel drawn
            // once.
            Canvas first(32, 32, 4), second(32, 32, 4);
            // Member 4 writes opaque vertex colour.
            RasterizerTable[4](t1, first.Bits(), first.Pitch(), nullptr, nullptr);
            RasterizerTable[4](t2, second.Bits(), second.Pitch(), nullptr, nullptr);
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const bool in1 = first.Get(x, y) != 0, in2 = second.Get(x, y) != 0;
                    ASSERT_FALSE(in1 && in2) << "pixel (" << x << ", " << y << ") drawn twice";
                    // Away from the outline, a centre is covered exactly when it lies inside.
                    const int64_t px = int64_t(x) << 16, py = int64_t(y) << 16;
                    int64_t minDistance = INT64_MAX;
                    int sign = 0;
                    bool inside = true;
                    // Only the quad's outline is measured, not the diagonal. A centre on the
                    // shared edge that neither triangle draws therefore still fails the check
                    // below.
                    for (int k = 0; k < 4; ++k) {
                        const FixedVertex& e0 = q[k];
                        const FixedVertex& e1 = q[(k + 1) % 4];
                        const int64_t cross = Cross(e0, e1, px, py);
                        const double len = std::hypot(double(e1.x - e0.x), double(e1.y - e0.y));
                        // Cross divided by the edge length is the distance to the edge's line in
                        // 16.16: 12 * 2^32 over 4 * 65536 + 1 gives 196607, just under 3 pixels.
                        // The added 1 avoids dividing by zero when two corners coincide; the
                        // distance is then 0 and the inside check is skipped for that quad.
                        minDistance = std::min<int64_t>(minDistance, int64_t(std::fabs(double(cross)) / (len + 1)));
                        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
                        // Inside means that all non-zero signs agree, whichever way the quad
                        // winds. A zero says nothing about the side and is passed over.
                        if (s != 0 && sign != 0 && s != sign)
                            inside = false;
                        if (s != 0)
                            sign = s;
                    }
                    // 256 is 1/256 of a pixel in 16.16. Closer to the outline, rounding of the
                    // corners and slopes may decide either way, so only the check against drawing
                    // twice applies there.
                    if (minDistance > 256) {
                        ASSERT_EQ(inside, in1 || in2) << "pixel (" << x << ", " << y << ")";
                    }
                }
            }
            ASSERT_TRUE(first.GuardsIntact() && second.GuardsIntact());
        }
    }
}

// A run's block selects 32 consecutive entries of RasterizerTable; bpp is in bytes per pixel.
struct FormatRun {
    int block;
    int bpp;
};
// Entry k holds block k, and the canvases in the next test are indexed by block, so their pixel
// sizes must keep this order.
const FormatRun kFormats[4] = {{0, 4}, {1, 4}, {2, 2}, {3, 2}};

uint32_t Pack(int block, uint32_t argb)
{
    if (block == 2)
        return PixelFormatRgb565::Pack(argb);
    if (block == 3)
        return PixelFormatRgb555::Pack(argb);
    return argb | 0xFF000000u;
}

// Draws each random triangle with the same member in all four blocks. The 32-bit result of block 0
// is the reference for which pixels are touched and, once packed, for what the 16-bit blocks must
// hold.
TEST(Coverage, SameTouchedPixelsInEveryFormatAndPackedOpaqueResults)
{
    InitRasterizerTable();
    std::mt19937 rng(99);
    std::vector<uint32_t> texels(64);
    for (int iteration = 0; iteration < 150; ++iteration) {
        for (uint32_t& t : texels)
            t = 0xFF000000u | (rng() & 0xFFFFFF);
        const TextureInfo texture = {texels.data(), 0, 0, 0, 8, 64, 8};
        const SpanColor white = {255, 255, 255, 255};
        FixedVertex tri[3];
        // Texture coordinates from 1 to 7 keep a margin inside the 8 by 8 texture, which has no
        // texels beyond its edges for a filtered read.
        for (FixedVertex& v : tri)
            v = RasterTest::Vtx(Rand(rng, 0, 24), Rand(rng, 0, 24), 0xFF000000u | (rng() & 0xFFFFFF), Rand(rng, 1, 7),
                                Rand(rng, 1, 7));
        // Opaque members only: plain and filtered texturing, opaque vertex colours.
        const int lowBits[] = {0x10, 0x11, 0x14, 0x04, 0x18};
        for (int low : lowBits) {
            SCOPED_TRACE(testing::Message() << "iteration " << iteration << " member bits " << low);
            Canvas canvases[4] = {Canvas(24, 24, 4), Canvas(24, 24, 4), Canvas(24, 24, 2), Canvas(24, 24, 2)};
            for (const FormatRun& f : kFormats) {
                // The 32-bit background has alpha 0 while the texels and vertex colours here have
                // alpha 0xFF, so an opaque result cannot be taken for an untouched pixel.
                canvases[f.block].Fill(f.bpp == 4 ? 0x00ABCDEF : 0x8001);
                // The index is the block times 32 plus the member: block 2 with 0x14 gives 64 + 20
                // = 84.
                RasterizerTable[f.block * 32 + low](tri, canvases[f.block].Bits(), canvases[f.block].Pitch(),
                                                    &texture, &white);
                ASSERT_TRUE(canvases[f.block].GuardsIntact());
            }
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const uint32_t argb = canvases[0].Get(x, y);
                    const bool touched = argb != 0x00ABCDEF;
                    ASSERT_EQ(touched, canvases[1].Get(x, y) != 0x00ABCDEF) << x << ", " << y;
                    ASSERT_EQ(touched, canvases[2].Get(x, y) != 0x8001) << x << ", " << y;
                    ASSERT_EQ(touched, canvases[3].Get(x, y) != 0x8001) << x << ", " << y;
                    if (touched) {
                        EXPECT_EQ(argb, canvases[1].Get(x, y));
                        // The 16-bit pixel must equal the finished 32-bit colour packed once, so
                        // filtering or interpolating at reduced precision would show up here.
                        EXPECT_EQ(Pack(2, argb), canvases[2].Get(x, y));
                        EXPECT_EQ(Pack(3, argb), canvases[3].Get(x, y));
                    }
                }
            }
        }
    }
}

// Feeds random strips, textures, colours, formats and flags to RasterizeStrip and checks only what
// must hold for any input: intact guards, and a clear top bit in 555 pixels.
TEST(Coverage, FrontEndNeverWritesOutsideTheDestinationOr555Bit15)
{
    InitRasterizerTable();
    std::mt19937 rng(4242);
    for (int iteration = 0; iteration < 200; ++iteration) {
        const int w = 1 + int(rng() % 30), h = 1 + int(rng() % 30);
        const FormatRun& f = kFormats[rng() % 4];
        Canvas canvas(w, h, f.bpp, 2 + int(rng() % 9));
        // 0x7BCD has bit 15 clear. The 555 check below reads untouched pixels too, so a fill with
        // that bit set would fail it.
        canvas.Fill(f.bpp == 4 ? 0x11223344 : 0x7BCD);
        TexturedVertex strip[6];
        // Positions from -40 to 70 against a target of at most 30 by 30 send strips past every
        // side, and texture coordinates from -1 to 2 leave the 0 to 1 range.
        for (TexturedVertex& v : strip)
            v = TexturedVertex{Rand(rng, -40, 70), Rand(rng, -40, 70), Rand(rng, -1, 2), Rand(rng, -1, 2),
                               uint32_t(rng())};
        StripTexture texture{8, 8, (rng() & 1) != 0, &WhiteTexels, nullptr};
        const Color colour(int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256));
        RasterizeStrip(strip, 6, (rng() & 1) ? &texture : nullptr, colour, Rect(0, 0, w, h), canvas.Bits(),
                       canvas.Pitch(), RasterTest::FormatCode(f.block), (rng() & 1) != 0, (rng() & 1) != 0);
        ASSERT_TRUE(canvas.GuardsIntact()) << "iteration " << iteration;
        if (f.block == 3) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(0u, canvas.Get(x, y) & 0x8000) << "iteration " << iteration;
        }
    }
}

TEST(Coverage, FillConventionAtPixelCentres)
{
    InitRasterizerTable();
    // Each case checks one row. For "span 4.0 to 7.0" the right edge at row 10 is 10 - 6 * 10 / 20
    // = 7, so pixels 4, 5 and 6 are drawn and 7 is not: bits 4 to 6, or 0x70. Starting at 4.2
    // drops pixel 4 and leaves 0x60.
    struct Case {
        const char* what;
        FixedVertex tri[3];
        int row;
        uint32_t expectedColumns; // bit x set when pixel x of the row is drawn
    } cases[] = {
        {"no centre between 2.5 and 2.9",
         {RasterTest::Vtx(0, 2.5), RasterTest::Vtx(20, 2.5), RasterTest::Vtx(0, 2.9)}, 2, 0},
        {"top on 3.0 draws row 3", {RasterTest::Vtx(0, 3), RasterTest::Vtx(20, 3), RasterTest::Vtx(0, 6)}, 3, 0xFFFF},
        {"bottom on 3.0 leaves row 3", {RasterTest::Vtx(0, 0), RasterTest::Vtx(20, 3), RasterTest::Vtx(0, 3)}, 3, 0},
        {"span 4.0 to 7.0", {RasterTest::Vtx(4, 0), RasterTest::Vtx(10, 0), RasterTest::Vtx(4, 20)}, 10, 0x70},
        {"span 4.2 to 7.0", {RasterTest::Vtx(4.2, 0), RasterTest::Vtx(9.8, 0), RasterTest::Vtx(4.2, 20)}, 10, 0x60},
        {"span 4.2 to 4.9", {RasterTest::Vtx(4.2, 0), RasterTest::Vtx(5.6, 0), RasterTest::Vtx(4.2, 20)}, 10, 0},
        {"flat", {RasterTest::Vtx(0, 5), RasterTest::Vtx(10, 5), RasterTest::Vtx(20, 5)}, 5, 0},
        {"middle vertex on the long edge",
         {RasterTest::Vtx(0, 0), RasterTest::Vtx(5, 5), RasterTest::Vtx(10, 10)}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(16, 24, 4);
        RasterizerTable[4](c.tri, canvas.Bits(), canvas.Pitch(), nullptr, nullptr);
        uint32_t columns = 0;
        for (int x = 0; x < 16; ++x)
            if (canvas.Get(x, c.row) != 0)
                columns |= 1u << x;
        EXPECT_EQ(c.expectedColumns, columns);
    }
}

// Rect(2, 1, 8, 6) spans columns 2 to 9 and rows 1 to 6, yet only columns 2 to 8 and rows 1 to 5
// are expected: a clipped shape ends on the last row and column without drawing them.
TEST(Coverage, WholeClipRectangleLeavesLastRowAndColumn)
{
    InitRasterizerTable();
    Canvas canvas(12, 10, 4);
    const TexturedVertex strip[4] = {
        {-5, -5, 0, 0, 0xFFFFFFFF}, {20, -5, 0, 0, 0xFFFFFFFF}, {-5, 20, 0, 0, 0xFFFFFFFF}, {20, 20, 0, 0, 0xFFFFFFFF}};
    RasterizeStrip(strip, 4, nullptr, Color(255, 255, 255, 255), Rect(2, 1, 8, 6), canvas.Bits(), canvas.Pitch(),
                   0x8888, false, true);
    // The comparison works both ways: a missing pixel inside fails, and so does a white one
    // outside.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(x >= 2 && x <= 8 && y >= 1 && y <= 5, canvas.Get(x, y) == 0xFFFFFFFF) << x << ", " << y;
}

// A pitch that is not a multiple of the pixel size is rounded down to whole pixels: 42 bytes at 4
// per pixel step 10 pixels, so row 1 starts at byte 40, not 42. Indices 4, 68 and 100 are the same
// member in blocks 0, 2 and 3.
TEST(Coverage, OddPitches)
{
    InitRasterizerTable();
    struct Case {
        int index;
        int width;
        int pitch;
        int rowPixels;
    } cases[] = {{4, 10, 42, 10}, {68, 20, 41, 20}, {100, 20, 41, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<uint8_t> bytes(size_t(c.pitch) * 8, 0);
        const FixedVertex tri[3] = {RasterTest::Vtx(0, 0), RasterTest::Vtx(8, 0), RasterTest::Vtx(0, 8)};
        RasterizerTable[c.index](tri, bytes.data(), c.pitch, nullptr, nullptr);
        // Pixel (0, 1) lies one row of whole pixels after the first.
        const int bpp = c.index < 64 ? 4 : 2;
        // Had the filler stepped by the full pitch, this byte would still be zero.
        EXPECT_NE(0, bytes[size_t(c.rowPixels * bpp)]);
        // Row 0 covers only pixels 0 to 7, so the byte just before row 1 must stay untouched.
        EXPECT_EQ(0, bytes[size_t(c.rowPixels * bpp - 1)]);
    }
}

} // namespace

}  // namespace CoverageTest
