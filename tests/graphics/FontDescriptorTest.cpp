/*
 * Loads font descriptors and glyph width files and checks the layers they produce and the errors
 * they report. The fixture writes the text to a temporary file, loads it into new font data and
 * gathers the reports in a test app. Two results are looked at separately, whether the data counts
 * as initialised and which message came first, because a report does not always mean a failed
 * load. The last test reads width files without an app and goes by the return value.
 */
#include <gtest/gtest.h>

#include "FontFixtures.h"
#include "support/TestSupport.h"
#include "graphics/FontData.h"
#include "graphics/MemoryImage.h"

#include <memory>
#include <string>

namespace FontDescriptorTest {

using namespace Orvo;
using OrvoTestFonts::FontTestApp;

namespace {

// The order of the members matters: mData is declared last and so destroyed first, which releases
// the font data while mApp still exists.
class FontDescriptorTest : public ::testing::Test {
protected:
    // Loads the text as a descriptor; the data is released by the fixture.
    FontData* Load(const std::string& text)
    {
        mDir.Write("font.txt", text);
        // Several tests load more than once, and FirstMessage looks at the oldest report, so
        // reports of an earlier load must not remain.
        mApp.mErrors.clear();
        FontData* data = new FontData;
        // The reference is taken before mData gets the pointer, because its deleter gives one back
        // with Release instead of deleting. The reset below also releases the data of the previous
        // load.
        data->Retain();
        mData.reset(data);
        // The outcome is not returned; tests read it from mInitialized and from the gathered
        // errors.
        data->Load(&mApp, mDir.File("font.txt"));
        return data;
    }
    // The message part of the first report, without the header and the command.
    std::string FirstMessage() const
    {
        if (mApp.mErrors.empty())
            return "";
        std::string text = mApp.mErrors[0];
        size_t start = text.find("\r\n");
        size_t end = text.find(" on Line ");
        return text.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
    }

    struct Releaser {
        void operator()(FontData* data) const { data->Release(); }
    };
    OrvoTest::TempDir mDir;
    FontTestApp mApp;
    std::unique_ptr<FontData, Releaser> mData;
};

TEST_F(FontDescriptorTest, ErrorsNameFileLineAndCommand)
{
    Load("CreateLayer main;\n\nLayerSetHeight main\n  x;\n");
    std::string file = mDir.File("font.txt");
    ASSERT_EQ(mApp.mErrors.size(), 1u);
    EXPECT_EQ(mApp.mErrors[0],
              "Font Descriptor Error in " + file + "\r\nInvalid Paramater Type on Line 3:\r\n\r\nLayerSetHeight main\nx");
    EXPECT_FALSE(mData->mInitialized);
}

TEST_F(FontDescriptorTest, CommandTable)
{
    // Gives a case a layer that already has a picture. The picture is 16 pixels wide as far as the
    // bounds are concerned: 12 + 4 passes and 13 + 4 does not.
    const std::string head = "CreateLayer main; LayerSetImage main 'glyphs.png';\n";
    // A case can expect both a message and a load that succeeds: a repeated layer name, which
    // ignores case, is reported but the commands after it still run. A negative width needs a
    // check of its own, since 4 + -4 = 0 would pass a test of the right edge alone. An unknown
    // name inside a list already fails at Define and not when the list is used.
    struct Case {
        const char* name;
        std::string text;
        bool loaded;
        const char* message;
    } cases[] = {
        {"only a define", "Define X 5;", true, ""},
        {"unknown command", "Frobnicate 1;", false, "Unknown Command"},
        {"wrong count", "SetDefaultPointSize;", false, "Invalid Number of Parameters"},
        {"single ints are never dereferenced", "Define S 12; SetDefaultPointSize S;", false, "Invalid Paramater Type"},
        {"define of an immediate name", "Define 5 6;", false, "Invalid Paramater Type"},
        {"define of an undefined list entry", "Define L (a);", false, "Unable to Dereference \"a\""},
        {"undefined layer reports twice", "LayerSetHeight nolayer 3;", false, "Undefined Layer"},
        {"draw mode 2", head + "LayerSetDrawMode main 2;", false, "Invalid Paramater Type"},
        {"draw mode 1", head + "LayerSetDrawMode main 1;", true, ""},
        {"colour of three numbers", head + "LayerSetColorMult main (1 1 1);", false, "Invalid Paramater Type"},
        {"image that does not load", "CreateLayer m; LayerSetImage m 'missing.png';", false, "Failed to Load Image"},
        {"image map without an image", "CreateLayer m; LayerSetImageMap m ('a') ((0 0 1 1));", false,
         "Layer image not set"},
        {"image map at the right edge", head + "LayerSetImageMap main ('a') ((12 0 4 8));", true, ""},
        {"image map one pixel past it", head + "LayerSetImageMap main ('a') ((13 0 4 8));", false,
         "Image rectangle out of bounds"},
        {"image map with a negative width", head + "LayerSetImageMap main ('a') ((4 0 -4 8));", false,
         "Image rectangle out of bounds"},
        {"image map lists of different sizes", head + "LayerSetImageMap main ('a' 'b') ((0 0 4 8));", false,
         "List Size Mismatch"},
        {"char map of different lengths", "SetCharMap ('a' 'b') ('c');", false, "List Size Mismatch"},
        {"char map with a two-character entry", "SetCharMap ('a' 'bb') ('c' 'd');", false, "Invalid Paramater Type"},
        {"offsets need two numbers", head + "LayerSetCharOffsets main ('a') ((1 2 3));", false,
         "Invalid Paramater Type"},
        {"kerning pair of three characters", head + "LayerSetKerningPairs main ('abc') (1);", false,
         "Invalid Paramater Type"},
        {"span list needs four numbers", "CreateHorzSpanRectList R (0 0 0) (1 2);", false, "Invalid Paramater Type"},
        {"a layer name used twice goes on", "CreateLayer a; CreateLayer A; Define Z 1;", true, "Layer Already Exists"},
        {"list command name", "(x) 1;", false, "Missing Command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the font data and the errors of the case before, so the cases do not affect
        // each other.
        Load(c.text);
        EXPECT_EQ(mData->mInitialized, c.loaded);
        EXPECT_EQ(FirstMessage(), c.message);
    }
}

TEST_F(FontDescriptorTest, UndefinedLayerGivesTwoReports)
{
    Load("LayerSetHeight nolayer 3;");
    ASSERT_EQ(mApp.mErrors.size(), 2u);
    // The lookup of the layer reports first, with the precise reason, and the command then adds
    // its general message; the table above sees the first one only.
    EXPECT_NE(mApp.mErrors[0].find("Undefined Layer"), std::string::npos);
    EXPECT_NE(mApp.mErrors[1].find("Invalid Paramater Type"), std::string::npos);
}

TEST_F(FontDescriptorTest, CommandsFillTheLayers)
{
    // The span list puts rectangles side by side: from (0 0 0 8) and the widths 4, 4, 4 come x =
    // 0, 4 and 8, each 4 wide and 8 high. The names W and RECTS are then used in place of written
    // lists, so they have to be defined before.
    FontData* data = Load("Define W (4 4 4);\n"
                          "CreateHorzSpanRectList RECTS (0 0 0 8) W;\n"
                          "SetDefaultPointSize 12;\n"
                          "CreateLayer main;\n"
                          "LayerSetImage main 'glyphs.png';\n"
                          "LayerSetImageMap main ('a' 'b' 'c') RECTS;\n"
                          "LayerSetCharWidths main ('a' 'b' 'c') (4 4 4);\n"
                          "LayerSetCharOffsets main ('b') ((1 -2));\n"
                          "LayerSetKerningPairs main ('ab' 'ba') (200 -3);\n"
                          "LayerSetColorMult main (1 0.5 0 1);\n"
                          "LayerSetColorAdd main 0x80102030;\n"
                          "LayerRequireTags main ('bold');\n"
                          "SetCharMap ('A') ('a');\n"
                          "CreateLayerFrom copy main;\n"
                          "LayerPointRange copy 10 20;\n");
    ASSERT_TRUE(data->mInitialized) << (mApp.mErrors.empty() ? "" : mApp.mErrors[0]);
    EXPECT_EQ(data->mDefaultPointSize, 12);
    ASSERT_EQ(data->mFontLayerList.size(), 2u);
    const FontLayer& main = data->mFontLayerList.front();
    EXPECT_EQ(main.mCharData['b'].mImageRect, Rect(4, 0, 4, 8));
    EXPECT_EQ(main.mCharData['c'].mImageRect, Rect(8, 0, 4, 8));
    EXPECT_EQ(main.mCharData['c'].mWidth, 4);
    EXPECT_EQ(main.mCharData['b'].mOffset.mY, -2);
    EXPECT_EQ(main.mDefaultHeight, 8); // set before the offsets
    // The offset is kept in a signed byte, so 200 is stored as 200 - 256 = -56, while -3 fits and
    // stays.
    EXPECT_EQ(main.mCharData['a'].mKerningOffsets['b'], -56);
    EXPECT_EQ(main.mCharData['b'].mKerningOffsets['a'], -3);
    // The factors are scaled to 0 to 255 and cut off: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(main.mColorMult, Color(255, 127, 0, 255));
    // The number is read as alpha, red, green, blue from the top byte down, while Color takes
    // alpha last.
    EXPECT_EQ(main.mColorAdd, Color(0x10, 0x20, 0x30, 0x80));
    // Tags are turned to upper case when stored.
    EXPECT_EQ(main.mRequiredTags, std::vector<std::string>{"BOLD"});
    EXPECT_EQ(data->mCharMap['A'], 'a');
    const FontLayer& copy = data->mFontLayerList.back();
    EXPECT_EQ(copy.mCharData['b'].mImageRect, Rect(4, 0, 4, 8));
    EXPECT_EQ(copy.mMinPointSize, 10);
    // Changing the copy does not reach back into the layer it was made from.
    EXPECT_EQ(main.mMinPointSize, -1);
    EXPECT_EQ(copy.mImage.GetImage(), main.mImage.GetImage());
    // The copied layer shares the picture of the first one, so the file is loaded once.
    EXPECT_EQ(mApp.mLoads.size(), 1u);
}

TEST_F(FontDescriptorTest, PerEntryCommandsApplyTheGoodEntries)
{
    // The middle pair is refused for its two characters, but the pairs on both sides are still
    // applied. A failed load can therefore leave changes behind.
    FontData* data = Load("SetCharMap ('a' 'bb' 'c') ('x' 'y' 'z');");
    EXPECT_FALSE(data->mInitialized);
    EXPECT_EQ(data->mCharMap['a'], 'x');
    EXPECT_EQ(data->mCharMap['c'], 'z');
    // A character without an entry maps to itself.
    EXPECT_EQ(data->mCharMap['b'], 'b');
}

// For a case that must fail, space and ascent are not compared and are simply 0.
struct WidthsCase {
    const char* name;
    const char* text;
    bool loaded;
    int space;
    int ascent;
};

TEST(FontWidthsFile, ReadsStripAndMapsCase)
{
    OrvoTest::TempDir dir;
    MemoryImage strip;
    // The glyph widths 4 + 5 + 3 fill these 12 pixels exactly, so one pixel more has to be
    // refused.
    strip.Create(12, 5);
    // The text starts with the width of a space and the ascent, followed by pairs of a glyph and
    // its width. The limits are inclusive: 12 and 5 pass for a picture of 12 by 5, 13 and 6 do
    // not. 4294967299 is 2^32 + 3, which cut to 32 bits would look like a valid 3, so the range
    // has to be checked before the number is narrowed.
    const WidthsCase cases[] = {
        {"lower-case letters", "3 4\na 4 b 5\nc 3\n", true, 3, 4},
        {"a space as wide and an ascent as high as the picture", "12 5\na 4 b 5\nc 3\n", true, 12, 5},
        {"a glyph past the picture", "3 4\na 8 b 5\n", false, 0, 0},
        {"a negative width", "3 4\na -1\n", false, 0, 0},
        {"a glyph without a width", "3 4\na 4 b\n", false, 0, 0},
        // Numbers that do not fit an int, also those whose low 32 bits would pass.
        {"a space width beyond an int", "99999999999 4\na 4 b 5\nc 3\n", false, 0, 0},
        {"a space width of 2^32 + 3", "4294967299 4\na 4 b 5\nc 3\n", false, 0, 0},
        {"an ascent beyond an int", "3 -99999999999\na 4 b 5\nc 3\n", false, 0, 0},
        {"a glyph width of 2^32 + 4", "3 4\na 4294967300 b 5\nc 3\n", false, 0, 0},
        // Text positions grow by the space: it is held to the picture as the glyphs are.
        {"a space wider than the picture", "13 4\na 4 b 5\nc 3\n", false, 0, 0},
        {"a space of the largest int", "2147483647 4\na 4 b 5\nc 3\n", false, 0, 0},
        {"a negative space width", "-3 4\na 4 b 5\nc 3\n", false, 0, 0},
        {"an ascent past the picture", "3 6\na 4 b 5\nc 3\n", false, 0, 0},
        {"a negative ascent", "3 -1\na 4 b 5\nc 3\n", false, 0, 0},
    };
    for (const WidthsCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("widths.txt", c.text);
        FontData* data = new FontData;
        // Holds the data through the checks; the Release at the end of the loop gives this
        // reference back.
        data->Retain();
        EXPECT_EQ(data->LoadFromWidthsFile(&strip, dir.File("widths.txt")), c.loaded);
        EXPECT_EQ(data->mInitialized, c.loaded);
        if (c.loaded) {
            const FontLayer& layer = data->mFontLayerList.front();
            EXPECT_EQ(layer.mCharData[' '].mWidth, c.space);
            EXPECT_EQ(layer.mAscent, c.ascent);
            // Each glyph starts where the one before it ends, so b is at 4 and c at 4 + 5 = 9, and
            // all take the full height of the strip.
            EXPECT_EQ(layer.mCharData['b'].mImageRect, Rect(4, 0, 5, 5));
            EXPECT_EQ(layer.mCharData['c'].mImageRect, Rect(9, 0, 3, 5));
            // The strip has b but no B, so the capital is drawn with the small letter; for D there
            // is neither, and it keeps mapping to itself.
            EXPECT_EQ(data->mCharMap['B'], 'b');
            EXPECT_EQ(data->mCharMap['D'], 'D');
        }
        data->Release();
    }
    FontData missing;
    EXPECT_FALSE(missing.LoadFromWidthsFile(&strip, dir.File("absent.txt")));
}

} // namespace

}  // namespace FontDescriptorTest
