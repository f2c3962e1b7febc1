// The framework's application object: one per run, reachable through gOrvoAppBase, which is null
// whenever no application exists. It owns the widget tree, the display and the audio, runs the
// window procedure, the pump with its fixed-step timing, the loading and cursor threads, and keeps
// the settings, properties and command-line state.
#pragma once

#include <atomic>
#include <functional>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppAudio.h"
#include "app/AppDisplay.h"
#include "app/AppImages.h"
#include "app/AppWidgetTree.h"
#include "app/AspectRatio.h"
#include "app/Buffer.h"
#include "app/PropertyMaps.h"
#include "platform/WinTypes.h"

namespace Orvo {

class Dialog;
class Widget;
class Image;
class Buffer;

struct DeferredMessage {
    HWND mHWnd;
    uint32_t mMessage;
    WPARAM mWParam;
    LPARAM mLParam;
};

struct SafeDeleteEntry {
    int mPumpDepth;
    Widget* mWidget;
};

class OrvoAppBase {
public:
    OrvoAppBase();

    // The first seven operations are those of the button listener.
    virtual void OnButtonDown(int id, int clickCount) { (void)clickCount; OnButtonDown(id); }
    virtual void OnButtonDown(int id) { (void)id; }
    virtual void OnButtonClick(int id) { (void)id; }
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonEnter(int id) { (void)id; }
    virtual void OnButtonLeave(int id) { (void)id; }
    virtual void OnButtonMouseMove(int id, int x, int y) { (void)id, (void)x, (void)y; }

    virtual bool TimedStep(bool allowSleep);
    virtual void UpdateFrame();
    virtual bool TryUpdateFrame();
    virtual void UpdateFrameFraction(float updates);
    virtual void MakeWindow();
    virtual void EnforceCursor() {}
    virtual void RestoreAllImages();
    virtual void ReleaseAllImageDisplayData();
    virtual void ReleaseAllDerivedImageData();
    virtual void LoadingThreadCompleted() {}
    virtual ~OrvoAppBase();
    virtual AppMusic* CreateMusicInterface(HWND window);
    virtual void OnInitDone() {}
    virtual void OnPreTerminate() {}
    virtual void OnLoopEnded() {}
    virtual void LoadingThreadProc() {}
    virtual void WriteSettings();
    virtual void ReadSettings();
    virtual Dialog* NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode);
    virtual void OnBeforeDisplaySetup() {}
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual int ShowMessageBoxWide(const std::wstring& text, const std::wstring& caption, unsigned flags);
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);
    virtual void ShowFatalErrorWide(const std::wstring& text);
    virtual void ShowFatalError(const std::string& text);
    virtual void LogScreenSaverError(const std::string& text);
    virtual void SafeDeleteWidget(Widget* widget);
    virtual void OnOpenURLFailed(const std::string& url);
    virtual void OnOpenURLSucceeded(const std::string& url);
    virtual bool OpenURL(const std::string& url, bool shutdownAfter);
    virtual std::string GetFileProductVersion(const std::string& path);
    virtual void PrepareForCrashReport();
    virtual std::string GetCrashReportInfo();
    virtual void GetCrashReportFields(std::map<std::string, std::string>& fields) { (void)fields; }
    virtual void Shutdown();
    virtual void ReadCommandLine();
    virtual void ParseCommandLine(const std::string& line);
    virtual bool HandleCommandLineParam(const std::string& name, const std::string& value);
    virtual void OnOtherInstanceNotify(WPARAM wParam, LPARAM lParam);
    virtual void OnSecondInstance();
    virtual void Start();
    virtual void Init();
    virtual void OnBeforeDisplayInit() {}
    virtual void OnAfterDisplayInit() {}
    virtual bool ShouldSkipChangeDir(const std::string& dir) { (void)dir; return false; }
    virtual void PlaySample(int soundId, int pan);
    virtual void PlaySample(int soundId);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume() { return mMusicVolume; }
    virtual double GetSfxVolume() { return mSfxVolume; }
    virtual bool IsMuted() { return mMuteCount > 0; }
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual double GetLoadingThreadProgress();
    virtual Image* LoadImageFile(const std::string& path, bool commitBits);
    // The entry comes with one reference the caller takes over; null without an image registry.
    virtual SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant, bool* isNew);
    // Why the last picture this thread asked for was refused, when its reader said (AppImages).
    std::string TakeImageLoadFailure();
    virtual void SwitchScreenMode(bool windowed, bool is3D, bool force);
    virtual void SwitchScreenMode(bool windowed);
    virtual void ReapplyScreenMode();
    virtual void SetDrawInVideoMemory(bool videoMemory);
    virtual Dialog* DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                             const std::string& footer, int buttonMode);
    virtual Dialog* GetDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialog(int id, Dialog* dialog);
    virtual bool KillDialog(Dialog* dialog);
    virtual bool KillDialog(int id);
    virtual bool KillDialog(int id, bool removeWidget, bool deleteWidget);
    virtual int GetDialogCount() { return static_cast<int>(mDialogMap.size()); }
    virtual void OnModalOpen() {}
    virtual void OnModalClose() {}
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    virtual bool IsAltKeyUsed(int ch);
    virtual bool DebugKeyDown(int key);
    virtual bool OnKeyDownHook(int key, bool ctrl, bool alt) { (void)key, (void)ctrl, (void)alt; return false; }
    virtual void OnCloseRequest() {}
    virtual void On3DTestDone() {}
    virtual std::string GetCrashReportExtraText() { return std::string(); }
    virtual bool CheckSignature(Buffer& buffer, const std::string& path) { (void)buffer, (void)path; return false; }
    virtual bool DrawFrame();
    virtual void PresentScreen(const AppRect* dirty);
    virtual void OnPreInit() {}
    virtual void MainLoop();
    virtual bool PumpStep(bool* updated);
    virtual bool StepUntilUpdate();
    virtual bool IsWindowEnabled() { return !mIsDisabled; }
    // A file a crash report sends as its demo in place of the recorded one; "" for none.
    virtual std::string GetCrashReportDemoFile() { return std::string(); }

    // Dialog buttons of the second listener: 1000 and 1001 become button ids + 2000 and + 3000.
    void OnDialogButtonDown(int dialogId, int buttonId);
    void OnDialogButtonClick(int dialogId, int buttonId);

    // Timing (main loop).
    uint32_t ResetUpdateTimer(bool holdOff);
    void AccumulateUpdateTime();
    void CheckScreenSaverIdle(uint32_t now);

    // Window procedure and deferred input.
    static LRESULT AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool ProcessDeferredMessages(bool onlyOne);
    void UpdateFocus();
    void ClearKeyStates();
    void ProcessSafeDeletes();

    // Threads.
    void StartLoadingThread();
    void StartCursorThread();
    void WaitForLoadingThread();
    void CursorThreadProc();

    // Test switch: the display and sound libraries count as missing, as on a system without them.
    bool mLibrariesMissing = false;

    // Screen modes.
    int InitDisplay();
    void Set3DAccelerated(bool is3D, bool reinit);
    bool Is3DAccelerated();
    // The capability test ran and found nothing against 3D / nothing against it or to warn of.
    bool Is3DSupported();
    bool Is3DRecommended();
    // Writes why the display could not start in 3D to "Test3D\RuntimeError".
    void Record3DFailure();
    // A gamma control exists only while the display has one (full screen).
    bool HasGammaControl();
    // level 0..1, 0.5 neutral; nothing without a gamma control.
    void SetGamma(float level);
    // ramp[channel][i] for red, green and blue alike.
    static void BuildGammaRamp(uint16_t ramp[3][256], float gamma, float contrast, float brightness);
    void SetCursor(int cursorId);
    int GetCursor() const { return mCursorNum; }
    void EnableCustomCursors(bool enabled);
    // Ids 0 to 12; any other id is ignored.
    void SetCursorImage(int cursorId, Image* image);
    void RestoreDisplayMode();

    // Start-up and shutdown.
    [[noreturn]] void DoExit(int code);
    // Numbered demo files prefix + n + ".dmo" (a prefix without a folder: in the working folder):
    // the highest number (0 when none); with prune and at least keep files, the lowest numbered
    // one is deleted.
    int FindDemoFileNumbers(const std::string& prefix, int keep, bool prune);
    // The numbered demos' prefix in the folder they are recorded in (-recnum, -playnum).
    std::string NumberedDemoPrefix() const;

    // Settings store.
    std::string GetSettingsPath() const;
    bool RegistryWrite(const std::string& key, uint32_t type, const unsigned char* data, uint32_t length);
    bool RegistryWriteString(const std::string& key, const std::string& text);
    bool RegistryWriteInteger(const std::string& key, int value);
    bool RegistryWriteBoolean(const std::string& key, bool value);
    bool RegistryWriteData(const std::string& key, const unsigned char* data, uint32_t length);
    bool RegistryRead(const std::string& key, uint32_t* type, unsigned char* buffer, uint32_t* length);
    bool RegistryReadString(const std::string& key, std::string& text);
    bool RegistryReadInteger(const std::string& key, int& value);
    bool RegistryReadBoolean(const std::string& key, bool& value);
    void EraseRegistryValue(const std::string& name);

    // Properties.
    void SetString(const std::string& id, const std::wstring& value) { mProperties.SetString(id, value); }
    void SetBoolean(const std::string& id, bool value) { mProperties.SetBoolean(id, value); }
    void SetInteger(const std::string& id, int value) { mProperties.SetInteger(id, value); }
    void SetDouble(const std::string& id, double value) { mProperties.SetDouble(id, value); }
    std::string GetString(const std::string& id) const { return mProperties.GetString(id); }
    std::string GetString(const std::string& id, const std::string& defaultValue) const
    {
        return mProperties.GetString(id, defaultValue);
    }
    bool GetBoolean(const std::string& id, bool defaultValue = false) const { return mProperties.GetBoolean(id, defaultValue); }
    int GetInteger(const std::string& id, int defaultValue = 0) const { return mProperties.GetInteger(id, defaultValue); }
    double GetDouble(const std::string& id, double defaultValue = 0.0) const { return mProperties.GetDouble(id, defaultValue); }
    std::vector<std::string> GetStringVector(const std::string& id) const { return mProperties.GetStringVector(id); }
    PropertyMaps& GetPropertyMaps() { return mProperties; }
    // Reads a properties document into the maps; a missing file is an error only when required.
    bool LoadProperties(const std::string& path, bool required, bool checkSignature);
    bool LoadDefaultProperties();

    // Demo record stream. Command codes of the stream's records.
    enum DemoCommand {
        kDemoMouseMove = 0,
        kDemoActivate = 1,
        kDemoMinimized = 2,
        kDemoKeyDown = 3,
        kDemoKeyUp = 4,
        kDemoChar = 5,
        kDemoClose = 6,
        kDemoMouseEnter = 7,
        kDemoMouseLeave = 8,
        kDemoLoadingCompleted = 9,
        kDemoFileExists = 14,
        kDemoFileContents = 15,
        kDemoFileWritten = 16,
        kDemoHTTPResult = 17,
        kDemoBufferSync = 18,
        kDemoText = 19,
        kDemoInteger = 20,
        kDemoMouseWheel = 21,
        kDemoHandleSignalled = 22,
        kDemoScreenMode = 23,
        kDemoPadding = 31,
    };
    // Before a record: the update delta, with padding records for gaps over 15 updates.
    void WriteDemoRecordPrefix();
    // Prefix, command kind bit and code.
    void WriteDemoCommand(int command);
    // Reads the next header when the last record was consumed; true when the pending record is
    // due at the current update. At the end of the stream the pending record is a padding one.
    bool ReadDemoRecordHeader(bool unused = false);
    // Reads the header when needed and marks the record consumed; the caller reads the payload.
    void TakeDemoRecord();
    bool DemoStreamAtEnd() const;
    void PlayDemoInput();
    void RecordDemoMessage(const DeferredMessage& msg);
    // A mouse message's window point to the game's logical point, as the input path takes it.
    void MapWindowPoint(int& x, int& y);
    void DemoRecordScreenMode();
    // Start-up of playback: the first display initialisation's screen-mode record.
    void ReadDemoScreenMode();
    // True while the update gate must hold back the next update for the stream.
    bool DemoHoldsUpdate();
    void AddDemoMarker(const std::string& name);
    // The characters that steer playback.
    void DemoPlaybackChar(int ch);
    // The playback dialogs ('J' and 'L'): while one is open the replay holds and live input
    // reaches the widget tree.
    enum { kDemoJumpDialogId = 9001, kDemoMarkerDialogId = 9002 };
    void ShowJumpToTimeDialog();
    void ShowMarkerListDialog();
    // "Ok" of "Jump To Time": the text is kept as "DemoJumpTime" and counts back from the end.
    void DemoJumpToTime(const std::string& text);
    // A double click on a marker still ahead.
    void DemoJumpToMarker(int update);
    bool DemoDialogOpen();
    void ToggleDemoSound();
    bool WriteDemoFile();
    bool ReadDemoFile(std::string& error);
    // The demo file's checks on bytes already read; the reader's error texts.
    bool ParseDemoFile(const uint8_t* data, size_t size, std::string& error);

    // Services in step with demos.
    void DemoSyncBuffer(Buffer& buffer);
    void DemoSyncInt(int& value);
    void DemoSyncBool(bool& value);
    void DemoSyncString(std::string& text);
    // Waitable handles in step with a demo: a handle is registered before it is waited on, and
    // its id (handles differ from run to run) marks the update at which it was seen signalled.
    void DemoRegisterHandle(HANDLE handle);
    bool DemoWaitForHandle(HANDLE handle);
    DWORD DemoBlockingWait(HANDLE handle);
    std::map<HANDLE, int> mDemoHandleIds;
    int mDemoNextHandleId = 0;
    void DemoRecordInt(int value);
    void DemoRecordString(const std::string& text);
    bool ReadFileToBuffer(const std::string& path, Buffer& buffer, bool bypassDemo);
    bool FileExists(const std::string& path);
    bool EraseFile(const std::string& path);
    bool WriteBytesToFile(const std::string& path, const void* data, int length);
    bool WriteBufferToFile(const std::string& path, Buffer& buffer);
    void CopyToClipboard(const std::string& text);
    std::string GetClipboardText();

    Buffer mDemoBuffer;
    // Update of the last record written, or of the pending record read.
    int mLastDemoUpdateCount = 0;
    bool mDemoNeedsHeader = true;
    bool mDemoIsInputRecord = false;
    int mDemoCommand = 0;
    int mLastDemoMouseX = 0;
    int mLastDemoMouseY = 0;
    std::list<std::pair<std::string, int>> mDemoMarkers;
    // Playback with the environment's ORVO_DEMO_FRAMES naming a folder: the first frame presented
    // at or after each marker's update is written there as "<marker>.ppm", so a test can compare
    // what a replay showed at the recording's checkpoints.
    std::string mDemoFrameFolder;
    size_t mDemoFramesSaved = 0; // markers passed so far, in the list's order
    void SaveDemoMarkerFrames();
    int mDemoTotalUpdates = 0;
    bool mDemoLoadingCompleted = false;
    // The main thread's id as the system numbers threads, for crash reports.
    uint32_t mPrimaryThreadNumber = 0;
    bool mFPSOverlayReset = false;

    // Diagnostics: the overlays drawn with the statistics display, and the developer files.
    void DrawFpsOverlay();
    void DrawMouseCoordsOverlay(int x, int y);
    void DrawDemoClockOverlay();
    // Puts the overlay images on the screen image before a present.
    void DrawOverlays();
    virtual void ShowVideoStats();
    virtual void TakeScreenshot();
    virtual void DumpImages();
    // The path of the last screenshot written; "" when none.
    std::string mLastScreenshotPath;
    int mFPSOverlayFrames = 0;
    int mFPSOverlayValue = 0;
    int64_t mFPSOverlayStart = 0; // performance counter, microseconds
    uint32_t mDemoClockTick = 0;
    bool mDemoClockDrawn = false;
    bool mScreenSaverLogOpened = false;

    // Live constants: re-reads the source files of the live sites; true when one changed.
    virtual bool ReparseModValues();

    // Screen-saver mode: true swallows the message with result 0.
    bool ScreenSaverMessageFilter(LPARAM lParam, LRESULT* result, HWND window, UINT message, WPARAM wParam);

private:
    void SkipDemoPayload(int command);
    void SkipDemoBytes(int length);
    bool PlaybackStreamClosed() const;

public:

public:
    uint32_t mRandomSeed = 0;
    std::string mCaptionPrefix;
    std::string mCompanyName;
    std::string mProductName = "Product";
    std::string mTitle = "OrvoApp";
    std::string mRegistryKey;
    std::string mProgramFolder;
    int mUpdateHoldOff = 0;
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mSourceOffsetY = 0;
    int mDisplayModeWidth = 0;
    int mDisplayModeHeight = 0;
    int mBitsPerPixel = 32;
    double mMusicVolume = 0.8;
    double mSfxVolume = 0.8;
    double mDemoSavedMusicVolume = 0.0;
    double mDemoSavedSfxVolume = 0.0;
    bool mNoSound = false;
    bool mUseFMod = false;
    bool mSkipCommandLine = false;
    HANDLE mMutex = nullptr;
    bool mSingleInstance = true;
    uint32_t mNotifyMessage = 0;
    std::recursive_mutex mCritSect;
    unsigned char mAddClampTable[512];
    AppWidgetTree* mWidgetManager = nullptr;
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    std::thread::id mPrimaryThreadId;
    bool mHidden = false;
    std::atomic<bool> mShutdown{false};
    bool mExitToTop = false;
    bool mWindowed = true;
    bool mIsPhysWindowed = true;
    bool mChangedDisplayMode = false;
    bool mForceFullScreen = false;
    bool mForceWindowed = false;
    bool mReadyForPaint = false;
    uint32_t mTimeLoaded = 0;
    HWND mHWnd = nullptr;
    HWND mInvisHWnd = nullptr;
    bool mIsScreenSaver = false;
    bool mAllowMonitorPowersave = true;
    std::list<DeferredMessage> mDeferredMessages;
    bool mPopupActive = false;
    bool mFlipAllowed = true;
    bool mTabletPC = false;
    AppDisplay* mDDInterface = nullptr;
    bool mVideoMemDraw = false;
    AppMusic* mMusicInterface = nullptr;
    bool mSettingsRead = false;
    // Why the settings file could not be written at the last try (the file and the system's
    // reason); empty once a write succeeds. Each new reason is logged once.
    std::string mSettingsWriteError;
    std::string mProductVersion = "1.0";
    static constexpr int kNumCursors = 13;
    Image* mCursorImages[kNumCursors] = {};
    bool mOpeningURL = false;
    bool mShutdownAfterURL = false;
    std::string mOpeningURLText;
    uint32_t mURLOpenTick = 0;
    uint32_t mLastTimerTick = 0;
    uint32_t mTimerResumeTick = 0;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mMutedForFastForward = false;
    bool mMuteOnLostFocus = true;
    bool mCleanSharedImages = false;
    int mUpdatesSinceDraw = 0;
    int mUpdateStep = 10;
    bool mDrawing = false;
    bool mHasPendingDraw = true;
    double mUpdateFraction = 0.0;
    double mUpdateDebt = 0.0;
    uint32_t mLastTimeCheck = 0;
    uint32_t mLastUserInputTick = 0;
    int mSleepCount = 0;
    int mDrawCount = 0;
    int mUpdateCount = 0;
    int mPumpState = 0;
    int mPumpDepth = 0;
    double mUpdateMultiplier = 1.0;
    bool mPaused = false;
    int mDemoJumpTarget = 0;
    bool mDemoRunToMarker = false;
    bool mDemoStepOnce = false;
    uint32_t mLastPresentTick = 0;
    // When the drawing of the last presented frame began: presents are a refresh apart from it.
    uint32_t mLastFrameStartTick = 0;
    std::atomic<uint32_t> mNextPresentTick{0};
    int mStepMode = 0;
    int mCursorNum = 0;
    AppSoundManager* mSoundManager = nullptr;
    HCURSOR mHandCursor = nullptr;
    HCURSOR mDraggingCursor = nullptr;
    // The cursor a Flash movie asked for; only the Flash widget writes it.
    HCURSOR mOverrideCursor = nullptr;
    std::list<SafeDeleteEntry> mSafeDeleteList;
    bool mMouseIn = false;
    bool mRunning = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mPhysMinimized = false;
    bool mIsDisabled = false;
    bool mHasFocus = true;
    int mDrawTime = 0;
    uint32_t mFPSStartTick = 0;
    int mFPSFlipCount = 0;
    int mFPSDirtyCount = 0;
    int mFPSTime = 0;
    int mFPSCount = 0;
    bool mShowFPS = false;
    int mShowFPSMode = 0;
    int mScreenBltTime = 0;
    bool mAutoStartLoadingThread = true;
    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingThreadCompleted{false};
    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mYieldMainThread{false};
    std::atomic<bool> mShutdownRequested{false};
    std::atomic<bool> mCursorThreadRunning{false};
    bool mCustomCursors = false;
    bool mForcePresent = false;
    bool mLastRunEndedCleanly = true;
    bool mUnicodeWindow = false;
    std::atomic<int> mNumLoadingThreadTasks{0};
    std::atomic<int> mCompletedLoadingThreadTasks{0};
    bool mRecordingDemo = false;
    bool mPlayingDemo = false;
    bool mClosedByWindow = false;
    std::string mDemoPrefix = "orvoapp";
    std::string mDemoFileName = "orvoapp.dmo";
    bool mDebugKeysEnabled = false;
    bool mAllowMaximize = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    bool mShiftDown = false;
    int mSyncRefreshRate = 100;
    bool mFrameTiming = false;
    bool mRefreshRateUnreliable = true;
    bool mWaitForVSync = false;
    bool mSoftVSyncWait = true;
    bool mUserChanged3D = false;
    bool mForce3D = false;
    bool mTest3D = false;
    int mMinVidMemory3D = 6;
    int mRecommendedVidMemory3D = 14;
    bool mWideScreen = false;
    AppRect mScreenBounds;
    bool mForcedAspect = false;
    // The logical aspect ratio the display is asked to keep when an aspect is forced.
    AspectRatio mAspect{4, 3};
    PropertyMaps mProperties;

    // Process-wide states of the pump that the Parts keep outside the object.
    bool mScreenSaverIdle = false;
    uint32_t mLastIdlePoll = 0;
    uint32_t mLastIdleRead = 0;
    uint32_t mIdleLimit = 60000;
    bool mSystemScreenSaverActive = true;
    bool mDisplayLost = false;
    uint32_t mLastReinitTick = 0;
    uint32_t mLastForcedDrawTick = 0;
    bool mLastForcedDrawSet = false;
    uint32_t mLastMonitorPowerOffTick = 0;

    // Tools that steer or watch a run (the walkthrough recorder) hook in here; both are called on
    // the main thread, after every update and after every frame presented.
    std::function<void()> mAfterUpdateHook;
    std::function<void()> mAfterPresentHook;

    // Makers of the parts that live in higher layers; null makes the stand-ins of this layer
    // (a scripted display must then be installed by the caller).
    std::function<AppDisplay*(OrvoAppBase*)> mDisplayFactory;
    std::function<AppSoundManager*(OrvoAppBase*, HWND)> mSoundManagerFactory;
    std::function<AppMusic*(OrvoAppBase*, HWND)> mMusicFactory;
    // Parses a properties document into this application's maps; false with the reason.
    std::function<bool(OrvoAppBase*, Buffer&, std::string& error)> mPropertiesReader;

    // Installs the widget tree the application then owns (the constructor makes an empty one).
    void SetWidgetManager(AppWidgetTree* tree);

    // The image registry, owned; installed together with the display it makes images for.
    AppImages* mImageLibrary = nullptr;
    void SetImageLibrary(AppImages* library);
    // Image registry clean-up, run after every update.
    void CleanSharedImages();
    // Registry and image utilities, forwarded to the image library; new images belong to the
    // caller, and without a library there are none.
    void AddMemoryImage(MemoryImage* image);
    void RemoveMemoryImage(MemoryImage* image);
    void DeleteImageTextureData(MemoryImage* image);
    DDImage* CopyImageRect(MemoryImage* image, const Rect& rect);
    DDImage* CopyImage(MemoryImage* image);
    DDImage* CreateCrossfadeImage(MemoryImage* image1, const Rect& rect1, MemoryImage* image2, const Rect& rect2,
                                  double fraction);
    void ColorizeImage(MemoryImage* image, const Color& color);
    DDImage* CreateColorizedImage(MemoryImage* image, const Color& color);
    void MirrorImage(MemoryImage* image);
    void FlipImage(MemoryImage* image);
    void RotateImageHue(MemoryImage* image, int delta);
    uint32_t RGBToHSL(int r, int g, int b);
    uint32_t HSLToRGB(int h, int s, int l);
    void RGBToHSL(const uint32_t* source, uint32_t* dest, int count);
    void HSLToRGB(const uint32_t* source, uint32_t* dest, int count);
    void PrecacheAdditive(MemoryImage* image);
    void PrecacheAlpha(MemoryImage* image);
    void PrecacheNative(MemoryImage* image);

    // Without a stored "Is3D", run the capability test and start in 3D when it passes; set by
    // builds whose 3D device is always there (the software one).
    bool mDefault3D = false;

private:
    std::thread mLoadingThread;
    std::thread mCursorThread;
};

extern OrvoAppBase* gOrvoAppBase;

} // namespace Orvo
