/*
 * Checks how the application's settings travel between its fields and the settings file, and what
 * happens when keys, the registry key, the folder or a readable file are absent. Most tests make
 * an application with its own product name, prepare or damage its file, call the method under
 * test, and then read the file back through a separate store. That keeps what was saved apart from
 * what the application merely holds in memory. Two short tests at the end cover the built-in texts
 * and a dialog request that yields no dialog.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/AppSystem.h"
#include "app/Paths.h"
#include "app/SettingsStore.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace AppSettingsTest {

using AppTest::TestApp;

namespace {

// An application with a product name of its own, so its settings folder is fresh.
class SettingsApp : public TestApp {
public:
    // The product name is set before the path is asked for, because the settings folder is named
    // after it. Whatever an earlier run left in that folder is deleted. Passing false for
    // makeFolder leaves the folder absent, so that a save has nowhere to go.
    explicit SettingsApp(const std::string& product, bool makeFolder = true)
    {
        mProductName = product;
        mRegistryKey = "Quorvane\\" + product;
        std::filesystem::path path(GetSettingsPath());
        std::filesystem::remove_all(path.parent_path());
        if (makeFolder)
            std::filesystem::create_directories(path.parent_path());
    }
    // Loads the file anew on each call, so the answer is what is on disk at that moment.
    std::string Stored(const std::string& key)
    {
        Orvo::SettingsStore store;
        store.Load(GetSettingsPath());
        return store.Get(key);
    }
    void Store(const std::map<std::string, std::string>& values)
    {
        Orvo::SettingsStore store;
        for (const auto& v : values)
            store.Set(v.first, v.second);
        // A failed save ends only this helper, as a gtest ASSERT returns from the function it
        // stands in; the calling test goes on with the failure recorded.
        ASSERT_TRUE(store.Save(GetSettingsPath()));
    }
};

} // namespace

TEST(AppSettings, SettingsLiveInThePerUserProductFolder)
{
    TestApp app;
    app.mProductName = "Velmora - Stillreach";
    std::string data = Orvo::AppUserDataFolder();
    // Stops here when there is no user folder, since the path comparison below would then mean
    // nothing.
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(app.GetSettingsPath(), data + "/Quorvane/Velmora - Stillreach 1.0/settings.dat");
}

TEST(AppSettings, ReadSettingsAppliesStoredValuesAndMarksTheRunInProgress)
{
    SettingsApp app("SettingsRead");
    // Volumes are stored as percentages, so 55 is read as 0.55. ScreenMode 1 stands for full
    // screen, and Muted holds a count, not a yes or no.
    app.Store({{"MusicVolume", "55"}, {"SfxVolume", "20"}, {"Muted", "2"}, {"ScreenMode", "1"},
               {"PreferredX", "-30"}, {"PreferredY", "40"}, {"CustomCursors", "1"}, {"WaitForVSync", "1"},
               {"InProgress", "1"}});
    app.ReadSettings();
    EXPECT_TRUE(app.mSettingsRead);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.55);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.2);
    EXPECT_EQ(app.mMuteCount, 2);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_EQ(app.mPreferredX, -30);
    EXPECT_EQ(app.mPreferredY, 40);
    EXPECT_TRUE(app.mCustomCursors);
    EXPECT_TRUE(app.mWaitForVSync);
    // The stored InProgress of 1 was never cleared by a WriteSettings, which is how a run that
    // ended badly is recognised.
    EXPECT_FALSE(app.mLastRunEndedCleanly);
    EXPECT_EQ(app.Stored("InProgress"), "1");
}

TEST(AppSettings, MissingKeysKeepDefaultsAndEmptyRegistryKeyReadsNothing)
{
    SettingsApp app("SettingsDefaults");
    app.ReadSettings();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.8);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(app.mLastRunEndedCleanly);
    // The file had no such key before, so this shows that ReadSettings writes the mark itself.
    EXPECT_EQ(app.Stored("InProgress"), "1");

    // Without a registry key nothing is read and no file appears, not even for the InProgress
    // mark, yet the settings still count as read.
    SettingsApp keyless("SettingsKeyless");
    keyless.mRegistryKey.clear();
    keyless.ReadSettings();
    EXPECT_TRUE(keyless.mSettingsRead);
    EXPECT_FALSE(std::filesystem::exists(keyless.GetSettingsPath()));

    // An empty key is filled from the RegistryKey property during the read, after which the mark
    // is stored as usual.
    SettingsApp fromProperty("SettingsKeyProperty");
    fromProperty.mRegistryKey.clear();
    fromProperty.SetString("RegistryKey", L"Quorvane\\Other");
    fromProperty.ReadSettings();
    EXPECT_EQ(fromProperty.mRegistryKey, "Quorvane\\Other");
    EXPECT_EQ(fromProperty.Stored("InProgress"), "1");
}

TEST(AppSettings, WriteSettingsStoresTheDocumentedTexts)
{
    // In binary floating point 0.29 * 100 comes out just below 29, so cutting off the fraction
    // gives 28, while 0.8 gives 80. In the second case there are two mutes, one for focus loss and
    // one by the user, and only the user's is stored, as 1.
    struct Case {
        const char* what;
        double music;
        bool userMute;
        bool windowed;
        const char* musicText;
        const char* mutedText;
        const char* screenText;
    } cases[] = {
        {"0.29 truncates to 28", 0.29, false, true, "28", "0", "0"},
        {"0.8 is 80, a user mute is kept", 0.8, true, false, "80", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsApp app("SettingsWrite");
        app.mMusicVolume = c.music;
        app.mWindowed = c.windowed;
        app.Mute(true); // focus loss is not remembered
        if (c.userMute)
            app.Mute(false);
        app.WriteSettings();
        EXPECT_EQ(app.Stored("MusicVolume"), c.musicText);
        EXPECT_EQ(app.Stored("SfxVolume"), "80");
        EXPECT_EQ(app.Stored("Muted"), c.mutedText);
        EXPECT_EQ(app.Stored("ScreenMode"), c.screenText);
        EXPECT_EQ(app.Stored("PreferredX"), "-1");
        // Writing the settings clears the mark that ReadSettings sets, so the next start sees a
        // clean end.
        EXPECT_EQ(app.Stored("InProgress"), "0");
    }
}

TEST(AppSettings, RegistryOperations)
{
    SettingsApp app("SettingsRegistry");
    // Read as an integer further down, this text gives -12: the leading space is skipped and
    // reading stops at the first letter.
    EXPECT_TRUE(app.RegistryWriteString("Name", " -12abc"));
    EXPECT_TRUE(app.RegistryWriteBoolean("Flag", true));
    int number = 99;
    EXPECT_TRUE(app.RegistryReadInteger("Name", number));
    EXPECT_EQ(number, -12);
    bool flag = false;
    EXPECT_TRUE(app.RegistryReadBoolean("Flag", flag));
    EXPECT_TRUE(flag);
    // Given a value beforehand to show that a failed read leaves the caller's variable alone.
    std::string text = "unchanged";
    EXPECT_FALSE(app.RegistryReadString("Absent", text));
    EXPECT_EQ(text, "unchanged");
    // An empty text leaves the old value in place.
    EXPECT_TRUE(app.RegistryWriteString("Name", ""));
    EXPECT_TRUE(app.RegistryReadString("Name", text));
    EXPECT_EQ(text, " -12abc");
    // Four bytes go in but only "ab" comes back, since the stored text ends at the zero byte.
    const unsigned char data[] = {'a', 'b', 0, 'c'};
    EXPECT_TRUE(app.RegistryWriteData("Raw", data, sizeof(data)));
    EXPECT_EQ(app.Stored("Raw"), "ab");
}

TEST(AppSettings, CorruptFileReadsNothingAndTheNextWriteKeepsOnlyNewValues)
{
    SettingsApp app("SettingsCorrupt");
    app.Store({{"Gamma", "50"}, {"Music", "70"}});
    OrvoTest::TempDir dir;
    std::string bytes;
    {
        // Opened for update, which keeps the contents, so only the first byte is overwritten. The
        // file is closed before the application reads it.
        std::FILE* f = std::fopen(app.GetSettingsPath().c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fputc(0x5A, f);
        std::fclose(f);
    }
    int value = 7;
    EXPECT_FALSE(app.RegistryReadInteger("Gamma", value));
    EXPECT_EQ(value, 7);
    // The write cannot load the damaged file and starts from an empty set, so Gamma and Music are
    // gone and the new file holds Sound alone.
    EXPECT_TRUE(app.RegistryWriteInteger("Sound", 30));
    Orvo::SettingsStore store;
    ASSERT_TRUE(store.Load(app.GetSettingsPath()));
    EXPECT_EQ(store.Values(), (std::map<std::string, std::string>{{"Sound", "30"}}));
}

// The folder is absent on purpose. The write has to return false, and it must not create the
// folder and file by itself.
TEST(AppSettings, WriteReportsAFailedSave)
{
    SettingsApp app("SettingsNoFolder", false);
    EXPECT_FALSE(app.RegistryWriteInteger("Gamma", 50));
    EXPECT_FALSE(std::filesystem::exists(app.GetSettingsPath()));
}

TEST(AppProperties, ConstructorStoresFrameworkTexts)
{
    TestApp app;
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK"), "OK");
    EXPECT_EQ(app.GetString("UP_TO_DATE_TITLE"), "Up to Date");
    EXPECT_EQ(app.GetString("NEW_VERSION_BODY"),
              "There is an update available for this product.  Would you like to visit the web site to download it?");
    EXPECT_EQ(app.GetString("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: "),
              "Invalid command line parameter: ");
}

// RecordingTree does not override NewDialog, so the request gets no dialog from the tree. DoDialog
// must then return null without registering id 5, which the count, the lookup and the failed kill
// confirm.
TEST(AppDialogs, FactoryThatMakesNoDialogLeavesNothingBehind)
{
    TestApp app;
    EXPECT_EQ(app.DoDialog(5, true, "Header", "Lines", "Footer", 1), nullptr);
    EXPECT_EQ(app.GetDialogCount(), 0);
    EXPECT_EQ(app.GetDialog(5), nullptr);
    EXPECT_FALSE(app.KillDialog(5));
}

}  // namespace AppSettingsTest
