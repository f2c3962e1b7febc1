/*
 * Checks the effects manager through a simulated DirectSound: which volume, pan and pitch reach
 * the buffers, how channels and sound ids are handed out and taken back, and what happens when
 * startup or a call fails. The fixture tests write small WAV files, load them into ids, take
 * instances from the manager and judge them by buffer settings, live object counts or mixed
 * samples. They move time themselves, by mixing frames or advancing the virtual clock, so the
 * place of those calls before GetSoundInstance matters. The startup tests build their own
 * managers, because the fixture insists on an initialized one.
 */
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "sound/DSoundInstance.h"

#include <cstdlib>

namespace SoundManagerTest {

using namespace SoundFixtures;

namespace {

class SoundManagerTest : public SoundTest {
protected:
    // A 16-bit mono sound of `frames` frames of one value at 44100 Hz in the id.
    void LoadConstant(int id, int frames, int16_t value, DWORD rate = 44100)
    {
        std::string pcm;
        for (int i = 0; i < frames; ++i)
            PutLE(pcm, uint16_t(value), 2);
        // Each call overwrites the same c.wav before loading it.
        mDir.Write("c.wav", Wav(Fmt(1, 1, rate, 16) + Chunk("data", pcm)));
        // A fatal assertion in a helper only returns from the helper, so the calling test carries
        // on after a failed load.
        ASSERT_TRUE(mManager->LoadWavFile(id, mDir.File("c.wav")));
    }
    static LONG BufferVolume(Orvo::SoundInstance* instance)
    {
        // DirectSound volumes run from -10000 to 0, so a leftover 1 shows that GetVolume wrote
        // nothing. The cast below is unchecked: the instance must really be a DSoundInstance.
        LONG v = 1;
        static_cast<Orvo::DSoundInstance*>(instance)->GetBuffer()->GetVolume(&v);
        return v;
    }
    static DWORD BufferFrequency(Orvo::SoundInstance* instance)
    {
        DWORD f = 0;
        static_cast<Orvo::DSoundInstance*>(instance)->GetBuffer()->GetFrequency(&f);
        return f;
    }
};

// Full volume is 0 and half is -605, a little below the -602 that 2000 * log10(0.5) gives. The
// curve stops at about -2000: 0.0433 still yields -1999, while 0.043 drops straight to the silent
// -10000, as do zero and negative volumes.
TEST(SoundVolume, DecibelCurve)
{
    struct Case {
        double volume;
        int32_t hundredths;
    } cases[] = {{1.0, 0},        {0.5, -605},     {0.1, -1682},   {0.0433, -1999}, {0.043, -10000},
                 {0.0, -10000},   {-0.5, -10000},  {-1.0, -10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(Orvo::VolumeToDirectSound(c.volume), c.hundredths);
    }
}

TEST_F(SoundManagerTest, IdsOutsideTheTableAreRefused)
{
    // Valid ids are 0 to 255, so 256 and -1 test both edges.
    EXPECT_EQ(mManager->GetSoundInstance(256), nullptr);
    EXPECT_EQ(mManager->GetSoundInstance(-1), nullptr);
    EXPECT_FALSE(mManager->SetBaseVolume(256, 0.5));
    EXPECT_FALSE(mManager->SetBasePan(-1, 0));
    EXPECT_FALSE(mManager->LoadSound(256, "x"));
    EXPECT_EQ(mManager->GetSoundInstance(5), nullptr); // not loaded
    // There is no result to check; the call just has to return normally for an id outside the
    // table.
    mManager->ReleaseSound(300);
}

TEST_F(SoundManagerTest, VolumesPansAndPitch)
{
    // Recorded at 22050 Hz so that the pitch cases have room both to double and to halve the rate.
    LoadConstant(0, 8, 1000, 22050);
    ASSERT_TRUE(mManager->SetBaseVolume(0, 0.5));
    ASSERT_TRUE(mManager->SetBasePan(0, 300));
    Orvo::SoundInstance* s = mManager->GetSoundInstance(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(BufferVolume(s), -605);
    LONG pan = 0;
    static_cast<Orvo::DSoundInstance*>(s)->GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, 300);
    s->SetPan(-500);
    static_cast<Orvo::DSoundInstance*>(s)->GetBuffer()->GetPan(&pan);
    // The instance's pan is added to the sound's base pan: 300 - 500 = -200.
    EXPECT_EQ(pan, -200);
    s->SetVolume(0.2); // 0.1 in all
    EXPECT_EQ(BufferVolume(s), -1682);
    // The getter returns the instance's own factor, not the product with the base volume of 0.5.
    EXPECT_DOUBLE_EQ(s->GetVolume(), 0.2);
    // 0.5 * 0.2 * 0.4 = 0.04 lies under the curve's cutoff near 0.043, hence silence.
    mManager->SetVolume(0.4); // 0.04 in all, re-applied to playing instances
    EXPECT_EQ(BufferVolume(s), -10000);
    mManager->SetVolume(1.0);

    struct Case {
        double semitones;
        DWORD frequency;
    } cases[] = {{12, 44100}, {0, 22050}, {100, 100000}, {-200, 100}, {-12, 11024}};
    // Semitones count from the sound's own rate, not from the last setting: 0 after 12 gives 22050
    // again. Twelve up doubles it to 44100; twelve down gives 11024, one below the exact half of
    // 11025. The extremes stop at DirectSound's limits of 100 and 100000 Hz.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        s->AdjustPitch(c.semitones);
        EXPECT_EQ(BufferFrequency(s), c.frequency);
    }
}

TEST_F(SoundManagerTest, ChannelsAreReclaimedWhenFinished)
{
    LoadConstant(0, 4, 100);
    std::vector<Orvo::SoundInstance*> held;
    for (int i = 0; i < Orvo::DSoundManager::kMaxChannels; ++i) {
        Orvo::SoundInstance* s = mManager->GetSoundInstance(0);
        ASSERT_NE(s, nullptr);
        // Instance 0 plays once and releases itself. The others loop without auto-release, so they
        // keep their channels however long the test mixes.
        ASSERT_TRUE(s->Play(i != 0, i == 0));
        held.push_back(s);
    }
    EXPECT_EQ(mManager->GetSoundInstance(0), nullptr);
    // The auto-release one ends after 4 frames; its channel is reused at once, without a sweep.
    Mix(8);
    Orvo::SoundInstance* next = mManager->GetSoundInstance(0);
    EXPECT_NE(next, nullptr);
    // Just one channel had come free, and next took it.
    EXPECT_EQ(mManager->GetSoundInstance(0), nullptr);
    // An instance its owner releases frees its channel too.
    held[5]->Release();
    EXPECT_NE(mManager->GetSoundInstance(0), nullptr);
}

TEST_F(SoundManagerTest, LoadByNameReusesIdsAndRunsOutAtTheTop)
{
    mDir.Write("n.wav", Wav(Fmt(1, 1, 8000, 8) + Chunk("data", "abcd")));
    const std::string name = mDir.File("n");
    int id = mManager->LoadSound(name);
    // Loading by name fills ids from the top, while GetFreeSoundId below offers 0, so the two do
    // not compete until the table is nearly full.
    EXPECT_EQ(id, 255);
    int creates = DirectSoundCallCount("CreateSoundBuffer");
    EXPECT_EQ(mManager->LoadSound(name), 255);
    // An unchanged call count proves that the second load reused the existing buffer.
    EXPECT_EQ(DirectSoundCallCount("CreateSoundBuffer"), creates);
    EXPECT_EQ(mManager->GetFreeSoundId(), 0);
    // An explicit id is filled even though the name is already loaded. Ids 0 to 254 join 255 to
    // make 256.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(mManager->LoadSound(i, name));
    EXPECT_EQ(mManager->GetNumSounds(), 256);
    EXPECT_EQ(mManager->GetFreeSoundId(), -1);
    EXPECT_EQ(mManager->LoadSound(mDir.File("other")), -1);
    mManager->ReleaseSounds();
    EXPECT_EQ(mManager->GetNumSounds(), 0);
}

TEST_F(SoundManagerTest, ReleasingASoundDeletesItsInstances)
{
    LoadConstant(1, 4, 100);
    LoadConstant(2, 4, 100);
    mManager->GetSoundInstance(1)->Play(true, false);
    mManager->GetSoundInstance(2)->Play(true, false);
    // Counted while both sounds have their source buffer and one playing duplicate.
    int live = DirectSoundLiveObjectCount();
    mManager->ReleaseSound(1);
    EXPECT_EQ(DirectSoundLiveObjectCount(), live - 2); // the duplicate and the source
    EXPECT_EQ(mManager->GetSoundName(1), "");
    // Two looping sounds of value 100 would mix to 200; a plain 100 on left and right means that
    // only sound 2 still plays.
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{100, 100}));
}

TEST_F(SoundManagerTest, StopPauseAndResume)
{
    std::string pcm;
    for (int16_t v : {10, 20, 30, 40})
        PutLE(pcm, uint16_t(v), 2);
    mDir.Write("r.wav", Wav(Fmt(1, 1, 44100, 16) + Chunk("data", pcm)));
    ASSERT_TRUE(mManager->LoadWavFile(0, mDir.File("r.wav")));
    Orvo::SoundInstance* s = mManager->GetSoundInstance(0);
    ASSERT_TRUE(s->Play(true, true));
    // The mono samples come out on both sides, and two frames leave the play position at 30.
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{10, 10, 20, 20}));

    // Paused: silent, not reclaimed by a sweep; resumed without looping from where it was.
    mManager->PauseAllSounds();
    EXPECT_TRUE(s->mPaused);
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
    Orvo::Platform::AdvanceVirtualClock(2000);
    // The paused instance holds one channel, so kMaxChannels - 1 more fill the table and the next
    // request fails. Had the sweep taken the paused one, that request would succeed.
    for (int i = 0; i < Orvo::DSoundManager::kMaxChannels - 1; ++i)
        ASSERT_NE(mManager->GetSoundInstance(0), nullptr);
    EXPECT_EQ(mManager->GetSoundInstance(0), nullptr);
    mManager->ResumeAllSounds();
    EXPECT_FALSE(s->mPaused);
    // Although started looping, it plays the remaining 30 and 40 and then falls silent instead of
    // returning to 10.
    EXPECT_EQ(Mix(4), (std::vector<int16_t>{30, 30, 40, 40, 0, 0, 0, 0}));
    // It kept its auto-release, so it is now finished and its channel free.
    EXPECT_NE(mManager->GetSoundInstance(0), nullptr);
    // Empties the table for the next part; s must not be used after this.
    mManager->ReleaseChannels();

    // Stopped auto-release instances count as finished at the next sweep.
    Orvo::SoundInstance* a = mManager->GetSoundInstance(0);
    a->Play(true, true);
    int live = DirectSoundLiveObjectCount();
    mManager->StopAllSounds();
    EXPECT_FALSE(a->IsPlaying());
    Orvo::Platform::AdvanceVirtualClock(1001);
    ASSERT_NE(mManager->GetSoundInstance(0), nullptr);
    // The sweep deletes the stopped duplicate and the request creates a new one, so the count
    // stays level. Without the sweep it would be one higher.
    EXPECT_EQ(DirectSoundLiveObjectCount(), live);
}

TEST(SoundManagerSilent, WithoutWindowOrDevice)
{
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = true;
    struct Case {
        const char* name;
        HWND window;
        bool library;
        bool createFails;
    } cases[] = {
        {"no window", nullptr, true, false},
        {"no library", reinterpret_cast<HWND>(1), false, false},
        {"device fails", reinterpret_cast<HWND>(1), true, true},
    };
    // In each case the manager must still accept loads and hand out a non-null instance whose Play
    // fails, so callers can run without sound and without special checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectSoundGetConfig().libraryPresent = c.library;
        if (c.createFails)
            DirectSoundFailCall("DirectSoundCreate", DSERR_NODRIVER);
        {
            // The manager lives in its own block so that it is destroyed before live objects are
            // counted.
            Orvo::DSoundManager manager(c.window, false);
            EXPECT_FALSE(manager.Initialized());
            EXPECT_TRUE(manager.LoadSound(5, "anything"));
            Orvo::SoundInstance* s = manager.GetSoundInstance(5);
            ASSERT_NE(s, nullptr);
            EXPECT_FALSE(s->Play(false, true));
            s->SetVolume(0.5);
            s->AdjustPitch(3);
            EXPECT_FALSE(s->IsPlaying());
        }
        EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
        // Clears this case's library setting and call failure before the next one; headless is set
        // again after the reset.
        DirectSoundResetConfig();
        DirectSoundGetConfig().headless = true;
    }
}

TEST(SoundManagerStartup, FallsBackToNormalLevelWithoutPrimaryBuffer)
{
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = true;
    DirectSoundFailCall("SetCooperativeLevel", DSERR_PRIOLEVELNEEDED);
    {
        Orvo::DSoundManager manager(reinterpret_cast<HWND>(1), false);
        EXPECT_TRUE(manager.Initialized());
        // The refused first request is followed by a second one, and no primary buffer is created
        // after it.
        EXPECT_EQ(DirectSoundCallCount("SetCooperativeLevel"), 2);
        EXPECT_EQ(DirectSoundCallCount("CreateSoundBuffer"), 0);
    }
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = true;
    // Here the primary buffer's format is refused; startup must still succeed and master volume
    // still work.
    DirectSoundFailCall("SetFormat", DSERR_BADFORMAT);
    Orvo::DSoundManager manager(reinterpret_cast<HWND>(1), false);
    EXPECT_TRUE(manager.Initialized());
    manager.SetMasterVolume(0.5);
    // On a scale of 65535 steps 0.5 falls at 32767.5, between two steps, so one step of error is
    // allowed.
    EXPECT_NEAR(manager.GetMasterVolume(), 0.5, 1.0 / 65535);
    DirectSoundResetConfig();
}

TEST_F(SoundManagerTest, FailedDuplicateEndsTheProgram)
{
    LoadConstant(0, 4, 1);
    // EXPECT_EXIT runs its block in a child process, so neither the planted failure nor the exit
    // touches this process and the second check starts from the same loaded sound. Both error
    // codes must end the program with status 0 rather than return null.
    EXPECT_EXIT(
        {
            DirectSoundFailCall("DuplicateSoundBuffer", DSERR_ALLOCATED);
            mManager->GetSoundInstance(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            DirectSoundFailCall("DuplicateSoundBuffer", DSERR_GENERIC);
            mManager->GetSoundInstance(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

}  // namespace SoundManagerTest
