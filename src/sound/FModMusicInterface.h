// Music on the FMOD-shaped library (platform/FModLibrary.h), bound by decorated names through
// FMOD_INSTANCE: tracker modules as songs, and samples (a file, or an intro joined to a loop)
// played on the channel numbered like the song. Converted samples are kept as WAV files in the
// per-user "cached" folder.
#pragma once

#include "platform/FModLibrary.h"
#include "platform/WinTypes.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"

#include <map>
#include <string>

namespace Orvo {

// A table of function pointers sharing one module handle. Entries start null, and calling through
// a null one is undefined behaviour, so a caller must have the library bound first. Copying is
// deleted, which keeps the handle with a single object.
class FMOD_INSTANCE {
public:
    explicit FMOD_INSTANCE(const char* libraryPath);
    virtual ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

    // Looks at the module handle alone, so true tells nothing about a particular entry below.
    bool IsBound() const { return mModule != nullptr; }

    void* mModule = nullptr;
    signed char (*FSOUND_SetBufferSize)(int) = nullptr;
    signed char (*FSOUND_SetHWND)(void*) = nullptr;
    signed char (*FSOUND_Init)(int, int, unsigned) = nullptr;
    void (*FSOUND_Close)() = nullptr;
    FSOUND_SAMPLE* (*FSOUND_Sample_Load)(int, const char*, unsigned, int) = nullptr;
    FSOUND_SAMPLE* (*FSOUND_Sample_Alloc)(int, int, unsigned, int, int, int, int) = nullptr;
    void (*FSOUND_Sample_Free)(FSOUND_SAMPLE*) = nullptr;
    // The locked range comes back as two pointers with two lengths, because it may wrap past the
    // end of the sample. The same four values go back to FSOUND_Sample_Unlock.
    signed char (*FSOUND_Sample_Lock)(FSOUND_SAMPLE*, int, int, void**, void**, unsigned*, unsigned*) = nullptr;
    signed char (*FSOUND_Sample_Unlock)(FSOUND_SAMPLE*, void*, void*, unsigned, unsigned) = nullptr;
    signed char (*FSOUND_Sample_SetLoopPoints)(FSOUND_SAMPLE*, int, int) = nullptr;
    unsigned (*FSOUND_Sample_GetLength)(FSOUND_SAMPLE*) = nullptr;
    signed char (*FSOUND_Sample_GetDefaults)(FSOUND_SAMPLE*, int*, int*, int*, int*) = nullptr;
    unsigned (*FSOUND_Sample_GetMode)(FSOUND_SAMPLE*) = nullptr;
    int (*FSOUND_PlaySound)(int, FSOUND_SAMPLE*) = nullptr;
    signed char (*FSOUND_StopSound)(int) = nullptr;
    signed char (*FSOUND_SetVolume)(int, int) = nullptr;
    signed char (*FSOUND_SetPaused)(int, signed char) = nullptr;
    signed char (*FSOUND_SetLoopMode)(int, unsigned) = nullptr;
    signed char (*FSOUND_IsPlaying)(int) = nullptr;
    FSOUND_STREAM* (*FSOUND_Stream_OpenFile)(const char*, unsigned, int) = nullptr;
    signed char (*FSOUND_Stream_Close)(FSOUND_STREAM*) = nullptr;
    int (*FSOUND_Stream_Play)(int, FSOUND_STREAM*) = nullptr;
    FMUSIC_MODULE* (*FMUSIC_LoadSong)(const char*) = nullptr;
    signed char (*FMUSIC_PlaySong)(FMUSIC_MODULE*) = nullptr;
    signed char (*FMUSIC_StopSong)(FMUSIC_MODULE*) = nullptr;
    signed char (*FMUSIC_SetLooping)(FMUSIC_MODULE*, signed char) = nullptr;
    signed char (*FMUSIC_SetOrder)(FMUSIC_MODULE*, int) = nullptr;
    signed char (*FMUSIC_SetPaused)(FMUSIC_MODULE*, signed char) = nullptr;
    signed char (*FMUSIC_SetMasterVolume)(FMUSIC_MODULE*, int) = nullptr;
    signed char (*FMUSIC_IsPlaying)(FMUSIC_MODULE*) = nullptr;
};

// The one instance, shared through a count; a missing library ends the process.
void AcquireFModLibrary();
// Must balance one AcquireFModLibrary, since the instance is shared through a count.
void ReleaseFModLibrary();
FMOD_INSTANCE* GetFModInstance();

// State of one song id, with separate handles for a sample and for a tracker module. There is no
// destructor and copies share the handles, so whoever drops an entry must free what it holds
// first.
struct FModSong {
    FSOUND_SAMPLE* mHSample = nullptr;
    FMUSIC_MODULE* mHMusic = nullptr;
    // A new entry has volume 0, no step and a cap of 1.0, so it begins silent and not fading.
    double mVolume = 0.0;
    double mVolumeAdd = 0.0;
    double mVolumeCap = 1.0;
    bool mStopOnFade = false;
    bool mRepeats = false;
};

// Overrides part of MusicInterface. Unloading, pausing or resuming all songs, SetSongMaxVolume and
// SetMusicAmplify keep the empty base bodies, so calling them here has no effect.
class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(HWND window);
    ~FModMusicInterface() override;
    FModMusicInterface(const FModMusicInterface&) = delete;
    FModMusicInterface& operator=(const FModMusicInterface&) = delete;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset = 0, bool noLoop = false) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    // Default arguments follow the static type of the caller's pointer, so these must stay equal
    // to those in MusicInterface, or the same call would behave differently through the base.
    void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false) override;
    void FadeOut(int songId, bool stopWhenDone = true, double speed = 0.004) override;
    void FadeOutAll(bool stopWhenDone = true, double speed = 0.004) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;
    // This and LoadMusicSample are not in the base interface, so a caller needs an
    // FModMusicInterface pointer to reach them.
    virtual bool LoadMusicIntroLoop(int songId, const std::string& introFile, const std::string& loopFile,
                                    bool repeat);
    virtual bool LoadMusicSample(int songId, const std::string& file, bool repeat);

    // The cached WAV of a sound, made from its Ogg Vorbis file on first use; null when neither
    // loads.
    FSOUND_SAMPLE* LoadCachedSample(const std::string& name);

    const FModSong* GetSong(int songId) const;

private:
    FModSong* Find(int songId);
    void ApplyVolume(int songId, const FModSong& song);
    void StopSong(int songId, FModSong& song);

    // A std::map leaves its nodes in place, so a pointer to an FModSong survives the adding of
    // other ids and dies with its own entry.
    std::map<int, FModSong> mMusicMap;
    // The master is a fraction starting at 1.0 while the two scales are integers starting at 100,
    // so the units must not be mixed.
    double mMasterVolume = 1.0;
    int mMusicVolumeScale = 100;
    int mSampleVolumeScale = 100;
};

// An effect instance on an FMOD stream; nothing in the game makes one.
class FModSoundInstance : public SoundInstance {
public:
    FModSoundInstance() = default;
    // Keeps the plain pointer; no destructor here closes the stream when the instance is deleted.
    explicit FModSoundInstance(FSOUND_STREAM* stream) : mStream(stream) {}
    void Release() override {}
    void SetBaseVolume(double volume) override { (void)volume; }
    void SetBasePan(int pan) override { (void)pan; }
    void AdjustPitch(double semitones) override { (void)semitones; }
    void SetVolume(double volume) override { (void)volume; }
    void SetPan(int pan) override { (void)pan; }
    bool Play(bool looping, bool autoRelease) override;
    // Reports success without touching the stream.
    bool Resume(bool looping, bool autoRelease) override
    {
        (void)looping, (void)autoRelease;
        return true;
    }
    void Stop() override {}
    // Fixed answers: Stop and Release change no state, so this stays true and IsReleased stays
    // false after either call.
    bool IsPlaying() override { return true; }
    bool IsReleased() override { return false; }
    double GetVolume() override { return 1.0; }

private:
    FSOUND_STREAM* mStream = nullptr;
};

} // namespace Orvo
