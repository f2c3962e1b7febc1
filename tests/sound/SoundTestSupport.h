// A headless effects manager over the DirectSound stand-in, and reads of what it loaded.
#pragma once

#include "app/Paths.h"
#include "platform/DirectSound.h"
#include "sound/DSoundManager.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Gives each test its own folder and initialized manager, and fails the test if any DirectSound
// object outlives that manager.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings must be in place before the manager is built, since its constructor opens
        // the device.
        DirectSoundResetConfig();
        DirectSoundGetConfig().headless = true;
        Orvo::SetAppDataFolder(mDir.Path() + "/data\\");
        mManager = std::make_unique<Orvo::DSoundManager>(reinterpret_cast<HWND>(1), false);
        // A fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(mManager->Initialized());
    }
    void TearDown() override
    {
        // The manager must go first, as its buffers would otherwise count as leaks.
        mManager.reset();
        EXPECT_EQ(DirectSoundLiveObjectCount(), 0);
        Orvo::SetAppDataFolder("");
        DirectSoundResetConfig();
    }

    struct Loaded {
        WORD channels = 0, bits = 0;
        DWORD rate = 0;
        std::string bytes;
    };
    // The format and samples of the id's buffer; empty when it has none.
    Loaded Read(int id)
    {
        Loaded out;
        IDirectSoundBuffer* b = mManager->GetSourceBuffer(id);
        if (!b)
            return out;
        WAVEFORMATEX f{};
        EXPECT_EQ(b->GetFormat(&f, sizeof f, nullptr), DS_OK);
        out.channels = f.nChannels;
        out.bits = f.wBitsPerSample;
        out.rate = f.nSamplesPerSec;
        void* p = nullptr;
        DWORD n = 0;
        // DSBLOCK_ENTIREBUFFER ignores the zero size, and locking from offset 0 never wraps, so no
        // second region is requested.
        EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        out.bytes.assign(static_cast<char*>(p), n);
        b->Unlock(p, n, nullptr, 0);
        return out;
    }

    // Returns interleaved left and right samples, two per frame. Mixing also moves the playing
    // sounds forward, so consecutive calls continue where the last one ended.
    static std::vector<int16_t> Mix(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        DirectSoundMix(out.data(), frames);
        return out;
    }

    OrvoTest::TempDir mDir;
    std::unique_ptr<Orvo::DSoundManager> mManager;
};
