// Start-up, window making, the run, shutdown and exit; the loading and cursor threads of the
// application object.
#include "app/OrvoAppBase.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/AppSystem.h"
#include "app/BuiltinCursors.h"
#include "app/CommandLine.h"
#include "app/J2KCodecLibrary.h"
#include "app/PakInterface.h"
#include "app/Paths.h"
#include "app/Random.h"
#include "app/Strings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "platform/Window.h"

namespace Orvo {

namespace {

// Carries the application object from start-up to exit. Init must come first: it notes the primary
// thread, reads settings, opens the archive and calls MakeWindow, which builds the window and its
// display and can run again to replace the window. Start then launches the cursor thread and, if
// wanted, the loading thread, stays in MainLoop until it ends, and waits for loading to finish.
// Shutdown sets mShutdown, which ends the cursor thread and turns later calls of Init and Start
// into no-ops. The threads and the main thread coordinate through member flags.
constexpr DWORD kPopupWindowStyle = 0x80000000;
constexpr DWORD kVisibleStyle = 0x10000000;
constexpr DWORD kClipChildrenStyle = 0x02000000;
constexpr DWORD kBorderStyle = 0x00800000;
constexpr DWORD kDialogFrameStyle = 0x00400000;
constexpr DWORD kSystemMenuStyle = 0x00080000;
constexpr DWORD kMinimizeBoxStyle = 0x00020000;
constexpr DWORD kMaximizeBoxStyle = 0x00010000;
constexpr DWORD kTopMostExStyle = 0x00000008;
constexpr UINT_PTR kUpdateTimerId = 100;

// The desktop area without the taskbar, in screen coordinates; the size of the primary screen
// stands in when the query fails.
RECT WorkArea()
{
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        area.right = GetSystemMetrics(SM_CXSCREEN);
        area.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    return area;
}

} // namespace

void OrvoAppBase::Init()
{
    // Noted before the early return, because Shutdown compares against this id to tell whether it
    // was called from another thread.
    mPrimaryThreadId = std::this_thread::get_id();
    mPrimaryThreadNumber = GetCurrentThreadId();
    if (mShutdown)
        return;

    if (mLibrariesMissing) {
        AppMessageBox(nullptr,
                      GetString("APP_REQUIRES_DIRECTX",
                                "This application requires DirectX to run.  You can get DirectX at "
                                "http://www.microsoft.com/directx"),
                      GetString("YOU_NEED_DIRECTX", "You need DirectX"), MB_OK | MB_ICONERROR);
        DoExit(0);
    }

    OnPreInit();
    ReadSettings();

    std::string common = AppCommonDataFolder();
    if (!common.empty())
        SetAppDataFolder(common + "/" + mCompanyName + "/" + mProductName + "/");
    // Needs the data folder set just above, since a relative demo name is placed inside it.
    if (!IsAbsoluteDemoPath(mDemoFileName))
        mDemoFileName = GetAppDataFolder() + mDemoFileName;

    // Read after the settings, so that what the command line sets is not overwritten by stored
    // values.
    if (!mSkipCommandLine)
        ReadCommandLine();
    if (mIsScreenSaver)
        mSingleInstance = false;
    // Must come before the archive is added, because "main.pak" is a relative name and is looked
    // up from the current directory.
    if (!ShouldSkipChangeDir(mProgramFolder))
        FileSetCurrentDir(mProgramFolder);

    if (gPakInterface)
        gPakInterface->AddArchive("main.pak");

    // Windows gives the same message number to every process that registers the same string, which
    // is how a second copy can reach this one by broadcast.
    mNotifyMessage = AppRegisterWindowMessage("Notify" + mProductName);
    bool alreadyExists = false;
    // The mutex is named after the product, so finding it already there means another copy holds
    // it. OnSecondInstance returns when several copies are allowed, and start-up goes on.
    mMutex = AppCreateMutex(mProductName + "Mutex", alreadyExists);
    if (alreadyExists)
        OnSecondInstance();

    mRandomSeed = GetTickCount();
    SeedRandom(static_cast<int>(mRandomSeed));
    if (mPlayingDemo) {
        std::string error;
        if (!ReadDemoFile(error)) {
            mPlayingDemo = false;
            ShowFatalError(error);
            DoExit(0);
        }
        if (const char* folder = std::getenv("ORVO_DEMO_FRAMES"); folder && *folder)
            mDemoFrameFolder = folder;
    }

    // The game's generator takes the same seed (a played demo's own once the demo is read), so
    // a playback repeats the recording's random choices.
    CrtSRand(mRandomSeed);
    mUnicodeWindow = false;

    WNDCLASSA mainClass;
    mainClass.style = CS_DBLCLKS;
    mainClass.lpfnWndProc = &OrvoAppBase::AppWindowProc;
    mainClass.hIcon = LoadIconA(nullptr, 101);
    mainClass.lpszClassName = "MainWindow";
    RegisterClassA(&mainClass);
    WNDCLASSA invisClass;
    invisClass.lpfnWndProc = &OrvoAppBase::AppWindowProc;
    invisClass.lpszClassName = "InvisWindow";
    RegisterClassA(&invisClass);

    // A separate window for the music interface: MakeWindow may destroy and replace the main
    // window, while this handle stays the same.
    mInvisHWnd = CreateWindowExA(0, "InvisWindow", mTitle.c_str(), 0, 0, 0, 0, 0, nullptr, this);
    SetWindowLongPtrA(mInvisHWnd, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));

    mHandCursor = CreateCursorFromMasks(HandCursorMasks());
    mDraggingCursor = CreateCursorFromMasks(DraggingCursorMasks());

    OnBeforeDisplaySetup();
    mWidgetManager->SetMouseMapping(AppRect{0, 0, mWidth, mHeight}, AppRect{0, 0, mWidth, mHeight});

    MakeWindow();
    if (mPlayingDemo)
        ReadDemoScreenMode();

    if (!mSoundManager && mSoundManagerFactory)
        mSoundManager = mSoundManagerFactory(this, mNoSound ? nullptr : mHWnd);
    // The volume setters store their value and also pass it to the sound objects. Calling them
    // with the stored values applies those to the objects just created, so each call has to follow
    // the creation.
    SetSfxVolume(mSfxVolume);
    mMusicInterface = CreateMusicInterface(mInvisHWnd);
    SetMusicVolume(mMusicVolume);

    if (mIsScreenSaver)
        SetCursor(11);

    OnInitDone();
    mReadyForPaint = true;
}

// Builds the main window and display, also when an earlier window has to be replaced. The display
// object is created once and kept, so the 3D choice is read only on the first pass.
void OrvoAppBase::MakeWindow()
{
    if (mHWnd) {
        // Detaches this object first, because DestroyWindow sends messages to the window procedure
        // while it runs.
        SetWindowLongPtrA(mHWnd, GWLP_USERDATA, 0);
        DestroyWindow(mHWnd);
        mHWnd = nullptr;
    }
    // The widgets let go of the old screen image before the display is set up again; the new one
    // is given to them near the end.
    mWidgetManager->SetScreenImage(nullptr);

    RECT work = WorkArea();
    DWORD windowedStyle = kPopupWindowStyle | kClipChildrenStyle | kBorderStyle | kDialogFrameStyle |
                          kSystemMenuStyle | kMinimizeBoxStyle | (mAllowMaximize ? kMaximizeBoxStyle : 0);
    if (mPlayingDemo || mWindowed) {
        RECT size{0, 0, mWidth, mHeight};
        // mWidth and mHeight are the drawing area. The window has to be larger by its borders and
        // caption, which this call adds.
        AdjustWindowRect(&size, windowedStyle, false);
        int width = size.right - size.left;
        int height = size.bottom - size.top;
        int x = 64;
        int y = 64;
        // A preferred X of -1 means no stored position. Otherwise the window is kept 4 pixels
        // inside the work area: with a right edge of 1920, a width of 800 and a preferred X of
        // 1200, the sum 2000 passes 1916 and x becomes 1116.
        if (mPreferredX != -1) {
            x = std::max(mPreferredX, static_cast<int>(work.left) + 4);
            y = std::max(mPreferredY, static_cast<int>(work.top) + 4);
            if (x + width >= work.right - 4)
                x = work.right - width - 4;
            if (y + height >= work.bottom - 4)
                y = work.bottom - height - 4;
        }
        mHWnd = CreateWindowExA(0, "MainWindow", mTitle.c_str(), windowedStyle, x, y, width, height, nullptr, this);
        if (mPreferredX == -1) {
            int workWidth = work.right - work.left;
            int workHeight = work.bottom - work.top;
            // Centred across and set a little above the middle: with 400 spare pixels of height
            // the top gap is 152, as 152.8 is cut to an integer.
            MoveWindow(mHWnd, work.left + (workWidth - width) / 2,
                       work.top + static_cast<int>((workHeight - height) * 0.382), width, height, false);
        }
        mIsPhysWindowed = true;
    } else {
        mHWnd = CreateWindowExA(kTopMostExStyle, "MainWindow", mTitle.c_str(), kPopupWindowStyle | kVisibleStyle,
                                0, 0, mWidth, mHeight, nullptr, this);
        mIsPhysWindowed = false;
    }
    SetWindowLongPtrA(mHWnd, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));

    bool trying3D = false;
    if (!mDDInterface) {
        mDDInterface = mDisplayFactory ? mDisplayFactory(this) : nullptr;
        if (!mDDInterface) {
            ShowFatalError(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") + "no display");
            DoExit(1);
        }
        bool stored = false;
        if (RegistryReadBoolean("Is3D", stored)) {
            if (mForce3D) {
                mForce3D = false;
                mTest3D = true;
            }
            if (stored)
                mTest3D = true;
            mDDInterface->Set3D(stored);
        } else if (mDefault3D) {
            // Nothing chosen yet: start in 3D, kept only when the capability test accepts it.
            mTest3D = true;
            mDDInterface->Set3D(true);
            trying3D = true;
        }
    }

    int result = InitDisplay();
    // A failed 3D start is noted and tried once more with 3D off. The second branch covers a start
    // that worked but was only an attempt, where the capability test then says no.
    if (result == AppDisplay::Result3DFailed && mDDInterface->Is3D()) {
        Record3DFailure();
        mDDInterface->Set3D(false);
        result = InitDisplay();
    } else if (result == AppDisplay::ResultOk && trying3D && !Is3DSupported()) {
        mDDInterface->Set3D(false);
        result = InitDisplay();
    }
    // An unsuitable desktop colour depth rules out windowed mode, so full screen is tried unless
    // windowed mode was itself forced. mForceFullScreen tells a later pass that this has happened.
    if (mWindowed && result == AppDisplay::ResultInvalidColorDepth) {
        if (mForceWindowed) {
            ShowFatalError(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            DoExit(1);
        }
        mForceFullScreen = true;
        SwitchScreenMode(false);
        return;
    }
    // When full screen fails, a width of 1280 first falls back to 1024 by 768. At other widths the
    // game goes to windowed mode, unless that has already failed.
    if (!mWindowed && (result == AppDisplay::ResultExclusiveFailed || result == AppDisplay::ResultDisplayModeFailed)) {
        if (mWidth == 1280) {
            mWidth = 1024;
            mHeight = 768;
            mWideScreen = false;
            ReapplyScreenMode();
        } else if (mForceFullScreen) {
            // Windowed mode proved impossible too; handing the window back would never end.
            ShowFatalError(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            DoExit(1);
        } else {
            mForceWindowed = true;
            SwitchScreenMode(true);
        }
    } else if (result != AppDisplay::ResultOk) {
        ShowFatalError(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
                       mDDInterface->ResultToString(result) + " " + mDDInterface->GetErrorText());
        DoExit(1);
    }

    mPhysMinimized = false;
    bool wasActive = mActive;
    mActive = GetActiveWindow() == mHWnd;
    // A new window is not minimized, so the automatic mute is taken back here. Passing true lowers
    // the automatic count along with the total and leaves the player's own mutes in place.
    if (mMinimized) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mMinimized = false;
        UpdateFocus();
    }
    if (mActive != wasActive)
        UpdateFocus();

    RestoreAllImages();
    mWidgetManager->SetScreenImage(mDDInterface->GetScreenImage());
    mWidgetManager->InvalidateAll();

    // The timer belongs to the window handle and goes away with it, so each new window needs its
    // own.
    SetTimer(mHWnd, kUpdateTimerId, static_cast<UINT>(mUpdateStep), nullptr);

    if (mWindowed) {
        RECT size{0, 0, mWidth, mHeight};
        AdjustWindowRect(&size, windowedStyle, false);
        int width = size.right - size.left;
        int height = size.bottom - size.top;
        int workWidth = work.right - work.left;
        int workHeight = work.bottom - work.top;
        // Shrinks a window taller than the work area and keeps its proportions. For 1280 by 1080
        // in a work height of 1040, the width becomes 1232. The width must be computed before
        // height is overwritten.
        if (height > workHeight && height > 0) {
            width = width * workHeight / height;
            height = workHeight;
        }
        MoveWindow(mHWnd, work.left + (workWidth - width) / 2,
                   work.top + static_cast<int>((workHeight - height) * 0.382), width, height, false);
    }
}

void OrvoAppBase::Start()
{
    if (mShutdown)
        return;
    StartCursorThread();
    if (mAutoStartLoadingThread)
        StartLoadingThread();
    ShowWindow(mHWnd, SW_SHOWNORMAL);
    SetFocus(mHWnd);
    // Asks for a timer resolution of one millisecond; Windows requires the matching timeEndPeriod
    // after the loop.
    timeBeginPeriod(1);

    uint32_t start = timeGetTime();
    mRunning = true;
    mLastUserInputTick = start;
    mLastTimerTick = start;

    MainLoop();
    ProcessSafeDeletes();
    mRunning = false;
    // The loading thread works on this object, so it has to finish before the closing steps. This
    // can hold up the exit until loading is done.
    WaitForLoadingThread();

    uint32_t seconds = timeGetTime() - start;
    AppOutputDebugString(FormatString("Seconds       = %g\r\n", seconds / 1000.0));
    AppOutputDebugString(FormatString("Sleep Count   = %d\r\n", mSleepCount));
    AppOutputDebugString(FormatString("Update Count  = %d\r\n", mUpdateCount));
    AppOutputDebugString(FormatString("Draw Count    = %d\r\n", mDrawCount));
    AppOutputDebugString(FormatString("Draw Time     = %d\r\n", mDrawTime));
    AppOutputDebugString(FormatString("Screen Blt    = %d\r\n", mScreenBltTime));
    // Guards the division when nothing was drawn. With times in milliseconds, 600 draws over 8000
    // of drawing and 2000 of copying give 60.
    if (mScreenBltTime + mDrawTime > 0)
        AppOutputDebugString(FormatString("Avg FPS       = %d\r\n", mDrawCount * 1000 / (mScreenBltTime + mDrawTime)));

    timeEndPeriod(1);
    OnLoopEnded();
    WriteSettings();
}

void OrvoAppBase::Shutdown()
{
    // Another thread only leaves a request, since joining threads and hiding the window belong to
    // the primary thread. A default id means Init has not run, and then the caller may go on.
    if (mPrimaryThreadId != std::thread::id() && std::this_thread::get_id() != mPrimaryThreadId) {
        mShutdownRequested = true;
        return;
    }
    if (mShutdown)
        return;
    mExitToTop = true;
    mShutdown = true;
    OnPreTerminate();

    // Puts back the volumes saved for the time of playback. It has to happen before WriteSettings,
    // or the demo's volumes would be stored as the player's.
    if (mPlayingDemo) {
        SetMusicVolume(mDemoSavedMusicVolume);
        SetSfxVolume(mDemoSavedSfxVolume);
    }
    // The cursor thread leaves its loop once it sees mShutdown, so that flag must already be set
    // or this wait would not end.
    while (mCursorThreadRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (mCursorThread.joinable())
        mCursorThread.join();

    if (mMusicInterface)
        mMusicInterface->StopAllMusic();
    if (!mIsPhysWindowed && mDDInterface)
        mDDInterface->RestoreDisplayMode();
    if (mHWnd)
        ShowWindow(mHWnd, SW_HIDE);
    RestoreDisplayMode();
    // Without a prior read the members hold defaults, and writing them would replace the player's
    // stored settings.
    if (mSettingsRead)
        WriteSettings();
    ImageLib::FreeJ2KCodec();
}

// Does not return and does not call Shutdown: std::exit runs static destructors but does not
// unwind the callers' stack. The display mode is therefore restored here first.
void OrvoAppBase::DoExit(int code)
{
    RestoreDisplayMode();
    std::exit(code);
}

void OrvoAppBase::OnSecondInstance()
{
    if (!mSingleInstance)
        return;
    // Zero means the message could not be registered, so there is nothing to broadcast. The zero
    // wParam is what OnOtherInstanceNotify accepts.
    if (mNotifyMessage != 0)
        PostMessageA(HWND_BROADCAST, mNotifyMessage, 0, 0);
    // The first copy may run on another display or for another home folder, where coming
    // forward shows nothing here: the player is told why nothing else happens.
    const std::string text =
        GetString("ALREADY_RUNNING", mTitle + " is already running for this user; it was asked to come forward.");
    AppOutputDebugString(text + "\n");
    AppMessageBox(nullptr, text, mTitle, MB_OK | MB_ICONINFORMATION);
    DoExit(0);
}

void OrvoAppBase::OnOtherInstanceNotify(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (wParam != 0 || !mHWnd)
        return;
    // SetForegroundWindow does not restore a minimized window, so that is done first.
    if (IsIconic(mHWnd))
        ShowWindow(mHWnd, SW_RESTORE);
    SetForegroundWindow(mHWnd);
}

// ---- Threads --------------------------------------------------------------------------------

void OrvoAppBase::StartLoadingThread()
{
    if (mLoadingThreadStarted)
        return;
    mYieldMainThread = true;
    // Set before the thread exists, so that a second call cannot start another one and
    // WaitForLoadingThread knows there is something to wait for.
    mLoadingThreadStarted = true;
    mLoadingThread = Platform::StartThread([this] {
        LoadingThreadProc();
        AppOutputDebugString(FormatString("Resource Loading Time: %d\r\n", static_cast<int>(GetTickCount() - mTimeLoaded)));
        // Comes last in the thread, because the waiting side takes it as the sign that loading is
        // over.
        mLoadingThreadCompleted = true;
    });
}

// Returns at once when no thread was started. The join after the polling loop is still needed, as
// a std::thread must not be destroyed while joinable.
void OrvoAppBase::WaitForLoadingThread()
{
    while (mLoadingThreadStarted && !mLoadingThreadCompleted)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (mLoadingThread.joinable())
        mLoadingThread.join();
}

double OrvoAppBase::GetLoadingThreadProgress()
{
    if (mLoaded)
        return 1.0;
    if (!mLoadingThreadStarted)
        return 0.0;
    // Copied once, so the value tested for zero is also the divisor. With 30 of 120 tasks done the
    // result is 0.25, and the cap holds it at 1.0 if more tasks finish than were announced.
    int total = mNumLoadingThreadTasks;
    if (total <= 0)
        return 0.0;
    return std::min(1.0, static_cast<double>(mCompletedLoadingThreadTasks) / total);
}

void OrvoAppBase::StartCursorThread()
{
    if (mCursorThreadRunning)
        return;
    // Set here and not in the thread, so that Shutdown waits even for a thread that has not begun
    // to run.
    mCursorThreadRunning = true;
    mCursorThread = Platform::StartThread([this] { CursorThreadProc(); });
}

void OrvoAppBase::CursorThreadProc()
{
    int lastX = 0;
    int lastY = 0;
    while (!mShutdown) {
        POINT cursor;
        GetCursorPos(&cursor);
        // A local copy keeps one pass on the same handle, as MakeWindow can clear or replace mHWnd
        // meanwhile.
        HWND window = mHWnd;
        if (mPlayingDemo) {
            // Read without a lock: a torn pair only misplaces the cursor for one pass.
            cursor.x = mLastDemoMouseX;
            cursor.y = mLastDemoMouseY;
        } else if (window) {
            ScreenToClient(window, &cursor);
            RECT client;
            if (mWindowed && GetClientRect(window, &client)) {
                int cw = client.right - client.left;
                int ch = client.bottom - client.top;
                if (cw > 0 && ch > 0) {
                    // Converts from the actual client size to the game's own: at 1600 client
                    // pixels for a width of 800, position 400 becomes 200. The test above avoids
                    // dividing by zero.
                    cursor.x = mWidth * cursor.x / cw;
                    cursor.y = mHeight * cursor.y / ch;
                }
            }
        }
        AppDisplay* display = mDDInterface;
        if (display) {
            // Once something has been drawn, the comparison uses the position the display reports
            // as drawn, since drawing a frame may have moved the cursor too.
            if (mDrawCount != 0)
                display->GetDrawnCursorPos(lastX, lastY);
            if (cursor.x != lastX || cursor.y != lastY) {
                uint32_t since = timeGetTime() - mNextPresentTick.load();
                // With 16 ms per frame, more than 21 must have passed before this thread moves the
                // cursor itself. Otherwise it only leaves the wanted position; lastX and lastY
                // stay, so the difference is looked at again on the next pass.
                if (since > static_cast<uint32_t>(display->GetMillisPerFrame() + 5)) {
                    display->SetCursorPos(cursor.x, cursor.y);
                    lastX = cursor.x;
                    lastY = cursor.y;
                } else {
                    display->SetWantedCursorPos(cursor.x, cursor.y);
                }
            }
        }
        // Real time: the cursor thread must not move the virtual clock of the main thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The thread's last act, which releases the wait in Shutdown.
    mCursorThreadRunning = false;
}

} // namespace Orvo
