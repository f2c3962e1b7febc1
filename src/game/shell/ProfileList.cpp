/*
 * Keeps the player profiles of one folder in memory and on disk. LoadProfiles fills mProfiles from
 * the files, SelectProfile copies an entry into mCurrent, and the save methods write from
 * mCurrent. Names are compared without regard to ASCII case, and a profile's file is found through
 * its list entry rather than from its name. The list must therefore be loaded before selecting or
 * saving: with an empty list, a save under an existing name would create a second file. The
 * functions for the last-used name work on their own file and do not touch the list.
 */
#include "game/shell/ProfileList.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AppSystem.h"
#include "app/AtomicFile.h"
#include "app/OrvoAppBase.h"
#include "game/shell/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

// Limits both the name written and the name accepted, and sizes the read buffer.
const size_t kMaxNameLength = 255;

// Only A to Z are folded, whatever the locale, so "Anna" equals "ANNA" while bytes above 127 must
// match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool IsProfileFileName(const std::string& name)
{
    static const std::string ext = ".profile";
    // The name must be longer than the extension, so a bare ".profile" is refused.
    // "3.profile.damaged" does not end in it either, so files set aside are not loaded again.
    return name.size() > ext.size() && SameIgnoringCase(name.substr(name.size() - ext.size()), ext);
}

std::string LastProfilePath(const std::string& folder)
{
    return folder + "/LastProfile";
}

} // namespace

std::string MakeProfileFolder(const std::string& appDataFolder, const std::string& productName,
                              const std::string& version)
{
    return appDataFolder + "/Quorvane/" + productName + " " + version;
}

std::string GetProfileFolder()
{
    if (!Orvo::gOrvoAppBase)
        return "";
    return MakeProfileFolder(Orvo::AppUserDataFolder(), Orvo::gOrvoAppBase->mProductName,
                             Orvo::gOrvoAppBase->mProductVersion);
}

bool WriteLastProfile(const std::string& folder, const std::string& name)
{
    size_t length = name.size() < kMaxNameLength ? name.size() : kMaxNameLength;
    unsigned char header[4];
    // Lowest byte first: a length of 5 is stored as 5, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<unsigned char>(length >> (8 * i));

    if (folder.empty() || name.empty())
        return false;
    std::string bytes(reinterpret_cast<const char*>(header), 4);
    bytes.append(name, 0, length);
    return Orvo::WriteFileThroughTemp(LastProfilePath(folder), bytes.data(), bytes.size());
}

bool ReadLastProfile(const std::string& folder, std::string& name, std::string* damage)
{
    if (folder.empty())
        return false;
    std::FILE* f = std::fopen(LastProfilePath(folder).c_str(), "rb");
    if (!f)
        return false;
    auto damaged = [&](const std::string& reason) {
        if (damage)
            *damage = reason;
        return false;
    };
    // One byte more than the longest valid file, to notice bytes beyond the recorded name.
    unsigned char bytes[4 + kMaxNameLength + 1];
    // Reads at most 4 + 255 + 1 = 260 bytes, however large the file is.
    size_t size = std::fread(bytes, 1, sizeof(bytes), f);
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError)
        return damaged("the file cannot be read");
    if (size < 4)
        return damaged("shorter than its 4-byte length");
    uint32_t length = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                      (uint32_t(bytes[3]) << 24);
    // Checked before the length is used, so the name built below cannot reach past the buffer.
    if (length > kMaxNameLength)
        return damaged("it records a name of " + std::to_string(length) + " bytes, above " +
                       std::to_string(kMaxNameLength));
    // A 5-byte name needs exactly 9 bytes. A full buffer of 260 fails even for a length of 255,
    // and the message then says "or more" because the rest was not read.
    if (size != 4 + length)
        return damaged("its length says " + std::to_string(length) + " bytes of name, but " +
                       std::to_string(size - 4) + (size == sizeof(bytes) ? " or more" : "") + " follow");
    std::string text(reinterpret_cast<const char*>(bytes + 4), length);
    // A name that starts with a zero byte becomes empty here and is refused by the next check.
    text = text.c_str(); // a zero byte ends the name
    if (text.empty())
        return damaged("it records an empty name");
    name = text;
    return true;
}

ProfileList::ProfileList(const std::string& folder) : mFolder(folder)
{
}

int ProfileList::LoadProfiles(bool deleteCorrupt)
{
    // Cleared first, so a missing or unreadable folder leaves an empty list and returns 0. Indexes
    // and pointers into the old list are no longer valid after this call.
    mProfiles.clear();
    if (mFolder.empty())
        return 0;
    std::error_code ec;
    fs::directory_iterator it(mFolder, ec);
    if (ec)
        return 0;
    int failed = 0;
    // If advancing fails, the iterator becomes the end iterator, so the loop stops and keeps the
    // profiles read so far.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::string fileName = it->path().filename().string();
        std::error_code typeError;
        if (!IsProfileFileName(fileName) || it->is_directory(typeError))
            continue;
        std::string path = mFolder + "/" + fileName;
        KeyValueStore store;
        if (store.Load(path.c_str())) {
            ProfileRecord record;
            // The full path is kept because later saves and deletion use it directly.
            record.mFileName = path;
            record.mName = store.GetString("PROFILE_NAME");
            record.ReadFrom(store);
            mProfiles.push_back(record);
        } else {
            ++failed;
            // A damaged profile is renamed aside rather than dropped, so the player's progress
            // stays on disk for a repair.
            if (deleteCorrupt)
                Orvo::KeepDamagedFileAside(path, store.LoadError());
            else
                Orvo::AppOutputDebugString("Profile " + path + " not loaded: " + store.LoadError() + "\n");
        }
    }
    return failed;
}

// The lowest gap wins: with 0, 1 and 3 taken, the path ends in "/2.profile".
bool ProfileList::FindFreeProfilePath(std::string& path) const
{
    if (mFolder.empty())
        return false;
    for (int n = 0; n < kMaxProfileFiles; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "/%d.profile", n);
        std::string candidate = mFolder + name;
        // Any entry of that name, even one that cannot be read, counts as taken, so an existing
        // file is never overwritten.
        std::error_code ec;
        // Looks at a link itself rather than its target, so a dangling link also counts as taken.
        // A failed query does not give not_found, so that number is passed over.
        fs::file_status status = fs::symlink_status(candidate, ec);
        if (status.type() == fs::file_type::not_found) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool ProfileList::SaveProfile(const std::string& name, const std::function<void(KeyValueStore&)>& saveGame)
{
    // Without a per-user folder the paths would land in the file system's root.
    if (name.empty() || mFolder.empty())
        return false;

    std::string path;
    // A listed name reuses its own file and writes mCurrent as it stands, so that profile should
    // be the selected one.
    for (const ProfileRecord& profile : mProfiles) {
        if (SameIgnoringCase(profile.mName, name)) {
            path = profile.mFileName;
            break;
        }
    }
    if (path.empty()) {
        // A new profile starts from default values, not from those of the profile selected before.
        ResetProfileRecord();
        std::error_code ec;
        fs::create_directories(mFolder, ec);
        if (ec)
            return SaveFailed("cannot make the folder " + mFolder + ": " + ec.message());
        if (!FindFreeProfilePath(path))
            return SaveFailed("every profile number in " + mFolder + " is taken");
    }

    // The store starts empty and becomes the whole file, so a saved game already there is lost
    // unless saveGame writes its keys again.
    KeyValueStore store;
    store.SetString("PROFILE_NAME", name.c_str());
    mCurrent.WriteTo(store);
    if (saveGame)
        saveGame(store);
    std::string error;
    if (!store.Save(path.c_str(), &error))
        return SaveFailed(error);
    mSaveError.clear();
    // Reloading brings the new or changed record into the list. mCurrentName is not touched; only
    // SelectProfile sets it.
    LoadProfiles(false);
    return true;
}

bool ProfileList::SaveDifficulty(const std::string& name)
{
    for (ProfileRecord& profile : mProfiles) {
        if (!SameIgnoringCase(profile.mName, name))
            continue;
        KeyValueStore store;
        if (!store.Load(profile.mFileName.c_str()))
            return SaveFailed(profile.mFileName + ": " + store.LoadError());
        // Zero is stored as no entry at all.
        store.Remove("mDifficulty");
        // Going from 2 to 0 depends on the removal above, since storing zero adds no entry that
        // would replace the 2.
        store.SetInt("mDifficulty", mCurrent.mDifficulty);
        std::string error;
        if (!store.Save(profile.mFileName.c_str(), &error))
            return SaveFailed(error);
        mSaveError.clear();
        // The list entry changes only after the file is written, so the two stay in step when a
        // save fails.
        profile.mDifficulty = mCurrent.mDifficulty;
        return true;
    }
    return false;
}

// Returns false so callers can pass the failure straight on. A reason equal to the previous one is
// not logged again, which keeps repeated saves from filling the log.
bool ProfileList::SaveFailed(const std::string& error)
{
    if (error != mSaveError)
        Orvo::AppOutputDebugString("Profile not saved: " + error + "\n");
    mSaveError = error;
    return false;
}

bool ProfileList::SelectProfile(const std::string& name, const std::function<bool(KeyValueStore&)>& loadGame)
{
    if (mProfiles.empty())
        return false;
    const ProfileRecord* found = nullptr;
    for (const ProfileRecord& profile : mProfiles) {
        if (SameIgnoringCase(profile.mName, name)) {
            found = &profile;
            break;
        }
    }
    if (!found)
        return false;
    mCurrentName = found->mName;
    // A copy, so reloading the list later leaves the current record intact.
    mCurrent = *found;

    // The file is read again because the list holds only the record, not the saved game's keys.
    // Without loadGame, true means just that the file could be read.
    KeyValueStore store;
    if (!store.Load(mCurrent.mFileName.c_str()))
        return false;
    if (!loadGame)
        return true;
    return loadGame(store);
}
