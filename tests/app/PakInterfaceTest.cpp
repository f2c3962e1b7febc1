/*
 * Checks reading from archives and loose files through one interface. Most tests build a small
 * archive in memory, write it to a temporary folder, add it to a PakInterface and read it back
 * through file handles, find handles or the public record map, whose keys are normalised paths.
 * Damaged archives are made by cutting or altering the bytes, before or after scrambling. Tests of
 * loose files change the working folder, which the whole process shares, and the last ones use the
 * free functions, which work on the global gPakInterface.
 */
#include "app/PakInterface.h"

#include "PakTestArchive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace PakInterfaceTest {

namespace fs = std::filesystem;

namespace {

// Runs a test body with the working folder set to a temporary folder.
class ScopedCurrentDir {
public:
    // The old folder is saved in the initialiser, before the body changes it. Declare this after
    // the temporary folder, so that the process has left the folder by the time that object is
    // destroyed.
    explicit ScopedCurrentDir(const std::string& path) : mOld(fs::current_path()) { fs::current_path(path); }
    ~ScopedCurrentDir() { fs::current_path(mOld); }

private:
    fs::path mOld;
};

std::string ReadAll(PakInterface& pak, PakFileHandle* h)
{
    std::string out;
    // The buffer is kept small so that longer entries take several reads: ten bytes arrive as 7
    // and 3, which also tests that the position carries over between calls.
    char buf[7];
    int n;
    while ((n = pak.Read(buf, 1, sizeof(buf), h)) > 0)
        out.append(buf, size_t(n));
    return out;
}

class PakArchiveTest : public ::testing::Test {
protected:
    // Writes the bytes as an archive in the temporary folder and adds it.
    bool Add(const std::string& fileName, const std::string& bytes)
    {
        mDir.Write(fileName, bytes);
        // Returns what AddArchive reports, so a test can expect refusal as well as success.
        return mPak.AddArchive(mDir.File(fileName));
    }

    std::string ReadEntry(const char* path)
    {
        // A failed open gives the text "<missing>", which keeps it apart from an entry that exists
        // but is empty.
        PakFileHandle* h = mPak.Open(path, "rb");
        if (!h)
            return "<missing>";
        std::string s = ReadAll(mPak, h);
        mPak.Close(h);
        return s;
    }

    // Declared before the interface, so the interface and its mapped archives are destroyed first
    // and the folder after them.
    OrvoTest::TempDir mDir;
    PakInterface mPak;
};

TEST(PakNormalizeTest, LookupForms)
{
    // A path is upper-cased, its separators become single backslashes, and the current folder is
    // taken off the front. That match ignores case but must end at a separator, so "/home/u/gamex"
    // does not count as lying under "/home/u/game". Each ".." takes away the folder before it: in
    // "a\b\..\..\c" first b goes, then a, leaving "C".
    struct Case {
        const char* mPath;
        const char* mCurrentDir;
        const char* mExpected;
    } cases[] = {
        {"data/Images//a.png", "/x", "DATA\\IMAGES\\A.PNG"},
        {"fonts\\..\\data\\x.txt", "/x", "DATA\\X.TXT"},
        {"a\\b\\..\\c", "/x", "A\\C"},
        {"a\\b\\..\\..\\c", "/x", "C"},
        {"..\\a", "/x", "..\\A"},  // ".." not after a separator is kept
        {"a\\b..c", "/x", "A\\B..C"},
        {"./a.txt", "/x", ".\\A.TXT"},
        {"c:\\game\\main.pak", "C:\\Game", "MAIN.PAK"},
        {"c:\\main.pak", "C:\\", "C:\\MAIN.PAK"}, // at a drive root the prefix stays
        {"d:\\game\\main.pak", "C:\\Game", "D:\\GAME\\MAIN.PAK"},
        {"/home/u/Game/data/x.png", "/home/u/game", "DATA\\X.PNG"},
        {"/home/u/gamex/a", "/home/u/game", "\\HOME\\U\\GAMEX\\A"},
        {"/a", "/", "\\A"},
        {"", "/x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mPath);
        EXPECT_EQ(NormalizePakPath(c.mPath, c.mCurrentDir), c.mExpected);
    }
}

TEST(PakNormalizeTest, LongPathsAreNotCut)
{
    std::string path;
    for (int i = 0; i < 40; ++i)
        path += "folder" + std::to_string(i) + "/";
    path += "file.txt";
    std::string n = NormalizePakPath(path.c_str(), "/nowhere");
    // The path is 350 characters of folders plus 8 for the file name, 358 in all, so a fixed
    // buffer of 260 or 300 characters would have cut it.
    EXPECT_GT(n.size(), 300u);
    EXPECT_EQ(n.substr(n.size() - 9), "\\FILE.TXT");
}

TEST_F(PakArchiveTest, OpensEntriesByNormalisedPathInReadModesOnly)
{
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"Data\\x.png", "PNGDATA"}, {"other.txt", "o"}})));
    PakFileHandle* a = mPak.Open("Data/x.png", "rb");
    PakFileHandle* b = mPak.Open("DATA\\X.PNG", "rt");
    PakFileHandle* c = mPak.Open("data//X.png", "R");
    ASSERT_TRUE(a && b && c);
    // Three spellings and three read modes lead to the same record object, not to equal copies.
    // The record keeps the name as spelled in the archive, though the map key is normalised.
    EXPECT_EQ(a->mRecord, b->mRecord);
    EXPECT_EQ(a->mRecord, c->mRecord);
    EXPECT_EQ(a->mRecord->mName, "Data\\x.png");
    EXPECT_EQ(ReadAll(mPak, a), "PNGDATA");
    for (PakFileHandle* h : {a, b, c})
        EXPECT_EQ(mPak.Close(h), 0);

    // A write mode always reaches the disk, even when an entry of that name exists.
    ScopedCurrentDir cwd(mDir.Path());
    // Opening for writing creates the file but not its folder, so the folder has to be there
    // first.
    fs::create_directory("data");
    PakFileHandle* w = mPak.Open("data/x.png", "wb");
    ASSERT_NE(w, nullptr);
    // A null record marks a handle on a disk file; for an archive entry it points into the map.
    EXPECT_EQ(w->mRecord, nullptr);
    EXPECT_EQ(mPak.Close(w), 0);
    EXPECT_TRUE(fs::exists("data/x.png"));
    EXPECT_EQ(mPak.Open("missing.txt", "rb"), nullptr);
}

TEST_F(PakArchiveTest, SeekClampsAndAlwaysSucceeds)
{
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"e.bin", "0123456789"}, {"empty", ""}})));
    PakFileHandle* h = mPak.Open("e.bin", "rb");
    ASSERT_NE(h, nullptr);
    // The rows run in order on one handle, so a SEEK_CUR row starts where the row before it ended.
    // The second row leaves 6, so -2 gives 4, and 100 more is clamped to the end at 10. An unknown
    // origin such as 99 leaves the position at 3. From there LONG_MAX must clamp to 10, although 3
    // + LONG_MAX does not fit in a long.
    struct Case {
        long mOffset;
        int mOrigin;
        long mExpected;
    } cases[] = {
        {0, SEEK_END, 10}, {-4, SEEK_END, 6}, {-2, SEEK_CUR, 4}, {100, SEEK_CUR, 10},
        {-5, SEEK_SET, 0}, {3, SEEK_SET, 3},  {7, 99, 3},        {LONG_MAX, SEEK_CUR, 10},
        {LONG_MIN, SEEK_CUR, 0}, {50, SEEK_END, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mOffset << " from " << c.mOrigin);
        EXPECT_EQ(mPak.Seek(h, c.mOffset, c.mOrigin), 0);
        EXPECT_EQ(mPak.Tell(h), c.mExpected);
    }
    mPak.Close(h);

    // An empty entry still opens. It is at its end from the start, and a seek past the end is
    // clamped to 0.
    PakFileHandle* e = mPak.Open("empty", "rb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(mPak.Seek(e, 5, SEEK_SET), 0);
    EXPECT_EQ(mPak.Tell(e), 0);
    EXPECT_TRUE(mPak.AtEnd(e));
    EXPECT_EQ(mPak.GetChar(e), -1);
    mPak.Close(e);
}

TEST_F(PakArchiveTest, CarriageReturnsVanishFromTextReadsOnly)
{
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"t.txt", "a\r\nb"}})));
    // The handle is opened in binary mode, yet GetChar and GetLine drop carriage returns: what
    // decides is the call used, not the mode.
    PakFileHandle* h = mPak.Open("t.txt", "rb");
    std::vector<int> chars;
    for (int c; (c = mPak.GetChar(h)) != -1;)
        chars.push_back(c);
    EXPECT_EQ(chars, (std::vector<int>{'a', '\n', 'b'}));
    EXPECT_TRUE(mPak.AtEnd(h));

    mPak.Seek(h, 0, SEEK_SET);
    char line[16];
    // A line keeps its newline. The last one has none and is still returned, and null comes only
    // when nothing is left to read.
    ASSERT_EQ(mPak.GetLine(line, sizeof(line), h), line);
    EXPECT_STREQ(line, "a\n");
    ASSERT_EQ(mPak.GetLine(line, sizeof(line), h), line);
    EXPECT_STREQ(line, "b");
    EXPECT_EQ(mPak.GetLine(line, sizeof(line), h), nullptr);

    mPak.Seek(h, 0, SEEK_SET);
    // Read hands over the bytes as stored, so sizes and offsets agree with the archive.
    EXPECT_EQ(ReadAll(mPak, h), std::string("a\r\nb"));
    mPak.Close(h);
}

TEST_F(PakArchiveTest, GetLineStopsAtBufferSize)
{
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"t.txt", "abcdef\n"}})));
    PakFileHandle* h = mPak.Open("t.txt", "rb");
    // Four bytes hold three characters and the terminator, so "abcdef" and its newline come back
    // as "abc", "def" and "\n" with nothing lost between calls.
    char line[4];
    ASSERT_NE(mPak.GetLine(line, sizeof(line), h), nullptr);
    EXPECT_STREQ(line, "abc");
    ASSERT_NE(mPak.GetLine(line, sizeof(line), h), nullptr);
    EXPECT_STREQ(line, "def");
    ASSERT_NE(mPak.GetLine(line, sizeof(line), h), nullptr);
    EXPECT_STREQ(line, "\n");
    EXPECT_EQ(mPak.GetLine(line, 0, h), nullptr);
    mPak.Close(h);
}

TEST_F(PakArchiveTest, ReadCountsWholeElementsAndClampsToTheEntry)
{
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"e.bin", "0123456789"}})));
    PakFileHandle* h = mPak.Open("e.bin", "rb");
    char buf[16] = {};
    // Three elements of 4 bytes are asked for and 10 bytes remain. All 10 are copied and the
    // position moves to the end, but just the two whole elements are counted.
    EXPECT_EQ(mPak.Read(buf, 4, 3, h), 2);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(mPak.Tell(h), 10);
    EXPECT_EQ(mPak.Read(buf, 4, 3, h), 0);
    EXPECT_TRUE(mPak.AtEnd(h));

    // A count whose product with the element size overflows an int still clamps.
    mPak.Seek(h, 6, SEEK_SET);
    // From position 6 there are 4 bytes left, which is one element, whatever 4 * INT_MAX would
    // wrap to.
    EXPECT_EQ(mPak.Read(buf, 4, INT_MAX, h), 1);
    EXPECT_EQ(mPak.Tell(h), 10);
    mPak.Seek(h, 0, SEEK_SET);
    // A zero or negative size or count reads nothing and leaves the position where it was.
    EXPECT_EQ(mPak.Read(buf, 0, 5, h), 0);
    EXPECT_EQ(mPak.Read(buf, -1, 5, h), 0);
    EXPECT_EQ(mPak.Read(buf, 1, -5, h), 0);
    EXPECT_EQ(mPak.Tell(h), 0);

    // AtEnd is true as soon as the last byte has been read.
    mPak.Seek(h, 9, SEEK_SET);
    // This differs from feof in the C library, which turns true only after a read has tried to
    // pass the end.
    EXPECT_FALSE(mPak.AtEnd(h));
    EXPECT_EQ(mPak.GetChar(h), '9');
    EXPECT_TRUE(mPak.AtEnd(h));
    mPak.Close(h);
}

// The archive stays mapped, but an entry read and closed leaves no pages resident with the
// process: read again, it gives the same bytes.
TEST_F(PakArchiveTest, ClosedEntriesLeaveNoResidentPages)
{
    // 24 MB is far above the ordinary swings of the process's memory, so the limits below can be
    // wide and still tell the cases apart.
    constexpr size_t kEntry = size_t(24) << 20;
    std::string data(kEntry, '\0');
    for (size_t i = 0; i < kEntry; ++i)
        data[i] = char(uint8_t(i * 2654435761u >> 13));
    ASSERT_TRUE(Add("big.pak", PakTest::Archive({{"small.txt", "hello"}, {"big.bin", data}})));
    data = std::string();
    // Reads the resident size in kB from the process status, skipping the rest of each line until
    // the wanted key comes up. If the file or the key is absent the result stays -1, which the
    // check on the first measurement catches.
    auto residentKb = [] {
        std::ifstream status("/proc/self/status");
        std::string key;
        long value = -1;
        while (status >> key && key != "VmRSS:")
            status.ignore(1 << 16, '\n');
        status >> value;
        return value;
    };
    auto readSum = [&](long* peakKb) {
        PakFileHandle* h = mPak.Open("big.bin", "rb");
        EXPECT_NE(h, nullptr);
        // Multiplying by 31 before adding makes the sum depend on the order of the bytes, so
        // swapped or repeated pages would change it as well as wrong ones.
        uint64_t sum = 0;
        size_t total = 0;
        std::vector<char> buf(1 << 16);
        int n;
        while (h && (n = mPak.Read(buf.data(), 1, int(buf.size()), h)) > 0) {
            for (int i = 0; i < n; ++i)
                sum = sum * 31 + uint8_t(buf[size_t(i)]);
            total += size_t(n);
        }
        *peakKb = residentKb();
        // The peak is taken just before this call, because closing the handle is what should let
        // the pages go.
        mPak.Close(h);
        EXPECT_EQ(total, kEntry);
        return sum;
    };
    const long before = residentKb();
    long whileOpen = 0;
    const uint64_t first = readSum(&whileOpen);
    const long after = residentKb();
    ASSERT_GT(before, 0);
    // The test itself: the pages were resident while the entry was read.
    EXPECT_GT(whileOpen, before + 16 * 1024);
    // Of the 24 MB at most 4 may remain after the close, while at least 16 had to show while the
    // entry was open.
    EXPECT_LT(after, before + 4 * 1024) << "resident after reading a 24 MB entry";
    long again = 0;
    // The second read opens the entry anew from the same mapping, so equal sums show that
    // releasing the pages did not lose their contents.
    EXPECT_EQ(readSum(&again), first);
    EXPECT_EQ(ReadEntry("small.txt"), "hello");
}

TEST_F(PakArchiveTest, UngetCharStepsBackWithoutStoring)
{
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"e.bin", "xy"}})));
    PakFileHandle* h = mPak.Open("e.bin", "rb");
    // At position 0 there is nothing to step back over, so the position stays 0 and the character
    // is still returned.
    EXPECT_EQ(mPak.UngetChar('q', h), 'q');
    EXPECT_EQ(mPak.Tell(h), 0);
    EXPECT_EQ(mPak.GetChar(h), 'x');
    EXPECT_EQ(mPak.UngetChar('q', h), 'q');
    // The stepped-back read gives the archive's own 'x', not the 'q' that was passed in.
    EXPECT_EQ(mPak.GetChar(h), 'x');
    mPak.Close(h);
}

TEST_F(PakArchiveTest, RefusesWrongMagicOrVersion)
{
    struct Case {
        const char* mWhat;
        std::string mBytes;
    } cases[] = {
        {"version 1", PakTest::Archive({{"v1.txt", "x"}}, kPakMagic, 1)},
        {"wrong magic", PakTest::Archive({{"m.txt", "x"}}, 0x12345678)},
        {"unscrambled", PakTest::PlainArchive({{"u.txt", "x"}})},
        {"too short", PakTest::Scramble("\xC0\x4A")},
        {"empty file", ""},
    };
    // The counter gives each case its own file name, so no case can meet an archive added by an
    // earlier one.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        EXPECT_FALSE(Add("bad" + std::to_string(i++) + ".pak", c.mBytes));
    }
    // Only the archives' own records are left.
    for (const auto& kv : mPak.mEntries)
        EXPECT_EQ(kv.second.mStart, 0) << kv.first;
    EXPECT_FALSE(mPak.AddArchive(mDir.File("does-not-exist.pak")));
}

TEST_F(PakArchiveTest, EmptyNameRegistersTheEmptyKey)
{
    // The nameless entry comes first on purpose: its 8 bytes must still be counted when the data
    // of "b" is located.
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"", "nameless"}, {"b", "bee"}})));
    ASSERT_EQ(mPak.mEntries.count(""), 1u);
    EXPECT_EQ(ReadEntry("b"), "bee");
    const PakRecord& r = mPak.mEntries.at("");
    EXPECT_EQ(r.mSize, 8);
}

TEST_F(PakArchiveTest, LaterArchiveWinsAndReaddingRepoints)
{
    ASSERT_TRUE(Add("first.pak", PakTest::Archive({{"A.TXT", "first"}, {"only1.txt", "one"}})));
    ASSERT_TRUE(Add("second.pak", PakTest::Archive({{"a.txt", "second!"}})));
    // Both names normalise to the key A.TXT, so there is one map slot and the archive added last
    // fills it. Entries found in the first archive alone are untouched.
    EXPECT_EQ(ReadEntry("a.txt"), "second!");
    EXPECT_EQ(ReadEntry("only1.txt"), "one");
    EXPECT_EQ(mPak.mEntries.at("A.TXT").mName, "a.txt");

    // The same file again is not mapped again, but its entries are the ones found once more.
    ASSERT_TRUE(mPak.AddArchive(mDir.File("first.pak")));
    EXPECT_EQ(ReadEntry("a.txt"), "first");
    // Adding a known file again changes where the keys point but adds no third archive.
    EXPECT_EQ(mPak.mArchives.size(), 2u);
    EXPECT_EQ(mPak.mEntries.at("A.TXT").mArchive, &mPak.mArchives.front());
}

TEST_F(PakArchiveTest, TheArchiveItselfStaysReadable)
{
    std::string bytes = PakTest::Archive({{"x", "1"}});
    ASSERT_TRUE(Add("self.pak", bytes));
    ScopedCurrentDir cwd(mDir.Path());
    // A second interface adds the file by its relative name, so the archive's own key is just the
    // file name.
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("self.pak"));
    PakFileHandle* h = pak.Open("self.pak", "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->mRecord, nullptr);
    // The archive's own record covers the file from its first byte to its last, header and
    // directory included.
    EXPECT_EQ(h->mRecord->mStart, 0);
    EXPECT_EQ(h->mRecord->mSize, int32_t(bytes.size()));
    pak.Close(h);
}

TEST_F(PakArchiveTest, TruncatedDirectoryKeepsTheWholeEntriesBeforeTheCut)
{
    std::string plain = PakTest::Header() + PakTest::DirEntry("one", 3) + PakTest::DirEntry("two", 2);
    struct Case {
        const char* mWhat;
        size_t mCut; // bytes of the second directory entry kept
    } cases[] = {{"cut in the name", 4}, {"cut in the size", 7}, {"cut in the time", 12}, {"no end flag", 17}};
    size_t secondStart = PakTest::Header().size() + PakTest::DirEntry("one", 3).size();
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        PakInterface pak;
        std::string name = "t" + std::to_string(i++) + ".pak";
        mDir.Write(name, PakTest::Scramble(plain.substr(0, secondStart + c.mCut)));
        // Adding still succeeds, because the header is sound and a cut directory is no reason to
        // refuse the archive.
        EXPECT_TRUE(pak.AddArchive(mDir.File(name)));
        // No data follows, so neither entry's bytes lie inside the file.
        EXPECT_EQ(pak.mEntries.count("ONE"), 0u);
        EXPECT_EQ(pak.mEntries.count("TWO"), 0u);
    }

    // A directory whose data is present but whose end flag is missing: nothing reads outside.
    PakInterface pak;
    // An entry of size 0 needs no data, so it fits in the file and is registered even though the
    // file ends right after it.
    mDir.Write("noend.pak", PakTest::Scramble(PakTest::Header() + PakTest::DirEntry("zero", 0)));
    EXPECT_TRUE(pak.AddArchive(mDir.File("noend.pak")));
    PakFileHandle* h = pak.Open("zero", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(pak.GetChar(h), -1);
    pak.Close(h);
}

TEST_F(PakArchiveTest, LyingDirectoryEntriesAreRefused)
{
    // Sizes that run past the end of the file, and sizes whose sum wraps 32 bits.
    std::string plain = PakTest::Header() + PakTest::DirEntry("ok", 2) + PakTest::DirEntry("huge", 0xFFFFFFF0u) +
                        PakTest::DirEntry("after", 3) + std::string(1, char(kPakEndFlag)) + "okabc";
    // The data starts at byte 62 and "ok" ends at 64. Adding 0xFFFFFFF0 in 32 bits would wrap to
    // 48, which looks as if it lay inside the 67-byte file, so the sum has to be made in a wider
    // type. "after" is dropped too, as its place depends on the size before it.
    ASSERT_TRUE(Add("lie.pak", PakTest::Scramble(plain)));
    EXPECT_EQ(ReadEntry("ok"), "ok");
    EXPECT_EQ(mPak.mEntries.count("HUGE"), 0u);
    EXPECT_EQ(mPak.mEntries.count("AFTER"), 0u);

    std::string past = PakTest::Header() + PakTest::DirEntry("a", 2) + PakTest::DirEntry("b", 4) +
                       std::string(1, char(kPakEndFlag)) + "aabbb";
    ASSERT_TRUE(Add("past.pak", PakTest::Scramble(past)));
    EXPECT_EQ(ReadEntry("a"), "aa");
    // Only 3 of the 4 bytes promised for "b" are there. The entry is left out whole, not
    // shortened, and opening it fails like an unknown name.
    EXPECT_EQ(mPak.mEntries.count("B"), 0u);
    EXPECT_EQ(ReadEntry("b"), "<missing>");
}

TEST_F(PakArchiveTest, DamagedArchivesAreReportedWithTheirPathAndWhatIsWrong)
{
    // The entry for "b" is 15 bytes long, so cutting 5 stops inside its time and leaves one whole
    // entry. In the last case the directory is complete, but "aab" holds 1 of the 4 bytes of "b".
    const std::string twoEntries = PakTest::Header() + PakTest::DirEntry("a", 2) + PakTest::DirEntry("b", 4);
    struct Case {
        const char* mWhat;
        std::string mBytes;
        // False where the header is unusable. Archives that are cut further on are still added,
        // and reported.
        bool mAdded;
        const char* mReason; // null: a sound archive, nothing reported
    } cases[] = {
        {"sound", PakTest::Archive({{"x", "1"}}), true, nullptr},
        {"empty file", "", false, "0 bytes long, shorter than its 8-byte header"},
        {"wrong magic", PakTest::Archive({{"m", "x"}}, 0x12345678), false, "does not start with the archive signature"},
        {"unscrambled", PakTest::PlainArchive({{"u", "x"}}), false, "does not start with the archive signature"},
        {"version 3", PakTest::Archive({{"v", "x"}}, kPakMagic, 3), false, "its version is 3, not 0"},
        {"directory cut off", PakTest::Scramble(twoEntries.substr(0, twoEntries.size() - 5)), true,
         "its directory is cut off after 1 entries"},
        {"data cut off", PakTest::Scramble(twoEntries + char(kPakEndFlag) + "aab"), true,
         "1 of its 2 files lie past its end (from b on)"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        PakInterface pak;
        const std::string path = mDir.File("d" + std::to_string(i++) + ".pak");
        mDir.Write(fs::path(path).filename().string(), c.mBytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(pak.AddArchive(path), c.mAdded);
        // The capture is ended before the sound case leaves the loop body early, since the test
        // library allows one stderr capture at a time.
        const std::string log = testing::internal::GetCapturedStderr();
        if (!c.mReason) {
            EXPECT_EQ(pak.ArchiveDamage(), "");
            EXPECT_EQ(log, "");
            continue;
        }
        // The same line has to reach both the stored report and stderr.
        const std::string line = "Archive " + path + " is damaged: ";
        EXPECT_NE(pak.ArchiveDamage().find(line), std::string::npos) << pak.ArchiveDamage();
        EXPECT_NE(pak.ArchiveDamage().find(c.mReason), std::string::npos) << pak.ArchiveDamage();
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
    // No archive at all is a set-up with loose files, not damage.
    PakInterface pak;
    EXPECT_FALSE(pak.AddArchive(mDir.File("missing.pak")));
    EXPECT_EQ(pak.ArchiveDamage(), "");
}

// Damage that leaves a directory looking whole: each report says what can be known from the
// file itself, and never names an intact entry as the damaged one.
TEST_F(PakArchiveTest, DamageInsideTheDirectoryIsReportedWithoutBlamingIntactFiles)
{
    // The four sizes add up to 650 bytes, the figure the expected reports compare with. The names
    // are all 10 characters long, so the directory entries have one length and the helpers can
    // reach entry n by multiplying.
    const std::vector<PakTest::Entry> entries = {
        {"Data\\a.png", std::string(300, 'a')}, {"Data\\b.png", std::string(200, 'b')},
        {"Data\\c.png", std::string(100, 'c')}, {"Data\\d.png", std::string(50, 'd')}};
    const std::string sound = PakTest::Archive(entries);
    const size_t firstEntry = PakTest::Header().size();
    const size_t entryLength = PakTest::DirEntry("Data\\a.png", 0).size();
    const size_t sizeField = firstEntry + 2 + 10; // of the first entry: after its flag, length and name
    // The zeros are written over the scrambled bytes, so they do not read back as zeros: in a name
    // they turn up as \xF7, as the expected report shows.
    auto zeroed = [&](size_t from, size_t n) {
        std::string bytes = sound;
        for (size_t i = from; i < from + n; ++i)
            bytes[i] = 0;
        return bytes;
    };
    // Flips one bit of an entry's size, which is stored low byte first. The first size is 300: bit
    // 6 is clear, so flipping it gives 364 and a total of 714, while bit 8 is set, so flipping it
    // gives 44 and a total of 394.
    auto flipped = [&](size_t entry, int bit) {
        std::string bytes = sound;
        size_t at = sizeField + entry * entryLength + size_t(bit / 8);
        bytes[at] = char(uint8_t(bytes[at]) ^ (1u << (bit % 8)));
        return bytes;
    };
    // Overwrites the start of a name and leaves its length and remaining letters, so a 4-byte
    // replacement turns "Data\c.png" into "Da", two control bytes and "\c.png". The + 2 skips the
    // flag and the length byte.
    auto renamed = [&](size_t entry, const std::string& name) {
        std::string bytes = sound;
        bytes.replace(firstEntry + entry * entryLength + 2, name.size(), PakTest::Scramble(name));
        return bytes;
    };
    // In the first case two entries of 24 bytes are blanked. Reading stops at the first blank
    // byte, so 47 blank bytes, the end flag and 650 bytes of data follow, 698 in all. That is 198
    // more than the 300 + 200 of the two entries still known.
    struct Case {
        const char* mWhat;
        std::string mBytes;
        std::vector<const char*> mReasons;
        std::vector<const char*> mInnocent; // named nowhere in the report
    } cases[] = {
        {"second half of the directory blanked", zeroed(firstEntry + 2 * entryLength, 2 * entryLength),
         {"its directory ends at a blank (zeroed) byte after 2 entries",
          "its files' sizes add up to 500 bytes, 198 fewer than the 698 bytes after its directory"},
         {"c.png", "d.png"}},
        {"blank stretch inside a name", zeroed(firstEntry + entryLength + 4, 3),
         {"1 of its 4 entry names are not file names (the first is \"Da\\xF7\\xF7\\xF7b.png\" (entry 2))"},
         {"a.png", "c.png", "d.png"}},
        {"size of the first entry one bit larger", flipped(0, 6),
         {"its files' sizes add up to 714 bytes, 64 more than the 650 bytes after its directory: either the file "
          "is cut off, or a size in its directory is wrong",
          "2 of its 4 files lie past its end (from Data\\c.png on)"},
         {"probably", "first is"}},
        {"size of the first entry one bit smaller", flipped(0, 8),
         {"its files' sizes add up to 394 bytes, 256 fewer than the 650 bytes after its directory: either its "
          "directory lost entries, or a size in its directory is wrong"},
         {"a.png", "b.png", "c.png", "d.png"}},
        {"control characters in a name", renamed(2, "Da\x01\x02"),
         {"1 of its 4 entry names are not file names (the first is \"Da\\x01\\x02\\c.png\" (entry 3))"},
         {"a.png", "b.png", "d.png"}},
        {"a name climbing out of its folder", renamed(3, "..\\."), {"(the first is \"..\\.\\d.png\" (entry 4))"}, {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        PakInterface pak;
        const std::string path = mDir.File("z" + std::to_string(i++) + ".pak");
        mDir.Write(fs::path(path).filename().string(), c.mBytes);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(pak.AddArchive(path));
        // Ends the capture and drops the text; this test looks at the stored report alone.
        testing::internal::GetCapturedStderr();
        const std::string& report = pak.ArchiveDamage();
        // Searching backwards from position 0 can match at the very start alone, so this checks
        // that the report begins with the archive's path.
        EXPECT_EQ(report.rfind("Archive " + path + " is damaged: ", 0), 0u) << report;
        for (const char* reason : c.mReasons)
            EXPECT_NE(report.find(reason), std::string::npos) << report;
        // When sizes and data disagree, the file cannot show which entry is wrong, so names that
        // may be intact must not appear in the report.
        for (const char* name : c.mInnocent)
            EXPECT_EQ(report.find(name), std::string::npos) << name << " in: " << report;
    }
    // The intact archive the cases were made from reports nothing.
    PakInterface pak;
    mDir.Write("intact.pak", sound);
    EXPECT_TRUE(pak.AddArchive(mDir.File("intact.pak")));
    EXPECT_EQ(pak.ArchiveDamage(), "");
}

// Start-up adds the archive beside the program more than once; its damage is one line each.
TEST_F(PakArchiveTest, AddingTheSameDamagedArchiveAgainReportsItOnce)
{
    std::string plain = PakTest::PlainArchive({{"x", "12345"}});
    // Two of the entry's five data bytes are cut off, so it lies past the end of the file.
    mDir.Write("main.pak", PakTest::Scramble(plain.substr(0, plain.size() - 2)));
    ScopedCurrentDir cwd(mDir.Path());
    PakInterface pak;
    testing::internal::CaptureStderr();
    // A relative name, a full path and a "./" form all mean the same file and must be recognised
    // as one archive.
    EXPECT_TRUE(pak.AddArchive("main.pak"));
    EXPECT_TRUE(pak.AddArchive(mDir.File("main.pak")));
    EXPECT_TRUE(pak.AddArchive("./main.pak"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pak.mArchives.size(), 1u);
    const std::string& report = pak.ArchiveDamage();
    EXPECT_NE(report.find("lie past its end"), std::string::npos) << report;
    // First and last occurrence at the same place means the text is there exactly once.
    EXPECT_EQ(report.find("lie past its end"), report.rfind("lie past its end")) << report;
    EXPECT_EQ(log.find("is damaged"), log.rfind("is damaged")) << log;
}

TEST_F(PakArchiveTest, FindListsArchiveEntriesInKeyOrderThenDiskFiles)
{
    ASSERT_TRUE(Add("a.pak", PakTest::Archive({{"Data\\b.png", "bb", 1234},
                                               {"Data\\sub\\a.PNG", "a", 99},
                                               {"Data\\c.txt", "c"},
                                               {"Other\\d.png", "d"}})));
    ScopedCurrentDir cwd(mDir.Path());
    fs::create_directory("data");
    mDir.Write("data/disk.png", "disk");

    Orvo::FindData fd;
    // The star also matches below the folder, so "sub\a.PNG" is found, after "b.png" because
    // DATA\B.PNG sorts before DATA\SUB\A.PNG. Names come back without their folder, in the
    // archive's spelling, and the disk file follows.
    PakFindHandle* f = mPak.FindFirst("data\\*.png", &fd);
    ASSERT_NE(f, kPakInvalidFindHandle);
    std::vector<std::string> names{fd.cFileName};
    // Size and time come from the directory entry: two bytes of data and the time 1234 given when
    // the archive was built.
    EXPECT_EQ(fd.nFileSizeLow, 2u);
    EXPECT_EQ(fd.ftLastWriteTime, 1234u);
    EXPECT_EQ(fd.dwFileAttributes, 0u);
    while (mPak.FindNext(f, &fd))
        names.push_back(fd.cFileName);
    EXPECT_TRUE(mPak.FindEnd(f));
    EXPECT_EQ(names, (std::vector<std::string>{"b.png", "a.PNG", "disk.png"}));

    // Without a star only the disk is searched.
    f = mPak.FindFirst("DATA\\DISK.PNG", &fd);
    ASSERT_NE(f, kPakInvalidFindHandle);
    EXPECT_STREQ(fd.cFileName, "disk.png");
    EXPECT_FALSE(mPak.FindNext(f, &fd));
    mPak.FindEnd(f);
    // This name exists in the archive only, so a search without a star does not find it.
    EXPECT_EQ(mPak.FindFirst("DATA\\B.PNG", &fd), kPakInvalidFindHandle);
    EXPECT_EQ(mPak.FindFirst("nowhere\\*.xyz", &fd), kPakInvalidFindHandle);

    // "*.*" lists every entry below the folder at any depth.
    std::set<std::string> all;
    f = mPak.FindFirst("Data\\*.*", &fd);
    ASSERT_NE(f, kPakInvalidFindHandle);
    do
        all.insert(fd.cFileName);
    while (mPak.FindNext(f, &fd));
    mPak.FindEnd(f);
    // The "." and ".." come from the disk folder's listing. A set is compared because the order of
    // the names is not the point here.
    EXPECT_EQ(all, (std::set<std::string>{"b.png", "a.PNG", "c.txt", "disk.png", ".", ".."}));
}

TEST(PakLooseFileTest, MixedSeparatorsAndCaseResolveForReading)
{
    OrvoTest::TempDir dir;
    fs::create_directories(dir.File("Sounds/Voice"));
    dir.Write("Sounds/Voice/Hello.ogg", "hello");
    ScopedCurrentDir cwd(dir.Path());

    for (const char* path : {"Sounds/Voice/Hello.ogg", "sounds\\voice\\hello.OGG", "SOUNDS/Voice\\hello.ogg"}) {
        SCOPED_TRACE(path);
        PakFileHandle* h = PakOpen(path, "rb");
        ASSERT_NE(h, nullptr);
        char buf[8] = {};
        // Asking for 8 bytes gives the 5 there are. The zeroed buffer supplies the terminator for
        // the comparison that follows.
        EXPECT_EQ(PakRead(buf, 1, 8, h), 5);
        EXPECT_EQ(std::string(buf), "hello");
        EXPECT_NE(PakAtEnd(h), 0);
        EXPECT_EQ(PakClose(h), 0);
    }
    EXPECT_EQ(PakOpen("sounds\\voice\\missing.ogg", "rb"), nullptr);

    // Writing translates separators only; the case stays as given.
    PakFileHandle* w = PakOpen("Sounds\\new.txt", "wb");
    ASSERT_NE(w, nullptr);
    PakClose(w);
    EXPECT_TRUE(fs::exists("Sounds/new.txt"));
    // The folder on disk is "Sounds". Reading would have found it under another case, but writing
    // does not look for it, so the open fails.
    EXPECT_EQ(PakOpen("sounds\\other.txt", "wb"), nullptr);
}

// Packs a folder with the archive tool and reads it back through the free functions; with the
// archive absent the same paths read the loose files.
TEST(PakToolTest, PackedFolderReadsBackByteIdentical)
{
    OrvoTest::TempDir dir;
    std::string binary;
    // Adding i >> 3 keeps the bytes from repeating every 256, so a block read from the wrong
    // offset would show.
    for (int i = 0; i < 3000; ++i)
        binary += char(uint8_t(i * 7 + (i >> 3)));
    struct File {
        const char* mPath;
        std::string mData;
    } files[] = {
        {"tooltest/Data/Images/pic.bin", binary},
        {"tooltest/Data/readme.txt", "line one\r\nline two\n"},
        {"tooltest/empty.dat", ""},
    };
    fs::create_directories(dir.File("src/tooltest/Data/Images"));
    for (const File& f : files)
        dir.Write(std::string("src/") + f.mPath, f.mData);
    // Moving the time back 50 hours sets it apart from the time of packing and extracting, so a
    // tool that stamped the current time would be caught at the end.
    fs::last_write_time(dir.File("src/tooltest/Data/readme.txt"),
                        fs::last_write_time(dir.File("src/tooltest/Data/readme.txt")) - std::chrono::hours(50));
    Orvo::FileTime readmeTime = 0;
    ASSERT_TRUE(Orvo::FileGetWriteTime(dir.File("src/tooltest/Data/readme.txt"), &readmeTime));

    std::string tool = OrvoTest::ToolPath("pak");
    std::string pak = dir.File("packed.pak");
    ASSERT_EQ(std::system((tool + " pack " + dir.File("src") + " " + pak + " >/dev/null").c_str()), 0);

    // Loose files first: the archive is not added yet.
    ScopedCurrentDir cwd(dir.File("src"));
    // Reads a whole file through the free functions, either character by character, which drops
    // carriage returns, or in blocks of 512 bytes, which keeps them.
    auto readThrough = [](const char* path, bool chars) {
        std::string out;
        PakFileHandle* h = PakOpen(path, "rb");
        if (!h)
            return std::string("<missing>");
        if (chars) {
            for (int c; (c = PakGetChar(h)) != -1;)
                out += char(c);
        } else {
            char buf[512];
            int n;
            while ((n = PakRead(buf, 1, sizeof(buf), h)) > 0)
                out.append(buf, size_t(n));
        }
        PakClose(h);
        return out;
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.mPath);
        EXPECT_EQ(readThrough(f.mPath, false), f.mData);
    }

    // Then from the archive, after the loose copies are gone.
    ASSERT_TRUE(gPakInterface->AddArchive(pak));
    // With the loose files gone, a read that succeeds can have come from nowhere but the archive,
    // and the non-null record confirms it.
    fs::remove_all(dir.File("src/tooltest"));
    for (const File& f : files) {
        SCOPED_TRACE(f.mPath);
        PakFileHandle* h = PakOpen(f.mPath, "rb");
        ASSERT_NE(h, nullptr);
        EXPECT_NE(h->mRecord, nullptr);
        PakClose(h);
        EXPECT_EQ(readThrough(f.mPath, false), f.mData);
    }
    // Another case and other separators still reach the entry, and reading by character turns
    // "\r\n" into "\n".
    EXPECT_EQ(readThrough("TOOLTEST\\data\\README.TXT", true), "line one\nline two\n");
    const PakRecord& r = gPakInterface->mEntries.at("TOOLTEST\\DATA\\README.TXT");
    // The packer stores backslashes and keeps the case of the names on disk, while the map key is
    // upper-cased.
    EXPECT_EQ(r.mName, "tooltest\\Data\\readme.txt");
    EXPECT_EQ(r.mFileTime, readmeTime);

    // Extracting restores the bytes and the file times.
    std::string out = dir.File("out");
    ASSERT_EQ(std::system((tool + " extract " + pak + " " + out + " >/dev/null").c_str()), 0);
    for (const File& f : files) {
        SCOPED_TRACE(f.mPath);
        EXPECT_EQ(dir.Read(std::string("out/") + f.mPath), f.mData);
    }
    Orvo::FileTime extractedTime = 0;
    ASSERT_TRUE(Orvo::FileGetWriteTime(out + "/tooltest/Data/readme.txt", &extractedTime));
    // The time has gone from disk into the archive and back, and must come out unchanged.
    EXPECT_EQ(extractedTime, readmeTime);
}

} // namespace

}  // namespace PakInterfaceTest
