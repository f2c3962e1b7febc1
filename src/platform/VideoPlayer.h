// Video player kit: Ogg Theora clips decoded on the manager's worker thread into a small queue of
// frames, each stamped with its time in the clip. The game moves a clip's clock on by the elapsed
// time and takes the frame that is due; frames whose time has passed before they were shown are
// dropped (not even converted when the decoder is behind). Clips read through a VideoSource, so
// the game can feed them from loose files, memory or the archive layer.
//
// A manager made with 0 worker threads decodes only in DecodePending, which makes frame timing
// fully deterministic for the owner.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvo {

// Largest frame a clip may declare; anything bigger is refused when the clip opens.
constexpr int kVideoMaxSide = 4096;
constexpr int64_t kVideoMaxPixels = 4096LL * 2304LL;

enum class VideoOutput {
    RGB,  // 3 bytes per pixel: red, green, blue
    ARGB, // one 32-bit word per pixel, 0xFFRRGGBB
    // The decoder's planes as they are: luma, then blue and red chroma at the clip's chroma
    // resolution (1.5 bytes a pixel for 4:2:0). Whoever takes the frame converts it once, straight
    // into its own pixels, instead of the queue holding every waiting frame in RGB.
    YCbCr,
};

// A byte stream a clip reads from. Rewind goes back to the first byte; clips read the stream
// once to learn its length and start over for every loop and halt, so a source that cannot
// rewind cannot be opened.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    // Up to size bytes; 0 at the end or on a read error.
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual bool Rewind() = 0;
};

class FileVideoSource : public VideoSource {
public:
    explicit FileVideoSource(std::FILE* file) : mFile(file) {}
    ~FileVideoSource() override;
    size_t Read(void* buffer, size_t size) override;
    bool Rewind() override;

private:
    std::FILE* mFile;
};

class MemoryVideoSource : public VideoSource {
public:
    explicit MemoryVideoSource(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    size_t Read(void* buffer, size_t size) override;
    bool Rewind() override { mPos = 0; return true; }

private:
    std::vector<uint8_t> mBytes;
    size_t mPos = 0;
};

// One decoded frame: the whole coded frame (the picture lies inside it at the clip's picture
// offset), rows from the top without padding.
struct VideoFrame {
    int mWidth = 0;
    int mHeight = 0;
    int mBytesPerPixel = 3;   // RGB 3, ARGB 4; YCbCr 1 (the luma plane's)
    VideoOutput mFormat = VideoOutput::RGB;
    // YCbCr: the chroma planes are (size + shift) >> shift wide and high.
    int mChromaShiftX = 0;
    int mChromaShiftY = 0;
    std::vector<uint8_t> mPixels;
    int mFrameNumber = 0;     // index in the stream
    double mTime = 0;         // seconds from the start of the clip
    double mTimeline = 0;     // time counted across loops; compared with the clip's clock

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    const uint8_t* GetBuffer() const { return mPixels.data(); }
    size_t GetStride() const { return static_cast<size_t>(mWidth) * mBytesPerPixel; }
    int GetChromaWidth() const { return (mWidth + mChromaShiftX) >> mChromaShiftX; }
    int GetChromaHeight() const { return (mHeight + mChromaShiftY) >> mChromaShiftY; }
    // Row y's first count pixels as opaque 0xFFRRGGBB words, whatever the frame's form; a YCbCr
    // frame gives exactly what the RGB output of the same frame holds.
    void RowToArgb(int y, uint32_t* out, int count) const;
};

// BT.601 studio range, as Theora codes it; every output form converts through this one step.
inline void YCbCrToRgb(int luma, int cb, int cr, uint8_t& r, uint8_t& g, uint8_t& b)
{
    auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    const int c = 298 * (luma - 16);
    const int u = cb - 128;
    const int v = cr - 128;
    r = clamp((c + 409 * v + 128) >> 8);
    g = clamp((c - 100 * u - 208 * v + 128) >> 8);
    b = clamp((c + 516 * u + 128) >> 8);
}

class TheoraVideoManager;
struct TheoraDecoder;

class VideoClip {
public:
    ~VideoClip();
    VideoClip(const VideoClip&) = delete;
    VideoClip& operator=(const VideoClip&) = delete;

    int GetWidth() const { return mFrameWidth; }           // coded frame
    int GetHeight() const { return mFrameHeight; }
    int GetPictureWidth() const { return mPicWidth; }
    int GetPictureHeight() const { return mPicHeight; }
    int GetPictureOffsetX() const { return mPicX; }
    int GetPictureOffsetY() const { return mPicY; }
    double GetFrameDuration() const { return mFrameDuration; }
    // Length of one run in seconds.
    double GetDuration() const;

    void Resume();
    void Hold();
    bool IsHeld() const;
    void SetLooping(bool loop);
    bool IsLooping() const;
    // Moves the clock on while the clip is not held; a looping clip's clock wraps at the end.
    void Advance(double seconds);
    // Seconds into the current run.
    double Clock() const;
    // The stream is exhausted (or broken), no frame is left and the clock has passed the end.
    bool HasEnded() const;
    // The latest frame whose time has come; earlier due frames are dropped. Null when none is
    // due. The caller gives it back with DiscardFrame.
    VideoFrame* FrameDue();
    void DiscardFrame(VideoFrame* frame);
    // Holds the clip and goes back to its start.
    void Halt();

    int GetDroppedFrames() const;
    int GetReadyFrames() const;
    // The stream turned out to be broken after it opened.
    bool IsBroken() const;

private:
    friend class TheoraVideoManager;
    VideoClip(std::unique_ptr<VideoSource> source, VideoOutput output, int precached);

    bool Open();
    bool Restart();            // decode lock held
    bool DecodeOneFrame();     // decode lock held; false when nothing more can be done
    bool NeedsFrames();        // queue lock held
    void DropLateFrames();     // queue lock held; frames whose time is over before being shown
    void ConvertFrame(VideoFrame* frame);

    std::unique_ptr<VideoSource> mSource;
    VideoOutput mOutput;
    size_t mCapacity;

    int mFrameWidth = 0, mFrameHeight = 0;
    int mPicWidth = 0, mPicHeight = 0, mPicX = 0, mPicY = 0;
    int mPixelFormat = 0;
    double mFrameDuration = 0;

    // Decoder state; only the thread that holds mDecodeLock touches it. Lock order: decode, then
    // queue.
    std::mutex mDecodeLock;
    std::unique_ptr<TheoraDecoder> mDecoder;
    int mIteration = 0;        // runs started since the last rewind
    int mLastFrameNumber = -1;

    mutable std::mutex mQueueLock;
    std::deque<VideoFrame*> mQueue;
    std::vector<VideoFrame*> mFree;
    double mTime = 0;          // clock counted across loops
    double mClockBase = 0;     // start of the current run on that clock
    double mDuration = 0;
    bool mHeld = true;
    bool mLooping = false;
    bool mStreamDone = false;  // decoder reached the end and will not loop
    bool mBroken = false;
    int mDropped = 0;
    TheoraVideoManager* mManager = nullptr;
};

class TheoraVideoManager {
public:
    explicit TheoraVideoManager(int workerThreads = 1);
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // Null when the file cannot be opened or is no playable Theora stream. With loadIntoMemory
    // the whole file is read at once. precachedFrames 0 takes the default queue length.
    VideoClip* OpenClip(const std::string& path, VideoOutput output, int precachedFrames,
                        bool powerOfTwoStride, bool loadIntoMemory);
    VideoClip* OpenClip(std::unique_ptr<VideoSource> source, VideoOutput output, int precachedFrames);
    void CloseClip(VideoClip* clip);

    // Fills every clip's queue on the calling thread; for managers without a worker.
    void DecodePending();
    int GetWorkerCount() const { return static_cast<int>(mWorkers.size()); }

private:
    friend class VideoClip;
    void Wake();
    void WorkerMain();
    bool DecodeStep(); // one frame for the clip that needs it most; manager lock held

    std::mutex mLock;
    std::condition_variable mWake;
    std::vector<VideoClip*> mClips;
    std::vector<std::thread> mWorkers;
    size_t mNext = 0;
    bool mQuit = false;
};

} // namespace Orvo
