/*
 * Runs the leak tracker and the trace functions, then compares what they left on disk and on
 * stderr with exact text. The fixture moves the process into a temporary directory, so the
 * relative names mem_leaks.txt, trace1.txt and trace2.txt land there and are read back from there.
 * The captured stderr stands for the debugger stream. A tracker reports on request or from its
 * destructor, so the tests put it in an inner block and look at the results after that block. The
 * trace functions remember their current file between calls, which makes the order of steps in the
 * trace test part of what is tested.
 */
#include "diag/DebugOutput.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace DebugOutputTest {

using namespace Orvo;
namespace fs = std::filesystem;

namespace {

// Runs the test body in a temporary working directory, where the report and traces are written.
class DebugOutputFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so it is kept here and put back in
        // TearDown; otherwise later tests would run in this test's directory.
        mOld = fs::current_path();
        fs::current_path(mDir.Path());
    }
    void TearDown() override { fs::current_path(mOld); }
    std::string Read(const std::string& name) { return mDir.Read(name); }
    bool Exists(const std::string& name) { return fs::exists(mDir.File(name)); }

    OrvoTest::TempDir mDir;
    fs::path mOld;
};

// getline drops the line ends and adds no element for a final one: "a\n\n" gives "a" and "". An
// empty last element therefore means that the text ends with a blank line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Parentheses matter here: they give 59 dashes, while braces would make a two-character string.
const std::string kSeparator(59, '-');

// "Www Mmm dd hh:mm:ss yyyy" after the prefix: letters, blanks, digits and colons in place.
bool LooksLikeAscTime(const std::string& line, const std::string& prefix)
{
    // 24 characters, with no line end. The '_' is the tens place of the day, which is a blank for
    // days below 10, so both " 4" and "14" fit.
    const std::string shape = "Aaa Aaa _9 99:99:99 9999";
    // The exact length is checked before the loop, so the indexing below cannot run past the end
    // of the line.
    if (line.compare(0, prefix.size(), prefix) != 0 || line.size() != prefix.size() + shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = line[prefix.size() + i];
        // Shape characters other than A, a, 9 and _ stand for themselves, which covers the blanks
        // and colons.
        bool ok = shape[i] == 'A'   ? (c >= 'A' && c <= 'Z')
                  : shape[i] == 'a' ? (c >= 'a' && c <= 'z')
                  : shape[i] == '9' ? (c >= '0' && c <= '9')
                  : shape[i] == '_' ? (c == ' ' || (c >= '0' && c <= '9'))
                                    : c == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

TEST_F(DebugOutputFiles, LeakReportListsLiveRecordsByAddress)
{
    // Longer than the 260 characters the report keeps of a name, so the expected line shows the
    // cut.
    std::string longName(300, 'n');
    testing::internal::CaptureStderr();
    {
        MemoryLeakTracker tracker;
        // The addresses come out of order, so a report in order of recording would fail the
        // comparison below.
        tracker.RecordAllocation(0x3000, 2, "font", 7);
        tracker.RecordAllocation(0x1000, 16, "widget", 120);
        tracker.RecordAllocation(0x2000, 99, "replaced", 1);
        tracker.RecordAllocation(0x2000, 1, "one", 2); // same address: the second record wins
        tracker.RecordAllocation(0x4000, 0, "zero", 3);
        tracker.RecordAllocation(0x5000, -3, "negative", 4);
        tracker.RecordAllocation(0x6000, 1500, longName.c_str(), 5);
        tracker.RecordAllocation(0x7000, 8, "freed", 6);
        tracker.RecordFree(0x7000);
        tracker.RecordFree(0x9999); // unknown: ignored
        // Seven different addresses were recorded and one of them was freed, which leaves 6; the
        // repeated 0x2000 counts once.
        EXPECT_EQ(tracker.GetAllocationCount(), 6u);
        tracker.WriteMemoryLeakReport();
    }
    std::string debug = testing::internal::GetCapturedStderr();

    std::string report = Read("mem_leaks.txt");
    std::vector<std::string> lines = Lines(report);
    // Date line, blank, six records, separator, total and a closing blank line make 11. This must
    // be an ASSERT, as the code below uses lines[0] and begin() + 1.
    ASSERT_EQ(lines.size(), 11u) << report;
    EXPECT_TRUE(LooksLikeAscTime(lines[0], "Memory Leak Report for ")) << lines[0];
    const std::vector<std::string> rest = {"",
                                           "widget(120) : Leak 16 bytes",
                                           "one(2) : Leak 1 byte",
                                           "font(7) : Leak 2 bytes",
                                           "zero(3) : Leak 0 byte",
                                           "negative(4) : Leak -3 byte",
                                           std::string(260, 'n') + "(5) : Leak 1500 bytes",
                                           kSeparator,
                                           "Total Unfreed: 1516 bytes (1KB)",
                                           ""};
    // The date line is checked by shape only; the rest must match exactly. The total adds the
    // signed sizes: 16 + 1 + 2 + 0 - 3 + 1500 = 1516, and 1516 / 1024 rounds down to 1KB.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), rest);
    // The debugger stream gets a blank line, then the same report.
    EXPECT_EQ(debug.substr(0, 1), "\n");
    // The search starts after the report's first line, so the time in that line plays no part in
    // the comparison.
    EXPECT_NE(debug.find(report.substr(report.find('\n') + 1)), std::string::npos) << debug;
}

TEST_F(DebugOutputFiles, LeakReportAtDestruction)
{
    const struct {
        const char* name;
        int size; // 0: nothing recorded
        bool freed;
        const char* total;
    } cases[] = {
        {"nothing ever recorded writes no report", 0, false, nullptr},
        {"everything freed still reports", 5, true, "Total Unfreed: 0 bytes (0KB)"},
        {"1023 bytes are 0KB", 1023, false, "Total Unfreed: 1023 bytes (0KB)"},
        {"1536 bytes are 1KB", 1536, false, "Total Unfreed: 1536 bytes (1KB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a report left by the previous case would satisfy or spoil the checks of
        // the next one. Removing a file that does not exist is no error.
        fs::remove("mem_leaks.txt");
        testing::internal::CaptureStderr();
        {
            MemoryLeakTracker tracker;
            if (c.size) {
                tracker.RecordAllocation(0x10, c.size, "f", 1);
                if (c.freed)
                    tracker.RecordFree(0x10);
            }
        }
        testing::internal::GetCapturedStderr();
        // A null total marks the case that expects no file: a tracker that never recorded anything
        // stays silent.
        if (!c.total) {
            EXPECT_FALSE(Exists("mem_leaks.txt"));
            continue;
        }
        std::vector<std::string> lines = Lines(Read("mem_leaks.txt"));
        ASSERT_GE(lines.size(), 5u);
        // Counted from the end, because the number of record lines before the separator differs
        // between the cases.
        EXPECT_EQ(lines[lines.size() - 3], kSeparator);
        EXPECT_EQ(lines[lines.size() - 2], c.total);
        EXPECT_EQ(lines.back(), "");
        // Date line, blank, separator, total and closing blank make 5; a record still live adds
        // one line.
        EXPECT_EQ(lines.size(), c.freed ? 5u : 6u);
    }
    EXPECT_FALSE(Exists("mem_leaks.txt.tmp"));
}

TEST_F(DebugOutputFiles, TraceFilesAlternate)
{
    // trace1.txt cannot be created (a folder has its name): the message is dropped and the
    // next one goes to trace2.txt, which is emptied first.
    fs::create_directory("trace1.txt");
    mDir.Write("trace2.txt", "old content\n");
    DebugTraceLine("lost");
    DebugTraceLine("first");
    EXPECT_EQ(Read("trace2.txt"), "first\n");

    // The message that crosses the limit is written whole; the next one opens the other file.
    std::string big(kTraceFileLimit - 10, 'b');
    // "first\n" is 6 bytes, so this brings the file to 4 bytes below the limit. The 21 characters
    // of the next message then end 17 bytes past it, in the same file.
    DebugTrace("%s", big.c_str());
    DebugTrace("%d-%s", 42, "crossing the limit");
    // Removes the folder that blocked the name, so that the switch back can create trace1.txt as a
    // file.
    fs::remove("trace1.txt");
    DebugTraceLine("next");
    // DebugTrace writes its text as it is, while DebugTraceLine adds the line end; hence no break
    // between the big block and "42-".
    EXPECT_EQ(Read("trace2.txt"), "first\n" + big + "42-crossing the limit");
    EXPECT_EQ(Read("trace1.txt"), "next\n");
}

TEST(DebugOutput, OutputDebugPrintfAddsNothing)
{
    testing::internal::CaptureStderr();
    OutputDebugPrintf("Window is            %4lu x %4lu [%2d:%2d]\n", 1280ul, 800ul, 16, 10);
    OutputDebugPrintf("no line end");
    // The widths pad 800 to " 800", and the second text follows the first one's own line end
    // directly, with nothing put before or after it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Window is            1280 x  800 [16:10]\nno line end");
}

}  // namespace DebugOutputTest
