/*
 * Plays DirectSound buffers through a shared software mixer and lets tests make calls fail, count
 * them and count live objects. DirectSoundCreate opens the output and returns the object that
 * makes buffers; each secondary buffer registers as a mixer voice, and the mixer calls its MixInto
 * to add its next frames. Play, Stop and the setters only change fields, which the next MixInto
 * reads. The mixer's recursive lock guards these fields, so audio thread and callers take turns.
 * Duplicated buffers share their samples but have their own position, volume, pan and rate, while
 * a primary buffer holds settings and is never mixed.
 */
#include "platform/DirectSound.h"
#include "platform/Platform.h"

#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// One failure asked for by a test: `skip` calls pass, then `count` calls answer `result`. A
// negative count never runs out; zero means the rule is spent.
struct FailRule {
    HRESULT result;
    int skip;
    int count;
};

// Held through a shared pointer, so the samples live until the last buffer that uses them is gone.
struct SampleMemory {
    std::vector<uint8_t> bytes;
};

class SoundImpl;
class BufferImpl;

// The mixer's lock guards every buffer's play state and the test controls; SDL's audio thread
// takes it for each block it mixes.
struct GlobalState {
    // Recursive because calls nest: DuplicateSoundBuffer holds it while the BufferImpl constructor
    // takes it again.
    std::recursive_mutex& mutex = AudioMixerMutex();
    DirectSoundConfig config;
    bool configLoaded = false;
    std::map<std::string, std::vector<FailRule>> failures;
    std::map<std::string, int> callCounts;
    // Sound objects and buffers together, primary ones included.
    int liveObjects = 0;
    DWORD waveOutVolume = 0xFFFF;
};

GlobalState& State()
{
    static GlobalState* state = new GlobalState(); // outlives SDL's thread at exit
    return *state;
}

DirectSoundConfig EnvironmentConfig()
{
    DirectSoundConfig config;
    config.headless = Orvo::Platform::HeadlessRequested();
    return config;
}

// Reads the environment on first use only, so changes made through the returned reference last
// until DirectSoundResetConfig.
DirectSoundConfig& Config()
{
    GlobalState& s = State();
    if (!s.configLoaded) {
        s.config = EnvironmentConfig();
        s.configLoaded = true;
    }
    return s.config;
}

// Counts the call and answers the failure a test asked for, or DS_OK.
HRESULT Check(const char* call)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Counted before the rules are looked at, so calls made to fail count too.
    ++s.callCounts[call];
    auto it = s.failures.find(call);
    if (it == s.failures.end())
        return DS_OK;
    // The first unspent rule decides. With skip 2 and count 1, calls one and two pass, the third
    // fails and later ones pass. While a rule is still skipping, those behind it wait with their
    // own skips untouched.
    for (FailRule& rule : it->second) {
        if (rule.count == 0)
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            return DS_OK;
        }
        // A negative count is left alone and so fails every later call.
        if (rule.count > 0)
            --rule.count;
        return rule.result;
    }
    return DS_OK;
}

// An accepted format has a block size of at least 1, on which the divisions by nBlockAlign in
// positions and mixing rely. Stereo at 16 bits needs 2 * 16 / 8 = 4. The average byte rate is not
// checked.
bool ValidPcmFormat(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// One sound buffer, which is also a voice of the mixer. It starts stopped at frame 0 with one
// reference, which belongs to the caller.
class BufferImpl final : public IDirectSoundBuffer, public MixerVoice {
public:
    BufferImpl(SoundImpl* owner, bool primary, DWORD flags, const WAVEFORMATEX& format,
               std::shared_ptr<SampleMemory> memory)
        : mOwner(owner), mPrimary(primary), mFlags(flags), mFormat(format), mMemory(std::move(memory)),
          mFrequency(format.nSamplesPerSec)
    {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // The voice is added in the body, after the initialisers have set every field, so the
        // mixer cannot meet a half-built buffer.
        if (!mPrimary)
            AudioMixerAddVoice(this);
        ++s.liveObjects;
    }

    uint32_t AddRef() override
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        return ++mRefs;
    }
    uint32_t Release() override;

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        HRESULT hr = Check("GetCurrentPosition");
        if (FAILED(hr))
            return hr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        // Only whole frames count: position 100.5 with 4-byte frames gives byte 400. Play and
        // write cursors are the same here, and a primary buffer stands at 0.
        DWORD bytes = mPrimary ? 0 : DWORD((mPosition >> kAudioFractionBits) * mFormat.nBlockAlign);
        if (play)
            *play = bytes;
        if (write)
            *write = bytes;
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (!format || size < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        *format = mFormat;
        if (written)
            *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override
    {
        if (!volume)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        *volume = mVolume;
        return DS_OK;
    }
    HRESULT GetPan(LONG* pan) override
    {
        if (!pan)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        *pan = mPan;
        return DS_OK;
    }
    HRESULT GetFrequency(DWORD* frequency) override
    {
        HRESULT hr = Check("GetFrequency");
        if (FAILED(hr))
            return hr;
        if (!frequency)
            return DSERR_INVALIDPARAM;
        if (mPrimary)
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        *frequency = mFrequency;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        HRESULT hr = Check("GetStatus");
        if (FAILED(hr))
            return hr;
        if (!status)
            return DSERR_INVALIDPARAM;
        // mLooping keeps its value after Stop, so looping is reported only together with playing.
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        *status = (mPlaying ? DSBSTATUS_PLAYING : 0) | (mPlaying && mLooping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    // Gives direct pointers into the samples, which every duplicate of this buffer plays as well.
    // The buffer is treated as a ring: in 1000 bytes, a lock of 300 at offset 800 gives 200 bytes
    // there and 100 at the start.
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags) override
    {
        HRESULT hr = Check("Lock");
        if (FAILED(hr))
            return hr;
        if (mPrimary || !part1 || !bytes1)
            return DSERR_INVALIDCALL;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        DWORD size = DWORD(mMemory->bytes.size());
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        }
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        DWORD first = std::min(bytes, size - offset);
        *part1 = mMemory->bytes.data() + offset;
        *bytes1 = first;
        if (first < bytes) {
            // A range that wraps cannot be described without the second part; this failure is not
            // counted as a lock.
            if (!part2 || !bytes2)
                return DSERR_INVALIDPARAM;
            *part2 = mMemory->bytes.data();
            *bytes2 = bytes - first;
        } else {
            if (part2)
                *part2 = nullptr;
            if (bytes2)
                *bytes2 = 0;
        }
        // Each successful Lock allows one Unlock.
        ++mLocks;
        return DS_OK;
    }
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override
    {
        HRESULT hr = Check("Play");
        if (FAILED(hr))
            return hr;
        if (reserved != 0 || priority != 0)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        // The position is not touched: a stopped buffer resumes where it was, and one already
        // playing only takes the new looping flag.
        mPlaying = true;
        mLooping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        HRESULT hr = Check("SetCurrentPosition");
        if (FAILED(hr))
            return hr;
        if (mPrimary)
            return DSERR_INVALIDCALL;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        if (position >= mMemory->bytes.size())
            return DSERR_INVALIDPARAM;
        // Rounds down to a whole frame and clears the fraction: byte 7 with 4-byte frames becomes
        // frame 1, which is byte 4. Whether the buffer plays does not change.
        mPosition = uint64_t(position / mFormat.nBlockAlign) << kAudioFractionBits;
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override
    {
        HRESULT hr = Check("SetVolume");
        if (FAILED(hr))
            return hr;
        // A secondary buffer must have been created with the control flag. The primary needs none,
        // but since it is not mixed, its volume is only kept for GetVolume.
        if (!(mFlags & DSBCAPS_CTRLVOLUME) && !mPrimary)
            return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        mVolume = volume;
        return DS_OK;
    }
    HRESULT SetPan(LONG pan) override
    {
        HRESULT hr = Check("SetPan");
        if (FAILED(hr))
            return hr;
        // The same rule as for the volume: a flag for secondary buffers, and a value merely kept
        // on the primary.
        if (!(mFlags & DSBCAPS_CTRLPAN) && !mPrimary)
            return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        mPan = pan;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD frequency) override
    {
        HRESULT hr = Check("SetFrequency");
        if (FAILED(hr))
            return hr;
        if (mPrimary || !(mFlags & DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        // Zero restores the rate of the buffer's own format, which then passes the range check
        // like any other.
        if (frequency == 0)
            frequency = mFormat.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        // MixInto works out its step anew for each block, so the new rate is heard from the next
        // block on.
        mFrequency = frequency;
        return DS_OK;
    }
    HRESULT Stop() override
    {
        HRESULT hr = Check("Stop");
        if (FAILED(hr))
            return hr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        // Only the flag changes; the position stays for a later Play.
        mPlaying = false;
        return DS_OK;
    }
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override
    {
        HRESULT hr = Check("Unlock");
        if (FAILED(hr))
            return hr;
        (void)bytes1, (void)part2, (void)bytes2;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        // The caller wrote straight into the samples, so nothing is copied back and the sizes are
        // ignored. Only an open lock and a non-null first part are required.
        if (mLocks == 0 || !part1)
            return DSERR_INVALIDPARAM;
        --mLocks;
        return DS_OK;
    }

    // Adds this buffer's next frames into the mix; the caller holds the lock.
    void MixInto(float* mix, int frames) override
    {
        if (mPrimary || !mPlaying || mMemory->bytes.empty())
            return;
        // Bytes at the end that do not fill a frame are never played.
        const uint64_t frameCount = mMemory->bytes.size() / mFormat.nBlockAlign;
        // Without a whole frame the wrapping below would divide by zero, so the buffer is stopped
        // instead.
        if (frameCount == 0) {
            mPlaying = false;
            return;
        }
        float left = 0, right = 0;
        // Pan and volume gains multiply, which adds their decibels.
        DirectSoundPanGains(mPan, &left, &right);
        const float gain = DirectSoundVolumeGain(mVolume);
        left *= gain;
        right *= gain;
        constexpr uint64_t kOne = uint64_t(1) << kAudioFractionBits;
        // Source frames per output frame in 32.32 fixed point: 22050 Hz in a 44100 Hz mix gives
        // 0x80000000, half a frame. The rate is widened to 64 bits first, because the shift would
        // push it out of a 32-bit value.
        const uint64_t step = (uint64_t(mFrequency) << kAudioFractionBits) / kDirectSoundMixRate;
        const uint8_t* data = mMemory->bytes.data();
        const bool stereo = mFormat.nChannels == 2;
        const bool wide = mFormat.wBitsPerSample == 16;
        // At the mix rate a 16-bit buffer is added run by run, without resampling.
        if (wide && step == kOne && (mPosition & (kOne - 1)) == 0) {
            // Each run ends at the buffer's end or the block's. A looping buffer of 100 frames at
            // position 90 fills a block of 256 with runs of 10, 100, 100 and 46, and leaves the
            // position at 46.
            int done = 0;
            while (done < frames) {
                uint64_t frame = mPosition >> kAudioFractionBits;
                // A run may leave the position exactly at the end, and only the next need for a
                // frame settles it. A buffer played once that ends together with a block therefore
                // still counts as playing until the next block; it is then rewound, so another
                // Play starts from the beginning.
                if (frame >= frameCount) {
                    if (!mLooping) {
                        mPlaying = false;
                        mPosition = 0;
                        return;
                    }
                    frame %= frameCount;
                }
                const int run = int(std::min<uint64_t>(uint64_t(frames - done), frameCount - frame));
                // The mix is interleaved stereo, hence two floats for each frame already done.
                AudioMixerAddPcm16(mix + 2 * done,
                                   reinterpret_cast<const int16_t*>(data + frame * mFormat.nBlockAlign), run,
                                   mFormat.nChannels, left, right);
                done += run;
                mPosition = (frame + uint64_t(run)) << kAudioFractionBits;
            }
            return;
        }
        // Frame k of the buffer; a looping buffer wraps around, one that plays once holds its
        // first and last frames beyond its ends.
        const auto read = [&](int64_t k, float& l, float& r) {
            const int64_t count = int64_t(frameCount);
            // C++ keeps the sign in a remainder, so the count is added before the second one:
            // frame -1 of 100 gives -1, then 99. Without looping, frame -1 becomes 0 and frame 100
            // becomes 99.
            if (k < 0 || k >= count)
                k = mLooping ? ((k % count) + count) % count : std::clamp<int64_t>(k, 0, count - 1);
            const uint8_t* p = data + uint64_t(k) * mFormat.nBlockAlign;
            if (wide) {
                // Samples are stored low byte first; the cast to int16_t restores the sign. Mono
                // uses the same value for both sides.
                l = float(int16_t(uint16_t(p[0] | (p[1] << 8))));
                r = stereo ? float(int16_t(uint16_t(p[2] | (p[3] << 8)))) : l;
            } else {
                // 8-bit samples are unsigned with silence at 128, and are brought to the 16-bit
                // scale: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
                l = float((int(p[0]) - 128) * 256);
                r = stereo ? float((int(p[1]) - 128) * 256) : l;
            }
        };
        for (int i = 0; i < frames; ++i) {
            uint64_t frame = mPosition >> kAudioFractionBits;
            if (frame >= frameCount) {
                if (!mLooping) {
                    mPlaying = false;
                    mPosition = 0;
                    return;
                }
                // Takes off whole buffer lengths and keeps the fraction, so a loop has no jump in
                // phase: in 100 frames, position 250.25 becomes 50.25. A large step may pass the
                // end more than once, hence the division.
                mPosition -= (frameCount << kAudioFractionBits) * (frame / frameCount);
                frame = mPosition >> kAudioFractionBits;
            }
            float l[4], r[4];
            // The cubic needs one frame before the current one and two after it; `read` deals with
            // those beyond the ends.
            for (int j = 0; j < 4; ++j)
                read(int64_t(frame) + j - 1, l[j], r[j]);
            // The low 32 bits are the fraction of a frame, so 0x80000000 gives 0.5.
            const float t = float(uint32_t(mPosition)) * (1.0f / 4294967296.0f);
            mix[2 * i] += AudioMixerCubic(l[0], l[1], l[2], l[3], t) * left;
            mix[2 * i + 1] += AudioMixerCubic(r[0], r[1], r[2], r[3], t) * right;
            mPosition += step;
        }
    }

    // Not a counted reference. SetFormat reads the cooperative level through it, so the sound
    // object must still exist at that call.
    SoundImpl* mOwner;
    bool mPrimary;
    DWORD mFlags;
    WAVEFORMATEX mFormat;
    std::shared_ptr<SampleMemory> mMemory;
    DWORD mFrequency;
    // In hundredths of a decibel, as the pan is; 0 leaves the samples at full level.
    LONG mVolume = 0;
    LONG mPan = 0;
    bool mPlaying = false;
    bool mLooping = false;
    uint64_t mPosition = 0; // frames in 32.32 fixed point
    int mLocks = 0;
    uint32_t mRefs = 1;
};

// The sound object: makes buffers, keeps the cooperative level and owns one opening of the mixer's
// output.
class SoundImpl final : public IDirectSound {
public:
    SoundImpl()
    {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        ++s.liveObjects;
    }

    bool OpenOutput()
    {
        // The result is remembered so that Release closes the output only if this object opened
        // it.
        mOutputOpen = AudioMixerOpenOutput(Config().headless);
        return mOutputOpen;
    }

    uint32_t AddRef() override
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        return ++mRefs;
    }
    uint32_t Release() override
    {
        GlobalState& s = State();
        std::unique_lock<std::recursive_mutex> lock(s.mutex);
        uint32_t left = --mRefs;
        if (left == 0) {
            --s.liveObjects;
            // Copied out first, because the member is gone after the delete. The lock may outlive
            // the object, since its mutex belongs to the global state.
            const bool close = mOutputOpen;
            delete this;
            lock.unlock(); // SDL waits for its thread, which takes the lock to mix
            if (close)
                AudioMixerCloseOutput();
        }
        return left;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void* outer) override
    {
        HRESULT hr = Check("CreateSoundBuffer");
        if (FAILED(hr))
            return hr;
        if (outer)
            return DSERR_NOAGGREGATION;
        if (!out)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!desc || (desc->dwSize != kDSBufferDescSize && desc->dwSize != sizeof(DSBUFFERDESC)))
            return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer takes neither size nor format from the description; its format is
            // changed later through SetFormat.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            // The starting format is 16-bit stereo at 22050 Hz: 4 bytes a frame, 88200 bytes a
            // second. The sample memory stays empty.
            WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
            *out = new BufferImpl(this, true, desc->dwFlags, format, std::make_shared<SampleMemory>());
            return DS_OK;
        }
        if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        if (!ValidPcmFormat(*desc->lpwfxFormat))
            return DSERR_BADFORMAT;
        auto memory = std::make_shared<SampleMemory>();
        // The size comes from the caller, so running out of memory is answered with an error code
        // and no exception leaves the call.
        try {
            memory->bytes.assign(desc->dwBufferBytes, 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        *out = new BufferImpl(this, false, desc->dwFlags, *desc->lpwfxFormat, std::move(memory));
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** out) override
    {
        HRESULT hr = Check("DuplicateSoundBuffer");
        if (FAILED(hr))
            return hr;
        if (!source || !out)
            return DSERR_INVALIDPARAM;
        // The cast is unchecked: the source must be a buffer made by this implementation.
        auto* from = static_cast<BufferImpl*>(source);
        if (from->mPrimary)
            return DSERR_INVALIDCALL;
        // Held over both construction and copying. The constructor already adds the voice to the
        // mixer, and the audio thread must not see it before its rate, volume and pan are set. The
        // copy starts stopped at frame 0, whatever the source is doing.
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        auto* copy = new BufferImpl(this, false, from->mFlags, from->mFormat, from->mMemory);
        copy->mFrequency = from->mFrequency;
        copy->mVolume = from->mVolume;
        copy->mPan = from->mPan;
        *out = copy;
        return DS_OK;
    }
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        HRESULT hr = Check("SetCooperativeLevel");
        if (FAILED(hr))
            return hr;
        if (!window || level < DSSCL_NORMAL || level > 4)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        // Its use here is in SetFormat, which requires at least DSSCL_PRIORITY.
        mLevel = level;
        return DS_OK;
    }

    DWORD mLevel = 0;
    uint32_t mRefs = 1;
    bool mOutputOpen = false;
};

// The voice leaves the mixer before the delete and under the same lock, so no block being mixed
// can still call into this buffer.
uint32_t BufferImpl::Release()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    uint32_t left = --mRefs;
    if (left == 0) {
        if (!mPrimary)
            AudioMixerRemoveVoice(this);
        --s.liveObjects;
        delete this;
    }
    return left;
}

// Defined after SoundImpl because it reads the owner's level. Only the primary accepts a format; a
// secondary buffer keeps the one it was created with.
HRESULT BufferImpl::SetFormat(const WAVEFORMATEX* format)
{
    HRESULT hr = Check("SetFormat");
    if (FAILED(hr))
        return hr;
    if (!mPrimary)
        return DSERR_INVALIDCALL;
    if (!format)
        return DSERR_INVALIDPARAM;
    if (mOwner->mLevel < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    if (!ValidPcmFormat(*format))
        return DSERR_BADFORMAT;
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    // The mix itself stays at 44100 Hz stereo; the format is kept for GetFormat.
    mFormat = *format;
    return DS_OK;
}

} // namespace

// Only the default device exists here, so a device GUID is refused.
HRESULT DirectSoundCreate(GUID* device, IDirectSound** out, void* outer)
{
    HRESULT hr = Check("DirectSoundCreate");
    if (FAILED(hr))
        return hr;
    if (device || !out)
        return DSERR_INVALIDPARAM;
    if (outer)
        return DSERR_NOAGGREGATION;
    *out = nullptr;
    auto* sound = new SoundImpl();
    if (!sound->OpenOutput()) {
        // Drops the only reference, which deletes the object and takes it off the live count. Its
        // output never opened, so none is closed, and *out stays null.
        sound->Release();
        return DSERR_NODRIVER;
    }
    *out = sound;
    return DS_OK;
}

// Stands in for a lookup in the DirectSound library: it knows one name, and finds nothing at all
// when the config says that the library is absent.
void* DirectSoundGetProcAddress(const char* name)
{
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        if (!Config().libraryPresent)
            return nullptr;
    }
    if (name && std::strcmp(name, "DirectSoundCreate") == 0)
        return reinterpret_cast<void*>(static_cast<DirectSoundCreateProc>(&DirectSoundCreate));
    return nullptr;
}

DWORD WaveOutGetVolumeControl()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return State().waveOutVolume;
}

void WaveOutSetVolumeControl(DWORD value)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    // Values above 0xFFFF are cut to full volume. The gain is linear, so 0x8000 gives about 0.5.
    State().waveOutVolume = std::min<DWORD>(value, 0xFFFF);
    AudioMixerSetMasterGain(float(State().waveOutVolume) / 65535.0f);
}

// Turns hundredths of a decibel into a factor: -2000 gives 0.1 and -600 about 0.5. The minimum is
// exact silence, where the formula would leave a small rest, and values above 0 do not amplify.
float DirectSoundVolumeGain(LONG volume)
{
    if (volume <= DSBVOLUME_MIN)
        return 0.0f;
    if (volume >= 0)
        return 1.0f;
    return float(std::pow(10.0, double(volume) / 2000.0));
}

// The side panned towards stays at full level: a pan of 1000 gives about 0.316 on the left and 1
// on the right, and 0 leaves both at 1.
void DirectSoundPanGains(LONG pan, float* left, float* right)
{
    // A positive pan takes decibels off the left side, a negative one off the right.
    *left = pan > 0 ? DirectSoundVolumeGain(-pan) : 1.0f;
    *right = pan < 0 ? DirectSoundVolumeGain(pan) : 1.0f;
}

void DirectSoundMix(int16_t* out, int frames)
{
    AudioMixerMix(out, frames);
}

// Returns the live config, not a copy. `headless` is read when DirectSoundCreate opens the output,
// so it has to be set before that call.
DirectSoundConfig& DirectSoundGetConfig()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return Config();
}

// Reads the environment again and drops rules, counts and volume. The live object count stays,
// because those objects still exist.
void DirectSoundResetConfig()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.config = EnvironmentConfig();
    s.configLoaded = true;
    s.failures.clear();
    s.callCounts.clear();
    s.waveOutVolume = 0xFFFF;
    AudioMixerSetMasterGain(1.0f);
}

// Adds a rule behind earlier ones for the same call. The name must be the exact text passed to
// Check, such as "Play" or "CreateSoundBuffer"; with any other the rule never applies.
void DirectSoundFailCall(const std::string& call, HRESULT result, int skip, int count)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().failures[call].push_back(FailRule{result, skip, count});
}

// Removes the rules only; the call counts go on.
void DirectSoundClearFailures()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().failures.clear();
}

int DirectSoundCallCount(const std::string& call)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    // Looked up with find, so asking about a call that was never made adds no entry.
    auto it = State().callCounts.find(call);
    return it == State().callCounts.end() ? 0 : it->second;
}

// Returns to zero once every sound object and buffer has been released, so a test can use it to
// find leaks.
int DirectSoundLiveObjectCount()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return State().liveObjects;
}

bool DirectSoundHasOutputDevice()
{
    return AudioMixerHasOutputDevice();
}
