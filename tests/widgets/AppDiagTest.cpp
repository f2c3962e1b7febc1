// The statistics overlay and the screenshot of an application on the real display, image
// library and widget tree, headless: the overlay's text reaches the screen image, and a
// screenshot reads back as the frame it was taken of.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/DirectDraw.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "resources/ImageLib.h"
#include "support/TestSupport.h"
#include "widgets/AppServices.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace AppDiagTest {

using namespace Orvo;
namespace fs = std::filesystem;

namespace {

// Runs one application per renderer, 2D then 3D, and judges both the overlay and the screenshot
// against a single captured frame. The fixture starts the headless platform and registers the
// window class, then the application stores its renderer choice, makes its window and draws once.
// The pixels read back after that draw serve twice: the overlay box is searched in them, and the
// saved image is compared with them.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A gradient, so a screenshot that swapped channels or rows would not match.
class Gradient : public Widget {
public:
    void Draw(Graphics* g) override
    {
        // Bands of 8 rows whose colours start over at row 256. The right half keeps red at 20 and
        // blue at 200, so behind the overlay the gradient itself is neither black nor bright in
        // all three channels.
        for (int y = 0; y < mHeight; y += 8) {
            g->SetColor(Color(y % 256, 255 - y % 256, 90));
            g->FillRect(0, y, mWidth / 2, 8);
            g->SetColor(Color(20, y % 256, 200));
            g->FillRect(mWidth / 2, y, mWidth - mWidth / 2, 8);
        }
    }
};

class DiagApp : public OrvoAppBase {
public:
    Gradient* mGradient = new Gradient();
    explicit DiagApp(bool is3D)
    {
        mProductName = "AppDiag";
        mRegistryKey = "Quorvane\\AppDiag";
        mWidth = kWidth;
        mHeight = kHeight;
        mSkipCommandLine = true;
        InstallAppServices(this);
        // Both passes of the loop share this folder, so it is emptied before Is3D is written; the
        // other order could lose the new value or keep an old one.
        fs::path folder = fs::path(GetSettingsPath()).parent_path();
        fs::remove_all(folder);
        fs::create_directories(folder);
        RegistryWriteBoolean("Is3D", is3D);
        mGradient->Resize(0, 0, kWidth, kHeight);
        GetAppWidgetManager(this)->AddWidget(mGradient);
    }
    ~DiagApp() override
    {
        // The tree holds a plain pointer to the gradient, so it is taken out before the delete.
        if (WidgetManager* manager = GetAppWidgetManager(this))
            manager->RemoveWidget(mGradient);
        delete mGradient;
    }
    void Shutdown() override
    {
        mUserChanged3D = false;
        OrvoAppBase::Shutdown();
    }
    // The frame last presented, as the window shows it.
    std::vector<uint32_t> PresentedFrame()
    {
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        EXPECT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
        // A frame of the wrong size is recorded as a failure and replaced by a black one of the
        // expected size, which keeps the caller's index arithmetic in range.
        if (w != kWidth || h != kHeight) {
            ADD_FAILURE() << "frame of " << w << " x " << h;
            frame.assign(size_t(kWidth) * kHeight, 0);
        }
        return frame;
    }
};

struct ScopedCurrentDir {
    explicit ScopedCurrentDir(const std::string& path) : mOld(fs::current_path()) { fs::current_path(path); }
    ~ScopedCurrentDir() { fs::current_path(mOld); }
    fs::path mOld;
};

class AppDiag : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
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
        DirectDrawResetConfig();
    }
};

} // namespace

TEST_F(AppDiag, OverlayTextReachesTheScreenAndAScreenshotReadsBackAsTheFrame)
{
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        // Destroyed in reverse order: the old current directory is restored before the temporary
        // one goes.
        OrvoTest::TempDir dir;
        ScopedCurrentDir cwd(dir.Path());
        DiagApp app(is3D);
        app.MakeWindow();
        ASSERT_NE(GetAppDisplay(&app), nullptr);
        ASSERT_EQ(app.Is3DAccelerated(), is3D);

        app.mShowFPS = true;
        app.mFPSOverlayReset = true;
        app.mForcePresent = true;
        ASSERT_TRUE(app.DrawFrame());
        const std::string* text = GetAppOverlayText(&app, 0);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, "FPS: 0");

        // The overlay box at the bottom right: black with white text in it.
        AppRect box = app.mImageLibrary->GetOverlaySize(0);
        EXPECT_EQ(box.width, 50);
        ASSERT_GT(box.height, 4);
        std::vector<uint32_t> screen = app.PresentedFrame();
        // The box keeps 10 pixels from the right and bottom edges: with a width of 50, left is 640
        // - 50 - 10 = 580, well inside the gradient's right half.
        int left = kWidth - box.width - 10, top = kHeight - box.height - 10;
        int black = 0, bright = 0;
        for (int y = top; y < top + box.height; ++y) {
            for (int x = left; x < left + box.width; ++x) {
                uint32_t p = screen[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF;
                black += p == 0;
                bright += ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128;
            }
        }
        EXPECT_GT(black, box.width * box.height / 2);
        EXPECT_GT(bright, 5) << "no text drawn";
        // The pixel just above the box's top left corner must still be gradient, whose blue of 200
        // rules out black.
        EXPECT_NE(screen[size_t(top - 1) * kWidth + size_t(left)] & 0xFFFFFF, 0u) << "box drawn too high";

        app.TakeScreenshot();
        // The path is relative, so the image lands in this pass's own temporary directory and both
        // passes can expect the same name.
        ASSERT_EQ(app.mLastScreenshotPath, "_screenshots/image1.tga");
        std::unique_ptr<ImageLib::Image> shot(ImageLib::ReadTGAImage(app.mLastScreenshotPath));
        ASSERT_NE(shot, nullptr);
        // Fatal checks, because the loop below indexes the image by the frame's 640 * 480 pixels.
        ASSERT_EQ(shot->GetWidth(), kWidth);
        ASSERT_EQ(shot->GetHeight(), kHeight);
        int mismatches = 0;
        for (size_t i = 0; i < screen.size(); ++i)
            mismatches += (shot->GetBits()[i] & 0xFFFFFF) != (screen[i] & 0xFFFFFF);
        EXPECT_EQ(mismatches, 0);
        app.Shutdown();
    }
}

}  // namespace AppDiagTest
