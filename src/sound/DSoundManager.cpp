/*
 * Keeps loaded sounds in numbered slots and hands out playing copies of them through a fixed set
 * of channels. LoadSound fills a slot from the first file format that works, GetSoundInstance
 * duplicates the slot's buffer into a free channel, and finished channels are reclaimed while
 * searching for the next one. The manager owns both slots and channels, and channels must go
 * before the sounds they were copied from. Without DirectSound, loads succeed and instances are
 * silent, so callers need no special case.
 */
#include "sound/DSoundManager.h"

#include "app/Paths.h"
#include "platform/Clock.h"
#include "platform/AudioDecoder.h"
#include "platform/DirectSound.h"
#include "sound/BassMusicInterface.h"
#include "sound/DSoundInstance.h"
#include "sound/FModMusicInterface.h"

#include <cmath>

namespace Orvo {

namespace {
// One text per thread, so loads on different threads do not mix up their reasons.
thread_local std::string tSoundRefusal;
} // namespace

// The swap empties the stored text, so each refusal is handed out once.
std::string TakeSoundRefusal()
{
    std::string refusal;
    refusal.swap(tSoundRefusal);
    return refusal;
}

void NoteSoundRefusal(const std::string& path, const std::string& reason)
{
    tSoundRefusal = path + ": " + reason;
}

int32_t VolumeToDirectSound(double volume)
{
    // Zero and below has no logarithm: silent, as every volume below the cut is.
    if (!(volume > 0.0))
        return DSBVOLUME_MIN;
    // Maps loudness onto DirectSound's logarithmic scale: 1.0 gives 0, 0.5 gives -605, and
    // anything below about 0.043 falls under -2000 and becomes silence.
    int32_t d = int32_t((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    return d < -2000 ? DSBVOLUME_MIN : d;
}

void InstallSoundFileReader()
{
    SetAudioFileReader([](const std::string& name, std::vector<uint8_t>& bytes) {
        return ReadWholeSoundFile(name, bytes, BassMusicInterface::kMaxMusicFileBytes);
    });
}

// An early return leaves an object that is still usable: without DirectSound it is silent, and
// without a primary buffer it plays in the device's own format.
DSoundManager::DSoundManager(HWND window, bool useFMod) : mUseFMod(useFMod)
{
    InstallSoundFileReader();
    if (!window)
        return;
    auto create = reinterpret_cast<DirectSoundCreateProc>(DirectSoundGetProcAddress("DirectSoundCreate"));
    if (!create || FAILED(create(nullptr, &mDirectSound, nullptr))) {
        mDirectSound = nullptr;
        return;
    }
    // Started after DirectSound has been created, and the destructor closes it under the same
    // condition, which keeps the acquire and release of the library paired.
    if (mUseFMod) {
        AcquireFModLibrary();
        FMOD_INSTANCE* fmod = GetFModInstance();
        fmod->FSOUND_SetHWND(window);
        fmod->FSOUND_SetBufferSize(200);
        fmod->FSOUND_Init(44100, 64, 2);
    }
    // Setting the primary buffer's format needs the priority level, so the fallback to normal
    // returns before that step.
    if (FAILED(mDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        mDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
        return;
    }
    DSBUFFERDESC desc{kDSBufferDescSize, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    if (SUCCEEDED(mDirectSound->CreateSoundBuffer(&desc, &mPrimaryBuffer, nullptr))) {
        // 16-bit stereo at 44100 Hz: 4 bytes per frame, hence 176400 bytes per second.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
        mPrimaryBuffer->SetFormat(&format);
    } else {
        mPrimaryBuffer = nullptr;
    }
}

// Channels go first, then the source buffers, and the DirectSound object after the buffers made
// from it.
DSoundManager::~DSoundManager()
{
    ReleaseChannels();
    ReleaseSounds();
    if (mPrimaryBuffer)
        mPrimaryBuffer->Release();
    if (mDirectSound) {
        if (mUseFMod && GetFModInstance())
            GetFModInstance()->FSOUND_Close();
        mDirectSound->Release();
        if (mUseFMod)
            ReleaseFModLibrary();
    }
}

bool DSoundManager::Initialized()
{
    return mDirectSound != nullptr;
}

// A name already held by a slot returns that slot's id without loading again; -1 means no free
// slot or a failed load.
int DSoundManager::LoadSound(const std::string& name)
{
    for (int id = 0; id < kMaxSounds; ++id)
        if (mSlots[id].mName == name)
            return id;
    // Named loads take ids from the top; the resource manager takes them from the bottom.
    for (int id = kMaxSounds - 1; id >= 0; --id) {
        if (!mSlots[id].mBuffer)
            return LoadSound(id, name) ? id : -1;
    }
    return -1;
}

// Replaces whatever the slot held, which also deletes its playing instances.
bool DSoundManager::LoadSound(int id, const std::string& name)
{
    if (id < 0 || id >= kMaxSounds)
        return false;
    ReleaseSound(id);
    if (!mDirectSound)
        return true;
    tSoundRefusal.clear();
    mSlots[id].mName = name;
    // The formats are tried in turn and the first success ends the chain. The cached copy is tried
    // for relative names longer than two characters; "C:\a" would not make a valid path behind the
    // cache folder.
    const bool loaded = (name.size() > 2 && name[0] != '\\' && name[0] != '/' && name[1] != ':' &&
                         LoadWavFile(id, GetAppDataFolder() + "cached\\" + name + ".wav")) ||
                        LoadWavFile(id, name + ".wav") || (mUseFMod && LoadFModSample(id, name + ".mp3")) ||
                        LoadOggFile(id, name + ".ogg") || LoadAuFile(id, name + ".au");
    if (loaded) {
        // A refused stale cache file is no failure of the sound's.
        tSoundRefusal.clear();
        return true;
    }
    // A file that was found and refused has said why; otherwise none was there.
    if (tSoundRefusal.empty())
        NoteSoundRefusal(name, mUseFMod ? "no file of this name was found (.wav, .mp3, .ogg or .au)"
                                        : "no file of this name was found (.wav, .ogg or .au)");
    return false;
}

void DSoundManager::ReleaseSourceBuffer(int id)
{
    if (mSlots[id].mBuffer) {
        mSlots[id].mBuffer->Release();
        mSlots[id].mBuffer = nullptr;
    }
}

void DSoundManager::ReleaseSound(int id)
{
    if (id < 0 || id >= kMaxSounds || !mSlots[id].mBuffer)
        return;
    // Instances of this sound are deleted before its buffer, so pointers handed out for them are
    // dead after this call.
    for (DSoundInstance*& channel : mChannels) {
        if (channel && channel->GetSourceBuffer() == mSlots[id].mBuffer) {
            delete channel;
            channel = nullptr;
        }
    }
    ReleaseSourceBuffer(id);
    mSlots[id].mName.clear();
}

void DSoundManager::SetVolume(double volume)
{
    mVolume = volume;
    for (DSoundInstance* channel : mChannels)
        if (channel && channel->GetBuffer())
            channel->ApplyVolume();
}

// Stored for instances made later; those already playing keep their base volume, and SetBasePan
// works the same way.
bool DSoundManager::SetBaseVolume(int id, double volume)
{
    if (id < 0 || id >= kMaxSounds)
        return false;
    mSlots[id].mBaseVolume = volume;
    return true;
}

bool DSoundManager::SetBasePan(int id, int pan)
{
    if (id < 0 || id >= kMaxSounds)
        return false;
    mSlots[id].mBasePan = pan;
    return true;
}

void DSoundManager::ReleaseFinishedChannels()
{
    for (DSoundInstance*& channel : mChannels) {
        // IsReleased also releases an auto-release sound that has ended, so this question alone
        // can change the instance.
        if (channel && channel->IsReleased() && !channel->mPaused) {
            delete channel;
            channel = nullptr;
        }
    }
}

int DSoundManager::FindFreeChannel()
{
    DWORD now = GetTickCount();
    // The full sweep runs at most about once a second. Unsigned subtraction survives the tick
    // counter's wrap: from 0xFFFFFF00 to 500 gives 756.
    if (now - mLastReleaseTime > 1000) {
        ReleaseFinishedChannels();
        mLastReleaseTime = now;
    }
    for (int i = 0; i < kMaxChannels; ++i) {
        if (!mChannels[i])
            return i;
        // Between sweeps a finished channel is reclaimed here as soon as the search reaches it.
        if (mChannels[i]->IsReleased()) {
            delete mChannels[i];
            mChannels[i] = nullptr;
            return i;
        }
    }
    return -1;
}

// Null for an id out of range, when no channel is free, or when the slot is empty while
// DirectSound is running. The manager keeps ownership of the result.
SoundInstance* DSoundManager::GetSoundInstance(int id)
{
    if (id < 0 || id >= kMaxSounds)
        return nullptr;
    int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    DSoundInstance* instance;
    if (mDirectSound) {
        if (!mSlots[id].mBuffer)
            return nullptr;
        instance = new DSoundInstance(this, mSlots[id].mBuffer);
    } else {
        instance = new DSoundInstance(this, nullptr);
    }
    mChannels[channel] = instance;
    instance->SetBasePan(mSlots[id].mBasePan);
    instance->SetBaseVolume(mSlots[id].mBaseVolume);
    return instance;
}

void DSoundManager::ReleaseSounds()
{
    for (int id = 0; id < kMaxSounds; ++id)
        ReleaseSourceBuffer(id);
}

void DSoundManager::ReleaseChannels()
{
    for (DSoundInstance*& channel : mChannels) {
        delete channel;
        channel = nullptr;
    }
}

double DSoundManager::GetMasterVolume()
{
    return WaveOutGetVolumeControl() / 65535.0;
}

void DSoundManager::SetMasterVolume(double volume)
{
    // Scales to 16 bits and truncates: 0.5 gives 32767.
    WaveOutSetVolumeControl(DWORD(volume * 65535));
}

void DSoundManager::Flush() {}

void DSoundManager::SetCooperativeWindow(HWND window, bool windowed)
{
    (void)windowed;
    if (mDirectSound)
        mDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::StopAllSounds()
{
    for (DSoundInstance* channel : mChannels) {
        if (channel) {
            // Stop clears auto-release; putting it back lets the stopped effect count as finished
            // and free its channel.
            bool autoRelease = channel->GetAutoRelease();
            channel->Stop();
            channel->SetAutoRelease(autoRelease);
        }
    }
}

void DSoundManager::PauseAllSounds()
{
    // Auto-release is kept across the pause, so a paused effect still frees its channel once
    // it has finished after the resume.
    for (DSoundInstance* channel : mChannels) {
        if (channel && !channel->mPaused) {
            channel->mPaused = true;
            bool autoRelease = channel->GetAutoRelease();
            channel->Stop();
            channel->SetAutoRelease(autoRelease);
        }
    }
}

void DSoundManager::ResumeAllSounds()
{
    for (DSoundInstance* channel : mChannels) {
        if (channel && channel->mPaused) {
            channel->mPaused = false;
            // Resume overwrites the auto-release flag with its argument, so the current value is
            // passed back in.
            channel->Resume(false, channel->GetAutoRelease());
        }
    }
}

// Does not reserve the id: it is returned again until a load fills the slot.
int DSoundManager::GetFreeSoundId()
{
    for (int id = 0; id < kMaxSounds; ++id)
        if (!mSlots[id].mBuffer)
            return id;
    return -1;
}

int DSoundManager::GetNumSounds()
{
    int count = 0;
    for (const SoundSlot& slot : mSlots)
        if (slot.mBuffer)
            ++count;
    return count;
}

} // namespace Orvo
