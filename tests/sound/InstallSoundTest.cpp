#include "SoundFixtures.h"
#include "SoundTestSupport.h"

#include "app/OrvoAppBase.h"
#include "sound/InstallSound.h"

using namespace SoundFixtures;

namespace {

// The application's own sample player reaches the effects manager it made at start-up.
TEST(InstallSound, ApplicationPlaysSamplesThroughTheManager)
{
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = true;
    OrvoTest::TempDir dir;
    {
        Orvo::OrvoAppBase app;
        Orvo::InstallSound(&app);
        ASSERT_TRUE(app.mSoundManagerFactory);
        app.mSoundManager = app.mSoundManagerFactory(&app, reinterpret_cast<HWND>(1));
        Orvo::SoundManager* manager = Orvo::GetAppSoundManager(&app);
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->Initialized());

        std::string pcm;
        PutLE(pcm, 1000, 2);
        PutLE(pcm, 1000, 2);
        dir.Write("s.wav", Wav(Fmt(1, 1, 44100, 16) + Chunk("data", pcm)));
        ASSERT_TRUE(manager->LoadSound(3, dir.File("s")));
        // The application's count (shown by the video stats) is the manager's.
        EXPECT_EQ(app.mSoundManager->GetNumSounds(), manager->GetNumSounds());
        EXPECT_GT(app.mSoundManager->GetNumSounds(), 0);
        app.PlaySample(3, 10000);
        std::vector<int16_t> out(4);
        DirectSoundMix(out.data(), 2);
        EXPECT_EQ(out, (std::vector<int16_t>{0, 1000, 0, 1000}));

        // Muting pauses the effects; unmuting resumes them.
        app.PlaySample(3);
        app.Mute(false);
        DirectSoundMix(out.data(), 2);
        EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
        app.Unmute(false);
        app.SetSfxVolume(1.0);
        DirectSoundMix(out.data(), 2);
        EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, 1000, 1000}));
    }
    EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
    DirectSoundResetConfig();
}

} // namespace
