// Sliders: values and cursors for scripted input, and the picture of the track and thumb.
#include <gtest/gtest.h>

#include <vector>

#include "ScrollProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

namespace SliderTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// One colour to a cell, none of them shared with the thumb or the screen, so a single probed pixel
// tells which part was painted there last.
const uint32_t kCell[3] = {0xFFAA0000, 0xFF00AA00, 0xFF0000AA};
const uint32_t kThumb = 0xFFFFFF00;
const uint32_t kScreen = 0xFF202020;

// Three cells of 10 x 6 side by side, or stacked.
std::unique_ptr<MemoryImage> MakeTrack(bool horizontal)
{
    const int w = horizontal ? 30 : 6, h = horizontal ? 6 : 30;
    std::vector<uint32_t> px(size_t(w * h));
    // The long axis alone picks the cell: 0 to 9 divided by 10 gives 0, 10 to 19 gives 1 and 20 to
    // 29 gives 2, so the index stays inside kCell.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y * w + x)] = kCell[(horizontal ? x : y) / 10];
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(px.data(), w, h, true);
    image->RecomputeAlphaFlags();
    return image;
}

std::unique_ptr<MemoryImage> MakeThumb()
{
    std::vector<uint32_t> px(100, kThumb);
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(px.data(), 10, 10, true);
    image->RecomputeAlphaFlags();
    return image;
}

// Slider 3 at (0,0) (plain moves reach it unchanged), 100 x 20, or 20 x 100 when vertical;
// the thumb is 10 x 10, so it travels 90 pixels.
struct SliderScreen {
    // The order of these members matters. Host and listener are built with the address of the log,
    // the manager with that of the host, and the slider with raw pointers to track and thumb.
    // Destruction runs the other way, so what is pointed to outlives what points to it.
    CallLog log;
    CursorHost host{&log};
    ProbeSliderListener listener{&log};
    WidgetManager manager{&host};
    std::unique_ptr<MemoryImage> track;
    std::unique_ptr<MemoryImage> thumb;
    Slider slider;
    ScriptRunner runner{&manager};

    SliderScreen(bool horizontal, bool withThumb)
        : track(MakeTrack(horizontal)), thumb(withThumb ? MakeThumb() : nullptr),
          slider(track.get(), thumb.get(), 3, &listener)
    {
        // Equal rectangles map a point to itself, so the numbers in a script are also the slider's
        // own coordinates.
        manager.SetMouseMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        slider.mHorizontal = horizontal;
        if (horizontal)
            slider.Resize(0, 0, 100, 20);
        else
            slider.Resize(0, 0, 20, 100);
        manager.AddWidget(&slider);
        // Whatever the setup logged is dropped here, so the expected strings hold just the calls a
        // script causes.
        log.Clear();
    }
    // The slider is a member and is destroyed before the manager, so it has to leave the manager
    // first, and without being deleted.
    ~SliderScreen() { manager.RemoveAllWidgets(false, false); }
};

TEST(Slider, ListenerAndCursorForEventScripts)
{
    // A press off the thumb centres the thumb on the pointer: at 50 it starts at 50 - 5 = 45, and
    // 45 / 90 gives 0.5. A drag keeps the grip: pressed at 5 and moved to 50, the thumb goes 45
    // pixels, again 0.5, while 200 would give 195 / 90 and is held at 1. The second move to 50
    // changes nothing and so reports nothing.
    struct Case {
        const char* name;
        bool horizontal, thumb;
        const char* script;
        const char* expected;
        double value;
    } cases[] = {
        {"cursor over the thumb only", true, true, "M 5 10; M 50 10; M 9 10; M 10 10",
         "Cursor(2) Cursor(0) Cursor(2) Cursor(0)", 0},
        {"click away jumps at once, reported at the release", true, true, "D 50 10 1", "", 0.5},
        {"click away, release", true, true, "D 50 10 1; M 50 10; U 50 10 1", "Cursor(0) Slider(3,0.5)", 0.5},
        {"drag reports each change and the release once more", true, true,
         "D 5 10 1; M 50 10; M 50 10; M 200 10; U 200 10 1",
         "Cursor(2) Slider(3,0.5) Slider(3,1) Cursor(0) Slider(3,1)", 1},
        {"drag past the start", true, true, "D 5 10 1; M -40 10; U -40 10 1", "Cursor(2) Cursor(0) Slider(3,0)",
         0},
        {"leaving while dragging keeps the thumb cursor", true, true, "D 5 10 1; M 5 150; U 5 150 1",
         "Cursor(2) Cursor(0) Slider(3,0)", 0},
        {"vertical", false, true, "D 10 50 1; U 10 50 1", "Cursor(0) Slider(3,0.5)", 0.5},
        {"vertical drag", false, true, "D 10 5 1; M 10 50; U 10 50 1", "Cursor(2) Slider(3,0.5) Cursor(0) Slider(3,0.5)",
         0.5},
        {"without a thumb image a press still jumps", true, false, "D 50 10 1; M 70 10; U 70 10 1",
         "Cursor(0) Slider(3,0.5)", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderScreen s(c.horizontal, c.thumb);
        s.runner.Run(c.script);
        EXPECT_EQ(s.log.Joined(), c.expected);
        // Comparing doubles exactly works because 0, 0.5 and 1 have exact binary forms.
        EXPECT_EQ(s.slider.mValue, c.value);
    }
}

TEST(Slider, SetValueClampsWithoutTelling)
{
    SliderScreen s(true, true);
    // -0.5 ends at 0, 0.25 stays and 7 ends at 1; the empty log afterwards shows that the listener
    // heard of none of these.
    for (double v : {-0.5, 0.25, 7.0}) {
        s.slider.SetValue(v);
        EXPECT_EQ(s.slider.mValue, std::min(1.0, std::max(0.0, v)));
    }
    EXPECT_EQ(s.log.Joined(), "");
}

// Repaints everything before reading one pixel, so a probe does not depend on the one before it.
// The screen must already have its size, and x and y must lie inside it, since the index is not
// checked.
uint32_t Draw(SliderScreen& s, MemoryImage& screen, int x, int y)
{
    Graphics g(&screen);
    g.SetColor(Color(int(kScreen)));
    g.FillRect(0, 0, screen.GetWidth(), screen.GetHeight());
    // An opaque screen takes opaque images as plain copies.
    screen.RecomputeAlphaFlags();
    s.manager.DrawAllTo(&g);
    return screen.GetBits()[y * screen.GetWidth() + x];
}

TEST(Slider, DrawsThreeCellTrackAndThumb)
{
    struct Probe {
        int x, y;
        uint32_t color;
    };
    struct Case {
        const char* name;
        bool horizontal;
        std::vector<Probe> probes;
    } cases[] = {
        // Track rows 7..12; thumb at x 45..54, rows 5..14.
        {"horizontal",
         true,
         {{0, 7, kCell[0]}, {9, 12, kCell[0]}, {10, 8, kCell[1]}, {44, 8, kCell[1]}, {89, 8, kCell[1]},
          {90, 8, kCell[2]}, {99, 12, kCell[2]}, {45, 5, kThumb}, {54, 14, kThumb}, {50, 4, kScreen},
          {30, 6, kScreen}, {30, 13, kScreen}}},
        // Track columns 0..5, not centred; thumb at y 45..54, columns 5..14.
        {"vertical",
         false,
         {{0, 0, kCell[0]}, {4, 9, kCell[0]}, {2, 10, kCell[1]}, {2, 89, kCell[1]}, {2, 90, kCell[2]},
          {2, 99, kCell[2]}, {5, 45, kThumb}, {14, 54, kThumb}, {15, 50, kScreen}, {10, 30, kScreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderScreen s(c.horizontal, true);
        // Half of the 90 pixels of travel puts the thumb at 45. The end cells keep their 10 pixels
        // and the middle cell fills the 80 between them, hence probes at 9, 10, 89 and 90. Column
        // 5 of the vertical slider belongs to both track and thumb, and the probe there expects
        // the thumb, so the thumb has to be drawn after the track.
        s.slider.SetValue(0.5);
        MemoryImage screen;
        screen.Create(100, 100);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Draw(s, screen, p.x, p.y), p.color) << "at " << p.x << "," << p.y;
    }
}

} // namespace

}  // namespace SliderTest
