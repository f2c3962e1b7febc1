// Developer aids of the application object: the debug keys, the statistics overlays, the
// screenshot, the image dump, the video statistics, the application's lines of a crash report,
// the product version of a file and the screen-saver error log.
#include "app/OrvoAppBase.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/AppProfiler.h"
#include "app/AppSystem.h"
#include "app/Paths.h"
#include "app/Strings.h"
#include "platform/Clock.h"
#include "platform/FileVersion.h"
#include "platform/MessageBox.h"
#include "platform/SystemSound.h"
#include "platform/VirtualKeys.h"

namespace Orvo {

namespace {

// Holds only a pointer, so the hooks must outlive their use here. Null means that no profiler is
// attached; the atomic lets the pointer be set and read from different threads.
std::atomic<const AppProfilerHooks*> gProfilerHooks{nullptr};

} // namespace

void SetAppProfilerHooks(const AppProfilerHooks* hooks) { gProfilerHooks.store(hooks); }

const AppProfilerHooks* GetAppProfilerHooks() { return gProfilerHooks.load(); }

namespace {

// The frame rate and the mouse coordinates share the stats slot, so whichever was set last is what
// shows. The demo clock has its own.
enum { kStatsOverlay = 0, kClockOverlay = 1 };

// Returns the raw counter without asking for its frequency. DrawFpsOverlay divides differences by
// 1000 to get milliseconds, which relies on one tick being a microsecond.
int64_t PerfCounterMicros()
{
    int64_t count = 0;
    QueryPerformanceCounter(&count);
    return count;
}

// Files a developer keeps are written beside their final name and renamed over it, so an
// interrupted write never leaves a cut-off file under that name.
bool WriteThroughTemp(const std::string& path, const std::function<bool(const std::string&)>& write)
{
    // The temporary file sits in the same folder as the target, so the rename stays within one
    // file system.
    std::string temp = path + ".tmp";
    std::error_code error;
    if (!write(temp)) {
        // The overload with an error code is used because a leftover file that can't be removed
        // should not throw.
        std::filesystem::remove(temp, error);
        return false;
    }
    std::filesystem::rename(temp, path, error);
    // When the rename fails, the finished temporary file is removed too, and whatever stood under
    // the final name stays.
    if (error) {
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

bool WriteTextThroughTemp(const std::string& path, const std::string& text)
{
    return WriteThroughTemp(path, [&text](const std::string& temp) {
        // Binary mode keeps line ends exactly as the caller built them.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the remaining data, so the state is tested only afterwards; otherwise a
        // full disk could go unnoticed.
        out.close();
        return !out.fail();
    });
}

// "image" followed by a number and ".tga", in any case; the number, or -1 for other names.
int ScreenshotNumber(const std::string& name)
{
    static const char prefix[] = "image";
    static const char suffix[] = ".tga";
    size_t p = sizeof(prefix) - 1, s = sizeof(suffix) - 1;
    // At least one character has to stand between prefix and suffix, so "image.tga" itself gives
    // -1.
    if (name.size() <= p + s)
        return -1;
    for (size_t i = 0; i < p; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i])
            return -1;
    for (size_t i = 0; i < s; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - s + i])) != suffix[i])
            return -1;
    // For "image12.tga" this takes 11 - 5 - 4 = 2 characters from position 5, which is "12".
    std::string digits = name.substr(p, name.size() - p - s);
    // Nine digits are the limit because 999999999 still fits an int, so the conversion below can't
    // throw.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(digits);
}

// Rounds down, so anything below 1024 bytes shows as 0.
int Kilobytes(int64_t bytes) { return static_cast<int>(bytes / 1024); }

// Works one character at a time, so the ampersands it inserts are not escaped again: "a<b" becomes
// "a&lt;b".
std::string HtmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// These codes must match the formats and names tables in ShowVideoStats. An unknown code gives an
// empty string, not null, so it can be appended directly.
const char* TextureFormatName(uint32_t format)
{
    switch (format) {
    case 1: return "A8R8G8B8";
    case 2: return "A4R4G4B4";
    case 4: return "R5G6B5";
    case 8: return "Palette8";
    default: return "";
    }
}

// Sums in 64 bits. DumpImages uses it as the sort key, for each row's size and for the grand
// total.
int64_t TotalBytes(const AppImageInfo& info)
{
    return info.mBitsBytes + info.mPaletteBytes + info.mSurfaceBytes + info.mTextureBytes + info.mNativeAlphaBytes +
           info.mRLAlphaBytes + info.mRLAdditiveBytes;
}

std::string BytesCell(const char* label, int64_t bytes)
{
    // A zero still produces a cell, since leaving it out would shift the rest of the row to the
    // left.
    if (bytes == 0)
        return "<TD>&nbsp;</TD>";
    return std::string("<TD>") + label + "<BR>" + CommaSeparate(static_cast<int>(bytes)) + "</TD>";
}

std::string FlagCell(const char* label, bool on) { return std::string("<TD>") + (on ? label : "&nbsp;") + "</TD>"; }

} // namespace

void OrvoAppBase::DrawFpsOverlay()
{
    // Each call counts as one frame, so this has to run exactly once per drawn frame for the rate
    // to be right.
    ++mFPSOverlayFrames;
    double elapsed = static_cast<double>(PerfCounterMicros() - mFPSOverlayStart) / 1000.0;
    // The text changes about once a second; a pending reset gets through at once so that a newly
    // shown counter doesn't wait.
    if (elapsed < 1000.0 && !mFPSOverlayReset)
        return;
    // After a reset there is no full period to measure, so 0 is shown until the next one ends.
    if (mFPSOverlayReset) {
        mFPSOverlayReset = false;
        mFPSOverlayValue = 0;
    } else {
        // Scales to a full second and rounds to the nearest: 60 frames in 1005 ms are 59.7 and
        // show as 60.
        mFPSOverlayValue = static_cast<int>(mFPSOverlayFrames * 1000.0 / elapsed + 0.5);
    }
    mFPSOverlayStart = PerfCounterMicros();
    mFPSOverlayFrames = 0;
    if (mImageLibrary)
        mImageLibrary->SetOverlayText(kStatsOverlay, FormatString("FPS: %d", mFPSOverlayValue));
}

void OrvoAppBase::DrawMouseCoordsOverlay(int x, int y)
{
    if (mImageLibrary)
        mImageLibrary->SetOverlayText(kStatsOverlay, FormatString("%d,%d", x, y));
}

void OrvoAppBase::DrawDemoClockOverlay()
{
    uint32_t now = GetTickCount();
    // The first call always sets the text; later ones wait out the interval. At a multiplier of
    // 0.25 that is 4000 ms, and a multiplier that isn't positive leaves the text unchanged instead
    // of dividing by it.
    if (mDemoClockDrawn) {
        // Slow motion stretches the clock's second with the updates it counts.
        if (!(mUpdateMultiplier > 0.0) || now - mDemoClockTick < 1000.0 / mUpdateMultiplier)
            return;
    }
    mDemoClockDrawn = true;
    mDemoClockTick = now;
    int64_t leftMs = static_cast<int64_t>(mDemoTotalUpdates - mUpdateCount) * mUpdateStep;
    // Clamped so that the clock stands at 00:00:00 when playback runs past the recorded end. With
    // a 10 ms step, 6100 updates left are 61 seconds, shown as 00:01:01.
    int seconds = static_cast<int>(std::max<int64_t>(leftMs, 0) / 1000);
    if (mImageLibrary)
        mImageLibrary->SetOverlayText(kClockOverlay,
                                      FormatString("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60));
}

void OrvoAppBase::DrawOverlays()
{
    if (!mImageLibrary)
        return;
    AppRect stats = mImageLibrary->GetOverlaySize(kStatsOverlay);
    // A width of 0 means there is no text to draw in this slot.
    if (stats.width > 0)
        mImageLibrary->DrawOverlay(kStatsOverlay, mWidth - stats.width - 10, mHeight - stats.height - 10);
    if (mPlayingDemo) {
        // The clock goes above the stats text with a gap of 5. On a height of 600 with both texts
        // 20 high, the stats start at 570 and the clock at 545, ending at 565.
        AppRect clock = mImageLibrary->GetOverlaySize(kClockOverlay);
        if (clock.width > 0)
            mImageLibrary->DrawOverlay(kClockOverlay, mWidth - clock.width - 10,
                                       mHeight - stats.height - clock.height - 15);
    }
}

void OrvoAppBase::ShowVideoStats()
{
    // Without an image library the box still appears, with zeros for memory and images.
    uint32_t total = 0, free = 0;
    std::vector<AppImageInfo> images;
    if (mImageLibrary) {
        mImageLibrary->GetVideoMemory(total, free);
        images = mImageLibrary->GetImageInfos();
    }
    int64_t textureBytes = 0;
    int formatCount[4] = {};
    int64_t formatBytes[4] = {};
    static const uint32_t formats[4] = {1, 2, 4, 8};
    for (const AppImageInfo& info : images) {
        textureBytes += info.mTextureBytes;
        for (int i = 0; i < 4; ++i) {
            // Textures in any other format count toward the texture total but appear in none of
            // the four lines.
            if (info.mTextureBytes > 0 && info.mTextureFormat == formats[i]) {
                ++formatCount[i];
                formatBytes[i] += info.mTextureBytes;
            }
        }
    }
    bool is3D = mDDInterface && mDDInterface->Is3D();
    // Recommended is asked first because it is the stronger statement; Supported is shown only
    // when that fails.
    const char* system = Is3DRecommended() ? "Recommended" : Is3DSupported() ? "Supported" : "Unsupported";
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", is3D ? "On" : "Off", system);
    text += FormatString("Num Images: %d\r\n", static_cast<int>(images.size()));
    text += FormatString("Num Sounds: %d\r\n", mSoundManager ? mSoundManager->GetNumSounds() : 0);
    text += FormatString("Video Memory: %s/%s KB\r\n", CommaSeparate(static_cast<int>((total - free) / 1024)).c_str(),
                         CommaSeparate(static_cast<int>(total / 1024)).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", CommaSeparate(Kilobytes(textureBytes)).c_str());
    static const char* names[4] = {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"};
    for (int i = 0; i < 4; ++i)
        text += FormatString("%s: %d - %s KB\r\n", names[i], formatCount[i],
                             CommaSeparate(Kilobytes(formatBytes[i])).c_str());
    ShowMessageBox(text, "Video Stats", MB_OK);
}

void OrvoAppBase::TakeScreenshot()
{
    if (!mImageLibrary || !mDDInterface)
        return;
    // The path is relative, so the folder is made in the current working directory.
    const std::string folder = "_screenshots";
    CreateDirectories(folder);
    // Starting at 0 makes the first file image1.tga, and names that don't match give -1 and never
    // win. Gaps are not filled: with image1 and image7 present, the next is image8.
    int highest = 0;
    std::error_code error;
    // The error-code forms keep a folder that can't be read from throwing; the scan just ends with
    // the highest number found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        highest = std::max(highest, ScreenshotNumber(it->path().filename().string()));
    }
    std::string path = folder + "/" + "image" + FormatString("%d.tga", highest + 1);
    // After a failed write, mLastScreenshotPath still names the previous screenshot.
    if (!WriteThroughTemp(path, [this](const std::string& temp) { return mImageLibrary->WriteScreenshot(temp); }))
        return;
    mLastScreenshotPath = path;
    AppOutputDebugString(path);
    ResetUpdateTimer(false);
}

void OrvoAppBase::DumpImages()
{
    if (!mImageLibrary)
        return;
    std::string folder = GetAppDataFolder() + "_dump";
    // The earlier dump is removed first, since a shorter list would otherwise leave old numbered
    // images beside the new ones.
    DeleteTree(folder);
    CreateDirectories(folder);

    std::vector<AppImageInfo> images = mImageLibrary->GetImageInfos();
    // Largest images come first, and those of equal size keep the library's order.
    std::stable_sort(images.begin(), images.end(),
                     [](const AppImageInfo& a, const AppImageInfo& b) { return TotalBytes(a) > TotalBytes(b); });
    int64_t total = 0, bits = 0, palette = 0, surface = 0, texture = 0, native = 0, rlAlpha = 0, rlAdditive = 0;
    for (const AppImageInfo& info : images) {
        total += TotalBytes(info);
        bits += info.mBitsBytes;
        palette += info.mPaletteBytes;
        surface += info.mSurfaceBytes;
        texture += info.mTextureBytes;
        native += info.mNativeAlphaBytes;
        rlAlpha += info.mRLAlphaBytes;
        rlAdditive += info.mRLAdditiveBytes;
    }

    std::time_t now = std::time(nullptr);
    // localtime may return null, in which case the heading is left empty.
    const std::tm* parts = std::localtime(&now);
    std::string timeText = parts ? std::asctime(parts) : "";

    std::string html = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    html += timeText;
    html += "</B></FONT><BR>";
    html += "Total Image Allocation: " + CommaSeparate(static_cast<int>(total)) + " bytes<BR>";
    html += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    for (size_t n = 0; n < images.size(); ++n) {
        const AppImageInfo& info = images[n];
        int index = static_cast<int>(n);
        // The row number names both files, so the links in the row and the files written below
        // must use the same index.
        std::string png = FormatString("img%04d.png", index);
        std::string jpg = FormatString("thumb%04d.jpg", index);
        html += "<TR>";
        html += "<TD><A HREF=" + png + "><IMG SRC=" + jpg + " WIDTH=64 HEIGHT=64></A></TD>";
        html += FormatString("<TD ALIGN=RIGHT>%d x %d<BR>%s bytes</TD>", info.mWidth, info.mHeight,
                             CommaSeparate(static_cast<int>(TotalBytes(info))).c_str());
        html += BytesCell("mBits", info.mBitsBytes);
        html += BytesCell("Palletized", info.mPaletteBytes);
        html += BytesCell("DDSurface", info.mSurfaceBytes);
        if (info.mTextureBytes == 0)
            html += "<TD>&nbsp;</TD>";
        else
            html += "<TD>Texture<BR>" + CommaSeparate(static_cast<int>(info.mTextureBytes)) + "<BR>" +
                    TextureFormatName(info.mTextureFormat) + "</TD>";
        html += FlagCell("Volatile", info.mVolatile);
        html += FlagCell("Forced", info.mForced);
        html += FlagCell("HasAlpha", info.mHasAlpha);
        html += FlagCell("HasTrans", info.mHasTrans);
        html += BytesCell("NativeAlpha", info.mNativeAlphaBytes);
        html += BytesCell("RLAlpha", info.mRLAlphaBytes);
        html += BytesCell("RLAdditive", info.mRLAdditiveBytes);
        // The path is the one cell whose text comes from outside this function and its helpers, so
        // it is escaped before it goes into the page.
        html += "<TD>" + (info.mFilePath.empty() ? std::string("&nbsp;") : HtmlEscape(info.mFilePath)) + "</TD>";
        html += "</TR>\n";

        MemoryImage* image = info.mImage;
        // The results are not checked: an image that can't be written doesn't stop the rest of the
        // dump.
        WriteThroughTemp(folder + "/" + png,
                         [this, image](const std::string& temp) { return mImageLibrary->WriteImagePNG(image, temp); });
        WriteThroughTemp(folder + "/" + jpg, [this, image](const std::string& temp) {
            return mImageLibrary->WriteImageThumbnail(image, temp);
        });
    }
    html += "<TR><TD>Totals</TD>";
    // The totals must follow the column order of the rows above: five sums under size, bits,
    // palette, surface and texture, four blanks under the flags, three alpha sums and a blank
    // under the path.
    for (int64_t sum : {total, bits, palette, surface, texture})
        html += "<TD>" + CommaSeparate(static_cast<int>(sum)) + "</TD>";
    for (int i = 0; i < 4; ++i)
        html += "<TD>&nbsp;</TD>";
    for (int64_t sum : {native, rlAlpha, rlAdditive})
        html += "<TD>" + CommaSeparate(static_cast<int>(sum)) + "</TD>";
    html += "<TD>&nbsp;</TD></TR>\n";
    html += "</TABLE></CENTER></BODY></HTML>";
    WriteTextThroughTemp(folder + "/imagelist.html", html);
}

void OrvoAppBase::LogScreenSaverError(const std::string& text)
{
    // An entry is added by reading the whole log and writing it again with the new line, so an
    // interrupted write leaves the earlier log intact.
    const std::string path = "ScrError.txt";
    std::string content;
    // The first entry of a run starts the log afresh; later ones are added to it.
    if (mScreenSaverLogOpened) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            content = old.str();
        }
    }
    std::time_t now = std::time(nullptr);
    // This text stands in when the local time can't be obtained.
    char clock[16] = "00:00:00";
    if (const std::tm* local = std::localtime(&now))
        std::strftime(clock, sizeof(clock), "%H:%M:%S", local);
    content += FormatString("%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(GetTickCount()));
    // The flag is set only after a successful write, so if the first entry fails the next one
    // still starts the log afresh.
    if (WriteTextThroughTemp(path, content))
        mScreenSaverLogOpened = true;
}

std::string OrvoAppBase::GetCrashReportInfo()
{
    // Whole seconds since mTimeLoaded; 3725 of them are reported as 01:02:05.
    uint32_t seconds = (GetTickCount() - mTimeLoaded) / 1000;
    return "Product: " + mProductName + "\r\n" + "Version: " + mProductVersion + "\r\n" + "Time Loaded: " +
           FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                        static_cast<int>(seconds % 60)) +
           "\r\nFullscreen: " + (mWindowed ? "No" : "Yes") + "\r\nPrimary ThreadId: " +
           FormatString("%X", mPrimaryThreadNumber) + "\r\n";
}

std::string OrvoAppBase::GetFileProductVersion(const std::string& path)
{
    // A program built here carries its version in an ELF note instead of a version resource.
    return Platform::ReadFileProductVersion(path);
}

// The result doesn't tell whether the key did something: F8, F10 and F11 return true, while R, F2
// and F3 act and still return false.
bool OrvoAppBase::DebugKeyDown(int key)
{
    // While a demo plays the tree's key flags are the demo's: the keyboard's own modifiers, as
    // the window procedure saw them, count as well.
    bool shift = mWidgetManager->IsKeyDown(VK_SHIFT) || mShiftDown;
    bool ctrl = mWidgetManager->IsKeyDown(VK_CONTROL) || mCtrlDown;
    bool alt = mWidgetManager->IsKeyDown(VK_MENU) || mAltDown;
    switch (key) {
    case 'R':
        if (alt) {
            if (ReparseModValues())
                PlaySoundA("c:\\windows\\media\\Windows XP Menu Command.wav", nullptr, SND_ASYNC | SND_FILENAME);
            else
                mWidgetManager->ClearKeyStates();
        }
        return false;
    case VK_F2: {
        const AppProfilerHooks* profiler = GetAppProfilerHooks();
        // The hooks structure and each function in it may be null, so each is tested before use.
        if (profiler && profiler->mIsRunning && profiler->mIsRunning()) {
            // The profiler is stopped before its report is fetched, and the report is complete
            // before the message box opens.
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
        // Shift+F3 always turns the display on and moves between modes 0 and 1, while F3 alone
        // switches it on or off and keeps the mode.
        if (shift) {
            mShowFPS = true;
            mShowFPSMode = (mShowFPSMode + 1) % 2;
        } else {
            mShowFPS = !mShowFPS;
        }
        mWidgetManager->InvalidateAll();
        // Counting starts anew whenever the display is on, so frames and time from before don't
        // enter the first rate.
        if (mShowFPS) {
            mFPSOverlayFrames = 0;
            mFPSOverlayValue = 0;
            mFPSOverlayStart = PerfCounterMicros();
            mFPSOverlayReset = true;
        }
        return false;
    case VK_F8:
        if (shift) {
            // This is the state being switched to, and the message reports that request without
            // reading the result back.
            bool is3D = !Is3DAccelerated();
            Set3DAccelerated(is3D, true);
            ShowMessageBox(FormatString("3D-Mode: %s", is3D ? "ON" : "OFF"), "Mode Switch", MB_OK);
        } else {
            ShowVideoStats();
        }
        return true;
    case VK_F10:
        // Ctrl is tested before Shift, so with both held the slow motion wins. The comparison is
        // exact because 0.25 has an exact binary form; any other speed, such as 1.5, goes to 0.25
        // first and to 1.0 on the next press.
        if (ctrl) {
            mUpdateMultiplier = mUpdateMultiplier == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            // Shift+F10 puts the step mode back to 0 and resets the update timer; F10 alone sets
            // it to 1, however often it is pressed.
            mStepMode = 0;
            ResetUpdateTimer(false);
        } else {
            mStepMode = 1;
        }
        return true;
    case VK_F11:
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

} // namespace Orvo
