// Commands of cutscene and overlay videos, sound effects and music tracks.
#include "game/script/Player.h"

#include "game/script/ScreenSelect.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MusicManager.h"

#include <string>

// Replaces whatever video is running. The loaded sounds are dropped before the sound track is
// started; in the other order the track would be unloaded with them.
void Player::CmdIntro(const CommandCall& c)
{
    delete mIntro;
    mIntro = new Intro(mApp, c.argument, -1, 1, 0.0f, false, false, true, false);
    if (mApp)
        mApp->UnloadSounds();
    // The video's sound track, at the music volume.
    Sound(c.argument, 1.0f, 1.0f, false, false, true);
}

// Ignored while ZoomOutDone is set, and never interrupts a running video: a new overlay is created
// only when there is none.
void Player::CmdOverlay(const CommandCall& c)
{
    if (mScreenSelect) {
        if (mScreenSelect->ZoomOutDone)
            return;
        mScreenSelect->TopMessageTime = 0;
    }
    if (mIntro) {
        // A stopped overlay hands over to the new one when it ends; anything else keeps playing.
        if (mIntro->mEmbedded && mIntro->IsStopped())
            mIntro->mNextName = c.argument;
        return;
    }
    mIntro = new Intro(mApp, c.argument, 1, 1, 0.0f, true, false, true, true);
}

void Player::CmdIntroStop(const CommandCall&)
{
    if (mIntro)
        mIntro->StopVideo();
}

void Player::CmdIntroSpeed(const CommandCall& c)
{
    if (!mIntro)
        return;
    const float speed = ParseScriptValue(c.argument.c_str());
    // While a follow-up video is waiting by name, the speed is meant for that one and is stored;
    // otherwise it applies to the current video at once.
    if (mIntro->mNextName.empty())
        mIntro->SetSpeed(speed);
    else
        mIntro->mNextSpeed = speed;
}

void Player::CmdIntroMusic(const CommandCall& c)
{
    if (mIntro)
        mIntro->mMusicTrack = ParseScriptInt(c.argument.c_str());
}

// Instant runs stay silent. A leading exclamation mark asks for a loop and is cut from the name,
// so "!WIND" loops WIND.
void Player::CmdSfx(const CommandCall& c)
{
    if (c.instant)
        return;
    const bool loop = !c.argument.empty() && c.argument[0] == '!';
    PlaySound(loop ? c.argument.substr(1) : c.argument, loop);
    if (mScreenSelect)
        mScreenSelect->ScriptSoundFlag = true;
}

void Player::CmdSfxStop(const CommandCall& c)
{
    Sound(c.argument, 0.0f, 1.0f, true, false, false);
}

void Player::CmdMusicTrack(const CommandCall& c)
{
    if (mApp && mApp->mBoard && mApp->mBoard->mMusicManager)
        mApp->mBoard->mMusicManager->PlayTrack(ParseScriptInt(c.argument.c_str()));
}
