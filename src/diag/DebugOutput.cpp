/*
 * Provides three diagnostic outputs: formatted text for the debugger, a pair of alternating trace
 * files, and a list of allocations not yet freed. The trace functions share gTrace and go through
 * WriteTrace, which opens a file on demand and closes it once it is past its limit. The leak
 * tracker records allocations by address under its lock and writes its report on request, or from
 * its destructor if anything was ever recorded.
 */
#include "diag/DebugOutput.h"

#include "app/Strings.h"
#include "platform/Threads.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace Orvo {

namespace {

struct TraceState {
    std::FILE* mFile = nullptr;
    int32_t mWritten = 0;
    // Flipped before each open, so starting at 1 makes the first file trace1.txt: (1 + 1) % 2 = 0,
    // plus 1 in the name. Then come trace2.txt, trace1.txt and so on, each emptied when it is
    // opened again.
    int mNumber = 1;
};

TraceState gTrace;

void WriteTrace(const std::string& text, bool addLineEnd)
{
    if (!gTrace.mFile) {
        gTrace.mNumber = (gTrace.mNumber + 1) % 2;
        std::string name = FormatString("trace%d.txt", gTrace.mNumber + 1);
        gTrace.mFile = std::fopen(name.c_str(), "w");
        // A file that cannot be opened drops the message; the next one tries the other name.
        if (!gTrace.mFile)
            return;
    }
    std::fwrite(text.data(), 1, text.size(), gTrace.mFile);
    if (addLineEnd)
        std::fputc('\n', gTrace.mFile);
    // Flushed after each message, so that the text has left the program's own buffer if the
    // process dies next.
    std::fflush(gTrace.mFile);
    // Added in 64 bits and capped, so a huge message cannot wrap the count to a negative value and
    // keep the file open past its limit.
    int64_t written = int64_t(gTrace.mWritten) + int64_t(text.size());
    gTrace.mWritten = written > INT32_MAX ? INT32_MAX : int32_t(written);
    // Tested after writing, so a message is never split between files; the last one may carry the
    // file beyond the limit.
    if (gTrace.mWritten > kTraceFileLimit) {
        std::fclose(gTrace.mFile);
        gTrace.mFile = nullptr;
        gTrace.mWritten = 0;
    }
}

// The local time as asctime writes it: "Www Mmm dd hh:mm:ss yyyy\n".
std::string AscTimeNow()
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm* t = std::localtime(&now);
    if (!t)
        return "??? ??? ?? ??:??:?? ????\n";
    // "%3d" supplies the blank before the day as well: 5 becomes two blanks and the digit, 15 one
    // blank and both digits.
    return FormatString("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[t->tm_wday % 7], kMonths[t->tm_mon % 12],
                        t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec, 1900 + t->tm_year);
}

} // namespace

void OutputDebugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    OutputDebugStringA(text.c_str());
}

void DebugTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    WriteTrace(text, false);
}

// The text is written as it stands, not used as a format, so percent signs are harmless; null
// gives an empty line.
void DebugTraceLine(const char* text) { WriteTrace(text ? text : "", true); }

MemoryLeakTracker gMemoryLeakTracker;

MemoryLeakTracker::MemoryLeakTracker() : mAlive(true) {}

MemoryLeakTracker::~MemoryLeakTracker()
{
    // The report must come before mAlive is cleared, because WriteMemoryLeakReport returns at once
    // when it is false.
    if (mAlive && mReport)
        WriteMemoryLeakReport();
    mAlive = false;
}

void MemoryLeakTracker::RecordAllocation(uintptr_t address, int size, const char* file, int line)
{
    if (!mAlive)
        return;
    CriticalSectionLock lock(mLock);
    mReport = true;
    // An address recorded again without a free in between overwrites its old entry, so it counts
    // once, with the latest size and place.
    Allocation& a = mAllocations[address];
    std::string name = file ? file : "";
    a.mFile = name.substr(0, kMaxFileName);
    a.mLine = line;
    a.mSize = size;
}

void MemoryLeakTracker::RecordFree(uintptr_t address)
{
    if (!mAlive)
        return;
    CriticalSectionLock lock(mLock);
    mAllocations.erase(address);
}

size_t MemoryLeakTracker::GetAllocationCount()
{
    CriticalSectionLock lock(mLock);
    return mAllocations.size();
}

bool MemoryLeakTracker::IsReportDue()
{
    CriticalSectionLock lock(mLock);
    return mReport;
}

void MemoryLeakTracker::WriteMemoryLeakReport()
{
    if (!mAlive)
        return;
    // Held until the report is finished, so no other thread can change the records while they are
    // listed and summed.
    CriticalSectionLock lock(mLock);
    // The report replaces the previous one only once it is complete.
    const char* finalName = "mem_leaks.txt";
    const char* tempName = "mem_leaks.txt.tmp";
    std::FILE* f = std::fopen(tempName, "wt");
    if (!f)
        return;

    bool ok = true;
    // A short write only clears ok; the report still runs to its end, so the debugger gets the
    // full list even when the disk is full.
    auto toFile = [&](const std::string& text) {
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
            ok = false;
    };

    // AscTimeNow already ends in a line end, so the header is followed by an empty line.
    std::string header = FormatString("Memory Leak Report for %s\n", AscTimeNow().c_str());
    toFile(header);
    OutputDebugStringA("\n");
    OutputDebugStringA(header.c_str());

    int64_t total = 0;
    for (const auto& entry : mAllocations) {
        const Allocation& a = entry.second;
        std::string line = FormatString("%s(%d) : Leak %d byte%s\n", a.mFile.c_str(), a.mLine, a.mSize,
                                        a.mSize > 1 ? "s" : "");
        OutputDebugStringA(line.c_str());
        toFile(line);
        total += a.mSize;
    }

    std::string separator = "-----------------------------------------------------------\n";
    toFile(separator);
    OutputDebugStringA(separator.c_str());

    // The total is summed wide so that many large records cannot overflow it.
    std::string totalLine = FormatString("Total Unfreed: %lld bytes (%lldKB)\n\n", static_cast<long long>(total),
                                         static_cast<long long>(total / 1024));
    OutputDebugStringA(totalLine.c_str());
    toFile(totalLine);

    // Closing writes out what is still buffered, so a failure may show only here; it has to be
    // checked before the rename.
    if (std::fclose(f) != 0)
        ok = false;
    // If a write, the close or the rename failed, the temporary file is removed.
    if (!ok || std::rename(tempName, finalName) != 0)
        std::remove(tempName);
}

void WriteMemoryLeakReport() { gMemoryLeakTracker.WriteMemoryLeakReport(); }

} // namespace Orvo
