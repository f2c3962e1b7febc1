// One second of the game's sound at 44.1 kHz stereo: 32 effect voices (DirectSound buffers at
// different volumes and pans) and 2 music streams, mixed by our mixer beside SDL_MixAudioFormat
// mixing the same decoded buffers in the same blocks. A second pair plays every source at
// 22.05 kHz: our mixer resamples as it mixes, SDL converts each source through an audio stream
// (its resampler) and then mixes.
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

// Times mixing one second of 34 looping or block-fed sources, once at the output rate and once
// from half that rate. Scene generates the sources for both sides. Our side hands them to
// DirectSound buffers and voices, then pulls blocks from the mixer. The SDL side walks the same
// sample vectors itself, with volumes computed to match. Setup stays outside the timed loops, and
// our voices must be started before mixing and stopped afterwards.
constexpr int kRate = 44100;
// A second is not a whole number of blocks: 43 blocks of 1024 make 44032 frames, so the last block
// holds only 68.
constexpr int kBlock = 1024;
constexpr int kEffects = 32;
constexpr int kStreams = 2;

// Each source a different second of stereo sound, kept quiet enough that 34 of them seldom clip.
std::vector<int16_t> Source(int index, int rate = kRate)
{
    // Left and right samples alternate, hence two values per frame.
    std::vector<int16_t> pcm(size_t(rate) * 2);
    for (int i = 0; i < rate; ++i) {
        const double t = double(i) / rate;
        // Frequencies are whole numbers of hertz, so each one-second source loops without a jump.
        // Source 33 has 1421 Hz on the left and 1613 Hz on the right. At full volume 34 peaks of
        // 900 add up to 30600, inside the 16-bit range.
        pcm[size_t(i) * 2] = int16_t(900.0 * std::sin(2.0 * M_PI * (200.0 + 37.0 * index) * t));
        pcm[size_t(i) * 2 + 1] = int16_t(900.0 * std::sin(2.0 * M_PI * (260.0 + 41.0 * index) * t));
    }
    return pcm;
}

// Holds the sources and, once StartOurs has run, the objects that play them. The DirectSound
// pointers are counted references that only StopOurs releases; the SDL benchmarks use the sources
// alone and never start it.
struct Scene {
    int rate;
    std::vector<std::vector<int16_t>> sources;
    IDirectSound* sound = nullptr;
    std::vector<IDirectSoundBuffer*> effects;
    std::vector<std::unique_ptr<AudioVoice>> streams;

    explicit Scene(int sourceRate = kRate) : rate(sourceRate)
    {
        for (int i = 0; i < kEffects + kStreams; ++i)
            sources.push_back(Source(i, rate));
    }
    void StartOurs()
    {
        // Set before the sound object is created, so the setting is already in force then. The
        // benchmark pulls the mix itself.
        DirectSoundGetConfig().headless = true;
        DirectSoundCreate(nullptr, &sound, nullptr);
        for (int i = 0; i < kEffects; ++i) {
            // A stereo 16-bit frame is 4 bytes, so a 22050 Hz source needs 88200 bytes a second.
            WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, DWORD(rate), DWORD(rate * 4), 4, 16, 0};
            // DirectSound wants the volume and pan flags at creation for the later SetVolume and
            // SetPan calls to be allowed.
            DSBUFFERDESC desc{kDSBufferDescSize, DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN,
                              DWORD(sources[size_t(i)].size() * 2), 0, &format};
            IDirectSoundBuffer* buffer = nullptr;
            sound->CreateSoundBuffer(&desc, &buffer, nullptr);
            void* data = nullptr;
            DWORD bytes = 0;
            // With the entire-buffer flag the zero length is ignored and the lock starts at 0, so
            // one pointer covers everything and no second part is needed.
            buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
            std::memcpy(data, sources[size_t(i)].data(), bytes);
            buffer->Unlock(data, bytes, nullptr, 0);
            // Volume is in hundredths of a decibel, so the effects step from 0 down to -7 dB. Pan
            // runs from -2000 to 2000 in the same unit, with every fifth effect, starting at index
            // 2, centred.
            buffer->SetVolume(-100 * (i % 8));
            buffer->SetPan((i % 5 - 2) * 1000);
            // The benchmark repeats its second many times; without looping the voices would run
            // out after the first.
            buffer->Play(0, 0, DSBPLAY_LOOPING);
            effects.push_back(buffer);
        }
        for (int i = 0; i < kStreams; ++i) {
            auto sample = std::make_shared<PcmSample>();
            // The streams take the sources after the 32 effects, at indices 32 and 33.
            sample->pcm = sources[size_t(kEffects + i)];
            sample->rate = rate;
            auto voice = std::make_unique<AudioVoice>();
            voice->SetSample(sample);
            voice->SetLooping(true);
            voice->SetGain(0.8f);
            voice->Play(true);
            streams.push_back(std::move(voice));
        }
    }
    // Drops the streams and releases each buffer before the sound object that made them, then
    // clears the members so nothing stale is left.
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

void MixOurs(benchmark::State& state, int sourceRate)
{
    Scene scene(sourceRate);
    scene.StartOurs();
    std::vector<int16_t> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBlock) {
            // Asks for the full block or the 68 frames left at the end, so each iteration yields
            // exactly 44100 frames.
            AudioMixerMix(out.data(), std::min(kBlock, kRate - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    scene.StopOurs();
}

void BM_OurMixer(benchmark::State& state)
{
    MixOurs(state, kRate);
}
BENCHMARK(BM_OurMixer)->Unit(benchmark::kMicrosecond);

void BM_OurMixerResampling(benchmark::State& state)
{
    // Only the sources drop to 22050 Hz; MixOurs still asks for 44100 output frames, so the mixer
    // must produce two frames for each source frame.
    MixOurs(state, kRate / 2);
}
BENCHMARK(BM_OurMixerResampling)->Unit(benchmark::kMicrosecond);

// SDL's volume is 0..128; the same levels as ours, without pan, which SDL has not.
std::vector<int> SdlVolumes()
{
    std::vector<int> volumes;
    // Hundredths of a decibel become a linear factor through 10^(v/2000): at -700 that is about
    // 0.447, giving volume 57 of 128.
    for (int i = 0; i < kEffects; ++i)
        volumes.push_back(int(128.0 * std::pow(10.0, -100.0 * (i % 8) / 2000.0)));
    // Matches the streams' 0.8 gain: 102.4 is cut to 102. Streams come after effects, as in
    // Scene's sources, because both lists share one index.
    for (int i = 0; i < kStreams; ++i)
        volumes.push_back(int(128 * 0.8));
    return volumes;
}

void BM_SdlMixAudioFormat(benchmark::State& state)
{
    Scene scene;
    const std::vector<int> volumes = SdlVolumes();
    std::vector<int16_t> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBlock) {
            const int frames = std::min(kBlock, kRate - done);
            // SDL_MixAudioFormat adds to what the buffer holds, so the previous block must be
            // wiped first.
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

void BM_SdlStreamResampling(benchmark::State& state)
{
    Scene scene(kRate / 2);
    const std::vector<int> volumes = SdlVolumes();
    std::vector<SDL_AudioStream*> converters;
    // Each source needs its own converter, since a stream carries resampling state from block to
    // block.
    for (size_t s = 0; s < scene.sources.size(); ++s)
        converters.push_back(SDL_NewAudioStream(AUDIO_S16SYS, 2, kRate / 2, AUDIO_S16SYS, 2, kRate));
    std::vector<int16_t> out(size_t(kBlock) * 2);
    std::vector<int16_t> converted(size_t(kBlock) * 2);
    for (auto _ : state) {
        // Discards what the previous iteration left queued, so every timed second starts from the
        // same state.
        for (SDL_AudioStream* c : converters)
            SDL_AudioStreamClear(c);
        for (int done = 0; done < kRate; done += kBlock) {
            const int frames = std::min(kBlock, kRate - done);
            std::memset(out.data(), 0, out.size() * 2);
            for (size_t s = 0; s < scene.sources.size(); ++s) {
                // Feed the source half as many frames as the block needs, then take the block.
                const int from = done / 2, count = std::min(frames / 2, kRate / 2 - from);
                // Two source values make a frame and 4 bytes hold it. The last block starts at
                // source frame 22016 and puts 34 frames, ending exactly at 22050.
                SDL_AudioStreamPut(converters[s], scene.sources[s].data() + size_t(from) * 2, count * 4);
                // The stream may return fewer bytes than asked, or a negative error. Only the
                // bytes received are mixed, and zero or less skips the source.
                const int got = SDL_AudioStreamGet(converters[s], converted.data(), frames * 4);
                if (got > 0)
                    SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                                       reinterpret_cast<const Uint8*>(converted.data()), AUDIO_S16SYS, Uint32(got),
                                       volumes[s]);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    for (SDL_AudioStream* c : converters)
        SDL_FreeAudioStream(c);
}
BENCHMARK(BM_SdlStreamResampling)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return OrvoBench::RunWithRatios(argc, argv, {{"mix_34_voices", "BM_OurMixer", "BM_SdlMixAudioFormat"},
                                              {"mix_34_voices_resampled", "BM_OurMixerResampling",
                                               "BM_SdlStreamResampling"}});
}
