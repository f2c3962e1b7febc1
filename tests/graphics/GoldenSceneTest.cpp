/*
 * Builds small synthetic images, draws them through one Graphics onto a 256 x 256 background and
 * compares the finished picture with a stored reference. A second, smaller test counts changed
 * pixels to check that a transformed blit really writes to its destination. The draws of the large
 * scene share one Graphics, so draw mode, colour, filter and translation carry over from statement
 * to statement. Moving or inserting a state call therefore changes later parts of the picture too.
 */
#include "ImageFixtures.h"

#include "graphics/CelAnimation.h"
#include "graphics/Graphics.h"
#include "graphics/Matrix.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace GoldenSceneTest {

using namespace Orvo;
using namespace OrvoTestImages;

namespace {

// A 32x32 sprite: a coloured disc whose alpha falls off towards its rim, on transparent black.
std::unique_ptr<MemoryImage> Sprite()
{
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int dx = x - 16, dy = y - 16;
            int d2 = dx * dx + dy * dy;
            // Opaque inside radius 10 and clear from radius 15 on. In between, alpha falls by 2
            // per unit of squared distance: 255 at d2 = 100 and 7 at d2 = 224, so the subtraction
            // stays above zero.
            uint32_t a = d2 >= 15 * 15 ? 0 : (d2 < 10 * 10 ? 255 : uint32_t(255 - (d2 - 100) * 2));
            uint32_t r = uint32_t(x * 8), g = uint32_t(y * 8), b = uint32_t(255 - x * 4);
            // Where alpha is 0 the colour bits are cleared as well, so the corners hold exactly 0
            // and not a transparent colour.
            px[size_t(y * 32 + x)] = a == 0 ? 0 : (a << 24 | r << 16 | g << 8 | b);
        }
    return Make(32, 32, px);
}

// An opaque 16x16 checker in two colours.
std::unique_ptr<MemoryImage> Checker()
{
    // The cells are 4 x 4 pixels, so x / 4 + y / 4 is odd in every second cell.
    std::vector<uint32_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px[size_t(y * 16 + x)] = ((x / 4 + y / 4) & 1) ? 0xFFE0C040 : 0xFF304080;
    return Make(16, 16, px);
}

} // namespace

TEST(GoldenScene, EveryKernelInOnePicture)
{
    // Red grows with x and green with y, both at half rate (0 to 127), so a draw that lands in the
    // wrong place also blends with a different background.
    std::vector<uint32_t> bg(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            bg[size_t(y * 256 + x)] = 0xFF000000u | uint32_t(x / 2) << 16 | uint32_t(y / 2) << 8 | 0x30;
    auto scene = Make(256, 256, bg);
    auto sprite = Sprite();
    auto checker = Checker();
    Graphics g(scene.get());

    // Row 1: blits in the three modes, plain and modulated (opaque destination: run path).
    g.DrawImage(sprite.get(), 0, 0);
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImage(sprite.get(), 32, 0);
    g.SetDrawMode(DrawMode::Multiply);
    g.DrawImage(sprite.get(), 64, 0);
    g.SetDrawMode(DrawMode::Normal);
    // With modulation on, the current colour takes part in the image draws, so the SetColor calls
    // below matter to them. It is switched off again before the palette and stretch draws.
    g.SetModulateImages(true);
    g.SetColor(Color(128, 128, 128));
    g.DrawImage(sprite.get(), 96, 0);
    g.SetColor(Color(255, 64, 32, 200));
    g.DrawImage(sprite.get(), 128, 0);
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImage(sprite.get(), 160, 0);
    g.SetDrawMode(DrawMode::Multiply);
    g.DrawImage(sprite.get(), 192, 0);
    g.SetDrawMode(DrawMode::Normal);
    g.SetModulateImages(false);
    // A palette-form source draws the same as its ARGB pixels.
    MemoryImage palette(*checker);
    // The conversion is done on a copy, because checker itself is drawn again further down with
    // its ARGB pixels.
    ASSERT_TRUE(palette.Palletize());
    g.DrawImage(&palette, 228, 8);

    // Row 2: stretches, fast and filtered, enlarging and shrinking, clipped by a narrowed clip.
    g.DrawImage(sprite.get(), 0, 40, 64, 48);
    g.SetFastStretch(true);
    g.DrawImage(sprite.get(), 64, 40, 64, 48);
    g.SetFastStretch(false);
    g.DrawImage(checker.get(), Rect(128, 40, 10, 10), Rect(0, 0, 16, 16));
    g.PushState();
    // The clip is 40 x 30 while the next draw is 56 x 56 from the same corner, so it is cut on the
    // right and at the bottom. PopState then gives the later draws the full clip back.
    g.ClipRect(140, 40, 40, 30);
    g.DrawImage(checker.get(), Rect(140, 40, 56, 56), Rect(2, 2, 12, 12));
    g.PopState();
    g.DrawImageCel(checker.get(), 200, 40, Rect(0, 0, 8, 8).mX); // whole image as its only cel

    // Row 3: rotated and sub-pixel draws, additive rotation, transformed and textured triangles.
    g.DrawImageRotated(sprite.get(), 8, 100, 0.0, nullptr);
    g.DrawImageRotated(sprite.get(), 48, 100, 3.14159265358979 / 2, nullptr);
    g.DrawImageRotated(checker.get(), 96.5f, 104.25f, 0.5236, nullptr);
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImageRotated(sprite.get(), 128, 100, -0.7, nullptr);
    g.SetDrawMode(DrawMode::Normal);
    g.DrawImageF(sprite.get(), 168.5f, 100.5f);
    // Scale comes before Rotate, and with unequal factors the order matters: swapping the two
    // calls would give a skewed shape.
    Matrix3x3 m;
    m.Scale(1.5f, 0.75f);
    m.Rotate(0.4f);
    g.SetLinearFilter(true);
    g.DrawImageMatrix(checker.get(), m, 228, 116);
    g.SetLinearFilter(false);
    TexturedVertex tri[2][3] = {
        {{0, 150, 0, 0, 0}, {40, 140, 1, 0, 0}, {10, 190, 0, 1, 0}},
        {{45, 145, 0, 0, 0xFFFF0000}, {90, 150, 1, 0, 0xFF00FF00}, {60, 190, 0, 1, 0x800000FF}},
    };
    g.DrawTexturedTriangles(checker.get(), tri, 2);

    // Row 4: lines, rectangles and polygons.
    g.SetColor(Color::White);
    g.DrawLine(100, 140, 160, 170);
    g.DrawLine(100, 175, 110, 140);
    g.SetColor(Color(255, 200, 0, 128));
    g.DrawLine(100, 180, 160, 150);
    g.SetColor(Color(0, 120, 255));
    g.SetDrawMode(DrawMode::Additive);
    g.DrawLine(100, 185, 160, 190);
    g.SetDrawMode(DrawMode::Normal);
    g.SetColor(Color::White);
    g.DrawLineAA(165, 140, 220, 165);
    g.DrawLineAA(165, 190, 175, 140);
    g.SetColor(Color(40, 255, 40, 160));
    g.FillRect(225, 140, 25, 20);
    g.SetColor(Color(255, 255, 255));
    g.DrawRect(225, 165, 25, 20);
    g.ClearRect(230, 170, 5, 5);

    g.SetColor(Color(255, 80, 80, 220));
    std::vector<Point> star = {{10, 200}, {25, 250}, {40, 200}, {0, 230}, {50, 230}};
    g.FillPolygon(star.data(), int(star.size()), false);
    g.SetColor(Color(80, 255, 200));
    std::vector<Point> quad = {{60, 205}, {110, 200}, {100, 250}, {70, 240}};
    g.FillPolygonAA(quad.data(), int(quad.size()), true);
    // This translation stays in force to the end of the test, so the animation frames below are
    // shifted by (120, 200) too; the first lands at (180, 200).
    g.Translate(120, 200);
    g.SetColor(Color(255, 255, 0, 180));
    std::vector<Point> tri2 = {{0, 0}, {50, 20}, {10, 50}};
    g.FillPolygonAA(tri2.data(), int(tri2.size()), false);

    // Cel animation frames of the sprite sheet drawn side by side.
    MemoryImage sheet(*sprite);
    // Two columns and two rows cut the 32 x 32 copy into four 16 x 16 cels, matching the 4 passed
    // to Compute.
    sheet.mNumCols = 2;
    sheet.mNumRows = 2;
    sheet.mAnimInfo = new CelAnimation;
    sheet.mAnimInfo->mType = CelAnimation::TYPE_PINGPONG;
    sheet.mAnimInfo->mFrameDelay = 5;
    sheet.mAnimInfo->Compute(4, 0, 0);
    // Time advances by 5, one frame delay, per draw. Six draws go beyond the four frames, so the
    // picture also covers what follows the last one.
    for (int t = 0; t < 6; ++t)
        g.DrawImageAnim(&sheet, 60 + t * 17, 0, t * 5);

    EXPECT_MATCHES_GOLDEN("graphics_scene", 256, 256, scene->GetBits());
}

TEST(GoldenScene, TrianglesReachTheRasterizer)
{
    // Software triangles draw: a white texture through the matrix blit must change pixels.
    auto white = Filled(8, 8, 0xFFFFFFFF);
    auto dst = Filled(32, 32, 0xFF000000);
    // The 8 x 8 source is centred on (16, 16), so it should cover about columns and rows 12 to 19,
    // which is 64 pixels.
    dst->BltTransformed(white.get(), 16, 16, Matrix3x3(), Rect(0, 0, 32, 32), Color::White, 0, Rect(0, 0, 8, 8),
                        false);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (Pixel(*dst, x, y) != 0xFF000000u)
                ++changed;
    // The bounds are 7 x 7 and 9 x 9, which leaves room for an edge rule that gains or loses one
    // row and column around the ideal 8 x 8.
    EXPECT_GE(changed, 49);
    EXPECT_LE(changed, 81);
    EXPECT_NE(Pixel(*dst, 15, 15), 0xFF000000u);
    EXPECT_EQ(Pixel(*dst, 2, 2), 0xFF000000u);
    EXPECT_TRUE(white->mDrawn);
}

}  // namespace GoldenSceneTest
