/*
 * Checks how player profiles are kept on disk and in memory. Profiles are numbered files in one
 * folder: LoadProfiles fills the list from them, SelectProfile makes an entry current, and
 * SaveProfile writes the current record under the name it is given, which is matched without
 * regard to case. The tests work in temporary folders and often read a file back through a
 * separate KeyValueStore, so a wrong list cannot hide a wrong file. Damage is made by changing
 * bytes, and failing writes by linking the temporary file to /dev/full, which needs Linux. A small
 * separate file holds the name of the last profile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppSystem.h"
#include "app/OrvoAppBase.h"
#include "support/TestSupport.h"
#include "game/shell/KeyValueStore.h"
#include "game/shell/ProfileList.h"
#include "game/shell/ProfileRecord.h"

namespace ProfileListTest {

namespace fs = std::filesystem;

namespace {

// Four bytes, lowest first, as the length in the LastProfile file is stored: 7 becomes 07 00 00
// 00. The cast keeps the low byte of each shifted value.
std::string U32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

// Makes a profile file without going through ProfileList, so loading can be tested apart from
// saving and the file can have a number or extension of the test's choosing.
void WriteProfile(const OrvoTest::TempDir& dir, const std::string& file, const std::string& name, int coins = 0)
{
    KeyValueStore store;
    store.SetString("PROFILE_NAME", name.c_str());
    store.SetInt("COINS", coins);
    ASSERT_TRUE(store.Save(dir.File(file).c_str()));
}

std::vector<std::string> Names(const ProfileList& list)
{
    std::vector<std::string> names;
    for (const ProfileRecord& p : list.mProfiles)
        names.push_back(p.mName);
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ProfileRecordTest, DefaultsResetAndStoreRoundTrip)
{
    ProfileRecord record;
    // Extras start out open and achievements unearned, so the two arrays have opposite defaults.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(record.mExtras[i]);
        EXPECT_FALSE(record.mAchievements[i]);
    }
    EXPECT_EQ(record.mMOTotal, 18);
    EXPECT_EQ(record.mMCTotal, 10);
    EXPECT_FALSE(record.HasAchievement());

    // The values differ from the defaults, so a field missed by WriteTo or ReadFrom shows up in
    // the checks below.
    record.mName = "Ann";
    record.mFileName = "x/0.profile";
    record.mExtras[2] = false;
    record.mAchievements[4] = true;
    record.mMO = 3;
    record.mMC = 4;
    record.mCoins = 55;
    record.fGlobalTime = 3725.5f;
    record.mDifficulty = 2;
    record.bDifficultySelected = true;
    record.bRestart = true;
    record.mSGPage = 6;
    EXPECT_TRUE(record.HasAchievement());

    KeyValueStore store;
    record.WriteTo(store);
    // The time is stored as a whole number of thousandths: 3725.5 becomes 3725500.
    EXPECT_STREQ(store.GetString("fGlobalTime"), "3725500");
    EXPECT_STREQ(store.GetString("ACH_4"), "1");
    // A flag that is off gives an empty string, the same as a key that was not stored; one that is
    // on gives "1".
    EXPECT_STREQ(store.GetString("EXTRA_2"), "");
    EXPECT_STREQ(store.GetString("EXTRA_3"), "1");
    EXPECT_STREQ(store.GetString("PROFILE_NAME"), ""); // the save writes the name, not the record

    ProfileRecord read;
    // The store holds no name, so ReadFrom must leave the one already in the record alone.
    read.mName = "kept";
    read.ReadFrom(store);
    EXPECT_EQ(read.mName, "kept");
    EXPECT_FALSE(read.mExtras[2]);
    EXPECT_TRUE(read.mExtras[3]);
    EXPECT_TRUE(read.mAchievements[4]);
    EXPECT_EQ(read.mMO, 3);
    EXPECT_EQ(read.mMC, 4);
    EXPECT_EQ(read.mCoins, 55);
    EXPECT_FLOAT_EQ(read.fGlobalTime, 3725.5f);
    EXPECT_EQ(read.mDifficulty, 2);
    EXPECT_TRUE(read.bDifficultySelected);
    EXPECT_TRUE(read.bRestart);
    EXPECT_EQ(read.mSGPage, 6);

    // Reset clears the progress but keeps the name and file name, which tie the record to its
    // file.
    record.Reset();
    EXPECT_EQ(record.mName, "Ann");
    EXPECT_EQ(record.mFileName, "x/0.profile");
    EXPECT_TRUE(record.mExtras[2]);
    EXPECT_FALSE(record.HasAchievement());
    EXPECT_EQ(record.mCoins, 0);
    EXPECT_EQ(record.fGlobalTime, 0.0f);

    // A store without the extras keys reads them as locked.
    KeyValueStore empty;
    // The constructor sets the extras to true, so false here proves that ReadFrom overwrites them
    // even when the keys are absent.
    ProfileRecord fromEmpty;
    fromEmpty.ReadFrom(empty);
    for (bool extra : fromEmpty.mExtras)
        EXPECT_FALSE(extra);
}

TEST(ProfileListTest, NewProfilesTakeTheFirstFreeNumber)
{
    OrvoTest::TempDir dir;
    std::string folder = dir.File("Quorvane/Game 1.0"); // created by the first save
    ProfileList list(folder);
    ASSERT_TRUE(list.SaveProfile("Ann"));
    EXPECT_TRUE(fs::exists(folder + "/0.profile"));
    ASSERT_EQ(list.mProfiles.size(), 1u);
    EXPECT_EQ(list.mProfiles[0].mFileName, folder + "/0.profile");

    // Any entry of a number's name is taken, even one that is not a readable profile.
    fs::create_directory(folder + "/1.profile");
    {
        std::FILE* f = std::fopen((folder + "/2.profile").c_str(), "wb");
        std::fputs("garbage", f);
        std::fclose(f);
    }
    // 0 is in use, 1 is a directory and 2 holds garbage, so the first free number is 3.
    ASSERT_TRUE(list.SaveProfile("Bob"));
    EXPECT_TRUE(fs::exists(folder + "/3.profile"));

    // The file is removed behind the list's back, which makes 0 the first free number again.
    fs::remove(folder + "/0.profile");
    ASSERT_TRUE(list.SaveProfile("Cy"));
    KeyValueStore reused((folder + "/0.profile").c_str());
    EXPECT_STREQ(reused.GetString("PROFILE_NAME"), "Cy");
    // Ann must be gone from the list along with her file; otherwise two entries would point at
    // 0.profile.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Bob", "Cy"}));
}

TEST(ProfileListTest, AllNumbersTakenRefusesTheSaveAndOverwritesNothing)
{
    OrvoTest::TempDir dir;
    // Fills the numbers 0 to 99, the whole range a profile can take.
    for (int n = 0; n < 100; ++n)
        WriteProfile(dir, std::to_string(n) + ".profile", "P" + std::to_string(n));
    const std::string before = dir.Read("42.profile");
    ProfileList list(dir.Path());
    EXPECT_EQ(list.LoadProfiles(false), 0);
    EXPECT_EQ(list.mProfiles.size(), 100u);
    std::string path;
    EXPECT_FALSE(list.FindFreeProfilePath(path));
    EXPECT_FALSE(list.SaveProfile("New"));
    EXPECT_EQ(dir.Read("42.profile"), before);
    // Numbering does not run on past 99 when the folder is full.
    EXPECT_FALSE(fs::exists(dir.File("100.profile")));
    // An existing profile can still be saved.
    list.mCurrent.mCoins = 9;
    // "p42" matches the listed "P42" without regard to case, so the save goes to that profile's
    // own file and needs no free number. The name in the file takes the new spelling.
    EXPECT_TRUE(list.SaveProfile("p42"));
    KeyValueStore saved(dir.File("42.profile").c_str());
    EXPECT_EQ(saved.GetInt("COINS"), 9);
    EXPECT_STREQ(saved.GetString("PROFILE_NAME"), "p42");
}

TEST(ProfileListTest, SaveRewritesTheNamedProfileFromScratch)
{
    OrvoTest::TempDir dir;
    // Number 4 is used while 0 to 3 are free, so a save that looked for a free number instead of
    // Ann's own file would create 0.profile.
    WriteProfile(dir, "4.profile", "Ann", 30);
    ProfileList list(dir.Path());
    ASSERT_EQ(list.LoadProfiles(false), 0);
    ASSERT_TRUE(list.SelectProfile("ANN"));
    // The current name is the spelling from the file, not the one passed in.
    EXPECT_EQ(list.mCurrentName, "Ann");
    EXPECT_EQ(list.mCurrent.mCoins, 30);

    // Coins spent down to 0 leave no key behind; the running game adds its keys.
    list.mCurrent.mCoins = 0;
    list.mCurrent.fGlobalTime = 3725.5f;
    // The function passed in adds the running game's keys to the store before it is written to the
    // file.
    ASSERT_TRUE(list.SaveProfile("ann", [](KeyValueStore& store) { store.SetInt("SaveVersion", 3); }));
    EXPECT_FALSE(fs::exists(dir.File("0.profile")));
    KeyValueStore saved(dir.File("4.profile").c_str());
    EXPECT_STREQ(saved.GetString("PROFILE_NAME"), "ann");
    // The store is built afresh for the save. Had the old file been updated instead, its 30 coins
    // would still be there, since a count of 0 writes no key.
    EXPECT_STREQ(saved.GetString("COINS"), "");
    EXPECT_STREQ(saved.GetString("fGlobalTime"), "3725500");
    EXPECT_EQ(saved.GetInt("SaveVersion"), 3);

    EXPECT_FALSE(list.SaveProfile(""));
}

TEST(ProfileListTest, SelectHandsTheSavedGameToTheRunningGame)
{
    OrvoTest::TempDir dir;
    ProfileList list(dir.Path());
    EXPECT_FALSE(list.SelectProfile("Ann")); // empty list

    ASSERT_TRUE(list.SaveProfile("Ann", [](KeyValueStore& store) { store.SetString("Location", "Harbour"); }));
    std::string seen;
    // The function receives the saved store, and its return value decides whether SelectProfile
    // succeeds; the next selection returns false for that reason although the profile exists.
    EXPECT_TRUE(list.SelectProfile("ann", [&](KeyValueStore& store) {
        seen = store.GetString("Location");
        return true;
    }));
    EXPECT_EQ(seen, "Harbour");
    EXPECT_FALSE(list.SelectProfile("ann", [](KeyValueStore&) { return false; }));
    EXPECT_FALSE(list.SelectProfile("Nobody"));

    // A file damaged after listing: the name and record still become current.
    list.mCurrentName.clear();
    std::string bytes = dir.Read("0.profile");
    // Changing one bit keeps the file's length but makes it unreadable, while the list still holds
    // the entry loaded earlier.
    bytes[9] = static_cast<char>(bytes[9] ^ 1);
    dir.Write("0.profile", bytes);
    EXPECT_FALSE(list.SelectProfile("ANN"));
    // The name was cleared above, so finding it set proves that the failed selection still made
    // Ann current.
    EXPECT_EQ(list.mCurrentName, "Ann");
}

TEST(ProfileListTest, DamagedProfilesAreCountedAndPutAsideOnlyWhenAsked)
{
    OrvoTest::TempDir dir;
    WriteProfile(dir, "0.profile", "Ann");
    WriteProfile(dir, "1.profile", "Bob");
    std::string bytes = dir.Read("1.profile");
    // Changes one bit of the last byte, so the length stays right and the checksum alone gives the
    // damage away.
    bytes.back() = static_cast<char>(bytes.back() ^ 0x10);
    dir.Write("1.profile", bytes);
    const std::string cutOff = U32(0) + U32(5); // count with no entries behind it, checksum wrong
    dir.Write("2.profile", cutOff);
    dir.Write("3.profile", ""); // its contents never reached the disk
    dir.Write("notes.txt", "not a profile");
    // The extension is matched without regard to case, so this file counts as a profile. The
    // directory made next has the right extension but is neither loaded nor counted as damaged.
    WriteProfile(dir, "x.PROFILE", "Upper");
    fs::create_directory(dir.File("dir.profile"));

    ProfileList list(dir.Path());
    testing::internal::CaptureStderr();
    // The result is the number of damaged files: 1, 2 and 3. With false they are reported and left
    // where they are.
    EXPECT_EQ(list.LoadProfiles(false), 3);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Ann", "Upper"}));
    EXPECT_TRUE(fs::exists(dir.File("1.profile")));
    EXPECT_NE(log.find(dir.File("1.profile") + " not loaded: its checksum does not match"), std::string::npos) << log;
    EXPECT_NE(log.find(dir.File("3.profile") + " not loaded: it is empty (0 bytes)"), std::string::npos) << log;

    testing::internal::CaptureStderr();
    // Still 3, because the first load moved nothing; this time the files are also renamed.
    EXPECT_EQ(list.LoadProfiles(true), 3);
    log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(dir.File("1.profile")));
    EXPECT_FALSE(fs::exists(dir.File("2.profile")));
    EXPECT_TRUE(fs::exists(dir.File("3.profile.damaged")));
    // Where they would have been deleted they are renamed, bytes unchanged, and logged.
    EXPECT_EQ(dir.Read("1.profile.damaged"), bytes);
    EXPECT_EQ(dir.Read("2.profile.damaged"), cutOff);
    EXPECT_NE(log.find(dir.File("2.profile") + " is damaged (its checksum does not match); kept as " +
                       dir.File("2.profile.damaged")),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(dir.File("notes.txt")));
    EXPECT_TRUE(fs::is_directory(dir.File("dir.profile")));
    // The renamed files end in .damaged and are no longer taken for profiles. The list is built
    // anew by each load, so it holds 2 entries and not the sum of three loads.
    EXPECT_EQ(list.LoadProfiles(true), 0);
    EXPECT_EQ(list.mProfiles.size(), 2u);

    // A folder that does not exist counts as one without profiles, not as damage.
    ProfileList missing(dir.File("none"));
    EXPECT_EQ(missing.LoadProfiles(true), 0);
    EXPECT_TRUE(missing.mProfiles.empty());
}

TEST(ProfileListTest, DifficultySavedAloneKeepsTheSavedGame)
{
    // The saved game's keys stay; Relaxed (0) leaves no key, as a whole save would.
    struct Case {
        const char* what;
        int before, after;
        const char* stored;
    } cases[] = {
        {"Casual to Expert", 1, 2, "2"},
        {"Casual to Relaxed", 1, 0, ""},
        {"Relaxed to Casual", 0, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvoTest::TempDir dir;
        ProfileList list(dir.Path());
        ASSERT_TRUE(list.SaveProfile("Ann")); // a new profile starts from a reset record
        // These values are set after the first save because that save resets the current record;
        // the second save then puts them in the file.
        list.mCurrent.mDifficulty = c.before;
        list.mCurrent.mCoins = 7;
        ASSERT_TRUE(list.SaveProfile("Ann", [](KeyValueStore& store) { store.SetString("Location", "Harbour"); }));
        ASSERT_TRUE(list.SelectProfile("Ann"));
        list.mCurrent.mDifficulty = c.after;
        list.mCurrent.mCoins = 0; // not the difficulty: stays as saved
        // Rewrites the difficulty alone: the 7 coins and the Location in the file must survive
        // although the current record now has 0 coins.
        EXPECT_TRUE(list.SaveDifficulty("ANN"));
        KeyValueStore saved(dir.File("0.profile").c_str());
        EXPECT_STREQ(saved.GetString("mDifficulty"), c.stored);
        EXPECT_STREQ(saved.GetString("Location"), "Harbour");
        EXPECT_EQ(saved.GetInt("COINS"), 7);
        // The profile was looked up as "ANN", yet the name in the file keeps its own spelling.
        EXPECT_STREQ(saved.GetString("PROFILE_NAME"), "Ann");
        // The list's entry follows, so selecting the profile again keeps the choice.
        ASSERT_TRUE(list.SelectProfile("Ann"));
        EXPECT_EQ(list.mCurrent.mDifficulty, c.after);
    }

    // No such profile, or a file damaged since it was listed: nothing written.
    OrvoTest::TempDir dir;
    WriteProfile(dir, "0.profile", "Ann", 12);
    ProfileList list(dir.Path());
    ASSERT_EQ(list.LoadProfiles(false), 0);
    // Differs from the 0 in the listed entry, so a refused save that changed the entry anyway
    // would be noticed at the end.
    list.mCurrent.mDifficulty = 2;
    EXPECT_FALSE(list.SaveDifficulty("Bob"));
    std::string bytes = dir.Read("0.profile");
    bytes[9] = static_cast<char>(bytes[9] ^ 1);
    dir.Write("0.profile", bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(list.SaveDifficulty("Ann"));
    // Ends the capture begun above; the text itself is not checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.Read("0.profile"), bytes);
    EXPECT_EQ(list.mProfiles[0].mDifficulty, 0);
}

TEST(ProfileListTest, FailedSaveKeepsTheOldFileAndTheList)
{
    OrvoTest::TempDir dir;
    WriteProfile(dir, "0.profile", "Ann", 12);
    const std::string before = dir.Read("0.profile");
    ProfileList list(dir.Path());
    ASSERT_EQ(list.LoadProfiles(false), 0);
    ASSERT_TRUE(list.SelectProfile("Ann"));
    list.mCurrent.mCoins = 99;
    // A save goes to 0.profile.tmp first. The link sends those bytes to /dev/full, which can be
    // opened but fails writes as a full disk would, so the old file must stay untouched.
    fs::create_symlink("/dev/full", dir.File("0.profile.tmp"));
    list.mProfiles[0].mCoins = -1; // marks the listed entry, which a failed save leaves alone
    EXPECT_FALSE(list.SaveProfile("Ann"));
    EXPECT_EQ(dir.Read("0.profile"), before);
    EXPECT_EQ(list.mProfiles[0].mCoins, -1);
    fs::remove(dir.File("0.profile.tmp"));
}

TEST(ProfileListTest, LastProfileFile)
{
    OrvoTest::TempDir dir;
    std::string name = "unchanged";
    std::string damage;
    // A missing file is an ordinary state, as on a first start: the read returns false, leaves the
    // name alone and gives no reason.
    EXPECT_FALSE(ReadLastProfile(dir.Path(), name, &damage));
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(damage, "");

    ASSERT_TRUE(WriteLastProfile(dir.Path(), "Ann Lee"));
    // The file is a four-byte length followed by the name, with no zero byte at the end. "Ann Lee"
    // has 7 characters.
    EXPECT_EQ(dir.Read("LastProfile"), U32(7) + "Ann Lee");
    EXPECT_TRUE(ReadLastProfile(dir.Path(), name));
    EXPECT_EQ(name, "Ann Lee");
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(dir.File("LastProfile.tmp")));

    // Longer names are cut to the 255 bytes a reader accepts.
    ASSERT_TRUE(WriteLastProfile(dir.Path(), std::string(300, 'n')));
    EXPECT_TRUE(ReadLastProfile(dir.Path(), name));
    EXPECT_EQ(name, std::string(255, 'n'));

    struct Case {
        const char* what;
        std::string bytes;
        bool reads;
        std::string name;
    };
    // In the case above 255 the 256 bytes are really there, so the limit itself refuses them. The
    // huge length would turn into -1 in a signed int and slip under that limit. Names with a zero
    // byte inside need an explicit size, as a plain literal ends at the first zero; the length cut
    // short is therefore a single byte, 03.
    const Case cases[] = {
        {"empty name", U32(0), false, ""},
        {"name that is only a zero byte", U32(1) + std::string(1, '\0'), false, ""},
        {"zero byte ends the name", U32(5) + std::string("ab\0cd", 5), true, "ab"},
        {"longest name", U32(255) + std::string(255, 'z'), true, std::string(255, 'z')},
        {"length above 255", U32(256) + std::string(256, 'z'), false, ""},
        {"huge length", U32(0xFFFFFFFFu) + "abc", false, ""},
        {"name cut short", U32(9) + "abc", false, ""},
        {"bytes after the name", U32(3) + "abcdef", false, ""},
        {"length cut short", "\x03\x00", false, ""},
        {"zero bytes", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("LastProfile", c.bytes);
        // The preset text shows that a failed read does not touch the caller's string.
        std::string read = "before";
        std::string damage;
        EXPECT_EQ(ReadLastProfile(dir.Path(), read, &damage), c.reads);
        EXPECT_EQ(read, c.reads ? c.name : std::string("before"));
        // A file that is there but cannot be used says why; a missing one is no damage.
        EXPECT_EQ(damage.empty(), c.reads) << damage;
        // Reading must not repair, rename or remove the file, even when it cannot be used.
        EXPECT_EQ(dir.Read("LastProfile"), c.bytes);
    }

    // An empty name names no profile: the file keeps the last one.
    dir.Write("LastProfile", U32(3) + "Bob");
    EXPECT_FALSE(WriteLastProfile(dir.Path(), ""));
    EXPECT_EQ(dir.Read("LastProfile"), U32(3) + "Bob");

    // A write that fails keeps the old file.
    dir.Write("LastProfile", U32(3) + "Bob");
    // The same device link as for profiles: the temporary file cannot be filled, so it must not
    // replace the good one.
    fs::create_symlink("/dev/full", dir.File("LastProfile.tmp"));
    EXPECT_FALSE(WriteLastProfile(dir.Path(), "Cy"));
    EXPECT_EQ(dir.Read("LastProfile"), U32(3) + "Bob");
    // The folder does not exist and the write fails, whereas SaveProfile creates its folder when
    // needed.
    EXPECT_FALSE(WriteLastProfile(dir.File("no/such"), "Cy"));
}

TEST(ProfileListTest, PerUserFolderAndNoFolder)
{
    EXPECT_EQ(MakeProfileFolder("/home/u/.local/share", "Velmora - Stillreach", "1.0"),
              "/home/u/.local/share/Quorvane/Velmora - Stillreach 1.0");
    // With no per-user folder nothing is written to the file system's root.
    ProfileList list("");
    std::string path;
    EXPECT_FALSE(list.FindFreeProfilePath(path));
    EXPECT_FALSE(list.SaveProfile("Ann"));
    // With no folder there is nothing to search, and that is not reported as damage.
    EXPECT_EQ(list.LoadProfiles(true), 0);
    EXPECT_FALSE(WriteLastProfile("", "Ann"));
}

TEST(ProfileListTest, FolderComesFromTheApplication)
{
    // No application object exists yet, so there is no product name to build a folder from. The
    // check relies on no other test in the process leaving one alive.
    EXPECT_EQ(GetProfileFolder(), "");
    Orvo::OrvoAppBase app;
    // Name and version are joined by a blank into the last part of the path, so another version of
    // the game gets a folder of its own.
    app.mProductName = "Velmora - Stillreach";
    app.mProductVersion = "1.0";
    EXPECT_EQ(GetProfileFolder(), Orvo::AppUserDataFolder() + "/Quorvane/Velmora - Stillreach 1.0");
    // Without this check the comparison above would also hold for an empty base, with both sides
    // starting at the file system's root.
    EXPECT_FALSE(Orvo::AppUserDataFolder().empty());
}

}  // namespace ProfileListTest
