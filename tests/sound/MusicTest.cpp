#include "SoundFixtures.h"

#include "app/AppAudio.h"
#include "app/OrvoAppBase.h"
#include "platform/DirectSound.h"
#include "sound/InstallSound.h"
#include "platform/BassLibrary.h"
#include "sound/BassMusicInterface.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace MusicTest {

using namespace SoundFixtures;

namespace {

constexpr int kFramesPerUpdate = 441; // 10 ms of the 44100 Hz mix
constexpr int kSongFrames = 3000;

// Decodes a file the way any player would, as the reference for what the mix must hold.
std::vector<int16_t> DecodeAll(const std::string& path)
{
    std::vector<int16_t> out;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return out;
    char buffer[4096];
    int section = 0;
    for (long n; (n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) != 0;) {
        if (n < 0)
            continue;
        const auto* samples = reinterpret_cast<const int16_t*>(buffer);
        out.insert(out.end(), samples, samples + n / 2);
    }
    ov_clear(&vf);
    return out;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectSoundResetConfig();
        DirectSoundGetConfig().headless = true;
        BassResetConfig();
        BassGetConfig().headless = true;
        mPath = mDir.File("track1.ogg");
        mDir.Write("track1.ogg", Ogg(2, 44100, kSongFrames));
        mRef = DecodeAll(mPath);
        ASSERT_EQ(mRef.size(), size_t(kSongFrames) * 2);
        mMusic = std::make_unique<Orvo::BassMusicInterface>(reinterpret_cast<HWND>(1));
        ASSERT_TRUE(mMusic->LoadMusic(1, mPath));
    }
    void TearDown() override
    {
        mMusic.reset();
        EXPECT_EQ(BassLiveHandleCount(), 0);
        EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
        BassResetConfig();
        DirectSoundResetConfig();
    }

    static std::vector<int16_t> Mix(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        DirectSoundMix(out.data(), frames);
        return out;
    }
    // One application update followed by its 10 ms of mixing, `count` times.
    std::vector<int16_t> Run(int count)
    {
        std::vector<int16_t> all;
        for (int i = 0; i < count; ++i) {
            mMusic->Update();
            std::vector<int16_t> part = Mix(kFramesPerUpdate);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
    // The least-squares gain of a stretch of mix against the song from frame `start` (looped).
    double Gain(const std::vector<int16_t>& out, long start) const
    {
        double num = 0, den = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            double r = mRef[(size_t(start) * 2 + i) % mRef.size()];
            num += out[i] * r;
            den += r * r;
        }
        return den > 0 ? num / den : 0;
    }
    // Whether the mix is exactly the song from frame `start` (looped).
    ::testing::AssertionResult IsSong(const std::vector<int16_t>& out, long start) const
    {
        for (size_t i = 0; i < out.size(); ++i) {
            int16_t want = mRef[(size_t(start) * 2 + i) % mRef.size()];
            if (out[i] != want)
                return ::testing::AssertionFailure()
                       << "sample " << i << " is " << out[i] << ", the song has " << want;
        }
        return ::testing::AssertionSuccess();
    }
    static bool Silent(const std::vector<int16_t>& out)
    {
        for (int16_t v : out)
            if (v != 0)
                return false;
        return true;
    }

    OrvoTest::TempDir mDir;
    std::string mPath;
    std::vector<int16_t> mRef;
    std::unique_ptr<Orvo::BassMusicInterface> mMusic;
};

// A looping song wraps round exactly, one played once ends in silence and then reports that it
// no longer plays.
TEST_F(MusicTest, StreamsTheSongAndWrapsWhenLooping)
{
    mMusic->PlayMusic(1, 0, false);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    // Several times round the song.
    const int updates = 300;
    EXPECT_TRUE(IsSong(Run(updates), 0));
    EXPECT_TRUE(mMusic->IsPlaying(1));

    mMusic->PlayMusic(1, 0, true);
    std::vector<int16_t> once = Run(10);
    std::vector<int16_t> head(once.begin(), once.begin() + kSongFrames * 2);
    std::vector<int16_t> tail(once.begin() + kSongFrames * 2, once.end());
    EXPECT_TRUE(IsSong(head, 0));
    EXPECT_TRUE(Silent(tail));
    EXPECT_FALSE(mMusic->IsPlaying(1));
    // Played again it starts over.
    mMusic->PlayMusic(1, 0, true);
    EXPECT_TRUE(IsSong(Mix(1000), 0));
}

// A song's volume and the overall volume each count in whole percents and multiply.
TEST_F(MusicTest, SongAndOverallVolumesScaleTheSound)
{
    struct Case {
        double song, overall, gain;
    } cases[] = {
        {1.0, 1.0, 1.0}, {0.5, 1.0, 0.5}, {1.0, 0.25, 0.25}, {0.5, 0.5, 0.25},
        {0.29, 1.0, 0.28}, // truncated toward zero
        {1.7, 1.0, 1.0},   // no louder than the sound itself
        {0.0, 1.0, 0.0},   {-0.3, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "song " << c.song << ", overall " << c.overall);
        mMusic->SetVolume(c.overall);
        mMusic->PlayMusic(1, 0, false);
        mMusic->SetSongVolume(1, c.song);
        std::vector<int16_t> out = Mix(2000);
        EXPECT_NEAR(Gain(out, 0), c.gain, 0.002);
        if (c.gain == 1.0) {
            EXPECT_TRUE(IsSong(out, 0));
        }
    }
    // A lower maximum brings a louder song down at once.
    mMusic->SetVolume(1.0);
    mMusic->PlayMusic(1, 0, false);
    mMusic->SetSongMaxVolume(1, 0.3);
    EXPECT_NEAR(Gain(Mix(1000), 0), 0.3, 0.002);
}

// Fades advance once per update: 0.002 per update from silence reaches full volume after 500
// updates, five seconds of the application's clock; a fade-out with stop ends the song.
TEST_F(MusicTest, FadesFollowTheUpdates)
{
    mMusic->FadeIn(1, 0, 0.002, false);
    EXPECT_TRUE(Silent(Mix(kFramesPerUpdate)));
    long frame = kFramesPerUpdate;
    struct Step {
        int updates;
        double gain;
    } steps[] = {{100, 0.2}, {150, 0.5}, {240, 0.98}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.updates);
        std::vector<int16_t> out = Run(s.updates);
        frame += long(s.updates) * kFramesPerUpdate;
        std::vector<int16_t> last(out.end() - kFramesPerUpdate * 2, out.end());
        EXPECT_NEAR(Gain(last, frame - kFramesPerUpdate), s.gain, 0.011);
    }
    std::vector<int16_t> out = Run(15);
    frame += 15 * kFramesPerUpdate;
    std::vector<int16_t> last(out.end() - kFramesPerUpdate * 2, out.end());
    EXPECT_TRUE(IsSong(last, frame - kFramesPerUpdate));

    mMusic->FadeOut(1, true, 0.004);
    out = Run(240);
    frame += 240 * kFramesPerUpdate;
    EXPECT_TRUE(mMusic->IsPlaying(1));
    last.assign(out.end() - kFramesPerUpdate * 2, out.end());
    EXPECT_NEAR(Gain(last, frame - kFramesPerUpdate), 0.04, 0.011);
    Run(15);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_TRUE(Silent(Mix(1000)));

    // Without stop the song plays on, silently.
    mMusic->PlayMusic(1, 0, false);
    mMusic->FadeOut(1, false, 0.5);
    Run(3);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    EXPECT_TRUE(Silent(Mix(1000)));

    // A fade of everything stops even a song already at volume 0 at the next update.
    mMusic->FadeOutAll(true, 0.004);
    Run(1);
    EXPECT_FALSE(mMusic->IsPlaying(1));
}

TEST_F(MusicTest, StopPauseAndResume)
{
    mMusic->PlayMusic(1, 0, false);
    EXPECT_TRUE(IsSong(Mix(1000), 0));

    mMusic->PauseMusic(1);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_TRUE(Silent(Run(5)));
    mMusic->ResumeMusic(1);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    EXPECT_TRUE(IsSong(Mix(1000), 1000));

    // Stopped, a play from offset -1 goes on where it stopped; offset 0 starts over.
    mMusic->StopMusic(1);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_TRUE(Silent(Run(5)));
    mMusic->PlayMusic(1, -1, false);
    EXPECT_TRUE(IsSong(Mix(2500), 2000)); // across the loop's end
    mMusic->StopMusic(1);
    mMusic->PlayMusic(1, 0, false);
    EXPECT_TRUE(IsSong(Mix(500), 0));
    // A positive offset is a byte of the decoded sound: four per stereo frame.
    mMusic->PlayMusic(1, 4 * 700, false);
    EXPECT_TRUE(IsSong(Mix(500), 700));
    // An offset past the end leaves the position where it was.
    mMusic->PlayMusic(1, 4 * kSongFrames, false);
    EXPECT_TRUE(IsSong(Mix(500), 0));

    // Pausing and resuming everything touches only the songs in that state.
    ASSERT_TRUE(mMusic->LoadMusic(2, mPath));
    mMusic->PauseAllMusic();
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_FALSE(mMusic->IsPlaying(2));
    mMusic->ResumeAllMusic();
    EXPECT_TRUE(mMusic->IsPlaying(1));
    EXPECT_FALSE(mMusic->IsPlaying(2));
    EXPECT_TRUE(IsSong(Mix(500), 500));

    mMusic->StopAllMusic();
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_TRUE(Silent(Mix(500)));
    mMusic->UnloadMusic(1);
    mMusic->PlayMusic(1, 0, false);
    EXPECT_FALSE(mMusic->IsPlaying(1));
}

// Files that cannot be played answer false and leave nothing under the id.
TEST_F(MusicTest, UnplayableFilesFailToLoad)
{
    const std::string ogg = Ogg(2, 44100, kSongFrames);
    std::string garbage(4000, '\x5a');
    // Damage in the middle of a longer song, and a longer song cut short.
    const std::string longer = Ogg(2, 44100, 5 * 44100);
    std::string corrupt = longer;
    for (size_t i = corrupt.size() * 6 / 10; i < corrupt.size() * 7 / 10; i += 7)
        corrupt[i] = char(corrupt[i] ^ 0x55);
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"garbage.ogg", garbage, false},
        {"empty.ogg", "", false},
        {"header-only.ogg", ogg.substr(0, 60), false},
        {"tune.mod", ogg, false}, // a module name makes a module, and this is none
        {"noextension", ogg, false},
        {"LOUD.OGG", ogg, true},  // the extension is compared in lower case
        {"wrapped.wav", ogg, true}, // a stream is known by its content
        {"corrupt.ogg", corrupt, true},
        {"cut.ogg", longer.substr(0, longer.size() * 4 / 5), true},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mDir.Write(c.name, c.bytes);
        EXPECT_EQ(mMusic->LoadMusic(id, mDir.File(c.name)), c.loads);
        // Whatever loaded plays without harm, to its end.
        mMusic->PlayMusic(id, 0, true);
        Run(c.loads ? 550 : 1);
        EXPECT_FALSE(mMusic->IsPlaying(id));
        mMusic->StopMusic(id);
        ++id;
    }
    EXPECT_FALSE(mMusic->LoadMusic(30, mDir.File("missing.ogg")));
    EXPECT_FALSE(mMusic->LoadMusic(30, mDir.Path()));
    EXPECT_FALSE(mMusic->IsPlaying(30));

    // A second load under a taken id keeps the first song.
    mDir.Write("other.ogg", Ogg(1, 22050, 500));
    EXPECT_TRUE(mMusic->LoadMusic(1, mDir.File("other.ogg")));
    mMusic->PlayMusic(1, 0, false);
    EXPECT_TRUE(IsSong(Mix(1000), 0));
}

// The application makes the music interface at start-up and reaches it with its volume,
// mute and update calls; game code gets at it through the accessor.
TEST(MusicDevice, ApplicationDrivesTheMusic)
{
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = true;
    BassResetConfig();
    OrvoTest::TempDir dir;
    std::filesystem::create_directories(dir.File("sounds"));
    dir.Write("sounds/menu.ogg", Ogg(2, 44100, kSongFrames));
    const std::vector<int16_t> ref = DecodeAll(dir.File("sounds/menu.ogg"));
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    ASSERT_FALSE(ref.empty());
    {
        Orvo::OrvoAppBase app;
        Orvo::InstallSound(&app);
        ASSERT_TRUE(app.mMusicFactory);
        EXPECT_EQ(Orvo::GetAppMusicInterface(&app), nullptr);
        app.mMusicInterface = app.CreateMusicInterface(reinterpret_cast<HWND>(1));
        Orvo::MusicInterface* music = Orvo::GetAppMusicInterface(&app);
        ASSERT_NE(music, nullptr);
        // The game names its music relative to the program folder, in any case and with either slash.
        ASSERT_TRUE(music->LoadMusic(0, "sounds/menu.ogg"));
        EXPECT_TRUE(music->LoadMusic(1, "Sounds\\MENU.ogg"));

        app.SetMusicVolume(0.5);
        music->PlayMusic(0, 0, false);
        std::vector<int16_t> out(200);
        DirectSoundMix(out.data(), 100);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], ref[i] * 0.5, 1.0 + std::abs(ref[i]) * 0.002) << i;

        app.Mute(false);
        DirectSoundMix(out.data(), 100);
        EXPECT_EQ(out, std::vector<int16_t>(200, 0));
        app.Unmute(false);

        music->FadeOut(0, true, 0.6);
        app.mMusicInterface->Update();
        EXPECT_TRUE(music->IsPlaying(0));
        app.mMusicInterface->Update();
        EXPECT_FALSE(music->IsPlaying(0));

        music->PlayMusic(0, 0, false);
        app.mMusicInterface->StopAllMusic();
        EXPECT_FALSE(music->IsPlaying(0));
    }
    std::filesystem::current_path(oldDir);
    EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
    EXPECT_EQ(BassLiveHandleCount(), 0);
    DirectSoundResetConfig();
    BassResetConfig();
}

} // namespace

}  // namespace MusicTest
