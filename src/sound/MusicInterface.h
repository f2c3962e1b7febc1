// Music by song id: load, play, stop, pause, fade and volume. This class itself is the null
// implementation used when sound is off: loading fails and nothing ever plays.
#pragma once

#include <string>

namespace Orvo {

// Not abstract: a back end that leaves out an override compiles and silently keeps the empty one.
class MusicInterface {
public:
    // Virtual because owners delete back ends through a base pointer.
    virtual ~MusicInterface() = default;
    virtual bool LoadMusic(int songId, const std::string& fileName) { (void)songId, (void)fileName; return false; }
    // In VorbisMusicInterface an offset of -1 continues where the song stopped, 0 starts over, and
    // a positive value is a position in decoded bytes.
    virtual void PlayMusic(int songId, int offset = 0, bool noLoop = false) { (void)songId, (void)offset, (void)noLoop; }
    virtual void StopMusic(int songId) { (void)songId; }
    virtual void PauseMusic(int songId) { (void)songId; }
    virtual void ResumeMusic(int songId) { (void)songId; }
    virtual void StopAllMusic() {}
    virtual void UnloadMusic(int songId) { (void)songId; }
    virtual void UnloadAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    // There the speed is added to the volume once per Update, so 0.002 takes about 500 updates
    // from silence to 1.0, and the 0.004 of FadeOut about 250 back down. The real duration depends
    // on how often Update is called.
    virtual void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false)
    {
        (void)songId, (void)offset, (void)speed, (void)noLoop;
    }
    virtual void FadeOut(int songId, bool stopWhenDone = true, double speed = 0.004)
    {
        (void)songId, (void)stopWhenDone, (void)speed;
    }
    virtual void FadeOutAll(bool stopWhenDone = true, double speed = 0.004) { (void)stopWhenDone, (void)speed; }
    virtual void SetSongVolume(int songId, double volume) { (void)songId, (void)volume; }
    virtual void SetSongMaxVolume(int songId, double maxVolume) { (void)songId, (void)maxVolume; }
    virtual bool IsPlaying(int songId) { (void)songId; return false; }
    virtual void SetVolume(double volume) { (void)volume; }
    virtual void SetMusicAmplify(int songId, double amplify) { (void)songId, (void)amplify; }
    virtual void Update() {}
};

} // namespace Orvo
