/*
 * Checks path text handling, creating and deleting directory trees, file dates and the app data
 * folder setting. The text cases compare strings without creating files, while the tree and date
 * cases work inside a TempDir. The app data folder is state that outlives a test, so the test that
 * changes it also puts it back.
 */
#include "app/Paths.h"
#include "app/System.h"
#include "platform/Files.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace PathsTest {

using namespace Orvo;
namespace fs = std::filesystem;

namespace {

TEST(PathsTest, FileNameAndDir)
{
    EXPECT_EQ(GetFileName("a/b.c/d", true), "d");
    // With true, just the last extension goes, which is why "a.tar.gz" keeps ".tar".
    EXPECT_EQ(GetFileName("dir\\x.png", true), "x");
    EXPECT_EQ(GetFileName("dir\\x.png"), "x.png");
    EXPECT_EQ(GetFileName("plain", true), "plain");
    EXPECT_EQ(GetFileName("a.tar.gz", true), "a.tar");
    EXPECT_EQ(GetFileDir("x.png"), "");
    // Both slash kinds separate, and the last one of either kind ends the directory.
    EXPECT_EQ(GetFileDir("a/b\\c.png"), "a/b");
    EXPECT_EQ(GetFileDir("a/b\\c.png", true), "a/b\\");
    EXPECT_EQ(AddTrailingSlash(""), "");
    EXPECT_EQ(AddTrailingSlash("a"), "a/");
    EXPECT_EQ(AddTrailingSlash("a", true), "a\\");
    // A trailing slash of either kind counts, so asking for a backslash adds nothing here.
    EXPECT_EQ(AddTrailingSlash("a/", true), "a/");
    EXPECT_EQ(RemoveTrailingSlash("a\\\\"), "a\\");
    EXPECT_EQ(RemoveTrailingSlash("a"), "a");
}

TEST(PathsTest, ResolvePath)
{
    // Leading "." and ".." steps are used up against the base, and the first ordinary name ends
    // that: "./../a/../b" drops "game" from "/home/u/game/", then keeps "a/../b" as written. A
    // base of ".." cannot be shortened, so further ".." steps pile up after it.
    struct Case {
        const char* mRelative;
        const char* mBase;
        const char* mExpected;
    } cases[] = {
        {"images\\a.png", "C:\\Game", "C:\\Game\\images\\a.png"},
        {"..\\fonts\\x.txt", "C:\\Game\\data", "C:\\Game\\fonts\\x.txt"},
        {"\\x.txt", "C:\\Game", "C:\\x.txt"},
        {"a/./b.txt", "dir", "dir/a/./b.txt"},
        {"D:\\x", "C:\\Game", "D:\\x"},
        {"./../a/../b", "/home/u/game/", "/home/u/a/../b"},
        {"x.txt", "", "x.txt"},
        {"../../x", "..", "../../../x"},
        {"a/b", "base\\", "base\\a\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mRelative) + " in " + c.mBase);
        EXPECT_EQ(ResolvePath(c.mRelative, c.mBase), c.mExpected);
    }
    EXPECT_EQ(GetFullPath("x.txt"), GetCurrentDir() + "/x.txt");
}

TEST(PathsTest, CreateAndDeleteTrees)
{
    OrvoTest::TempDir dir;
    std::string root = dir.File("tree");
    CreateDirectories(root + "\\a\\b");
    CreateDirectories(root + "/a/c/");
    EXPECT_TRUE(fs::is_directory(root + "/a/b"));
    EXPECT_TRUE(fs::is_directory(root + "/a/c"));
    dir.Write("tree/a/b/f.txt", "x");
    dir.Write("tree/top.txt", "y");
    EXPECT_TRUE(PathExists(root + "/a/b/f.txt"));
    EXPECT_TRUE(DeleteTree(root));
    EXPECT_FALSE(fs::exists(root));
    // Deleting a tree that is already gone reports failure.
    EXPECT_FALSE(DeleteTree(root));
    EXPECT_FALSE(DeleteTree("x"));
    EXPECT_FALSE(PathExists(root));
}

TEST(PathsTest, FileDateIsUnixSeconds)
{
    OrvoTest::TempDir dir;
    dir.Write("old.txt", "x");
    // File times count 100-nanosecond units, so 10 * 10000000 is ten seconds past the Unix epoch.
    ASSERT_TRUE(FileSetWriteTime(dir.File("old.txt"), kFileTimeUnixEpoch + 10 * 10000000ULL));
    EXPECT_EQ(GetFileDate(dir.File("old.txt")), 10);
    EXPECT_EQ(GetFileDate(dir.File("missing.txt")), 0);
}

TEST(PathsTest, AppDataFolderGetsASeparator)
{
    EXPECT_EQ(GetAppDataFolder(), "");
    SetAppDataFolder("/data/Quorvane");
    EXPECT_EQ(GetAppDataFolder(), "/data/Quorvane/");
    SetAppDataFolder("C:\\x\\");
    EXPECT_EQ(GetAppDataFolder(), "C:\\x\\");
    // Restores the empty folder that the first check depends on.
    SetAppDataFolder("");
}

} // namespace

}  // namespace PathsTest
