/*
 * Checks the music manager's decisions call by call, with a music interface that writes each
 * command down as text and a host whose answers are plain fields. A test sets the host's fields,
 * runs one update and compares the recorded lines, so the order of the calls and the exact fade
 * speeds count too. Songs are known by their playlist index: with every file loaded, 0 is the menu
 * theme, 1 to 12 are the tracks and 13 to 23 the drones. The fixture seeds the random generator
 * before each test, so random picks repeat.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/shell/MusicManager.h"
#include "sound/MusicInterface.h"

namespace MusicManagerTest {

namespace {

// Records every call as text; songs play from FadeIn or PlayMusic until stopped.
class RecordingMusic : public Orvo::MusicInterface {
public:
    // Fails for files named in mFailing and records only the loads that succeed. mFailing must
    // therefore be filled before the manager is made, because the playlist loads in its
    // constructor.
    bool LoadMusic(int id, const std::string& file) override
    {
        if (mFailing.count(file))
            return false;
        mLoaded.push_back(file);
        Log("Load %d %s", id, file.c_str());
        return true;
    }
    void StopAllMusic() override
    {
        mPlaying.clear();
        Log("StopAll");
    }
    void FadeIn(int id, int offset, double speed, bool noLoop) override
    {
        mPlaying.insert(id);
        Log("FadeIn %d %d %.10f %d", id, offset, speed, noLoop);
    }
    // A fade-out is only logged and the song stays in mPlaying, even with the stop flag set. A
    // test that needs a song to have ended must clear mPlaying itself.
    void FadeOut(int id, bool stop, double speed) override { Log("FadeOut %d %d %.10f", id, stop, speed); }
    void FadeOutAll(bool stop, double speed) override { Log("FadeOutAll %d %.10f", stop, speed); }
    void SetSongVolume(int id, double v) override { Log("Vol %d %.4f", id, v); }
    void SetSongMaxVolume(int id, double v) override { Log("Max %d %.4f", id, v); }
    bool IsPlaying(int id) override { return mPlaying.count(id) > 0; }

    // Formats one call into a fixed line; snprintf cuts off anything past 199 characters. Bools
    // are promoted to int, so %d prints them as 0 or 1.
    template <typename... Args>
    void Log(const char* format, Args... args)
    {
        char line[200];
        std::snprintf(line, sizeof line, format, args...);
        mCalls.push_back(line);
    }
    // Hands over the recorded calls and leaves the record empty, so the next Take returns only
    // what came after.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(mCalls);
        return out;
    }

    std::set<std::string> mFailing;
    std::set<int> mPlaying;
    std::vector<std::string> mLoaded;
    std::vector<std::string> mCalls;
};

class FakeHost : public MusicHost {
public:
    float GetMusicLevel() override { return mMusic; }
    float GetEnvironmentLevel() override { return mEnvironment; }
    bool IsGameRunning() override { return mGame; }
    bool MenuHoldsVideo() override { return mMenuVideo; }
    bool IsScreenFading() override { return mFading; }
    bool IsTalkShowing() override { return mTalk; }
    int GetLocationDrone() override { return mDrone; }
    // Passes out the address of the host's own counter, so the manager can mark the video's music
    // as started and the test can read or reset that mark. Without a video both outputs stay
    // untouched.
    bool GetPlayingVideo(int& track, int*& musicStarted) override
    {
        if (!mVideo)
            return false;
        track = mVideoTrack;
        musicStarted = &mVideoStarted;
        return true;
    }
    // The two levels differ, so a logged volume shows which of them it was scaled by.
    float mMusic = 0.5f, mEnvironment = 0.25f;
    bool mGame = false, mMenuVideo = false, mFading = false, mTalk = false, mVideo = false;
    int mDrone = -1, mVideoTrack = -1, mVideoStarted = 0;
};

class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Orvo::CrtSRand(1); }
    // Drops what was recorded earlier, such as the loads from the constructor, and returns only
    // the calls of this one update.
    std::vector<std::string> Run(MusicManager& m, float dt = 1.0f)
    {
        mMusic.Take();
        m.Update(dt);
        return mMusic.Take();
    }
    Orvo::OrvoAppBase mApp;
    RecordingMusic mMusic;
    FakeHost mHost;
};

std::vector<std::string> Drones(const char* call, const std::vector<int>& ids)
{
    std::vector<std::string> out;
    for (int id : ids)
        out.push_back(std::string(call) + " " + std::to_string(id) + " 1 0.0199999996");
    return out;
}

} // namespace

TEST_F(MusicManagerTest, PlaylistTakesTheNextIndexAndSkipsFailedFiles)
{
    // Of 24 files two fail, which leaves 22. Without track3, track4 moves from index 4 to 3 and
    // drone 0 from 13 to 12; without drone2 its slot holds -1 and drone 3 takes 14 instead of 16.
    mMusic.mFailing = {"sounds/track3.ogg", "sounds/drone2.ogg"};
    MusicManager m(&mApp, &mHost, &mMusic);
    ASSERT_EQ(m.mTracks.size(), 22u);
    EXPECT_EQ(m.mTracks[0].mFile, "sounds/menu.ogg");
    EXPECT_EQ(m.mTracks[2].mFile, "sounds/track2.ogg");
    EXPECT_EQ(m.mTracks[3].mFile, "sounds/track4.ogg"); // moved down one
    EXPECT_EQ(m.mTracks[3].mGroup, 2);
    EXPECT_EQ(m.mTracks[11].mFile, "sounds/track12.ogg");
    const int drones[] = {12, 13, -1, 14, 15, 16, 17, 18, 19, 20, 21};
    for (int d = 0; d < MusicManager::kDroneCount; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(m.mDroneIds[d], drones[d]);
    }
    for (const TrackRecord& t : m.mTracks)
        EXPECT_EQ(t.mSecondsSincePlayed, 300.0f);
    EXPECT_EQ(m.mCountdown, 10.0f);

    // No music interface at all: an empty playlist, and updates only reset the volumes.
    MusicManager silent(&mApp, &mHost);
    EXPECT_TRUE(silent.mTracks.empty());
    mApp.mMusicVolume = 0.3;
    mApp.mSfxVolume = 0.4;
    silent.Update(1.0f);
    EXPECT_EQ(mApp.mMusicVolume, 1.0);
    EXPECT_EQ(mApp.mSfxVolume, 1.0);
}

// The first menu update fades everything out and starts song 0. Once it plays, an update only
// sends its level, and while the menu holds a video it sends nothing.
TEST_F(MusicManagerTest, MenuThemeStartsOnceAndFollowsTheMusicLevel)
{
    MusicManager m(&mApp, &mHost, &mMusic);
    const std::vector<std::string> first = {"FadeOutAll 1 0.0040000000", "FadeIn 0 0 0.0020000001 0", "Max 0 0.5000",
                                            "Vol 0 0.5000"};
    EXPECT_EQ(Run(m), first);
    mHost.mMusic = 0.75f;
    EXPECT_EQ(Run(m), (std::vector<std::string>{"Max 0 0.7500", "Vol 0 0.7500"}));
    mHost.mMenuVideo = true;
    EXPECT_TRUE(Run(m).empty());
}

TEST_F(MusicManagerTest, GameVideoStartsItsTrackOnce)
{
    MusicManager m(&mApp, &mHost, &mMusic);
    mHost.mGame = true;
    mHost.mVideo = true;
    mHost.mVideoTrack = -1;
    // A video without a track of its own still silences the music, and since nothing is marked as
    // started the fade-out comes again on the next update.
    EXPECT_EQ(Run(m), (std::vector<std::string>{"FadeOutAll 1 0.0040000000"}));
    mHost.mVideoTrack = 5;
    EXPECT_EQ(Run(m), (std::vector<std::string>{"FadeOutAll 1 0.0040000000", "FadeIn 5 0 0.0020000001 1",
                                                "Max 5 0.5000", "Vol 5 0.5000"}));
    EXPECT_EQ(mHost.mVideoStarted, 1);
    mMusic.mPlaying.clear(); // the track ended; the counter keeps it from starting again
    EXPECT_TRUE(Run(m).empty());
    // The screen fade freezes everything, also the video's decision.
    mHost.mVideoStarted = 0;
    mHost.mFading = true;
    EXPECT_TRUE(Run(m).empty());
}

TEST_F(MusicManagerTest, RandomTrackAfterTenSecondsThenAPauseOf35To69)
{
    MusicManager m(&mApp, &mHost, &mMusic);
    mHost.mGame = true;
    int updates = 0;
    int started = -1;
    // The bound ends the loop if no track ever starts; the assertion after it then fails before
    // started is used as an index.
    while (started < 0 && updates < 2000) {
        for (const std::string& call : Run(m)) {
            int id, offset, noLoop;
            double speed;
            // All four fields are read only from a FadeIn line. The FadeOut lines of the drones
            // stop matching at the literal text and give 0.
            if (std::sscanf(call.c_str(), "FadeIn %d %d %lf %d", &id, &offset, &speed, &noLoop) == 4) {
                started = id;
                EXPECT_EQ(noLoop, 1);
            }
        }
        ++updates;
    }
    // 10 seconds at 0.01 s per tick, with the single-precision step's rounding.
    EXPECT_NEAR(updates, 1000, 2);
    ASSERT_GE(started, 0);
    EXPECT_EQ(m.mTracks[started].mGroup, 2);
    // Every track begins at 300 seconds since it was played, so 0 here shows that the start reset
    // it.
    EXPECT_EQ(m.mTracks[started].mSecondsSincePlayed, 0.0f);
    EXPECT_GE(m.mCountdown, 35.0f);
    EXPECT_LE(m.mCountdown, 69.0f);

    // While it plays the countdown stands still; the track is the current one for the volumes.
    const float countdown = m.mCountdown;
    const std::vector<std::string> calls = Run(m);
    EXPECT_EQ(m.mCountdown, countdown);
    char max[64];
    // The trailing space belongs to the prefix: without it, "Max 1" would also match "Max 12".
    std::snprintf(max, sizeof max, "Max %d ", started);
    bool setVolume = false;
    for (const std::string& c : calls)
        setVolume = setVolume || c.rfind(max, 0) == 0;
    EXPECT_TRUE(setVolume);
}

// Counts the random draws of one update by comparing the generator's position. With seed 7 the
// twelfth number is noted first; if the update has used exactly eleven, the next draw after it
// must be that same number.
TEST_F(MusicManagerTest, WithoutRandomTracksEveryIdleUpdateDrawsElevenTimes)
{
    for (int i = 1; i <= 12; ++i)
        mMusic.mFailing.insert("sounds/track" + std::to_string(i) + ".ogg");
    MusicManager m(&mApp, &mHost, &mMusic);
    mHost.mGame = true;
    m.mCountdown = 0.0f;
    Orvo::CrtSRand(7);
    for (int i = 0; i < 11; ++i)
        Orvo::CrtRand();
    const int twelfth = Orvo::CrtRand();
    // Eleven draws per update, and no track started.
    Orvo::CrtSRand(7);
    const std::vector<std::string> calls = Run(m);
    EXPECT_EQ(Orvo::CrtRand(), twelfth);
    for (const std::string& call : calls)
        EXPECT_NE(call.rfind("FadeIn", 0), 0u) << call;
    // The countdown isn't set anew when no track was found, so the choice stays due.
    EXPECT_LE(m.mCountdown, 0.0f);
}

// A gain starting at 0 moves one hundredth of the remaining distance per update, so after n
// updates it is target x (1 - 0.99^n). For 100 updates that is 0.634 of the target: 0.2 gives
// 0.1268 and 0.5 gives 0.317. With a track at Music 1 the drone target is 1 - gain, which falls to
// 0 as the music gain reaches 1, hence the 2000 updates.
TEST_F(MusicManagerTest, GainsEaseByOnePercentPerUpdate)
{
    struct Case {
        const char* name;
        bool talk;
        bool trackPlays;
        float music;
        int updates;
        float musicGain;
        float droneGain;
    };
    // Targets: music 1 (0.2 in a talk); drones 1 (0.5 in a talk), times 1 - Music x gain under a track.
    const Case cases[] = {
        {"quiet", false, false, 0.5f, 100, 0.634f, 0.634f},
        {"talk", true, false, 0.5f, 100, 0.1268f, 0.317f},
        {"track at Music 0", false, true, 0.0f, 100, 0.634f, 0.634f},
        {"track at Music 1", false, true, 1.0f, 2000, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MusicManager m(&mApp, &mHost, &mMusic);
        mHost.mGame = true;
        mHost.mTalk = c.talk;
        mHost.mMusic = c.music;
        m.mCountdown = 1e9f;
        // The recorder is shared by all cases, so a song left playing by one would change the
        // drone target of the next.
        mMusic.mPlaying.clear();
        if (c.trackPlays)
            mMusic.mPlaying.insert(4);
        for (int i = 0; i < c.updates; ++i)
            m.Update(1.0f);
        EXPECT_NEAR(m.mMusicGain, c.musicGain, 0.002f);
        EXPECT_NEAR(m.mDroneGain, c.droneGain, 0.002f);
    }
}

TEST_F(MusicManagerTest, LocationDroneAndPlayTrack)
{
    MusicManager m(&mApp, &mHost, &mMusic);
    mHost.mGame = true;
    mHost.mDrone = 3;
    m.mCountdown = 1e9f;
    m.mDroneGain = 0.5f; // eases to 0.505 in this update
    // Drone 3 is song 13 + 3 = 16, and its level is the environment level times the gain, 0.25 x
    // 0.505.
    std::vector<std::string> expected = {"Max 16 0.1262", "Vol 16 0.1262"};
    for (const std::string& s : Drones("FadeOut", {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}))
        expected.push_back(s);
    // Song 16 is faded out with all the other drones and then started, so its FadeIn has to come
    // last.
    expected.push_back("FadeIn 16 0 0.0020000001 1");
    EXPECT_EQ(Run(m), expected);
    // Playing: only the level follows.
    EXPECT_EQ(Run(m).size(), 2u);

    // A script track stops everything, drone included; the next update restarts the drone.
    mMusic.Take();
    m.PlayTrack(5);
    // PlayTrack acts at once, without waiting for an update.
    EXPECT_EQ(mMusic.Take(), (std::vector<std::string>{"StopAll", "FadeIn 5 0 0.0020000001 1", "Max 5 0.5000",
                                                       "Vol 5 0.5000"}));
    const std::vector<std::string> after = Run(m);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), "FadeIn 16 0 0.0020000001 1");

    // No drone, or one outside the table: every drone fades out.
    for (int drone : {-1, 11, 1000}) {
        SCOPED_TRACE(drone);
        // The table has eleven drones, 0 to 10, so 11 is the first index past its end.
        mHost.mDrone = drone;
        std::vector<std::string> calls = Run(m);
        // Volume calls may come before the fades, so only the last eleven calls are compared.
        std::vector<std::string> tail(calls.end() - 11, calls.end());
        EXPECT_EQ(tail, Drones("FadeOut", {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
    }
}

TEST_F(MusicManagerTest, MenuThemeKeepsPlayingIntoTheGame)
{
    MusicManager m(&mApp, &mHost, &mMusic);
    // This update still belongs to the menu and starts the theme that the game must then leave
    // alone.
    Run(m);
    ASSERT_TRUE(mMusic.IsPlaying(0));
    mHost.mGame = true;
    // A countdown at 0 makes a random track due in the very next update.
    m.mCountdown = 0.0f;
    // A random track starts; nothing touches the theme (song 0).
    for (const std::string& call : Run(m)) {
        EXPECT_EQ(call.find("FadeOutAll"), std::string::npos) << call;
        EXPECT_EQ(call.find("StopAll"), std::string::npos) << call;
        // The song id follows the first space, so a call is about song 0 when " 0 " is found at
        // that same place. In "FadeIn 5 0 ..." the first space is at 6 and " 0 " at 8, so a zero
        // offset isn't mistaken for the theme.
        EXPECT_NE(call.find(' '), call.find(" 0 ")) << call;
    }
    EXPECT_TRUE(mMusic.IsPlaying(0));
}

}  // namespace MusicManagerTest
