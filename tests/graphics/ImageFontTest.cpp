/*
 * Checks descriptor and widths-file fonts by drawing short strings and comparing single pixels,
 * widths and metrics. Most tests write a descriptor into a temporary directory, load it through
 * the fixture's Make and draw onto a 40 x 24 canvas that SetUp fills with opaque black. Extra
 * descriptor lines are appended to the shared base text, so they act on a layer that already has
 * its image, widths, ascent and point size. Probe positions follow from 4-pixel advances and a
 * glyph top that lies one ascent above the baseline.
 */
#include <gtest/gtest.h>

#include "FontFixtures.h"
#include "support/TestSupport.h"
#include "graphics/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>

namespace ImageFontTest {

using namespace Orvo;
using OrvoTestFonts::FontTestApp;

namespace {

// Four glyphs a, b, c, d: 4 x 8 boxes in red, green, blue and white, advance 4, ascent 8, drawn
// at point size 12.
const char* const kBaseDescriptor = "Define W (4 4 4 4);\n"
                                    "CreateHorzSpanRectList RECTS (0 0 0 8) W;\n"
                                    "SetDefaultPointSize 12;\n"
                                    "CreateLayer main;\n"
                                    "LayerSetImage main 'glyphs.png';\n"
                                    "LayerSetImageMap main ('a' 'b' 'c' 'd') RECTS;\n"
                                    "LayerSetCharWidths main ('a' 'b' 'c' 'd') W;\n"
                                    "LayerSetAscent main 8;\n"
                                    "LayerSetPointSize main 12;\n"
                                    "SetCharMap ('A') ('a');\n";

class ImageFontTest : public ::testing::Test {
protected:
    // A load failure is recorded with the application's first error but does not stop the test, so
    // the caller still gets a font object.
    std::unique_ptr<ImageFont> Make(const std::string& extra)
    {
        mDir.Write("font.txt", std::string(kBaseDescriptor) + extra);
        auto font = std::make_unique<ImageFont>(&mApp, mDir.File("font.txt"));
        EXPECT_TRUE(font->IsLoaded()) << (mApp.mErrors.empty() ? "" : mApp.mErrors[0]);
        return font;
    }
    // There is no bounds check, so probes must stay within the canvas that SetUp creates.
    uint32_t Pixel(int x, int y) { return mCanvas.GetBits()[y * mCanvas.mWidth + x]; }
    // Opaque black, so opaque glyphs land unchanged.
    void SetUp() override { Blacken(mCanvas, 40, 24); }
    static void Blacken(MemoryImage& image, int w, int h)
    {
        image.Create(w, h);
        std::fill(image.GetBits(), image.GetBits() + w * h, 0xFF000000u);
        // The fill writes straight into the pixel array, so the image has to be told before its
        // alpha flags are worked out again from the new pixels.
        image.NotifyBitsChanged();
        image.RecomputeAlphaFlags();
    }
    // Modulated and stretched draws may lose a step or two per channel.
    static bool Near(uint32_t actual, uint32_t expected)
    {
        // Each of the four channels, alpha included, is compared on its own, so a borrow from one
        // channel cannot hide or exaggerate a difference in another.
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 2)
                return false;
        return true;
    }

    OrvoTest::TempDir mDir;
    FontTestApp mApp;
    MemoryImage mCanvas;
};

// The translation and the draw position add up to x = 2, and baseline 10 less ascent 8 gives top
// row 2. The glyphs therefore cover columns 2-5, 6-9 and 10-13 on rows 2-9, and the black probes
// sit just outside that box.
TEST_F(ImageFontTest, DrawsGlyphBoxesOnTheBaseline)
{
    auto font = Make("");
    EXPECT_EQ(font->GetAscent(), 8);
    EXPECT_EQ(font->GetHeight(), 8);
    Graphics g(&mCanvas);
    g.Translate(1, 0);
    g.SetFont(font.get());
    g.SetColor(Color::White);
    g.DrawString("abA", 1, 10);
    struct Probe {
        int x, y;
        uint32_t pixel;
    } probes[] = {
        {2, 2, 0xFFFF0000}, {5, 9, 0xFFFF0000}, {6, 2, 0xFF00FF00}, {9, 9, 0xFF00FF00},
        {10, 5, 0xFFFF0000}, // 'A' maps to 'a'
        {1, 5, 0xFF000000}, {14, 5, 0xFF000000}, {3, 1, 0xFF000000}, {3, 10, 0xFF000000},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Pixel(p.x, p.y), p.pixel);
    }
    // Drawing with a font must leave the caller's colour and modulation setting as they were.
    EXPECT_FALSE(g.GetModulateImages());
    EXPECT_EQ(g.GetColor(), Color::White);
}

// The added colour joins the text colour before the glyph is modulated. Blue plus red gives
// magenta, which turns white into magenta and green into black. Adding red to the finished pixel
// would have left the green glyph red.
TEST_F(ImageFontTest, LayerColoursAndTextColour)
{
    auto font = Make("LayerSetColorAdd main 0x00FF0000;\n");
    Graphics g(&mCanvas);
    font->DrawString(&g, 0, 8, "db", Color(0, 0, 255, 255), g.mClipRect);
    EXPECT_PRED2(Near, Pixel(1, 1), 0xFFFF00FFu); // the white glyph in blue with full red added
    EXPECT_PRED2(Near, Pixel(5, 1), 0xFF000000u); // the green glyph in magenta has nothing left
}

TEST_F(ImageFontTest, KerningAndSpacingCountBetweenCharacters)
{
    auto font = Make("LayerSetKerningPairs main ('ab') (2);\nLayerSetSpacing main 1;\n");
    EXPECT_EQ(font->CharWidth('a'), 4);
    // The second argument is the preceding character: the advance of 'b' is 4, plus 2 for the pair
    // 'ab' and 1 for spacing.
    EXPECT_EQ(font->CharWidthKern('b', 'a'), 4 + 2 + 1);
    EXPECT_EQ(font->StringWidth("ab"), 4 + 7);
    // No kerning pair exists for 'ba', so only the spacing of 1 is added to the second 4.
    EXPECT_EQ(font->StringWidth("ba"), 4 + 5);
    int width = 0;
    std::list<Rect> areas;
    Graphics g(&mCanvas);
    font->DrawStringLayered(&g, 3, 8, "ab", Color::White, g.mClipRect, &areas, &width);
    // The kerning after 'a' applies only because 'b' follows.
    EXPECT_EQ(width, 4 + 2 + 1 + 4);
    ASSERT_EQ(areas.size(), 2u);
    // 'b' starts at 3 + 4 + 2 + 1 = 10, and its top is baseline 8 less ascent 8.
    EXPECT_EQ(areas.back(), Rect(3 + 7, 0, 4, 8));
}

// Size 24 against the layer's 12 doubles everything: glyphs become 8 x 16 and the ascent 16.
TEST_F(ImageFontTest, PointSizeScalesGlyphsAndMetrics)
{
    auto font = Make("");
    font->SetPointSize(24);
    EXPECT_EQ(font->GetAscent(), 8); // metrics follow only after a rebuild
    // Measuring brings the font up to date, so the order of this call and the metric checks around
    // it matters.
    EXPECT_EQ(font->StringWidth("ab"), 16);
    EXPECT_EQ(font->GetAscent(), 16);
    EXPECT_EQ(font->GetHeight(), 16);
    Graphics g(&mCanvas);
    font->DrawString(&g, 0, 20, "b", Color::White, g.mClipRect);
    // With baseline 20 the scaled 'b' covers columns 0-7 and rows 4-19, which leaves column 9
    // black.
    EXPECT_PRED2(Near, Pixel(3, 10), 0xFF00FF00u);
    EXPECT_EQ(Pixel(9, 10), 0xFF000000u);

    // The caller owns the pointer that Duplicate returns.
    std::unique_ptr<Font> copy(font->Duplicate());
    EXPECT_EQ(copy->StringWidth("ab"), 16);
    font.reset(); // the copy keeps the descriptor and its own scaled glyphs
    MemoryImage other;
    Blacken(other, 20, 20);
    Graphics g2(&other);
    copy->DrawString(&g2, 0, 18, "a", Color::White, g2.mClipRect);
    EXPECT_PRED2(Near, other.GetBits()[10 * 20 + 4], 0xFFFF0000u);
}

// Layers come and go with point size and tags. The default size 12 lies within main's range, while
// the wide layer also needs its tag, and when both are active its 9 decides the width of 'a'.
TEST_F(ImageFontTest, PointRangesAndTagsChooseLayers)
{
    auto font = Make("LayerPointRange main 10 14;\n"
                     "CreateLayerFrom wide main;\nLayerRequireTags wide ('bold');\nLayerSetCharWidths wide ('a') (9);\n");
    EXPECT_EQ(font->CharWidth('a'), 4);
    EXPECT_TRUE(font->AddTag("bold"));
    // Tags compare without regard to case, so this one is already present and nothing is added.
    EXPECT_FALSE(font->AddTag("BOLD"));
    EXPECT_TRUE(font->HasTag("Bold"));
    EXPECT_EQ(font->CharWidth('a'), 9);
    EXPECT_TRUE(font->RemoveTag("bOLD"));
    EXPECT_FALSE(font->RemoveTag("bold"));
    EXPECT_EQ(font->CharWidth('a'), 4);
    font->SetPointSize(30); // outside main's range, and wide needs its tag
    EXPECT_EQ(font->StringWidth("abc"), 0);
    font->EnsureActiveLayers();
    EXPECT_EQ(font->GetHeight(), 0);
    // Define names also ignore case, and the list comes back with commas that the descriptor did
    // not have.
    EXPECT_EQ(font->GetDefine("w"), "(4, 4, 4, 4)");
    EXPECT_EQ(font->GetDefine("nothing"), "");
}

// The glyphs cover columns 0-3 and 4-7, their copies 1-4 and 5-8. Were the copies drawn last,
// columns 3 and 4 would be black.
TEST_F(ImageFontTest, LowerOrdersDrawBeneathTheWholeText)
{
    // A black copy one pixel right, ordered first although created last.
    auto font = Make("CreateLayerFrom under main;\nLayerSetOffset under (1 0);\n"
                     "LayerSetColorMult under (0 0 0 1);\nLayerSetBaseOrder under -1;\n");
    Graphics g(&mCanvas);
    font->DrawString(&g, 0, 8, "ab", Color::White, g.mClipRect);
    EXPECT_EQ(Pixel(3, 4), 0xFFFF0000u); // 'a' over the white copy
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u); // 'b' over the copy of 'a'
    EXPECT_PRED2(Near, Pixel(8, 4), 0xFF000000u); // only the copy of 'b' reaches here
    EXPECT_EQ(Pixel(9, 4), 0xFF000000u);
}

// One string draws at most 4096 characters. The last 904 of these 5000 are dropped and do not
// count towards the reported width.
TEST_F(ImageFontTest, PoolBoundsOneString)
{
    auto font = Make("");
    std::string text(5000, 'a');
    int width = -1;
    Graphics g(&mCanvas);
    font->DrawStringLayered(&g, 0, 8, text, Color::White, g.mClipRect, nullptr, &width);
    EXPECT_EQ(width, 4096 * 4);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(ImageFontTest, FailedDescriptorMeasuresAndDrawsNothing)
{
    mDir.Write("bad.txt", "CreateLayer m; Nonsense;");
    ImageFont font(&mApp, mDir.File("bad.txt"));
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.StringWidth("abc"), 0);
    // Starting at -1 shows that the draw call writes a width of 0 even when it has nothing to
    // draw.
    int width = -1;
    Graphics g(&mCanvas);
    font.DrawStringLayered(&g, 0, 8, "abc", Color::White, g.mClipRect, nullptr, &width);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
}

TEST_F(ImageFontTest, WidthsFileFontDrawsUpperCaseWithLowerCaseGlyphs)
{
    MemoryImage strip;
    strip.Create(8, 4);
    // Columns 0-2 of the strip hold the 3-wide 'a' and columns 3-7 the 5-wide 'b', matching the
    // widths file.
    for (int i = 0; i < 32; ++i)
        strip.GetBits()[i] = (i % 8) < 3 ? 0xFF112233 : 0xFF445566;
    strip.NotifyBitsChanged();
    mDir.Write("widths.txt", "2 4\na 3 b 5\n");
    ImageFont font(&strip, mDir.File("widths.txt"));
    ASSERT_TRUE(font.IsLoaded());
    // The 2 that opens the widths file is the width of a space, and capitals take the widths of
    // their small letters.
    EXPECT_EQ(font.StringWidth("AB a"), 3 + 5 + 2 + 3);
    Graphics g(&mCanvas);
    font.DrawString(&g, 0, 4, "BA", Color::White, g.mClipRect);
    // 'B' comes first and fills columns 0-4, so column 5 is where 'A' begins.
    EXPECT_EQ(Pixel(0, 0), 0xFF445566u);
    EXPECT_EQ(Pixel(5, 3), 0xFF112233u);
}

} // namespace

}  // namespace ImageFontTest
