/*
 * Turns the game's state into song starts, fades and volumes on each update. Update is a chain of
 * early exits in order of priority: nothing to play with, the menu, a screen fade, a playing
 * video, and last the background track and drone. A song's id is its index in mTracks, so the list
 * and the music interface must stay in step. During play two gains ease towards targets set by
 * dialogue, and the drone's target also depends on the track's loudness.
 */
#include "game/shell/MusicManager.h"

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "app/Strings.h"
#include "sound/InstallSound.h"
#include "sound/MusicInterface.h"

namespace {

struct PlaylistEntry {
    const char* file;
    int group;
};

// The order fixes the song ids: the menu theme must stay first because UpdateMenu plays song 0.
// With every file loaded, the tracks get 1 to 12 and the drones 13 to 23.
const PlaylistEntry kPlaylist[] = {
    {"sounds/menu.ogg", -1},    {"sounds/track1.ogg", 1},   {"sounds/track2.ogg", 2},
    {"sounds/track3.ogg", 1},   {"sounds/track4.ogg", 2},   {"sounds/track5.ogg", 1},
    {"sounds/track6.ogg", 2},   {"sounds/track7.ogg", 2},   {"sounds/track8.ogg", 2},
    {"sounds/track9.ogg", 2},   {"sounds/track10.ogg", 2},  {"sounds/track11.ogg", 2},
    {"sounds/track12.ogg", 2},
};

constexpr int kRandomGroup = 2;
// One draw and ten more before an update gives up on finding a random track.
constexpr int kRandomDraws = 11;
constexpr float kInitialSecondsSincePlayed = 300.0f;

} // namespace

MusicManager::MusicManager(Orvo::OrvoAppBase* app, MusicHost* host, Orvo::MusicInterface* music)
    : mApp(app), mHost(host), mMusic(music)
{
    if (!mMusic && app)
        mMusic = Orvo::GetAppMusicInterface(app);
    for (const PlaylistEntry& entry : kPlaylist)
        AddTrack(entry.file, entry.group);
    for (int d = 0; d < kDroneCount; ++d)
        mDroneIds[d] = AddTrack(Orvo::FormatString("sounds/drone%d.ogg", d).c_str(), -1);
    for (TrackRecord& track : mTracks)
        track.mSecondsSincePlayed = kInitialSecondsSincePlayed;
}

int MusicManager::AddTrack(const char* file, int group)
{
    const int id = static_cast<int>(mTracks.size());
    // A file that fails adds no record, so the next one is loaded under the same id and no gap
    // appears.
    if (!mMusic || !file || !mMusic->LoadMusic(id, file))
        return -1;
    TrackRecord record;
    record.mGroup = group;
    record.mFile = file;
    mTracks.push_back(record);
    return id;
}

void MusicManager::PlayTrack(int track)
{
    if (!mMusic)
        return;
    const float music = mHost ? mHost->GetMusicLevel() : 1.0f;
    mMusic->StopAllMusic();
    mMusic->FadeIn(track, 0, kFadeInSpeed, true);
    mMusic->SetSongMaxVolume(track, music);
    mMusic->SetSongVolume(track, music);
}

void MusicManager::SetScreenFlags(bool indoor, bool hiddenObjectScene, bool water)
{
    mIndoor = indoor;
    mHiddenObjectScene = hiddenObjectScene;
    mWater = water;
}

void MusicManager::UpdateMenu(float musicLevel)
{
    // The general fade-out comes first, as it would otherwise catch the theme just started. The
    // volumes below are set on every call, so a changed music level takes effect while the theme
    // plays.
    if (!mMusic->IsPlaying(0)) {
        mMusic->FadeOutAll(true, kFadeOutAllSpeed);
        mMusic->FadeIn(0, 0, kFadeInSpeed, false);
    }
    mMusic->SetSongMaxVolume(0, musicLevel);
    mMusic->SetSongVolume(0, musicLevel);
}

bool MusicManager::UpdateVideo(float musicLevel)
{
    int track = -1;
    int* musicStarted = nullptr;
    if (!mHost || !mHost->GetPlayingVideo(track, musicStarted))
        return false;
    // A video without a track still returns true, which keeps background music and drones from
    // being started under it.
    if (track == -1) {
        mMusic->FadeOutAll(true, kFadeOutAllSpeed);
    } else if (!mMusic->IsPlaying(track) && !(musicStarted && *musicStarted != 0)) {
        // The counter makes a video start its track once, even after the track ends.
        if (musicStarted)
            ++*musicStarted;
        mMusic->FadeOutAll(true, kFadeOutAllSpeed);
        mMusic->FadeIn(track, 0, kFadeInSpeed, true);
        mMusic->SetSongMaxVolume(track, musicLevel);
        mMusic->SetSongVolume(track, musicLevel);
    }
    return true;
}

void MusicManager::FadeOutDrones()
{
    for (int id : mDroneIds)
        mMusic->FadeOut(id, true, kDroneFadeOutSpeed);
}

void MusicManager::Update(float dt)
{
    if (mApp) {
        mApp->SetSfxVolume(1.0);
        mApp->SetMusicVolume(1.0);
    }
    // Without a host nothing tells what should play: the music is left as it is.
    if (mTracks.empty() || !mMusic || !mHost)
        return;
    MusicHost* host = mHost;
    const float music = host->GetMusicLevel();

    if (!host->IsGameRunning()) {
        if (!host->MenuHoldsVideo())
            UpdateMenu(music);
        return;
    }
    if (host->IsScreenFading())
        return;
    if (UpdateVideo(music))
        return;

    const int trackCount = static_cast<int>(mTracks.size());
    int current = -1;
    for (int i = 0; i < trackCount; ++i) {
        if (mTracks[i].mGroup != -1 && mMusic->IsPlaying(i)) {
            current = i;
            break;
        }
    }
    for (TrackRecord& track : mTracks)
        track.mSecondsSincePlayed += dt * kEase;

    if (current == -1) {
        // Runs only while no background track plays, so it measures the silence between tracks.
        // kEase doubles here as the factor from ticks to seconds: 100 ticks take off about 1.
        mCountdown -= dt * kEase;
        if (mCountdown <= 0.0f) {
            for (int draw = 0; draw < kRandomDraws; ++draw) {
                // The draw covers the menu theme and the drones too, so many picks miss: with all
                // 24 songs loaded, 9 are in the random group. If every draw misses, the countdown
                // stays at or below zero and the next update tries again.
                const int pick = Orvo::CrtRand() % trackCount;
                if (mTracks[pick].mGroup != kRandomGroup)
                    continue;
                mTracks[pick].mSecondsSincePlayed = 0.0f;
                mMusic->FadeIn(pick, 0, kFadeInSpeed, true);
                // Gives 35 to 69 seconds, which begin to count down only after this track ends.
                mCountdown = static_cast<float>(Orvo::CrtRand() % 35 + 35);
                current = pick;
                break;
            }
        }
    }

    const bool talk = host->IsTalkShowing();
    const float musicTarget = talk ? 0.2f : 1.0f;
    // Each update closes about 1% of the gap whatever dt is: from 1.0 towards 0.2 the gain goes to
    // 0.992, then to about 0.984.
    mMusicGain = mMusicGain + (musicTarget - mMusicGain) * kEase;
    if (current != -1) {
        mMusic->SetSongMaxVolume(current, mMusicGain * music);
        mMusic->SetSongVolume(current, music * mMusicGain);
    }

    float droneTarget = talk ? 0.5f : 1.0f;
    // Drones give way to the music in proportion to its loudness.
    if (current != -1)
        droneTarget *= 1.0f - music * mMusicGain;
    mDroneGain = mDroneGain + (droneTarget - mDroneGain) * kEase;

    const int drone = host->GetLocationDrone();
    // A drone number outside the table is treated as none.
    if (drone < 0 || drone >= kDroneCount) {
        FadeOutDrones();
        return;
    }
    const int song = mDroneIds[drone];
    const float level = host->GetEnvironmentLevel() * mDroneGain;
    mMusic->SetSongMaxVolume(song, level);
    mMusic->SetSongVolume(song, level);
    if (!mMusic->IsPlaying(song)) {
        // This fades the wanted drone along with the others, so its own fade-in has to come
        // second.
        FadeOutDrones();
        mMusic->FadeIn(song, 0, kFadeInSpeed, true);
    }
}
