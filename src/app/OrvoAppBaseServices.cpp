// Outside facts the game reads (files, the clipboard, values of the machine) kept in step with
// demo recording and playback: recorded as they happen, handed back from the stream on replay.
#include "app/OrvoAppBase.h"

#include <cstdio>

#include "app/Buffer.h"
#include "app/PakInterface.h"
#include "app/Paths.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Threads.h"

namespace Orvo {

namespace {

// Reads the rest of the stream's record payload as a length and that many bytes; a length that
// does not fit what is left reads as nothing.
void ReadLengthAndBytes(Buffer& stream, Buffer& out)
{
    int32_t length = stream.ReadLong();
    // Compared in bits and in 64-bit arithmetic, so a huge length cannot overflow the test. With
    // 40 bits left, a length of 5 fits exactly, while 6 needs 48 and is refused.
    int64_t bitsLeft = int64_t(stream.GetBitLength()) - stream.mReadBitPos;
    out.Clear();
    if (length <= 0 || int64_t(length) * 8 > bitsLeft) {
        // Zero is a valid empty payload and leaves the position just after the length. A negative
        // or oversized length moves to the end, so the bytes behind it are not taken for further
        // records.
        if (length != 0)
            stream.mReadBitPos = stream.GetBitLength();
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    stream.ReadBytes(bytes.data(), length);
    out.SetData(bytes);
}

} // namespace

bool OrvoAppBase::PlaybackStreamClosed() const
{
    return mClosedByWindow;
}

// Works in both directions: recording appends the buffer as a length and its bytes, playback
// overwrites the buffer with the recorded ones. With neither mode on, or once the playback stream
// is closed, the caller's buffer stays as it was.
void OrvoAppBase::DemoSyncBuffer(Buffer& buffer)
{
    if (mPlayingDemo) {
        if (PlaybackStreamClosed())
            return;
        TakeDemoRecord();
        ReadLengthAndBytes(mDemoBuffer, buffer);
        return;
    }
    if (mRecordingDemo) {
        WriteDemoCommand(kDemoBufferSync);
        mDemoBuffer.WriteLong(buffer.GetDataLen());
        if (buffer.GetDataLen() > 0)
            mDemoBuffer.WriteBytes(buffer.GetDataPtr(), buffer.GetDataLen());
    }
}

// Carries the value through DemoSyncBuffer in a temporary buffer. On playback that buffer comes
// back holding the recorded bytes, so it is rewound and read again; otherwise the live value
// stands.
void OrvoAppBase::DemoSyncInt(int& value)
{
    Buffer buffer;
    buffer.WriteLong(value);
    DemoSyncBuffer(buffer);
    if (mPlayingDemo && !PlaybackStreamClosed()) {
        buffer.mReadBitPos = 0;
        value = buffer.ReadLong();
    }
}

void OrvoAppBase::DemoSyncBool(bool& value)
{
    Buffer buffer;
    buffer.WriteBoolean(value);
    DemoSyncBuffer(buffer);
    if (mPlayingDemo && !PlaybackStreamClosed()) {
        buffer.mReadBitPos = 0;
        value = buffer.ReadByte() != 0;
    }
}

// The string form of the same round trip. After the playback stream has closed, the text passed in
// is left unchanged.
void OrvoAppBase::DemoSyncString(std::string& text)
{
    Buffer buffer;
    buffer.WriteString(text);
    DemoSyncBuffer(buffer);
    if (mPlayingDemo && !PlaybackStreamClosed()) {
        buffer.mReadBitPos = 0;
        text = buffer.ReadString();
    }
}

// Unlike DemoSyncInt this never changes what the caller holds. Playback reads the recorded number
// and drops it, which keeps the stream position in step with the calls made while recording.
void OrvoAppBase::DemoRecordInt(int value)
{
    if (mPlayingDemo) {
        if (PlaybackStreamClosed())
            return;
        TakeDemoRecord();
        mDemoBuffer.ReadLong();
    } else if (mRecordingDemo) {
        WriteDemoCommand(kDemoInteger);
        mDemoBuffer.WriteLong(value);
    }
}

void OrvoAppBase::DemoRecordString(const std::string& text)
{
    if (mPlayingDemo) {
        if (PlaybackStreamClosed())
            return;
        TakeDemoRecord();
        mDemoBuffer.ReadString();
    } else if (mRecordingDemo) {
        WriteDemoCommand(kDemoText);
        mDemoBuffer.WriteString(text);
    }
}

// The record is one found bit, followed by a length and the bytes when the bit is 1. With
// bypassDemo set, the real file is read even during playback and nothing is recorded, so recording
// and playback must pass the same value at a given call.
bool OrvoAppBase::ReadFileToBuffer(const std::string& path, Buffer& buffer, bool bypassDemo)
{
    buffer.Clear();
    if (mPlayingDemo && !bypassDemo) {
        if (PlaybackStreamClosed())
            return false;
        TakeDemoRecord();
        if (mDemoBuffer.ReadNumBits(1, false) == 0)
            return false;
        ReadLengthAndBytes(mDemoBuffer, buffer);
        return true;
    }

    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    bool found = false;
    if (file) {
        PakSeek(file, 0, SEEK_END);
        long length = PakTell(file);
        PakSeek(file, 0, SEEK_SET);
        // The demo record carries a 32-bit length; larger files are refused as unreadable.
        if (length >= 0 && length <= INT32_MAX / 8) {
            std::vector<uint8_t> bytes(static_cast<size_t>(length));
            int got = length > 0 ? PakRead(bytes.data(), 1, static_cast<int>(length), file) : 0;
            // A short read counts as not found and leaves the buffer empty, as cleared at the top.
            // A file of zero length is found, with no data.
            if (got == length) {
                buffer.SetData(bytes);
                found = true;
            }
        }
        PakClose(file);
    }

    // A miss is recorded too, as a single 0 bit, so that playback takes one record for each call
    // whatever the outcome was.
    if (mRecordingDemo && !bypassDemo) {
        WriteDemoCommand(kDemoFileContents);
        mDemoBuffer.WriteNumBits(found ? 1 : 0, 1);
        if (found) {
            mDemoBuffer.WriteLong(buffer.GetDataLen());
            if (buffer.GetDataLen() > 0)
                mDemoBuffer.WriteBytes(buffer.GetDataPtr(), buffer.GetDataLen());
        }
    }
    return found;
}

// Playback answers from the recorded bit without looking at the disk, so the path has no influence
// then.
bool OrvoAppBase::FileExists(const std::string& path)
{
    if (mPlayingDemo) {
        if (PlaybackStreamClosed())
            return true;
        TakeDemoRecord();
        return mDemoBuffer.ReadNumBits(1, false) != 0;
    }
    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    bool exists = file != nullptr;
    if (file)
        PakClose(file);
    if (mRecordingDemo) {
        WriteDemoCommand(kDemoFileExists);
        mDemoBuffer.WriteNumBits(exists ? 1 : 0, 1);
    }
    return exists;
}

// Playback leaves the disk alone and reports success. Neither run touches the stream here, which
// keeps them aligned.
bool OrvoAppBase::EraseFile(const std::string& path)
{
    if (mPlayingDemo)
        return true;
    return FileDelete(path);
}

// Playback writes nothing and returns the recorded outcome, so a demo cannot overwrite the
// player's files through this call.
bool OrvoAppBase::WriteBytesToFile(const std::string& path, const void* data, int length)
{
    if (mPlayingDemo) {
        if (PlaybackStreamClosed())
            return true;
        TakeDemoRecord();
        return mDemoBuffer.ReadNumBits(1, false) != 0;
    }
    CreateDirectories(GetFileDir(path));
    bool written = false;
    if (std::FILE* file = std::fopen(path.c_str(), "w+b")) {
        // A length of zero or less skips fwrite and still succeeds; opening with "w+b" has already
        // left an empty file.
        written = length <= 0 || std::fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
        // fclose stands first in the condition so that the file is closed even after a failed
        // write. Its result matters because buffered bytes may reach the disk only then.
        written = std::fclose(file) == 0 && written;
    }
    if (mRecordingDemo) {
        WriteDemoCommand(kDemoFileWritten);
        mDemoBuffer.WriteNumBits(written ? 1 : 0, 1);
    }
    return written;
}

bool OrvoAppBase::WriteBufferToFile(const std::string& path, Buffer& buffer)
{
    return WriteBytesToFile(path, buffer.GetDataPtr(), buffer.GetDataLen());
}

void OrvoAppBase::CopyToClipboard(const std::string& text)
{
    if (mPlayingDemo)
        return;
    Platform::SetClipboardText(text);
}

std::string OrvoAppBase::GetClipboardText()
{
    if (mPlayingDemo && PlaybackStreamClosed())
        return std::string();
    std::string text;
    // On playback the text stays empty here and DemoSyncString fills it from the record, so the
    // real clipboard is not read.
    if (!mPlayingDemo)
        text = Platform::GetClipboardText();
    DemoSyncString(text);
    return text;
}

void OrvoAppBase::DemoRegisterHandle(HANDLE handle)
{
    // Ids tie a handle of the recording to its counterpart in playback, where handle values
    // differ. They match only if both runs register their handles in the same order.
    if (!mRecordingDemo && !mPlayingDemo)
        return;
    // A handle that has an id keeps it; the counter moves on all the same, in both runs.
    mDemoHandleIds.emplace(handle, mDemoNextHandleId);
    ++mDemoNextHandleId;
}

bool OrvoAppBase::DemoWaitForHandle(HANDLE handle)
{
    if (mPlayingDemo) {
        // Unlike the other services this one keeps reading after the window closed: a recorded
        // signal still has to be met, or the wait for it would never end.
        if (!ReadDemoRecordHeader() || mDemoIsInputRecord || mDemoCommand != kDemoHandleSignalled)
            return false;
        auto id = mDemoHandleIds.find(handle);
        // Remembered so that the read of the id can be undone when the record is meant for another
        // handle.
        const int at = mDemoBuffer.mReadBitPos;
        const int recorded = mDemoBuffer.ReadLong();
        // The record belongs to another handle's wait: it stays for that one.
        if (id == mDemoHandleIds.end() || recorded != id->second) {
            mDemoBuffer.mReadBitPos = at;
            return false;
        }
        // Marks the record as used, so the next reader fetches a new header. The path above that
        // returns early leaves this alone, and the pending header can be matched again.
        mDemoNeedsHeader = true;
        // The recording saw the signal at this point, but the real work may be slower now.
        // Blocking makes playback continue from the same place in the stream.
        WaitForSingleObject(handle, INFINITE);
        // The system can reuse a handle value after it is closed, and emplace does not replace an
        // existing entry. Dropping the id lets a later registration of that value get a new one.
        mDemoHandleIds.erase(id);
        return true;
    }
    // A timeout of zero makes this a poll: an unsignalled handle returns false at once and leaves
    // no record.
    const bool signalled = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    if (signalled && mRecordingDemo) {
        auto id = mDemoHandleIds.find(handle);
        WriteDemoCommand(kDemoHandleSignalled);
        mDemoBuffer.WriteLong(id != mDemoHandleIds.end() ? id->second : -1);
        if (id != mDemoHandleIds.end())
            mDemoHandleIds.erase(id);
    }
    return signalled;
}

// Waits the same way in every mode and writes no record, since the result does not depend on
// timing. The id is dropped so that a reused handle value can be registered afresh.
DWORD OrvoAppBase::DemoBlockingWait(HANDLE handle)
{
    const DWORD result = WaitForSingleObject(handle, INFINITE);
    if (mRecordingDemo || mPlayingDemo)
        mDemoHandleIds.erase(handle);
    return result;
}

} // namespace Orvo
