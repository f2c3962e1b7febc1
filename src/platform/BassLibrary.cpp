/*
 * Answers the BASS calls with channels built on AudioVoice, and gives out their addresses by name
 * through BassGetProcAddress, in the 1.x or 2.x shape the config selects. A load call gathers
 * bytes and opens a decoder or decodes a whole sample; AddChannel then wraps the source in a
 * voice, which registers with the mixer. Later calls find the channel by its handle and steer that
 * voice. All state sits in one BassState under the mixer's mutex, because end callbacks reach it
 * from within the mix. Loading works only after a successful init.
 */
#include "platform/BassLibrary.h"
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

namespace {

// Typed as BOOL so that Ok and Fail, which return the type they are given, yield a BOOL.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

enum class Kind { Stream, Music, SampleChannel };

struct Sync {
    DWORD type;
    SYNCPROC* proc;
    void* user;
};

// The integers keep the caller's settings in the library's units; ChannelGain turns them into the
// voice's linear gain. The voice is held by pointer because the mixer knows it by address, which
// must not change.
struct Channel {
    Kind kind = Kind::Stream;
    std::unique_ptr<AudioVoice> voice;
    int volume = 100; // 0..100
    int pan = 0;      // -100..100
    int amplify = 50; // modules, 0..100
    DWORD flags = 0;
    DWORD sample = 0; // the sample a sample channel plays
    std::map<HSYNC, Sync> syncs;
};

// The decoded sound is shared with the voices that play it, so one copy serves them all.
// `channels` lists the handles in order of creation, the oldest first.
struct Sample {
    std::shared_ptr<PcmSample> pcm;
    BASS_SAMPLE info{};
    std::vector<DWORD> channels;
};

// Samples and channels draw their handles from the same counter, so a number names one or the
// other. It starts at 1, since 0 is what failed load calls return.
struct BassState {
    BassConfig config;
    bool configLoaded = false;
    bool initialised = false;
    bool outputOpen = false;
    bool started = true;
    int error = BASS_OK;
    DWORD nextHandle = 1;
    HSYNC nextSync = 1;
    std::map<DWORD, Channel> channels;
    std::map<DWORD, Sample> samples;
    std::vector<DWORD> stoppedByStop;
    int globalMusic = 100, globalSample = 100, globalStream = 100;
    DWORD outputVolume = 100;
    DWORD bufferMs = 500;
    std::string log;
    int libraries = 0;
};

BassState& State()
{
    // Never deleted, so the voices in it are not destroyed by static destructors while SDL's
    // thread may still be mixing.
    static BassState* state = new BassState();
    return *state;
}

BassConfig EnvironmentConfig()
{
    BassConfig config;
    config.headless = Orvo::Platform::HeadlessRequested();
    return config;
}

BassState& S()
{
    BassState& s = State();
    // The environment is read on the first use and not again until BassResetConfig, so changes
    // made through BassGetConfig persist.
    if (!s.configLoaded) {
        s.config = EnvironmentConfig();
        s.configLoaded = true;
    }
    return s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

void Log(const char* format, ...)
{
    if (!S().config.logCalls)
        return;
    // A longer line is cut to 255 characters by vsnprintf; nothing is formatted at all unless the
    // config asks for the log.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    S().log += line;
    S().log += '\n';
}

// Records the error code and passes the value through, so an entry point can do both in its return
// statement. Ok does the same with BASS_OK, which means a successful call wipes out an earlier
// error.
template <typename T>
T Fail(int code, T value)
{
    S().error = code;
    return value;
}

template <typename T>
T Ok(T value)
{
    S().error = BASS_OK;
    return value;
}

// The pointer is into the map: it survives the insertion of other channels but not the freeing of
// this one.
Channel* Find(DWORD handle)
{
    auto it = S().channels.find(handle);
    return it == S().channels.end() ? nullptr : &it->second;
}

// Multiplies the channel's own volume, the global volume of its kind and the output volume, each
// as a share of 100. Volume 80 under a global 50 and output 100 gives 0.4; for music with amplify
// 100 that doubles to 0.8. The largest result is 2.0, within the voice's limit of 4.
float ChannelGain(const Channel& c)
{
    BassState& s = S();
    const int global = c.kind == Kind::Music ? s.globalMusic : c.kind == Kind::Stream ? s.globalStream : s.globalSample;
    float gain = float(std::clamp(c.volume, 0, 100)) / 100.0f * float(std::clamp(global, 0, 100)) / 100.0f *
                 float(std::min<DWORD>(s.outputVolume, 100)) / 100.0f;
    if (c.kind == Kind::Music)
        gain *= float(std::clamp(c.amplify, 0, 100)) / 50.0f; // 50 is the library's unity
    return gain;
}

// SetGain ends a slide, so any call that comes through here makes a sliding channel jump to its
// stored volume.
void ApplyGain(Channel& c)
{
    c.voice->SetGain(ChannelGain(c));
    c.voice->SetPan(float(std::clamp(c.pan, -100, 100)) / 100.0f);
}

void ApplyAllGains()
{
    for (auto& [handle, c] : S().channels)
        ApplyGain(c);
}

void InstallEndSyncs(DWORD handle, Channel& c)
{
    // The callback captures the handle and looks the channel up when the sound ends, instead of
    // holding a reference into the map. It runs inside the mix with the lock held, possibly on
    // SDL's thread, so the sync procedures do too.
    c.voice->SetEndCallback([handle] {
        Channel* ch = Find(handle);
        if (!ch)
            return;
        for (auto& [id, sync] : ch->syncs)
            if (sync.type == BASS_SYNC_END && sync.proc)
                sync.proc(id, handle, 0, sync.user);
    });
}

// Takes either a decoder or a sample, and falls back to the sample when the decoder is null. The
// new channel is silent until it is played; its voice has already joined the mixer.
DWORD AddChannel(Kind kind, std::unique_ptr<AudioDecoder> decoder, std::shared_ptr<PcmSample> sample, DWORD flags)
{
    BassState& s = S();
    const DWORD handle = s.nextHandle++;
    Channel& c = s.channels[handle];
    c.kind = kind;
    c.flags = flags;
    c.voice = std::make_unique<AudioVoice>();
    if (decoder)
        c.voice->SetDecoder(std::move(decoder));
    else
        c.voice->SetSample(std::move(sample));
    c.voice->SetLooping((flags & BASS_SAMPLE_LOOP) != 0);
    ApplyGain(c);
    InstallEndSyncs(handle, c);
    return handle;
}

// The bytes a load call names: a block in memory (used in place) or a file read whole.
bool LoadBytes(BOOL memory, const void* file, QWORD offset, QWORD length, AudioBytes& out)
{
    if (!file)
        return false;
    if (memory) {
        // The length is taken as the caller gives it. Nothing is copied here, so the block has to
        // outlive whatever decodes from the view.
        out = AudioBytes::View(static_cast<const uint8_t*>(file) + offset, size_t(length));
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadAudioFile(static_cast<const char*>(file), bytes) || offset > bytes.size())
        return false;
    // Length 0 means the rest of the file, and a length past the end is cut. Of 1000 bytes at
    // offset 200, both length 0 and length 900 give 800. An offset equal to the file size gives an
    // empty block.
    const size_t n = length == 0 ? bytes.size() - size_t(offset) : size_t(std::min<QWORD>(length, bytes.size() - offset));
    bytes.erase(bytes.begin(), bytes.begin() + ptrdiff_t(offset));
    bytes.resize(n);
    out = AudioBytes::Own(std::move(bytes));
    return true;
}

void FreeChannel(DWORD handle)
{
    BassState& s = S();
    auto it = s.channels.find(handle);
    if (it == s.channels.end())
        return;
    // A sample channel is also listed by its sample. The entry has to go with it, or the sample
    // would count a dead channel against its maximum.
    if (it->second.sample) {
        auto sample = s.samples.find(it->second.sample);
        if (sample != s.samples.end()) {
            auto& list = sample->second.channels;
            list.erase(std::remove(list.begin(), list.end(), handle), list.end());
        }
    }
    // Destroying the Channel destroys its voice, which takes itself out of the mixer.
    s.channels.erase(it);
}

// Leaves the handle counter alone, so after BASS_Free and a new init an old handle does not match
// a new channel.
void FreeEverything()
{
    BassState& s = S();
    s.channels.clear();
    s.samples.clear();
    s.stoppedByStop.clear();
}

// True once Init has succeeded, the opposite of what the name suggests; callers give up when it is
// false.
bool NeedInit()
{
    return S().initialised;
}

// Only a freq of 0 is refused. Any other value is accepted without effect, as the mix always runs
// at kAudioMixRate.
BOOL Init(int device, DWORD freq, HWND window)
{
    BassState& s = S();
    (void)window;
    if (s.initialised)
        return Fail(BASS_ERROR_ALREADY, FALSE);
    if (device < -1 || device > 1 || freq == 0)
        return Fail(BASS_ERROR_ILLPARAM, FALSE);
    // Device 0 initialises without opening an output. outputOpen remembers the difference, so that
    // a later free gives back exactly what was taken.
    if (device != 0) {
        if (!AudioMixerOpenOutput(s.config.headless))
            return Fail(BASS_ERROR_INIT, FALSE);
        s.outputOpen = true;
    }
    s.initialised = true;
    s.started = true;
    return Ok(TRUE);
}

HMUSIC MusicLoad(BOOL memory, const void* file, QWORD offset, DWORD length, DWORD flags)
{
    if (!NeedInit())
        return Fail(BASS_ERROR_INIT, HMUSIC(0));
    AudioBytes bytes;
    if (!LoadBytes(memory, file, offset, length, bytes))
        return Fail(BASS_ERROR_FILEOPEN, HMUSIC(0));
    // Restricting the format to modules is what lets the order and row calls count on a module
    // decoder behind each Music channel.
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(bytes, AudioFileFormat::Module);
    if (!decoder)
        return Fail(BASS_ERROR_FILEFORM, HMUSIC(0));
    return Ok(AddChannel(Kind::Music, std::move(decoder), nullptr, flags));
}

} // namespace

// ---- Entry points --------------------------------------------------------------------------

BOOL BASS_Init1(int device, DWORD freq, DWORD flags, HWND window)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_Init(%d,%u,%u)", device, freq, flags);
    return Init(device, freq, window);
}

// The 2.x shape of BASS_Init, with one more parameter. Both shapes are logged under the same name
// and end in Init.
BOOL BASS_Init2(int device, DWORD freq, DWORD flags, HWND window, const GUID* clsid)
{
    Lock lock(AudioMixerMutex());
    (void)clsid;
    Log("BASS_Init(%d,%u,%u)", device, freq, flags);
    return Init(device, freq, window);
}

// The state is torn down under the lock and the device is closed after it. The mix callback needs
// the same lock, so closing inside the block could wait forever.
BOOL BASS_Free()
{
    BassState& s = S();
    bool close = false;
    {
        Lock lock(AudioMixerMutex());
        Log("BASS_Free()");
        if (!s.initialised)
            return Fail(BASS_ERROR_INIT, FALSE);
        FreeEverything();
        s.initialised = false;
        close = s.outputOpen;
        s.outputOpen = false;
        Ok(TRUE);
    }
    if (close)
        AudioMixerCloseOutput(); // outside the lock: SDL waits for its thread
    return TRUE;
}

BOOL BASS_Stop()
{
    Lock lock(AudioMixerMutex());
    Log("BASS_Stop()");
    BassState& s = S();
    if (!s.initialised)
        return Fail(BASS_ERROR_INIT, FALSE);
    for (auto& [handle, c] : s.channels) {
        // Only channels that are playing are paused and remembered, so one the caller had paused
        // before stays paused after BASS_Start.
        if (c.voice->IsPlaying()) {
            c.voice->Pause();
            s.stoppedByStop.push_back(handle);
        }
    }
    s.started = false;
    return Ok(TRUE);
}

BOOL BASS_Start()
{
    Lock lock(AudioMixerMutex());
    Log("BASS_Start()");
    BassState& s = S();
    if (!s.initialised)
        return Fail(BASS_ERROR_INIT, FALSE);
    // A remembered channel may have been freed, stopped or started again in the meantime; only one
    // that still exists and is still paused resumes, from where it was.
    for (DWORD handle : s.stoppedByStop)
        if (Channel* c = Find(handle); c && c->voice->IsPaused())
            c->voice->Play(false);
    s.stoppedByStop.clear();
    s.started = true;
    return Ok(TRUE);
}

void BASS_SetGlobalVolumes(int music, int sample, int stream)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_SetGlobalVolumes(%d,%d,%d)", music, sample, stream);
    BassState& s = S();
    // A negative value leaves that volume as it is, and anything above 100 becomes 100.
    if (music >= 0)
        s.globalMusic = std::min(music, 100);
    if (sample >= 0)
        s.globalSample = std::min(sample, 100);
    if (stream >= 0)
        s.globalStream = std::min(stream, 100);
    ApplyAllGains();
    Ok(0);
}

BOOL BASS_SetVolume(DWORD volume)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_SetVolume(%u)", volume);
    if (volume > 100)
        return Fail(BASS_ERROR_ILLPARAM, FALSE);
    // The output volume goes into the gain of each channel, not into the mixer's master gain, so
    // voices outside this library are not affected.
    S().outputVolume = volume;
    ApplyAllGains();
    return Ok(TRUE);
}

DWORD BASS_GetVolume()
{
    Lock lock(AudioMixerMutex());
    return Ok(S().outputVolume);
}

BOOL BASS_SetConfig(DWORD option, DWORD value)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_SetConfig(%u,%u)", option, value);
    BassState& s = S();
    switch (option) {
    // The buffer length is only kept and reported back, here and as the latency in BASS_GetInfo;
    // the mix does not use it.
    case BASS_CONFIG_BUFFER: s.bufferMs = std::clamp<DWORD>(value, 10, 5000); break;
    case BASS_CONFIG_GVOL_SAMPLE: s.globalSample = int(std::min<DWORD>(value, 100)); break;
    case BASS_CONFIG_GVOL_STREAM: s.globalStream = int(std::min<DWORD>(value, 100)); break;
    case BASS_CONFIG_GVOL_MUSIC: s.globalMusic = int(std::min<DWORD>(value, 100)); break;
    default: return Fail(BASS_ERROR_ILLTYPE, FALSE);
    }
    ApplyAllGains();
    return Ok(TRUE);
}

DWORD BASS_GetConfig(DWORD option)
{
    Lock lock(AudioMixerMutex());
    BassState& s = S();
    switch (option) {
    case BASS_CONFIG_BUFFER: return Ok(s.bufferMs);
    case BASS_CONFIG_GVOL_SAMPLE: return Ok(DWORD(s.globalSample));
    case BASS_CONFIG_GVOL_STREAM: return Ok(DWORD(s.globalStream));
    case BASS_CONFIG_GVOL_MUSIC: return Ok(DWORD(s.globalMusic));
    // Failure has to be -1, because 0 is a legal volume.
    default: return Fail(BASS_ERROR_ILLTYPE, DWORD(-1));
    }
}

BOOL BASS_GetInfo(BASS_INFO* info)
{
    Lock lock(AudioMixerMutex());
    if (!S().initialised)
        return Fail(BASS_ERROR_INIT, FALSE);
    if (!info)
        return Fail(BASS_ERROR_ILLPARAM, FALSE);
    *info = BASS_INFO{};
    info->size = sizeof(BASS_INFO);
    // The same limits that AudioVoice::SetRate clamps to.
    info->minrate = 100;
    info->maxrate = 200000;
    info->latency = S().bufferMs;
    info->speakers = 2;
    return Ok(TRUE);
}

DWORD BASS_GetVersion()
{
    Lock lock(AudioMixerMutex());
    // The number follows the interface the config selects, and the stored error code is left
    // untouched.
    return S().config.interfaceVersion == 1 ? 0x00080001u : 0x00030002u;
}

BOOL BASS_ChannelStop(DWORD handle)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_ChannelStop(%u)", handle);
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    // Stopping does not rewind: a later play without restart goes on from the same position.
    c->voice->Stop();
    return Ok(TRUE);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_ChannelPlay(%u,%d)", handle, restart);
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    // A module restarts by order and row, not by frame, so Play is told not to seek. Its own
    // rewind still applies if the voice had failed.
    if (restart && c->kind == Kind::Music)
        c->voice->SetModuleOrder(0, 0);
    c->voice->Play(restart && c->kind != Kind::Music);
    return Ok(TRUE);
}

BOOL BASS_ChannelPause(DWORD handle)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_ChannelPause(%u)", handle);
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    if (!c->voice->IsPlaying())
        return Fail(BASS_ERROR_NOTAVAIL, FALSE);
    c->voice->Pause();
    return Ok(TRUE);
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_ChannelSetAttributes(%u,%d,%d,%d)", handle, freq, volume, pan);
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    // -1 leaves the frequency or volume alone. For pan, -1 is a real position just left of centre,
    // so -101, outside the range, means no change. A frequency of 0 returns to the sound's own
    // rate.
    if (freq != -1)
        c->voice->SetRate(freq);
    // Out-of-range volumes and pans are held to the library's range before they reach the mix.
    if (volume != -1)
        c->volume = std::clamp(volume, 0, 100);
    if (pan != -101)
        c->pan = std::clamp(pan, -100, 100);
    ApplyGain(*c);
    return Ok(TRUE);
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    if (freq)
        *freq = DWORD(c->voice->GetRate());
    if (volume)
        *volume = DWORD(c->volume);
    if (pan)
        *pan = c->pan;
    return Ok(TRUE);
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD position)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_ChannelSetPosition(%u,0x%llx)", handle, static_cast<unsigned long long>(position));
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    if (c->kind == Kind::Music) {
        // A module position packs the order into the low 16 bits and the row into the 15 bits
        // above: 0x00100003 is order 3, row 16.
        const int order = int(position & 0xFFFF);
        const int row = int((position >> 16) & 0x7FFF);
        if (!c->voice->SetModuleOrder(order, row))
            return Fail(BASS_ERROR_POSITION, FALSE);
        return Ok(TRUE);
    }
    const int channels = c->voice->Decoder() ? c->voice->Decoder()->Channels() : c->voice->Sample()->channels;
    // Other positions count bytes of 16-bit audio. In stereo a frame is 4 bytes, so 176400 becomes
    // frame 44100; a position inside a frame is rounded down to its start.
    if (!c->voice->SeekFrame(int64_t(position / QWORD(2 * channels))))
        return Fail(BASS_ERROR_POSITION, FALSE);
    return Ok(TRUE);
}

QWORD BASS_ChannelGetPosition(DWORD handle)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, QWORD(-1));
    if (c->kind == Kind::Music) {
        AudioDecoder* d = c->voice->Decoder();
        // Packed as in BASS_ChannelSetPosition. This is where the decoder stands, which runs ahead
        // of the mix by the frames waiting in the voice's block.
        return Ok(QWORD(DWORD(d->CurrentOrder() & 0xFFFF) | DWORD(d->CurrentRow() & 0xFFFF) << 16));
    }
    const int channels = c->voice->Decoder() ? c->voice->Decoder()->Channels() : c->voice->Sample()->channels;
    return Ok(QWORD(c->voice->PositionFrame()) * QWORD(2 * channels));
}

DWORD BASS_ChannelIsActive(DWORD handle)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    // An unknown handle also reads as stopped; only the error code tells the two apart.
    if (!c)
        return Fail(BASS_ERROR_HANDLE, BASS_ACTIVE_STOPPED);
    if (c->voice->IsPlaying())
        return Ok(BASS_ACTIVE_PLAYING);
    return Ok(c->voice->IsPaused() ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_STOPPED);
}

BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_ChannelSetFlags(%u,0x%x)", handle, flags);
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    // All the bits are stored, but only the loop bit changes how the channel plays.
    c->flags = flags;
    c->voice->SetLooping((flags & BASS_SAMPLE_LOOP) != 0);
    return Ok(TRUE);
}

BOOL BASS_ChannelSlideAttributes(DWORD handle, int freq, int volume, int pan, DWORD milliseconds)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_ChannelSlideAttributes(%u,%d,%d,%d,%u)", handle, freq, volume, pan, milliseconds);
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    // Frequency and pan move at once; the volume slides.
    if (freq != -1)
        c->voice->SetRate(freq);
    if (pan != -101)
        c->pan = std::clamp(pan, -100, 100);
    ApplyGain(*c);
    if (volume != -1) {
        // The voice glides from its gain now to the gain of the new volume.
        const int old = c->volume;
        c->volume = std::clamp(volume, 0, 100);
        // ChannelGain reads c->volume, so the new volume is put in for the calculation and the old
        // one restored for the ApplyGain that follows.
        const float target = ChannelGain(*c);
        c->volume = old;
        ApplyGain(*c);
        // The new volume is stored before the slide has run, so BASS_ChannelGetAttributes reports
        // the target from the start.
        c->volume = std::clamp(volume, 0, 100);
        // This has to follow ApplyGain, whose SetGain would cancel the slide. 500 ms become 22050
        // mixed frames; 0 ms sets the target at once.
        c->voice->SlideGain(target, int64_t(milliseconds) * kAudioMixRate / 1000);
    }
    return Ok(TRUE);
}

DWORD BASS_ChannelIsSliding(DWORD handle)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, DWORD(0));
    return Ok(DWORD(c->voice->IsSliding() ? 1 : 0));
}

DWORD BASS_ChannelGetLevel(DWORD handle)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, DWORD(-1));
    int left = 0, right = 0;
    c->voice->GetLevel(left, right);
    // Left in the low word and right in the high word. Peaks reach at most 32768, which fits 16
    // bits: left 1000 and right 32768 give 0x800003E8.
    return Ok(DWORD(left) | DWORD(right) << 16);
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user)
{
    Lock lock(AudioMixerMutex());
    (void)param;
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, HSYNC(0));
    // The type must equal BASS_SYNC_END exactly; with any further bit set the sync is refused.
    if (type != BASS_SYNC_END || !proc)
        return Fail(BASS_ERROR_ILLTYPE, HSYNC(0));
    const HSYNC id = S().nextSync++;
    // Syncs belong to the channel and vanish with it. The end callback installed in AddChannel
    // walks this map when the sound ends, so nothing has to be registered with the voice.
    c->syncs[id] = Sync{type, proc, user};
    return Ok(id);
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    if (c->syncs.erase(sync) == 0)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    return Ok(TRUE);
}

// Always fails: the error is BASS_ERROR_HANDLE for an unknown channel and BASS_ERROR_NOTAVAIL for
// a live one.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    Lock lock(AudioMixerMutex());
    (void)buffer, (void)length;
    if (!Find(handle))
        return Fail(BASS_ERROR_HANDLE, DWORD(-1));
    return Fail(BASS_ERROR_NOTAVAIL, DWORD(-1));
}

// BASS_ChannelSetFX never gives out an effect handle, so whatever is passed here is unknown.
// BASS_FXGetParameters answers the same way and leaves the buffer unwritten.
BOOL BASS_FXSetParameters(HFX fx, const void* parameters)
{
    Lock lock(AudioMixerMutex());
    (void)fx, (void)parameters;
    return Fail(BASS_ERROR_HANDLE, FALSE);
}

BOOL BASS_FXGetParameters(HFX fx, void* parameters)
{
    Lock lock(AudioMixerMutex());
    (void)fx, (void)parameters;
    return Fail(BASS_ERROR_HANDLE, FALSE);
}

HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority)
{
    Lock lock(AudioMixerMutex());
    (void)type, (void)priority;
    if (!Find(handle))
        return Fail(BASS_ERROR_HANDLE, HFX(0));
    return Fail(BASS_ERROR_NOFX, HFX(0)); // no effects in this build
}

BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx)
{
    Lock lock(AudioMixerMutex());
    (void)fx;
    if (!Find(handle))
        return Fail(BASS_ERROR_HANDLE, FALSE);
    return Fail(BASS_ERROR_HANDLE, FALSE);
}

// The 1.x shape, with a 32-bit offset. The 2.x one takes a 64-bit offset and a frequency that is
// only logged.
HMUSIC BASS_MusicLoad1(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_MusicLoad(%d,%u,%u,0x%x)", memory, offset, length, flags);
    return MusicLoad(memory, file, offset, length, flags);
}

HMUSIC BASS_MusicLoad2(BOOL memory, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD freq)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_MusicLoad(%d,%llu,%u,0x%x,%u)", memory, static_cast<unsigned long long>(offset), length, flags, freq);
    return MusicLoad(memory, file, offset, length, flags);
}

BOOL BASS_MusicFree(HMUSIC handle)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_MusicFree(%u)", handle);
    Channel* c = Find(handle);
    // Streams and sample channels live in the same map, so the kind is checked to keep their
    // handles from being freed as music.
    if (!c || c->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    FreeChannel(handle);
    return Ok(TRUE);
}

DWORD BASS_MusicGetAttribute(HMUSIC handle, DWORD attribute)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c || c->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, DWORD(-1));
    if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY)
        return Fail(BASS_ERROR_ILLTYPE, DWORD(-1));
    return Ok(DWORD(c->amplify));
}

BOOL BASS_MusicSetAttribute(HMUSIC handle, DWORD attribute, DWORD value)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_MusicSetAttribute(%u,%u,%d)", handle, attribute, int(value));
    Channel* c = Find(handle);
    if (!c || c->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY)
        return Fail(BASS_ERROR_ILLTYPE, FALSE);
    // A negative amplify arrives as a huge unsigned value: both ends are held to 0..100.
    c->amplify = int(value) < 0 ? 0 : int(std::min<DWORD>(value, 100));
    ApplyGain(*c);
    return Ok(TRUE);
}

HSTREAM BASS_StreamCreateFile(BOOL memory, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_StreamCreateFile(%d,%llu,%llu,0x%x)", memory, static_cast<unsigned long long>(offset),
        static_cast<unsigned long long>(length), flags);
    if (!NeedInit())
        return Fail(BASS_ERROR_INIT, HSTREAM(0));
    AudioBytes bytes;
    if (!LoadBytes(memory, file, offset, length, bytes))
        return Fail(BASS_ERROR_FILEOPEN, HSTREAM(0));
    // Any file we can decode makes a stream; a tracker module plays whole, as rendered sound,
    // without the order controls it has when loaded as music.
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(bytes);
    if (!decoder)
        return Fail(BASS_ERROR_FILEFORM, HSTREAM(0));
    return Ok(AddChannel(Kind::Stream, std::move(decoder), nullptr, flags));
}

BOOL BASS_StreamFree(HSTREAM handle)
{
    Lock lock(AudioMixerMutex());
    Log("BASS_StreamFree(%u)", handle);
    Channel* c = Find(handle);
    if (!c || c->kind != Kind::Stream)
        return Fail(BASS_ERROR_HANDLE, FALSE);
    FreeChannel(handle);
    return Ok(TRUE);
}

DWORD BASS_MusicGetOrders(HMUSIC handle)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c || c->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, DWORD(-1));
    // The decoder is used without a null check because Music channels are created only by
    // MusicLoad, which always has one.
    return Ok(DWORD(c->voice->Decoder()->OrderCount()));
}

DWORD BASS_MusicGetOrderPosition(HMUSIC handle)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c || c->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, DWORD(-1));
    AudioDecoder* d = c->voice->Decoder();
    return Ok(DWORD(d->CurrentOrder() & 0xFFFF) | DWORD(d->CurrentRow() & 0xFFFF) << 16);
}

// Decodes the whole sound into memory at once, so playing it later needs no decoder. The result is
// only a template: nothing can be heard until BASS_SampleGetChannel makes a channel from it.
HSAMPLE BASS_SampleLoad(BOOL memory, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags)
{
    Lock lock(AudioMixerMutex());
    if (!NeedInit())
        return Fail(BASS_ERROR_INIT, HSAMPLE(0));
    if (max < 1 || max > 65535)
        return Fail(BASS_ERROR_ILLPARAM, HSAMPLE(0));
    AudioBytes bytes;
    if (!LoadBytes(memory, file, offset, length, bytes))
        return Fail(BASS_ERROR_FILEOPEN, HSAMPLE(0));
    auto pcm = std::make_shared<PcmSample>();
    // A file that decodes to no audio at all counts as a format error, so a stored sample has at
    // least some data.
    if (!DecodeAudioFile(bytes, pcm->pcm, pcm->channels, pcm->rate) || pcm->pcm.empty())
        return Fail(BASS_ERROR_FILEFORM, HSAMPLE(0));
    BassState& s = S();
    const HSAMPLE handle = s.nextHandle++;
    Sample& sample = s.samples[handle];
    sample.pcm = pcm;
    sample.info.freq = DWORD(pcm->rate);
    sample.info.volume = 100;
    sample.info.flags = flags & BASS_SAMPLE_LOOP;
    // The length is in bytes, two per 16-bit value, and is held to what 32 bits can express.
    sample.info.length = DWORD(std::min<size_t>(pcm->pcm.size() * 2, 0xFFFFFFFFu));
    sample.info.max = max;
    return Ok(handle);
}

BOOL BASS_SampleFree(HSAMPLE handle)
{
    Lock lock(AudioMixerMutex());
    BassState& s = S();
    auto it = s.samples.find(handle);
    if (it == s.samples.end())
        return Fail(BASS_ERROR_HANDLE, FALSE);
    // The channels are erased directly, without FreeChannel, because the list it would tidy
    // disappears with the sample.
    for (DWORD channel : std::vector<DWORD>(it->second.channels))
        s.channels.erase(channel);
    s.samples.erase(handle);
    return Ok(TRUE);
}

BOOL BASS_SampleSetInfo(HSAMPLE handle, const BASS_SAMPLE* info)
{
    Lock lock(AudioMixerMutex());
    auto it = S().samples.find(handle);
    if (it == S().samples.end() || !info)
        return Fail(info ? BASS_ERROR_HANDLE : BASS_ERROR_ILLPARAM, FALSE);
    // The new values serve as defaults for channels made afterwards; existing ones keep theirs.
    // The length stays as loaded. Frequency 0 becomes 100 here, so it does not select the sample's
    // own rate.
    BASS_SAMPLE& mine = it->second.info;
    mine.freq = std::clamp<DWORD>(info->freq, 100, 200000);
    mine.volume = std::min<DWORD>(info->volume, 100);
    mine.pan = std::clamp(info->pan, -100, 100);
    mine.flags = info->flags & BASS_SAMPLE_LOOP;
    mine.max = std::clamp<DWORD>(info->max, 1, 65535);
    return Ok(TRUE);
}

BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info)
{
    Lock lock(AudioMixerMutex());
    auto it = S().samples.find(handle);
    if (it == S().samples.end() || !info)
        return Fail(info ? BASS_ERROR_HANDLE : BASS_ERROR_ILLPARAM, FALSE);
    *info = it->second.info;
    return Ok(TRUE);
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew)
{
    Lock lock(AudioMixerMutex());
    BassState& s = S();
    auto it = s.samples.find(handle);
    if (it == s.samples.end())
        return Fail(BASS_ERROR_HANDLE, HCHANNEL(0));
    Sample& sample = it->second;
    // With max 1 and onlyNew unset, each call frees the channel made before, and the handle to
    // that one stops working.
    if (sample.channels.size() >= sample.info.max) {
        if (onlyNew)
            return Fail(BASS_ERROR_NOCHAN, HCHANNEL(0));
        FreeChannel(sample.channels.front()); // the oldest gives way
    }
    const HCHANNEL channel = AddChannel(Kind::SampleChannel, nullptr, sample.pcm, sample.info.flags);
    Channel& c = s.channels[channel];
    // The back link lets FreeChannel find the list this channel is entered in.
    c.sample = handle;
    c.volume = int(sample.info.volume);
    c.pan = sample.info.pan;
    c.voice->SetRate(int(sample.info.freq));
    // AddChannel set the gain before the sample's volume and pan were copied in, so it is worked
    // out again.
    ApplyGain(c);
    sample.channels.push_back(channel);
    return Ok(channel);
}

BOOL BASS_SampleStop(HSAMPLE handle)
{
    Lock lock(AudioMixerMutex());
    auto it = S().samples.find(handle);
    if (it == S().samples.end())
        return Fail(BASS_ERROR_HANDLE, FALSE);
    for (DWORD channel : it->second.channels)
        if (Channel* c = Find(channel))
            c->voice->Stop();
    return Ok(TRUE);
}

int BASS_ErrorGetCode()
{
    // Reading the code does not clear it; it stays until the next call that goes through Ok or
    // Fail.
    Lock lock(AudioMixerMutex());
    return S().error;
}

HPLUGIN BASS_PluginLoad(const char* file, DWORD flags)
{
    Lock lock(AudioMixerMutex());
    (void)file, (void)flags;
    return Fail(BASS_ERROR_FILEOPEN, HPLUGIN(0)); // every format is built in
}

QWORD BASS_ChannelGetLength(DWORD handle)
{
    Lock lock(AudioMixerMutex());
    Channel* c = Find(handle);
    if (!c)
        return Fail(BASS_ERROR_HANDLE, QWORD(-1));
    // A module's length is its number of orders, in keeping with its positions; other channels
    // answer in bytes.
    if (c->kind == Kind::Music)
        return Ok(QWORD(c->voice->Decoder()->OrderCount()));
    AudioDecoder* d = c->voice->Decoder();
    const int64_t frames = d ? d->LengthFrames() : c->voice->Sample()->Frames();
    const int channels = d ? d->Channels() : c->voice->Sample()->channels;
    // A negative count from the decoder is passed on as not available. Otherwise 88200 stereo
    // frames give 352800 bytes.
    if (frames < 0)
        return Fail(BASS_ERROR_NOTAVAIL, QWORD(-1));
    return Ok(QWORD(frames) * QWORD(2 * channels));
}

BOOL BASS_ChannelPreBuf(DWORD handle, DWORD length)
{
    Lock lock(AudioMixerMutex());
    (void)length;
    if (!Find(handle))
        return Fail(BASS_ERROR_HANDLE, FALSE);
    return Ok(TRUE); // decoding happens as the mix asks for it
}

// ---- The library by name -------------------------------------------------------------------

namespace {

// One name with its address in each interface. Where the signature differs, as for BASS_Init and
// BASS_MusicLoad, the two columns hold different functions.
struct Entry {
    const char* name;
    void* v1; // null: the 1.x interface lacks it
    void* v2; // null: the 2.x interface lacks it
};

// Drops the signature so that all functions fit one table. The caller must cast back to the exact
// type for the interface version in use.
template <typename F>
void* P(F* f)
{
    return reinterpret_cast<void*>(f);
}

const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = {
        {"BASS_Init", P(&BASS_Init1), P(&BASS_Init2)},
        {"BASS_Free", P(&BASS_Free), P(&BASS_Free)},
        {"BASS_Stop", P(&BASS_Stop), P(&BASS_Stop)},
        {"BASS_Start", P(&BASS_Start), P(&BASS_Start)},
        {"BASS_SetGlobalVolumes", P(&BASS_SetGlobalVolumes), nullptr},
        {"BASS_SetVolume", P(&BASS_SetVolume), P(&BASS_SetVolume)},
        {"BASS_SetConfig", nullptr, P(&BASS_SetConfig)},
        {"BASS_GetConfig", nullptr, P(&BASS_GetConfig)},
        {"BASS_GetVolume", P(&BASS_GetVolume), P(&BASS_GetVolume)},
        {"BASS_GetInfo", P(&BASS_GetInfo), P(&BASS_GetInfo)},
        {"BASS_GetVersion", P(&BASS_GetVersion), P(&BASS_GetVersion)},
        {"BASS_ChannelStop", P(&BASS_ChannelStop), P(&BASS_ChannelStop)},
        {"BASS_ChannelPlay", P(&BASS_ChannelPlay), P(&BASS_ChannelPlay)},
        {"BASS_ChannelPause", P(&BASS_ChannelPause), P(&BASS_ChannelPause)},
        {"BASS_ChannelSetAttributes", P(&BASS_ChannelSetAttributes), P(&BASS_ChannelSetAttributes)},
        {"BASS_ChannelGetAttributes", P(&BASS_ChannelGetAttributes), P(&BASS_ChannelGetAttributes)},
        {"BASS_ChannelSetPosition", P(&BASS_ChannelSetPosition), P(&BASS_ChannelSetPosition)},
        {"BASS_ChannelGetPosition", P(&BASS_ChannelGetPosition), P(&BASS_ChannelGetPosition)},
        {"BASS_ChannelIsActive", P(&BASS_ChannelIsActive), P(&BASS_ChannelIsActive)},
        {"BASS_ChannelSetFlags", P(&BASS_ChannelSetFlags), P(&BASS_ChannelSetFlags)},
        {"BASS_ChannelSlideAttributes", P(&BASS_ChannelSlideAttributes), P(&BASS_ChannelSlideAttributes)},
        {"BASS_ChannelIsSliding", P(&BASS_ChannelIsSliding), P(&BASS_ChannelIsSliding)},
        {"BASS_ChannelGetLevel", P(&BASS_ChannelGetLevel), P(&BASS_ChannelGetLevel)},
        {"BASS_ChannelSetSync", P(&BASS_ChannelSetSync), P(&BASS_ChannelSetSync)},
        {"BASS_ChannelRemoveSync", P(&BASS_ChannelRemoveSync), P(&BASS_ChannelRemoveSync)},
        {"BASS_ChannelGetData", P(&BASS_ChannelGetData), P(&BASS_ChannelGetData)},
        {"BASS_FXSetParameters", P(&BASS_FXSetParameters), P(&BASS_FXSetParameters)},
        {"BASS_FXGetParameters", P(&BASS_FXGetParameters), P(&BASS_FXGetParameters)},
        {"BASS_ChannelSetFX", P(&BASS_ChannelSetFX), P(&BASS_ChannelSetFX)},
        {"BASS_ChannelRemoveFX", P(&BASS_ChannelRemoveFX), P(&BASS_ChannelRemoveFX)},
        {"BASS_MusicLoad", P(&BASS_MusicLoad1), P(&BASS_MusicLoad2)},
        {"BASS_MusicFree", P(&BASS_MusicFree), P(&BASS_MusicFree)},
        {"BASS_MusicGetAttribute", P(&BASS_MusicGetAttribute), P(&BASS_MusicGetAttribute)},
        {"BASS_MusicSetAttribute", P(&BASS_MusicSetAttribute), P(&BASS_MusicSetAttribute)},
        {"BASS_StreamCreateFile", P(&BASS_StreamCreateFile), P(&BASS_StreamCreateFile)},
        {"BASS_StreamFree", P(&BASS_StreamFree), P(&BASS_StreamFree)},
        {"BASS_MusicGetOrders", P(&BASS_MusicGetOrders), P(&BASS_MusicGetOrders)},
        {"BASS_MusicGetOrderPosition", P(&BASS_MusicGetOrderPosition), P(&BASS_MusicGetOrderPosition)},
        {"BASS_SampleLoad", P(&BASS_SampleLoad), P(&BASS_SampleLoad)},
        {"BASS_SampleFree", P(&BASS_SampleFree), P(&BASS_SampleFree)},
        {"BASS_SampleSetInfo", P(&BASS_SampleSetInfo), P(&BASS_SampleSetInfo)},
        {"BASS_SampleGetInfo", P(&BASS_SampleGetInfo), P(&BASS_SampleGetInfo)},
        {"BASS_SampleGetChannel", P(&BASS_SampleGetChannel), P(&BASS_SampleGetChannel)},
        {"BASS_SampleStop", P(&BASS_SampleStop), P(&BASS_SampleStop)},
        {"BASS_ErrorGetCode", P(&BASS_ErrorGetCode), P(&BASS_ErrorGetCode)},
        {"BASS_PluginLoad", nullptr, P(&BASS_PluginLoad)},
        {"BASS_ChannelGetLength", nullptr, P(&BASS_ChannelGetLength)},
        {"BASS_ChannelPreBuf", nullptr, P(&BASS_ChannelPreBuf)},
    };
    return entries;
}

// Only the address counts: it is the non-null library handle that the functions below compare
// with.
int gLibraryToken = 0;

} // namespace

void* BassLoadLibrary(const char* path)
{
    Lock lock(AudioMixerMutex());
    (void)path;
    if (!S().config.libraryPresent)
        return nullptr;
    // Each load returns the same handle and is merely counted.
    ++S().libraries;
    return &gLibraryToken;
}

void BassFreeLibrary(void* library)
{
    // Freeing the library only lowers the count. Channels and samples live on until BASS_Free or
    // BassResetConfig.
    Lock lock(AudioMixerMutex());
    if (library == &gLibraryToken && S().libraries > 0)
        --S().libraries;
}

void* BassGetProcAddress(void* library, const char* name)
{
    Lock lock(AudioMixerMutex());
    BassState& s = S();
    // Names listed in removedNames are reported as not found, just like unknown ones, so a library
    // without some functions can be imitated.
    if (library != &gLibraryToken || !name || !s.config.libraryPresent || s.config.removedNames.count(name))
        return nullptr;
    for (const Entry& e : Entries())
        if (std::strcmp(e.name, name) == 0)
            return s.config.interfaceVersion == 1 ? e.v1 : e.v2;
    return nullptr;
}

// The reference is used after the lock is gone, so the caller has to keep changes apart from other
// calls. `headless` is read only by Init and has no effect on an output already open.
BassConfig& BassGetConfig()
{
    Lock lock(AudioMixerMutex());
    return S().config;
}

// Brings handles, volumes, log and config back to their starting values, whether or not the
// library was initialised. Handles count from 1 again, so old ones may match new objects. As in
// BASS_Free, the device is closed after the lock is released.
void BassResetConfig()
{
    BassState& s = S();
    bool close = false;
    {
        Lock lock(AudioMixerMutex());
        FreeEverything();
        close = s.outputOpen;
        s.outputOpen = false;
        s.initialised = false;
        s.started = true;
        s.config = EnvironmentConfig();
        s.error = BASS_OK;
        s.globalMusic = s.globalSample = s.globalStream = 100;
        s.outputVolume = 100;
        s.bufferMs = 500;
        s.nextHandle = 1;
        s.nextSync = 1;
        s.log.clear();
    }
    if (close)
        AudioMixerCloseOutput();
}

std::string BassTakeCallLog()
{
    Lock lock(AudioMixerMutex());
    std::string log;
    // The swap empties the stored log, so each line is handed out once.
    log.swap(S().log);
    return log;
}

int BassLiveHandleCount()
{
    Lock lock(AudioMixerMutex());
    // A sample and each of its channels count separately: one sample with two channels makes 3.
    return int(S().channels.size() + S().samples.size());
}
