// The game's music director. It loads the playlist into the application's music interface once
// and on every update decides what plays: the menu theme while no game runs, a cutscene's own
// track while a video plays in a game, and during play a random background track after a
// pause of random length, with the current location's drone underneath; music and drones give
// way while a dialogue line shows.
#pragma once

#include <string>
#include <vector>

namespace Orvo {
class MusicInterface;
class OrvoAppBase;
} // namespace Orvo

// What the manager reads of the running game on each update; the game answers for itself.
class GameMusicState {
public:
    virtual ~GameMusicState() = default;

    // The running game's screen fade is on.
    virtual bool IsScreenFading() = 0;
    // The running game shows a message of the talk kind.
    virtual bool IsTalkShowing() = 0;
    // The drone number of the running game's active location, -1 for none.
    virtual int GetLocationDrone() = 0;
    // A video plays in the running game and has not finished: its music track (-1 none) and
    // its music-started counter, which the manager raises when it starts the track.
    virtual bool GetPlayingVideo(int& track, int*& musicStarted) = 0;
};

// Everything the manager reads on each update; the board answers for its main menu and passes
// the running game's questions on to it. A host answers every question: none has a default.
class MusicHost : public GameMusicState {
public:
    // The game's "Music" and "Environment" levels, 0 to 1.
    virtual float GetMusicLevel() = 0;
    virtual float GetEnvironmentLevel() = 0;
    // A game runs (else the main menu shows).
    virtual bool IsGameRunning() = 0;
    // No game runs and the main menu holds its video (such as the opening cutscene).
    virtual bool MenuHoldsVideo() = 0;
};

struct TrackRecord {
    // -1 the menu theme and the drones, 1 or 2 background tracks; only 2 is picked at random.
    int mGroup = -1;
    std::string mFile;
    float mSecondsSincePlayed = 0.0f;
};

class MusicManager {
public:
    static constexpr int kDroneCount = 11;

    // Loads the playlist into the application's music interface (or into `music` when given,
    // borrowed). Without a host it plays as for the menu at full levels.
    explicit MusicManager(Orvo::OrvoAppBase* app, MusicHost* host, Orvo::MusicInterface* music = nullptr);

    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    void SetHost(MusicHost* host) { mHost = host; }

    // Loads the file under the next playlist index; -1 and nothing added when it fails.
    int AddTrack(const char* file, int group);
    // Stops everything and plays the song once at once at the "Music" level.
    void PlayTrack(int track);
    // The entered location's flags; kept for the game, not consulted by the update.
    void SetScreenFlags(bool indoor, bool hiddenObjectScene, bool water);
    // dt in ticks of 10 ms.
    void Update(float dt);

    static constexpr double kFadeInSpeed = 0.0020000000949949026;
    static constexpr double kFadeOutAllSpeed = 0.004;
    static constexpr double kDroneFadeOutSpeed = 0.019999999552965164;
    static constexpr float kEase = 0.009999999776482582f;

    Orvo::OrvoAppBase* mApp;
    MusicHost* mHost;
    Orvo::MusicInterface* mMusic;
    std::vector<TrackRecord> mTracks;
    bool mIndoor = false;
    bool mHiddenObjectScene = false;
    bool mWater = false;
    // Seconds of silence left before the next random track.
    float mCountdown = 10.0f;
    float mMusicGain = 0.0f;
    float mDroneGain = 0.0f;
    int mDroneIds[kDroneCount];

private:
    void UpdateMenu(float musicLevel);
    // True when a video's music decided this update.
    bool UpdateVideo(float musicLevel);
    void FadeOutDrones();
};
