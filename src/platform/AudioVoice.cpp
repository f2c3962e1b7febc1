/*
 * Plays one sound, from a decoder or a sample in memory, into the mixer's float block. MixInto
 * pulls the source: NextFrame delivers single frames, out of the sample or out of a block that
 * Refill decodes, and Prime and Advance move a four-frame window over them for the cubic curve. A
 * decoder already at the mix rate bypasses the window and has its block added in runs. Seeks and
 * source changes clear mPrimed, so the window is built anew. The private helpers take no lock and
 * rely on the caller holding the mixer's.
 */
#include "platform/AudioVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr long kBlockFrames = 2048;

using Lock = std::lock_guard<std::recursive_mutex>;

} // namespace

AudioVoice::AudioVoice()
{
    // Each AudioVoice registers as music, so it counts towards the music share of AudioMixerMix
    // whatever it plays.
    AudioMixerAddVoice(this, MixerSource::Music);
}

AudioVoice::~AudioVoice()
{
    // This waits for the mixer's lock, so a block being mixed on SDL's thread is finished before
    // the members go.
    AudioMixerRemoveVoice(this);
}

// A voice has one source at a time: setting a decoder drops the sample, and SetSample drops the
// decoder. Gain, rate, looping and play state carry over to the new source.
void AudioVoice::SetDecoder(std::unique_ptr<AudioDecoder> decoder)
{
    Lock lock(AudioMixerMutex());
    mDecoder = std::move(decoder);
    mSample.reset();
    mBlock.assign(size_t(kBlockFrames) * size_t(Channels()), 0);
    mBlockFrames = mBlockPos = 0;
    mPrimed = false;
    if (mDecoder)
        mDecoder->SetModuleLooping(mLooping);
}

void AudioVoice::SetSample(std::shared_ptr<PcmSample> sample)
{
    Lock lock(AudioMixerMutex());
    mSample = std::move(sample);
    mDecoder.reset();
    mSamplePos = 0;
    mPrimed = false;
}

int AudioVoice::Channels() const
{
    if (mDecoder)
        return std::max(1, mDecoder->Channels());
    if (mSample)
        return std::max(1, mSample->channels);
    return 1;
}

void AudioVoice::Play(bool restart)
{
    Lock lock(AudioMixerMutex());
    // A voice that broke off on damaged data goes back to the start even without `restart`.
    if (restart || mFailed) {
        mFailed = false;
        SeekFrame(0);
    }
    mPlaying = mDecoder || mSample;
    mPaused = false;
}

void AudioVoice::Pause()
{
    Lock lock(AudioMixerMutex());
    if (mPlaying) {
        mPlaying = false;
        mPaused = true;
    }
}

void AudioVoice::Stop()
{
    Lock lock(AudioMixerMutex());
    mPlaying = false;
    mPaused = false;
}

bool AudioVoice::IsPlaying()
{
    Lock lock(AudioMixerMutex());
    return mPlaying;
}

bool AudioVoice::IsPaused()
{
    Lock lock(AudioMixerMutex());
    return mPaused;
}

bool AudioVoice::Failed()
{
    Lock lock(AudioMixerMutex());
    return mFailed;
}

void AudioVoice::SetLooping(bool looping)
{
    Lock lock(AudioMixerMutex());
    mLooping = looping;
    if (mDecoder)
        mDecoder->SetModuleLooping(looping);
}

bool AudioVoice::IsLooping()
{
    Lock lock(AudioMixerMutex());
    return mLooping;
}

void AudioVoice::SetGain(float gain)
{
    Lock lock(AudioMixerMutex());
    // std::clamp lets NaN pass, and one NaN would spoil the whole mix, so non-finite gains become
    // 0. Setting the gain also ends a running slide.
    mGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 4.0f) : 0.0f;
    mSlideFrames = 0;
}

void AudioVoice::SetPan(float pan)
{
    Lock lock(AudioMixerMutex());
    mPan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

void AudioVoice::SetRate(int rate)
{
    Lock lock(AudioMixerMutex());
    mRate = rate <= 0 ? 0 : std::clamp(rate, 100, 200000);
}

int AudioVoice::GetRate()
{
    Lock lock(AudioMixerMutex());
    if (mRate > 0)
        return mRate;
    return mDecoder ? mDecoder->Rate() : mSample ? mSample->rate : kAudioMixRate;
}

void AudioVoice::SlideGain(float target, int64_t frames)
{
    Lock lock(AudioMixerMutex());
    target = std::isfinite(target) ? std::clamp(target, 0.0f, 4.0f) : 0.0f;
    if (frames <= 0) {
        mGain = target;
        mSlideFrames = 0;
        return;
    }
    // The slide starts at the present mGain and advances only in MixInto, so it stands still while
    // the voice is not playing.
    mSlideTarget = target;
    mSlideFrames = frames;
}

bool AudioVoice::IsSliding()
{
    Lock lock(AudioMixerMutex());
    return mSlideFrames > 0;
}

bool AudioVoice::SeekFrame(int64_t frame)
{
    Lock lock(AudioMixerMutex());
    mFraction = 0;
    mPrimed = false;
    if (mSample) {
        if (frame < 0 || frame > mSample->Frames())
            return false;
        mSamplePos = frame;
        return true;
    }
    if (!mDecoder || !mDecoder->Seek(frame))
        return false;
    // The block still holds frames from before the seek; emptying it makes the next read call
    // Refill.
    mBlockFrames = mBlockPos = 0;
    return true;
}

bool AudioVoice::SetModuleOrder(int order, int row)
{
    Lock lock(AudioMixerMutex());
    if (!mDecoder || !mDecoder->SetOrder(order, row))
        return false;
    mFraction = 0;
    mPrimed = false;
    mBlockFrames = mBlockPos = 0;
    return true;
}

int64_t AudioVoice::PositionFrame()
{
    Lock lock(AudioMixerMutex());
    // Right after Prime on a long sample mSamplePos is 3 and two frames are read ahead, so the
    // position is 1. Just after a loop wrap mSamplePos can be smaller than the read-ahead, hence
    // the floor of 0.
    if (mSample)
        return std::max<int64_t>(0, mSamplePos - ReadAhead());
    if (!mDecoder)
        return 0;
    // The decoder is ahead by what waits in the block.
    return std::max<int64_t>(0, mDecoder->PositionFrames() - (mBlockFrames - mBlockPos) - ReadAhead());
}

void AudioVoice::GetLevel(int& left, int& right)
{
    Lock lock(AudioMixerMutex());
    left = mPlaying ? mPeakLeft : 0;
    right = mPlaying ? mPeakRight : 0;
}

void AudioVoice::SetEndCallback(std::function<void()> onEnd)
{
    Lock lock(AudioMixerMutex());
    mOnEnd = std::move(onEnd);
}

bool AudioVoice::Refill()
{
    const int channels = Channels();
    if (mBlock.size() < size_t(kBlockFrames) * size_t(channels))
        mBlock.assign(size_t(kBlockFrames) * size_t(channels), 0);
    // Two passes are enough: the first may meet the end and rewind, the second reads from the
    // start. Without the bound, a looping decoder with no data would spin here with the mixer
    // locked.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const long n = mDecoder->Read(mBlock.data(), kBlockFrames);
        if (n < 0) {
            // Damaged data stops this sound only.
            mFailed = true;
            return false;
        }
        if (n > 0) {
            mBlockFrames = n;
            mBlockPos = 0;
            return true;
        }
        // The end: a looping stream starts over once; an empty one stops.
        if (!mLooping || !mDecoder->Seek(0))
            return false;
    }
    return false;
}

// The pointer handed out reaches into the sample or into mBlock, which Refill overwrites, so
// callers copy the frame before they read on.
bool AudioVoice::NextFrame(const int16_t*& frame)
{
    const int channels = Channels();
    if (mSample) {
        const int64_t total = mSample->Frames();
        int64_t end = total;
        if (mLooping) {
            // loopEnd is inclusive and `end` is one past it. With 1000 frames and a loop from 100
            // to 499, `end` is 500, and a read at 500 goes on at 100. A loopEnd of -1 gives 1000.
            // An empty sample gives 0, and no frame is returned.
            const int64_t loopEnd = mSample->loopEnd < 0 ? total - 1 : std::min(mSample->loopEnd, total - 1);
            end = loopEnd + 1;
            const int64_t loopStart = std::clamp<int64_t>(mSample->loopStart, 0, std::max<int64_t>(0, end - 1));
            if (mSamplePos >= end && end > loopStart)
                mSamplePos = loopStart;
        }
        if (mSamplePos >= end || mSamplePos >= total)
            return false;
        frame = mSample->pcm.data() + mSamplePos * channels;
        ++mSamplePos;
        return true;
    }
    if (mBlockPos >= mBlockFrames && !Refill())
        return false;
    frame = mBlock.data() + mBlockPos * channels;
    ++mBlockPos;
    return true;
}

int64_t AudioVoice::ReadAhead() const
{
    return mPrimed ? std::max(0, 2 - mPadding) : 0;
}

void AudioVoice::TakeFrame(int slot, const int16_t* frame)
{
    mWindow[slot][0] = float(frame[0]);
    mWindow[slot][1] = float(Channels() >= 2 ? frame[1] : frame[0]);
}

bool AudioVoice::Prime()
{
    const int16_t* frame = nullptr;
    if (!NextFrame(frame))
        return false;
    TakeFrame(1, frame);
    std::copy(mWindow[1], mWindow[1] + 2, mWindow[0]);
    mPadding = 0;
    for (int slot = 2; slot < 4; ++slot) {
        if (mPadding == 0 && NextFrame(frame)) {
            TakeFrame(slot, frame);
        } else {
            std::copy(mWindow[slot - 1], mWindow[slot - 1] + 2, mWindow[slot]);
            ++mPadding;
        }
    }
    mFraction = 0;
    mPrimed = true;
    return true;
}

bool AudioVoice::Advance()
{
    for (int slot = 0; slot < 3; ++slot)
        std::copy(mWindow[slot + 1], mWindow[slot + 1] + 2, mWindow[slot]);
    const int16_t* frame = nullptr;
    if (mPadding == 0 && NextFrame(frame)) {
        TakeFrame(3, frame);
    } else {
        // Past the end the last frame is held, so the curve flattens out into it.
        std::copy(mWindow[2], mWindow[2] + 2, mWindow[3]);
        ++mPadding;
    }
    // When the window is K, L, L, L with L the last frame, mPadding is 2 and L is still the
    // current frame. The next step makes it 3, and the sound is over.
    return mPadding < 3;
}

void AudioVoice::End()
{
    // The state is cleared before the callback, so the callback can call Play again. MixInto
    // returns right after End, so such a restart is heard from the next mix on.
    mPlaying = false;
    mPrimed = false;
    if (mOnEnd)
        mOnEnd();
}

void AudioVoice::MixInto(float* mix, int frames)
{
    mPeakLeft = mPeakRight = 0;
    if (!mPlaying || (!mDecoder && !mSample))
        return;
    const int channels = Channels();
    const int rate = mRate > 0 ? mRate : mDecoder ? mDecoder->Rate() : mSample->rate;
    int done = 0;
    while (done < frames) {
        // Gain for this run; a slide moves in steps of at most 64 frames.
        int run = frames - done;
        if (mSlideFrames > 0) {
            const int64_t step = std::min<int64_t>({int64_t(run), int64_t(64), mSlideFrames});
            // Dividing by the frames still left keeps the line straight. From 1.0 to 0 over 128
            // frames, the first step gives 1.0 - 64/128 = 0.5 and the second takes the other 0.5.
            mGain += (mSlideTarget - mGain) * float(step) / float(mSlideFrames);
            mSlideFrames -= step;
            if (mSlideFrames == 0)
                mGain = mSlideTarget;
            run = int(step);
        }
        // Panning only lowers the far side: at pan 0.5 the left gets half the gain and the right
        // all of it.
        const float left = mGain * (mPan > 0 ? 1.0f - mPan : 1.0f);
        const float right = mGain * (mPan < 0 ? 1.0f + mPan : 1.0f);
        float* out = mix + 2 * done;
        // A primed voice stays on the window even at the mix rate, because the block path would
        // skip the frames already read ahead.
        if (rate == kAudioMixRate && mDecoder && !mPrimed) {
            // At the mix rate whole runs of the block are added at once.
            int left_ = run;
            while (left_ > 0) {
                if (mBlockPos >= mBlockFrames && !Refill()) {
                    End();
                    return;
                }
                const int n = int(std::min<long>(left_, mBlockFrames - mBlockPos));
                const int16_t* src = mBlock.data() + mBlockPos * channels;
                AudioMixerAddPcm16(out, src, n, channels, left, right);
                for (int i = 0; i < n * channels; ++i) {
                    const int v = std::abs(int(src[i]));
                    int& peak = (channels == 2 && (i & 1)) ? mPeakRight : mPeakLeft;
                    peak = std::max(peak, v);
                }
                mBlockPos += n;
                out += 2 * n;
                left_ -= n;
            }
            done += run;
            continue;
        }
        // Source frames per mixed frame: 22050 Hz gives 0x80000000, half a frame, and 88200 Hz
        // gives exactly two.
        const uint64_t step = (uint64_t(rate) << kAudioFractionBits) / kAudioMixRate;
        if (!mPrimed && !Prime()) {
            End();
            return;
        }
        for (int i = 0; i < run; ++i) {
            const float t = float(mFraction) * (1.0f / 4294967296.0f);
            const float l = AudioMixerCubic(mWindow[0][0], mWindow[1][0], mWindow[2][0], mWindow[3][0], t);
            const float r = AudioMixerCubic(mWindow[0][1], mWindow[1][1], mWindow[2][1], mWindow[3][1], t);
            out[2 * i] += l * left;
            out[2 * i + 1] += r * right;
            // The cubic can overshoot its samples, so the peak is held to 32768. Gain and pan are
            // left out of the level.
            mPeakLeft = std::max(mPeakLeft, std::min(32768, int(std::fabs(l))));
            mPeakRight = std::max(mPeakRight, std::min(32768, int(std::fabs(r))));
            // The upper 32 bits are the whole source frames to pass. A fraction of 0.75 plus a
            // step of 0.5 makes 1.25: one Advance, and 0.25 stays.
            const uint64_t next = uint64_t(mFraction) + step;
            mFraction = uint32_t(next);
            for (uint64_t n = next >> kAudioFractionBits; n > 0; --n) {
                if (!Advance()) {
                    End();
                    return;
                }
            }
        }
        done += run;
    }
}
