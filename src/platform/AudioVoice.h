// One playing sound for the music-library stand-ins: a decoder read as it plays (streams and
// modules), or a decoded sample in memory with loop points. The voice mixes itself into the one
// mixer; every call takes the mixer's lock.
#pragma once

#include "platform/AudioDecoder.h"
#include "platform/AudioMixer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A whole sound decoded into memory, as the libraries' samples hold it.
struct PcmSample {
    std::vector<int16_t> pcm; // interleaved
    int channels = 2;
    int rate = kAudioMixRate;
    int64_t loopStart = 0;
    int64_t loopEnd = -1; // last frame of the loop, inclusive; -1: the last frame of the sample

    int64_t Frames() const { return channels > 0 ? int64_t(pcm.size()) / channels : 0; }
};

class AudioVoice final : public MixerVoice {
public:
    AudioVoice();
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    void SetDecoder(std::unique_ptr<AudioDecoder> decoder);
    void SetSample(std::shared_ptr<PcmSample> sample);
    AudioDecoder* Decoder() { return mDecoder.get(); }
    const std::shared_ptr<PcmSample>& Sample() const { return mSample; }

    // Starts; restart goes back to the start first.
    void Play(bool restart);
    void Pause();
    void Stop();
    bool IsPlaying();
    bool IsPaused();
    // Whether the sound broke off because its data was damaged; it stays stopped.
    bool Failed();

    void SetLooping(bool looping);
    bool IsLooping();
    // Linear gain, clamped to 0..4 (amplified modules go above 1).
    void SetGain(float gain);
    // -1 left .. 1 right.
    void SetPan(float pan);
    // Source rate in Hz; 0 goes back to the sound's own.
    void SetRate(int rate);
    int GetRate();
    // Moves linearly from the current gain to `target` over `frames` mixed frames.
    void SlideGain(float target, int64_t frames);
    bool IsSliding();

    // Position in frames of the source.
    bool SeekFrame(int64_t frame);
    // A module to an order and row; what was decoded ahead is dropped.
    bool SetModuleOrder(int order, int row);
    int64_t PositionFrame();
    // Peak levels of the last mixed block, 0..32768 each.
    void GetLevel(int& left, int& right);
    // Called (with the mixer lock held) when a sound that does not loop reaches its end.
    void SetEndCallback(std::function<void()> onEnd);

    void MixInto(float* mix, int frames) override;

private:
    // The next source frame into `frame` (channels() samples); false at the end.
    bool NextFrame(const int16_t*& frame);
    // Fills the interpolation window from the current source position; false when the sound
    // has no frame left.
    bool Prime();
    // Moves the window one source frame on; false once its first real frame has been passed.
    bool Advance();
    void TakeFrame(int slot, const int16_t* frame);
    // Source frames read ahead of the window's current frame.
    int64_t ReadAhead() const;
    bool Refill();
    int Channels() const;
    void End();

    std::unique_ptr<AudioDecoder> mDecoder;
    std::shared_ptr<PcmSample> mSample;
    std::vector<int16_t> mBlock;
    long mBlockFrames = 0;
    long mBlockPos = 0;
    int64_t mSamplePos = 0;
    // While resampling: the frames before, at, and two after the source position (left and
    // right), the 0.32 fraction from the current frame to the next, and how many frames at the
    // end of the window only repeat the sound's last frame.
    float mWindow[4][2] = {};
    uint32_t mFraction = 0;
    bool mPrimed = false;
    int mPadding = 0;
    bool mPlaying = false;
    bool mPaused = false;
    bool mLooping = false;
    bool mFailed = false;
    float mGain = 1.0f;
    float mPan = 0.0f;
    int mRate = 0;
    float mSlideTarget = 0.0f;
    int64_t mSlideFrames = 0;
    int mPeakLeft = 0;
    int mPeakRight = 0;
    std::function<void()> mOnEnd;
};
