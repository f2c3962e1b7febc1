// The game's sound-effect player: effects are played by their name below "Sounds/", loaded on
// first use and kept loaded until released by name or unloaded all at once. The game application
// owns one and plays every effect through it.
#pragma once

#include <string>
#include <vector>

namespace Orvo {
class OrvoAppBase;
class SoundManager;
} // namespace Orvo

class SfxPlayer {
public:
    // Uses the application's sound manager, looked up on each call, so the player may be made
    // before the application has created its sound manager.
    explicit SfxPlayer(Orvo::OrvoAppBase* app);
    // Uses the given manager (borrowed).
    explicit SfxPlayer(Orvo::SoundManager* manager);

    SfxPlayer(const SfxPlayer&) = delete;
    SfxPlayer& operator=(const SfxPlayer&) = delete;

    // Plays a new instance of the effect at a random volume between the bounds, both scaled by
    // volumeFactor (the caller's effects or music volume), or with release frees the loaded
    // effect. False only when the effect cannot be loaded or, on its first use, no channel is
    // free to play it; then nothing is kept and the next call tries again.
    bool PlaySound(const char* name, float volumeMin, float volumeMax, bool release, bool loop, float volumeFactor);
    // Frees every loaded effect and forgets them all.
    void UnloadSounds();

    // The loaded effects, index for index: names as first played and the manager's ids.
    const std::vector<std::string>& GetNames() const { return mNames; }
    const std::vector<int>& GetIds() const { return mIds; }

private:
    Orvo::SoundManager* Manager() const;

    Orvo::OrvoAppBase* mApp = nullptr;
    Orvo::SoundManager* mManager = nullptr;
    std::vector<std::string> mNames;
    std::vector<int> mIds;
};
