// Text layout with colour tags and word wrapping, and nine-grid frames, checked against a box font
// that records its draws and against pixel-by-pixel references.
#include <gtest/gtest.h>

#include "BoxFont.h"
#include "ImageFixtures.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <string>
#include <vector>

namespace GraphicsTextTest {

using namespace Orvo;
using OrvoTestFonts::BoxFont;

namespace {

// Puts one space between entries, so an expected string lists the draws in order. No draws give an
// empty string, which is what the measuring case expects.
std::string Joined(const std::vector<std::string>& parts)
{
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : " ") + p;
    return s;
}

// One call of DrawTaggedString with its expected result. In the box font most letters advance by
// 6, a space by 3 and "i" by 2.
struct TaggedCase {
    const char* name;
    // Goes into mWriteColoredString; when false, carets are ordinary characters and count towards
    // the width.
    bool tags;
    std::string text;
    // Justification is -1 for left, 0 for centred and 1 for right; width matters for the last two.
    int x, width, justification;
    bool draw;
    // A length of -1 takes the rest of the text. A previous of -1 makes oldclr return to the start
    // colour; other values replace its red, green and blue but not its alpha.
    int offset, length, previous;
    uint32_t startColor;
    int expectedWidth;
    // One entry per run of a single colour, written as text@x,y#AARRGGBB.
    const char* expectedDraws;
    // The colour left in the Graphics afterwards: that of the last tag when drawing, the untouched
    // start colour when only measuring.
    uint32_t endColor;
};

// "abc defi" is 6 x 6 + 3 + 2 = 41 wide, so centred in 100 it starts at 5 + 59 / 2 = 34. Right
// aligned, 12 wide text starts at 5 + 100 - 12 = 93. A length of 9 ends "ab^FF0000^cd" just before
// the closing caret, which makes the tag incomplete.
const TaggedCase kTaggedCases[] = {
    {"a tag switches red, green and blue and keeps the alpha", true, "ab^FF0000^cd", 0, 0, -1, true, 0, -1, -1,
     0x80102030, 24, "ab@0,0#80102030 cd@12,0#80FF0000", 0x80FF0000},
    {"an incomplete tag and what follows are dropped", true, "ab^FF00", 0, 0, -1, true, 0, -1, -1, 0xFF102030, 12,
     "ab@0,0#FF102030", 0xFF102030},
    {"with tags off every caret is a character", false, "a^^b^FF0000^", 0, 0, -1, true, 0, -1, -1, 0xFF102030, 72,
     "a^^b^FF0000^@0,0#FF102030", 0xFF102030},
    {"two carets are one literal caret", true, "a^^b", 0, 0, -1, true, 0, -1, -1, 0xFF102030, 18,
     "a^b@0,0#FF102030", 0xFF102030},
    {"oldclr returns to the start colour", true, "a^00ff00^b^oldclr^c", 0, 0, -1, true, 0, -1, -1, 0xFF112233, 18,
     "a@0,0#FF112233 b@6,0#FF00FF00 c@12,0#FF112233", 0xFF112233},
    {"oldclr returns to the previous colour passed in", true, "a^00ff00^b^oldclr^c", 0, 0, -1, true, 0, -1,
     0x00445566, 0x80112233, 18, "a@0,0#80112233 b@6,0#8000FF00 c@12,0#80445566", 0x80445566},
    {"digits in either case, anything else counts as 0", true, "^a0B0zz^x", 0, 0, -1, true, 0, -1, -1, 0xFF102030,
     6, "x@0,0#FFA0B000", 0xFFA0B000},
    {"an o-tag that is not oldclr is black", true, "^ozzzzz^x", 0, 0, -1, true, 0, -1, -1, 0xFF102030, 6,
     "x@0,0#FF000000", 0xFF000000},
    {"centred in a box of 100 a text 41 wide starts 29 in", true, "abc defi", 5, 100, 0, true, 0, -1, -1,
     0xFF000000, 41, "abc defi@34,0#FF000000", 0xFF000000},
    {"right aligned ends at the box's right edge", true, "a^FF0000^b", 5, 100, 1, true, 0, -1, -1, 0xFF000000, 12,
     "a@93,0#FF000000 b@99,0#FFFF0000", 0xFFFF0000},
    {"an offset and length pick a part", true, "abcdef", 0, 0, -1, true, 2, 2, -1, 0xFF000000, 12,
     "cd@0,0#FF000000", 0xFF000000},
    {"a length beyond the end takes the rest", true, "abcdef", 0, 0, -1, true, 4, 50, -1, 0xFF000000, 12,
     "ef@0,0#FF000000", 0xFF000000},
    {"a tag cut by the length is dropped", true, "ab^FF0000^cd", 0, 0, -1, true, 0, 9, -1, 0xFF000000, 12,
     "ab@0,0#FF000000", 0xFF000000},
    {"measuring draws nothing and keeps the colour", true, "ab^FF0000^cd", 0, 100, 0, false, 0, -1, -1,
     0xFF102030, 24, "", 0xFF102030},
};

TEST(GraphicsText, TaggedStrings)
{
    for (const TaggedCase& tc : kTaggedCases) {
        SCOPED_TRACE(tc.name);
        BoxFont font;
        // No image is needed, because the font itself records what it is asked to draw.
        Graphics g(nullptr);
        g.SetFont(&font);
        g.mWriteColoredString = tc.tags;
        // The packed value goes in with its alpha, which the tags must keep.
        g.SetColor(Color(int(tc.startColor)));
        int w = g.DrawTaggedString(tc.text, tc.x, 0, tc.width, tc.justification, tc.draw, tc.offset, tc.length,
                                   tc.previous);
        EXPECT_EQ(tc.expectedWidth, w);
        EXPECT_EQ(tc.expectedDraws, Joined(font.mDraws));
        EXPECT_EQ(tc.endColor, g.GetColor().ToInt());
    }
}

TEST(GraphicsText, TaggedStringPixelsFollowTheTranslation)
{
    MemoryImage image;
    image.Create(40, 12);
    BoxFont font;
    Graphics g(&image);
    g.SetFont(&font);
    g.mWriteColoredString = true;
    // The baseline 9 moves to image row 10, so the boxes fill rows 2 to 9, and the probes in rows
    // 1 and 10 must find the untouched 0. Each box leaves its sixth column free, seen at x = 7 and
    // 13.
    g.Translate(2, 1);
    g.SetColor(Color(0, 0, 255));
    g.DrawTaggedString("a^FF0000^b", 0, 9, -1);
    // Boxes 5 wide from the ascent (row 2) down to the baseline (row 9 exclusive).
    struct Probe {
        int x, y;
        uint32_t argb;
    } probes[] = {{2, 2, 0xFF0000FF}, {6, 9, 0xFF0000FF}, {7, 5, 0}, {8, 2, 0xFFFF0000},
                  {12, 9, 0xFFFF0000}, {13, 5, 0},          {2, 10, 0},         {2, 1, 0}};
    for (const Probe& p : probes)
        EXPECT_EQ(p.argb, OrvoTestImages::Pixel(image, p.x, p.y)) << p.x << "," << p.y;
}

struct WrapCase {
    const char* name;
    bool tags;
    std::string text;
    // A maxChars of -1 means no limit. The value lastLineIn is the width already used on the first
    // line by earlier text: 10 moves "ab" from 5 to 15, while later lines start at the box's edge
    // again.
    int width, justification, maxChars, lastLineIn;
    Rect clip; // empty: the whole image
    // 10 for the first line and 13 for each further one, skipped lines included: 10, 23, 36, 49.
    int expectedHeight;
    const char* expectedDraws;
    // The maximum can exceed the box, as it includes the character that caused the break: "aaa
    // bbb" in 27 reaches 18 + 3 + 12 = 33. The last line value is the width of the final line
    // alone.
    int expectedMaxWidth, expectedLastLine;
};

// The box is (5, 10, width, 0): the first baseline is 10 + 8 - 1 = 17, later ones 13 apart.
const WrapCase kWrapCases[] = {
    {"a break keeps the overflowing word whole; the width counts the overflowing character", false, "aaa bbb", 27,
     -1, -1, 0, Rect(), 23, "aaa@5,17#FFFFFFFF bbb@5,30#FFFFFFFF", 33, 18},
    {"spaces after the break are skipped", false, "aa  bb", 14, -1, -1, 0, Rect(), 23,
     "aa@5,17#FFFFFFFF bb@5,30#FFFFFFFF", 15, 12},
    {"a word longer than the width is cut", false, "abcdefgh", 20, -1, -1, 0, Rect(), 36,
     "abc@5,17#FFFFFFFF def@5,30#FFFFFFFF gh@5,43#FFFFFFFF", 18, 12},
    {"a width below one character still puts one on each line", false, "abc", 3, -1, -1, 0, Rect(), 36,
     "a@5,17#FFFFFFFF b@5,30#FFFFFFFF c@5,43#FFFFFFFF", 6, 6},
    {"a bar ends a short line", false, "ab|cd", 100, -1, -1, 0, Rect(), 23, "ab@5,17#FFFFFFFF cd@5,30#FFFFFFFF", 107,
     12},
    {"colour tags carry across lines and oldclr goes back to the start colour", true, "aa ^FF0000^bb cc^oldclr^ dd",
     14, -1, -1, 0, Rect(), 49,
     "aa@5,17#FFFFFFFF bb@5,30#FFFF0000 cc@5,43#FFFF0000 dd@5,56#FFFFFFFF", 15, 12},
    {"a centred line", false, "ab cd", 40, 0, -1, 0, Rect(), 10, "ab cd@11,17#FFFFFFFF", 27, 27},
    {"a character limit cuts the text", false, "abc def", 100, -1, 5, 0, Rect(), 10, "abc d@5,17#FFFFFFFF", 27, 27},
    {"a first line that continues another starts indented", false, "ab cd", 30, -1, -1, 10, Rect(), 23,
     "ab@15,17#FFFFFFFF cd@5,30#FFFFFFFF", 41, 12},
    // Rows are tested against the clip widened by one line spacing: 17 < 10 + 13 but 30 is not.
    {"broken lines below the clip are skipped, the last line is always drawn", false, "aa bb cc dd", 14, -1, -1, 0,
     Rect(0, 0, 100, 10), 49, "aa@5,17#FFFFFFFF dd@5,56#FFFFFFFF", 15, 12},
};

TEST(GraphicsText, WrappedText)
{
    for (const WrapCase& wc : kWrapCases) {
        SCOPED_TRACE(wc.name);
        MemoryImage image;
        image.Create(120, 80);
        BoxFont font;
        Graphics g(&image);
        g.SetFont(&font);
        g.mWriteColoredString = wc.tags;
        g.SetColor(Color::White);
        // Without a clip of its own a case keeps the full image as its clip; setting the empty
        // rectangle would instead clip everything away.
        if (wc.clip.mWidth > 0)
            g.SetClipRect(wc.clip);
        // No case expects -7, so the check below fails if the call does not write the value.
        int maxWidth = -7;
        // Passed in as the indent of the first line and read back as the width of the last one.
        int lastLine = wc.lastLineIn;
        int h = g.DrawWrappedText(Rect(5, 10, wc.width, 0), wc.text, -1, wc.justification, &maxWidth, wc.maxChars,
                                  &lastLine);
        EXPECT_EQ(wc.expectedHeight, h);
        EXPECT_EQ(wc.expectedDraws, Joined(font.mDraws));
        EXPECT_EQ(wc.expectedMaxWidth, maxWidth);
        EXPECT_EQ(wc.expectedLastLine, lastLine);
        // All cases start in white and must end in it, including the one whose tags turn to red on
        // the way.
        EXPECT_EQ(Color::White, g.GetColor());
    }
}

TEST(GraphicsText, WrappedTextFromABaselineWithOwnSpacing)
{
    MemoryImage image;
    image.Create(40, 60);
    BoxFont font;
    Graphics g(&image);
    g.SetFont(&font);
    // In this overload y is the baseline itself, so the first line is drawn at 30 and the second
    // one spacing of 20 lower. The height is 10 for the first line plus that spacing.
    EXPECT_EQ(3 + 7 + 20, g.DrawWrappedText("ab cd", 4, 30, 14, 20, -1, nullptr));
    EXPECT_EQ("ab@4,30#FF000000 cd@4,50#FF000000", Joined(font.mDraws));
}

TEST(GraphicsText, WrappedHeight)
{
    // Height is 10 + (lines - 1) x spacing, so an empty text with no lines gives 10 - 13 = -3. The
    // nine characters of "a^FF0000^" take three lines of three at width 20, 10 + 2 x 13 = 36:
    // measuring counts the tag as text even though tags are switched on.
    struct Case {
        const char* name;
        std::string text;
        int width, lineSpacing, expected, expectedMaxWidth;
    } cases[] = {
        {"empty text", "", 100, -1, 7 + 3 - 13, 0},
        {"one line", "abc", 100, -1, 10, 18},
        {"two lines", "aaa bbb", 27, -1, 23, 33},
        {"own line spacing", "aaa bbb", 27, 20, 30, 33},
        {"tags count as characters", "a^FF0000^", 20, -1, 36, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxFont font;
        Graphics g(nullptr);
        g.SetFont(&font);
        g.mWriteColoredString = true;
        int maxWidth = -1;
        EXPECT_EQ(c.expected, g.GetWrappedTextHeight(c.width, c.text, c.lineSpacing, &maxWidth));
        EXPECT_EQ(c.expectedMaxWidth, maxWidth);
    }
    // With no font set there is nothing to measure with, and the result must be 0.
    Graphics noFont(nullptr);
    EXPECT_EQ(0, noFont.GetWrappedTextHeight(100, "abc"));
}

// Every source pixel names its own position, so a destination pixel shows where it came from.
constexpr uint32_t kBackground = 0xFF00FF00;

uint32_t SourcePixel(int x, int y)
{
    // x sits in the green byte and y in the blue one, which is unique for images up to 256 x 256.
    // The sources here are at most 40 wide, so none of their pixels can equal kBackground.
    return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
}

// The source coordinate shown at offset u of a run dest long cut from a source run of length s
// (corner c = s / 3): the far corner wins where the corners overlap, the middle repeats.
int SourceOffset(int u, int dest, int s)
{
    // The middle takes the remainder of the division: 7 gives 2, 3, 2 and 2 gives 0, 2, 0. For a
    // positive s it is at least 1, so the modulo below never divides by zero.
    int c = s / 3, m = s - 2 * c;
    // Must be tested before the near corner. With dest = 14 and s = 30, offsets 4 to 13 belong to
    // the far corner and only 0 to 3 show the near one.
    if (u >= dest - c)
        return u - (dest - c) + c + m;
    if (u < c)
        return u;
    // With dest = 95 and s = 30 the middle is 75 long: seven tiles of 10 and a last one cut to 5,
    // so u = 84 shows source offset 14.
    return c + (u - c) % m;
}

TEST(GraphicsNineGrid, TilesEdgesAndCentrePixelByPixel)
{
    struct Case {
        const char* name;
        int imageW, imageH;
        // Used for the expected pixels in every case, so where wholeImage is true it has to span
        // the full image.
        Rect src;
        bool wholeImage;
        Rect dest;
        int translateX, translateY;
    } cases[] = {
        {"30 x 30 into 95 x 45, last tiles cut", 30, 30, Rect(0, 0, 30, 30), true, Rect(3, 2, 95, 45), 0, 0},
        {"30 x 30 into 100 x 50, tiles fit", 30, 30, Rect(0, 0, 30, 30), true, Rect(0, 0, 100, 50), 0, 0},
        {"at its own size it is a copy", 30, 30, Rect(0, 0, 30, 30), true, Rect(1, 1, 30, 30), 0, 0},
        {"narrower than two corners", 30, 30, Rect(0, 0, 30, 30), true, Rect(4, 4, 14, 35), 0, 0},
        {"uneven thirds of a part of the image", 40, 20, Rect(20, 5, 7, 8), false, Rect(0, 0, 23, 17), 2, 3},
        {"a two-pixel source is tiled whole", 2, 2, Rect(0, 0, 2, 2), true, Rect(5, 5, 9, 7), 0, 0},
    };
    // Larger than every translated destination, so columns on the right and rows below stay
    // background and reveal draws that run too far.
    const int screenW = 110, screenH = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> src(size_t(c.imageW * c.imageH));
        for (int y = 0; y < c.imageH; ++y)
            for (int x = 0; x < c.imageW; ++x)
                src[size_t(y * c.imageW + x)] = SourcePixel(x, y);
        auto img = OrvoTestImages::Make(c.imageW, c.imageH, src);
        auto screen = OrvoTestImages::Filled(screenW, screenH, kBackground);
        Graphics g(screen.get());
        g.Translate(c.translateX, c.translateY);
        if (c.wholeImage)
            g.DrawNineGrid(c.dest, img.get());
        else
            g.DrawNineGrid(c.src, c.dest, img.get());

        // The translation is added here because pixels are read in image coordinates, while the
        // destination rectangle was given before translation.
        int left = c.dest.mX + c.translateX, top = c.dest.mY + c.translateY;
        int mismatches = 0;
        // Both loops stop after five mismatches, so a wrong tile does not flood the log with
        // thousands of failures.
        for (int y = 0; y < screenH && mismatches < 5; ++y) {
            for (int x = 0; x < screenW && mismatches < 5; ++x) {
                int u = x - left, v = y - top;
                uint32_t expected = kBackground;
                if (u >= 0 && v >= 0 && u < c.dest.mWidth && v < c.dest.mHeight)
                    expected = SourcePixel(c.src.mX + SourceOffset(u, c.dest.mWidth, c.src.mWidth),
                                           c.src.mY + SourceOffset(v, c.dest.mHeight, c.src.mHeight));
                uint32_t actual = OrvoTestImages::Pixel(*screen, x, y);
                if (actual != expected) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel " << x << "," << y << ": expected " << std::hex << expected << ", got "
                                  << actual;
                }
            }
        }
    }
}

TEST(GraphicsNineGrid, EmptySourceOrNoImageDrawsNothing)
{
    auto img = OrvoTestImages::Filled(6, 6, 0xFFFFFFFF);
    auto screen = OrvoTestImages::Filled(20, 20, kBackground);
    Graphics g(screen.get());
    // A source of zero width, one of negative height and a null image must each return early; the
    // first two would otherwise yield an empty or negative tile size.
    g.DrawNineGrid(Rect(0, 0, 0, 6), Rect(0, 0, 20, 20), img.get());
    g.DrawNineGrid(Rect(0, 0, 6, -1), Rect(0, 0, 20, 20), img.get());
    g.DrawNineGrid(Rect(0, 0, 20, 20), nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(kBackground, OrvoTestImages::Pixel(*screen, x, y));
}

} // namespace

}  // namespace GraphicsTextTest
