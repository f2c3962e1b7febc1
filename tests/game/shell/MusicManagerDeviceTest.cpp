/*
 * Runs the music manager against the application's real music interface and a headless sound
 * device, and judges the result by the samples that come out and by which songs count as playing.
 * The host is a stub that the test switches from menu to game, while the manager decides on each
 * update what to start. Songs are generated into a temporary folder that must be the current one
 * when the manager is made, since it loads its playlist by relative path. The inner scope ends
 * application and manager before the device's live objects are counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/OrvoAppBase.h"
#include "game/shell/MusicManager.h"
#include "platform/DirectSound.h"
#include "sound/InstallSound.h"
#include "sound/MusicInterface.h"
#include "sound/SoundFixtures.h"
#include "support/TestSupport.h"

namespace MusicManagerDeviceTest {

namespace {

// Full levels and no video, fade or talk; the test changes only whether a game runs and which
// drone the location asks for.
class GameHost : public MusicHost {
public:
    float GetMusicLevel() override { return 1.0f; }
    float GetEnvironmentLevel() override { return 1.0f; }
    bool IsGameRunning() override { return mGame; }
    bool MenuHoldsVideo() override { return false; }
    bool IsScreenFading() override { return false; }
    bool IsTalkShowing() override { return false; }
    int GetLocationDrone() override { return mDrone; }
    bool GetPlayingVideo(int&, int*&) override { return false; }
    bool mGame = false;
    int mDrone = -1;
};

// Mixes that many stereo frames, two samples each, and returns the highest absolute sample.
// Widening to int first lets -32768 become 32768 without overflow.
int Loudest(int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    DirectSoundMix(out.data(), frames);
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

} // namespace

// The playlist loads from the game's folder into the application's own music interface, the
// menu theme is heard, and a location's drone starts when a game runs.
TEST(MusicManagerDevice, PlaysThroughTheApplicationsMusic)
{
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = true;
    OrvoTest::TempDir dir;
    std::filesystem::create_directories(dir.File("sounds"));
    const std::string song = SoundFixtures::Ogg(2, 44100, 44100);
    ASSERT_FALSE(song.empty());
    // Only these three files exist, and a missing one takes no index: menu is song 0, track2 song
    // 1 and drone3 song 2. That is why mDroneIds[3] is 2 below.
    dir.Write("sounds/menu.ogg", song);
    dir.Write("sounds/track2.ogg", song);
    dir.Write("sounds/drone3.ogg", song);
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    {
        Orvo::OrvoAppBase app;
        Orvo::InstallSound(&app);
        app.mMusicInterface = app.CreateMusicInterface(reinterpret_cast<HWND>(1));
        Orvo::MusicInterface* music = Orvo::GetAppMusicInterface(&app);
        ASSERT_NE(music, nullptr);
        GameHost host;
        MusicManager manager(&app, &host);
        ASSERT_EQ(manager.mTracks.size(), 3u);
        EXPECT_EQ(manager.mDroneIds[3], 2);
        EXPECT_EQ(manager.mDroneIds[0], -1);

        EXPECT_EQ(Loudest(200), 0);
        app.SetMusicVolume(0.2); // the manager holds the application's level at 1
        manager.Update(1.0f);
        EXPECT_EQ(app.mMusicVolume, 1.0);
        EXPECT_TRUE(music->IsPlaying(0));
        // The fade-in rises from silence over the updates.
        for (int i = 0; i < 100; ++i) {
            app.mMusicInterface->Update();
            manager.Update(1.0f);
        }
        EXPECT_GT(Loudest(400), 0);

        host.mGame = true;
        host.mDrone = 3;
        // Keeps the countdown to a random track from running out, so only the drone can start.
        manager.mCountdown = 1e9f;
        manager.Update(1.0f);
        EXPECT_TRUE(music->IsPlaying(2));
        EXPECT_TRUE(music->IsPlaying(0)); // the theme plays on into the game

        manager.PlayTrack(1);
        EXPECT_FALSE(music->IsPlaying(0));
        EXPECT_FALSE(music->IsPlaying(2));
        EXPECT_TRUE(music->IsPlaying(1));
    }
    // The old folder is restored before the temporary one goes out of scope.
    std::filesystem::current_path(oldDir);
    EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
    DirectSoundResetConfig();
}

}  // namespace MusicManagerDeviceTest
