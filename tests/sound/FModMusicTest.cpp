#include "MusicFixtures.h"

#include "app/Paths.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioMixer.h"
#include "platform/DirectSound.h"
#include "platform/FModLibrary.h"
#include "sound/DSoundManager.h"
#include "sound/FModMusicInterface.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace FModMusicTest {

using namespace MusicFixtures;

namespace {

const HWND kWindow = reinterpret_cast<HWND>(1);

std::vector<int16_t> Mix(int frames)
{
    std::vector<int16_t> all;
    while (frames > 0) {
        const int n = std::min(frames, 1024);
        std::vector<int16_t> part(size_t(n) * 2);
        AudioMixerMix(part.data(), n);
        all.insert(all.end(), part.begin(), part.end());
        frames -= n;
    }
    return all;
}

std::vector<int16_t> Decode(const std::string& bytes)
{
    std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    std::vector<int16_t> pcm;
    int channels = 0, rate = 0;
    DecodeAudioFile(AudioBytes::Own(raw), pcm, channels, rate);
    return pcm;
}

class FModTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectSoundResetConfig();
        DirectSoundGetConfig().headless = true;
        FModResetConfig();
        FModGetConfig().headless = true;
        FModGetConfig().logCalls = true;
        Orvo::SetAppDataFolder(mDir.Path() + "/data\\");
        mManager = std::make_unique<Orvo::DSoundManager>(kWindow, true);
        mMusic = std::make_unique<Orvo::FModMusicInterface>(kWindow);
    }
    void TearDown() override
    {
        mMusic.reset();
        mManager.reset();
        EXPECT_EQ(Orvo::GetFModInstance(), nullptr);
        EXPECT_EQ(FModLiveObjectCount(), 0);
        Orvo::SetAppDataFolder("");
        FModResetConfig();
        DirectSoundResetConfig();
    }
    // Writes a file and answers its path without the extension, as the sample loaders take it.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        mDir.Write(name, bytes);
        const std::string path = mDir.File(name);
        return path.substr(0, path.rfind('.'));
    }

    OrvoTest::TempDir mDir;
    std::unique_ptr<Orvo::DSoundManager> mManager;
    std::unique_ptr<Orvo::FModMusicInterface> mMusic;
};

// The effects manager starts the library with the window, a 200 ms buffer, 44100 Hz, 64 channels.
TEST_F(FModTest, TheEffectsManagerStartsTheLibrary)
{
    EXPECT_EQ(FModTakeCallLog(), "FSOUND_SetHWND(window)\nFSOUND_SetBufferSize(200)\nFSOUND_Init(44100,64,2)\n");
}

// An intro and a loop become one sample that plays the intro once and then repeats the loop;
// both are converted to WAV files in the cache, which later loads use as they are.
TEST_F(FModTest, IntroAndLoopJoinIntoOneLoopingSample)
{
    const std::string intro = AudioEncoders::EncodeOgg(Sine(2, 44100, 3000, 5000), 2, 44100, 0.3f, 1);
    const std::string loop = AudioEncoders::EncodeOgg(Sine(2, 44100, 2000, 9000), 2, 44100, 0.3f, 2);
    const std::vector<int16_t> introPcm = Decode(intro), loopPcm = Decode(loop);
    ASSERT_EQ(introPcm.size(), 6000u);
    ASSERT_EQ(loopPcm.size(), 4000u);
    const std::string introName = Write("intro.ogg", intro), loopName = Write("loop.ogg", loop);
    ASSERT_TRUE(mMusic->LoadMusicIntroLoop(3, introName, loopName, true));
    const Orvo::FModSong* song = mMusic->GetSong(3);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(song->mHSample, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetLength(song->mHSample), 5000u);
    int loopStart = 0, loopEnd = 0;
    FSOUND_Sample_GetLoopPoints(song->mHSample, &loopStart, &loopEnd);
    EXPECT_EQ(loopStart, 3000);
    EXPECT_EQ(loopEnd, 4999);

    mMusic->PlayMusic(3, 0, false);
    EXPECT_TRUE(FSOUND_IsPlaying(3));
    std::vector<int16_t> expected = introPcm;
    for (int round = 0; round < 3; ++round)
        expected.insert(expected.end(), loopPcm.begin(), loopPcm.end());
    EXPECT_EQ(Mix(int(expected.size() / 2)), expected);
    EXPECT_TRUE(FSOUND_IsPlaying(3));

    // The cache holds plain WAV files named by the bare file name.
    for (const char* name : {"intro", "loop"}) {
        SCOPED_TRACE(name);
        const std::string cached = mDir.Path() + "/data/cached/" + name + ".wav";
        ASSERT_TRUE(std::filesystem::exists(cached));
        std::vector<int16_t> pcm;
        int channels = 0, rate = 0;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadAudioFile(cached, bytes));
        ASSERT_TRUE(DecodeAudioFile(AudioBytes::Own(bytes), pcm, channels, rate));
        EXPECT_EQ(pcm, std::string(name) == "intro" ? introPcm : loopPcm);
    }
    // Once cached, the Ogg file is not needed any more.
    std::filesystem::remove(mDir.File("intro.ogg"));
    FModTakeCallLog();
    ASSERT_TRUE(mMusic->LoadMusicSample(4, introName, false));
    EXPECT_EQ(FModTakeCallLog().find(".ogg"), std::string::npos);
}

TEST_F(FModTest, IntroAndLoopMustShareRateAndLayout)
{
    struct Case {
        const char* what;
        std::string intro, loop;
        bool loads;
    } cases[] = {
        {"rates differ", AudioEncoders::EncodeOgg(Sine(2, 22050, 2000), 2, 22050, 0.3f),
         AudioEncoders::EncodeOgg(Sine(2, 44100, 2000), 2, 44100, 0.3f), false},
        {"channels differ", AudioEncoders::EncodeOgg(Sine(1, 44100, 2000), 1, 44100, 0.3f),
         AudioEncoders::EncodeOgg(Sine(2, 44100, 2000), 2, 44100, 0.3f), false},
        {"loop missing", AudioEncoders::EncodeOgg(Sine(2, 44100, 2000), 2, 44100, 0.3f), "", false},
        {"both mono", AudioEncoders::EncodeOgg(Sine(1, 44100, 2000), 1, 44100, 0.3f),
         AudioEncoders::EncodeOgg(Sine(1, 44100, 1000), 1, 44100, 0.3f), true},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stem = "case" + std::to_string(id);
        const std::string intro = Write(stem + "i.ogg", c.intro);
        const std::string loop = c.loop.empty() ? mDir.File(stem + "missing") : Write(stem + "l.ogg", c.loop);
        EXPECT_EQ(mMusic->LoadMusicIntroLoop(id, intro, loop, true), c.loads);
        EXPECT_EQ(mMusic->GetSong(id) != nullptr, c.loads);
        ++id;
    }
    // Nothing that loaded for a failed join is left behind.
    EXPECT_EQ(FModLiveObjectCount(), 1);
}

// Sample songs play on the channel numbered like the song; modules play through the song calls;
// the volumes reach the library through the interface's own scales.
TEST_F(FModTest, SongsPlayOnTheirChannels)
{
    const std::string tone = Write("tone.ogg", AudioEncoders::EncodeOgg(Sine(2, 44100, 20000), 2, 44100, 0.3f));
    ASSERT_TRUE(mMusic->LoadMusicSample(3, tone, false));
    ASSERT_TRUE(mMusic->LoadMusicSample(7, tone, true));
    mDir.Write("m.mod", TestModule(3));
    ASSERT_TRUE(mMusic->LoadMusic(9, mDir.File("m.mod")));
    EXPECT_FALSE(mMusic->LoadMusic(10, tone + ".ogg")); // songs are modules
    mMusic->PlayMusic(3);
    mMusic->PlayMusic(7);
    for (int channel : {3, 7})
        EXPECT_TRUE(FSOUND_IsPlaying(channel)) << channel;
    for (int channel : {0, 4, 8})
        EXPECT_FALSE(FSOUND_IsPlaying(channel)) << channel;
    // A sample song is never reported as playing: the module of the song is asked.
    EXPECT_FALSE(mMusic->IsPlaying(3));

    FModTakeCallLog();
    mMusic->SetVolume(0.5);
    mMusic->SetSongVolume(7, 0.3);
    EXPECT_EQ(FModTakeCallLog(), "FSOUND_SetVolume(3,50)\nFSOUND_SetVolume(7,50)\nFMUSIC_SetMasterVolume(0)\n"
                                 "FSOUND_SetVolume(7,15)\n");
    mMusic->SetVolume(1.0);

    // A module plays from an order and once when asked.
    const Orvo::FModSong* song = mMusic->GetSong(9);
    mMusic->PlayMusic(9, 2, true);
    EXPECT_TRUE(mMusic->IsPlaying(9));
    EXPECT_EQ(FMUSIC_GetOrder(song->mHMusic), 2);
    Mix(kFramesPerOrder + 8192);
    EXPECT_FALSE(mMusic->IsPlaying(9));
    mMusic->PlayMusic(9, 1, false);
    Mix(kFramesPerOrder * 2 + 8192);
    EXPECT_TRUE(mMusic->IsPlaying(9));
    EXPECT_EQ(FMUSIC_GetOrder(song->mHMusic), 0);
    mMusic->PauseMusic(9);
    std::vector<int16_t> quiet = Mix(500);
    mMusic->StopMusic(3);
    mMusic->StopMusic(7);
    quiet = Mix(500);
    EXPECT_EQ(quiet, std::vector<int16_t>(1000, 0));
}

// Fades step per update; a fade-out stops a song even at volume 0; the maximum and amplify
// calls change nothing on this back end.
TEST_F(FModTest, FadesAndTheCallsThatDoNothing)
{
    mDir.Write("m.mod", TestModule(2));
    ASSERT_TRUE(mMusic->LoadMusic(1, mDir.File("m.mod")));
    const Orvo::FModSong* song = mMusic->GetSong(1);
    mMusic->FadeIn(1, 0, 0.002, false);
    EXPECT_EQ(FMUSIC_GetMasterVolume(song->mHMusic), 0);
    for (int i = 0; i < 500; ++i)
        mMusic->Update();
    EXPECT_EQ(song->mVolume, 1.0);
    EXPECT_EQ(FMUSIC_GetMasterVolume(song->mHMusic), 100);

    FModTakeCallLog();
    mMusic->SetSongMaxVolume(1, 0.2);
    mMusic->SetMusicAmplify(1, 3.0);
    mMusic->UnloadMusic(1);
    mMusic->PauseAllMusic();
    EXPECT_EQ(FModTakeCallLog(), "");
    EXPECT_EQ(song->mVolume, 1.0);

    mMusic->SetSongVolume(1, 0.0);
    mMusic->FadeOut(1, true, 0.1);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    mMusic->Update();
    EXPECT_FALSE(mMusic->IsPlaying(1));
}

// A session's calls (the music's volume is set every frame) are kept only when asked for.
TEST_F(FModTest, ASessionKeepsNoCallLog)
{
    FModTakeCallLog(); // the library's start, kept as the fixture asks
    FModGetConfig().logCalls = false;
    mDir.Write("m.mod", TestModule(2));
    ASSERT_TRUE(mMusic->LoadMusic(1, mDir.File("m.mod")));
    mMusic->PlayMusic(1, 0, false);
    for (int i = 0; i < 100; ++i)
        mMusic->SetSongVolume(1, i / 100.0);
    EXPECT_EQ(FModTakeCallLog(), "");
}

// With the FMOD flag effects may be MP3 files, decoded by the library into the effect's buffer;
// without it the MP3 attempt is not made.
TEST_F(FModTest, Mp3EffectsLoadThroughTheLibrary)
{
    const std::string mp3 = AudioEncoders::EncodeMp3(Sine(1, 44100, 6000), 1, 44100, 96);
    const std::string name = Write("zap.mp3", mp3);
    const std::vector<int16_t> reference = Mp3Reference(name + ".mp3");
    ASSERT_FALSE(reference.empty());
    ASSERT_TRUE(mManager->LoadSound(5, name));
    IDirectSoundBuffer* buffer = mManager->GetSourceBuffer(5);
    ASSERT_NE(buffer, nullptr);
    WAVEFORMATEX format{};
    buffer->GetFormat(&format, sizeof format, nullptr);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    void* data = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(bytes, reference.size() * 2);
    EXPECT_EQ(std::memcmp(data, reference.data(), bytes), 0);
    buffer->Unlock(data, bytes, nullptr, 0);
    // The library's sample was only a way in: it is freed again.
    EXPECT_EQ(FModLiveObjectCount(), 0);

    Orvo::DSoundManager plain(kWindow, false);
    EXPECT_FALSE(plain.LoadSound(5, name));
}

// What is written into a locked sample is what its channels play once it is unlocked, in
// either width: 8-bit bytes centre on 128, 16-bit ones are little-endian.
TEST_F(FModTest, ALockedSamplePlaysWhatWasWrittenIntoIt)
{
    struct Case {
        const char* what;
        unsigned width;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> played;
    };
    const Case cases[] = {
        {"8-bit", FSOUND_8BITS, {128, 255, 0, 129, 130, 127}, {0, 127 * 256, -128 * 256, 256, 512, -256}},
        {"16-bit", FSOUND_16BITS, {0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0xFF, 0xFF, 0x01, 0x00},
         {0, 32767, -32768, 0x1234, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int frames = int(c.played.size() / 2);
        FSOUND_SAMPLE* sample =
            FSOUND_Sample_Alloc(FSOUND_FREE, frames, c.width | FSOUND_STEREO | FSOUND_LOOP_OFF, 44100, 255, 128, 0);
        ASSERT_NE(sample, nullptr);
        void* data = nullptr;
        unsigned length = 0;
        ASSERT_TRUE(FSOUND_Sample_Lock(sample, 0, int(c.bytes.size()), &data, nullptr, &length, nullptr));
        ASSERT_EQ(length, c.bytes.size());
        std::memcpy(data, c.bytes.data(), length);
        ASSERT_TRUE(FSOUND_Sample_Unlock(sample, data, nullptr, length, 0));
        ASSERT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
        EXPECT_EQ(Mix(frames), c.played);
        FSOUND_Sample_Free(sample);
    }
}

TEST(FModBinding, MissingPiecesEndTheProgram)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        const char* what;
        bool library;
        const char* removed;
        const char* message;
    } cases[] = {
        {"library", false, "", "Can't find fmod\\.dll\\."},
        {"first name", true, "_FSOUND_SetBufferSize@4", "\"_FSOUND_SetBufferSize@4\" function not found in fmod\\.dll"},
        {"last name", true, "_FMUSIC_IsPlaying@4", "\"_FMUSIC_IsPlaying@4\" function not found in fmod\\.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                FModResetConfig();
                FModGetConfig().libraryPresent = c.library;
                if (*c.removed)
                    FModGetConfig().removedNames.insert(c.removed);
                Orvo::FModMusicInterface music(kWindow);
            },
            ::testing::ExitedWithCode(0), c.message);
    }
}

} // namespace

}  // namespace FModMusicTest
