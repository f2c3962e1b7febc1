// The fillers' documented results, one table per family of members. Each case fills a triangle
// of uniform values over a 4x4 destination and reads a covered pixel.
#include "RasterTestUtil.h"

#include "raster/Rasterizer.h"
#include "raster/SpanFillers.h"

#include <gtest/gtest.h>

#include <vector>

namespace WorkedExamplesTest {

namespace {

using namespace Orvo;
using RasterTest::Canvas;
using RasterTest::Fx;

// Components run alpha, red, green, blue. White is not neutral for members that multiply by the
// colour: member 18 is expected to turn a white texel into 0xFE, as 255 * 255 >> 8 is 254.
constexpr SpanColor kWhite = {255, 255, 255, 255};
constexpr int32_t kNoAlpha = -1;

// The tables fill this in field order, so a row may stop early and take the defaults, but a field
// added in the middle would shift the existing rows.
struct PixelCase {
    const char* what;
    // As the cases use it, the number is a sum of flags: 1 filtered, 2 multiplied by colour, 4
    // vertex colours, 8 blended, 16 textured. The multiple of 32 picks the pixel format: 0 ARGB,
    // 32 RGB, 64 565, 96 555. So 58 = 32 + 16 + 8 + 2.
    int index;
    uint32_t dest;
    uint32_t expected;
    uint32_t vertexArgb = 0xFFFFFFFF;
    SpanColor colour = kWhite;
    // An empty list makes a texture of no rows, which the tables use only for untextured members.
    std::vector<uint32_t> texels = {0xFFFFFFFF};
    int textureWidth = 1;
    // 0.5 is the centre of the first texel; 1.0 is the border between the first two, where a
    // filtered member takes half of each.
    double u = 0.5; // in texels
    double v = 0.5;
    int32_t alphaRaw = kNoAlpha; // 16.16 vertex alpha when the packed alpha will not do
};

// The three vertices of a case share one colour and one texture position, so interpolation has
// nothing to vary and the expected value depends on the fill arithmetic alone.
void RunCases(const std::vector<PixelCase>& cases)
{
    InitRasterizerTable();
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " (member " << c.index << ")");
        Canvas canvas(4, 4, RasterTest::BytesPerPixel(c.index));
        canvas.Fill(c.dest);
        const int th = int(c.texels.size()) / c.textureWidth;
        const TextureInfo texture = {c.texels.data(), 0, 0, 0, c.textureWidth, int(c.texels.size()), th};
        // The long edge runs along x + y = 4. The centre of pixel (1, 1) sums to 3 and is inside;
        // that of (3, 3) sums to 7 and is outside, so these two pixels are read back.
        FixedVertex v[3] = {RasterTest::Vtx(0, 0, c.vertexArgb, c.u, c.v), RasterTest::Vtx(4, 0, c.vertexArgb, c.u, c.v),
                            RasterTest::Vtx(0, 4, c.vertexArgb, c.u, c.v)};
        // Done after Vtx because eight packed bits hold only whole alphas: 0x80001, one step above
        // 8.0, cannot come from vertexArgb.
        if (c.alphaRaw != kNoAlpha)
            for (FixedVertex& fv : v)
                fv.alpha = c.alphaRaw;
        const FixedVertex before[3] = {v[0], v[1], v[2]};
        RasterizerTable[c.index](v, canvas.Bits(), canvas.Pitch(), &texture, &c.colour);
        EXPECT_EQ(c.expected, canvas.Get(1, 1)) << std::hex << "got 0x" << canvas.Get(1, 1);
        EXPECT_EQ(c.dest, canvas.Get(3, 3)) << "pixel outside the triangle changed";
        EXPECT_EQ(0, std::memcmp(before, v, sizeof(v))) << "vertex records changed";
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

// Members 4 and 36 treat destination alpha differently. For 0x80FFFFFF over 0x00000000, member 4
// combines both alphas and gives 0x7FFEFEFE, while 36 takes the pixel below as opaque and gives
// 0xFF7F7F7F.
TEST(UntexturedFillers32, GouraudWritesAndBlends)
{
    // Blends round down on both sides: for member 36, white over white at 0x80 matches 255 * 128
    // >> 8 = 127 plus 255 * 127 >> 8 = 126, which makes 253 or 0xFD.
    RunCases({
        {"opaque black under half white", 4, 0xFF000000, 0xFF7F7F7F, 0x80FFFFFF},
        {"transparent under half white", 4, 0x00000000, 0x7FFEFEFE, 0x80FFFFFF},
        {"half white under half black", 4, 0x80FFFFFF, 0xBF545454, 0x80000000},
        {"alpha 9 over transparent", 4, 0x00000000, 0x08E3E3E3, 0x09FFFFFF},
        {"RGB white under half black", 36, 0xFFFFFFFF, 0xFF7E7E7E, 0x80000000},
        {"RGB black under half white", 36, 0x00000000, 0xFF7F7F7F, 0x80FFFFFF},
        {"RGB white under half white", 36, 0xFFFFFFFF, 0xFFFDFDFD, 0x80FFFFFF},
        {"ARGB opaque write", 4, 0x12345678, 0xFF0A141E, 0xF10A141E},
        {"RGB opaque write", 36, 0x12345678, 0xFF0A141E, 0xF10A141E},
        {"alpha 255 everywhere", 4, 0x00123456, 0xFF405060, 0xFF405060},
        {"alpha 0 everywhere", 4, 0x00123456, 0x00123456, 0x00405060},
        {"alpha exactly 8.0 is left alone", 36, 0x00000000, 0x00000000, 0xFFFFFFFF, kWhite, {}, 1, 0, 0, 0x80000},
        {"alpha just above 8.0 blends with 8", 36, 0x00000000, 0xFF070707, 0xFFFFFFFF, kWhite, {}, 1, 0, 0, 0x80001},
        {"alpha exactly 240.0 still blends", 36, 0x00000000, 0xFFEFEFEF, 0xFFFFFFFF, kWhite, {}, 1, 0, 0, 0xF00000},
        {"alpha just above 240.0 is opaque", 36, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, {}, 1, 0, 0, 0xF00001},
        {"blended and filtered bits change nothing", 47, 0x00000000, 0xFF260401, 0xC8643219, {128, 255, 64, 32}},
        {"vertex colours modulated at set-up", 38, 0x00000000, 0xFF260401, 0xC8643219, {128, 255, 64, 32}},
        {"no vertex colours: nothing drawn", 2, 0x11223344, 0x11223344, 0xFFFFFFFF, {128, 255, 64, 32}},
        {"no vertex colours, RGB: nothing drawn", 43, 0x11223344, 0x11223344},
    });
}

// Packing drops the low bits: 0x80 grey is 16, 32, 16 in 565, or 0x8410, and 16, 16, 16 in 555, or
// 0x4210.
TEST(UntexturedFillers16, GouraudWritesAndBlends)
{
    // White over white at 0x80 is the sum of two halves, each cut down on its own: in 565, 15 + 14
    // = 29 for red and blue and 31 + 29 = 60 for green, or 0xEF9D. A skipped 555 pixel keeps bit
    // 15, while a blend clears it.
    RunCases({
        {"565 grey", 68, 0x1234, 0x8410, 0xFF808080},
        {"555 grey", 100, 0x1234, 0x4210, 0xFF808080},
        {"565 low bits dropped", 68, 0, 0xF7DF, 0xFFF7F8FB},
        {"555 low bits dropped", 100, 0, 0x7BFF, 0xFFF7F8FB},
        {"565 white", 68, 0, 0xFFFF, 0xFFFFFFFF},
        {"555 white", 100, 0, 0x7FFF, 0xFFFFFFFF},
        {"565 alpha 8 leaves the pixel", 68, 0x1234, 0x1234, 0x08FFFFFF},
        {"555 alpha 8 keeps bit 15", 100, 0xFFFF, 0xFFFF, 0x08FFFFFF},
        {"565 alpha 9 black over white", 68, 0xFFFF, 0xEF7D, 0x09000000},
        {"555 alpha 9 black over white", 100, 0xFFFF, 0x77BD, 0x09000000},
        {"565 alpha 240 white over black", 68, 0, 0xEF7D, 0xF0FFFFFF},
        {"555 alpha 240 white over black", 100, 0, 0x77BD, 0xF0FFFFFF},
        {"565 alpha 241 opaque", 68, 0, 0xFFFF, 0xF1FFFFFF},
        {"565 half black over white", 68, 0xFFFF, 0x73AE, 0x80000000},
        {"555 half black over white", 100, 0xFFFF, 0x39CE, 0x80000000},
        {"555 half black over 0x7FFF", 100, 0x7FFF, 0x39CE, 0x80000000},
        {"565 half white over black", 68, 0, 0x7BEF, 0x80FFFFFF},
        {"555 half white over black", 100, 0, 0x3DEF, 0x80FFFFFF},
        {"565 half white over white", 68, 0xFFFF, 0xEF9D, 0x80FFFFFF},
        {"555 half white over white", 100, 0xFFFF, 0x77BD, 0x80FFFFFF},
        {"565 colour alpha 240 blends with 239", 70, 0, 0xEF7D, 0xFFFFFFFF, {240, 255, 255, 255}},
        {"565 colour alpha 241 opaque", 70, 0, 0xFFFF, 0xFFFFFFFF, {241, 255, 255, 255}},
        {"565 modulated red 127.5", 70, 0, 0x7FFF, 0xFFFFFFFF, {255, 128, 255, 255}},
        {"no vertex colours: nothing drawn", 107, 0xABCD, 0xABCD},
    });
}

// Without the blended flag a texel is written whatever its alpha, and a position off the texture
// gives opaque black. The upper limits differ: a texel alpha of 240 is already opaque, while a
// colour alpha of 240 still blends and 241 does not.
TEST(TexturedFillersArgb, SamplingModulationAndBlend)
{
    // A colour of 128 that enters twice cuts both white and alpha to about a quarter, so over
    // black the result is 0x0F where one pass gives 0x3F. Colour alpha 0 is not a skip: an opaque
    // pixel is still recomputed and loses one in each channel.
    RunCases({
        {"texel alpha ignored unblended", 16, 0x12345678, 0xFFFF8040, 0xFFFFFFFF, kWhite, {0x00FF8040}},
        {"outside the texture is opaque black", 16, 0x12345678, 0xFF000000, 0xFFFFFFFF, kWhite, {0x00FF8040}, 1, 5.5},
        {"transparent texel skipped", 24, 0x12345678, 0x12345678, 0xFFFFFFFF, kWhite, {0x00FF8040}},
        {"outside the texture skipped", 24, 0x12345678, 0x12345678, 0xFFFFFFFF, kWhite, {0xFFFF8040}, 1, 0.5, 3.5},
        {"texel alpha 8 skipped", 24, 0x12345678, 0x12345678, 0xFFFFFFFF, kWhite, {0x08FFFFFF}},
        {"texel alpha 9 blends", 24, 0xFF000000, 0xFF080808, 0xFFFFFFFF, kWhite, {0x09FFFFFF}},
        {"texel alpha 240 opaque", 24, 0x12345678, 0xFF123456, 0xFFFFFFFF, kWhite, {0xF0123456}},
        {"colour alpha 240 blends with 239", 18, 0xFF000000, 0xFFEDEDED, 0xFFFFFFFF, {240, 255, 255, 255}},
        {"colour alpha 241 opaque", 18, 0x12345678, 0xFFFEFEFE, 0xFFFFFFFF, {241, 255, 255, 255}},
        {"colour 255 maps 255 to 254", 18, 0x12345678, 0xFFFEFEFE},
        {"half colour over black", 18, 0xFF000000, 0xFF3F3F3F, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"half colour over black, blended", 26, 0xFF000000, 0xFF3F3F3F, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"colour enters twice", 22, 0xFF000000, 0xFF0F0F0F, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"colour enters twice, blended", 30, 0xFF000000, 0xFF0F0F0F, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"filtered texel centre", 17, 0, 0xFFFDC663, 0xFFFFFFFF, kWhite, {0xFFFFC864}},
        {"filtered halfway red to blue", 17, 0, 0xFF7E007E, 0xFFFFFFFF, kWhite, {0xFFFF0000, 0xFF0000FF}, 2, 1.0},
        {"colour alpha 0 over a transparent pixel is left alone", 18, 0x00336699, 0x00336699, 0xFFFFFFFF,
         {0, 255, 255, 255}},
        {"colour alpha 0 over an opaque pixel", 18, 0xFF204060, 0xFE1F3F5F, 0xFFFFFFFF, {0, 255, 255, 255}},
        {"vertex alpha 0 over a transparent pixel is left alone", 29, 0x00336699, 0x00336699, 0x00FFFFFF},
    });
}

// The modulated half-alpha texel, step by step: alpha is 128 * 255 >> 8 = 127, red is 255 * 128 >>
// 8 = 127, and 127 * 127 >> 8 = 63 gives the 0x3F of the result. Green and blue follow the same
// way from 64 and 32.
TEST(TexturedFillersRgb, BlendWithoutDestinationAlpha)
{
    RunCases({
        {"texel written with top byte", 48, 0x12345678, 0xFFFF8040, 0xFFFFFFFF, kWhite, {0x80FF8040}},
        {"alpha 8 skipped", 56, 0x12345678, 0x12345678, 0xFFFFFFFF, kWhite, {0x08FFFFFF}},
        {"alpha 9 over black", 56, 0x00000000, 0xFF080808, 0xFFFFFFFF, kWhite, {0x09FFFFFF}},
        {"alpha 9 over white", 56, 0x00FFFFFF, 0xFFFDFDFD, 0xFFFFFFFF, kWhite, {0x09FFFFFF}},
        {"alpha 239 over black", 56, 0x00000000, 0xFFEEEEEE, 0xFFFFFFFF, kWhite, {0xEFFFFFFF}},
        {"alpha 240 opaque", 56, 0x00ABCDEF, 0xFF123456, 0xFFFFFFFF, kWhite, {0xF0123456}},
        {"half black over white", 56, 0x00FFFFFF, 0xFF7E7E7E, 0xFFFFFFFF, kWhite, {0x80000000}},
        {"top byte of the destination ignored", 56, 0xFFFFFFFF, 0xFF7E7E7E, 0xFFFFFFFF, kWhite, {0x80000000}},
        {"half white over black", 56, 0x00000000, 0xFF7F7F7F, 0xFFFFFFFF, kWhite, {0x80FFFFFF}},
        {"filtered half white over black", 57, 0x00000000, 0xFF7E7E7E, 0xFFFFFFFF, kWhite, {0x80FFFFFF}},
        {"filtered half white over white", 57, 0x00FFFFFF, 0xFFFDFDFD, 0xFFFFFFFF, kWhite, {0x80FFFFFF}},
        {"filtered opaque white", 57, 0x00000000, 0xFFFDFDFD, 0xFFFFFFFF, kWhite, {0xFFFFFFFF}},
        {"colour alpha 240 blends", 50, 0x00000000, 0xFFEDEDED, 0xFFFFFFFF, {240, 255, 255, 255}},
        {"colour alpha 241 opaque", 50, 0x00000000, 0xFFFEFEFE, 0xFFFFFFFF, {241, 255, 255, 255}},
        {"colour alpha 0 over white", 50, 0x00FFFFFF, 0xFFFEFEFE, 0xFFFFFFFF, {0, 255, 255, 255}},
        {"colour alpha 0 over black", 50, 0x00000000, 0xFF000000, 0xFFFFFFFF, {0, 255, 255, 255}},
        {"modulated half-alpha texel", 58, 0x00000000, 0xFF3F1F0F, 0xFFFFFFFF, {255, 128, 64, 32}, {0x80FFFFFF}},
    });
}

// Texel 0xFF8040 packs to 31, 32, 8, which is 0xFC08. Colour alpha 0 does not skip the pixel:
// white drops from 31, 63, 31 to 30, 61, 30, or 0xF7BE.
TEST(TexturedFillers565, PackingAndBlend)
{
    RunCases({
        {"texel alpha ignored", 80, 0x1234, 0xFC08, 0xFFFFFFFF, kWhite, {0x80FF8040}},
        {"transparent texel written", 80, 0x1234, 0xFC08, 0xFFFFFFFF, kWhite, {0x00FF8040}},
        {"outside the texture", 80, 0x1234, 0x0000, 0xFFFFFFFF, kWhite, {0xFFFF8040}, 1, 7.5},
        {"outside the texture skipped", 88, 0x1234, 0x1234, 0xFFFFFFFF, kWhite, {0xFFFF8040}, 1, 7.5},
        {"alpha 8 skipped", 88, 0x1234, 0x1234, 0xFFFFFFFF, kWhite, {0x08FFFFFF}},
        {"alpha 9 white over white", 88, 0xFFFF, 0xF7BE, 0xFFFFFFFF, kWhite, {0x09FFFFFF}},
        {"alpha 240 opaque", 88, 0x1234, 0xFFFF, 0xFFFFFFFF, kWhite, {0xF0FFFFFF}},
        {"half black over white", 88, 0xFFFF, 0x73AE, 0xFFFFFFFF, kWhite, {0x80000000}},
        {"half white over black", 88, 0x0000, 0x7BEF, 0xFFFFFFFF, kWhite, {0x80FFFFFF}},
        {"colour alpha 0 still weights the destination", 82, 0xFFFF, 0xF7BE, 0xFFFFFFFF, {0, 255, 255, 255}},
        {"colour alpha 0, blended", 90, 0xFFFF, 0xF7BE, 0xFFFFFFFF, {0, 255, 255, 255}},
        {"colour alpha 240 blends", 82, 0x0000, 0xEF7D, 0xFFFFFFFF, {240, 255, 255, 255}},
        {"colour alpha 241 opaque", 82, 0x0000, 0xFFFF, 0xFFFFFFFF, {241, 255, 255, 255}},
    });
}

TEST(TexturedFillers555, PackingAndBlend)
{
    // One transparent black and one opaque white texel, sampled on their border. The filtered
    // sample is already scaled by its alpha, so over black it gives 0x3DEF, or 15 per channel;
    // scaling it again would leave about 7.
    const std::vector<uint32_t> halfway = {0x00000000, 0xFFFFFFFF};
    RunCases({
        {"texel alpha ignored", 112, 0x1234, 0x7E08, 0xFFFFFFFF, kWhite, {0x80FF8040}},
        {"transparent texel written", 112, 0xFFFF, 0x7E08, 0xFFFFFFFF, kWhite, {0x00FF8040}},
        {"outside the texture", 112, 0x1234, 0x0000, 0xFFFFFFFF, kWhite, {0xFFFF8040}, 1, 0.5, 9.5},
        {"outside the texture skipped", 120, 0x1234, 0x1234, 0xFFFFFFFF, kWhite, {0xFFFF8040}, 1, 0.5, 9.5},
        {"alpha 8 skipped", 120, 0x1234, 0x1234, 0xFFFFFFFF, kWhite, {0x08FFFFFF}},
        {"alpha 9 white over white", 120, 0x7FFF, 0x7BDE, 0xFFFFFFFF, kWhite, {0x09FFFFFF}},
        {"alpha 240 opaque", 120, 0x1234, 0x7FFF, 0xFFFFFFFF, kWhite, {0xF0FFFFFF}},
        {"half black over 0xFFFF drops bit 15", 120, 0xFFFF, 0x39CE, 0xFFFFFFFF, kWhite, {0x80000000}},
        {"half black over 0x7FFF", 120, 0x7FFF, 0x39CE, 0xFFFFFFFF, kWhite, {0x80000000}},
        {"colour alpha 240 blends", 114, 0, 0x77BD, 0xFFFFFFFF, {240, 255, 255, 255}},
        {"colour alpha 241 opaque", 114, 0, 0x7FFF, 0xFFFFFFFF, {241, 255, 255, 255}},
        {"half colour, opaque", 114, 0, 0x3DEF, 0xFFFFFFFF, {255, 128, 128, 128}},
        {"half colour and alpha", 114, 0, 0x1CE7, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"blended: colour alpha 240", 122, 0, 0x77BD, 0xFFFFFFFF, {240, 255, 255, 255}},
        {"blended: colour alpha 241", 122, 0, 0x7FFF, 0xFFFFFFFF, {241, 255, 255, 255}},
        {"blended: half colour, opaque", 122, 0, 0x3DEF, 0xFFFFFFFF, {255, 128, 128, 128}},
        {"blended: half colour and alpha", 122, 0, 0x1CE7, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"colour enters twice", 118, 0, 0x0421, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"colour enters twice, blended", 126, 0, 0x0421, 0xFFFFFFFF, {128, 128, 128, 128}},
        {"colour alpha 0", 114, 0xFFFF, 0x7BDE, 0xFFFFFFFF, {0, 255, 255, 255}},
        {"premultiplied halfway over black", 121, 0, 0x3DEF, 0xFFFFFFFF, kWhite, halfway, 2, 1.0},
        {"premultiplied halfway over white", 121, 0x7FFF, 0x7BDE, 0xFFFFFFFF, kWhite, halfway, 2, 1.0},
        {"unblended halfway ignores the destination", 113, 0x7FFF, 0x3DEF, 0xFFFFFFFF, kWhite, halfway, 2, 1.0},
    });
}

// The bilinear sample on its own, where its alpha is visible.
TEST(BilinearSample, WeightsTexelsByAlpha)
{
    // Neighbours follow the order of the list and do not stop at a row's end: with width 2, u =
    // 1.5 mixes texel 1 with texel 2, the first of the next row. Places past the list count as
    // transparent, so white halfway below the last row keeps half its alpha, 0x7F.
    struct Case {
        const char* what;
        std::vector<uint32_t> texels;
        int width;
        double u, v; // sample position in texels, half texel already subtracted
        uint32_t expected;
    } cases[] = {
        {"opaque texel at its centre", {0xFFFFC864}, 1, 0, 0, 0xFEFDC663},
        {"halfway red to blue", {0xFFFF0000, 0xFF0000FF}, 2, 0.5, 0, 0xFE7E007E},
        {"halfway transparent to white", {0x00000000, 0xFFFFFFFF}, 2, 0.5, 0, 0x7F7E7E7E},
        {"last column mixes the next row", {0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFF000000}, 2, 1.5, 0, 0xFE7E007E},
        {"halfway below the last row", {0xFFFFFFFF}, 1, 0, 0.5, 0x7F7E7E7E},
        {"left of the first column is the row above", {0xFF0000FF, 0xFFFF0000}, 1, -0.5, 1, 0xFE7E007E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextureInfo t = {c.texels.data(), 0, 0, 0, c.width, int(c.texels.size()),
                               int(c.texels.size()) / c.width};
        // The casts carry a negative position as a wrapped 32-bit value, and u = -0.5 must still
        // reach the texel before.
        EXPECT_EQ(c.expected, SpanDetail::BilinearSample(&t, uint32_t(Fx(c.u)), uint32_t(Fx(c.v))));
    }
}

// The source is already multiplied by its alpha, and the result is divided back. Over an empty
// pixel, 0x40 at alpha 128 comes out as 64 * 256 / 128 = 128, or 0x80; over opaque 0x20 it is 64 +
// 15 = 79, or 0x4F.
TEST(ArgbBlend, DividesByTheCombinedAlpha)
{
    struct Case {
        uint32_t source;
        uint32_t alpha;
        uint32_t dest;
        uint32_t expected;
    } cases[] = {
        {0x404040, 128, 0xFF204060, 0xFF4F5F6F},
        {0x404040, 128, 0x00000000, 0x7F808080},
        {0x000000, 0, 0xFF204060, 0xFE1F3F5F},
        {0x000000, 0, 0x00204060, 0x00204060}, // no combined alpha: left unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dest);
        uint32_t pixel = c.dest;
        PixelFormatArgb32::BlendPremultiplied(&pixel, c.source, c.alpha);
        EXPECT_EQ(c.expected, pixel);
    }
}

// Rounding toward zero would turn -0x8000, half a texel left of the edge, into 0 and so into the
// first column; the negative pairs demand -0x10000 instead.
TEST(FixedTexelFloor, DropsTheFractionTowardMinusInfinity)
{
    const int32_t cases[][2] = {{0x2FFFF, 0x20000}, {0x18000, 0x10000}, {0, 0},
                                {-1, -0x10000},     {-0x8000, -0x10000}, {-0x10000, -0x10000}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], FixedTexelFloor(c[0])) << c[0];
}

} // namespace

}  // namespace WorkedExamplesTest
