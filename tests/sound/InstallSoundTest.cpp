/*
 * Checks how InstallSound wires an application to its sound back ends, from the flags through to
 * mixed samples. Each test installs the hooks, then itself calls the factory that makes the
 * effects manager and stores the result in the application, as start-up would. The first test
 * follows one effect through the mixer; the second runs the flag combinations and looks at which
 * music object and library instance exist. The DirectSound, BASS and FMOD settings are global, so
 * they are reset before use and again at the end.
 */
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

#include "app/OrvoAppBase.h"
#include "platform/BassLibrary.h"
#include "platform/FModLibrary.h"
#include "sound/BassMusicInterface.h"
#include "sound/FModMusicInterface.h"
#include "sound/InstallSound.h"

namespace InstallSoundTest {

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
        // Two 16-bit mono samples make a sound of exactly two frames, so one mix of two frames
        // plays all of it.
        dir.Write("s.wav", Wav(Fmt(1, 1, 44100, 16) + Chunk("data", pcm)));
        ASSERT_TRUE(manager->LoadSound(3, dir.File("s")));
        // The application's count (shown by the video stats) is the manager's.
        EXPECT_EQ(app.mSoundManager->GetNumSounds(), manager->GetNumSounds());
        EXPECT_GT(app.mSoundManager->GetNumSounds(), 0);
        // Pan 10000 is hard right: in the interleaved output the left samples are 0 and the right
        // ones keep 1000.
        app.PlaySample(3, 10000);
        std::vector<int16_t> out(4);
        DirectSoundMix(out.data(), 2);
        EXPECT_EQ(out, (std::vector<int16_t>{0, 1000, 0, 1000}));

        // Muting pauses the effects; unmuting resumes them.
        app.PlaySample(3);
        app.Mute(false);
        // This mix is as long as the whole sound. Had muting only silenced it, it would have run
        // out here and the mix after unmuting would be silent too.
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

// The application's flags pick the music back end: none with sound off, the FMOD-shaped one
// with the FMOD flag (the effects manager then starts that library), else the BASS-shaped one.
TEST(InstallSound, FlagsPickTheMusicBackEnd)
{
    enum class Kind { None, Bass, FMod };
    struct Case {
        const char* what;
        bool noSound, useFMod;
        Kind kind;
    } cases[] = {
        {"default", false, false, Kind::Bass},
        {"FMOD flag", false, true, Kind::FMod},
        {"sound off", true, false, Kind::None},
        {"sound off wins", true, true, Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectSoundResetConfig();
        DirectSoundGetConfig().headless = true;
        BassResetConfig();
        BassGetConfig().headless = true;
        FModResetConfig();
        FModGetConfig().headless = true;
        {
            Orvo::OrvoAppBase app;
            app.mNoSound = c.noSound;
            app.mUseFMod = c.useFMod;
            Orvo::InstallSound(&app);
            // With sound off the manager gets no window, but the music call below still does, so a
            // null music interface there comes from the flag.
            app.mSoundManager = app.mSoundManagerFactory(&app, c.noSound ? nullptr : reinterpret_cast<HWND>(1));
            app.mMusicInterface = app.CreateMusicInterface(reinterpret_cast<HWND>(1));
            Orvo::MusicInterface* music = Orvo::GetAppMusicInterface(&app);
            // A dynamic_cast of null gives null, so these checks also hold when there is no music
            // interface.
            EXPECT_EQ(dynamic_cast<Orvo::BassMusicInterface*>(music) != nullptr, c.kind == Kind::Bass);
            EXPECT_EQ(dynamic_cast<Orvo::FModMusicInterface*>(music) != nullptr, c.kind == Kind::FMod);
            EXPECT_EQ(music == nullptr, c.kind == Kind::None);
            EXPECT_EQ(Orvo::GetFModInstance() != nullptr, c.kind == Kind::FMod);
            delete app.mMusicInterface;
            // Cleared so that the application is not left with a dangling pointer when it goes out
            // of scope.
            app.mMusicInterface = nullptr;
            delete app.mSoundManager;
            app.mSoundManager = nullptr;
        }
        EXPECT_EQ(Orvo::GetBassInstance(), nullptr);
        EXPECT_EQ(Orvo::GetFModInstance(), nullptr);
    }
    BassResetConfig();
    FModResetConfig();
    DirectSoundResetConfig();
}

} // namespace

}  // namespace InstallSoundTest
