// A full-screen flip chain whose frame fills only the middle rows of the mode, as a game smaller
// than a taller screen draws it, shown through a gamma ramp in a real window (SDL's dummy video
// driver). Whatever lands in the black bars, by any road, must reach the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/DirectDraw.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "support/DDSurfaces.h"

namespace DirectDrawFlipTest {

namespace {

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcA(hwnd, message, w, l);
}

// Far beyond the test, so that only what the presents find changed reaches the window.
constexpr uint32_t kNoTimedRefreshMs = 10 * 60 * 1000;
const int kBar = 40; // rows above and below the frame

struct Chain {
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* back = nullptr;
    IDirectDrawGammaControl* gamma = nullptr;
    IDirectDrawSurface* frame = nullptr; // the game's frame, blitted between the bars
    ~Chain()
    {
        for (IUnknownLike* o : std::initializer_list<IUnknownLike*>{frame, gamma, back, primary, dd})
            if (o)
                o->Release();
    }
};

class LetterboxedFlipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Orvo::Platform::Shutdown();
        if (!Orvo::Platform::Startup(Orvo::Platform::BackendKind::Sdl))
            GTEST_SKIP() << "no SDL video";
        DirectDrawResetConfig();
        DirectDrawConfig& config = DirectDrawGetConfig();
        config.headless = false;
        config.captureWindow = true;
        config.wholeFrameMs = kNoTimedRefreshMs;
        mWidth = GetSystemMetrics(SM_CXSCREEN);
        mHeight = GetSystemMetrics(SM_CYSCREEN);
        ASSERT_GT(mHeight, 4 * kBar);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &WindowProc;
        wc.lpszClassName = "MainWindow";
        ASSERT_TRUE(RegisterClassA(&wc));
        mHwnd = CreateWindowExA(0, "MainWindow", "Flip", WS_POPUP, 0, 0, mWidth, mHeight, nullptr);
        ASSERT_NE(mHwnd, nullptr);
        ShowWindow(mHwnd, SW_SHOW);
    }
    void TearDown() override
    {
        DirectDrawResetConfig();
        Orvo::Platform::Shutdown();
    }

    // A chain at the screen's size (so the window takes the rows unscaled) cleared with a lock as
    // the game does, and a ramp that maps black to grey, so a bar shown wrongly cannot hide.
    // `clear` may put more into the back buffer while it is locked.
    void MakeChain(Chain& c, const std::function<void(uint8_t*, int)>& clear = nullptr)
    {
        ASSERT_EQ(DirectDrawCreate(nullptr, &c.dd, nullptr), DD_OK);
        ASSERT_EQ(c.dd->SetCooperativeLevel(mHwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(c.dd->SetDisplayMode(uint32_t(mWidth), uint32_t(mHeight), 32), DD_OK);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        ASSERT_EQ(c.dd->CreateSurface(&desc, &c.primary, nullptr), DD_OK);
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        ASSERT_EQ(c.primary->GetAttachedSurface(&caps, &c.back), DD_OK);
        for (IDirectDrawSurface* s : {c.primary, c.back}) {
            DDSURFACEDESC d{};
            d.dwSize = sizeof(d);
            ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
            for (uint32_t y = 0; y < d.dwHeight; ++y)
                std::memset(static_cast<uint8_t*>(d.lpSurface) + y * size_t(d.lPitch), 0, d.dwWidth * 4);
            if (s == c.back && clear)
                clear(static_cast<uint8_t*>(d.lpSurface), d.lPitch);
            s->Unlock(nullptr);
        }
        ASSERT_EQ(c.primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&c.gamma)), DD_OK);
        DDGAMMARAMP ramp{};
        for (int i = 0; i < 256; ++i) {
            ramp.red[i] = uint16_t((32 + i * 3 / 4) * 256);
            ramp.green[i] = uint16_t((255 - i) * 256);
            ramp.blue[i] = uint16_t((16 + i / 2) * 256);
        }
        ASSERT_EQ(c.gamma->SetGammaRamp(0, &ramp), DD_OK);
        c.frame = OrvoTest::CreateSurface(c.dd, uint32_t(mWidth), uint32_t(mHeight - 2 * kBar), nullptr,
                                          DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(c.frame, nullptr);
    }

    // One frame of the game: its picture (moved a little each time) between the bars, then a flip.
    void Frame(Chain& c, int n)
    {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        ASSERT_EQ(c.frame->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        for (uint32_t y = 0; y < d.dwHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * size_t(d.lPitch));
            for (uint32_t x = 0; x < d.dwWidth; ++x)
                row[x] = ((x + uint32_t(n) * 3) / 16 + y / 16) % 2 ? 0x00C08040u : 0x00102030u;
        }
        c.frame->Unlock(nullptr);
        DDRECT to{0, kBar, mWidth, mHeight - kBar};
        ASSERT_EQ(c.back->Blt(&to, c.frame, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        ASSERT_EQ(c.primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    }

    // The window shows the ramped frame the flip kept, converted afresh, pixel for pixel.
    void ExpectWindowShowsFrame(const char* when)
    {
        SCOPED_TRACE(when);
        std::vector<uint32_t> frame, shown;
        int fw = 0, fh = 0, sw = 0, sh = 0;
        ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, fw, fh));
        ASSERT_TRUE(DirectDrawGetWindowCapture(shown, sw, sh));
        ASSERT_EQ(sw, fw);
        ASSERT_EQ(sh, fh);
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(shown[i], frame[i]) << "pixel " << i % size_t(fw) << "," << i / size_t(fw);
    }

    HWND mHwnd = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

// Each way of writing into a back buffer, aimed at a bar outside all its frames so far: the flip
// after it must show it, and the next one (the other buffer, which never held it) take it away.
TEST_F(LetterboxedFlipTest, WritesIntoTheBarsReachTheWindow)
{
    // Each write gets the chain and the mode's width and height.
    using Write = std::function<void(Chain&, int, int)>;
    const struct {
        const char* name;
        Write write;
    } cases[] = {
        {"a blit into the top bar",
         [](Chain& c, int, int) {
             DDRECT to{10, 5, 74, 21}, from{0, 0, 64, 16};
             ASSERT_EQ(c.back->Blt(&to, c.frame, &from, DDBLT_WAIT, nullptr), DD_OK);
         }},
        {"a lock of one row of the bottom bar",
         [](Chain& c, int width, int height) {
             DDRECT row{0, height - 3, width, height - 2};
             DDSURFACEDESC d{};
             d.dwSize = sizeof(d);
             ASSERT_EQ(c.back->Lock(&row, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
             auto* p = static_cast<uint32_t*>(d.lpSurface);
             for (int x = 0; x < width; x += 3)
                 p[x] = 0x00FF8000u;
             c.back->Unlock(nullptr);
         }},
        {"a colour fill in the top bar",
         [](Chain& c, int, int) {
             DDBLTFX fx{};
             fx.dwSize = sizeof(fx);
             fx.dwFillColor = 0x0000FF00u;
             DDRECT to{100, 2, 300, 30};
             ASSERT_EQ(c.back->Blt(&to, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
         }},
        {"a cursor drawn with its colour key in the bottom bar",
         [](Chain& c, int, int height) {
             IDirectDrawSurface* cursor =
                 OrvoTest::CreateSurface(c.dd, 16, 16, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
             ASSERT_NE(cursor, nullptr);
             DDSURFACEDESC d{};
             d.dwSize = sizeof(d);
             ASSERT_EQ(cursor->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
             for (int y = 0; y < 16; ++y)
                 for (int x = 0; x < 16; ++x)
                     reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * size_t(d.lPitch))[x] =
                         x <= y ? 0x00FFFFFFu : 0x00FF00FFu;
             cursor->Unlock(nullptr);
             DDCOLORKEY key{0x00FF00FFu, 0x00FF00FFu};
             ASSERT_EQ(cursor->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
             DDRECT to{500, height - 20, 516, height - 4};
             ASSERT_EQ(c.back->Blt(&to, cursor, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
             cursor->Release();
         }},
        {"a lock of the whole surface, as the 3D device takes it",
         [](Chain& c, int width, int) {
             DDSURFACEDESC d{};
             d.dwSize = sizeof(d);
             ASSERT_EQ(c.back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
             static_cast<uint32_t*>(d.lpSurface)[width / 2] = 0x00FFFFFFu;
             c.back->Unlock(nullptr);
         }},
        {"a device context's pixels",
         [](Chain& c, int, int height) {
             DDSurfaceDC* dc = nullptr;
             ASSERT_EQ(c.back->GetDC(&dc), DD_OK);
             auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dc->bits) + size_t(height - 1) * dc->pitch);
             row[7] = 0x00808080u;
             c.back->ReleaseDC(dc);
         }},
        {"a restore after the surfaces were lost",
         [](Chain& c, int, int) {
             DirectDrawLoseAllSurfaces();
             ASSERT_EQ(c.primary->Restore(), DD_OK);
             ASSERT_EQ(c.frame->Restore(), DD_OK);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Chain c;
        MakeChain(c);
        if (HasFatalFailure())
            return;
        for (int n = 0; n < 3; ++n) {
            Frame(c, n);
            ExpectWindowShowsFrame("a frame");
        }
        test.write(c, mWidth, mHeight);
        if (HasFatalFailure())
            return;
        Frame(c, 3);
        ExpectWindowShowsFrame("the flip after the write");
        Frame(c, 4);
        ExpectWindowShowsFrame("the flip back to the other buffer");
        Frame(c, 5);
        ExpectWindowShowsFrame("the written buffer again");
        if (HasFatalFailure())
            return;
    }
}

// A clear to black is not counted as written, but what the same first lock puts into a bar is.
TEST_F(LetterboxedFlipTest, TheFirstLockCountsWhatItLeavesInTheBars)
{
    Chain c;
    MakeChain(c, [this](uint8_t* pixels, int pitch) {
        reinterpret_cast<uint32_t*>(pixels + size_t(mHeight - 5) * size_t(pitch))[3] = 0x00FFFF00u;
        reinterpret_cast<uint32_t*>(pixels + size_t(2) * size_t(pitch))[mWidth - 1] = 0x000000FFu;
    });
    for (int n = 0; n < 4; ++n) {
        Frame(c, n);
        ExpectWindowShowsFrame(("frame " + std::to_string(n)).c_str());
        if (HasFatalFailure())
            return;
    }
}

} // namespace

} // namespace DirectDrawFlipTest
