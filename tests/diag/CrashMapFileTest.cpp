#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/TestSupport.h"
#include "app/Strings.h"
#include "diag/CrashMapFile.h"
#include "diag/CrashReport.h"
#include "platform/StackWalk.h"

#include <map>

namespace CrashMapFileTest {

namespace {

using namespace Orvo;
using OrvoTest::TempDir;

std::string SymbolLine(uint32_t section, uint32_t offset, const std::string& name)
{
    // Name at index 21, as the linker writes it.
    return FormatString(" %04X:%08X       %s 00401000 f   a.obj\r\n", section, offset, name.c_str());
}

std::string LineEntry(int line, uint32_t section, uint32_t offset)
{
    return FormatString("%6d %04X:%08X", line, section, offset);
}

// Symbols A, B (section 1), C, D (section 2); line entries of section 1 only, the last of them in
// a short line that counts for nothing.
std::string SampleMap()
{
    std::string map = " Start         Length     Name                   Class\r\n"
                      "  Address         Publics by Value              Rva+Base       Lib:Object\r\n\r\n";
    map += SymbolLine(1, 0x1000, "_FuncA");
    map += SymbolLine(1, 0x2000, "?FuncB@@YAXXZ");
    map += SymbolLine(2, 0x100, "_DataC");
    map += SymbolLine(2, 0x400, "_DataD");
    map += "\r\nLine numbers for .\\Release\\a.obj(C:\\src\\a.cpp) segment .text\r\n\r\n";
    map += LineEntry(10, 1, 0x1000) + LineEntry(12, 1, 0x1010) + LineEntry(20, 1, 0x2000) +
           LineEntry(30, 1, 0x2010) + "\r\n";
    map += LineEntry(40, 1, 0x3000) + "\r\n";
    return map;
}

MapFileTables ReadTables(const std::string& text)
{
    std::istringstream in(text);
    MapFileTables tables;
    ReadMapFile(in, tables);
    return tables;
}

TEST(CrashMapFile, ReadsSymbolsAndFullLineNumberLines)
{
    const MapFileTables tables = ReadTables(SampleMap());
    ASSERT_EQ(tables.mSymbols.size(), 4u);
    EXPECT_EQ(tables.mSymbols.at(MapKey(1, 0x2000)), "?FuncB@@YAXXZ");
    ASSERT_EQ(tables.mLines.size(), 4u);
    EXPECT_EQ(tables.mLines.at(MapKey(1, 0x1010)).mFile, "C:\\src\\a.cpp");
    EXPECT_EQ(tables.mLines.at(MapKey(1, 0x1010)).mLine, 12);
    EXPECT_EQ(tables.mLines.count(MapKey(1, 0x3000)), 0u);
}

TEST(CrashMapFile, MalformedLinesAddNothingAndReadingGoesOn)
{
    struct Case {
        const char* what;
        std::string text;
        size_t symbols;
        size_t lines;
    };
    const std::string good = SymbolLine(1, 0x10, "_good");
    const Case cases[] = {
        {"bad hex in the section", " 00G1:00001000       _bad x\n" + good, 1, 0},
        {"bad hex in the offset", " 0001:0000X000       _bad x\n" + good, 1, 0},
        {"character 20 not blank", " 0001:00001000      x_bad x\n" + good, 1, 0},
        {"name not followed by a blank", " 0001:00001000       _bad_and_no_blank\n" + good, 1, 0},
        {"line of the symbol shape never falls through",
         "Line numbers for x(a.cpp)\n" + std::string(" 0001:000010") + std::string(67, 'q') + "\n", 0, 0},
        {"no final line feed", " 0001:00001000       _last x", 1, 0},
        {"line feed only", SymbolLine(1, 0x20, "_x").substr(0, 39) + "\n" + good, 2, 0},
        {"very long line skipped", std::string(5000, 'z') + "\n" + good, 1, 0},
        {"long symbol-shaped line skipped", " 0001:00001000       " + std::string(5000, 'n') + " \n" + good, 1, 0},
        {"line entries before any source file", LineEntry(1, 1, 1) + LineEntry(2, 1, 2) + LineEntry(3, 1, 3) +
                                                    LineEntry(4, 1, 4) + "\n", 0, 0},
        {"header without parentheses clears the file",
         "Line numbers for x(a.cpp)\nLine numbers\n" + LineEntry(1, 1, 1) + LineEntry(2, 1, 2) +
             LineEntry(3, 1, 3) + LineEntry(4, 1, 4) + "\n", 0, 0},
        {"one bad entry of four", "Line numbers for x(a.cpp)\n" + LineEntry(1, 1, 1) + "     2 00Z1:00000002" +
                                      LineEntry(3, 1, 3) + LineEntry(4, 1, 4) + "\n", 0, 3},
        {"79 characters", "Line numbers (a.cpp)\n" + (LineEntry(1, 1, 1) + LineEntry(2, 1, 2) +
                                                      LineEntry(3, 1, 3) + LineEntry(4, 1, 4)).substr(1) + "\n",
         0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapFileTables tables = ReadTables(c.text);
        EXPECT_EQ(tables.mSymbols.size(), c.symbols);
        EXPECT_EQ(tables.mLines.size(), c.lines);
    }
    // The source file runs to the end of the line when ")" is missing.
    const MapFileTables open = ReadTables("Line numbers for x(C:\\b.cpp segment\n" + LineEntry(7, 1, 1) +
                                          LineEntry(8, 1, 2) + LineEntry(9, 1, 3) + LineEntry(10, 1, 4));
    ASSERT_EQ(open.mLines.size(), 4u);
    EXPECT_EQ(open.mLines.at(MapKey(1, 1)).mFile, "C:\\b.cpp segment");
}

TEST(CrashMapFile, LogicalAddressesBecomeFunctionNames)
{
    struct Case {
        const char* address;
        const char* replaced;
    };
    const Case cases[] = {
        // Between two symbols: the lower one; the line suffix measures from the entry below.
        {"0001:00001018", "_FuncA\r\n    C:\\src\\a.cpp line 12 +0x8"},
        {"0001:00002000", "?FuncB@@YAXXZ\r\n    C:\\src\\a.cpp line 20 +0x0"},
        // Past the last line entry of its section: no suffix (the short line added none).
        {"0001:00003000", "?FuncB@@YAXXZ"},
        // Line entries of another section only: the name alone.
        {"0002:00000150", "_DataC"},
        // Beyond every symbol, and one short of a symbol: unchanged.
        {"0003:00000000", "0003:00000000"},
        {"0001:00000FFF", "0001:00000FFF"},
        {"00Z1:00001018", "00Z1:00001018"},
    };
    const MapFileTables tables = ReadTables(SampleMap());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string report = std::string("Module: run.exe\r\nLogical Address: ") + c.address + "\r\n\r\nEAX:00000001";
        ApplyMapFile(report, tables);
        EXPECT_EQ(report, std::string("Module: run.exe\r\nLogical Address: ") + c.replaced + "\r\n\r\nEAX:00000001");
    }
    // A colon at the very end, and an address cut short by the end of the report.
    std::string tail = "x 0001:00001018";
    ApplyMapFile(tail, tables);
    EXPECT_EQ(tail, "x _FuncA\r\n    C:\\src\\a.cpp line 12 +0x8");
    // Cut short after the colon, or inside the offset (the module check once read past the end
    // and threw inside the crash handler): unchanged.
    for (const std::string cut : {"0003:", "Module: run.exe\r\nLogical Address: 0001:0000101",
                                  "x 0001:00001", "Module: run.exe\r\n0001:000010"}) {
        std::string report = cut;
        ApplyMapFile(report, tables);
        EXPECT_EQ(report, cut);
    }
}

class CrashMapFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    void TearDown() override { std::filesystem::current_path(mPrevious); }

    TempDir mDir;
    std::filesystem::path mPrevious;
};

TEST_F(CrashMapFolder, NoMapFileLeavesTheReportUnchanged)
{
    mDir.Write("notes.txt", SampleMap());
    mDir.Write("a.mapx", SampleMap());
    std::string report = "Logical Address: 0001:00001018\r\n";
    AnnotateWithMapFile(report);
    EXPECT_EQ(report, "Logical Address: 0001:00001018\r\n");
}

TEST_F(CrashMapFolder, OnlyTheFirstMapFileOfTheSearchIsRead)
{
    // The last symbol of a map names nothing above it, hence a second one in each.
    mDir.Write("one.map", SymbolLine(1, 0x1000, "_FromOne") + SymbolLine(1, 0x2000, "_EndOne"));
    mDir.Write("two.MAP", SymbolLine(1, 0x1000, "_FromTwo") + SymbolLine(1, 0x2000, "_EndTwo"));
    std::string first;
    for (const auto& entry : std::filesystem::directory_iterator(mDir.Path())) {
        first = entry.path().filename().string();
        break;
    }
    std::string report = "Logical Address: 0001:00001018\r\n";
    AnnotateWithMapFile(report);
    EXPECT_EQ(report, std::string("Logical Address: ") + (first == "one.map" ? "_FromOne" : "_FromTwo") + "\r\n");
}

} // namespace

namespace {

__attribute__((noinline)) int AFunctionTheMapNames(int x)
{
    return x * 3 + 1;
}

} // namespace

TEST(CrashMapFile, TheWrittenMapOfThisProgramNamesItsOwnCode)
{
    // The map of this very program, as the build writes the game's, read back and applied to a
    // report line holding the logical address of a function of this file.
    const auto address = reinterpret_cast<uintptr_t>(&AFunctionTheMapNames) + 4;
    std::string file;
    uint32_t section = 0;
    uint32_t offset = 0;
    ASSERT_TRUE(GetModuleOfAddress(address, file, 4096, section, offset));
    Platform::ImageSymbols image;
    std::string error;
    ASSERT_TRUE(Platform::ReadImageSymbols(file, image, error)) << error;
    std::stringstream map;
    WriteMapFile(image, "test_diag", map);
    MapFileTables tables;
    ReadMapFile(map, tables);
    EXPECT_GT(tables.mSymbols.size(), 100u);

    EXPECT_EQ(tables.mModule, "test_diag");
    const std::string logical = FormatString("%04X:%08X", section, offset);
    std::string report = "Module: test_diag\r\nLogical Address: " + logical + "\r\n";
    ApplyMapFile(report, tables);
    const std::string expected = "Module: test_diag\r\nLogical Address: CrashMapFileTest::(anonymousnamespace)::AFunctionTheMapNames\r\n    ";
    ASSERT_EQ(report.compare(0, expected.size(), expected), 0) << report;
    EXPECT_NE(report.find("CrashMapFileTest.cpp line "), std::string::npos) << report;

    // The same logical address in another module is other code: it stays. A stack frame of this
    // program (module after the address) is named.
    const struct {
        std::string report;
        bool named;
    } others[] = {{"Module: libc.so.6\r\nLogical Address: " + logical + "\r\n", false},
                  {"0000000000000001 0000000000000002 " + logical + " libc.so.6\r\n", false},
                  {"0000000000000001 0000000000000002 " + logical + " test_diag\r\n", true}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.report);
        std::string text = other.report;
        ApplyMapFile(text, tables);
        EXPECT_EQ(text.find("AFunctionTheMapNames") != std::string::npos, other.named) << text;
    }

    // Every entry of a block is read, those of a short last line included, and a name with
    // blanks loses them rather than being cut at the first.
    Platform::ImageSymbols small;
    small.mSegments = {{0x1000, 0x100, 0x100}, {0x3000, 0x200, 0x180}};
    small.mFunctions = {{0x3010, "Orvo::Run<int, char>"}, {0x1000, "start"}};
    for (int i = 0; i < 5; ++i)
        small.mLines.push_back(Platform::ImageLine{uint64_t(0x3010 + 4 * i), "/src/run.cpp", 10 + i});
    std::stringstream smallMap;
    WriteMapFile(small, "game", smallMap);
    MapFileTables read;
    ReadMapFile(smallMap, read);
    const std::map<MapKey, std::string> symbols{{{1, 0}, "start"}, {{2, 0x10}, "Orvo::Run<int,char>"}};
    EXPECT_EQ(read.mSymbols, symbols);
    ASSERT_EQ(read.mLines.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const MapLineEntry& entry = read.mLines[MapKey(2, uint32_t(0x10 + 4 * i))];
        EXPECT_EQ(entry.mFile, "/src/run.cpp");
        EXPECT_EQ(entry.mLine, 10 + i);
    }

    EXPECT_FALSE(Platform::ReadImageSymbols("/nonexistent/program", image, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace CrashMapFileTest
