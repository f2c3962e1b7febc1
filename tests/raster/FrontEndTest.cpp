// The strip driver, clipper and dispatcher, observed through recording fillers put in the table.
#include "RasterTestUtil.h"

#include "raster/Rasterizer.h"
#include "raster/TriangleClipper.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace FrontEndTest {

namespace {

using namespace Orvo;

// Checks what the front end hands to the span fillers, without drawing anything. The fixture
// replaces the table entries with Recorder instances that append their index and arguments to
// gCalls, so a draw becomes a list the tests can read. gCalls is global, so SetUp clears it and
// loops that draw repeatedly clear it again. TearDown sets the table up anew, so later tests do
// not meet the recorders. The clipper's interpolation is tested directly, outside the fixture.
struct Call {
    int index;
    FixedVertex v[3];
    int pitch;
    bool hasTexture;
    TextureInfo texture;
    SpanColor colour;
};

std::vector<Call> gCalls;

// The entry number is a template argument because a table slot is a plain function pointer with
// nowhere to keep it. texture may be null, but colour is dereferenced without a test and must not
// be.
template <int I>
void Recorder(const FixedVertex* v, void*, int pitch, const TextureInfo* texture, const SpanColor* colour)
{
    Call c{I, {v[0], v[1], v[2]}, pitch, texture != nullptr, texture ? *texture : TextureInfo{}, *colour};
    gCalls.push_back(c);
}

// The fold instantiates one Recorder per index, so slot 25 reports 25 when it is called.
template <std::size_t... I>
void InstallRecorders(std::index_sequence<I...>)
{
    ((RasterizerTable[I] = &Recorder<int(I)>), ...);
}

class FrontEnd : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureRasterizerTable();
        // Goes after EnsureRasterizerTable, so the recorders are what the table holds when the
        // test body draws.
        InstallRecorders(std::make_index_sequence<kRasterizerTableSize>());
        gCalls.clear();
    }
    void TearDown() override { InitRasterizerTable(); }

    static TexturedVertex V(float x, float y, uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0)
    {
        return TexturedVertex{x, y, u, v, colour};
    }

    void Draw(const std::vector<TexturedVertex>& strip, const StripTexture* texture = nullptr,
              const Color& colour = Color(255, 255, 255, 255), const Rect& clip = Rect(0, 0, 100, 100),
              int format = 0x8888, bool linear = false, bool vertexColours = false)
    {
        // The pitch of 400 is in bytes: 100 pixels of 4 bytes, matching mPixels.
        RasterizeStrip(strip.data(), int(strip.size()), texture, colour, clip, mPixels, 400, format, linear,
                       vertexColours);
    }

    uint32_t mPixels[100 * 100] = {};
};

const uint32_t kTexels[4] = {0xFFFFFFFF, 0xFF000000, 0xFF102030, 0xFF405060};
// The recorders store this pointer without reading through it, so a test can declare a 300 x 2
// texture over four texels.
const uint32_t* Texels(void*) { return kTexels; }

TEST_F(FrontEnd, StripOrderAndCounts)
{
    // Two vertices make no triangle; n vertices make n - 2, so the five below give three.
    Draw({V(1, 1), V(5, 1)});
    EXPECT_TRUE(gCalls.empty());

    Draw({V(1, 1), V(9, 1), V(1, 9), V(9, 9), V(1, 17)});
    ASSERT_EQ(3u, gCalls.size());
    // The second triangle runs from the second vertex to the fourth and then the third.
    EXPECT_EQ(RasterTest::Fx(9), gCalls[1].v[0].x);
    EXPECT_EQ(RasterTest::Fx(1), gCalls[1].v[0].y);
    EXPECT_EQ(RasterTest::Fx(9), gCalls[1].v[1].y);
    EXPECT_EQ(RasterTest::Fx(9), gCalls[1].v[1].x);
    EXPECT_EQ(RasterTest::Fx(1), gCalls[1].v[2].x);
    EXPECT_EQ(RasterTest::Fx(9), gCalls[1].v[2].y);
}

TEST_F(FrontEnd, ClippingMakesFans)
{
    // A polygon of n corners is drawn as n - 2 triangles. Cutting off a corner replaces one vertex
    // with two, so one cut gives 4 corners and 2 triangles, and four cuts give 7 corners and 5
    // triangles.
    struct Case {
        const char* what;
        std::vector<TexturedVertex> tri;
        Rect clip;
        size_t fanTriangles;
    } cases[] = {
        {"wholly outside", {V(50, 50), V(60, 50), V(50, 60)}, Rect(0, 0, 40, 40), 0},
        {"inside", {V(5, 5), V(30, 5), V(5, 30)}, Rect(0, 0, 40, 40), 1},
        {"vertex on a limit makes no vertex", {V(0, 5), V(30, 5), V(5, 30)}, Rect(0, 0, 40, 40), 1},
        {"cut by one line", {V(-10, 5), V(30, 5), V(5, 30)}, Rect(0, 0, 40, 40), 2},
        {"cut by all four lines into a heptagon", {V(53, -13), V(-21, 34), V(17, 43)}, Rect(0, 0, 40, 40), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        Draw(c.tri, nullptr, Color(255, 255, 255, 255), c.clip);
        EXPECT_EQ(c.fanTriangles, gCalls.size());
    }
}

TEST_F(FrontEnd, FlagsAndFormatPickTheEntry)
{
    StripTexture opaque{2, 2, false, &Texels, nullptr};
    StripTexture translucent{2, 2, true, &Texels, nullptr};
    const std::vector<TexturedVertex> tri = {V(1, 1), V(9, 1), V(1, 9)};
    // index is 32 times the format block plus flag bits: 16 texture, 8 blending, 4 vertex colours,
    // 2 colour modulation, 1 linear. An opaque texture drawn linear is 16 + 8 + 1 = 25.
    struct Case {
        const char* what;
        const StripTexture* texture;
        Color colour;
        int format;
        bool linear, vertexColours;
        int index;
    } cases[] = {
        {"plain", nullptr, Color(255, 255, 255, 255), 0x8888, false, false, 0},
        {"white clears modulation", nullptr, Color(255, 255, 255, 255), 0x8888, false, true, 4},
        {"alpha 254 modulates", nullptr, Color(255, 255, 255, 254), 0x8888, false, true, 6},
        {"linear without texture is only filtered", nullptr, Color(255, 255, 255, 255), 0x888, true, true, 0x20 | 5},
        {"opaque texture, point", &opaque, Color(255, 255, 255, 255), 0x8888, false, false, 16},
        {"opaque texture, linear blends", &opaque, Color(255, 255, 255, 255), 0x8888, true, false, 25},
        {"translucent texture blends", &translucent, Color(255, 255, 255, 255), 0x565, false, false, 0x40 | 24},
        {"everything, 555", &translucent, Color(1, 2, 3, 4), 0x555, true, true, 127},
        {"unknown format is ARGB", &opaque, Color(255, 255, 255, 255), 0x1234, false, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        Draw(tri, c.texture, c.colour, Rect(0, 0, 100, 100), c.format, c.linear, c.vertexColours);
        ASSERT_EQ(1u, gCalls.size());
        EXPECT_EQ(c.index, gCalls[0].index);
        EXPECT_EQ(c.colour.mAlpha, gCalls[0].colour.alpha);
        EXPECT_EQ(c.colour.mBlue, gCalls[0].colour.blue);
    }
}

TEST_F(FrontEnd, ConvertsToFixedPoint)
{
    // u and v are scaled by the texture size: 0.5 * 300 = 150 texels, and 0.25 * 2 = 0.5, which is
    // 0x8000 in 16.16. The limits are the last column and row, 299 and 1.
    StripTexture texture{300, 2, false, &Texels, nullptr};
    Draw({V(1.5f, 2.25f, 0x80FF4020, 0.5f, 0.25f), V(9, 1, 0), V(1, 9, 0)}, &texture, Color(255, 255, 255, 255),
         Rect(0, 0, 100, 100), 0x8888, false, true);
    ASSERT_EQ(1u, gCalls.size());
    const Call& c = gCalls[0];
    EXPECT_EQ(0x18000, c.v[0].x);
    EXPECT_EQ(0x24000, c.v[0].y);
    EXPECT_EQ(150 << 16, c.v[0].u);
    EXPECT_EQ(0x8000, c.v[0].v);
    EXPECT_EQ(0x80 << 16, c.v[0].alpha);
    EXPECT_EQ(0xFF << 16, c.v[0].red);
    EXPECT_EQ(0x40 << 16, c.v[0].green);
    EXPECT_EQ(0x20 << 16, c.v[0].blue);
    ASSERT_TRUE(c.hasTexture);
    EXPECT_EQ(kTexels, c.texture.texels);
    EXPECT_EQ(8, c.texture.widthShift);
    EXPECT_EQ(299 << 16, c.texture.uLimit);
    EXPECT_EQ(1 << 16, c.texture.vLimit);
    EXPECT_EQ(300, c.texture.width);
    EXPECT_EQ(600, c.texture.texelCount);
    EXPECT_EQ(2, c.texture.height);
    EXPECT_EQ(400, c.pitch);
}

TEST_F(FrontEnd, WidthShift)
{
    // The expected shift is 16 minus the whole part of log2 of the width: 300 gives 16 - 8 = 8.
    const int cases[][2] = {{256, 8}, {300, 8}, {1, 16}, {2, 15}};
    for (const auto& w : cases) {
        StripTexture texture{w[0], 1, false, &Texels, nullptr};
        gCalls.clear();
        Draw({V(1, 1), V(9, 1), V(1, 9)}, &texture);
        ASSERT_EQ(1u, gCalls.size());
        EXPECT_EQ(w[1], gCalls[0].texture.widthShift) << w[0];
    }
}

TEST_F(FrontEnd, EmptyEntryDrawsNothing)
{
    // Entry 4 is the one the flags below select. The colour can be null in the first call because
    // no recorder runs to read it.
    RasterizerTable[4] = nullptr;
    uint32_t pixels[16] = {};
    const FixedVertex tri[3] = {RasterTest::Vtx(0, 0), RasterTest::Vtx(4, 0), RasterTest::Vtx(0, 4)};
    RasterizeTriangle(false, false, true, false, tri, pixels, 16, nullptr, nullptr, 0x8888, false);
    EXPECT_TRUE(gCalls.empty());
    RegisterRasterizerVariant(false, false, true, false, 0x8888, false, &Recorder<4>);
    const SpanColor colour = {1, 2, 3, 4};
    RasterizeTriangle(false, false, true, false, tri, pixels, 16, nullptr, &colour, 0x8888, false);
    EXPECT_EQ(1u, gCalls.size());
}

TEST(Clipper, IntersectionStartsFromTheOutsideVertex)
{
    TexturedVertex outside{-4, 0, 0, 0, 0xFF000000};
    TexturedVertex inside{4, 8, 1, 0.5f, 0x00FF80FF};
    TexturedVertex a, b;
    // The limit 0 lies halfway from x = -4 to x = 4, so each attribute is the mean of both ends.
    InterpolateTexturedVertex<ClipAxis::X>(outside, inside, a, 0);
    EXPECT_EQ(0.0f, a.x);
    EXPECT_EQ(4.0f, a.y);
    EXPECT_EQ(0.5f, a.u);
    EXPECT_EQ(0.25f, a.v);
    // Each channel halfway, truncated: alpha 127.5, red 127.5, green 64, blue 127.5.
    EXPECT_EQ(0x7F7F407Fu, a.color);
    // Here the limit 2 is a quarter of the way from y = 0 to y = 8, so x is -4 + 0.25 * 8 = -2.
    InterpolateTexturedVertex<ClipAxis::Y>(outside, inside, b, 2);
    EXPECT_EQ(-2.0f, b.x);
    EXPECT_EQ(2.0f, b.y);
}

} // namespace

}  // namespace FrontEndTest
