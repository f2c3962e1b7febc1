// Live constants: the literal parsers, the site records' texts, and a re-read of a source file
// whose sites lie in a scanned memory run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "AppTestSupport.h"
#include "app/ModVal.h"
#include "platform/LoadedProgram.h"
#include "platform/MessageBox.h"
#include "support/TestSupport.h"

namespace ModValLive {
int Speed();
float Scale();
double Pair();
const char* Name();
} // namespace ModValLive

namespace ModValTest {

namespace fs = std::filesystem;
using AppTest::TestApp;

class ModVal : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::StartHeadless(100000);
        Orvo::ModValReset();
        Orvo::Platform::TakeMessageBoxLog();
    }
    void TearDown() override
    {
        Orvo::ModValReset();
        Orvo::Platform::Shutdown();
    }
};

TEST_F(ModVal, LiteralParsersTakeOnlyTheirOwnForms)
{
    Orvo::RegisterModValConstant("kSpeed", 42);
    struct Case {
        const char* text;
        bool isString;
        std::string string;
        bool isInt;
        int integer;
        bool isFloat;
        double real;
    } cases[] = {
        {"0x1F)", false, "", true, 31, false, 0},
        {"0XaB)", false, "", true, 171, false, 0},
        {"-7)", false, "", true, -7, true, -7},
        {"12f)", false, "", false, 0, true, 12},
        {"0.25f)", false, "", false, 0, true, 0.25},
        {"-1.5)", false, "", false, 0, true, -1.5},
        {"1.5 )", false, "", false, 0, false, 0},
        {"kSpeed + 1)", false, "", true, 42, false, 0}, // a named constant ends the literal
        {"kUnknown)", false, "", false, 0, false, 0},
        {"\"a\\tb\")", true, "a\tb", false, 0, false, 0},
        {"\"say \\\"hi\\\"\\n\"  )", true, "say \"hi\"\n", false, 0, false, 0},
        {"\"bad \\q\")", false, "", false, 0, false, 0},
        {"\"open", false, "", false, 0, false, 0},
        {"12", false, "", false, 0, false, 0}, // the line ended before ')'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = "junk";
        EXPECT_EQ(Orvo::ParseQuotedStringLiteral(c.text, &text), c.isString);
        if (c.isString) {
            EXPECT_EQ(text, c.string);
        }
        int integer = 99;
        EXPECT_EQ(Orvo::ParseIntegerLiteral(c.text, &integer), c.isInt);
        EXPECT_EQ(integer, c.isInt ? c.integer : 0);
        double real = 99;
        EXPECT_EQ(Orvo::ParseFloatLiteral(&real, c.text), c.isFloat);
        EXPECT_DOUBLE_EQ(real, c.isFloat ? c.real : 0.0);
    }
}

TEST_F(ModVal, TrailingNumberPairSplitsOffKeyAndLine)
{
    struct Case {
        const char* text;
        bool ok;
        const char* rest;
        int a, b;
    } cases[] = {
        {"src/game/Board.cpp12,345", true, "src/game/Board.cpp", 12, 345},
        {"ab1,2", true, "ab", 1, 2},
        {"x1,2", false, "x1,2", 0, 0},       // the walk reached the first character
        {"12,345", false, "12,345", 0, 0},   // nothing before the numbers
        {"path.cpp12", false, "path.cpp12", 0, 0},
        {"path.cpp,5", false, "path.cpp,5", 0, 0},
        {"path.cpp", false, "path.cpp", 0, 0},
        {"a,1,2", true, "a,", 1, 2},         // only one comma is walked over
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        int a = 0, b = 0;
        EXPECT_EQ(Orvo::SplitTrailingNumberPair(text, &a, &b), c.ok);
        EXPECT_EQ(text, c.rest);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

namespace {

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

} // namespace

TEST_F(ModVal, FirstReReadWithoutSitesWarnsWithNoFiles)
{
    TestApp app;
    EXPECT_FALSE(app.ReparseModValues());
    auto boxes = Orvo::Platform::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "MODVAL WARNING!");
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
}

TEST_F(ModVal, ReReadHandsEditedLiteralsToTheirSites)
{
    OrvoTest::TempDir dir;
    std::string source = dir.File("Tuning.cpp");
    WriteFile(source, "int a = M(1);\n"
                      "M(5) at the start is no site; \"M(7)\" in a string neither\n"
                      "double b = M2(0.5f); // M(9) in a comment\n"
                      "/* M(9)\n  still comment */ const char* c = (M(\"old\"));\n");
    // Older than the program, so the first re-read's baseline covers it.
    fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    AppTest::SiteMemory memory;
    memory.Add(source, 1, 1);
    memory.Add(source, 2, 3);
    memory.Add(source, 3, 5);
    Orvo::SetModValMemoryRuns({{memory.bytes.data(), memory.bytes.size()}});
    // Accessing the sites binds them and marks the file as used.
    TestApp app;
    EXPECT_EQ(Orvo::ModValGetInt(memory.Site(0), 1), 1);
    EXPECT_FALSE(app.ReparseModValues()); // scans memory; the file is no newer than the baseline
    auto boxes = Orvo::Platform::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  " + source);

    EXPECT_EQ(Orvo::ModValGetInt(memory.Site(0), 1), 1);
    EXPECT_DOUBLE_EQ(Orvo::ModValGetDouble(memory.Site(1), 0.5), 0.5);
    EXPECT_STREQ(Orvo::ModValGetString(memory.Site(2), "old"), "old");

    struct Edit {
        std::string text;
        bool changed;
        int a;
        double b;
        const char* c;
        const char* message; // "" for none, else the start of the message
    } edits[] = {
        {"int a = M(0x10);\ndouble b = 0;\ndouble b = M2(2.25);\n\n  const char* c = (M(\"new\\t\"));\n", true, 16,
         2.25, "new\t", ""},
        // A float site edited into integer form reads 0.0 from then on.
        {"int a = M(3);\n\ndouble b = M2(2);\n\nM(\"x\")\n", true, 3, 0.0, "new\t", ""},
        {"int a = M(1.5 );\n", false, 3, 0.0, "new\t", "ERROR in "},
        {"int a = M(4); \"open\n", false, 4, 0.0, "new\t", "ERROR in "},
        {"int a = M(5); /* open\n", false, 5, 0.0, "new\t", "ERROR in "},
    };
    const char* endings[] = {"", "", ".  Parsing Error.", ": Error parsing quotes", ": Error parsing c comment"};
    for (size_t i = 0; i < std::size(edits); ++i) {
        const Edit& e = edits[i];
        SCOPED_TRACE(e.text);
        WriteFile(source, e.text);
        fs::last_write_time(source, fs::file_time_type::clock::now() + std::chrono::hours(1 + static_cast<int>(i)));
        EXPECT_EQ(app.ReparseModValues(), e.changed);
        auto shown = Orvo::Platform::TakeMessageBoxLog();
        if (*e.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, "ERROR in " + source + " on line 1" + endings[i]);
            EXPECT_EQ(shown[0].caption, "MODVAL ERROR");
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(Orvo::ModValGetInt(memory.Site(0), 1), e.a);
        EXPECT_DOUBLE_EQ(Orvo::ModValGetDouble(memory.Site(1), 0.5), e.b);
        EXPECT_STREQ(Orvo::ModValGetString(memory.Site(2), "old"), e.c);
    }

    // A file no newer than the newest seen: the warning lists it, and what was read stays.
    WriteFile(source, "int a = M(6);\n");
    fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    EXPECT_FALSE(app.ReparseModValues());
    EXPECT_EQ(Orvo::ModValGetInt(memory.Site(0), 1), 6);
    auto last = Orvo::Platform::TakeMessageBoxLog();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  " + source);

    fs::remove(source);
    EXPECT_FALSE(app.ReparseModValues());
    last = Orvo::Platform::TakeMessageBoxLog();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].text, "ERROR: Unable to open " + source + " for reparsing.");
    EXPECT_EQ(last[0].caption, "MODVAL ERROR!");
}

TEST_F(ModVal, ScanSkipsRecordsWhoseTextRunsOffTheRun)
{
    AppTest::SiteMemory memory;
    memory.Add("a.cpp", 1, 10);
    std::vector<uint8_t> cut(memory.bytes.begin(), memory.bytes.end() - 1); // no terminator
    EXPECT_EQ(Orvo::ModValScanRun(cut.data(), cut.size()), 0);
    EXPECT_EQ(Orvo::ModValScanRun(memory.bytes.data(), memory.bytes.size()), 1);
    ASSERT_EQ(Orvo::ModValFileMap().count("a.cpp"), 1u);
    EXPECT_EQ(Orvo::ModValFileMap()["a.cpp"].mSites[1].mLine, 10);
    EXPECT_FALSE(Orvo::ModValFileMap()["a.cpp"].mUsed);
}

// The sites in ModValLiveSites.cpp are compiled into this program: the re-read finds their records by walking
// the loaded program, and an edit of their file changes what the running code reads.
TEST_F(ModVal, EditingASiteChangesTheConstantInTheRunningProgram)
{
    OrvoTest::TempDir dir;
    const fs::path old = fs::current_path();
    fs::current_path(dir.Path());
    // Sites read their literals until a re-read gives them others.
    EXPECT_EQ(ModValLive::Speed(), 42);
    EXPECT_EQ(ModValLive::Scale(), 0.5f);
    EXPECT_EQ(ModValLive::Pair(), 3.75);
    EXPECT_STREQ(ModValLive::Name(), "north");

    WriteFile("modval_live_sites.txt", "int Speed() { return M(99); }\n"
                                       "float Scale() { return M(0.25f); }\n"
                                       "double Pair() { return M(-2) + M2(4.5); }\n"
                                       "const char* Name() { return M(\"south\"); }\n");
    // Newer than the program, as a file saved after the build is.
    fs::last_write_time("modval_live_sites.txt", fs::file_time_type::clock::now() + std::chrono::hours(1));
    TestApp app;
    EXPECT_TRUE(app.ReparseModValues());
    EXPECT_TRUE(Orvo::Platform::TakeMessageBoxLog().empty());
    EXPECT_EQ(ModValLive::Speed(), 99);
    EXPECT_EQ(ModValLive::Scale(), 0.25f);
    // A double site edited into the integer form reads 0.0, as only the integer field changes.
    EXPECT_EQ(ModValLive::Pair(), 4.5);
    EXPECT_STREQ(ModValLive::Name(), "south");
    fs::current_path(old);
}

namespace {
// Lies in the program's read-only data.
const uint8_t kReadOnlyBytes[64] = {1, 2, 3};
} // namespace

TEST_F(ModVal, BindingWritesARecordInReadOnlyMemoryAndLeavesItReadOnly)
{
    auto* bytes = const_cast<uint8_t*>(kReadOnlyBytes);
    {
        Orvo::Platform::ScopedWritable writable(bytes, 9);
        ASSERT_TRUE(writable.Ok());
        static_cast<volatile uint8_t*>(bytes)[0] = 7;
    }
    EXPECT_EQ(static_cast<volatile const uint8_t*>(kReadOnlyBytes)[0], 7);
    // Writing once the scope is left would fault: the segment is read-only again.
    EXPECT_DEATH(static_cast<volatile uint8_t*>(bytes)[1] = 8, "");
}

}  // namespace ModValTest
