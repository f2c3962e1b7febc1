// What the application object calls of the sound subsystem, which lives above this layer.
// AppMusic with its defaults is the null music interface used when sound is off.
#pragma once

namespace Orvo {

class AppSoundManager {
public:
    virtual ~AppSoundManager() = default;
    // Plays a loaded sound once with automatic release; false when none is free.
    virtual bool PlaySound(int soundId, int pan, bool usePan) { (void)soundId, (void)pan, (void)usePan; return false; }
    virtual void SetVolume(double volume) { (void)volume; }
    virtual double GetMasterVolume() { return 1.0; }
    virtual void SetMasterVolume(double volume) { (void)volume; }
    virtual void PauseAllSounds() {}
    virtual void ResumeAllSounds() {}
    virtual void StopAllSounds() {}
    virtual void SetCooperativeWindow(void* window, bool windowed) { (void)window, (void)windowed; }
    virtual int GetNumSounds() { return 0; }
};

class AppMusic {
public:
    virtual ~AppMusic() = default;
    virtual void SetVolume(double volume) { (void)volume; }
    virtual void Update() {}
    virtual void StopAllMusic() {}
};

} // namespace Orvo
