/*
 * Checks the settings store against real files in a temporary folder, from exact bytes to damaged
 * input and failed saves. A file is a checksum word, a count word and then the entries, each made
 * of a key length byte, a value length byte, the key and the value. Word and WithChecksum build
 * such files by hand, so a test can damage the structure while the checksum still matches. Damaged
 * files must be moved aside and leave the store empty, and a failed save must leave the existing
 * file alone.
 */
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"

namespace SettingsTest {

using Orvo::SettingsStore;

namespace {

// Gives the four bytes of a word with the lowest first, whatever the byte order of the machine: 2
// becomes 02 00 00 00.
std::string Word(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// A settings file with a correct checksum over whatever body is given.
std::string WithChecksum(const std::string& body)
{
    // The sum covers the count and the entries but not itself. With a matching sum, a bad count or
    // length gets past the checksum test and reaches the check it is meant for.
    uint32_t sum = SettingsStore::Checksum(reinterpret_cast<const unsigned char*>(body.data()), body.size());
    return Word(sum) + body;
}

} // namespace

TEST(SettingsStore, OneEntryFileHasDocumentedBytes)
{
    OrvoTest::TempDir dir;
    SettingsStore store;
    store.Set("ab", "1");
    ASSERT_TRUE(store.Save(dir.File("settings.dat")));

    std::string bytes = dir.Read("settings.dat");
    // Four bytes of checksum, four of count, two lengths, two for "ab" and one for "1".
    ASSERT_EQ(bytes.size(), 13u);
    // count word, then the word of both length bytes and "ab", then "1" zero-filled
    uint32_t expected = 1u ^ (0x02u | 0x01u << 8 | uint32_t('a') << 16 | uint32_t('b') << 24) ^ uint32_t('1');
    // The checksum is the XOR of the body's words: 1 ^ 0x62610102 ^ 0x31 = 0x62610132, stored as
    // 32 01 61 62.
    EXPECT_EQ(bytes.substr(0, 4), Word(expected));
    // The literal is split after \x01 because a and b are hex digits and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(bytes.substr(4), Word(1) + std::string("\x02\x01" "ab1", 5));
    EXPECT_FALSE(std::filesystem::exists(dir.File("settings.dat.tmp")));

    SettingsStore back;
    ASSERT_TRUE(back.Load(dir.File("settings.dat")));
    EXPECT_EQ(back.Get("ab"), "1");
}

TEST(SettingsStore, EntriesAreWrittenInKeyOrderAndRoundTrip)
{
    OrvoTest::TempDir dir;
    SettingsStore store;
    store.Set("SfxVolume", "80");
    store.Set("Muted", "0");
    store.Set("Mute", "1"); // a prefix sorts first
    ASSERT_TRUE(store.Save(dir.File("s.dat")));
    std::string bytes = dir.Read("s.dat");
    // Searching for "Mute" also matches the start of "Muted". Were "Muted" written first, both
    // searches would give the same position and the strict comparison would fail.
    EXPECT_LT(bytes.find("Mute"), bytes.find("Muted"));
    EXPECT_LT(bytes.find("Muted"), bytes.find("SfxVolume"));

    SettingsStore back;
    ASSERT_TRUE(back.Load(dir.File("s.dat")));
    EXPECT_EQ(back.Values(), store.Values());
}

TEST(SettingsStore, BadFilesLoadAsEmptyStoreWithFalseAndAreKeptAside)
{
    std::string entry = std::string("\x02\x01" "ab1", 5);
    // A count of 2 over one entry reports entry 2 as missing. The count 0xFFFFFFFF is -1 as a
    // signed number, so no entry is read and the load still succeeds, even though entry bytes
    // follow.
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        const char* abValue;
        const char* reason; // logged for a damaged file
    } cases[] = {
        // A save writes at least the checksum and the count: a zero-byte file never got its contents.
        {"zero-byte file", "", false, "", "it is empty (0 bytes)"},
        {"good file", WithChecksum(Word(1) + entry), true, "1", nullptr},
        {"checksum off by one bit", [&] { std::string s = WithChecksum(Word(1) + entry); s[0] ^= 1; return s; }(), false, "",
         "checksum"},
        {"shorter than the header", std::string("\x01\x02\x03", 3), false, "", "shorter than its 8-byte header"},
        {"count past the end", WithChecksum(Word(2) + entry), false, "", "entry 2 of 2 is missing"},
        {"huge count", WithChecksum(Word(0x7FFFFFFF) + entry), false, "", "entry 2 of 2147483647 is missing"},
        {"key length past the end", WithChecksum(Word(1) + std::string("\x09\x01" "ab1", 5)), false, "",
         "entry 1 runs past the end"},
        {"value length past the end", WithChecksum(Word(1) + std::string("\x02\xFF" "ab1", 5)), false, "",
         "entry 1 runs past the end"},
        {"negative count means none", WithChecksum(Word(0xFFFFFFFF) + entry), true, "", nullptr},
        {"a key met twice keeps its last value",
         WithChecksum(Word(2) + entry + std::string("\x02\x01" "ab2", 5)), true, "2", nullptr},
        {"truncated file", WithChecksum(Word(1) + entry).substr(0, 10), false, "", "checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the name settings.dat.damaged is free every time.
        OrvoTest::TempDir dir;
        dir.Write("settings.dat", c.bytes);
        SettingsStore store;
        // A value from before the load must be gone afterwards, whether the load succeeds or
        // fails.
        store.Set("stale", "x");
        // Capturing surrounds the load alone and ends before the expectations, so their own
        // messages do not end up in the checked log.
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.Load(dir.File("settings.dat")), c.ok);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.Get("ab"), c.abValue);
        EXPECT_EQ(store.Get("stale"), "");
        if (c.ok) {
            EXPECT_EQ(dir.Read("settings.dat"), c.bytes);
            EXPECT_EQ(log, "");
            continue;
        }
        // The damaged file is moved out of the way of the next save, bytes unchanged, and the
        // log names it, says why and where it went.
        EXPECT_FALSE(std::filesystem::exists(dir.File("settings.dat")));
        EXPECT_EQ(dir.Read("settings.dat.damaged"), c.bytes);
        EXPECT_NE(log.find(dir.File("settings.dat")), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_NE(log.find("settings.dat.damaged"), std::string::npos) << log;
    }
}

TEST(SettingsStore, ASecondDamagedFileDoesNotReplaceTheFirstKeptAside)
{
    OrvoTest::TempDir dir;
    SettingsStore store;
    // All three texts are shorter than the 8-byte header, so each load fails and has to find a
    // free name for the file it moves aside.
    for (const char* bytes : {"first", "second", "third"}) {
        dir.Write("settings.dat", bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.Load(dir.File("settings.dat")));
        testing::internal::GetCapturedStderr();
        // The store's next save writes a fresh file beside the kept ones.
        store.Set("a", "1");
        ASSERT_TRUE(store.Save(dir.File("settings.dat")));
        ASSERT_TRUE(store.Load(dir.File("settings.dat")));
        EXPECT_EQ(store.Get("a"), "1");
    }
    // The first kept file has no number, and later ones count from 2.
    EXPECT_EQ(dir.Read("settings.dat.damaged"), "first");
    EXPECT_EQ(dir.Read("settings.dat.damaged2"), "second");
    EXPECT_EQ(dir.Read("settings.dat.damaged3"), "third");
}

TEST(SettingsStore, LoadFailsWithoutFileOrPath)
{
    OrvoTest::TempDir dir;
    SettingsStore store;
    EXPECT_FALSE(store.Load(dir.File("missing.dat")));
    EXPECT_FALSE(store.Load(""));
    EXPECT_TRUE(store.Empty());
}

// A length is stored in one byte, so 255 is the longest key or value that fits. An empty or
// 256-character value leaves the old one in place, and an overlong key adds no entry.
TEST(SettingsStore, SetIgnoresEmptyAndOverlongValues)
{
    SettingsStore store;
    store.Set("Gamma", "50");
    store.Set("Gamma", "");
    EXPECT_EQ(store.Get("Gamma"), "50");
    store.Set("Gamma", std::string(256, 'x'));
    EXPECT_EQ(store.Get("Gamma"), "50");
    store.Set(std::string(256, 'k'), "1");
    EXPECT_EQ(store.Values().size(), 1u);
    store.Set(std::string(255, 'k'), std::string(255, 'v'));
    EXPECT_EQ(store.Get(std::string(255, 'k')), std::string(255, 'v'));
}

TEST(SettingsStore, FailedSaveReportsFalseAndKeepsTheOldFile)
{
    OrvoTest::TempDir dir;
    SettingsStore store;
    store.Set("a", "1");
    // The folder is missing, and the save must fail rather than report success.
    EXPECT_FALSE(store.Save(dir.File("no-such-folder/settings.dat")));
    EXPECT_FALSE(store.Save(""));

    ASSERT_TRUE(store.Save(dir.File("settings.dat")));
    std::string before = dir.Read("settings.dat");
    // A folder in the way of the temporary file makes the save fail before the rename.
    std::filesystem::create_directory(dir.File("settings.dat.tmp"));
    // Puts something inside the blocking folder, since a plain remove would succeed on an empty
    // one and clear the way.
    std::filesystem::create_directory(dir.File("settings.dat.tmp/x"));
    // Changes the store, so a save that went through by mistake would alter the bytes compared
    // below.
    store.Set("b", "2");
    EXPECT_FALSE(store.Save(dir.File("settings.dat")));
    EXPECT_EQ(dir.Read("settings.dat"), before);
}

}  // namespace SettingsTest
