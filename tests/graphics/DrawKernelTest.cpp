/*
 * Pins down the exact pixels that the software drawing routines write, for fills, lines, coverage
 * spans and rotated copies. Each test fills a small image with a known background, draws once or a
 * few times, and reads single pixels or collects the positions that changed. The expected values
 * include the truncation of the integer arithmetic, often one or two steps below the ideal result,
 * so a change of rounding or of formula in a routine shows up here.
 */
#include "ImageFixtures.h"

#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace DrawKernelTest {

using namespace Orvo;
using namespace OrvoTestImages;

namespace {

using Points = std::set<std::pair<int, int>>;

// Positions whose pixel differs from the background.
Points Changed(MemoryImage& img, uint32_t background)
{
    // A pixel drawn in exactly the background value is not reported, so a caller has to draw in a
    // colour that differs from it. Being a set, the result ignores order and does not show a pixel
    // drawn twice.
    Points p;
    for (int y = 0; y < img.mHeight; ++y)
        for (int x = 0; x < img.mWidth; ++x)
            if (Pixel(img, x, y) != background)
                p.insert({x, y});
    return p;
}

} // namespace

TEST(DrawKernels, FillRectArithmetic)
{
    // The fill truncates: 200 at half strength over nothing is stored as 199 (0xC7), and 255 over
    // black as 255 * 128 / 256 = 127. Opaque white is kept at the full 255, unlike the lines
    // below, which store 254.
    struct Case {
        const char* name;
        uint32_t dst;
        Color color;
        uint32_t expected;
    } cases[] = {
        {"opaque white stores 255", 0xFF000000, Color::White, 0xFFFFFFFF},
        {"half over transparent", 0x00000000, Color(200, 100, 50, 128), 0x80C76331},
        {"alpha 0 unchanged", 0x12345678, Color(255, 255, 255, 0), 0x12345678},
        {"half over opaque", 0xFF000000, Color(255, 255, 255, 128), 0xFF7F7F7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = Filled(3, 3, c.dst);
        // Covers x = 1 and 2 in row 1; the pixels to the left and below are checked to show that
        // the fill keeps to its rectangle.
        img->FillRect(Rect(1, 1, 2, 1), c.color, 1); // the mode plays no part
        EXPECT_EQ(Pixel(*img, 1, 1), c.expected);
        EXPECT_EQ(Pixel(*img, 2, 1), c.expected);
        EXPECT_EQ(Pixel(*img, 0, 1), c.dst);
        EXPECT_EQ(Pixel(*img, 1, 2), c.dst);
    }
    auto img = Filled(2, 2, 0xFFFFFFFF);
    img->ClearRect(Rect(0, 0, 1, 2));
    EXPECT_EQ(Pixel(*img, 0, 1), 0u);
    EXPECT_EQ(Pixel(*img, 1, 1), 0xFFFFFFFFu);
    // The default outline is four fills covering w + 1 by h + 1 pixels.
    auto box = Filled(6, 6, 0);
    // The qualified name calls the base class version even if MemoryImage overrides it. A
    // rectangle of 3 by 2 gives an outline of 4 by 3 pixels, that is 2 * 4 + 2 * 3 - 4 = 10 with
    // the corners counted once.
    box->Image::DrawRect(Rect(1, 1, 3, 2), Color::White, 0);
    EXPECT_EQ(Changed(*box, 0).size(), 10u);
    EXPECT_EQ(Pixel(*box, 4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*box, 2, 2), 0u);
}

TEST(DrawKernels, LineShapes)
{
    // Both end points are drawn, and in the horizontal case the fractions are cut off, so 5.7 to
    // 2.1 covers 5 down to 2. Sloped lines step along the longer axis and round the other: from
    // (0, 0) to (6, 2), y is 0.33 at x = 1 and 0.67 at x = 2, giving 0 and 1. In the line going
    // left, the halves 1.5 and 0.5 round up to 2 and 1.
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        int mode;
        Points expected;
    } cases[] = {
        {"horizontal, reversed", 5.7, 3.2, 2.1, 3.2, 0, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"vertical", 1, 4, 1, 2, 0, {{1, 2}, {1, 3}, {1, 4}}},
        {"45 degrees is y-major", 0, 0, 4, 4, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"x-major", 0, 0, 6, 2, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"y-major going left", 2, 0, 0, 4, 0, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
        {"additive", 0, 0, 4, 4, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"other modes draw nothing", 0, 0, 4, 4, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = Filled(8, 8, 0xFF000000);
        img->DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, c.mode);
        EXPECT_EQ(Changed(*img, 0xFF000000), c.expected);
    }
}

TEST(DrawKernels, LineColours)
{
    // Normal drawing scales by alpha / 256, so opaque white becomes 255 * 255 / 256 = 254.
    // Additive drawing divides by 255: 100 * 128 / 255 = 50, and 0x80 + 50 = 0xB2. The additive
    // cases also end with alpha 0xFF, even over a background whose alpha was 0.
    struct Case {
        const char* name;
        uint32_t dst;
        Color color;
        int mode;
        uint32_t expected;
    } cases[] = {
        {"opaque white stores 254", 0x00000000, Color::White, 0, 0xFFFEFEFE},
        {"half white over black", 0xFF000000, Color(255, 255, 255, 128), 0, 0xFF7F7F7F},
        {"additive adds c * alpha / 255", 0x00800000, Color(100, 200, 0, 128), 1, 0xFFB26400},
        {"additive saturates", 0xFFF00000, Color(100, 0, 0, 255), 1, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = Filled(4, 4, c.dst);
        img->DrawLine(0, 0, 3, 3, c.color, c.mode);
        // A point in the middle of the diagonal, away from both ends.
        EXPECT_EQ(Pixel(*img, 2, 2), c.expected);
    }
}

TEST(DrawKernels, AntiAliasedLine)
{
    auto img = Filled(6, 4, 0);
    img->DrawLineAA(0, 0, 4, 2, Color::White, 0);
    // The line climbs half a pixel per column, so at x = 1 it lies between rows 0 and 1 and its
    // alpha is split into 0x7F and 0x80, which add up to 0xFF. Over a transparent background the
    // split shows in alpha while the colour stays 0xFE.
    const std::vector<std::pair<std::pair<int, int>, uint32_t>> expected = {
        {{0, 0}, 0xFFFEFEFE}, {{1, 0}, 0x7FFEFEFE}, {{1, 1}, 0x80FEFEFE}, {{2, 1}, 0xFFFEFEFE},
        {{3, 1}, 0x7FFEFEFE}, {{3, 2}, 0x80FEFEFE}, {{4, 2}, 0x7FFEFEFE},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Pixel(*img, e.first.first, e.first.second), e.second)
            << e.first.first << "," << e.first.second;
    // The count makes sure that no pixel outside the list was touched.
    EXPECT_EQ(Changed(*img, 0).size(), expected.size());

    auto additive = Filled(6, 4, 0);
    additive->DrawLineAA(0, 0, 4, 2, Color::White, 1);
    EXPECT_TRUE(Changed(*additive, 0).empty());
    // In mode 1 the sloped line leaves the image unchanged, while this horizontal one draws x = 0
    // to 4.
    additive->DrawLineAA(0, 1, 4, 1, Color::White, 1);
    EXPECT_EQ(Changed(*additive, 0).size(), 5u);
}

TEST(DrawKernels, CoverageSpans)
{
    auto img = Filled(4, 2, 0xFF000000);
    // One byte per pixel, row after row. Coverage is used as value + 1, so 255 keeps the whole
    // alpha and 127 halves it, as in (255 * 128) >> 8.
    const uint8_t cov[2 * 4] = {255, 127, 0, 255, 0, 0, 0, 0};
    Span spans[] = {{0, 0, 4}};
    img->FillSpansWithCoverage(spans, 1, Color::White, 0, cov, 0, 0, 4, 2);
    EXPECT_EQ(Pixel(*img, 0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(Pixel(*img, 1, 0), 0xFF7E7E7Eu); // a = (255 * 128) >> 8, f = 127
    EXPECT_EQ(Pixel(*img, 2, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(*img, 3, 0), 0xFFFEFEFEu);
    EXPECT_EQ(Pixel(*img, 0, 1), 0xFF000000u);
}

TEST(DrawKernels, RotatedAtZeroSamplesWholePixels)
{
    std::vector<uint32_t> px(16);
    // Green runs from 200 down to 185, so no source pixel equals the black background, and each
    // one can be told apart by its blue value.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(200 - i) << 8 | uint32_t(i);
    auto src = Make(4, 4, px);
    auto dst = Filled(8, 8, 0xFF000000);
    dst->BltSubpixel(src.get(), 2, 3, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0);
    Points drawn;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (Pixel(*dst, x, y) != 0xFF000000u) {
                drawn.insert({x, y});
                // The copy starts at (2, 3), so subtracting that gives the source pixel; each
                // channel is expected at 254/256 of its value, cut off.
                uint32_t s = px[size_t(y - 3) * 4 + size_t(x - 2)];
                uint32_t e = 0xFF000000u | (((s >> 16 & 0xFF) * 254) >> 8) << 16 |
                             (((s >> 8 & 0xFF) * 254) >> 8) << 8 | (((s & 0xFF) * 254) >> 8);
                EXPECT_EQ(Pixel(*dst, x, y), e) << x << "," << y;
            }
    // The first and last column and the last row of the source are not drawn.
    Points expected;
    // These are source columns 1 and 2 and rows 0 to 2.
    for (int y = 3; y <= 5; ++y)
        for (int x = 3; x <= 4; ++x)
            expected.insert({x, y});
    EXPECT_EQ(drawn, expected);
}

TEST(DrawKernels, RotatedFormsTable)
{
    // Samples are scaled by 254/256 first: 0x80 becomes 0x7F, and added to 0x80 gives exactly
    // 0xFF. Additive modes keep the destination alpha, here 0x40, while an opaque sample replaces
    // it with 0xFF. Half alpha gives the same result whether it comes from the source pixel or
    // from the colour.
    struct Case {
        const char* name;
        uint32_t src, dst;
        Color color;
        int mode;
        uint32_t expected;
    } cases[] = {
        {"opaque sample overwrites", 0xFF804020, 0x00FFFFFF, Color::White, 0, 0xFF7F3F1F},
        {"transparent source leaves", 0x00FFFFFF, 0xFF102030, Color::White, 0, 0xFF102030},
        {"translucent sample blends", 0x80FF0000, 0xFF0000FF, Color::White, 0, 0xFF7E007F},
        {"modulated alpha blends", 0xFFFF0000, 0xFF0000FF, Color(255, 255, 255, 128), 0, 0xFF7E007F},
        {"additive white", 0xFF808080, 0x40808080, Color::White, 1, 0x40FFFFFF},
        {"mode 2 adds too", 0xFF101010, 0xFF101010, Color::White, 2, 0xFF1F1F1F},
        {"additive coloured", 0xFFFFFFFF, 0xFF000000, Color(255, 0, 255, 255), 1, 0xFFFC00FC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = Filled(3, 3, c.src);
        auto dst = Filled(5, 5, c.dst);
        dst->BltRotated(src.get(), 1, 1, Rect(0, 0, 3, 3), Rect(0, 0, 5, 5), c.color, c.mode, 0.0, 0, 0);
        // The source starts at (1, 1), so this is its middle column and first row, the part of a 3
        // by 3 source that is drawn at angle 0.
        EXPECT_EQ(Pixel(*dst, 2, 1), c.expected);
    }
}

TEST(DrawKernels, RotatedQuarterTurnMapsColumnsToRows)
{
    const int n = 6;
    std::vector<uint32_t> px(n * n);
    // Blue goes up in steps of 7 to 35 * 7 = 245, so it fits a byte and identifies each source
    // pixel.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 7);
    auto src = Make(n, n, px);
    auto dst = Filled(30, 30, 0);
    const double quarter = 3.14159265358979323846 / 2;
    // The turn is about source point (3, 3), which stays at (13, 13) on the destination.
    dst->BltRotated(src.get(), 10, 10, Rect(0, 0, n, n), Rect(0, 0, 30, 30), Color::White, 0, quarter, 3, 3);
    // A positive angle turns counter-clockwise on screen: destination (X, Y) shows source (16 - Y, X - 10).
    int drawn = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            uint32_t p = Pixel(*dst, x, y);
            // Drawn pixels have alpha 0xFF, even the black one at index 0, so 0 can only be
            // untouched background.
            if (p == 0)
                continue;
            ++drawn;
            int sx = 16 - y, sy = x - 10;
            // A fatal check, because sx and sy index px on the next line.
            ASSERT_TRUE(sx >= 0 && sx < n && sy >= 0 && sy < n) << x << "," << y;
            uint32_t s = px[size_t(sy * n + sx)];
            EXPECT_NEAR(int(p & 0xFF), int(((s & 0xFF) * 254) >> 8), 1) << x << "," << y;
        }
    // Pixels at the border of the source may be missing, so only the inner 4 by 4 is demanded.
    EXPECT_GE(drawn, (n - 2) * (n - 2));

    // Bounds outside the clip draw nothing and are no change.
    int changes = dst->mChangeCount;
    dst->BltRotated(src.get(), 100, 100, Rect(0, 0, n, n), Rect(0, 0, 30, 30), Color::White, 0, quarter, 3, 3);
    EXPECT_EQ(dst->mChangeCount, changes);
    // A one-pixel-wide source has no sample with a right neighbour.
    auto thin = Filled(1, 5, 0xFFFFFFFF);
    auto dst2 = Filled(8, 8, 0);
    dst2->BltRotated(thin.get(), 2, 2, Rect(0, 0, 1, 5), Rect(0, 0, 8, 8), Color::White, 0, 0.0, 0, 0);
    EXPECT_TRUE(Changed(*dst2, 0).empty());
}

}  // namespace DrawKernelTest
