/*
 * Checks a key-value store against its file format byte by byte, not just by writing and reading
 * back. The helpers build files by hand: a checksum word, an entry count, then entries made of two
 * length bytes, the key and the value. Tests set values, save into a temporary folder and inspect
 * the result, or write crafted bytes there and load them. The failure tests then look at what
 * remains in the store and on disk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "support/TestSupport.h"
#include "game/shell/KeyValueStore.h"

namespace KeyValueStoreTest {

namespace fs = std::filesystem;

namespace {

// Low byte first whatever the machine's own byte order: U32(2) gives 02 00 00 00.
std::string U32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

// XORs the bytes as little-endian 32-bit words. Bytes missing from the last word count as zero, so
// a lone "1" at the end adds 0x00000031.
uint32_t XorWords(const std::string& bytes)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        // Without the step through unsigned char, a byte such as 0xE9 could sign-extend to
        // 0xFFFFFFE9 and spoil the higher bytes of the word.
        for (size_t j = 0; j < 4 && i + j < bytes.size(); ++j)
            word |= uint32_t(static_cast<unsigned char>(bytes[i + j])) << (8 * j);
        sum ^= word;
    }
    return sum;
}

// A store file around the given bytes after the checksum, with the checksum made to match.
std::string WithChecksum(const std::string& body)
{
    return U32(XorWords(body)) + body;
}

// Both length bytes come before both texts: Entry("ab", "1") is 02 01 61 62 31. Neither text may
// pass 255 bytes here, as a size of 256 would be written as 0.
std::string Entry(const std::string& key, const std::string& value)
{
    return std::string(1, static_cast<char>(key.size())) + std::string(1, static_cast<char>(value.size())) + key + value;
}

std::string SavedBytes(const KeyValueStore& store, const OrvoTest::TempDir& dir)
{
    std::string path = dir.File("saved.kv");
    EXPECT_TRUE(store.Save(path.c_str()));
    return dir.Read("saved.kv");
}

} // namespace

TEST(KeyValueStoreTest, SavesEntriesInKeyOrderBehindChecksumAndCount)
{
    OrvoTest::TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> sets;
        std::string expected;
    };
    // Explicit lengths keep the zero bytes, at which a plain C string would end, and the split
    // literals stop \x01 from swallowing the hex digit A after it. In the first case the words
    // 00000002, 31410101 and 32420101 XOR to 03030002, stored as 02 00 03 03.
    const Case cases[] = {
        {"two entries set out of order", {{"B", "2"}, {"A", "1"}},
         std::string("\x02\x00\x03\x03", 4) + U32(2) + "\x01\x01" "A1" "\x01\x01" "B2"},
        // 13 bytes: the last word is the lone "1" zero-filled.
        {"partial last word", {{"ab", "1"}}, std::string("\x32\x01\x61\x62", 4) + U32(1) + "\x02\x01" "ab1"},
        {"empty store", {}, std::string(8, '\0')},
        // Unsigned byte order: a prefix first, capitals before small letters, high bytes last.
        {"byte order", {{"\xe9", "x"}, {"ab", "x"}, {"a", "x"}, {"B", "x"}},
         WithChecksum(U32(4) + Entry("B", "x") + Entry("a", "x") + Entry("ab", "x") + Entry("\xe9", "x"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore store;
        for (const auto& set : c.sets)
            store.SetString(set.first, set.second);
        EXPECT_EQ(SavedBytes(store, dir), c.expected);
    }
}

TEST(KeyValueStoreTest, RoundTripsEveryKindOfValue)
{
    OrvoTest::TempDir dir;
    std::string path = dir.File("round.kv");
    std::string longValue(255, 'v');
    {
        // This store ends with its block, so what is checked below can come only from the file.
        KeyValueStore store;
        store.SetString("PROFILE_NAME", "Ann \xe9 Lee");
        store.SetInt("COINS", 1234);
        store.SetInt("Neg", -7);
        store.SetFloat("fGlobalTime", 3725.5f);
        store.SetFloat("fNeg", -2.5f);
        store.SetBool("bRestart", true);
        store.SetBool(store.IndexedKey("ACH", 5), true);
        store.SetInt(store.IndexedKey2("S4", 2, 17), 3);
        store.SetString("Coins", "lower");
        store.SetString("Long", longValue.c_str());
        ASSERT_TRUE(store.Save(path.c_str()));
    }
    KeyValueStore loaded(path.c_str());
    EXPECT_STREQ(loaded.GetString("PROFILE_NAME"), "Ann \xe9 Lee");
    EXPECT_EQ(loaded.GetInt("COINS"), 1234);
    EXPECT_STREQ(loaded.GetString("Coins"), "lower"); // keys are case-sensitive
    EXPECT_EQ(loaded.GetInt("Neg"), -7);
    // Floats are kept as text in whole thousandths: 3725.5 becomes 3725500, and GetFloat divides
    // by 1000 again.
    EXPECT_STREQ(loaded.GetString("fGlobalTime"), "3725500");
    EXPECT_FLOAT_EQ(loaded.GetFloat("fGlobalTime"), 3725.5f);
    EXPECT_STREQ(loaded.GetString("fNeg"), "-2500");
    EXPECT_TRUE(loaded.GetBool("bRestart"));
    EXPECT_TRUE(loaded.GetBool("ACH_5"));
    EXPECT_EQ(loaded.GetInt("S4_2_17"), 3);
    EXPECT_EQ(loaded.GetString("Long"), longValue);
}

TEST(KeyValueStoreTest, EmptyZeroAndFalseValuesAreNotWritten)
{
    OrvoTest::TempDir dir;
    KeyValueStore store;
    store.SetString("S", "");
    store.SetString("N", nullptr);
    store.SetString(nullptr, "x");
    store.SetInt("I", 0);
    store.SetFloat("F", 0.0f);
    store.SetFloat("Tiny", 0.0004f); // truncates to 0
    store.SetBool("B", false);
    // Exactly eight zero bytes, a zero checksum and a zero count, show that none of these calls
    // left an entry.
    EXPECT_EQ(SavedBytes(store, dir), std::string(8, '\0'));

    // Nor do they clear what is there.
    store.SetInt("Keep", 5);
    store.SetInt("Keep", 0);
    store.SetString("Keep", "");
    store.SetBool("Keep", false);
    // Setting 0, an empty text or false is ignored, so the earlier 5 is still read; these setters
    // can't reset a key.
    EXPECT_EQ(store.GetInt("Keep"), 5);

    KeyValueStore fresh;
    EXPECT_STREQ(fresh.GetString("Missing"), "");
    EXPECT_STREQ(fresh.GetString(nullptr), "");
    EXPECT_EQ(fresh.GetInt("Missing"), 0);
    EXPECT_EQ(fresh.GetFloat("Missing"), 0.0f);
    EXPECT_FALSE(fresh.GetBool("Missing"));
}

// Reads one text through three getters. The int is the leading number or 0, the bool is true just
// for an int above 0, and the float is that int divided by 1000, so "1.5" gives 1, true and 0.001.
TEST(KeyValueStoreTest, ReadsValuesLikeAtoi)
{
    struct Case {
        const char* text;
        int asInt;
        bool asBool;
        float asFloat;
    };
    const Case cases[] = {
        {"1", 1, true, 0.001f},
        {"7", 7, true, 0.007f},
        {"0", 0, false, 0.0f},
        {"-3", -3, false, -0.003f},
        {"abc", 0, false, 0.0f},
        {"  42x", 42, true, 0.042f},
        {"1.5", 1, true, 0.001f},
        {"12345", 12345, true, 12.345f},
        // Out of range saturates instead of being undefined.
        {"99999999999", INT_MAX, true, static_cast<float>(INT_MAX / 1000.0)},
        {"-99999999999", INT_MIN, false, static_cast<float>(INT_MIN / 1000.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyValueStore store;
        store.SetString("K", c.text);
        EXPECT_EQ(store.GetInt("K"), c.asInt);
        EXPECT_EQ(store.GetBool("K"), c.asBool);
        EXPECT_FLOAT_EQ(store.GetFloat("K"), c.asFloat);
    }

    KeyValueStore store;
    store.SetFloat("F", 12.3456f);
    EXPECT_STREQ(store.GetString("F"), "12345");
    store.SetFloat("Huge", 1e30f);
    EXPECT_EQ(store.GetInt("Huge"), INT_MAX);
}

// Both formatters return the same pointer, so a second call rewrites the text the first caller
// still holds. A caller that needs two keys at once must copy the first.
TEST(KeyValueStoreTest, FormattersShareOneScratchBuffer)
{
    KeyValueStore store;
    char* first = store.IndexedKey("ACH", 5);
    EXPECT_STREQ(first, "ACH_5");
    char* second = store.IndexedKey2("S4", 2, 17);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "S4_2_17");
    // A name too long for the buffer is cut, never overrun.
    std::string name(300, 'n');
    // The full text would have 302 characters, 300 plus "_1"; the 127 that remain take 128 bytes
    // with the terminator.
    EXPECT_EQ(std::string(store.IndexedKey(name.c_str(), 1)).size(), 127u);
}

TEST(KeyValueStoreTest, TextsLongerThanALengthByteAreSavedCutTo255)
{
    OrvoTest::TempDir dir;
    std::string path = dir.File("long.kv");
    KeyValueStore store;
    std::string value(300, 'x');
    std::string key(256, 'k');
    store.SetString("V", value.c_str());
    store.SetString(key.c_str(), "1");
    ASSERT_TRUE(store.Save(path.c_str()));
    std::string bytes = dir.Read("long.kv");
    // Header 8, then 2 + 1 + 255 for V and 2 + 255 + 1 for the long key: 524 bytes.
    EXPECT_EQ(bytes.size(), 8u + 2 + 255 + 1 + 2 + 1 + 255);

    KeyValueStore loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(std::string(loaded.GetString("V")), std::string(255, 'x'));
    EXPECT_STREQ(loaded.GetString(std::string(255, 'k').c_str()), "1");
}

TEST(KeyValueStoreTest, DamagedFilesFailAndLeaveTheStoreEmpty)
{
    OrvoTest::TempDir dir;
    std::string path = dir.File("bad.kv");
    const std::string good = WithChecksum(U32(2) + Entry("A", "1") + Entry("B", "2"));
    struct Case {
        std::string name;
        std::string bytes;
        bool loads;
    };
    // Apart from the empty file, the cases listed here have a matching checksum, so a refusal has
    // to come from the count and length checks. A count of 0xFFFFFFFF is taken as negative and
    // means no entries, which is accepted unless bytes follow it.
    std::vector<Case> cases = {
        {"zero bytes", "", false},
        {"negative count, no entries", WithChecksum(U32(0xFFFFFFFFu)), true},
        {"later duplicate wins", WithChecksum(U32(2) + Entry("A", "1") + Entry("A", "2")), true},
        {"count beyond the entries", WithChecksum(U32(3) + Entry("A", "1") + Entry("B", "2")), false},
        {"huge count", WithChecksum(U32(0x7FFFFFFF) + Entry("A", "1")), false},
        {"key length beyond the end", WithChecksum(U32(1) + std::string("\xff\x01", 2) + "A1"), false},
        {"value length beyond the end", WithChecksum(U32(1) + std::string("\x01\xff", 2) + "A1"), false},
        {"lengths cut off", WithChecksum(U32(1) + std::string("\x01", 1)), false},
        {"bytes after the last entry", WithChecksum(U32(1) + Entry("A", "1") + "zz"), false},
        {"negative count with bytes after it", WithChecksum(U32(0xFFFFFFFFu) + Entry("A", "1")), false},
    };
    // A cut anywhere, and any flipped bit, is caught.
    for (size_t n = 1; n < good.size(); ++n)
        cases.push_back({"cut to " + std::to_string(n), good.substr(0, n), false});
    // The 16 bytes give 128 cases. A flipped bit changes either the stored checksum or one bit of
    // the computed XOR, never both, so the two no longer agree.
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string flipped = good;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        cases.push_back({"bit " + std::to_string(bit) + " flipped", flipped, false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("bad.kv", c.bytes);
        KeyValueStore store;
        // An entry from before the load shows that Load empties the store whether it succeeds or
        // fails on the bytes.
        store.SetString("Old", "x");
        EXPECT_EQ(store.Load(path.c_str()), c.loads);
        EXPECT_STREQ(store.GetString("Old"), "");
        if (!c.loads) {
            EXPECT_STREQ(store.GetString("A"), "");
            EXPECT_STREQ(store.GetString("B"), "");
        }
        EXPECT_EQ(dir.Read("bad.kv"), c.bytes); // loading never touches the file
    }

    KeyValueStore store;
    dir.Write("bad.kv", WithChecksum(U32(2) + Entry("A", "1") + Entry("A", "2")));
    ASSERT_TRUE(store.Load(path.c_str()));
    EXPECT_STREQ(store.GetString("A"), "2");
}

TEST(KeyValueStoreTest, LoadEdgeCases)
{
    OrvoTest::TempDir dir;
    KeyValueStore store;
    store.SetString("Keep", "1");
    EXPECT_FALSE(store.Load(nullptr));
    EXPECT_STREQ(store.GetString("Keep"), "1"); // a null path changes nothing
    // Unlike the null path, a file that can't be opened still costs the store its old entries.
    EXPECT_FALSE(store.Load(dir.File("missing.kv").c_str()));
    EXPECT_STREQ(store.GetString("Keep"), "");

    // Stored texts were terminated when written: a zero byte ends them.
    dir.Write("zero.kv", WithChecksum(U32(1) + Entry(std::string("K\0x", 3), std::string("ab\0cd", 5))));
    ASSERT_TRUE(store.Load(dir.File("zero.kv").c_str()));
    EXPECT_STREQ(store.GetString("K"), "ab");

    KeyValueStore fromNull(nullptr);
    EXPECT_STREQ(fromNull.GetString("K"), "");
    KeyValueStore fromBad(dir.File("missing.kv").c_str());
    EXPECT_STREQ(fromBad.GetString("K"), "");
    EXPECT_FALSE(fromNull.Save(nullptr));
}

// Save writes to path + ".tmp" and replaces the real file last, so a failure at an earlier step
// leaves the old bytes alone.
TEST(KeyValueStoreTest, FailedSaveKeepsTheOldFile)
{
    OrvoTest::TempDir dir;
    std::string path = dir.File("keep.kv");
    KeyValueStore old;
    old.SetString("Old", "1");
    ASSERT_TRUE(old.Save(path.c_str()));
    const std::string oldBytes = dir.Read("keep.kv");

    KeyValueStore fresh;
    fresh.SetString("New", "2");

    struct Case {
        const char* name;
        std::function<void()> block;
    };
    // /dev/full is a Linux device that opens normally but refuses writes as if the disk were full,
    // so Save has to notice write errors too, not just a failed open.
    const Case cases[] = {
        // The temporary file cannot be created.
        {"temporary name taken by a folder", [&] { fs::create_directory(path + ".tmp"); }},
        // The open succeeds but the writes fail.
        {"disk full", [&] { fs::create_symlink("/dev/full", path + ".tmp"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block();
        EXPECT_FALSE(fresh.Save(path.c_str()));
        EXPECT_EQ(dir.Read("keep.kv"), oldBytes);
        std::error_code ec;
        fs::remove(path + ".tmp", ec);
    }
    EXPECT_FALSE(fresh.Save(dir.File("no/such/folder.kv").c_str()));
    EXPECT_FALSE(fs::exists(dir.File("no")));

    // Once nothing blocks it the save goes through and leaves no temporary file behind.
    ASSERT_TRUE(fresh.Save(path.c_str()));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    KeyValueStore loaded(path.c_str());
    EXPECT_STREQ(loaded.GetString("New"), "2");
    EXPECT_STREQ(loaded.GetString("Old"), "");
}

TEST(KeyValueStoreTest, SaveIntoReadOnlyFolderFailsAndKeepsTheOldFile)
{
    OrvoTest::TempDir dir;
    std::string path = dir.File("keep.kv");
    KeyValueStore old;
    old.SetString("Old", "1");
    ASSERT_TRUE(old.Save(path.c_str()));
    const std::string oldBytes = dir.Read("keep.kv");

    // Without write permission on the folder no new name can be made in it, though keep.kv itself
    // could still be rewritten in place. The failed save therefore shows that Save needs its
    // temporary file.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // A user such as root is not bound by these permission bits; the probe finds that out by
    // trying.
    std::FILE* probe = std::fopen(dir.File("probe").c_str(), "wb");
    if (probe) {
        std::fclose(probe);
        fs::remove(dir.File("probe"));
        // GTEST_SKIP leaves the test at once, so the permissions have to be put back before it.
        fs::permissions(dir.Path(), fs::perms::owner_all);
        GTEST_SKIP() << "folder permissions are not enforced for this user";
    }
    KeyValueStore fresh;
    fresh.SetString("New", "2");
    // EXPECT rather than ASSERT, so that a failure here still reaches the line that restores the
    // permissions.
    EXPECT_FALSE(fresh.Save(path.c_str()));
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(dir.Read("keep.kv"), oldBytes);
}

}  // namespace KeyValueStoreTest
