/*
 * Checks a DirectSound implementation through its COM-style interface and through hooks for
 * mixing, failure injection and object counting. Most tests use a fixture that creates a headless
 * device, fills buffers through Lock and Unlock, plays them and pulls interleaved 16-bit stereo
 * from the mixer, so expected samples are exact numbers. The configuration, injected failures and
 * call counts are reached through free functions rather than the device, which is why the fixture
 * resets the configuration before and after each test. The gain functions are tested without a
 * device, and a last test opens a real output path through SDL's dummy driver.
 */
#include "platform/DirectSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace DirectSoundTest {

namespace {

// Owns the device and the buffers of one test. Buffers put into mBuffers are released in TearDown,
// so a test must not release them itself.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectSoundResetConfig();
        // Set before the device is created, so that no output device is involved and samples move
        // only when a test calls Mix.
        DirectSoundGetConfig().headless = true;
        ASSERT_EQ(DirectSoundCreate(nullptr, &mSound, nullptr), DS_OK);
        // The window handle is just a non-null value, because a null one is refused. Priority
        // level is what later lets the primary buffer accept SetFormat.
        ASSERT_EQ(mSound->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // Buffers go first, then the device, and only then is the live count read; a reference
        // leaked by a test shows up as a non-zero count.
        for (IDirectSoundBuffer* b : mBuffers)
            b->Release();
        mSound->Release();
        EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
        DirectSoundResetConfig();
    }

    // A static effect buffer holding the given bytes.
    IDirectSoundBuffer* MakeBuffer(const std::vector<uint8_t>& bytes, WORD channels, DWORD rate, WORD bits)
    {
        // Block alignment is channels * bits / 8, so 16-bit stereo gives 4. The byte rate starts
        // at 0 and is filled in on the next line from that alignment, 44100 * 4 = 176400 for the
        // same format.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, 0, WORD(channels * bits / 8), bits, 0};
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        DSBUFFERDESC desc{kDSBufferDescSize, 0x80EA, DWORD(bytes.size()), 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        // EXPECT is used here because the ASSERT macros return without a value and cannot be used
        // in a function that returns a pointer. The null check below therefore has to stop the
        // helper by hand.
        EXPECT_EQ(mSound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer)
            return nullptr;
        void* p1 = nullptr;
        DWORD n1 = 0;
        // A lock from offset 0 over the whole length cannot wrap round the end, so the second
        // region is not asked for.
        EXPECT_EQ(buffer->Lock(0, DWORD(bytes.size()), &p1, &n1, nullptr, nullptr, 0), DS_OK);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
        mBuffers.push_back(buffer);
        return buffer;
    }

    // Writes samples low byte first, as PCM expects; -400 is 0xFE70 and becomes 70 FE. Stereo data
    // also works when the samples are passed interleaved.
    static std::vector<uint8_t> Mono16(std::vector<int16_t> samples)
    {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) {
            bytes.push_back(uint8_t(s & 0xFF));
            bytes.push_back(uint8_t((uint16_t(s) >> 8) & 0xFF));
        }
        return bytes;
    }

    // Pulls the given number of frames and returns two samples per frame, left then right. Each
    // call advances the buffers that are playing, so successive calls continue where the last one
    // stopped.
    static std::vector<int16_t> Mix(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        DirectSoundMix(out.data(), frames);
        return out;
    }

    IDirectSound* mSound = nullptr;
    std::vector<IDirectSoundBuffer*> mBuffers;
};

TEST(DirectSoundMath, VolumeAndPanGains)
{
    // Volume is in hundredths of a decibel, so the gain is 10^(volume / 2000): -600 gives 10^-0.3
    // = 0.50119. At -10000 and below, silence is expected.
    struct Case {
        LONG volume;
        float gain;
    } cases[] = {{0, 1.0f}, {-600, 0.50119f}, {-2000, 0.1f}, {-6000, 0.001f}, {-10000, 0.0f}, {-20000, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_NEAR(DirectSoundVolumeGain(c.volume), c.gain, 1e-5);
    }
    // Pan only attenuates the far side: a positive value lowers the left channel and leaves the
    // right at 1, and a negative value does the reverse.
    struct PanCase {
        LONG pan;
        float left, right;
    } pans[] = {{0, 1, 1}, {2000, 0.1f, 1}, {-2000, 1, 0.1f}, {10000, 0, 1}, {-10000, 1, 0}};
    for (const PanCase& c : pans) {
        SCOPED_TRACE(c.pan);
        float l = -1, r = -1;
        DirectSoundPanGains(c.pan, &l, &r);
        EXPECT_NEAR(l, c.left, 1e-6);
        EXPECT_NEAR(r, c.right, 1e-6);
    }
}

TEST_F(DirectSoundTest, MixesVolumePanAndFormatsExactly)
{
    // 8-bit samples are unsigned around 128 and scale by 256: 0xC0 gives (192 - 128) * 256 =
    // 16384, 0x00 gives -32768 and 0xFF gives 127 * 256 = 32512. Mono goes to both channels.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        WORD channels, bits;
        LONG volume, pan;
        int16_t left, right;
    } cases[] = {
        {"16-bit mono", Mono16({1000, 1000}), 1, 16, 0, 0, 1000, 1000},
        {"-20 dB", Mono16({1000, 1000}), 1, 16, -2000, 0, 100, 100},
        {"full right", Mono16({1000, 1000}), 1, 16, 0, 10000, 0, 1000},
        {"left -20 dB", Mono16({1000, 1000}), 1, 16, 0, -2000, 1000, 100},
        {"16-bit stereo", Mono16({300, -400, 300, -400}), 2, 16, 0, 0, 300, -400},
        {"8-bit mono", {0xC0, 0xC0, 0xC0, 0xC0}, 1, 8, 0, 0, 16384, 16384},
        {"8-bit stereo", {0x00, 0xFF, 0x00, 0xFF}, 2, 8, 0, 0, -32768, 32512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectSoundBuffer* b = MakeBuffer(c.bytes, c.channels, 44100, c.bits);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        std::vector<int16_t> out = Mix(1);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
        // Earlier buffers live until TearDown, so one left playing would add its remaining frames
        // to the next case's mix.
        ASSERT_EQ(b->Stop(), DS_OK);
    }
}

TEST_F(DirectSoundTest, PlaysToTheEndOrLoopsAndResamplesByFrequency)
{
    IDirectSoundBuffer* b = MakeBuffer(Mono16({1, 2, 3}), 1, 44100, 16);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Mix(5);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 0, 0, 0, 0}));
    // Preset to 99 so that a getter which returns DS_OK without writing its result is caught.
    DWORD status = 99, play = 99;
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    // Running off the end stops the buffer and rewinds it, so the next Play starts at the first
    // frame without a seek.
    EXPECT_EQ(play, 0u);

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    out = Mix(4);
    // The fourth frame is the first one again, since looping wraps without a gap.
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 1, 1}));
    ASSERT_EQ(b->Stop(), DS_OK);

    // Half the rate takes every frame and a point on the curve half-way to the next (1.44,
    // then 2.56 between 2 and 3 with the last frame held beyond the end); the stopped position
    // is kept for the next Play.
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->SetFrequency(22050), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The three output frames are read at source positions 0, 0.5 and 1, which leaves the buffer
    // at 1.5 for the next mix.
    out = Mix(3);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 1, 1, 2, 2}));
    ASSERT_EQ(b->Stop(), DS_OK);
    // A stopped buffer is silent and does not advance; the 3 expected after the next Play depends
    // on this mix leaving the position at 1.5.
    out = Mix(1);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0}));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Mix(1);
    EXPECT_EQ(out, (std::vector<int16_t>{3, 3}));
}

TEST_F(DirectSoundTest, DuplicatesShareSamplesButNotPlayState)
{
    IDirectSoundBuffer* source = MakeBuffer(Mono16({100, 100}), 1, 44100, 16);
    ASSERT_EQ(source->SetVolume(-2000), DS_OK);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(mSound->DuplicateSoundBuffer(source, &copy), DS_OK);
    mBuffers.push_back(copy);
    LONG volume = 0;
    ASSERT_EQ(copy->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -2000);
    // Changes the duplicate alone. The source stays at -2000, which the last mix of this test
    // relies on.
    ASSERT_EQ(copy->SetVolume(0), DS_OK);

    // Sample memory written through the source is what the duplicate plays.
    void* p = nullptr;
    DWORD n = 0;
    // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored and all 4 bytes are locked.
    ASSERT_EQ(source->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n, 4u);
    static_cast<uint8_t*>(p)[0] = 0x10;
    static_cast<uint8_t*>(p)[1] = 0x27; // 10000
    ASSERT_EQ(source->Unlock(p, n, nullptr, 0), DS_OK);

    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    ASSERT_EQ(source->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{10000, 10000}));
    // Both playing add up; the wave-out control scales the sum.
    ASSERT_EQ(source->Play(0, 0, 0), DS_OK);
    WaveOutSetVolumeControl(0x8000);
    // The duplicate is now on its second frame, still 100, while the source plays its first, 10000
    // at a gain of 0.1 = 1000. The sum 1100 is halved by 0x8000 to 550.
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{550, 550}));
    EXPECT_EQ(WaveOutGetVolumeControl(), 0x8000u);
}

TEST_F(DirectSoundTest, RefusesBadDescriptionsAndValues)
{
    WAVEFORMATEX good{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    struct Case {
        const char* name;
        DWORD size, flags, bytes;
        WAVEFORMATEX format;
        bool withFormat;
        HRESULT expected;
    } cases[] = {
        {"wrong size", 12, 0x80EA, 64, good, true, DSERR_INVALIDPARAM},
        {"no format", 20, 0x80EA, 64, good, false, DSERR_INVALIDPARAM},
        {"too short", 20, 0x80EA, 2, good, true, DSERR_INVALIDPARAM},
        {"too long", 20, 0x80EA, DSBSIZE_MAX + 1, good, true, DSERR_INVALIDPARAM},
        {"float tag", 20, 0x80EA, 64, {3, 1, 22050, 88200, 4, 32, 0}, true, DSERR_BADFORMAT},
        {"no channels", 20, 0x80EA, 64, {1, 0, 22050, 0, 0, 16, 0}, true, DSERR_BADFORMAT},
        {"12 bits", 20, 0x80EA, 64, {1, 1, 22050, 0, 1, 12, 0}, true, DSERR_BADFORMAT},
        {"zero rate", 20, 0x80EA, 64, {1, 1, 0, 0, 2, 16, 0}, true, DSERR_BADFORMAT},
        {"bad alignment", 20, 0x80EA, 64, {1, 2, 22050, 0, 2, 16, 0}, true, DSERR_BADFORMAT},
        {"primary with bytes", 20, DSBCAPS_PRIMARYBUFFER, 64, good, false, DSERR_INVALIDPARAM},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSBUFFERDESC desc{c.size, c.flags, c.bytes, 0, c.withFormat ? &c.format : nullptr};
        // Starts as a non-null junk pointer to prove that a refused creation clears the output.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(mSound->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
        EXPECT_EQ(b, nullptr);
    }

    IDirectSoundBuffer* b = MakeBuffer(Mono16({0, 0}), 1, 22050, 16);
    // These values lie just outside the accepted ranges. The buffer holds 4 bytes, so offset 4 is
    // the first one past its end for both seeking and locking.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetCurrentPosition(4), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(b->Lock(4, 1, &p, &n, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p, 0, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFormat(&good), DSERR_INVALIDCALL);

    // The primary buffer's format needs the priority level.
    DSBUFFERDESC primaryDesc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(mSound->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    mBuffers.push_back(primary);
    ASSERT_EQ(mSound->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&good), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(mSound->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(primary->SetFormat(&good), DS_OK);
    EXPECT_EQ(mSound->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, EveryCallCanBeMadeToFail)
{
    IDirectSoundBuffer* b = MakeBuffer(Mono16({0, 0}), 1, 22050, 16);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC desc{20, 0x80EA, 4, 0, &format};
    void* p = nullptr;
    DWORD n = 0, d = 0;
    IDirectSoundBuffer* made = nullptr;
    IDirectSound* device = nullptr;
    // Releases what a successful call made, so the next run starts clean.
    auto Drop = [](HRESULT hr, auto*& object) {
        if (object)
            object->Release();
        object = nullptr;
        return hr;
    };
    struct Case {
        const char* call;
        std::function<HRESULT()> run;
    } cases[] = {
        {"DirectSoundCreate", [&] { return Drop(DirectSoundCreate(nullptr, &device, nullptr), device); }},
        {"SetCooperativeLevel", [&] { return mSound->SetCooperativeLevel(reinterpret_cast<HWND>(1), 1); }},
        {"CreateSoundBuffer", [&] { return Drop(mSound->CreateSoundBuffer(&desc, &made, nullptr), made); }},
        {"DuplicateSoundBuffer", [&] { return Drop(mSound->DuplicateSoundBuffer(b, &made), made); }},
        {"Lock", [&] { return b->Lock(0, 4, &p, &n, nullptr, nullptr, 0); }},
        {"Unlock", [&] { return b->Unlock(p, n, nullptr, 0); }},
        {"Play", [&] { return b->Play(0, 0, 0); }},
        {"Stop", [&] { return b->Stop(); }},
        {"SetVolume", [&] { return b->SetVolume(-100); }},
        {"SetPan", [&] { return b->SetPan(100); }},
        {"SetFrequency", [&] { return b->SetFrequency(8000); }},
        {"GetFrequency", [&] { return b->GetFrequency(&d); }},
        {"GetStatus", [&] { return b->GetStatus(&d); }},
        {"SetCurrentPosition", [&] { return b->SetCurrentPosition(0); }},
        {"GetCurrentPosition", [&] { return b->GetCurrentPosition(&d, &d); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Lets one call through, fails the next and then returns to normal, which the three runs
        // below check in turn. The failed call is counted too, hence before + 3.
        DirectSoundFailCall(c.call, DSERR_GENERIC, 1, 1);
        int before = DirectSoundCallCount(c.call);
        EXPECT_EQ(c.run(), DS_OK);
        EXPECT_EQ(c.run(), DSERR_GENERIC);
        EXPECT_EQ(c.run(), DS_OK);
        EXPECT_EQ(DirectSoundCallCount(c.call), before + 3);
    }
    DirectSoundGetConfig().libraryPresent = false;
    EXPECT_EQ(DirectSoundGetProcAddress("DirectSoundCreate"), nullptr);
    DirectSoundGetConfig().libraryPresent = true;
    EXPECT_NE(DirectSoundGetProcAddress("DirectSoundCreate"), nullptr);
    // A name that is not provided gives null even while the library counts as present.
    EXPECT_EQ(DirectSoundGetProcAddress("DirectSoundCaptureCreate"), nullptr);
}

// With a desktop the mix goes to an SDL device; the test environment's dummy driver takes it.
TEST(DirectSoundOutput, OpensAndClosesTheAudioDevice)
{
    // Never a real speaker from a test, whatever the environment passes on.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DirectSoundResetConfig();
    DirectSoundGetConfig().headless = false;
    IDirectSound* sound = nullptr;
    HRESULT hr = DirectSoundCreate(nullptr, &sound, nullptr);
    if (hr == DSERR_NODRIVER)
        GTEST_SKIP() << "no audio driver";
    ASSERT_EQ(hr, DS_OK);
    EXPECT_TRUE(DirectSoundHasOutputDevice());
    IDirectSound* second = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DS_OK);
    second->Release();
    // The output device is shared, so releasing the second object leaves it open; it closes when
    // the last object goes.
    EXPECT_TRUE(DirectSoundHasOutputDevice());
    sound->Release();
    EXPECT_FALSE(DirectSoundHasOutputDevice());
    EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
    DirectSoundResetConfig();
}

} // namespace

}  // namespace DirectSoundTest
