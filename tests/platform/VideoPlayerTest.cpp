/*
 * Plays small Theora clips, generated in memory, and checks timing, pixels, threading and the
 * handling of damaged streams. A clip opens held at clock 0; Advance moves the clock once it is
 * resumed, FrameDue hands out the frame for that time, and DiscardFrame gives it back before
 * CloseClip. Most tests create the manager with no workers, so frames are decoded when
 * DecodePending is called and the steps are repeatable. Each frame of the usual clip has its own
 * grey, which lets a test read the frame number back from the pixels.
 */
#include "platform/VideoPlayer.h"

#include "support/TestSupport.h"
#include "support/TheoraWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <fstream>
#include <thread>

namespace VideoPlayerTest {

using namespace Orvo;
using OrvoTest::FrameGrey;
using OrvoTest::GreyFrames;
using OrvoTest::TheoraClipSpec;
using OrvoTest::WriteTheoraClip;

namespace {

// Five 32x32 frames at ten per second; frame f is grey FrameGrey(f).
std::vector<uint8_t> GreyClip(int frames = 5)
{
    // Size and frame rate come from the spec's defaults; only the number of frames varies, so a
    // clip lasts a tenth of a second per frame.
    TheoraClipSpec spec;
    spec.frames = frames;
    spec.pixel = GreyFrames();
    return WriteTheoraClip(spec);
}

// Takes the bytes by value and moves them into the source, so a caller can open the same stream
// several times, and the source owns its copy.
VideoClip* Open(TheoraVideoManager& mgr, std::vector<uint8_t> bytes, VideoOutput out = VideoOutput::RGB)
{
    return mgr.OpenClip(std::make_unique<MemoryVideoSource>(std::move(bytes)), out, 0);
}

// The frame number a grey frame shows, from its first pixel; -1 when no frame.
int ShownFrame(const VideoFrame* f)
{
    if (!f)
        return -1;
    int red = f->GetBuffer()[0];
    // Compression is lossy, so a grey within 6 levels counts as a match. Frames 0 to 11 can be
    // told apart, which limits how long a numbered clip may be.
    for (int k = 0; k < 12; ++k)
        if (std::abs(red - FrameGrey(k)) <= 6)
            return k;
    // A frame was there but matched no known grey. This stays apart from -1 so that a spoilt
    // picture can't pass for "nothing due".
    return -2;
}

// Takes the due frame, gives it back and says which it was.
int TakeDue(TheoraVideoManager& mgr, VideoClip* clip)
{
    // Without worker threads nothing is decoded until this call, so it has to come before
    // FrameDue.
    mgr.DecodePending();
    VideoFrame* f = clip->FrameDue();
    int n = ShownFrame(f);
    // The number is read before the frame goes back. When nothing was due this passes null, which
    // DiscardFrame has to accept.
    clip->DiscardFrame(f);
    return n;
}

} // namespace

TEST(VideoPlayerTest, OpensClipAndReportsItsPicture)
{
    TheoraVideoManager mgr(0);
    TheoraClipSpec spec;
    spec.width = 40;
    spec.height = 24;
    spec.frames = 3;
    spec.fpsNum = 25;
    spec.pixel = GreyFrames();
    VideoClip* clip = Open(mgr, WriteTheoraClip(spec));
    ASSERT_NE(clip, nullptr);
    // Theora codes whole 16 x 16 blocks, so a 40 x 24 picture sits in a 48 x 32 frame; the picture
    // size is reported separately.
    EXPECT_EQ(clip->GetWidth(), 48);
    EXPECT_EQ(clip->GetHeight(), 32);
    EXPECT_EQ(clip->GetPictureWidth(), 40);
    EXPECT_EQ(clip->GetPictureHeight(), 24);
    EXPECT_EQ(clip->GetPictureOffsetX(), 0);
    EXPECT_DOUBLE_EQ(clip->GetFrameDuration(), 0.04);
    // Three frames of 1/25 second each: 3 x 0.04 = 0.12.
    EXPECT_NEAR(clip->GetDuration(), 0.12, 1e-9);
    EXPECT_TRUE(clip->IsHeld());
    mgr.CloseClip(clip);
}

TEST(VideoPlayerTest, FramesComeDueOnTheClipClock)
{
    TheoraVideoManager mgr(0);
    VideoClip* clip = Open(mgr, GreyClip());
    ASSERT_NE(clip, nullptr);
    clip->Resume();
    // Frame f is due from f x 0.1 seconds and is handed out once. The clock runs through 0, 0.05,
    // 0.1, 0.199, 0.201 and 0.301, so 0.05 and 0.199 fall in the time of a frame already taken and
    // give -1.
    struct Step {
        double advance;
        int expected; // -1: nothing due
    } steps[] = {{0, 0}, {0.05, -1}, {0.05, 1}, {0.099, -1}, {0.002, 2}, {0.1, 3}};
    double clock = 0;
    for (const Step& s : steps) {
        clock += s.advance;
        SCOPED_TRACE(clock);
        clip->Advance(s.advance);
        EXPECT_EQ(TakeDue(mgr, clip), s.expected);
        EXPECT_NEAR(clip->Clock(), clock, 1e-9);
    }
    // No step jumps over a whole frame, so nothing may count as dropped.
    EXPECT_EQ(clip->GetDroppedFrames(), 0);
    mgr.CloseClip(clip);
}

TEST(VideoPlayerTest, HeldClipStandsStill)
{
    TheoraVideoManager mgr(0);
    VideoClip* clip = Open(mgr, GreyClip());
    ASSERT_NE(clip, nullptr);
    // The first frame is due at clock 0 even while the clip is held, so a clip can show its
    // opening picture before it plays.
    EXPECT_EQ(TakeDue(mgr, clip), 0);
    clip->Advance(0.3);
    // Time passed to a held clip is discarded, not saved up: after Resume, 0.1 leads to frame 1
    // and not to frame 4.
    EXPECT_EQ(clip->Clock(), 0);
    EXPECT_EQ(TakeDue(mgr, clip), -1);
    clip->Resume();
    clip->Advance(0.1);
    EXPECT_EQ(TakeDue(mgr, clip), 1);
    clip->Hold();
    EXPECT_TRUE(clip->IsHeld());
    clip->Advance(0.1);
    EXPECT_EQ(TakeDue(mgr, clip), -1);
    mgr.CloseClip(clip);
}

TEST(VideoPlayerTest, LateFramesAreDropped)
{
    struct Case {
        const char* name;
        bool decodeBeforeJump; // frames already queued, or not yet decoded when the clock jumps
    } cases[] = {{"queued", true}, {"undecoded", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraVideoManager mgr(0);
        // Eight frames last 0.8 seconds, so both clock positions used below lie within the clip.
        VideoClip* clip = Open(mgr, GreyClip(8));
        ASSERT_NE(clip, nullptr);
        clip->Resume();
        EXPECT_EQ(TakeDue(mgr, clip), 0);
        if (c.decodeBeforeJump)
            mgr.DecodePending();
        // From 0 to 0.55 lands in the time of frame 5 (0.5 to 0.6). Frames 1 to 4 are skipped and
        // counted, whether they were waiting in the queue or still undecoded.
        clip->Advance(0.55);
        EXPECT_EQ(TakeDue(mgr, clip), 5);
        EXPECT_EQ(clip->GetDroppedFrames(), 4); // 1 to 4 never shown
        clip->Advance(0.1);
        EXPECT_EQ(TakeDue(mgr, clip), 6);
        mgr.CloseClip(clip);
    }
}

TEST(VideoPlayerTest, ClipEndsAfterItsLastFrameHadItsTime)
{
    TheoraVideoManager mgr(0);
    VideoClip* clip = Open(mgr, GreyClip(3));
    ASSERT_NE(clip, nullptr);
    clip->Resume();
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(TakeDue(mgr, clip), f);
        // Taking the last frame doesn't end the clip: at clock 0.2 frame 2 still has its tenth of
        // a second to run.
        EXPECT_FALSE(clip->HasEnded());
        clip->Advance(0.1);
    }
    mgr.DecodePending();
    EXPECT_TRUE(clip->HasEnded());
    EXPECT_EQ(TakeDue(mgr, clip), -1);
    // Reaching the end of the stream normally must not be mistaken for a decoding error.
    EXPECT_FALSE(clip->IsBroken());
    mgr.CloseClip(clip);
}

TEST(VideoPlayerTest, LoopingClipWrapsItsClockAndStartsOver)
{
    TheoraVideoManager mgr(0);
    VideoClip* clip = Open(mgr, GreyClip(3));
    ASSERT_NE(clip, nullptr);
    clip->SetLooping(true);
    clip->Resume();
    std::vector<int> shown;
    double last = -1;
    int wraps = 0;
    for (int step = 0; step < 9; ++step) {
        shown.push_back(TakeDue(mgr, clip));
        clip->Advance(0.1);
        // A clock lower than after the previous step means a wrap. The clip lasts 0.3 seconds, so
        // nine steps of 0.1 wrap three times; last starts at -1 so that the first step can't
        // count.
        if (clip->Clock() < last)
            ++wraps;
        last = clip->Clock();
        EXPECT_LT(clip->Clock(), 0.3 + 1e-9);
        EXPECT_FALSE(clip->HasEnded());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(wraps, 3);
    // Turned off, the clip plays its current run out and ends.
    clip->SetLooping(false);
    // The clock has just wrapped, so four steps of 0.1 carry it past the 0.3 seconds of the final
    // run.
    for (int step = 0; step < 4; ++step) {
        TakeDue(mgr, clip);
        clip->Advance(0.1);
    }
    mgr.DecodePending();
    EXPECT_TRUE(clip->HasEnded());
    mgr.CloseClip(clip);
}

TEST(VideoPlayerTest, HaltRewindsAndHolds)
{
    TheoraVideoManager mgr(0);
    VideoClip* clip = Open(mgr, GreyClip());
    ASSERT_NE(clip, nullptr);
    clip->Resume();
    clip->Advance(0.3);
    EXPECT_EQ(TakeDue(mgr, clip), 3);
    clip->Halt();
    EXPECT_TRUE(clip->IsHeld());
    EXPECT_EQ(clip->Clock(), 0);
    // Halt makes frame 0 due again although the clip is held, just as after opening.
    EXPECT_EQ(TakeDue(mgr, clip), 0);
    clip->Resume();
    clip->Advance(0.1);
    EXPECT_EQ(TakeDue(mgr, clip), 1);
    // An ended clip plays again after a halt.
    clip->Advance(1.0);
    mgr.DecodePending();
    TakeDue(mgr, clip);
    EXPECT_TRUE(clip->HasEnded());
    clip->Halt();
    EXPECT_FALSE(clip->HasEnded());
    EXPECT_EQ(TakeDue(mgr, clip), 0);
    mgr.CloseClip(clip);
}

TEST(VideoPlayerTest, PixelsInBothOutputForms)
{
    TheoraClipSpec spec;
    spec.frames = 1;
    // Left half red, right half blue.
    spec.pixel = [](int, int x, int) { return x < 16 ? OrvoTest::Rgb{220, 30, 30} : OrvoTest::Rgb{30, 30, 220}; };
    std::vector<uint8_t> bytes = WriteTheoraClip(spec);
    for (VideoOutput out : {VideoOutput::RGB, VideoOutput::ARGB}) {
        SCOPED_TRACE(out == VideoOutput::RGB ? "rgb" : "argb");
        TheoraVideoManager mgr(0);
        VideoClip* clip = Open(mgr, bytes, out);
        ASSERT_NE(clip, nullptr);
        mgr.DecodePending();
        VideoFrame* f = clip->FrameDue();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->GetWidth(), 32);
        ASSERT_EQ(f->GetHeight(), 32);
        auto pixel = [&](int x, int y) {
            // Rows are found through the stride and pixels through the frame's own bytes per
            // pixel, so the lambda serves both output forms.
            const uint8_t* p = f->GetBuffer() + y * f->GetStride() + x * f->mBytesPerPixel;
            // Packs the three bytes with a full alpha into the 0xAARRGGBB layout of the other
            // form, so both share the checks below.
            if (out == VideoOutput::RGB)
                return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            uint32_t w;
            // ARGB pixels are words in the machine's byte order; memcpy reads one without relying
            // on the buffer's type or alignment.
            std::memcpy(&w, p, 4);
            return w;
        };
        // Both points lie well away from the colour edge at x = 16, where compression and shared
        // chroma samples could mix red and blue.
        for (auto [x, y, r, b] : {std::tuple{4, 4, 220, 30}, std::tuple{28, 20, 30, 220}}) {
            uint32_t w = pixel(x, y);
            EXPECT_EQ(w >> 24, 0xFFu);
            EXPECT_NEAR(int((w >> 16) & 0xFF), r, 8);
            EXPECT_NEAR(int(w & 0xFF), b, 8);
        }
        clip->DiscardFrame(f);
        mgr.CloseClip(clip);
    }
}

// Frames kept in the decoder's planes turn into exactly the pixels the RGB output gives, for both
// chroma layouts and a picture whose size is no multiple of the chroma blocks; and they wait in
// the queue at the planes' size, not at three bytes a pixel.
TEST(VideoPlayerTest, PlaneFramesConvertToTheRgbOutputExactly)
{
    for (bool fullChroma : {false, true}) {
        SCOPED_TRACE(fullChroma ? "4:4:4" : "4:2:0");
        TheoraClipSpec spec;
        spec.width = 45;
        spec.height = 27;
        spec.frames = 2;
        spec.fullChroma = fullChroma;
        // Colour changing along both axes, so every chroma sample differs from its neighbours.
        spec.pixel = [](int f, int x, int y) {
            // Adding 512 keeps the value positive without changing its remainder: at x = 44, y =
            // 26 the sum is -147 before it and 365 after, and % of a negative number would be
            // negative in C++.
            return OrvoTest::Rgb{(x * 11 + f * 40) % 256, (y * 17 + x * 3) % 256, (255 - x * 5 - y * 7 + 512) % 256};
        };
        std::vector<uint8_t> bytes = WriteTheoraClip(spec);
        TheoraVideoManager mgr(0);
        VideoClip* rgbClip = Open(mgr, bytes, VideoOutput::RGB);
        VideoClip* planeClip = Open(mgr, bytes, VideoOutput::YCbCr);
        ASSERT_NE(rgbClip, nullptr);
        ASSERT_NE(planeClip, nullptr);
        rgbClip->Resume();
        planeClip->Resume();
        for (int f = 0; f < 2; ++f) {
            mgr.DecodePending();
            VideoFrame* rgb = rgbClip->FrameDue();
            VideoFrame* planes = planeClip->FrameDue();
            ASSERT_NE(rgb, nullptr);
            ASSERT_NE(planes, nullptr);
            ASSERT_EQ(planes->GetWidth(), rgb->GetWidth());
            ASSERT_EQ(planes->GetHeight(), rgb->GetHeight());
            const size_t pixels = size_t(rgb->GetWidth()) * rgb->GetHeight();
            // 4:4:4 stores three full planes; 4:2:0 stores one full plane and two of a quarter
            // each, 1.5 bytes a pixel. A 48 x 32 frame has 1536 pixels and so takes 4608 or 2304
            // bytes.
            EXPECT_EQ(planes->mPixels.size(), fullChroma ? pixels * 3 : pixels * 3 / 2);
            std::vector<uint32_t> want(rgb->GetWidth()), got(rgb->GetWidth());
            int differing = 0;
            // Mismatches are counted over the whole frame, so a fault gives one message per frame
            // instead of one per pixel.
            for (int y = 0; y < rgb->GetHeight(); ++y) {
                rgb->RowToArgb(y, want.data(), rgb->GetWidth());
                planes->RowToArgb(y, got.data(), planes->GetWidth());
                for (int x = 0; x < rgb->GetWidth(); ++x)
                    differing += want[x] != got[x];
            }
            EXPECT_EQ(differing, 0) << "frame " << f;
            // The RGB rows themselves, as the RGB output stores them.
            const uint8_t* p = rgb->GetBuffer() + 5 * rgb->GetStride() + 7 * 3;
            // want still holds the last row from the loop above, so row 5 is converted again
            // before its pixel 7 is compared with the stored bytes.
            rgb->RowToArgb(5, want.data(), rgb->GetWidth());
            EXPECT_EQ(want[7], 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
            rgbClip->DiscardFrame(rgb);
            planeClip->DiscardFrame(planes);
            // Both clips advance by the same step, or the next pass would compare different
            // frames.
            rgbClip->Advance(0.1);
            planeClip->Advance(0.1);
        }
        mgr.CloseClip(rgbClip);
        mgr.CloseClip(planeClip);
    }
}

TEST(VideoPlayerTest, WorkerThreadDecodesAheadOfTheClock)
{
    TheoraVideoManager mgr(1);
    EXPECT_EQ(mgr.GetWorkerCount(), 1);
    VideoClip* clip = Open(mgr, GreyClip(6));
    ASSERT_NE(clip, nullptr);
    clip->Resume();
    std::vector<int> shown;
    for (int f = 0; f < 6; ++f) {
        VideoFrame* frame = nullptr;
        // The worker needs a moment; the wait is bounded, not measured.
        for (int tries = 0; tries < 2000 && !frame; ++tries) {
            // Null here only means that the worker hasn't delivered the frame yet, so it is asked
            // for again, up to 2000 times with a 1 ms sleep between.
            frame = clip->FrameDue();
            if (!frame)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        shown.push_back(ShownFrame(frame));
        clip->DiscardFrame(frame);
        // The clock moves only after the frame has been taken, so a slow worker delays the test
        // but can't cause dropped frames.
        clip->Advance(0.1);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The end of the stream is noticed on the worker's side as well, so it is waited for in the
    // same bounded way.
    for (int tries = 0; tries < 2000 && !clip->HasEnded(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(clip->HasEnded());
    // A second clip opened and closed while the worker runs.
    VideoClip* other = Open(mgr, GreyClip(2));
    ASSERT_NE(other, nullptr);
    mgr.CloseClip(other);
    mgr.CloseClip(clip);
}

TEST(VideoPlayerTest, OpensFromFilesOnDiskAndInMemory)
{
    OrvoTest::TempDir dir;
    std::string path = dir.Path() + "/clip.ogv";
    std::vector<uint8_t> bytes = GreyClip(2);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // clip opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory);
        TheoraVideoManager mgr(0);
        // A missing file must give null both when the clip streams from disk and when it is loaded
        // into memory first.
        EXPECT_EQ(mgr.OpenClip(dir.Path() + "/missing.ogv", VideoOutput::RGB, 0, false, memory), nullptr);
        VideoClip* clip = mgr.OpenClip(path, VideoOutput::RGB, 0, false, memory);
        ASSERT_NE(clip, nullptr);
        clip->Resume();
        EXPECT_EQ(TakeDue(mgr, clip), 0);
        clip->Advance(0.1);
        EXPECT_EQ(TakeDue(mgr, clip), 1);
        mgr.CloseClip(clip);
    }
}

namespace {

// Rewrites bytes of one page's body and fixes the page's checksum, so the change reaches the
// decoder instead of failing the Ogg layer. XOR-ing with a mask garbles, a plain value replaces.
std::vector<uint8_t> PatchPage(std::vector<uint8_t> bytes, int pageIndex, size_t offset, std::vector<uint8_t> value,
                               bool xorMask = false)
{
    // Walks the stream page by page. An Ogg page header is 27 bytes plus a segment table; byte 26
    // holds the number of segments, and the table's entries add up to the body length. With one
    // segment of 42 bytes the body starts at 28 and the next page at 70.
    size_t pos = 0;
    for (;;) {
        size_t segments = bytes[pos + 26];
        size_t headerLen = 27 + segments;
        size_t bodyLen = 0;
        for (size_t i = 0; i < segments; ++i)
            bodyLen += bytes[pos + 27 + i];
        // Counts down past the pages before the wanted one: index 2 skips two pages and patches
        // the third. The loop has no other exit, so the stream must contain that page.
        if (pageIndex-- > 0) {
            pos += headerLen + bodyLen;
            continue;
        }
        // The patch stops at the end of the body, so a value longer than the page can't spill into
        // the next page's header.
        for (size_t i = 0; i < value.size() && offset + i < bodyLen; ++i) {
            uint8_t& b = bytes[pos + headerLen + offset + i];
            b = xorMask ? uint8_t(b ^ value[i]) : value[i];
        }
        ogg_page page;
        page.header = bytes.data() + pos;
        page.header_len = static_cast<long>(headerLen);
        page.body = bytes.data() + pos + headerLen;
        page.body_len = static_cast<long>(bodyLen);
        // Computed after the patch and written into the header in place; the page's pointers refer
        // to bytes, which must not be resized before this.
        ogg_page_checksum_set(&page);
        return bytes;
    }
}

// The identification header is the first page's only packet.
std::vector<uint8_t> PatchIdentHeader(std::vector<uint8_t> bytes, size_t offset, std::vector<uint8_t> value)
{
    // Since that packet fills the page body, offset counts from the start of the packet.
    return PatchPage(std::move(bytes), 0, offset, std::move(value));
}

} // namespace

TEST(VideoPlayerTest, CorruptStreamsAreRefusedOrEndTheClip)
{
    // Frames with detail, so that most of the file is frame data.
    TheoraClipSpec spec;
    spec.frames = 6;
    spec.pixel = [](int f, int x, int y) {
        int v = (x * 37 + y * 91 + f * 53) % 200 + 20;
        return OrvoTest::Rgb{v, 255 - v, (v * 7) % 256};
    };
    std::vector<uint8_t> good = WriteTheoraClip(spec);
    // The first data page keeps a valid checksum over garbled frame packets.
    std::vector<uint8_t> garbled = PatchPage(good, 2, 40, std::vector<uint8_t>(3000, 0x5A), true);
    // Same bytes garbled with the checksum left stale: the Ogg layer drops the page.
    std::vector<uint8_t> staleChecksum = good;
    // Flips bits in every seventh of the last 1000 bytes, without recomputing the checksum.
    for (size_t i = good.size() - 1000; i < good.size(); i += 7)
        staleChecksum[i] ^= 0x5A;
    std::vector<uint8_t> noise(5000);
    // Generated by a formula, so the noise is the same in every run.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 131 + 7);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Damage in the headers must stop the clip from opening. Damage confined to frame data
        // must let it open and still reach its end.
        bool opens;
    } cases[] = {
        {"empty", {}, false},
        {"noise", noise, false},
        {"only the first page", std::vector<uint8_t>(good.begin(), good.begin() + 27 + 1 + good[27]), false},
        {"headers cut short", std::vector<uint8_t>(good.begin(), good.begin() + 200), false},
        // Frame width in macroblocks: 300 is 4800 pixels, past the size cap.
        {"frame too wide", PatchIdentHeader(good, 10, {0x01, 0x2C}), false},
        {"zero frame rate", PatchIdentHeader(good, 22, {0, 0, 0, 0}), false},
        {"cut in the last page", std::vector<uint8_t>(good.begin(), good.end() - 200), true},
        {"garbled frames", garbled, true},
        {"stale page checksum", staleChecksum, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraVideoManager mgr(0);
        VideoClip* clip = Open(mgr, c.bytes);
        ASSERT_EQ(clip != nullptr, c.opens);
        if (!clip)
            continue;
        clip->Resume();
        // Six frames last 0.6 seconds while 100 steps cover 10, so the limit only keeps a clip
        // that never ends from hanging the test. Which frames appear isn't checked, since garbled
        // ones may look like anything.
        for (int step = 0; step < 100 && !clip->HasEnded(); ++step) {
            TakeDue(mgr, clip);
            clip->Advance(0.1);
        }
        EXPECT_TRUE(clip->HasEnded());
        mgr.CloseClip(clip);
    }
}

// Writes the fuzz corpus when asked: ORVO_WRITE_THEORA_CORPUS=<folder>.
TEST(VideoPlayerTest, WritesFuzzCorpusOnRequest)
{
    const char* dir = std::getenv("ORVO_WRITE_THEORA_CORPUS");
    // Ordinary runs leave the variable unset and write nothing.
    if (!dir)
        GTEST_SKIP() << "corpus not requested";
    TheoraClipSpec spec;
    // One 16 x 16 block and two frames keep the seed files small.
    spec.width = 16;
    spec.height = 16;
    spec.frames = 2;
    spec.pixel = GreyFrames();
    std::vector<uint8_t> small = WriteTheoraClip(spec);
    auto write = [&](const char* name, const std::vector<uint8_t>& b) {
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
    };
    write("two-frames.ogv", small);
    // Keeps the first two thirds of the bytes, so the stream breaks off early.
    write("cut.ogv", std::vector<uint8_t>(small.begin(), small.begin() + small.size() * 2 / 3));
    write("too-wide.ogv", PatchIdentHeader(small, 10, {0x01, 0x2C}));
}

}  // namespace VideoPlayerTest
