// List widgets: rows, sorting and chained columns; hilite, clicks and scrolling for scripted
// input; the picture of selected and hilited rows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../graphics/BoxFont.h"
#include "ScrollProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollbarWidget.h"

namespace ListWidgetTest {

using namespace Orvo;
using namespace OrvoTest;
using OrvoTestFonts::BoxFont;

namespace {

// Puts a single space between rows, so a whole list compares with one literal; an empty list gives
// an empty string.
std::string Rows(ListWidget& list)
{
    std::string s;
    for (int i = 0; i < list.GetLineCount(); ++i)
        s += (i ? " " : "") + list.GetStringAt(i);
    return s;
}

TEST(ListWidget, SortedInsertionIsByteOrder)
{
    struct Case {
        std::vector<std::string> rows;
        std::string line;
        int index;
        const char* result;
    } cases[] = {
        {{"a", "c"}, "b", 1, "a b c"},
        {{"a", "c"}, "d", 2, "a c d"},
        {{"a", "c"}, "B", 0, "B a c"},          // case-sensitive: upper case first
        {{"a", "z"}, "\xE9", 2, "a z \xE9"},    // bytes compare unsigned
        {{"ab", "b"}, "a", 0, "a ab b"},        // a prefix is smaller
        {{"a", "a"}, "a", 2, "a a a"},          // after equal rows
    };
    BoxFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ListWidget list(1, &font, nullptr);
        for (const std::string& row : c.rows)
            list.AddLine(row, false);
        // The index is checked along with the order because equal rows look alike: in "a a a" only
        // the result 2 shows that the new row went behind the others.
        EXPECT_EQ(list.AddLine(c.line, true), c.index);
        EXPECT_EQ(Rows(list), c.result);
    }
}

// Two columns: parent 4 and child 5.
struct Columns {
    // The font comes before the lists because their initialisers take its address; destruction
    // runs in reverse, so it also outlives them.
    BoxFont font;
    ListWidget left{4, &font, nullptr};
    ListWidget right{5, &font, nullptr};
    Columns()
    {
        left.mChildList = &right;
        right.mParentList = &left;
    }
};

TEST(ListWidget, ChainedColumnsShareRows)
{
    Columns c;
    c.right.SetColor(ListWidget::COLOR_TEXT, Color(255, 0, 0));
    // A row added through one column also appears in the other, with - as its text. Here x goes in
    // on the right as row 0 and y on the left as row 1, giving "- y" and "x -".
    EXPECT_EQ(c.right.AddLine("x", false), 0);
    EXPECT_EQ(c.left.AddLine("y", false), 1);
    EXPECT_EQ(Rows(c.left), "- y");
    EXPECT_EQ(Rows(c.right), "x -");
    // A new row takes its colour from the column it was added through, and both columns store it.
    // Row 0 came through the right column with red text, row 1 through the left with black.
    EXPECT_EQ(c.left.mLineColors[0], Color(255, 0, 0));
    EXPECT_EQ(c.right.mLineColors[0], Color(255, 0, 0));
    EXPECT_EQ(c.right.mLineColors[1], Color(0, 0, 0));

    c.right.SetLineColor(1, Color(0, 0, 255));
    EXPECT_EQ(c.left.mLineColors[1], Color(0, 0, 255));
    c.right.SetSelect(1);
    EXPECT_EQ(c.left.mSelectIdx, 1);

    c.left.RemoveLine(0);
    EXPECT_EQ(Rows(c.left), "y");
    EXPECT_EQ(Rows(c.right), "-");
    EXPECT_EQ(c.right.mLineColors.size(), 1u);

    c.right.RemoveAll();
    EXPECT_EQ(c.left.GetLineCount(), 0);
    // Row 1 was selected above, so emptying the lists must drop the selection too, or it would
    // point past the end.
    EXPECT_EQ(c.left.mSelectIdx, -1);
}

// In "column then child" the pairs (x,2) (x,1) (y,0) tie on x and are then ordered by the child,
// giving (x,1) (x,2) (y,0). The row that started first therefore ends at index 1, which is where
// its marked colour is looked up.
TEST(ListWidget, Sorting)
{
    struct Case {
        const char* name;
        std::vector<std::string> left, right;
        // Shorter keys are padded to this length before they are compared. With 3, "7" sorts ahead
        // of "12"; with 0 the plain text counts and "12" comes ahead of "3".
        int minKeyLength;
        bool fromChild, ascending;
        const char* leftResult;
        const char* rightResult;
        int firstRowGoesTo;
    } cases[] = {
        {"padded keys sort numbers", {"7", "12", "3"}, {}, 3, false, true, "3 7 12", "", 1},
        {"descending", {"7", "12", "3"}, {}, 3, false, false, "12 7 3", "", 1},
        {"unpadded keys sort as text", {"7", "12", "3"}, {}, 0, false, true, "12 3 7", "", 2},
        {"column then child", {"x", "x", "y"}, {"2", "1", "0"}, 0, false, true, "x x y", "1 2 0", 1},
        {"child column first", {"x", "x", "y"}, {"2", "1", "0"}, 0, true, true, "y x x", "0 1 2", 2},
        {"equal keys keep their order", {"b", "a", "b"}, {"1", "2", "3"}, 0, true, true, "b a b", "1 2 3", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoxFont font;
        ListWidget left(4, &font, nullptr);
        ListWidget right(5, &font, nullptr);
        if (!k.right.empty()) {
            left.mChildList = &right;
            right.mParentList = &left;
        }
        for (size_t i = 0; i < k.left.size(); ++i) {
            left.AddLine(k.left[i], false);
            // The AddLine above has already created row i in the linked child, so SetLine only
            // replaces its placeholder; it adds no rows itself.
            if (!k.right.empty())
                right.SetLine(int(i), k.right[i]);
        }
        // Colours travel with their rows.
        left.SetLineColor(0, Color(1, 2, 3));
        left.mMinSortKeyLength = k.minKeyLength;
        left.mSortFromChild = k.fromChild;
        left.Sort(k.ascending);
        EXPECT_EQ(Rows(left), k.leftResult);
        if (!k.right.empty()) {
            EXPECT_EQ(Rows(right), k.rightResult);
            EXPECT_EQ(right.mLineColors[size_t(k.firstRowGoesTo)], Color(1, 2, 3));
        }
        EXPECT_EQ(left.mLineColors[size_t(k.firstRowGoesTo)], Color(1, 2, 3));
    }
}

TEST(ListWidget, SortFromMissingChildAndBadIndicesAreHarmless)
{
    BoxFont font;
    ListWidget list(1, &font, nullptr);
    list.AddLine("b", false);
    list.AddLine("a", false);
    // There is no child to take the key from, so the key falls back to the list's own text and the
    // sort still works.
    list.mSortFromChild = true;
    EXPECT_EQ(list.GetSortKey(0), "b");
    list.Sort(true);
    EXPECT_EQ(Rows(list), "a b");
    // With two rows the valid indices are 0 and 1. Changes at any of the indices tried here are
    // ignored, SetLine(5) doesn't extend the list, and the reads below give an empty string.
    list.RemoveLine(-1);
    list.RemoveLine(2);
    list.SetLine(5, "x");
    list.SetLineColor(-3, Color(1, 1, 1));
    EXPECT_EQ(Rows(list), "a b");
    EXPECT_EQ(list.GetStringAt(2), "");
    EXPECT_EQ(list.GetSortKey(7), "");
}

TEST(ListWidget, PageSizeAndOptimalSize)
{
    BoxFont font; // row height 11
    // The pages fit (height - 8) / 11 rounded down, but at least 1: 52 leaves 44 and gives 4,
    // while 15 leaves only 7 and still counts as one row.
    struct Case {
        int height;
        double page;
    } cases[] = {{15, 1}, {19, 1}, {20, 1}, {30, 2}, {52, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ListWidget list(1, &font, nullptr);
        list.Resize(0, 0, 50, c.height);
        EXPECT_EQ(list.mPageSize, c.page);
    }
    ListWidget list(1, &font, nullptr);
    // The width is that of the widest row plus 16, so an empty list gives just 16.
    EXPECT_EQ(list.GetOptimalWidth(), 16);
    list.AddLine("abc", false);
    list.AddLine("a i", false);
    EXPECT_EQ(list.GetOptimalWidth(), 18 + 16);
    EXPECT_EQ(list.GetOptimalHeight(), 2 * 11 + 8);
}

// Columns 4 (0,0,50,52) and 5 (50,0,50,52), scroll bar 9 at (100,0,16,52) on the head; rows
// r0..r19, four to a page; the whole set moved down by `top` pixels.
struct ListScreen {
    // Declaration order matters: the log precedes the host and listener that write to it, the font
    // precedes the lists, and the left list precedes the bar that reports to it.
    CallLog log;
    CursorHost host{&log};
    ProbeListListener listener{&log};
    BoxFont font;
    WidgetManager manager{&host};
    ListWidget left{4, &font, &listener};
    ListWidget right{5, &font, &listener};
    ScrollbarWidget bar{9, &left};
    ScriptRunner runner{&manager};

    explicit ListScreen(int rows = 20, int top = 0)
    {
        manager.SetMouseMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        // The columns are linked before the rows are added, so that each AddLine on the left
        // creates the row in both.
        left.mChildList = &right;
        right.mParentList = &left;
        left.mScrollbar = &bar;
        manager.AddWidget(&left);
        manager.AddWidget(&right);
        manager.AddWidget(&bar);
        bar.ResizeWithButtons(100, top, 16, 52);
        left.Resize(0, top, 50, 52);
        right.Resize(50, top, 50, 52);
        for (int i = 0; i < rows; ++i)
            left.AddLine("r" + std::to_string(i), false);
        manager.SetFocus(&left);
        // Start without a hilite, whatever the set-up's pointer refreshes left behind.
        left.SetHilite(-1, false);
        right.SetHilite(-1, false);
        log.Clear();
    }
    // The widgets are destroyed before the manager, so they leave it first; otherwise it would
    // hold pointers to dead objects.
    ~ListScreen() { manager.RemoveAllWidgets(false, false); }
};

TEST(ListWidget, ListenerCallsForEventScripts)
{
    // Below the top margin the row is (y - 4) / 11 plus the scroll position: y 16 gives row 1, and
    // after a wheel step of 5 rows y 5 gives row 5. A hilite change is reported for the parent,
    // then the child, with old and new index (-1 for none), and then the cursor is set.
    struct Case {
        const char* name;
        const char* script;
        // Clicks are logged at the press, not the release: in the leaving case Clicked comes
        // before the hilite is lost, though the button goes up afterwards. A right press, scripted
        // as -1, arrives as count 1.
        const char* expected;
    } cases[] = {
        {"pointer in the top margin hilites row 0", "M 20 2", "Hilite(4,-1,0) Hilite(5,-1,0) Cursor(1)"},
        {"moving within a row changes nothing", "M 20 5; M 40 14", "Hilite(4,-1,0) Hilite(5,-1,0) Cursor(1)"},
        {"next row", "M 20 5; M 20 16", "Hilite(4,-1,0) Hilite(5,-1,0) Cursor(1) Hilite(4,0,1) Hilite(5,0,1) Cursor(1)"},
        {"past the rows", "M 20 5; M 20 400", "Hilite(4,-1,0) Hilite(5,-1,0) Cursor(1) Hilite(4,0,-1) Hilite(5,0,-1) Cursor(0)"},
        {"click on a hilited row", "M 20 16; D 20 16 1; U 20 16 1",
         "Hilite(4,-1,1) Hilite(5,-1,1) Cursor(1) Clicked(4,1,1)"},
        {"double and right clicks", "M 20 16; D 20 16 2; U 20 16 1; D 20 16 -1; U 20 16 -1",
         "Hilite(4,-1,1) Hilite(5,-1,1) Cursor(1) Clicked(4,1,2) Clicked(4,1,1)"},
        {"no click without a hilite", "D 20 16 1; U 20 16 1", ""},
        {"leaving clears every column's hilite", "M 20 16; D 20 16 1; M 20 16; M 20 300; U 20 300 1",
         "Hilite(4,-1,1) Hilite(5,-1,1) Cursor(1) Clicked(4,1,1) Hilite(4,1,-1) Hilite(5,1,-1) Cursor(0)"},
        {"scrolled rows", "W -1; M 20 5", "Hilite(4,-1,5) Hilite(5,-1,5) Cursor(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListScreen s;
        s.runner.Run(c.script);
        EXPECT_EQ(s.log.Joined(), c.expected);
    }
}

// Rows are picked from the point within the list, wherever the list sits on the screen.
TEST(ListWidget, PlainMovesHiliteTheRowUnderThePointerAwayFromTheTop)
{
    struct Case {
        const char* name;
        const char* script;
        const char* expected;
    } cases[] = {
        {"first row", "M 20 105", "Hilite(4,-1,0) Hilite(5,-1,0) Cursor(1)"},
        {"second row, in the right-hand column", "M 70 116", "Hilite(4,-1,1) Hilite(5,-1,1) Cursor(1)"},
        {"above the list", "M 20 105; M 20 40", "Hilite(4,-1,0) Hilite(5,-1,0) Cursor(1) Hilite(4,0,-1) Hilite(5,0,-1) Cursor(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set starts at y 100, so 116 is 16 within the list and picks row (16 - 4) / 11 = 1.
        // Without taking off the 100 it would pick row 10, which also exists.
        ListScreen s(20, 100);
        s.runner.Run(c.script);
        EXPECT_EQ(s.log.Joined(), c.expected);
    }
}

TEST(ListWidget, WheelAndScrollBarScrollEveryColumn)
{
    // The steps share one screen, so each position builds on the last. A wheel event moves 5 rows
    // whatever its size, so W -3 goes from 5 to 10, and W 0 moves nothing. The end is 20 rows - 4
    // per page = 16, which cuts the step from 15 short. The last step presses the down arrow for
    // one row.
    struct Step {
        const char* script;
        double position;
    } steps[] = {{"W -1", 5}, {"W -1", 10}, {"W 1", 5}, {"W 0", 5}, {"W -3", 10}, {"W -1", 15},
                 {"W -1", 16}, {"W 2", 11}, {"D 108 48 1; U 108 48 1", 12}};
    ListScreen s;
    EXPECT_EQ(s.bar.mMaxValue, 20);
    EXPECT_EQ(s.bar.mPageSize, 4);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        s.runner.Run(step.script);
        EXPECT_EQ(s.left.mPosition, step.position);
        EXPECT_EQ(s.right.mPosition, step.position);
        EXPECT_EQ(s.bar.mValue, step.position);
    }
}

TEST(ListWidget, RowChangesResizeTheScrollBar)
{
    ListScreen s(3);
    EXPECT_TRUE(s.bar.mDisabled);
    s.left.AddLine("x", false);
    s.left.AddLine("y", false);
    EXPECT_FALSE(s.bar.mDisabled);
    s.bar.SetValue(1);
    // With four rows left the largest position is 4 - 4 = 0, so both the bar and the list must
    // come back from 1.
    s.left.RemoveLine(0);
    EXPECT_EQ(s.bar.mMaxValue, 4);
    EXPECT_EQ(s.left.mPosition, 0);
    s.left.RemoveAll();
    EXPECT_EQ(s.bar.mMaxValue, 0);
    EXPECT_TRUE(s.bar.mDisabled);
}

TEST(ListWidget, ClosedWhenLeavingTheTree)
{
    ListScreen s;
    s.manager.RemoveWidget(&s.right);
    EXPECT_EQ(s.log.Joined(), "Closed(5)");
}

TEST(ListWidget, ScrollBarAndChildColumnFollowTheList)
{
    ListScreen s;
    ProbeWidget other("o", &s.log);
    s.manager.AddWidget(&other);
    // The widgets were added as left, right, bar, other. Raising the left column must take its bar
    // and child along, in that order.
    s.manager.BringToFront(&s.left);
    std::vector<Widget*> order(s.manager.mChildren.begin(), s.manager.mChildren.end());
    std::vector<Widget*> expected{&other, &s.left, &s.bar, &s.right};
    EXPECT_EQ(order, expected);
    s.manager.RemoveWidget(&other);
}

// ---- Picture -----------------------------------------------------------------------------

const uint32_t kBkg = 0xFFFFFFFF;
const uint32_t kOutline = 0xFFFF0000;
const uint32_t kText = 0xFF000000;
const uint32_t kHiliteText = 0xFF00C000;
const uint32_t kSelect = 0xFF000080;
// This equals the background colour, but its probe sits at the edge of a glyph in the dark
// selected row, where the two can't be confused.
const uint32_t kSelectText = 0xFFFFFFFF;

TEST(ListWidget, DrawsRows)
{
    struct Probe {
        int x, y;
        uint32_t color;
    };
    struct Case {
        const char* name;
        int select, hilite;
        bool selectWhenHilited;
        int justify;
        // x 9 lies in the gap between the two glyphs and shows the row's background, while x 4 on
        // a row's first line shows its text colour.
        std::vector<Probe> probes;
    } cases[] = {
        // Rows at y 4, 15, 26, 37 (48 is clipped away); glyph boxes cover x 4..8 and 10..14.
        {"selected and hilited rows", 1, 2, false, ListWidget::JUSTIFY_LEFT,
         {{4, 4, kText}, {9, 4, kBkg}, {1, 20, kSelect}, {4, 15, kSelectText}, {9, 20, kSelect},
          {58, 25, kSelect}, {4, 26, kHiliteText}, {1, 30, kBkg}, {4, 37, kText}, {4, 48, kBkg},
          {0, 20, kOutline}, {59, 51, kOutline}, {30, 0, kOutline}}},
        {"hilited selected row keeps the hilite text", 2, 2, false, ListWidget::JUSTIFY_LEFT,
         {{4, 26, kHiliteText}, {1, 30, kSelect}, {1, 20, kBkg}}},
        {"selection background under the hilite", -1, 2, true, ListWidget::JUSTIFY_LEFT,
         {{4, 26, kHiliteText}, {1, 30, kSelect}}},
        // "r0" is 12 wide: right-aligned at 60 - 12 - 4 = 44.
        {"right-aligned", -1, -1, false, ListWidget::JUSTIFY_RIGHT, {{44, 4, kText}, {43, 4, kBkg}, {4, 4, kBkg}}},
        {"centred", -1, -1, false, ListWidget::JUSTIFY_CENTER, {{24, 4, kText}, {23, 4, kBkg}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxFont font;
        WidgetManager manager{nullptr};
        ListWidget list(4, &font, nullptr);
        list.Resize(0, 0, 60, 52);
        for (int i = 0; i < 6; ++i)
            list.AddLine("r" + std::to_string(i), false);
        list.SetColor(ListWidget::COLOR_OUTLINE, Color(255, 0, 0));
        list.SetSelect(c.select);
        list.SetHilite(c.hilite, false);
        // In the case with select -1, the dark background expected under row 2 comes from this
        // flag alone.
        list.mDrawSelectWhenHilited = c.selectWhenHilited;
        list.mJustify = c.justify;
        manager.AddWidget(&list);

        MemoryImage screen;
        // The 80 is also the row stride in the pixel lookup below, so both must change together.
        screen.Create(80, 60);
        Graphics g(&screen);
        manager.DrawAllTo(&g);
        for (const Probe& p : c.probes)
            EXPECT_EQ(screen.GetBits()[p.y * 80 + p.x], p.color) << "at " << p.x << "," << p.y;
        manager.RemoveWidget(&list);
    }
}

} // namespace

}  // namespace ListWidgetTest
