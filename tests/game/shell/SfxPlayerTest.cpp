/*
 * Runs SfxPlayer against a fake sound manager that makes no sound and records what it is asked to
 * do. A play goes from PlaySound to LoadSound, which hands out an id, and to GetSoundInstance,
 * whose instance takes the volumes and adds a PlayRecord to the manager's list. The tests compare
 * these records with the player's own names and ids. Switches on the manager make files missing or
 * channels busy, to reach the failure paths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/shell/SfxPlayer.h"
#include "sound/SoundManager.h"

namespace SfxPlayerTest {

namespace {

// Play fills these fields by position, so a new order here needs the same order there, or volumes
// and flags get mixed up.
struct PlayRecord {
    int id;
    double baseVolume;
    double volume;
    bool looping;
    bool autoRelease;
};

// Keeps the levels it was last given and copies them into a record only when Play runs, so levels
// set too late show up as wrong. Release does nothing because FakeManager owns each instance until
// its own end.
class FakeInstance : public Orvo::SoundInstance {
public:
    FakeInstance(int id, std::vector<PlayRecord>* plays) : mId(id), mPlays(plays) {}
    void Release() override {}
    void SetBaseVolume(double v) override { mBase = v; }
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double v) override { mVolume = v; }
    void SetPan(int) override {}
    bool Play(bool looping, bool autoRelease) override
    {
        mPlays->push_back({mId, mBase, mVolume, looping, autoRelease});
        return true;
    }
    bool Resume(bool, bool) override { return true; }
    void Stop() override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return false; }
    double GetVolume() override { return mVolume; }
    int mId;
    std::vector<PlayRecord>* mPlays;
    // Both start at -1, a level no test expects, so playing before a level is set fails the
    // comparison.
    double mBase = -1, mVolume = -1;
};

// Loads give ids counting down from 255 like the real manager's highest free id.
class FakeManager : public Orvo::SoundManager {
public:
    bool Initialized() override { return true; }
    int LoadSound(const std::string& name) override
    {
        // Noted before the missing check, so failed tries count as loads too; a failed load uses
        // up no id.
        mLoadNames.push_back(name);
        if (mMissing.count(name))
            return -1;
        return mNextId--;
    }
    bool LoadSound(int, const std::string&) override { return true; }
    void ReleaseSound(int id) override { mReleased.push_back(id); }
    void SetVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    Orvo::SoundInstance* GetSoundInstance(int id) override
    {
        if (mChannelsBusy)
            return nullptr;
        mInstances.push_back(std::make_unique<FakeInstance>(id, &mPlays));
        return mInstances.back().get();
    }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void Flush() override {}
    void SetCooperativeWindow(HWND, bool) override {}
    void StopAllSounds() override {}
    void PauseAllSounds() override {}
    void ResumeAllSounds() override {}
    int GetFreeSoundId() override { return mNextId; }
    int GetNumSounds() override { return 0; }

    int mNextId = 255;
    bool mChannelsBusy = false;
    std::set<std::string> mMissing;
    std::vector<std::string> mLoadNames;
    std::vector<int> mReleased;
    std::vector<PlayRecord> mPlays;
    std::vector<std::unique_ptr<FakeInstance>> mInstances;
};

} // namespace

TEST(SfxPlayerTest, LoadsOnceWhateverTheCaseAndPlaysWithAutoRelease)
{
    FakeManager manager;
    SfxPlayer player(&manager);
    // The fourth argument asks for a release instead of a play, the fifth for looping, and the
    // last scales both volume bounds.
    EXPECT_TRUE(player.PlaySound("CLICK", 1.0f, 1.0f, false, false, 1.0f));
    EXPECT_TRUE(player.PlaySound("click", 1.0f, 1.0f, false, true, 1.0f));
    EXPECT_EQ(manager.mLoadNames, std::vector<std::string>{"Sounds/CLICK"});
    EXPECT_EQ(player.GetNames(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(player.GetIds(), std::vector<int>{255});
    ASSERT_EQ(manager.mPlays.size(), 2u);
    EXPECT_FALSE(manager.mPlays[0].looping);
    EXPECT_TRUE(manager.mPlays[1].looping);
    for (const PlayRecord& p : manager.mPlays) {
        EXPECT_EQ(p.id, 255);
        EXPECT_TRUE(p.autoRelease);
        EXPECT_EQ(p.volume, 1.0);
        EXPECT_EQ(p.baseVolume, 1.0);
    }
}

TEST(SfxPlayerTest, VolumeLiesBetweenTheScaledBoundsAndNeverReachesTheTop)
{
    struct Case {
        float min, max, factor;
        int seed;
    };
    const Case cases[] = {{0.5f, 1.0f, 0.6f, 1}, {0.5f, 1.0f, 0.6f, 99}, {0.2f, 0.2f, 1.0f, 5}, {0.5f, 1.0f, 0.0f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " x " << c.factor << " seed " << c.seed);
        FakeManager manager;
        SfxPlayer player(&manager);
        // Seeded after the player is built, so its plays draw from the start of the sequence.
        // Where the bounds differ, the replay below matches only if each play takes one number.
        Orvo::CrtSRand(c.seed);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(player.PlaySound("HINT", c.min, c.max, false, false, c.factor));
        // The same draws again give the expected levels.
        Orvo::CrtSRand(c.seed);
        const float lo = c.min * c.factor, hi = c.max * c.factor;
        for (const PlayRecord& p : manager.mPlays) {
            // The remainder runs from 0 to 254 but is divided by 255, so the top is out of reach:
            // 0.5 to 1 times 0.6 gives 0.3 to 0.6, and r = 254 gives about 0.5988. The comparison
            // is exact, so the arithmetic must round just as the player's does.
            const int r = Orvo::CrtRand() % 255;
            const float expected = static_cast<float>(lo + r * (double(hi) - lo) / 255.0);
            EXPECT_EQ(p.volume, expected);
            EXPECT_EQ(p.baseVolume, expected);
            EXPECT_GE(p.volume, lo);
            // With equal bounds, as in 0.2 to 0.2 or a factor of 0, each level is hi itself and a
            // strict check would fail.
            if (lo != hi) {
                EXPECT_LT(p.volume, hi);
            }
        }
    }
}

TEST(SfxPlayerTest, FailuresAndReleases)
{
    FakeManager manager;
    SfxPlayer player(&manager);
    manager.mMissing.insert("Sounds/NOPE");
    // A missing file fails each time and is tried again each time.
    EXPECT_FALSE(player.PlaySound("NOPE", 1, 1, false, false, 1));
    EXPECT_FALSE(player.PlaySound("NOPE", 1, 1, false, false, 1));
    EXPECT_EQ(manager.mLoadNames.size(), 2u);
    // Releasing a name never played does nothing.
    EXPECT_TRUE(player.PlaySound("NOPE", 1, 1, true, false, 1));
    EXPECT_TRUE(manager.mReleased.empty());

    // First use with every channel busy: false and not kept.
    manager.mChannelsBusy = true;
    EXPECT_FALSE(player.PlaySound("DOOR", 1, 1, false, false, 1));
    EXPECT_TRUE(player.GetNames().empty());
    manager.mChannelsBusy = false;
    EXPECT_TRUE(player.PlaySound("DOOR", 1, 1, false, false, 1));
    // Later use with every channel busy: nothing plays, still true.
    manager.mChannelsBusy = true;
    const size_t plays = manager.mPlays.size();
    EXPECT_TRUE(player.PlaySound("door", 1, 1, false, false, 1));
    EXPECT_EQ(manager.mPlays.size(), plays);
    manager.mChannelsBusy = false;

    // Release by name in any case, then the next play loads again.
    const int doorId = player.GetIds()[0];
    EXPECT_TRUE(player.PlaySound("Door", 1, 1, true, false, 1));
    // The list has not been cleared since the test began, so a single entry also shows that no
    // earlier failure released an id.
    EXPECT_EQ(manager.mReleased, std::vector<int>{doorId});
    EXPECT_TRUE(player.GetNames().empty());
    const size_t loads = manager.mLoadNames.size();
    EXPECT_TRUE(player.PlaySound("DOOR", 1, 1, false, false, 1));
    EXPECT_EQ(manager.mLoadNames.size(), loads + 1);

    EXPECT_TRUE(player.PlaySound("WIND", 1, 1, false, true, 1));
    // Copied first because unloading empties the player's list; the comparison below also requires
    // releases in this same order.
    const std::vector<int> ids = player.GetIds();
    ASSERT_EQ(ids.size(), 2u);
    manager.mReleased.clear();
    player.UnloadSounds();
    EXPECT_EQ(manager.mReleased, ids);
    EXPECT_TRUE(player.GetNames().empty());
    EXPECT_TRUE(player.GetIds().empty());
}

TEST(SfxPlayerTest, WithoutASoundManagerNothingLoads)
{
    Orvo::OrvoAppBase app;
    SfxPlayer player(&app);
    EXPECT_FALSE(player.PlaySound("CLICK", 1, 1, false, false, 1));
    // A release reports true even with nothing to release, while a play here fails, with a name or
    // with null.
    EXPECT_TRUE(player.PlaySound("CLICK", 1, 1, true, false, 1));
    EXPECT_FALSE(player.PlaySound(nullptr, 1, 1, false, false, 1));
    player.UnloadSounds();
}

}  // namespace SfxPlayerTest
