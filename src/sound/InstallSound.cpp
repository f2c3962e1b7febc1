/*
 * Connects the application to its sound back ends through two factories and two small bridge
 * classes. InstallSound stores the factories, and when the application runs one it builds a back
 * end and wraps it in a bridge that owns it and forwards calls. The two getters go the other way,
 * unwrapping the bridge to reach the full interface. InstallSound therefore has to run before the
 * application creates its sound objects.
 */
#include "sound/InstallSound.h"

#include "app/AppAudio.h"
#include "app/OrvoAppBase.h"
#include "sound/DSoundManager.h"
#include "sound/BassMusicInterface.h"
#include "sound/FModMusicInterface.h"

#include <memory>

namespace Orvo {

namespace {

// What the application calls of the effects, passed on to the manager it owns.
class AppSoundBridge : public AppSoundManager {
public:
    explicit AppSoundBridge(SoundManager* manager) : mManager(manager) {}

    bool PlaySound(int soundId, int pan, bool usePan) override
    {
        // Null means no instance could be had for this id, and the call reports false.
        SoundInstance* instance = mManager->GetSoundInstance(soundId);
        if (!instance)
            return false;
        // Pan is set before Play so that the sound does not start at the wrong position.
        if (usePan)
            instance->SetPan(pan);
        // Not looping, and with auto-release on, so this code keeps no pointer to the instance.
        // The result of Play is not passed on: true means an instance was obtained.
        instance->Play(false, true);
        return true;
    }
    void SetVolume(double volume) override { mManager->SetVolume(volume); }
    double GetMasterVolume() override { return mManager->GetMasterVolume(); }
    void SetMasterVolume(double volume) override { mManager->SetMasterVolume(volume); }
    void PauseAllSounds() override { mManager->PauseAllSounds(); }
    void ResumeAllSounds() override { mManager->ResumeAllSounds(); }
    void StopAllSounds() override { mManager->StopAllSounds(); }
    int GetNumSounds() override { return mManager->GetNumSounds(); }
    void SetCooperativeWindow(void* window, bool windowed) override
    {
        mManager->SetCooperativeWindow(static_cast<HWND>(window), windowed);
    }

    // Sole owner, so a pointer from GetAppSoundManager is good only while the bridge lives.
    std::unique_ptr<SoundManager> mManager;
};

// What the application calls of the music, passed on to the interface it owns.
class AppMusicBridge : public AppMusic {
public:
    explicit AppMusicBridge(MusicInterface* music) : mMusic(music) {}

    void SetVolume(double volume) override { mMusic->SetVolume(volume); }
    void Update() override { mMusic->Update(); }
    void StopAllMusic() override { mMusic->StopAllMusic(); }

    std::unique_ptr<MusicInterface> mMusic;
};

} // namespace

void InstallSound(OrvoAppBase* app)
{
    // The lambda captures nothing: mUseFMod is read from the owner when the factory runs, so it
    // may still change after InstallSound.
    app->mSoundManagerFactory = [](OrvoAppBase* owner, HWND window) -> AppSoundManager* {
        return new AppSoundBridge(new DSoundManager(window, owner->mUseFMod));
    };
    // The FMOD flag picks the FMOD-shaped back end; otherwise music plays on the BASS-shaped one.
    app->mMusicFactory = [](OrvoAppBase* owner, HWND window) -> AppMusic* {
        // Done before either back end is constructed, whichever one the flag picks.
        InstallSoundFileReader();
        if (owner->mUseFMod)
            return new AppMusicBridge(new FModMusicInterface(window));
        return new AppMusicBridge(new BassMusicInterface(window));
    };
}

SoundManager* GetAppSoundManager(OrvoAppBase* app)
{
    // A dynamic_cast of a null pointer gives null, so one test covers both a manager not yet made
    // and one of another type.
    auto* bridge = dynamic_cast<AppSoundBridge*>(app->mSoundManager);
    return bridge ? bridge->mManager.get() : nullptr;
}

MusicInterface* GetAppMusicInterface(OrvoAppBase* app)
{
    auto* bridge = dynamic_cast<AppMusicBridge*>(app->mMusicInterface);
    return bridge ? bridge->mMusic.get() : nullptr;
}

} // namespace Orvo
