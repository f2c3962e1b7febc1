/*
 * Converts a player's record to and from the keys of a KeyValueStore. The two directions must use
 * the same key names and agree that a missing key means zero or false. The two totals are not
 * stored: they keep the values set by Reset, while the name and file name are handled by the
 * caller.
 */
#include "game/shell/ProfileRecord.h"

#include <cstdio>

#include "game/shell/KeyValueStore.h"

namespace {

// Builds keys such as "EXTRA_2"; anything beyond 31 characters is cut.
std::string Indexed(const char* name, int i)
{
    char key[32];
    std::snprintf(key, sizeof(key), "%s_%d", name, i);
    return key;
}

} // namespace

ProfileRecord::ProfileRecord()
{
    Reset();
}

void ProfileRecord::Reset()
{
    // New records have every extra set, unlike records read from a store without those keys.
    for (bool& extra : mExtras)
        extra = true;
    for (bool& achievement : mAchievements)
        achievement = false;
    mMO = 0;
    mMOTotal = 18;
    mMC = 0;
    mMCTotal = 10;
    mCoins = 0;
    fGlobalTime = 0.0f;
    mDifficulty = 0;
    bDifficultySelected = false;
    bRestart = false;
    mSGPage = 0;
}

bool ProfileRecord::HasAchievement() const
{
    for (bool achievement : mAchievements)
        if (achievement)
            return true;
    return false;
}

void ProfileRecord::ReadFrom(const KeyValueStore& store)
{
    for (int i = 0; i < kExtraCount; ++i)
        mExtras[i] = store.GetInt(Indexed("EXTRA", i).c_str()) > 0;
    for (int i = 0; i < kAchievementCount; ++i)
        mAchievements[i] = store.GetInt(Indexed("ACH", i).c_str()) > 0;
    mMO = store.GetInt("MO");
    mCoins = store.GetInt("COINS");
    mMC = store.GetInt("MC");
    mSGPage = store.GetInt("SGPage");
    mDifficulty = store.GetInt("mDifficulty");
    bDifficultySelected = store.GetInt("bDifficultySelected") > 0;
    bRestart = store.GetInt("bRestart") > 0;
    // The store holds whole thousandths: 12500 reads back as 12.5 seconds.
    fGlobalTime = static_cast<float>(store.GetInt("fGlobalTime")) / 1000.0f;
}

// False flags write nothing, so the store must not already hold their keys: an old "1" would stay
// and read back as true.
void ProfileRecord::WriteTo(KeyValueStore& store) const
{
    for (int i = 0; i < kExtraCount; ++i)
        if (mExtras[i])
            store.SetString(Indexed("EXTRA", i).c_str(), "1");
    for (int i = 0; i < kAchievementCount; ++i)
        if (mAchievements[i])
            store.SetString(Indexed("ACH", i).c_str(), "1");
    store.SetInt("MO", mMO);
    store.SetInt("COINS", mCoins);
    store.SetInt("MC", mMC);
    store.SetInt("SGPage", mSGPage);
    store.SetInt("mDifficulty", mDifficulty);
    if (bDifficultySelected)
        store.SetString("bDifficultySelected", "1");
    if (bRestart)
        store.SetString("bRestart", "1");
    // The same scaling and truncation as the store's own fractional values.
    store.SetFloat("fGlobalTime", fGlobalTime);
}
