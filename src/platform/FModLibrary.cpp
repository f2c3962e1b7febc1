/*
 * Implements the FSOUND and FMUSIC calls on top of the program's own mixer, decoders and voices,
 * and hands them out by name as if from a loaded library. FSOUND_Init opens the output and creates
 * a fixed set of channels, each with one voice; samples and streams play on those, while a song
 * carries its own voice. One FModState owns every object, and the sample, stream and song handles
 * given to callers are the raw addresses that key its maps. Entry points take the mixer mutex
 * before touching that state. FSOUND_Close destroys the channels and all loaded objects, so
 * handles don't outlive it.
 */
#include "platform/FModLibrary.h"
#include "platform/Platform.h"

#include "platform/AudioDecoder.h"
#include "platform/AudioMixer.h"
#include "platform/AudioVoice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// A sample holds its sound twice: data is what callers lock and edit, pcm is the 16-bit copy
// handed to voices. RebuildPcm carries changes from the first to the second.
struct FSOUND_SAMPLE {
    std::vector<uint8_t> data; // in the sample's own layout
    unsigned mode = 0;
    int frequency = kAudioMixRate;
    // Volume, pan and priority are kept for FSOUND_Sample_GetDefaults; FSOUND_PlaySound takes its
    // gain from the channel instead.
    int volume = 255;
    int pan = 128;
    int priority = 0;
    int loopStart = 0;
    // Last frame of the loop, counted inclusively by FSOUND_Sample_SetLoopPoints; stays -1 until
    // that call sets it.
    int loopEnd = -1;
    // Locks not yet matched by an unlock; pcm is rebuilt when this falls back to 0.
    int locks = 0;
    std::shared_ptr<PcmSample> pcm; // what channels play; rebuilt after a lock

    // A mode without the mono flag counts as stereo, and one without the 8-bit flag as 16-bit, so
    // mode 0 means 16-bit stereo.
    int Channels() const { return (mode & FSOUND_MONO) ? 1 : 2; }
    int Width() const { return (mode & FSOUND_8BITS) ? 1 : 2; }
    // One frame is a value for each channel: 400 bytes of 16-bit stereo make 400 / (2 * 2) = 100
    // frames. A partial frame at the end is dropped by the division.
    int Frames() const { return int(data.size() / size_t(Channels() * Width())); }
};

// Holds the complete encoded file in memory. Decoders are opened on it for each play, so the
// stream itself has no play position.
struct FSOUND_STREAM {
    AudioBytes bytes;
};

// A song plays on its own voice and takes no channel, so FSOUND_FREE and the channel calls don't
// see it.
struct FMUSIC_MODULE {
    AudioVoice voice;
    int volume = 100;
    bool looping = true;
};

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// At most one of sample and stream is set. They record what the voice was last given, even after
// it stops, so that freeing the object can find this channel.
struct ChannelState {
    std::unique_ptr<AudioVoice> voice;
    FSOUND_SAMPLE* sample = nullptr;
    FSOUND_STREAM* stream = nullptr;
    // Belongs to the channel, not the sound: it carries over to whatever is played here next.
    int volume = 100;
};

struct FModState {
    FModConfig config;
    bool configLoaded = false;
    bool initialised = false;
    bool outputOpen = false;
    std::vector<ChannelState> channels;
    // Each map owns its objects under their own address, so a handle can be checked by lookup
    // without being dereferenced.
    std::map<FSOUND_SAMPLE*, std::unique_ptr<FSOUND_SAMPLE>> samples;
    std::map<FSOUND_STREAM*, std::unique_ptr<FSOUND_STREAM>> streams;
    std::map<FMUSIC_MODULE*, std::unique_ptr<FMUSIC_MODULE>> modules;
    std::string log;
};

FModState& State()
{
    // Allocated once and never deleted, so the voices and maps are not torn down by static
    // destructors at exit.
    static FModState* state = new FModState();
    return *state;
}

FModConfig EnvironmentConfig()
{
    FModConfig config;
    config.headless = Orvo::Platform::HeadlessRequested();
    return config;
}

// The way to reach the state: the first use fills the configuration from the environment. Nothing
// here locks, so callers must already hold the mixer mutex.
FModState& S()
{
    FModState& s = State();
    if (!s.configLoaded) {
        s.config = EnvironmentConfig();
        s.configLoaded = true;
    }
    return s;
}

// Adds one line to the call log if logging is on. Entry points log before checking their
// arguments, so refused calls appear too.
void Log(const char* format, ...)
{
    if (!S().config.logCalls)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    S().log += line;
    S().log += '\n';
}

// Returns the handle only if it is registered. The pointer is compared, not read, so null, freed
// or foreign handles give null.
FSOUND_SAMPLE* FindSample(FSOUND_SAMPLE* sample)
{
    return sample && S().samples.count(sample) ? sample : nullptr;
}

FMUSIC_MODULE* FindModule(FMUSIC_MODULE* module)
{
    return module && S().modules.count(module) ? module : nullptr;
}

// Gives null for any index outside the channels, including the -1 from FreeChannel. Before
// FSOUND_Init and after FSOUND_Close there are no channels, so every index fails.
ChannelState* FindChannel(int channel)
{
    FModState& s = S();
    if (channel < 0 || size_t(channel) >= s.channels.size())
        return nullptr;
    return &s.channels[size_t(channel)];
}

// Linear and clamped: 50 gives 0.5, 150 gives 1.0 and -5 gives 0.
float Gain(int volume)
{
    return float(std::clamp(volume, 0, 100)) / 100.0f;
}

// The 16-bit frames channels play, from the sample's own bytes.
void RebuildPcm(FSOUND_SAMPLE& s)
{
    // Fills a new block and then replaces the old pointer, rather than rewriting samples in a
    // block a voice may have been given already.
    auto pcm = std::make_shared<PcmSample>();
    pcm->channels = s.Channels();
    pcm->rate = s.frequency;
    // Counts single values, not frames: 100 stereo frames give 200. Working from whole frames
    // keeps the loops below inside data.
    const size_t count = size_t(s.Frames()) * size_t(pcm->channels);
    pcm->pcm.resize(count);
    // Runs on every load and unlock, over the whole sound: one pass of the width's own kind.
    if (s.Width() == 1) {
        // Unsigned 8-bit sound has its middle at 128: byte 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (size_t i = 0; i < count; ++i)
            pcm->pcm[i] = int16_t((int(s.data[i]) - 128) * 256);
    } else {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Data is stored low byte first, which matches memory on this kind of machine, so the
        // bytes can be copied as they are.
        if (count > 0)
            std::memcpy(pcm->pcm.data(), s.data.data(), count * 2);
#else
        // On other machines each value is put together by hand: bytes 0x34, 0x12 give 0x1234.
        for (size_t i = 0; i < count; ++i)
            pcm->pcm[i] = int16_t(uint16_t(s.data[2 * i] | s.data[2 * i + 1] << 8));
#endif
    }
    // Loop points are copied again because the new block replaces the one
    // FSOUND_Sample_SetLoopPoints wrote to.
    pcm->loopStart = s.loopStart;
    pcm->loopEnd = s.loopEnd;
    s.pcm = std::move(pcm);
}

// Takes ownership and returns the handle. The pcm is built before the sample is registered, so any
// sample found by FindSample has one; FSOUND_Sample_SetLoopPoints dereferences it without a check.
FSOUND_SAMPLE* AddSample(std::unique_ptr<FSOUND_SAMPLE> sample)
{
    FSOUND_SAMPLE* raw = sample.get();
    RebuildPcm(*raw);
    S().samples[raw] = std::move(sample);
    return raw;
}

// Detaches every channel playing the given object; callers pass one handle and null for the other.
// It must run before the object is erased, or channels would keep a dangling pointer.
void StopChannelsOf(FSOUND_SAMPLE* sample, FSOUND_STREAM* stream)
{
    for (ChannelState& c : S().channels) {
        // The null tests matter: with stream null, a bare comparison would match every channel
        // that has no stream and stop unrelated sounds.
        if ((sample && c.sample == sample) || (stream && c.stream == stream)) {
            c.voice->Stop();
            c.voice->SetSample(nullptr);
            c.sample = nullptr;
            c.stream = nullptr;
        }
    }
}

void CloseAll()
{
    FModState& s = S();
    // Channels go first, so their voices are gone before the samples and streams they were
    // playing.
    s.channels.clear();
    s.samples.clear();
    s.streams.clear();
    s.modules.clear();
}

// Picks the lowest channel that is neither playing nor paused, or -1 if all are taken. A paused
// channel stays reserved, otherwise a new sound would replace the one waiting there.
int FreeChannel()
{
    FModState& s = S();
    for (size_t i = 0; i < s.channels.size(); ++i)
        if (!s.channels[i].voice->IsPlaying() && !s.channels[i].voice->IsPaused())
            return int(i);
    return -1;
}

} // namespace

signed char FSOUND_SetBufferSize(int milliseconds)
{
    Lock lock(AudioMixerMutex());
    // The size is only logged; the result depends just on whether FSOUND_Init has run.
    Log("FSOUND_SetBufferSize(%d)", milliseconds);
    return S().initialised ? 0 : 1; // only before Init, as the library wants
}

signed char FSOUND_SetHWND(void* window)
{
    Lock lock(AudioMixerMutex());
    // Logs only whether a window was given, so the log doesn't vary with the handle's value. The
    // window is not stored.
    Log("FSOUND_SetHWND(%s)", window ? "window" : "null");
    return S().initialised ? 0 : 1;
}

signed char FSOUND_Init(int mixRate, int maxChannels, unsigned flags)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Init(%d,%d,%u)", mixRate, maxChannels, flags);
    FModState& s = S();
    // A second Init without a Close is refused. The mix rate is only range-checked and logged, not
    // passed on to the mixer.
    if (s.initialised || mixRate < 4000 || mixRate > 65535 || maxChannels < 1 || maxChannels > 1024)
        return 0;
    // Nothing has been changed yet, so after a failure here Init can be tried again.
    if (!AudioMixerOpenOutput(s.config.headless))
        return 0;
    s.outputOpen = true;
    s.initialised = true;
    // The list is empty at this point, so each channel starts with volume 100 and no sound. It
    // isn't resized again until Close, which keeps ChannelState pointers valid during a call.
    s.channels.resize(size_t(maxChannels));
    for (ChannelState& c : s.channels)
        c.voice = std::make_unique<AudioVoice>();
    return 1;
}

void FSOUND_Close()
{
    bool close = false;
    {
        Lock lock(AudioMixerMutex());
        Log("FSOUND_Close()");
        FModState& s = S();
        CloseAll();
        s.initialised = false;
        // Remembered under the lock and cleared at once, so a repeated Close doesn't close the
        // output twice.
        close = s.outputOpen;
        s.outputOpen = false;
    }
    if (close)
        AudioMixerCloseOutput(); // outside the lock: SDL waits for its thread
}

// Decodes the whole file at once into 16-bit data. The index and memLength are only logged, and
// the mode comes from the file, not from the caller's argument.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memLength)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Sample_Load(%d,%s,%u,%d)", index, name ? name : "null", mode, memLength);
    if (!S().initialised || !name)
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadAudioFile(name, bytes))
        return nullptr;
    std::vector<int16_t> pcm;
    int channels = 0, rate = 0;
    AudioBytes held = AudioBytes::Own(std::move(bytes));
    if (SniffAudioFormat(held.data, held.size) == AudioFileFormat::Module)
        return nullptr; // songs load through FMUSIC_LoadSong
    // Empty sound is refused, and so is more than 0x7FFFFFFF bytes, which keeps frame counts
    // within int.
    if (!DecodeAudioFile(held, pcm, channels, rate) || pcm.empty() || pcm.size() * 2 > 0x7FFFFFFFu)
        return nullptr;
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->mode = FSOUND_16BITS | (channels == 1 ? FSOUND_MONO : FSOUND_STEREO) | FSOUND_LOOP_OFF;
    sample->frequency = rate;
    sample->data.resize(pcm.size() * 2);
    // Stored low byte first whatever the machine, the layout RebuildPcm reads back: 0x1234 becomes
    // 0x34, 0x12.
    for (size_t i = 0; i < pcm.size(); ++i) {
        sample->data[2 * i] = uint8_t(uint16_t(pcm[i]) & 0xFF);
        sample->data[2 * i + 1] = uint8_t(uint16_t(pcm[i]) >> 8);
    }
    return AddSample(std::move(sample));
}

// Makes a silent sample of length frames for the caller to fill between FSOUND_Sample_Lock and
// FSOUND_Sample_Unlock.
FSOUND_SAMPLE* FSOUND_Sample_Alloc(int index, int length, unsigned mode, int defaultFrequency, int defaultVolume,
                                   int defaultPan, int defaultPriority)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Sample_Alloc(%d,%d,%u,%d,%d,%d,%d)", index, length, mode, defaultFrequency, defaultVolume,
        defaultPan, defaultPriority);
    if (!S().initialised || length <= 0 || defaultFrequency < 100 || defaultFrequency > 200000)
        return nullptr;
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->mode = mode;
    sample->frequency = defaultFrequency;
    sample->volume = defaultVolume;
    sample->pan = defaultPan;
    sample->priority = defaultPriority;
    // Multiplied in 64 bits, since a large length times 4 bytes would overflow int. The limit is
    // 256 MiB: 67108864 frames of 16-bit stereo just fit.
    const uint64_t bytes = uint64_t(length) * uint64_t(sample->Channels() * sample->Width());
    if (bytes > (256u << 20))
        return nullptr;
    // Silence is 128 in unsigned 8-bit sound and 0 in 16-bit.
    sample->data.assign(size_t(bytes), sample->Width() == 1 ? 128 : 0);
    return AddSample(std::move(sample));
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Sample_Free()");
    if (!FindSample(sample))
        return;
    // Must come before the erase, which destroys the sample the channels point to.
    StopChannelsOf(sample, nullptr);
    S().samples.erase(sample);
}

// Gives direct access to the sample's bytes; offset and length count bytes, not frames. The
// pointer stays good until the sample is freed, because data isn't resized after creation.
signed char FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned* length1, unsigned* length2)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Sample_Lock(%d,%d)", offset, length);
    // Added in 64 bits so the sum can't wrap. In a 16-byte sample, offset 8 with length 8 passes
    // and length 9 is refused. The range never wraps round the end, so one part is enough and the
    // second is reported empty.
    if (!FindSample(sample) || !part1 || !length1 || offset < 0 || length <= 0 ||
        uint64_t(offset) + uint64_t(length) > sample->data.size())
        return 0;
    *part1 = sample->data.data() + offset;
    *length1 = unsigned(length);
    if (part2)
        *part2 = nullptr;
    if (length2)
        *length2 = 0;
    ++sample->locks;
    return 1;
}

signed char FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void* part1, void* part2, unsigned length1, unsigned length2)
{
    Lock lock(AudioMixerMutex());
    (void)part2, (void)length1, (void)length2;
    Log("FSOUND_Sample_Unlock()");
    if (!FindSample(sample) || !part1 || sample->locks == 0)
        return 0;
    // With nested locks only the last unlock rebuilds the pcm, so edits are not heard before then.
    // A sound already playing keeps the block it was started with until it is played again.
    if (--sample->locks == 0)
        RebuildPcm(*sample);
    return 1;
}

signed char FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int loopStart, int loopEnd)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Sample_SetLoopPoints(%d,%d)", loopStart, loopEnd);
    // Both ends are frame numbers and the end is inclusive: 100 frames allow 0 to 99, and start
    // may equal end.
    if (!FindSample(sample) || loopStart < 0 || loopEnd < loopStart || loopEnd >= sample->Frames())
        return 0;
    sample->loopStart = loopStart;
    sample->loopEnd = loopEnd;
    // Written to the current pcm as well, so the change takes effect without a rebuild.
    sample->pcm->loopStart = loopStart;
    sample->pcm->loopEnd = loopEnd;
    return 1;
}

unsigned FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample)
{
    Lock lock(AudioMixerMutex());
    return FindSample(sample) ? unsigned(sample->Frames()) : 0;
}

// Each output pointer may be null if the caller doesn't want that value.
signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan, int* priority)
{
    Lock lock(AudioMixerMutex());
    if (!FindSample(sample))
        return 0;
    if (frequency)
        *frequency = sample->frequency;
    if (volume)
        *volume = sample->volume;
    if (pan)
        *pan = sample->pan;
    if (priority)
        *priority = sample->priority;
    return 1;
}

unsigned FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample)
{
    Lock lock(AudioMixerMutex());
    return FindSample(sample) ? sample->mode : 0;
}

void FSOUND_Sample_GetLoopPoints(FSOUND_SAMPLE* sample, int* loopStart, int* loopEnd)
{
    Lock lock(AudioMixerMutex());
    if (!FindSample(sample))
        return;
    if (loopStart)
        *loopStart = sample->loopStart;
    if (loopEnd)
        *loopEnd = sample->loopEnd;
}

// Starts a sample on the given channel, replacing what was there, and returns the channel used so
// that callers passing FSOUND_FREE learn which one they got. It returns -1 for an unknown sample
// or when no channel fits.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_PlaySound(%d)", channel);
    if (!FindSample(sample))
        return -1;
    if (channel == FSOUND_FREE)
        channel = FreeChannel();
    ChannelState* c = FindChannel(channel);
    if (!c)
        return -1;
    c->sample = sample;
    c->stream = nullptr;
    c->voice->SetSample(sample->pcm);
    c->voice->SetRate(0);
    // Looping is taken from the sample on each play, so an FSOUND_SetLoopMode made earlier on this
    // channel is overridden.
    c->voice->SetLooping((sample->mode & FSOUND_LOOP_NORMAL) != 0);
    c->voice->SetGain(Gain(c->volume));
    c->voice->Play(true);
    return channel;
}

signed char FSOUND_StopSound(int channel)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_StopSound(%d)", channel);
    ChannelState* c = FindChannel(channel);
    if (!c)
        return 0;
    // The channel keeps its sample or stream pointer, so FSOUND_Sample_Free and
    // FSOUND_Stream_Close still find it and detach the voice.
    c->voice->Stop();
    return 1;
}

signed char FSOUND_SetVolume(int channel, int volume)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_SetVolume(%d,%d)", channel, volume);
    ChannelState* c = FindChannel(channel);
    if (!c)
        return 0;
    // Stored as well as applied, because the next play on this channel sets its gain from it.
    c->volume = std::clamp(volume, 0, 100);
    c->voice->SetGain(Gain(c->volume));
    return 1;
}

signed char FSOUND_SetPaused(int channel, signed char paused)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_SetPaused(%d,%d)", channel, int(paused));
    ChannelState* c = FindChannel(channel);
    if (!c)
        return 0;
    // Resuming acts only on a paused voice, so unpausing a stopped channel doesn't start it.
    if (paused)
        c->voice->Pause();
    else if (c->voice->IsPaused())
        c->voice->Play(false);
    return 1;
}

signed char FSOUND_SetLoopMode(int channel, unsigned mode)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_SetLoopMode(%d,%u)", channel, mode);
    ChannelState* c = FindChannel(channel);
    if (!c)
        return 0;
    // Changes only this channel's current sound; the sample's mode is left alone.
    c->voice->SetLooping((mode & FSOUND_LOOP_NORMAL) != 0);
    return 1;
}

signed char FSOUND_IsPlaying(int channel)
{
    Lock lock(AudioMixerMutex());
    ChannelState* c = FindChannel(channel);
    // A paused sound counts as playing, the same rule FreeChannel uses to keep its channel.
    return c && (c->voice->IsPlaying() || c->voice->IsPaused()) ? 1 : 0;
}

FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned mode, int memLength)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Stream_OpenFile(%s,%u,%d)", name ? name : "null", mode, memLength);
    if (!S().initialised || !name)
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadAudioFile(name, bytes))
        return nullptr;
    auto stream = std::make_unique<FSOUND_STREAM>();
    stream->bytes = AudioBytes::Own(std::move(bytes));
    // This decoder only tests that the file can be played and is then dropped; FSOUND_Stream_Play
    // opens its own. Modules are refused here because they load through FMUSIC_LoadSong.
    std::unique_ptr<AudioDecoder> probe = OpenAudioDecoder(stream->bytes);
    if (!probe || probe->Format() == AudioFileFormat::Module)
        return nullptr;
    FSOUND_STREAM* raw = stream.get();
    S().streams[raw] = std::move(stream);
    return raw;
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* stream)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Stream_Close()");
    if (!stream || !S().streams.count(stream))
        return 0;
    // Channels are detached first, since the erase destroys the stream they refer to.
    StopChannelsOf(nullptr, stream);
    S().streams.erase(stream);
    return 1;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream)
{
    Lock lock(AudioMixerMutex());
    Log("FSOUND_Stream_Play(%d)", channel);
    if (!stream || !S().streams.count(stream))
        return -1;
    if (channel == FSOUND_FREE)
        channel = FreeChannel();
    ChannelState* c = FindChannel(channel);
    if (!c)
        return -1;
    // A new decoder for each play starts from the beginning and lets one stream run on several
    // channels. It is opened before the channel is changed, so a failure leaves the current sound
    // there alone.
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(stream->bytes);
    if (!decoder)
        return -1;
    c->sample = nullptr;
    c->stream = stream;
    c->voice->SetDecoder(std::move(decoder));
    c->voice->SetRate(0);
    // Streams start without looping; FSOUND_SetLoopMode must follow the play call to change that.
    c->voice->SetLooping(false);
    c->voice->SetGain(Gain(c->volume));
    c->voice->Play(true);
    return channel;
}

FMUSIC_MODULE* FMUSIC_LoadSong(const char* name)
{
    Lock lock(AudioMixerMutex());
    Log("FMUSIC_LoadSong(%s)", name ? name : "null");
    if (!S().initialised || !name)
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadAudioFile(name, bytes))
        return nullptr;
    // Asking for the module format makes this the counterpart of the two loaders that refuse it.
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(AudioBytes::Own(std::move(bytes)), AudioFileFormat::Module);
    if (!decoder)
        return nullptr;
    auto module = std::make_unique<FMUSIC_MODULE>();
    module->voice.SetDecoder(std::move(decoder));
    module->voice.SetLooping(true);
    FMUSIC_MODULE* raw = module.get();
    // The song stays registered until FSOUND_Close; stopping it doesn't release it.
    S().modules[raw] = std::move(module);
    return raw;
}

signed char FMUSIC_PlaySong(FMUSIC_MODULE* module)
{
    Lock lock(AudioMixerMutex());
    Log("FMUSIC_PlaySong()");
    if (!FindModule(module))
        return 0;
    // Goes back to order 0 each time, so FMUSIC_SetOrder has to come after this call to start
    // elsewhere.
    module->voice.SetModuleOrder(0, 0);
    module->voice.SetGain(Gain(module->volume));
    module->voice.Play(false);
    return 1;
}

signed char FMUSIC_StopSong(FMUSIC_MODULE* module)
{
    Lock lock(AudioMixerMutex());
    Log("FMUSIC_StopSong()");
    if (!FindModule(module))
        return 0;
    module->voice.Stop();
    return 1;
}

signed char FMUSIC_SetLooping(FMUSIC_MODULE* module, signed char looping)
{
    Lock lock(AudioMixerMutex());
    Log("FMUSIC_SetLooping(%d)", int(looping));
    if (!FindModule(module))
        return 0;
    // Both 0 and the FSOUND_LOOP_OFF flag turn looping off; any other value turns it on.
    module->looping = looping != 0 && unsigned(looping) != FSOUND_LOOP_OFF;
    module->voice.SetLooping(module->looping);
    return 1;
}

signed char FMUSIC_SetOrder(FMUSIC_MODULE* module, int order)
{
    Lock lock(AudioMixerMutex());
    Log("FMUSIC_SetOrder(%d)", order);
    if (!FindModule(module))
        return 0;
    // Unlike the other setters this can fail for a valid song: the voice decides whether the order
    // is accepted.
    return module->voice.SetModuleOrder(order, 0) ? 1 : 0;
}

signed char FMUSIC_SetPaused(FMUSIC_MODULE* module, signed char paused)
{
    Lock lock(AudioMixerMutex());
    Log("FMUSIC_SetPaused(%d)", int(paused));
    if (!FindModule(module))
        return 0;
    if (paused)
        module->voice.Pause();
    else if (module->voice.IsPaused())
        module->voice.Play(false);
    return 1;
}

signed char FMUSIC_SetMasterVolume(FMUSIC_MODULE* module, int volume)
{
    Lock lock(AudioMixerMutex());
    Log("FMUSIC_SetMasterVolume(%d)", volume);
    if (!FindModule(module))
        return 0;
    // Kept in the module because FMUSIC_PlaySong sets the gain from it again.
    module->volume = std::clamp(volume, 0, 100);
    module->voice.SetGain(Gain(module->volume));
    return 1;
}

signed char FMUSIC_IsPlaying(FMUSIC_MODULE* module)
{
    Lock lock(AudioMixerMutex());
    if (!FindModule(module))
        return 0;
    return module->voice.IsPlaying() || module->voice.IsPaused() ? 1 : 0;
}

int FMUSIC_GetOrder(FMUSIC_MODULE* module)
{
    Lock lock(AudioMixerMutex());
    // Reads the decoder without a null check, relying on FMUSIC_LoadSong, which registers a song
    // only after giving it one. An unknown song gives -1, as order 0 is a real position.
    return FindModule(module) ? module->voice.Decoder()->CurrentOrder() : -1;
}

int FMUSIC_GetMasterVolume(FMUSIC_MODULE* module)
{
    Lock lock(AudioMixerMutex());
    return FindModule(module) ? module->volume : -1;
}

// ---- The library by name -------------------------------------------------------------------

namespace {

// Drops the function's type so that different signatures fit one table. The caller must cast back
// to the exact type before calling.
template <typename F>
void* P(F* f)
{
    return reinterpret_cast<void*>(f);
}

// Keys are the 32-bit stdcall export names: an underscore, the name, then @ and the bytes of
// arguments. FSOUND_Sample_Lock takes seven 4-byte arguments, hence @28. Lookups need this exact
// spelling.
const std::map<std::string, void*>& Entries()
{
    static const std::map<std::string, void*> entries = {
        {"_FSOUND_SetBufferSize@4", P(&FSOUND_SetBufferSize)},
        {"_FSOUND_SetHWND@4", P(&FSOUND_SetHWND)},
        {"_FSOUND_Init@12", P(&FSOUND_Init)},
        {"_FSOUND_Close@0", P(&FSOUND_Close)},
        {"_FSOUND_Sample_Load@16", P(&FSOUND_Sample_Load)},
        {"_FSOUND_Sample_Alloc@28", P(&FSOUND_Sample_Alloc)},
        {"_FSOUND_Sample_Free@4", P(&FSOUND_Sample_Free)},
        {"_FSOUND_Sample_Lock@28", P(&FSOUND_Sample_Lock)},
        {"_FSOUND_Sample_Unlock@20", P(&FSOUND_Sample_Unlock)},
        {"_FSOUND_Sample_SetLoopPoints@12", P(&FSOUND_Sample_SetLoopPoints)},
        {"_FSOUND_Sample_GetLength@4", P(&FSOUND_Sample_GetLength)},
        {"_FSOUND_Sample_GetDefaults@20", P(&FSOUND_Sample_GetDefaults)},
        {"_FSOUND_Sample_GetMode@4", P(&FSOUND_Sample_GetMode)},
        {"_FSOUND_PlaySound@8", P(&FSOUND_PlaySound)},
        {"_FSOUND_StopSound@4", P(&FSOUND_StopSound)},
        {"_FSOUND_SetVolume@8", P(&FSOUND_SetVolume)},
        {"_FSOUND_SetPaused@8", P(&FSOUND_SetPaused)},
        {"_FSOUND_SetLoopMode@8", P(&FSOUND_SetLoopMode)},
        {"_FSOUND_IsPlaying@4", P(&FSOUND_IsPlaying)},
        {"_FSOUND_Stream_OpenFile@12", P(&FSOUND_Stream_OpenFile)},
        {"_FSOUND_Stream_Close@4", P(&FSOUND_Stream_Close)},
        {"_FSOUND_Stream_Play@8", P(&FSOUND_Stream_Play)},
        {"_FMUSIC_LoadSong@4", P(&FMUSIC_LoadSong)},
        {"_FMUSIC_PlaySong@4", P(&FMUSIC_PlaySong)},
        {"_FMUSIC_StopSong@4", P(&FMUSIC_StopSong)},
        {"_FMUSIC_SetLooping@8", P(&FMUSIC_SetLooping)},
        {"_FMUSIC_SetOrder@8", P(&FMUSIC_SetOrder)},
        {"_FMUSIC_SetPaused@8", P(&FMUSIC_SetPaused)},
        {"_FMUSIC_SetMasterVolume@8", P(&FMUSIC_SetMasterVolume)},
        {"_FMUSIC_IsPlaying@4", P(&FMUSIC_IsPlaying)},
    };
    return entries;
}

// Only its address is used, as a library handle that is not null and can be recognised later.
int gLibraryToken = 0;

} // namespace

// The path is ignored: the configuration alone decides whether the library is found.
void* FModLoadLibrary(const char* path)
{
    Lock lock(AudioMixerMutex());
    (void)path;
    return S().config.libraryPresent ? &gLibraryToken : nullptr;
}

// Does nothing, so loaded sounds and open output remain until FSOUND_Close.
void FModFreeLibrary(void* library)
{
    (void)library;
}

void* FModGetProcAddress(void* library, const char* name)
{
    Lock lock(AudioMixerMutex());
    FModState& s = S();
    // The configuration is checked on every lookup, so removing the library or a single name also
    // affects a handle obtained earlier.
    if (library != &gLibraryToken || !name || !s.config.libraryPresent || s.config.removedNames.count(name))
        return nullptr;
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : it->second;
}

// Gives the live settings, so changes count from the next call that reads them; headless is read
// by FSOUND_Init and has no effect on output already open.
FModConfig& FModGetConfig()
{
    Lock lock(AudioMixerMutex());
    return S().config;
}

void FModResetConfig()
{
    // Called before the lock is taken. The mutex is recursive, so holding it here would keep it
    // held while Close waits for SDL's thread.
    FSOUND_Close();
    Lock lock(AudioMixerMutex());
    S().config = EnvironmentConfig();
    S().log.clear();
}

std::string FModTakeCallLog()
{
    Lock lock(AudioMixerMutex());
    std::string log;
    // Swapping hands over the text and leaves the log empty, so each call returns only what was
    // logged since the last one.
    log.swap(S().log);
    return log;
}

// Counts samples, streams and songs but not channels, so it is 0 straight after FSOUND_Close.
int FModLiveObjectCount()
{
    Lock lock(AudioMixerMutex());
    return int(S().samples.size() + S().streams.size() + S().modules.size());
}
