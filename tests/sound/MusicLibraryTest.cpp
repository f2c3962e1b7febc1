#include "MusicFixtures.h"
#include "SoundFixtures.h"

#include "platform/AudioMixer.h"
#include "platform/BassLibrary.h"
#include "platform/DirectSound.h"
#include "sound/BassMusicInterface.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace MusicLibraryTest {

using namespace MusicFixtures;

namespace {

const HWND kWindow = reinterpret_cast<HWND>(1);

std::vector<int16_t> Mix(int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    AudioMixerMix(out.data(), frames);
    return out;
}

// Mixes in blocks of the size the audio device asks for.
std::vector<int16_t> MixBlocks(int frames)
{
    std::vector<int16_t> all;
    while (frames > 0) {
        const int n = std::min(frames, 1024);
        std::vector<int16_t> part = Mix(n);
        all.insert(all.end(), part.begin(), part.end());
        frames -= n;
    }
    return all;
}

::testing::AssertionResult WithinOne(const std::vector<int16_t>& got, const std::vector<int16_t>& want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " samples against " << want.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(int(got[i]) - int(want[i])) > 1)
            return ::testing::AssertionFailure() << "sample " << i << " is " << got[i] << ", the library has " << want[i];
    return ::testing::AssertionSuccess();
}

int Peak(const std::vector<int16_t>& v)
{
    int peak = 0;
    for (int16_t s : v)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

class BassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectSoundResetConfig();
        BassResetConfig();
        BassGetConfig().headless = true;
    }
    void TearDown() override
    {
        mMusic.reset();
        EXPECT_EQ(BassLiveHandleCount(), 0);
        BassResetConfig();
    }
    void Start(int version = 2)
    {
        BassGetConfig().interfaceVersion = version;
        mMusic = std::make_unique<Orvo::BassMusicInterface>(kWindow);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        mDir.Write(name, bytes);
        return mDir.File(name);
    }
    int Order(int song) { return mMusic->GetOrderPosition(song) & 0xFFFF; }

    OrvoTest::TempDir mDir;
    std::unique_ptr<Orvo::BassMusicInterface> mMusic;
};

// The mix of a module at full volume is the tracker library's own rendering of the file, loaded
// as music or, under a stream's name, as a stream.
TEST_F(BassTest, ModuleMixesAsTheLibraryRendersIt)
{
    Start();
    const std::string module = TestModule(3);
    const int frames = 30000;
    const std::vector<int16_t> reference = ModuleReference(module, frames);
    int id = 1;
    for (const char* name : {"song.mod", "song.ogg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(mMusic->LoadMusic(id, Write(name, module)));
        mMusic->PlayMusic(id, 0, false);
        EXPECT_TRUE(WithinOne(MixBlocks(frames), reference));
        mMusic->StopMusic(id);
        ++id;
    }
    EXPECT_NE(mMusic->GetSong(1)->mHMusic, 0u);
    EXPECT_NE(mMusic->GetSong(2)->mHStream, 0u);
}

// Orders advance with the mixed frames; a module plays from any order, pauses where it is,
// loops unless asked to play once, and then stops after its last order.
TEST_F(BassTest, ModuleOrdersFollowTheMix)
{
    Start();
    ASSERT_TRUE(mMusic->LoadMusic(1, Write("song.xm.mod", TestModule(3))));
    EXPECT_EQ(mMusic->GetOrderPosition(7), -1);

    mMusic->PlayMusic(1, 0, false);
    EXPECT_EQ(Order(1), 0);
    MixBlocks(kFramesPerOrder * 3 / 2);
    EXPECT_EQ(Order(1), 1);

    struct Case {
        int from;
        int mixed;
        int order;
    } cases[] = {{2, 1000, 2}, {1, kFramesPerOrder / 2, 1}, {0, kFramesPerOrder + 5000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        mMusic->PlayMusic(1, c.from, false);
        MixBlocks(c.mixed);
        EXPECT_EQ(Order(1), c.order);
    }

    // Paused, the position holds; resumed, it goes on.
    mMusic->PauseMusic(1);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_EQ(Peak(MixBlocks(kFramesPerOrder)), 0);
    EXPECT_EQ(Order(1), 1);
    mMusic->ResumeMusic(1);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    EXPECT_GT(Peak(MixBlocks(kFramesPerOrder)), 0);
    EXPECT_EQ(Order(1), 2);

    // Looping: past the last order it starts over.
    MixBlocks(kFramesPerOrder);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    EXPECT_EQ(Order(1), 0);

    // Once: it ends after the last order.
    mMusic->PlayMusic(1, 2, true);
    MixBlocks(kFramesPerOrder + 8192);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_EQ(Peak(Mix(2000)), 0);

    // A fade-in with no order starts the module over from its beginning.
    mMusic->FadeIn(1, -1, 1.0, false);
    mMusic->Update();
    MixBlocks(1000);
    EXPECT_EQ(Order(1), 0);
    EXPECT_TRUE(mMusic->IsPlaying(1));
}

// Amplify scales a module around the library's unity of 50; values out of range are held to
// 0..100 before they reach the mixer.
TEST_F(BassTest, AmplifyScalesAModule)
{
    Start();
    const std::string module = TestModule(1);
    ASSERT_TRUE(mMusic->LoadMusic(1, Write("a.it", module)));
    const std::vector<int16_t> reference = ModuleReference(module, 4000);
    const int unity = Peak(reference);
    ASSERT_GT(unity, 1000);
    struct Case {
        double amplify;
        double gain;
    } cases[] = {{0.5, 1.0}, {1.0, 2.0}, {0.25, 0.5}, {0.0, 0.0}, {-1.0, 0.0}, {7.0, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplify);
        mMusic->PlayMusic(1, 0, false);
        mMusic->SetMusicAmplify(1, c.amplify);
        const std::vector<int16_t> out = MixBlocks(4000);
        EXPECT_NEAR(Peak(out), unity * c.gain, 2.0);
    }
}

// An MP3 song mixes as the MP3 library decodes the same file, to its end.
TEST_F(BassTest, Mp3MixesAsTheLibraryDecodesIt)
{
    Start();
    const std::string mp3 = AudioEncoders::EncodeMp3(Sine(2, 44100, 30000), 2, 44100, 128);
    ASSERT_FALSE(mp3.empty());
    const std::string path = Write("song.mp3", mp3);
    int channels = 0;
    const std::vector<int16_t> reference = Mp3Reference(path, &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_GT(reference.size(), 50000u);

    ASSERT_TRUE(mMusic->LoadMusic(2, path));
    mMusic->PlayMusic(2, 0, true);
    const std::vector<int16_t> out = MixBlocks(int(reference.size() / 2));
    EXPECT_TRUE(WithinOne(out, reference));
    MixBlocks(2048);
    EXPECT_FALSE(mMusic->IsPlaying(2));

    // Mono MP3s and WAV files play too, on both sides.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"mono.mp3", AudioEncoders::EncodeMp3(Sine(1, 22050, 11025), 1, 22050, 64)},
        {"plain.wav", AudioEncoders::EncodeWav(Sine(1, 44100, 4410), 1, 44100)},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mMusic->LoadMusic(id, Write(c.name, c.bytes)));
        mMusic->PlayMusic(id, 0, true);
        // Past the encoder's lead-in silence.
        const std::vector<int16_t> mixed = MixBlocks(8000);
        EXPECT_GT(Peak(mixed), 4000);
        for (size_t i = 0; i < mixed.size(); i += 2)
            ASSERT_EQ(mixed[i], mixed[i + 1]) << i;
        mMusic->StopMusic(id);
        ++id;
    }
}

// A stream whose data turns unplayable partway stops that song only.
TEST_F(BassTest, ABrokenStreamStopsOnlyItsSong)
{
    Start();
    // A chained Ogg file whose second part changes from stereo to mono cannot go on as one stream.
    const std::string chained = AudioEncoders::EncodeOgg(Sine(2, 44100, 8000), 2, 44100, 0.3f, 11) +
                                AudioEncoders::EncodeOgg(Sine(1, 44100, 8000), 1, 44100, 0.3f, 12);
    ASSERT_TRUE(mMusic->LoadMusic(1, Write("chained.ogg", chained)));
    ASSERT_TRUE(mMusic->LoadMusic(2, Write("other.mod", TestModule(2))));
    mMusic->PlayMusic(1, 0, false);
    mMusic->PlayMusic(2, 0, false);
    MixBlocks(8000 + 4096);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_TRUE(mMusic->IsPlaying(2));
    // Played again, it starts over.
    mMusic->PlayMusic(1, 0, false);
    EXPECT_TRUE(mMusic->IsPlaying(1));
}

// A session's calls (the music's volume is set every frame) are kept only when asked for.
TEST_F(BassTest, ASessionKeepsNoCallLog)
{
    BassResetConfig();
    BassGetConfig().headless = true;
    Start(2);
    ASSERT_TRUE(mMusic->LoadMusic(1, Write("m.mod", TestModule(3))));
    mMusic->PlayMusic(1, 0, false);
    for (int i = 0; i < 100; ++i)
        mMusic->SetSongVolume(1, i / 100.0);
    EXPECT_EQ(BassTakeCallLog(), "");
}

// Both programming interfaces of the library: the calls and arguments each one gets.
TEST_F(BassTest, EachInterfaceGetsItsOwnCalls)
{
    const std::string module = TestModule(3);
    struct Case {
        int version;
        const char* start;
        const char* load;
        const char* play;
        const char* volume;
    } cases[] = {
        {2, "BASS_Init(1,44100,0)\nBASS_SetConfig(0,2000)\nBASS_Start()\n",
         "BASS_MusicLoad(1,0,", ",0x204,0)\n",
         "BASS_SetConfig(6,50)\nBASS_SetConfig(5,50)\n"},
        {1, "BASS_Init(-1,44100,0)\nBASS_Start()\n", "BASS_MusicLoad(1,0,", ",0x4)\n",
         "BASS_SetGlobalVolumes(20,20,20)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        BassResetConfig();
        BassGetConfig().headless = true;
        BassGetConfig().logCalls = true;
        Start(c.version);
        EXPECT_EQ(BassTakeCallLog(), c.start);
        ASSERT_TRUE(mMusic->LoadMusic(1, Write("m.mod", module)));
        const std::string load = BassTakeCallLog();
        EXPECT_EQ(load.rfind(c.load, 0), 0u) << load;
        EXPECT_NE(load.find(c.play), std::string::npos) << load;
        mMusic->SetVolume(0.5);
        EXPECT_EQ(BassTakeCallLog(), c.volume);
        mMusic.reset();
    }

    // Playing a module from an order: stop, the order as a marked position sign-extended to
    // 64 bits, the flags, then play on.
    BassResetConfig();
    BassGetConfig().headless = true;
    BassGetConfig().logCalls = true;
    Start(2);
    ASSERT_TRUE(mMusic->LoadMusic(4, Write("m.mod", module)));
    BassTakeCallLog();
    mMusic->PlayMusic(4, 2, false);
    const std::string h = "1";
    EXPECT_EQ(BassTakeCallLog(), "BASS_ChannelSetAttributes(1,-1,100,-101)\n"
                                 "BASS_ChannelStop(1)\n"
                                 "BASS_ChannelStop(1)\n"
                                 "BASS_ChannelSetPosition(1,0xffffffff80000002)\n"
                                 "BASS_ChannelSetFlags(1,0x8204)\n"
                                 "BASS_ChannelPlay(1,0)\n");
    mMusic->FadeIn(4, 1, 0.1, true);
    EXPECT_EQ(BassTakeCallLog(), "BASS_ChannelStop(1)\n"
                                 "BASS_ChannelSetAttributes(1,-1,100,-101)\n"
                                 "BASS_ChannelStop(1)\n"
                                 "BASS_ChannelSetPosition(1,0xffffffff80000001)\n"
                                 "BASS_ChannelSetFlags(1,0x200)\n"
                                 "BASS_ChannelPlay(1,0)\n");
}

// Fades are counted in updates: 0.002 per update from silence reaches exactly the maximum at
// the 500th update, and a fade of 0.3 from 0.9 ends at exactly 1.0.
TEST_F(BassTest, FadesCountUpdates)
{
    Start();
    ASSERT_TRUE(mMusic->LoadMusic(1, Write("m.mod", TestModule(1))));
    mMusic->FadeIn(1, 0, 0.002, false);
    for (int i = 0; i < 499; ++i)
        mMusic->Update();
    EXPECT_LT(mMusic->GetSong(1)->mVolume, 1.0);
    EXPECT_NE(mMusic->GetSong(1)->mVolumeAdd, 0.0);
    mMusic->Update();
    EXPECT_EQ(mMusic->GetSong(1)->mVolume, 1.0);
    EXPECT_EQ(mMusic->GetSong(1)->mVolumeAdd, 0.0);

    mMusic->SetSongVolume(1, 0.9);
    mMusic->FadeIn(1, -1, 0.3, false);
    mMusic->Update();
    EXPECT_EQ(mMusic->GetSong(1)->mVolume, 1.0);

    // A lower maximum takes effect at once; a louder volume set afterwards stands until a fade
    // brings it back to the maximum at its next step.
    mMusic->SetSongVolume(1, 0.8);
    mMusic->SetSongMaxVolume(1, 0.3);
    EXPECT_EQ(mMusic->GetSong(1)->mVolume, 0.3);
    mMusic->SetSongVolume(1, 0.9);
    mMusic->Update();
    EXPECT_EQ(mMusic->GetSong(1)->mVolume, 0.9);
    mMusic->FadeIn(1, -1, 0.01, false);
    mMusic->Update();
    EXPECT_EQ(mMusic->GetSong(1)->mVolume, 0.3);
    EXPECT_EQ(mMusic->GetSong(1)->mVolumeAdd, 0.0);

    // A fade-out of a silent song changes no step but still records the stop.
    mMusic->StopMusic(1);
    mMusic->FadeOut(1, true, 0.1);
    EXPECT_EQ(mMusic->GetSong(1)->mVolumeAdd, 0.0);
    EXPECT_TRUE(mMusic->GetSong(1)->mStopOnFade);
}

// A missing library or entry point ends the program with the library's messages.
TEST(BassBinding, MissingPiecesEndTheProgram)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        const char* what;
        int version;
        bool library;
        std::vector<std::string> removed;
        const char* message;
    } cases[] = {
        {"library", 2, false, {}, "Can't find bass\\.dll\\."},
        {"tested name", 2, true, {"BASS_ChannelSlideAttributes"},
         "BASS_ChannelSlideAttributes function not found in bass\\.dll"},
        {"first name", 1, true, {"BASS_Init"}, "BASS_Init function not found in bass\\.dll"},
        {"both volume functions", 1, true, {"BASS_SetGlobalVolumes", "BASS_SetVolume"},
         "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass\\.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                BassResetConfig();
                BassGetConfig().headless = true;
                BassGetConfig().interfaceVersion = c.version;
                BassGetConfig().libraryPresent = c.library;
                for (const std::string& name : c.removed)
                    BassGetConfig().removedNames.insert(name);
                Orvo::BassMusicInterface music(kWindow);
            },
            ::testing::ExitedWithCode(0), c.message);
    }
    // Names that are not tested may be missing; the 2.x extras then stay unbound.
    BassResetConfig();
    BassGetConfig().headless = true;
    BassGetConfig().removedNames = {"BASS_GetConfig", "BASS_PluginLoad", "BASS_ChannelPreBuf"};
    {
        Orvo::BassMusicInterface music(kWindow);
        ASSERT_NE(Orvo::GetBassInstance(), nullptr);
        EXPECT_TRUE(Orvo::GetBassInstance()->mVersion2X);
        EXPECT_EQ(Orvo::GetBassInstance()->BASS_PluginLoad, nullptr);
        EXPECT_NE(Orvo::GetBassInstance()->BASS_ChannelGetLength, nullptr);
    }
    EXPECT_EQ(Orvo::GetBassInstance(), nullptr);
    BassResetConfig();
}

} // namespace

}  // namespace MusicLibraryTest
