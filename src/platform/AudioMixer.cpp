#include "platform/AudioMixer.h"
#include "platform/CrashWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct MixerState {
    std::recursive_mutex mutex;
    std::vector<MixerVoice*> voices;
    std::vector<float> scratch;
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

void AudioMixerAddVoice(MixerVoice* voice)
{
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (std::find(s.voices.begin(), s.voices.end(), voice) == s.voices.end())
        s.voices.push_back(voice);
}

void AudioMixerRemoveVoice(MixerVoice* voice)
{
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.voices.erase(std::remove(s.voices.begin(), s.voices.end(), voice), s.voices.end());
}

bool AudioMixerOpenOutput(bool headless)
{
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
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
        AudioMixerMix(reinterpret_cast<int16_t*>(stream), len / 4);
    };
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

void AudioMixerMix(int16_t* out, int frames)
{
    if (!out || frames <= 0)
        return;
    // The faulting thread may hold the mixer's lock; the report's silence must not wait for it.
    if (Orvo::Platform::CrashReportBegun()) {
        std::fill(out, out + size_t(frames) * 2, int16_t(0));
        return;
    }
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const size_t n = size_t(frames) * 2;
    if (s.scratch.size() < n)
        s.scratch.resize(n);
    float* mix = s.scratch.data();
    std::fill(mix, mix + n, 0.0f);
    // Walk a copy: a voice that ends may take itself out of the list while it mixes.
    s.walk.assign(s.voices.begin(), s.voices.end());
    for (MixerVoice* voice : s.walk)
        voice->MixInto(mix, frames);
    const float master = s.master;
    for (size_t i = 0; i < n; ++i) {
        const float v = std::nearbyint(mix[i] * master);
        out[i] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
    }
}
