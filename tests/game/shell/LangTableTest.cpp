/*
 * Loads small XML language tables into an application object and checks what its typed getters
 * return. Table wraps entry elements in a root, and LoadText writes the text to a temporary folder
 * and runs LoadLanguageVariables on it. Many getters are called with a default that differs from
 * the expected value, since a stored zero or false would otherwise look just like a missing entry.
 * Broken files must store nothing and give the reason on stderr.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/OrvoAppBase.h"
#include "game/shell/LangTable.h"
#include "support/TestSupport.h"

namespace LangTableTest {

namespace {

std::string Table(const std::string& entries)
{
    return "<?xml version=\"1.0\"?>\n<variables>\n" + entries + "</variables>\n";
}

bool LoadText(Orvo::OrvoAppBase& app, const OrvoTest::TempDir& dir, const std::string& text)
{
    dir.Write("lang.xml", text);
    return LoadLanguageVariables(&app, dir.File("lang.xml").c_str());
}

} // namespace

TEST(LangTableTest, EntriesOfEveryTypeGoIntoTheirMaps)
{
    OrvoTest::TempDir dir;
    Orvo::OrvoAppBase app;
    // An int or bool entry without val is stored as 0 or false, and a string without name goes
    // under the empty id; neither makes the load fail.
    const std::string entries =
        "<string name=\"GAME_TITLE\" val=\"Velmora - Stillreach\"/>\n"
        "<!-- a comment between entries -->\n"
        "text between entries\n"
        "<string name=\"HIGH\" val=\"Caf\xE9 \xFF\"/>\n"
        "<string name=\"ENT\" val=\"a &amp; b\"/>\n"
        "<int name=\"I_PLAIN\" val=\"42\"/>\n"
        "<int name=\"I_NEG\" val=\"-17abc\"/>\n"
        "<int name=\"I_SPACE\" val=\"  +8\"/>\n"
        "<int name=\"I_TEXT\" val=\"abc\"/>\n"
        "<int name=\"I_HUGE\" val=\"99999999999\"/>\n"
        "<int name=\"I_NOVAL\"/>\n"
        "<hex name=\"H_PLAIN\" val=\"FF00FF\"/>\n"
        "<hex name=\"H_PREFIX\" val=\"0x10\"/>\n"
        "<hex name=\"H_ALL\" val=\"ffffffff\"/>\n"
        "<hex name=\"H_WIDE\" val=\"1ffffffff\"/>\n"
        "<hex name=\"H_NEG\" val=\"-1\"/>\n"
        "<hex name=\"H_BAD\" val=\"zz\"/>\n"
        "<float name=\"F_TENTH\" val=\"0.1\"/>\n"
        "<float name=\"F_TEXT\" val=\"x\"/>\n"
        "<float name=\"F_HUGE\" val=\"1e300\"/>\n"
        "<bool name=\"B_TRUE\" val=\"true\"/>\n"
        "<bool name=\"B_UPPER\" val=\"TRUE\"/>\n"
        "<bool name=\"B_FALSE\" val=\"false\"/>\n"
        "<bool name=\"B_FALSE_UP\" val=\"FALSE\"/>\n"
        "<bool name=\"B_MIXED\" val=\"False\"/>\n"
        "<bool name=\"B_ZERO\" val=\"0\"/>\n"
        "<bool name=\"B_EMPTY\" val=\"\"/>\n"
        "<bool name=\"B_NOVAL\"/>\n"
        "<Int name=\"CAPITAL\" val=\"5\"/>\n"
        "<colour name=\"OTHER\" val=\"5\"/>\n"
        "<string val=\"no name\"/>\n"
        "<int name=\"NESTED\" val=\"3\" extra=\"x\">text<int name=\"INNER\" val=\"4\"/></int>\n";
    ASSERT_TRUE(LoadText(app, dir, Table(entries)));

    EXPECT_EQ(app.GetString("GAME_TITLE"), "Velmora - Stillreach");
    // Each byte stays one character of the same code, and reads back the same.
    EXPECT_EQ(app.GetString("HIGH"), "Caf\xE9 \xFF");
    EXPECT_EQ(app.GetString("ENT"), "a & b");
    EXPECT_EQ(app.GetString(""), "no name");
    EXPECT_EQ(app.GetString("MISSING"), "");

    struct IntCase {
        const char* id;
        int expected;
    };
    // The int and hex entries are read through the same getter. FF00FF is 255 * 65536 + 255 =
    // 16711935, and ffffffff sets all 32 bits, which a signed int shows as -1. A decimal number
    // out of range stops at INT_MAX.
    const IntCase ints[] = {
        {"I_PLAIN", 42}, {"I_NEG", -17}, {"I_SPACE", 8}, {"I_TEXT", 0}, {"I_HUGE", INT_MAX}, {"I_NOVAL", 0},
        {"H_PLAIN", 16711935}, {"H_PREFIX", 16}, {"H_ALL", -1}, {"H_WIDE", -1}, {"H_NEG", -1}, {"H_BAD", 0},
        {"NESTED", 3},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(app.GetInteger(c.id, 12345), c.expected);
    }
    // Nested elements, other element names and capitalised type names are not entries.
    EXPECT_EQ(app.GetInteger("INNER", 12345), 12345);
    EXPECT_EQ(app.GetInteger("CAPITAL", 12345), 12345);
    EXPECT_EQ(app.GetInteger("OTHER", 12345), 12345);

    // Float entries are narrowed to float before they are read as double, so 0.1 comes back as
    // 0.1f and differs from the double 0.1. For the same reason 1e300, far above the largest
    // float, turns into infinity.
    EXPECT_EQ(app.GetDouble("F_TENTH"), static_cast<double>(0.1f));
    EXPECT_NE(app.GetDouble("F_TENTH"), 0.1);
    EXPECT_EQ(app.GetDouble("F_TEXT", 7.0), 0.0);
    EXPECT_TRUE(std::isinf(app.GetDouble("F_HUGE")));

    struct BoolCase {
        const char* id;
        bool expected;
    };
    // Here false, FALSE, an empty val and a missing one give false. The other texts count as true,
    // even False and 0.
    const BoolCase bools[] = {
        {"B_TRUE", true}, {"B_UPPER", true}, {"B_FALSE", false}, {"B_FALSE_UP", false},
        {"B_MIXED", true}, {"B_ZERO", true}, {"B_EMPTY", false}, {"B_NOVAL", false},
    };
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.id);
        // The opposite default shows the entry was stored.
        EXPECT_EQ(app.GetBoolean(c.id, !c.expected), c.expected);
    }
}

TEST(LangTableTest, LaterEntryReplacesEarlierOfSameType)
{
    OrvoTest::TempDir dir;
    Orvo::OrvoAppBase app;
    app.SetString("KEPT", L"from before");
    ASSERT_TRUE(LoadText(app, dir,
                         Table("<string name=\"A\" val=\"first\"/><int name=\"A\" val=\"1\"/>"
                               "<string name=\"A\" val=\"second\"/>")));
    // Types are kept apart, so the string A and the int A stand side by side. Loading adds to what
    // the app already holds, which is why KEPT survives.
    EXPECT_EQ(app.GetString("A"), "second");
    EXPECT_EQ(app.GetInteger("A"), 1);
    EXPECT_EQ(app.GetString("KEPT"), "from before");
}

TEST(LangTableTest, BrokenOrMissingFilesStoreNothingAndSayWhy)
{
    OrvoTest::TempDir dir;
    // About 1.3 MB at 22 bytes for each tag, so the size limit is not what stops it. The tags are
    // never closed, yet the log must name the depth and not the missing end tags.
    std::string deep = "<variables>";
    for (int i = 0; i < 60000; ++i)
        deep += "<int name=\"T\" val=\"1\">";
    struct Case {
        const char* name;
        std::string text;
        bool present;
        bool result;
        const char* reason; // in the log line; null when nothing is logged
    };
    // Well-formed XML without entries counts as success, so a different root gives true and no log
    // line. In the unclosed root, T is complete before the error and must still not be stored, so
    // a load is all or nothing.
    const Case cases[] = {
        {"missing file", "", false, false, "cannot be opened"},
        {"empty file", "", true, false, "malformed XML"},
        {"unclosed root", "<variables><string name=\"T\" val=\"x\"/>", true, false, "malformed XML"},
        {"mismatched tags", "<variables><string name=\"T\" val=\"x\"></int></variables>", true, false,
         "malformed XML"},
        {"cut inside an attribute", "<variables><string name=\"T\" val=\"x", true, false, "malformed XML"},
        {"no element at all", "just text", true, false, "malformed XML"},
        // The reader recurses per level: this depth would overflow the stack.
        {"nested 60000 deep", deep, true, false, "nested too deeply"},
        // Far beyond any real table; the reader would need about twelve times its size.
        {"one value of 5 MB", Table("<string name=\"T\" val=\"" + std::string(5 << 20, 'x') + "\"/>"), true, false,
         "more than the 4194304 allowed"},
        {"no variables root", "<vars><string name=\"T\" val=\"x\"/></vars>", true, true, nullptr},
        {"empty root", "<variables/>", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::OrvoAppBase app;
        // gtest allows one stderr capture at a time, so GetCapturedStderr has to end this one
        // before the next case starts its own.
        testing::internal::CaptureStderr();
        bool result;
        std::string path;
        if (c.present) {
            path = dir.File("lang.xml");
            result = LoadText(app, dir, c.text);
        } else {
            path = dir.File("absent.xml");
            result = LoadLanguageVariables(&app, path.c_str());
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(app.GetString("T", "unset"), "unset");
        if (c.reason) {
            EXPECT_NE(log.find("Language table " + path), std::string::npos) << log;
            EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("Language table"), std::string::npos) << log;
        }
    }
}

TEST(LangTableTest, TheTableIsFoundBelowTheWorkingFolderInAnyCase)
{
    OrvoTest::TempDir dir;
    std::filesystem::create_directories(dir.File("data/lang/eng"));
    // The folders are lower case and the file name is in capitals, so a path spelled in one case
    // throughout matches only if case is ignored.
    dir.Write("data/lang/eng/LANG.XML", Table("<string name=\"PAUSED\" val=\"Paused\"/>"));
    // The working folder belongs to the whole process. It is put back before the checks, so a
    // failed check can't leave later tests running in the temporary folder.
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    Orvo::OrvoAppBase app;
    const bool loaded = LoadLanguageVariables(&app, kLanguageTablePath);
    std::filesystem::current_path(oldDir);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(app.GetString("PAUSED"), "Paused");
}

}  // namespace LangTableTest
