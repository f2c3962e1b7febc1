/*
 * Plays one duplicate of a loaded DirectSound buffer, with its own volume, pan and pitch. The
 * constructor copies the source buffer; Play or Resume then starts the copy and notes whether it
 * frees itself, and IsReleased, asked by the manager, turns a finished auto-release sound into a
 * released one. Loudness is the product of the instance's volume, its base volume and the
 * manager's effects volume. Releasing just marks the object, and DSoundManager deletes it later.
 */
#include "sound/DSoundInstance.h"

#include "platform/DirectSound.h"
#include "platform/MessageBox.h"
#include "sound/DSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Orvo {

namespace {

// Null for a code not listed, in which case the constructor exits without showing a box.
const char* DuplicateFailureText(HRESULT hr)
{
    switch (uint32_t(hr)) {
    case 0x8878000Au: return "DSERR_ALLOCATED";
    case 0x8007000Eu: return "DSERR_OUTOFMEMORY";
    case 0x80070057u: return "DSERR_INVALIDPARAM";
    case 0x88780032u: return "DSERR_INVALIDCALL";
    case 0x887800AAu: return "DSERR_UNINITIALIZED";
    default: return nullptr;
    }
}

} // namespace

DSoundInstance::DSoundInstance(DSoundManager* manager, IDirectSoundBuffer* source)
    : mManager(manager), mSourceBuffer(source)
{
    if (source) {
        HRESULT hr = manager->GetDirectSound()->DuplicateSoundBuffer(source, &mBuffer);
        if (FAILED(hr)) {
            // A sound that cannot be copied means the device is gone; the game cannot go on.
            if (const char* text = DuplicateFailureText(hr))
                MessageBoxA(nullptr, text, "Hey", MB_OK);
            std::exit(0);
        }
        // Remembers the sound's own rate as the base for AdjustPitch; if the query fails, the
        // default of 44100 stays.
        DWORD frequency = 0;
        if (mBuffer && SUCCEEDED(mBuffer->GetFrequency(&frequency)))
            mBaseFrequency = frequency;
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (mBuffer)
        mBuffer->Release();
}

// Does not delete the object; the manager does so when it next looks for a channel.
void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::ApplyVolume()
{
    if (!mBuffer)
        return;
    mBuffer->SetVolume(VolumeToDirectSound(mVolume * mBaseVolume * mManager->GetEffectsVolume()));
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    if (mBuffer)
        mBuffer->SetPan(mBasePan + mPan);
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    if (mBuffer)
        mBuffer->SetPan(mBasePan + mPan);
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (!mBuffer)
        return;
    // The factor is the twelfth root of two, so at 44100 Hz 12 semitones give 88200 and 24 would
    // give 176400, cut to 100000. Working from the base rate keeps repeated calls from adding up.
    double f = double(mBaseFrequency) * std::pow(1.0594630943592953, semitones);
    f = std::clamp(f, 100.0, 100000.0);
    mBuffer->SetFrequency(DWORD(f));
}

// Stop clears mAutoRelease, so it has to come before Resume sets the new value.
bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    Stop();
    return Resume(looping, autoRelease);
}

bool DSoundInstance::Resume(bool looping, bool autoRelease)
{
    // Set even without a buffer, so a silent auto-release instance counts as finished and gives
    // its channel back.
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (!mBuffer)
        return false;
    return SUCCEEDED(mBuffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

void DSoundInstance::Stop()
{
    if (!mBuffer)
        return;
    mBuffer->Stop();
    // Callers that want the sound to free itself after a stop must save this flag and put it back.
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying()
{
    // An instance that was never started is not playing, whatever its buffer would report.
    if (!mHasPlayed || !mBuffer)
        return false;
    DWORD status = 0;
    return SUCCEEDED(mBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::IsReleased()
{
    // A paused instance keeps its auto-release but is not finished: it resumes later.
    if (!mReleased && mAutoRelease && mHasPlayed && !mPaused && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume()
{
    return mVolume;
}

} // namespace Orvo
