// Runs an application with the real display, image library and widget manager: a click reaches
// a button in the tree, the frame it draws is presented, Alt+Enter switches to full screen and
// back while an image that lives only in a display surface keeps its pixels, Alt+F4 ends the
// run and the settings are written. The image dump writes a picture of every image, the screen's
// showing the frame. With default settings the display starts in 3D; with "2d" a
// stored choice keeps it in 2D.
// Exits 0 when all of that happened.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppImages.h"
#include "app/OrvoAppBase.h"
#include "app/Paths.h"
#include "app/SettingsStore.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/Clock.h"
#include "platform/DirectDraw.h"
#include "platform/InputEvent.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "resources/ImageLib.h"
#include "widgets/AppServices.h"
#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

using namespace Orvo;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kProbeX = 600, kProbeY = 400, kProbeSize = 16;
constexpr int kSampleX = 900, kSampleY = 700; // swatch colour, away from button and probe
const Color kBefore(0, 0, 255);
const Color kAfter(0, 200, 0);

std::vector<std::string> gFailures;

void Fail(const std::string& why)
{
    std::fprintf(stderr, "app_services_run: %s\n", why.c_str());
    gFailures.push_back(why);
}

// A full-screen backdrop in one colour with the probe image on it.
class Swatch : public Widget {
public:
    Color mColor = kBefore;
    Image* mProbe = nullptr;
    void Draw(Graphics* g) override
    {
        g->SetColor(mColor);
        g->FillRect(0, 0, mWidth, mHeight);
        if (mProbe)
            g->DrawImage(mProbe, kProbeX, kProbeY);
    }
};

class ClickListener : public ButtonListener {
public:
    Swatch* mSwatch = nullptr;
    int mClicks = 0;
    int mDowns = 0;
    void OnButtonDown(int id, int) override { mDowns += id == 7; }
    void OnButtonClick(int id) override
    {
        if (id != 7)
            return;
        ++mClicks;
        mSwatch->mColor = kAfter;
        mSwatch->Invalidate();
    }
};

// Opaque colours with one fully transparent column, which a surface keeps as its colour key.
std::vector<uint32_t> ProbePixels()
{
    std::vector<uint32_t> bits(kProbeSize * kProbeSize);
    for (int y = 0; y < kProbeSize; ++y)
        for (int x = 0; x < kProbeSize; ++x)
            bits[y * kProbeSize + x] =
                x == 3 ? 0u : 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | uint32_t(0x40 + x * y % 64);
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

void SendKeys(HWND window, std::initializer_list<int> keys)
{
    std::vector<int> held(keys);
    for (int key : held)
        Platform::InjectInput(window, Platform::InputEvent::Key(Platform::InputKind::KeyDown, key));
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        Platform::InjectInput(window, Platform::InputEvent::Key(Platform::InputKind::KeyUp, *it));
}

class ServicesRunApp : public OrvoAppBase {
public:
    Swatch* mSwatch = new Swatch();
    ButtonWidget* mButton = nullptr;
    ClickListener mListener;
    DDImage* mProbe = nullptr;
    std::vector<uint32_t> mProbeBits = ProbePixels();
    int mUpdates = 0;
    int mFramesChecked = 0;
    // The steps taken, the update the last one was taken at, and since when the first one has
    // waited for the window to be active.
    int mSteps = 0;
    int mStepUpdate = 0;
    DWORD mWaitStart = 0;

    ServicesRunApp()
    {
        mProductName = "AppServicesRun";
        mRegistryKey = "Quorvane\\AppServicesRun";
        mTitle = "Application services check";
        mWidth = kWidth;
        mHeight = kHeight;
        mSkipCommandLine = true;
        InstallAppServices(this);
        WidgetManager* manager = GetAppWidgetManager(this);
        mSwatch->Resize(0, 0, kWidth, kHeight);
        mSwatch->mMouseVisible = false; // clicks go to what lies on it
        manager->AddWidget(mSwatch);
        mButton = new ButtonWidget(7, &mListener);
        mButton->Resize(20, 20, 100, 40);
        manager->AddWidget(mButton);
        mListener.mSwatch = mSwatch;
    }

    ~ServicesRunApp() override
    {
        if (WidgetManager* manager = GetAppWidgetManager(this)) {
            manager->RemoveWidget(mButton);
            manager->RemoveWidget(mSwatch);
        }
        delete mButton;
        delete mSwatch;
        delete mProbe;
    }

    // The probe lives only in a display surface, as an image loaded with the surface option does.
    void MakeProbe()
    {
        mProbe = new DDImage(GetAppDisplay(this));
        mProbe->SetBits(mProbeBits.data(), kProbeSize, kProbeSize);
        mProbe->mSurfaceWanted = true;
        mProbe->mDiscardBits = true;
        mProbe->ReapplyStorageOptions();
        mSwatch->mProbe = mProbe;
        mSwatch->Invalidate();
        if (!Is3DAccelerated() && (!mProbe->mSurface || mProbe->mBits))
            Fail("in 2D the probe is not held by its surface alone");
    }

    void CheckProbe(const char* when)
    {
        uint32_t* bits = mProbe->GetBits();
        if (!bits) {
            Fail(std::string(when) + ": the probe image has no pixels");
            return;
        }
        for (int i = 0; i < kProbeSize * kProbeSize; ++i) {
            if (bits[i] != mProbeBits[i]) {
                char text[160];
                std::snprintf(text, sizeof text, "%s: probe pixel %d is %08x, was %08x", when, i, bits[i],
                              mProbeBits[i]);
                Fail(text);
                return;
            }
        }
    }

    // The presented frame shows the clicked colour and the probe image.
    void CheckFrame(const char* when)
    {
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        if (!DirectDrawGetPresentedFrame(frame, w, h)) {
            Fail(std::string(when) + ": nothing presented");
            return;
        }
        // Full screen, the frame is the mode's: the application's own size, one to one.
        const Rect shown(0, 0, kWidth, kHeight);
        if (w != kWidth || h != kHeight) {
            Fail(std::string(when) + ": presented " + std::to_string(w) + "x" + std::to_string(h));
            return;
        }
        ++mFramesChecked;
        // The frame's pixel showing the middle of buffer pixel (x, y).
        auto at = [&](int x, int y) {
            const int fx = shown.mX + int((int64_t(x) * 2 + 1) * shown.mWidth / (2 * kWidth));
            const int fy = shown.mY + int((int64_t(y) * 2 + 1) * shown.mHeight / (2 * kHeight));
            return frame[size_t(fy) * size_t(w) + size_t(fx)];
        };
        if (!Near(at(kSampleX, kSampleY), kAfter.ToInt()))
            Fail(std::string(when) + ": backdrop not in the clicked colour");
        for (int y = 0; y < kProbeSize; ++y) {
            for (int x = 0; x < kProbeSize; ++x) {
                uint32_t want = x == 3 ? kAfter.ToInt() : mProbeBits[y * kProbeSize + x];
                if (!Near(at(kProbeX + x, kProbeY + y), want)) {
                    char text[160];
                    std::snprintf(text, sizeof text, "%s: probe shown as %08x at (%d, %d), want %08x", when,
                                  at(kProbeX + x, kProbeY + y), x, y, want);
                    Fail(text);
                    return;
                }
            }
        }
    }

    // Every image listed gets its picture and thumbnail, the screen's (which lives only in the
    // display, and in 3D cannot be locked) as drawn.
    void CheckDump()
    {
        DumpImages();
        const std::string folder = GetAppDataFolder() + "_dump/";
        const size_t count = mImageLibrary->GetImageInfos().size();
        bool screenSeen = false;
        for (size_t n = 0; n < count; ++n) {
            char png[32], jpg[32];
            std::snprintf(png, sizeof png, "img%04d.png", int(n));
            std::snprintf(jpg, sizeof jpg, "thumb%04d.jpg", int(n));
            std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadPNGImage(folder + png));
            if (!picture || !std::filesystem::exists(folder + jpg)) {
                Fail(std::string("image dump: no ") + (picture ? jpg : png) + " of the " + std::to_string(count) +
                     " images listed");
                continue;
            }
            if (picture->GetWidth() == kWidth && picture->GetHeight() == kHeight &&
                Near(picture->GetBits()[kSampleY * kWidth + kSampleX], kAfter.ToInt()))
                screenSeen = true;
        }
        if (!screenSeen)
            Fail("image dump: no picture of the screen as drawn");
    }

    // The click waits for the window to be active (a button in an inactive window never clicks),
    // which the desktop takes its time over; the deadline only bounds a failure.
    bool ReadyToClick()
    {
        if (GetActiveWindow() == mHWnd)
            return true;
        if (mWaitStart == 0)
            mWaitStart = timeGetTime();
        if (timeGetTime() - mWaitStart < 20000)
            return false;
        Fail("the window never became active");
        return true;
    }

    void UpdateFrame() override
    {
        OrvoAppBase::UpdateFrame();
        ++mUpdates;
        // Each later step waits some updates after the one before, so that a frame drawn after
        // it has been presented.
        const int since = mUpdates - mStepUpdate;
        if (mSteps == 0 && mUpdates >= 5 && ReadyToClick()) {
            // Windowed, the application reads the pointer itself, so it goes there too.
            POINT at{70, 40};
            ClientToScreen(mHWnd, &at);
            SetCursorPos(at.x, at.y);
            for (Platform::InputKind kind :
                 {Platform::InputKind::MouseMove, Platform::InputKind::MouseDown, Platform::InputKind::MouseUp})
                Platform::InjectInput(mHWnd, Platform::InputEvent::At(kind, 70, 40, 1));
        } else if (mSteps == 1 && since >= 25) {
            CheckFrame("windowed");
            CheckDump();
            SendKeys(mHWnd, {VK_MENU, VK_RETURN});
        } else if (mSteps == 2 && since >= 30) {
            if (mWindowed || mIsPhysWindowed)
                Fail("Alt+Enter did not switch to full screen");
            CheckProbe("full screen");
            CheckFrame("full screen");
            SendKeys(mHWnd, {VK_MENU, VK_RETURN});
        } else if (mSteps == 3 && since >= 30) {
            if (!mWindowed || !mIsPhysWindowed)
                Fail("Alt+Enter did not switch back to windowed");
            CheckProbe("windowed again");
            CheckFrame("windowed again");
            SendKeys(mHWnd, {VK_MENU, VK_F4});
        } else {
            return;
        }
        ++mSteps;
        mStepUpdate = mUpdates;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // "2d": a stored choice of 2D, where the probe really lives in a DirectDraw surface.
    const bool want3D = !(argc > 1 && std::string(argv[1]) == "2d");
    if (!Platform::Startup(Platform::BackendKind::Auto)) {
        std::fprintf(stderr, "app_services_run: no back end\n");
        return 1;
    }
    std::string settingsPath;
    {
        ServicesRunApp app;
        settingsPath = app.GetSettingsPath();
        // Default settings: nothing stored from an earlier run.
        std::filesystem::remove_all(std::filesystem::path(settingsPath).parent_path());
        std::filesystem::create_directories(std::filesystem::path(settingsPath).parent_path());
        if (!want3D)
            app.RegistryWriteBoolean("Is3D", false);
        app.Init();
        if (!app.mHWnd || !GetAppDisplay(&app) || !GetAppImageLibrary(&app))
            Fail("no window, display or image library");
        if (want3D && !app.Is3DAccelerated())
            Fail("default settings did not start in 3D (" + GetAppDisplay(&app)->GetErrorText() + ")");
        if (!want3D && app.Is3DAccelerated())
            Fail("a stored choice of 2D started in 3D");
        app.MakeProbe();
        app.Start();
        if (app.mListener.mClicks != 1)
            Fail("the button saw " + std::to_string(app.mListener.mClicks) + " clicks and " +
                 std::to_string(app.mListener.mDowns) + " presses");
        if (!app.mShutdown)
            Fail("the loop ended without a shutdown");
        if (app.mSteps < 4)
            Fail("the loop stopped after " + std::to_string(app.mSteps) + " steps, at update " +
                 std::to_string(app.mUpdates));
        if (app.mFramesChecked != 3)
            Fail("only " + std::to_string(app.mFramesChecked) + " frames checked");
        if (app.Is3DAccelerated() != want3D)
            Fail("the renderer changed during the switches");
    }
    SettingsStore store;
    if (!store.Load(settingsPath) || store.Get("InProgress") != "0")
        Fail("settings not written at shutdown");
    Platform::Shutdown();
    if (!gFailures.empty())
        return 1;
    std::printf("app_services_run: ok\n");
    return 0;
}
