// The pump, fixed-step timing, drawing and presenting of the application object.
#include "app/OrvoAppBase.h"

#include "app/AppProfiler.h"
#include "app/Random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

#include "platform/Clock.h"
#include "platform/DesktopSaver.h"
#include "platform/Window.h"

namespace Orvo {

namespace {

// A demo's marker waits for the frame of its update: the frame is presented as it stands, also
// when the widgets left the screen as it was.
bool DemoMarkerFrameDue(const OrvoAppBase& app)
{
    if (!app.mPlayingDemo || app.mDemoFrameFolder.empty() || app.mDemoFramesSaved >= app.mDemoMarkers.size())
        return false;
    auto marker = app.mDemoMarkers.begin();
    std::advance(marker, app.mDemoFramesSaved);
    return marker->second <= app.mUpdateCount;
}

} // namespace

void OrvoAppBase::MainLoop()
{
    while (!mShutdown) {
        if (mExitToTop)
            mExitToTop = false;
        StepUntilUpdate();
    }
}

bool OrvoAppBase::StepUntilUpdate()
{
    for (;;) {
        bool updated = false;
        if (!PumpStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool OrvoAppBase::PumpStep(bool* updated)
{
    if (updated)
        *updated = false;
    if (mExitToTop)
        return false;
    if (mPumpState == 3)
        mPumpState = 0;
    ++mPumpDepth;

    if (mPumpState == 0) {
        MSG msg;
        while (!mShutdown && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        PlayDemoInput();
        if (!ProcessDeferredMessages(true))
            mPumpState = 1;
        --mPumpDepth;
        return true;
    }

    if (mStepMode != 0) {
        if (mStepMode == 2) {
            Sleep(mUpdateStep);
            mPumpState = 3;
        } else {
            mStepMode = 2;
            TryUpdateFrame();
            UpdateFrameFraction(1.0f);
            DrawFrame();
        }
        --mPumpDepth;
        return true;
    }

    int before = mUpdateCount;
    TimedStep(true);
    if (updated)
        *updated = mUpdateCount != before;
    --mPumpDepth;
    return true;
}

uint32_t OrvoAppBase::ResetUpdateTimer(bool holdOff)
{
    uint32_t now = timeGetTime();
    mUpdateDebt = 0.0;
    mLastTimeCheck = now;
    if (holdOff)
        mUpdateHoldOff = 1000;
    return now;
}

void OrvoAppBase::AccumulateUpdateTime()
{
    uint32_t now = timeGetTime();
    if (mLastTimeCheck == 0) {
        mLastTimeCheck = now;
        return;
    }
    uint32_t elapsed = now - mLastTimeCheck;
    mUpdateDebt = std::min(mUpdateDebt + elapsed, 200.0);
    mLastTimeCheck = now;
    if (mUpdateHoldOff > 0)
        mUpdateHoldOff = std::max(0, mUpdateHoldOff - static_cast<int>(std::min<uint32_t>(elapsed, 0x7FFFFFFF)));
}

bool OrvoAppBase::TimedStep(bool allowSleep)
{
    if (mShutdownRequested)
        Shutdown();

    double period;
    double perPeriod;
    if (mFrameTiming) {
        period = (1000.0 / mSyncRefreshRate) / mUpdateMultiplier;
        perPeriod = static_cast<float>(1000.0 / (mSyncRefreshRate * mUpdateStep));
    } else {
        period = mUpdateStep / mUpdateMultiplier;
        perPeriod = 1.0;
    }

    if (mPlayingDemo && (mUpdateCount < mDemoJumpTarget || mDemoRunToMarker)) {
        if (!mMutedForFastForward && !mDemoStepOnce) {
            mMutedForFastForward = true;
            Mute(true);
        }
        if (!mLastForcedDrawSet) {
            mLastForcedDrawSet = true;
            mLastForcedDrawTick = GetTickCount();
        }
        while (mUpdateCount < mDemoJumpTarget || mDemoRunToMarker) {
            ResetUpdateTimer(false);
            int before = mUpdateCount;
            // The records due before this update are played first: the gate holds the update
            // until they are, and the pump that would play them is not reached from here.
            PlayDemoInput();
            if (TryUpdateFrame()) {
                mUpdateFraction += perPeriod - 1.0;
                ProcessSafeDeletes();
                while (mUpdateFraction >= 1.0) {
                    PlayDemoInput();
                    if (!TryUpdateFrame())
                        break;
                    ProcessSafeDeletes();
                    mUpdateFraction -= 1.0;
                }
                UpdateFrameFraction(static_cast<float>(perPeriod));
                ProcessSafeDeletes();
            }
            if (mUpdateCount == before)
                return true;
            uint32_t t = GetTickCount();
            if (t - mLastForcedDrawTick >= 1000 || mDemoStepOnce) {
                mDemoStepOnce = false;
                mLastForcedDrawTick = t;
                DrawFrame();
                return true;
            }
        }
        if (mMutedForFastForward) {
            mMutedForFastForward = false;
            if (mSoundManager)
                mSoundManager->StopAllSounds();
            Unmute(true);
        }
    }

    if (mPaused || !(mUpdateMultiplier > 0.0)) {
        // Held, the pump still goes back to the window's messages: the key that lets the game go
        // on, a playback dialog, a close. What they change is drawn; the wait is not a spin.
        mPumpState = 3;
        DrawFrame();
        ProcessSafeDeletes();
        if (allowSleep)
            Sleep(std::max(1, mUpdateStep));
        return true;
    }

    uint32_t now = timeGetTime();
    AccumulateUpdateTime();
    int sleepMs = 0;
    bool toDraw = true;

    if (mPumpState == 1) {
        ++mUpdatesSinceDraw;
        bool due = period <= mUpdateDebt;
        if (due && mLoaded && mUpdatesSinceDraw >= static_cast<int>(std::ceil(10.0 * mUpdateMultiplier)))
            due = false;
        if (due) {
            toDraw = false;
            if (TryUpdateFrame()) {
                mPumpState = 2;
            } else {
                // The gate refused (idle screen saver, or a demo waiting for a record): end the
                // cycle so the next pump step drains window messages, and keep the idle
                // detector polled so input can end the idle state.
                mPumpState = 3;
                if (mScreenSaverIdle && now - mLastIdlePoll > 1000) {
                    mLastIdlePoll = now;
                    CheckScreenSaverIdle(now);
                }
            }
            mHasPendingDraw = true;
        }
    } else if (mPumpState == 2) {
        toDraw = false;
        mPumpState = 3;
        mUpdateFraction += perPeriod - 1.0;
        ProcessSafeDeletes();
        while (mUpdateFraction >= 1.0) {
            PlayDemoInput();
            ++mUpdatesSinceDraw;
            if (!TryUpdateFrame())
                break;
            ProcessSafeDeletes();
            mUpdateFraction -= 1.0;
        }
        UpdateFrameFraction(static_cast<float>(perPeriod));
        ProcessSafeDeletes();
        mUpdateDebt -= period;
        if (mUpdateHoldOff > 0)
            mUpdateDebt = 0.0;
    }

    // At most one present per display refresh: a draw due sooner waits for the next refresh (or
    // the next update, whichever comes first), asleep rather than spinning. The refresh counts
    // from the start of the last presented frame's drawing, so the drawing's own time does not
    // stretch the interval.
    const uint32_t refresh = mDDInterface ? static_cast<uint32_t>(std::max(0, mDDInterface->GetMillisPerFrame())) : 0;
    const uint32_t sincePresent = now - mLastFrameStartTick;
    const bool tooSoon = mHasPendingDraw && !mForcePresent && mLastFrameStartTick != 0 && sincePresent < refresh;

    if (toDraw && tooSoon) {
        mPumpState = 3;
        sleepMs = std::max(1, std::min(static_cast<int>(refresh - sincePresent), static_cast<int>(period - mUpdateDebt)));
        if (!allowSleep)
            return false;
        ++mSleepCount;
        Sleep(sleepMs);
    } else if (toDraw) {
        mPumpState = 3;
        mUpdatesSinceDraw = 0;
        if (mHasPendingDraw) {
            DrawFrame();
        } else {
            // Less than a millisecond short of the next update still waits one: spinning
            // would never see the one clock move when it is the virtual clock.
            sleepMs = std::max(1, static_cast<int>(period - mUpdateDebt));
            if (!allowSleep)
                return false;
            ++mSleepCount;
            Sleep(sleepMs);
        }
    }

    if (mYieldMainThread) {
        uint32_t later = timeGetTime();
        int64_t yield = (static_cast<int64_t>(static_cast<uint32_t>(later - now)) - sleepMs) * 2 - sleepMs;
        yield = std::min<int64_t>(yield, 250);
        if (yield >= 0) {
            if (!allowSleep)
                return false;
            Sleep(static_cast<uint32_t>(yield));
        }
    }

    ProcessSafeDeletes();
    return true;
}

bool OrvoAppBase::TryUpdateFrame()
{
    if (mScreenSaverIdle)
        return false;
    // On the virtual clock the loading thread's real time would decide at which update the
    // hand-over comes; a demo being recorded or played waits for it, so both meet it alike.
    if ((mPlayingDemo || mRecordingDemo) && Platform::IsVirtualClock()) {
        while (mLoadingThreadStarted && !mLoadingThreadCompleted && !mShutdown)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (mPlayingDemo) {
        // The replay holds while the player works a playback dialog.
        if (DemoDialogOpen())
            return false;
        // The hand-over happens at the update the recording met it, and every record of an
        // update is played before the update runs.
        if (mLoadingThreadCompleted && !mLoaded && mDemoLoadingCompleted) {
            mLoaded = true;
            mYieldMainThread = false;
            LoadingThreadCompleted();
        }
        if (DemoHoldsUpdate())
            return false;
    } else if (mLoadingThreadCompleted && !mLoaded) {
        mLoaded = true;
        mYieldMainThread = false;
        // From now on the desktop may start its saver or power the monitor down; the window
        // procedure still decides on each request.
        Platform::AllowScreenSaver(true);
        // Written before the hand-over, which may run updates of its own (the game's title
        // screen finishing): the replay then hands over at this same update.
        if (mRecordingDemo)
            WriteDemoCommand(kDemoLoadingCompleted);
        LoadingThreadCompleted();
    }
    // The hand-over may run the game's own loop, which a shutdown ends; no update follows it, so
    // a recording ended there counts the updates its replay will run.
    if (mShutdown)
        return false;
    UpdateFrame();
    return true;
}

void OrvoAppBase::UpdateFrame()
{
    ++mUpdateCount;
    if (!mMinimized && mWidgetManager->UpdateTick())
        ++mFPSDirtyCount;
    if (mMusicInterface)
        mMusicInterface->Update();
    CleanSharedImages();
    if (mAfterUpdateHook)
        mAfterUpdateHook();
}

void OrvoAppBase::UpdateFrameFraction(float updates)
{
    if (mFrameTiming && !mMinimized)
        mWidgetManager->UpdateTickF(updates);
}

bool OrvoAppBase::DrawFrame()
{
    ScopedProfilerSuspension notTimed;
    if (mDisplayLost) {
        PresentScreen(nullptr);
        mHasPendingDraw = false;
        return false;
    }
    if (mShowFPS) {
        if (mShowFPSMode == 0) {
            DrawFpsOverlay();
        } else {
            int x = 0, y = 0;
            mWidgetManager->GetLastMousePos(x, y);
            DrawMouseCoordsOverlay(x, y);
        }
        if (mPlayingDemo)
            DrawDemoClockOverlay();
    }
    uint32_t now = timeGetTime();
    if (now - mLastIdlePoll > 1000) {
        mLastIdlePoll = now;
        CheckScreenSaverIdle(now);
    }
    if (mScreenSaverIdle) {
        mHasPendingDraw = false;
        return false;
    }

    mDrawing = true;
    bool drawn;
    {
        DrawingRandomScope ownSequence;
        drawn = mWidgetManager->RedrawDirty();
    }
    mDrawing = false;

    if ((!drawn && now - mLastPresentTick < 1000 && !mForcePresent && !DemoMarkerFrameDue(*this)) ||
        static_cast<int32_t>(now - mNextPresentTick.load()) < 0) {
        mHasPendingDraw = false;
        return false;
    }

    ++mDrawCount;
    uint32_t t = timeGetTime();
    ++mFPSCount;
    mFPSTime += static_cast<int>(t - now);
    mDrawTime += static_cast<int>(t - now);
    if (mShowFPS)
        DrawOverlays();

    if (mWaitForVSync && mIsPhysWindowed && mSoftVSyncWait && mDDInterface) {
        uint32_t frame = static_cast<uint32_t>(std::max(0, mDDInterface->GetMillisPerFrame()));
        uint32_t since = timeGetTime() - mLastPresentTick;
        if (since < frame)
            Sleep(frame - since);
    }

    uint32_t t0 = timeGetTime();
    mLastPresentTick = t0;
    mLastFrameStartTick = now;
    PresentScreen(nullptr);
    if (mPlayingDemo && !mDemoFrameFolder.empty())
        SaveDemoMarkerFrames();
    if (mAfterPresentHook)
        mAfterPresentHook();
    AccumulateUpdateTime();
    uint32_t t1 = timeGetTime();
    mScreenBltTime = static_cast<int>(t1 - t0);

    if (mLoadingThreadStarted && !mLoadingThreadCompleted) {
        uint32_t next = mNextPresentTick.load() + std::max<uint32_t>(t1 - now, 15) + 35;
        if (static_cast<int32_t>(next - t1) < 0)
            next = t1;
        mNextPresentTick = next;
    } else {
        mNextPresentTick = t1;
    }

    mHasPendingDraw = false;
    mForcePresent = false;
    return true;
}

void OrvoAppBase::PresentScreen(const AppRect* dirty)
{
    if (mDrawing || mShutdown || mScreenSaverIdle || !mDDInterface)
        return;
    if (mDDInterface->Redraw(dirty)) {
        if (mDisplayLost) {
            mDisplayLost = false;
            mLastReinitTick = 0;
        }
        ++mFPSFlipCount;
        return;
    }
    mDisplayLost = true;
    uint32_t t = GetTickCount();
    if ((!mActive && (t - mLastReinitTick <= 1000 || !mIsPhysWindowed)) || mMinimized ||
        (mHWnd && IsIconic(mHWnd))) {
        ++mFPSFlipCount;
        return;
    }
    mLastReinitTick = t;
    mWidgetManager->SetScreenImage(nullptr);
    int result = InitDisplay();
    if (mWindowed && result == AppDisplay::ResultInvalidColorDepth) {
        if (mActive) {
            SwitchScreenMode(false);
            mForceFullScreen = true;
        }
        return;
    }
    if (result == AppDisplay::Result3DFailed) {
        ShowFatalError(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
                       mDDInterface->ResultToString(result) + " " + mDDInterface->GetErrorText());
        DoExit(1);
    }
    if (result != AppDisplay::ResultOk)
        return;
    RestoreAllImages();
    mWidgetManager->SetScreenImage(mDDInterface->GetScreenImage());
    mWidgetManager->InvalidateAll();
    ++mFPSFlipCount;
}

void OrvoAppBase::CheckScreenSaverIdle(uint32_t now)
{
    if (!mWindowed || mIsScreenSaver)
        return;
    if (mLastIdleRead == 0 || now - mLastIdleRead > 10000) {
        mLastIdleRead = now;
        int timeoutSeconds = 0;
        BOOL active = 0;
        SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeoutSeconds, 0);
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        mSystemScreenSaverActive = active != 0;
        mIdleLimit = static_cast<uint32_t>(std::max(timeoutSeconds - 2, 1)) * 1000u;
        if (!mSystemScreenSaverActive)
            mScreenSaverIdle = false;
    }
    // Input anywhere on the desktop counts, not only what reached this window.
    LASTINPUTINFO lastInput;
    if (GetLastInputInfo(&lastInput))
        mLastUserInputTick = static_cast<int32_t>(lastInput.dwTime - now) < 0 ? lastInput.dwTime : now;
    if (!mSystemScreenSaverActive)
        return;
    uint32_t idle = now - mLastUserInputTick;
    if (mScreenSaverIdle) {
        BOOL running = 0;
        SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
        if (!running && idle < mIdleLimit) {
            mScreenSaverIdle = false;
            mWidgetManager->InvalidateAll();
        }
    } else if (idle > mIdleLimit) {
        mScreenSaverIdle = true;
    }
}

} // namespace Orvo
