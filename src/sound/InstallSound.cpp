#include "sound/InstallSound.h"

#include "app/AppAudio.h"
#include "app/OrvoAppBase.h"
#include "sound/DSoundManager.h"

#include <memory>

namespace Orvo {

namespace {

// What the application calls of the effects, passed on to the manager it owns.
class AppSoundBridge : public AppSoundManager {
public:
    explicit AppSoundBridge(SoundManager* manager) : mManager(manager) {}

    bool PlaySound(int soundId, int pan, bool usePan) override
    {
        SoundInstance* instance = mManager->GetSoundInstance(soundId);
        if (!instance)
            return false;
        if (usePan)
            instance->SetPan(pan);
        instance->Play(false, true);
        return true;
    }
    void SetVolume(double volume) override { mManager->SetVolume(volume); }
    double GetMasterVolume() override { return mManager->GetMasterVolume(); }
    void SetMasterVolume(double volume) override { mManager->SetMasterVolume(volume); }
    void PauseAllSounds() override { mManager->PauseAllSounds(); }
    void ResumeAllSounds() override { mManager->ResumeAllSounds(); }
    void StopAllSounds() override { mManager->StopAllSounds(); }
    void SetCooperativeWindow(void* window, bool windowed) override
    {
        mManager->SetCooperativeWindow(static_cast<HWND>(window), windowed);
    }

    std::unique_ptr<SoundManager> mManager;
};

} // namespace

void InstallSound(OrvoAppBase* app)
{
    app->mSoundManagerFactory = [](OrvoAppBase* owner, HWND window) -> AppSoundManager* {
        return new AppSoundBridge(new DSoundManager(window, owner->mUseFMod));
    };
}

SoundManager* GetAppSoundManager(OrvoAppBase* app)
{
    auto* bridge = dynamic_cast<AppSoundBridge*>(app->mSoundManager);
    return bridge ? bridge->mManager.get() : nullptr;
}

} // namespace Orvo
