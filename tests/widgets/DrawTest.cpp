// Dirty-region drawing, overlays, and the pictures of buttons and check boxes.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "WidgetProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"

namespace DrawTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// Records every rectangle fill it receives, already translated and clipped by the Graphics.
class RecordingImage : public Image {
public:
    // Stores the size straight into the inherited fields, since no pixel buffer is created here.
    // The log is borrowed and must outlive the image.
    RecordingImage(int w, int h, CallLog* log) : mLog(log)
    {
        mWidth = w;
        mHeight = h;
    }
    // Colour and the last argument are dropped, so the expected strings check only where and in
    // what order fills happen, not what they look like.
    void FillRect(const Rect& r, const Color&, int) override
    {
        mLog->Add("fill" + Args({r.mX, r.mY, r.mWidth, r.mHeight}));
    }
    CallLog* mLog;
};

// The callback keeps a reference to the widget, so the widget must outlive it and must not be
// moved.
void FillSelf(ProbeWidget& w)
{
    w.mOnDraw = [&w](Graphics* g) {
        g->SetColor(Color(255, 0, 0));
        // The fill is in the widget's own coordinates and covers its full size, so a smaller or
        // shifted rectangle in the log comes from the Graphics. The nested widget fills 50x50 at
        // its origin, yet is logged as (90,90,10,10), because its parent ends at 100.
        g->FillRect(0, 0, w.mWidth, w.mHeight);
    };
}

// Bottom 1 (0,0,100,100) holding n (90,90,50,50); 2 (50,50,40,40); translucent T (55,55,20,20)
// with a higher z-order, added first; 4 far away.
struct DrawScreen {
    // Declared first because the image and the probes take its address while they are constructed.
    CallLog log;
    RecordingImage image{400, 400, &log};
    WidgetManager manager{nullptr};
    ProbeWidget bottom{"1", &log, 0, 0, 100, 100};
    ProbeWidget nested{"n", &log, 90, 90, 50, 50};
    ProbeWidget middle{"2", &log, 50, 50, 40, 40};
    ProbeWidget translucent{"T", &log, 55, 55, 20, 20};
    ProbeWidget far{"4", &log, 200, 200, 10, 10};

    DrawScreen()
    {
        manager.SetMouseMapping(Rect(0, 0, 400, 400), Rect(0, 0, 400, 400));
        manager.mScreenImage = &image;
        translucent.mTranslucent = true;
        translucent.mZOrder = 5;
        // Added before the others but given z-order 5, so its place at the end of each expected
        // string comes from the z-order and not from the order of adding.
        manager.AddWidget(&translucent);
        manager.AddWidget(&bottom);
        // Child positions are relative to the parent. The parent sits at 0,0, so here they equal
        // screen positions.
        bottom.AddWidget(&nested);
        manager.AddWidget(&middle);
        manager.AddWidget(&far);
        for (ProbeWidget* w : {&bottom, &nested, &middle, &translucent, &far})
            FillSelf(*w);
    }
    // The widgets are members declared after the manager and so are destroyed before it. Emptying
    // the manager first keeps it from holding pointers to widgets that are gone.
    ~DrawScreen() { manager.RemoveAllWidgets(false, true); }
    // Uses up the dirtiness left by building the tree and drops its log entries, so what is
    // recorded afterwards comes from the change under test alone.
    void Settle()
    {
        manager.RedrawDirty();
        log.Clear();
    }
};

TEST(WidgetManagerDraw, DirtyRegions)
{
    // One change to a settled screen, with the result RedrawDirty must return and the exact log of
    // that single pass.
    struct Case {
        const char* name;
        std::function<void(DrawScreen&)> change;
        bool drew;
        const char* expected;
    };
    // The geometry decides who appears. T covers 55 to 75 and lies wholly inside 2, which covers
    // 50 to 90, so redrawing T needs 2 beneath it but not 1. Widget 4 at 200,200 touches none of
    // the others and shows up only when it is dirty itself or when the whole screen is.
    const Case cases[] = {
        {"the first frame draws everything in z-order, children clipped to their parent",
         [](DrawScreen& s) { s.manager.InvalidateAll(); }, true,
         "1:Draw fill(0,0,100,100) n:Draw fill(90,90,10,10) 2:Draw fill(50,50,40,40) 4:Draw fill(200,200,10,10) "
         "T:Draw fill(55,55,20,20)"},
        {"a clean frame draws nothing", [](DrawScreen&) {}, false, ""},
        {"a translucent widget repaints the opaque cover under it first",
         [](DrawScreen& s) { s.translucent.Invalidate(); }, true, "2:Draw fill(50,50,40,40) T:Draw fill(55,55,20,20)"},
        {"an opaque widget repaints what lies over it",
         [](DrawScreen& s) { s.bottom.Invalidate(); }, true,
         "1:Draw fill(0,0,100,100) n:Draw fill(90,90,10,10) 2:Draw fill(50,50,40,40) T:Draw fill(55,55,20,20)"},
        {"a nested change repaints its top-level widget and what lies over it",
         [](DrawScreen& s) {
             // The visible part of n starts at 90, just where 2 ends, so the two do not overlap. 2
             // and T are still redrawn, because the whole of widget 1 is repainted and they lie
             // over that.
             s.nested.Invalidate();
             // A second, separate dirty area in the same frame. Both are handled in one pass,
             // which keeps the z-order: 4 comes before T.
             s.far.Invalidate();
         },
         true,
         "1:Draw fill(0,0,100,100) n:Draw fill(90,90,10,10) 2:Draw fill(50,50,40,40) 4:Draw fill(200,200,10,10) "
         "T:Draw fill(55,55,20,20)"},
        {"without mClips a child draws outside its parent",
         [](DrawScreen& s) {
             // With clipping off, n fills its whole 50x50 instead of the 10x10 corner inside its
             // parent.
             s.bottom.mClips = false;
             s.bottom.Invalidate();
         },
         true,
         "1:Draw fill(0,0,100,100) n:Draw fill(90,90,50,50) 2:Draw fill(50,50,40,40) T:Draw fill(55,55,20,20)"},
        {"a flag change clearing Draw skips the node but not a child that sets it again",
         [](DrawScreen& s) {
             // The first argument of FlagChange holds the flags to set, the second those to clear.
             // The change on the parent also reaches its children, which is why n has to set Draw
             // again to appear.
             s.bottom.mFlagChange = FlagChange(0, WidgetFlag::Draw);
             s.nested.mFlagChange = FlagChange(WidgetFlag::Draw, 0);
             s.bottom.Invalidate();
         },
         true, "n:Draw fill(90,90,10,10) 2:Draw fill(50,50,40,40) T:Draw fill(55,55,20,20)"},
        {"a modal change clearing Draw hides what lies below the modal widget",
         [](DrawScreen& s) {
             // The change applies to what lies below the modal widget, so 1 and its child n
             // vanish. 4 was added after 2 and T has a higher z-order, so both lie above it and
             // still draw.
             s.manager.PushModal(&s.middle, FlagChange(0, WidgetFlag::Draw));
             s.manager.InvalidateAll();
         },
         true, "2:Draw fill(50,50,40,40) 4:Draw fill(200,200,10,10) T:Draw fill(55,55,20,20)"},
        {"a hidden widget is not drawn",
         [](DrawScreen& s) {
             // No Invalidate call follows, so hiding must itself mark the area dirty. Otherwise
             // the hidden widget's picture would stay on the screen.
             s.middle.SetVisible(false);
         },
         true, "1:Draw fill(0,0,100,100) n:Draw fill(90,90,10,10) T:Draw fill(55,55,20,20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, as the changes alter flags, visibility and the modal state
        // for good.
        DrawScreen s;
        s.Settle();
        c.change(s);
        EXPECT_EQ(c.drew, s.manager.RedrawDirty());
        EXPECT_EQ(c.expected, s.log.Joined());
        // The current Graphics is set only during a pass and must be cleared afterwards, also when
        // nothing was drawn.
        EXPECT_EQ(nullptr, s.manager.mCurrentGraphics);
    }
}

// Overlays are interleaved with widgets by priority. A defers 10 and 30 and B has priority 20, so
// overlay 10 is drawn before B and overlay 30 after it.
TEST(WidgetManagerDraw, DeferredOverlaysByPriority)
{
    CallLog log;
    RecordingImage image(100, 100, &log);
    WidgetManager manager(nullptr);
    manager.SetMouseMapping(Rect(0, 0, 100, 100), Rect(0, 0, 100, 100));
    manager.mScreenImage = &image;
    ProbeWidget a("A", &log, 3, 3, 10, 10), b("B", &log, 20, 0, 10, 10);
    b.mPriority = 20;
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    a.mOnDraw = [&](Graphics*) {
        a.DeferOverlay(10);
        a.DeferOverlay(30);
    };
    a.mOnOverlay = [&](Graphics* g, int priority) {
        // An overlay draws in the coordinates of the widget that deferred it, so the fill at 0,0
        // is logged at 3,3.
        g->FillRect(0, 0, 5, 5);
        if (priority == 30)
            b.DeferOverlay(40); // an overlay may defer another while the overlays are drawn
    };
    log.Clear();
    EXPECT_TRUE(manager.RedrawDirty());
    EXPECT_EQ("A:Draw A:Overlay(10) fill(3,3,5,5) B:Draw A:Overlay(30) fill(3,3,5,5) B:Overlay(40)", log.Joined());
    EXPECT_TRUE(manager.mDeferredOverlays.empty());
    // INT_MAX stands for no overlay waiting. A lower value left behind would carry over into the
    // next frame.
    EXPECT_EQ(INT_MAX, manager.mMinOverlayPriority);

    log.Clear();
    EXPECT_FALSE(manager.RedrawDirty());
    EXPECT_EQ("", log.Joined());
    EXPECT_TRUE(manager.mDeferredOverlays.empty());
    manager.RemoveAllWidgets();
}

// Packs an opaque colour, so that Argb(212, 212, 212) gives 0xFFD4D4D4. Components must be 0 to
// 255, since a larger one would spill into its neighbour.
uint32_t Argb(int r, int g, int b)
{
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

const uint32_t kWhite = Argb(255, 255, 255);
const uint32_t kBlack = Argb(0, 0, 0);
const uint32_t kShadow = Argb(132, 132, 132);
const uint32_t kFace = Argb(212, 212, 212);
const uint32_t kYellow = Argb(255, 255, 0);
const uint32_t kBoxFill = Argb(80, 80, 80);
const uint32_t kBackdrop = Argb(0, 0, 64);

struct Pixel {
    int x;
    int y;
    uint32_t argb;
};

// Lines may come out one step short of full intensity; fills are exact.
bool NearlyEqual(uint32_t a, uint32_t b)
{
    // Compares alpha, red, green and blue one byte at a time as signed numbers. 0xFF against 0xFE
    // passes, 0xFF against 0xFD fails.
    for (int shift = 0; shift < 32; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -1 || d > 1)
            return false;
    }
    return true;
}

template <typename Pixels>
void ExpectPixels(MemoryImage& image, const Pixels& pixels)
{
    for (const Pixel& p : pixels) {
        // Pixels are stored row by row. The index is not checked, so the listed points must lie
        // inside the image.
        uint32_t actual = image.GetBits()[p.y * image.mWidth + p.x];
        EXPECT_TRUE(NearlyEqual(p.argb, actual))
            << "pixel " << p.x << "," << p.y << ": expected " << std::hex << p.argb << ", got " << actual;
    }
}

// A braced list cannot be deduced as a template argument, so calls written with one need this
// overload.
void ExpectPixels(MemoryImage& image, std::initializer_list<Pixel> pixels)
{
    // The template argument must be spelled out. A plain call would prefer this non-template
    // overload and recurse without end.
    ExpectPixels<std::initializer_list<Pixel>>(image, pixels);
}

// In a 20x10 button the outer frame is column 19 and row 9 on the dark side, and the shadow lies
// one pixel inside it. Pressing swaps the sides: the shadow moves to the top left and the face
// reaches 18,1 and 1,8.
TEST(ButtonWidgetDraw, BevelFramesOfNormalAndPressedLooks)
{
    ButtonListener listener;
    WidgetManager manager(nullptr);
    ButtonWidget button(1, &listener);
    button.Resize(0, 0, 20, 10);
    manager.AddWidget(&button);
    MemoryImage image;
    image.Create(20, 10);
    Graphics g(&image);

    manager.DrawAllTo(&g);
    ExpectPixels(image, {{0, 0, kWhite}, {18, 0, kWhite}, {19, 0, kBlack}, {0, 8, kWhite}, {0, 9, kBlack},
                         {19, 9, kBlack}, {1, 8, kShadow}, {18, 1, kShadow}, {1, 1, kFace}, {10, 5, kFace}});

    button.mPressed = true;
    button.mHovered = true;
    // Only fields were changed and nothing was invalidated, so this needs DrawAllTo, which draws
    // regardless of dirtiness. It paints over the previous look in the same image.
    manager.DrawAllTo(&g);
    ExpectPixels(image, {{0, 0, kBlack}, {18, 0, kBlack}, {19, 0, kWhite}, {0, 9, kWhite}, {19, 9, kWhite},
                         {1, 1, kShadow}, {17, 1, kShadow}, {18, 1, kFace}, {1, 7, kShadow}, {1, 8, kFace},
                         {10, 5, kFace}});

    // Inverted, the held button shows the normal look.
    button.mInvertLook = true;
    manager.DrawAllTo(&g);
    ExpectPixels(image, {{0, 0, kWhite}, {19, 9, kBlack}});
    manager.RemoveWidget(&button);
}

// Without images the box is drawn with a white outline, a grey fill and two yellow diagonals. The
// point 19,1 lies on the outline column and is yellow, so the cross is drawn after the outline.
TEST(CheckboxDraw, ImagelessCheckedBox)
{
    WidgetManager manager(nullptr);
    Checkbox box(nullptr, nullptr, 1, nullptr);
    box.Resize(0, 0, 20, 20);
    box.SetChecked(true, false);
    manager.AddWidget(&box);
    MemoryImage image;
    image.Create(20, 20);
    Graphics g(&image);
    manager.DrawAllTo(&g);
    ExpectPixels(image, {{0, 0, kWhite}, {19, 19, kWhite}, {0, 10, kWhite}, {10, 3, kBoxFill}, {1, 1, kYellow},
                         {18, 18, kYellow}, {9, 9, kYellow}, {19, 1, kYellow}, {1, 18, kYellow}});
    manager.RemoveWidget(&box);
}

// An opaque backdrop under the controls, so that translucent buttons repaint it.
class Backdrop : public Widget {
public:
    void Draw(Graphics* g) override
    {
        // Must stay equal to kBackdrop, which the scene test expects at uncovered points.
        g->SetColor(Color(0, 0, 64));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

TEST(WidgetScene, ButtonsReactToAScriptedClickSequence)
{
    CallLog log;
    ProbeButtonListener listener(&log);
    ProbeCheckboxListener checkListener(&log);
    WidgetManager manager(nullptr);
    manager.SetMouseMapping(Rect(0, 0, 160, 60), Rect(0, 0, 160, 60));
    MemoryImage screen;
    screen.Create(160, 60);
    manager.mScreenImage = &screen;

    Backdrop backdrop;
    backdrop.Resize(0, 0, 160, 60);
    ButtonWidget ok(1, &listener), cancel(2, &listener);
    ok.Resize(10, 10, 60, 20);
    cancel.Resize(80, 10, 60, 20);
    Checkbox box(nullptr, nullptr, 3, &checkListener);
    box.Resize(10, 40, 12, 12);
    // The backdrop is added first so that it lies beneath the controls. The list type is spelled
    // out because the pointers have different types and could not be deduced.
    for (Widget* w : std::initializer_list<Widget*>{&backdrop, &ok, &cancel, &box})
        manager.AddWidget(w);
    ScriptRunner runner(&manager);

    struct Step {
        const char* script;
        const char* calls;
        std::vector<Pixel> pixels;
    };
    // The steps run on one screen and build on each other: a button pressed in one is still held
    // when the next begins, so reordering them breaks the expected calls. The buttons cover x 10
    // to 69 and 80 to 139, both y 10 to 29, which gives the corner pixels.
    const Step steps[] = {
        {"", "", {{0, 0, kBackdrop}, {10, 10, kWhite}, {69, 29, kBlack}, {80, 10, kWhite}, {15, 45, kBoxFill}}},
        {"M 20 20; D 20 20 1; M 20 20", "OnButtonDown(1,1) OnButtonEnter(1) OnButtonHeld(1)",
         {{10, 10, kBlack}, {11, 11, kShadow}, {69, 29, kWhite}, {80, 10, kWhite}, {5, 5, kBackdrop}}},
        {"U 20 20 1", "OnButtonClick(1)", {{10, 10, kWhite}, {11, 11, kFace}, {69, 29, kBlack}}},
        {"M 90 20; D 90 20 1; M 90 20", "OnButtonDown(2,1) OnButtonLeave(1) OnButtonEnter(2) OnButtonHeld(2)", {{80, 10, kBlack}, {10, 10, kWhite}}},
        {"M 90 50; U 90 50 1", "OnButtonLeave(2)", {{80, 10, kWhite}, {139, 29, kBlack}}},
        {"M 15 45; D 15 45 1; U 15 45 1", "OnCheckboxChanged(3,1)", {{11, 41, kYellow}, {14, 41, kBoxFill}, {10, 40, kWhite}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        log.Clear();
        runner.Run(step.script);
        // The tick comes before the redraw and the log check, so its calls and its effect on the
        // picture count for this step.
        manager.UpdateTick();
        EXPECT_TRUE(manager.RedrawDirty());
        EXPECT_EQ(step.calls, log.Joined());
        ExpectPixels(screen, step.pixels);
    }
    // The listed pixels are samples. This compares the full picture after the last step, with both
    // buttons released and the box checked.
    EXPECT_MATCHES_GOLDEN("widgets_button_scene", 160, 60, screen.GetBits());
    manager.RemoveAllWidgets();
}

} // namespace

namespace {

TEST(WidgetBaseDraw, NumberFromDigitStrip)
{
    // Ten 4-pixel cells; cell d is coloured (d * 20 + 10, 0, 0).
    MemoryImage strip;
    strip.Create(40, 2);
    // Cell 0 gets red 10 rather than 0, so a drawn digit 0 can be told from an untouched pixel.
    // Cell 9 gets 190.
    for (int x = 0; x < 40; x++)
        for (int y = 0; y < 2; y++)
            strip.GetBits()[y * 40 + x] = Argb((x / 4) * 20 + 10, 0, 0);
    // The pixels were written straight into the buffer, so the image has to be told before it is
    // used as a source.
    strip.NotifyBitsChanged();

    struct Case {
        int n;
        const char* cells; // one character per pixel column: a digit, or '.' for untouched
    };
    const Case cases[] = {
        {0, "0000......"},
        {105, "1111..0000..5555.."},
        {2147483647, "2222..1111..4444..7777..4444..8888..3333..6666..4444..7777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::string cells = c.cells;
        MemoryImage target;
        // Four spare columns keep the target wider than the expected output. The largest number
        // needs 10 digits of 4 pixels and 9 gaps of 2, which is 58, so its target is 62 wide.
        target.Create((int)cells.size() + 4, 2);
        Graphics g(&target);
        Widget w;
        w.WriteNumberFromStrip(&g, c.n, 0, 0, &strip, 2);
        for (size_t x = 0; x < cells.size(); x++) {
            uint32_t expected = cells[x] == '.' ? 0u : Argb((cells[x] - '0') * 20 + 10, 0, 0);
            uint32_t actual = target.GetBits()[x];
            // An untouched pixel must be exactly 0, as the one-step tolerance would also accept
            // faint drawing there.
            EXPECT_TRUE(expected == 0 ? actual == 0 : NearlyEqual(expected, actual))
                << "column " << x << ": expected " << std::hex << expected << ", got " << actual;
        }
    }
}

} // namespace

}  // namespace DrawTest
