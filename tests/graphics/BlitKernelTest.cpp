/*
 * Checks the image drawing routines pixel by pixel: plain, additive and multiplying blits,
 * stretching in filtered and fast form, and the clipping that precedes a stretch. Small sources
 * are built from literal ARGB values, drawn onto a uniformly filled destination and read back, so
 * the expected values pin the rounding as well as the blend. Most products are divided by 256 with
 * a shift, which is why full white often comes out as 0xFE. The last test replaces literals with a
 * formula worked out beside the drawn result.
 */
#include "ImageFixtures.h"

#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace BlitKernelTest {

using namespace Orvo;
using namespace OrvoTestImages;

namespace {

// One row of the blend table; the two source pixels are independent samples drawn over the same
// destination value.
struct BlitCase {
    const char* name;
    std::vector<uint32_t> src; // 2x1 source
    uint32_t dst;              // every destination pixel
    Color color;
    // 0 draws source over destination, 1 adds, 2 multiplies; 3 must leave the destination as it
    // was.
    int mode;
    std::vector<uint32_t> expected; // the two destination pixels
};

} // namespace

// Expected values follow from truncating shifts. Multiplying 0x80 by 0xFF gives 128 * 255 >> 8 =
// 127, or 0x7F, and adding 0x80 to 0x90 is held at 0xFF. The additive and multiply rows use
// destination alphas such as 0x40 and 0xC0 to show that these modes keep the destination's alpha.
TEST(BlitKernels, BlendArithmeticTable)
{
    const Color white = Color::White;
    const BlitCase cases[] = {
        // Opaque destination, unmodulated: the run path copies opaque runs exactly.
        {"normal opaque copy", {0xFF123456, 0xFFABCDEF}, 0xFF000000, white, 0, {0xFF123456, 0xFFABCDEF}},
        {"normal run blend", {0x80FF0000, 0x00FFFFFF}, 0xFF0000FF, white, 0, {0xFF7F007F, 0xFF0000FF}},
        // A destination with transparency goes through the general path: k = 255 gives 254.
        {"normal over transparent", {0xFFFFFFFF, 0x80FF0000}, 0x00000000, white, 0, {0xFFFEFEFE, 0x80FE0000}},
        {"normal colour alpha 0", {0xFFFFFFFF, 0xFF00FF00}, 0x40102030, Color(255, 0, 0, 0), 0,
         {0x40102030, 0x40102030}},
        // Grey modulation: red and blue share one multiply, green rounds on its own.
        {"normal grey", {0xFFFFFFFF, 0x00FFFFFF}, 0xFF000000, Color(128, 128, 128), 0, {0xFF7E7F7E, 0xFF000000}},
        {"normal coloured", {0xFFFFFFFF, 0xFFFFFFFF}, 0xFF000000, Color(255, 0, 128), 0, {0xFFFD007F, 0xFFFD007F}},
        {"additive saturates", {0xFF808080, 0xFF202020}, 0x40909090, white, 1, {0x40FFFFFF, 0x40B0B0B0}},
        // A source without translucent pixels adds its colour even where it is transparent.
        {"additive no alpha", {0x00101010, 0xFF000000}, 0xFF000000, white, 1, {0xFF101010, 0xFF000000}},
        {"additive with alpha", {0x80FF0000, 0xFF00FF00}, 0xFF000000, white, 1, {0xFF7F0000, 0xFF00FE00}},
        {"additive coloured", {0xFF808080, 0xFFFFFFFF}, 0xFF000000, Color(255, 255, 255, 128), 1,
         {0xFF404040, 0xFF7F7F7F}},
        {"multiply", {0xFF808080, 0xFFFFFFFF}, 0xFFFF4020, white, 2, {0xFF7F2010, 0xFFFE3F1F}},
        {"multiply transparent blackens", {0x00FFFFFF, 0x80FFFFFF}, 0xC0FFFFFF, white, 2,
         {0xC0000000, 0xC07E7E7E}},
        {"multiply coloured adds", {0xFF808080, 0xFF000000}, 0xFF000000, Color(255, 255, 255, 128), 2,
         {0xFF404040, 0xFF000000}},
        {"mode 3 draws nothing", {0xFFFFFFFF, 0xFFFFFFFF}, 0xFF010203, white, 3, {0xFF010203, 0xFF010203}},
    };
    for (const BlitCase& c : cases) {
        // The palettized source must give exactly the results of the 32-bit one, so both passes
        // share one expected pair.
        for (bool palette : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (palette ? " (palette source)" : ""));
            auto src = Make(2, 1, c.src);
            if (palette) {
                ASSERT_TRUE(src->Palletize());
            }
            auto dst = Filled(2, 1, c.dst);
            dst->Blt(src.get(), 0, 0, Rect(0, 0, 2, 1), c.color, c.mode);
            EXPECT_EQ(Pixel(*dst, 0, 0), c.expected[0]);
            EXPECT_EQ(Pixel(*dst, 1, 0), c.expected[1]);
            // The source is marked as drawn in every case, even where mode 3 or a colour alpha of
            // 0 changes no pixel.
            EXPECT_TRUE(src->mDrawn);
        }
    }
}

TEST(BlitKernels, RunPathHandlesRunsLongerThanTheRow)
{
    // Runs are cut to what remains of the drawn part of the row.
    std::vector<uint32_t> px(400 * 2, 0xFF00FF00);
    // Row 0 stays opaque for all 400 pixels, while row 1 turns transparent at source x = 100.
    for (int x = 100; x < 400; ++x)
        px[size_t(400 + x)] = 0x00000000;
    auto src = Make(400, 2, px);
    auto dst = Filled(300, 2, 0xFF0000FF);
    // Drawing starts at source x = 50, inside a run. Row 0 has 350 opaque pixels left but only 300
    // are drawn; in row 1 the opaque run ends after 50, so destination x = 49 shows source 99 and
    // x = 50 keeps the blue.
    dst->Blt(src.get(), 0, 0, Rect(50, 0, 300, 2), Color::White, 0);
    EXPECT_EQ(Pixel(*dst, 299, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(*dst, 49, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(*dst, 50, 1), 0xFF0000FFu);
}

TEST(BlitKernels, RectanglesReachingOutsideEitherImageAreCut)
{
    auto src = Make(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    auto dst = Filled(3, 3, 0xFF000000);
    // Source (-1, -1) falls on destination (1, 1), which must stay black. The first real pixel,
    // source (0, 0), lands on (2, 2), the last pixel of the 3x3 destination, and the rest is cut
    // off.
    dst->Blt(src.get(), 1, 1, Rect(-1, -1, 10, 10), Color::White, 0);
    EXPECT_EQ(Pixel(*dst, 1, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(*dst, 2, 2), 0xFF000001u);
    // Column 0 of the source falls left of the destination, so x = 0 receives source column 1. The
    // sum is exactly 2 because an opaque source is added unweighted; scaling by alpha 255 would
    // give 2 * 255 >> 8 = 1.
    dst->Blt(src.get(), -1, 0, Rect(0, 0, 2, 2), Color::White, 1);
    EXPECT_EQ(Pixel(*dst, 0, 0), 0xFF000002u);

    // Through Graphics: a negative source position is not refused but never reads before the pixels.
    auto target = Filled(4, 4, 0xFF000000);
    Graphics g(target.get());
    // Source columns -1, 0 and 1 map to target columns 1, 2 and 3. The rectangle ends at 2,
    // exactly the image's width, so the draw is accepted.
    g.DrawImage(src.get(), 1, 1, Rect(-1, 0, 3, 2));
    EXPECT_EQ(Pixel(*target, 1, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(*target, 2, 1), 0xFF000001u);
    EXPECT_EQ(Pixel(*target, 3, 2), 0xFF000004u);
    g.DrawImage(src.get(), 0, 0, Rect(0, 0, 3, 2)); // ends beyond the image: nothing
    EXPECT_EQ(Pixel(*target, 0, 0), 0xFF000000u);
    // The remaining draws have no expected pixels and need only complete. The stretches read a
    // source rectangle running from -2 to 6 over an image that spans 0 to 2, first with the
    // current stretch setting and then with fast stretch on.
    g.DrawImageRotated(src.get(), 0.0f, 0.0f, 0.3, nullptr);
    g.DrawImage(src.get(), Rect(0, 0, 4, 4), Rect(-2, -2, 8, 8));
    g.SetFastStretch(true);
    g.DrawImage(src.get(), Rect(0, 0, 4, 4), Rect(-2, -2, 8, 8));
}

// Covers both stretch forms. In the pair shrink, black and white average to 255 * 128 >> 8 = 127,
// and composing with 255 lowers that to 127 * 255 >> 8 = 126, or 0x7E.
TEST(BlitKernels, StretchTable)
{
    struct Case {
        const char* name;
        int sw, sh;
        std::vector<uint32_t> src;
        Rect dest;
        bool fast;
        Color color;
        std::vector<uint32_t> expected; // the destination, 4x1 or as wide as dest
    } cases[] = {
        // Filtered at 1:1 keeps each pixel's channels, then composes with m = 255.
        {"filtered 1:1", 2, 1, {0xFF804020, 0xFFFFFFFF}, Rect(0, 0, 2, 1), false, Color::White,
         {0xFF7F3F1F, 0xFFFEFEFE, 0xFF000000, 0xFF000000}},
        {"filtered shrink pairs", 4, 1, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, Rect(0, 0, 2, 1), false,
         Color::White, {0xFF7E7E7E, 0xFFFEFEFE, 0xFF000000, 0xFF000000}},
        {"filtered ignores colour", 2, 1, {0xFF804020, 0xFFFFFFFF}, Rect(0, 0, 2, 1), false, Color(0, 0, 0, 10),
         {0xFF7F3F1F, 0xFFFEFEFE, 0xFF000000, 0xFF000000}},
        {"fast doubles", 2, 1, {0xFFFF0000, 0xFF0000FF}, Rect(0, 0, 4, 1), true, Color::White,
         {0xFFFE0000, 0xFFFE0000, 0xFF0000FE, 0xFF0000FE}},
        {"fast mirrored source order kept", 2, 1, {0x00FF0000, 0xFF0000FF}, Rect(0, 0, 4, 1), true, Color::White,
         {0xFF000000, 0xFF000000, 0xFF0000FE, 0xFF0000FE}},
        {"fast with colour draws nothing", 2, 1, {0xFFFF0000, 0xFF0000FF}, Rect(0, 0, 4, 1), true,
         Color(255, 255, 255, 254), {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
        {"outside the clip", 2, 1, {0xFFFF0000, 0xFF0000FF}, Rect(10, 0, 4, 1), false, Color::White,
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = Make(c.sw, c.sh, c.src);
        auto dst = Filled(4, 1, 0xFF000000);
        dst->mHasTrans = true; // exercise the general compose
        // The clip is the whole 4x1 destination in every case, so a dest starting at x = 10 draws
        // nothing.
        dst->StretchBlt(src.get(), c.dest, Rect(0, 0, c.sw, c.sh), Rect(0, 0, 4, 1), c.color, 0, c.fast);
        // All four pixels are compared, including those beyond a two-pixel dest, so a write
        // outside it would show.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(*dst, x, 0), c.expected[size_t(x)]) << "x=" << x;
    }

    // Shrinking a 2x2 block of black and white columns averages with weights 128 + 128.
    auto src = Make(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF});
    auto dst = Filled(1, 1, 0xFF000000);
    dst->StretchBlt(src.get(), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Color::White, 0, false);
    EXPECT_EQ(Pixel(*dst, 0, 0), 0xFF7E7E7Eu);

    // Enlarging interpolates linearly between the end pixels.
    auto ramp = Make(2, 1, {0xFF000000, 0xFFFF0000});
    auto wide = Filled(3, 1, 0xFF000000);
    wide->StretchBlt(ramp.get(), Rect(0, 0, 3, 1), Rect(0, 0, 2, 1), Rect(0, 0, 3, 1), Color::White, 0, false);
    EXPECT_EQ(Pixel(*wide, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(*wide, 1, 0) & 0xFF0000, 0x7F0000u);
    EXPECT_EQ(Pixel(*wide, 2, 0), 0xFFFE0000u);
}

// The arguments are the source rectangle, the clip and the unclipped destination. The outputs are
// the fractional part of the source that stays visible and the clipped destination.
TEST(BlitKernels, StretchClippers)
{
    FRect f;
    Rect d;
    // Ten source columns cover 20 destination columns, so hiding the first 5 skips 5 * 10 / 20 =
    // 2.5 source columns and leaves 7.5.
    ASSERT_TRUE(StretchBltClip(Rect(0, 0, 10, 10), Rect(5, 0, 100, 100), Rect(0, 0, 20, 20), &f, &d));
    EXPECT_EQ(d, Rect(5, 0, 15, 20));
    EXPECT_DOUBLE_EQ(f.mX, 2.5);
    EXPECT_DOUBLE_EQ(f.mWidth, 7.5);
    ASSERT_TRUE(StretchBltClipMirrored(Rect(0, 0, 10, 10), Rect(5, 0, 100, 100), Rect(0, 0, 20, 20), &f, &d));
    EXPECT_DOUBLE_EQ(f.mX, 0.0); // the hidden left columns showed the source's right end
    EXPECT_DOUBLE_EQ(f.mWidth, 7.5);
    // A clip that misses the destination altogether is reported by returning false.
    EXPECT_FALSE(StretchBltClip(Rect(0, 0, 10, 10), Rect(50, 0, 10, 10), Rect(0, 0, 20, 20), &f, &d));
}

TEST(BlitKernels, RunBlendMatchesThePackedFormulaOnEveryPixel)
{
    // Long translucent runs take the wide path; every pixel must equal the packed formula.
    const int w = 257, h = 3;
    std::vector<uint32_t> src(size_t(w * h)), dst(size_t(w * h));
    uint32_t state = 12345;
    // A fixed seed makes each run repeat the same pixels. The low 8 bits are dropped because they
    // repeat quickly in a generator of this kind.
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (size_t i = 0; i < src.size(); ++i) {
        // Alpha stays within 1 to 254, so no opaque or transparent pixel breaks up a row's
        // translucent run.
        src[i] = (1 + next() % 254) << 24 | (next() & 0xFFFFFF);
        dst[i] = 0xFF000000u | (next() & 0xFFFFFF);
    }
    auto s = Make(w, h, src);
    auto d = Make(w, h, dst);
    d->Blt(s.get(), 0, 0, Rect(0, 0, w, h), Color::White, 0);
    for (size_t i = 0; i < src.size(); ++i) {
        uint32_t a = src[i] >> 24;
        // Red and blue share one 32-bit multiply, which cannot overflow as the weight is at most
        // 256. Masking comes after the sum, so red's fractions still carry while blue's are
        // already shifted out: with both inputs 255 and a = 128, red gives 255 but blue gives 127
        // + 127 = 254.
        uint32_t rb = ((((dst[i] & 0x00FF00FF) * (256 - a)) >> 8) + (((src[i] & 0x00FF00FF) * a) >> 8)) & 0x00FF00FF;
        uint32_t g = ((((dst[i] & 0xFF00) * (256 - a)) >> 8) + (((src[i] & 0xFF00) * a) >> 8)) & 0xFF00;
        ASSERT_EQ(d->GetBits()[i], 0xFF000000u | rb | g) << i;
    }
}

}  // namespace BlitKernelTest
