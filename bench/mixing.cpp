// One second of the game's sound at 44.1 kHz stereo: 32 effect voices (DirectSound buffers at
// different volumes and pans) and 2 music streams, mixed by our mixer beside SDL_MixAudioFormat
// mixing the same decoded buffers in the same blocks.
#include "BenchRatio.h"

#include "platform/AudioMixer.h"
#include "platform/AudioVoice.h"
#include "platform/DirectSound.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
constexpr int kEffects = 32;
constexpr int kStreams = 2;

// Each source a different second of stereo sound, kept quiet enough that 34 of them seldom clip.
std::vector<int16_t> Source(int index)
{
    std::vector<int16_t> pcm(size_t(kRate) * 2);
    for (int i = 0; i < kRate; ++i) {
        const double t = double(i) / kRate;
        pcm[size_t(i) * 2] = int16_t(900.0 * std::sin(2.0 * M_PI * (200.0 + 37.0 * index) * t));
        pcm[size_t(i) * 2 + 1] = int16_t(900.0 * std::sin(2.0 * M_PI * (260.0 + 41.0 * index) * t));
    }
    return pcm;
}

struct Scene {
    std::vector<std::vector<int16_t>> sources;
    IDirectSound* sound = nullptr;
    std::vector<IDirectSoundBuffer*> effects;
    std::vector<std::unique_ptr<AudioVoice>> streams;

    Scene()
    {
        for (int i = 0; i < kEffects + kStreams; ++i)
            sources.push_back(Source(i));
    }
    void StartOurs()
    {
        DirectSoundGetConfig().headless = true;
        DirectSoundCreate(nullptr, &sound, nullptr);
        for (int i = 0; i < kEffects; ++i) {
            WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
            DSBUFFERDESC desc{kDSBufferDescSize, DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN,
                              DWORD(sources[size_t(i)].size() * 2), 0, &format};
            IDirectSoundBuffer* buffer = nullptr;
            sound->CreateSoundBuffer(&desc, &buffer, nullptr);
            void* data = nullptr;
            DWORD bytes = 0;
            buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
            std::memcpy(data, sources[size_t(i)].data(), bytes);
            buffer->Unlock(data, bytes, nullptr, 0);
            buffer->SetVolume(-100 * (i % 8));
            buffer->SetPan((i % 5 - 2) * 1000);
            buffer->Play(0, 0, DSBPLAY_LOOPING);
            effects.push_back(buffer);
        }
        for (int i = 0; i < kStreams; ++i) {
            auto sample = std::make_shared<PcmSample>();
            sample->pcm = sources[size_t(kEffects + i)];
            auto voice = std::make_unique<AudioVoice>();
            voice->SetSample(sample);
            voice->SetLooping(true);
            voice->SetGain(0.8f);
            voice->Play(true);
            streams.push_back(std::move(voice));
        }
    }
    void StopOurs()
    {
        streams.clear();
        for (IDirectSoundBuffer* b : effects)
            b->Release();
        effects.clear();
        if (sound)
            sound->Release();
        sound = nullptr;
    }
};

void BM_OurMixer(benchmark::State& state)
{
    Scene scene;
    scene.StartOurs();
    std::vector<int16_t> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBlock) {
            AudioMixerMix(out.data(), std::min(kBlock, kRate - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    scene.StopOurs();
}
BENCHMARK(BM_OurMixer)->Unit(benchmark::kMicrosecond);

void BM_SdlMixAudioFormat(benchmark::State& state)
{
    Scene scene;
    // SDL's volume is 0..128; the same levels as ours, without pan, which SDL has not.
    std::vector<int> volumes;
    for (int i = 0; i < kEffects; ++i)
        volumes.push_back(int(128.0 * std::pow(10.0, -100.0 * (i % 8) / 2000.0)));
    for (int i = 0; i < kStreams; ++i)
        volumes.push_back(int(128 * 0.8));
    std::vector<int16_t> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBlock) {
            const int frames = std::min(kBlock, kRate - done);
            std::memset(out.data(), 0, out.size() * 2);
            for (size_t s = 0; s < scene.sources.size(); ++s)
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                                   reinterpret_cast<const Uint8*>(scene.sources[s].data() + size_t(done) * 2),
                                   AUDIO_S16SYS, Uint32(frames * 4), volumes[s]);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_SdlMixAudioFormat)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return OrvoBench::RunWithRatios(argc, argv, {{"mix_34_voices", "BM_OurMixer", "BM_SdlMixAudioFormat"}});
}
