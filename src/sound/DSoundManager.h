// Sound effects over DirectSound: every loaded sound is one static buffer, every instance plays
// a duplicate of it, so copies of one sound share their samples.
#pragma once

#include "platform/Files.h"
#include "sound/SoundManager.h"

#include <cstdint>
#include <string>

class IDirectSound;
class IDirectSoundBuffer;

namespace Orvo {

class DSoundInstance;

class DSoundManager : public SoundManager {
public:
    static constexpr int kMaxSounds = 256;
    static constexpr int kMaxChannels = 32;

    // A null window, a missing library or a failing device leaves the manager silent.
    DSoundManager(HWND window, bool useFMod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool Initialized() override;
    int LoadSound(const std::string& name) override;
    bool LoadSound(int id, const std::string& name) override;
    void ReleaseSound(int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(int id, double volume) override;
    bool SetBasePan(int id, int pan) override;
    SoundInstance* GetSoundInstance(int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Flush() override;
    void SetCooperativeWindow(HWND window, bool windowed) override;
    void StopAllSounds() override;
    void PauseAllSounds() override;
    void ResumeAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;

    // The readers: each fills the id's source buffer and answers true on success. A reader
    // that fails leaves the id without a buffer; one that found its file notes why it refused
    // it (TakeSoundRefusal).
    bool LoadWavFile(int id, const std::string& path);
    bool LoadOggFile(int id, const std::string& path);
    bool LoadAuFile(int id, const std::string& path);
    // MP3 effects, decoded by the FMOD library (only with the FMOD flag).
    bool LoadFModSample(int id, const std::string& path);
    static bool GetSourceFileTime(const std::string& path, FileTime* time);

    const std::string& GetSoundName(int id) const { return mSlots[id].mName; }
    IDirectSoundBuffer* GetSourceBuffer(int id) const { return mSlots[id].mBuffer; }
    IDirectSound* GetDirectSound() const { return mDirectSound; }
    double GetEffectsVolume() const { return mVolume; }

private:
    struct SoundSlot {
        IDirectSoundBuffer* mBuffer = nullptr;
        std::string mName;
        double mBaseVolume = 1.0;
        int mBasePan = 0;
    };

    int FindFreeChannel();
    void ReleaseFinishedChannels();
    void ReleaseSourceBuffer(int id);
    // Creates the id's static buffer and locks it whole; null (and no buffer) on failure.
    uint8_t* CreateLockedBuffer(int id, int channels, int rate, int bits, uint32_t length);
    // Unlocks it; on failure, or when ok is false, the buffer is released again.
    bool FinishBuffer(int id, uint8_t* data, uint32_t length, bool ok);

    SoundSlot mSlots[kMaxSounds];
    IDirectSoundBuffer* mPrimaryBuffer = nullptr;
    DSoundInstance* mChannels[kMaxChannels] = {};
    double mVolume = 1.0;
    DWORD mLastReleaseTime = 0;
    IDirectSound* mDirectSound = nullptr;
    bool mUseFMod = false;
};

// Why the last sound that failed to load on this thread failed, as "<file>: <reason>" (or that
// no file of its name was found), and forgets it; "" when none failed since the last call. For
// the error messages of the loaders' callers.
std::string TakeSoundRefusal();
// Notes a reader's refusal of a file it found, for TakeSoundRefusal.
void NoteSoundRefusal(const std::string& path, const std::string& reason);

// Lets the audio libraries open files through the archive layer.
void InstallSoundFileReader();

// One effects volume factor as DirectSound hundredths of a decibel: -10000 below -2000.
int32_t VolumeToDirectSound(double volume);
// One 8-bit mu-law byte of an AU file as a 16-bit sample.
int16_t MuLawToSample(uint8_t byte);

} // namespace Orvo
