/*
 * Pins down the small value types that drawing code passes around: colour channel order and
 * packing, rectangle arithmetic, and the layout of drawing records. Most tests compare results
 * with literal values, often from a table whose rows are named or traced so a failure shows its
 * input. The tests share no state and can run in any order. Record layouts are checked while
 * compiling, the rest at run time.
 */
#include "graphics/Color.h"
#include "graphics/DrawTypes.h"
#include "graphics/Rect.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace ValueTypesTest {

using namespace Orvo;

TEST(Color, ConstructorsTakeTheDocumentedChannels)
{
    const int rgb[3] = {1, 2, 3};
    // Blue comes first in memory, so 0x10 must come back as blue and 0x30 as red.
    const unsigned char bgra[4] = {0x10, 0x20, 0x30, 0x40};
    const unsigned char rgbBytes[3] = {0x10, 0x20, 0x30};
    // Expected channels are plain ints because the four-int constructor must keep values such as
    // 300 and -1 without clamping. The packed case has its top bit set, and its alpha must read as
    // 128, not as a negative number.
    struct Case {
        const char* name;
        Color c;
        int r, g, b, a;
    } cases[] = {
        {"default", Color(), 0, 0, 0, 255},
        {"packed, top byte unsigned", Color(int(0x80FF0000u)), 255, 0, 0, 128},
        {"rgb plus alpha ignores top byte", Color(int(0xFF123456u), 7), 0x12, 0x34, 0x56, 7},
        {"three ints", Color(9, 8, 7), 9, 8, 7, 255},
        {"four ints unchanged", Color(300, -1, 7, 1000), 300, -1, 7, 1000},
        {"array", Color(rgb), 1, 2, 3, 255},
        {"BGRA bytes", Color::FromBGRABytes(bgra), 0x30, 0x20, 0x10, 0x40},
        {"RGB bytes", Color::FromRGBBytes(rgbBytes), 0x10, 0x20, 0x30, 255},
        {"black", Color::Black, 0, 0, 0, 255},
        {"white", Color::White, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c.GetRed(), c.r);
        EXPECT_EQ(c.c.GetGreen(), c.g);
        EXPECT_EQ(c.c.GetBlue(), c.b);
        EXPECT_EQ(c.c.GetAlpha(), c.a);
    }
}

TEST(Color, PackingRoundTrips)
{
    EXPECT_EQ(Color(int(0x80FF0000u)).ToInt(), 0x80FF0000u);
    // Alpha takes the top byte, then red, green and blue: 4, 1, 2, 3 packs to 0x04010203.
    EXPECT_EQ(Color(1, 2, 3, 4).ToInt(), 0x04010203u);
    unsigned char bytes[4];
    Color(0x11, 0x22, 0x33, 0x44).ToBGRABytes(bytes);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    EXPECT_EQ(Color::FromBGRABytes(bytes), Color(0x11, 0x22, 0x33, 0x44));
    // Equality includes alpha, so a difference of one there is enough.
    EXPECT_NE(Color(255, 255, 255, 254), Color::White);
}

TEST(Color, IndexOutOfRangeTouchesNoChannel)
{
    Color c(1, 2, 3, 4);
    // Writes through a bad index must leave all four channels alone, while the const read below
    // gives 0.
    c[4] = 99;
    c[-1] = 98;
    EXPECT_EQ(c, Color(1, 2, 3, 4));
    c[2] = 50;
    EXPECT_EQ(c.GetBlue(), 50);
    const Color& k = c;
    EXPECT_EQ(k[0], 1);
    EXPECT_EQ(k[3], 4);
    EXPECT_EQ(k[4], 0);
}

// Rectangles that only touch keep their position with zero width: left = max(0, 10) = 10 and right
// = min(10, 15) = 10. With a real gap, as for 11, the result is all zeros.
TEST(Rect, Intersection)
{
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}}, // touching keeps its position
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 12, 5, 5}, {0, 0, 0, 0}},
        {{-5, -5, 10, 10}, {0, 0, 100, 100}, {0, 0, 5, 5}},
        {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.mX << "," << c.a.mY << " x " << c.b.mX << "," << c.b.mY);
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
    }
    FRect f = FRect(0, 0, 1.5, 1.5).Intersection(FRect(1, 1, 2, 2));
    EXPECT_DOUBLE_EQ(f.mX, 1);
    EXPECT_DOUBLE_EQ(f.mWidth, 0.5);
    FRect none = FRect(0, 0, 1, 1).Intersection(FRect(2, 0, 1, 1));
    EXPECT_DOUBLE_EQ(none.mX, 0);
    EXPECT_DOUBLE_EQ(none.mWidth, 0);
}

TEST(Rect, ContainsAndEdges)
{
    // Right and bottom edges are exclusive: x runs from 2 to 5 and y from 3 to 7. ToEdges puts 2 +
    // 4 = 6 and 3 + 5 = 8 in the width and height fields.
    Rect r(2, 3, 4, 5);
    EXPECT_TRUE(r.Contains(2, 3));
    EXPECT_TRUE(r.Contains(5, 7));
    EXPECT_FALSE(r.Contains(6, 7));
    EXPECT_FALSE(r.Contains(5, 8));
    EXPECT_FALSE(Rect(0, 0, 0, 5).Contains(0, 0));
    EXPECT_EQ(r.ToEdges(), Rect(2, 3, 6, 8));
    Point p(1, 2);
    p.Offset(3, -4);
    EXPECT_EQ(p, Point(4, -2));
}

TEST(DrawTypes, RecordLayouts)
{
    // The rasterizer and triangle callers rely on these field orders.
    static_assert(sizeof(TexturedVertex) == 20, "four floats and a packed colour");
    static_assert(offsetof(Span, y) == 0 && offsetof(Span, x) == 4 && offsetof(Span, width) == 8, "y first");
    // Fixes the numbers themselves, so inserting or reordering a mode before Multiply shows up
    // here.
    EXPECT_EQ(int(DrawMode::Normal), 0);
    EXPECT_EQ(int(DrawMode::Additive), 1);
    EXPECT_EQ(int(DrawMode::Multiply), 2);
}

}  // namespace ValueTypesTest
