/*
 * Plays Ogg Theora clips by decoding frames ahead of a clock that the caller advances. Opening a
 * clip reads its headers, counts its frames for the duration and rewinds; then worker threads, or
 * DecodePending on the caller's thread, fill each clip's short queue, from which FrameDue takes
 * the frame to show. Used frames return to a free list and are filled again. Locks are taken in
 * the order mLock, mDecodeLock, mQueueLock: the first guards the clip list, the second the decoder
 * and source, the third the queue, clock and flags.
 */
#include "platform/VideoPlayer.h"
#include "platform/Threads.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace Orvo {

namespace {

// The frame on show comes from the queue's head, and the worker decodes one ahead of it: a frame
// of even a full-screen clip decodes in a fraction of a frame's time, so more waiting frames only
// hold memory.
constexpr size_t kDefaultPrecache = 2;
constexpr size_t kMaxPrecache = 64;
constexpr size_t kReadChunk = 4096;
// Headers come in the first pages; a stream still without them after this much is no video.
constexpr size_t kHeaderByteLimit = 4u << 20;
// One frame's packet never needs more than this; more means garbage between pages.
constexpr size_t kFrameByteLimit = 64u << 20;
constexpr int kHeaderPacketCount = 3;
// Frame times are sums of frame durations; this much slack keeps a frame due at the moment the
// clock was advanced to by the same steps.
constexpr double kTimeSlack = 1e-6;

} // namespace

FileVideoSource::~FileVideoSource()
{
    if (mFile)
        std::fclose(mFile);
}

size_t FileVideoSource::Read(void* buffer, size_t size)
{
    return mFile ? std::fread(buffer, 1, size, mFile) : 0;
}

bool FileVideoSource::Rewind()
{
    return mFile && std::fseek(mFile, 0, SEEK_SET) == 0;
}

size_t MemoryVideoSource::Read(void* buffer, size_t size)
{
    // Clamped to what is left, so a read at the end gives 0, which NextPage takes as the end of
    // the source. The copy is skipped then, as an empty vector may have no data pointer.
    size_t n = std::min(size, mBytes.size() - mPos);
    if (n)
        std::memcpy(buffer, mBytes.data() + mPos, n);
    mPos += n;
    return n;
}

// libogg and libtheora state of one pass through the stream.
struct TheoraDecoder {
    ogg_sync_state sync;
    ogg_stream_state stream;
    // Tells the destructor whether stream was initialised; clearing an uninitialised one would
    // free garbage pointers.
    bool hasStream = false;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* dec = nullptr;
    size_t bytesRead = 0;
    // Source bytes read since the last decoded packet, so that DecodeOneFrame can give up on a
    // long run of data that yields no frame.
    size_t bytesSinceFrame = 0;

    TheoraDecoder()
    {
        ogg_sync_init(&sync);
        th_info_init(&info);
        th_comment_init(&comment);
    }
    ~TheoraDecoder()
    {
        if (dec)
            th_decode_free(dec);
        if (setup)
            th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        if (hasStream)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    TheoraDecoder(const TheoraDecoder&) = delete;
    TheoraDecoder& operator=(const TheoraDecoder&) = delete;

    // False at the end of the source.
    bool NextPage(VideoSource& source, ogg_page* page)
    {
        // Pageout gives 1 for a whole page, a negative value after skipping bytes, and 0 when it
        // needs more data, which is when the next chunk is read. The page points into sync's
        // buffer, so the caller must hand it to a stream before asking for another.
        for (;;) {
            int r = ogg_sync_pageout(&sync, page);
            if (r == 1)
                return true;
            if (r < 0)
                continue; // skipped bytes that were no page
            char* buffer = ogg_sync_buffer(&sync, kReadChunk);
            if (!buffer)
                return false;
            size_t n = source.Read(buffer, kReadChunk);
            if (n == 0)
                return false;
            ogg_sync_wrote(&sync, static_cast<long>(n));
            bytesRead += n;
            bytesSinceFrame += n;
        }
    }
};

namespace {

// Reads up to the first data packet, which stays in the stream. Null when the source holds no
// complete Theora header set.
std::unique_ptr<TheoraDecoder> ReadHeaders(VideoSource& source)
{
    auto d = std::make_unique<TheoraDecoder>();
    ogg_page page;
    ogg_packet packet;
    for (;;) {
        if (d->bytesRead > kHeaderByteLimit)
            return nullptr;
        if (d->hasStream) {
            // Peeking leaves the packet in place until its kind is known. Headers are then taken
            // out, while the first data packet stays for DecodeOneFrame; taking it here would lose
            // the first frame.
            int r = ogg_stream_packetpeek(&d->stream, &packet);
            if (r < 0)
                return nullptr; // a gap inside the headers
            if (r > 0) {
                int h = th_decode_headerin(&d->info, &d->comment, &d->setup, &packet);
                if (h < 0)
                    return nullptr;
                if (h == 0)
                    break; // first frame: leave it for the decoder
                ogg_stream_packetout(&d->stream, &packet);
                continue;
            }
        }
        if (!d->NextPage(source, &page))
            return nullptr;
        if (ogg_page_bos(&page)) {
            if (d->hasStream)
                continue; // another logical stream (sound); not ours
            // Each starting stream is tried as Theora, and the first whose opening packet is a
            // Theora header is kept. A failed try may have left info and comment partly filled, so
            // both are rebuilt before the next stream is tried.
            ogg_stream_init(&d->stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&d->stream, &page);
            if (ogg_stream_packetpeek(&d->stream, &packet) == 1 &&
                th_decode_headerin(&d->info, &d->comment, &d->setup, &packet) > 0) {
                d->hasStream = true;
                ogg_stream_packetout(&d->stream, &packet);
            } else {
                ogg_stream_clear(&d->stream);
                th_comment_clear(&d->comment);
                th_info_clear(&d->info);
                th_info_init(&d->info);
                th_comment_init(&d->comment);
            }
            continue;
        }
        if (!d->hasStream)
            return nullptr; // data before any Theora stream began
        ogg_stream_pagein(&d->stream, &page); // pages of other streams are refused by serial
    }
    const th_info& i = d->info;
    // Later code relies on these bounds: sizes go into int, both parts of the frame rate are used
    // in a division, and the chroma shifts assume one of the three known layouts. The picture's
    // offset and size are added in 64 bits, so that a huge offset cannot wrap around and seem to
    // fit.
    bool sane = i.frame_width > 0 && i.frame_height > 0 && i.frame_width <= static_cast<unsigned>(kVideoMaxSide) &&
                i.frame_height <= static_cast<unsigned>(kVideoMaxSide) &&
                static_cast<int64_t>(i.frame_width) * i.frame_height <= kVideoMaxPixels && i.pic_width > 0 &&
                i.pic_height > 0 && static_cast<uint64_t>(i.pic_x) + i.pic_width <= i.frame_width &&
                static_cast<uint64_t>(i.pic_y) + i.pic_height <= i.frame_height && i.fps_numerator > 0 &&
                i.fps_denominator > 0 &&
                (i.pixel_fmt == TH_PF_420 || i.pixel_fmt == TH_PF_422 || i.pixel_fmt == TH_PF_444);
    if (!sane)
        return nullptr;
    d->dec = th_decode_alloc(&d->info, d->setup);
    if (!d->dec)
        return nullptr;
    // Header bytes must not count towards the first frame's limit.
    d->bytesSinceFrame = 0;
    return d;
}

// Number of frame packets of the stream with the given serial, read to the end of the source.
int64_t CountFramePackets(VideoSource& source, int serial)
{
    // Nothing is decoded here: pages are split into packets and the packets counted. Pages with
    // another serial are refused by pagein, and gaps (r below 0) are not counted. A stream of 103
    // packets has 100 frames; one with headers alone gives 0, which Open refuses.
    TheoraDecoder d;
    ogg_stream_init(&d.stream, serial);
    d.hasStream = true;
    ogg_page page;
    ogg_packet packet;
    int64_t packets = 0;
    while (d.NextPage(source, &page)) {
        if (ogg_stream_pagein(&d.stream, &page) != 0)
            continue;
        int r;
        while ((r = ogg_stream_packetout(&d.stream, &packet)) != 0)
            if (r > 0)
                ++packets;
    }
    return packets - kHeaderPacketCount;
}

} // namespace

// A precache of 0 or less means the default of 2 frames, and larger requests are capped, so 100
// becomes 64.
VideoClip::VideoClip(std::unique_ptr<VideoSource> source, VideoOutput output, int precached)
    : mSource(std::move(source)), mOutput(output),
      mCapacity(precached <= 0 ? kDefaultPrecache : std::min(static_cast<size_t>(precached), kMaxPrecache))
{
}

VideoClip::~VideoClip()
{
    for (VideoFrame* f : mQueue)
        delete f;
    for (VideoFrame* f : mFree)
        delete f;
}

// Goes through the source three times: for the headers, for the frame count, and to set up the
// decoder that playback uses. At 25 frames per second mFrameDuration is 0.04 s, so 100 frames last
// 4 s. The manager lists the clip after this succeeds, so no worker touches the source meanwhile.
bool VideoClip::Open()
{
    if (!mSource || !mSource->Rewind())
        return false;
    std::unique_ptr<TheoraDecoder> d = ReadHeaders(*mSource);
    if (!d)
        return false;
    const th_info& i = d->info;
    mFrameWidth = static_cast<int>(i.frame_width);
    mFrameHeight = static_cast<int>(i.frame_height);
    mPicWidth = static_cast<int>(i.pic_width);
    mPicHeight = static_cast<int>(i.pic_height);
    mPicX = static_cast<int>(i.pic_x);
    mPicY = static_cast<int>(i.pic_y);
    mPixelFormat = i.pixel_fmt;
    mFrameDuration = static_cast<double>(i.fps_denominator) / i.fps_numerator;
    int serial = d->stream.serialno;
    d.reset();

    if (!mSource->Rewind())
        return false;
    int64_t frames = CountFramePackets(*mSource, serial);
    if (frames <= 0)
        return false;
    mDuration = static_cast<double>(frames) * mFrameDuration;
    std::lock_guard<std::mutex> lock(mDecodeLock);
    return Restart();
}

// The caller holds mDecodeLock. The old decoder goes first, so after a failure mDecoder is null,
// which DecodeOneFrame reports as a broken clip. The frame number starts at -1 because it is
// raised before use, making the first frame 0.
bool VideoClip::Restart()
{
    mDecoder.reset();
    mLastFrameNumber = -1;
    if (!mSource->Rewind())
        return false;
    std::unique_ptr<TheoraDecoder> d = ReadHeaders(*mSource);
    if (!d)
        return false;
    const th_info& i = d->info;
    // The same source must give the same picture on every run.
    if (static_cast<int>(i.frame_width) != mFrameWidth || static_cast<int>(i.frame_height) != mFrameHeight ||
        i.pixel_fmt != mPixelFormat)
        return false;
    mDecoder = std::move(d);
    return true;
}

void VideoClip::DropLateFrames()
{
    while (!mQueue.empty() && mQueue.front()->mTimeline + mFrameDuration <= mTime + kTimeSlack) {
        mFree.push_back(mQueue.front());
        mQueue.pop_front();
        ++mDropped;
    }
}

bool VideoClip::NeedsFrames()
{
    DropLateFrames();
    return !mStreamDone && !mBroken && mQueue.size() < mCapacity;
}

// Runs under mDecodeLock and takes mQueueLock for short moments only, so the caller can advance
// the clock or fetch frames during a decode. One call handles at most one frame; reaching the end
// of a looping clip uses up a call without producing any.
bool VideoClip::DecodeOneFrame()
{
    if (!mDecoder) {
        std::lock_guard<std::mutex> q(mQueueLock);
        mBroken = mStreamDone = true;
        return false;
    }
    TheoraDecoder& d = *mDecoder;
    ogg_packet packet;
    ogg_page page;
    for (;;) {
        int r = ogg_stream_packetout(&d.stream, &packet);
        if (r < 0)
            continue; // lost data; the decoder copes with the gap
        if (r == 0) {
            if (d.bytesSinceFrame > kFrameByteLimit) {
                std::lock_guard<std::mutex> q(mQueueLock);
                mBroken = mStreamDone = true;
                return false;
            }
            if (d.NextPage(*mSource, &page)) {
                ogg_stream_pagein(&d.stream, &page);
                continue;
            }
            bool loop;
            {
                // Looping is looked at when the source runs out, so a change made during playback
                // takes effect there. Once mStreamDone is set, NeedsFrames turns the clip away
                // until Halt clears the flag.
                std::lock_guard<std::mutex> q(mQueueLock);
                loop = mLooping;
                if (!loop) {
                    mStreamDone = true;
                    return false;
                }
                ++mIteration;
            }
            if (!Restart()) {
                std::lock_guard<std::mutex> q(mQueueLock);
                mBroken = mStreamDone = true;
                return false;
            }
            return true;
        }
        ogg_int64_t granule = -1;
        // Late frames go through the decoder too, because later frames are predicted from them;
        // only the conversion can be skipped. A duplicate frame leaves the previous picture in the
        // decoder, and that is converted again under the new number.
        int res = th_decode_packetin(d.dec, &packet, &granule);
        if (res != 0 && res != TH_DUPFRAME) {
            std::lock_guard<std::mutex> q(mQueueLock);
            mBroken = mStreamDone = true;
            return false;
        }
        d.bytesSinceFrame = 0;
        // One packet per frame (a repeated frame is an empty packet), so counting packets gives
        // the frame number without trusting the stream's granule positions.
        int number = ++mLastFrameNumber;
        double time = number * mFrameDuration;
        VideoFrame* frame = nullptr;
        {
            std::lock_guard<std::mutex> q(mQueueLock);
            // The timeline runs on through every loop: in a 4 s clip, frame 2 of the second pass
            // (mIteration 1) at 0.04 s each is due at 4.08.
            double timeline = mIteration * mDuration + time;
            if (timeline + mFrameDuration <= mTime + kTimeSlack) {
                ++mDropped; // already over before it could be shown: not worth converting
                return true;
            }
            if (!mFree.empty()) {
                frame = mFree.back();
                mFree.pop_back();
            }
            if (!frame)
                frame = new VideoFrame();
            frame->mTimeline = timeline;
        }
        frame->mFrameNumber = number;
        frame->mTime = time;
        ConvertFrame(frame);
        std::lock_guard<std::mutex> q(mQueueLock);
        // ConvertFrame reports failure through mBroken, so a frame without a valid picture goes to
        // the free list and not the queue.
        if (mBroken) {
            mFree.push_back(frame);
            return false;
        }
        mQueue.push_back(frame);
        return true;
    }
}

void VideoClip::ConvertFrame(VideoFrame* frame)
{
    th_ycbcr_buffer planes;
    bool ok = th_decode_ycbcr_out(mDecoder->dec, planes) == 0;
    // The format's low bit is set when chroma has full width, the next when it has full height.
    // 4:2:0 (0) thus gives shifts 1 and 1, 4:2:2 (2) gives 1 and 0, and 4:4:4 (3) gives 0 and 0.
    int xdec = (mPixelFormat & 1) ? 0 : 1;
    int ydec = (mPixelFormat & 2) ? 0 : 1;
    int w = mFrameWidth, h = mFrameHeight;
    ok = ok && planes[0].width == w && planes[0].height == h;
    for (int p = 1; ok && p < 3; ++p)
        ok = planes[p].width >= ((w + xdec) >> xdec) && planes[p].height >= ((h + ydec) >> ydec);
    if (!ok) {
        std::lock_guard<std::mutex> q(mQueueLock);
        mBroken = mStreamDone = true;
        return;
    }
    frame->mWidth = w;
    frame->mHeight = h;
    frame->mFormat = mOutput;
    frame->mChromaShiftX = xdec;
    frame->mChromaShiftY = ydec;
    if (mOutput == VideoOutput::YCbCr) {
        frame->mBytesPerPixel = 1;
        const int cw = frame->GetChromaWidth(), ch = frame->GetChromaHeight();
        frame->mPixels.resize(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
        uint8_t* out = frame->mPixels.data();
        // The planes are stored one after another without row padding, so the decoder's stride is
        // dropped row by row. A 16 x 16 frame in 4:2:0 takes 256 + 2 * 64 = 384 bytes. RowToArgb
        // depends on this layout.
        for (int p = 0; p < 3; ++p) {
            const int pw = p == 0 ? w : cw, ph = p == 0 ? h : ch;
            for (int y = 0; y < ph; ++y, out += pw)
                std::memcpy(out, planes[p].data + static_cast<ptrdiff_t>(y) * planes[p].stride, pw);
        }
        return;
    }
    int bpp = mOutput == VideoOutput::RGB ? 3 : 4;
    frame->mBytesPerPixel = bpp;
    frame->mPixels.resize(static_cast<size_t>(w) * h * bpp);
    uint8_t* out = frame->mPixels.data();
    for (int y = 0; y < h; ++y) {
        const unsigned char* yRow = planes[0].data + static_cast<ptrdiff_t>(y) * planes[0].stride;
        const unsigned char* uRow = planes[1].data + static_cast<ptrdiff_t>(y >> ydec) * planes[1].stride;
        const unsigned char* vRow = planes[2].data + static_cast<ptrdiff_t>(y >> ydec) * planes[2].stride;
        for (int x = 0; x < w; ++x) {
            uint8_t r, g, b;
            YCbCrToRgb(yRow[x], uRow[x >> xdec], vRow[x >> xdec], r, g, b);
            if (bpp == 3) {
                out[0] = r;
                out[1] = g;
                out[2] = b;
                out += 3;
            } else {
                // Stored as a native 32-bit value, which RowToArgb reads back the same way; the
                // byte order in memory follows the processor.
                uint32_t argb = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
                std::memcpy(out, &argb, 4);
                out += 4;
            }
        }
    }
}

// A row outside the frame leaves out untouched, and so do the entries beyond the frame's width
// when count is larger.
void VideoFrame::RowToArgb(int y, uint32_t* out, int count) const
{
    if (y < 0 || y >= mHeight)
        return;
    count = std::min(count, mWidth);
    if (mFormat == VideoOutput::YCbCr) {
        const size_t chromaPlane = static_cast<size_t>(GetChromaWidth()) * GetChromaHeight();
        const uint8_t* yRow = mPixels.data() + static_cast<size_t>(y) * mWidth;
        const size_t chromaRow = static_cast<size_t>(y >> mChromaShiftY) * GetChromaWidth();
        const uint8_t* uRow = mPixels.data() + static_cast<size_t>(mWidth) * mHeight + chromaRow;
        const uint8_t* vRow = uRow + chromaPlane;
        for (int x = 0; x < count; ++x) {
            uint8_t r, g, b;
            YCbCrToRgb(yRow[x], uRow[x >> mChromaShiftX], vRow[x >> mChromaShiftX], r, g, b);
            out[x] = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        }
        return;
    }
    const uint8_t* row = mPixels.data() + static_cast<size_t>(y) * GetStride();
    for (int x = 0; x < count; ++x) {
        const uint8_t* p = row + static_cast<size_t>(x) * mBytesPerPixel;
        if (mBytesPerPixel == 4) {
            std::memcpy(&out[x], p, 4);
            out[x] |= 0xFF000000u;
        } else {
            out[x] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
}

double VideoClip::GetDuration() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    return mDuration;
}

void VideoClip::Resume()
{
    {
        std::lock_guard<std::mutex> q(mQueueLock);
        mHeld = false;
    }
    if (mManager)
        mManager->Wake();
}

// Holding stops the clock, not the decoding: the queue still fills to its capacity, so frames are
// ready on Resume.
void VideoClip::Hold()
{
    std::lock_guard<std::mutex> q(mQueueLock);
    mHeld = true;
}

bool VideoClip::IsHeld() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    return mHeld;
}

void VideoClip::SetLooping(bool loop)
{
    std::lock_guard<std::mutex> q(mQueueLock);
    mLooping = loop;
}

bool VideoClip::IsLooping() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    return mLooping;
}

void VideoClip::Advance(double seconds)
{
    std::lock_guard<std::mutex> q(mQueueLock);
    // The negated comparison turns away NaN along with zero and negative steps.
    if (mHeld || !(seconds > 0) || !std::isfinite(seconds))
        return;
    mTime += seconds;
    // mTime never wraps, because the frames' timeline doesn't either; instead mClockBase moves up
    // by whole durations. With a 4 s clip and mTime 9.5 the base becomes 8, and Clock gives 1.5.
    if (mLooping && mDuration > 0 && mTime - mClockBase + kTimeSlack >= mDuration)
        mClockBase += std::floor((mTime - mClockBase + kTimeSlack) / mDuration) * mDuration;
}

double VideoClip::Clock() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    // The slack can move the base up a moment early, leaving the difference just below zero.
    return std::max(0.0, mTime - mClockBase);
}

bool VideoClip::HasEnded() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    if (!mQueue.empty() || !mStreamDone)
        return false;
    // A finished stream is over once its last frame has had its time on screen.
    return mBroken || mTime + kTimeSlack >= (mIteration + 1) * mDuration;
}

// Gives null while no queued frame is due. The frame leaves the queue and belongs to the caller
// until DiscardFrame returns it; the clip's destructor deletes just the frames in its queue and
// free list. Taking one makes room, hence the wake.
VideoFrame* VideoClip::FrameDue()
{
    VideoFrame* due = nullptr;
    {
        std::lock_guard<std::mutex> q(mQueueLock);
        DropLateFrames();
        while (mQueue.size() >= 2 && mQueue[1]->mTimeline <= mTime + kTimeSlack) {
            mFree.push_back(mQueue.front());
            mQueue.pop_front();
            ++mDropped;
        }
        if (!mQueue.empty() && mQueue.front()->mTimeline <= mTime + kTimeSlack) {
            due = mQueue.front();
            mQueue.pop_front();
        }
    }
    if (due && mManager)
        mManager->Wake();
    return due;
}

void VideoClip::DiscardFrame(VideoFrame* frame)
{
    if (!frame)
        return;
    std::lock_guard<std::mutex> q(mQueueLock);
    mFree.push_back(frame);
}

void VideoClip::Halt()
{
    bool ok;
    {
        // Waits for a decode in progress, so no frame from the old position can enter the queue
        // after it is cleared. The clip stays held at time 0 until Resume; looping and the dropped
        // count are kept.
        std::lock_guard<std::mutex> lock(mDecodeLock);
        {
            std::lock_guard<std::mutex> q(mQueueLock);
            mHeld = true;
            for (VideoFrame* f : mQueue)
                mFree.push_back(f);
            mQueue.clear();
            mTime = mClockBase = 0;
            mIteration = 0;
            mStreamDone = mBroken = false;
        }
        ok = Restart();
        if (!ok) {
            std::lock_guard<std::mutex> q(mQueueLock);
            mBroken = mStreamDone = true;
        }
    }
    if (mManager)
        mManager->Wake();
}

int VideoClip::GetDroppedFrames() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    return mDropped;
}

int VideoClip::GetReadyFrames() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    return static_cast<int>(mQueue.size());
}

bool VideoClip::IsBroken() const
{
    std::lock_guard<std::mutex> q(mQueueLock);
    return mBroken;
}

TheoraVideoManager::TheoraVideoManager(int workerThreads)
{
    for (int i = 0; i < workerThreads; ++i)
        mWorkers.push_back(Platform::StartThread(&TheoraVideoManager::WorkerMain, this));
}

TheoraVideoManager::~TheoraVideoManager()
{
    {
        // The lock is released again before joining, since a worker needs it to see mQuit and
        // leave. Clips are deleted after the joins, when no worker can be decoding them.
        std::lock_guard<std::mutex> lock(mLock);
        mQuit = true;
    }
    mWake.notify_all();
    for (std::thread& t : mWorkers)
        t.join();
    for (VideoClip* c : mClips)
        delete c;
}

VideoClip* TheoraVideoManager::OpenClip(const std::string& path, VideoOutput output, int precachedFrames,
                                        bool powerOfTwoStride, bool loadIntoMemory)
{
    (void)powerOfTwoStride; // rows are always packed
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<VideoSource> source;
    // In memory, the file is read whole and closed here; otherwise the source takes over the open
    // file and closes it in its destructor.
    if (loadIntoMemory) {
        std::vector<uint8_t> bytes;
        uint8_t chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
        source = std::make_unique<MemoryVideoSource>(std::move(bytes));
    } else {
        source = std::make_unique<FileVideoSource>(file);
    }
    return OpenClip(std::move(source), output, precachedFrames);
}

VideoClip* TheoraVideoManager::OpenClip(std::unique_ptr<VideoSource> source, VideoOutput output,
                                        int precachedFrames)
{
    std::unique_ptr<VideoClip> clip(new VideoClip(std::move(source), output, precachedFrames));
    // The long scan runs before mLock is taken, so other clips keep decoding. The manager still
    // owns the clip it returns, and deletes it in CloseClip or in its own destructor.
    if (!clip->Open())
        return nullptr;
    clip->mManager = this;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mClips.push_back(clip.get());
    }
    Wake();
    return clip.release();
}

void TheoraVideoManager::CloseClip(VideoClip* clip)
{
    if (!clip)
        return;
    {
        // The worker decodes with this lock held, so once it is ours no decode of the clip runs.
        std::lock_guard<std::mutex> lock(mLock);
        auto it = std::find(mClips.begin(), mClips.end(), clip);
        if (it == mClips.end())
            return;
        mClips.erase(it);
        // Removal shifts the later clips down, so the round starts again from the first.
        mNext = 0;
    }
    delete clip;
}

void TheoraVideoManager::DecodePending()
{
    std::lock_guard<std::mutex> lock(mLock);
    while (DecodeStep()) {
    }
}

void TheoraVideoManager::Wake()
{
    mWake.notify_all();
}

// The caller holds mLock. Clips take turns: with three clips and mNext 1 the order is 1, 2, 0, and
// if clip 2 gets the decode the next search starts at 0. An empty list skips the loop and so never
// divides by zero.
bool TheoraVideoManager::DecodeStep()
{
    size_t n = mClips.size();
    for (size_t k = 0; k < n; ++k) {
        VideoClip* c = mClips[(mNext + k) % n];
        {
            // Released before decoding, because DecodeOneFrame takes this same lock itself.
            std::lock_guard<std::mutex> q(c->mQueueLock);
            if (!c->NeedsFrames())
                continue;
        }
        std::lock_guard<std::mutex> d(c->mDecodeLock);
        c->DecodeOneFrame();
        mNext = (mNext + k + 1) % n;
        return true;
    }
    return false;
}

void TheoraVideoManager::WorkerMain()
{
    std::unique_lock<std::mutex> lock(mLock);
    while (!mQuit) {
        // The wait is timed because Advance wakes nobody when it makes frames late, and because
        // Wake notifies without mLock, so its signal can fall between the search and the wait.
        // Either way the worker looks again after about 10 ms.
        if (!DecodeStep())
            mWake.wait_for(lock, std::chrono::milliseconds(10));
    }
}

} // namespace Orvo
