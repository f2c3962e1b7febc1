/*
 * Runs a DDInterface against a DirectDraw whose desktop, failures and lost surfaces the tests
 * choose, and checks what it reports and what reaches the screen. A test sets the configuration,
 * calls Init for a window or full screen, usually paints the draw surface with a known pattern,
 * calls Redraw, and compares the presented frame or the raw surfaces with that pattern. The later
 * tests do the same with a cursor, moved either by a wanted position that the next Redraw picks up
 * or at once from a second thread. The DirectDraw configuration and the platform back end are
 * global, so they have to be put back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "platform/Platform.h"
#include "ImageFixtures.h"

namespace DDInterfaceTest {

using namespace Orvo;

namespace {

// A handle the window layer does not know: nothing reaches a screen, and client queries fail.
void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

// The application and the display point at each other: the display is built from the application
// and then stored in its mDDInterface. The fixture never deletes mDisplay itself, so a test that
// replaces it must update both pointers.
class DDInterfaceTest : public ::testing::Test {
protected:
    // Init is left to each test, because the configuration, the size and the choice of window or
    // full screen must be settled before it runs.
    void SetUp() override
    {
        DirectDrawResetConfig();
        DirectDrawGetConfig().desktopWidth = 1920;
        DirectDrawGetConfig().desktopHeight = 1080;
        mApp = std::make_unique<OrvoAppBase>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mDisplay = new DDInterface(mApp.get());
        mApp->mDDInterface = mDisplay;
    }
    void TearDown() override
    {
        // The application goes first, so whatever its destruction touches still runs under the
        // configuration the test chose.
        mApp.reset();
        DirectDrawResetConfig();
    }

    // Fills the draw surface through the screen image: each pixel gets f(x, y) as 0xRRGGBB.
    void FillScreen(uint32_t (*f)(int x, int y))
    {
        // Needs a successful Init first. A failed ASSERT in this helper leaves only the helper, so
        // the test itself would carry on with an unfilled surface.
        DDImage* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
        ASSERT_TRUE(screen->LockSurface());
        const DDSURFACEDESC& d = screen->mLockedDesc;
        for (uint32_t y = 0; y < d.dwHeight; ++y)
            for (uint32_t x = 0; x < d.dwWidth; ++x) {
                uint32_t rgb = f(int(x), int(y));
                // Each table turns an 8-bit channel into bits already in their place in the
                // surface's format, so the three are simply joined. Red 255 gives 0xF800 on a 565
                // desktop and 0x0000FF on a 32-bit BGR one.
                uint32_t v = mDisplay->mRedConvTable[(rgb >> 16) & 0xFF] |
                             mDisplay->mGreenConvTable[(rgb >> 8) & 0xFF] | mDisplay->mBlueConvTable[rgb & 0xFF];
                // The pitch is in bytes and may exceed width times pixel size, so the row is found
                // in bytes before the cast to a pixel type.
                uint8_t* row = static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch;
                if (d.ddpfPixelFormat.dwRGBBitCount == 16)
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
                else
                    reinterpret_cast<uint32_t*>(row)[x] = v;
            }
        screen->UnlockSurface();
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
};

TEST_F(DDInterfaceTest, ResultNames)
{
    const char* names[] = {"RESULT_OK",          "RESULT_FAIL",           "RESULT_DD_CREATE_FAIL",
                           "RESULT_SURFACE_FAIL", "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL",
                           "RESULT_INVALID_COLORDEPTH", "RESULT_UNKNOWN"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mDisplay->ResultToString(i), names[i]) << i;
    // Codes outside the table must fall back to the unknown name instead of indexing with a
    // negative number.
    EXPECT_EQ(mDisplay->ResultToString(-1), "RESULT_UNKNOWN");
}

TEST_F(DDInterfaceTest, InitFailuresGiveTheirCodeAndText)
{
    struct Case {
        const char* name;
        bool windowed;
        const char* call;
        // Number of calls of that name let through before the one that fails. A windowed start
        // creates the primary, the draw surface, the old cursor area and the new cursor area in
        // that order, so skips 0 to 3 pick out each of them.
        int skip;
        int result;
        // The step that failed followed by the name of the DirectDraw error, compared in full.
        const char* text;
    };
    const Case cases[] = {
        {"clipper", true, "CreateClipper", 0, 1, "CreateClipper Windowed: DDERR_OUTOFVIDEOMEMORY"},
        {"clipper full screen", false, "CreateClipper", 0, 1, "CreateClipper FullScreen: DDERR_OUTOFVIDEOMEMORY"},
        {"create", true, "DirectDrawCreateEx", 0, 2, "DirectDrawCreateEx: DDERR_OUTOFVIDEOMEMORY"},
        {"first version", true, "QueryInterface", 0, 2, "QueryrInterface IID_IDirectDraw: DDERR_OUTOFVIDEOMEMORY"},
        {"primary", true, "CreateSurface", 0, 3, "CreateSurface Windowed Primary: DDERR_OUTOFVIDEOMEMORY"},
        {"draw surface", true, "CreateSurface", 1, 3, "CreateSurface Windowed DrawSurface: DDERR_OUTOFVIDEOMEMORY"},
        {"old cursor area", true, "CreateSurface", 2, 3, "CreateSurface OldCursorArea: DDERR_OUTOFVIDEOMEMORY"},
        {"new cursor area", true, "CreateSurface", 3, 3, "CreateSurface NewCursorArea: DDERR_OUTOFVIDEOMEMORY"},
        {"full-screen primary", false, "CreateSurface", 0, 3, "CreateSurface FullScreen Primary: DDERR_OUTOFVIDEOMEMORY"},
        {"back buffer", false, "GetAttachedSurface", 0, 3, "GetAttachedSurface: DDERR_OUTOFVIDEOMEMORY"},
        {"full-screen draw surface", false, "CreateSurface", 1, 3,
         "CreateSurface FullScreen DrawSurface: DDERR_OUTOFVIDEOMEMORY"},
        // The release before the new start sets the normal level first.
        {"exclusive", false, "SetCooperativeLevel", 1, 4, "SetCooperativeLevel FullScreen: DDERR_OUTOFVIDEOMEMORY"},
        {"mode", false, "SetDisplayMode", 0, 5, "SetDisplayMode FullScreen: DDERR_OUTOFVIDEOMEMORY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case may have left armed, so that this case's skip is counted
        // from its own Init.
        DirectDrawClearFailures();
        // The final 1 limits the failure to a single call. Without that limit the second Init
        // below would fail too and recovery could not be tested.
        DirectDrawFailCall(c.call, DDERR_OUTOFVIDEOMEMORY, c.skip, 1);
        EXPECT_EQ(mDisplay->Init(kWindow, c.windowed), c.result);
        EXPECT_EQ(mDisplay->mErrorText, c.text);
        EXPECT_FALSE(mDisplay->mInitialized);
        // After a failed start there may be no surfaces at all, so Redraw has to refuse with false
        // and not touch them.
        EXPECT_FALSE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
        // The next attempt starts from nothing and succeeds.
        EXPECT_EQ(mDisplay->Init(kWindow, c.windowed), 0);
        EXPECT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    }
}

TEST_F(DDInterfaceTest, FirstVersionPathAndItsCreateFailure)
{
    DirectDrawGetConfig().createExAvailable = false;
    // The pointer is cleared before the delete so that the application never holds a dead display.
    // A new display is built because the one from SetUp was constructed while DirectDrawCreateEx
    // was still available.
    mApp->mDDInterface = nullptr;
    delete mDisplay;
    mDisplay = new DDInterface(mApp.get());
    mApp->mDDInterface = mDisplay;
    DirectDrawFailCall("DirectDrawCreate", DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(mDisplay->Init(kWindow, true), 2);
    EXPECT_EQ(mDisplay->mErrorText, "DirectDrawCreate: DDERR_NODIRECTDRAWHW");
    EXPECT_EQ(mDisplay->Init(kWindow, true), 0);
    // A null version 7 pointer beside a valid first-version one shows which path was taken; Redraw
    // must work with that alone.
    EXPECT_EQ(mDisplay->mDirectDraw7, nullptr);
    EXPECT_NE(mDisplay->mDirectDraw, nullptr);
    EXPECT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
}

TEST_F(DDInterfaceTest, DesktopAt24BitsIsAnInvalidColourDepth)
{
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::R8G8B8;
    EXPECT_EQ(mDisplay->Init(kWindow, true), 6);
    EXPECT_EQ(mDisplay->ResultToString(6), "RESULT_INVALID_COLORDEPTH");
}

// A renderer whose start fails with a text of its own, to show that the text travels through
// ErrorText into the display's mErrorText.
class Failing3D : public Display3DRenderer {
public:
    bool Init(DDInterface*) override
    {
        mError = "no device";
        return false;
    }
    void Cleanup() override {}
    void EndScene() override {}
    std::string& ErrorText() override { return mError; }
    std::string mError;
};

TEST_F(DDInterfaceTest, A3DStartThatFailsReportsTheRendererText)
{
    // The existing renderer is deleted before its pointer is overwritten, otherwise it would leak.
    // The new one is left to the display, as the test never deletes it.
    delete mDisplay->mD3DInterface;
    mDisplay->mD3DInterface = new Failing3D;
    mDisplay->mIs3D = true;
    EXPECT_EQ(mDisplay->Init(kWindow, true), 7);
    EXPECT_EQ(mDisplay->mErrorText, "3D init error: no device");
    // Code 7 has no name of its own, so the detail of a 3D failure is found only in mErrorText.
    EXPECT_EQ(mDisplay->ResultToString(7), "RESULT_UNKNOWN");
}

TEST_F(DDInterfaceTest, PixelFormatTablesFollowTheDesktop)
{
    struct Case {
        const char* name;
        DDDesktopFormat format;
        int bits;
        // Channels are scaled, not shifted. On 565, 128 * 31 / 255 is 15.56, cut to 15, and 15 <<
        // 11 is 0x7800; a plain 128 >> 3 would give 16 and 0x8000.
        uint32_t red255, red128, green255;
        int redShift, redBits, greenBits;
        bool rgbOrder;
    };
    const Case cases[] = {
        {"565", DDDesktopFormat::R5G6B5, 16, 0xF800, 0x7800, 0x07E0, 11, 5, 6, true},
        {"555", DDDesktopFormat::X1R5G5B5, 16, 0x7C00, 0x3C00, 0x03E0, 10, 5, 5, true},
        {"32", DDDesktopFormat::X8R8G8B8, 32, 0xFF0000, 0x800000, 0x00FF00, 16, 8, 8, true},
        {"32bgr", DDDesktopFormat::X8B8G8R8, 32, 0x0000FF, 0x000080, 0x00FF00, 0, 8, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same display is started again with another format, so stale tables or shifts from
        // the previous case would show up here.
        DirectDrawGetConfig().desktopFormat = c.format;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
        EXPECT_EQ(mDisplay->mRGBBits, c.bits);
        EXPECT_EQ(mDisplay->mRedConvTable[255], c.red255);
        EXPECT_EQ(mDisplay->mRedConvTable[128], c.red128);
        EXPECT_EQ(mDisplay->mGreenConvTable[255], c.green255);
        EXPECT_EQ(mDisplay->mRedShift, c.redShift);
        EXPECT_EQ(mDisplay->mRedBits, c.redBits);
        EXPECT_EQ(mDisplay->mGreenBits, c.greenBits);
        // The table is indexed by the sum of two channel values and gives that sum capped at the
        // channel's maximum. With 6 bits the sums run from 0 to 126, hence 127 entries, the last
        // of them 63, while a small sum such as 3 comes back unchanged.
        EXPECT_EQ(int(mDisplay->mGreenAddTable.size()), 2 * (1 << c.greenBits) - 1);
        EXPECT_EQ(mDisplay->mGreenAddTable.back(), (1 << c.greenBits) - 1);
        EXPECT_EQ(mDisplay->mGreenAddTable[3], 3);
        // This is a global, not a member, so it describes the display that was started last.
        EXPECT_EQ(gRGBOrder, c.rgbOrder);
    }
}

TEST_F(DDInterfaceTest, RefreshRateIsKeptBetween60And100)
{
    const struct {
        uint32_t reported;
        // The frame time is 1000 divided by the clamped rate, rounded down: 1000 / 60 gives 16 and
        // 1000 / 85 gives 11.
        int rate, millis;
    } cases[] = {{0, 60, 16}, {50, 60, 16}, {120, 100, 10}, {85, 85, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        DirectDrawGetConfig().monitorFrequency = c.reported;
        // Reset for each case, or the flag raised by the 120 Hz case could still be set when the
        // 85 Hz case expects it clear.
        mApp->mRefreshRateUnreliable = false;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
        EXPECT_EQ(mDisplay->mRefreshRate, c.rate);
        EXPECT_EQ(mDisplay->mMillisPerFrame, c.millis);
        EXPECT_EQ(mApp->mRefreshRateUnreliable, c.reported != 85);
    }
}

TEST_F(DDInterfaceTest, WindowedStartLogsTheDrawBufferAndTheApplicationsAspect)
{
    // The draw buffer's own aspect follows the size; the application's is 4:3 whatever the size,
    // and only a forced aspect would widen the window.
    const struct {
        int width, height;
        const char* requests;
    } cases[] = {
        {1280, 800, "Application requests 1280 x  800 [ 8: 5]"},
        {1024, 768, "Application requests 1024 x  768 [ 4: 3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requests);
        // Checked on each pass, so the second pass also shows that starting at 8:5 did not alter
        // the application's aspect.
        EXPECT_EQ(mApp->mAspect, AspectRatio(4, 3));
        mApp->mWidth = c.width;
        mApp->mHeight = c.height;
        testing::internal::CaptureStderr();
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.requests), std::string::npos) << log;
        EXPECT_NE(log.find("Hack aspect is                   [ 4: 3]"), std::string::npos) << log;
        EXPECT_EQ(mDisplay->mWindowWidth, c.width);
    }
}

TEST_F(DDInterfaceTest, FullScreenComposesTheModesFrameWhateverTheDesktop)
{
    // The wide logical size shows in a 1366 x 768 mode: buffer rows 32 to 799 unscaled at
    // columns 43 to 1322, black beside them; 1024 x 768 in its own mode one to one; any other
    // size stretched over the screen's own. The desktop's size changes none of that.
    struct Case {
        int appWidth, appHeight, desktopWidth, desktopHeight;
        int modeWidth, modeHeight;
        Rect shown;    // where the buffer lands in the mode's frame
        // Here 800 - 768 = 32 rows do not fit, and all of them are dropped from the top. The side
        // bars come from (1366 - 1280) / 2 = 43 columns.
        int firstRow;  // the buffer's first row shown
        int offsetY;   // mSourceOffsetY after a present
    } cases[] = {
        {1280, 800, 1280, 800, 1366, 768, Rect(43, 0, 1280, 768), 32, 32},
        {1280, 800, 1366, 768, 1366, 768, Rect(43, 0, 1280, 768), 32, 32},
        {1280, 800, 1920, 1080, 1366, 768, Rect(43, 0, 1280, 768), 32, 32},
        {1280, 800, 1024, 768, 1366, 768, Rect(43, 0, 1280, 768), 32, 32},
        {1024, 768, 1920, 1080, 1024, 768, Rect(0, 0, 1024, 768), 0, 0},
        {1024, 768, 800, 600, 1024, 768, Rect(0, 0, 1024, 768), 0, 0},
        {800, 600, 1600, 900, 1600, 900, Rect(0, 0, 1600, 900), 0, 0},
    };
    // The desktop size comes from the back end; headless lets the test choose it.
    Platform::Shutdown();
    ASSERT_TRUE(Platform::Startup(Platform::BackendKind::Headless));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.appWidth << "x" << c.appHeight << " on " << c.desktopWidth << "x"
                                        << c.desktopHeight);
        // Has to come before Init: in the 800 x 600 case the expected mode is the desktop's own
        // size.
        Platform::SetHeadlessDesktopSize(c.desktopWidth, c.desktopHeight);
        mApp->mWidth = c.appWidth;
        mApp->mHeight = c.appHeight;
        mApp->mWideScreen = c.appWidth == 1280;
        ASSERT_EQ(mDisplay->Init(kWindow, false), 0);
        EXPECT_EQ(mDisplay->mWindowWidth, c.modeWidth);
        EXPECT_EQ(mDisplay->mWindowHeight, c.modeHeight);
        EXPECT_EQ(mApp->mDisplayModeWidth, c.modeWidth);
        EXPECT_EQ(mApp->mDisplayModeHeight, c.modeHeight);
        EXPECT_EQ(mApp->mWidth, c.appWidth);
        EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, c.modeWidth, c.modeHeight));
        // Gives each buffer pixel its own colour, so a shift by a single row or column is noticed.
        // Blue and green hold the low bytes of x and y, red holds their high parts, and the 0x80
        // bit keeps the buffer apart from the black bars. Pixel (1279, 799) becomes 0xB41FFF.
        FillScreen([](int x, int y) { return uint32_t(((y & 0xFF) << 8) | (x & 0xFF)) | uint32_t(y >> 8) << 20 |
                                             uint32_t(x >> 8) << 16 | 0x800000u; });
        Rect dirty(0, 0, 10, 10);
        ASSERT_TRUE(mDisplay->Redraw(&dirty)); // the dirty rectangle is ignored
        EXPECT_EQ(mApp->mSourceOffsetY, c.offsetY);
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
        ASSERT_EQ(w, c.modeWidth);
        ASSERT_EQ(h, c.modeHeight);
        const Rect& r = c.shown;
        // The same pattern as the fill above, with the alpha of 255 that presented frames carry.
        // The two formulas must be changed together.
        auto buffer = [](int x, int y) {
            return 0xFF800000u | uint32_t(y >> 8) << 20 | uint32_t(x >> 8) << 16 | uint32_t(y & 0xFF) << 8 |
                   uint32_t(x & 0xFF);
        };
        // An unscaled frame shows the full buffer width and the buffer height less the dropped
        // rows: 1280 and 800 - 32 = 768. The 800 x 600 case, shown at 1600 x 900, fails this and
        // is judged by its corners only.
        if (r.mWidth != c.appWidth || r.mHeight != c.appHeight - c.firstRow) {
            // Stretched: the buffer's corners land on the frame's corners.
            EXPECT_EQ(frame[0], buffer(0, 0));
            EXPECT_EQ(frame.back(), buffer(c.appWidth - 1, c.appHeight - 1));
            continue;
        }
        // Unscaled: every pixel of the frame is the buffer's pixel under it, or black beside it.
        int wrong = 0;
        // A frame holds up to 1366 * 768 pixels, about a million, so the scan gives up after five
        // wrong ones to keep a failure readable.
        for (int y = 0; y < h && wrong < 5; ++y)
            for (int x = 0; x < w && wrong < 5; ++x) {
                // Only columns are tested, because in the unscaled cases the shown area fills the
                // full height of the mode.
                const bool inside = x >= r.mX && x < r.mX + r.mWidth;
                const uint32_t want = inside ? buffer(x - r.mX, y - r.mY + c.firstRow) : 0xFF000000u;
                const uint32_t got = frame[size_t(y) * w + x];
                if (got != want) {
                    ADD_FAILURE() << "frame (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
                    ++wrong;
                }
            }
    }
    // The back end and its desktop size outlive the test, so both are put back for whatever runs
    // next.
    Platform::SetHeadlessDesktopSize(1920, 1080);
    Platform::Shutdown();
}

TEST_F(DDInterfaceTest, FullScreenFlipsOrBlitsOnATablet)
{
    ASSERT_EQ(mDisplay->Init(kWindow, false), 0);
    EXPECT_TRUE(mDisplay->HasGammaControl());
    ASSERT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_EQ(DirectDrawCallCount("Flip"), 1);
    // A tablet presents by blit and flips to the desktop surface at start.
    mApp->mFlipAllowed = false;
    // The flag is changed before this Init because the start itself has to act on it, by flipping
    // to the desktop surface.
    ASSERT_EQ(mDisplay->Init(kWindow, false), 0);
    EXPECT_EQ(DirectDrawCallCount("FlipToGDISurface"), 1);
    ASSERT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    // The count is cumulative: still 1 means that the second Redraw presented without a flip.
    EXPECT_EQ(DirectDrawCallCount("Flip"), 1);
}

TEST_F(DDInterfaceTest, WindowedPresentShowsTheDirtyRectangleAndRecoversFromALostSurface)
{
    DirectDrawGetConfig().desktopFormat = DDDesktopFormat::R5G6B5;
    ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    EXPECT_FALSE(mDisplay->HasGammaControl());
    FillScreen([](int x, int) { return x < 512 ? 0xFF0000u : 0x0000FFu; });
    // Spans columns 500 to 519, across the colour edge at 512.
    Rect dirty(500, 10, 20, 5);
    ASSERT_TRUE(mDisplay->Redraw(&dirty));
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 5);
    // The presented frame is only the dirty rectangle, so index 11 is column 511, the last red
    // one, and index 12 is column 512, the first blue one. Full 5-bit channels come back as 255.
    EXPECT_EQ(frame[11], 0xFFFF0000u);
    EXPECT_EQ(frame[12], 0xFF0000FFu);

    DirectDrawLoseAllSurfaces();
    // Redraw does not repair lost surfaces itself. It reports false, and the caller has to run
    // Init again.
    EXPECT_FALSE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_EQ(mDisplay->mErrorText, "Redraw Windowed: DDERR_SURFACELOST");
    ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    EXPECT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_EQ(mDisplay->mInitCount, 2);
}

TEST_F(DDInterfaceTest, CursorWithoutImageOnlyRecordsPositions)
{
    ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    int presents = DirectDrawPresentCount();
    mDisplay->SetCursorPos(30, 40);
    int x = 0, y = 0;
    mDisplay->GetDrawnCursorPos(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_FALSE(mDisplay->mCursorShown);
    EXPECT_EQ(DirectDrawPresentCount(), presents);
    // The return value says whether the image changed, and there was none to begin with.
    EXPECT_FALSE(mDisplay->SetCursorImage(nullptr));
}

// The colour of a surface's pixel as 0xRRGGBB (32-bit desktop).
uint32_t SurfacePixel(IDirectDrawSurface* surface, int x, int y)
{
    // DirectDraw requires dwSize to be filled in before the call.
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    // On failure the result is a colour that none of the patterns or the cursor use, so a failed
    // lock shows as a mismatch.
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return 0xDEADu;
    const uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch)[x];
    surface->Unlock(nullptr);
    // The top byte of a 32-bit pixel is not part of the colour, so it is masked off before
    // comparing.
    return v & 0xFFFFFFu;
}

// Varies with both coordinates, so background restored from the wrong place is noticed. Its blue
// is 0x40 throughout, so it can never equal the cursor colour or black.
uint32_t Backdrop(int x, int y) { return uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40); }

constexpr uint32_t kCursorColour = 0x00FF00u;

TEST_F(DDInterfaceTest, WindowedCursorIsInEachPresentedFrameButNeverLeftInTheDrawing)
{
    ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    FillScreen(&Backdrop);
    auto cursor = OrvoTestImages::Filled(8, 8, 0xFF000000u | kCursorColour);
    EXPECT_TRUE(mDisplay->SetCursorImage(cursor.get()));
    EXPECT_FALSE(mDisplay->SetCursorImage(cursor.get()));
    struct Step {
        int x, y;
    } steps[] = {{100, 100}, {300, 200}, {1020, 4}}; // the last one's area reaches past the corner
    int lastX = -1, lastY = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.x << "," << step.y);
        // Only records the position; the cursor appears there with the next Redraw.
        mDisplay->SetWantedCursorPos(step.x, step.y);
        ASSERT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
        ASSERT_EQ(w, 1024);
        auto shown = [&](int x, int y) { return frame[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu; };
        // The 8 x 8 image is centred on the position: (x - 4, y - 4) to (x + 3, y + 3).
        EXPECT_EQ(shown(step.x - 4, step.y - 4), kCursorColour);
        // For the step at 1020, 4 the image just fits, covering columns 1016 to 1023 and rows 0 to
        // 7.
        EXPECT_EQ(shown(std::min(step.x + 3, 1023), step.y + 3), kCursorColour);
        EXPECT_EQ(shown(step.x - 5, step.y), Backdrop(step.x - 5, step.y));
        // Negative on the first step, when there is no earlier position to check.
        if (lastX >= 0) {
            EXPECT_EQ(shown(lastX, lastY), Backdrop(lastX, lastY)) << "no trail where it was";
        }
        // The drawing itself never keeps the cursor.
        EXPECT_EQ(SurfacePixel(mDisplay->mDrawSurface, step.x, step.y), Backdrop(step.x, step.y));
        EXPECT_TRUE(mDisplay->mCursorShown);
        lastX = step.x, lastY = step.y;
    }
    // Moved on the screen by the cursor thread, then a present of a small part elsewhere: the
    // cursor is shown only at its new place.
    std::thread([&] { mDisplay->SetCursorPos(600, 600); }).join();
    EXPECT_EQ(SurfacePixel(mDisplay->mPrimarySurface, 600, 600), kCursorColour);
    mDisplay->SetWantedCursorPos(700, 650);
    Rect dirty(0, 0, 10, 10);
    ASSERT_TRUE(mDisplay->Redraw(&dirty));
    // The old place lies far outside the dirty rectangle, so the present must restore it
    // separately.
    EXPECT_EQ(SurfacePixel(mDisplay->mPrimarySurface, 600, 600), Backdrop(600, 600));
    EXPECT_EQ(SurfacePixel(mDisplay->mPrimarySurface, 700, 650), kCursorColour);
}

TEST_F(DDInterfaceTest, CursorThreadMovesTheCursorOnThePrimaryOverItsSavedBackground)
{
    struct Case {
        bool windowed;
        int startX, startY;
        std::vector<std::pair<int, int>> moves;
    } cases[] = {
        // Windowed: overlapping moves, then one far away.
        {true, 100, 100, {{104, 102}, {110, 109}, {500, 400}}},
        // Full screen on a wider desktop: the frame sits at x 240 between black bars, and a
        // cursor area reaching into the bar is cut at the frame's edge.
        {false, 600, 500, {{250, 500}, {262, 506}, {1000, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowed ? "windowed" : "full screen");
        ASSERT_EQ(mDisplay->Init(kWindow, c.windowed), 0);
        // Full screen scales the frame, so there it is one colour.
        if (c.windowed)
            FillScreen(&Backdrop);
        else
            FillScreen([](int, int) { return 0x204060u; });
        // Black, 0, stands for the area outside the presentation rectangle, and the coverage test
        // below relies on that to expect no cursor there. Neither fill colour is ever 0.
        auto background = [&](int x, int y) {
            if (c.windowed)
                return Backdrop(x, y);
            return mDisplay->mPresentationRect.Contains(x, y) ? 0x204060u : 0u;
        };
        auto cursor = OrvoTestImages::Filled(40, 40, 0xFF000000u | kCursorColour);
        mDisplay->SetCursorImage(cursor.get());
        mDisplay->SetWantedCursorPos(c.startX, c.startY);
        ASSERT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
        ASSERT_TRUE(mDisplay->mCursorShown);
        IDirectDrawSurface* primary = mDisplay->mPrimarySurface;
        EXPECT_EQ(SurfacePixel(primary, c.startX, c.startY), kCursorColour);
        int lastX = c.startX, lastY = c.startY;
        for (auto [x, y] : c.moves) {
            SCOPED_TRACE(testing::Message() << "to " << x << "," << y);
            // From another thread, as the cursor thread does.
            std::thread([&] { mDisplay->SetCursorPos(x, y); }).join();
            int drawnX = 0, drawnY = 0;
            mDisplay->GetDrawnCursorPos(drawnX, drawnY);
            EXPECT_EQ(drawnX, x);
            EXPECT_EQ(drawnY, y);
            // The 40 x 40 image covers (x - 20, y - 20) to (x + 19, y + 19).
            for (int py = std::min(y, lastY) - 24; py <= std::max(y, lastY) + 23; py += 3)
                for (int px = std::min(x, lastX) - 24; px <= std::max(x, lastX) + 23; px += 3) {
                    // Samples every third pixel over both the old and the new place, with a margin
                    // of 4 around them. Moving from 100 to 104, column 82 was under the old image
                    // (80 to 119) but is outside the new one (84 to 123), so it must show the
                    // background again.
                    const bool covered = px >= x - 20 && px < x + 20 && py >= y - 20 && py < y + 20 &&
                                         background(px, py) != 0u;
                    const uint32_t wanted = covered ? kCursorColour : background(px, py);
                    ASSERT_EQ(SurfacePixel(primary, px, py), wanted) << px << "," << py;
                }
            // Checked in a window only, as that is where the drawing was filled with the backdrop.
            if (c.windowed) {
                EXPECT_EQ(SurfacePixel(mDisplay->mDrawSurface, x, y), Backdrop(x, y)) << "the drawing is untouched";
            }
            lastX = x, lastY = y;
        }
        // Takes the image away from the display before the unique_ptr frees it at the end of this
        // pass.
        mDisplay->SetCursorImage(nullptr);
    }
}

TEST_F(DDInterfaceTest, ReleasingLeavesNoDirectDrawObjects)
{
    // A baseline is compared instead of zero, so objects that already exist before Init do not
    // matter. Going from full screen straight to a window also checks that the second Init
    // releases what the first one created.
    int before = DirectDrawLiveObjectCount();
    ASSERT_EQ(mDisplay->Init(kWindow, false), 0);
    ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    mDisplay->ReleaseSurfaces();
    EXPECT_EQ(DirectDrawLiveObjectCount(), before);
}

} // namespace

}  // namespace DDInterfaceTest
