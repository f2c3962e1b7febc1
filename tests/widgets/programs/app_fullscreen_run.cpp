// Runs an application full screen on a real desktop and reads the screen back from the display
// server. The application's mode (1366 x 768 for the wide 1280 x 800 size, which shows buffer rows
// 32 to 799 unscaled at columns 43 to 1322 with black beside them; 1024 x 768 for that size, one
// to one) fills the screen centred with its aspect kept, black bars beside or above it; on a
// screen of the mode's size it is the mode's frame pixel for pixel. A click on the desktop where
// a widget shows reaches that widget at (nearly) the same point.
//   app_fullscreen_run [wide|narrow]    (default wide)
// Exits 0 when all of that held.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/Graphics.h"
#include "platform/Clock.h"
#include "platform/DesktopSaver.h"
#include "platform/InputEvent.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "widgets/AppServices.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

using namespace Orvo;

namespace {

bool gWide = true;
int kWidth = 1280;
int kHeight = 800;
// The mode and the buffer's first row and column in it.
int kModeWidth = 1366, kModeHeight = 768, kLeft = 43, kTop = 32;
const Color kBackdrop(40, 90, 160);
const Color kTarget(250, 200, 10);
const Color kHidden(200, 40, 160); // the buffer's top 32 rows, which the wide mode leaves out
constexpr int kTargetX = 700, kTargetY = 600, kTargetW = 200, kTargetH = 120;

std::vector<std::string> gFailures;

void Fail(const std::string& why)
{
    std::fprintf(stderr, "app_fullscreen_run: %s\n", why.c_str());
    gFailures.push_back(why);
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

class Block : public Widget {
public:
    Color mColor;
    std::vector<std::pair<int, int>> mPresses;
    explicit Block(Color color) : mColor(color) {}
    void Draw(Graphics* g) override
    {
        g->SetColor(mColor);
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void MouseDown(int x, int y, int) override { mPresses.emplace_back(x, y); }
};

class FullScreenApp : public OrvoAppBase {
public:
    Block* mBackdrop = new Block(kBackdrop);
    Block* mBand = new Block(kHidden);
    Block* mTarget = new Block(kTarget);
    int mUpdates = 0;
    // The update the clicks went at (0: not yet), and since when the screen has been looked at.
    int mClickUpdate = 0;
    DWORD mLookStart = 0;
    // Where the buffer should show on the screen, worked out here on its own.
    int mShownX = 0, mShownY = 0, mShownW = 0, mShownH = 0;
    // Points of the target, in its own coordinates, that are clicked on the screen.
    const std::vector<std::pair<int, int>> mPoints = {{100, 60}, {6, 6}, {193, 113}};

    FullScreenApp()
    {
        mProductName = "AppFullScreenRun";
        mRegistryKey = "Quorvane\\AppFullScreenRun";
        mTitle = "Full screen check";
        mWidth = kWidth;
        mHeight = kHeight;
        mWideScreen = gWide;
        mWindowed = false;
        mSkipCommandLine = true;
        InstallAppServices(this);
        WidgetManager* manager = GetAppWidgetManager(this);
        mBackdrop->Resize(0, 0, kWidth, kHeight);
        manager->AddWidget(mBackdrop);
        mBand->Resize(0, 0, kWidth, 32);
        manager->AddWidget(mBand);
        mTarget->Resize(kTargetX, kTargetY, kTargetW, kTargetH);
        manager->AddWidget(mTarget);
    }
    ~FullScreenApp() override
    {
        if (WidgetManager* manager = GetAppWidgetManager(this)) {
            manager->RemoveWidget(mTarget);
            manager->RemoveWidget(mBand);
            manager->RemoveWidget(mBackdrop);
        }
        delete mBand;
        delete mTarget;
        delete mBackdrop;
    }

    // A pixel of the mode's frame as the screen shows it: the middle of the screen's pixels
    // that show it.
    int ScreenX(int modeX) const { return mShownX + (modeX * 2 + 1) * mShownW / (2 * kModeWidth); }
    int ScreenY(int modeY) const { return mShownY + (modeY * 2 + 1) * mShownH / (2 * kModeHeight); }

    // What the mode's frame holds at a pixel, from what was drawn.
    uint32_t Expected(int modeX, int modeY) const
    {
        const int x = modeX - kLeft, y = modeY + kTop;
        if (x < 0 || x >= kWidth)
            return 0xFF000000u;
        if (x >= kTargetX && x < kTargetX + kTargetW && y >= kTargetY && y < kTargetY + kTargetH)
            return kTarget.ToInt();
        return y < 32 ? kHidden.ToInt() : kBackdrop.ToInt();
    }

    // What is wrong with the screen as the display server shows it; nothing when it is right.
    std::vector<std::string> ScreenFaults()
    {
        std::vector<std::string> faults;
        std::vector<uint32_t> screen;
        int w = 0, h = 0;
        if (!Platform::ReadScreenPixels(screen, w, h)) {
            faults.push_back("the screen could not be read");
            return faults;
        }
        if (w != GetSystemMetrics(SM_CXSCREEN) || h != GetSystemMetrics(SM_CYSCREEN))
            faults.push_back("the screen is " + std::to_string(w) + "x" + std::to_string(h) + ", the system says " +
                             std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                             std::to_string(GetSystemMetrics(SM_CYSCREEN)));
        if (mDisplayModeWidth != kModeWidth || mDisplayModeHeight != kModeHeight)
            faults.push_back("the mode is " + std::to_string(mDisplayModeWidth) + "x" +
                             std::to_string(mDisplayModeHeight));
        if (mSourceOffsetY != kTop)
            faults.push_back("the first row shown is " + std::to_string(mSourceOffsetY));
        // The mode fills one side; the other gets two equal bars of whole pixels, none where the
        // shapes differ by less than a pixel.
        if (int64_t(w) * kModeHeight <= int64_t(h) * kModeWidth) {
            const int64_t slack = int64_t(h) * kModeWidth - int64_t(kModeHeight) * w;
            mShownY = int((slack + kModeWidth) / (int64_t(kModeWidth) * 2));
            mShownX = 0;
        } else {
            const int64_t slack = int64_t(w) * kModeHeight - int64_t(kModeWidth) * h;
            mShownX = int((slack + kModeHeight) / (int64_t(kModeHeight) * 2));
            mShownY = 0;
        }
        mShownW = w - 2 * mShownX;
        mShownH = h - 2 * mShownY;
        auto at = [&](int x, int y) { return screen[size_t(y) * size_t(w) + size_t(x)]; };
        auto report = [&](const char* what, int x, int y, uint32_t want) {
            char text[200];
            std::snprintf(text, sizeof text, "%s: screen (%d, %d) shows %08x, want %08x", what, x, y, at(x, y), want);
            faults.push_back(text);
        };
        if (mShownW == kModeWidth && mShownH == kModeHeight) {
            // The mode's own size: every pixel is the frame's.
            for (int y = 0; y < h && faults.size() < 5; ++y)
                for (int x = 0; x < w && faults.size() < 5; ++x)
                    if (!Near(at(x, y), Expected(x - mShownX, y - mShownY)))
                        report("pixel for pixel", x, y, Expected(x - mShownX, y - mShownY));
            return faults;
        }
        struct Probe {
            const char* what;
            int x, y; // on the screen
            uint32_t want;
        } probes[] = {
            {"frame's top left", ScreenX(kLeft + 2), ScreenY(0), Expected(kLeft + 2, 0)},
            {"frame's bottom right", ScreenX(kLeft + kWidth - 3), ScreenY(kModeHeight - 1),
             Expected(kLeft + kWidth - 3, kModeHeight - 1)},
            {"frame's top middle", ScreenX(kModeWidth / 2), ScreenY(1), Expected(kModeWidth / 2, 1)},
            {"target's middle", ScreenX(kLeft + kTargetX + kTargetW / 2), ScreenY(kTargetY + kTargetH / 2 - kTop),
             kTarget.ToInt()},
            {"left of the target", ScreenX(kLeft + kTargetX - 2), ScreenY(kTargetY + 5 - kTop), kBackdrop.ToInt()},
            {"mode's left side", ScreenX(kLeft / 2), ScreenY(kModeHeight / 2), 0xFF000000u},
            {"mode's right side", ScreenX(kModeWidth - 1 - kLeft / 2), ScreenY(kModeHeight / 2), 0xFF000000u},
            {"left bar", mShownX - 1, h / 2, 0xFF000000u},
            {"right bar", mShownX + mShownW, h / 2, 0xFF000000u},
            {"top bar", w / 2, mShownY - 1, 0xFF000000u},
            {"bottom bar", w / 2, mShownY + mShownH, 0xFF000000u},
        };
        for (const Probe& p : probes) {
            if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h || (p.want == 0xFF000000u && kLeft == 0 &&
                                                                  std::string(p.what).find("side") != std::string::npos))
                continue; // no bar on that side
            if (!Near(at(p.x, p.y), p.want))
                report(p.what, p.x, p.y, p.want);
        }
        return faults;
    }

    // The display server takes its time to show a new full-screen window: the screen is looked
    // at until it is right, and the deadline only bounds a failure.
    bool ScreenLooked()
    {
        if (mLookStart == 0)
            mLookStart = timeGetTime();
        const std::vector<std::string> faults = ScreenFaults();
        if (!faults.empty() && timeGetTime() - mLookStart < 20000)
            return false;
        for (const std::string& fault : faults)
            Fail(fault);
        return true;
    }

    void UpdateFrame() override
    {
        OrvoAppBase::UpdateFrame();
        ++mUpdates;
        if (mClickUpdate == 0 && mUpdates >= 25 && ScreenLooked()) {
            mClickUpdate = mUpdates;
            // The pointer goes where the desktop shows each point, and is pressed there.
            for (const auto& [px, py] : mPoints) {
                const int x = ScreenX(kLeft + kTargetX + px), y = ScreenY(kTargetY + py - kTop);
                SetCursorPos(x, y);
                for (Platform::InputKind kind :
                     {Platform::InputKind::MouseMove, Platform::InputKind::MouseDown, Platform::InputKind::MouseUp})
                    Platform::InjectInput(mHWnd, Platform::InputEvent::At(kind, x, y, 1));
            }
        } else if (mClickUpdate != 0 && mUpdates == mClickUpdate + 20) {
            for (int key : {VK_MENU, VK_F4})
                Platform::InjectInput(mHWnd, Platform::InputEvent::Key(Platform::InputKind::KeyDown, key));
            for (int key : {VK_F4, VK_MENU})
                Platform::InjectInput(mHWnd, Platform::InputEvent::Key(Platform::InputKind::KeyUp, key));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "narrow") {
        gWide = false;
        kWidth = kModeWidth = 1024;
        kHeight = kModeHeight = 768;
        kLeft = kTop = 0;
    }
    if (!Platform::Startup(Platform::BackendKind::Sdl)) {
        std::fprintf(stderr, "app_fullscreen_run: no desktop\n");
        return 1;
    }
    {
        FullScreenApp app;
        const std::filesystem::path folder = std::filesystem::path(app.GetSettingsPath()).parent_path();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        app.RegistryWriteBoolean("Is3D", false);
        app.Init();
        if (!app.mHWnd || app.mWindowed)
            Fail("no full-screen window");
        app.Start();
        if (app.mClickUpdate == 0 || app.mUpdates < app.mClickUpdate + 20)
            Fail("the loop stopped after " + std::to_string(app.mUpdates) + " updates");
        if (app.mTarget->mPresses.size() != app.mPoints.size())
            Fail("the target saw " + std::to_string(app.mTarget->mPresses.size()) + " presses");
        for (size_t i = 0; i < app.mTarget->mPresses.size() && i < app.mPoints.size(); ++i) {
            const auto [gx, gy] = app.mTarget->mPresses[i];
            const auto [wx, wy] = app.mPoints[i];
            // The wide mode's mapping of the rows rounds down twice.
            if (gx < wx - 1 || gx > wx + 1 || gy < wy - 2 || gy > wy + 1)
                Fail("press " + std::to_string(i) + " reached the target at " + std::to_string(gx) + "," +
                     std::to_string(gy) + ", want " + std::to_string(wx) + "," + std::to_string(wy));
        }
    }
    Platform::Shutdown();
    if (!gFailures.empty())
        return 1;
    std::printf("app_fullscreen_run: ok\n");
    return 0;
}
