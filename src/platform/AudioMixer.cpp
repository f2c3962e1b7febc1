/*
 * Keeps the registered voices in one process-wide state and sums them, block by block, into 16-bit
 * stereo. SDL's callback, or a caller without a device, asks AudioMixerMix for frames; it clears a
 * float buffer, lets each voice add itself, and rounds and clamps only at the end, so the running
 * sum may exceed the 16-bit range. One recursive mutex guards the state and is held while the
 * voices mix. Opens and closes are counted, and the last close releases the mutex before SDL joins
 * its thread.
 */
#include "platform/AudioMixer.h"
#include "platform/CrashWindow.h"
#include "platform/Threads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Guarded by `mutex`, which is recursive because code run during a mix, such as a voice's end
// callback, may call functions that lock it again. The buffers stay here so that their storage is
// reused from block to block.
struct MixerState {
    std::recursive_mutex mutex;
    std::vector<MixerVoice*> voices;
    std::vector<MixerVoice*> music; // the voices of `voices` that play music
    std::vector<float> scratch;
    std::vector<float> musicScratch;
    std::vector<MixerVoice*> walk;
    int users = 0;
    SDL_AudioDeviceID output = 0;
    float master = 1.0f;
};

MixerState& State()
{
    static MixerState* state = new MixerState(); // outlives SDL's thread at exit
    return *state;
}

} // namespace

std::recursive_mutex& AudioMixerMutex()
{
    return State().mutex;
}

void AudioMixerAddVoice(MixerVoice* voice, MixerSource source)
{
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A second add of the same voice is ignored, as it would otherwise sound twice in each block.
    // The source named the first time stands.
    if (std::find(s.voices.begin(), s.voices.end(), voice) == s.voices.end()) {
        s.voices.push_back(voice);
        if (source == MixerSource::Music)
            s.music.push_back(voice);
    }
}

void AudioMixerRemoveVoice(MixerVoice* voice)
{
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.voices.erase(std::remove(s.voices.begin(), s.voices.end(), voice), s.voices.end());
    s.music.erase(std::remove(s.music.begin(), s.music.end(), voice), s.music.end());
}

bool AudioMixerOpenOutput(bool headless)
{
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Headless users are counted as well, so each successful open is paired with one close; a
    // device that is already open is shared.
    if (headless || s.output != 0) {
        ++s.users;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = kAudioMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void*, Uint8* stream, int len) {
        // SDL's own thread: it gets the catcher's stack on its first call.
        Orvo::Platform::PrepareThreadForFaults();
        // A stereo frame of 16-bit samples takes 4 bytes, so a len of 4096 is 1024 frames.
        AudioMixerMix(reinterpret_cast<int16_t*>(stream), len / 4);
    };
    // No format changes are allowed, so SDL converts for the hardware itself and the callback
    // keeps getting what was asked for.
    s.output = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (s.output == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    ++s.users;
    SDL_PauseAudioDevice(s.output, 0);
    return true;
}

void AudioMixerCloseOutput()
{
    MixerState& s = State();
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // Only the last user takes the device out of the state. An extra close finds users at 0
        // and does nothing.
        if (s.users > 0 && --s.users == 0) {
            device = s.output;
            s.output = 0;
        }
    }
    // Outside the lock: SDL waits for its thread, which takes the lock to mix.
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioMixerHasOutputDevice()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return State().output != 0;
}

void AudioMixerSetMasterGain(float gain)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().master = std::clamp(gain, 0.0f, 1.0f);
}

float AudioMixerGetMasterGain()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return State().master;
}

void AudioMixerAddPcm16(float* mix, const int16_t* source, int frames, int channels, float left, float right)
{
    if (channels == 2) {
        for (int i = 0; i < frames; ++i) {
            mix[2 * i] += float(source[2 * i]) * left;
            mix[2 * i + 1] += float(source[2 * i + 1]) * right;
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            const float v = float(source[i]);
            mix[2 * i] += v * left;
            mix[2 * i + 1] += v * right;
        }
    }
}

namespace {

// Applies the gain, rounds to nearest and saturates: a sum of 40000 becomes 32767 at gain 1, but
// 20000 at gain 0.5.
void ToPcm16(const float* mix, int16_t* out, size_t n, float gain)
{
    for (size_t i = 0; i < n; ++i) {
        const float v = std::nearbyint(mix[i] * gain);
        out[i] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
    }
}

} // namespace

void AudioMixerMix(int16_t* out, int frames, int16_t* musicShare)
{
    if (!out || frames <= 0)
        return;
    const size_t n = size_t(frames) * 2;
    // The faulting thread may hold the mixer's lock; the report's silence must not wait for it.
    if (Orvo::Platform::CrashReportBegun()) {
        std::fill(out, out + n, int16_t(0));
        if (musicShare)
            std::fill(musicShare, musicShare + n, int16_t(0));
        return;
    }
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.scratch.size() < n)
        s.scratch.resize(n);
    float* mix = s.scratch.data();
    std::fill(mix, mix + n, 0.0f);
    float* music = mix;
    if (musicShare) {
        if (s.musicScratch.size() < n)
            s.musicScratch.resize(n);
        music = s.musicScratch.data();
        std::fill(music, music + n, 0.0f);
    }
    // Walk a copy: a voice that ends may take itself out of the list while it mixes.
    s.walk.assign(s.voices.begin(), s.voices.end());
    for (MixerVoice* voice : s.walk) {
        const bool isMusic = musicShare && std::find(s.music.begin(), s.music.end(), voice) != s.music.end();
        voice->MixInto(isMusic ? music : mix, frames);
    }
    const float master = s.master;
    if (musicShare) {
        // The share is converted before it is joined to the rest. The two parts are added as
        // floats, so `out` is clamped once, on the full sum.
        ToPcm16(music, musicShare, n, master);
        for (size_t i = 0; i < n; ++i)
            mix[i] += music[i];
    }
    ToPcm16(mix, out, n, master);
}
