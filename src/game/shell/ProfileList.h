// The player profiles on disk: one KeyValueStore file per profile ("%d.profile", the first
// free number 0 to 99) in the per-user folder, holding the display name, the ProfileRecord
// keys and the saved game; and the "LastProfile" file naming the profile used last.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/shell/ProfileRecord.h"

class KeyValueStore;

// The per-user folder: the application-data folder, "/Quorvane/", then the product name, a
// blank and the version. GetProfileFolder takes them from the application object and is ""
// while there is none.
std::string MakeProfileFolder(const std::string& appDataFolder, const std::string& productName,
                              const std::string& version);
std::string GetProfileFolder();

// "LastProfile" in the folder: a 32-bit little-endian length, then the name's bytes. Names
// longer than 255 bytes are written cut to 255. False when the file cannot be written, or for
// an empty name, which names no profile; the old file then stays as it was.
bool WriteLastProfile(const std::string& folder, const std::string& name);
// False, with name unchanged, when the file is missing, cut short, longer than its length
// says, records a length above 255 or an empty name. For a file that is there but cannot be
// used, damage (when given) receives the reason; it is left empty for a missing file.
bool ReadLastProfile(const std::string& folder, std::string& name, std::string* damage = nullptr);

class ProfileList {
public:
    static const int kMaxProfileFiles = 100;

    explicit ProfileList(const std::string& folder);

    const std::string& GetFolder() const { return mFolder; }

    // Rebuilds mProfiles from the folder's "*.profile" files in the order the folder lists
    // them; returns the number that could not be loaded. When asked, those are renamed aside
    // ("N.profile.damaged") rather than deleted; otherwise they are only logged.
    int LoadProfiles(bool deleteCorrupt);
    // Writes the current record under the name: into the listed file of that name (ignoring
    // case), else, after resetting the current record, into the first free numbered file.
    // saveGame, when given, adds the running game's keys. False for an empty name, when all
    // numbers are taken or when the file cannot be written (the list is then unchanged).
    bool SaveProfile(const std::string& name, const std::function<void(KeyValueStore&)>& saveGame = nullptr);
    // Makes the listed profile of that name (ignoring case) current and hands its store to
    // loadGame when a game is running. The name and record stay changed when the file then
    // fails to load.
    bool SelectProfile(const std::string& name, const std::function<bool(KeyValueStore&)>& loadGame = nullptr);
    void ResetProfileRecord() { mCurrent.Reset(); }
    // Writes the current record's difficulty into the listed profile of that name (ignoring
    // case), its file and its list entry, and keeps everything else in the file: the saved
    // game too, which only a running game could write again. False when no profile has the
    // name, or its file cannot be read or written (the file is then left as it was).
    bool SaveDifficulty(const std::string& name);

    // The path of the first number 0..99 with no file of that name; false when all are taken.
    bool FindFreeProfilePath(std::string& path) const;

    // Why the last save failed (the file and the system's reason); empty after a save that
    // worked. Each new reason is logged once.
    const std::string& GetSaveError() const { return mSaveError; }

    std::vector<ProfileRecord> mProfiles;
    std::string mCurrentName;
    ProfileRecord mCurrent;

private:
    bool SaveFailed(const std::string& error);

    std::string mFolder;
    std::string mSaveError;
};
