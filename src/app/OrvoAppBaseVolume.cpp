// Music and effect volumes, the nesting mute count and the one-shot sample players.
#include "app/OrvoAppBase.h"

namespace Orvo {

void OrvoAppBase::PlaySample(int soundId, int pan)
{
    if (mSoundManager)
        mSoundManager->PlaySound(soundId, pan, true);
}

void OrvoAppBase::PlaySample(int soundId)
{
    if (mSoundManager)
        mSoundManager->PlaySound(soundId, 0, false);
}

double OrvoAppBase::GetMasterVolume()
{
    return mSoundManager ? mSoundManager->GetMasterVolume() : 0.0;
}

void OrvoAppBase::SetMasterVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager)
        mSoundManager->SetMasterVolume(volume);
}

// Muting never touches the stored volumes; only what reaches the output.
void OrvoAppBase::SetMusicVolume(double volume)
{
    mMusicVolume = volume;
    if (mMusicInterface)
        mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void OrvoAppBase::SetSfxVolume(double volume)
{
    mSfxVolume = volume;
    if (!mSoundManager)
        return;
    if (mMuteCount > 0)
        mSoundManager->PauseAllSounds();
    else
        mSoundManager->ResumeAllSounds();
    mSoundManager->SetVolume(mMuteCount > 0 ? 0.0 : mSfxVolume);
}

void OrvoAppBase::Mute(bool automatic)
{
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void OrvoAppBase::Unmute(bool automatic)
{
    if (mMuteCount > 0) {
        --mMuteCount;
        // An automatic unmute with no automatic mute outstanding would make the player's own
        // mutes look automatic, and the saved "Muted" wrong.
        if (automatic && mAutoMuteCount > 0)
            --mAutoMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

AppMusic* OrvoAppBase::CreateMusicInterface(HWND window)
{
    if (!mNoSound && mMusicFactory) {
        if (AppMusic* music = mMusicFactory(this, window))
            return music;
    }
    return new AppMusic();
}

} // namespace Orvo
