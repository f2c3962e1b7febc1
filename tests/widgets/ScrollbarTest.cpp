// Scroll bars: geometry, clamping and what the listener hears for setters and scripted input;
// the pictures of the track, the thumb and the arrow buttons.
#include <gtest/gtest.h>

#include <functional>

#include "ScrollProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/ScrollbuttonWidget.h"

namespace ScrollbarTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// Vertical bar 7 at (10,10), 16 x 116: arrows of 16 x 16, a track of 84; content 40, page 10,
// so the thumb is 21 long and travels 63 pixels for 30 units.
struct BarScreen {
    // The log precedes the listener that holds its address. The bar follows the manager and so is
    // destroyed first, which is why the destructor has to take it out of the manager beforehand.
    CallLog log;
    ProbeScrollListener listener{&log};
    WidgetManager manager{nullptr};
    ScrollbarWidget bar{7, &listener};
    ScriptRunner runner{&manager};

    BarScreen()
    {
        manager.SetMouseMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        manager.AddWidget(&bar);
        bar.ResizeWithButtons(10, 10, 16, 116);
        bar.SetMaxValue(40);
        bar.SetPageSize(10);
        // The script step "X v30" runs this and puts the thumb at the end. It captures this, so a
        // BarScreen must stay where it was built.
        runner.Bind("v30", [this] { bar.SetValue(30); });
        // Cleared last, so that calls caused by the set-up don't show in the logs that are
        // compared.
        log.Clear();
    }
    ~BarScreen() { manager.RemoveAllWidgets(false, false); }
};

TEST(ScrollbarWidget, Geometry)
{
    // The thumb length is track * page / max, here 84 * 10 / 40 = 21. Its position is 16 for the
    // up arrow plus the free 63 pixels * value / (max - page), rounded: value 15 gives 16 + 31.5
    // and so 48, and 30 gives 79.
    struct Case {
        double max, page, value;
        int track, thumbSize, thumbPos;
    } cases[] = {
        {40, 10, 0, 84, 21, 16},      {40, 10, 15, 84, 21, 48}, {40, 10, 30, 84, 21, 79},
        {10000, 10, 0, 84, 8, 16},    // a long content never shrinks the thumb below 8
        {5, 10, 0, 84, 0, 16},        // content shorter than a page: no thumb
        {10, 10, 0, 84, 84, 16},      // exactly one page: the thumb fills the track
        {0, 0, 0, 84, 0, 16},         // the state after construction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << "/" << c.page << "@" << c.value);
        BarScreen s;
        s.bar.SetMaxValue(c.max);
        s.bar.SetPageSize(c.page);
        // Set after the maximum and the page, because the value is clamped to the range they
        // allow.
        s.bar.SetValue(c.value);
        EXPECT_EQ(s.bar.GetTrackSize(), c.track);
        EXPECT_EQ(s.bar.GetThumbSize(), c.thumbSize);
        EXPECT_EQ(s.bar.GetThumbPosition(), c.thumbPos);
    }
}

TEST(ScrollbarWidget, SettersClampAndReport)
{
    struct Case {
        const char* name;
        std::function<void(ScrollbarWidget&)> act;
        const char* expected;
        double value;
        bool disabled, visible;
    } cases[] = {
        {"value in range is reported once", [](ScrollbarWidget& b) { b.SetValue(15); }, "Scroll(7,15)", 15, false,
         true},
        {"value past the end is stored as max - page and reported twice",
         [](ScrollbarWidget& b) { b.SetValue(35); }, "Scroll(7,30) Scroll(7,30)", 30, false, true},
        {"negative value", [](ScrollbarWidget& b) { b.SetValue(-3); }, "Scroll(7,0) Scroll(7,0)", 0, false, true},
        {"shrinking content clamps the value",
         [](ScrollbarWidget& b) {
             // 25 is valid while the limit is 40 - 10 = 30; the new maximum lowers the limit to 20
             // - 10 = 10 and the value follows.
             b.SetValue(25);
             b.SetMaxValue(20);
         },
         "Scroll(7,25) Scroll(7,10)", 10, false, true},
        {"content within a page disables and rewinds",
         [](ScrollbarWidget& b) {
             b.SetValue(25);
             b.SetMaxValue(8);
         },
         "Scroll(7,25) Scroll(7,0)", 0, true, true},
        {"hidden while there is nothing to scroll",
         [](ScrollbarWidget& b) {
             b.mHideIfNoScroll = true;
             b.SetMaxValue(10);
         },
         "", 0, true, false},
        {"hiding at once, shown again by the next change",
         [](ScrollbarWidget& b) {
             b.SetHideIfNoScroll(true);
             EXPECT_FALSE(b.mVisible);
             b.SetPageSize(5);
         },
         "", 0, false, true},
        {"go to bottom", [](ScrollbarWidget& b) { b.GoToBottom(); }, "Scroll(7,30)", 30, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarScreen s;
        c.act(s.bar);
        EXPECT_EQ(s.log.Joined(), c.expected);
        EXPECT_EQ(s.bar.mValue, c.value);
        // The arrows must share the bar's disabled and visible state. The casts give the braced
        // list a single element type, without which the loop wouldn't compile.
        for (Widget* w : {static_cast<Widget*>(&s.bar), static_cast<Widget*>(s.bar.mPrevButton),
                          static_cast<Widget*>(s.bar.mNextButton)}) {
            EXPECT_EQ(w->mDisabled, c.disabled);
            EXPECT_EQ(w->mVisible, c.visible);
        }
    }
}

TEST(ScrollbarWidget, AtBottomWithinOneUnit)
{
    BarScreen s;
    // The end is 40 - 10 = 30, so 28.5 is 1.5 short of it, while 29 is exactly one unit short and
    // counts as the bottom.
    s.bar.SetValue(28.5);
    EXPECT_FALSE(s.bar.AtBottom());
    s.bar.SetValue(29);
    EXPECT_TRUE(s.bar.AtBottom());
}

TEST(ScrollbarWidget, ListenerCallsForEventScripts)
{
    struct Case {
        const char* name;
        // The bar starts at y 10, so a scripted y of 70 is 60 in the bar. That lies after the
        // thumb at 37..57 for value 10 but inside 58..78 for value 20, so a press held there stops
        // after two steps.
        std::string script;
        // A track press at 109 pages to 10 at once, to 20 on tick 25 and to 30 on tick 30. Moving
        // the held pointer to the other side of the thumb doesn't reverse the paging. The up arrow
        // at 0 asks for a value below the range, which is reported twice, like the negative value
        // in SettersClampAndReport.
        const char* expected;
    } cases[] = {
        // Thumb at 16..36 (bar-local); the press at 60 lies after it.
        {"track press steps a page", "M 15 70; D 15 70 1; U 15 70 1; " + Ticks(40), "Scroll(7,10)"},
        {"held track repeats on the 25th tick", "M 15 70; D 15 70 1;" + Ticks(24), "Scroll(7,10)"},
        {"held track stops once the thumb covers the point", "M 15 70; D 15 70 1;" + Ticks(40),
         "Scroll(7,10) Scroll(7,20)"},
        {"held track repeats every 5th tick after the first repeat", "D 15 109 1;" + Ticks(29),
         "Scroll(7,10) Scroll(7,20)"},
        {"held track to the end", "D 15 109 1;" + Ticks(60), "Scroll(7,10) Scroll(7,20) Scroll(7,30)"},
        {"track press before the thumb", "X v30; D 15 30 1; U 15 30 1", "Scroll(7,30) Scroll(7,20)"},
        {"drag follows the held point", "D 15 109 1; M 15 40;" + Ticks(40), "Scroll(7,10)"},
        // Grabbed 10 pixels into the thumb; 21 pixels of travel are 10 units. Every drag step
        // sets the value again, and setting always reports.
        {"thumb drag", "D 15 36 1; M 15 57; M 15 57; M 15 300; U 15 300 1; M 15 36",
         "Scroll(7,10) Scroll(7,10) Scroll(7,30) Scroll(7,30)"},
        {"arrow press steps a unit", "M 18 118; D 18 118 1; M 18 118; U 18 118 1", "Scroll(7,1)"},
        {"held arrow waits 25 ticks", "D 18 118 1; M 18 118;" + Ticks(24), "Scroll(7,1)"},
        {"held arrow then steps every tick", "D 18 118 1; M 18 118;" + Ticks(26),
         "Scroll(7,1) Scroll(7,2) Scroll(7,3)"},
        {"held arrow off the button does not repeat", "D 18 118 1; M 18 150;" + Ticks(30), "Scroll(7,1)"},
        {"up arrow at the top", "D 18 15 1; M 18 15; U 18 15 1", "Scroll(7,0) Scroll(7,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarScreen s;
        s.runner.Run(c.script);
        EXPECT_EQ(s.log.Joined(), c.expected);
    }
}

TEST(ScrollbarWidget, DisabledBarTakesNoPress)
{
    BarScreen s;
    // 5 units are fewer than the page of 10, which disables the bar and its arrows. The script
    // then presses the track and the down arrow.
    s.bar.SetMaxValue(5);
    s.log.Clear();
    s.runner.Run("D 15 70 1; U 15 70 1; D 18 118 1; U 18 118 1");
    EXPECT_EQ(s.log.Joined(), "");
}

// ---- Pictures ----------------------------------------------------------------------------

const uint32_t kBlack = 0xFF000000;
const uint32_t kWhite = 0xFFFFFFFF;
const uint32_t kFace = 0xFFD4D4D4;  // 212
const uint32_t kShade = 0xFF848484; // 132
const uint32_t kTrack = 0xFFE8E8E8; // 232
const uint32_t kHeld = 0xFF303030;  // 48

struct Canvas {
    MemoryImage image;
    Canvas(int w, int h) { image.Create(w, h); }
    uint32_t At(int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
};

void DrawTree(WidgetManager& manager, Canvas& canvas)
{
    Graphics g(&canvas.image);
    // Blue is none of the colours probed, so a pixel left unpainted can't match by chance, and a
    // canvas drawn to twice keeps nothing of its first picture.
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, canvas.image.GetWidth(), canvas.image.GetHeight());
    manager.DrawAllTo(&g);
}

struct Pixel {
    int x, y;
    uint32_t color;
};

void ExpectPixels(Canvas& canvas, std::initializer_list<Pixel> pixels)
{
    for (const Pixel& p : pixels)
        EXPECT_EQ(canvas.At(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
}

TEST(ScrollbarWidget, DrawsTrackThumbAndArrows)
{
    BarScreen s;
    // At the origin, canvas pixels equal the bar's own coordinates; the arrows move along with the
    // bar.
    s.bar.Move(0, 0);
    s.bar.SetValue(15); // thumb 48..68
    Canvas canvas(16, 116);
    DrawTree(s.manager, canvas);
    ExpectPixels(canvas, {
                             {5, 20, kTrack}, {5, 47, kTrack}, {5, 69, kTrack}, {5, 99, kTrack}, // track
                             {5, 55, kFace},  {1, 49, kWhite}, {1, 60, kWhite}, {5, 49, kWhite}, // thumb
                             {5, 68, kBlack}, {15, 55, kBlack}, {5, 67, kShade}, {14, 55, kShade},
                             {0, 55, kFace},
                             // up arrow: tip at (7,6), base row 4..10 at y 9
                             {7, 6, kBlack},  {6, 6, kFace},   {4, 9, kBlack},  {10, 9, kBlack},
                             {11, 9, kFace},  {15, 5, kBlack}, {5, 15, kBlack}, {5, 1, kWhite},
                             // down arrow below: base row at y 106, tip at (7,109)
                             {4, 106, kBlack}, {10, 106, kBlack}, {7, 109, kBlack}, {6, 109, kFace},
                         });

    // Holding the track after the thumb darkens that part only (the press moved the thumb to
    // 69..89).
    s.runner.Run("D 5 95 1");
    // 2 is the track after the thumb, and 0 means nothing is held. The press also pages from 15 to
    // 25, which puts the thumb at 16 + 52.5, rounded to 69.
    EXPECT_EQ(s.bar.mPressedOn, 2);
    DrawTree(s.manager, canvas);
    ExpectPixels(canvas, {{5, 40, kTrack}, {5, 68, kTrack}, {5, 80, kFace}, {5, 90, kHeld}, {5, 99, kHeld}});
    s.runner.Run("U 5 95 1");
    EXPECT_EQ(s.bar.mPressedOn, 0);
}

TEST(ScrollbarWidget, DisabledArrowsAreGreyAndPressedArrowShifts)
{
    BarScreen s;
    s.bar.Move(0, 0);
    Canvas canvas(16, 116);

    // Held and hovered: a grey outline and the arrow one pixel right and down.
    s.runner.Run("D 5 105 1; M 5 105");
    DrawTree(s.manager, canvas);
    // The unpressed tip is at (7,109); shifted it is at (8,110), and (7,110) beside it must keep
    // the face colour. The base row moves from y 106 to 107.
    ExpectPixels(canvas, {{0, 100, kShade}, {15, 115, kShade}, {1, 101, kFace}, {8, 110, kBlack},
                          {7, 110, kFace}, {5, 107, kBlack}, {11, 107, kBlack}});
    // Released before the bar is disabled, so that the grey tip is probed at its unshifted place.
    s.runner.Run("U 5 105 1");

    s.bar.SetMaxValue(5);
    DrawTree(s.manager, canvas);
    ExpectPixels(canvas, {{7, 6, kShade}, {7, 109, kShade}});
}

TEST(ScrollbuttonWidget, ArrowDirection)
{
    enum Dir { Up, Down, Left, Right };
    // With type 0 the id picks the end: 0 points up and 1 down, or left and right when horizontal.
    // Type 2 gives the same vertical pair, type 1 turns id 1 up, type 3 points left for both ids,
    // and type 4 points left and right even without the horizontal flag.
    struct Case {
        int id, type;
        bool horizontal;
        Dir dir;
    } cases[] = {
        {0, 0, false, Up},   {1, 0, false, Down}, {1, 1, false, Up},    {0, 2, false, Up},
        {1, 2, false, Down}, {0, 3, false, Left}, {1, 3, false, Left},  {1, 4, false, Right},
        {0, 4, false, Left}, {1, 0, true, Right}, {0, 0, true, Left},   {1, 1, true, Right},
    };
    // 16 x 16, raised: vertical arrows have their tip row at y 6 (up) or 9 (down), x 7;
    // horizontal ones their tip column at x 6 (left) or 9 (right), y 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " type " << c.type << " h " << c.horizontal);
        ButtonListener listener;
        WidgetManager manager{nullptr};
        ScrollbuttonWidget button(c.id, &listener, c.type);
        button.mHorizontal = c.horizontal;
        button.Resize(0, 0, 16, 16);
        manager.AddWidget(&button);
        Canvas canvas(16, 16);
        DrawTree(manager, canvas);
        // The picture is already in the canvas, and the button is destroyed before the manager, so
        // it is taken out here.
        manager.RemoveWidget(&button);

        // notArrow is the place where the opposite direction has its base end: Up expects black at
        // (4,9) and face at (4,6), Down the reverse. A reversed arrow therefore fails on both.
        Pixel tip{}, baseEnd{}, notArrow{};
        switch (c.dir) {
        case Up: tip = {7, 6, kBlack}, baseEnd = {4, 9, kBlack}, notArrow = {4, 6, kFace}; break;
        case Down: tip = {7, 9, kBlack}, baseEnd = {4, 6, kBlack}, notArrow = {4, 9, kFace}; break;
        case Left: tip = {6, 7, kBlack}, baseEnd = {9, 4, kBlack}, notArrow = {6, 4, kFace}; break;
        case Right: tip = {9, 7, kBlack}, baseEnd = {6, 4, kBlack}, notArrow = {9, 4, kFace}; break;
        }
        ExpectPixels(canvas, {tip, baseEnd, notArrow});
    }
}

} // namespace

}  // namespace ScrollbarTest
