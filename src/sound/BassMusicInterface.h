// Music on the BASS-shaped library (platform/BassLibrary.h), bound by name at run time through
// BASS_INSTANCE, which accepts both of the library's programming interfaces. Songs are read
// whole into memory: WAV, Ogg Vorbis and MP3 names become streams, every other name a tracker
// module; volumes are whole percents and fades advance once per Update.
#pragma once

#include "platform/BassLibrary.h"
#include "platform/WinTypes.h"
#include "sound/MusicInterface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvo {

// The library and one entry per bound name; null where not bound.
class BASS_INSTANCE {
public:
    // Ends the process when a required entry is missing, but not when the library itself fails to
    // load; check IsBound after construction.
    explicit BASS_INSTANCE(const char* libraryPath);
    virtual ~BASS_INSTANCE();
    // Not copyable, because the destructor frees mModule and a copy would free it a second time.
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    bool IsBound() const { return mModule != nullptr; }

    // Passes the low 16 bits of order to the library; higher bits are dropped.
    void PlayFromOrder(DWORD handle, int order, DWORD flags);
    bool SetAmplify(DWORD handle, int value);
    void PlayRestart(DWORD handle);
    void PlayContinue(DWORD handle);
    void PlayWithFlags(DWORD handle, bool restart, DWORD flags);

    // Owned handle of the loaded library. The entries below point into it and are worthless once
    // it is freed.
    void* mModule = nullptr;
    // Must be checked before calling an entry that exists in two forms or on one interface alone.
    bool mVersion2X = false;

    // After binding, exactly one of this and BASS_Init2X is set, according to mVersion2X.
    BOOL (*BASS_Init)(int, DWORD, DWORD, HWND) = nullptr;
    BOOL (*BASS_Init2X)(int, DWORD, DWORD, HWND, const GUID*) = nullptr;
    BOOL (*BASS_Free)() = nullptr;
    BOOL (*BASS_Stop)() = nullptr;
    BOOL (*BASS_Start)() = nullptr;
    // At least one of this and BASS_SetVolume is bound, or the constructor has ended the process.
    void (*BASS_SetGlobalVolumes)(int, int, int) = nullptr;
    BOOL (*BASS_SetVolume)(DWORD) = nullptr;
    // Null on the older interface; its presence is what sets mVersion2X.
    BOOL (*BASS_SetConfig)(DWORD, DWORD) = nullptr;
    DWORD (*BASS_GetConfig)(DWORD) = nullptr;
    DWORD (*BASS_GetVolume)() = nullptr;
    BOOL (*BASS_GetInfo)(BASS_INFO*) = nullptr;
    DWORD (*BASS_GetVersion)() = nullptr;
    BOOL (*BASS_ChannelStop)(DWORD) = nullptr;
    BOOL (*BASS_ChannelPlay)(DWORD, BOOL) = nullptr;
    BOOL (*BASS_ChannelPause)(DWORD) = nullptr;
    // The integers are frequency, volume and pan, in that order.
    BOOL (*BASS_ChannelSetAttributes)(DWORD, int, int, int) = nullptr;
    BOOL (*BASS_ChannelGetAttributes)(DWORD, DWORD*, DWORD*, int*) = nullptr;
    BOOL (*BASS_ChannelSetPosition)(DWORD, QWORD) = nullptr;
    QWORD (*BASS_ChannelGetPosition)(DWORD) = nullptr;
    DWORD (*BASS_ChannelIsActive)(DWORD) = nullptr;
    BOOL (*BASS_ChannelSetFlags)(DWORD, DWORD) = nullptr;
    BOOL (*BASS_ChannelSlideAttributes)(DWORD, int, int, int, DWORD) = nullptr;
    DWORD (*BASS_ChannelIsSliding)(DWORD) = nullptr;
    DWORD (*BASS_ChannelGetLevel)(DWORD) = nullptr;
    HSYNC (*BASS_ChannelSetSync)(DWORD, DWORD, QWORD, SYNCPROC*, void*) = nullptr;
    BOOL (*BASS_ChannelRemoveSync)(DWORD, HSYNC) = nullptr;
    DWORD (*BASS_ChannelGetData)(DWORD, void*, DWORD) = nullptr;
    BOOL (*BASS_FXSetParameters)(HFX, const void*) = nullptr;
    BOOL (*BASS_FXGetParameters)(HFX, void*) = nullptr;
    HFX (*BASS_ChannelSetFX)(DWORD, DWORD, int) = nullptr;
    BOOL (*BASS_ChannelRemoveFX)(DWORD, HFX) = nullptr;
    // Paired with BASS_MusicLoad2X in the same way as the two start-up entries; the 2.x form takes
    // a 64-bit offset and one more argument.
    HMUSIC (*BASS_MusicLoad)(BOOL, const void*, DWORD, DWORD, DWORD) = nullptr;
    HMUSIC (*BASS_MusicLoad2X)(BOOL, const void*, QWORD, DWORD, DWORD, DWORD) = nullptr;
    BOOL (*BASS_MusicFree)(HMUSIC) = nullptr;
    DWORD (*BASS_MusicGetAttribute)(HMUSIC, DWORD) = nullptr;
    BOOL (*BASS_MusicSetAttribute)(HMUSIC, DWORD, DWORD) = nullptr;
    HSTREAM (*BASS_StreamCreateFile)(BOOL, const void*, QWORD, QWORD, DWORD) = nullptr;
    BOOL (*BASS_StreamFree)(HSTREAM) = nullptr;
    DWORD (*BASS_MusicGetOrders)(HMUSIC) = nullptr;
    DWORD (*BASS_MusicGetOrderPosition)(HMUSIC) = nullptr;
    HSAMPLE (*BASS_SampleLoad)(BOOL, const void*, QWORD, DWORD, DWORD, DWORD) = nullptr;
    BOOL (*BASS_SampleFree)(HSAMPLE) = nullptr;
    BOOL (*BASS_SampleSetInfo)(HSAMPLE, const BASS_SAMPLE*) = nullptr;
    BOOL (*BASS_SampleGetInfo)(HSAMPLE, BASS_SAMPLE*) = nullptr;
    HCHANNEL (*BASS_SampleGetChannel)(HSAMPLE, BOOL) = nullptr;
    BOOL (*BASS_SampleStop)(HSAMPLE) = nullptr;
    int (*BASS_ErrorGetCode)() = nullptr;
    HPLUGIN (*BASS_PluginLoad)(const char*, DWORD) = nullptr;
    QWORD (*BASS_ChannelGetLength)(DWORD) = nullptr;
    BOOL (*BASS_ChannelPreBuf)(DWORD, DWORD) = nullptr;
};

// The one instance, shared through a count; a missing library ends the process.
void AcquireBassLibrary();
// Does nothing when no instance exists.
void ReleaseBassLibrary();
// Hands out the shared pointer without raising the count, so the caller must not delete it or keep
// it past its own release.
BASS_INSTANCE* GetBassInstance();

// One loaded song. LoadMusic sets exactly one of the two handles; the volumes are fractions, with
// 1.0 as 100 percent.
struct BassSong {
    HMUSIC mHMusic = 0;
    HSTREAM mHStream = 0;
    // Starts at zero, so a first FadeIn rises from silence; PlayMusic sets it to the cap instead.
    double mVolume = 0.0;
    // Added to mVolume on each Update: positive fades in, negative fades out, zero means no fade.
    double mVolumeAdd = 0.0;
    // Upper end of a fade-in and the level PlayMusic starts at.
    double mVolumeCap = 1.0;
    // Stops the channel when a fade reaches silence; otherwise the song plays on unheard.
    bool mStopOnFade = false;
    // The file's bytes: a stream plays from them in place.
    std::vector<uint8_t> mData;

    // Channel calls take either kind of handle, so most code need not know which one the song has.
    DWORD Handle() const { return mHMusic ? mHMusic : mHStream; }
};

// Holds a share of the library for its whole life and owns the songs it loads. Its methods change
// mMusicMap without a lock, so calls must not overlap.
class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(HWND window);
    ~BassMusicInterface() override;
    BassMusicInterface(const BassMusicInterface&) = delete;
    BassMusicInterface& operator=(const BassMusicInterface&) = delete;

    // True also when the id is already taken; the new file is then dropped.
    bool LoadMusic(int songId, const std::string& fileName) override;
    // The offset is an order number for a module and a byte position for a stream.
    void PlayMusic(int songId, int offset = 0, bool noLoop = false) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    // The speed is a change of volume per Update, not per second.
    void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false) override;
    void FadeOut(int songId, bool stopWhenDone = true, double speed = 0.004) override;
    void FadeOutAll(bool stopWhenDone = true, double speed = 0.004) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double maxVolume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amplify) override;
    void Update() override;
    int GetOrderPosition(int songId);

    // Null for an unknown id; otherwise valid until that song is unloaded.
    const BassSong* GetSong(int songId) const;

    // Larger music files are refused rather than read into memory.
    static constexpr long kMaxMusicFileBytes = 256L * 1024 * 1024;

private:
    BassSong* Find(int songId);
    void SetChannelVolume(const BassSong& song);
    void PlayStream(const BassSong& song, int offset, bool looping);
    void FreeSong(BassSong& song);

    // A node-based map, so pointers from Find and GetSong survive the loading of other songs.
    std::map<int, BassSong> mMusicMap;
    // Used by SetVolume on the older interface as the value for full volume.
    int mMaxMusicVolume = 40;
    DWORD mMusicLoadFlags = 0;
};

// Reads a whole file through the archive layer; false when it is missing, empty or too large.
bool ReadWholeSoundFile(const std::string& name, std::vector<uint8_t>& bytes, long maxBytes);

} // namespace Orvo
