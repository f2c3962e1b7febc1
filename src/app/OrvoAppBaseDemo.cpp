// Demo recording and playback: the record stream in mDemoBuffer, the demo file around it, the
// recording of queued input, its playback into the widget tree, and the playback controls.
#include "app/OrvoAppBase.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/AtomicFile.h"
#include "app/Buffer.h"
#include "app/Paths.h"
#include "app/Random.h"
#include "app/Strings.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace Orvo {

namespace {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
// ParseDemoFile expects the marker block only in files whose version is above 1, so this number
// and the layout WriteDemoFile produces have to change together.
constexpr int kDemoVersion = 2;
// The smallest record: a 6-bit input header with the 4-bit button payload, or a 10-bit command
// header. Fewer bits left are the zero fill of the last byte, not a record.
constexpr int kMinRecordBits = 10;

// Little-endian reads from a byte range that fail instead of running past its end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Read32(uint32_t& value)
    {
        // Since mPos never passes mSize, the unsigned subtraction can't wrap. A failed read leaves
        // both the position and the caller's value as they were.
        if (mSize - mPos < 4)
            return false;
        // The lowest byte comes first, so the bytes 78 EF BE 42 give 0x42BEEF78. WriteLE32 writes
        // the same order.
        value = uint32_t(mData[mPos]) | uint32_t(mData[mPos + 1]) << 8 | uint32_t(mData[mPos + 2]) << 16 |
                uint32_t(mData[mPos + 3]) << 24;
        mPos += 4;
        return true;
    }
    bool Read16(uint16_t& value)
    {
        if (mSize - mPos < 2)
            return false;
        value = uint16_t(mData[mPos] | mData[mPos + 1] << 8);
        mPos += 2;
        return true;
    }
    // Hands out a pointer into the caller's bytes without copying, so it is good only while that
    // range lives. A count of 0 succeeds and moves nothing.
    bool Take(size_t count, const uint8_t*& out)
    {
        if (mSize - mPos < count)
            return false;
        out = mData + mPos;
        mPos += count;
        return true;
    }
    size_t Left() const { return mSize - mPos; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

void WriteLE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

// ---- Record stream ----------------------------------------------------------------------------

void OrvoAppBase::WriteDemoRecordPrefix()
{
    // The distance to the previous record has four bits, so a longer gap is bridged by padding
    // commands that each stand for 15 updates. A gap of 40 writes two paddings and leaves 10 for
    // the real record; a gap of exactly 15 needs none.
    while (mUpdateCount - mLastDemoUpdateCount > 15) {
        mDemoBuffer.WriteNumBits(15, 4);
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(kDemoPadding, 5);
        mLastDemoUpdateCount += 15;
    }
    mDemoBuffer.WriteNumBits(mUpdateCount - mLastDemoUpdateCount, 4);
    // Further records in the same update get a distance of 0, which is how several inputs share
    // one update.
    mLastDemoUpdateCount = mUpdateCount;
}

// Writes only the 10-bit header: four bits of distance, a 0 for "command" and five bits of code.
// The caller must append the payload at once, in the order PlayDemoInput or SkipDemoPayload reads
// it.
void OrvoAppBase::WriteDemoCommand(int command)
{
    WriteDemoRecordPrefix();
    mDemoBuffer.WriteNumBits(0, 1);
    mDemoBuffer.WriteNumBits(command, 5);
}

bool OrvoAppBase::DemoStreamAtEnd() const
{
    return mDemoBuffer.GetBitLength() - mDemoBuffer.mReadBitPos < kMinRecordBits;
}

// Reads the next header at most once and keeps it in mDemoIsInputRecord and mDemoCommand until a
// consumer sets mDemoNeedsHeader again. The result is true when that record belongs to the current
// update, so a record lying ahead can be polled every update without moving the stream.
bool OrvoAppBase::ReadDemoRecordHeader(bool unused)
{
    (void)unused;
    if (mDemoNeedsHeader) {
        if (DemoStreamAtEnd()) {
            // Nothing more to read: the last record's update is never passed, and no consumer
            // may mistake the record it already took for a new one.
            mDemoIsInputRecord = false;
            mDemoCommand = kDemoPadding;
            return mLastDemoUpdateCount == mUpdateCount;
        }
        // From here on mLastDemoUpdateCount is the update of the record just read, which may still
        // lie ahead of mUpdateCount.
        mLastDemoUpdateCount += mDemoBuffer.ReadNumBits(4, false);
        mDemoIsInputRecord = mDemoBuffer.ReadNumBits(1, false) != 0;
        // An input record has one bit of kind, 0 for a small mouse move and 1 for a button, while
        // a command has a five-bit code.
        mDemoCommand = mDemoBuffer.ReadNumBits(mDemoIsInputRecord ? 1 : 5, false);
        mDemoNeedsHeader = false;
    }
    return mLastDemoUpdateCount == mUpdateCount;
}

// Takes the next record whether or not its update has come, since the result of the header read is
// ignored. The payload must be read right after this call, or the next header would be read out of
// the payload's bits.
void OrvoAppBase::TakeDemoRecord()
{
    ReadDemoRecordHeader();
    mDemoNeedsHeader = true;
}

// ---- Recording of queued input ---------------------------------------------------------------

void OrvoAppBase::RecordDemoMessage(const DeferredMessage& msg)
{
    UINT m = msg.mMessage;
    WPARAM w = msg.mWParam;
    LPARAM l = msg.mLParam;
    if (m == WM_SIZE) {
        WriteDemoCommand(kDemoMinimized);
        // A record is written for every size message, not just for changes; playback compares the
        // flag with mMinimized and acts only on a difference.
        mDemoBuffer.WriteBoolean(w == SIZE_MINIMIZED);
    } else if (m == WM_CLOSE) {
        if (msg.mHWnd == mHWnd || msg.mHWnd == mInvisHWnd)
            WriteDemoCommand(kDemoClose);
    } else if (m == WM_ENDSESSION) {
        // The end of the session replays as a close.
        WriteDemoCommand(kDemoClose);
    } else if (m == WM_ACTIVATEAPP) {
        if (msg.mHWnd == mHWnd) {
            WriteDemoCommand(kDemoActivate);
            mDemoBuffer.WriteNumBits(w != 0 ? 1 : 0, 1);
        }
    } else if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        WriteDemoCommand(kDemoKeyDown);
        mDemoBuffer.WriteNumBits(static_cast<int>(w & 0xFF), 8);
    } else if (m == WM_KEYUP || m == WM_SYSKEYUP) {
        WriteDemoCommand(kDemoKeyUp);
        mDemoBuffer.WriteNumBits(static_cast<int>(w & 0xFF), 8);
    } else if (m == WM_CHAR) {
        WriteDemoCommand(kDemoChar);
        // This 0 bit marks an 8-bit character. Playback also accepts a 1 here, followed by 16
        // bits.
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(static_cast<int>(w & 0xFF), 8);
    } else if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP) {
        // The enter record goes before the move or button, so playback has set mMouseIn by the
        // time it handles them.
        if (!mMouseIn)
            WriteDemoCommand(kDemoMouseEnter);
        // The point the game takes, not the window's: a replay runs in a window of its own
        // size, and its input goes to the game unmapped.
        int x = GET_X_LPARAM(l);
        int y = GET_Y_LPARAM(l);
        MapWindowPoint(x, y);
        int dx = x - mLastDemoMouseX;
        int dy = y - mLastDemoMouseY;
        // Short moves are stored as signed 6-bit steps and longer ones as two 12-bit absolute
        // coordinates. Going from x = 100 to 131 is a step of 31 and fits; going to 132 writes the
        // absolute point. A step record takes 18 bits in all, an absolute one 34.
        if (std::abs(dx) > 31 || std::abs(dy) > 31) {
            WriteDemoCommand(kDemoMouseMove);
            mDemoBuffer.WriteNumBits(x, 12);
            mDemoBuffer.WriteNumBits(y, 12);
        } else if (dx != 0 || dy != 0) {
            WriteDemoRecordPrefix();
            mDemoBuffer.WriteNumBits(1, 1);
            mDemoBuffer.WriteNumBits(0, 1);
            mDemoBuffer.WriteNumBits(dx, 6);
            mDemoBuffer.WriteNumBits(dy, 6);
        }
        // A value of -1 means the message is a plain move and no button record follows. The sign
        // and size of count name the button: 1 and 2 are left single and double clicks, -1 and -2
        // the right ones, 3 the middle button, all within the -4 to 3 of a signed 3-bit field.
        int down = -1;
        int count = 0;
        switch (m) {
        case WM_LBUTTONDOWN: down = 1, count = 1; break;
        case WM_LBUTTONUP: down = 0, count = 1; break;
        case WM_LBUTTONDBLCLK: down = 1, count = 2; break;
        case WM_RBUTTONDOWN: down = 1, count = -1; break;
        case WM_RBUTTONUP: down = 0, count = -1; break;
        case WM_RBUTTONDBLCLK: down = 1, count = -2; break;
        case WM_MBUTTONDOWN: down = 1, count = 3; break;
        case WM_MBUTTONUP: down = 0, count = 3; break;
        default: break;
        }
        // The button record holds no position. Playback uses the last mouse point it read, so the
        // move above has to be in the stream first.
        if (down >= 0) {
            WriteDemoRecordPrefix();
            mDemoBuffer.WriteNumBits(1, 1);
            mDemoBuffer.WriteNumBits(1, 1);
            mDemoBuffer.WriteNumBits(down, 1);
            mDemoBuffer.WriteNumBits(count, 3);
        }
        // Both sides keep this point as the base of the next step, and a recorder and player that
        // disagreed here would drift apart with every small move.
        mLastDemoMouseX = x;
        mLastDemoMouseY = y;
    } else if (m == WM_MOUSEWHEEL) {
        WriteDemoCommand(kDemoMouseWheel);
        // The wheel reports 120 per notch, so a delta of -240 is stored as -2 and read back as a
        // signed 8-bit number.
        mDemoBuffer.WriteNumBits(GET_WHEEL_DELTA_WPARAM(w) / 120, 8);
    }
}

void OrvoAppBase::DemoRecordScreenMode()
{
    // The rate is refreshed even when nothing is being recorded; without a display interface the
    // old value stays.
    mSyncRefreshRate = mDDInterface ? mDDInterface->GetRefreshRate() : mSyncRefreshRate;
    if (mRecordingDemo) {
        WriteDemoCommand(kDemoScreenMode);
        mDemoBuffer.WriteBoolean(mWindowed);
        mDemoBuffer.WriteByte(static_cast<uint8_t>(mSyncRefreshRate));
    }
}

void OrvoAppBase::ReadDemoScreenMode()
{
    // The first display initialisation's record, taken without checking its code.
    TakeDemoRecord();
    // The fields come in the order DemoRecordScreenMode wrote them: the windowed flag, then one
    // byte of refresh rate. A rate of 0 is replaced by 100.
    mWindowed = mDemoBuffer.ReadBoolean();
    mSyncRefreshRate = mDemoBuffer.ReadByte();
    if (mSyncRefreshRate <= 0)
        mSyncRefreshRate = 100;
}

// While recording, this stores the name with the current update. While playing, the list came from
// the file already, so reaching a marker only ends the run that the M key started.
void OrvoAppBase::AddDemoMarker(const std::string& name)
{
    if (mRecordingDemo)
        mDemoMarkers.emplace_back(name, mUpdateCount);
    else if (mPlayingDemo)
        mDemoRunToMarker = false;
}

void OrvoAppBase::SaveDemoMarkerFrames()
{
    auto marker = mDemoMarkers.begin();
    // mDemoFramesSaved counts the markers dealt with so far, and the clamp keeps the iterator from
    // moving past the end of the list.
    std::advance(marker, std::min(mDemoFramesSaved, mDemoMarkers.size()));
    // The loop stops at the first marker still ahead, so it relies on the list being in update
    // order. The count also grows on "continue", so a marker whose frame could not be taken is not
    // tried again.
    for (; marker != mDemoMarkers.end() && marker->second <= mUpdateCount; ++marker, ++mDemoFramesSaved) {
        // The name comes from the demo file: only letters, digits, '-' and '_' make a file name.
        const std::string& name = marker->first;
        bool plain = !name.empty() && name.size() <= 64;
        for (char c : name)
            plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
        std::vector<uint32_t> argb;
        int width = 0;
        int height = 0;
        // The pixel count is checked against the dimensions because the loop below indexes width
        // times height entries.
        if (!plain || !mDDInterface || !mDDInterface->GetPresentedFrame(argb, width, height) || width <= 0 ||
            height <= 0 || argb.size() < size_t(width) * size_t(height))
            continue;
        // Binary PPM is a short text header followed by three bytes per pixel. Alpha is dropped:
        // 0xFF102030 becomes the bytes 10 20 30.
        std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        ppm.reserve(ppm.size() + argb.size() * 3);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            ppm.push_back(char(argb[i] >> 16 & 0xFF));
            ppm.push_back(char(argb[i] >> 8 & 0xFF));
            ppm.push_back(char(argb[i] & 0xFF));
        }
        WriteFileThroughTemp(mDemoFrameFolder + "/" + name + ".ppm", ppm.data(), ppm.size());
    }
}

// ---- Playback ---------------------------------------------------------------------------------

void OrvoAppBase::SkipDemoPayload(int command)
{
    // Service records met out of step: their payload is passed over so the stream stays parsed.
    Buffer& b = mDemoBuffer;
    switch (command) {
    case kDemoFileExists:
    case kDemoFileWritten:
        b.ReadNumBits(1, false);
        break;
    case kDemoFileContents:
        // The first bit tells whether contents follow; when it is 0 there is no length to read.
        if (b.ReadNumBits(1, false)) {
            int length = b.ReadLong();
            SkipDemoBytes(length);
        }
        break;
    case kDemoHTTPResult:
        b.ReadLong();
        b.ReadByte();
        b.ReadString();
        break;
    case kDemoBufferSync:
        SkipDemoBytes(b.ReadLong());
        break;
    case kDemoText:
        b.ReadString();
        break;
    case kDemoInteger:
    case kDemoHandleSignalled:
        b.ReadLong();
        break;
    // Other codes, padding among them, have nothing skipped here.
    default:
        break;
    }
}

void OrvoAppBase::SkipDemoBytes(int length)
{
    int64_t bits = int64_t(mDemoBuffer.GetBitLength()) - mDemoBuffer.mReadBitPos;
    // A length that is negative or longer than what remains moves to the end of the stream, after
    // which DemoStreamAtEnd holds. With 640 bits left, 80 bytes are skipped normally and 81 end
    // the stream. The test also keeps length * 8 within an int.
    if (length < 0 || int64_t(length) * 8 > bits)
        mDemoBuffer.mReadBitPos = mDemoBuffer.GetBitLength();
    else
        mDemoBuffer.mReadBitPos += length * 8;
}

void OrvoAppBase::PlayDemoInput()
{
    if (!mPlayingDemo)
        return;
    // Handles every record due in this update. Say the last one taken was for update 10 and the
    // next header adds 5: the count becomes 15, the loop leaves, and updates 11 to 14 don't enter
    // it. The end test matters because at the end of the stream the header read can keep returning
    // true without consuming anything, and the loop would not finish.
    while (!mShutdown && mUpdateCount == mLastDemoUpdateCount && !(mDemoNeedsHeader && DemoStreamAtEnd())) {
        if (!ReadDemoRecordHeader())
            return;
        // The header counts as used before its record is carried out. Each case below also reads
        // its whole payload before calling anything else, so the stream already stands at the next
        // record if a handler takes one itself.
        mDemoNeedsHeader = true;
        Buffer& b = mDemoBuffer;
        if (mDemoIsInputRecord) {
            if (mDemoCommand == 0) {
                mLastDemoMouseX += b.ReadNumBits(6, true);
                mLastDemoMouseY += b.ReadNumBits(6, true);
                mWidgetManager->MouseMove(mLastDemoMouseX, mLastDemoMouseY);
            } else {
                bool down = b.ReadNumBits(1, false) != 0;
                int count = b.ReadNumBits(3, true);
                if (down)
                    mWidgetManager->MouseDown(mLastDemoMouseX, mLastDemoMouseY, count);
                else
                    mWidgetManager->MouseUp(mLastDemoMouseX, mLastDemoMouseY, count);
            }
            continue;
        }
        switch (mDemoCommand) {
        case kDemoMouseMove:
            mLastDemoMouseX = b.ReadNumBits(12, false);
            mLastDemoMouseY = b.ReadNumBits(12, false);
            mWidgetManager->MouseMove(mLastDemoMouseX, mLastDemoMouseY);
            break;
        case kDemoActivate:
            // The active state comes from the demo here and not from the real window.
            mActive = b.ReadNumBits(1, false) != 0;
            UpdateFocus();
            if (mActive && !mWindowed)
                mWidgetManager->InvalidateAll();
            // Losing activation while a URL is being opened is taken as the sign that it opened.
            if (mOpeningURL && !mActive)
                OnOpenURLSucceeded(mOpeningURLText);
            break;
        case kDemoMinimized: {
            bool minimized = b.ReadBoolean();
            // Only a real change mutes, unmutes or redraws; repeated flags from ordinary resizing
            // pass through to UpdateFocus alone.
            if (!mShutdown && minimized != mMinimized) {
                mMinimized = minimized;
                if (minimized) {
                    if (mMuteOnLostFocus)
                        Mute(true);
                } else {
                    if (mMuteOnLostFocus)
                        Unmute(true);
                    mWidgetManager->InvalidateAll();
                }
            }
            UpdateFocus();
            break;
        }
        case kDemoKeyDown:
            mWidgetManager->KeyDown(b.ReadNumBits(8, false));
            break;
        case kDemoKeyUp:
            mWidgetManager->KeyUp(b.ReadNumBits(8, false));
            break;
        case kDemoChar: {
            bool wide = b.ReadNumBits(1, false) != 0;
            // All 16 bits of a wide character are read to keep the stream in step, though only the
            // low byte is passed on.
            int ch = b.ReadNumBits(wide ? 16 : 8, false);
            mWidgetManager->KeyChar(static_cast<char>(ch & 0xFF));
            break;
        }
        case kDemoClose:
            Shutdown();
            break;
        case kDemoMouseEnter:
            mMouseIn = true;
            EnforceCursor();
            break;
        case kDemoMouseLeave:
            // The widget tree hears of the leave at the last known point, and only then is
            // mMouseIn cleared.
            mWidgetManager->MouseLeftWindow(mLastDemoMouseX, mLastDemoMouseY);
            mMouseIn = false;
            EnforceCursor();
            break;
        case kDemoLoadingCompleted:
            mDemoLoadingCompleted = true;
            break;
        case kDemoMouseWheel:
            mWidgetManager->MouseWheel(b.ReadNumBits(8, true));
            break;
        case kDemoScreenMode:
            mWindowed = b.ReadBoolean();
            mSyncRefreshRate = b.ReadByte();
            if (mSyncRefreshRate <= 0)
                mSyncRefreshRate = 100;
            break;
        default:
            // Service records that arrive here were not taken by their own reader, so their
            // payload is passed over and their result dropped.
            SkipDemoPayload(mDemoCommand);
            break;
        }
    }
}

// True while the program and the demo disagree on whether loading has finished, in either
// direction, or else while the record at hand belongs to the current update. At the end of the
// stream it stays true on the last record's update.
bool OrvoAppBase::DemoHoldsUpdate()
{
    if (mLoaded != mDemoLoadingCompleted)
        return true;
    return ReadDemoRecordHeader();
}

// Music and effects switch independently, and a volume is saved only when it is not 0, so the
// saved value is never overwritten by silence. If just one of them is silent, a call swaps which
// one is heard.
void OrvoAppBase::ToggleDemoSound()
{
    if (GetMusicVolume() != 0) {
        mDemoSavedMusicVolume = GetMusicVolume();
        SetMusicVolume(0);
    } else {
        SetMusicVolume(mDemoSavedMusicVolume);
    }
    if (GetSfxVolume() != 0) {
        mDemoSavedSfxVolume = GetSfxVolume();
        SetSfxVolume(0);
    } else {
        SetSfxVolume(mDemoSavedSfxVolume);
    }
}

void OrvoAppBase::DemoPlaybackChar(int ch)
{
    // A value of -1 means no digit key asked for a jump.
    int jumpBackMs = -1;
    switch (ch) {
    // Speed moves by a factor of 1.5 either way, so '+' followed by '-' comes back to the earlier
    // speed.
    case '+': mUpdateMultiplier *= 1.5; break;
    case '-': mUpdateMultiplier /= 1.5; break;
    case '=': mUpdateMultiplier = 1.0; break;
    case '0': mDemoJumpTarget = mDemoTotalUpdates; break;
    case '4': jumpBackMs = 120000; break;
    case '5': jumpBackMs = 90000; break;
    case '6': jumpBackMs = 60000; break;
    case '7': jumpBackMs = 30000; break;
    case '8': jumpBackMs = 10000; break;
    case '9': jumpBackMs = 5000; break;
    case 'J': case 'j': ShowJumpToTimeDialog(); break;
    case 'L': case 'l': ShowMarkerListDialog(); break;
    // Playback runs on until AddDemoMarker clears this flag.
    case 'M': case 'm': mDemoRunToMarker = true; break;
    case 'N': case 'n':
        mDemoJumpTarget = mUpdateCount + 1;
        mDemoStepOnce = true;
        break;
    case 'P': case 'p':
        mPaused = !mPaused;
        ResetUpdateTimer(false);
        break;
    case 'S': case 's': ToggleDemoSound(); break;
    default: break;
    }
    // The time is measured back from the end of the demo, not from the current update. With a 10
    // ms step, '9' targets the update 500 before the last. The step is checked because it is the
    // divisor.
    if (jumpBackMs >= 0 && mUpdateStep > 0)
        mDemoJumpTarget = mDemoTotalUpdates - jumpBackMs / mUpdateStep;
}

void OrvoAppBase::ShowJumpToTimeDialog()
{
    std::string text;
    RegistryReadString("DemoJumpTime", text);
    if (text.size() > 1000)
        text.resize(1000);
    // Any dialog already open under this id is closed first, so there is at most one. A null
    // result from the widget manager adds nothing.
    KillDialog(kDemoJumpDialogId);
    if (Dialog* dialog = mWidgetManager->NewDemoJumpDialog(kDemoJumpDialogId, text))
        AddDialog(kDemoJumpDialogId, dialog);
}

void OrvoAppBase::ShowMarkerListDialog()
{
    // Only markers still ahead, each with its time before the end of the demo.
    std::vector<std::pair<std::string, int>> lines;
    for (const auto& [name, update] : mDemoMarkers) {
        // DemoJumpToMarker refuses markers already reached, so they are not offered.
        if (update <= mUpdateCount)
            continue;
        // The product is taken in 64 bits. With a 10 ms step, a marker 6000 updates before the end
        // is listed as (00:01:00).
        const int64_t seconds = int64_t(mDemoTotalUpdates - update) * mUpdateStep / 1000;
        char time[48];
        std::snprintf(time, sizeof time, " (%02d:%02d:%02d)", int(seconds / 3600), int(seconds / 60 % 60),
                      int(seconds % 60));
        lines.emplace_back(name + time, update);
    }
    KillDialog(kDemoMarkerDialogId);
    if (Dialog* dialog = mWidgetManager->NewDemoMarkerDialog(kDemoMarkerDialogId, lines))
        AddDialog(kDemoMarkerDialogId, dialog);
}

void OrvoAppBase::DemoJumpToTime(const std::string& entered)
{
    std::string text = entered.substr(0, 500);
    RegistryWriteString("DemoJumpTime", text);
    // "1:30" is 90 seconds, "1:00:00" an hour; what is not a number counts as 0.
    int64_t seconds = 0;
    size_t start = 0;
    // The bound includes text.size() so that a trailing colon yields one last empty part, which
    // counts as 0: "1:" is 60 seconds.
    while (start <= text.size()) {
        size_t colon = text.find(':', start);
        const std::string part = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Each part shifts the sum up by a factor of 60, and the cap of 2^40 keeps a long chain of
        // parts from overflowing here and in the multiplication by 1000 below.
        seconds = std::min<int64_t>(seconds * 60 + std::atoi(part.c_str()), int64_t(1) << 40);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // The entered time is the distance before the end, with one second added. With a 10 ms step,
    // "1:30" gives 91 * 1000 / 10, a target 9100 updates before the last.
    if (mUpdateStep > 0)
        mDemoJumpTarget = int(mDemoTotalUpdates - std::min<int64_t>((seconds + 1) * 1000 / mUpdateStep, INT32_MAX / 2));
    KillDialog(kDemoJumpDialogId);
}

void OrvoAppBase::DemoJumpToMarker(int update)
{
    // A marker already reached changes nothing and leaves the dialog open.
    if (update <= mUpdateCount)
        return;
    mDemoJumpTarget = update;
    KillDialog(kDemoMarkerDialogId);
}

bool OrvoAppBase::DemoDialogOpen()
{
    return GetDialog(kDemoJumpDialogId) != nullptr || GetDialog(kDemoMarkerDialogId) != nullptr;
}

// ---- Demo file --------------------------------------------------------------------------------

bool OrvoAppBase::WriteDemoFile()
{
    if (!mRecordingDemo)
        return false;
    // The markers are built in a buffer of their own because their byte length has to be written
    // before them.
    Buffer markers;
    markers.WriteLong(static_cast<int32_t>(mDemoMarkers.size()));
    for (const auto& marker : mDemoMarkers) {
        markers.WriteString(marker.first);
        markers.WriteLong(marker.second);
    }

    std::vector<uint8_t> out;
    WriteLE32(out, kDemoMagic);
    WriteLE32(out, kDemoVersion);
    WriteLE32(out, mRandomSeed);
    // The length field has 16 bits, so the text is cut to what it can express.
    std::string version = mProductVersion.substr(0, 0xFFFF);
    out.push_back(uint8_t(version.size()));
    out.push_back(uint8_t(version.size() >> 8));
    out.insert(out.end(), version.begin(), version.end());
    WriteLE32(out, static_cast<uint32_t>(markers.GetDataLen()));
    if (markers.GetDataLen() > 0)
        out.insert(out.end(), markers.GetDataPtr(), markers.GetDataPtr() + markers.GetDataLen());
    // On reading, this becomes mDemoTotalUpdates, the end point that jumps and the playback clock
    // count back from.
    WriteLE32(out, static_cast<uint32_t>(mUpdateCount));
    if (mDemoBuffer.GetDataLen() > 0)
        out.insert(out.end(), mDemoBuffer.GetDataPtr(), mDemoBuffer.GetDataPtr() + mDemoBuffer.GetDataLen());

    // The data folder a numbered recording goes to may not be made yet on a fresh machine.
    const std::string folder = GetFileDir(mDemoFileName);
    if (!folder.empty())
        CreateDirectories(folder);
    // Written beside the old file and renamed over it, so a failed write keeps the old demo.
    return WriteFileThroughTemp(mDemoFileName, out.data(), out.size());
}

bool OrvoAppBase::ReadDemoFile(std::string& error)
{
    std::FILE* file = std::fopen(mDemoFileName.c_str(), "rb");
    if (!file) {
        error = "Demo file not found: " + mDemoFileName;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    // An empty file leaves an empty vector, and ParseDemoFile turns it down at its first read.
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return ParseDemoFile(bytes.data(), bytes.size(), error);
}

// Checks and applies the file field by field in the order WriteDemoFile writes it. Members are set
// along the way, so after a false result the seed and markers may already differ from before the
// call.
bool OrvoAppBase::ParseDemoFile(const uint8_t* data, size_t size, std::string& error)
{
    const std::string invalid = "Invalid demo file.";
    ByteReader in(data, size);
    uint32_t magic = 0;
    if (!in.Read32(magic) || magic != kDemoMagic) {
        error = invalid;
        return false;
    }
    uint32_t version = 0;
    uint32_t seed = 0;
    if (!in.Read32(version) || !in.Read32(seed)) {
        error = invalid;
        return false;
    }
    mRandomSeed = seed;
    // Playback must start from the recorded seed, or the same input would meet different random
    // numbers.
    SeedRandom(static_cast<int>(seed));

    uint16_t textLength = 0;
    const uint8_t* text = nullptr;
    if (!in.Read16(textLength) || !in.Take(std::min<uint16_t>(textLength, 255), text)) {
        error = invalid;
        return false;
    }
    std::string fileVersion(reinterpret_cast<const char*>(text), std::min<uint16_t>(textLength, 255));
    if (fileVersion != mProductVersion) {
        error = "This demo file appears to be for '" + fileVersion + "'";
        return false;
    }

    // Counts the bytes not yet consumed, in step with the reader, as a signed number for the
    // length checks below.
    int64_t left = static_cast<int64_t>(in.Left());
    mDemoMarkers.clear();
    if (static_cast<int32_t>(version) > 1) {
        uint32_t blockLength = 0;
        if (!in.Read32(blockLength)) {
            error = invalid;
            return false;
        }
        left -= 4;
        const uint8_t* block = nullptr;
        // A negative length counts as too long, not as a short block.
        if (static_cast<int64_t>(blockLength) >= left || !in.Take(blockLength, block)) {
            error = invalid;
            return false;
        }
        // The block holds a 32-bit count and per marker a name (signed 16-bit length, a length
        // of 0 or less being an empty name) and a 32-bit update.
        ByteReader markers(block, blockLength);
        uint32_t rawCount = 0;
        bool complete = markers.Read32(rawCount);
        const int32_t count = static_cast<int32_t>(rawCount);
        // A large count can't run beyond the block: each marker takes at least 6 bytes, and the
        // first read that fails ends the loop. A negative count gives an empty list.
        for (int32_t read = 0; complete && read < count; ++read) {
            uint16_t nameLength = 0;
            const uint8_t* name = nullptr;
            uint32_t update = 0;
            int16_t signedLength = 0;
            complete = markers.Read16(nameLength);
            signedLength = static_cast<int16_t>(nameLength);
            size_t length = signedLength > 0 ? static_cast<size_t>(signedLength) : 0;
            complete = complete && markers.Take(length, name) && markers.Read32(update);
            if (complete)
                mDemoMarkers.emplace_back(std::string(reinterpret_cast<const char*>(name), length),
                                          static_cast<int32_t>(update));
        }
        // A list that breaks off halfway is dropped as a whole.
        if (!complete) {
            mDemoMarkers.clear();
            error = invalid;
            return false;
        }
        left -= blockLength;
    }

    uint32_t total = 0;
    // Four bytes of total and at least one byte of stream have to remain, so a demo without
    // records is refused.
    if (left < 5 || !in.Read32(total)) {
        error = invalid;
        return false;
    }
    mDemoTotalUpdates = static_cast<int32_t>(total);
    const uint8_t* stream = nullptr;
    size_t streamLength = static_cast<size_t>(left - 4);
    // Stream positions are counted in bits in an int, which limits the stream to INT32_MAX / 8
    // bytes.
    if (streamLength > static_cast<size_t>(INT32_MAX / 8) || !in.Take(streamLength, stream)) {
        error = invalid;
        return false;
    }
    mDemoBuffer.Clear();
    mDemoBuffer.SetData(stream, static_cast<int>(streamLength));
    mDemoBuffer.mReadBitPos = 0;
    // The write position goes to the end of the loaded data, while reading starts at bit 0.
    mDemoBuffer.mWriteBitPos = mDemoBuffer.GetBitLength();
    // Distances in the stream add up from update 0, so the count and the header flag must be reset
    // before the first header is read.
    mLastDemoUpdateCount = 0;
    mDemoNeedsHeader = true;
    return true;
}

} // namespace Orvo
