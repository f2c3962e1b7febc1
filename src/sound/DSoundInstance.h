// One playable copy of a loaded sound: a DirectSound duplicate of the sound's buffer.
#pragma once

#include "sound/SoundManager.h"

#include <cstdint>

class IDirectSoundBuffer;

namespace Orvo {

class DSoundManager;

// Made and owned by DSoundManager, which deletes it once it is released or its sound is unloaded;
// holders of the pointer must not use it after that.
class DSoundInstance : public SoundInstance {
public:
    // Without a source buffer the instance accepts every call and plays nothing.
    DSoundInstance(DSoundManager* manager, IDirectSoundBuffer* source);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    bool Resume(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;

    // Public so that the manager can reapply the volume when the effects volume changes.
    void ApplyVolume();
    IDirectSoundBuffer* GetSourceBuffer() const { return mSourceBuffer; }
    IDirectSoundBuffer* GetBuffer() const { return mBuffer; }
    bool GetAutoRelease() const { return mAutoRelease; }
    // Lets the manager restore the flag that Stop clears.
    void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }

private:
    DSoundManager* mManager;
    // Not owned; the manager compares it to find the instances of a sound being unloaded.
    IDirectSoundBuffer* mSourceBuffer;
    // Owned copy, null for a silent instance.
    IDirectSoundBuffer* mBuffer = nullptr;
    bool mAutoRelease = false;
    // Keeps a new, not yet started instance from being taken for a finished one.
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    int mPan = 0;
    double mBaseVolume = 1.0;
    double mVolume = 1.0;
    // In Hz.
    uint32_t mBaseFrequency = 44100;
};

} // namespace Orvo
