// The open journal: the zoom in and out, closing, page turns, the film strip and its replays,
// location markers with their previews, and what is drawn only on the Direct3D display.
#include "DiaryFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace DiaryInputTest {

using namespace DiaryTest;

namespace {

// Repeats the formula of DiaryAtlas, so the top-left corner of an atlas rectangle identifies what
// was drawn. OK at (580, 600) gives 580 x 7 + 600 x 3 + 1 = 5861, or 0xFF0016E5.
uint32_t AtlasColour(int x1, int y1)
{
    return 0xFF000000u | uint32_t(x1 * 7 + y1 * 3 + 1);
}

// Compares the four channels one by one and allows a difference of 1 in each, which leaves room
// for rounding in blending. Comparing whole values would not do: one step in red is 65536.
bool Near(uint32_t got, uint32_t want)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// As large as the application's screen, so that At takes the same coordinates as the mouse calls.
// At does not check its range.
struct Canvas {
    Canvas() { target.Create(1280, 800); }
    uint32_t At(int x, int y) { return target.GetBits()[y * 1280 + x]; }
    Orvo::MemoryImage target;
};

} // namespace

TEST(DiaryInput, ZoomTakesAThirdOfASecondEachWay)
{
    DiaryScene d;
    Diary& j = *d.diary;
    // Opened from the HUD button: the picture of the book zooms out of the button.
    j.OpenZoom = 0;
    j.TakeSnapshot();
    ASSERT_NE(j.Snapshot, nullptr);
    EXPECT_EQ(j.Snapshot->GetWidth(), 1280);
    EXPECT_EQ(j.Snapshot->GetHeight(), 800);
    // Progress is a third of a second long: 33 ticks make 0.33 s and fall just short, the 34th
    // completes the zoom. The picture is dropped at that moment.
    j.Update(33);
    EXPECT_LT(j.OpenZoom, 1);
    EXPECT_NE(j.Snapshot, nullptr);
    EXPECT_EQ(j.CloseSlide, 1) << "the close button waits for the zoom";
    j.Update(1);
    EXPECT_EQ(j.OpenZoom, 1);
    EXPECT_EQ(j.Snapshot, nullptr);
    // Then the close button slides in over one second.
    j.Update(50);
    EXPECT_FLOAT_EQ(j.CloseSlide, 0.5f);
    j.Update(60);
    EXPECT_EQ(j.CloseSlide, 0);

    // A press outside the book closes it: picture, sound, and nothing else.
    j.Pages = {"a", "b"};
    // (100, 100) lies left of and above the book, and clear of the film strip too.
    j.MouseDown(100, 100, 1);
    EXPECT_TRUE(j.Closing);
    EXPECT_NE(j.Snapshot, nullptr);
    EXPECT_EQ(d.host.log, (std::vector<std::string>{"sound DIARY_CLOSE"}));
    // Closing runs the zoom back from 1 to 0 in the same time. The host is told to close only when
    // it reaches 0, so the game keeps the journal on screen until the picture has shrunk.
    j.Update(33);
    EXPECT_GT(j.OpenZoom, 0);
    EXPECT_EQ(d.host.Count("close"), 0);
    j.Update(1);
    EXPECT_EQ(j.OpenZoom, 0);
    EXPECT_EQ(j.Snapshot, nullptr);
    EXPECT_EQ(d.host.Count("close"), 1);

    // Presses during a zoom are ignored.
    d.host.log.clear();
    j.MouseDown(100, 100, 1);
    EXPECT_TRUE(d.host.log.empty());
}

TEST(DiaryInput, SnapshotZoomGrowsFromTheAnchor)
{
    DiaryScene d;
    Diary& j = *d.diary;
    // The picture is handed to the journal through its Snapshot pointer and is not deleted here.
    auto* picture = new Orvo::MemoryImage();
    picture->Create(1280, 800);
    std::fill(picture->GetBits(), picture->GetBits() + 1280 * 800, 0xFF00FF00u);
    // The pixels were written directly, so the image has to be told that they changed.
    picture->NotifyBitsChanged();
    j.Snapshot = picture;
    j.OpenAnchorX = 100;
    j.OpenAnchorY = 700;

    // The size is 20 % plus 80 % of the zoom, and the centre moves from the anchor (100, 700) to
    // the screen's middle (640, 400). At 0.5 that is 768 x 480 around (100 + 270, 700 - 150).
    struct Case {
        float zoom;
        int left, top, right, bottom; // the painted box, inclusive
    } cases[] = {
        // 20 % of the size, centred on the anchor.
        {0, 100 - 128, 700 - 80, 100 + 127, 700 + 79},
        // 60 %: the centre half-way between the anchor and the screen's middle, at (370, 550).
        {0.5f, 370 - 384, 550 - 240, 370 + 383, 550 + 239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        j.OpenZoom = c.zoom;
        Canvas canvas;
        Orvo::Graphics g(&canvas.target);
        j.DrawZoomed(&g);
        auto painted = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < 1280 && y < 800 && canvas.At(x, y) != 0;
        };
        // Both boxes reach past the left edge, to -28 and -14, so the corner is tested at the
        // first visible column instead.
        const int left = std::max(c.left, 0), top = std::max(c.top, 0);
        EXPECT_TRUE(painted(left, top));
        EXPECT_TRUE(painted(c.right, c.bottom));
        EXPECT_FALSE(painted(c.right + 1, c.bottom));
        EXPECT_FALSE(painted(c.right, c.bottom + 1));
        if (c.top > 0) {
            EXPECT_FALSE(painted(left, c.top - 1));
        }
    }
}

TEST(DiaryInput, CloseButtonClosesOnReleaseOverIt)
{
    struct Case {
        const char* what;
        int releaseX, releaseY;
        bool closes;
    } cases[] = {
        {"released on the button", 1000, 650, true},
        {"moved off before the release", 700, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryScene d;
        Diary& j = *d.diary;
        d.OpenAndSettle();
        j.MouseMove(1000, 650);
        EXPECT_TRUE(j.CloseButtonHover);
        // The press only arms the button and plays the sound. Closing waits for the release, so
        // the sound is heard even when the pointer moves off first and the journal stays open.
        j.MouseDown(1000, 650, 1);
        EXPECT_TRUE(j.CloseButtonPressed);
        EXPECT_FALSE(j.Closing);
        EXPECT_EQ(d.host.log, (std::vector<std::string>{"sound DIARY_CLOSE"}));
        j.MouseMove(c.releaseX, c.releaseY);
        j.MouseUp(c.releaseX, c.releaseY, 1);
        EXPECT_EQ(j.Closing, c.closes);
        EXPECT_EQ(j.Snapshot != nullptr, c.closes);
        EXPECT_FALSE(j.CloseButtonPressed);
        EXPECT_FALSE(j.CloseButtonHover);
    }
}

TEST(DiaryInput, PageTurnsAndTheirEnds)
{
    struct Case {
        const char* what;
        int page;
        int x, y;
        bool hoverFirst;
        int pageAfter;
    } cases[] = {
        {"right arrow", 1, 950, 620, false, 2},
        {"right arrow on the last page", 2, 950, 620, false, 2},
        {"left arrow once faded in", 1, 450, 620, true, 0},
        {"left arrow still faded out", 1, 450, 620, false, 1},
        {"left arrow on the first page", 0, 450, 620, true, 0},
        {"elsewhere on the book", 1, 700, 400, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryScene d;
        Diary& j = *d.diary;
        j.Pages = {"a", "b", "c"};
        j.PageID = c.page;
        d.OpenAndSettle();
        // The left arrow takes a press only after hovering has faded it in, while the right arrow
        // works without it. 100 ticks are enough for the fade.
        if (c.hoverFirst) {
            j.MouseMove(c.x, c.y);
            j.Update(100);
        }
        d.host.log.clear();
        j.MouseDown(c.x, c.y, 1);
        EXPECT_EQ(j.PageID, c.pageAfter);
        const bool turned = c.pageAfter != c.page;
        EXPECT_EQ(d.host.Count("sound PAGETURN"), turned ? 1 : 0);
        // A turn remembers the page it left and starts the fade at 255. The arrow used drops to
        // alpha 0 and has to fade in again.
        if (turned) {
            EXPECT_EQ(j.PrevPageID, c.page);
            EXPECT_EQ(j.PageFade, 255);
            EXPECT_EQ(d.Obj(c.x > 700 ? "PAGE_RIGHT" : "PAGE_LEFT")->alpha, 0);
        }
    }
}

TEST(DiaryInput, ArrowsFadeInOnlyWhereATurnIsPossible)
{
    DiaryScene d;
    Diary& j = *d.diary;
    j.Pages = {"a", "", "c"};
    d.OpenAndSettle();
    Orvo::SceneObject* right = d.Obj("PAGE_RIGHT");
    Orvo::SceneObject* left = d.Obj("PAGE_LEFT");
    // The next page is empty: no right arrow.
    j.MouseMove(950, 620);
    j.Update(100);
    EXPECT_EQ(right->alpha, 0);
    // From page 1 the next page is "c", which has text. The page is set directly, so the mouse
    // move is repeated to make the journal look at the arrow again.
    j.PageID = 1;
    j.MouseMove(950, 620);
    j.Update(100);
    EXPECT_EQ(right->alpha, 255);
    // Leaving the arrow fades it out again.
    j.MouseMove(700, 400);
    j.Update(100);
    EXPECT_EQ(right->alpha, 0);
    j.MouseMove(450, 620);
    j.Update(100);
    EXPECT_EQ(left->alpha, 255);
    EXPECT_EQ(left->alphaSpeed, 4);
}

TEST(DiaryInput, FilmStripPullsOutAndScrolls)
{
    // Four frames fit on the strip, so the last position is the number of frames minus 4, and 0
    // for a shorter list: six frames stop at 2 even after five presses.
    struct Case {
        int frames;
        int downPresses;
        int posAfter;
    } cases[] = {
        {3, 1, 0},
        {6, 1, 1},
        {6, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        DiaryScene d(c.frames);
        Diary& j = *d.diary;
        d.OpenAndSettle();
        Orvo::SceneObject* strip = d.Obj("FILMSTRIP");
        EXPECT_EQ(strip->x, 260) << "pushed in: STATIC_JOURNAL x - 40";
        // Frames fill four slots below the top of the strip; the rest wait off screen.
        for (int k = 0; k < c.frames; ++k) {
            Orvo::SceneObject* frame = d.Obj(("FILM_clip" + std::to_string(k)).c_str());
            EXPECT_EQ(frame->x, k < 4 ? 256 : -1000);
            EXPECT_EQ(frame->y, k < 4 ? 240 + 103 * k : -1000);
            EXPECT_EQ(frame->alpha, k < 4 ? 255 : 0);
        }

        // Beside the book and inside the strip's box: the strip comes out.
        j.MouseMove(250, 600);
        EXPECT_TRUE(j.FilmOpen);
        for (int k = 0; k < c.downPresses; ++k)
            j.MouseDown(250, 600, 1);
        EXPECT_EQ(j.FilmPos, c.posAfter);
        // Each press on the arrow plays the sound, including those that no longer move the strip.
        EXPECT_EQ(d.host.Count("sound PAGETURN"), c.downPresses);
        EXPECT_EQ(d.host.Count("sound DIARY_CLOSE"), 0) << "a press on the strip keeps the journal open";
        // Pulling out moves the strip from 260 to 232 and takes its background and arrows along.
        // The frame at the scroll position now fills the top slot at y 240.
        j.Update(100);
        EXPECT_EQ(strip->x, 232);
        EXPECT_EQ(d.Obj("FILMSTRIP_BG")->x, 228);
        EXPECT_EQ(d.Obj("FILMSTRIP_DOWN")->x, 232);
        Orvo::SceneObject* first = d.Obj(("FILM_clip" + std::to_string(c.posAfter)).c_str());
        EXPECT_EQ(first->y, 240);

        // (250, 200) is on the UP arrow, which goes back one position and stops at 0.
        j.MouseMove(250, 200);
        j.MouseDown(250, 200, 1);
        EXPECT_EQ(j.FilmPos, std::max(c.posAfter - 1, 0));

        // Over the book again: the strip slides back in.
        j.MouseMove(700, 400);
        EXPECT_FALSE(j.FilmOpen);
        j.Update(100);
        EXPECT_EQ(strip->x, 260);
    }
}

TEST(DiaryInput, PlayMarkReplaysTheFrameUnderIt)
{
    DiaryScene d(3);
    Diary& j = *d.diary;
    d.OpenAndSettle();
    // Over the second frame (slot 1 at y 343): the play mark moves onto it and fades in.
    j.MouseMove(256, 343);
    Orvo::SceneObject* play = d.Obj("PLAY");
    EXPECT_EQ(play->x, 256);
    EXPECT_EQ(play->y, 343);
    j.Update(100);
    EXPECT_EQ(play->alpha, 255);
    EXPECT_FALSE(play->hidden);

    // Meanwhile the strip came out to x 232, taking the mark and the frames along.
    EXPECT_EQ(play->x, 232);
    // The mark is 30 px wide around x 232, so 235 is on it. The replay name is the frame's name
    // without "FILM_".
    j.MouseDown(235, 343, 1);
    EXPECT_EQ(d.host.Count("replay clip1"), 1);
    EXPECT_FALSE(play->hidden);

    // The play mark on the strip but away from any frame starts nothing.
    d.host.log.clear();
    // (200, 176) is within the strip's box, which starts at 232 - 83 = 149, but clear of the UP
    // arrow (x from 212) and of the first frame (y from 210).
    play->x = 200;
    play->y = 176;
    j.MouseDown(200, 176, 1);
    EXPECT_TRUE(d.host.log.empty());
}

TEST(DiaryInput, MarkerPreviewsFollowThePointer)
{
    DiaryScene d;
    Diary& j = *d.diary;
    d.OpenAndSettle();
    Orvo::SceneObject* preview = d.Obj("harbour_mini");
    Orvo::SceneObject* marker = d.Obj("harbour_location");
    // About 14 px from the marker's centre, inside the 30 px that count. The preview starts at
    // half size and grows by 2 a tick, 50 to 70 in ten ticks, until it stops at 100.
    j.MouseMove(510, 310);
    EXPECT_FALSE(preview->hidden);
    EXPECT_EQ(preview->scale, 50);
    EXPECT_EQ(preview->attachedObject, marker);
    EXPECT_NE(preview->spare, 0);
    j.Update(10);
    EXPECT_EQ(preview->scale, 70);
    j.Update(100);
    EXPECT_EQ(preview->scale, 100);
    // Still on the marker's pixels, but more than 30 px from its centre.
    j.MouseMove(535, 300);
    EXPECT_TRUE(preview->hidden);
    j.MouseMove(500, 300);
    EXPECT_FALSE(preview->hidden);
    j.MouseMove(700, 400);
    EXPECT_TRUE(preview->hidden);
    // A marker without a preview shows nothing.
    j.MouseMove(650, 500);
    EXPECT_TRUE(d.Obj("lighthouse_mini")->hidden);
}

TEST(DiaryInput, MarkersTravelOrClose)
{
    // The host knows HARBOUR as screen 2 and LIGHTHOUSE as 5, the active one. Travelling closes
    // the journal at once, with no closing zoom, whereas choosing the current location closes it
    // the usual way. A marker whose name the host cannot find, index -1, does nothing.
    struct Case {
        const char* what;
        int x, y;
        std::vector<std::string> log;
        bool closing;
    } cases[] = {
        {"another location", 500, 300, {"travel 2", "close"}, false},
        {"the location the player is in", 800, 300, {"sound DIARY_CLOSE"}, true},
        {"a marker naming no location", 650, 500, {}, false},
        {"too far from the marker's centre", 535, 300, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryScene d;
        Diary& j = *d.diary;
        d.OpenAndSettle();
        j.MouseDown(c.x, c.y, 1);
        EXPECT_EQ(d.host.log, c.log);
        EXPECT_EQ(j.Closing, c.closing);
    }
}

TEST(DiaryInput, CloseButtonAndPreviewsDrawnOnlyOnTheDirect3DDisplay)
{
    // Both tested points lie on the book, so the book's colour there means that neither the button
    // nor the preview was drawn.
    const uint32_t book = AtlasColour(0, 0);
    const uint32_t ok = AtlasColour(580, 600), lit = AtlasColour(640, 600), pressed = AtlasColour(700, 600);
    const uint32_t mini = AtlasColour(400, 600);
    struct Case {
        bool is3D;
        bool hover, down;
        uint32_t button;
        uint32_t preview;
    } cases[] = {
        {false, false, false, book, book},
        {true, false, false, ok, mini},
        {true, true, false, lit, mini},
        {true, true, true, pressed, mini},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.is3D << c.hover << c.down);
        DiaryScene d;
        Diary& j = *d.diary;
        d.OpenAndSettle();
        // Makes the preview visible. No update follows, so it stays at the half size that the
        // tested pixel relies on.
        j.MouseMove(500, 300);
        // Set by hand after the mouse move, because the pointer is on the marker and not on the
        // button.
        j.CloseButtonHover = c.hover;
        j.CloseButtonPressed = c.down;
        Canvas canvas;
        Orvo::Graphics g(&canvas.target);
        // The target is still an image in memory; the flag only makes the journal take its
        // Direct3D drawing path.
        g.mIs3D = c.is3D;
        j.Draw(&g);
        EXPECT_TRUE(Near(canvas.At(1000, 650), c.button));
        // Beside the marker at half size: centre (500 + 32 + 30, 300 - 32 - 22).
        EXPECT_TRUE(Near(canvas.At(562, 246), c.preview));
        EXPECT_FALSE(d.Obj("harbour_mini")->hidden) << "the preview keeps its state";
    }
}

TEST(DiaryInput, CloseButtonComesOnceItsTabHasSlidIn)
{
    const uint32_t ok = AtlasColour(580, 600);
    struct Case {
        float slide;
        bool shown; // at home, 15 below its top
    } cases[] = {
        {1, false},
        {0.5f, false},
        {0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slide);
        DiaryScene d;
        Diary& j = *d.diary;
        d.OpenAndSettle();
        // Overrides the settled state, in which the button has already slid home.
        j.CloseSlide = c.slide;
        Canvas canvas;
        Orvo::Graphics g(&canvas.target);
        g.mIs3D = true;
        j.Draw(&g);
        EXPECT_EQ(Near(canvas.At(1000, 635 + 15), ok), c.shown) << std::hex << canvas.At(1000, 635 + 15);
        // A sliding button would sit 60 px x slide lower, for example at y 680 for 0.5. It must
        // not show there either, so it is left out during the slide and not merely drawn further
        // down. At slide 0 this check is true whatever was drawn.
        EXPECT_FALSE(Near(canvas.At(1000, 635 + 60 * c.slide + 15), ok) && c.slide > 0);
    }
}

}  // namespace DiaryInputTest
