// Construction, destruction, settings, properties and command line of the application object.
#include "app/OrvoAppBase.h"

#include <cstdlib>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/J2KCodecLibrary.h"
#include "app/Paths.h"
#include "app/SettingsStore.h"
#include "app/Strings.h"
#include "app/AppSystem.h"
#include "platform/Clock.h"
#include "platform/CrashWindow.h"
#include "platform/Cursor.h"
#include "platform/Files.h"
#include "platform/Window.h"

namespace Orvo {

// Set at the start of the constructor and cleared in the destructor after both threads have been
// joined.
OrvoAppBase* gOrvoAppBase = nullptr;

OrvoAppBase::OrvoAppBase()
{
    gOrvoAppBase = this;
    // Kept for the whole run, so that pictures in that format load like any other.
    ImageLib::LoadJ2KCodec();

    mProgramFolder = AppProgramFolder();
    mTimeLoaded = GetTickCount();
    uint32_t now = timeGetTime();
    mLastPresentTick = now;
    mLastFrameStartTick = now;
    mNextPresentTick = now;
    mFPSStartTick = GetTickCount();
    // Entry i is the smaller of i and 255, so the sum of two bytes, at most 510, can index the
    // table without a range check: 200 + 100 reads 255.
    for (int i = 0; i < 512; ++i)
        mAddClampTable[i] = static_cast<unsigned char>(i < 256 ? i : 255);

    SetString("DIALOG_BUTTON_OK", L"OK");
    SetString("DIALOG_BUTTON_CANCEL", L"CANCEL");
    SetString("UPDATE_CHECK_TITLE", L"Update Check");
    SetString("UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", L"Up to Date");
    SetString("UP_TO_DATE_BODY", L"There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", L"New Version");
    SetString("NEW_VERSION_BODY",
              L"There is an update available for this product.  Would you like to visit the web site to download it?");

    mWidgetManager = new AppWidgetTree();

    if (GetSystemMetrics(SM_TABLETPC) != 0) {
        mTabletPC = true;
        mFlipAllowed = false;
    }
}

OrvoAppBase::~OrvoAppBase()
{
    // The derived part of the object is already destroyed here, so it is this class's own Shutdown
    // that runs, as the qualified name spells out.
    OrvoAppBase::Shutdown();

    // Saves the 3D choice only if it was changed in this session, and does so while the display
    // object still exists. With a stored value or a recommendation the current state is written as
    // it is. Otherwise, if 3D is on, the user is asked and only a yes is stored; after a no there
    // is still no value, so a later session can ask again.
    if (mUserChanged3D && mDDInterface) {
        bool stored = false;
        bool hasValue = RegistryReadBoolean("Is3D", stored);
        if (hasValue || Is3DRecommended()) {
            RegistryWriteBoolean("Is3D", mDDInterface->Is3D());
        } else if (mDDInterface->Is3D()) {
            std::string caption = mCaptionPrefix + " " +
                                  GetString("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
            std::string text = GetString("HARDWARE_ACCEL_SWITCHED_ON",
                                         "Hardware Acceleration was switched on during this session.\r\n"
                                         "If this resulted in slower performance, it should be switched off.\r\n"
                                         "Would you like to keep Hardware Acceleration switched on?");
            bool yes = AppMessageBox(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
            mDDInterface->Set3D(yes);
            if (yes)
                RegistryWriteBoolean("Is3D", true);
        }
    }

    // The dialogs go first, since both the lookup and the deletion need a living widget manager.
    for (auto& entry : mDialogMap)
        if (Widget* widget = mWidgetManager->AsWidget(entry.second))
            mWidgetManager->DeleteWidget(widget);
    mDialogMap.clear();
    mDialogList.clear();

    if (mInvisHWnd) {
        // DestroyWindow sends messages to the window procedure before it returns. With the slot
        // cleared, a procedure that reads it finds zero instead of a pointer to this
        // half-destroyed object.
        SetWindowLongPtrA(mInvisHWnd, GWLP_USERDATA, 0);
        DestroyWindow(mInvisHWnd);
        mInvisHWnd = nullptr;
    }

    delete mWidgetManager;
    mWidgetManager = nullptr;
    // The shared images go before the display their surfaces belong to.
    delete mImageLibrary;
    mImageLibrary = nullptr;
    delete mDDInterface;
    mDDInterface = nullptr;
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    if (mHWnd) {
        SetWindowLongPtrA(mHWnd, GWLP_USERDATA, 0);
        DestroyWindow(mHWnd);
        mHWnd = nullptr;
    }

    WaitForLoadingThread();
    // A std::thread that is still joinable when destroyed terminates the program, so both threads
    // are joined before the members go away.
    if (mLoadingThread.joinable())
        mLoadingThread.join();
    if (mCursorThread.joinable())
        mCursorThread.join();
    // After the threads, since the cursor thread reads these.
    if (mHandCursor)
        DestroyCursor(mHandCursor);
    mHandCursor = nullptr;
    if (mDraggingCursor)
        DestroyCursor(mDraggingCursor);
    mDraggingCursor = nullptr;

    gOrvoAppBase = nullptr;
    WriteDemoFile();

    if (mMutex) {
        AppCloseMutex(mMutex);
        mMutex = nullptr;
    }
}

// Takes ownership of the tree and deletes the previous one. Null installs a fresh tree, so
// mWidgetManager is not left null. The early return matters: passing the current tree would
// otherwise delete the very object being kept.
void OrvoAppBase::SetWidgetManager(AppWidgetTree* tree)
{
    if (tree == mWidgetManager)
        return;
    delete mWidgetManager;
    mWidgetManager = tree ? tree : new AppWidgetTree();
}

// Takes ownership like SetWidgetManager, but null is stored as it is and leaves the application
// without a library.
void OrvoAppBase::SetImageLibrary(AppImages* library)
{
    if (library == mImageLibrary)
        return;
    delete mImageLibrary;
    mImageLibrary = library;
}

// ---- Settings store -------------------------------------------------------------------------

std::string OrvoAppBase::GetSettingsPath() const
{
    // The version is part of the folder name, so each version has its own settings. The path is
    // built anew on each call, so the product name and version must be set before the first read
    // or write.
    return AppUserDataFolder() + "/Quorvane/" + mProductName + " " + mProductVersion + "/settings.dat";
}

// Ignores type and length and takes data as zero-terminated text, so callers must supply the
// terminator. Null data stores an empty string, which RegistryRead reports as no value. The store
// is saved on each call, not gathered up for later.
bool OrvoAppBase::RegistryWrite(const std::string& key, uint32_t type, const unsigned char* data, uint32_t length)
{
    (void)type, (void)length;
    SettingsStore& store = SettingsStore::Instance();
    store.Set(key, data ? std::string(reinterpret_cast<const char*>(data)) : std::string());
    // The store keeps the value: a later write that succeeds saves it with the rest.
    std::string error;
    if (store.Save(GetSettingsPath(), &error)) {
        mSettingsWriteError.clear();
        return true;
    }
    if (error.empty())
        error = "no settings folder";
    // A repeated failure with the same reason is reported once; a different reason, or a success
    // in between, makes it report again.
    if (error != mSettingsWriteError)
        AppOutputDebugString("Settings not saved: " + error + "\n");
    mSettingsWriteError = error;
    return false;
}

bool OrvoAppBase::RegistryWriteString(const std::string& key, const std::string& text)
{
    return RegistryWrite(key, 1, reinterpret_cast<const unsigned char*>(text.c_str()),
                         static_cast<uint32_t>(text.size() + 1));
}

bool OrvoAppBase::RegistryWriteInteger(const std::string& key, int value)
{
    return RegistryWriteString(key, std::to_string(value));
}

bool OrvoAppBase::RegistryWriteBoolean(const std::string& key, bool value)
{
    return RegistryWriteString(key, value ? "1" : "0");
}

bool OrvoAppBase::RegistryWriteData(const std::string& key, const unsigned char* data, uint32_t length)
{
    // Stored like any other value, so the data ends at its first zero byte.
    std::string text;
    // The copy also supplies the terminator RegistryWrite relies on, which raw data may lack. The
    // bytes 65, 0, 66 are stored as "A".
    for (uint32_t i = 0; i < length && data[i] != 0; ++i)
        text.push_back(static_cast<char>(data[i]));
    return RegistryWrite(key, 3, reinterpret_cast<const unsigned char*>(text.c_str()),
                         static_cast<uint32_t>(text.size()));
}

// The length argument is not consulted, so the buffer must have room for 256 bytes whatever the
// caller passes there.
bool OrvoAppBase::RegistryRead(const std::string& key, uint32_t* type, unsigned char* buffer, uint32_t* length)
{
    (void)type, (void)length;
    SettingsStore& store = SettingsStore::Instance();
    if (!store.Load(GetSettingsPath()))
        return false;
    std::string value = store.Get(key);
    // An empty value and a missing one look the same to callers.
    if (value.empty())
        return false;
    // Values are at most 255 bytes, so a 256-byte buffer always holds one with its terminator.
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    return true;
}

// On failure the caller's variable is left as it was, and the integer and boolean readers keep the
// same rule. ReadSettings depends on it to retain defaults.
bool OrvoAppBase::RegistryReadString(const std::string& key, std::string& text)
{
    unsigned char buffer[1024];
    if (!RegistryRead(key, nullptr, buffer, nullptr))
        return false;
    text = reinterpret_cast<const char*>(buffer);
    return true;
}

bool OrvoAppBase::RegistryReadInteger(const std::string& key, int& value)
{
    std::string text;
    if (!RegistryReadString(key, text))
        return false;
    // Text that does not start with a number reads as 0 and still counts as success.
    value = static_cast<int>(std::atol(text.c_str()));
    return true;
}

bool OrvoAppBase::RegistryReadBoolean(const std::string& key, bool& value)
{
    int number = 0;
    if (!RegistryReadInteger(key, number))
        return false;
    value = number != 0;
    return true;
}

// Folders inside the name move over to the key path. With the key "A\B\" and the name "C\D", the
// value D is erased under "SOFTWARE\A\B\C". An empty key makes the call do nothing.
void OrvoAppBase::EraseRegistryValue(const std::string& name)
{
    if (mRegistryKey.empty())
        return;
    std::string path = mRegistryKey;
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    std::string valueName = name;
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        path += "\\" + name.substr(0, slash);
        valueName = name.substr(slash + 1);
    }
    AppEraseRegistryValue("SOFTWARE\\" + path, valueName);
}

void OrvoAppBase::ReadSettings()
{
    mSettingsRead = true;
    mRegistryKey = GetString("RegistryKey", mRegistryKey);
    // Without a key nothing is loaded, and the run is not marked as in progress either.
    if (mRegistryKey.empty())
        return;

    // One variable serves all the integer reads; it is used only after a read succeeds, so a
    // leftover from the previous setting cannot slip through.
    int value = 0;
    if (RegistryReadInteger("MusicVolume", value))
        mMusicVolume = value / 100.0;
    if (RegistryReadInteger("SfxVolume", value))
        mSfxVolume = value / 100.0;
    if (RegistryReadInteger("Muted", value))
        mMuteCount = value;
    if (RegistryReadInteger("ScreenMode", value))
        mWindowed = value == 0;
    if (RegistryReadInteger("PreferredX", value))
        mPreferredX = value;
    if (RegistryReadInteger("PreferredY", value))
        mPreferredY = value;
    if (RegistryReadInteger("CustomCursors", value))
        EnableCustomCursors(value != 0);
    bool flag = false;
    if (RegistryReadBoolean("WaitForVSync", flag))
        mWaitForVSync = flag;
    // A 1 found here means that the last run to set the mark did not get as far as WriteSettings,
    // which puts it back to 0. The old mark has to be read before this run sets its own below.
    // With no stored value the member keeps its default.
    if (RegistryReadInteger("InProgress", value))
        mLastRunEndedCleanly = value == 0;

    if (!mIsScreenSaver)
        RegistryWriteInteger("InProgress", 1);
}

void OrvoAppBase::WriteSettings()
{
    // Volumes are kept as whole hundredths with the fraction cut off: 0.855 is stored as 85 and
    // reads back as 0.85.
    RegistryWriteInteger("MusicVolume", static_cast<int>(mMusicVolume * 100));
    RegistryWriteInteger("SfxVolume", static_cast<int>(mSfxVolume * 100));
    // Automatic mutes are taken out of the count, so they do not carry over to the next run: two
    // mutes of which two are automatic store 0, two of which one is automatic store 1.
    RegistryWriteInteger("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteInteger("CustomCursors", mCustomCursors ? 1 : 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
    RegistryWriteInteger("InProgress", 0);
}

// ---- Command line ---------------------------------------------------------------------------

void OrvoAppBase::ReadCommandLine()
{
    ParseCommandLine(SkipProgramName(AppProcessCommandLine()));
    mSkipCommandLine = true;
}

void OrvoAppBase::ParseCommandLine(const std::string& line)
{
    SplitCommandLine(line, [this](const std::string& name, const std::string& value) {
        HandleCommandLineParam(name, value);
    });
}

// Returns the highest number among the files named prefix, number, ".dmo", or 0 when there are
// none. With prune set it deletes at most the lowest one, to make room for the next recording: for
// files 3 to 7 and keep 5, file 3 goes, 7 is returned and "-recnum" records number 8. Without
// prune, keep has no effect.
int OrvoAppBase::FindDemoFileNumbers(const std::string& prefix, int keep, bool prune)
{
    std::vector<int> numbers;
    FindData data;
    // The prefix may name a folder; the listing gives bare file names.
    const std::string base = GetFileName(prefix);
    FileSearch* search = FileFindFirst(prefix + "*.dmo", &data);
    if (search) {
        do {
            std::string name = data.cFileName;
            // The name must be longer than the prefix and ".dmo" together, which leaves at least
            // one character for the number.
            if (name.size() > base.size() + 4 && name.compare(0, base.size(), base) == 0) {
                int number = 0;
                char rest[8] = {};
                // "12.dmo" splits into 12 and ".dmo", while "12.dmo.bak" leaves a longer rest and
                // is passed over. The width of 7 leaves room for the terminator in rest.
                if (std::sscanf(name.c_str() + base.size(), "%d%7s", &number, rest) == 2 &&
                    std::string(rest) == ".dmo")
                    numbers.push_back(number);
            }
        } while (FileFindNext(search, &data));
        FileFindClose(search);
    }
    if (numbers.empty())
        return 0;
    int lowest = numbers[0];
    int highest = numbers[0];
    for (int n : numbers) {
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    if (prune && static_cast<int>(numbers.size()) >= keep)
        FileDelete(prefix + std::to_string(lowest) + ".dmo");
    return highest;
}

std::string OrvoAppBase::NumberedDemoPrefix() const
{
    return IsAbsoluteDemoPath(mDemoPrefix) ? mDemoPrefix : GetAppDataFolder() + mDemoPrefix;
}

// The demo modes exclude each other: a switch that turns playing or recording on turns the other
// off, so the last one handled wins. An unknown name is a fatal error and ends in DoExit.
bool OrvoAppBase::HandleCommandLineParam(const std::string& name, const std::string& value)
{
    if (name == "-play") {
        mPlayingDemo = true;
        mRecordingDemo = false;
    } else if (name == "-recnum") {
        // A missing or non-numeric value gives 0 from atoi and so falls back to keeping five.
        int keep = std::atoi(value.c_str());
        if (keep <= 0)
            keep = 5;
        // Numbered demos are counted, pruned and played where they are recorded, in the data
        // folder: the working folder is the program's by now, and counting there numbered every
        // recording 1 over the last one, and played back none of them.
        const std::string prefix = NumberedDemoPrefix();
        int highest = FindDemoFileNumbers(prefix, keep, true);
        mDemoFileName = FormatString("%s%d.dmo", prefix.c_str(), highest + 1);
        mRecordingDemo = true;
        mPlayingDemo = false;
    } else if (name == "-playnum") {
        // The value counts back from the newest recording, which is 1: with 7 as the highest
        // number, "3" gives back = 2 and plays number 5. A missing value also plays the newest.
        int back = std::max(0, std::atoi(value.c_str()) - 1);
        const std::string prefix = NumberedDemoPrefix();
        int highest = FindDemoFileNumbers(prefix, back, false);
        mDemoFileName = FormatString("%s%d.dmo", prefix.c_str(), highest - back);
        mPlayingDemo = true;
        mRecordingDemo = false;
    } else if (name == "-record") {
        mRecordingDemo = true;
        mPlayingDemo = false;
    } else if (name == "-demofile") {
        mDemoFileName = IsAbsoluteDemoPath(value) ? value : GetAppDataFolder() + value;
    } else if (name == "-crash") {
        AppRaiseCrash();
    } else if (name == "-screensaver") {
        mIsScreenSaver = true;
    } else if (name == "-changedir") {
        mProgramFolder = value;
    } else {
        ShowFatalError(GetString("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") + name);
        DoExit(0);
    }
    return true;
}

void OrvoAppBase::PrepareForCrashReport()
{
    // Once the report has begun the mixer falls silent by itself: the faulting thread may hold
    // its lock.
    if (!Platform::CrashReportBegun())
        SetMusicVolume(0);
    // A crash can come while there is no window, so the handle is tested first.
    if (mHWnd)
        ShowWindow(mHWnd, SW_HIDE);
    mHidden = true;
    EnforceCursor();
}

} // namespace Orvo
