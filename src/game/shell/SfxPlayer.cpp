/*
 * Plays sound effects by name and remembers each loaded one in two parallel lists, the name in one
 * and the sound manager's id at the same index in the other. PlaySound searches the names first,
 * so a known effect gets a new instance from its stored id, and an unknown one is loaded and then
 * recorded. Releasing, by name or all at once, removes entries from both lists together.
 */
#include "game/shell/SfxPlayer.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "sound/InstallSound.h"
#include "sound/SoundManager.h"

namespace {

// Random level between the bounds: r in 0..254 over 255 steps, so the upper bound itself is
// reached only when both bounds are equal.
void PlayInstance(Orvo::SoundInstance* instance, float volumeMin, float volumeMax, bool loop)
{
    const int r = Orvo::CrtRand() % 255;
    // With bounds 0.5 and 1.0, r = 254 gives 0.5 + 254 * 0.5 / 255, about 0.998.
    const float volume = static_cast<float>(volumeMin + r * (static_cast<double>(volumeMax) - volumeMin) / 255.0);
    instance->SetBaseVolume(volume);
    instance->SetVolume(volume);
    // The caller keeps no handle: the manager releases the instance when it ends.
    instance->Play(loop, true);
}

} // namespace

SfxPlayer::SfxPlayer(Orvo::OrvoAppBase* app) : mApp(app) {}

SfxPlayer::SfxPlayer(Orvo::SoundManager* manager) : mManager(manager) {}

Orvo::SoundManager* SfxPlayer::Manager() const
{
    if (mManager)
        return mManager;
    return mApp ? Orvo::GetAppSoundManager(mApp) : nullptr;
}

bool SfxPlayer::PlaySound(const char* name, float volumeMin, float volumeMax, bool release, bool loop,
                          float volumeFactor)
{
    // Without a name, a release counts as done and a play as failed.
    if (!name)
        return release;
    volumeMin *= volumeFactor;
    volumeMax *= volumeFactor;
    Orvo::SoundManager* manager = Manager();

    // Names match without regard to case, so "Click" and "click" share one entry.
    const std::string key = Orvo::ToLower(name);
    for (size_t i = 0; i < mNames.size(); ++i) {
        if (Orvo::ToLower(mNames[i]) != key)
            continue;
        if (release) {
            if (manager)
                manager->ReleaseSound(mIds[i]);
            mNames.erase(mNames.begin() + static_cast<std::ptrdiff_t>(i));
            mIds.erase(mIds.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        // All channels busy: nothing plays, and that is not a failure.
        if (Orvo::SoundInstance* instance = manager ? manager->GetSoundInstance(mIds[i]) : nullptr)
            PlayInstance(instance, volumeMin, volumeMax, loop);
        return true;
    }

    if (release)
        return true;
    if (!manager)
        return false;
    const int id = manager->LoadSound(std::string("Sounds/") + name);
    if (id == -1)
        return false;
    Orvo::SoundInstance* instance = manager->GetSoundInstance(id);
    if (!instance)
        return false;
    // Recorded only once an instance exists, so a failed first play leaves both lists as they
    // were.
    mNames.push_back(name);
    mIds.push_back(id);
    PlayInstance(instance, volumeMin, volumeMax, loop);
    return true;
}

void SfxPlayer::UnloadSounds()
{
    if (Orvo::SoundManager* manager = Manager()) {
        for (int id : mIds) {
            if (id >= 0)
                manager->ReleaseSound(id);
        }
    }
    mNames.clear();
    mIds.clear();
}
