// Screen modes, the 3D switch, video-memory drawing, gamma and cursors of the application object.
#include "app/OrvoAppBase.h"

#include <cmath>

#include "platform/Window.h"

namespace Orvo {

int OrvoAppBase::InitDisplay()
{
    OnBeforeDisplayInit();
    ReleaseAllImageDisplayData();
    int result = mDDInterface->Init(mHWnd, mIsPhysWindowed);
    DemoRecordScreenMode();
    if (result != AppDisplay::ResultOk)
        return result;
    int drawWidth = mDDInterface->GetWidth();
    int drawHeight = mDDInterface->GetHeight();
    mScreenBounds = AppRect{(mWidth - drawWidth) / 2, (mHeight - drawHeight) / 2, drawWidth, drawHeight};
    mWidgetManager->SetMouseMapping(mScreenBounds, mDDInterface->GetPresentationRect());
    OnAfterDisplayInit();
    return AppDisplay::ResultOk;
}

void OrvoAppBase::SwitchScreenMode(bool windowed, bool is3D, bool force)
{
    if (mForceFullScreen)
        windowed = false;
    if (windowed == mWindowed && !force) {
        Set3DAccelerated(is3D, true);
        return;
    }
    Set3DAccelerated(is3D, false);
    mWindowed = windowed;
    MakeWindow();
    if (mOpeningURL) {
        ShowWindow(mHWnd, SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(mHWnd, SW_SHOWNORMAL);
        SetForegroundWindow(mHWnd);
    }
    if (mSoundManager)
        mSoundManager->SetCooperativeWindow(mHWnd, mWindowed);
}

void OrvoAppBase::SwitchScreenMode(bool windowed)
{
    SwitchScreenMode(windowed, Is3DAccelerated(), false);
}

void OrvoAppBase::ReapplyScreenMode()
{
    SwitchScreenMode(mWindowed, Is3DAccelerated(), true);
}

bool OrvoAppBase::Is3DAccelerated()
{
    return mDDInterface && mDDInterface->Is3D();
}

bool OrvoAppBase::Is3DSupported()
{
    return mDDInterface && mDDInterface->Is3DSupported();
}

bool OrvoAppBase::Is3DRecommended()
{
    return mDDInterface && mDDInterface->Is3DRecommended();
}

void OrvoAppBase::Record3DFailure()
{
    // Kept in the settings so the reason a 3D start fell back to 2D survives the run.
    RegistryWriteString("Test3D\\RuntimeError", mDDInterface->GetErrorText());
}

void OrvoAppBase::Set3DAccelerated(bool is3D, bool reinit)
{
    if (!mDDInterface || mDDInterface->Is3D() == is3D)
        return;
    mUserChanged3D = true;
    mDDInterface->Set3D(is3D);
    if (!reinit)
        return;
    if (InitDisplay() != AppDisplay::ResultOk) {
        if (is3D)
            Record3DFailure();
        Set3DAccelerated(false, reinit);
        return;
    }
    RestoreAllImages();
    mWidgetManager->SetScreenImage(mDDInterface->GetScreenImage());
    mWidgetManager->InvalidateAll();
}

void OrvoAppBase::SetDrawInVideoMemory(bool videoMemory)
{
    if (videoMemory == mVideoMemDraw)
        return;
    mVideoMemDraw = videoMemory;
    if (!mDDInterface)
        return;
    mDDInterface->SetDrawInVideoMemory(videoMemory);
    mWidgetManager->SetScreenImage(mDDInterface->GetScreenImage());
    mWidgetManager->InvalidateAll();
}

// ---- Gamma ----------------------------------------------------------------------------------

bool OrvoAppBase::HasGammaControl()
{
    return mDDInterface && mDDInterface->HasGammaControl();
}

void OrvoAppBase::SetGamma(float level)
{
    if (!HasGammaControl())
        return;
    // Level 0 gives 0.6, 0.5 neutral, 1 gives 1.4; the factor is a float, the sum rounded once.
    float gamma = static_cast<float>((static_cast<double>(level) - 0.5) * static_cast<double>(0.8f) + 1.0);
    uint16_t ramp[3][256];
    BuildGammaRamp(ramp, gamma, gamma, 1.0f);
    mDDInterface->SetGammaRamp(ramp);
}

void OrvoAppBase::BuildGammaRamp(uint16_t ramp[3][256], float gamma, float contrast, float brightness)
{
    // Every step is kept in single precision, so the ramp comes out the same on every machine.
    float exponent = 1.0f / gamma;
    float offset = (brightness - 1.0f) * 256.0f;
    offset = offset * 256.0f;
    for (int i = 0; i < 256; ++i) {
        float base = static_cast<float>(i) / 256.0f;
        float v = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
        v = v * 256.0f;
        v = v * contrast;
        v = v * 256.0f;
        v = v + offset;
        if (v > 65535.0f)
            v = 65535.0f;
        if (v < 0.0f)
            v = 0.0f;
        uint16_t entry = static_cast<uint16_t>(v);
        ramp[0][i] = ramp[1][i] = ramp[2][i] = entry;
    }
}

// ---- Cursors --------------------------------------------------------------------------------

void OrvoAppBase::SetCursor(int cursorId)
{
    mCursorNum = cursorId;
    EnforceCursor();
}

void OrvoAppBase::EnableCustomCursors(bool enabled)
{
    mCustomCursors = enabled;
    EnforceCursor();
}

void OrvoAppBase::SetCursorImage(int cursorId, Image* image)
{
    if (cursorId < 0 || cursorId >= kNumCursors)
        return;
    mCursorImages[cursorId] = image;
    EnforceCursor();
}

void OrvoAppBase::RestoreDisplayMode()
{
    // Full screen is shown on the desktop as it is, so the desktop mode is never changed and
    // there is nothing to put back.
    mChangedDisplayMode = false;
}

} // namespace Orvo
