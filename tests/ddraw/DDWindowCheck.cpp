// Opens the program's window, draws a test frame through Graphics on the screen image and
// presents it windowed, full screen and windowed again. On a desktop, what the window shows must
// be the frame kept in memory (byte for byte windowed; scaled into the desktop full screen).
// Headless, the kept frame must be the draw surface's pixels. Exit code 0 on success.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "support/PumpUntil.h"

using namespace Orvo;
using OrvoTest::PumpMessages;
using OrvoTest::PumpUntil;

namespace {

const int kWidth = 1024, kHeight = 768;
const uint32_t kBlocks[4] = {0xFFE03020, 0xFF20C040, 0xFF3050E0, 0xFFF0F0F0};

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcA(hwnd, message, w, l);
}

bool Fail(const char* what)
{
    std::fprintf(stderr, "ddraw_window_check: %s\n", what);
    return false;
}

// Far beyond any run of the check, so that no timed refresh sends an unchanged frame while the
// check counts what reaches the window; the refresh itself is checked when made due.
constexpr uint32_t kNoTimedRefreshMs = 10 * 60 * 1000;

// Presents the frame until the window has shown it at the size wanted twice running, messages
// pumped between: the desktop takes its time to give a window a new size.
bool ShowSettled(DDInterface* display, int width, int height, bool headless)
{
    if (headless)
        return display->Redraw(static_cast<const Rect*>(nullptr)) || Fail(display->mErrorText.c_str());
    bool failed = false;
    int sized = 0, lastW = 0, lastH = 0;
    const bool settled = PumpUntil([&] {
        if (!display->Redraw(static_cast<const Rect*>(nullptr))) {
            failed = true;
            return true;
        }
        std::vector<uint32_t> shot;
        const bool rightSize = DirectDrawGetWindowCapture(shot, lastW, lastH) && lastW == width && lastH == height;
        sized = rightSize ? sized + 1 : 0;
        return sized == 2;
    });
    if (failed)
        return Fail(display->mErrorText.c_str());
    if (!settled) {
        std::fprintf(stderr, "ddraw_window_check: window output %dx%d, want %dx%d\n", lastW, lastH, width, height);
        return Fail("the window did not settle at its size");
    }
    return true;
}

void DrawTestFrame(DDInterface* display)
{
    MemoryImage ramp;
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px[size_t(y) * 64 + x] = (uint32_t(x * 4) << 24) | 0xFFFF00u;
    ramp.SetBits(px.data(), 64, 64);
    Graphics g(display->GetScreenImage());
    g.SetColor(Color(16, 24, 48));
    g.FillRect(0, 0, kWidth, kHeight);
    // Solid blocks big enough to survive any scaling of the full-screen present.
    for (int i = 0; i < 4; ++i) {
        g.SetColor(Color(int(kBlocks[i])));
        g.FillRect(64 + i * 224, 96, 192, 192);
    }
    g.DrawImage(&ramp, 100, 400);
    g.DrawImageRotated(&ramp, 300.0f, 400.0f, 0.4);
    g.SetColor(Color::White);
    g.DrawLine(10, 700, 1000, 600);
}

bool SameColour(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

// Full screen: the frame is the whole desktop with the buffer scaled into the presentation
// rectangle, its aspect kept; the four blocks show there, and black around it.
bool CheckFullScreenPicture(const Rect& r, const std::vector<uint32_t>& pixels, int w, int h, const char* what)
{
    for (int i = 0; i < 4; ++i) {
        int fx = 64 + i * 224 + 96, fy = 96 + 96;
        int sx = r.mX + fx * r.mWidth / kWidth, sy = r.mY + fy * r.mHeight / kHeight;
        if (std::getenv("ORVO_DDRAW_DEBUG"))
            std::fprintf(stderr, "%s %dx%d at %d,%d: %08x\n", what, w, h, sx, sy, pixels[size_t(sy) * w + sx]);
        if (!SameColour(pixels[size_t(sy) * w + sx], kBlocks[i]))
            return Fail("full-screen output does not show the frame");
    }
    if (r.mX > 0 && (pixels[size_t(h / 2) * w + r.mX - 1] & 0xFFFFFFu) != 0)
        return Fail("full-screen output is not black beside the frame");
    if (r.mY > 0 && (pixels[size_t(r.mY - 1) * w + w / 2] & 0xFFFFFFu) != 0)
        return Fail("full-screen output is not black above the frame");
    return true;
}

bool CheckPresent(DDInterface* display, bool windowed, bool headless)
{
    std::vector<uint32_t> frame;
    int fw = 0, fh = 0;
    if (!DirectDrawGetPresentedFrame(frame, fw, fh))
        return Fail("no frame kept");
    if (fw != (windowed ? kWidth : display->mWindowWidth) || fh != (windowed ? kHeight : display->mWindowHeight))
        return Fail("kept frame has the wrong size");
    if (!windowed) {
        // The application's own size is its full-screen mode, shown one to one.
        if (display->mWindowWidth != kWidth || display->mWindowHeight != kHeight ||
            !(display->mPresentationRect == Rect(0, 0, kWidth, kHeight)))
            return Fail("full screen is not the application's own mode");
        if (!CheckFullScreenPicture(display->mPresentationRect, frame, fw, fh, "frame"))
            return false;
    }
    if (headless) {
        if (!windowed)
            return true;
        // The kept frame is what the draw surface holds.
        auto* screen = static_cast<DDImage*>(display->GetScreenImage());
        const uint32_t* bits = screen->GetBits();
        if (!bits)
            return Fail("screen not readable");
        for (int y = 0; y < kHeight; ++y)
            if (std::memcmp(&frame[size_t(y) * fw], bits + size_t(y) * kWidth, size_t(kWidth) * 4) != 0)
                return Fail("kept frame differs from the draw surface");
        return true;
    }
    std::vector<uint32_t> shot;
    int sw = 0, sh = 0;
    if (!DirectDrawGetWindowCapture(shot, sw, sh))
        return Fail("nothing read back from the window");
    if (!windowed) {
        // The desktop keeps its own mode: the mode's frame fills it with its aspect kept.
        if (sw != GetSystemMetrics(SM_CXSCREEN) || sh != GetSystemMetrics(SM_CYSCREEN))
            return Fail("full-screen output is not the desktop's size");
        const int shownW = std::min(sw, sh * kWidth / kHeight), shownH = std::min(sh, sw * kHeight / kWidth);
        return CheckFullScreenPicture(Rect((sw - shownW) / 2, (sh - shownH) / 2, shownW, shownH), shot, sw, sh,
                                      "shot");
    }
    if (sw != fw || sh != fh)
        return Fail("window output is not the frame's size");
    for (size_t i = 0; i < shot.size(); ++i)
        if ((shot[i] | 0xFF000000u) != frame[i])
            return Fail("window shows other pixels than the frame");
    return true;
}

// A windowed present leaves in the primary what the window shows: the draw surface at the
// client area's place on the desktop.
bool PrimaryHoldsTheFrame(DDInterface* display, HWND hwnd)
{
    const uint32_t* bits = static_cast<DDImage*>(display->GetScreenImage())->GetBits();
    POINT origin{};
    ClientToScreen(hwnd, &origin);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    if (!bits || FAILED(display->mPrimarySurface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return Fail("primary or draw surface not readable");
    bool same = origin.x >= 0 && origin.y >= 0 && uint32_t(origin.x + kWidth) <= d.dwWidth &&
                uint32_t(origin.y + kHeight) <= d.dwHeight;
    // A 16-bit primary holds the draw surface's own pixels, which the screen image's words only
    // describe.
    DDSURFACEDESC drawn{};
    drawn.dwSize = sizeof(drawn);
    if (same && d.ddpfPixelFormat.dwRGBBitCount == 16) {
        if (FAILED(display->mDrawSurface->Lock(nullptr, &drawn, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
            display->mPrimarySurface->Unlock(nullptr);
            return Fail("draw surface not readable");
        }
        for (int y = 0; same && y < kHeight; ++y)
            same = std::memcmp(static_cast<const uint8_t*>(d.lpSurface) + size_t(origin.y + y) * size_t(d.lPitch) +
                                   size_t(origin.x) * 2,
                               static_cast<const uint8_t*>(drawn.lpSurface) + size_t(y) * size_t(drawn.lPitch),
                               size_t(kWidth) * 2) == 0;
        display->mDrawSurface->Unlock(nullptr);
        display->mPrimarySurface->Unlock(nullptr);
        return same || Fail("the primary does not hold the presented frame");
    }
    for (int y = 0; same && y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) +
                                                            size_t(origin.y + y) * size_t(d.lPitch)) +
                          origin.x;
        for (int x = 0; same && x < kWidth; ++x)
            same = (row[x] | 0xFF000000u) == bits[size_t(y) * kWidth + x];
    }
    display->mPrimarySurface->Unlock(nullptr);
    return same || Fail("the primary does not hold the presented frame");
}

// Windowed and unramped, the last present left in the window exactly the draw surface's pixels.
bool WindowShowsScreen(DDInterface* display, const char* what)
{
    std::vector<uint32_t> shot;
    int sw = 0, sh = 0;
    const uint32_t* bits = static_cast<DDImage*>(display->GetScreenImage())->GetBits();
    if (!DirectDrawGetWindowCapture(shot, sw, sh) || sw != kWidth || sh != kHeight || !bits)
        return Fail((std::string(what) + " not read back").c_str());
    // A 16-bit pixel widened to 8 bits a channel may fill its low bits either way: only the bits
    // a 5-6-5 pixel holds count.
    const uint32_t held = display->mRGBBits == 16 ? 0xFFF8FCF8u : 0xFFFFFFFFu;
    for (size_t i = 0; i < shot.size(); ++i)
        if (((shot[i] | 0xFF000000u) & held) != (bits[i] & held)) {
            char at[96];
            std::snprintf(at, sizeof at, " (%08X, not %08X, at %zu, %zu)", shot[i] | 0xFF000000u, bits[i],
                          i % size_t(kWidth), i / size_t(kWidth));
            return Fail(("the window shows other pixels than the " + std::string(what) + at).c_str());
        }
    return true;
}

// Presenting the frame the window already shows leaves the window alone; a frame with one
// block changed is shown, and (windowed, unramped) the window then shows exactly the new frame.
// Once the timed refresh is due, the unchanged frame goes whole.
bool UnchangedFramesAreNotShownAgain(DDInterface* display, bool exact)
{
    auto present = [&](const char* what) {
        const int before = DirectDrawWindowPresentCount();
        if (!display->Redraw(static_cast<const Rect*>(nullptr))) {
            Fail(what);
            return -1;
        }
        return DirectDrawWindowPresentCount() - before;
    };
    DrawTestFrame(display);
    if (present("present failed") < 0)
        return false;
    if (present("present failed") != 0)
        return Fail("an unchanged frame reached the window again");
    struct Change {
        Rect rect;
        uint32_t colour;
    };
    // The first row, a block in the middle, and the last row, each alone.
    const Change changes[] = {{Rect(0, 0, kWidth, 1), 0xFF102030},
                              {Rect(500, 300, 40, 30), 0xFFC0FFEE},
                              {Rect(kWidth - 1, kHeight - 1, 1, 1), 0xFF00FF00}};
    for (const Change& change : changes) {
        Graphics g(display->GetScreenImage());
        g.SetColor(Color(int(change.colour)));
        g.FillRect(change.rect);
        if (present("present failed") != 1)
            return Fail("a changed frame did not reach the window");
        if (exact && !WindowShowsScreen(display, "changed frame"))
            return false;
    }
    if (present("present failed") != 0)
        return Fail("the changed frame reached the window twice");
    DirectDrawConfig& config = DirectDrawGetConfig();
    const uint32_t interval = config.wholeFrameMs;
    config.wholeFrameMs = 0;
    const int refreshed = present("present failed");
    config.wholeFrameMs = interval;
    if (refreshed != 1)
        return Fail("a due refresh did not send the unchanged frame");
    return !exact || WindowShowsScreen(display, "refreshed frame");
}

// Full screen through a gamma ramp: every present converts the frame, and the converted frame
// decides what reaches the window; a new ramp alone changes it.
bool RampedFramesAreNotShownAgain(DDInterface* display)
{
    if (!display->HasGammaControl())
        return true;
    uint16_t ramp[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            ramp[c][i] = uint16_t(std::min(255, i + 8 * c + 4) * 257);
    DrawTestFrame(display);
    display->Redraw(static_cast<const Rect*>(nullptr));
    if (!display->SetGammaRamp(ramp))
        return Fail("ramp not set");
    const int before = DirectDrawWindowPresentCount();
    if (!display->Redraw(static_cast<const Rect*>(nullptr)) || DirectDrawWindowPresentCount() != before + 1)
        return Fail("a new ramp did not reach the window");
    bool ok = UnchangedFramesAreNotShownAgain(display, false);
    // A frame that moved in one small block puts only that block (scaled into the full screen,
    // about 47x35 here) through the ramp, where the renderer keeps the rows it was given (SDL's
    // software one).
    if (ok) {
        Graphics g(display->GetScreenImage());
        g.SetColor(Color(int(0xFF803010)));
        g.FillRect(Rect(300, 200, 40, 30));
        if (!display->Redraw(static_cast<const Rect*>(nullptr)))
            ok = Fail("present failed");
        const int ramped = DirectDrawLastRampedPixels();
        if (ok && (ramped <= 0 || (DirectDrawWindowRendererName() == "software" && ramped > 4000))) {
            std::fprintf(stderr, "ddraw_window_check: %d pixels ramped for a block of 40x30\n", ramped);
            ok = Fail("a small change did not ramp only what changed");
        }
    }
    // The primary written through a lock, with no present: the window still shows the frame
    // before, and the next frame, which holds the lock's colour in a block, is ramped there too.
    if (ok) {
        Graphics g(display->GetScreenImage());
        g.SetColor(Color(int(0xFF40E080)));
        g.FillRect(Rect(100, 100, 200, 100));
        // The block's pixels as the draw surface holds them.
        uint32_t colour = 0;
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        if (SUCCEEDED(display->mDrawSurface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
            std::memcpy(&colour, static_cast<const uint8_t*>(d.lpSurface) + 150 * size_t(d.lPitch) + 150 * 4, 4);
            display->mDrawSurface->Unlock(nullptr);
        }
        if (FAILED(display->mPrimarySurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) {
            ok = Fail("primary not lockable");
        } else {
            for (uint32_t y = 0; y < d.dwHeight; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * size_t(d.lPitch));
                std::fill(row, row + d.dwWidth, colour);
            }
            display->mPrimarySurface->Unlock(nullptr);
            if (!display->Redraw(static_cast<const Rect*>(nullptr)))
                ok = Fail("present failed");
        }
    }
    // What the window shows after the changed rows went alone is the frame converted afresh:
    // another ramp and back again convert every row.
    std::vector<uint32_t> changed, fresh;
    int cw = 0, ch = 0, fw = 0, fh = 0;
    if (ok && !DirectDrawGetWindowCapture(changed, cw, ch))
        ok = Fail("ramped frame not read back");
    uint16_t other[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            other[c][i] = uint16_t((255 - i) * 257);
    if (ok && (!display->SetGammaRamp(other) || !display->Redraw(static_cast<const Rect*>(nullptr)) ||
               !display->SetGammaRamp(ramp) || !display->Redraw(static_cast<const Rect*>(nullptr)) ||
               !DirectDrawGetWindowCapture(fresh, fw, fh)))
        ok = Fail("ramped frame not presented afresh");
    if (ok && (cw != fw || ch != fh || changed != fresh))
        ok = Fail("the window shows other pixels than the ramped frame converted afresh");
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            ramp[c][i] = uint16_t(i * 257);
    display->SetGammaRamp(ramp);
    return ok;
}

bool Run(const char* expectRenderer, int desktopBits)
{
    const char* env = std::getenv("ORVO_HEADLESS");
    const bool headless = env && std::strcmp(env, "1") == 0;
    using namespace Orvo::Platform;
    if (!Startup(headless ? BackendKind::Headless : BackendKind::Sdl))
        return Fail("the back end did not start");
    DirectDrawResetConfig();
    DirectDrawConfig& config = DirectDrawGetConfig();
    config.headless = headless;
    config.captureWindow = !headless;
    config.desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    config.desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    config.wholeFrameMs = kNoTimedRefreshMs;

    WNDCLASSA wc{};
    wc.lpfnWndProc = &WindowProc;
    wc.lpszClassName = "MainWindow";
    if (!RegisterClassA(&wc))
        return Fail("class not registered");
    HWND hwnd = CreateWindowExA(0, "MainWindow", "Display check", WS_POPUP, 0, 0, kWidth, kHeight, nullptr);
    if (!hwnd)
        return Fail("window not created");
    ShowWindow(hwnd, SW_SHOW);

    bool ok = true;
    {
        auto app = std::make_unique<OrvoAppBase>();
        app->mWidth = kWidth;
        app->mHeight = kHeight;
        auto* display = new DDInterface(app.get());
        app->mDDInterface = display;
        const bool modes[3] = {true, false, true};
        for (bool windowed : modes) {
            if (display->Init(hwnd, windowed) != 0) {
                ok = Fail(display->mErrorText.c_str());
                break;
            }
            // A window draws in the desktop's pixels; full screen sets the application's own mode.
            const int bits = windowed ? desktopBits : app->mBitsPerPixel;
            if (desktopBits && display->mRGBBits != bits) {
                ok = Fail(("the display draws at " + std::to_string(display->mRGBBits) + " bits per pixel " +
                           (windowed ? "in a window" : "full screen") + ", not " + std::to_string(bits))
                              .c_str());
                break;
            }
            PumpMessages();
            // The application gives a window its client size again when it leaves full screen.
            if (windowed)
                MoveWindow(hwnd, 0, 0, kWidth, kHeight, false);
            DrawTestFrame(display);
            if (!ShowSettled(display, windowed ? kWidth : GetSystemMetrics(SM_CXSCREEN),
                             windowed ? kHeight : GetSystemMetrics(SM_CYSCREEN), headless)) {
                ok = false;
                break;
            }
            if (!CheckPresent(display, windowed, headless) || (windowed && !PrimaryHoldsTheFrame(display, hwnd))) {
                ok = false;
                break;
            }
            if (!headless && !windowed && !RampedFramesAreNotShownAgain(display)) {
                ok = false;
                break;
            }
        }
        // Without a kept frame the window is fed straight from the draw surface.
        if (ok && !headless) {
            config.keepPresentedFrame = false;
            MoveWindow(hwnd, 0, 0, kWidth, kHeight, false);
            if (display->Init(hwnd, true) != 0)
                ok = Fail(display->mErrorText.c_str());
            DrawTestFrame(display);
            ok = ok && ShowSettled(display, kWidth, kHeight, false);
            ok = ok && WindowShowsScreen(display, "direct present");
            ok = ok && PrimaryHoldsTheFrame(display, hwnd);
            // A 16-bit window is still sent unchanged frames again: only what it shows is checked.
            if (display->mRGBBits != 16)
                ok = ok && UnchangedFramesAreNotShownAgain(display, true) && PrimaryHoldsTheFrame(display, hwnd);
        }
        app.reset();
    }
    DestroyWindow(hwnd);
    Shutdown();
    // The renderer the presents chose for the window, when the caller knows which it must be.
    if (ok && expectRenderer && DirectDrawWindowRendererName() != expectRenderer)
        ok = Fail(("the presents went through the renderer \"" + DirectDrawWindowRendererName() + "\"").c_str());
    return ok;
}

} // namespace

// Whether a GL driver was loaded into this process (Mesa's drivers and the LLVM under them).
std::string LoadedGlDriver()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char* name : {"/dri/", "libLLVM", "libGLX_mesa", "libgallium"})
            if (line.find(name) != std::string::npos)
                return line.substr(line.find('/'));
    return "";
}

// --expect-renderer=NAME: the renderer the presents must have gone through.
// --desktop-bits=N: the screen's bits per pixel, which the display must draw at in a window.
// --expect-no-gl-driver: on a machine without a graphics device, no GL driver may have been
// loaded to find out that GL would be a software one.
int main(int argc, char** argv)
{
    const char* expect = nullptr;
    bool noGlDriver = false;
    int desktopBits = 0;
    const std::string option = "--expect-renderer=", bitsOption = "--desktop-bits=";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind(option, 0) == 0)
            expect = argv[i] + option.size();
        if (std::string(argv[i]).rfind(bitsOption, 0) == 0)
            desktopBits = std::atoi(argv[i] + bitsOption.size());
        noGlDriver = noGlDriver || std::string(argv[i]) == "--expect-no-gl-driver";
    }
    if (!Run(expect, desktopBits))
        return 1;
    std::error_code error;
    const bool device = std::filesystem::exists("/dev/dri", error) || std::filesystem::exists("/dev/nvidiactl", error);
    if (noGlDriver && !device && !LoadedGlDriver().empty()) {
        Fail(("a GL driver was loaded: " + LoadedGlDriver()).c_str());
        return 1;
    }
    std::printf("ddraw_window_check: ok\n");
    return 0;
}
