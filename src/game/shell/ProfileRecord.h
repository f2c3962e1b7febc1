// A player's progress and preferences as kept in the profile file beside the saved game.
#pragma once

#include <string>

class KeyValueStore;

struct ProfileRecord {
    static const int kExtraCount = 6;
    static const int kAchievementCount = 6;

    bool mExtras[kExtraCount];
    bool mAchievements[kAchievementCount];
    int mMO;
    int mMOTotal;
    int mMC;
    int mMCTotal;
    int mCoins;
    std::string mName;
    std::string mFileName;
    float fGlobalTime; // seconds of play
    int mDifficulty;
    bool bDifficultySelected;
    bool bRestart;
    int mSGPage;

    ProfileRecord();
    // Every field back to its default except the name and the file name.
    void Reset();
    bool HasAchievement() const;
    // Keys missing from the store read as zero or false, so a missing extra is locked.
    void ReadFrom(const KeyValueStore& store);
    void WriteTo(KeyValueStore& store) const;
};
