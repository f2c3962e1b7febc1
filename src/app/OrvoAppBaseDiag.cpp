// Developer aids of the application object: the debug keys, the application's lines of a crash
// report and the product version of a file.
#include "app/OrvoAppBase.h"

#include <atomic>

#include "app/AppProfiler.h"
#include "app/Strings.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"

namespace Orvo {

namespace {

std::atomic<const AppProfilerHooks*> gProfilerHooks{nullptr};

} // namespace

void SetAppProfilerHooks(const AppProfilerHooks* hooks) { gProfilerHooks.store(hooks); }

const AppProfilerHooks* GetAppProfilerHooks() { return gProfilerHooks.load(); }

std::string OrvoAppBase::GetCrashReportInfo()
{
    uint32_t seconds = (GetTickCount() - mTimeLoaded) / 1000;
    return "Product: " + mProductName + "\r\n" + "Version: " + mProductVersion + "\r\n" + "Time Loaded: " +
           FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                        static_cast<int>(seconds % 60)) +
           "\r\nFullscreen: " + (mWindowed ? "No" : "Yes") + "\r\nPrimary ThreadId: " +
           FormatString("%X", mPrimaryThreadNumber) + "\r\n";
}

std::string OrvoAppBase::GetFileProductVersion(const std::string& path)
{
    // Files on this system carry no version resource.
    (void)path;
    return std::string();
}

bool OrvoAppBase::DebugKeyDown(int key)
{
    bool shift = mWidgetManager->IsKeyDown(VK_SHIFT);
    bool ctrl = mWidgetManager->IsKeyDown(VK_CONTROL);
    switch (key) {
    case VK_F2: {
        const AppProfilerHooks* profiler = GetAppProfilerHooks();
        if (profiler && profiler->mIsRunning && profiler->mIsRunning()) {
            if (profiler->mStop)
                profiler->mStop();
            std::string report = profiler->mGetReport ? profiler->mGetReport() : std::string();
            ShowMessageBox(report, "Perf Results", MB_OK);
            ResetUpdateTimer(false);
        } else {
            ResetUpdateTimer(false);
            if (profiler && profiler->mStart)
                profiler->mStart(false);
        }
        return false;
    }
    case VK_F3:
        if (shift) {
            mShowFPS = true;
            mShowFPSMode = (mShowFPSMode + 1) % 2;
        } else {
            mShowFPS = !mShowFPS;
        }
        mWidgetManager->InvalidateAll();
        if (mShowFPS)
            mFPSOverlayReset = true;
        return false;
    case VK_F8:
        if (shift) {
            bool is3D = !Is3DAccelerated();
            Set3DAccelerated(is3D, true);
            ShowMessageBox(FormatString("3D-Mode: %s", is3D ? "ON" : "OFF"), "Mode Switch", MB_OK);
        }
        return true;
    case VK_F10:
        if (ctrl) {
            mUpdateMultiplier = mUpdateMultiplier == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            mStepMode = 0;
            ResetUpdateTimer(false);
        } else {
            mStepMode = 1;
        }
        return true;
    case VK_F11:
        return true;
    default:
        return false;
    }
}

} // namespace Orvo
