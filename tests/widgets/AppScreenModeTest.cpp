// Screen modes, gamma and the video-memory switch of an application on the real display, image
// library and widget manager, headless: every switch keeps an image that lives only in a display
// surface, and the presented frame shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/DirectDraw.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "widgets/AppServices.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace AppScreenModeTest {

using namespace Orvo;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kProbeX = 300, kProbeY = 200, kProbeSize = 8;
constexpr int kSampleX = 900, kSampleY = 700;
const Color kBackdrop(40, 80, 120);

// Opaque colours with one transparent column, which a surface keeps as its colour key.
std::vector<uint32_t> ProbePixels()
{
    std::vector<uint32_t> bits(kProbeSize * kProbeSize);
    for (int y = 0; y < kProbeSize; ++y)
        for (int x = 0; x < kProbeSize; ++x)
            bits[size_t(y * kProbeSize + x)] =
                x == 2 ? 0u : 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 30) << 8 | 0x60u;
    return bits;
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

class Backdrop : public Widget {
public:
    Image* mProbe = nullptr;
    void Draw(Graphics* g) override
    {
        g->SetColor(kBackdrop);
        g->FillRect(0, 0, mWidth, mHeight);
        if (mProbe)
            g->DrawImage(mProbe, kProbeX, kProbeY);
    }
};

class ModesApp : public OrvoAppBase {
public:
    Backdrop* mBackdrop = new Backdrop();
    DDImage* mProbe = nullptr;
    std::vector<uint32_t> mProbeBits = ProbePixels();

    ModesApp()
    {
        mProductName = "AppScreenModes";
        mRegistryKey = "Quorvane\\AppScreenModes";
        mWidth = kWidth;
        mHeight = kHeight;
        mSkipCommandLine = true;
        InstallAppServices(this);
        std::filesystem::path folder = std::filesystem::path(GetSettingsPath()).parent_path();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // 2D to start with, so the probe really lives in a DirectDraw surface.
        RegistryWriteBoolean("Is3D", false);
        mBackdrop->Resize(0, 0, kWidth, kHeight);
        GetAppWidgetManager(this)->AddWidget(mBackdrop);
    }
    ~ModesApp() override
    {
        if (WidgetManager* manager = GetAppWidgetManager(this))
            manager->RemoveWidget(mBackdrop);
        delete mBackdrop;
        delete mProbe;
    }
    // No confirmation box for a renderer the test switched.
    void Shutdown() override
    {
        mUserChanged3D = false;
        OrvoAppBase::Shutdown();
    }

    void MakeProbe()
    {
        mProbe = new DDImage(GetAppDisplay(this));
        mProbe->SetBits(mProbeBits.data(), kProbeSize, kProbeSize);
        mProbe->mSurfaceWanted = true;
        mProbe->mDiscardBits = true;
        mProbe->ReapplyStorageOptions();
        mBackdrop->mProbe = mProbe;
    }

    // Draws the tree and presents it; the presented frame.
    std::vector<uint32_t> Present()
    {
        mBackdrop->Invalidate();
        mWidgetManager->RedrawDirty();
        PresentScreen(nullptr);
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        EXPECT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        if (w != kWidth || h != kHeight)
            frame.assign(size_t(kWidth) * kHeight, 0);
        return frame;
    }
};

uint32_t At(const std::vector<uint32_t>& frame, int x, int y)
{
    return frame[size_t(y) * kWidth + size_t(x)];
}

class AppScreenModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
        // A desktop of the application's size: full screen is then shown one to one.
        Platform::SetHeadlessDesktopSize(kWidth, kHeight);
        ASSERT_TRUE(Platform::Startup(Platform::BackendKind::Headless));
        WNDCLASSA windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &OrvoAppBase::AppWindowProc;
        windowClass.lpszClassName = "MainWindow";
        RegisterClassA(&windowClass);
    }
    void TearDown() override
    {
        Platform::Shutdown();
        Platform::SetHeadlessDesktopSize(1920, 1080);
        DirectDrawResetConfig();
    }
};

} // namespace

TEST_F(AppScreenModes, EverySwitchKeepsTheSurfaceImage)
{
    ModesApp app;
    app.MakeWindow();
    ASSERT_NE(GetAppDisplay(&app), nullptr);
    ASSERT_FALSE(app.Is3DAccelerated());
    app.MakeProbe();
    ASSERT_NE(app.mProbe->mSurface, nullptr);
    ASSERT_EQ(app.mProbe->mBits, nullptr) << "the surface is the only copy";

    struct Step {
        bool windowed, is3D, force;
    } steps[] = {
        {false, false, false}, // to full screen
        {false, true, false},  // renderer only, full screen
        {true, true, false},   // back to windowed, staying in 3D
        {true, false, false},  // renderer only, windowed
        {true, false, true},   // the same mode made again
        {false, true, false},  // window form and renderer at once
        {true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.windowed ? "windowed" : "full screen") + (s.is3D ? " 3D" : " 2D") +
                     (s.force ? " forced" : ""));
        app.SwitchScreenMode(s.windowed, s.is3D, s.force);
        EXPECT_EQ(app.mWindowed, s.windowed);
        EXPECT_EQ(app.mIsPhysWindowed, s.windowed);
        EXPECT_EQ(app.Is3DAccelerated(), s.is3D);

        std::vector<uint32_t> frame = app.Present();
        EXPECT_TRUE(Near(At(frame, kSampleX, kSampleY), kBackdrop.ToInt()));
        for (int y = 0; y < kProbeSize; ++y) {
            for (int x = 0; x < kProbeSize; ++x) {
                uint32_t want = x == 2 ? kBackdrop.ToInt() : app.mProbeBits[size_t(y * kProbeSize + x)];
                ASSERT_TRUE(Near(At(frame, kProbeX + x, kProbeY + y), want))
                    << "probe (" << x << ", " << y << ") shown as " << std::hex << At(frame, kProbeX + x, kProbeY + y)
                    << ", want " << want;
            }
        }
        uint32_t* bits = app.mProbe->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_TRUE(std::equal(app.mProbeBits.begin(), app.mProbeBits.end(), bits)) << "probe pixels changed";
    }
    app.Shutdown();
}

TEST_F(AppScreenModes, GammaReachesTheFullScreenPresent)
{
    ModesApp app;
    app.MakeWindow();
    EXPECT_FALSE(app.HasGammaControl()) << "windowed: no gamma control";
    uint32_t plain = At(app.Present(), kSampleX, kSampleY);
    app.SetGamma(1.0f);
    EXPECT_EQ(At(app.Present(), kSampleX, kSampleY), plain) << "windowed presents ignore the level";

    app.SwitchScreenMode(false);
    ASSERT_TRUE(app.HasGammaControl());
    struct Case {
        float level;
        int compare; // the red channel against the neutral one: -1 darker, 0 same, 1 brighter
    } cases[] = {{0.5f, 0}, {1.0f, 1}, {0.0f, -1}, {0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        app.SetGamma(c.level);
        uint32_t shown = At(app.Present(), kSampleX, kSampleY);
        int red = int((shown >> 16) & 0xFF);
        int neutral = int((plain >> 16) & 0xFF);
        EXPECT_EQ((red > neutral) - (red < neutral), c.compare) << std::hex << shown;
    }

    // Leaving full screen gives the desktop its ramp back.
    app.SwitchScreenMode(true);
    EXPECT_FALSE(app.HasGammaControl());
    EXPECT_EQ(At(app.Present(), kSampleX, kSampleY), plain);
    app.Shutdown();
}

TEST_F(AppScreenModes, VideoMemoryDrawingSwapsTheScreenImage)
{
    ModesApp app;
    app.MakeWindow();
    app.MakeProbe();
    DDInterface* display = GetAppDisplay(&app);
    // Windowed, drawing goes to the draw surface: no second screen-sized buffer is held for it.
    EXPECT_EQ(display->mBackBuffer, nullptr);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The old screen image is deleted, so its address may come back for the new one: a mark
        // on the old image tells them apart instead.
        display->GetScreenImage()->mFilePath = "the screen image before the switch";
        app.SetDrawInVideoMemory(on);
        auto* screen = dynamic_cast<DDImage*>(display->GetScreenImage());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mFilePath, "") << "a new screen image replaces the old one";
        // A screen image in video memory is barred from software drawing.
        EXPECT_EQ(screen->mLockBarred, on);
        EXPECT_EQ(screen->mSurface, on ? display->mBackBuffer : display->mDrawSurface);
    }
    std::vector<uint32_t> frame = app.Present();
    EXPECT_TRUE(Near(At(frame, kSampleX, kSampleY), kBackdrop.ToInt())) << std::hex << At(frame, kSampleX, kSampleY);
    EXPECT_TRUE(Near(At(frame, kProbeX, kProbeY), app.mProbeBits[0]));
    app.Shutdown();
}

namespace {

// A square that records where it was pressed, in its own coordinates.
class Target : public Widget {
public:
    std::vector<std::pair<int, int>> mPresses;
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(250, 200, 10));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void MouseDown(int x, int y, int) override { mPresses.emplace_back(x, y); }
};

} // namespace

TEST_F(AppScreenModes, FullScreenShowsTheBufferOneToOneInItsOwnModeOnEveryDesktop)
{
    // 1024 x 768 takes a mode of its own size whatever the desktop: the frame is the buffer
    // pixel for pixel, and a press on a point of the frame reaches that point. Showing the mode
    // on the real desktop is the platform's part.
    for (const auto& [width, height] : {std::pair{1280, 800}, {1366, 768}, {1920, 1080}, {1024, 1280}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        Platform::SetHeadlessDesktopSize(width, height);
        ModesApp app;
        app.MakeWindow();
        app.SwitchScreenMode(false);
        DDInterface* display = GetAppDisplay(&app);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(app.mDisplayModeWidth, kWidth);
        EXPECT_EQ(app.mDisplayModeHeight, kHeight);
        EXPECT_EQ(display->mPresentationRect, Rect(0, 0, kWidth, kHeight));

        Target target;
        target.Resize(600, 500, 100, 80);
        GetAppWidgetManager(&app)->AddWidget(&target);
        app.mBackdrop->Invalidate();
        target.Invalidate();
        app.mWidgetManager->RedrawDirty();
        app.PresentScreen(nullptr);
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        // The full-screen gamma ramp may move a colour by a step.
        const uint32_t gold = Color(250, 200, 10).ToInt();
        EXPECT_TRUE(Near(frame[size_t(500) * w + 600], gold)) << std::hex << frame[size_t(500) * w + 600];
        EXPECT_TRUE(Near(frame[size_t(579) * w + 699], gold));
        EXPECT_FALSE(Near(frame[size_t(500) * w + 599], gold));
        EXPECT_FALSE(Near(frame[size_t(580) * w + 699], gold));
        EXPECT_TRUE(Near(frame[0], kBackdrop.ToInt()));

        // The window covers the mode's screen, and presses come in the mode's pixels.
        RECT client{};
        ASSERT_TRUE(GetClientRect(app.mHWnd, &client));
        EXPECT_EQ(client.right, kWidth);
        EXPECT_EQ(client.bottom, kHeight);
        HWND window = app.mHWnd;
        const std::pair<int, int> points[] = {{50, 40}, {0, 0}, {99, 79}};
        for (const auto& [px, py] : points) {
            const LPARAM at = MAKELPARAM(600 + px, 500 + py);
            SendMessageA(window, WM_MOUSEMOVE, 0, at);
            SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageA(window, WM_LBUTTONUP, 0, at);
        }
        app.ProcessDeferredMessages(false);
        ASSERT_EQ(target.mPresses.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(target.mPresses[i], points[i]) << i;

        GetAppWidgetManager(&app)->RemoveWidget(&target);
        app.Shutdown();
    }
}

}  // namespace AppScreenModeTest
