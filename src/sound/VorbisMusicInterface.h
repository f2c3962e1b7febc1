// Music streamed from Ogg Vorbis files. Each song's file is read whole into memory through the
// archive layer and decoded, a little ahead of the play position, into a looping DirectSound
// buffer of its own; Update (and every query of a song's state) tops that buffer up, so a song
// plays on as long as the application updates at least once per buffer length.
// Volumes follow the whole-percent model of the music interface: a song's volume and the
// overall volume each become 0..100 and their product sets the buffer's level.
#pragma once

#include "platform/WinTypes.h"
#include "sound/MusicInterface.h"

#include <map>
#include <memory>
#include <string>

class IDirectSound;

namespace Orvo {

class VorbisMusicInterface : public MusicInterface {
public:
    // Length of each song's stream buffer.
    static constexpr int kStreamMilliseconds = 1000;
    // Larger music files are refused rather than read into memory.
    static constexpr long kMaxMusicFileBytes = 256L * 1024 * 1024;

    // The window is not needed by the mixer; without a sound device every load fails.
    explicit VorbisMusicInterface(HWND window);
    ~VorbisMusicInterface() override;
    VorbisMusicInterface(const VorbisMusicInterface&) = delete;
    VorbisMusicInterface& operator=(const VorbisMusicInterface&) = delete;

    bool HasDevice() const { return mSound != nullptr; }

    // Names ending in .ogg, .wav or .mp3 (any case) are streams and must hold Ogg Vorbis;
    // any other name would be a tracker module, which this back end cannot play.
    bool LoadMusic(int songId, const std::string& fileName) override;
    // offset -1 continues where the song stopped, 0 starts it over, above 0 starts at that
    // byte of the decoded 16-bit sound.
    void PlayMusic(int songId, int offset = 0, bool noLoop = false) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false) override;
    void FadeOut(int songId, bool stopWhenDone = true, double speed = 0.004) override;
    void FadeOutAll(bool stopWhenDone = true, double speed = 0.004) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double maxVolume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;

private:
    struct Song;
    enum class Activity { Stopped, Playing, Paused };

    Song* Find(int songId);
    void ApplyVolume(Song& song);
    // The channel operations the volume model is written against.
    void ChannelStop(Song& song);
    void ChannelPlay(Song& song, bool restart);
    void ChannelPause(Song& song);
    void ChannelSetPosition(Song& song, int byteOffset);
    Activity ChannelActivity(Song& song);
    // Refills the stream from `frame`; with play false the song waits there, paused.
    void StartAt(Song& song, long long frame, bool play);
    void PlayStream(Song& song, int offset, bool looping);
    // Accounts for what the mixer played since the last call, stops a song whose last sound
    // has been heard and refills the free part of its buffer.
    void Service(Song& song);
    void Fill(Song& song);
    unsigned long Decode(Song& song, char* out, unsigned long bytes);

    std::map<int, std::unique_ptr<Song>> mSongs;
    IDirectSound* mSound = nullptr;
    int mGlobalVolume = 100; // percent
};

} // namespace Orvo
