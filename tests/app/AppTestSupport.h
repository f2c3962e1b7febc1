// A scripted display, a recording widget tree and an application subclass for the
// application-object tests; everything runs headless on the virtual clock.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/ModVal.h"
#include "app/OrvoAppBase.h"
#include "app/Paths.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"

namespace AppTest {

class ScriptedDisplay : public Orvo::AppDisplay {
public:
    std::vector<int> mInitResults; // answers of successive Init calls; 0 once used up
    std::vector<bool> mInitWindowed;
    int mInitCalls = 0;
    int mRedraws = 0;
    bool mRedrawFails = false;
    bool mIs3D = false;
    bool mFailsIn3D = false;    // Init answers 7 while the 3D flag is set
    std::vector<bool> mInit3D;  // the 3D flag at each Init
    bool mSupported3D = false;  // capability test answers
    bool mRecommended3D = false;
    int mWidth = 640;
    int mHeight = 480;
    bool mHasGamma = false;                       // a gamma control, as in full screen
    std::vector<std::vector<uint16_t>> mRamps;    // loaded ramps, red then green then blue
    std::vector<bool> mVideoMemory;               // each video-memory switch
    Orvo::Image* mScreenImage = nullptr;

    int Init(void* window, bool windowed) override
    {
        (void)window;
        mInitWindowed.push_back(windowed);
        mInit3D.push_back(mIs3D);
        if (mFailsIn3D && mIs3D) {
            ++mInitCalls;
            return Result3DFailed;
        }
        int result = mInitCalls < static_cast<int>(mInitResults.size()) ? mInitResults[mInitCalls] : 0;
        ++mInitCalls;
        return result;
    }
    bool Redraw(const Orvo::AppRect*) override
    {
        ++mRedraws;
        return !mRedrawFails;
    }
    Orvo::Image* GetScreenImage() override { return mScreenImage; }
    std::string ResultToString(int result) override { return "RESULT_" + std::to_string(result); }
    std::string GetErrorText() override { return "scripted failure"; }
    bool Is3D() override { return mIs3D; }
    void Set3D(bool is3D) override { mIs3D = is3D; }
    bool Is3DSupported() override { return mSupported3D; }
    bool Is3DRecommended() override { return mRecommended3D; }
    int GetWidth() override { return mWidth; }
    int GetHeight() override { return mHeight; }
    int GetWindowWidth() override { return mWidth; }
    int GetWindowHeight() override { return mHeight; }
    void SetDrawInVideoMemory(bool on) override { mVideoMemory.push_back(on); }
    bool HasGammaControl() override { return mHasGamma; }
    bool SetGammaRamp(const uint16_t ramp[3][256]) override
    {
        mRamps.emplace_back(&ramp[0][0], &ramp[0][0] + 3 * 256);
        return true;
    }
};

// Records every call as a line of text; UpdateTick and RedrawDirty answer as told.
class RecordingTree : public Orvo::AppWidgetTree {
public:
    std::vector<std::string> mCalls;
    int mUpdates = 0;
    int mFractionUpdates = 0;
    bool mDirtyAfterUpdate = true;
    std::function<void()> mOnUpdate;
    std::vector<Orvo::Widget*> mDeleted;
    int mDownButtons = 0;
    std::vector<Orvo::Image*> mScreenImages; // every screen image handed over, null included

    bool UpdateTick() override
    {
        ++mUpdates;
        if (mOnUpdate)
            mOnUpdate();
        return mDirtyAfterUpdate;
    }
    bool UpdateTickF(float) override
    {
        ++mFractionUpdates;
        return false;
    }
    std::function<void()> mOnRedraw;
    bool RedrawDirty() override
    {
        if (mOnRedraw)
            mOnRedraw();
        return mDirtyAfterUpdate;
    }
    void MouseMove(int x, int y) override { Log("MouseMove", x, y); }
    void MouseDown(int x, int y, int c) override { Log("MouseDown", x, y, c); }
    void MouseUp(int x, int y, int c) override { Log("MouseUp", x, y, c); }
    void MouseWheel(int d) override { Log("MouseWheel", d); }
    void KeyDown(int k) override { Log("KeyDown", k); }
    void KeyUp(int k) override { Log("KeyUp", k); }
    void KeyChar(char c) override { Log("KeyChar", c); }
    void AppGainedFocus() override { mCalls.push_back("AppGainedFocus"); }
    void AppLostFocus() override { mCalls.push_back("AppLostFocus"); }
    int ReleaseHeldButtons() override
    {
        mCalls.push_back("ReleaseHeldButtons");
        return 0;
    }
    int GetDownButtons() override { return mDownButtons; }
    void DeleteWidget(Orvo::Widget* w) override { mDeleted.push_back(w); }
    void InvalidateAll() override { mCalls.push_back("InvalidateAll"); }
    void SetScreenImage(Orvo::Image* image) override { mScreenImages.push_back(image); }
    void SysColorChangedAll() override { mCalls.push_back("SysColorChangedAll"); }

private:
    template <typename... Args>
    void Log(const char* name, Args... args)
    {
        std::string line = name;
        ((line += " " + std::to_string(static_cast<int>(args))), ...);
        mCalls.push_back(line);
    }
};

// A memory run holding live-constant site records the way a site's macro lays them out.
struct SiteMemory {
    std::vector<uint8_t> bytes;
    std::vector<size_t> offsets;

    void Add(const std::string& path, int key, int line)
    {
        bytes.insert(bytes.end(), 3, 0xEE); // unrelated bytes between records
        offsets.push_back(bytes.size());
        bytes.push_back(1);
        bytes.insert(bytes.end(), sizeof(void*), 0);
        std::string text = std::string(Orvo::kModValMarker) + path + std::to_string(key) + "," + std::to_string(line);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    uint8_t* Site(size_t i) { return bytes.data() + offsets[i]; }
};

class TestApp : public Orvo::OrvoAppBase {
public:
    RecordingTree* mTree = new RecordingTree();
    std::vector<std::string> mFatalErrors;
    int mLoadingCompletedCalls = 0;
    const std::string mDataFolderBefore = Orvo::GetAppDataFolder();

    TestApp() { SetWidgetManager(mTree); }
    // Init sets the process-wide data folder; the tests after this one start from where it was.
    ~TestApp() override { Orvo::SetAppDataFolder(mDataFolderBefore); }

    // Printed too, so a test of an exiting path can match it.
    void ShowFatalError(const std::string& text) override
    {
        std::fprintf(stderr, "fatal: %s\n", text.c_str());
        mFatalErrors.push_back(text);
    }
    void LoadingThreadCompleted() override { ++mLoadingCompletedCalls; }
};

// The main window's class as Init registers it, for tests that make windows without Init.
inline void RegisterMainWindowClass()
{
    WNDCLASSA windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Orvo::OrvoAppBase::AppWindowProc;
    windowClass.lpszClassName = "MainWindow";
    RegisterClassA(&windowClass);
}

// Starts the headless back end on a virtual clock set to a known time.
inline void StartHeadless(uint64_t clockMs = 100000)
{
    Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless);
    Orvo::Platform::SetVirtualClock(clockMs);
}

} // namespace AppTest
