// The one mixer of the process: every playing voice (DirectSound buffers, music streams and
// modules, sample channels) is added into 44100 Hz stereo here. With a desktop the mix feeds one
// SDL2 audio device, opened while any user holds it; headless nothing is heard and tests pull
// the mix with AudioMixerMix, so every mixed frame is deterministic.
#pragma once

#include <cstdint>
#include <mutex>

constexpr int kAudioMixRate = 44100;

// Voices at another rate step through their source in 32.32 fixed point: a 16-bit fraction
// drifts audibly off pitch for rates that do not divide the mix rate (8000 Hz).
constexpr int kAudioFractionBits = 32;

// The value between b and c at t (0..1) on the cubic through the four neighbouring source
// samples a, b, c, d (Catmull-Rom). Holding the nearest sample aliases every sound not at the
// mix rate; a straight line still leaves images some 20-35 dB under the tone, this curve
// puts them far below, for a few more multiplies. At t = 0 the result is b exactly.
inline float AudioMixerCubic(float a, float b, float c, float d, float t)
{
    const float c1 = 0.5f * (c - a);
    const float c2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    const float c3 = 0.5f * (d - a) + 1.5f * (b - c);
    return ((c3 * t + c2) * t + c1) * t + b;
}

// A source of sound. MixInto adds `frames` stereo frames (interleaved floats on the 16-bit scale)
// to `mix` and advances; it runs with the mixer lock held, on SDL's audio thread or in the
// caller of AudioMixerMix.
class MixerVoice {
public:
    virtual void MixInto(float* mix, int frames) = 0;

protected:
    ~MixerVoice() = default;
};

// Guards every voice's play state and the voice list. The audio stand-ins share it, so a voice
// never changes under the mixer.
std::recursive_mutex& AudioMixerMutex();

// What a voice plays: the music libraries' songs, or everything else (effects, system sounds).
enum class MixerSource { Effects, Music };

void AudioMixerAddVoice(MixerVoice* voice, MixerSource source = MixerSource::Effects);
void AudioMixerRemoveVoice(MixerVoice* voice);

// Opens the output device for one more user; headless it opens nothing and answers true.
// False when SDL has no audio device.
bool AudioMixerOpenOutput(bool headless);
// Drops one user; the device closes with the last.
void AudioMixerCloseOutput();
bool AudioMixerHasOutputDevice();

// The system output level 0..1, applied to the whole mix as a last step.
void AudioMixerSetMasterGain(float gain);
float AudioMixerGetMasterGain();

// Mixes the next frames of every voice into 16-bit interleaved stereo. With `musicShare`, the
// music voices' part of the same frames goes there too (at the master gain, as `out`), so a
// measurement can tell the music from a cutscene's sound track played at the music level.
void AudioMixerMix(int16_t* out, int frames, int16_t* musicShare = nullptr);

// Adds `frames` frames of 16-bit audio, scaled by the two gains, into the float mix: the
// common inner loop of every voice at the mix rate.
void AudioMixerAddPcm16(float* mix, const int16_t* source, int frames, int channels, float left, float right);
