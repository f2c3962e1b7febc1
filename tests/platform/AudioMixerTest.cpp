#include "platform/AudioMixer.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioVoice.h"
#include "platform/DirectSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace AudioMixerTest {

namespace {

constexpr double kTone = 1000.0;
constexpr double kAmplitude = 16000.0;

// One second of a 1 kHz sine at `rate`, mono.
std::vector<int16_t> Tone(int rate)
{
    std::vector<int16_t> pcm(static_cast<size_t>(rate));
    for (int i = 0; i < rate; ++i)
        pcm[size_t(i)] = int16_t(std::lround(kAmplitude * std::sin(2.0 * M_PI * kTone * i / rate)));
    return pcm;
}

std::vector<uint8_t> Wav(const std::vector<int16_t>& pcm, int rate)
{
    std::vector<uint8_t> b;
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36 + bytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(1, 2), put(uint32_t(rate), 4), put(uint32_t(rate) * 2, 4), put(2, 2), put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(bytes, 4);
    for (int16_t s : pcm)
        put(uint16_t(s), 2);
    return b;
}

// Signal-to-noise of the left channel of the mix against the tone the source holds, sampled
// exactly at the mix rate: everything else is the resampler's error (images and distortion).
double SnrDb(const std::vector<int16_t>& mix, int skip)
{
    double signal = 0, noise = 0;
    for (size_t i = size_t(skip); i < mix.size() / 2 - size_t(skip); ++i) {
        const double ideal = kAmplitude * std::sin(2.0 * M_PI * kTone * double(i) / kAudioMixRate);
        const double error = mix[2 * i] - ideal;
        signal += ideal * ideal;
        noise += error * error;
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-9));
}

// A headless effect buffer playing `pcm` (mono, 16 bit) at `rate`; the call it returns stops it.
std::function<void()> PlayEffectBuffer(const std::vector<int16_t>& pcm, int rate)
{
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = true;
    IDirectSound* sound = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, DWORD(rate), DWORD(rate * 2), 2, 16, 0};
    DSBUFFERDESC desc{kDSBufferDescSize, DSBCAPS_STATIC, DWORD(pcm.size() * 2), 0, &format};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* data = nullptr;
    DWORD bytes = 0;
    buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    std::memcpy(data, pcm.data(), bytes);
    buffer->Unlock(data, bytes, nullptr, 0);
    buffer->Play(0, 0, 0);
    return [sound, buffer] {
        buffer->Release();
        sound->Release();
        DirectSoundResetConfig();
    };
}

} // namespace

// Every kind of voice resamples a sound that is not at the mix rate along a smooth curve: a
// 1 kHz tone comes out with its images and distortion far under it, where holding the nearest
// earlier sample leaves them 7 to 20 dB under the tone (and a straight line 25 to 49 dB).
TEST(AudioMixer, ResamplesAToneWithLittleAliasing)
{
    struct Rate {
        int rate;
        double minDb;
    } rates[] = {{8000, 40.0}, {11025, 48.0}, {22050, 70.0}, {32000, 70.0}};
    struct Voice {
        const char* name;
        // Plays the mono tone at its rate until the next mix.
        std::function<std::function<void()>(const std::vector<int16_t>& pcm, int rate)> start;
    } voices[] = {
        {"sample in memory",
         [](const std::vector<int16_t>& pcm, int rate) -> std::function<void()> {
             auto sample = std::make_shared<PcmSample>();
             sample->pcm = pcm;
             sample->channels = 1;
             sample->rate = rate;
             auto voice = std::make_shared<AudioVoice>();
             voice->SetSample(sample);
             voice->Play(true);
             return [voice] { voice->Stop(); };
         }},
        {"decoded stream",
         [](const std::vector<int16_t>& pcm, int rate) -> std::function<void()> {
             auto voice = std::make_shared<AudioVoice>();
             voice->SetDecoder(OpenAudioDecoder(AudioBytes::Own(Wav(pcm, rate))));
             EXPECT_NE(voice->Decoder(), nullptr);
             voice->Play(true);
             return [voice] { voice->Stop(); };
         }},
        {"effect buffer",
         PlayEffectBuffer},
    };
    for (const Voice& v : voices) {
        for (const Rate& r : rates) {
            SCOPED_TRACE(std::string(v.name) + " at " + std::to_string(r.rate));
            const std::function<void()> stop = v.start(Tone(r.rate), r.rate);
            std::vector<int16_t> mix(size_t(kAudioMixRate / 2) * 2);
            AudioMixerMix(mix.data(), kAudioMixRate / 2);
            stop();
            const double snr = SnrDb(mix, 64);
            EXPECT_GT(snr, r.minDb);
            std::printf("[ resample ] %s at %d Hz: %.1f dB\n", v.name, r.rate, snr);
        }
    }
}

// At the mix rate the source comes out sample for sample, and a sound that plays once ends
// with its last frame.
TEST(AudioMixer, PassesTheMixRateThroughUnchanged)
{
    auto sample = std::make_shared<PcmSample>();
    sample->pcm = {100, -200, 300, -400, 500};
    sample->channels = 1;
    AudioVoice voice;
    voice.SetSample(sample);
    voice.Play(true);
    std::vector<int16_t> mix(16);
    AudioMixerMix(mix.data(), 8);
    EXPECT_EQ(mix, (std::vector<int16_t>{100, 100, -200, -200, 300, 300, -400, -400, 500, 500, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(voice.IsPlaying());
}

// A measurement can hear the music apart from the rest: the music libraries' voices (songs of
// either back end) go to the music share, an effect only to the whole mix, which holds both.
TEST(AudioMixer, SplitsTheMusicShareFromTheEffects)
{
    auto sample = std::make_shared<PcmSample>();
    sample->pcm = {1000, -1000, 1000, -1000};
    sample->channels = 1;
    AudioVoice song;
    song.SetSample(sample);
    song.Play(true);

    const std::function<void()> stopEffect = PlayEffectBuffer({7, 7, 7, 7}, kAudioMixRate);

    std::vector<int16_t> mix(8), music(8);
    AudioMixerMix(mix.data(), 4, music.data());
    EXPECT_EQ(music, (std::vector<int16_t>{1000, 1000, -1000, -1000, 1000, 1000, -1000, -1000}));
    EXPECT_EQ(mix, (std::vector<int16_t>{1007, 1007, -993, -993, 1007, 1007, -993, -993}));

    stopEffect();
}

}  // namespace AudioMixerTest
