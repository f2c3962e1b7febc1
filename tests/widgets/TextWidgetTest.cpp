// The log view: wrapping with carried colours, tag widths, following the bottom, trimming,
// re-wrapping on resize, mouse selection and its text, and the drawing of a selection.
#include <gtest/gtest.h>

#include "../graphics/BoxFont.h"
#include "ControlHost.h"
#include "WidgetProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/TextWidget.h"

namespace TextWidgetTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// A colour tag is four raw bytes, 0xFF and then the three components. A component may be 0, so a
// tagged line must stay a std::string with its length; read as a C string, it would end at the
// first zero byte.
std::string Tag(int r, int g, int b)
{
    return std::string(1, (char)0xFF) + (char)r + (char)g + (char)b;
}

// Tags written as {r,g,b}.
std::string Show(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // A tag counts only when its three components are there as well; a shorter rest is copied
        // as it stands, which keeps the reads inside the string.
        if (s[i] == (char)0xFF && i + 3 < s.size()) {
            // Without the casts a component above 127 would print as a negative number where char
            // is signed, 255 as -1.
            out += "{" + std::to_string((unsigned char)s[i + 1]) + "," + std::to_string((unsigned char)s[i + 2]) +
                   "," + std::to_string((unsigned char)s[i + 3]) + "}";
            // Skips the components; the loop's own step then passes the 0xFF.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The brackets make line ends and empty lines visible: an empty line followed by "ab" gives
// "[][ab]".
std::string ShowAll(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += "[" + Show(l) + "]";
    return out;
}

// Text view at (0, 0, 108, 52): wrap width 100, four lines to a page with the box font (blank 3,
// 'i' 2, other characters 6; line height 11, ascent 8); its scroll bar beside it.
struct TextScreen {
    // The manager takes the host, the bar takes the text view as its listener and the runner takes
    // the manager, so each is declared after the one it points to.
    ControlHost host;
    WidgetManager manager{&host};
    OrvoTestFonts::BoxFont font;
    TextWidget text;
    ScrollbarWidget bar{1, &text};
    ScriptRunner runner{&manager};

    TextScreen(int width = 108, int height = 52)
    {
        manager.SetMouseMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
        manager.AddWidget(&text);
        manager.AddWidget(&bar);
        bar.Resize(width, 0, 16, height);
        text.mFont = &font;
        text.mScrollbar = &bar;
        // Resize comes last because it works out the wrapping and the page from the font and
        // passes the result on to the bar. A margin of 4 on each side leaves 108 - 8 = 100 pixels
        // to wrap in and 52 - 8 = 44 for lines, which makes 44 / 11 = 4.
        text.Resize(0, 0, width, height);
    }
    // Only the two top widgets: the scroll bar deletes its own buttons.
    ~TextScreen() { manager.RemoveAllWidgets(false, false); }

    void Add(std::initializer_list<std::string> lines)
    {
        for (const std::string& l : lines)
            text.AddLine(l);
    }
};

// A continuation starts with a tag for the colour in force at the break, black if the line had set
// none, so a physical line can be drawn without looking at the one before it.
TEST(TextWidget, WrapsAtBlanksCarryingTheColour)
{
    const std::string red = Tag(255, 0, 0);
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    // With words of 24 pixels and blanks of 3, three words take 78 and a fourth would make 105,
    // which is over 100, so the break falls before "dddd". The blank at the break is dropped from
    // both parts.
    const Case cases[] = {
        {"an empty line holds one blank", "", "[ ]"},
        {"a line that fits", "hello", "[hello]"},
        {"a break starts a black continuation", "aaaa bbbb cccc dddd eeee", "[aaaa bbbb cccc][{0,0,0}dddd eeee]"},
        {"a red passage stays red across the break", "aaaa " + red + "bbbb cccc dddd",
         "[aaaa {255,0,0}bbbb cccc][{255,0,0}dddd]"},
        {"a wide first word stands alone after an empty line", "xxxxxxxxxxxxxxxxxx ab",
         "[][{0,0,0}xxxxxxxxxxxxxxxxxx][{0,0,0}ab]"},
        {"a wide word is never split", "ab xxxxxxxxxxxxxxxxxx", "[ab][{0,0,0}xxxxxxxxxxxxxxxxxx]"},
        {"tags take no width when fitting", red + "aaaaaaaaaaaaaaaa", "[{255,0,0}aaaaaaaaaaaaaaaa]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextScreen s;
        s.text.AddLine(c.line);
        EXPECT_EQ(c.expected, ShowAll(s.text.mPhysicalLines));
        // A single logical line was added, so each physical piece must map back to index 0, and
        // the map must be as long as the list of pieces.
        EXPECT_EQ(std::vector<int>(s.text.mPhysicalLines.size(), 0), s.text.mPhysicalToLogical);
    }
}

TEST(TextWidget, TagsSwitchColourWithoutTakingWidth)
{
    TextScreen s;
    // The line ends in a tag with no text after it. That tag still decides the last colour, but it
    // adds neither width nor a draw call.
    std::string line = "ab" + Tag(255, 0, 0) + "cd" + Tag(0, 0, 255);
    // Four letters of 6 pixels; the eight tag bytes count for nothing.
    EXPECT_EQ(24, s.text.GetColorStringWidth(line));
    EXPECT_EQ(Color(0, 0, 255).ToInt(), s.text.GetLastColor(line).ToInt());
    EXPECT_EQ(Color(0, 0, 0).ToInt(), s.text.GetLastColor("ab").ToInt());

    MemoryImage image;
    image.Create(108, 52);
    Graphics g(&image);
    g.SetFont(&s.font);
    s.text.DrawColorString(&g, line, 4, 12, true);
    std::string draws;
    for (const std::string& d : s.font.mDraws)
        draws += d + " ";
    // Each run of one colour is a draw of its own, and the next run starts where the last one
    // ended: "ab" is 12 wide, so "cd" begins at 4 + 12 = 16.
    EXPECT_EQ("ab@4,12#FF000000 cd@16,12#FFFF0000 ", draws);

    // A tag cut short by the end of the line ends it.
    EXPECT_EQ(12, s.text.GetColorStringWidth("ab" + std::string(1, (char)0xFF) + "x"));
}

TEST(TextWidget, FollowsTheBottomOnlyWhileThere)
{
    TextScreen s;
    for (int i = 0; i < 10; i++)
        s.text.AddLine("line " + std::to_string(i));
    // Ten lines less a page of four leave 6 as the lowest position, and the view has moved along
    // with the added lines.
    EXPECT_DOUBLE_EQ(6, s.bar.mValue);
    EXPECT_DOUBLE_EQ(6, s.text.mPosition);

    // Position 2 is above the bottom, so the next line raises the maximum to 11 and leaves the
    // view alone.
    s.bar.SetValue(2);
    s.text.AddLine("more");
    EXPECT_DOUBLE_EQ(2, s.text.mPosition);
    EXPECT_DOUBLE_EQ(11, s.bar.mMaxValue);

    // 11 lines less 4 make 7 the bottom, so the view follows again and the twelfth line takes it
    // to 8.
    s.bar.SetValue(7);
    s.text.AddLine("again");
    EXPECT_DOUBLE_EQ(8, s.text.mPosition);
}

TEST(TextWidget, TrimsOldLinesInBatches)
{
    {
        SCOPED_TRACE("the default limit");
        TextScreen s;
        for (int i = 0; i < 2049; i++)
            s.text.AddLine("line " + std::to_string(i));
        ASSERT_EQ(2038u, s.text.mLogicalLines.size());
        EXPECT_EQ("line 11", s.text.mLogicalLines.front());
        EXPECT_EQ(2038u, s.text.mPhysicalLines.size());
        EXPECT_EQ(0, s.text.mPhysicalToLogical.front());
        EXPECT_EQ(2037, s.text.mPhysicalToLogical.back());
        EXPECT_DOUBLE_EQ(2034, s.bar.mValue);
    }
    {
        // Line 0 wraps into two physical lines, so 11 logical lines dropped are 12 physical ones.
        SCOPED_TRACE("wrapped lines among the dropped ones");
        TextScreen s;
        s.text.mMaxLines = 20;
        s.text.AddLine("aaaa bbbb cccc dddd");
        for (int i = 1; i < 20; i++)
            s.text.AddLine("line " + std::to_string(i));
        ASSERT_EQ("line 15", s.text.mPhysicalLines[16]);
        // The trim takes away 12 rows. Row 16 therefore becomes 4 with its column kept, while row
        // 1 is among the dropped ones and its point goes to column 0 of row 0.
        s.text.mSelStart = Point(2, 16);
        s.text.mSelEnd = Point(3, 1);
        s.bar.SetValue(14); // "line 13" at the top

        s.text.AddLine("line 20");
        EXPECT_EQ(10u, s.text.mLogicalLines.size());
        ASSERT_EQ(10u, s.text.mPhysicalLines.size());
        EXPECT_EQ("line 11", s.text.mPhysicalLines[0]);
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), s.text.mPhysicalToLogical);
        EXPECT_EQ(4, s.text.mSelStart.mY) << "the point keeps its text";
        EXPECT_EQ(2, s.text.mSelStart.mX);
        EXPECT_EQ(0, s.text.mSelEnd.mX) << "a point whose text was dropped";
        EXPECT_EQ(0, s.text.mSelEnd.mY);
        EXPECT_DOUBLE_EQ(2, s.text.mPosition) << "the view keeps its text";
        EXPECT_EQ("line 13", s.text.mPhysicalLines[2]);
    }
}

TEST(TextWidget, ResizeRewrapsKeepingTheTopLine)
{
    {
        SCOPED_TRACE("a view scrolled up keeps its first logical line");
        TextScreen s;
        // Even with this flag set, a view that has been scrolled up is not pulled to the bottom by
        // the resize below.
        s.text.mStickToBottom = true;
        for (int i = 0; i < 8; i++)
            s.text.AddLine("aaaa bbbb " + std::to_string(i));
        s.bar.SetValue(2);
        s.text.Resize(0, 0, 60, 52); // wrap width 52: every line breaks in two
        EXPECT_EQ(16u, s.text.mPhysicalLines.size());
        EXPECT_DOUBLE_EQ(4, s.bar.mValue);
        EXPECT_EQ(2, s.text.mPhysicalToLogical[4]);
        EXPECT_EQ("aaaa bbbb", s.text.mPhysicalLines[4]);
        EXPECT_EQ(Tag(0, 0, 0) + "2", s.text.mPhysicalLines[5]);
    }
    {
        SCOPED_TRACE("a view at the bottom stays there");
        TextScreen s;
        for (int i = 0; i < 8; i++)
            s.text.AddLine("aaaa bbbb " + std::to_string(i));
        s.text.Resize(0, 0, 60, 52);
        // 16 rows less a page of 4: the bottom is worked out again from the new rows, not carried
        // over from the old position of 4.
        EXPECT_DOUBLE_EQ(12, s.bar.mValue);
    }
    {
        SCOPED_TRACE("a small height shows one line to a page");
        TextScreen s;
        // A page counts whole lines. Heights of 27 and 28 leave 19 and 20 pixels, room for one
        // line of 11, and 41 leaves 33, exactly three.
        s.text.Resize(0, 0, 108, 27);
        EXPECT_DOUBLE_EQ(1, s.text.mPageSize);
        s.text.Resize(0, 0, 108, 28);
        EXPECT_DOUBLE_EQ(1, s.text.mPageSize);
        s.text.Resize(0, 0, 108, 41);
        EXPECT_DOUBLE_EQ(3, s.text.mPageSize);
    }
}

TEST(TextWidget, MouseSelection)
{
    // Points are at (4 + x, 4 + 11 x line + 5). x 15 lies at the middle of the third character
    // of "hello world" and "second line", x 9 at the middle of the second of "third one", and
    // x 36 at the middle of the "w".
    struct Case {
        const char* name;
        const char* script;
        const char* selection;
    };
    // A point at the middle of a character counts as the place after it. x 15 gives column 3, so
    // "hel" is left out at the start, and x 9 gives column 2, so "th" is taken at the end. The
    // direction of the drag does not change the text, rows are joined with "\r\n", and a count of
    // -1 selects just as 1 does.
    const Case cases[] = {
        {"down across lines", "D 19 9 1; M 40 20; M 13 31; U 13 31 1", "lo world\r\nsecond line\r\nth"},
        {"up across the same text", "D 13 31 1; M 40 20; M 19 9; U 19 9 1", "lo world\r\nsecond line\r\nth"},
        {"within one line, backwards", "D 40 9 1; M 19 9; U 19 9 1", "lo w"},
        {"past the last line takes all of it", "D 19 20 1; M 60 200; U 60 200 1", "ond line\r\nthird one"},
        {"above the top starts at the beginning", "D 19 20 1; M 60 1; U 60 1 1", "hello world\r\nsec"},
        {"every mouse button selects", "D 19 9 -1; M 13 31; U 13 31 -1", "lo world\r\nsecond line\r\nth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextScreen s;
        s.Add({"hello world", "second line", "third one"});
        s.runner.Run(c.script);
        EXPECT_EQ(c.selection, s.text.GetSelection());
    }
}

TEST(TextWidget, ClearEmptiesAndKeepsSelectionSafe)
{
    TextScreen s;
    s.Add({"hello world", "second line", "third one"});
    // Leaves a selection that runs from row 0 to row 2, so the calls after Clear have to cope with
    // rows that are gone.
    s.runner.Run("D 19 9 1; M 13 31; U 13 31 1");
    s.text.Clear();
    EXPECT_TRUE(s.text.mLogicalLines.empty());
    EXPECT_TRUE(s.text.mPhysicalLines.empty());
    EXPECT_DOUBLE_EQ(0, s.bar.mMaxValue);
    EXPECT_EQ("", s.text.GetSelection());

    s.text.AddLine("new");
    EXPECT_EQ("", s.text.GetSelection()) << "points from before the clear read only existing lines";
    MemoryImage image;
    image.Create(108, 52);
    Graphics g(&image);
    // Nothing is compared here; the draw has to get through with a single row left.
    s.text.Draw(&g);

    std::vector<std::string> lines = {"x", "y"};
    // Replaces the logical lines alone, so the one row made from "new" is still there until a
    // resize wraps again.
    s.text.SetLines(lines);
    EXPECT_EQ(lines, s.text.GetLines());
    EXPECT_EQ(1u, s.text.mPhysicalLines.size()) << "the physical lines follow at the next resize";
    // The size is the same as before, so wrapping again must not depend on the size having
    // changed.
    s.text.Resize(0, 0, 108, 52);
    EXPECT_EQ(2u, s.text.mPhysicalLines.size());
}

TEST(TextWidget, DrawsVisibleLinesAndTheSelection)
{
    TextScreen s;
    for (int i = 0; i < 8; i++)
        s.text.AddLine("l" + std::to_string(i));
    s.bar.SetValue(1);
    s.text.mSelStart = Point(1, 2);
    s.text.mSelEnd = Point(2, 2);

    MemoryImage image;
    image.Create(108, 52);
    Graphics g(&image);
    // Drops what was recorded so far, so that the string below holds this one draw.
    s.font.mDraws.clear();
    s.text.Draw(&g);
    std::string draws;
    for (const std::string& d : s.font.mDraws)
        draws += d + " ";
    // Lines 1 to 6 (a page of four plus one below, cut by the clip), baselines from 12.
    EXPECT_EQ("l1@4,12#FF000000 l2@4,23#FF000000 l2@4,23#FFFFFFFF l3@4,34#FF000000 l4@4,45#FF000000 "
              "l5@4,56#FF000000 l6@4,67#FF000000 ",
              draws);
    // The selected "2" (x 10 to 15) has a navy box under its baseline row; the "l" beside it
    // is on white.
    const uint32_t* row = image.GetBits() + 24 * 108;
    EXPECT_EQ(0xFF000080u, row[12]);
    EXPECT_EQ(0xFFFFFFFFu, row[6]);
    EXPECT_EQ(0xFFFFFFFFu, row[17]);
}

TEST(TextWidget, FontWithoutHeightCountsLinesOfOne)
{
    TextScreen s;
    // The height is read at the resize, where 0 has to count as 1 to avoid a division by zero: 44
    // / 1 gives a page of 44.
    s.font.mHeight = 0;
    s.text.Resize(0, 0, 108, 52);
    EXPECT_DOUBLE_EQ(44, s.text.mPageSize);
    s.Add({"a", "b", "c"});
    // y 6 less the margin of 4 is 2, and with lines one pixel high that is row 2.
    s.runner.Run("D 10 6 1; M 10 6; U 10 6 1");
    EXPECT_EQ(2, s.text.mSelStart.mY);
}

} // namespace

}  // namespace TextWidgetTest
