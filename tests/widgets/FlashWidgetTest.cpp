// The Flash movie widget driven through a fake player: starting and pausing the movie, the
// focus pause, the listener's calls, the repaint rectangle and the surface the movie paints
// into over its background, the pointer messages with the cursor the movie asks for, and the
// widget with no player at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "WidgetProbe.h"
#include "app/OrvoAppBase.h"
#include "app/Paths.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Cursor.h"
#include "platform/DirectDraw.h"
#include "platform/FlashControl.h"
#include "platform/WinMessages.h"
#include "widgets/FlashWidget.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

namespace FlashWidgetTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// Prints the four edges, not a width and height: a widget at (10, 20) that is 100 x 50 shows as
// (10,20,110,70).
std::string Text(const RECT& r)
{
    return Args({r.left, r.top, r.right, r.bottom});
}

// What the fake player is set to do and the place it was given.
struct Player {
    // Every control made during a test writes to this one log, so the tests clear it to drop
    // earlier entries, such as the Rects of the first Resize, before the calls they check.
    CallLog log;
    bool loadResult = true;
    bool playResult = true;
    // Play and StopPlay set this flag. A test clears it directly to act out a movie that reaches
    // its end without a Stop.
    bool playing = false;
    int32_t version = 0;
    // Shown as the system cursor while the player handles a pointer message.
    bool setsCursor = false;
    // Null is a value of its own: with setsCursor on, the player then takes the system cursor
    // away.
    HCURSOR cursor = nullptr;
    // The part of the surface the movie covers; the rest stays see-through.
    Rect movieArea{0, 0, 10000, 10000};
    // The maker overwrites both pointers for each new control, so they lead back to the widget
    // made last. They are borrowed and must be used only while that widget lives.
    FlashControlSite* site = nullptr;
    FlashControlEvents* events = nullptr;
};

class FakeControl : public FlashControl {
public:
    explicit FakeControl(Player* player) : mP(player) {}
    // Logging here shows when the widget lets go of its control. The Player must outlive the
    // control, which holds because it belongs to the fixture while the widgets are locals of the
    // test body.
    ~FakeControl() override { mP->log.Add("Close"); }

    bool LoadMovie(const std::string& path) override
    {
        mP->log.Add("Load " + path);
        return mP->loadResult;
    }
    bool Play() override
    {
        mP->log.Add("Play");
        // The call is logged before the result is decided, so a refused Play can be told from one
        // that was not tried. A refusal leaves the flag alone.
        if (mP->playResult)
            mP->playing = true;
        return mP->playResult;
    }
    bool StopPlay() override
    {
        mP->log.Add("Stop");
        mP->playing = false;
        return true;
    }
    bool IsPlaying() override { return mP->playing; }
    void Rewind() override { mP->log.Add("Rewind"); }
    void Back() override { mP->log.Add("Back"); }
    void Forward() override { mP->log.Add("Forward"); }
    void GotoFrame(int frame) override { mP->log.Add("Goto" + Args({frame})); }
    int CurrentFrame() override { return 12; }
    void SetQuality(const std::string& quality) override { mP->log.Add("Quality " + quality); }
    void CallFrame(const std::string& target, int frame) override
    {
        mP->log.Add("CallFrame " + target + Args({frame}));
    }
    void CallLabel(const std::string& target, const std::string& label) override
    {
        mP->log.Add("CallLabel " + target + " " + label);
    }
    void SetVariable(const std::string& name, const std::string& value) override
    {
        mP->log.Add("Set " + name + "=" + value);
    }
    // The queries answer with text built from their argument, so a test can see that the right
    // name came through. They add nothing to the log.
    std::string GetVariable(const std::string& name) override { return "value of " + name; }
    std::string CurrentLabel(const std::string& target) override { return "label of " + target; }
    int32_t FlashVersion() override { return mP->version; }
    void SetObjectRects(const RECT& position, const RECT& clip) override
    {
        mP->log.Add("Rects" + Text(position) + Text(clip));
    }
    // Paints pure red over its area, inside the clip only.
    void Draw(DDSurfaceDC* dc, const RECT& bounds, const RECT& clip) override
    {
        mP->log.Add("Draw" + Text(bounds) + Text(clip));
        // The painted part is the overlap of the clip, the movie area and the surface. If they do
        // not meet, left is not below right or top not below bottom, and the loops write nothing.
        // The surface bounds also keep the default 10000 x 10000 area from running past the
        // pixels.
        const Rect& a = mP->movieArea;
        int left = std::max({int(clip.left), a.mX, 0});
        int top = std::max({int(clip.top), a.mY, 0});
        int right = std::min({int(clip.right), a.mX + a.mWidth, int(dc->width)});
        int bottom = std::min({int(clip.bottom), a.mY + a.mHeight, int(dc->height)});
        int bytes = int(dc->format.dwRGBBitCount / 8);
        // The mask itself serves as the brightest red of whatever format the surface has. It is
        // written low byte first: a mask of 0xFF0000 in a 32-bit format gives the bytes 0, 0, 255,
        // 0.
        uint32_t red = dc->format.dwRBitMask;
        for (int y = top; y < bottom; ++y) {
            // The pitch counts bytes from one row to the next and may exceed width times pixel
            // size, so rows step by it and only x is scaled by the pixel size.
            uint8_t* line = static_cast<uint8_t*>(dc->bits) + ptrdiff_t(y) * dc->pitch;
            for (int x = left; x < right; ++x)
                for (int b = 0; b < bytes; ++b)
                    line[ptrdiff_t(x) * bytes + b] = uint8_t(red >> (8 * b));
        }
    }
    void OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // LOWORD and HIWORD give unsigned halves. The int16_t casts bring back the sign, so a
        // point left of or above the window prints as -1 and not 65535.
        mP->log.Add("Msg" + Args({int(message), int(wParam), int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}));
        if (mP->setsCursor)
            ::SetCursor(mP->cursor);
    }

private:
    Player* mP;
};

class Host : public WidgetHost {
public:
    explicit Host(CallLog* log) : mLog(log) {}
    // Read from a plain field, so a test switches the focus by assigning mFocus and then calling
    // Update, where the widget notices the change.
    bool HasAppFocus() override { return mFocus; }
    void SetCursor(int cursorId) override { mLog->Add("Cursor" + Args({cursorId})); }
    bool mFocus = true;
    CallLog* mLog;
};

class Listener : public FlashListener {
public:
    explicit Listener(CallLog* log) : mLog(log) {}
    void OnFlashAnimEnded(int id) override { mLog->Add("Ended" + Args({id})); }
    void OnFlashCommand(int id, const std::string& command, const std::string& args) override
    {
        mLog->Add("Command" + Args({id}) + " " + command + "|" + args);
    }
    CallLog* mLog;
};

// Records what reaches the drawing target.
class RecordingImage : public Image {
public:
    // Only the size is set and no pixels are made, since Blt is replaced by a log entry.
    RecordingImage(int w, int h, CallLog* log) : mLog(log)
    {
        mWidth = w;
        mHeight = h;
    }
    void Blt(Image* src, int x, int y, const Rect& srcRect, const Color&, int) override
    {
        // Logs the source image's size, the target position and the size of the source rectangle.
        // The origin of that rectangle, the colour and the last argument are left out, so a test
        // cannot check them here.
        mLog->Add("blt" + Args({src->mWidth, src->mHeight, x, y, srcRect.mWidth, srcRect.mHeight}));
    }
    CallLog* mLog;
};

// The application with a headless display, so that images get surfaces.
struct AppDisplay {
    std::unique_ptr<OrvoAppBase> app;

    AppDisplay()
    {
        // Reset before and after, so that neither settings left by an earlier test nor those made
        // in this one carry over.
        DirectDrawResetConfig();
        app = std::make_unique<OrvoAppBase>();
        app->mWidth = 200;
        app->mHeight = 100;
        auto* display = new DDInterface(app.get());
        app->mDDInterface = display;
        // The handle is a made-up non-null number, not a real window. EXPECT is used because the
        // ASSERT macros return from the function and do not compile in a constructor.
        EXPECT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), 0);
    }
    ~AppDisplay()
    {
        // The application is destroyed by hand so that it goes before the reset. Left to the
        // member's own destructor, it would be torn down only after this body had finished.
        app.reset();
        DirectDrawResetConfig();
    }
};

// Movie 5 at (10, 20, 100, 50) directly in the manager.
struct Screen {
    // The order of the members matters: host and listener keep the address of the log, the manager
    // that of the host, and the widget that of the listener, so each is built after what it points
    // to.
    CallLog log; // listener and host
    Host host{&log};
    Listener listener{&log};
    WidgetManager manager{&host};
    FlashWidget flash{5, &listener};

    Screen()
    {
        // Both rectangles are the same, so the numbers a test passes to the manager are its own
        // coordinates, unscaled.
        manager.SetMouseMapping(Rect(0, 0, 200, 100), Rect(0, 0, 200, 100));
        flash.Resize(10, 20, 100, 50);
        manager.AddWidget(&flash);
    }
    // The widget is a member declared after the manager and so is destroyed first. It is taken out
    // here so that the manager is not left holding a dead widget.
    ~Screen() { manager.RemoveAllWidgets(false, true); }
};

class FlashWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maker captures the fixture, so it must not stay installed after the test; TearDown
        // replaces it with null.
        SetFlashControlMaker([this](FlashControlSite* site, FlashControlEvents* events) {
            mPlayer.site = site;
            mPlayer.events = events;
            return std::make_unique<FakeControl>(&mPlayer);
        });
        ::SetCursor(nullptr);
    }
    void TearDown() override
    {
        SetFlashControlMaker(nullptr);
        ::SetCursor(nullptr);
    }

    // The test framework builds a new fixture for each test, so results, flags and log start from
    // their defaults.
    Player mPlayer;
};

TEST_F(FlashWidgetTest, StartLoadsTheFullPathAndPlays)
{
    Screen s;
    mPlayer.log.Clear();
    EXPECT_TRUE(s.flash.StartAnimation("movies/intro.swf"));
    EXPECT_EQ(mPlayer.log.Joined(), "Load " + GetFullPath("movies/intro.swf") + " Play");
    // The tests use three values of mState: 0 for stopped or paused, 1 for playing and 2 for a
    // movie that has ended.
    EXPECT_EQ(s.flash.mState, 1);
    EXPECT_TRUE(s.flash.IsPlaying());
}

TEST_F(FlashWidgetTest, FailedStartLeavesTheStateAsItWas)
{
    struct Case {
        const char* name;
        bool load;
        bool play;
        int stateBefore;
        const char* calls;
    };
    // The last case lets Play succeed, so the lone Load in its log shows that a failed load ends
    // the start before Play is reached.
    const Case cases[] = {
        {"play fails while stopped", true, false, 0, "Load Play"},
        {"play fails after the end", true, false, 2, "Load Play"},
        {"load fails", false, true, 2, "Load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        mPlayer.log.Clear();
        mPlayer.loadResult = c.load;
        mPlayer.playResult = c.play;
        // Set by hand, since only the value has to survive the failure; no movie needs to run
        // first.
        s.flash.mState = c.stateBefore;
        EXPECT_FALSE(s.flash.StartAnimation("a.swf"));
        EXPECT_EQ(s.flash.mState, c.stateBefore);
        std::string calls;
        // Keeps the first word of each entry, because the full path after Load depends on where
        // the test runs. An entry without a space, such as Play, is kept whole: find returns npos
        // and substr then takes everything.
        for (const std::string& e : mPlayer.log.mEntries)
            calls += (calls.empty() ? "" : " ") + e.substr(0, e.find(' '));
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(FlashWidgetTest, NestedPausesNeedAsManyUnpausesAndHideTheEnd)
{
    Screen s;
    ASSERT_TRUE(s.flash.StartAnimation("a.swf"));
    mPlayer.log.Clear();

    s.flash.Pause();
    s.flash.Pause();
    EXPECT_EQ(mPlayer.log.Joined(), "Stop");
    EXPECT_EQ(s.flash.mState, 0);
    // The player is no longer playing here, just as at the end of a movie. The widget must tell
    // the two apart, or a paused movie would be reported as ended.
    s.flash.Update();
    // The count goes from 2 to 1, so the movie stays stopped. Only the Unpause that brings it to 0
    // plays again.
    s.flash.Unpause();
    s.flash.Update();
    EXPECT_EQ(mPlayer.log.Joined(), "Stop");
    EXPECT_EQ(s.log.Joined(), "");
    EXPECT_EQ(s.flash.mState, 0);

    s.flash.Unpause();
    EXPECT_EQ(mPlayer.log.Joined(), "Stop Play");
    EXPECT_EQ(s.flash.mState, 1);

    // The movie runs out by itself: reported once.
    mPlayer.playing = false;
    // The first Update finds state 1 with an idle player, reports the end and moves to state 2.
    // The second finds state 2 and stays silent.
    s.flash.Update();
    s.flash.Update();
    EXPECT_EQ(s.log.Joined(), "Ended(5)");
    EXPECT_EQ(s.flash.mState, 2);
    EXPECT_FALSE(s.flash.IsPlaying());

    // An ended movie is neither stopped nor restarted by pausing.
    mPlayer.log.Clear();
    s.flash.Pause();
    s.flash.Unpause();
    EXPECT_EQ(mPlayer.log.Joined(), "");
    EXPECT_EQ(s.flash.mState, 2);
}

TEST_F(FlashWidgetTest, MovieStartedWhilePausedPlaysOnTheLastUnpause)
{
    Screen s;
    s.flash.Pause();
    mPlayer.log.Clear();
    // The start succeeds although nothing plays yet: the movie is loaded and its playing is left
    // to the Unpause.
    ASSERT_TRUE(s.flash.StartAnimation("a.swf"));
    EXPECT_EQ(mPlayer.log.mEntries.size(), 1u); // loaded, not played
    // An idle player during the pause must not count as the end of a movie that has not begun.
    s.flash.Update();
    EXPECT_EQ(s.log.Joined(), "");
    s.flash.Unpause();
    EXPECT_EQ(mPlayer.log.mEntries.back(), "Play");
    EXPECT_EQ(s.flash.mState, 1);
    s.flash.Update();
    EXPECT_EQ(s.flash.mState, 1);
    EXPECT_EQ(s.log.Joined(), "");
}

TEST_F(FlashWidgetTest, LosingTheFocusPausesOnceAndRegainingItResumesOnce)
{
    Screen s;
    ASSERT_TRUE(s.flash.StartAnimation("a.swf"));
    mPlayer.log.Clear();

    s.host.mFocus = false;
    // Several ticks without focus must add just one pause. If each raised the count, the single
    // unpause on regaining focus would leave the movie stopped.
    for (int i = 0; i < 3; ++i)
        s.flash.Update();
    EXPECT_EQ(mPlayer.log.Joined(), "Stop");
    EXPECT_TRUE(s.flash.mPausedInactive);
    EXPECT_EQ(s.flash.mPauseCount, 1);

    s.host.mFocus = true;
    s.flash.Update();
    s.flash.Update();
    EXPECT_EQ(mPlayer.log.Joined(), "Stop Play");
    EXPECT_FALSE(s.flash.mPausedInactive);
    EXPECT_EQ(s.flash.mPauseCount, 0);
    EXPECT_EQ(s.flash.mState, 1);

    // Without auto-pause the focus does not matter.
    s.flash.mAutoPause = false;
    s.host.mFocus = false;
    s.flash.Update();
    EXPECT_EQ(mPlayer.log.Joined(), "Stop Play");
    EXPECT_EQ(s.log.Joined(), "");
}

TEST_F(FlashWidgetTest, WidgetMadeWithoutFocusResumesWithoutAPauseItNeverTook)
{
    OrvoAppBase app;
    // These widgets stand outside any manager, so the focus is switched through the application's
    // flag instead of the fake host.
    app.mHasFocus = false;
    FlashWidget early(1, nullptr);
    EXPECT_TRUE(early.mPausedInactive);
    app.mHasFocus = true;
    early.Update();
    // The widget began with the inactive flag set but a pause count of 0. Regaining the focus must
    // clear the flag without an Unpause, or the count would fall to -1.
    EXPECT_FALSE(early.mPausedInactive);
    EXPECT_EQ(early.mPauseCount, 0);

    // Started at once, it is paused by the first unfocused tick and resumed with the focus.
    app.mHasFocus = false;
    FlashWidget late(2, nullptr);
    ASSERT_TRUE(late.StartAnimation("a.swf"));
    // The inactive flag was already set when the widget was made, yet this tick must still take a
    // real pause, because a movie is running by now.
    late.Update();
    EXPECT_EQ(late.mPauseCount, 1);
    app.mHasFocus = true;
    late.Update();
    EXPECT_EQ(late.mPauseCount, 0);
    EXPECT_EQ(late.mState, 1);
    EXPECT_TRUE(late.IsPlaying());
}

TEST_F(FlashWidgetTest, EventsReachTheListenerOnlyAsTwoStringCommands)
{
    using K = FlashEventArg::Kind;
    auto arg = [](K kind, const char* text) {
        FlashEventArg a;
        a.mKind = kind;
        a.mText = text;
        return a;
    };
    struct Case {
        const char* name;
        int id;
        std::vector<FlashEventArg> args;
        HRESULT result;
        const char* heard;
    };
    // The arguments arrive last first, so {"x=1", "go"} is heard as command "go" with arguments
    // "x=1". Calls of a known id in the wrong shape are accepted with S_OK and dropped; only the
    // unknown id 151 returns an error.
    const Case cases[] = {
        {"command", 150, {arg(K::String, "x=1"), arg(K::String, "go")}, S_OK, "Command(5) go|x=1"},
        {"empty strings", 150, {arg(K::String, ""), arg(K::String, "")}, S_OK, "Command(5) |"},
        {"one argument", 150, {arg(K::String, "go")}, S_OK, ""},
        {"three arguments", 150, {arg(K::String, "a"), arg(K::String, "b"), arg(K::String, "c")}, S_OK, ""},
        {"a number", 150, {arg(K::Number, ""), arg(K::String, "go")}, S_OK, ""},
        {"progress", 1958, {arg(K::Number, "")}, S_OK, ""},
        {"ready state", -609, {arg(K::Number, "")}, S_OK, ""},
        {"unknown", 151, {}, DISP_E_MEMBERNOTFOUND, ""},
    };
    Screen s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.log.Clear();
        EXPECT_EQ(mPlayer.events->Invoke(c.id, c.args), c.result);
        EXPECT_EQ(s.log.Joined(), c.heard);
    }

    // Making this widget points mPlayer.events at it, so the next Invoke goes to a widget without
    // a listener. It must still answer S_OK and not call through the null pointer.
    FlashWidget unheard(6, nullptr);
    EXPECT_EQ(mPlayer.events->Invoke(150, cases[0].args), S_OK);
}

TEST_F(FlashWidgetTest, RepaintCoversTheUnionOfTheRequests)
{
    // Declared before the Screen so that a surface can be made when the widget is resized, and so
    // that the display outlives the widget.
    AppDisplay display;
    Screen s;
    CallLog targetLog;
    RecordingImage target(100, 50, &targetLog);
    Graphics g(&target);
    mPlayer.log.Clear();

    // The first picture covers the whole widget, whose rectangle is in the parent's terms.
    s.flash.Draw(&g);
    EXPECT_EQ(mPlayer.log.Joined(), "Draw(0,0,100,50)(0,0,100,50)");
    EXPECT_FALSE(s.flash.mDirty);

    struct Case {
        const char* name;
        std::vector<RECT> requests; // left -1: the whole control
        const char* draw;
    };
    // Requests come in the parent's coordinates, while the clip is relative to the surface. For
    // "two" the union is (20,25)-(60,40); taking off the widget's corner (10, 20) gives
    // (10,5,50,20).
    const Case cases[] = {
        {"one", {{20, 30, 40, 40}}, "Draw(0,0,100,50)(10,10,30,20)"},
        {"two", {{20, 30, 40, 40}, {50, 25, 60, 35}}, "Draw(0,0,100,50)(10,5,50,20)"},
        {"whole", {{20, 30, 40, 40}, {-1, 0, 0, 0}}, "Draw(0,0,100,50)(0,0,100,50)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null rectangle asks for the whole control, which the table writes as a left edge of
        // -1.
        for (const RECT& r : c.requests)
            mPlayer.site->InvalidateRect(r.left < 0 ? nullptr : &r, false);
        // FlashWidget has an mDirty of its own that hides the one in WidgetContainer. This one
        // says the movie's picture is out of date; the qualified one says the widget tree has to
        // redraw.
        EXPECT_TRUE(s.flash.mDirty);
        // The next tick asks the tree for a redraw.
        s.flash.WidgetContainer::mDirty = false;
        s.flash.Update();
        EXPECT_TRUE(s.flash.WidgetContainer::mDirty);
        mPlayer.log.Clear();
        s.flash.Draw(&g);
        EXPECT_EQ(mPlayer.log.Joined(), c.draw);
        EXPECT_FALSE(s.flash.mDirty);
    }

    mPlayer.site->InvalidateRgn();
    EXPECT_EQ(s.flash.mDirtyRect, Rect(10, 20, 100, 50));
    // Drawing first clears the repaint, so the dirty state checked below can only come from
    // SysColorChanged.
    s.flash.Draw(&g);
    s.flash.SysColorChanged();
    EXPECT_TRUE(s.flash.mDirty);
    EXPECT_EQ(s.flash.mDirtyRect, Rect(10, 20, 100, 50));
}

TEST_F(FlashWidgetTest, DrawWithoutSurfaceOrPixelsShowsNothingAndKeepsTheRepaintDue)
{
    CallLog targetLog;
    RecordingImage target(100, 50, &targetLog);
    Graphics g(&target);
    {
        // No display: the image never gets a surface.
        Screen s;
        mPlayer.log.Clear();
        s.flash.Draw(&g);
        EXPECT_EQ(targetLog.Joined(), "");
        EXPECT_EQ(mPlayer.log.Joined(), "");
        EXPECT_TRUE(s.flash.mDirty);
    }
    {
        AppDisplay display;
        Screen s;
        mPlayer.log.Clear();
        // The failure applies to one GetDC call: the first Draw shows nothing, and the second,
        // with no further setup, paints and clears the repaint.
        DirectDrawFailCall("GetDC", DDERR_GENERIC);
        s.flash.Draw(&g);
        EXPECT_EQ(targetLog.Joined(), "");
        EXPECT_EQ(mPlayer.log.Joined(), "");
        EXPECT_TRUE(s.flash.mDirty);

        s.flash.Draw(&g);
        EXPECT_EQ(mPlayer.log.Joined(), "Draw(0,0,100,50)(0,0,100,50)");
        EXPECT_EQ(targetLog.Joined(), "blt(100,50,0,0,100,50)");
        EXPECT_FALSE(s.flash.mDirty);
    }
}

// The colour a pixel mostly is.
std::string ColorName(uint32_t argb)
{
    // A channel counts as lit above 128, so small losses from converting between pixel formats do
    // not change the name. Alpha is ignored, which is why an untouched pixel of 0 reads as black.
    bool r = ((argb >> 16) & 0xFF) > 128, g = ((argb >> 8) & 0xFF) > 128, b = (argb & 0xFF) > 128;
    if (r && g && !b)
        return "yellow";
    if (r && !g && !b)
        return "red";
    if (!r && g && !b)
        return "green";
    if (!r && !g && b)
        return "blue";
    if (!r && !g && !b)
        return "black";
    // White, cyan and magenta end up here. The expected rows do not use them, so this name makes a
    // comparison fail.
    return "other";
}

TEST_F(FlashWidgetTest, BackgroundIsDrawnUnderTheMovie)
{
    // A 40 x 50 picture, yellow on the left half and green on the right.
    MemoryImage picture;
    picture.Create(40, 50);
    uint32_t* bits = picture.GetBits();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x)
            bits[y * 40 + x] = x < 20 ? 0xFFFFFF00u : 0xFF00FF00u;
    // The pixels were written straight through the pointer, so the image is told of the change
    // before it is drawn.
    picture.NotifyBitsChanged();

    struct Case {
        const char* name;
        Color color;
        bool image;
        Rect src;
        const char* row; // colours at x = 10, 30, 50, 80
    };
    // An empty source rectangle means the whole picture. In "part of the picture" only the green
    // half is taken and drawn at the left edge at its own 20 pixel width, so x = 10 is green and x
    // = 30 already shows the blue colour. With alpha 0 nothing is filled, and the blank target
    // stays black.
    const Case cases[] = {
        {"colour", Color(0, 0, 255), false, Rect(), "blue blue blue red"},
        {"colour and picture", Color(0, 0, 255), true, Rect(), "yellow green blue red"},
        {"part of the picture", Color(0, 0, 255), true, Rect(20, 0, 20, 50), "green blue blue red"},
        {"see-through colour", Color(0, 0, 255, 0), false, Rect(), "black black black red"},
    };
    // The movie paints only x = 60 to 99, so of the four sampled columns 80 shows red and the
    // other three show what lies beneath.
    mPlayer.movieArea = Rect(60, 0, 40, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppDisplay display;
        Screen s;
        s.flash.mBackgroundColor = c.color;
        s.flash.mBackgroundImage = c.image ? &picture : nullptr;
        s.flash.mBackgroundSrcRect = c.src;
        MemoryImage target;
        target.Create(100, 50);
        Graphics g(&target);
        s.flash.Draw(&g);
        const uint32_t* out = target.GetBits();
        std::string row;
        // Samples row 25, halfway down; the target is 100 pixels wide, so the index is 25 * 100 +
        // x.
        for (int x : {10, 30, 50, 80})
            row += (row.empty() ? "" : " ") + ColorName(out[25 * 100 + x]);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(FlashWidgetTest, ResizeMakesTheSurfaceAndPlacesTheControl)
{
    AppDisplay display;
    Screen s;
    // The log was not cleared, so this also shows that making, resizing and adding the widget
    // places the control exactly once.
    EXPECT_EQ(mPlayer.log.Joined(), "Rects(10,20,110,70)(10,20,110,70)");
    ASSERT_NE(s.flash.mSurfaceImage, nullptr);
    EXPECT_EQ(s.flash.mSurfaceImage->mWidth, 100);
    EXPECT_EQ(s.flash.mSurfaceImage->mHeight, 50);

    MemoryImage target;
    target.Create(100, 50);
    Graphics g(&target);
    s.flash.Draw(&g);
    EXPECT_FALSE(s.flash.mDirty);

    // A new size starts from a blank image, so all of it is painted again.
    mPlayer.log.Clear();
    s.flash.Resize(0, 0, 30, 40);
    EXPECT_EQ(mPlayer.log.Joined(), "Rects(0,0,30,40)(0,0,30,40)");
    EXPECT_TRUE(s.flash.mDirty);
    EXPECT_EQ(s.flash.mDirtyRect, Rect(0, 0, 30, 40));
    EXPECT_EQ(s.flash.mSurfaceImage->mWidth, 30);
    mPlayer.log.Clear();
    s.flash.Draw(&g);
    EXPECT_EQ(mPlayer.log.Joined(), "Draw(0,0,30,40)(0,0,30,40)");
}

TEST_F(FlashWidgetTest, PointerReachesTheMovieAsWindowMessages)
{
    OrvoAppBase app;
    Screen s;
    mPlayer.log.Clear();

    // Sent through the manager first so that the pointer has entered the widget; what that logs is
    // cleared before the direct call is checked.
    s.manager.MouseMove(15, 26);
    mPlayer.log.Clear();
    // Called directly, the widget takes its own coordinates and adds its position: (5, 6) becomes
    // (15, 26). Message 512 is WM_MOUSEMOVE.
    s.flash.MouseMove(5, 6);
    EXPECT_EQ(mPlayer.log.Joined(), "Msg(512,0,15,26)");
    mPlayer.log.Clear();

    s.manager.MouseDown(15, 26, -1); // right button
    s.manager.MouseUp(15, 26, -1);
    s.manager.MouseDown(15, 26, 3); // middle button
    s.manager.MouseUp(15, 26, 3);
    EXPECT_EQ(mPlayer.log.Joined(), "");

    // 513 and 514 are WM_LBUTTONDOWN and WM_LBUTTONUP. The second number is 1 (MK_LBUTTON) while
    // the button is held, and is back to 0 on the release.
    s.manager.MouseDown(15, 26, 1);
    s.manager.MouseDrag(17, 28);
    s.manager.MouseUp(17, 28, 1);
    EXPECT_EQ(mPlayer.log.Joined(), "Msg(513,1,15,26) Msg(512,1,17,28) Msg(514,0,17,28)");

    // A drag without the left button held is not passed on.
    mPlayer.log.Clear();
    s.flash.MouseDrag(3, 4);
    EXPECT_EQ(mPlayer.log.Joined(), "");

    // Puts a cursor in place so that the leave has something to clear.
    app.mOverrideCursor = ::LoadCursorA(nullptr, IDC_HAND);
    s.log.Clear();
    s.flash.MouseLeave();
    // Leaving is sent as a move to (-1, -1) in the widget, just outside its corner: 10 - 1 = 9 and
    // 20 - 1 = 19. The movie thus sees the pointer go.
    EXPECT_EQ(mPlayer.log.Joined(), "Msg(512,0,9,19)");
    EXPECT_EQ(app.mOverrideCursor, nullptr);
    EXPECT_EQ(s.log.Joined(), "Cursor(0)");
}

TEST_F(FlashWidgetTest, TheMovieCursorGoesToTheApplication)
{
    OrvoAppBase app;
    Screen s;
    HCURSOR hand = ::LoadCursorA(nullptr, IDC_HAND);
    HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
    struct Case {
        const char* name;
        HCURSOR shown;
        bool flashCursor;
        HCURSOR kept;
        const char* heard;
    };
    // A cursor other than the arrow is kept as the override and the host is asked for cursor 1.
    // The arrow counts as no wish of the movie's own and gives cursor 0. With no cursor at all,
    // the host is not called.
    const Case cases[] = {
        {"own cursor", hand, true, hand, "Cursor(1)"},
        {"arrow", arrow, false, nullptr, "Cursor(0)"},
        {"none", nullptr, false, nullptr, ""},
    };
    mPlayer.setsCursor = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.log.Clear();
        mPlayer.cursor = c.shown;
        // A press asks for the movie's cursor whether or not the widget is hovered, so this loop
        // needs no enter first.
        s.flash.MouseDownButton(1, 1, 0, 1);
        EXPECT_EQ(s.flash.mFlashCursor, c.flashCursor);
        EXPECT_EQ(app.mOverrideCursor, c.kept);
        EXPECT_EQ(s.log.Joined(), c.heard);
    }

    // Moves ask for the cursor only while the widget is hovered.
    mPlayer.cursor = hand;
    s.log.Clear();
    s.flash.mHovered = false;
    s.flash.MouseMove(1, 1);
    EXPECT_EQ(s.log.Joined(), "");
    s.flash.mHovered = true;
    s.flash.MouseMove(1, 1);
    EXPECT_EQ(s.log.Joined(), "Cursor(1)");
}

TEST_F(FlashWidgetTest, StartTellsAHoveredMovieWhereThePointerIs)
{
    Screen s;
    // These are the manager's coordinates and reach the movie unchanged, without the widget's
    // position being added.
    s.manager.mLastMouseX = 30;
    s.manager.mLastMouseY = 40;
    mPlayer.log.Clear();
    ASSERT_TRUE(s.flash.StartAnimation("a.swf"));
    // Load and Play only: a widget that is not hovered sends no pointer message.
    EXPECT_EQ(mPlayer.log.mEntries.size(), 2u);

    s.flash.mHovered = true;
    mPlayer.log.Clear();
    ASSERT_TRUE(s.flash.StartAnimation("a.swf"));
    ASSERT_EQ(mPlayer.log.mEntries.size(), 3u);
    EXPECT_EQ(mPlayer.log.mEntries[2], "Msg(512,0,30,40)");
}

TEST_F(FlashWidgetTest, MovieOperationsReachTheControl)
{
    Screen s;
    FlashWidget& f = s.flash;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* calls;
    };
    // Each jump in the movie is followed by Play, even though no movie was started here. Qualities
    // outside 0 to 2 are ignored without a call.
    const Case cases[] = {
        {"rewind", [&] { f.Rewind(); }, "Rewind Play"},
        {"back", [&] { f.Back(); }, "Back Play"},
        {"forward", [&] { f.Forward(); }, "Forward Play"},
        {"go to frame", [&] { f.GotoFrame(9); }, "Goto(9) Play"},
        {"low", [&] { f.SetQuality(0); }, "Quality Low"},
        {"medium", [&] { f.SetQuality(1); }, "Quality Medium"},
        {"high", [&] { f.SetQuality(2); }, "Quality High"},
        {"no such quality", [&] { f.SetQuality(3); f.SetQuality(-1); }, ""},
        {"call frame", [&] { f.CallFrame("/clip", 4); }, "CallFrame /clip(4)"},
        {"call label", [&] { f.CallLabel("/clip", "end"); }, "CallLabel /clip end"},
        {"set variable", [&] { f.SetVariable("score", "10"); }, "Set score=10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mPlayer.log.Clear();
        c.call();
        EXPECT_EQ(mPlayer.log.Joined(), c.calls);
    }
    EXPECT_EQ(f.GetCurrentFrame(), 12);
    EXPECT_EQ(f.GetVariable("score"), "value of score");
    EXPECT_EQ(f.GetCurrentLabel("/clip"), "label of /clip");
}

TEST_F(FlashWidgetTest, VersionIsTheUpperHalfOfThePlayersNumber)
{
    mPlayer.version = 10 << 16;
    EXPECT_EQ(FlashWidget::GetFlashVersion(), 10.0);
    // The number is divided by 65536, so the lower half gives the fraction: 0x8000 / 65536 = 0.5,
    // added to 9.
    mPlayer.version = (9 << 16) | 0x8000;
    EXPECT_EQ(FlashWidget::GetFlashVersion(), 9.5);
}

TEST_F(FlashWidgetTest, ControlIsClosedWithTheWidget)
{
    {
        FlashWidget f(1, nullptr);
        // Cleared after construction, so the one entry left is written when the widget goes out of
        // scope.
        mPlayer.log.Clear();
    }
    EXPECT_EQ(mPlayer.log.Joined(), "Close");
}

// Without a player the widget is an inert picture of its background.
TEST(FlashWidgetNoPlayer, DrawsItsBackgroundAndPlaysNothing)
{
    // This test does not use the fixture, so it makes sure itself that no maker is installed.
    SetFlashControlMaker(nullptr);
    EXPECT_EQ(FlashWidget::GetFlashVersion(), 0.0);

    AppDisplay display;
    Screen s;
    EXPECT_EQ(s.flash.mFlashInterface, nullptr);
    EXPECT_FALSE(s.flash.StartAnimation("a.swf"));
    EXPECT_EQ(s.flash.mState, 0);
    EXPECT_FALSE(s.flash.IsPlaying());
    // Without a player, -1 stands for no frame and the text queries return an empty string.
    EXPECT_EQ(s.flash.GetCurrentFrame(), -1);
    EXPECT_EQ(s.flash.GetVariable("x"), "");
    EXPECT_EQ(s.flash.GetCurrentLabel("/"), "");
    s.flash.Pause();
    s.flash.Unpause();
    s.flash.Rewind();
    s.flash.SetQuality(2);
    s.flash.Update();
    EXPECT_EQ(s.flash.mState, 0);

    // Enter, press, release and leave must all pass without a control and without asking the host
    // for a cursor.
    s.manager.MouseMove(15, 26);
    s.manager.MouseDown(15, 26, 1);
    s.manager.MouseUp(15, 26, 1);
    s.manager.MouseMove(150, 90);
    EXPECT_EQ(s.log.Joined(), "");

    // Set after the widget was resized: the background is painted during Draw, so the new colour
    // still takes effect.
    s.flash.mBackgroundColor = Color(0, 255, 0);
    ASSERT_NE(s.flash.mSurfaceImage, nullptr);
    EXPECT_EQ(s.flash.mSurfaceImage->mWidth, 100);
    MemoryImage target;
    target.Create(100, 50);
    Graphics g(&target);
    s.flash.Draw(&g);
    EXPECT_FALSE(s.flash.mDirty);
    EXPECT_EQ(ColorName(target.GetBits()[25 * 100 + 50]), "green");
}

} // namespace

}  // namespace FlashWidgetTest
